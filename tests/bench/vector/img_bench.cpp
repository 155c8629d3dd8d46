#include <QPainter>

#include "bench/bench.h"
#include "vector/img/img_file.h"
#include "vector/img/img_styles.h"
#include "vector/ui/img_map.h"

namespace {

const QString Helsinki = "img/helsinki_latin1.img";

const TBenchmark opening("Img/Open", Kernels(9.4), [](benchmark::State& state) {
    const QString path = BenchSample(state, Helsinki);
    if (path.isEmpty()) return;
    TCvnGarminResources styles;
    styles.LoadFromXml(DefaultImgStylesXml());
    for (auto _ : state) {
        TGarminImgFile file;
        file.SetResources(&styles);
        benchmark::DoNotOptimize(file.LoadFromFile(path));
    }
});

/// The centre of the city at 1:3000, where every point, street and building of the most detailed level is drawn.
const TBenchmark frame("Img/Frame", Kernels(33), [](benchmark::State& state) {
    const QString path = BenchSample(state, Helsinki);
    if (path.isEmpty()) return;
    TGarminImgMap map;
    map.resize(FrameSize);
    map.Open({.Path = path});
    map.SetCentre({60.1680, 24.9420});
    map.SetScale(3000);
    QImage picture(FrameSize, QImage::Format_RGB32);
    const auto draw = [&] {
        QPainter painter(&picture);
        map.PaintMap(painter, map.Projection());
    };
    draw();  // Opens the file and loads the fonts.
    for (auto _ : state) draw();
});

}  // namespace
