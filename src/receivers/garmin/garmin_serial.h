#pragma once

#include <deque>

#include "platform/clock.h"
#include "receivers/garmin/garmin_driver.h"

/// A Garmin receiver on a serial port, which may also speak NMEA 0183 there. Each packet waits for its
/// acknowledgement before the next goes out.
class TGarmin : public TGarminDriver {
    Q_OBJECT
public:
    explicit TGarmin(const TLibraries& libraries);

    void Open() override;
    void Close() override;
    void ProcessInput(const QByteArray& bytes) override;
    void RequestProductInfo() override;
    /// Asks for the receiver's product data in the Garmin protocol; done when it answers, failed when the request
    /// times out.
    bool StartProtocolTest() override;

    /// DLE, id, size, data, checksum, DLE, ETX, with each DLE of size, data and checksum doubled. Data of more than
    /// 255 bytes has no frame: empty.
    static QByteArray FramePacket(int id, const QByteArray& data);

protected:
    bool SendPacket(int id, const QByteArray& data) override;
    void BeginExchange() override;
    qsizetype MaxPacketData() const override { return 255; }
    bool WantsPvt() const override { return false; }
    void TransferEnded() override;
    bool AwaitsAcknowledgement() const override { return !queue_.empty(); }

private:
    void TakeByte(char byte);
    void CheckPacket();
    void DispatchPacket(int id, const QByteArray& data);
    void HandleAck(const QByteArray& data);
    void WriteFrame(int id, const QByteArray& data);
    void SendHeadPacket();
    void HandleRetryTimer();
    void StartLink();
    /// A product request left unanswered during a transfer ends the transfer.
    void EndUnansweredTransfer();
    /// A receiver that reports its position may be in another protocol: the user may switch it over and go on.
    void AskToSetProtocol();

    std::deque<std::pair<int, QByteArray>> queue_;
    /// Timer ticks before the head packet goes again; 0 while none is awaited.
    int retryCountdown_ = 0;
    QByteArray frame_;
    bool pendingDle_ = false;
    /// The rate that the port had before the transfer.
    int savedBaudRate_ = 0;
    TClockTimer retryTimer_{[this] { HandleRetryTimer(); }};
};

/// The same receiver, with its live fix taken from PVT records in place of NMEA sentences.
class TGarBin : public TGarmin {
    Q_OBJECT
public:
    using TGarmin::TGarmin;

protected:
    bool WantsPvt() const override { return true; }
};
