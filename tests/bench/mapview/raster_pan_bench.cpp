/*
 * Times panning over a large synthetic chart, upright and with the view turned by 30 degrees. Both
 * runs share PanOverChart, which sets the orientation, opens the chart and paints one frame before
 * the loop, so that the setup is not timed. Each iteration then moves the view by {32, 16} and
 * paints the whole frame.
 */
#include "bench/bench.h"
#include "mapview/map_kinds.h"
#include "mapview/map_view.h"
#include "mapview/raster/map_scroll_box.h"
#include "support/raster/synthetic_map.h"

namespace {

/// Each frame moves the view onto tiles that it has not shown before.
void PanOverChart(benchmark::State& state, double upDirection) {
    const TSyntheticFormat format({.Size = {200'000, 200'000}, .NorthWest = {50, -125}, .SouthEast = {48, -121.96}});
    TMapKinds kinds;
    kinds.SetFallback(MakeHost<TMapScrollBox>);
    TCvnMap view(kinds);
    view.resize(FrameSize);
    view.SetOrientation(CVN_OTHER_UP, upDirection);
    view.OpenFile("chart.syn");
    view.CenterOn({49, -123.5});
    QImage frame(FrameSize, QImage::Format_RGB32);
    view.render(&frame, {}, {}, QWidget::DrawChildren);
    for (auto _ : state) {
        view.Host().PanBy({32, 16});
        view.render(&frame, {}, {}, QWidget::DrawChildren);
    }
}

const TBenchmark unturned("MapView/RasterPan", Blits(11), [](benchmark::State& state) { PanOverChart(state, 0); });
const TBenchmark turned("MapView/RasterRotatedPan", Blits(39),
                        [](benchmark::State& state) { PanOverChart(state, 30); });

}  // namespace
