#include "bench/bench.h"
#include "marine/grib/grib_layer.h"
#include "support/mapview/test_maps.h"

namespace {

constexpr char Sample[] = "grib/gfs_north_atlantic_20230312.grb";

const TBenchmark opening("Grib/Open", Kernels(50), [](benchmark::State& state) {
    const QString path = BenchSample(state, Sample);
    if (path.isEmpty()) return;
    for (auto _ : state) benchmark::DoNotOptimize(TCvnGRIB::LoadFromFile(path));
});

/// Each frame is the next step of the animation, so its isobars are traced anew.
const TBenchmark frame("Grib/Frame", Kernels(21), [](benchmark::State& state) {
    const QString path = BenchSample(state, Sample);
    if (path.isEmpty()) return;
    TMapKinds kinds;
    AddTestKinds(kinds);
    TCvnMap view(kinds);
    view.resize(FrameSize);
    view.OpenFile(TTestMap::Path);
    QImage image(FrameSize, QImage::Format_RGB32);
    view.render(&image, {}, {}, QWidget::DrawChildren);
    view.ZoomToArea({66, -100}, {14, 11});
    TCvnGribData layer;
    layer.SetWeather(TCvnGRIB::LoadFromFile(path));
    view.Layers().Add(layer);
    const std::vector<TDateTime> times = layer.Weather().Features().front().ValidTimes();
    std::size_t step = 0;
    for (auto _ : state) {
        layer.SetTime(times[step++ % times.size()]);
        view.render(&image, {}, {}, QWidget::DrawChildren);
    }
    // The frame of each step, whatever the last one was, so that runs of two builds can be compared.
    double digest = 0;
    for (const TDateTime time : times) {
        layer.SetTime(time);
        view.render(&image, {}, {}, QWidget::DrawChildren);
        digest = std::fmod(digest * 31 + FrameDigest(image), 0x1p48);
    }
    state.counters["frames"] = digest;
});

}  // namespace
