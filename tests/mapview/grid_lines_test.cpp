/*
 * Checks the grid from the choice of its interval to the pixels it leaves. Most tests build a
 * projection by hand, let TGridLines work out the lines for it, and compare these with positions
 * from separate conversion code or with plain arithmetic. The rest paint the lines into an image
 * or go through the layers of a real view. Some tests change the interval setting that the layer
 * reads.
 */
#include "mapview/grid/grid_lines.h"

#include <QPainter>
#include <QScopeGuard>

#include "geodesy/projections/shared_grids.h"
#include "geodesy/text/national_grids.h"
#include "geodesy/text/utm_text.h"
#include "mapview/grid/user_layers.h"
#include "support/mapview/raster_view_test.h"

namespace {

/// North up on 1000 by 500 pixels.
TMapProjection ViewOf(const TLatLongBox& box) {
    // The translation is applied to a point before the scaling. For the box 48, 8, 47, 9 the
    // scales are 1000 and -500, so latitude 48 lands on y = 0 and latitude 47 on y = 500; the
    // negative factor turns north up.
    const QTransform transform = QTransform::fromScale(1000 / (box.East - box.West), 500 / (box.South - box.North))
                                     .translate(-box.West, -box.North);
    return {GeographicPlane(), transform, {0, 0, 1000, 500}};
}

TMapProjection ViewAround(const TLatLong& at) {
    return ViewOf({at.Latitude + 0.02, at.Longitude - 0.05, at.Latitude - 0.02, at.Longitude + 0.05});
}

TEST(GridLines, IntervalsAreRound) {
    // The interval is a round number above the wish, even where the wish is round itself: 100
    // gives 200. Zero stays zero.
    for (const auto& [metres, interval] : {std::pair(730.0, 1000), {100, 200}, {250, 500}, {0, 0}}) {
        EXPECT_EQ(ChooseGridInterval(metres, false), interval);
    }
    // With true the values are seconds of arc. The answer can also be smaller than the wish: three
    // degrees give 7200, which is two degrees.
    for (const auto& [seconds, interval] : {std::pair(1080.0, 1200), {3 * 3600, 7200}, {0.7 * 3600, 3600}, {0.2, 1}}) {
        EXPECT_EQ(ChooseGridInterval(seconds, true), interval);
    }
    const TMapProjection view = ViewOf({48, 8, 47, 9});
    EXPECT_EQ(TGridLines(view, {}).Interval(), 600);
    EXPECT_EQ(TGridLines(view.OnMedium(TMapMedium::Paper, 3), {}).Interval(), 1200);
    // One second over a degree each way would need thousands of lines. Beyond the limit the result
    // is empty, not cut short.
    EXPECT_TRUE(TGridLines(view, {.Interval = 1, .MaxLineCount = 500}).Lines().empty());
    // As many lines as allowed are still drawn.
    const int count = static_cast<int>(TGridLines(view, {.Interval = 600}).Lines().size());
    EXPECT_FALSE(TGridLines(view, {.Interval = 600, .MaxLineCount = count}).Lines().empty());
    EXPECT_TRUE(TGridLines(view, {.Interval = 600, .MaxLineCount = count - 1}).Lines().empty());
}

TEST(GridLines, LieWhereTheCoordinateTextsSayTheyAre) {
    using enum DisplayGrid;
    const std::pair<DisplayGrid, TLatLong> places[] = {{Swedish, {59, 18}},
                                                       {Sweref99, {59, 18}},
                                                       {FinnishKkj, {61, 24}},
                                                       {FinnishYkj, {61, 24}},
                                                       {Australian, {-33, 151}},
                                                       {NewZealand, {-41, 174}},
                                                       {Canadian, {49, -90}},
                                                       {Canadian, {47.5, -53}},
                                                       {Irish, {53, -7}},
                                                       {IrishTm, {53, -7}},
                                                       {Swiss, {47, 8}},
                                                       {GaussKruger, {50, 9}},
                                                       {Austrian, {47.5, 13}},
                                                       {Israeli, {32, 35}},
                                                       {IsraeliItm, {32, 35}},
                                                       {Belgian, {50.5, 4}},
                                                       {Iceland, {64, -20}},
                                                       {French, {46.5, 2}},
                                                       {Dutch, {52, 5}},
                                                       {Argentine, {-34, -60}},
                                                       // Zone 0 of both, the strip west of zone 1.
                                                       {GaussKruger, {47, 0.3}},
                                                       {Argentine, {-40, -74}}};
    for (const auto& [grid, place] : places) {
        SCOPED_TRACE(static_cast<int>(grid));
        const TGridLines lines(ViewAround(place), {.Grid = grid, .Interval = 1000});
        EXPECT_GT(lines.Lines().size(), 8u);
        EXPECT_TRUE(lines.System().IsInGridArea(place));
        // A printout names its grid.
        EXPECT_FALSE(lines.System().GetGridName().isEmpty());
        // Each line is checked against ProjectToGrid, which turns latitude and longitude into grid
        // coordinates without using TGridLines.
        for (const TGridLine& line : lines.Lines()) {
            // A point inside the line is taken, so a line that is right only at its start would
            // not pass. Every line needs at least eight points for this.
            const TDoublePoint point = ProjectToGrid(grid, line.Points[7]).Point;
            // ConstantX tells which coordinate the line holds at Value; the other one runs along
            // it. ASSERT ends the whole test at the first bad line, so the places after it go
            // unchecked.
            ASSERT_NEAR(line.ConstantX ? point.X : point.Y, line.Value, 2);
        }
    }
}

TEST(GridLines, ThePolarLinesOfUtmLieWhereItsCoordinateTextsSayTheyAre) {
    for (const auto& [grid, utm] : {std::pair(DisplayGrid::UtmNad27, &UtmNad27Projection()),
                                    std::pair(DisplayGrid::UtmWgs84, &UtmWgs84Projection())}) {
        // Both datums are paired with the same WGS84 polar projection.
        const TUtmGrid text(*utm, UpsWgs84Projection());
        // UTM ends at 84 north and 80 south, so both places must be given in the polar grid.
        for (const TLatLong place : {TLatLong{86, -60}, TLatLong{-82, 100}}) {
            SCOPED_TRACE(place.Latitude);
            const TGridSystem system(grid, place);
            const TDoublePoint lines = system.LatLonToGrid(place), texts = text.FromLatLong(place).Point;
            EXPECT_NEAR(lines.X, texts.X, 0.5);
            EXPECT_NEAR(lines.Y, texts.Y, 0.5);
            // The way back must return to the start within 1e-5 degree, about a metre of latitude.
            const TLatLong back = system.GridToLatLon(lines);
            EXPECT_NEAR(back.Latitude, place.Latitude, 1e-5);
            EXPECT_NEAR(back.Longitude, place.Longitude, 1e-5);
        }
    }
}

TEST(GridLines, UtmTakesItsZoneOrPoleFromTheViewAndOthersRefuseForeignPlaces) {
    // The place given to the constructor decides the hemisphere, not the point converted: seen
    // from 1 degree south, the equator has northing 10,000,000 instead of 0. Longitude 9 is the
    // middle of its zone, hence easting 500,000.
    const TDoublePoint south = TGridSystem(DisplayGrid::UtmWgs84, {-1, 9}).LatLonToGrid({0, 9});
    EXPECT_THAT(ToQPointF(south), IsNearPoint(QPointF(500'000, 10'000'000), 0.01));
    const TDoublePoint pole = TGridSystem(DisplayGrid::Mgrs, {-85, 0}).LatLonToGrid({-90, 0});
    EXPECT_THAT(ToQPointF(pole), IsNearPoint(QPointF(2'000'000, 2'000'000), 0.01));
    EXPECT_THROW(TGridLines(ViewAround({76, 20}), {.Grid = DisplayGrid::Swedish}), EGridLines);
    EXPECT_THROW(TGridLines(ViewAround({47, 8}), {.Grid = DisplayGrid::User}), EGridLines);
    // A view that reaches far beyond the country is not refused as long as it is centred near it;
    // here the centre is 32.5, 35.
    EXPECT_FALSE(TGridLines(ViewOf({45, 20, 20, 50}), {.Grid = DisplayGrid::Israeli}).Lines().empty());
    // A grid without lines of its own is drawn as UTM, and a printout must not give it its own name.
    EXPECT_EQ(TGridSystem(DisplayGrid::Krovak, {50, 15}).GetGridName(), "");
}

TEST(GridLines, TheWorldsLinesStayOnIt) {
    const TGridLines grid(ViewOf({120, -240, -120, 240}), {.Interval = 20 * 3600});
    // The view is larger than the globe, yet nothing repeats: 360 / 20 gives 18 meridians, with
    // 180 counted once, and the parallels run from -80 to 80, which makes 9.
    EXPECT_EQ(grid.Lines().size(), 18u + 9);
    for (const TGridLine& line : grid.Lines()) EXPECT_TRUE(std::ranges::all_of(line.Points, IsValidLatLong));
}

TEST(GridLines, TheWorldMapAcross180DegreesHasItsMeridiansOnBothSides) {
    // Four degrees over 1000 pixels are 250 pixels a degree, so the meridians fall on x = 250, 500
    // and 750 and the parallel on y = 250. The points tested keep clear of the crossings, so each
    // one proves a single line.
    const TMapProjection world = ViewOf({-17, 178, -19, 182}).RoundTheGlobe();
    const TGridLines grid(world, {.Interval = 3600});
    QImage image(1000, 500, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(Qt::black);
    grid.Paint(painter, world);
    painter.end();
    // 179, 180 and 181 degrees east, and the parallel of 18 south.
    for (const QPoint at : {QPoint(250, 100), QPoint(500, 100), QPoint(750, 100), QPoint(900, 250)}) {
        EXPECT_EQ(image.pixel(at), qRgb(0, 0, 0)) << at.x() << " " << at.y();
    }
}

TEST_F(RasterViewTest, TheGridLayerCrossesTheDateLine) {
    Open({.NorthWest = {-16.9, 179.8}, .SouthEast = {-17.1, -179.8}});
    // Latitude 17.003 is 17° 0' 10.8", off the parallels one minute apart, so the pixel on the
    // meridian can only change through the meridian itself.
    View.CenterOn({-17.003, 180});
    const QPointF onMeridian = PointOf({-17.003, 180});
    const QRgb bare = Pixel(onMeridian);
    TCvnLayersForm layers(View.Layers());
    layers.SetGridVisible(true);
    EXPECT_NE(Pixel(onMeridian), bare);
    EXPECT_EQ(TGridLines(View.Projection(), {}).Interval(), 60);
    Screenshot(View, "grid");
    // Neither 180 nor a latitude near 17 is a multiple of 7 degrees, so no line passes through the
    // tested pixel any more.
    LLGridInterval.Set(7 * 3600);
    layers.RefreshGrid();
    EXPECT_EQ(Pixel(onMeridian), bare);
}

TEST_F(MapViewTest, TheCompassSitsInTheCornerAndItsSwitchOutlastsClosing) {
    TCvnLayersForm layers(View.Layers());
    layers.SetCompassBitmap(SolidIcon(Qt::green, 20));
    EXPECT_EQ(Pixel({381, 281}), qRgb(0, 255, 0));
    layers.ApplicationClosing();
    // Once the form has been told that the application closes, hiding the compass no longer
    // reaches the stored setting.
    layers.SetCompassVisible(false);
    EXPECT_TRUE(CompassOn.Get());
}

}  // namespace
// On screen a grid is drawn only when it takes fewer than 500 lines: these views take 498 and 500 lines of 15".
TEST(GridLines, TheScreenShowsNoGridOfFiveHundredLinesOrMore) {
    LLGridInterval.Set(15);
    // The guard puts the shared setting back even when the ASSERT below leaves the test early.
    const auto restored = qScopeGuard([] { LLGridInterval.Set(0); });
    // At 15" a degree takes 240 lines. The views need 240 + 258 = 498 and 240 + 260 = 500, which
    // brackets the limit.
    for (const auto& [north, drawn] : {std::pair(48.075, true), {48.08, false}}) {
        const TMapProjection view = ViewOf({north, 8, 47, 9});
        // A MaxLineCount of 0 means no limit, so the lines can be counted although the layer would
        // refuse to draw them.
        ASSERT_EQ(TGridLines(view, {.Interval = 15, .MaxLineCount = 0}).Lines().size(), drawn ? 498u : 500u);
        QImage screen(1000, 500, QImage::Format_RGB32);
        screen.fill(Qt::white);
        QPainter painter(&screen);
        TGridLayer().Paint(painter, view);
        painter.end();
        int inked = 0;
        for (int y = 0; y < screen.height(); ++y) {
            for (int x = 0; x < screen.width(); ++x) inked += screen.pixel(x, y) != qRgb(255, 255, 255);
        }
        // A tenth of the picture is 50,000 pixels. The 240 meridians alone, at 500 pixels each,
        // cover well over that.
        EXPECT_EQ(inked > screen.width() * screen.height() / 10, drawn) << north << ": " << inked;
    }
}
