/*
 * Times parsing 100,000 AIS sentences, and painting a map view with 1000 ships on its layer.
 * Parsing needs a sample file and ends early without it; painting makes its own sentences and
 * feeds them through the same ProcessText.
 */
#include <random>

#include "bench/bench.h"
#include "marine/ais/ais_layer.h"
#include "platform/files.h"
#include "support/mapview/test_maps.h"
#include "support/marine/ais_sentences.h"

namespace {

const TBenchmark decode("Ais/Decode100k", Kernels(170), [](benchmark::State& state) {
    const QString path = BenchSample(state, "ais/san_francisco_bay.nmea");
    if (path.isEmpty()) return;
    const QByteArrayList lines = ReadWholeFile(path).trimmed().split('\n');
    std::string text;
    // Starts again at the first line when the sample runs out, so the count does not depend on its
    // length.
    for (int i = 0; i < 100'000; ++i) text += lines[i % lines.size()].toStdString() + '\n';
    for (auto _ : state) TCvnNmeaVdm().ProcessText(text);
});

/// All are in view and under way, each with a full history.
const TBenchmark frame("Ais/Frame1000", Kernels(9), [](benchmark::State& state) {
    TMapKinds kinds;
    AddTestKinds(kinds);
    TCvnMap view(kinds);
    view.resize(FrameSize);
    view.OpenFile(TTestMap::Path);
    TCvnNmeaVdm traffic;
    TAisLayer layer(traffic);
    view.Layers().Add(layer);
    QImage image(FrameSize, QImage::Format_RGB32);
    view.render(&image, {}, {}, QWidget::DrawChildren);

    // A fixed seed gives the same ships in each run, which keeps the frame digest comparable.
    std::mt19937 random(1);
    for (int mmsi = 1; mmsi <= 1000; ++mmsi) {
        const QPointF start(random() % FrameSize.width(), random() % FrameSize.height());
        const int course = random() % 360;
        for (int step = 0; step < 15; ++step) {
            // A course runs clockwise from north, but fromPolar counts counterclockwise from the
            // right: course 90 becomes angle 0, which points east.
            const QPointF point = start + QLineF::fromPolar(step, 90 - course).p2();
            traffic.ProcessText(AisSentence({mmsi, view.ScreenToLatLon(point), 12, 1.0 * course, course}));
        }
    }
    for (auto _ : state) {
        traffic.UpdateOwnShip(TOwnShipFix{TTestMap::Island, 12, 45});
        view.render(&image, {}, {}, QWidget::DrawChildren);
    }
    state.counters["frame"] = FrameDigest(image);
});

}  // namespace
