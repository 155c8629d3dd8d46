/*
 * Puts the simulated unit behind a USB packet transport. Write collects the program's bytes, cuts
 * them into packets by the size in the header, answers the session start itself and passes
 * application packets to TakePacket. Answers go through Deliver, which hands them over from the
 * event loop and never inside the program's own call.
 */
#include "support/receivers/garmin/garmin_usb_device.h"

#include <QGuiApplication>
#include <QTimer>

#include <cstring>

namespace {

// Type at 0, id at 4 with the low byte first, data size at 8; the other bytes stay zero.
QByteArray Header(int type, int id, std::uint32_t size) {
    QByteArray header(12, '\0');
    header[0] = static_cast<char>(type);
    header[4] = static_cast<char>(id & 0xFF);
    header[5] = static_cast<char>(id >> 8);
    std::memcpy(header.data() + 8, &size, 4);
    return header;
}

}  // namespace

bool TSimulatedGarminUsb::Open() {
    if (!Present) return false;
    opened_ = true;
    ++Opens;
    // Half a packet left from an earlier session would otherwise be joined to the first one of
    // this session.
    received_.clear();
    return true;
}

void TSimulatedGarminUsb::Unplug() {
    Present = false;
    if (!opened_) return;
    opened_ = false;
    // The loss is reported on a later turn of the event loop, and only if the device was open.
    QTimer::singleShot(0, this, [this] { emit OnLost(); });
}

bool TSimulatedGarminUsb::Write(const QByteArray& bytes) {
    if (!opened_ || RefusesWrites) return false;
    if (const QCursor* cursor = QGuiApplication::overrideCursor(); cursor && cursor->shape() == Qt::WaitCursor) {
        ++WritesUnderHourglass;
    }
    if (Mute) return true;
    received_ += bytes;
    while (received_.size() >= 12) {
        std::uint32_t size = 0;
        std::memcpy(&size, received_.constData() + 8, 4);
        // An incomplete packet stays in received_ until a later write brings the rest.
        if (received_.size() < 12 + static_cast<qsizetype>(size)) break;
        const int type = static_cast<std::uint8_t>(received_[0]);
        const int id = static_cast<std::uint8_t>(received_[4]) | static_cast<std::uint8_t>(received_[5]) << 8;
        const QByteArray data = received_.mid(12, size);
        received_.remove(0, 12 + size);
        if (type == 0 && id == 5) {
            // This request is dropped before TakePacket, so it does not show in Heard.
            Deliver(Header(0, 6, 0));
        } else if (type == 20 && id == 254 && UnansweredProductRequests > 0) {
            --UnansweredProductRequests;
        } else if (type == 20) {
            TakePacket(id, data);
        }
    }
    return true;
}

void TSimulatedGarminUsb::Write(int id, const QByteArray& data) {
    Deliver(Header(20, id, static_cast<std::uint32_t>(data.size())) + data);
}

void TSimulatedGarminUsb::Deliver(const QByteArray& packet) {
    if (Bulk) {
        // Only the first packet of a turn posts a delivery; those that follow are added to bulk_
        // before it runs and arrive with it.
        if (bulk_.isEmpty()) {
            QTimer::singleShot(0, this, [this] {
                if (opened_) emit OnReceived(std::exchange(bulk_, {}));
            });
        }
        bulk_ += packet;
        return;
    }
    // A satellite packet of 12 + 84 bytes arrives as pieces of 64 and 32. Pieces still pending
    // when the device closes are dropped.
    for (qsizetype at = 0; at < packet.size(); at += 64) {
        QTimer::singleShot(0, this, [this, piece = packet.mid(at, 64)] {
            if (opened_) emit OnReceived(piece);
        });
    }
}
