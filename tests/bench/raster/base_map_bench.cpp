/*
 * Times painting frames of a synthetic chart at several zooms and angles. The pan runs open one
 * map and move its centre along the diagonal, so they time painting alone. The run over the whole
 * chart opens a new map in each iteration, so opening counts there too.
 */
#include <QPainter>

#include "bench/bench.h"
#include "support/raster/synthetic_map.h"

// The reader base alone, over a format whose decoding costs next to nothing.

namespace {

TSyntheticChart LargeChart(int side) {
    TSyntheticChart chart;
    chart.Size = {side, side};
    chart.RowBands = true;
    return chart;
}

void PaintFrame(TCvnBaseMap& map, QImage& frame, const QPointF& centre, double zoom, double angle) {
    QPainter painter(&frame);
    // A window scrolls by whole pixels.
    const QTransform turned = QTransform().rotate(angle).scale(zoom, zoom);
    // Puts the chart point `centre` at the middle of the frame. The shift is in screen pixels, so
    // it is set before the turn and zoom are combined into it: at zoom 0.5 without a turn, centre
    // (2032, 2032) maps to (1016, 1016), which is taken from the frame's middle.
    painter.translate(frame.rect().center() - turned.map(centre).toPoint());
    painter.setWorldTransform(turned, true);
    map.Paint(painter, frame.rect());
}

void Pan(benchmark::State& state, double zoom, double angle) {
    constexpr int Side = 20'000;
    constexpr int Margin = 2000;
    constexpr int Step = 32;
    TSyntheticMap map(LargeChart(Side));
    map.Open("large.syn");
    QImage frame(FrameSize, QImage::Format_RGB32);
    int travelled = 0;
    for (auto _ : state) {
        // Stays 2000 pixels or more from the edges: `at` runs from 2032 in steps of 32 up to
        // 17968, then goes back to 2000.
        const int at = Margin + (travelled += Step) % (Side - 2 * Margin);
        PaintFrame(map, frame, QPointF(at, at), zoom, angle);
    }
}

const TBenchmark pan(
    "Raster/BasePan", Blits(16), [](benchmark::State& state) { Pan(state, 1, 0); }, 300);
const TBenchmark rotatedPan(
    "Raster/BaseRotatedPan", Blits(32), [](benchmark::State& state) { Pan(state, 1, 30); }, 300);
const TBenchmark reducedPan("Raster/BaseReducedPan", Blits(26), [](benchmark::State& state) { Pan(state, 0.5, 0); });
// Between half and full size every screen pixel is averaged with dark emphasis.
const TBenchmark threeQuarterPan("Raster/BaseThreeQuarterPan", Blits(26),
                                 [](benchmark::State& state) { Pan(state, 0.75, 0); });

const TBenchmark whole("Raster/BaseWhole", Blits(1300), [](benchmark::State& state) {
    constexpr int Side = 10'000;
    QImage frame(FrameSize, QImage::Format_RGB32);
    for (auto _ : state) {
        TSyntheticMap map(LargeChart(Side));
        map.Open("large.syn");
        PaintFrame(map, frame, QPointF(Side, Side) / 2, 0.06, 0);
    }
});

}  // namespace
