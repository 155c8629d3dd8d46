/*
 * Times loading a folder of 1000 track files into a new library, while a map view takes the line
 * of each track as it is added. The files are written once, before the timed loop, so only reading
 * and the listener's work count.
 */
#include <QTemporaryDir>

#include "bench/bench.h"
#include "libraries/tracks/track_library.h"
#include "mapview/map_kinds.h"
#include "mapview/map_view.h"

namespace {

constexpr int Tracks = 1000;
constexpr int PointsPerTrack = 1000;

const TBenchmark load(
    "Tracks/Load1M", Kernels(270),
    [](benchmark::State& state) {
        const QTemporaryDir folder;
        for (int number = 0; number < Tracks; ++number) {
            TCvn3Track track;
            for (int index = 0; index < PointsPerTrack; ++index) {
                track.Add(TrackPointAt({47 + number * 1e-3 + std::sin(index * 0.1) * 1e-3, 8 + index * 2e-4}));
            }
            track.SaveToFile(folder.filePath(QString::number(number) + ".TRK"));
        }
        const TMapKinds kinds;
        TCvnMap view(kinds);
        for (auto _ : state) {
            TTrackLibrary library;
            // Connected before the load, because the tracks are announced while it runs.
            library.On(&TFolderTree::ItemAdded, &view, [&view](TCvn3Track& track) { view.AddTrack(track.MapLine()); });
            library.LoadTrackLibrary(folder.path());
            if (library.ItemCount() != Tracks) state.SkipWithError("Tracks are missing");
        }
    },
    200);

}  // namespace
