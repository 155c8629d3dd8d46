/*
 * Plays the receiver's end of a line protocol with one sentence in flight at a time. Complete
 * lines go to Hear, which checks, answers and files them; a data command fills outgoing_, and
 * SendNext moves its head into current_. There it stays, sent again each second, until the
 * matching answer clears it and brings on the next.
 */
#include "support/receivers/magellan/simulated_magellan.h"

TSimulatedMagellan::TSimulatedMagellan() {
    repeat_.Start(std::chrono::seconds(1));
    OnReceived = [this] {
        for (const QByteArray& line : lines_.Feed(TakeReceived())) Hear(line);
    };
}

QByteArray TSimulatedMagellan::Waypoint(const QByteArray& latitude, const QByteArray& longitude,
                                        const QByteArray& altitude, const QByteArray& name, const QByteArray& comment,
                                        const QByteArray& icon) {
    return "$PMGNWPL," + latitude + ',' + longitude + ',' + altitude + ",M," + name + ',' + comment + ',' + icon;
}

void TSimulatedMagellan::Hear(const QByteArray& line) {
    const qsizetype star = line.lastIndexOf('*');
    if (!line.startsWith('$') || star < 0 || line.mid(star + 1) != ChecksumOf(line.mid(1, star - 1))) {
        ++Corrupt;
        return;
    }
    const QByteArray body = line.left(star);
    const QByteArray checksum = line.mid(star + 1);
    if (body.startsWith("$PMGNCSM")) {
        // The answer must carry the checksum of current_: mid(9) skips "$PMGNCSM,", and the two
        // characters starting four from the end of current_ are its checksum. Another value leaves
        // the queue where it is.
        if (!current_.isEmpty() && body.mid(9) == current_.mid(current_.size() - 4, 2)) {
            current_.clear();
            SendNext();
        }
        return;
    }
    if (LoseNext > 0) {
        --LoseNext;
        return;
    }
    Send(Checked("$PMGNCSM," + checksum));
    if (body.startsWith("$PMGNCMD,")) {
        const QByteArray command = body.mid(9);
        Commands << command;
        if (command == "VERSION")
            Send(Checked("$PMGNVER," + QByteArray::number(Id) + ",3.45" + (Name.isEmpty() ? "" : "," + Name)));
        if (command == "WAYPOINT") SendOwn(Waypoints);
        if (command == "ROUTE") SendOwn(Routes);
        if (command == "TRACK") SendOwn(TrackPoints);
        return;
    }
    // A sentence that arrives again is answered again above, but kept once.
    if (!Taken.contains(body)) Taken << body;
}

void TSimulatedMagellan::SendOwn(const QList<QByteArray>& bodies) {
    outgoing_ = bodies;
    outgoing_ << "$PMGNCMD,END";
    SendNext();
}

void TSimulatedMagellan::SendNext() {
    if (outgoing_.isEmpty()) return;
    current_ = Checked(outgoing_.takeFirst());
    if (std::exchange(CorruptNext, false)) {
        QByteArray broken = current_;
        // Changes the last checksum digit to one that surely differs. current_ keeps the right
        // form, so the timer's repeat is good.
        broken[broken.size() - 3] = broken[broken.size() - 3] == '0' ? '1' : '0';
        Send(broken);
        return;
    }
    Send(current_);
    if (std::exchange(RepeatNext, false)) Send(current_);
}

void TSimulatedMagellan::Repeat() {
    if (!current_.isEmpty()) Send(current_);
}
