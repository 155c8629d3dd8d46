/*
 * Drives a whole map view with mouse, wheel, key and clock events and checks the positions,
 * signals, render counts and pixels that result. Reading a pixel makes the window paint, so tests
 * that count renders also call Pixel where they drop its value, and take their baseline count
 * after such a paint. Two tiny maps supply areas with known bounds, and a layer of one flat colour
 * shows which layers reach which pixels. Settings, display mode and selection carry over from step
 * to step within a test, so most sequences depend on their order.
 */
#include <QClipboard>
#include <QPlainTextEdit>
#include <QTest>

#include "core/geo/great_circle.h"
#include "core/graphics/display_mode.h"
#include "core/ui/cursor_stack.h"
#include "mapview/display_settings.h"
#include "mapview/paint/map_painting.h"
#include "mapview/ui/dashboard_frame.h"
#include "mapview/ui/map_info_form.h"
#include "support/dialog_script.h"
#include "support/mapview/map_view_test.h"

using namespace std::chrono_literals;
using testing::ElementsAre;

namespace {

// The middle of the 400 by 300 window; the expected pixel positions in these tests are worked out
// from that size.
constexpr QPointF Centre{200, 150};

using ViewTest = MapViewTest;

// Fills the viewport with one colour, so any pixel tells whether the layer reached it. An invalid
// colour makes every paint throw, which gives the tests a layer that fails on demand.
class TFillLayer : public TMapLayer {
public:
    TFillLayer(TLayerOrder order, QColor color) : TMapLayer(order), color_(color) {}

    void Paint(QPainter& painter, const TMapProjection& projection) override {
        // Counted before the throw, so failed paints count as well.
        ++Paints;
        if (!color_.isValid()) throw ECorvane("No colour");
        painter.fillRect(projection.Viewport(), projection.Ink(color_));
    }

    int Paints = 0;

private:
    QColor color_;
};

// A vector map that draws nothing and shows the box north 13, west 20, south 10, east 24, so a
// test can work out its bounds by hand.
class TExtentMap : public TCvnVectorMap {
public:
    void Open(const TMapSource&) override { ShowArea({13, 20, 10, 24}); }
    void PaintMap(QPainter&, const TMapProjection&) override {}
};

/// Charts from 175 E to 175 W, round Fiji.
class TAcross180Map : public TNewVectorMap {
public:
    void Open(const TMapSource&) override {
        // The order is north, west, south, east. East is less than west, which marks a box that
        // crosses 180 degrees.
        Coverage = {-15, 175, -20, -175};
        ShowWholeMap();
    }
    void PaintMap(QPainter&, const TMapProjection&) override {}
};

}  // namespace

TEST_F(ViewTest, AMapAcross180DegreesIsShownTheShortWayOverTheMeridian) {
    View.OpenHost(std::make_unique<TAcross180Map>());
    EXPECT_NEAR(View.GetCenter().Longitude, 180, 1e-6);
    EXPECT_NEAR(View.GetCenter().Latitude, -17.5, 1e-6);
    // Ten degrees fill the width, not the whole world.
    EXPECT_NEAR(At(0, 150).Longitude, 175, 0.01);
    // The longitude runs on to 185 at the right edge instead of jumping to -175.
    EXPECT_NEAR(At(400, 150).Longitude, 185, 0.01);
}

TEST_F(ViewTest, AnswersNeutrallyWithNoMap) {
    View.CloseMap();
    // With no map there is nothing to move, so these calls must pass without a throw and leave the
    // neutral answers below unchanged.
    View.ZoomIn();
    View.CenterOn({1, 2});
    View.KeepPositionInView({1, 2});
    EXPECT_EQ(View.MapKind(), TMapKind::None);
    // -181 is outside the range of latitude and of longitude, so it cannot be taken for a real
    // place.
    EXPECT_EQ(View.GetCenter(), (TLatLong{-181, -181}));
    EXPECT_EQ(View.GetZoom(), 1);
    EXPECT_EQ(View.GetRotation(), 0);
    // Without a projection, longitude is handed back as x and latitude as y, and a bearing comes
    // back as it went in.
    EXPECT_EQ(View.LatLonToMapXY({10, 20}), QPointF(20, 10));
    EXPECT_EQ(View.BearingToScreenAngle({10, 20}, 33), 33);
    EXPECT_FALSE(View.IsPositionOnMap({10, 20}));
    EXPECT_EQ(View.MapName(), "");
    EXPECT_EQ(Pixel(Centre), View.palette().window().color().rgb());
}

TEST_F(ViewTest, AnnouncesChangesOfTypeButNotBetweenRasterMapsOrOnFailure) {
    QStringList events;
    // The handler asks for the file name during the signal. The answer expected below is the old
    // map's, so this signal must be sent before the map is replaced.
    QObject::connect(&View, &TCvnMap::OnMapTypeChanging, [&] { events << "leaving " + View.GetMapFileName(); });
    QObject::connect(&View, &TCvnMap::OnMapTypeChanged, [&] { events << "type"; });
    QObject::connect(&View, &TCvnMap::OnMapChange, [&] { events << "map"; });

    const TLatLong centre = View.GetCenter();
    EXPECT_THROW(View.OpenFile("broken.TST"), EBadData);
    EXPECT_THROW(View.OpenFile("unknown.xyz"), ECorvane);
    View.OpenFile(HomePath());
    // Neither the two failures nor the opening of HomePath() may send a signal, and the map on
    // show keeps its name and centre.
    EXPECT_THAT(events, ElementsAre());
    EXPECT_EQ(View.MapName(), "Test Island");
    EXPECT_EQ(View.GetCenter(), centre);

    View.OpenFile("testsheet:");
    // The exchange empties the list, so the next expectation sees only what the change from one
    // raster map to another adds.
    EXPECT_THAT(std::exchange(events, {}), ElementsAre("leaving TESTMAP:", "type", "map"));
    EXPECT_EQ(View.MapName(), "");
    // A name set by hand belongs to the map on show and is gone once the next one opens.
    View.SetMapName("Old name");
    View.OpenFile(TTestSheet::Path);
    EXPECT_THAT(events, ElementsAre("map"));
    EXPECT_EQ(View.MapName(), "");
}

TEST_F(ViewTest, AnotherMapMayBeOpenedFromAMouseSignal) {
    // The handler replaces the map while the old map's own mouse event is still being handled, so
    // that event must end without touching what has gone.
    const auto opening = QObject::connect(&View, &TCvnMap::OnMouseUp, [&] { View.OpenFile(TTestSheet::Path); });
    int clicks = 0;
    QObject::connect(&View, &TCvnMap::OnClick, [&] { ++clicks; });
    // One point means press and release in the same place, which otherwise makes a click.
    DragMouse(View, {{10, 10}});
    Settle();
    EXPECT_EQ(View.MapKind(), TMapKind::Raster);
    EXPECT_EQ(View.findChildren<TMapHost*>().size(), 1);
    // The click belonged to the map that went.
    EXPECT_EQ(clicks, 0);
    // With the handler gone the second click stays on one map from press to release, and it is
    // counted.
    QObject::disconnect(opening);
    DragMouse(View, {{10, 10}});
    EXPECT_EQ(clicks, 1);
}

TEST_F(ViewTest, GrabAndWheelKeepThePlaceUnderThePointer) {
    View.SetMouseMode(TMouseTool::Grab);
    for (const char* path : {TTestMap::Path, TTestSheet::Path}) {
        View.OpenFile(path);
        View.SetVectorScale(20'000'000);
        // The turn of 30 degrees makes sure that a drag in window pixels is carried over into the
        // map's own axes.
        View.SetOrientation(CVN_OTHER_UP, 30);
        const TLatLong held = At(50, 60);
        DragMouse(View, {{50, 60}, {120, 100}, {300, 250}});
        EXPECT_THAT(PointOf(held), IsNearPoint(QPointF(300, 250), 0.2)) << path;

        const double metres = View.Projection().MetresPerPixel();
        // A full notch of the wheel is 120 units. The first 60 are kept without zooming; the
        // second 60 complete the notch and halve the metres per pixel.
        TurnWheel(View, {300, 250}, 60);
        EXPECT_EQ(View.Projection().MetresPerPixel(), metres);
        TurnWheel(View, {300, 250}, 60);
        EXPECT_NEAR(View.Projection().MetresPerPixel() / metres, 0.5, 0.01);
        EXPECT_THAT(PointOf(held), IsNearPoint(QPointF(300, 250), 0.2)) << path;
    }
}

TEST_F(ViewTest, KeysPanByStepsHalfPagesAndPages) {
    // Shifts are in pixels of a 400 by 300 window: 32 is a step, 400 and 300 are full pages across
    // and down, 150 is half a page. Control and Shift together move nothing.
    const std::tuple<Qt::Key, Qt::KeyboardModifiers, QPointF> cases[] = {
        {Qt::Key_Right, Qt::NoModifier, {32, 0}},
        {Qt::Key_Left, Qt::ShiftModifier, {-400, 0}},
        {Qt::Key_Up, Qt::ControlModifier, {0, -150}},
        {Qt::Key_PageDown, Qt::NoModifier, {0, 300}},
        {Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier, {0, 0}},
    };
    for (const auto& [key, modifiers, shift] : cases) {
        // The place due to arrive in the middle is read before the key is pressed, since
        // afterwards the same pixel means another place.
        const TLatLong target = View.ScreenToLatLon(Centre + shift);
        QTest::keyClick(&View.Host(), key, modifiers);
        EXPECT_THAT(PointOf(target), IsNearPoint(Centre, 0.01)) << key;
    }
    QTest::keyClick(&View.Host(), Qt::Key_Plus);
    EXPECT_EQ(View.GetVectorScale(), 125'000);
    EXPECT_NEAR(View.Projection().Scale(), 125'000, 0.01);
    View.SetVectorScale(100);
    // A scale below the lower limit is raised to 500 and not refused.
    EXPECT_EQ(View.GetVectorScale(), 500);
}

TEST_F(ViewTest, OrientationTurnsThisMapAndTheNext) {
    double north = 0;
    QObject::connect(&View, &TCvnMap::OnUpdateCompass, [&](double angle) { north = angle; });
    View.SetOrientation(CVN_COURSE_UP, 90);
    // With 90 degrees at the top, north points to the left: 360 - 90 = 270.
    EXPECT_NEAR(north, 270, 1e-6);
    View.OpenFile("other.tst");
    // The new map takes over the rotation, so a bearing of 135 appears at 135 - 90 = 45.
    EXPECT_NEAR(View.BearingToScreenAngle(TTestMap::Island, 135), 45, 0.2);
    // North-up disregards the angle passed with it.
    View.SetOrientation(CVN_NORTH_UP, 90);
    EXPECT_NEAR(north, 0, 1e-6);

    // The sheet's pixels are square in degrees, so north-east leans east.
    View.OpenFile(TTestSheet::Path);
    // At latitude 47.5 a degree of longitude is about 0.676 times as long as one of latitude.
    // Equal distances north and east therefore cover 1 to 1.48 degrees, and the arc tangent of
    // 1.48 is 55.9.
    EXPECT_NEAR(View.BearingToScreenAngle({47.5, 8.5}, 45), 55.9, 0.2);
}

TEST(Projection, ABearingOnAMapThatGivesOnePixelForEverythingIsZero) {
    const TMapProjection sheet = TTestSheet().NativeProjection();
    // The transform sends every point to (5, 5), so there is no direction to measure, and the
    // answer is 0 and not the bearing given.
    EXPECT_EQ(TMapProjection(sheet.Plane(), QTransform(0, 0, 0, 0, 5, 5), sheet.Viewport()).BearingToAngle({47, 8}, 80),
              0);
}

TEST(Projection, TheWholeWorldRepeatsAcross180DegreesAndAMapOfAnAreaDoesNot) {
    // 200 pixels a degree; the 1242 pixels run from 176.8 to 183.01 degrees east (or from 180.5 to 186.71 when the
    // view is put one turn further west, as a centre given as -179.5 would put it).
    const QRectF viewport(0, 0, 1242, 600);
    for (const double written : {0.0, -360.0}) {
        // The offsets put longitude 176.8 at x = 0 and latitude -19 at y = 0. With -360 added, the
        // same meridian is written as -183.2, and all results must come out the same.
        const TMapProjection area(GeographicPlane(), QTransform(200, 0, 0, -200, -(176.8 + written) * 200, -19 * 200),
                                  viewport);
        const TMapProjection world = area.RoundTheGlobe();
        const TLatLongBox box = world.VisibleBox();
        EXPECT_NEAR(box.West, 176.8, 1e-9) << written;
        EXPECT_NEAR(box.East, -176.99, 1e-9) << written;
        EXPECT_NEAR(box.North, -19, 1e-9) << written;
        EXPECT_NEAR(box.South, -22, 1e-9) << written;
        // For example, 178 is 1.2 degrees from the left edge, 1.2 x 200 = 240, and -177.5 counts
        // as 182.5, 5.7 x 200 = 1140. Both spellings of the 180th meridian fall on 640.
        for (const auto& [position, x] : {std::pair{TLatLong{-21, 178}, 240.0},
                                          {{-21, -177.5}, 1140.0},
                                          {{-21, 182.5}, 1140.0},
                                          {{-21, 180}, 640.0},
                                          {{-21, -180}, 640.0}}) {
            // An empty result becomes (0, 0), which fails the comparison instead of being
            // dereferenced.
            EXPECT_THAT(world.ToDevice(position).value_or(QPointF()), IsNearPoint(QPointF(x, 400), 1e-6))
                << written << " " << position.Longitude;
            // The overload for several positions has to agree with the one for a single position.
            EXPECT_NEAR(world.ToDevice(std::array{position}).front().x(), x, 1e-6) << position.Longitude;
        }
        EXPECT_NEAR(world.ToLatLon({1140, 400})->Longitude, -177.5, 1e-9);
        EXPECT_NEAR(world.ToLatLon({240, 400})->Longitude, 178, 1e-9);
        EXPECT_TRUE(world.IsOnMap({-21, -177.5}));
    }
    // A chart keeps its plain box, which stops at 180 degrees, and places longitudes as they are written.
    const TMapProjection chart(GeographicPlane(), QTransform(200, 0, 0, -200, -176.8 * 200, -19 * 200), viewport);
    EXPECT_EQ(chart.VisibleBox().East, 180);
    // Taken as written, -177.5 lies (-177.5 - 176.8) x 200 = -70860 pixels from the left edge, far
    // outside the window.
    EXPECT_NEAR(chart.ToDevice({-21, -177.5})->x(), -70860, 1e-6);
    // Near Greenwich the whole world is the plain plane.
    const TMapProjection greenwich(GeographicPlane(), QTransform(200, 0, 0, -200, 2 * 200, 52 * 200), viewport);
    EXPECT_EQ(greenwich.RoundTheGlobe().Plane(), GeographicPlane());
    EXPECT_EQ(greenwich.RoundTheGlobe().VisibleBox(), greenwich.VisibleBox());
}

TEST_F(ViewTest, KeepsAPositionInViewAndLooksAhead) {
    // Neither call may move the view: the first position is still far enough inside the window,
    // and latitude 91 is no position at all.
    View.KeepPositionInView(At(299, 200));
    View.KeepPositionInView({91, 0});
    EXPECT_THAT(PointOf(TTestMap::Island), IsNearPoint(Centre, 0.01));
    // Three quarters of the way across is far enough out for the boat to be brought back to the
    // middle.
    const TLatLong boat = At(300, 150);
    View.KeepPositionInViewAhead(boat, 90);
    EXPECT_THAT(PointOf(boat), IsNearPoint(Centre, 0.01));

    CourseAhead.Set(true);
    // The boat goes back from the centre, against its heading, until it meets a box reaching 100
    // pixels sideways and 75 up and down, a quarter of the window each way. Heading 90 puts it 100
    // to the left; heading 225 meets the upper side first, at 75 right and 75 up.
    for (const auto& [heading, anchor] : {std::pair{90, QPointF(100, 150)}, {0, {200, 225}}, {225, {275, 75}}}) {
        View.KeepPositionInViewAhead(boat, heading);
        EXPECT_THAT(PointOf(boat), IsNearPoint(anchor, 0.1)) << heading;
    }
}

TEST_F(ViewTest, AMapOfExtentsPansAndZoomsByThem) {
    View.OpenHost(std::make_unique<TExtentMap>());
    View.Pan(TPanDirection::East, TPanStep::Step);
    // A step is 32 of 400 pixels, or 0.08 of the 4 degree width: 20 + 0.32.
    EXPECT_NEAR(View.GetMapBounds().West, 20.32, 1e-9);
    View.ZoomIn();
    // Zooming in halves the height of 3 degrees about the centre 11.5, so north is 11.5 + 0.75.
    EXPECT_NEAR(View.GetMapBounds().North, 12.25, 1e-9);
    View.ZoomOut();
    // An area without size gives no scale, so the extents stay 4 by 3 degrees. The bounds after
    // CenterOn prove it: 60 + 2 and 50 - 1.5.
    View.ZoomToArea({5, 5}, {5, 5});
    View.CenterOn({50, 60});
    EXPECT_NEAR(View.GetMapBounds().East, 62, 1e-9);
    EXPECT_NEAR(View.GetMapBounds().South, 48.5, 1e-9);
}

TEST_F(ViewTest, TheRangeCircleStopsAtItsLimitAndAStrayReleaseIsIgnored) {
    std::vector<TLatLong> releases;
    QObject::connect(&View, &TCvnMap::OnMouseUp, [&](const TMapMouseEvent& up) { releases.push_back(up.Position); });
    View.Host().SetMouseTool({.Tool = TMouseTool::RangeCircle, .RangeLimit = 1000});
    // A release with no press before it must send nothing; the count of one below belongs to the
    // drag.
    ReleaseMouse(View, {10, 10});
    DragMouse(View, {{200, 150}, {390, 150}});
    ASSERT_EQ(releases.size(), 1);
    // The position reported is not the pointer's. It is drawn back along the same bearing until
    // its distance from the start of the drag is the limit.
    EXPECT_NEAR(SolveGeodesic(TTestMap::Island, releases[0]).Distance, 1000, 0.01);
    EXPECT_NEAR(SolveGeodesic(TTestMap::Island, releases[0]).ForwardAzimuth, 90, 0.1);
}

TEST_F(ViewTest, TheRubberRectangleShowsOnlyWhileItIsDragged) {
    View.SetMouseMode(TMouseTool::RubberRect);
    PressMouse(View, {20, 20});
    MoveMouse(View, {100, 80}, Qt::LeftButton);
    // (60, 80) lies on the lower edge of the rectangle from (20, 20) to (100, 80), so its dark
    // outline is found there.
    EXPECT_LT(qGray(Pixel({60, 80})), 100);
    ReleaseMouse(View, {100, 80});
    EXPECT_EQ(Pixel({60, 80}), TTestMap::SeaColor);
}

TEST_F(ViewTest, HoverComesOnceAfterASecondOfRest) {
    TManualClock clock;
    MoveMouse(View, {50, 50});
    clock.Advance(900ms);
    // A move after 900 ms starts the wait afresh, and the long rest that follows gives one hover,
    // not a series.
    MoveMouse(View, {52, 52});
    clock.Advance(5s);
    EXPECT_EQ(Map().Hovers, 1);
    MoveMouse(View, {53, 50});
    clock.Advance(900ms);
    // A press shortly before the hover is due cancels it, and none comes while the button is held.
    PressMouse(View, {53, 50});
    clock.Advance(5s);
    EXPECT_EQ(Map().Hovers, 1);
    ReleaseMouse(View, {53, 50});

    // Any key puts the hover away, and one that was coming does not come.
    MoveMouse(View, {80, 80});
    clock.Advance(900ms);
    const int ended = Map().HoversEnded;
    QTest::keyClick(&View.Host(), Qt::Key_Shift);
    EXPECT_EQ(Map().HoversEnded, ended + 1);
    clock.Advance(5s);
    EXPECT_EQ(Map().Hovers, 1);
}

TEST_F(ViewTest, RendersTheMapOnlyWhenItMust) {
    TManualClock clock;
    // A picture 100 pixels wider than the window on each side.
    VectorBufferWidth.Set(View.width() + 200);
    VectorBufferHeight.Set(View.height() + 200);
    // Moving the clock during the render makes the map look slow to the view, without a real
    // delay.
    Map().OnRender = [&] { clock.Advance(80ms); };
    View.Invalidate();
    Pixel(Centre);
    const int renders = Map().Renders;

    AddMarker(At(20, 20));
    // 90 pixels are within the spare 100, so the kept picture serves. The island moves from x =
    // 200 to 110, and the new marker costs no render either.
    View.Host().PanBy({90, 0});
    EXPECT_EQ(Pixel({110, 150}), TTestMap::LandColor);
    EXPECT_EQ(Map().Renders, renders);

    // A slow map is stretched until the wheel rests.
    TurnWheel(View, {110, 150});
    EXPECT_EQ(Pixel({110, 175}), TTestMap::LandColor);
    EXPECT_EQ(Map().Renders, renders);
    clock.Advance(1s);
    Pixel(Centre);
    // Once the wheel has rested, exactly one render replaces the stretched picture.
    EXPECT_EQ(Map().Renders, renders + 1);

    // A failure is told in the window, and each later paint tries once more, without asking for one itself.
    Map().OnRender = [] { throw EBadData("Damaged"); };
    View.Invalidate();
    Settle();
    EXPECT_EQ(Pixel({5, 290}), View.palette().window().color().rgb());
    const int failed = Map().Renders;
    // No paint is requested here, so the count must stand still. A failure that asked for its own
    // repaint would loop.
    Settle();
    EXPECT_EQ(Map().Renders, failed);
    EXPECT_EQ(Pixel({5, 290}), View.palette().window().color().rgb());
    EXPECT_EQ(Map().Renders, failed + 1);
    // The first paint after the map has mended shows it, though the view has not moved.
    Map().OnRender = {};
    EXPECT_EQ(Pixel({5, 290}), TTestMap::SeaColor);
    EXPECT_EQ(Map().Renders, failed + 2);
    // After a success the picture is kept again, and a further paint renders nothing.
    Pixel(Centre);
    EXPECT_EQ(Map().Renders, failed + 2);
}

TEST_F(ViewTest, AVectorMapRendersUnderTheWaitCursorButNotWhileTheUserMovesIt) {
    TManualClock clock;
    const auto waiting = [] {
        // The pointer is null while no override cursor is set, so it is tested before its shape is
        // read.
        const QCursor* cursor = QGuiApplication::overrideCursor();
        return cursor && cursor->shape() == Qt::WaitCursor;
    };
    // No picture larger than the window, so that every move renders.
    VectorBufferWidth.Set(0);
    VectorBufferHeight.Set(0);
    std::vector<bool> renders;
    // The cursor is sampled inside the render, since it is put back before the paint returns.
    Map().OnRender = [&] { renders.push_back(waiting()); };
    View.Invalidate();
    Pixel(Centre);
    EXPECT_THAT(std::exchange(renders, {}), ElementsAre(true));
    EXPECT_FALSE(waiting());
    // A frame that the kept picture serves renders nothing.
    Pixel(Centre);
    EXPECT_THAT(renders, testing::IsEmpty());

    // A failing render ends it all the same.
    Map().OnRender = [&] {
        renders.push_back(waiting());
        throw EBadData("Damaged");
    };
    View.Invalidate();
    Pixel(Centre);
    EXPECT_THAT(std::exchange(renders, {}), ElementsAre(true));
    EXPECT_FALSE(waiting());

    // Frames of a drag and of the wheel come too fast for it, also where the map's own drawing asks for it.
    Map().OnRender = [&] {
        // The map's drawing asks for the wait cursor itself, and while the user moves the view
        // that request must have no effect.
        const THourglass drawing;
        renders.push_back(waiting());
    };
    View.SetMouseMode(TMouseTool::Grab);
    PressMouse(View, {200, 150});
    MoveMouse(View, {260, 150}, Qt::LeftButton);
    Pixel(Centre);
    MoveMouse(View, {390, 150}, Qt::LeftButton);
    Pixel(Centre);
    ReleaseMouse(View, {390, 150});
    TurnWheel(View, {200, 150});
    Pixel(Centre);
    // Two frames of the drag and one of the wheel: without this count, Each(false) would also pass
    // on an empty list.
    EXPECT_GE(renders.size(), 3);
    EXPECT_THAT(std::exchange(renders, {}), testing::Each(false));
    // Once the view rests, a render is waited for again.
    clock.Advance(1s);
    View.Invalidate();
    Pixel(Centre);
    EXPECT_THAT(renders, ElementsAre(true));
}

TEST_F(ViewTest, ObjectsThatAVectorMapCannotDrawAreToldOnceUntilTheyAreDrawnAgain) {
    TDialogScript user;
    TFillLayer broken(TLayerOrder::Objects, QColor());
    TFillLayer above(TLayerOrder::Decorations, Qt::blue);
    // The expected message is announced before the paint that causes it, because the script has to
    // be ready when it appears.
    user.Message("Error updating objects.");
    View.Layers().Add(broken);
    View.Layers().Add(above);
    Pixel(Centre);
    Settle();
    EXPECT_TRUE(user.Finished());
    // What lies above the objects is still drawn, and the next frames tell nothing more.
    EXPECT_EQ(Pixel(Centre), qRgb(0, 0, 255));
    Settle();
    // At least two failed paints against one message show that the silence is not for want of
    // painting.
    EXPECT_GE(broken.Paints, 2);

    // Objects that are drawn again, and then fail once more, are told once more.
    View.Layers().Remove(broken);
    Pixel(Centre);
    Settle();
    user.Message("Error updating objects.");
    View.Layers().Add(broken);
    Pixel(Centre);
    Settle();
    EXPECT_TRUE(user.Finished());

    // A scanned map leaves them out and says nothing.
    View.OpenFile(TTestSheet::Path);
    Pixel(Centre);
    Settle();
}

TEST_F(ViewTest, AVectorMapPansWithinItsBufferWithoutRendering) {
    // The window is 400 by 300; a buffer 1024 wide reaches 312 pixels beyond each side of the window's centre.
    const struct {
        // The spare picture on each side is (buffer - window) / 2: 312 pixels for 1024 and 200 for
        // 800, so a pan of 150 fits and 250 does not. A buffer smaller than the window in either
        // direction is of no use, even for a pan along the other one.
        int Width, Height;
        double Pan;
        bool Renders;
    } cases[] = {{1024, 1024, 250, false}, {1024, 1024, -300, false}, {1024, 1024, 350, true}, {800, 600, 150, false},
                 {800, 600, 250, true},    {1024, 280, 60, true},     {380, 1024, 60, true},   {0, 0, 60, true}};
    for (const auto& [width, height, pan, renders] : cases) {
        VectorBufferWidth.Set(width);
        VectorBufferHeight.Set(height);
        View.Invalidate();
        Pixel(Centre);
        // Read after a paint, so that the render caused by the new sizes is not counted as the
        // pan's.
        const int before = Map().Renders;
        View.Host().PanBy({pan, 0});
        Pixel(Centre);
        EXPECT_EQ(Map().Renders > before, renders) << width << " x " << height << ", pan " << pan;
    }
}

TEST_F(ViewTest, LayersPaintInOrderInsideTheBorderAndSurviveEachOther) {
    View.OpenFile(TTestSheet::Path);
    // Image pixel 100 is now at window x = 200, so x = 105 shows image pixel 5, in the collar
    // outside the map's border.
    View.CenterOn(TTestSheet::PositionOf({100, 500}));
    TFillLayer broken(TLayerOrder::Overlay, QColor());
    TFillLayer overlay(TLayerOrder::Overlay, Qt::green);
    {
        // This layer lives in an inner scope: its destruction alone must take it out of the view,
        // and the next paint shows the overlay beneath it.
        TFillLayer vessels(TLayerOrder::Vessels, Qt::blue);
        for (TFillLayer* layer : {&vessels, &broken, &overlay}) View.Layers().Add(*layer);
        EXPECT_EQ(Pixel(Centre), qRgb(0, 0, 255));
        EXPECT_EQ(Pixel({105, 150}), qRgb(0, 0, 255));
    }
    EXPECT_EQ(Pixel(Centre), qRgb(0, 255, 0));
    // The overlay stops at the border, whereas the vessels above also covered the collar. The
    // failing layer keeps neither from being drawn.
    EXPECT_EQ(Pixel({105, 150}), qRgb(255, 255, 255));
    // Several frames have been painted, yet the overlay drew once, so its drawing is kept from
    // frame to frame.
    EXPECT_EQ(overlay.Paints, 1);
    overlay.SetVisible(false);
    EXPECT_EQ(Pixel(Centre), qRgb(255, 255, 255));
}

TEST_F(ViewTest, ACopyCarriesTheObjectsTracksAndDrawingAndTheDrawingStopsAtTheBorder) {
    View.OpenFile(TTestSheet::Path);
    View.CenterOn(TTestSheet::PositionOf({100, 500}));
    // Image pixels, where the copy has them, and in the window.
    const QPoint onMap(100, 500);
    const QPoint inCollar(5, 500);
    const QPointF collarOnScreen(105, 150);
    const QRgb blue = qRgb(0, 0, 255);
    // Shown in the copy on the map, and in the collar outside the border.
    const std::map<TLayerOrder, std::pair<bool, bool>> carried{{TLayerOrder::Paths, {true, false}},
                                                               {TLayerOrder::Tracks, {true, false}},
                                                               {TLayerOrder::Objects, {true, true}}};
    // Covers the orders from 0 to Decorations; one missing from the table above is expected to be
    // absent from the copy.
    for (int each = 0; each <= static_cast<int>(TLayerOrder::Decorations); ++each) {
        const auto order = static_cast<TLayerOrder>(each);
        SCOPED_TRACE(each);
        // A new layer for each round, gone at its end, so no blue is left from the order before.
        TFillLayer layer(order, Qt::blue);
        View.Layers().Add(layer);
        EXPECT_EQ(Pixel(Centre), blue) << "on the screen";
        const QImage copy = View.RenderForCopy();
        ASSERT_EQ(copy.size(), QSize(1000, 1000));
        const auto [onMapCarried, inCollarCarried] =
            carried.contains(order) ? carried.at(order) : std::pair{false, false};
        // Comparing two booleans checks both ways: blue must be there where it is carried and
        // absent where it is not.
        EXPECT_EQ(copy.pixel(onMap) == blue, onMapCarried);
        EXPECT_EQ(copy.pixel(inCollar) == blue, inCollarCarried);
        if (order == TLayerOrder::Paths) {
            EXPECT_EQ(Pixel(collarOnScreen), blue) << "the drawing on the whole screen";
        }
    }
}

TEST_F(ViewTest, NightDimsTheScreenButNotACopy) {
    AddMarker(At(50, 50), Qt::white);
    SetDisplayMode(DisplayMode::Night);
    EXPECT_LT(qGray(Pixel({300, 50})), 100);
    EXPECT_LT(qGray(Pixel({50, 50})), 100);
    // Rendered while night is still set, so the daylight colours checked below come from the copy
    // itself and not from the mode.
    const QImage copy = View.RenderForCopy();
    SetDisplayMode(DisplayMode::Day);
    EXPECT_EQ(copy.pixel(300, 50), TTestMap::SeaColor);
    EXPECT_EQ(copy.pixel(50, 50), qRgb(255, 255, 255));
    EXPECT_EQ(Pixel({300, 50}), TTestMap::SeaColor);
}

TEST_F(ViewTest, ASelectionFromAVectorMapCopiesFromARasterMap) {
    View.SetSelection({47.9, 8.1}, {47.8, 8.3});
    // The corners are put in order whichever way they were given: corner 0 has the lower latitude
    // and the lower longitude. The indexes end at 1, so 2 throws.
    EXPECT_EQ(View.GetSelectionCorner(0), (TLatLong{47.8, 8.1}));
    EXPECT_THROW(View.GetSelectionCorner(2), ECorvane);
    View.OpenFile(TTestSheet::Path);
    AddMarker({47.85, 8.15});
    // The sheet has 1000 pixels to a degree: 8.1 to 8.3 is 200 across and 47.9 to 47.8 is 100
    // down. The marker at image pixel (150, 150) therefore lands at (50, 50) in the copy.
    EXPECT_EQ(View.SelectionRect(), QRect(100, 100, 200, 100));
    View.CopyToClipboard();
    const QImage copy = QGuiApplication::clipboard()->image();
    ASSERT_EQ(copy.size(), QSize(200, 100));
    EXPECT_EQ(copy.pixel(50, 50), qRgb(255, 0, 0));
    EXPECT_EQ(copy.pixel(0, 0), qRgb(255, 255, 255));

    // A selection with height but no width has no pixels to copy and throws. Two equal corners
    // instead remove the selection, and the copy is the whole sheet again.
    View.SetSelection({47.9, 8.1}, {47.8, 8.1});
    EXPECT_THROW(View.RenderForCopy(), ECorvane);
    View.SetSelection({47.9, 8.1}, {47.9, 8.1});
    EXPECT_FALSE(View.HasSelection());
    EXPECT_EQ(View.RenderForCopy().size(), QSize(1000, 1000));
}

TEST_F(ViewTest, ASelectionAroundPointsHasAMarginInsideTheImage) {
    View.OpenFile(TTestSheet::Path);
    const auto at = [](double x, double y) { return TTestSheet::PositionOf({x, y}); };
    View.SetSelectionAround(TLatLongArray{at(15, 100), at(200, 300), at(5000, 0)}, {}, {}, false);
    // The margin is 20 pixels. The left side, 15 - 20, is cut to 0, the right is 220, and the
    // height runs from 80 to 320. The point at x = 5000 is off the sheet and does not count.
    EXPECT_EQ(View.SelectionRect(), QRect(0, 80, 220, 240));
    // With one usable point left, the two corners passed along decide instead, in whatever order
    // they come.
    View.SetSelectionAround(TLatLongArray{at(15, 100), at(5000, 0)}, at(400, 400), at(300, 500), false);
    EXPECT_EQ(View.SelectionRect(), QRect(300, 400, 100, 100));
    // A single point clears the earlier selection, even though corners are given.
    View.SetSelectionAround(TLatLongArray{at(15, 100)}, at(400, 400), at(300, 500), false);
    EXPECT_FALSE(View.HasSelection());
}

TEST_F(ViewTest, TheCourseLineTellsWhenItSpansHalfTheView) {
    // Half of the window is 200 pixels: a line of 190 falls short, and the next, of 210, does not.
    EXPECT_FALSE(View.SetCourseProjection(At(10, 50), At(200, 50)));
    EXPECT_TRUE(View.SetCourseProjection(At(10, 50), At(220, 50)));
    EXPECT_EQ(Pixel({100, 50}), qRgb(255, 0, 0));
    // An end at latitude -91 is no position, so the line drawn before is taken away.
    EXPECT_FALSE(View.SetCourseProjection(At(10, 50), {-91, 0}));
    EXPECT_EQ(Pixel({100, 50}), TTestMap::SeaColor);
}

TEST_F(ViewTest, TheInformationWindowFollowsTheMap) {
    // Built before the map is opened, so the text has to change by the view's signals and not just
    // at construction.
    TMapInfoForm form(View, nullptr);
    View.OpenFile("harbour.tst");
    EXPECT_TRUE(Child<QPlainTextEdit>(form, "InfoMemo").toPlainText().contains("harbour.tst"));
    Screenshot(form, "map_information");
    View.CloseMap();
    EXPECT_EQ(Child<QPlainTextEdit>(form, "InfoMemo").toPlainText(), "No Map Information Available");
}

TEST(DashboardFrame, CollapsesToItsCaptionAndBack) {
    TDashboardFrame frame("Chart");
    frame.resize(260, 200);
    frame.show();
    Screenshot(frame, "dashboard_frame");
    Press(frame, "CollapseButton");
    EXPECT_LT(frame.height(), 50);
    frame.Expand();
    // The full height has to be remembered across the collapse for 200 to come back.
    EXPECT_EQ(frame.height(), 200);
    Press(frame, "CloseButton");
    // The close button hides the frame and does not destroy it, so it can still be asked here.
    EXPECT_TRUE(frame.isHidden());
}
