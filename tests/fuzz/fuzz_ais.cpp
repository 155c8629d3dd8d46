#include <chrono>

#include "fuzz/fuzz_target.h"
#include "marine/ais/ais_playback.h"
#include "marine/ais/nmea_vdm.h"
#include "marine/ais/vessel.h"
#include "platform/clock.h"

using namespace std::chrono_literals;

// AIS sentences (!AIVDM, !AIVDO, in fragments) as the port delivers them, in pieces, then the vessels that they make;
// and the same bytes played back as a recording of AIS input (.CAL), as the playback command does.
CVN_FUZZ_TARGET(ais) {
    const std::string_view bytes(data.constData(), std::size_t(data.size()));
    TCvnNmeaVdm traffic;
    const std::size_t piece = bytes.empty() ? 1 : 1 + std::uint8_t(bytes.front()) % 83;
    for (std::size_t at = 0; at < bytes.size(); at += piece) traffic.ProcessText(bytes.substr(at, piece));
    traffic.ProcessText("\n");
    for (const auto& vessel : traffic.Vessels()) {
        FuzzExpect(!vessel->HasValidPosition() || IsValidLatLong(vessel->GetLastNavPoint().Position),
                   "a located vessel is on the earth");
    }
    TManualClock clock;
    TCvnNmeaVdm played;
    TAisPlayback playback([&](const QByteArray& text) { played.ProcessText(text.toStdString()); });
    FuzzRefusable([&] {
        playback.Open(FuzzFile(data, "traffic.cal"));
        clock.Advance(100min);
    });
}

CVN_FUZZ_SEEDS(ais) {
    // A recording: per record the time as a TDateTime, a 32-bit length and the text, little-endian.
    const auto record = [](double time, const QByteArray& text) {
        const auto length = static_cast<std::uint32_t>(text.size());
        return QByteArray(reinterpret_cast<const char*>(&time), sizeof time) +
               QByteArray(reinterpret_cast<const char*>(&length), sizeof length) + text;
    };
    return {record(45000.5, "!AIVDM,1,1,,A,15M67FC000G?ufbE`FepT@3n00Sa,0*5C\r\n") +
            record(45000.5001, "!AIVDM,1,1,,B,15MwkT1P37G?fl0EJbR0OwT0@MS,0*4E\r\n")};
}
