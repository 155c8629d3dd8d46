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

CVN_FUZZ_SEEDS(nmea) {
    // Position, satellites, steering and depth from several talkers, one with a bad checksum.
    return {
        "\x05$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\r\n"
        "$GNGGA,123520,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*55\r\n"
        "$GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1*39\r\n"
        "$GLGSV,2,1,08,65,40,083,46,66,17,308,41,72,07,344,39,81,22,228,45*60\r\n"
        "$GPRMB,A,0.66,L,003,004,4917.24,N,12309.57,W,001.3,052.5,000.5,V*20\r\n"
        "$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K*48\r\n"
        "$GPGLL,4916.45,N,12311.12,W,225444,A*31\r\n"
        "$SDDBT,0017.6,f,0005.4,M,0002.9,F*3A\r\n"
        "$SDDPT,5.4,0.3*7B\r\n"
        "$GPRMC,123521,A,9107.038,N,01131.000,E,022.4,084.4,230394,003.1,W*00\r\n"};
}
