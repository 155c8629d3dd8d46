/*
 * Draws tracks, routes and hand-drawn paths over the test maps and reads single pixels back to see
 * where the lines run. The fixture adds one red track with blue fill to the view while it is still
 * empty; the tests then change that object and expect the next frame to follow without adding it
 * again. Other tests compare the screen with an export and a paper page, and check the bytes of
 * the path file and how its reader gets past damage.
 */
#include <QPainter>

#include <tuple>

#include "mapview/display_settings.h"
#include "mapview/paint/map_painting.h"
#include "mapview/ui/plot_marker.h"
#include "platform/byte_stream.h"
#include "support/mapview/map_view_test.h"

namespace {

constexpr QRgb Red = qRgb(255, 0, 0);
constexpr QRgb Blue = qRgb(0, 0, 255);
constexpr QRgb Sea = TTestMap::SeaColor;

class LinesTest : public MapViewTest {
protected:
    LinesTest() {
        Track.SetLineColor(Qt::red);
        Track.SetFillColor(Qt::blue);
        Track.SetLineWidth(4);
        View.AddTrack(Track);
    }

    // As a member of the derived fixture it is destroyed before the view of the base, so it can
    // still leave that view.
    TMapTrack Track;
};

}  // namespace

TEST_F(LinesTest, ATrackFollowsAppendsEditsBreaksAndHiding) {
    Track.AddPoint({At(20, 50)});
    Track.AddPoint({At(100, 50)});
    EXPECT_EQ(Pixel({60, 50}), Red);
    // The flag starts a new stretch at this point, so nothing joins it to the point before.
    Track.AddPoint({At(200, 50), true});
    Track.AddPoint({At(300, 50)});
    EXPECT_EQ(Pixel({150, 50}), Sea);
    EXPECT_EQ(Pixel({250, 50}), Red);

    // The first leg turns upright, from (100, 130) to (100, 50), and leaves its old place bare.
    Track.SetPoint(0, {At(100, 130)});
    // The new point goes in behind the one at (200, 50), so the last leg now falls from (200, 100)
    // to (300, 50) and passes (250, 75).
    Track.InsertPoint(3, {At(200, 100)});
    EXPECT_EQ(Pixel({60, 50}), Sea);
    EXPECT_EQ(Pixel({100, 90}), Red);
    EXPECT_EQ(Pixel({250, 75}), Red);
    // Removing the point that carried the break removes the break too: (100, 50) now joins (200,
    // 100) through (150, 75).
    Track.DeletePoint(2);
    Track.SetMarkerSize(8);
    EXPECT_EQ(Pixel({150, 75}), Red);
    EXPECT_EQ(Pixel({302, 52}), Blue);
    // Four points are left, so index 4 is one past the end and must throw.
    EXPECT_THROW(Track.SetPoint(4, {}), EMapTrack);

    Track.SetHidden(true);
    EXPECT_EQ(Pixel({100, 90}), Sea);
}

TEST_F(LinesTest, ALegWithBothEndsFarAwayStillCrossesTheView) {
    Track.SetPoints({{{47, -60}}, {{47, 80}}});
    View.SetVectorScale(500);
    EXPECT_EQ(Pixel({20, 150}), Red);
}

TEST_F(LinesTest, ALegAcrossTheDateLineTakesTheShortWay) {
    // The short way spans 20 degrees and the long one 340. Longitudes 175 and -175 lie on the
    // short way, 0 on the long one.
    Track.SetPoints({{{0, 170}}, {{0, -170}}});
    View.SetVectorScale(20'000'000);
    for (const auto& [longitude, color] : {std::pair{175.0, Red}, {-175.0, Red}, {0.0, Sea}}) {
        View.CenterOn({0, longitude});
        EXPECT_EQ(Pixel({200, 150}), color) << longitude;
    }
}

TEST_F(LinesTest, PointsThatWereOffOneMapShowOnTheNext) {
    Track.SetPoints({{At(20, 250)}, {At(100, 250)}});
    View.OpenFile(TTestSheet::Path);
    // Makes the view paint with the other map open, where the points are off the map, so that
    // nothing worked out for that map may be kept for the next one.
    Pixel({0, 0});
    View.OpenFile(TTestMap::Path);
    EXPECT_EQ(Pixel({60, 250}), Red);
}

TEST_F(LinesTest, TracksLieInTheirOrderAndLeaveWhenDestroyed) {
    Track.SetPoints({{At(20, 50)}, {At(100, 50)}});
    {
        TMapTrack route;
        route.SetLineColor(Qt::blue);
        route.SetLineWidth(12);
        route.SetPoints(Track.Points());
        // With true the route goes beneath the track. Its 12 pixels reach 6 to each side of y = 50
        // and the track's 4 reach only 2, so y = 54 shows the route.
        View.AddTrack(route, true);
        EXPECT_EQ(Pixel({60, 50}), Red);
        EXPECT_EQ(Pixel({60, 54}), Blue);
    }
    // The route was never removed by hand; its destructor must have taken it out of the view.
    EXPECT_EQ(Pixel({60, 54}), Sea);
}

TEST_F(LinesTest, ADenseTrackLooksOnTheScreenAsItDoesInAnExport) {
    // A spiral around the middle of the view: the radius grows from 5 to 255 over some 21 turns,
    // with a break at every thousandth point.
    for (int i = 0; i < 20'000; ++i) {
        const double radius = 5 + i / 80.0;
        Track.AddPoint({At(200 + radius * std::cos(i / 150.0), 150 + radius * std::sin(i / 150.0)), i % 1000 == 0});
    }
    // One leg runs far out of the view, so the dense drawing has to cope with distant coordinates
    // too.
    Track.AddPoint({At(-9000, 100)});
    Track.SetLineWidth(3);
    const QImage screen =
        Screenshot(View, "dense_track").scaled(View.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage exported = View.RenderForCopy();
    int inked = 0;
    int different = 0;
    for (int y = 0; y < screen.height(); ++y) {
        for (int x = 0; x < screen.width(); ++x) {
            inked += screen.pixel(x, y) == Red;
            // Only a difference of more than half the range counts, which forgives slightly
            // different smoothing at the edges.
            different += std::abs(qGreen(screen.pixel(x, y)) - qGreen(exported.pixel(x, y))) > 128;
        }
    }
    // Without this, two pictures with no line in them would agree and pass.
    EXPECT_GT(inked, 10'000);
    EXPECT_LT(different, 100);
}

TEST_F(LinesTest, PaperGetsTheSameLinesWithScaledPens) {
    Track.SetPoints({{At(20, 50)}, {At(100, 50)}, {At(140, 120)}, {At(300, 90)}});
    Track.SetMarkerSize(6);
    Track.SetNumberPoints(true);
    View.TrackOverlays().SetLabels({.Show = true});
    View.SetSelection(At(30, 200), At(150, 280));
    TPlotMarker(View).Plot(At(260, 220), "Anchorage", false);
    Screenshot(View, "route");

    QImage page(1000, 800, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    // The view is doubled and moved by 100, so (60, 50) lands on (220, 200). Pens double as well:
    // the line of 4 becomes 8 wide and covers y = 203 but not 205.
    View.Render(painter, View.Projection().Fitted(View.rect(), {100, 100, 800, 600}).OnMedium(TMapMedium::Paper, 2));
    EXPECT_EQ(page.pixel(220, 203), Red);
    EXPECT_EQ(page.pixel(220, 205), Sea);
    // The marker of the point at (140, 200) is now 12 wide, so its fill reaches this pixel.
    EXPECT_EQ(page.pixel(135, 205), Blue);
    // This is (100, 200) in the view, on the upper edge of the selection: the selection is not
    // printed.
    EXPECT_EQ(page.pixel(300, 500), Sea);
    EXPECT_EQ(page.pixel(50, 50), qRgb(255, 255, 255));
}

TEST_F(LinesTest, RouteNumbersStandOnTheChosenGround) {
    Track.SetPoints({{At(100, 100)}, {At(300, 200)}});
    Track.SetMarkerSize(6);
    Track.SetNumberPoints(true);
    const auto groundPixels = [&](TLabelGround ground) {
        View.TrackOverlays().SetLabels({.Show = true, .Background = Qt::green, .Ground = ground});
        const QImage frame = View.grab().toImage();
        int count = 0;
        for (int y = 0; y < frame.height(); ++y) {
            // Only pure green counts, so pixels blended at the edge of a digit are left out.
            for (int x = 0; x < frame.width(); ++x) count += frame.pixel(x, y) == qRgb(0, 255, 0);
        }
        return count;
    };
    const int none = groundPixels(TLabelGround::None);
    const int outline = groundPixels(TLabelGround::Outline);
    const int solid = groundPixels(TLabelGround::Solid);
    EXPECT_EQ(none, 0);
    EXPECT_GT(outline, 20);
    EXPECT_GT(solid, outline);
    // A box of two numbers of three digits, each at least as high as wide.
    EXPECT_GT(solid, 2 * 3 * 5 * 5);
}

TEST_F(LinesTest, ADrawnPathIsKeptSavedAndLoaded) {
    int created = 0;
    QObject::connect(&View, &TCvnMap::OnPathCreate, [&] { ++created; });
    // Blue tells the drawn path from the red of the fixture's track.
    DrawLineColor.Set(Qt::blue);
    View.SetMouseMode(TMouseTool::Path);
    DragMouse(View, {{20, 50}, {100, 50}, {100, 120}});
    EXPECT_EQ(Pixel({100, 90}), Blue);

    View.SavePathsToFile(HomePath("a.cdr"));
    View.ClearPaths();
    EXPECT_EQ(Pixel({100, 90}), Sea);
    // A file that does not exist counts as no paths and raises no error.
    EXPECT_EQ(View.LoadPathsFromFile(HomePath("missing.cdr")), 0);
    EXPECT_EQ(View.LoadPathsFromFile(HomePath("a.cdr")), 1);
    EXPECT_EQ(Pixel({100, 90}), Blue);
    // The signal came once for the drawn path and once for the loaded one.
    EXPECT_EQ(created, 2);
}

TEST(PathFile, HasItsLayoutAndSurvivesDamage) {
    // The second path has no points and leaves no record: the bytes read back as a single path.
    const QByteArray good = WritePaths({{{{45, -90}}, QColor(1, 2, 3), 4}, {}});
    EXPECT_EQ(good.toHex(),
              "01000000200000000102030004000000010000000000"
              "00c000000040ffffffff");
    ASSERT_EQ(ReadPaths(good).size(), 1);
    // The file stores positions more coarsely than a double, and the tolerance is tight enough to
    // pin the small offset that comes back.
    EXPECT_NEAR(ReadPaths(good)[0].Points.at(0).Longitude, -90.000000042, 1e-9);

    // Returns a copy with the four bytes at the offset replaced; the good record itself stays as
    // it is.
    const auto changed = [&](int offset, std::uint32_t value) {
        return QByteArray(good).replace(offset, 4, ByteWriter().U32(value).Data());
    };
    // What is read, and how much is left out: a record passed over counts one, and so does all that follows a break.
    const std::tuple<QByteArray, std::size_t, int> cases[] = {
        {good + good, 2, 0},
        {good + changed(0, 7) + good, 2, 0},  // another type of record, of a path's size and shape
        {changed(0, 0) + changed(0, 0xFFFFFFFF), 0, 0},
        {good + changed(28, 0) + good, 2, 1},           // no end marker
        {good + changed(16, 0x7FFFFFFF) + good, 2, 1},  // more points than fit
        {good + changed(4, 0) + good, 1, 1},            // no length
        {good + good.left(30), 1, 1},
        {good + good.left(8), 1, 1},  // a header whose record is missing
        {good + good.left(3), 1, 1},
    };
    for (const auto& [bytes, count, left] : cases) {
        // Starts at a value that no case expects, so even a count of 0 has to be written by
        // ReadPaths.
        int passedOver = -1;
        EXPECT_EQ(ReadPaths(bytes, &passedOver).size(), count) << bytes.toHex().data();
        EXPECT_EQ(passedOver, left) << bytes.toHex().data();
    }
}

TEST_F(LinesTest, TrackAndRouteLinesStayLightEnoughToSeeAtDuskAndByNight) {
    Track.SetPoints({{At(20, 50)}, {At(300, 50)}});
    const auto lightnessOfLine = [&] { return QColor(Pixel({150, 50})).lightness(); };
    for (const DisplayMode mode : {DisplayMode::Dusk, DisplayMode::Night}) {
        SetDisplayMode(mode);
        // The default colours of tracks and routes, and black.
        for (const QColor color : {QColor(0, 0, 255), QColor(255, 0, 0), QColor(Qt::black)}) {
            Track.SetLineColor(color);
            // Black has lightness 0, so it passes only if the line is drawn lighter than the
            // colour that was set.
            EXPECT_GE(lightnessOfLine(), TMapProjection::LeastLineLightness) << qPrintable(color.name());
        }
    }
    // By day the colour is drawn as set, even black. This also puts back the mode, which all views
    // share.
    SetDisplayMode(DisplayMode::Day);
    Track.SetLineColor(Qt::black);
    EXPECT_EQ(Pixel({150, 50}), qRgb(0, 0, 0));
}

// The boat's log grows by a point a fix: where the new stretch lies far from the view, nothing shown changes and no
// frame is asked for; where it reaches the view, the frame shows it.
TEST_F(LinesTest, ALogThatGrowsFarOffTheViewAsksForNoFrame) {
    View.OpenFile(TTestSheet::Path);
    const auto sheet = [](double x, double y) { return TMapTrackPoint{TTestSheet::PositionOf({x, y})}; };
    for (int i = 0; i < 3000; ++i)
        Track.AddPoint(sheet(500 + 100 * std::cos(i / 50.0), 500 + 100 * std::sin(i / 50.0)));
    int frames = 0;
    QObject::connect(&View.Layers(), &TLayerStack::OnChange, &View,
                     [&](TLayerOrder order) { frames += order == TLayerOrder::Tracks; });
    View.grab();
    View.grab();
    // The leg from the circle to this point leaves the view by crossing it, so it costs one frame.
    Track.AddPoint(sheet(950, 950));
    EXPECT_EQ(frames, 1);
    const QImage crossing = View.grab().toImage();
    for (const QPointF far : {QPointF(960, 960), QPointF(980, 900), QPointF(900, 980)}) {
        // These legs run between points that are all out of sight, so the count must stay at 1.
        Track.AddPoint(sheet(far.x(), far.y()));
        EXPECT_EQ(frames, 1) << far.x();
    }
    EXPECT_EQ(View.grab().toImage(), crossing);
    // Hiding and showing ask for two frames and have the track drawn anew with all its points. The
    // picture must equal the one from before the distant points.
    Track.SetHidden(true);
    Track.SetHidden(false);
    EXPECT_EQ(View.grab().toImage(), crossing);

    // The fourth frame, after the crossing leg, the hiding and the showing. This leg falls 480
    // over 400 across, so at x = 600 it is at y = 620.
    Track.AddPoint(sheet(500, 500));
    EXPECT_EQ(frames, 4);
    // On the stretch from (900, 980).
    EXPECT_EQ(Pixel(PointOf(TTestSheet::PositionOf({600, 620}))), Red);
}
