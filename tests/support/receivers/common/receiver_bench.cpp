/*
 * Drives a receiver driver against a simulated peer without waiting in real time for its timeouts.
 * The port and model are set first; then a transfer is started, and the loops alternate short real
 * waits, in which bytes can cross the pseudo-terminal, with steps of the manual clock. The other
 * helpers fill the libraries with regular test data and build or split the text sentences that
 * peers exchange.
 */
#include "support/receivers/common/receiver_bench.h"

#include "support/test_support.h"

TReceiverBench::TReceiverBench() {
    QObject::connect(&Gps, &TGpsReceiver::OnMessage, [this](const QString& text, MessageKind) { Messages << text; });
}

TCvnGPS& TReceiverBench::Connect(int model, TPtyPeer& peer) {
    Gps.SetPortSettings({peer.PortName()});
    Gps.ApplyModel(model);
    Settle();
    return Gps.Driver();
}

TransferState TReceiverBench::Run(const std::function<void(TCvnGPS&)>& start, std::chrono::milliseconds tick,
                                  int ticks) {
    // Clears what an earlier transfer left, so that the state returned belongs to this one.
    Transfer().Reset();
    start(Driver());
    for (int count = 0; count < ticks && Transfer().IsRunning(); ++count) {
        (void)WaitUntil([this] { return !Transfer().IsRunning(); }, std::chrono::milliseconds(40));
        // The clock moves only if the transfer is still running after up to 40 ms of real time, so
        // quick answers cost no simulated time. When the ticks run out, the state may still be a
        // running one.
        if (Transfer().IsRunning()) Clock.Advance(tick);
    }
    Settle();
    return Transfer().State();
}

void TReceiverBench::Pass(std::chrono::milliseconds tick, int ticks) {
    for (int count = 0; count < ticks; ++count) {
        (void)WaitUntil([] { return false; }, std::chrono::milliseconds(20));
        Clock.Advance(tick);
    }
    Settle();
}

TCvnWP& TReceiverBench::AddWaypoint(const QString& name, const TLatLong& position, double altitude) {
    return Waypoints.AddWaypoint(nullptr, name, position, altitude);
}

TCvnRoute& TReceiverBench::AddRoute(const QString& name, const QStringList& points, const TLatLong& start) {
    TCvnRoute& route = Routes.NewRouteInSelectedFolder(name);
    double step = 0;
    for (const QString& point : points) {
        route.AddWaypoint(AddWaypoint(point, {start.Latitude + step, start.Longitude + step}));
        step += 0.01;
    }
    return route;
}

TCvn3Track& TReceiverBench::AddTrack(const QString& name, int points, const TLatLong& start) {
    TCvn3Track& track = Tracks.NewTrackInSelectedFolder(name);
    for (int index = 0; index < points; ++index) {
        TCvnTrackPoint point;
        point.Location = {start.Latitude + index * 0.001, start.Longitude};
        point.Altitude = static_cast<float>(10 + index);
        // Times are in days, and 1 / 1440 of a day is a minute.
        point.Time = NowUtc() + index / 1440.0;
        track.Add(point);
    }
    return track;
}

QByteArray ChecksumOf(QByteArrayView body) {
    unsigned char sum = 0;
    for (const char character : body) sum ^= static_cast<unsigned char>(character);
    // Pads to two digits: a sum of 7 gives "07".
    return QByteArray::number(sum, 16).toUpper().rightJustified(2, '0');
}

QByteArray Checked(const QByteArray& body) {
    // Leaves the leading '$' out of the sum; the body must therefore not be empty.
    return body + '*' + ChecksumOf(QByteArrayView(body).sliced(1)) + "\r\n";
}

QList<QByteArray> TLineCollector::Feed(const QByteArray& bytes) {
    partial_ += bytes;
    QList<QByteArray> lines;
    qsizetype end = 0;
    while ((end = partial_.indexOf('\n')) >= 0) {
        // Trimming removes the CR before the LF, and lines left empty are dropped.
        const QByteArray line = partial_.left(end).trimmed();
        partial_.remove(0, end + 1);
        if (!line.isEmpty()) lines << line;
    }
    return lines;
}
