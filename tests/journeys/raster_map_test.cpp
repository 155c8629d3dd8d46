/*
 * Drives the raster map view as a user would, with menu commands, dialogs and the mouse, and
 * checks the window, the stored settings and the panes that follow the map. Several tests hold a
 * TSyntheticFormat while they open ".syn" files whose content is a mere "x", and others use real
 * sample charts. Maps arrive by the open command, by a path, by a record with frames or through
 * the window's OpenFiles. Where a choice has to outlast the session, the test closes the map,
 * calls Restart() and fetches its objects again.
 */
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>
#include <QTreeWidget>

#include <functional>

#include "charts/ui/s57_map.h"
#include "core/geo/great_circle.h"
#include "gps/gps_receiver.h"
#include "gps/ui/distance_windows.h"
#include "gps/ui/side_frames.h"
#include "libraries/waypoints/waypoint_library.h"
#include "maprecord/map_info.h"
#include "maprecord/record_loaders.h"
#include "mapview/grid/user_layers.h"
#include "mapview/map_view.h"
#include "platform/clock.h"
#include "platform/component_library.h"
#include "platform/paths.h"
#include "raster/bsb/ui/chart_photos_window.h"
#include "support/app/journey.h"
#include "support/gps/nmea_receiver.h"
#include "support/mapview/map_view_test.h"
#include "support/raster/synthetic_map.h"

TEST_F(Journey, AScannedMapOpensWithGridOverviewAndOrientation) {
    const TSyntheticFormat format;
    const QString chart = WriteHomeFile("chart.syn", "x");
    User.File(chart);
    Run("OpenMapFile");
    // The count is taken with the map already open, so the refresh that follows must not add its
    // menus a second time.
    const auto menus = Window().menuBar()->actions().size();
    App().Get<TCvnMap>().RefreshMap();
    EXPECT_EQ(Window().menuBar()->actions().size(), menus);
    EXPECT_FALSE(App().Commands.Find("DisplayScale")->isEnabled());

    Run("GridLines");
    // Accepted without touching a field, so the interval of 60 checked below is the one that the
    // dialog offers by itself.
    User.Accept("ScreenLLGridIntervalDlg");
    Run("GridInterval");
    EXPECT_EQ(LLGridInterval.Get(), 60);
    Run("Overview");
    EXPECT_TRUE(Child<QWidget>(Window(), "Overview").isVisible());
    User.Accept("CvnOrientationDlg", [](QDialog& dialog) { Press(dialog, "NorthUpRadioButton"); });
    Run("Orientation");
    Screenshot(Window(), "raster_map");
    // With the map closed before the restart, the orientation and the grid found afterwards must
    // come from what was stored.
    Run("CloseMap");

    Restart();
    EXPECT_EQ(App().Get<TCvnMap>().Orientation(), CVN_NORTH_UP);
    EXPECT_TRUE(App().Get<TCvnLayersForm>().GridVisible());
}

TEST_F(Journey, AChartOpenedByItsPathTellsItsFileAndScaleInTheMapInformation) {
    REQUIRE_SAMPLES();
    // Nothing but the path is given, so the file name and scale shown in the form have to be found
    // from the chart itself.
    App().Get<TCvnMap>().OpenMap({.Path = SamplePath("bsb/14988_2.KAP")});
    Run("MapInformation");
    const QString text = Child<QPlainTextEdit>(Child<QWidget>(Window(), "MapInfoForm"), "InfoMemo").toPlainText();
    EXPECT_THAT(text.toStdString(), testing::HasSubstr("14988_2.KAP"));
    EXPECT_THAT(text.toStdString(), testing::HasSubstr("Scale:"));
}

TEST_F(Journey, APictureWithoutCalibrationSaysInTheTitleThatItHasNoPosition) {
    QImage picture(300, 200, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    ASSERT_TRUE(picture.save(HomePath("sketch.png")));
    App().Get<TCvnMap>().OpenMap({.Path = HomePath("sketch.png")});
    Settle();
    ASSERT_EQ(App().Get<TCvnMap>().MapKind(), TMapKind::Raster);
    EXPECT_THAT(Window().windowTitle().toStdString(), testing::HasSubstr("sketch"));
    EXPECT_THAT(Window().windowTitle().toStdString(), testing::HasSubstr("the map has no position"));

    // A map with a position follows in the same window, to show that the title drops the remark
    // and does not carry it over.
    const TSyntheticFormat format;
    User.File(WriteHomeFile("chart.syn", "x"));
    Run("OpenMapFile");
    EXPECT_THAT(Window().windowTitle().toStdString(), testing::Not(testing::HasSubstr("no position")));
}

TEST_F(Journey, TheCompassRoseStandsInTheCornerOfTheMapUntilItIsSwitchedOff) {
    const TSyntheticFormat format;
    User.File(WriteHomeFile("chart.syn", "x"));
    Run("OpenMapFile");
    TCvnMap& view = App().Get<TCvnMap>();
    // Cuts out the last 100 by 100 pixels at the lower right. QRect::right() is the last column
    // inside, so for a viewport 800 wide the copy runs from 700 to 799.
    const auto corner = [&](const QString& name) {
        const QRect viewport = view.Projection().Viewport().toRect();
        return Screenshot(view.Host(), name).copy(viewport.right() - 99, viewport.bottom() - 99, 100, 100);
    };
    // Run switches the command over, so the rose must be on at the start or the two pictures would
    // be swapped.
    ASSERT_TRUE(App().Commands.Find("CompassRose")->isChecked());
    const QImage withCompass = corner("compass-on");
    Run("CompassRose");
    EXPECT_FALSE(App().Commands.Find("CompassRose")->isChecked());
    const QImage without = corner("compass-off");
    int changed = 0;
    for (int y = 0; y < without.height(); ++y) {
        for (int x = 0; x < without.width(); ++x) changed += withCompass.pixel(x, y) != without.pixel(x, y);
    }
    // More than 500 of the 10,000 pixels must differ, so a few stray ones are not taken for the
    // rose.
    EXPECT_GT(changed, 500);
    Run("CloseMap");

    Restart();
    EXPECT_FALSE(App().Get<TCvnLayersForm>().CompassVisible());
}

TEST_F(Journey, BesideASmallChartTheMouseMarksAndDrawsNothing) {
    const TSyntheticFormat format(TSyntheticChart{.Size = {200, 150}});
    User.File(WriteHomeFile("small.syn", "x"));
    Run("OpenMapFile");
    TCvnMap& view = App().Get<TCvnMap>();
    // Only the size was set for this chart, so a default TSyntheticChart still gives its
    // north-west corner.
    const QPoint corner = view.LatLonToScreen(TSyntheticChart().NorthWest).value().toPoint();
    // Leaves room for the points beside the chart: the furthest one used to the left is 15 pixels
    // out and must still be inside the window.
    ASSERT_GT(corner.x(), 20);
    ASSERT_GT(corner.y(), 20);
    const QPoint beside = corner - QPoint(10, 10);
    const QPoint inside = corner + QPoint(10, 10);
    const QPoint middle = corner + QPoint(100, 75);

    Run("WaypointMode");
    const auto& waypoints = App().Get<TWaypointLibrary>();
    DoubleClickMouse(view, beside);
    // Outside by 3 pixels across but within the chart's height, so being out along one axis is
    // enough to be refused.
    DoubleClickMouse(view, corner + QPoint(-3, 40));
    EXPECT_EQ(waypoints.ItemCount(), 0);
    DoubleClickMouse(view, inside);
    EXPECT_EQ(waypoints.ItemCount(), 1);

    // A line begun beside the chart draws nothing; one that leaves the chart ends where it left.
    Run("DrawMode");
    // The drag ends over the chart, yet entering it with the button down must not start a line.
    DragMouse(view, {beside, beside + QPoint(0, 40), middle});
    EXPECT_TRUE(view.Paths().IsEmpty());
    // Two of the four points lie over the chart and two beside it, which leaves a path of 2
    // points.
    DragMouse(view, {middle, middle + QPoint(30, 0), beside, beside - QPoint(5, 0)});
    ASSERT_EQ(view.Paths().All().size(), 1u);
    EXPECT_EQ(view.Paths().All()[0].Points.size(), 2u);

    // A measure let go of beside the chart is over all the same.
    Run("DistanceMode");
    const auto& readout = App().Get<TDistForm>();
    // Pressed, moved and released one by one, because the readout has to be looked at while the
    // button is still down.
    PressMouse(view, middle);
    MoveMouse(view, middle + QPoint(30, 0), Qt::LeftButton);
    EXPECT_TRUE(readout.isVisible());
    MoveMouse(view, beside, Qt::LeftButton);
    ReleaseMouse(view, beside);
    EXPECT_FALSE(readout.isVisible());
    // Moving back over the chart with no button held must not bring the finished measure up again.
    MoveMouse(view, middle + QPoint(0, 30));
    EXPECT_FALSE(readout.isVisible());

    // A zoom box let go of beside the chart zooms to the corner last drawn over it.
    Run("ZoomMode");
    const double zoom = view.GetZoom();
    // Measured from the chart's corner, the box starts at 10, 10 and was last over the chart at
    // 160, 75. The release at 290, -10 is off to the right and above, so the box that counts is
    // 150 by 65 pixels.
    DragMouse(view, {inside, middle, middle + QPoint(60, 0), beside + QPoint(300, 0)});
    EXPECT_GT(view.GetZoom(), zoom);
}

TEST_F(Journey, TheRatioUnderTheScaleBarOfAChartIsTheScaleOnTheScreen) {
    REQUIRE_SAMPLES();
    TCvnMap& view = App().Get<TCvnMap>();
    User.File(SamplePath("bsb/14988_2.KAP"));
    Run("OpenMapFile");
    // The compass dashboard is shown from the first start.
    const auto& compass = Child<TCompassInfoFrame>(Window(), "CompassFrame");
    for (const double zoom : {1.0, 0.5}) {
        view.SetZoom(zoom);
        Settle();
        // A kilometre measured on the screen, at the screen's 96 pixels to the inch.
        const TLatLong centre = view.GetCenter();
        // The second point lies 1000 m due east of the centre, and the distance between the two on
        // the screen is the kilometre in pixels.
        const QLineF kilometre(*view.LatLonToScreen(centre),
                               *view.LatLonToScreen(GreatCircleDestination(centre, 1000, 90)));
        // Pixels become metres of screen at 0.0254 / 96 each: a kilometre 100 pixels long covers
        // about 0.02646 m, a ratio of about 1 : 37,800.
        const double shown = 1000 / (kilometre.length() * 0.0254 / 96);
        EXPECT_NEAR(compass.Scale(), shown, shown * 0.05) << zoom;
    }
    Screenshot(Window(), "chart_scale_ratio");

    // Over the chart the ratio is ringed with the ground's colour, so that it reads across the soundings.
    const QImage picture = compass.RenderImage();
    const QColor ground = compass.palette().color(QPalette::Base);
    int ringed = 0;
    // Searches the lowest 3/20 of the picture, from row 85 of 100.
    for (int y = picture.height() * 17 / 20; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QColor pixel = picture.pixelColor(x, y);
            // Counts the pixels that are more than half opaque and almost as light as the ground
            // colour. The alpha test keeps the transparent parts of the picture out of the count.
            ringed += pixel.alpha() > 128 && std::abs(pixel.lightness() - ground.lightness()) < 8;
        }
    }
    EXPECT_GT(ringed, 40);
}

TEST_F(Journey, AnAnimatedMapStepsThroughItsFramesAndTellsTheEditionShown) {
    const TSyntheticFormat format;
    TCvnMapInfo record = TSyntheticChart().Record(WriteHomeFile("pack.syn", "x"));
    for (const auto& [name, time] :
         {std::pair("newest.syn", "2026-12-25T10:00:00Z"), {"older.syn", "2026-12-01T10:00:00Z"}}) {
        TCvnMapFrame frame;
        // The record is given its own chart file, but the frames name other files, and it is the
        // frame's file that the view reports as open.
        frame.FileName = WriteHomeFile(name, "x");
        frame.SetTimeText(time);
        record.AddFrame(frame);
    }
    auto& view = App().Get<TCvnMap>();
    view.OpenMapRecord(record);
    // The record was opened on the view directly, so the commands are brought up to date here
    // before their state is read.
    App().Commands.Refresh();
    auto& pane = Child<QLabel>(Window(), "FramesPane");
    const auto edition = [](const char* utc) {
        // The frame times are in UTC and the pane shows local time, so the expected text is built
        // with the zone and the short formats of the machine running the test. 10:00 UTC reads as
        // 12:00 two hours east.
        const QDateTime local = QDateTime::fromString(utc, Qt::ISODate).toLocalTime();
        return "Edition Date: " + QLocale().toString(local.date(), QLocale::ShortFormat) + "  " +
               QLocale().toString(local.time(), QLocale::ShortFormat);
    };
    EXPECT_EQ(pane.text(), edition("2026-12-25T10:00:00Z"));
    // isVisibleTo asks whether the pane would show along with the window, so the answer does not
    // depend on the window itself being on the screen.
    EXPECT_TRUE(pane.isVisibleTo(&Window()));
    EXPECT_FALSE(App().Commands.Find("NextFrame")->isEnabled()) << "the newest frame is shown";
    Run("PreviousFrame");
    Screenshot(Window(), "raster_frames");
    EXPECT_EQ(FileNameOf(view.GetMapFileName()), "older.syn");
    EXPECT_EQ(pane.text(), edition("2026-12-01T10:00:00Z"));
    // There are two frames, so one step back reaches the oldest and the command has nowhere
    // further to go.
    EXPECT_FALSE(App().Commands.Find("PreviousFrame")->isEnabled());
    Run("NextFrame");
    EXPECT_EQ(FileNameOf(view.GetMapFileName()), "newest.syn");

    // A map without frames has neither the commands nor the pane.
    view.OpenMap({.Path = WriteHomeFile("plain.syn", "x")});
    App().Commands.Refresh();
    EXPECT_FALSE(App().Commands.Find("PreviousFrame")->isVisible());
    EXPECT_FALSE(pane.isVisibleTo(&Window()));
}

TEST_F(Journey, AnAnimatedChartShowsTheChartOfEachFrame) {
    REQUIRE_SAMPLES();
    TCvnMapInfo record = LoadMapRecord(SamplePath("bsb/14988_2.KAP")).value();
    // The first frame is a different chart from the one the record was loaded from, so opening it
    // shows that the frame decides. The record's own chart comes second and is reached by stepping
    // back.
    for (const char* name : {"bsb/19347_2.KAP", "bsb/14988_2.KAP"}) {
        TCvnMapFrame frame;
        frame.FileName = SamplePath(name);
        record.AddFrame(frame);
    }
    auto& view = App().Get<TCvnMap>();
    view.OpenMapRecord(record);
    EXPECT_EQ(FileNameOf(view.GetMapFileName()), "19347_2.KAP");
    EXPECT_EQ(view.Host().GetCurrentFrame(), 0);
    Run("PreviousFrame");
    EXPECT_EQ(FileNameOf(view.GetMapFileName()), "14988_2.KAP");
}

TEST_F(Journey, AnotherMapWaitsForTheMenuOfThePhotographsOfTheChartShown) {
    using namespace std::chrono_literals;
    REQUIRE_SAMPLES();
    AddComponentFolder(QCoreApplication::applicationDirPath() + "/doubles");
    // Time moves only where the test advances it, so a map that is waiting cannot turn up because
    // the machine was slow.
    TManualClock clock;
    TSimulatedNmeaReceiver device;
    device.ConnectTo(App().Get<TGpsReceiver>());
    ASSERT_TRUE(App().Commands.Find("CenterGps")->isChecked());
    // Only a switch brings another map for the boat.
    Run("Autoload");
    auto& view = App().Get<TCvnMap>();
    // The chart's photographs lie in the "PICTURES" folder beside the chart's own folder.
    QFile sample(SamplePath("bsb/SanDiego_2.KAP"));
    ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
    // The chart is copied to a folder of the test's own, so that a "PICTURES" folder can be laid
    // next to "BSB_ROOT".
    const QString chart = WriteHomeFile("Charts/BSB_ROOT/SanDiego_2.KAP", sample.readAll());
    WriteHomeFile("Charts/PICTURES/ballast.GPH",
                  "PHOTO\nBallast Point\nThe light at the narrows\n\n40 30\n32.62 -117.12 32.62 -117.11\n0\n");
    const QString other = SamplePath("bsb/14988_2.KAP");
    // Pairs a way of bringing another map with the map that must be open in the end. Bring is
    // called while the menu is up, and its lambdas refer to locals of the test, which outlive the
    // cases.
    struct TCase {
        const char* Way;
        std::function<void()> Bring;
        QString Map;
    };
    const TCase cases[] = {
        // As when the user opens a chart from the file manager while the menu is up.
        {"a second start", [&] { Window().OpenFiles({other}); }, other},
        // Far from the chart, where the world map takes its place.
        {"the boat leaving the chart",
         [&] {
             clock.Advance(10min);
             device.Report({-33.9, 18.4}, 10, 90);
         },
         TCvnS57Map::WorldMapPath},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Way);
        // Opened again for each case, since the one before ends with another map in the view.
        Window().OpenFiles({chart});
        Settle();
        ASSERT_EQ(view.GetMapFileName(), chart);
        auto* photos = Window().findChild<TMaptechPicturesForm*>("MaptechPicturesForm");
        ASSERT_NE(photos, nullptr);
        auto& list = Child<QTreeWidget>(*photos, "ListView");
        ASSERT_EQ(list.topLevelItemCount(), 1);
        list.setCurrentItem(list.topLevelItem(0));

        bool menuShown = false;
        // The timer is set before the menu is asked for, because the menu holds up the emit below
        // until it is closed. The lambda then runs from the menu's own event loop.
        QTimer::singleShot(0, [&] {
            // A QPointer turns null if the menu is destroyed while the other map is being brought,
            // which is why it is tested again before the close.
            const QPointer<QMenu> menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            // A failure here leaves the lambda but not the test; menuShown then stays false and is
            // caught after the emit.
            ASSERT_TRUE(menu);
            menuShown = true;
            c.Bring();
            Settle();
            // Gives a waiting map the same second that lets it in further down, so it is the open
            // menu that holds it back.
            clock.Advance(1s);
            Settle();
            EXPECT_EQ(view.GetMapFileName(), chart) << "the chart and its photographs stay while the menu is up";
            if (menu) menu->close();
        });
        emit list.customContextMenuRequested(list.visualItemRect(list.topLevelItem(0)).center());
        EXPECT_TRUE(menuShown);
        // Closing the menu does not bring the map at once: it takes the next second on the clock
        // and another turn of the event loop.
        EXPECT_EQ(view.GetMapFileName(), chart);
        clock.Advance(1s);
        Settle();
        EXPECT_EQ(view.GetMapFileName(), c.Map) << "the map comes once the menu is closed";
        // Looked up by name again, because the window found earlier should be gone with its chart
        // and the old pointer must not be used.
        EXPECT_EQ(Window().findChild<TMaptechPicturesForm*>("MaptechPicturesForm"), nullptr);
    }
}
