/*
 * Times copying waypoints through the exchange dialog, from a file into the library and back to
 * the device side. Each pass builds its own libraries and dialog, and loads the source file, with
 * the clock stopped. The timed part is the two copies, the loading of the second file between them
 * and the list's catching up.
 */
#include "exchange/gpx/gpx.h"

#include <QTemporaryDir>

#include "bench/bench.h"
#include "core/ui/library_browser.h"
#include "exchange/ui/exchange_devices.h"
#include "gps/ui/exchange_dialog.h"
#include "libraries/routes/route_library.h"
#include "libraries/tracks/track_library.h"
#include "libraries/waypoints/waypoint_library.h"

namespace {

constexpr int Waypoints = 20'000;

void WriteWaypoints(const QString& path) {
    TGpx gpx;
    for (int index = 0; index < Waypoints; ++index) {
        // The integer division makes a grid of 200 latitudes by 100 longitudes, with no position
        // used twice: index 437 becomes WP00437 at 46.37, 7.04.
        gpx.Data.Waypoints.push_back({.Name = QString("WP%1").arg(index, 5, 10, QChar('0')),
                                      .Comment = "Buoy",
                                      .Location = {46 + index % 200 * 0.01, 7 + index / 200 * 0.02}});
    }
    gpx.SaveToFile(path);
}

/// Through the exchange window: every waypoint of a file copied into the library, then all of them back to a new file.
const TBenchmark copyWaypoints("GpxExchange/Copy20kWaypointsBothWays", Kernels(1000), [](benchmark::State& state) {
    const QTemporaryDir folder;
    const QString path = folder.filePath("waypoints.gpx");
    WriteWaypoints(path);
    for (auto _ : state) {
        state.PauseTiming();
        auto waypoints = std::make_unique<TWaypointLibrary>();
        auto routes = std::make_unique<TRouteLibrary>(*waypoints);
        auto tracks = std::make_unique<TTrackLibrary>();
        auto dialog = std::make_unique<TCvn4ExchangeDlg>(TLibraries{*waypoints, *routes, *tracks}, nullptr);
        dialog->SetDevice(std::make_unique<TGpxFileDevice>());
        dialog->LoadFile(path);
        state.ResumeTiming();
        dialog->CopyToLibrary(ExchangePage::Waypoints, true);
        dialog->LoadFile(folder.filePath("new.gpx"));
        // The library's list catches up after the first copy has filled the library and before the
        // second copy; this work is timed too.
        dialog->LibrarySide(ExchangePage::Waypoints).List().CatchUp();
        dialog->CopyToDevice(ExchangePage::Waypoints, true);
        state.PauseTiming();
        if (std::ssize(waypoints->AllItems()) != Waypoints || std::ssize(dialog->DeviceData().Waypoints) != Waypoints)
            state.SkipWithError("Waypoints are missing");
        // The dialog was built on the libraries and the routes on the waypoints, so they go in
        // reverse order, each before what it refers to.
        dialog.reset();
        tracks.reset();
        routes.reset();
        waypoints.reset();
        // The next pass opens with PauseTiming, which expects a running clock.
        state.ResumeTiming();
    }
});

}  // namespace
