#include "exchange/gpx/gpx.h"

#include <QTemporaryDir>

#include "bench/bench.h"
#include "libraries/formats/import_records.h"
#include "libraries/routes/route_library.h"
#include "libraries/tracks/track_library.h"
#include "libraries/waypoints/waypoint_library.h"

namespace {

constexpr int Waypoints = 20'000;

void WriteWaypoints(const QString& path) {
    TGpx gpx;
    for (int index = 0; index < Waypoints; ++index) {
        gpx.Data.Waypoints.push_back({.Name = QString("WP%1").arg(index, 5, 10, QChar('0')),
                                      .Comment = "Buoy",
                                      .Location = {46 + index % 200 * 0.01, 7 + index / 200 * 0.02},
                                      .Altitude = double(index % 300),
                                      .Time = FromUnixSeconds(1.6e9 + index)});
    }
    gpx.SaveToFile(path);
}

/// The file read and every waypoint added to the current folder of the library.
const TBenchmark importWaypoints("Gpx/Import20kWaypoints", Kernels(960), [](benchmark::State& state) {
    const QTemporaryDir folder;
    const QString path = folder.filePath("waypoints.gpx");
    WriteWaypoints(path);
    for (auto _ : state) {
        state.PauseTiming();
        auto waypoints = std::make_unique<TWaypointLibrary>();
        auto routes = std::make_unique<TRouteLibrary>(*waypoints);
        auto tracks = std::make_unique<TTrackLibrary>();
        state.ResumeTiming();
        TGpx gpx;
        gpx.LoadFromFile(path);
        ImportRecords({*waypoints, *routes, *tracks}, std::move(gpx.Data));
        if (std::ssize(waypoints->AllItems()) != Waypoints) state.SkipWithError("Waypoints are missing");
        state.PauseTiming();
        tracks.reset();
        routes.reset();
        waypoints.reset();
        state.ResumeTiming();
    }
});

}  // namespace
