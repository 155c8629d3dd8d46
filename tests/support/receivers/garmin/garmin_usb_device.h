#pragma once

#include "receivers/packet_transport.h"
#include "support/receivers/garmin/garmin_receiver.h"

/// The receiver on USB: a session first, then packets behind a 12-byte header, none acknowledged. What it sends
/// arrives on the next turn of the event loop, in pieces of 64 bytes as from the interrupt pipe.
class TSimulatedGarminUsb : public TPacketTransport, public TSimulatedGarminUnit {
public:
    bool Open() override;
    void Close() override { opened_ = false; }
    bool IsOpen() const override { return opened_; }
    QString FindDevice() const override { return Present ? Path : QString(); }
    QString DevicePath() const override { return opened_ ? Path : QString(); }
    bool Write(const QByteArray& bytes) override;

    bool Present = true;
    QString Path = "usb:001:002";
    /// Writes fail, as to a device that refuses them.
    bool RefusesWrites = false;
    /// Takes every write and answers none.
    bool Mute = false;
    /// Starts the session but leaves this many product requests unanswered, as a receiver that is still waking up.
    int UnansweredProductRequests = 0;
    /// What it sends in one turn arrives in one piece, as from the bulk pipe.
    bool Bulk = false;
    int Opens = 0;
    /// Writes that came while the program showed its wait cursor.
    int WritesUnderHourglass = 0;
    /// As when the cable is pulled: the reader fails.
    void Unplug();

protected:
    void Queue(int id, const QByteArray& data) override { Write(id, data); }
    void Write(int id, const QByteArray& data) override;
    void ClearQueue() override {}

private:
    void Deliver(const QByteArray& packet);

    bool opened_ = false;
    QByteArray received_;
    QByteArray bulk_;
};
