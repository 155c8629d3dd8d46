/*
 * Times a chart cell from loading to drawing. One benchmark loads the cell afresh on each pass;
 * the two others share DrawFrames, which loads it once and then times repeated drawing into a
 * single image. When the sample path comes back empty, both bodies return before their loops.
 */
#include <QFile>
#include <QPainter>

#include "bench/bench.h"
#include "charts/engine/cell_opening.h"
#include "charts/engine/s57.h"
#include "support/charts/enc_views.h"

namespace {

/// Without a scale, the whole cell fills the frame.
void DrawFrames(benchmark::State& state, std::optional<double> scale) {
    const QString cell = BenchSample(state, TacomaCell);
    if (cell.isEmpty()) return;
    FullEncDisplay().Store();
    TS57 engine;
    engine.AddChartFile(cell, true);
    TCvnVectorMapping mapping = EncMapping(TacomaHarbour, scale.value_or(1), FrameSize);
    const TLatLongBox extent = *engine.Extent();
    // Without a scale the mapping starts at 1, and this zoom then sets it from the north-west and
    // south-east corners of the extent.
    if (!scale) mapping.ZoomToRect({extent.North, extent.West}, {extent.South, extent.East});
    QImage frame(FrameSize, QImage::Format_RGB32);
    const auto draw = [&] {
        frame.fill(Qt::gray);
        QPainter painter(&frame);
        engine.Render(painter, mapping);
    };
    draw();  // Loads the fonts.
    for (auto _ : state) draw();
}

const TBenchmark opening("Enc/Open", Kernels(75), [](benchmark::State& state) {
    const QString cell = BenchSample(state, TacomaCell);
    if (cell.isEmpty()) return;
    for (auto _ : state) {
        // Goes before each load, inside the timing, so that a cache file left by an earlier pass
        // can't shorten this one.
        QFile::remove(EncCacheFileName(cell));
        TS57 engine;
        benchmark::DoNotOptimize(engine.AddChartFile(cell, true));
    }
});

const TBenchmark whole("Enc/Frame", Kernels(30), [](benchmark::State& state) { DrawFrames(state, std::nullopt); });
const TBenchmark harbour("Enc/HarbourFrame", Kernels(17), [](benchmark::State& state) { DrawFrames(state, 10'000); });

}  // namespace
