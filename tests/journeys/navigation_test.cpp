/*
 * Drives the program's position, navigation and anchor windows with simulated receivers, a
 * recorded log and a hand-moved clock, and checks readouts, sounds and the sentences sent to an
 * autopilot. Positions enter through a receiver connected to the app's TGpsReceiver or through a
 * pseudo-terminal chosen as the port. They reach the navigator, the trip and the anchor watch,
 * whose results are read back from the windows. A second group of tests cuts the program short
 * while it navigates or watches an anchor, and checks what the next start offers to resume. Modal
 * answers are queued on User before the step that brings the dialog up.
 */
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <csignal>

#include "app/startup.h"
#include "app/vessel/anchor_circle.h"
#include "core/geo/great_circle.h"
#include "core/ui/library_browser.h"
#include "core/units/measurement_text.h"
#include "geodesy/entry/angle_edits.h"
#include "geodesy/entry/location_edit.h"
#include "geodesy/entry/measurement_edits.h"
#include "geodesy/text/display_grid.h"
#include "geodesy/text/grid_references.h"
#include "geodesy/text/location_text.h"
#include "gps/navigation/anchor_watch.h"
#include "gps/nmea/sentence.h"
#include "gps/ui/anchor_window.h"
#include "gps/ui/distance_windows.h"
#include "gps/ui/gps_window.h"
#include "gps/ui/instruments/readout.h"
#include "gps/ui/navigation_window.h"
#include "gps/ui/side_frames.h"
#include "gps/ui/simulator_window.h"
#include "gps/ui/trip_window.h"
#include "libraries/line_defaults.h"
#include "libraries/routes/route_library.h"
#include "libraries/routes/ui/routes_window.h"
#include "libraries/waypoints/ui/waypoints_window.h"
#include "libraries/waypoints/waypoint_library.h"
#include "mapview/map_view.h"
#include "platform/files.h"
#include "platform/settings.h"
#include "platform/termination.h"
#include "platform/user_folders.h"
#include "support/app/journey.h"
#include "support/gps/nmea_receiver.h"
#include "support/sound_log.h"

using namespace std::chrono_literals;

namespace {

// The clock and the sound log are members, so they are in place before SetUp() runs and serve
// every test of the fixture, also across restarts.
class NavigationJourney : public Journey {
protected:
    // The script for the dialog is queued first, because pressing the button opens the dialog and
    // does not return until it is closed.
    void ChoosePort(QWidget& window, const QString& port) {
        User.Accept("CommSettingsDlg", [&](QDialog& dialog) {
            Child<QComboBox>(dialog, "PortComboBox").setCurrentText(port);
            Screenshot(dialog, "port");
        });
        Press(window, "ChangePortButton");
    }

    /// Turns the entry to its grid page and types the reference there; gives the position that it stands for.
    static TLatLong TypeUkReference(QWidget& window, const QString& entry, const QString& reference) {
        auto& location = Child<QWidget>(window, entry);
        auto& pages = Child<QTabWidget>(location, "PageControl");
        // The second page carries the user's grid. If another grid were set, the reference typed
        // below would be read in the wrong system.
        EXPECT_EQ(pages.tabText(1), "UK Ordnance Survey");
        pages.setCurrentIndex(1);
        auto& field = Child<QLineEdit>(location, "ReferenceEdit");
        // The entry may already hold a reference, so it is emptied before the keys are sent one by
        // one as typing.
        field.clear();
        QTest::keyClicks(&field, reference);
        // The text is converted here on its own and not read back from the entry, so callers can
        // compare the window's result with it.
        return UkGridRefToLatLong(reference, UkReferenceSource::Typed);
    }

    // Goes from the last page to the first, so the window is left showing page 0.
    static void ShootPages(QWidget& window) {
        auto& pages = Child<QTabWidget>(window, "Pages");
        for (int page = pages.count() - 1; page >= 0; --page) {
            pages.setCurrentIndex(page);
            Screenshot(window, window.objectName() + QString::number(page));
        }
    }

    TManualClock Clock;
    TSoundLog Sounds;
};

/// A passage of three marks, with a route of the same name in another folder, followed from the routes window.
class NavigationInterrupted : public NavigationJourney {
protected:
    static constexpr TLatLong Stavoren{52.88, 5.35};
    static constexpr TLatLong Fairway{52.89, 5.33};
    /// Between the first two marks, 300 m off the line between them.
    static constexpr TLatLong OffTheLeg{52.8865, 5.344};

    void SetUp() override {
        NavigationJourney::SetUp();
        // Arrival counts within 50 m of a mark. A fix at OffTheLeg, 300 m off the line, is
        // therefore no arrival.
        RouteDefaults::Proximity.Set(50);
        auto& routes = App().Get<TRouteLibrary>();
        // The namesake is added first and has a single point, so a resume that looked the route up
        // by name alone would show in the number of points.
        routes.NewRouteInFolderPath("Evening sail", R"(\Routes\Last year)").AddPoint({52.7, 5.2}, "Old pier");
        TCvnRoute& route = routes.NewRouteInFolderPath("Evening sail", R"(\Routes\Lake)");
        route.AddPoint(Stavoren, "Stavoren");
        route.AddPoint(Fairway, "Fairway");
        route.AddPoint({52.895, 5.345}, "North buoy");
        Device.ConnectTo(App().Get<TGpsReceiver>());
    }

    TNavigator& Navigator() { return App().Get<TNavigator>(); }
    // Looks the route up on each call, since a pointer from before a restart belongs to a library
    // that is gone. It gives null once the route is deleted, renamed or moved.
    TCvnRoute* Passage() { return App().Get<TRouteLibrary>().FindRouteInFolder("Evening sail", R"(\Routes\Lake)"); }

    /// Starts the passage and sails to its first mark, so that the second is steered for.
    void SailToTheSecondMark() {
        Run("Routes");
        App().Get<TCvnRouteForm>().SelectRoute(*Passage());
        Run("NavigateRoute");
        // A fix on the first mark counts as arrival there, so the target index, which starts at 0,
        // becomes 1. Both waits are needed because the fixes are handled in the event loop after
        // Report() returns.
        Device.Report(Stavoren);
        ASSERT_TRUE(WaitUntil([&] { return Navigator().Target() == 1; }));
        Device.Report(OffTheLeg);
        ASSERT_TRUE(WaitUntil([&] { return Navigator().Steering().has_value(); }));
    }

    /// The program stops as it would at a crash: what the settings file held then is what the next start finds.
    /// `meanwhile` runs before the program goes.
    void CutShortAndStart(const std::function<void()>& meanwhile = {}) {
        CutShort(meanwhile);
        Start();
        // The new run has its own receiver object, so the device must be connected to it again.
        Device.ConnectTo(App().Get<TGpsReceiver>());
    }

    // Quit() closes the program in order, which may write to the settings file. The file's bytes
    // are therefore read first and put back afterwards, so the next start sees the state of a run
    // that never closed.
    void CutShort(const std::function<void()>& meanwhile = {}) {
        const QString file = GetConfigFolder() + "Corvane/user.conf";
        const QByteArray onDisk = QFileInfo::exists(file) ? ReadWholeFile(file) : QByteArray();
        // Runs after the settings were read, so whatever it changes in them is undone below.
        // Changes kept elsewhere, such as a route deleted from the library, remain.
        if (meanwhile) meanwhile();
        Quit();
        SaveFile(file, onDisk);
        // The settings held in memory still reflect the orderly close and must be read again from
        // the restored file.
        Settings::Reload();
    }

    /// Checks the text of a message box, pictures it and presses `button`.
    static std::function<void(QDialog&)> Answer(const QString& text, QMessageBox::StandardButton button,
                                                const QString& picture) {
        // Captures by value, because the script runs later, when the parameters of Answer() no
        // longer exist.
        return [=](QDialog& dialog) {
            auto& box = static_cast<QMessageBox&>(dialog);
            EXPECT_EQ(box.text(), text);
            Screenshot(box, picture);
            if (QAbstractButton* pressed = box.button(button)) return pressed->click();
            // If the box lacks the button, it is rejected after the failure is noted; a modal box
            // left open would hold up the test.
            ADD_FAILURE() << "no such button";
            box.reject();
        };
    }

    TSimulatedNmeaReceiver Device;
};

TEST_F(NavigationJourney, TheIconChoosersOfTheBoatAndTheAnchorNameWhatTheyMark) {
    QStringList titles;
    const auto note = [&](QDialog& dialog) { titles << dialog.windowTitle(); };
    // Two rejections are queued, one for each chooser. The titles are noted in the order in which
    // the choosers open, and that order is compared at the end.
    User.Reject("SelectIconDlg", note).Reject("SelectIconDlg", note);
    // The anchor watch is offered once there is a boat to anchor.
    TSimulatedNmeaReceiver device;
    device.ConnectTo(App().Get<TGpsReceiver>());
    device.Report({51.5, -0.1});
    Run("Gps");
    Press(App().Get<TCvnGPSForm>(), "IconButton");
    Run("AnchorWatch");
    Press(App().Get<TCvnAnchorForm>(), "IconButton");
    EXPECT_TRUE(User.Finished());
    EXPECT_EQ(titles, (QStringList{"GPS Display", "Anchor Display"}));
}

TEST_F(NavigationJourney, LogOnATerminalFiresTheAnchorAlarmAndAPulledCableShowsAnOldFix) {
    REQUIRE_SAMPLES();
    const QByteArray log = ReadWholeFile(SamplePath("nmea/bundg_zeus_9.log"));
    auto& gps = App().Get<TCvnGPSForm>();
    auto& anchor = App().Get<TCvnAnchorForm>();
    const auto& status = Child<QLabel>(gps, "FixStatus");
    TPtyPeer plotter;
    Run("Gps");
    ChoosePort(gps, plotter.PortName());
    gps.ShowPositionPage();
    // The first 5000 bytes give a fix to drop the anchor at. The rest of the log is sent after
    // that, so that the boat moves away from the anchor.
    plotter.Send(log.left(5000));
    ASSERT_TRUE(WaitUntil([&] { return status.text() == "Fix, 12 satellites"; }));

    Run("AnchorWatch");
    Press(anchor, "DropButton");
    // Hidden on purpose: that the window is visible again later shows that the alarm brought it
    // up.
    anchor.hide();
    // The log is followed by a sentence that breaks off in the middle. It must not disturb the
    // position, which stays at the last whole fix of the log.
    plotter.Send(log.mid(5000) + "$GPRMC,095005,A,52");
    const QString end = FormatLocation(ReadNmeaFixes(log).back().Location);
    ASSERT_TRUE(WaitUntil([&] { return Child<TReadout>(gps, "PositionReadout").Text() == end; }));
    EXPECT_TRUE(anchor.isVisible());
    EXPECT_EQ(Sounds.Played, QStringList{"alarm"});
    Run("Odometer");
    Run("BriefGps");
    ShootPages(gps);
    Screenshot(anchor, "anchor");
    Screenshot(App().Get<TTripForm>(), "trip");

    // Pulling the cable stops the data without closing the program. The last position stays on
    // show, but it is marked as old and its readout is disabled.
    plotter.Unplug();
    ASSERT_TRUE(WaitUntil([&] { return status.text().startsWith("Old fix"); }));
    EXPECT_FALSE(Child<TReadout>(gps, "PositionReadout").isEnabled());
    Screenshot(App().Get<TBriefGPSForm>(), "brief_old");

    // The terminal is back before the restart, so that the new run can open the port it remembers
    // without being told of it again.
    plotter.Plug();
    Restart();
    EXPECT_TRUE(App().Get<TGpsReceiver>().Driver().Comm()->IsOpen());
    EXPECT_GT(App().Get<TTrip>().Distance(), 300);
}

TEST_F(NavigationJourney, SimulatedRouteSteersAPilotToItsEnd) {
    RouteDefaults::Proximity.Set(50);
    TCvnBaseRoute route;
    route.AddPoint({52.88, 5.35}, "Stavoren");
    route.AddPoint({52.885, 5.34}, "Fairway");
    route.AddPoint({52.895, 5.345}, "North buoy");
    auto& navigation = App().Get<TCvnNavForm>();
    auto& simulator = App().Get<TCvnSimForm>();
    // Both windows get the same route from this function in place of a chooser, so no dialog comes
    // up and the route need not be in the library.
    navigation.ChooseRoute = simulator.ChooseRoute = [&](QWidget*) { return TChosenRoute{"Evening sail", &route}; };
    TPtyPeer pilot;
    // The dashboards are shown from the first start.
    for (const char* id : {"Navigation", "Simulator"}) Run(id);
    ChoosePort(navigation, pilot.PortName());
    Press(navigation, "RouteButton");
    Press(simulator, "RouteButton");
    Child<TCvnSpeedEdit>(simulator, "SimulatorSpeed").SetSpeed(72);
    Press(simulator, "StartButton");

    // At 72 km/h, or 20 m/s, 42 s give 840 m. The first leg is about 873 m long, so the boat is
    // some 33 m from Fairway, inside the 50 m circle, and the next mark is already the target.
    Clock.Advance(42s);
    EXPECT_EQ(Child<TReadout>(Child<TNavInfoFrame>(Window(), "NavInfoFrame"), "WaypointReadout").Text(), "North buoy");
    EXPECT_EQ(Child<QLabel>(navigation, "ArrivalNotice").text(), "Arrived at Fairway.");
    Child<TCompassInfoFrame>(Window(), "CompassFrame").DrawCompass(6.6, 20);
    Child<TCompassInfoFrame>(Window(), "CompassFrame").SetScale(25000);
    ShootPages(navigation);
    Screenshot(simulator, "simulator");
    Screenshot(Window(), "dashboards");

    // With 112 s in all the run comes to 2,240 m, more than the route's length of about 2,036 m,
    // so the end has been reached.
    Clock.Advance(70s);
    EXPECT_EQ(Sounds.Played, (QStringList{"notice", "notice", "warning"}));
    // Waits for an RMB sentence of the last leg with the arrival status A just before the
    // checksum. The names of the marks are cut to six characters in the sentences. The pilot's end
    // is a terminal, so the bytes come in with a delay.
    ASSERT_TRUE(
        WaitUntil([&] { return QString(pilot.Received()).contains(QRegularExpression("RMB.*Fairwa,Northb.*,A\\*")); }));

    // The last leg as the pilot hears it: sound sentences, the buoy's place, the leg's bearing and the arrival.
    std::optional<TNmeaFields> apb, rmb;
    QByteArrayList lines = pilot.Received().split('\n');
    lines.removeLast();  // What follows the last line end is not whole yet.
    // Taken by reference, so the trimmed text stays in `lines` and the views built from it below
    // remain good after the loop.
    for (QByteArray& line : lines) {
        line = line.trimmed();
        if (line.isEmpty()) continue;
        ASSERT_TRUE(IsNmeaChecksumValid(line.toStdString())) << line.toStdString();
        // Skips the dollar sign and the two letters of the talker, so "$GPAPB," gives "APB,". Each
        // match replaces the one before, which leaves the last sentence of each kind.
        if (line.mid(3, 4) == "APB,") apb.emplace(std::string_view(line.constData(), line.size()));
        if (line.mid(3, 4) == "RMB,") rmb.emplace(std::string_view(line.constData(), line.size()));
    }
    ASSERT_TRUE(apb && rmb);
    EXPECT_EQ((*rmb)[5], "Northb");
    const auto buoy = rmb->Position(6);
    ASSERT_TRUE(buoy);
    // The sentence gives the position in minutes with a limited number of decimals, hence a
    // tolerance of 2 m and not an exact comparison.
    EXPECT_LT(SolveGeodesic(*buoy, {52.895, 5.345}).Distance, 2);
    EXPECT_EQ(rmb->Letter(13), 'A');
    EXPECT_EQ((*apb)[10], "Northb");
    EXPECT_EQ(apb->Letter(6), 'A');
    const double legBearing = SolveGeodesic({52.885, 5.34}, {52.895, 5.345}).ForwardAzimuth;
    // A missing or out-of-range number becomes -1, which is far from the leg's bearing of about 17
    // degrees and fails the check.
    EXPECT_NEAR(apb->Number(8, 0, 360).value_or(-1), legBearing, 1);
    EXPECT_EQ(apb->Letter(9), 'T');
}

// A passage south of Lanai on a followed library route, with the route defaults' 20 m arrival circle.
TEST_F(NavigationJourney, AMarkPassedFarOffIsNeverArrivedAtAndOnlyAMarkBetweenLegsIsPassedAbeam) {
    const TLatLong manele{20.7405, -156.885}, outer{20.73, -156.88};
    auto& waypoints = App().Get<TWaypointLibrary>();
    TCvnRoute& route = App().Get<TRouteLibrary>().NewRouteInSelectedFolder("LANAI SOUTH");
    route.AddWaypoint(waypoints.AddWaypoint(nullptr, "MANELE", manele));
    route.AddWaypoint(waypoints.AddWaypoint(nullptr, "OUTER", outer));
    route.AddWaypoint(waypoints.AddWaypoint(nullptr, "KAHOLO", {20.60, -156.95}));
    TSimulatedNmeaReceiver device;
    device.ConnectTo(App().Get<TGpsReceiver>());
    // A fix every ten metres at 36 km/h.
    const auto sail = [&](TLatLong from, double course, double metres) {
        // Each step is one second and 10 m, which matches the reported 36 km/h. A distance of 1250
        // m gives 125 fixes; one that is no multiple of 10 is rounded up, so 95 m gives ten fixes
        // and 100 m. `from` is a copy that ends as the boat's last position.
        for (double run = 0; run < metres; run += 10) {
            from = GreatCircleDestination(from, 10, course);
            Clock.Advance(1s);
            device.Report(from, 36, course);
        }
        Settle();
        return from;
    };
    // Takes the bearing once, at the start, and holds it for the whole distance. `beyond` carries
    // the boat on past the goal on the same course.
    const auto headFor = [&](const TLatLong& from, const TLatLong& to, double beyond = 0) {
        const TGcResult leg = SolveGeodesic(from, to);
        return sail(from, leg.ForwardAzimuth, leg.Distance + beyond);
    };
    auto& navigation = App().Get<TCvnNavForm>();
    const auto& notice = Child<QLabel>(navigation, "ArrivalNotice");
    const auto& waypoint = Child<TReadout>(Child<TNavInfoFrame>(Window(), "NavInfoFrame"), "WaypointReadout");

    // Navigation starts 0.4 km east of the first mark, before its leg; the boat passes it 0.37 km off and sails on
    // away from it, never abeam of it on the next leg.
    const TLatLong start = GreatCircleDestination(GreatCircleDestination(manele, 370, 0), 400, 90);
    // The boat's position is known before navigation starts, so the navigator can judge from the
    // first moment that no mark is reached.
    device.Report(start, 36, 270);
    Run("Routes");
    App().Get<TCvnRouteForm>().SelectRoute(route);
    Run("NavigateRoute");
    // Starts 400 m east of the mark and ends about 850 m west of it, with the closest point at 370
    // m. That is far outside the 20 m circle, so there must be no notice, no sound and no change
    // of target.
    TLatLong boat = sail(start, 270, 1250);
    Screenshot(navigation, "first_mark_passed_far_off");
    EXPECT_TRUE(notice.isHidden()) << notice.text().toStdString();
    EXPECT_EQ(waypoint.Text(), "MANELE") << "the boat is still steered to it";
    EXPECT_THAT(Sounds.Played, testing::IsEmpty());

    // Now the course leads straight over the mark and 100 m on, so at least one of the fixes, 10 m
    // apart, falls inside the 20 m circle.
    boat = headFor(boat, manele, 100);
    EXPECT_EQ(notice.text(), "Arrived at MANELE.");
    EXPECT_EQ(waypoint.Text(), "OUTER");

    // Along the next leg, 0.5 km off it, past its mark.
    const double legBearing = SolveGeodesic(manele, outer).ForwardAzimuth;
    // Brings the boat to a point 500 m to the left of OUTER and 400 m short of it, as seen along
    // the leg.
    boat = headFor(boat,
                   GreatCircleDestination(GreatCircleDestination(outer, 500, legBearing - 90), 400, legBearing + 180));
    // Runs 700 m parallel to the leg, so the boat comes abeam of OUTER after 400 m and ends 300 m
    // past it. The 500 m offset rules out an arrival, and the notice must say passed and give the
    // distance.
    sail(boat, legBearing, 700);
    Screenshot(navigation, "mark_passed_abeam");
    EXPECT_EQ(waypoint.Text(), "KAHOLO");
    EXPECT_THAT(notice.text().toStdString(), testing::MatchesRegex("Passed OUTER, 0\\.50[0-2] km off\\."));
    // One notice for the arrival at MANELE and one for passing OUTER; the first run past MANELE
    // added none.
    EXPECT_EQ(Sounds.Played, (QStringList{"notice", "notice"}));
}

TEST_F(NavigationJourney, ARouteStartedMidPassageSteersForTheNextMarkAhead) {
    auto& waypoints = App().Get<TWaypointLibrary>();
    TCvnRoute& route = App().Get<TRouteLibrary>().NewRouteInSelectedFolder("Manele-Lahaina A");
    // Every mark is a library waypoint, and the order of the table is the order of the route.
    for (const auto& [name, location] : {std::pair{"ManeleEnt", TLatLong{20.7405, -156.885}},
                                         {"BuoyR2", {20.73, -156.88}},
                                         {"Kaholo", {20.70, -156.80}},
                                         {"AuauMid", {20.80, -156.72}},
                                         {"LahainaApp", {20.86, -156.69}}}) {
        route.AddWaypoint(waypoints.AddWaypoint(nullptr, name, location));
    }
    TSimulatedNmeaReceiver device;
    device.ConnectTo(App().Get<TGpsReceiver>());

    // Past AuauMid, 0.3 km east of the leg on to LahainaApp.
    const double legBearing = SolveGeodesic({20.80, -156.72}, {20.86, -156.69}).ForwardAzimuth;
    // Places the boat 3,000 m along a leg of about 7.3 km and 300 m to its right. The fix is given
    // before navigation starts, since the starting leg is chosen from the boat's position.
    device.Report(
        GreatCircleDestination(GreatCircleDestination({20.80, -156.72}, 3000, legBearing), 300, legBearing + 90), 36,
        legBearing);
    Settle();
    Run("Routes");
    App().Get<TCvnRouteForm>().SelectRoute(route);
    Run("NavigateRoute");
    Settle();
    auto& navigation = App().Get<TCvnNavForm>();
    Screenshot(navigation, "started_mid_passage");
    EXPECT_EQ(Child<TReadout>(navigation, "WaypointReadout").Text(), "LahainaApp");
    const auto& steering = App().Get<TNavigator>().Steering();
    ASSERT_TRUE(steering);
    EXPECT_EQ(steering->Origin.Name, "AuauMid") << "the leg is steered from the route, not from the boat";
    // The boat lies to the right of the leg, and the cross track is positive there. A leg drawn
    // from the boat's own position would give a value near 0.
    EXPECT_NEAR(steering->CrossTrack, 300, 1);
    EXPECT_FALSE(Child<TReadout>(navigation, "XteReadout").Text().isEmpty());
    ASSERT_TRUE(navigation.isVisible());
    auto& pages = Child<QTabWidget>(navigation, "Pages");
    // The list of the route's points is on the second page; the mark steered for must be its
    // current row.
    pages.setCurrentIndex(1);
    const QTreeWidgetItem* current = Child<QTreeWidget>(navigation, "PointList").currentItem();
    ASSERT_TRUE(current);
    EXPECT_EQ(current->text(0), "LahainaApp");
    Screenshot(navigation, "started_mid_passage_route");
}

TEST_F(NavigationJourney, MeasuresFromTheVessel) {
    TSimulatedNmeaReceiver device;
    device.ConnectTo(App().Get<TGpsReceiver>());
    device.Report({0, 10});
    // One degree along the equator in metres on the WGS 84 ellipsoid. The vessel at 10° E and the
    // goal at 11° E, both on the equator, are this far apart.
    constexpr double Degree = 111319.491;

    Run("Distance");
    auto& distance = App().Get<TDistanceForm>();
    Child<TLocationEdit>(distance, "ToEdit").SetPosition({0, 11});
    Press(distance, "FromGpsButton");
    EXPECT_EQ(Child<TReadout>(distance, "DistanceReadout").Text(), FormatDistanceFine(Degree));
    Screenshot(distance, "distance");

    Run("Destination");
    auto& destination = App().Get<TDestinationForm>();
    Press(destination, "FromGpsButton");
    // The length of the first degree of latitude south of the equator, which is shorter than a
    // degree along it because of the flattening. Bearing 180 from 0°, 10° E must therefore end at
    // 1° S.
    Child<TCvnDistEdit>(destination, "Distance").SetDistance(110574.389);
    Child<QDoubleSpinBox>(destination, "BearingEdit").setValue(180);
    EXPECT_EQ(Child<TReadout>(destination, "DestinationReadout").Text(), FormatLocation({-1, 10}));
    Screenshot(destination, "destination");

    Run("CursorWindow");
    auto& popUp = App().Get<TCvnLocForm>();
    // The window follows the cursor with a delay: it is still hidden right after the call, and its
    // text is read once the clock has moved 300 ms.
    popUp.SetCursorLocation({0, 11}, {200, 200});
    EXPECT_FALSE(popUp.isVisible());
    Clock.Advance(300ms);
    EXPECT_TRUE(Child<QLabel>(popUp, "LocationLabel").text().contains("GPS->Cursor: " + FormatDistance(Degree)));
    Screenshot(popUp, "cursor");
    // Its text has the colour of the cursor pane, which is maroon where the pointer is beside the map.
    const auto colourAt = [&](bool onMap) {
        // The signal is sent by hand, so that the same point can be reported both on and beside
        // the map without moving a real pointer.
        emit App().Get<TCvnMap>().OnMouseMove({.Point = {200, 200}, .Position = {0, 11}, .OnMap = onMap});
        const QColor pane = Child<QLabel>(Window(), "CursorPane").palette().color(QPalette::WindowText);
        const QColor shown = Child<QLabel>(popUp, "LocationLabel").palette().color(QPalette::WindowText);
        EXPECT_EQ(shown, pane) << onMap;
        return shown;
    };
    EXPECT_EQ(colourAt(false), QColor(128, 0, 0));
    EXPECT_EQ(colourAt(true), Window().palette().color(QPalette::Active, QPalette::WindowText));
}

TEST_F(NavigationJourney, TheDistanceDestinationAndAnchorWindowsTakePositionsInTheUsersGrid) {
    TSimulatedNmeaReceiver device;
    device.ConnectTo(App().Get<TGpsReceiver>());
    device.Report({51.5, -0.1});
    LocationGrid.Set(DisplayGrid::Uk);
    // Setting the value alone does not tell the windows; the signal makes them take up the new
    // grid.
    emit App().SettingsChanged();

    Run("Distance");
    auto& distance = App().Get<TDistanceForm>();
    Press(distance, "FromGpsButton");
    const TLatLong cambridge = TypeUkReference(distance, "ToEdit", "TL 45000 58000");
    // Guards the helper itself: the typed reference has to stand for a place within 1 km of the
    // given position, or the distances compared below would agree on a wrong point.
    EXPECT_LT(SolveGeodesic(cambridge, {52.2053, 0.1218}).Distance, 1000);
    EXPECT_EQ(Child<TReadout>(distance, "DistanceReadout").Text(),
              FormatDistanceFine(SolveGeodesic({51.5, -0.1}, cambridge).Distance));
    Screenshot(distance, "distance-uk-grid");

    Run("Destination");
    auto& destination = App().Get<TDestinationForm>();
    // The goal is worked out from the converted reference and not from a fixed position, so the
    // rounding of the grid is the same on both sides of the comparison.
    const TLatLong from = TypeUkReference(destination, "FromEdit", "TQ 30000 80000");
    Child<TCvnDistEdit>(destination, "Distance").SetDistance(10000);
    Child<QDoubleSpinBox>(destination, "BearingEdit").setValue(90);
    EXPECT_EQ(Child<TReadout>(destination, "DestinationReadout").Text(),
              FormatLocation(GreatCircleDestination(from, 10000, 90)));

    // The anchor goes down at the vessel, shows in the grid and is moved to a typed reference.
    Run("AnchorWatch");
    auto& anchor = App().Get<TCvnAnchorForm>();
    Press(anchor, "DropButton");
    Child<QTabWidget>(Child<QWidget>(anchor, "AnchorPosition"), "PageControl").setCurrentIndex(1);
    EXPECT_EQ(Child<QLineEdit>(anchor, "ReferenceEdit").text(), FormatUkGrid({51.5, -0.1}));
    const TLatLong moved = TypeUkReference(anchor, "AnchorPosition", "TQ 30100 80100");
    Press(anchor, "MoveButton");
    // Allows one centimetre, so the anchor has to lie at the typed reference and not merely near
    // it; the move itself is more than 100 m.
    EXPECT_LT(SolveGeodesic(App().Get<TAnchorWatch>().Anchor(), moved).Distance, 0.01);
    Screenshot(anchor, "anchor-uk-grid");
}

TEST_F(NavigationJourney, AWaypointDraggedFromTheListOntoTheDistanceWindowIsMeasuredTo) {
    TSimulatedNmeaReceiver device;
    device.ConnectTo(App().Get<TGpsReceiver>());
    device.Report({51.5, -0.1});
    TWaypointLibrary& waypoints = App().Get<TWaypointLibrary>();
    TCvnWP& buoy = waypoints.AddWaypoint(&waypoints.MainFolder(), "Buoy", {51.45, 1.2});
    Run("Waypoints");
    Run("Distance");
    auto& distance = App().Get<TDistanceForm>();
    Press(distance, "FromGpsButton");

    // Packed as the list packs what the user drags from it.
    TLibraryDrag dragged(waypoints, {&buoy});
    // The browser of the waypoint window fills the drag data, so the test fails if the list and
    // the distance window stop agreeing on the format.
    App().Get<TCvnWPForm>().Browser().PrepareDrag(dragged, dragged.Items());
    auto& to = Child<QWidget>(distance, "ToEdit");
    // The drag and drop events are sent straight to the entry, with no pointer involved. The enter
    // event comes first and must be accepted, as a real drop happens only on a widget that took
    // the drag.
    QDragEnterEvent enter(to.rect().center(), Qt::CopyAction, &dragged, Qt::LeftButton, {});
    QApplication::sendEvent(&to, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(to.rect().center(), Qt::CopyAction, &dragged, Qt::LeftButton, {});
    QApplication::sendEvent(&to, &drop);
    EXPECT_EQ(Child<TLocationEdit>(distance, "ToEdit").GetPosition(), buoy.Location());
    EXPECT_EQ(Child<TReadout>(distance, "DistanceReadout").Text(),
              FormatDistanceFine(SolveGeodesic({51.5, -0.1}, buoy.Location()).Distance));
}

// The GLL sentence has the status V, so its position at 10° N, 10° E must not be printed. The
// inner array is wrapped in a QJsonValue so that it becomes one element of the outer array and is
// not taken as a copy of it.
TEST(NmeaProbe, PrintsEachValidFixOnce) {
    const QByteArray log = SentencesOf({.Valid = true, .Location = {52.5, -5.25}, .Time = 45000.5}) +
                           Sentence("$GPGLL,1000.0,N,01000.0,E,120001,V");
    EXPECT_EQ(Probe({"nmea", WriteHomeFile("log.nmea", log)}), QJsonArray{QJsonValue(QJsonArray{52.5, -5.25})});
}

}  // namespace

TEST_F(NavigationInterrupted, IsOfferedOnceAtTheNextStartAndResumesOnTheLegItWasOn) {
    SailToTheSecondMark();
    User.Message("Navigation to Fairway on Evening sail was interrupted. Resume it?", QMessageBox::Yes);
    // The question comes up during the start, so its answer had to be queued before this call.
    CutShortAndStart();
    ASSERT_TRUE(User.Finished());
    ASSERT_TRUE(Navigator().IsActive());
    EXPECT_EQ(Navigator().Target(), 1);
    EXPECT_EQ(Navigator().Points().size(), 3) << "the route of that folder, not its namesake";
    // The resumed route knows its target at once, but there is nothing to steer by until the new
    // run has its first fix.
    Device.Report(OffTheLeg);
    ASSERT_TRUE(WaitUntil([&] { return Navigator().Steering().has_value(); }));
    EXPECT_EQ(Navigator().Steering()->Origin.Name, "Stavoren") << "the leg runs from the mark before, not the boat";
    // The fix is about 300 m off the leg between the marks. Had the leg been drawn from the boat,
    // the cross track would be near 0.
    EXPECT_GT(std::abs(Navigator().Steering()->CrossTrack), 200);
    EXPECT_TRUE(App().Get<TCvnNavForm>().isVisible());
    Screenshot(App().Get<TCvnNavForm>(), "navigation_resumed");

    // No forgets it: the next run cut short asks nothing.
    User.Message("Navigation to Fairway on Evening sail was interrupted. Resume it?", QMessageBox::No);
    CutShortAndStart();
    ASSERT_TRUE(User.Finished());
    EXPECT_FALSE(Navigator().IsActive());
    // No answer is queued for this start: after No there is nothing left to offer.
    CutShortAndStart();
    EXPECT_FALSE(Navigator().IsActive());
}

TEST_F(NavigationInterrupted, IsNotOfferedAfterAnOrderlyCloseNorWhenItsRouteIsGone) {
    SailToTheSecondMark();
    User.Message("Navigation to Fairway on Evening sail was interrupted. Resume it?", QMessageBox::Yes);
    CutShortAndStart();
    ASSERT_TRUE(User.Finished());
    // The resumed navigation is closed in order.
    Restart();
    EXPECT_FALSE(Navigator().IsActive());

    // Restart() does not connect the device, unlike CutShortAndStart(), so it is done here for the
    // second passage.
    Device.ConnectTo(App().Get<TGpsReceiver>());
    SailToTheSecondMark();
    User.Message("Navigation to Fairway on Evening sail was interrupted; its route is no longer in the library.",
                 QMessageBox::Ok);
    // The route is deleted after the settings were read, so they still name it while the library
    // no longer has it. That is the state in which the message is due.
    CutShortAndStart([&] { App().Get<TRouteLibrary>().DeleteRoute(Passage()); });
    EXPECT_TRUE(User.Finished()) << "told once";
    EXPECT_FALSE(Passage());
    EXPECT_FALSE(Navigator().IsActive());
    CutShortAndStart();
}

// An ending signal while the resume is asked ends the program with the question: nothing is resumed, the program
// closes, and the next start asks again.
TEST_F(NavigationInterrupted, AnEndingSignalWhileTheResumeIsAskedEndsTheProgram) {
    SailToTheSecondMark();
    // Uses CutShort() without the start that normally follows, because the test builds the main
    // window itself to have a real event loop around the question.
    CutShort();
    PrepareProgram({GetExecutableFolder() + "Corvane45"});
    {
        // The window lives only in this block, so it is destroyed before Start() brings up the
        // next run below.
        TCorvane45Main window;
        const TTerminationWatcher termination([&] { window.EndOnRequest(); });
        bool closedBySignal = false;
        User.Handle("MessageBox", [&](QDialog& box) {
            EXPECT_EQ(static_cast<QMessageBox&>(box).text(),
                      "Navigation to Fairway on Evening sail was interrupted. Resume it?");
            // Raised while the message box is open. The script then waits for the main window to
            // close and presses no button, so the question stays unanswered.
            std::raise(SIGTERM);
            closedBySignal = WaitUntil([&] { return !window.isVisible(); });
        });
        window.Start();
        // The question comes in the program's own loop, which the end of the program ends.
        QTimer::singleShot(60s, qApp, [] { QCoreApplication::exit(1); });
        EXPECT_EQ(QCoreApplication::exec(), 0);
        EXPECT_TRUE(User.Finished());
        EXPECT_TRUE(closedBySignal);
        EXPECT_FALSE(window.isVisible());
        EXPECT_FALSE(window.App().Get<TNavigator>().IsActive());
    }
    Settle();
    // The next run must see what this one left in the settings file, so the values in memory are
    // read again.
    Settings::Reload();
    User.Message("Navigation to Fairway on Evening sail was interrupted. Resume it?", QMessageBox::Yes);
    Start();
    EXPECT_TRUE(User.Finished()) << "nobody answered, so the question comes again";
    EXPECT_TRUE(Navigator().IsActive());
}

TEST_F(NavigationInterrupted, IsOfferedForItsRouteRenamedOrMovedWhileItWasFollowed) {
    // Each case has a change made while the route is followed, and the name and folder under which
    // the route is to be found afterwards. The message must use the new name.
    const struct {
        const char* What;
        std::function<void(TRouteLibrary&, TCvnRoute&)> Change;
        const char* Name;
        const char* Folder;
    } changes[] = {
        {"renamed", [](TRouteLibrary& routes, TCvnRoute& route) { routes.RenameRoute(route, "Night sail"); },
         "Night sail", R"(\Routes\Lake)"},
        {"moved",
         [](TRouteLibrary& routes, TCvnRoute& route) {
             routes.MoveRoute(route, routes.FolderOfPath(R"(\Routes\Lake\Kept)"));
         },
         "Evening sail", R"(\Routes\Lake\Kept)"},
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.What);
        SailToTheSecondMark();
        auto& routes = App().Get<TRouteLibrary>();
        // The change is made in the running program before it is cut short, so the record of the
        // navigation has to follow it at once and not at the close.
        change.Change(routes, *Passage());
        User.Message(QString("Navigation to Fairway on %1 was interrupted. Resume it?").arg(change.Name),
                     QMessageBox::Yes);
        CutShortAndStart();
        ASSERT_TRUE(User.Finished()) << "the resume is offered";
        ASSERT_TRUE(Navigator().IsActive());
        EXPECT_EQ(Navigator().Target(), 1);
        EXPECT_EQ(Navigator().Points().size(), 3);
        // Back as it was, for the next change, in a run closed in order.
        TCvnRoute* route = App().Get<TRouteLibrary>().FindRouteInFolder(change.Name, change.Folder);
        ASSERT_TRUE(route);
        App().Get<TRouteLibrary>().RenameRoute(*route, "Evening sail");
        // Puts the route back under its first name and folder, because SailToTheSecondMark() looks
        // for it there in the next round.
        App().Get<TRouteLibrary>().MoveRoute(*route, *App().Get<TRouteLibrary>().FindFolder(R"(\Routes\Lake)"));
        // An orderly close forgets the navigation, so the next round starts without a question
        // from this one.
        Restart();
        Device.ConnectTo(App().Get<TGpsReceiver>());
        ASSERT_TRUE(Passage());
    }
}

TEST_F(NavigationInterrupted, IsOfferedAfterAWaypointOfItsRouteWasRenamedWhileItWasFollowed) {
    auto& waypoints = App().Get<TWaypointLibrary>();
    // Ties the points of the route to waypoints in the library, so that a waypoint renamed there
    // also changes the name in the route.
    Passage()->LinkPointsToLibrary(waypoints);
    Run("Routes");
    App().Get<TCvnRouteForm>().SelectRoute(*Passage());
    Run("NavigateRoute");
    // A fix away from the marks starts the steering without an arrival, so the first mark is still
    // the target when it is renamed.
    Device.Report(OffTheLeg);
    ASSERT_TRUE(WaitUntil([&] { return Navigator().Steering().has_value(); }));
    waypoints.RenameItem(Passage()->Points().front().Waypoint(), "Stavoren harbour");
    // Reaching the first mark changes the plan after the rename.
    Device.Report(Stavoren);
    ASSERT_TRUE(WaitUntil([&] { return Navigator().Target() == 1; }));
    // Read from the route after it was linked, so the expected question uses the name that
    // navigation itself would show for the second mark.
    const QString next = NavPointsOf(*Passage())[1].Name;
    User.Handle("MessageBox", Answer(QString("Navigation to %1 on Evening sail was interrupted. Resume it?").arg(next),
                                     QMessageBox::Yes, "navigation_resume_offered"));
    CutShortAndStart();
    ASSERT_TRUE(User.Finished()) << "the resume is offered";
    ASSERT_TRUE(Navigator().IsActive());
    EXPECT_EQ(Navigator().Target(), 1);
    EXPECT_EQ(Navigator().Points().front().Name, "Stavoren harbour");
}

TEST_F(NavigationInterrupted, AnAnchorWatchOnWhenTheRunStopsWatchesAgainAtItsAnchorAndSaysSo) {
    const auto drop = [&] {
        Device.Report(Stavoren);
        // The anchor goes down at the vessel's position, so a valid fix has to be there before the
        // button is pressed.
        ASSERT_TRUE(WaitUntil([&] { return App().Get<TGpsReceiver>().IsFixValid(); }));
        Run("AnchorWatch");
        Press(App().Get<TCvnAnchorForm>(), "DropButton");
        ASSERT_NE(App().Get<TAnchorWatch>().GetWatchState(), WatchState::Off);
    };
    drop();
    User.Handle("MessageBox",
                Answer(QString("The anchor watch was on when the program stopped. It watches again at the anchor %1.")
                           .arg(FormatLocation(Stavoren)),
                       QMessageBox::Ok, "anchor_watch_resumed_message"));
    CutShortAndStart();
    ASSERT_TRUE(User.Finished()) << "told once";
    const auto& watch = App().Get<TAnchorWatch>();
    EXPECT_NE(watch.GetWatchState(), WatchState::Off);
    // Compared exactly: the anchor must come back from the settings without loss, and not from a
    // new fix, as none has been reported in this run yet.
    EXPECT_EQ(watch.Anchor(), Stavoren);
    const auto& circle = App().Get<TAnchorCircle>().Circle();
    ASSERT_GT(circle.Count(), 3) << "the circle is drawn again";
    // A point of the circle must lie at the alarm distance from the anchor, with half a metre
    // allowed for the drawing.
    EXPECT_NEAR(SolveGeodesic(Stavoren, circle.Points().front().Location).Distance, AnchorAlarmDistance.Get(), 0.5);
    Device.Report(Stavoren);
    // The corners lie 150 m to the north-west and south-east of the anchor, which frames a square
    // of about 212 m a side for the picture.
    App().Get<TCvnMap>().ZoomToArea(GreatCircleDestination(Stavoren, 150, 315),
                                    GreatCircleDestination(Stavoren, 150, 135));
    Screenshot(App().Window, "anchor_watch_resumed");

    // Switched off by the user, or closed in order, it is not taken up.
    Press(App().Get<TCvnAnchorForm>(), "OffButton");
    CutShortAndStart();
    EXPECT_EQ(App().Get<TAnchorWatch>().GetWatchState(), WatchState::Off);
    // The watch is switched on again for the second way of ending it, an orderly close, which must
    // also leave it off at the next start.
    drop();
    Restart();
    EXPECT_EQ(App().Get<TAnchorWatch>().GetWatchState(), WatchState::Off);
}

TEST_F(NavigationInterrupted, ToASingleWaypointIsOfferedByItsName) {
    TCvnWP& mark = App().Get<TWaypointLibrary>().AddWaypoint(nullptr, "Fairway", Fairway);
    // Steers to a single place without any route, so the question names the mark alone and the
    // resumed plan has one point.
    Navigator().GoTo({mark.Name(), mark.Location()});
    User.Message("Navigation to Fairway was interrupted. Resume it?", QMessageBox::Yes);
    CutShortAndStart();
    ASSERT_TRUE(User.Finished());
    ASSERT_EQ(Navigator().Points().size(), 1);
    EXPECT_EQ(Navigator().Points().front().Location, Fairway);
}
