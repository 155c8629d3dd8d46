/*
 * Times painting the world map into an image, with the map sized and opened once before the loop.
 */
#include <QPainter>

#include "bench/bench.h"
#include "charts/ui/s57_map.h"

namespace {

const TBenchmark world("MapView/WorldFrame", Kernels(22), [](benchmark::State& state) {
    TCvnS57Map map;
    map.resize(FrameSize);
    map.Open({.Path = TCvnS57Map::WorldMapPath});
    QImage frame(FrameSize, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&frame);
        map.PaintMap(painter, map.Projection());
    }
    // Covers the last frame painted, so that a changed picture shows up beside the time.
    state.counters["frame"] = FrameDigest(frame);
});

}  // namespace
