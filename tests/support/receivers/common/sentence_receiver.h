#pragma once

#include "support/pty_peer.h"
#include "support/receivers/common/receiver_bench.h"

/// A receiver that speaks NMEA-like sentences without answering them, on a pseudo-terminal: it keeps what it is
/// sent, and sends what the test gives it.
class TSimulatedSentenceReceiver : public TPtyPeer {
public:
    TSimulatedSentenceReceiver();

    /// Every sentence taken, from '$' up to the '*', in order.
    QList<QByteArray> Taken;
    /// Sentences that arrived without a checksum that adds up.
    int Corrupt = 0;

    /// The fields after the sentence name of each taken sentence that begins with `head` followed by a comma.
    QList<QList<QByteArray>> TakenOf(const QByteArray& head) const;
    /// Sends each body with its checksum; the one at `corrupt` with a wrong one.
    void Transmit(const QList<QByteArray>& bodies, int corrupt = -1);

private:
    TLineCollector lines_;
};
