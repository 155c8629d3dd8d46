#include <QApplication>
#include <QContextMenuEvent>
#include <QPainter>

#include "mapview/ui/plot_marker.h"
#include "support/mapview/map_view_test.h"

using testing::ElementsAre;

namespace {

constexpr QRgb Red = qRgb(255, 0, 0);
constexpr QRgb Blue = qRgb(0, 0, 255);

class ObjectsTest : public MapViewTest {
protected:
    std::vector<TCvnMapObject*> Shown() {
        std::vector<TCvnMapObject*> shown;
        for (const auto& placement : View.MapObjects().Layout(View.Projection())) shown.push_back(placement.Object);
        return shown;
    }
};

}  // namespace

TEST_F(ObjectsTest, AMarkerStaysOnItsFeatureThroughZoomAndRotation) {
    View.CenterOn(At(230, 170));
    TCvnMapObject& marker = AddMarker(TTestMap::Island);
    for (const double up : {0, 90, 270}) {
        for (const double scale : {250'000, 100'000}) {
            View.SetOrientation(CVN_OTHER_UP, up);
            View.SetVectorScale(scale);
            marker.SetHidden(false);
            EXPECT_EQ(Pixel(PointOf(TTestMap::Island)), Red) << up << ' ' << scale;
            marker.SetHidden(true);
            EXPECT_EQ(Pixel(PointOf(TTestMap::Island)), TTestMap::LandColor) << up << ' ' << scale;
        }
    }
}

TEST_F(ObjectsTest, TheOldestOfACellShowsAndOnlyOneAlwaysShownNeverGivesWay) {
    TCvnMapObject* first = &AddMarker({47, 8});
    TCvnMapObject* second = &AddMarker({47, 8.00001}, Qt::blue);
    TCvnMapObject* third = &AddMarker({47, 8.00002});
    AddMarker({91, 8});
    AddMarker({10, 8});
    EXPECT_THAT(Shown(), ElementsAre(first));
    View.DeleteMapObject(first);
    EXPECT_THAT(Shown(), ElementsAre(second));
    EXPECT_EQ(Pixel({200, 150}), Blue);
    third->BringToFront();
    EXPECT_THAT(Shown(), ElementsAre(second));
    third->SetAlwaysShown(true);
    EXPECT_THAT(Shown(), ElementsAre(second, third));
    EXPECT_EQ(Pixel({200, 150}), Red);
}

// A press lays an object over the others, and no more: where an older one comes back, it gives way again.
TEST_F(ObjectsTest, AClickedObjectGivesWayToAnOlderOneAndTheLayerMaskSortsTheDrawingOrder) {
    TCvnMapObject& older = AddMarker({47, 8}, Qt::blue, 1);
    TCvnMapObject& clicked = AddMarker({47, 8.00001}, Qt::red, 1);
    TCvnMapObject& other = AddMarker(At(208, 150), Qt::green, 2);
    older.SetHidden(true);
    View.SetLayerMask(1);
    int clicks = 0;
    clicked.OnClick = [&] { ++clicks; };
    DragMouse(View, {{200, 150}});
    ASSERT_EQ(clicks, 1);
    EXPECT_THAT(Shown(), ElementsAre(&other, &clicked));
    older.SetHidden(false);
    EXPECT_THAT(Shown(), ElementsAre(&other, &older));

    View.SetLayerMask(2);
    EXPECT_THAT(Shown(), ElementsAre(&older, &other));
    EXPECT_EQ(Pixel({204, 150}), qRgb(0, 255, 0));
    View.SetLayerMask(1);
    EXPECT_THAT(Shown(), ElementsAre(&other, &older));
    EXPECT_EQ(Pixel({204, 150}), Blue);
    other.BringToFront();
    EXPECT_THAT(Shown(), ElementsAre(&older, &other));
}

TEST_F(ObjectsTest, OnPaperEveryObjectOfACellIsPrinted) {
    TCvnMapObject* first = &AddMarker({47, 8});
    TCvnMapObject* second = &AddMarker({47, 8.00001}, Qt::blue);
    TCvnMapObject* third = &AddMarker({47, 8.00002});
    EXPECT_THAT(Shown(), ElementsAre(first));
    std::vector<TCvnMapObject*> printed;
    for (const auto& placement : View.MapObjects().Layout(View.Projection().OnMedium(TMapMedium::Paper, 3))) {
        printed.push_back(placement.Object);
    }
    EXPECT_THAT(printed, ElementsAre(first, second, third));
}

TEST_F(ObjectsTest, OnAScannedMapTheCellsArePixelsOfItsPictureAtEveryZoom) {
    // Three pixels of the sheet apart: one cell of four of its pixels, whatever the zoom. Eight apart: cells of their
    // own. Laid out afresh as the sheet opens after another kind of map.
    TCvnMapObject* first = &AddMarker(TTestSheet::PositionOf({501, 501}));
    AddMarker(TTestSheet::PositionOf({503.5, 501}));
    TCvnMapObject* apart = &AddMarker(TTestSheet::PositionOf({509, 501}));
    View.OpenFile(TTestSheet::Path);
    View.CenterOn(first->Position());
    for (const double zoom : {0.5, 1.0, 4.0}) {
        View.SetZoom(zoom);
        EXPECT_THAT(Shown(), ElementsAre(first, apart)) << zoom;
    }
    // So far out that a cell is less than a pixel of the screen, the cells stay as small as one.
    View.SetZoom(1.0 / 64);
    EXPECT_FALSE(Shown().empty());
}

// An icon on a scanned map does not vanish because a newer object comes near it: one placed there shows at once, and
// one shown before keeps its icon through zoom, turns and the next sheet that it lies on, until a map of another kind
// opens.
TEST_F(ObjectsTest, OnAScannedMapAnObjectKeepsItsIconUntilAMapOfAnotherKindOpens) {
    const TLatLong corner = TTestSheet::PositionOf({601, 601});
    TCvnMapObject* older = &AddMarker(corner);
    TCvnMapObject* early = &AddMarker(TTestSheet::PositionOf({701, 601}));
    TCvnMapObject* later = &AddMarker(TTestSheet::PositionOf({702, 601}), Qt::blue);
    early->SetHidden(true);
    View.OpenFile(TTestSheet::Path);
    View.CenterOn(corner);
    ASSERT_THAT(Shown(), ElementsAre(older, later));

    // Placed in the cell of an older one; an earlier one coming back to its cell leaves the later one its icon.
    TCvnMapObject* placed = &AddMarker(TTestSheet::PositionOf({602.5, 601}));
    early->SetHidden(false);
    EXPECT_THAT(Shown(), ElementsAre(older, early, later, placed));
    View.SetZoom(2);
    View.SetOrientation(CVN_OTHER_UP, 90);
    View.OpenFile(TTestSheet::Path);
    View.CenterOn(corner);
    EXPECT_THAT(Shown(), ElementsAre(older, early, later, placed));

    View.OpenFile(TTestMap::Path);
    View.OpenFile(TTestSheet::Path);
    View.CenterOn(corner);
    EXPECT_THAT(Shown(), ElementsAre(older, early));
}

TEST_F(ObjectsTest, ObjectsOutliveTheMapAndShowOnlyInsideItsBorder) {
    TCvnMapObject* inside = &AddMarker(TTestSheet::PositionOf({50, 500}));
    TCvnMapObject* inCollar = &AddMarker(TTestSheet::PositionOf({5, 500}));
    View.OpenFile(TTestSheet::Path);
    View.CenterOn(inside->Position());
    EXPECT_THAT(Shown(), ElementsAre(inside));
    inCollar->SetPosition(TTestSheet::PositionOf({20, 500}));
    inside->SetPosition({0, 0});
    EXPECT_THAT(Shown(), ElementsAre(inCollar));
}

TEST_F(ObjectsTest, AnActiveObjectIsClickedAndDraggedAndAnInactiveOneLetsTheMouseThrough) {
    QStringList events;
    TCvnMapObject& marker = AddMarker(At(100, 100), Qt::red, 2);
    marker.SetDraggable(true);
    marker.OnClick = [&] { events << "click"; };
    marker.OnDblClick = [&] { events << "double"; };
    marker.OnDragged = [&] { events << "dragged"; };
    QObject::connect(&View, &TCvnMap::OnMouseUp, [&] { events << "map"; });

    View.SetLayerMask(5);
    DragMouse(View, {{102, 103}, {300, 50}});
    View.SetLayerMask(6);
    DragMouse(View, {{102, 103}, {112, 93}});
    DoubleClickMouse(View, {100, 100});
    EXPECT_THAT(std::exchange(events, {}), ElementsAre("map", "click", "click", "double"));
    EXPECT_EQ(marker.Position(), At(100, 100));

    PressMouse(View, {102, 103});
    MoveMouse(View, {302, 53}, Qt::LeftButton);
    EXPECT_EQ(Pixel({300, 50}), Red);
    EXPECT_EQ(Pixel({100, 100}), TTestMap::SeaColor);
    EXPECT_EQ(marker.Position(), At(100, 100));
    ReleaseMouse(View, {302, 53});
    EXPECT_THAT(events, ElementsAre("dragged"));
    EXPECT_THAT(PointOf(marker.Position()), IsNearPoint(QPointF(300, 50), 0.01));

    marker.SetDraggable(false);
    DragMouse(View, {{300, 50}, {50, 250}});
    EXPECT_EQ(Pixel({300, 50}), Red);
}

TEST_F(ObjectsTest, ACrowdKeepsUpWithADragOfTheMapAndWithChangesDuringIt) {
    for (int i = 0; i < 900; ++i) AddMarker(At(i * 5 % 1500, 250 + i / 300 * 5), Qt::blue);
    TCvnMapObject& boat = AddMarker(At(700, 100));
    Pixel({0, 0});
    View.Host().BeginDragPan({200, 150});
    for (const int shift : {10, 150, 400, 450}) {
        View.Host().DragPan({shift, shift / 20});
        EXPECT_EQ(Pixel({395, 255 - shift / 20.0}), Blue) << shift;
    }
    EXPECT_EQ(Pixel({250, 78}), Red);
    boat.SetPosition(At(50, 50));
    EXPECT_EQ(Pixel({250, 78}), TTestMap::SeaColor);
    EXPECT_EQ(Pixel({50, 50}), Red);
}

// A dragged crowd moves its picture along and draws only the strips that come into it; what shows is what a frame of
// the same view drawn whole shows, to the pixel, at either pixel ratio, whichever way the view goes.
TEST_F(ObjectsTest, ACrowdDraggedFarShowsWhatAPictureDrawnWholeShows) {
    const char* names[] = {"Buoy", "Harbour entrance", "W", "Light 14"};
    for (int i = 0; i < 1500; ++i) {
        TCvnMapObject& marker = AddMarker(At(i * 37 % 1300 - 450, i * 53 % 1100 - 400), i % 3 ? Qt::blue : Qt::red);
        marker.SetCaption(names[i % 4]);
        marker.SetCaptionPosition(static_cast<TCaptionPosition>(1 + i % 4));
        marker.SetCaptionStyle(static_cast<TCaptionStyle>(i % 3));
        if (i % 5 == 0) marker.SetRotation(i % 360);
    }
    const TMapProjection start = View.Projection();
    const auto moved = [&](QPoint offset, bool dragged) {
        const TMapProjection view(
            start.Plane(), start.PlaneToDevice() * QTransform::fromTranslate(offset.x(), offset.y()), start.Viewport());
        return view.Dragged(dragged);
    };
    const auto frame = [&](const TMapProjection& view, double pixelRatio) {
        QImage picture((view.Viewport().size() * pixelRatio).toSize(), QImage::Format_RGB32);
        picture.setDevicePixelRatio(pixelRatio);
        picture.fill(Qt::white);
        QPainter painter(&picture);
        View.MapObjects().Paint(painter, view);
        return picture;
    };
    // Round a loop, out of the picture kept for the drag across one edge, then two, then the other way.
    const std::vector<QPoint> path = {{0, 0},      {60, 10},    {150, 40},   {260, 70},  {300, 250},
                                      {330, 420},  {100, 430},  {-120, 300}, {-250, 90}, {-270, -150},
                                      {-40, -260}, {180, -200}, {10, 5}};
    const auto differing = [](const QImage& one, const QImage& other) {
        int count = 0;
        for (int y = 0; y < one.height(); ++y) {
            for (int x = 0; x < one.width(); ++x) count += one.pixel(x, y) != other.pixel(x, y);
        }
        return count;
    };
    for (const double pixelRatio : {1.0, 2.0}) {
        // That frame finds the view crowded, and the frames of the drag keep a picture.
        frame(moved({}, false), pixelRatio);
        std::vector<QImage> dragged;
        for (const QPoint& offset : path) dragged.push_back(frame(moved(offset, true), pixelRatio));
        for (std::size_t i = 0; i < path.size(); ++i) {
            // A frame that is not dragged forgets the picture, and the next dragged one draws it whole.
            frame(moved(path[i], false), pixelRatio);
            EXPECT_EQ(differing(dragged[i], frame(moved(path[i], true), pixelRatio)), 0)
                << path[i].x() << ", " << path[i].y() << " at " << pixelRatio;
        }
    }
}

// However crowded the view, every object that shows its icon shows its caption too, over an earlier one if need be.
TEST_F(ObjectsTest, InACrowdEveryShownIconKeepsItsCaption) {
    for (int i = 0; i < 300; ++i) AddMarker(At(i * 5 % 400, 240 + i / 80 * 12), Qt::blue);
    const auto captioned = [&](QPointF where, const QString& text) -> TCvnMapObject& {
        TCvnMapObject& marker = AddMarker(At(where.x(), where.y()));
        marker.SetCaptionStyle(TCaptionStyle::Box);
        marker.SetCaptionColor(Qt::green);
        marker.SetCaptionPosition(TCaptionPosition::Right);
        marker.SetCaption(text);
        return marker;
    };
    TCvnMapObject& first = captioned({100, 100}, "Harbour entrance");
    TCvnMapObject& later = captioned({120, 100}, "Harbour entrance");
    ASSERT_EQ(Shown().size(), 302u);
    // Beyond the end of the first caption only the later one can lie.
    const QRect firstBox = first.CaptionRect().translated(PointOf(first.Position()).toPoint());
    const QRect laterBox = later.CaptionRect().translated(PointOf(later.Position()).toPoint());
    ASSERT_GT(laterBox.right(), firstBox.right() + 4);
    EXPECT_EQ(Pixel(QPointF(firstBox.right() + 3, laterBox.top() + 2)), qRgb(0, 255, 0));
}

TEST_F(ObjectsTest, AHandlerMayDeleteItsObject) {
    TCvnMapObject& pressed = AddMarker(At(100, 100));
    pressed.OnMouseDown = [&](const TMapMouseEvent&) { View.DeleteMapObject(&pressed); };
    TCvnMapObject& moved = AddMarker(At(300, 100));
    moved.SetDraggable(true);
    moved.OnMoved = [&] { View.DeleteMapObject(&moved); };
    moved.OnDragged = [] { FAIL(); };
    DragMouse(View, {{100, 100}, {150, 150}});
    DragMouse(View, {{300, 100}, {150, 150}});
    EXPECT_EQ(View.MapObjects().Count(), 0);
}

TEST_F(ObjectsTest, ThePlotMarkerGivesItsHintAndItsContextMenu) {
    TPlotMarker plot(View);
    const TLatLong wreck = At(390, 20);
    plot.Plot(At(20, 20), "First", false);
    plot.Plot(wreck, "Wreck", true);
    ASSERT_EQ(Shown().size(), 1);
    EXPECT_EQ(Shown()[0]->Caption(), "Wreck");
    EXPECT_TRUE(View.MapObjects().HintAt({200, 150}, View.Projection()).contains("47"));

    TCvnMapObject* asked = nullptr;
    QObject::connect(&View, &TCvnMap::OnContextMenu, [&](QPoint, TCvnMapObject* object) { asked = object; });
    QContextMenuEvent request(QContextMenuEvent::Mouse, {203, 148}, {});
    QApplication::sendEvent(&View.Host(), &request);
    EXPECT_EQ(asked, Shown()[0]);
    plot.Hide();
    EXPECT_THAT(Shown(), ElementsAre());
}

TEST(MapIcon, LoadsABitmapWithItsCornerColourClearedAndKeepsItWhenAFileIsBad) {
    QImage picture(32, 32, QImage::Format_RGB32);
    picture.fill(Qt::magenta);
    QPainter(&picture).fillRect(12, 0, 8, 8, Qt::blue);
    ASSERT_TRUE(picture.save(HomePath("Arrow.bmp")));
    ASSERT_TRUE(picture.save(HomePath("Arrow.png")));

    TCvnObject icon;
    icon.SetIconFile(HomePath("ARROW.BMP"));
    for (const QString& bad : {HomePath("Arrow.png"), HomePath("none.bmp"), WriteHomeFile("bad.gif", "GIF89a")}) {
        icon.SetIconFile(bad);
    }
    EXPECT_EQ(icon.IconFile(), HomePath("ARROW.BMP"));

    icon.SetRotation(90);
    QImage page(200, 200, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    icon.DrawScaled(painter, {100, 100}, 3);
    EXPECT_EQ(page.pixel(136, 100), Blue);
    EXPECT_EQ(page.pixel(100, 64), qRgb(255, 255, 255));
}

TEST(MapIcon, TheCaptionLiesBesideTheIcon) {
    TCvnObject icon;
    icon.SetIcon(SolidIcon(Qt::red, 32));
    icon.SetCaption("Harbour");
    EXPECT_EQ(icon.Bounds(), QRect(-16, -16, 32, 32));
    icon.SetCaptionPosition(TCaptionPosition::Right);
    EXPECT_EQ(icon.CaptionRect().left(), 16);
    icon.SetCaptionPosition(TCaptionPosition::Above);
    EXPECT_EQ(icon.CaptionRect().bottom(), -17);
    icon.SetCaptionPosition(TCaptionPosition::Left);
    EXPECT_EQ(icon.CaptionRect().right(), -17);
    icon.SetCaptionPosition(TCaptionPosition::Below);
    EXPECT_EQ(icon.CaptionRect().top(), 16);
}

// Each fix moves the boat over a crowd of waypoints: the frame shows the crowd as it was, drawn once, and the boat
// where the fix put it, and a part of the view painted again shows the same.
TEST_F(ObjectsTest, TheBoatMovesOverACrowdThatIsNotDrawnAgain) {
    for (int i = 0; i < 300; ++i) {
        TCvnMapObject& waypoint = AddMarker(At(20 + i % 20 * 18, 20 + i / 20 * 17));
        waypoint.SetCaption(QString("WP%1").arg(i));
    }
    TCvnMapObject& boat = AddMarker(At(100, 100), Qt::blue);
    boat.SetAlwaysShown(true);
    int asked = 0;
    View.MapObjects().ShowsObjectAt = [&](const TLatLong&) { return ++asked > 0; };
    // The first frame finds the crowd.
    View.grab();
    View.grab();
    for (const QPointF fix : {QPointF(150, 120), QPointF(230, 160), QPointF(300, 200)}) {
        boat.SetPosition(At(fix.x(), fix.y()));
        asked = 0;
        const QImage frame = View.grab().toImage();
        EXPECT_EQ(asked, 1) << fix.x();
        EXPECT_EQ(frame.pixel((fix * frame.devicePixelRatio()).toPoint()), Blue);
        // The crowd drawn anew, whole.
        View.MapObjects().SetLayerMask(View.MapObjects().LayerMask());
        const QImage whole = View.grab().toImage();
        EXPECT_GT(asked, 300);
        EXPECT_EQ(frame, whole) << fix.x();
        const QRect menu(40, 0, 160, 220);
        QImage part = whole;
        View.render(&part, menu.topLeft(), QRegion(menu));
        EXPECT_EQ(part, whole) << fix.x();
    }
}
