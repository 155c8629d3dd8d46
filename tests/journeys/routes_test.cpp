/*
 * Drives the running application the way a user does, through map clicks, menu commands and form
 * buttons, and checks that routes and tracks stay right in the library, on the map, in the
 * navigation window and on disk. Services come from App().Get, and a command named to Run opens a
 * window or switches the map's mode. The answer to a modal dialog is queued with User before the
 * step that opens it, because that step does not return until the dialog is closed. Restart and
 * Quit end the objects of the running application, so afterwards the tests use copied values and
 * look up routes and tracks again by name.
 */
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QTest>
#include <QToolBar>
#include <QTreeView>

#include "core/commands.h"
#include "core/profile/program_folders.h"
#include "core/translate.h"
#include "core/ui/library_browser.h"
#include "gps/ui/navigation_window.h"
#include "gps/ui/simulator_window.h"
#include "libraries/line_defaults.h"
#include "libraries/routes/ui/routes_window.h"
#include "libraries/tracks/track_library.h"
#include "libraries/tracks/ui/tracks_window.h"
#include "libraries/waypoints/waypoint_library.h"
#include "mapview/map_modes.h"
#include "platform/files.h"
#include "support/app/journey.h"
#include "support/mapview/map_view_test.h"

using RoutesJourney = Journey;

// The point order, traced: four clicks give A(100,100), B(200,100), C(200,200) and D(60,260). D is
// deleted and C dragged to (260,240), which leaves A, B, C. The dropped pier makes it A, B, C,
// pier; moving it up gives A, B, pier, C; inverting gives C, pier, B, A. That is the order of the
// expected array, with the pier at its new place.
TEST_F(RoutesJourney, ARouteIsDrawnReorderedReversedAndFollowsItsWaypoint) {
    AddTestKinds(App().Get<TMapKinds>());
    auto& view = App().Get<TCvnMap>();
    auto& library = App().Get<TRouteLibrary>();
    auto& waypoints = App().Get<TWaypointLibrary>();
    view.OpenFile(TTestMap::Path);
    Run("RouteMode");
    for (const QPoint at : {QPoint(100, 100), QPoint(200, 100), QPoint(200, 200), QPoint(60, 260)}) {
        // A path of two equal positions presses and releases in one place, so it is a click that
        // sets a point, not a drag.
        DragMouse(view, {at, at});
    }
    ASSERT_NE(library.DrawnRoute(), nullptr);
    TCvnRoute& route = *library.DrawnRoute();
    ASSERT_EQ(route.Count(), 4);
    // A track cannot be started while a route is half drawn.
    EXPECT_FALSE(App().Get<TMapModes>().CanChoose(MapMode::TrackDraw));

    auto& form = Child<QWidget>(Window(), "FinishRouteForm");
    Press(form, "EditRadioButton");
    DragMouse(view, {{62, 258}, {62, 258}});
    QMenu menu;
    // The menu is filled for the spot just clicked, two pixels off the fourth point in each
    // direction, so its delete entry applies to that point. In edit mode a click adds nothing: the
    // final count of 4 holds only if the clicks here left three points before the pier was
    // dropped.
    App().Get<TMapModes>().FillMenu(menu, {62, 258}, nullptr);
    Press(menu, "DeleteRoutePoint");
    DragMouse(view, {{190, 190}, {190, 190}});
    DragMouse(view, {{200, 200}, {230, 220}, {260, 240}});
    library.NewRouteInSelectedFolder("Taken");
    // Differs from the existing "Taken" in case only, and still counts as the same name. Answering
    // No to the default name keeps the form open, so another name can be entered and Done pressed
    // a second time.
    Child<QLineEdit>(form, "RouteNameEdit").setText("taken");
    User.Message("Use default route name?", QMessageBox::No);
    Press(form, "DoneButton");
    Child<QLineEdit>(form, "RouteNameEdit").setText("Passage");
    Screenshot(form, "finish_route");
    Press(form, "DoneButton");
    Settle();

    Run("Routes");
    auto& window = App().Get<TCvnRouteForm>();
    Press(window, "DetailsButton");
    TRouteExplorer& explorer = *window.ExplorerOf(&route);
    TCvnWP& pier = waypoints.AddWaypoint(nullptr, "Pier", view.ScreenToLatLon({320, 120}));
    // Row -1 puts the pier behind the last point: only from there does one step up followed by the
    // inversion bring it to index 1.
    explorer.Grid().Drop(TLibraryDrag(waypoints, {&pier}), -1);
    Press(explorer, "MoveUpButton");
    Press(explorer, "InvertButton");
    const TLatLong moved = view.ScreenToLatLon({340, 160});
    // The waypoint is moved, not the route. The route's second point and the line on the map have
    // to follow through the link.
    pier.SetLocation(moved);
    const QPoint expected[] = {{260, 240}, {340, 160}, {200, 100}, {100, 100}};
    const TMapTrack& line = *view.TrackOverlays().All().at(1);
    // Stops the test before the loop if the line is longer than the expected array, which would be
    // read past its end.
    ASSERT_EQ(line.Count(), 4);
    for (int index = 0; index < line.Count(); ++index) {
        // Compared on the screen with a tolerance of less than two pixels, since positions pass
        // through geographic coordinates and back.
        EXPECT_LT(QLineF(*view.LatLonToScreen(line.GetPoint(index).Location), expected[index]).length(), 2) << index;
    }
    Screenshot(window, "routes_window");
    Screenshot(Window(), "route_on_map");

    // This click begins another route without RouteMode being run again. Cancelling it must leave
    // no trace, which is why the library holds two routes after the restart, "Taken" and
    // "Passage", and not three.
    DragMouse(view, {{50, 50}, {50, 50}});
    User.Message("Delete Route Points?", QMessageBox::Yes);
    Press(Child<QWidget>(Window(), "FinishRouteForm"), "CancelButton");

    Restart();
    EXPECT_EQ(App().Get<TRouteLibrary>().ItemCount(), 2);
    const TCvnRoute* loaded = App().Get<TRouteLibrary>().FindRouteInFolder("Passage", "Routes");
    ASSERT_NE(loaded, nullptr);
    // Index 1 is the pier, as in the order on the map. Both its moved position and its link to the
    // waypoint have to survive saving and loading; a position alone would no longer follow the
    // waypoint.
    EXPECT_EQ(loaded->GetPoint(1).Location(), moved);
    EXPECT_NE(loaded->GetPoint(1).Waypoint(), nullptr);
}

// Clicks a path that runs into the area where the panel might stand and checks before each click
// that the panel is not over the next point. The final count backs this up: a click caught by the
// panel would set no point, and fewer than seven would be there.
TEST_F(RoutesJourney, TheDrawingPanelStandsAwayFromWhereTheNextPointIsClicked) {
    AddTestKinds(App().Get<TMapKinds>());
    auto& view = App().Get<TCvnMap>();
    view.OpenFile(TTestMap::Path);
    Run("RouteMode");
    // Four points along the top of the map, left to right, the last near the top-right corner; then back.
    const int right = view.width();
    // Most positions depend on the width of the view. With a width of 1000 the x values are 100,
    // 500, 750, 870, 870, 440 and 80, so the path goes to the right edge, down, and back to the
    // left.
    const std::vector<QPoint> points{
        {100, 120}, {right / 2, 120}, {right - 250, 120}, {right - 130, 120}, {right - 130, 300}, {right / 2 - 60, 100},
        {80, 60}};
    for (const QPoint& at : points) {
        // Looked up anew for each point, as there may be no panel before the first click. The
        // frame of a top-level window is in screen coordinates, hence the mapping of the map point
        // to global ones.
        if (const auto* form = Window().findChild<QWidget*>("FinishRouteForm")) {
            EXPECT_FALSE(form->frameGeometry().contains(view.mapToGlobal(at)))
                << "the panel covers the point at " << at.x() << "," << at.y();
        }
        DragMouse(view, {at, at});
    }
    Screenshot(Window(), "route_drawn_along_the_top");
    ASSERT_NE(App().Get<TRouteLibrary>().DrawnRoute(), nullptr);
    EXPECT_EQ(App().Get<TRouteLibrary>().DrawnRoute()->Count(), static_cast<int>(points.size()));
}

TEST_F(RoutesJourney, NavigationAndSimulatorTakeRoutesAndWaypoints) {
    TCvnWP& pier = App().Get<TWaypointLibrary>().AddWaypoint(nullptr, "Pier", {47, 8});
    TCvnRoute& route = App().Get<TRouteLibrary>().NewRouteInSelectedFolder("Passage");
    route.AddWaypoint(pier);
    route.AddPoint({47.1, 8});
    Run("Routes");
    auto& routes = App().Get<TCvnRouteForm>();
    // The simulate and navigate commands work on the route selected in the routes window, so the
    // selection has to come first.
    routes.SelectRoute(route);
    Run("SimulateRoute");
    EXPECT_EQ(App().Get<TSimulator>().RouteName(), "Passage");
    // A hidden navigation window opens at the top of the routes window, to its right, or to its left where the right
    // would leave the screen.
    auto& window = App().Get<TCvnNavForm>();
    const QRect screen = routes.screen()->availableGeometry();
    routes.move(screen.topLeft() + QPoint(20, 40));
    Run("NavigateRoute");
    ASSERT_TRUE(window.isVisible());
    // QRect::topRight is the last pixel inside the frame, so the neighbouring window begins one
    // further. A frame with its left edge at 20 and a width of 600 ends at 619, and the navigation
    // window starts at 620.
    EXPECT_EQ(window.frameGeometry().topLeft(), routes.frameGeometry().topRight() + QPoint(1, 0));
    // The place is chosen when the window opens from hidden, so it is hidden before the second
    // try.
    window.hide();
    // Leaves too little room on the right. On a screen from 0 to 1919, a frame 600 wide is put at
    // 1309 and ends at 1908, with 11 pixels beside it, so the navigation window has to go to the
    // left.
    routes.move(screen.right() - routes.frameGeometry().width() - 10, screen.top() + 60);
    Run("NavigateRoute");
    EXPECT_EQ(window.frameGeometry().topRight(), routes.frameGeometry().topLeft() - QPoint(1, 0));
    auto& navigator = App().Get<TNavigator>();
    EXPECT_EQ(navigator.Points().size(), 2);
    // Changed after navigation has begun: the navigator must take up the new distance without the
    // route being started again.
    RouteDefaults::Proximity.Set(35);
    EXPECT_EQ(navigator.ArrivalOptions().Distance, 35);

    // Builds the handler for a chooser dialog. The inner function keeps its own copy of the item,
    // because it runs later, when the dialog is open and the call to pick is long over.
    const auto pick = [](TItemId item) {
        return [item](QDialog& dialog) {
            Child<TLibraryBrowser>(dialog, "Browser").Select({item});
            Screenshot(dialog, dialog.objectName());
        };
    };
    User.Accept("SelectWaypointDlg", pick(&pier)).Accept("SelectRouteDlg", pick(&route));
    // Each chooser is modal and meets the answer queued above for its dialog. If nothing were
    // chosen, value() would throw and fail the test.
    EXPECT_EQ(window.ChooseWaypoint(&window).value().Location, pier.Location());
    EXPECT_EQ(window.ChooseRoute(&window).value().Route, &route);
}

// A route point joins a waypoint in two ways here, by a click on its icon and by a drag onto it.
// The link then has to show in four places: the point's position, the name in the list of legs,
// the line on the map after the waypoint moves, and the exported names.
TEST_F(RoutesJourney, PointsClickedOntoWaypointsAreLinkedFollowThemAndKeepTheirNamesInGpx) {
    AddTestKinds(App().Get<TMapKinds>());
    auto& view = App().Get<TCvnMap>();
    auto& waypoints = App().Get<TWaypointLibrary>();
    view.OpenFile(TTestMap::Path);
    TCvnWP& entrance = waypoints.AddWaypoint(nullptr, "Harbor Entrance", view.ScreenToLatLon({100, 100}));
    TCvnWP& buoy = waypoints.AddWaypoint(nullptr, "Bouée Sud", view.ScreenToLatLon({300, 100}));
    TCvnWP& pier = waypoints.AddWaypoint(nullptr, "Pier", view.ScreenToLatLon({400, 300}));
    Settle();

    // A click lands a few pixels off the waypoint's own position, on its icon.
    Run("RouteMode");
    // The first click is (3,2) pixels off the harbor entrance and the third (2,3) off the buoy, so
    // both are to link. The second and fourth fall on open map and stay plain points.
    for (const QPoint at : {QPoint(103, 98), QPoint(200, 220), QPoint(298, 103), QPoint(350, 250)}) {
        DragMouse(view, {at, at});
    }
    // A point dragged onto a waypoint joins it too, although the marker of the dragged point lies over it.
    auto& form = Child<QWidget>(Window(), "FinishRouteForm");
    Press(form, "EditRadioButton");
    DragMouse(view, {{350, 250}, {350, 250}});
    // Ends one pixel to the right of the pier and two below it. The click before it picks the
    // point at the place where the drag starts.
    DragMouse(view, {{350, 250}, {380, 280}, {401, 302}});
    Child<QLineEdit>(form, "RouteNameEdit").setText("Harbour Tour");
    Press(form, "DoneButton");
    Settle();
    TCvnRoute* route = App().Get<TRouteLibrary>().FindRouteInFolder("Harbour Tour", "Routes");
    ASSERT_NE(route, nullptr);
    ASSERT_EQ(route->Count(), 4);
    // An exact comparison: a linked point takes the waypoint's own position, not the one under the
    // mouse, which was a few pixels away.
    EXPECT_EQ(route->GetPoint(0).Location(), entrance.Location());
    EXPECT_EQ(route->GetPoint(3).Waypoint(), &pier);
    EXPECT_EQ(route->GetPoint(3).Location(), pier.Location());

    Run("Routes");
    auto& window = App().Get<TCvnRouteForm>();
    window.SelectRoute(*route);
    Press(window, "DetailsButton");
    // The model is kept for the later check, so that the same list is seen to show the right name
    // after the waypoint has moved.
    const QAbstractItemModel& legs = *window.ExplorerOf(route)->Grid().model();
    EXPECT_EQ(legs.index(0, 1).data().toString(), "Harbor Entrance");
    // The plain point has no name in the list, and for the same reason gets none in the exported
    // file.
    EXPECT_EQ(legs.index(1, 1).data().toString(), "");
    EXPECT_EQ(legs.index(2, 1).data().toString(), "Bouée Sud");
    EXPECT_EQ(legs.index(3, 1).data().toString(), "Pier");
    Screenshot(*window.ExplorerOf(route), "route_legs_on_waypoints");

    Run("WaypointMode");
    // Drags the waypoint itself from (100,100) to (160,160); the route is touched only through its
    // link.
    DragMouse(view, {{100, 100}, {130, 130}, {160, 160}});
    EXPECT_THAT(*view.LatLonToScreen(route->GetPoint(0).Location()), IsNearPoint(QPointF(160, 160), 1));
    const auto lines = view.TrackOverlays().All();
    // The route's line is recognized by its four points rather than by its place among the
    // overlays.
    const auto line = std::ranges::find_if(lines, [](const TMapTrack* each) { return each->Count() == 4; });
    ASSERT_NE(line, lines.end());
    EXPECT_EQ((*line)->GetPoint(0).Location, entrance.Location());
    EXPECT_EQ(legs.index(0, 1).data().toString(), "Harbor Entrance");
    Screenshot(Window(), "route_follows_its_waypoint");

    User.File(HomePath("harbour_tour.gpx"), "GPX");
    Run("ExportRoutes");
    const QString written = QString::fromUtf8(ReadWholeFile(HomePath("harbour_tour.gpx")));
    // The plain point is still written as a route point, so there are four of them but only three
    // waypoint names.
    EXPECT_EQ(written.count("<rtept"), 4);
    for (const QString name : {"<name>Harbor Entrance</name>", "<name>Bouée Sud</name>", "<name>Pier</name>"})
        EXPECT_TRUE(written.contains(name)) << name.toStdString();
    // The point without a waypoint goes as its place alone, so that the file read again gives no waypoint "002".
    EXPECT_EQ(written.count("<name>"), 4) << "the route's and its three waypoints' names";
    EXPECT_TRUE(User.Finished());
    EXPECT_EQ(route->GetPoint(2).Waypoint(), &buoy);
}

// Takes the saved files byte by byte as a reference, changes both items, lets one save fail and
// the next succeed. The failed save must leave the old bytes in place and the changes in memory.
TEST_F(RoutesJourney, RoutesAndTracksThatCannotBeSavedSaySoAndTheirFilesStayWhole) {
    AddTestKinds(App().Get<TMapKinds>());
    auto& view = App().Get<TCvnMap>();
    view.OpenFile(TTestMap::Path);
    Run("RouteMode");
    for (const QPoint at : {QPoint(100, 100), QPoint(200, 120)}) DragMouse(view, {at, at});
    Child<QLineEdit>(Child<QWidget>(Window(), "FinishRouteForm"), "RouteNameEdit").setText("Harbour");
    Press(Child<QWidget>(Window(), "FinishRouteForm"), "DoneButton");
    Run("TrackMode");
    DragMouse(view, {{100, 200}, {200, 220}, {260, 260}});
    Press(Child<QWidget>(Window(), "FinishTrackForm"), "DoneButton");
    Settle();
    Run("SaveLibraries");
    const QString routeFile = GetRoutesFolder() + "Harbour.RTE";
    const QString trackFile = GetTracksFolder() + "New Track.TRK";
    const QByteArray route = ReadWholeFile(routeFile);
    const QByteArray track = ReadWholeFile(trackFile);
    ASSERT_FALSE(route.isEmpty());
    ASSERT_FALSE(track.isEmpty());

    // Each is changed, and the folders refuse the new files and their backups.
    const std::size_t tracks = App().Get<TTrackLibrary>().AllItems().size();
    App().Get<TRouteLibrary>().FindRouteInFolder("Harbour", "Routes")->AddPoint(view.ScreenToLatLon({300, 150}));
    TCvn3Track& drawnBefore =
        *App().Get<TTrackLibrary>().FindItem(App().Get<TTrackLibrary>().RootFolder(), "New Track");
    drawnBefore.Add(TrackPointAt(view.ScreenToLatLon({300, 300})));
    Settle();
    const int trackPoints = drawnBefore.Count();
    {
        // The folders refuse writing only within this block. The guards have to be gone before the
        // save that follows it, which must succeed.
        const TReadOnlyFolder routes(GetRoutesFolder());
        const TReadOnlyFolder trackFolder(GetTracksFolder());
        // Both messages are expected, but the order in which the two libraries are saved is left
        // open.
        User.MessageInAnyOrder("The routes could not be saved.").MessageInAnyOrder("The tracks could not be saved.");
        Run("SaveLibraries");
        Settle();
        EXPECT_TRUE(User.Finished());
    }
    EXPECT_EQ(ReadWholeFile(routeFile), route);
    EXPECT_EQ(ReadWholeFile(trackFile), track);

    // Nothing is edited between the failed save and this one. The changes therefore have to be
    // still pending, or the route would come back with its two old points instead of three.
    Run("SaveLibraries");
    Restart();
    const TCvnRoute* loaded = App().Get<TRouteLibrary>().FindRouteInFolder("Harbour", "Routes");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->Count(), 3);
    auto& next = App().Get<TTrackLibrary>();
    EXPECT_EQ(next.AllItems().size(), tracks);
    const TCvn3Track* drawn = next.FindItem(next.RootFolder(), "New Track");
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(drawn->Count(), trackPoints);
}

// Routes dragged onto a folder that holds a namesake: one deleted while the question about another waits is passed
// over, and the rest still move.
TEST_F(RoutesJourney, ARouteDeletedWhileAMoveAsksAboutANamesakeIsPassedOver) {
    auto& library = App().Get<TRouteLibrary>();
    library.NewRouteInFolderPath("North", "Routes\\Bay");
    // The route just made is the only one in the library, so the first item's folder is the one
    // created for its path.
    TFolder& bay = *library.FolderOf(library.AllItems().front());
    // New routes go into the current folder. Without this step the three might land in the bay
    // themselves, and there would be no move to make.
    library.SetCurrentFolder(library.RootFolder());
    TCvnRoute& north = library.NewRouteInSelectedFolder("North");
    TCvnRoute& south = library.NewRouteInSelectedFolder("South");
    TCvnRoute& west = library.NewRouteInSelectedFolder("West");
    Run("Routes");
    User.Handle("MessageBox", [&](QDialog& box) {
        // The list being dropped still names this route when it is deleted. The move must find out
        // that it is gone before it uses it; the test itself asks for it afterwards by name only.
        library.DeleteRoute(&south);
        static_cast<QMessageBox&>(box).button(QMessageBox::Yes)->click();
    });
    App().Get<TCvnRouteForm>().Browser().Drop(TLibraryDrag(library, {&north, &south, &west}), bay);
    EXPECT_TRUE(User.Finished());
    EXPECT_EQ(library.FolderOf(&north), &bay);
    EXPECT_EQ(library.FolderOf(&west), &bay);
    EXPECT_EQ(library.FindItem(bay, "South"), nullptr);
}

// A folder of routes or tracks that goes while the question whether to delete it waits is not deleted twice, and
// the folder that is current after the answer stays.
TEST_F(RoutesJourney, AFolderDeletedWhileItsDeletionAsksIsLeftAlone) {
    auto& routes = App().Get<TRouteLibrary>();
    auto& tracks = App().Get<TTrackLibrary>();
    for (const bool ofRoutes : {true, false}) {
        SCOPED_TRACE(ofRoutes ? "routes" : "tracks");
        // Both libraries are handled through their common folder base. The cast on one side gives
        // the two branches of the conditional a common type.
        TFolderTree& library = ofRoutes ? static_cast<TFolderTree&>(routes) : tracks;
        TFolder& old = library.FolderOfPath(ofRoutes ? "Routes\\Old" : "Tracks\\Old");
        library.SetCurrentFolder(old);
        Run(ofRoutes ? "Routes" : "Tracks");
        User.Handle("MessageBox", [&](QDialog& box) {
            // From here on the reference to the folder is dead, so the checks after the answer go
            // by its path.
            if (ofRoutes) routes.DeleteFolder(old);
            if (!ofRoutes) tracks.DeleteFolder(old);
            static_cast<QMessageBox&>(box).button(QMessageBox::Yes)->click();
        });
        auto& window = ofRoutes ? static_cast<QWidget&>(App().Get<TCvnRouteForm>()) : App().Get<TGPSTrackForm>();
        // Emits the browser's own signal in place of a click. The question is asked and answered
        // before the emit returns.
        emit window.findChild<TLibraryBrowser*>()->DeleteFolderRequested();
        EXPECT_TRUE(User.Finished());
        EXPECT_EQ(library.FindFolder(ofRoutes ? "Routes\\Old" : "Tracks\\Old"), nullptr);
        EXPECT_NE(library.CurrentFolder(), nullptr);
    }
}

// Three points are saved and three bytes are cut off the end of the file, so the last point is
// incomplete and two can be read. The shortened file must then be found unchanged under its
// ".kept" name, even after the library has been saved again.
TEST_F(RoutesJourney, ARouteFileCutShortIsLoadedAsFarAsItGoesAndTheUserIsToldWhereTheWholeFileIs) {
    TCvnRoute& route = App().Get<TRouteLibrary>().NewRouteInSelectedFolder("Harbour");
    for (const TLatLong& position : {TLatLong{54.3, 10.1}, TLatLong{54.4, 10.2}, TLatLong{54.5, 10.3}}) {
        route.AddPoint(position);
    }
    Run("SaveLibraries");
    const QString routeFile = GetRoutesFolder() + "Harbour.RTE";
    const QByteArray cut = ReadWholeFile(routeFile).chopped(3);
    // The file is replaced while the application is down, so that the next start reads the
    // shortened one.
    Quit();
    SaveFile(routeFile, cut);

    // Queued before the start, because the message comes up while the libraries are being loaded.
    User.Handle("MessageBox", [&](QDialog& box) {
        EXPECT_THAT(static_cast<QMessageBox&>(box).text().toStdString(),
                    testing::HasSubstr("Harbour.RTE is cut short: its first 2 points are in the library. The whole "
                                       "file is kept as " +
                                       (routeFile + ".kept").toStdString()));
        Screenshot(box, "route-file-cut-short");
        box.accept();
    });
    Start();
    EXPECT_TRUE(User.Finished());
    EXPECT_EQ(App().Get<TRouteLibrary>().FindRouteInFolder("Harbour", "Routes")->Count(), 2);
    Run("SaveLibraries");
    EXPECT_EQ(ReadWholeFile(routeFile + ".kept"), cut);
}

namespace {

/// Whether each tool shown on the bar of a library window answers, by object name; a command must also answer
/// where menus show it.
std::map<QString, bool> ToolStates(const QWidget& window) {
    std::map<QString, bool> states;
    const auto& bar = Child<QToolBar>(window, "ToolBar");
    for (const QAction* action : bar.actions()) {
        if (action->isSeparator() || !action->isVisible()) continue;
        // An entry that is not a TCommand has no state of its own to add here, so its widget alone
        // decides.
        const bool asCommand = !qobject_cast<const TCommand*>(action) || action->isEnabled();
        // A widget counts as disabled when its bar is, even if the action behind it is enabled.
        // Asking for both finds a resting bar as well as a resting command. The cast is needed
        // because widgetForAction takes a non-const pointer.
        states[action->objectName()] = bar.widgetForAction(const_cast<QAction*>(action))->isEnabled() && asCommand;
    }
    return states;
}

/// Spoken while it lives; English again after.
struct TSpokenLanguage {
    explicit TSpokenLanguage(Language language) { SetLanguage(language); }
    // Being a destructor, this also runs when a failed ASSERT leaves the test early, so the tests
    // after it do not go on in another language.
    ~TSpokenLanguage() { SetLanguage(Language::English); }
};

/// Whether each command on the bar of a library window would act, by object name, apart from the bar itself: menus
/// show the same commands while the bar rests. Commands that the bar keeps hidden count too.
std::map<QString, bool> CommandStates(const QWidget& window) {
    std::map<QString, bool> states;
    for (const QAction* action : Child<QToolBar>(window, "ToolBar").actions()) {
        // The action's own state is read, which a disabled tool bar does not change. A command
        // that only looked disabled because of its bar would show up here as enabled.
        if (qobject_cast<const TCommand*>(action)) states[action->objectName()] = action->isEnabled();
    }
    return states;
}

}  // namespace

// While "Drawing Route" is up, nothing on the routes window's bar acts on the half-drawn route, nor do the same
// commands elsewhere; after Done or Cancel the bar is as it was. Activating the routes window meanwhile passes the
// focus on to the route's name.
TEST_F(RoutesJourney, WhileARouteIsDrawnTheRoutesWindowRestsAndPassesTheFocusToTheDrawing) {
    AddTestKinds(App().Get<TMapKinds>());
    auto& view = App().Get<TCvnMap>();
    view.OpenFile(TTestMap::Path);
    auto& library = App().Get<TRouteLibrary>();
    TCvnRoute& harbour = library.NewRouteInSelectedFolder("Harbour");
    for (const QPoint at : {QPoint(80, 80), QPoint(300, 90), QPoint(320, 300)}) {
        harbour.AddPoint(view.ScreenToLatLon(at));
    }
    Run("Routes");
    auto& window = App().Get<TCvnRouteForm>();
    const auto selectHarbour = [&] {
        window.SelectRoute(harbour);
        App().Commands.Refresh();
    };
    selectHarbour();
    // Taken with a route selected and nothing being drawn. The same selection is made again after
    // each drawing, so that the two states can be compared as a whole.
    const std::map<QString, bool> before = ToolStates(window);
    for (const char* name : {"ImportRoutes", "ExportRoutes", "PrintRoutes", "DetailsButton", "NavigateRoute"}) {
        // Only tools that answer beforehand can show that drawing makes them rest.
        ASSERT_TRUE(before.at(name)) << name;
    }

    for (const bool done : {true, false}) {
        SCOPED_TRACE(done ? "done" : "cancelled");
        Run("RouteMode");
        for (const QPoint at : {QPoint(100, 100), QPoint(200, 100), QPoint(200, 200)}) DragMouse(view, {at, at});
        ASSERT_NE(library.DrawnRoute(), nullptr);
        auto& form = Child<QWidget>(Window(), "FinishRouteForm");
        App().Commands.Refresh();
        EXPECT_FALSE(Child<QToolBar>(window, "ToolBar").isEnabled());
        for (const auto& [name, enabled] : ToolStates(window)) EXPECT_FALSE(enabled) << name.toStdString();
        for (const auto& [name, enabled] : CommandStates(window)) EXPECT_FALSE(enabled) << name.toStdString();
        EXPECT_FALSE(App().Commands.Find("SimulateRoute")->isEnabled());

        // As after the clicks on the map, and then on the routes window.
        Window().activateWindow();
        // The main window has to be active first, so that activating the routes window is a real
        // change. Activation is reported by the window system with a delay, hence the waiting here
        // and for the focus.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Window()));
        window.activateWindow();
        auto& name = Child<QLineEdit>(form, "RouteNameEdit");
        EXPECT_TRUE(QTest::qWaitFor([&name] { return QApplication::focusWidget() == &name; }, 3000));
        if (done) {
            Screenshot(window, "routes_window_while_drawing");
            name.selectAll();
            // The keys go to whatever has the focus, not to the name field directly, so the text
            // proves where a user's typing would land.
            QTest::keyClicks(QApplication::focusWidget(), "Pilot");
            EXPECT_EQ(name.text(), "Pilot");
            Press(form, "DoneButton");
        } else {
            User.Message("Delete Route Points?", QMessageBox::Yes);
            Press(form, "CancelButton");
        }
        Settle();
        ASSERT_EQ(library.DrawnRoute(), nullptr);
        selectHarbour();
        EXPECT_TRUE(Child<QToolBar>(window, "ToolBar").isEnabled());
        EXPECT_EQ(ToolStates(window), before);
    }
    EXPECT_NE(library.FindRouteInFolder("Pilot", "Routes"), nullptr);
}

// While a track is drawn the tracks window rests as the routes window does: its bar, and its commands wherever
// menus show them; once the drawing is done they act again.
TEST_F(RoutesJourney, WhileATrackIsDrawnTheTracksWindowsCommandsRestInMenusToo) {
    AddTestKinds(App().Get<TMapKinds>());
    auto& view = App().Get<TCvnMap>();
    view.OpenFile(TTestMap::Path);
    Run("Tracks");
    auto& window = App().Get<TGPSTrackForm>();
    // The bike tracks are offered in German only.
    const TSpokenLanguage german(Language::German);
    Run("TrackMode");
    DragMouse(view, {{100, 100}, {200, 100}, {200, 200}});
    auto& form = Child<QWidget>(Window(), "FinishTrackForm");
    App().Commands.Refresh();
    ASSERT_FALSE(Child<QToolBar>(window, "ToolBar").isEnabled());
    const std::map<QString, bool> locked = CommandStates(window);
    for (const char* name : {"ImportTracks", "ExportTracks", "ShapeExportButton", "ImportBikeTracks"}) {
        // A command missing from the map would otherwise pass unnoticed, as the loop below sees
        // only the ones that are there.
        ASSERT_TRUE(locked.contains(name)) << name;
    }
    for (const auto& [name, enabled] : locked) EXPECT_FALSE(enabled) << name.toStdString();
    Screenshot(Window(), "tracks_window_while_drawing");

    Child<QLineEdit>(form, "TrackNameEdit").setText("Bay");
    Press(form, "DoneButton");
    Settle();
    window.SelectTrack(*App().Get<TTrackLibrary>().FindItem(App().Get<TTrackLibrary>().RootFolder(), "Bay"));
    App().Commands.Refresh();
    const std::map<QString, bool> free = CommandStates(window);
    for (const char* name : {"ImportTracks", "ExportTracks", "ImportBikeTracks"}) {
        EXPECT_TRUE(free.at(name)) << name;
    }
}

// The navigation window's route chooser browses the folders on its own: the routes window stays in its folder. A double
// click on the tree closes it only with a route selected.
TEST_F(RoutesJourney, TheRouteChooserBrowsesWithoutMovingTheRoutesWindow) {
    auto& library = App().Get<TRouteLibrary>();
    TCvnRoute& alpha = library.NewRouteInFolderPath("Alpha", "Routes\\Bay");
    alpha.AddPoint({54.3, 10.1});
    alpha.AddPoint({54.4, 10.2});
    TCvnRoute& beta = library.NewRouteInFolderPath("Beta", "Routes\\Sound");
    TFolder& sound = *library.FolderOf(&beta);
    Run("Routes");
    auto& routes = App().Get<TCvnRouteForm>();
    library.SetCurrentFolder(sound);
    // Four signs that the routes window has not moved: the current folder, the number of rows, the
    // route in the list and the folder marked in the tree.
    const auto routesWindowStays = [&] {
        const TItemListModel& list = routes.Browser().List();
        return library.CurrentFolder() == &sound && list.rowCount() == 1 && list.ItemAt(0) == &beta &&
               routes.Browser().FolderView().currentIndex() == library.IndexOf(&sound);
    };
    ASSERT_TRUE(routesWindowStays());

    User.Handle("SelectRouteDlg", [&](QDialog& dialog) {
        auto& browser = Child<TLibraryBrowser>(dialog, "Browser");
        QTreeView& tree = browser.FolderView();
        EXPECT_EQ(tree.currentIndex().data().toString(), "Routes");
        EXPECT_TRUE(tree.isExpanded(tree.currentIndex()));
        EXPECT_TRUE(routesWindowStays());
        // The search starts at the "Routes" folder and goes down into its subfolders. When nothing
        // matches, value(0) gives an invalid index instead of reading from an empty list.
        const QModelIndex bay =
            tree.model()
                ->match(tree.currentIndex(), Qt::DisplayRole, "Bay", 1, Qt::MatchRecursive | Qt::MatchExactly)
                .value(0);
        ASSERT_TRUE(bay.isValid());
        const QPoint onBay = tree.visualRect(bay).center();
        // visualRect is in the coordinates of the viewport, so the click is sent there and not to
        // the tree itself.
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, onBay);
        EXPECT_TRUE(routesWindowStays());
        QTest::mouseDClick(tree.viewport(), Qt::LeftButton, {}, onBay);
        EXPECT_TRUE(dialog.isVisible()) << "no route was selected";
        QTreeView& list = browser.ItemView();
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(list.model()->index(0, 0)).center());
        Screenshot(dialog, "select_route_browsing");
        // The same double click as before, on the folder already shown. The only difference is the
        // route now selected in the list, and that lets it close the dialog.
        QTest::mouseDClick(tree.viewport(), Qt::LeftButton, {}, onBay);
        EXPECT_FALSE(dialog.isVisible());
        // Closes a dialog that has stayed open, or ChooseRoute would not return and the test would
        // hang instead of failing.
        if (dialog.isVisible()) dialog.reject();
    });
    auto& navigation = App().Get<TCvnNavForm>();
    const auto chosen = navigation.ChooseRoute(&navigation);
    EXPECT_TRUE(User.Finished());
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(chosen->Route, &alpha);
    EXPECT_EQ(chosen->Name, "Alpha");
    EXPECT_TRUE(routesWindowStays());
}

// The Visible column says "Visible" of a shown route and nothing of a hidden one, with no box to tick; a click on the
// cell turns the route's state round.
TEST_F(RoutesJourney, TheVisibleCellOfARouteSaysSoAndAClickOnItHidesOrShowsTheRoute) {
    TCvnRoute& passage = App().Get<TRouteLibrary>().NewRouteInSelectedFolder("Passage");
    passage.AddPoint({50, -5});
    passage.AddPoint({50.01, -5});
    Run("Routes");
    auto& window = App().Get<TCvnRouteForm>();
    window.Browser().List().CatchUp();
    Settle();
    QTreeView& list = window.Browser().ItemView();
    QAbstractItemModel& rows = *list.model();
    // The row is found by name, so the test does not depend on how the list is sorted.
    const int row = rows.match(rows.index(0, 0), Qt::DisplayRole, "Passage").value(0).row();
    const QModelIndex cell = rows.index(row, 3);
    EXPECT_EQ(rows.headerData(3, Qt::Horizontal).toString(), "Visible");
    EXPECT_FALSE(rows.flags(cell).testFlag(Qt::ItemIsUserCheckable));
    EXPECT_FALSE(cell.data(Qt::CheckStateRole).isValid());
    // Each round checks the state and then clicks: shown, hidden, shown. The third click hides the
    // route again, so it is hidden after the loop. The first element is written as std::pair
    // because the braced ones give the compiler no type to deduce.
    for (const auto& [hidden, text] : {std::pair(false, "Visible"), {true, ""}, {false, "Visible"}}) {
        EXPECT_EQ(passage.Hidden(), hidden);
        EXPECT_EQ(rows.index(row, 3).data().toString(), text);
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(rows.index(row, 3)).center());
        Settle();
    }
    // A click on another cell leaves the route as it is.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(rows.index(row, 1)).center());
    Settle();
    // Still hidden, as the loop left it; had the click in column 1 also turned the state round,
    // the route would be shown.
    EXPECT_TRUE(passage.Hidden());
}
