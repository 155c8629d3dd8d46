#include <libusb.h>

#include <QMutex>
#include <QThread>

#include <cstring>
#include <deque>

#include "receivers/garmin/garmin_usb_pipes.h"
#include "support/test_support.h"

namespace {

/// Pipes that give what the test queued, and keep what was written. Reads come from the transport's own thread.
class TScriptedPipes : public TUsbPipes {
public:
    struct TShared {
        QMutex Lock;
        std::deque<QByteArray> Interrupt;
        std::deque<QByteArray> Bulk;
        std::vector<QByteArray> Written;
        bool Gone = false;
    };

    explicit TScriptedPipes(std::shared_ptr<TShared> shared) : shared_(std::move(shared)) {}

    int ReadInterrupt(unsigned char* buffer, int size, int& count, unsigned) override {
        return Take(shared_->Interrupt, buffer, size, count);
    }
    int ReadBulk(unsigned char* buffer, int size, int& count, unsigned) override {
        return Take(shared_->Bulk, buffer, size, count);
    }
    int WriteBulk(const unsigned char* bytes, int size, int& count, unsigned) override {
        const QMutexLocker locked(&shared_->Lock);
        shared_->Written.emplace_back(reinterpret_cast<const char*>(bytes), size);
        count = size;
        return 0;
    }
    int PacketSize() const override { return 64; }
    QString Path() const override { return "usb:001:002"; }

private:
    int Take(std::deque<QByteArray>& queue, unsigned char* buffer, int size, int& count) {
        count = 0;
        {
            const QMutexLocker locked(&shared_->Lock);
            if (shared_->Gone) return LIBUSB_ERROR_NO_DEVICE;
            if (!queue.empty()) {
                const QByteArray piece = queue.front();
                queue.pop_front();
                count = std::min<int>(size, piece.size());
                std::memcpy(buffer, piece.constData(), count);
                return 0;
            }
        }
        QThread::msleep(2);
        return LIBUSB_ERROR_TIMEOUT;
    }

    std::shared_ptr<TShared> shared_;
};

/// A packet's twelve header bytes: type, three reserved, id, two reserved, the size of the data.
QByteArray Header(int type, int id, std::uint32_t size) {
    QByteArray header(12, '\0');
    header[0] = char(type);
    header[4] = char(id & 0xFF);
    header[5] = char(id >> 8);
    for (int index = 0; index < 4; ++index) header[8 + index] = char(size >> (8 * index));
    return header;
}

class GarminUsbTransport : public testing::Test {
protected:
    std::shared_ptr<TScriptedPipes::TShared> Shared = std::make_shared<TScriptedPipes::TShared>();
    std::unique_ptr<TPacketTransport> Transport = MakeGarminUsbTransport(
        [this] { return std::make_unique<TScriptedPipes>(Shared); }, [] { return QString("usb:001:002"); });
    QByteArray Received;

    void SetUp() override {
        QObject::connect(Transport.get(), &TPacketTransport::OnReceived,
                         [this](const QByteArray& bytes) { Received += bytes; });
        ASSERT_TRUE(Transport->Open());
    }
    void Queue(std::deque<QByteArray> TScriptedPipes::TShared::*pipe, const QByteArray& bytes) {
        const QMutexLocker locked(&Shared->Lock);
        ((*Shared).*pipe).push_back(bytes);
    }
    void SetGone(bool gone) {
        const QMutexLocker locked(&Shared->Lock);
        Shared->Gone = gone;
    }
    /// Waits, without handling events, until the reader has taken what was queued and posted it on.
    void LetTheReaderPost() {
        for (int tries = 0; tries < 1000; ++tries) {
            {
                const QMutexLocker locked(&Shared->Lock);
                if (Shared->Interrupt.empty()) break;
            }
            QThread::msleep(2);
        }
        QThread::msleep(100);
    }
};

TEST_F(GarminUsbTransport, JoinsInterruptPiecesAndFetchesAnnouncedBulkData) {
    EXPECT_EQ(Transport->DevicePath(), "usb:001:002");
    // A packet of 70 data bytes comes in two interrupt reads of 64 and 18 bytes.
    const QByteArray large = Header(20, 35, 70) + QByteArray(70, 'w');
    Queue(&TScriptedPipes::TShared::Interrupt, large.left(64));
    Queue(&TScriptedPipes::TShared::Interrupt, large.mid(64));
    // "Data available" sends the reader to the bulk pipe, whose pieces it takes until an empty read.
    const QByteArray bulk = Header(20, 34, 4) + "abcd";
    Queue(&TScriptedPipes::TShared::Bulk, bulk);
    Queue(&TScriptedPipes::TShared::Interrupt, Header(0, 2, 0));
    ASSERT_TRUE(WaitUntil([&] { return Received.size() == large.size() + bulk.size(); }));
    EXPECT_EQ(Received, large + bulk);
}

TEST_F(GarminUsbTransport, EndsAWriteOfWholePacketsWithAnEmptyOne) {
    ASSERT_TRUE(Transport->Write(QByteArray(30, 'a')));
    ASSERT_TRUE(Transport->Write(QByteArray(128, 'b')));
    const QMutexLocker locked(&Shared->Lock);
    ASSERT_EQ(Shared->Written.size(), 3u);
    EXPECT_EQ(Shared->Written[0].size(), 30);
    EXPECT_EQ(Shared->Written[1].size(), 128);
    EXPECT_TRUE(Shared->Written[2].isEmpty());
}

TEST_F(GarminUsbTransport, APulledCableClosesItAndSaysSo) {
    bool lost = false;
    QObject::connect(Transport.get(), &TPacketTransport::OnLost, [&lost] { lost = true; });
    {
        const QMutexLocker locked(&Shared->Lock);
        Shared->Gone = true;
    }
    ASSERT_TRUE(WaitUntil([&] { return lost; }));
    EXPECT_FALSE(Transport->IsOpen());
    EXPECT_FALSE(Transport->Write("x"));
}

TEST_F(GarminUsbTransport, WhatTheReaderOfAClosedSessionPostedGoesWithIt) {
    bool lost = false;
    QObject::connect(Transport.get(), &TPacketTransport::OnLost, [&lost] { lost = true; });
    // A reply read just before the port closed and opened again, handed over after the reopening.
    Queue(&TScriptedPipes::TShared::Interrupt, Header(20, 255, 4) + "old!");
    LetTheReaderPost();
    Transport->Close();
    ASSERT_TRUE(Transport->Open());
    Settle();
    EXPECT_TRUE(Received.isEmpty()) << "the old session's reply is taken as the new one's";

    // The old session's loss, noticed by its reader, does not end the session that followed it.
    SetGone(true);
    LetTheReaderPost();
    SetGone(false);
    Transport->Close();
    ASSERT_TRUE(Transport->Open());
    Settle();
    EXPECT_FALSE(lost);
    EXPECT_TRUE(Transport->IsOpen());

    const QByteArray fresh = Header(20, 255, 4) + "new!";
    Queue(&TScriptedPipes::TShared::Interrupt, fresh);
    ASSERT_TRUE(WaitUntil([&] { return !Received.isEmpty(); }));
    EXPECT_EQ(Received, fresh);
}

}  // namespace
