/*
 * Times drawing the chart of a profile window into an image. The window is built from a computed
 * track and shown once; the loop then renders only its chart, and the digest of the last picture
 * is reported with the time.
 */
#include <QPainter>
#include <QtCharts/QChartView>

#include <cmath>

#include "bench/bench.h"
#include "core/geo/great_circle.h"
#include "core/objects/base_track.h"
#include "elevation/data/height_query.h"
#include "elevation/profile/ui/profile_window.h"
#include "support/test_support.h"

namespace {

/// The profile of a track of 50,000 points with its own heights, a line below each, drawn as the window shows it.
const TBenchmark trackProfile("Profile/Track50k", Kernels(12), [](benchmark::State& state) {
    constexpr int PointCount = 50'000;
    std::vector<TCvnTrackPoint> points;
    for (int i = 0; i < PointCount; ++i) {
        // Altitudes swing between 200 and 800: near i = 1100 the sine is about 1, which gives 800.
        TCvnTrackPoint point{.Altitude = static_cast<float>(500 + 300 * std::sin(i / 700.0)),
                             .Location = GreatCircleDestination({45, 6}, i * 10.0, 90)};
        // Only the first point starts a segment, so the track is one unbroken line.
        point.SetStartsSegment(i == 0);
        points.push_back(point);
    }
    TCvnBaseTrack track;
    track.SetPoints(std::move(points));
    // Answers each lookup with an unknown height, so no elevation data is needed.
    const auto nothing = [](const TLatLong&) { return TElevationResult{.Height = UnknownHeight}; };
    std::unique_ptr<TCvnProfiler> profile(TCvnProfiler::CreateForTracks(nullptr, &track, "Long", 2, 3, {}, nothing));
    profile->resize(1280, 800);
    profile->show();
    Settle();
    auto& chart = Child<QChartView>(*profile, "chrTrail");
    // The size is read after the window is shown and settled, so the image fits the chart as laid
    // out.
    QImage image(chart.size(), QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&image);
        chart.render(&painter);
        // Painting has to end before the pixels are read.
        painter.end();
        benchmark::DoNotOptimize(image.bits());
    }
    state.counters["frame"] = FrameDigest(image);
});

}  // namespace
