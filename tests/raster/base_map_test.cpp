/*
 * Checks pixels of synthetic charts against the colour that the chart itself gives for a place, so
 * no reference pictures are needed. A map is read in two ways: Draw and DrawRect copy a rectangle
 * of map pixels, while Paint works through the painter's world transform, which Painted wraps with
 * a frame of its own. Cases of EveryLayout start with a newly opened map, and the other cases open
 * theirs themselves. Counters and switches on the synthetic map show when blocks are decoded and
 * make decoding slow or failing. The display mode is shared by the whole program, so a case that
 * changes it must put it back.
 */
#include <QGuiApplication>
#include <QPainter>
#include <QScopeGuard>

#include "core/graphics/display_mode.h"
#include "platform/byte_stream.h"
#include "platform/numbers.h"
#include "raster/raster_readers.h"
#include "raster/resample.h"
#include "support/raster/synthetic_map.h"
#include "support/test_support.h"

namespace {

// Fills a frame before painting, so a pixel that Paint leaves alone can be recognised.
constexpr QRgb Background = 0xFF010203;

// Neither side is a multiple of 256 or of 8, so the last blocks and the last reduced pixels are
// partly filled: 1301 = 162 * 8 + 5.
TSyntheticChart SmallChart(bool trueColour = false, bool rowBands = false) {
    TSyntheticChart chart;
    chart.Size = {1301, 903};
    chart.Marks = {{47.9, -122.8}};
    chart.TrueColour = trueColour;
    chart.RowBands = rowBands;
    return chart;
}

// The rectangle given to Paint is in the frame's pixels, not in map pixels; the transform alone
// decides which part of the map falls there.
QImage Painted(TCvnBaseMap& map, const QTransform& imageToDevice, const QSize& size = {400, 300}) {
    QImage frame(size, QImage::Format_RGB32);
    frame.fill(Background);
    QPainter painter(&frame);
    painter.setWorldTransform(imageToDevice);
    map.Paint(painter, frame.rect());
    return frame;
}

// The largest gap in one channel, alpha ignored: 0xFFE0E0CE against 0xFFC8D7D7 differs by 24, 9
// and 9, which gives 24.
int Difference(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

/// Runs for a palette and for true colour, in tiles and in rows.
class EveryLayout : public testing::TestWithParam<std::tuple<bool, bool>> {
protected:
    void SetUp() override { map_.Open("chart.syn"); }

    // GetParam can already be read while the fixture is constructed; the first flag is true
    // colour, the second rows instead of tiles.
    TSyntheticMap map_{SmallChart(std::get<0>(GetParam()), std::get<1>(GetParam()))};
};

}  // namespace

// Combine pairs both values of each flag, so a TEST_P of this suite runs four times.
INSTANTIATE_TEST_SUITE_P(BaseMap, EveryLayout, testing::Combine(testing::Bool(), testing::Bool()));

TEST_P(EveryLayout, ExportsAreExactAndWhiteBesideTheMap) {
    // The last takes blocks that it covers straight from the format, and what the others left from the cache.
    for (const QRect rect :
         {QRect(500, 250, 300, 270), QRect(-5, -5, 20, 20), QRect(1270, 760, 50, 160), QRect(-3, -2, 1310, 910)}) {
        const QImage own = map_.Draw(rect);
        const QImage rgb = map_.DrawRect(rect);
        EXPECT_EQ(own.depth(), map_.IsTrueColour() ? 32 : 8);
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            for (int x = rect.left(); x <= rect.right(); ++x) {
                // x and y are map pixels and may be negative; subtracting the corner of the
                // rectangle gives the place in the exported image.
                const bool onMap = QRect({}, map_.ImageSize()).contains(x, y);
                const QPoint at = QPoint(x, y) - rect.topLeft();
                // Beside the map, white is demanded of DrawRect alone; what Draw holds there is
                // not compared.
                ASSERT_EQ(rgb.pixel(at), onMap ? map_.ColourAt(x, y) : 0xFFFFFFFF) << x << ' ' << y;
                ASSERT_TRUE(!onMap || own.pixel(at) == rgb.pixel(at));
            }
        }
    }
}

TEST_P(EveryLayout, PaintsAtAnyZoomAndRotation) {
    const QPointF mark = RoundToPixel(map_.LatLonToPixel({47.9, -122.8}));
    for (const auto& [zoom, angle] : {std::pair{1.0, 0}, {1.0, 30}, {8.0, 90}, {0.7, 0}, {0.4, 200}, {0.25, 0}}) {
        SCOPED_TRACE(testing::Message() << zoom << " turned by " << angle);
        // The call written last acts first on a point: the mark moves to the origin, is scaled and
        // turned there, and then lands on (200, 150), so that pixel must show it at any zoom and
        // angle.
        const QTransform view =
            QTransform().translate(200, 150).rotate(angle).scale(zoom, zoom).translate(-mark.x(), -mark.y());
        const QImage frame = Painted(map_, view);
        EXPECT_EQ(frame.pixel(200, 150), TSyntheticChart::MarkColour);

        // Every pixel whose surroundings are of one colour shows that colour.
        const auto colourAt = [&](const QPointF& device) {
            const QPointF point = view.inverted().map(device);
            return QRectF({}, map_.ImageSize()).contains(point) ? map_.ColourAt(point.x(), point.y()) : Background;
        };
        // Three pixels of the frame when reducing and three map pixels when magnifying: 3 at zoom
        // 0.25, 24 at zoom 8. This keeps the comparison clear of colours mixed in from a
        // neighbouring square.
        const double reach = 3 * std::max(zoom, 1.0);
        // A sample of about 7,000 of the 120,000 pixels. As 17 does not divide the width of 400,
        // the sampled columns shift from row to row.
        for (int i = 0; i < frame.width() * frame.height(); i += 17) {
            const QPoint at(i % frame.width(), i / frame.width());
            const auto same = [&](const QPointF& step) { return colourAt(at + step * reach) == colourAt(at); };
            if (!std::ranges::all_of(QList<QPointF>{{-1, -1}, {1, -1}, {-1, 1}, {1, 1}, {0, 1}, {1, 0}}, same))
                continue;
            ASSERT_LE(Difference(frame.pixel(at), colourAt(at)), 2) << at.x() << ' ' << at.y();
        }
    }
}

TEST_P(EveryLayout, MagnifiedPixelsAreBlocksOfTheirOwnColour) {
    // Every pixel of the frame, edges between squares included: a smoothed frame blends the colours there.
    const QPointF mark = RoundToPixel(map_.LatLonToPixel({47.9, -122.8}));
    for (const auto& [zoom, angle] : {std::pair{4.0, 0}, {2.5, 0}, {3.0, 30}, {8.0, 90}}) {
        SCOPED_TRACE(testing::Message() << zoom << " turned by " << angle);
        const QTransform view =
            QTransform().translate(200, 150).rotate(angle).scale(zoom, zoom).translate(-mark.x(), -mark.y());
        const QImage frame = Painted(map_, view);
        int blended = 0;
        int wrong = 0;
        for (int y = 0; y < frame.height(); ++y) {
            for (int x = 0; x < frame.width(); ++x) {
                const QRgb shown = frame.pixel(x, y);
                // A smoothed edge would give a colour that is none of these four.
                blended += !QList<QRgb>{TSyntheticChart::LightColour, TSyntheticChart::DarkColour,
                                        TSyntheticChart::MarkColour, Background}
                                .contains(shown);
                // The half leads to the centre of the frame's pixel, which decides the map pixel
                // that it shows.
                const QPointF point = view.inverted().map(QPointF(x + 0.5, y + 0.5));
                // A centre on the line between two map pixels may rightly show either. At zoom 2.5
                // the centre of column 202 is (202.5 - 200) / 2.5 = 1 map pixel from the mark, on
                // such a line if the mark's x is whole.
                const bool clear = std::abs(point.x() - std::round(point.x())) > 0.01 &&
                                   std::abs(point.y() - std::round(point.y())) > 0.01;
                // Turned frames are checked for blending only.
                if (angle == 0 && clear && QRectF({}, map_.ImageSize()).contains(point))
                    wrong += shown != map_.ColourAt(Floor(point.x()), Floor(point.y()));
            }
        }
        EXPECT_EQ(blended, 0);
        EXPECT_EQ(wrong, 0);
    }
}

TEST_P(EveryLayout, ReductionsAverageAndBuildOnEachOther) {
    const QRgb halfway = 0xFFC8D7D7;
    // At an eighth, pixel (12, 2) covers map columns 96 to 103. The colour changes at column 100,
    // so four light and four dark columns give the halfway colour. Pixel 162 begins at column 1296
    // and has just five columns left.
    const QImage eighth = Painted(map_, QTransform::fromScale(0.125, 0.125));
    EXPECT_EQ(eighth.pixel(12, 2), halfway);
    EXPECT_EQ(eighth.pixel(162, 2), 0xFFE0E0CEu) << "four light columns and one dark";

    // The painting above has gone through the whole chart, so the overview must come from
    // reductions that are already there; the count may not rise.
    const int decoded = map_.DecodeCount;
    map_.OverviewSize = {64, 64};
    const QImage overview = map_.GetBitmap();
    // The longer side fills the 64 and the other follows: 903 * 64 / 1301 = 44.4, hence 44.
    EXPECT_EQ(overview.size(), QSize(64, 44));
    EXPECT_LE(Difference(overview.pixel(2, 2), TSyntheticChart::LightColour), 1);
    EXPECT_EQ(map_.DecodeCount, decoded);
}

TEST_P(EveryLayout, AReducedViewIsTheAverageOfTheWholePictureHoweverItsBlocksAreRead) {
    // Shown whole at a quarter, every block of the chart is read at once, side by side blocks together.
    const QImage expected = ReduceBitmap(map_.DrawRect({0, 0, 1301, 903}), 4, DarkEmphasis::On);
    // The frame has the size of the expected image, so the incomplete last column and row are
    // compared too.
    const QImage quarter = Painted(map_, QTransform::fromScale(0.25, 0.25), expected.size());
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x)
            ASSERT_EQ(quarter.pixel(x, y), expected.pixel(x, y)) << x << ',' << y;
    }
}

TEST_P(EveryLayout, BetweenHalfAndFullSizeEachPixelAveragesThePixelsUnderItWithDarkEmphasis) {
    const QImage whole = map_.DrawRect({{0, 0}, map_.ImageSize()});
    for (const double zoom : {0.75, 0.6}) {
        SCOPED_TRACE(zoom);
        // Gives the map columns or rows where the frame's pixels begin and end. At 0.6 the edges
        // are 0, 2, 3, 5, so pixels average two, one and two columns in turn.
        const auto edges = [zoom](int length) {
            std::vector<int> edges;
            for (int device = 0; device <= std::ceil(length * zoom); ++device) {
                // The limit matters at the far end: at 0.6, edge 781 of the width would be 1302,
                // one past the 1301 columns.
                edges.push_back(std::min<int>(std::lround(device / zoom), length));
            }
            return edges;
        };
        const QImage expected = AverageCells(whole, edges(1301), edges(903), DarkEmphasis::On);
        const QImage painted = Painted(map_, QTransform::fromScale(zoom, zoom), expected.size());
        int different = 0;
        for (int y = 0; y < expected.height(); ++y) {
            for (int x = 0; x < expected.width(); ++x) different += painted.pixel(x, y) != expected.pixel(x, y);
        }
        EXPECT_EQ(different, 0);
    }
}

TEST(BaseMap, ClosingAMapStopsItsOverviewBeforeTheNextBlock) {
    // 16 by 12 blocks of 256 pixels, all in the overview's one band, each taking 5 ms.
    TSyntheticMap map;
    map.OverviewInBackground = true;
    // The 192 blocks would need about a second one after another, which leaves time to close the
    // map in between.
    map.DecodeTime = std::chrono::milliseconds(5);
    map.Open("chart.syn");
    map.OverviewSize = {64, 64};
    // The image is null because the overview is not ready yet and the caller is not made to wait
    // for it.
    EXPECT_TRUE(map.GetOverview().isNull());
    // Three decoded blocks prove that the work is under way; without this wait, a low count after
    // Close would prove nothing.
    ASSERT_TRUE(WaitUntil([&] { return map.DecodeCount >= 3; }));
    map.Close();
    EXPECT_LT(map.DecodeCount, 20);
}

TEST_P(EveryLayout, NightColoursAreForTheScreenOnly) {
    // The guard puts the mode back even when the case leaves early, since later cases would
    // otherwise paint in night colours.
    const auto restore = qScopeGuard([] { SetDisplayMode(DisplayMode::Day); });
    // The second Day finds a map that has already painted at night, so tiles kept in night colours
    // would show here.
    for (const DisplayMode mode : {DisplayMode::Day, DisplayMode::Night, DisplayMode::Day}) {
        SetDisplayMode(mode);
        for (const double zoom : {1.0, 0.25}) {
            const QRgb shown = Painted(map_, QTransform::fromScale(zoom, zoom)).pixel(5, 5);
            EXPECT_LE(Difference(shown, TransformColor(TSyntheticChart::LightColour)), 8);
        }
        EXPECT_EQ(map_.Draw({5, 5, 1, 1}).pixel(0, 0), TSyntheticChart::LightColour);
    }
}

TEST(BaseMap, WindowAndPrintPaintingKeepToTheirRectangles) {
    TSyntheticMap map(SmallChart());
    map.Open("chart.syn");
    QImage frame(200, 100, QImage::Format_RGB32);
    frame.fill(Background);
    QPainter painter(&frame);
    // Frame x is 2 * map x - 180: pixel 15 shows map column 97.5, which is light, and pixel 25
    // shows 102.5, which is dark.
    painter.setWorldTransform(QTransform(2, 0, 0, 2, -180, 0));
    map.Paint(painter, {0, 0, 50, 50});
    painter.resetTransform();
    painter.translate(100, 0);
    // Squeezes 200 by 100 map pixels into 50 by 50 at the painter's shifted origin. Frame pixel
    // 110 shows map column 100 + 10 * 4 = 140, and pixel 140 shows 260.
    map.DrawSourceRect(painter, {100, 0, 200, 100}, {0, 0, 50, 50});
    painter.end();
    // Pixels 50 and 99 lie between the two rectangles and 150 just past the second, so they must
    // keep the background.
    for (const auto& [x, colour] : {std::pair{15, TSyntheticChart::LightColour},
                                    {25, TSyntheticChart::DarkColour},
                                    {50, Background},
                                    {99, Background},
                                    {110, TSyntheticChart::DarkColour},
                                    {140, TSyntheticChart::LightColour},
                                    {150, Background}}) {
        EXPECT_EQ(frame.pixel(x, 20), colour) << x;
    }
}

TEST(BaseMap, APannedFrameLooksLikeAFreshOne) {
    TSyntheticMap panned(SmallChart());
    panned.Open("chart.syn");
    // One map goes through these views in turn and may reuse earlier work. The steps include half
    // a pixel, which no shift by whole pixels can give, and one of 470.5 pixels, wider than the
    // frame.
    for (const QPointF offset : {QPointF(0, 0), {40, 25}, {-30, 60}, {-30, -90}, {-29.5, -90}, {-500, -90}}) {
        const QTransform view = QTransform().translate(offset.x(), offset.y()).rotate(30).scale(0.8, 0.8);
        TSyntheticMap fresh(SmallChart());
        fresh.Open("chart.syn");
        const QImage expected = Painted(fresh, view);
        const QImage frame = Painted(panned, view);
        int different = 0;
        for (int y = 0; y < frame.height(); ++y) {
            for (int x = 0; x < frame.width(); ++x)
                different += Difference(frame.pixel(x, y), expected.pixel(x, y)) > 8;
        }
        EXPECT_LT(different, 20) << offset.x() << ' ' << offset.y();
    }
}

TEST(BaseMap, ADenseScreenGetsAllItsPixels) {
    TSyntheticMap map(SmallChart());
    map.Open("chart.syn");
    QImage dense(400, 300, QImage::Format_RGB32);
    // With a ratio of 2 the painter sees 200 by 150 units, so its scale of 0.125 becomes 0.25 in
    // real pixels.
    dense.setDevicePixelRatio(2);
    dense.fill(Background);
    QPainter painter(&dense);
    painter.scale(0.125, 0.125);
    map.Paint(painter, {0, 0, 200, 150});
    painter.end();
    dense.setDevicePixelRatio(1);
    EXPECT_EQ(dense, Painted(map, QTransform::fromScale(0.25, 0.25)));
}

TEST(BaseMap, TheWaitCursorShowsWhileMissingTilesAreDecoded) {
    TSyntheticMap map;
    map.Open("chart.syn");
    std::atomic<int> waiting = 0;
    std::atomic<int> plain = 0;
    map.OnDecode = [&] {
        const QCursor* cursor = QGuiApplication::overrideCursor();
        ++(cursor && cursor->shape() == Qt::WaitCursor ? waiting : plain);
    };
    for (const double scale : {1.0, 0.25}) {
        Painted(map, QTransform::fromScale(scale, scale));
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "and ends with the painting";
    }
    // Without a decoded block, the check that none came under the plain cursor would hold for
    // nothing.
    EXPECT_GT(waiting, 0);
    EXPECT_EQ(plain, 0);
}

TEST(BaseMap, ARowBandIsDecodedOnceAndAFailureLeavesNoTile) {
    TSyntheticMap map(SmallChart(false, true));
    map.Open("chart.syn");
    map.DrawRect({0, 0, 10, 10});
    // This is the far end of the same rows. A format that decodes in rows has already read them,
    // so the count stays at one.
    map.DrawRect({1200, 0, 10, 10});
    EXPECT_EQ(map.DecodeCount, 1);

    map.FailDecoding = true;
    EXPECT_THROW(Painted(map, {}, {1300, 900}), ECvnMapError);
    map.FailDecoding = false;
    // The same view again: a tile kept from the failed painting would show the wrong colour here
    // instead of being decoded anew.
    EXPECT_EQ(Painted(map, {}, {1300, 900}).pixel(150, 850), map.ColourAt(150, 850));
}

TEST(BaseMap, VeryWideMapsZoomWithoutOverflow) {
    TSyntheticChart chart;
    chart.Size = {300'000'000, 1001};
    TSyntheticMap map(chart);
    map.Open("wide.syn");
    // 8 * 299,999,950 = 2,399,999,600 is beyond a 32-bit int. Frame pixel 5 then lies at
    // 299,999,950.6 on the map.
    const QImage frame = Painted(map, QTransform(8, 0, 0, 8, -2'399'999'600.0, 0), {10, 10});
    EXPECT_EQ(frame.pixel(5, 5), map.ColourAt(299'999'950, 0));
    EXPECT_THROW(map.SetZone(1), ECvnMapError);
}

TEST(RasterReaders, TheFirstReaderThatAcceptsTheFileOpensIt) {
    // An empty layout from OpenFile means that the reader declines the file, so the next one that
    // matches is tried.
    struct TRefusingMap : TSyntheticMap {
        TRasterLayout OpenFile(const QString&) override { return {}; }
    };
    const TSyntheticFormat format(SmallChart());
    RasterReaders().Files.Add({".pic", ".bad"}, [] { return std::make_unique<TRefusingMap>(); });
    RasterReaders().Files.Add({".pic", "SERVER:"}, [] { return std::make_unique<TSyntheticMap>(); });
    // The suffix matches in either case, and neither a colon inside a folder name nor a drive
    // letter counts as a server prefix.
    for (const char* path : {"/a:b/c.PIC", "C:\\c.pic", "SERVER:north.1"}) EXPECT_TRUE(OpenRasterMap(path)->IsLoaded());
    // In turn: the one matching reader declines, no reader matches, and an unknown prefix is
    // refused although the suffix is known.
    for (const char* path : {"a.bad", "a.txt", "OTHER:a.pic"}) EXPECT_THROW(OpenRasterMap(path), ECvnMapError);

    TCvnMapInfo record = SmallChart().Record("/elsewhere/Export.SYN");
    record.Name = "Exported";
    const QByteArray bytes = record.WriteRecord();
    const QString path =
        WriteHomeFile("a.cx3", ByteWriter().Fill(5).I32(0).I32(bytes.size()).Bytes(bytes).I32(5).Data());
    const auto exported = OpenRasterMap(path);
    EXPECT_EQ(exported->MapInfo()->Name, "Exported");
    // The name comes from the embedded record, but the file name is the file opened and not the
    // path stored in that record.
    EXPECT_EQ(exported->MapInfo()->FileName, path);
    EXPECT_EQ(OpenRasterMap(record, "frame.syn")->FileName(), "frame.syn");
}
