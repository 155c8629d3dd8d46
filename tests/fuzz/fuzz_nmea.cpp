#include "fuzz/fuzz_target.h"
#include "gps/nmea/nmea_parser.h"

// NMEA 0183 as a receiver's port delivers it: the bytes in pieces of any length, with or without checksums, and a
// log of them as the track import reads it.
CVN_FUZZ_TARGET(nmea) {
    const std::string_view bytes(data.constData(), std::size_t(data.size()));
    for (const bool checksummed : {false, true}) {
        TCvnNMEA parser;
        parser.SetChecksumRequired(checksummed);
        // The port hands over what it has; the pieces here are as long as the first byte says.
        const std::size_t piece = bytes.empty() ? 1 : 1 + std::uint8_t(bytes.front()) % 61;
        for (std::size_t at = 0; at < bytes.size(); at += piece) parser.ProcessText(bytes.substr(at, piece));
        const TGpsFix& fix = parser.Fix();
        FuzzExpect(!fix.Valid || IsValidLatLong(fix.Location), "a valid fix has a position on the earth");
        FuzzExpect(parser.Satellites().size() <= 1000, "satellites in view are bounded");
    }
    FuzzRefusable([&] {
        for (const TGpsFix& fix : ReadNmeaFixes(data)) {
            FuzzExpect(IsValidLatLong(fix.Location), "each logged fix has a position on the earth");
        }
    });
}
