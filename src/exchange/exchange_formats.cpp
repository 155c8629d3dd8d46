#include "exchange/exchange_formats.h"

#include "core/ui/message_box.h"
#include "exchange/gpx/gpx.h"
#include "exchange/kml/kml.h"
#include "libraries/formats/data_formats.h"
#include "platform/paths.h"

namespace {

TExchangeData ReadGpx(const TReadRequest& request) {
    TGpx gpx;
    gpx.LoadFromFile(request.Path);
    const QString folder = HasExtension(request.Path, ".XOL") ? "XOL Import" : "GPX Import";
    for (auto& track : gpx.Data.Tracks) track.Folder = folder;
    return std::move(gpx.Data);
}

void WriteGpx(const TWriteRequest& request) {
    TGpx{request.Selection.Records()}.SaveToFile(request.Path);
}

/// KML does not tell routes from tracks, so a line becomes what the user is after.
TExchangeData ReadKml(const TReadRequest& request) {
    TExchangeData data = ReadKmlFile(request.Path);
    if (!request.Wanted.testFlag(DataKind::Waypoints)) data.Waypoints.clear();
    if (!request.Wanted.testFlag(DataKind::Routes)) data.Routes.clear();
    if (!request.Wanted.testFlag(DataKind::Tracks)) data.Tracks.clear();
    ExtractImages(request.Path, data.Waypoints, [&](const QString& target) {
        return request.Owner &&
               Confirm(target + Translate("G04850", ": already exists.\r\nDo you want to replace it?"));
    });
    return data;
}

void WriteKml(const TWriteRequest& request) {
    WriteKmlFile(request.Path, request.Selection.Records());
}

}  // namespace

void AddExchangeFormats(TDataFormats& formats) {
    formats.Add({Translate("Formats.Gpx", "GPS Exchange Format (GPX)"), {".GPX"}, AllDataKinds, ReadGpx, WriteGpx});
    formats.Add({"Google Earth (KML)", {".KML"}, AllDataKinds, ReadKml, WriteKml});
    formats.Add({"Google Earth (KMZ)", {".KMZ"}, AllDataKinds, ReadKml, WriteKml});
    formats.Add({Translate("Formats.Xol", "Swiss Map Overlay (XOL)"), {".XOL"}, DataKind::Tracks, ReadGpx});
}
