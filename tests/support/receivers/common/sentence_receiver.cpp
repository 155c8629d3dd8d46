/*
 * Splits incoming bytes into lines, keeps the sentences whose checksum holds and counts the rest,
 * so that a test can look up by name what the program sent. In the other direction it adds
 * checksums to bodies and sends them in one go.
 */
#include "support/receivers/common/sentence_receiver.h"

#include "support/test_support.h"

TSimulatedSentenceReceiver::TSimulatedSentenceReceiver() {
    OnReceived = [this] {
        for (const QByteArray& line : lines_.Feed(TakeReceived())) {
            const qsizetype star = line.lastIndexOf('*');
            if (!line.startsWith('$') || star < 0 || line.mid(star + 1) != ChecksumOf(line.mid(1, star - 1))) {
                ++Corrupt;
            } else {
                Taken << line.left(star);
            }
        }
    };
}

QList<QList<QByteArray>> TSimulatedSentenceReceiver::TakenOf(const QByteArray& head) const {
    QList<QList<QByteArray>> taken;
    for (const QByteArray& body : Taken) {
        // The comma keeps a head of `$AB` from matching `$ABC,1`; the head has to include the '$'.
        if (body.startsWith(head + ',')) taken << body.mid(head.size() + 1).split(',');
    }
    return taken;
}

void TSimulatedSentenceReceiver::Transmit(const QList<QByteArray>& bodies, int corrupt) {
    QByteArray bytes;
    for (int index = 0; index < bodies.size(); ++index) {
        QByteArray sentence = Checked(bodies[index]);
        // Changes to '0' or '1', whichever the character is not, so the sentence always differs.
        if (index == corrupt) sentence[sentence.size() - 3] = sentence[sentence.size() - 3] == '0' ? '1' : '0';
        bytes += sentence;
    }
    Send(bytes);
}
