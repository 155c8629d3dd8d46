/*
 * Times the forward projection of 100,000 WGS84 positions to UTM in each iteration, over a grid of
 * 250 latitudes by 400 longitudes built before the timed loop.
 */
#include "bench/bench.h"
#include "geodesy/projections/shared_grids.h"

namespace {

const TBenchmark utm("Geodesy/Utm100k", Kernels(76), [](benchmark::State& state) {
    TLatLongArray positions;
    for (int row = 0; row < 250; ++row) {
        for (int column = 0; column < 400; ++column) positions.push_back({-79 + row * 0.65, -179.9 + column * 0.9});
    }
    for (auto _ : state) {
        for (const TLatLong& position : positions) benchmark::DoNotOptimize(UtmWgs84Projection().Wgs84ToXY(position));
    }
});

}  // namespace
