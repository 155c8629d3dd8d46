/*
 * Searches the serial ports for receivers: it opens the free ones together at one baud rate,
 * collects what they send until the timer ticks, and moves on to the next rate. Each probe owns
 * its port and its verdict, so clearing `probes_` closes the ports. The timer doubles as the
 * running flag, and the rates go round until `Stop`.
 */
#include "gps/ports/port_scanner.h"

#include "gps/nmea/sentence.h"

namespace {

/// The rate of the Garmin link, and its product request: DLE, id 254, no data, checksum, DLE, ETX.
constexpr int GarminLinkRate = 9600;
const QByteArray GarminProductRequest("\x10\xFE\x00\x02\x10\x03", 6);
/// The start of the receiver's acknowledgement of that request (DLE, id 6, two bytes naming 254), or of its answer.
const QByteArray GarminAcknowledgement("\x10\x06\x02\xFE", 4);
const QByteArray GarminProductData("\x10\xFF", 2);

}  // namespace

int NextBaudRateToTry(int rate) {
    static constexpr std::array ByLikelihood{4800, 9600, 38400, 115200, 19200, 57600};
    const auto found = std::ranges::find(ByLikelihood, rate);
    // A rate that is not listed, such as the 0 set by `Start`, and the last one, 57600, both lead
    // back to 4800; 9600 leads to 38400.
    return found >= ByLikelihood.end() - 1 ? ByLikelihood.front() : found[1];
}

void TPortScanner::Start() {
    if (IsRunning()) return;
    baudRate_ = 0;
    timer_.Start(ListeningTime);
    Listen();
}

void TPortScanner::Stop() {
    timer_.Stop();
    probes_.clear();
}

void TPortScanner::ReportAndGoOn() {
    std::vector<TDetectedDevice> found;
    for (const TProbe& probe : probes_) {
        if (probe.Heard) found.push_back({*probe.Heard, probe.Port.GetSettings().Port, baudRate_});
    }
    // Closes the ports before anyone hears of them, so that a handler can open the port it is told
    // about. `found` holds copies, and a handler may call `Stop`, hence the checks below.
    probes_.clear();
    for (const TDetectedDevice& device : found) {
        if (IsRunning()) emit OnDetected(device);
    }
    if (IsRunning()) Listen();
}

void TPortScanner::Listen() {
    baudRate_ = NextBaudRateToTry(baudRate_);
    for (const QString& name : ListPorts()) {
        if (pool_.IsInUse(name)) continue;
        // The handler keeps a reference to its probe, which holds because a list never moves its
        // elements.
        TProbe& probe = probes_.emplace_back(TCommSettings{name, baudRate_});
        const bool asksGarmin = baudRate_ == GarminLinkRate;
        connect(&probe.Port, &TCvnComm::OnData, this, [&probe, asksGarmin](const QByteArray& bytes) {
            probe.Lines.Feed(bytes.toStdString(), [&](std::string_view sentence) { Hear(probe, sentence); });
            if (asksGarmin) HearGarmin(probe, bytes);
        });
        if (asksGarmin && probe.Port.IsOpen()) probe.Port.WriteText(GarminProductRequest);
    }
}

void TPortScanner::HearGarmin(TProbe& probe, const QByteArray& bytes) {
    probe.Tail = (probe.Tail + bytes).right(64);
    if (probe.Heard == DeviceKind::Ais) return;
    if (probe.Tail.contains(GarminAcknowledgement) || probe.Tail.contains(GarminProductData))
        probe.Heard = DeviceKind::Garmin;
}

void TPortScanner::Hear(TProbe& probe, std::string_view sentence) {
    if (sentence.size() < 7 || !IsNmeaChecksumValid(sentence)) return;
    // In "$GPRMC,..." the three letters from index 3 are "RMC".
    const std::string_view type = sentence.substr(3, 3);
    if (type == "VDM" || type == "VDO") {
        // AIS overrules an earlier verdict, and `HearGarmin` leaves it alone; Garmin in turn
        // replaces plain NMEA.
        probe.Heard = DeviceKind::Ais;
    } else if (!probe.Heard && (type == "RMC" || type == "GGA" || type == "GLL")) {
        probe.Heard = DeviceKind::Nmea;  // Wind and depth instruments speak NMEA too, but are no receivers.
    }
}
