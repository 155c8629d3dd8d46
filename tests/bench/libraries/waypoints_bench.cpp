/*
 * Times filling an empty waypoint library, once by adding waypoints one by one and once by loading
 * a file, with the window, markers and proximity watch attached. Measure builds a new scene for
 * each iteration and runs the given fill on its library.
 */
#include "bench/bench.h"
#include "core/commands.h"
#include "libraries/waypoints/proximity_watch.h"
#include "libraries/waypoints/ui/waypoints_window.h"
#include "libraries/waypoints/waypoint_file.h"
#include "libraries/waypoints/waypoint_markers.h"
#include "support/mapview/test_maps.h"
#include "support/test_support.h"

namespace {

constexpr int Count = 20'000;

/// The library with all that follows it in the program.
struct TWaypointScene {
    TWaypointScene() {
        AddTestKinds(Kinds);
        View.OpenFile(TTestMap::Path);
        Window.show();
        Settle();
    }

    // The order of the members matters: View refers to Kinds, and Watch, Markers and Window refer
    // to Library, so each is built after what it uses and destroyed before it.
    TMapKinds Kinds;
    TCvnMap View{Kinds};
    TCommandRegistry Commands;
    TWaypointLibrary Library;
    TProximityWatch Watch{Library};
    TWaypointMarkers Markers{Library, View};
    TCvnWPForm Window{Library, Watch, Commands, nullptr};
};

void AddAll(TWaypointLibrary& library) {
    // A grid without duplicates, 200 latitudes by 100 longitudes: i = 401 gives {46.01, 7.04}.
    for (int i = 0; i < Count; ++i) library.AddWaypointAt({46 + i % 200 * 0.01, 7 + i / 200 * 0.02});
}

void Measure(benchmark::State& state, const std::function<void(TWaypointLibrary&)>& fill) {
    for (TWaypointIconInstaller icons; icons.Step();) {
    }
    std::optional<TWaypointScene> scene;
    for (auto _ : state) {
        state.PauseTiming();
        // Also destroys the scene of the iteration before, which the paused clock leaves out.
        scene.emplace();
        state.ResumeTiming();
        fill(scene->Library);
        Settle();
        if (scene->Window.ListedWaypoints().size() != Count) state.SkipWithError("Waypoints are missing");
    }
}

const TBenchmark add("Waypoints/Add20k", Kernels(330), [](benchmark::State& state) { Measure(state, AddAll); });

const TBenchmark load("Waypoints/Load20k", Kernels(160), [](benchmark::State& state) {
    TWaypointLibrary source;
    AddAll(source);
    const QString file = WriteHomeFile("CURRENT.WPT", EncodeWaypointFile(source));
    Measure(state, [&](TWaypointLibrary& library) { TWaypointStore(library, file).Load(); });
});

}  // namespace
