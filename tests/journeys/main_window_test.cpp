/*
 * Drives the running program by commands, mouse and keys, and checks its main window: frame,
 * docks, menus, map modes, typed words and companion windows. A test runs a command by name, lets
 * the events settle and reads widgets found by their object names. The answer to a dialog is
 * queued on User before the step that opens it, and User.Finished then tells whether it was used.
 * State that outlasts a session is checked across Restart, or written between Quit and Start.
 * References to widgets end with their session, so they are fetched again after it.
 */
#include <QDockWidget>
#include <QFontDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QStatusBar>
#include <QTest>

#include "app/new_map/blank_map.h"
#include "core/graphics/display_mode.h"
#include "core/profile/app_profile.h"
#include "core/units/display_settings.h"
#include "geodesy/ui/plot_point_window.h"
#include "gps/gps_receiver.h"
#include "libraries/routes/route_library.h"
#include "libraries/tracks/track_library.h"
#include "libraries/waypoints/ui/waypoints_window.h"
#include "maplibrary/map_library.h"
#include "maplibrary/ui/library_panel.h"
#include "mapview/map_modes.h"
#include "mapview/map_view.h"
#include "mapview/ui/map_info_form.h"
#include "marine/ais/ui/ais_dashboard.h"
#include "platform/settings.h"
#include "support/app/journey.h"
#include "support/mapview/map_view_test.h"

TEST_F(Journey, TheFrameComesBackAsItWasLeft) {
    // A maximised window takes its size from the screen, so it is made a normal one before it gets
    // a geometry to remember.
    Window().showNormal();
    Window().setGeometry(100, 120, 1100, 700);
    // The command switches the bar, which is hidden from here on; the last check expects it to be
    // hidden after the restart too.
    Run("StatusBar");
    Screenshot(Window(), "main_window");

    Restart();

    EXPECT_EQ(Window().size(), QSize(1100, 700));
    EXPECT_FALSE(Window().statusBar()->isVisible());
}

TEST_F(Journey, EveryDashboardBesideTheMapLeavesTheWindowOnTheScreen) {
    REQUIRE_SAMPLES();
    Window().showNormal();
    Window().setGeometry(100, 120, 1280, 800);
    // Those of the position are shown from the first start.
    Run("Ais");
    Window().OpenFiles({SamplePath("grib/gfs_north_atlantic_20230312.grb")});
    Settle();
    EXPECT_LE(Window().height(), Window().screen()->availableGeometry().height());
    EXPECT_EQ(Window().size(), QSize(1280, 800)) << "the dashboards share the height that the window has";
    Screenshot(Window(), "every_dashboard");
    // The one below the map still folds to its caption.
    auto& vessels = App().Get<TAISDashFrame>();
    vessels.SetCollapsed(true);
    Settle();
    EXPECT_EQ(Child<QDockWidget>(Window(), "AisDashboard").height(), vessels.height());
}

TEST_F(Journey, AWindowThatTheUserHasNotOpenedIsBuiltWhenFirstShown) {
    // Made gives null for a window that has not been built, so asking does not itself bring the
    // window into being.
    EXPECT_FALSE(App().Made<TPlotPtForm>());
    EXPECT_FALSE(App().Made<TMapInfoForm>());
    EXPECT_FALSE(App().Made<TAISDashFrame>());
    Run("PlotPoint");
    ASSERT_TRUE(App().Made<TPlotPtForm>());
    EXPECT_TRUE(App().Made<TPlotPtForm>()->isVisible());
    // The switch of the Dashboards menu shows the dock, which then gets its dashboard.
    Run("ShowAisDashboard");
    ASSERT_TRUE(App().Made<TAISDashFrame>());
    EXPECT_TRUE(App().Made<TAISDashFrame>()->isVisible());
    EXPECT_EQ(Child<QDockWidget>(Window(), "AisDashboard").widget(), App().Made<TAISDashFrame>());
    Screenshot(Window(), "ais_dashboard_built_when_shown");

    Restart();
    EXPECT_TRUE(App().Made<TAISDashFrame>() && App().Made<TAISDashFrame>()->isVisible()) << "it was left open";
    EXPECT_FALSE(App().Made<TPlotPtForm>());
}

TEST_F(Journey, ExitEndsTheFileMenuAndPrintViewStandsBesidePrint) {
    QStringList items;
    for (const QAction* item : Child<QMenu>(Window(), "FileMenu").actions()) {
        // Hidden entries and separators are left out, so that last and beside mean what the user
        // sees.
        if (item->isVisible() && !item->isSeparator()) items << item->objectName();
    }
    // The list must hold something before last() is called on it.
    ASSERT_FALSE(items.isEmpty());
    EXPECT_EQ(items.last(), "Exit");
    // With neither entry in the menu this compares -1 with 0 and fails, as it should.
    EXPECT_EQ(items.indexOf("PrintView"), items.indexOf("Print") + 1);
}

TEST_F(Journey, TheNavigationDashboardFoldsToItsCaptionAndStartsAsItWasLeft) {
    // Looks the dock up at each call, because a restart replaces it, and settles first so that a
    // fold has reached the layout. Two pixels are allowed beyond the height of the caption.
    const auto folded = [this] {
        auto& dock = Child<QDockWidget>(Window(), "NavigationDashboard");
        Settle();
        return dock.height() <= dock.titleBarWidget()->height() + 2;
    };
    // The state is written while the program is down: a running one stores its own state and could
    // overwrite this one.
    Quit();
    AppSettings("Dashboards").WriteInt("Navigation", 1);
    Start();
    // Good until the next Restart; the later press on the button looks the dock up again.
    auto& dock = Child<QDockWidget>(Window(), "NavigationDashboard");
    Settle();
    ASSERT_TRUE(dock.isVisible()) << "a folded dashboard is shown";
    EXPECT_TRUE(folded()) << "with its caption alone";
    Screenshot(Window(), "navigation_folded");
    Press(dock, "FoldButton");
    EXPECT_FALSE(folded());
    Restart();
    EXPECT_EQ(AppSettings("Dashboards").ReadInt("Navigation"), 2);
    EXPECT_FALSE(folded());
    Press(Child<QDockWidget>(Window(), "NavigationDashboard"), "FoldButton");
    Restart();
    EXPECT_EQ(AppSettings("Dashboards").ReadInt("Navigation"), 1);
    EXPECT_TRUE(folded());
}

// The navigation dashboard starts as its stored state says: 0 hidden, 1 folded to its caption, 2 whole. Without a
// state, or with one of no meaning, it starts as designed: whole.
TEST_F(Journey, TheNavigationDashboardStartsAsItsStoredStateSaysAndOtherwiseWhole) {
    // No value at all stands apart from the texts "-1" and "none", which are stored but mean
    // nothing. All three must lead to the whole dashboard.
    const std::vector<std::pair<std::optional<QString>, std::string>> cases{
        {std::nullopt, "whole"}, {"0", "hidden"}, {"1", "folded"}, {"2", "whole"}, {"-1", "whole"}, {"none", "whole"}};
    for (const auto& [stored, expected] : cases) {
        SCOPED_TRACE(stored.value_or("no value").toStdString());
        Quit();
        const Settings dashboards = AppSettings("Dashboards");
        // Written as text, so that "none", which is no number, can be stored as well.
        stored ? dashboards.WriteString("Navigation", *stored) : dashboards.DeleteValue("Navigation");
        Start();
        const auto& dock = Child<QDockWidget>(Window(), "NavigationDashboard");
        const bool whole = Child<QWidget>(dock, "NavInfoFrame").isVisible();
        // Hidden is asked first, because the inner frame is invisible in a hidden dock as well as
        // in a folded one. Only a dock that is not hidden is told apart by its frame.
        EXPECT_EQ(dock.isHidden() ? "hidden" : whole ? "whole" : "folded", expected);
    }
}

TEST_F(Journey, AFileOfNoKnownKindIsRefusedByName) {
    // Queued before the file is opened, since the message comes up during the call.
    User.Message("notes.xyz is not a kind of file");
    Window().OpenFiles({WriteHomeFile("notes.xyz", "?")});
}

TEST_F(Journey, TheMiddleButtonShowsAScannedMapAtItsOwnSizeInTheZoomMode) {
    // A blank map is drawn, saved as a picture and put into the library, which gives the view a
    // scanned map without a sample file.
    TBlankMap chart{.MapName = "Lake", .Area = {47.1, 8.0, 47.0, 8.1}};
    chart.FitHeight();
    auto& view = App().Get<TCvnMap>();
    view.OpenMapRecord(*App().Get<TMapLibrary>().AddMapToFolder("\\New", chart.MakeRecord(SaveBlankMap(chart.Draw()))));
    const auto middleClick = [&] { QTest::mouseClick(&view.Host(), Qt::MiddleButton, {}, view.rect().center()); };

    // Moves the zoom away from 1; otherwise the check at the end would hold even if the click did
    // nothing.
    Run("ZoomIn");
    ASSERT_NE(view.GetZoom(), 1.0);
    // The same click in another mode must leave the zoom alone, which shows that the reset belongs
    // to the zoom mode.
    Run("GrabMode");
    middleClick();
    EXPECT_NE(view.GetZoom(), 1.0);
    Run("ZoomMode");
    middleClick();
    EXPECT_EQ(view.GetZoom(), 1.0);
}

TEST_F(Journey, AZoomModeClickThatMovesTenPixelsCentresAndElevenZoomsToTheBox) {
    TBlankMap chart{.MapName = "Lake", .Area = {47.1, 8.0, 47.0, 8.1}};
    chart.FitHeight();
    auto& view = App().Get<TCvnMap>();
    view.OpenMapRecord(*App().Get<TMapLibrary>().AddMapToFolder("\\New", chart.MakeRecord(SaveBlankMap(chart.Draw()))));
    Run("ZoomMode");
    // The movement counts as the sum of both axes: 6 + 4 = 10 still centres, 6 + 5 = 11 zooms. In
    // a straight line the two are about 7.2 and 7.8 pixels long.
    for (const auto& [moved, zooms] : {std::pair(QPoint(6, 4), false), {QPoint(6, 5), true}}) {
        // Each round starts from zoom 1, so that any other value afterwards comes from this drag.
        view.SetZoom(1);
        const QPoint start = view.rect().center() - QPoint(40, 30);
        DragMouse(view, {start, start + moved});
        EXPECT_EQ(view.GetZoom() != 1.0, zooms) << moved.x() + moved.y();
    }
}

TEST_F(Journey, AFreeDrawingStaysADrawingAndJoinsNoRouteOrTrack) {
    // The kinds of the test maps must be known before OpenFile can be given the path of one.
    AddTestKinds(App().Get<TMapKinds>());
    auto& view = App().Get<TCvnMap>();
    view.OpenFile(TTestMap::Path);
    const auto& tracks = App().Get<TTrackLibrary>();
    // Without an active track the count is 0, so points in a track that the drawing itself began
    // would show up as a difference.
    const auto trackPoints = [&] { return tracks.ActiveTrack() ? tracks.ActiveTrack()->Points().size() : 0; };
    const std::size_t pointsBefore = trackPoints();

    Run("DrawMode");
    DragMouse(view, {{100, 100}, {150, 120}, {200, 200}});

    EXPECT_EQ(view.Paths().All().size(), 1u);
    EXPECT_EQ(App().Get<TRouteLibrary>().DrawnRoute(), nullptr);
    EXPECT_EQ(trackPoints(), pointsBefore);
    EXPECT_EQ(App().Get<TMapModes>().Current(), MapMode::Draw);
}

TEST_F(Journey, NightDarkensTheMapAndEveryWindow) {
    REQUIRE_SAMPLES();
    Window().OpenFiles({SamplePath("bsb/SanDiego_2.KAP")});
    auto& view = App().Get<TCvnMap>();
    Run("Waypoints");
    auto& waypoints = App().Get<TCvnWPForm>();
    ASSERT_TRUE(waypoints.isVisible());
    // The mean lightness of what each shows.
    const auto lightness = [](const QImage& picture) {
        // Smooth scaling to a single pixel averages the whole picture, and the lightness of that
        // pixel, from 0 to 255, stands for all of it.
        return picture.scaled(1, 1, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).pixelColor(0, 0).lightness();
    };
    // Filled in the first round and compared with in the second, so Day must come before Night in
    // the list of commands.
    std::map<std::string, int> byDay;
    for (const char* command : {"Day", "Night"}) {
        Run(command);
        Settle();
        const std::map<std::string, int> shown{
            {"map", lightness(Screenshot(view, QString("map-") + command))},
            {"frame", lightness(Screenshot(Window(), QString("frame-") + command))},
            {"waypoints", lightness(Screenshot(waypoints, QString("waypoints-") + command))}};
        if (byDay.empty()) {
            byDay = shown;
            continue;
        }
        // Night has to be below half of the day's value: a map of lightness 201 by day gives 100
        // in whole numbers, so 99 passes and 100 fails.
        for (const auto& [what, night] : shown) EXPECT_LT(night, byDay[what] / 2) << what;
    }
    EXPECT_EQ(GetDisplayMode(), DisplayMode::Night);
}

TEST_F(Journey, AChartDroppedOnTheWindowOpens) {
    REQUIRE_SAMPLES();
    // The events keep just a pointer to this data, so it has to outlive both of them.
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(SamplePath("bsb/SanDiego_2.KAP"))});
    const QPoint middle = Window().rect().center();
    QDragEnterEvent enter(middle, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&Window(), &enter);
    // Sent directly, the drop would arrive even at a window that had refused the drag; with a real
    // drag Qt delivers it only after acceptance, so that is checked here.
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(middle, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&Window(), &drop);
    Settle();
    EXPECT_EQ(App().Get<TCvnMap>().GetMapFileName(), SamplePath("bsb/SanDiego_2.KAP"));
}

TEST_F(Journey, EveryTypedWordDoesItsJob) {
    QWidget& map = App().Get<TCvnMap>().Host();
    // Ctrl+E announces a word, and the letters that follow go to the same widget, the one that
    // hosts the map.
    const auto type = [&map](const char* word) {
        QTest::keyClick(&map, Qt::Key_E, Qt::ControlModifier);
        QTest::keyClicks(&map, word);
    };
    // The order matters: MWZ and VMI stand twice because the second time undoes the first. The
    // answer is OK unless a row names another, as the one for BTK does.
    const struct {
        const char* Word;
        const char* Says;
        QMessageBox::StandardButton Answer = QMessageBox::Ok;
    } spoken[] = {
        {"JPR", "JPR Writing Enabled"},
        {"MWZ", "Mouse Wheel Zooming Disabled"},
        {"MWZ", "Mouse Wheel Zooming Enabled"},
        {"KRW", "is not installed"},
        {"ENC", "ENC Advanced Options"},
        {"VMI", "Start VMI Advanced Configuration"},
        {"VMI", "End VMI Advanced Configuration"},
        {"BTK", "Claim .BTK File Extension?", QMessageBox::Cancel},
    };
    // The first MWZ is expected to report that wheel zooming is off, so it has to be on
    // beforehand.
    ASSERT_TRUE(GetAppProfile().MouseWheelZoom);
    for (const auto& [word, says, answer] : spoken) {
        User.Message(says, answer);
        type(word);
        EXPECT_TRUE(User.Finished()) << word;
    }
    EXPECT_TRUE(TMapLibraryPanel::JprWritingEnabled);

    // KAP opens a dialog of its own and no message, so it stands outside the table.
    User.Handle("KappCalibrationSetupDlg", [](QDialog& dialog) { dialog.reject(); });
    type("KAP");
    EXPECT_TRUE(User.Finished()) << "KAP";

    const QLabel& simulation = Child<QLabel>(Window(), "SimLabel");
    ASSERT_TRUE(simulation.text().isEmpty());
    type("SIM");
    EXPECT_EQ(simulation.text(), "SIM");
    type("SIM");
    EXPECT_TRUE(simulation.text().isEmpty());
    // While the receiver simulates, its mark is shown, and the word hides it and shows it again.
    App().Get<TGpsReceiver>().Simulate({47, 8}, 0, 5);
    Settle();
    EXPECT_EQ(simulation.text(), "SIM");
    type("SIM");
    EXPECT_TRUE(simulation.text().isEmpty());
    type("SIM");
    EXPECT_EQ(simulation.text(), "SIM");
    // Hides the mark once more just before the simulation ends, so that the next simulation can
    // show whether the hiding was carried over.
    type("SIM");
    App().Get<TGpsReceiver>().EndSimulation();
    Settle();
    EXPECT_TRUE(simulation.text().isEmpty());
    App().Get<TGpsReceiver>().Simulate({47, 8}, 0, 5);
    Settle();
    EXPECT_EQ(simulation.text(), "SIM") << "hidden for one simulation, not for the next";
    App().Get<TGpsReceiver>().EndSimulation();

    type("TOP");
    EXPECT_TRUE(Window().windowFlags() & Qt::WindowStaysOnTopHint);
    type("TOP");
    EXPECT_FALSE(Window().windowFlags() & Qt::WindowStaysOnTopHint);

    const QFont chosen("DejaVu Serif", 15);
    // The font is set inside the dialog before it is accepted, so it takes the way of a user's
    // choice to the panes of the status bar.
    User.Accept("FontDialog", [&chosen](QDialog& dialog) { static_cast<QFontDialog&>(dialog).setCurrentFont(chosen); });
    type("FON");
    EXPECT_TRUE(User.Finished());
    for (const char* pane : {"GpsLocationPane", "CursorPane", "TimeStatusPane"}) {
        EXPECT_EQ(Child<QLabel>(Window(), pane).font().family(), chosen.family()) << pane;
        EXPECT_EQ(Child<QLabel>(Window(), pane).font().pointSize(), chosen.pointSize()) << pane;
    }

    // The datum chord is there only when the support switch was on at the start: D, A and T held down together.
    Quit();
    AppSettings("Support").WriteBool("datum", true);
    Start();
    // The map of the first session went with Quit, so its host is asked for again.
    QWidget& restarted = App().Get<TCvnMap>().Host();
    // Each keyClick releases its key before the next goes down, so the three are not held
    // together, neither plainly nor after Ctrl+E.
    QTest::keyClicks(&restarted, "DAT");
    QTest::keyClick(&restarted, Qt::Key_E, Qt::ControlModifier);
    QTest::keyClicks(&restarted, "DAT");
    Settle();
    EXPECT_TRUE(User.Finished()) << "typed one by one, the letters open nothing";
    // The datum's shifts are in degrees, minutes and seconds even for a user who reads positions in degrees.
    LatLongFormat.Set(TLatLongFormat::Degrees);
    User.Handle("DatumInfoDlg", [](QDialog& dialog) {
        for (const char* shift : {"DLatLabel", "DLongLabel"}) {
            EXPECT_TRUE(Child<QLabel>(dialog, shift).text().contains(QRegularExpression("^0° 00' 00(\\.0+)?\" [NE]$")))
                << shift << ": " << Child<QLabel>(dialog, shift).text().toStdString();
        }
        dialog.reject();
    });
    // All three keys go down before one comes up, which makes the chord; they are then released so
    // that none stays down.
    for (const Qt::Key key : {Qt::Key_D, Qt::Key_A, Qt::Key_T}) QTest::keyPress(&restarted, key);
    for (const Qt::Key key : {Qt::Key_T, Qt::Key_A, Qt::Key_D}) QTest::keyRelease(&restarted, key);
    EXPECT_TRUE(User.Finished()) << "DAT held";
}

TEST_F(Journey, TheGpsTrackAndRouteWindowsSnapToTheScreenEdges) {
    for (const auto& [command, name] :
         {std::pair{"Gps", "GPSForm"}, {"Tracks", "GPSTrackForm"}, {"Routes", "CvnRouteForm"}}) {
        Run(command);
        auto& window = Child<QWidget>(Window(), name);
        ASSERT_TRUE(window.isVisible()) << name;
        // Seven pixels from the left edge is near enough to snap, while 120 from the top keeps
        // that edge out of play.
        window.move(7, 120);
        // The outer frame is measured, not the contents, and the snap gets up to two seconds, as
        // it need not happen within move().
        EXPECT_TRUE(QTest::qWaitFor([&window] { return window.frameGeometry().left() == 0; }, 2000)) << name;
        // Put away so that the next window is tried without this one on the screen.
        window.hide();
    }
}

TEST_F(Journey, ALibraryWindowsSwitchIsOnExactlyWhileItsWindowIsUpHoweverTheWindowCloses) {
    for (const auto& [command, name] :
         {std::pair{"Waypoints", "CvnWPForm"}, {"Routes", "CvnRouteForm"}, {"Tracks", "GPSTrackForm"}}) {
        const QAction& switch_ = *App().Commands.Find(command);
        Run(command);
        auto& window = Child<QWidget>(Window(), name);
        ASSERT_TRUE(window.isVisible()) << name;
        EXPECT_TRUE(switch_.isChecked()) << command;
        window.close();
        Settle();
        EXPECT_FALSE(switch_.isChecked()) << command << ": closed by its own title bar, not by the command";
        // The first run opens the window again and the second closes it, so closing by the command
        // is tried as well as closing by the title bar.
        Run(command);
        Run(command);
        EXPECT_FALSE(window.isVisible()) << name;
        EXPECT_FALSE(switch_.isChecked()) << command;
    }
    Screenshot(Window(), "library_switches_off");
}
