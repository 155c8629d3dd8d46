/*
 * Prints the position of each fix read from an NMEA file as a JSON array, latitude first.
 */
#include "gps/nmea/nmea_parser.h"
#include "platform/files.h"
#include "probe/probe.h"

namespace {

const TProbeCommand nmea("nmea", "FILE", 1, [](const QStringList& arguments) {
    for (const TGpsFix& fix : ReadNmeaFixes(ReadWholeFile(arguments[0]))) {
        PrintJson(QJsonArray{fix.Location.Latitude, fix.Location.Longitude});
    }
});

}  // namespace
