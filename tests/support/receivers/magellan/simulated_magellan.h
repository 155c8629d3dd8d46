#pragma once

#include "platform/clock.h"
#include "support/pty_peer.h"
#include "support/receivers/common/receiver_bench.h"

/// A Magellan receiver on a pseudo-terminal. It answers every sentence with "$PMGNCSM" and its checksum, and sends
/// its own one at a time, each after the answer to the one before.
class TSimulatedMagellan : public TPtyPeer {
public:
    TSimulatedMagellan();

    /// What it sends on "$PMGNCMD,WAYPOINT", "ROUTE" and "TRACK": the sentence bodies, from '$' up to the '*'.
    QList<QByteArray> Waypoints;
    QList<QByteArray> Routes;
    QList<QByteArray> TrackPoints;
    /// The ID of its version reply; from 33 on it expects its NMEA output to be turned off.
    int Id = 31;
    /// The name in its version reply; an empty one is left out, field and all.
    QByteArray Name = "SIMULATED MAP";

    /// Every waypoint, route and track sentence taken, each once.
    QList<QByteArray> Taken;
    /// The commands it was given, such as "VERSION".
    QStringList Commands;
    /// Sentences that arrived with a checksum that does not add up.
    int Corrupt = 0;

    // Faults of the line.
    /// Answers none of the next so many sentences, as though they were lost.
    int LoseNext = 0;
    /// Sends the next of its own sentences with a wrong checksum, then the right one when it is asked again.
    bool CorruptNext = false;
    /// Sends the next of its own sentences twice.
    bool RepeatNext = false;

    /// A waypoint sentence body with the fields in the receiver's order.
    static QByteArray Waypoint(const QByteArray& latitude, const QByteArray& longitude, const QByteArray& altitude,
                               const QByteArray& name, const QByteArray& comment, const QByteArray& icon);

private:
    void Hear(const QByteArray& line);
    void SendOwn(const QList<QByteArray>& bodies);
    void SendNext();

    /// Its unanswered sentence goes out again every second.
    void Repeat();

    TLineCollector lines_;
    QList<QByteArray> outgoing_;
    /// Sent, and not yet answered.
    QByteArray current_;
    TClockTimer repeat_{[this] { Repeat(); }};
};
