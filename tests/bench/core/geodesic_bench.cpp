/*
 * Times great circle distances between random places, and the building of a long track point by
 * point. The input comes from a fixed seed and from formulas, so it is the same on every run.
 */
#include <random>

#include "bench/bench.h"
#include "core/geo/great_circle.h"
#include "core/objects/base_track.h"

namespace {

constexpr int Count = 100'000;

const TBenchmark distances("Geodesy/Distance100k", Kernels(82), [](benchmark::State& state) {
    std::mt19937 random(1);
    std::uniform_real_distribution<double> unit(-1, 1);
    // One place more than there are distances, since each call takes a place and its successor:
    // index 99,999 reads place 100,000.
    TLatLongArray places(Count + 1);
    for (TLatLong& place : places) place = {85 * unit(random), 180 * unit(random)};
    for (auto _ : state) {
        for (int index = 0; index < Count; ++index) {
            benchmark::DoNotOptimize(GreatCircleDistanceBearing(places[index], places[index + 1]));
        }
    }
});

const TBenchmark appending("Track/Append100k", Kernels(120), [](benchmark::State& state) {
    for (auto _ : state) {
        // A new track on each pass starts empty; building and destroying it counts towards the
        // time.
        TCvnBaseTrack track;
        for (int index = 0; index < Count; ++index) {
            track.Add({.Location = {45 + index * 2e-5, 7 + index * 3e-5}, .Time = 45000 + index / SecondsPerDay});
        }
        benchmark::DoNotOptimize(track.GetLength());
    }
});

}  // namespace
