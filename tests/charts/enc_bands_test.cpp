#include <QPainter>

#include <thread>

#include "charts/cell/point_ranks.h"
#include "charts/drawing/band_painting.h"
#include "charts/drawing/enc_chart.h"
#include "charts/engine/cell_opening.h"
#include "support/charts/enc_views.h"
#include "support/test_support.h"

namespace {

struct TFrameCase {
    double Scale;
    double Rotation;
    double PixelRatio;
    EncColourTable Colours;
    /// Of the picture, in device pixels; empty for none.
    QRect Clip;
};

/// One frame of the chart drawn as the renderer draws it, on an opaque picture.
QImage DrawFrame(TEncChart& chart, TEncBands& bands, const TFrameCase& frame) {
    const TCvnVectorMapping mapping = EncMapping(TacomaHarbour, frame.Scale, {960, 720}, frame.Rotation);
    QImage picture(QSize(960, 720) * frame.PixelRatio, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    QPainter painter(&picture);
    if (!frame.Clip.isEmpty()) painter.setClipRect(frame.Clip);
    TEncDisplaySettings settings = FullEncDisplay();
    settings.ColourTable = frame.Colours;
    TEncSprites sprites;
    chart.Draw(painter, TEncView(mapping, frame.PixelRatio), settings, sprites, bands);
    painter.end();
    return picture;
}

}  // namespace

TEST(EncBands, AFrameDrawnInBandsMatchesOneDrawnWhole) {
    REQUIRE_SAMPLES();
    std::optional<TEncChart> chart;
    OpenMergedCell(SamplePath(TacomaCell), true, [&](const TS57File& cell) { chart.emplace(TEncCell::Decode(cell)); });
    ASSERT_TRUE(chart);
    TEncBands whole(1);
    TEncBands banded(8);
    for (const TFrameCase& frame : {TFrameCase{10'000, 0, 1, EncColourTable::DayBright, {}},
                                    {50'000, 37, 1, EncColourTable::Night, {}},
                                    {20'000, 200, 2, EncColourTable::DayBright, {}},
                                    {10'000, 0, 1, EncColourTable::Dusk, {130, 95, 600, 500}}}) {
        const QImage expected = DrawFrame(*chart, whole, frame);
        const QImage picture = DrawFrame(*chart, banded, frame);
        int differing = 0;
        int most = 0;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                const QRgb got = picture.pixel(x, y);
                const QRgb want = expected.pixel(x, y);
                if (got == want) continue;
                ++differing;
                most = std::max({most, std::abs(qRed(got) - qRed(want)), std::abs(qGreen(got) - qGreen(want)),
                                 std::abs(qBlue(got) - qBlue(want))});
            }
        }
        // Where a thin smoothed line crosses into a band, it is stepped from that edge: its shade there may move by a
        // few levels, and nothing else may change.
        EXPECT_LE(differing, picture.width() * picture.height() / 300) << "at 1:" << frame.Scale;
        EXPECT_LE(most, 4) << "at 1:" << frame.Scale;
    }
}

TEST(EncBands, EdgesRankedByBandsAtOnceRankAsAlone) {
    REQUIRE_SAMPLES();
    std::optional<TEncCell> cell;
    OpenMergedCell(SamplePath(TacomaCell), true, [&](const TS57File& file) { cell.emplace(TEncCell::Decode(file)); });
    ASSERT_TRUE(cell);
    const std::size_t edges = cell->Edges.size();
    ASSERT_GT(edges, 1000u);
    // Every thread asks for every edge, each from a place of its own, so that most are asked for by two at once.
    constexpr std::size_t Threads = 8;
    std::vector<std::vector<std::vector<float>>> seen(Threads, std::vector<std::vector<float>>(edges));
    {
        std::vector<std::jthread> threads;
        for (std::size_t t = 0; t < Threads; ++t) {
            threads.emplace_back([&, t] {
                for (std::size_t i = 0; i < edges; ++i) {
                    const std::size_t edge = (i + t * edges / Threads) % edges;
                    const std::span<const float> ranks = cell->SignificanceOf(cell->Edges[edge]);
                    seen[t][edge].assign(ranks.begin(), ranks.end());
                }
            });
        }
    }
    std::vector<enc_decoding::TSpan> spans;
    for (std::size_t edge = 0; edge < edges; ++edge) {
        const std::span<const TLatLong> points = cell->PointsOf(cell->Edges[edge]);
        std::vector<float> alone(points.size());
        enc_decoding::RankPoints(points, alone, spans);
        for (std::size_t t = 0; t < Threads; ++t) ASSERT_EQ(seen[t][edge], alone) << "edge " << edge;
    }
}
