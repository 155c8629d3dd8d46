#pragma once

#include "gps/gps_receiver.h"
#include "support/pty_peer.h"

/// `text`, from its '$' on, with checksum and line end.
QByteArray Sentence(const QByteArray& text);
/// What a receiver sends for one fix: RMC, GGA, GSA and two of GSV.
QByteArray SentencesOf(const TGpsFix& fix);

/// An NMEA receiver on a pseudo-terminal.
class TSimulatedNmeaReceiver : public TPtyPeer {
public:
    /// Makes it the port of `receiver`.
    void ConnectTo(TGpsReceiver& receiver);
    /// Sends a fix of the clock's time, and handles events until the receiver has read all of it.
    void Report(const TLatLong& position, double kmPerHour = 0, double course = 0);
    /// The same for any bytes.
    void Play(const QByteArray& bytes);

private:
    TGpsReceiver* receiver_ = nullptr;
};
