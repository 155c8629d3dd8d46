/*
 * Adds the probe command ais, which feeds a file of AIS sentences to the decoder and prints one
 * JSON object for each vessel.
 */
#include "marine/ais/nmea_vdm.h"
#include "platform/files.h"
#include "probe/probe.h"

namespace {

const TProbeCommand ais("ais", "FILE", 1, [](const QStringList& arguments) {
    TCvnNmeaVdm traffic;
    // The added line break ends a last sentence that the file leaves open.
    traffic.ProcessText(ReadWholeFile(arguments[0]).append('\n').toStdString());
    for (const auto& vessel : traffic.Vessels()) {
        const TLatLong& position = vessel->GetLastNavPoint().Position;
        // Without a valid position, latitude and longitude are printed as null, so no leftover
        // number passes for a place.
        const bool located = vessel->HasValidPosition();
        PrintJson(QJsonObject{{"mmsi", vessel->Mmsi},
                              {"lat", located ? position.Latitude : QJsonValue()},
                              {"lon", located ? position.Longitude : QJsonValue()},
                              {"name", vessel->Name.isEmpty() ? QJsonValue() : vessel->Name}});
    }
});

}  // namespace
