#include <QFileInfo>

#include "exchange/exchange_formats.h"
#include "exchange/kml/kml.h"
#include "exchange/plotter/plotter_files.h"
#include "exchange/usr/usr_file.h"
#include "fuzz/fuzz_target.h"
#include "gps/nmea/log_formats.h"
#include "libraries/formats/data_formats.h"
#include "libraries/formats/loc_file.h"
#include "libraries/formats/own_formats.h"
#include "libraries/formats/pcx5_file.h"
#include "libraries/formats/text/position_lines.h"
#include "libraries/formats/ui/asking_formats.h"
#include "libraries/tracks/track.h"

namespace {

/// Every format that imports waypoints, routes and tracks, in the order of the import commands.
const TDataFormats& DataFormats() {
    static const TDataFormats formats = [] {
        TDataFormats all;
        all.Add(WaypointFileFormat());
        all.Add(RouteFileFormat());
        all.Add(TrackFileFormat());
        AddExchangeFormats(all);
        all.Add(LocFormat());
        all.Add(Pcx5Format());
        all.Add(UsrFormat());
        all.Add(PlotterMarkersFormat());
        all.Add(PlotterRouteFormat());
        all.Add(PlotterTrackFormat());
        all.Add(MagellanLogFormat());
        all.Add(NmeaLogFormat());
        all.Add(LatLonTextFormat());
        all.Add(FieldTextFormat());
        all.Add(LegacyRouteFileFormat());
        return all;
    }();
    return formats;
}

void ExpectSound(const TExchangeData& read) {
    for (const auto& route : read.Routes) FuzzExpect(route.Points.size() < 100'000'000, "a route has its points");
    for (const auto& track : read.Tracks) FuzzExpect(track.Points.size() < 100'000'000, "a track has its points");
}

}  // namespace

// Exchange files and the libraries' own stored files: the same bytes under the name of every format that reads them,
// each read as the import command does. A KMZ also gives up the photos that its waypoints link, and a USR file is
// written again from what was read.
CVN_FUZZ_TARGET(data_files) {
    for (const TDataFormat* format : DataFormats().For(TDataFormats::Use::Reading, AllDataKinds)) {
        for (const QString& extension : format->Extensions) {
            const QString path = FuzzFile(data, "data" + extension);
            FuzzRefusable([&] {
                const TExchangeData read = format->Read({path});
                ExpectSound(read);
            });
        }
    }
    FuzzRefusable([&] {
        const QString path = FuzzFile(data, "places.kmz");
        const TExchangeData read = ReadKmlFile(path);
        ExpectSound(read);
        ExtractImages(path, read.Waypoints, {});
    });
    FuzzRefusable([&] {
        TLowranceData file;
        file.ReadFromBytes(data);
        TLowranceData again;
        again.ReadFromBytes(WriteUsrFile(ToUsrContents(file)));
        FuzzExpect(again.Waypoints.size() == file.Waypoints.size() && again.Routes.size() == file.Routes.size() &&
                       again.Tracks.size() == file.Tracks.size(),
                   "a USR file written again reads back whole");
    });
}

CVN_FUZZ_SEEDS(data_files) {
    // The plotters' files, which the samples lack: two markers, a route through them and a track of two segments.
    TPlotterMarker home{{.Name = "HOME", .Location = {43.5, 16.25}}, 1};
    TPlotterMarker buoy{{.Name = "BUOY7", .Location = {43.51, 16.3}, .Altitude = -12}, 2};
    TCvnExchangeRoute route{.Name = "OUT"};
    for (const TPlotterMarker& marker : {home, buoy}) {
        route.Points.push_back({.Name = marker.Waypoint.Name, .Location = marker.Waypoint.Location});
    }
    TCvnExchangeTrack track{.Name = "MORNING"};
    for (int i = 0; i < 4; ++i) track.Points.push_back(TrackPointAt({43.5 + i * 0.001, 16.25}, i == 2));
    return {TBrontalExchange::MarkersFile({home, buoy}), TBrontalExchange::RouteFile(route),
            TBrontalExchange::TrackFile(track)};
}
