/*
 * Moves the mouse, changes modes and views, and compares the pointer, the cursor, status and scale
 * panes and the zoom button with values worked out from the view itself. Expected texts come from
 * the same formatting functions that the program offers, so the tests do not depend on the wording
 * or units in force. The charts are blank pictures drawn on the spot over a known area. Some
 * checks first empty or fill a pane by hand, so that text left over from an earlier step cannot
 * pass for a fresh answer.
 */
#include <QLabel>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include "app/new_map/blank_map.h"
#include "core/geo/great_circle.h"
#include "core/translate.h"
#include "core/ui/tool_cursors.h"
#include "core/units/measurement_text.h"
#include "elevation/data/cel_library.h"
#include "geodesy/text/location_text.h"
#include "gps/ui/distance_windows.h"
#include "gps/ui/instruments/readout.h"
#include "gps/ui/side_frames.h"
#include "maplibrary/map_library.h"
#include "mapview/map_modes.h"
#include "mapview/map_view.h"
#include "platform/format.h"
#include "platform/numbers.h"
#include "platform/settings.h"
#include "support/app/journey.h"
#include "support/elevation/cel_writer.h"
#include "support/mapview/map_view_test.h"

namespace {

/// What the pointer and the panes show as the mouse moves over a scanned map and its modes change.
class MapPanes : public Journey {
protected:
    TCvnMap& View() { return App().Get<TCvnMap>(); }

    // Draws a blank chart, saves it as a picture, adds its record to the library and opens it. The
    // box runs north, west, south, east. FitHeight changes the chart, so it comes before the
    // drawing and the record.
    void OpenChart(const QString& name, const TLatLongBox& area = {47.1, 8.0, 47.0, 8.1}) {
        TBlankMap chart{.MapName = name, .Area = area};
        chart.FitHeight();
        View().OpenMapRecord(
            *App().Get<TMapLibrary>().AddMapToFolder("\\New", chart.MakeRecord(SaveBlankMap(chart.Draw()))));
    }

    QLabel& Pane(const char* name) { return Child<QLabel>(Window(), name); }

    QToolButton& ZoomButton() {
        auto* command = App().Commands.Find("ZoomTo");
        // The tool bar makes the button for an action itself, so it is looked up through the
        // command and not by a name of its own.
        auto* button = qobject_cast<QToolButton*>(Child<QToolBar>(Window(), "MainToolBar").widgetForAction(command));
        EXPECT_NE(button, nullptr) << "Set Zoom is not on the tool bar";
        return *button;
    }

    // A zoom of 0.5 reads "50 %".
    QString ZoomText() { return Format("%d %%", Round(View().GetZoom() * 100)); }

    /// What a ruler along the window's middle row gives: the ground across 200 pixels over their length on the
    /// screen, rounded as the panes round it.
    qint64 RulerScale() {
        const QPointF middle = QRectF(View().rect()).center();
        const TLatLong west = View().ScreenToLatLon(middle - QPointF(100, 0));
        const TLatLong east = View().ScreenToLatLon(middle + QPointF(100, 0));
        EXPECT_TRUE(IsValidLatLong(west) && IsValidLatLong(east));
        // The length of 200 pixels on the screen, in metres: at 96 dots per inch 200 / 96 * 0.0254
        // = 0.0529. Ground of 5292 metres across them then gives a scale of about 1:100,000.
        const double metres = 200.0 / View().logicalDpiX() * 0.0254;
        return RoundToNiceNumber(Round64(SolveGeodesic(west, east).Distance / metres));
    }
};

// Cursors are compared by their pixels, so that two made separately from the same picture count as
// equal.
QImage PictureOf(const QCursor& cursor) {
    return cursor.pixmap().toImage();
}

}  // namespace

TEST_F(MapPanes, EachModeShowsItsOwnPointer) {
    OpenChart("Lake");
    const std::pair<const char*, MapCursor> modes[] = {
        {"ZoomMode", MapCursor::Zoom},         {"GrabMode", MapCursor::GrabOpen},
        {"DistanceMode", MapCursor::Distance}, {"WaypointMode", MapCursor::Waypoint},
        {"RouteMode", MapCursor::RouteDraw},   {"TrackMode", MapCursor::TrackDraw},
        {"ImageMode", MapCursor::Camera},      {"DrawMode", MapCursor::Draw},
        {"QueryMode", MapCursor::MapQuery},    {"SelectMode", MapCursor::Select},
    };
    for (const auto& [command, cursor] : modes) {
        Run(command);
        EXPECT_EQ(PictureOf(View().cursor()), PictureOf(ToolCursor(cursor))) << command;
    }
    // Guards the loop above, which would also pass if all the cursors had the same picture or
    // none.
    EXPECT_NE(PictureOf(ToolCursor(MapCursor::Select)), PictureOf(ToolCursor(MapCursor::Zoom)));
}

TEST_F(MapPanes, TheZoomButtonReadsTheZoomOfEachMapAndTheZoomModeTellsItInTheStatusPane) {
    EXPECT_FALSE(ZoomButton().isVisible()) << "the world has scales, not a zoom";
    OpenChart("Lake");
    Run("ZoomMode");
    QCoreApplication::processEvents();
    ASSERT_TRUE(ZoomButton().isVisible());
    EXPECT_EQ(ZoomButton().text(), ZoomText());
    EXPECT_EQ(ZoomButton().toolTip(), "Set Zoom");

    Run("ZoomIn");
    Run("ZoomIn");
    // At 100 % a button that had never followed the zoom could still read right by chance.
    ASSERT_NE(View().GetZoom(), 1.0);
    EXPECT_EQ(ZoomButton().text(), ZoomText());
    EXPECT_EQ(Pane("StatusPane").text(), ZoomText());
    Screenshot(Window(), "zoom_button");

    // Another map shows its own zoom at once.
    OpenChart("Pond");
    // Leaves this map at 50 %, so that a button still showing the former map's zoom has a text of
    // its own to be caught by.
    View().SetZoom(0.5);
    OpenChart("Tarn");
    EXPECT_EQ(ZoomButton().text(), ZoomText());
    EXPECT_EQ(Pane("StatusPane").text(), ZoomText());

    // In the other modes the status pane is the map's.
    Run("GrabMode");
    // Emptied by hand, so that anything the zoom command writes here in another mode can be seen.
    Pane("StatusPane").clear();
    Run("ZoomIn");
    EXPECT_EQ(ZoomButton().text(), ZoomText());
    EXPECT_TRUE(Pane("StatusPane").text().isEmpty());
    // What the pointer was over on one map (a chart tells its cell and scale) is not said of the next.
    Pane("StatusPane").setText("US4HA23M 1:80000");
    OpenChart("Mere");
    EXPECT_TRUE(Pane("StatusPane").text().isEmpty()) << Pane("StatusPane").text().toStdString();
}

TEST_F(MapPanes, TheCursorPaneTurnsMaroonOffTheMapAndTheDistanceShowsFromThePress) {
    OpenChart("Lake");
    const QColor maroon(128, 0, 0);
    // A scanned map tells of the pointer only over its picture; a chart beside its coverage says it is off the map.
    const auto colourAt = [&](QPoint point, bool onMap) {
        TMapMouseEvent event{.Point = point, .Position = View().ScreenToLatLon(point), .OnMap = onMap};
        emit View().OnMouseMove(event);
        EXPECT_TRUE(Pane("CursorPane").text().startsWith("CUR: "));
        return Pane("CursorPane").palette().color(QPalette::WindowText);
    };
    EXPECT_NE(colourAt({300, 200}, true), maroon);
    EXPECT_EQ(colourAt({3, 3}, false), maroon);
    EXPECT_TRUE(Pane("CursorPane").isEnabled()) << "greyed out, it cannot be read";
    Screenshot(Window(), "cursor_off_map");
    // Back on the map, to show that the colour is not only set but also taken away again.
    EXPECT_NE(colourAt({300, 200}, true), maroon);

    Run("DistanceMode");
    auto& readout = App().Get<TDistForm>();
    const QPoint press = View().rect().center();
    PressMouse(View(), press);
    ASSERT_TRUE(readout.isVisible());
    // The readout stands 16 pixels to the right of the press, give or take 2.
    EXPECT_NEAR(readout.x(), View().mapToGlobal(press).x() + 16, 2);
    Screenshot(readout, "distance_at_press");
    // The line is told from the press: its start, and the bearing as in the status pane.
    const QPoint end = press + QPoint(120, 80);
    // The left button is passed as held, which makes this move part of the drag.
    MoveMouse(View(), end, Qt::LeftButton);
    const TLatLong start = View().ScreenToLatLon(press);
    EXPECT_EQ(Child<TReadout>(readout, "PositionReadout").Text(), FormatLocation(start));
    EXPECT_TRUE(Pane("StatusPane").text().endsWith(Child<TReadout>(readout, "BearingReadout").Text()))
        << qPrintable(Pane("StatusPane").text());
    ReleaseMouse(View(), end);
    EXPECT_FALSE(readout.isVisible());

    // A release that never came, as when a window opened in the middle of the drag, ends the measure at the next move.
    PressMouse(View(), press);
    ASSERT_TRUE(readout.isVisible());
    Pane("StatusPane").clear();
    // A move with no button held, without a release before it, is how the lost release looks to
    // the map.
    MoveMouse(View(), end, Qt::NoButton);
    EXPECT_FALSE(readout.isVisible()) << "the readout followed a pointer with no button held";
    EXPECT_TRUE(Pane("StatusPane").text().isEmpty()) << qPrintable(Pane("StatusPane").text());
}

TEST_F(MapPanes, AQueryAnswersWhereTheButtonComesUpAfterADrag) {
    Run("WorldMap");
    View().CenterOn({50, -20});
    Settle();
    Run("QueryMode");
    const QPoint middle(View().width() / 2, View().height() / 2);
    // 12 pixels right of the press and 9 below it, so that the positions of press and release can
    // be told apart in the answer.
    const QPoint released = middle + QPoint(12, 9);
    DragMouse(View(), {middle, middle + QPoint(6, 4), released});
    auto* window = Window().findChild<QWidget*>("S57QueryForm");
    ASSERT_TRUE(window) << "a drag in the query mode queried nothing";
    EXPECT_EQ(Child<QLabel>(*window, "LocationInfoLabel").text(), FormatLocation(View().ScreenToLatLon(released)));
}

TEST_F(MapPanes, TheCursorPaneTellsTheHeightAndTheDepthOfTheElevationLibraryWhileTheUserWants) {
    OpenChart("Lake");
    // Each file one value over the whole chart: 0.1 degree cells from 47.22 N, 7.78 E.
    const auto addCel = [&](const char* name, std::int16_t value, bool depths) {
        // Left, Top and the cell sizes are in seconds of arc: 28,000 / 3600 = 7.78, 170,000 / 3600
        // = 47.22 and 360 / 3600 = 0.1 degrees.
        TCelAreaSpec area{.Left = 28'000, .Top = 170'000, .CellWidth = 360, .CellHeight = 360};
        area.Values.assign(16, value);
        App().Get<TCelLibrary>().AddCelFile(WriteHomeFile(name, WriteCelFile({.Areas = {area}, .DepthData = depths})),
                                            true);
    };
    addCel("lake.cel", 1234, false);
    // Depths are stored as negative heights: the -12 written here must read as a depth of 12
    // below.
    addCel("lake_depths.cel", -12, true);
    auto& cursor = Pane("CursorPane");
    auto& depth = Child<QLabel>(cursor, "DepthLabel");
    const QPoint point = View().rect().center();
    // Worked out once and used again after the settings change, which holds because the view is
    // not moved in between.
    const QString where = Translate("G00411", "CUR:") + ' ' + FormatLocation(View().ScreenToLatLon(point));
    const auto moveTo = [&](QPoint to) {
        MoveMouse(View(), to);
        QCoreApplication::processEvents();
    };

    moveTo(point);
    EXPECT_EQ(cursor.text(), where + "  " + FormatDepth(1234));
    ASSERT_TRUE(depth.isVisible()) << "the depth areas answer where the map has no soundings";
    EXPECT_EQ(depth.text(), FormatDepth(12));
    // At the pane's right edge, clear of the text.
    EXPECT_NEAR(depth.geometry().right(), cursor.width() - cursor.contentsMargins().right() - 5, 1);
    // The text's end is measured with the pane's own font, so the depth label may touch the text
    // but not cover it.
    EXPECT_GE(depth.x(), cursor.contentsMargins().left() + cursor.fontMetrics().horizontalAdvance(cursor.text()));
    Screenshot(Window(), "cursor_height_depth");
    Run("Night");
    Screenshot(Window(), "cursor_height_depth_night");
    Run("Day");

    // Switched off in the settings, at once and with no restart.
    AppSettings("Preferences").WriteBool("Elevation Display", false);
    const int wide = cursor.width();
    // One pixel further on, so that the map gets a real move and the pane has a new position to
    // tell.
    moveTo(point + QPoint(1, 0));
    EXPECT_EQ(cursor.text(),
              Translate("G00411", "CUR:") + ' ' + FormatLocation(View().ScreenToLatLon(point + QPoint(1, 0))));
    EXPECT_FALSE(depth.isVisible());
    EXPECT_EQ(cursor.width(), wide) << "the pane does not narrow while the pointer moves";
    AppSettings("Preferences").WriteBool("Elevation Display", true);
    moveTo(point);
    EXPECT_EQ(cursor.text(), where + "  " + FormatDepth(1234));
    EXPECT_TRUE(depth.isVisible());
    EXPECT_EQ(Window().findChild<QLabel*>("HeightPane"), nullptr) << "the height has one place";
}

TEST_F(MapPanes, TheScaleIsTheOneAcrossTheScreenAtItsOwnResolution) {
    // An image in latitude and longitude far north: each pixel spans half as much ground east-west as north-south.
    TBlankMap chart{.MapName = "North", .Area = {60.1, 8.0, 60.0, 8.1}, .MapWidth = 800, .MapHeight = 800};
    View().OpenMapRecord(
        *App().Get<TMapLibrary>().AddMapToFolder("\\New", chart.MakeRecord(SaveBlankMap(chart.Draw()))));
    Run("ShowCompassDashboard");
    Run("ZoomIn");
    Settle();
    const qint64 ruler = RulerScale();
    EXPECT_EQ(Pane("MapScalePane").text(), FormatScale(ruler));
    // The compass has to give the same rounded number as the pane, not one worked out in another
    // way.
    EXPECT_EQ(Child<TCompassInfoFrame>(Window(), "CompassFrame").Scale(), ruler);
    Screenshot(Window(), "map_scale_north");
}

TEST_F(MapPanes, TheStatusBarTellsTheScaleOfTheView) {
    auto& scale = Pane("MapScalePane");
    // Asks the view anew on each call, so it can be used again after the map or the scale has
    // changed.
    const auto shown = [&] { return FormatScale(RoundToNiceNumber(Round64(View().GetScreenScale()))); };
    Run("WorldMap");
    Settle();
    EXPECT_EQ(scale.text(), FormatScale(RulerScale())) << "the whole world, squeezed east-west";
    View().SetVectorScale(5'000'000);
    Settle();
    ASSERT_TRUE(scale.isVisible());
    EXPECT_EQ(scale.text(), shown());
    // The tool tip gives the scale that the vector map was set to, the pane the one on this
    // screen; the two need not be equal.
    EXPECT_EQ(scale.toolTip(), FormatScale(View().GetVectorScale())) << "a vector map's own scale";
    EXPECT_EQ(scale.text(), FormatScale(RulerScale())) << "as a ruler on the screen measures it";
    Screenshot(Window(), "map_scale_world");

    OpenChart("Lake");
    Run("ZoomIn");
    Settle();
    // Without this, two empty texts would count as agreement.
    ASSERT_FALSE(shown().isEmpty());
    EXPECT_EQ(scale.text(), shown());
    EXPECT_EQ(scale.toolTip(), shown());
    Screenshot(Window(), "map_scale_chart");
    Run("Night");
    Screenshot(Window(), "map_scale_chart_night");
    Run("Day");
}

TEST_F(MapPanes, TheCursorPaneTellsWhatLiesUnderTheStillPointerAfterTheViewChanged) {
    OpenChart("Lake");
    auto& cursor = Pane("CursorPane");
    // Away from the middle, because a zoom that holds the middle in place would not change the
    // position there.
    const QPoint point = View().rect().center() + QPoint(120, 70);
    const auto underPointer = [&] {
        return Translate("G00411", "CUR:") + ' ' + FormatLocation(View().ScreenToLatLon(point));
    };
    MoveMouse(View(), point);
    ASSERT_EQ(cursor.text(), underPointer());
    // Changes of the view made without any mouse event, so the pane has to learn from the view
    // itself that other ground now lies under the pointer.
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"a zoom by command", [&] { Run("ZoomIn"); }},
        {"a zoom by key", [&] { QTest::keyClick(&View().Host(), Qt::Key_Plus); }},
        {"a pan by key", [&] { QTest::keyClick(&View().Host(), Qt::Key_Left); }},
        {"the view following the boat", [&] { View().CenterOn(View().ScreenToLatLon(QPoint(40, 30))); }},
        {"a new map",
         [&] {
             // Another area than the first chart's, since the same one could put the same position
             // under the pointer.
             OpenChart("Pond", {47.3, 8.2, 47.2, 8.3});
         }},
    };
    for (const auto& [change, make] : changes) {
        const QString before = cursor.text();
        make();
        // Lets queued work run, so the pane may catch up a little after the change and not only
        // within it.
        QCoreApplication::processEvents();
        // If the position were unchanged, the text from before would still be right and the next
        // check would prove nothing.
        ASSERT_NE(underPointer(), before) << change << " did not move the map under the pointer";
        EXPECT_EQ(cursor.text(), underPointer()) << change;
    }

    // What only draws the map anew leaves the readout be, and the pointer that left the map is not followed.
    int told = 0;
    // Connected only now, so that the changes above are not counted.
    QObject::connect(&View(), &TCvnMap::OnMouseMove, &Window(), [&] { ++told; });
    View().Invalidate();
    QCoreApplication::processEvents();
    EXPECT_EQ(told, 0);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&View().Host(), &leave);
    // The same command made the pane follow earlier; with the pointer gone it must not raise the
    // signal.
    Run("ZoomIn");
    QCoreApplication::processEvents();
    EXPECT_EQ(told, 0);
}
