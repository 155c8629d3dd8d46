/*
 * Times reloading a saved library of 10,000 maps, and finding the best map for a point among as
 * many. Both start from Fill, which replaces what the library held with a grid of small maps.
 */
#include "bench/bench.h"
#include "maplibrary/map_search.h"
#include "support/maplibrary/library_maps.h"
#include "support/test_support.h"

namespace {

constexpr int Count = 10'000;

void Fill(TMapLibrary& library) {
    library.LoadLibrary(HomePath("MapIndex.Cvn"));
    const TTreeUpdate update(library);
    library.Clear();
    for (int i = 0; i < Count; ++i) {
        // One folder for each row of 100 maps: i = 250 goes to "Row 2" at {59.6, 10}.
        library.AddMapToFolder(QString("\\Maps\\Row %1").arg(i / 100),
                               SquareMap(QString::number(i), {60 - i / 100 * 0.2, i % 100 * 0.2}, 0.3));
    }
}

const TBenchmark load("MapLibrary/Load10k", Kernels(440), [](benchmark::State& state) {
    TMapLibrary library;
    Fill(library);
    library.SaveLibrary();
    for (auto _ : state) library.ReloadLibrary();
    if (library.ItemCount() != Count + 1) state.SkipWithError("Maps are missing");
});

const TBenchmark best("MapLibrary/BestMap10k", Kernels(3), [](benchmark::State& state) {
    TMapLibrary library;
    Fill(library);
    library.AddMapToFolder({}, InstalledMap("here", {50.2, 9.8}, 0.4));
    TMapSearch search(library);
    // Searched once before the loop, so that a miss is reported and any work done only by the
    // first search is not timed.
    if (!search.FindBestMapForPoint({50, 10})) state.SkipWithError("No map found");
    for (auto _ : state) benchmark::DoNotOptimize(search.FindBestMapForPoint({50, 10}));
});

}  // namespace
