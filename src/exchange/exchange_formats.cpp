#include "exchange/exchange_formats.h"

#include <algorithm>
#include <array>

#include "core/ui/message_box.h"
#include "exchange/gpx/gpx.h"
#include "exchange/kml/kml.h"
#include "exchange/ui/exchange_devices.h"
#include "libraries/formats/data_formats.h"
#include "platform/paths.h"

namespace {

TExchangeData ReadGpx(const TReadRequest& request) {
    TGpx gpx;
    gpx.LoadFromFile(request.Path);
    // The imported tracks have one folder of their own, whichever folder the user is looking at.
    const QString folder = HasExtension(request.Path, ".XOL") ? R"(\Tracks\XOL Import)" : R"(\Tracks\GPX Import)";
    for (auto& track : gpx.Data.Tracks) track.Folder = folder;
    return std::move(gpx.Data);
}

void WriteGpx(const TWriteRequest& request) {
    TGpx{request.Selection.Records()}.SaveToFile(request.Path);
}

/// Read whole, nobody chooses between a line's route and its track: it comes in once, as what the user is after.
TExchangeData ReadKml(const TReadRequest& request) {
    TExchangeData data = ReadKmlFile(request.Path, KmlFolderNames::Translated, KmlLines::Once);
    if (request.Wanted.testFlag(DataKind::Routes) && !request.Wanted.testFlag(DataKind::Tracks)) {
        AddLinesAsRoutes(data);
    }
    if (!request.Wanted.testFlag(DataKind::Waypoints)) data.Waypoints.clear();
    if (!request.Wanted.testFlag(DataKind::Routes)) data.Routes.clear();
    if (!request.Wanted.testFlag(DataKind::Tracks)) data.Tracks.clear();
    ExtractImages(request.Path, data.Waypoints, request.Owner ? TAskToUnpack(Confirm) : TAskToUnpack());
    return data;
}

void WriteKml(const TWriteRequest& request) {
    WriteKmlFile(request.Path, request.Selection.Records());
}

/// Routes and tracks go out as KMZ.
void ExchangeKml(const TExchangeRequest& request) {
    static constexpr std::array Pages{std::pair{DataKind::Waypoints, ExchangePage::Waypoints},
                                      std::pair{DataKind::Routes, ExchangePage::Routes},
                                      std::pair{DataKind::Tracks, ExchangePage::Tracks}};
    const auto page = std::ranges::find(Pages, request.Page, &std::pair<DataKind, ExchangePage>::first)->second;
    const bool asKmz = request.Export && request.Page != DataKind::Waypoints;
    const QString path = asKmz ? ChangeExtension(request.Path, ".kmz") : request.Path;
    // The user has agreed to replace the file that an export names, but not a KMZ put in its place.
    ExchangeKmlFile(request.Owner, request.Libraries, path, request.Export ? KmlUse::Export : KmlUse::Import, page,
                    request.Export && path == request.Path);
}

}  // namespace

void AddExchangeFormats(TDataFormats& formats) {
    TDataFormat gpx{Translate("Formats.Gpx", "GPS Exchange Format (GPX)"), {".GPX"}, AllDataKinds, ReadGpx, WriteGpx};
    // The waypoints and routes windows open a GPX file in the GPX exchange, where the user picks what to take; the
    // tracks window takes the whole file.
    gpx.ImportExchange = [](const TExchangeRequest& request) {
        ExchangeGpxFile(request.Owner, request.Libraries, request.Path, false,
                        request.Page == DataKind::Routes ? ExchangePage::Routes : ExchangePage::Waypoints);
    };
    gpx.ImportExchangeFor = DataKinds(DataKind::Waypoints) | DataKind::Routes;
    formats.Add(std::move(gpx));
    using TNamed = std::pair<const char*, const char*>;
    for (const auto& [title, extension] :
         std::array{TNamed{"Google Earth (KML)", ".KML"}, TNamed{"Google Earth (KMZ)", ".KMZ"}}) {
        TDataFormat kml{title, {extension}, AllDataKinds, ReadKml, WriteKml};
        kml.ImportExchange = ExchangeKml;
        kml.ExportExchange = ExchangeKml;
        formats.Add(std::move(kml));
    }
    formats.Add({Translate("Formats.Xol", "Swiss Map Overlay (XOL)"), {".XOL"}, DataKind::Tracks, ReadGpx});
}
