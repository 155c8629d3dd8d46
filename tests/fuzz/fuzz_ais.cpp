#include "fuzz/fuzz_target.h"
#include "marine/ais/nmea_vdm.h"
#include "marine/ais/vessel.h"

// AIS sentences (!AIVDM, !AIVDO, in fragments) as the port delivers them, in pieces, then the vessels that they make.
CVN_FUZZ_TARGET(ais) {
    const std::string_view bytes(data.constData(), std::size_t(data.size()));
    TCvnNmeaVdm traffic;
    const std::size_t piece = bytes.empty() ? 1 : 1 + std::uint8_t(bytes.front()) % 83;
    for (std::size_t at = 0; at < bytes.size(); at += piece) traffic.ProcessText(bytes.substr(at, piece));
    traffic.ProcessText("\n");
    for (const auto& vessel : traffic.Vessels()) {
        FuzzExpect(!vessel->HasValidPosition() || IsValidLatLong(vessel->GetLastNavPoint().Position),
                   "a located vessel is on the earth");
        static_cast<void>(vessel->Name.size());
    }
}
