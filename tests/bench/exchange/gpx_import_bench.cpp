/*
 * Times ImportRecords, which puts exchange data into the libraries, under three loads: waypoints
 * read from a file, routes whose points bring new waypoints, and waypoints with symbols that have
 * no picture. Each pass gets new libraries, since an import changes them, and both their making
 * and their removal happen with the clock stopped. The number of waypoints afterwards shows
 * whether the import was complete.
 */
#include "exchange/gpx/gpx.h"

#include <QDir>
#include <QTemporaryDir>

#include "bench/bench.h"
#include "core/profile/program_folders.h"
#include "libraries/formats/import_records.h"
#include "libraries/routes/route_library.h"
#include "libraries/tracks/track_library.h"
#include "libraries/waypoints/waypoint_library.h"
#include "platform/files.h"

namespace {

// Sets both the size of the input and the number that the checks expect, so the two can't drift
// apart.
constexpr int Waypoints = 20'000;

void WriteWaypoints(const QString& path) {
    TGpx gpx;
    for (int index = 0; index < Waypoints; ++index) {
        // Position, altitude and time all follow from the index: 437 gives WP00437 at 46.37, 7.04,
        // with altitude 137 and a time 437 seconds after the first. The zeros in the name keep all
        // names equally long.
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
        // Declared inside the timed part, because here the reading counts as well. The data is
        // fresh on each pass, so it can be moved into the import without a copy.
        TGpx gpx;
        gpx.LoadFromFile(path);
        ImportRecords({*waypoints, *routes, *tracks}, std::move(gpx.Data));
        if (std::ssize(waypoints->AllItems()) != Waypoints) state.SkipWithError("Waypoints are missing");
        state.PauseTiming();
        // Routes refer to the waypoint library they were built on, so they are removed before it.
        tracks.reset();
        routes.reset();
        waypoints.reset();
        state.ResumeTiming();
    }
});

/// 300 routes of 35 points onto a library of 20,000 waypoints: each point looks for its waypoint, and none is there,
/// so that each adds one that the points after it search as well.
const TBenchmark importRoutes("Gpx/Import300Routes", Kernels(1000), [](benchmark::State& state) {
    constexpr int Routes = 300, Points = 35;
    TExchangeData read;
    for (int route = 0; route < Routes; ++route) {
        // The reference stays good while this route's points are added; the next emplace_back may
        // move the routes, but by then a new reference is taken.
        TCvnExchangeRoute& line = read.Routes.emplace_back(TCvnExchangeRoute{.Name = QString("Route %1").arg(route)});
        for (int point = 0; point < Points; ++point) {
            // Route 7, point 4 becomes R007P04. Such names differ from the WP names in the
            // library, and the positions, near 36.5 north and 76 west, lie far from the library's,
            // so neither can give a match.
            const QString name = QString("R%1P%2").arg(route, 3, 10, QChar('0')).arg(point, 2, 10, QChar('0'));
            const TLatLong at{36.5 + route * 0.001, -76 + point * 0.001};
            line.Points.push_back(
                {.Name = name, .Location = at, .Waypoint = TCvnExchangeWaypoint{.Name = name, .Location = at}});
        }
    }
    const QTemporaryDir folder;
    const QString path = folder.filePath("waypoints.gpx");
    WriteWaypoints(path);
    TGpx gpx;
    gpx.LoadFromFile(path);
    for (auto _ : state) {
        state.PauseTiming();
        auto waypoints = std::make_unique<TWaypointLibrary>();
        auto routes = std::make_unique<TRouteLibrary>(*waypoints);
        auto tracks = std::make_unique<TTrackLibrary>();
        // Fills the library with its 20,000 waypoints before the clock starts. The data is passed
        // without a move, as the next pass needs it again.
        ImportRecords({*waypoints, *routes, *tracks}, gpx.Data);
        // The timed import uses up its input, so it gets a copy, made while the clock is stopped;
        // the original serves all passes.
        TExchangeData data = read;
        state.ResumeTiming();
        ImportRecords({*waypoints, *routes, *tracks}, std::move(data));
        // Each route point adds one waypoint: 20,000 + 300 * 35 = 30,500. A smaller number means
        // that some points matched an existing waypoint or were lost.
        if (std::ssize(waypoints->AllItems()) != Waypoints + Routes * Points)
            state.SkipWithError("Waypoints are missing");
        state.PauseTiming();
        tracks.reset();
        routes.reset();
        waypoints.reset();
        state.ResumeTiming();
    }
});

/// 20,000 waypoints whose symbols the icons folder of a hundred pictures lacks, as a file from another program names
/// them.
const TBenchmark importSymbols("Gpx/Import20kWaypointsWithSymbols", Kernels(500), [](benchmark::State& state) {
    QDir().mkpath(GetIconsFolder());
    // The name is joined straight to the folder, which therefore has to end in a separator. The
    // files are called Icon 0.BMP to Icon 99.BMP and hold just two bytes, so they serve as names
    // to search, not as pictures to load.
    for (int icon = 0; icon < 100; ++icon) SaveFile(GetIconsFolder() + QString("Icon %1.BMP").arg(icon), "BM");
    TExchangeData read;
    for (int index = 0; index < Waypoints; ++index) {
        // Even indexes ask for Anchorage and odd ones for Buoy, so each of the two absent symbols
        // is wanted 10,000 times.
        read.Waypoints.push_back({.Name = QString("WP%1").arg(index),
                                  .Location = {46 + index % 200 * 0.01, 7 + index / 200 * 0.02},
                                  .IconFile = index % 2 ? "Buoy" : "Anchorage"});
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto waypoints = std::make_unique<TWaypointLibrary>();
        auto routes = std::make_unique<TRouteLibrary>(*waypoints);
        auto tracks = std::make_unique<TTrackLibrary>();
        // Copied before the clock starts, since the import below takes the data over.
        TExchangeData data = read;
        state.ResumeTiming();
        ImportRecords({*waypoints, *routes, *tracks}, std::move(data));
        if (std::ssize(waypoints->AllItems()) != Waypoints) state.SkipWithError("Waypoints are missing");
        state.PauseTiming();
        tracks.reset();
        routes.reset();
        waypoints.reset();
        state.ResumeTiming();
    }
});

}  // namespace
