#include "bench/bench.h"
#include "mapview/export/area_export.h"
#include "mapview/map_kinds.h"
#include "mapview/map_view.h"
#include "mapview/raster/map_scroll_box.h"
#include "raster/bsb/bsb_map.h"
#include "raster/raster_readers.h"
#include "support/test_support.h"

namespace {

// The whole of a large chart, as "Export Map" writes it: every tile drawn from the chart and packed.
const TBenchmark wholeChart(
    "Export/WholeChart", Blits(8900),
    [](benchmark::State& state) {
        const QString chart = BenchSample(state, "bsb/12205_1.KAP");
        if (chart.isEmpty()) return;
        RasterReaders().Files.Add({".kap"}, [] { return std::make_unique<TBSBMap>(); });
        TMapKinds kinds;
        kinds.SetFallback(MakeHost<TMapScrollBox>);
        TCvnMap view(kinds);
        view.resize(FrameSize);
        view.OpenFile(chart);
        for (auto _ : state) ExportRasterArea(view, HomePath("chart.cx4"), {.UseSelection = false});
    },
    250);

}  // namespace
