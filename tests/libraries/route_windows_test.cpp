/*
 * Drives the route window and its route explorer through buttons, drops, keys and dialogs, then
 * checks what became of the routes, the selection and the pick. A shared fixture builds one route
 * of four points and opens its explorer; the grid, the window and the library all work on that
 * route. Answers to a dialog are queued before the action that raises it, because the checks
 * follow directly after that action. Several answers change the library while the dialog stands,
 * to show that the pending action holds on to its points or folder and not to old row numbers.
 */
#include <QAction>
#include <QLineEdit>
#include <QMimeData>
#include <QScreen>
#include <QTest>
#include <QToolBar>
#include <QUrl>

#include "core/ui/library_browser.h"
#include "core/units/display_settings.h"
#include "geodesy/entry/location_edit.h"
#include "geodesy/entry/measurement_edits.h"
#include "libraries/routes/ui/routes_window.h"
#include "libraries/tracks/track_library.h"
#include "libraries/waypoints/dragged_points.h"
#include "libraries/waypoints/waypoint_library.h"
#include "support/dialog_script.h"
#include "support/test_support.h"

namespace {

// Joins the names without a separator, so the result reads as an order only while names stay
// short: points 1 and 2 moved behind 3 and 4 give "3412".
QString Order(const TCvnRoute& route) {
    QString names;
    for (const TCvnRoutePoint& point : route.Points()) names += point.DisplayName();
    return names;
}

// Members are built in the order they are declared, and later ones take references to earlier
// ones, so the order matters: waypoints before the library, library and commands before the
// window. The constructor's body runs last, so the explorer is opened on an empty route and sees
// the points arrive.
class RouteWindows : public testing::Test {
protected:
    RouteWindows() {
        // Gives latitudes 48 to 51 on one meridian; the point named "1" has index 0. The checks on
        // lengths and positions below count on this.
        for (int number = 1; number <= 4; ++number) Route.AddPoint({47.0 + number, 8}, QString::number(number));
    }

    TDialogScript User;
    TWaypointLibrary Waypoints;
    TRouteLibrary Library{Waypoints};
    TCommandRegistry Commands;
    TCvnRouteForm Window{Library, Commands, nullptr};
    // The library owns the route. Once a test has deleted it, this reference serves for nothing
    // but its address.
    TCvnRoute& Route = Library.NewRouteInSelectedFolder("Passage");
    TRouteExplorer& Explorer = Window.ShowRouteExplorer(Route);
};

// Wherever the user left the last one, an explorer opens beside the window, with the size it kept.
TEST_F(RouteWindows, AnExplorerOpensBelowTheWindowWithTheSizeItKept) {
    const QRect screen = Window.screen()->availableGeometry();
    Window.Present();
    Window.resize(300, 120);
    Window.move(screen.left() + 20, screen.top() + 20);
    Explorer.resize(420, 180);
    // Puts the explorer far from where it should reopen, so that a restored old position could not
    // pass for the expected one.
    Explorer.move(screen.right() - 500, screen.bottom() - 250);
    Settle();
    Explorer.close();
    Settle();
    // The window must have forgotten the closed explorer, otherwise the next call could hand back
    // the old one and no new placing would be seen.
    ASSERT_EQ(Window.ExplorerOf(&Route), nullptr);

    const TRouteExplorer& reopened = Window.ShowRouteExplorer(Route);
    Settle();
    const QRect window = Window.frameGeometry(), placed = reopened.frameGeometry();
    // QRect::bottom() is the last row inside the rectangle, so one is added: a frame with top 20
    // and height 150 ends at 169, and the explorer starts at 170.
    EXPECT_EQ(placed.topLeft(), QPoint(window.left(), window.bottom() + 1));
    EXPECT_EQ(reopened.size(), QSize(420, 180));
}

// A point picked on the map becomes the grid's top row, except near the end, where the last page stays full.
TEST_F(RouteWindows, APickedPointBecomesTheTopRow) {
    // Brings the route to 40 points, rows 0 to 39.
    for (int number = 5; number <= 40; ++number) Route.AddPoint({47.0 + number * 0.01, 8}, QString::number(number));
    Explorer.show();
    Explorer.resize(400, 12 * Explorer.Grid().rowHeight(0));
    Settle();
    QTableView& grid = Explorer.Grid();
    // Asks for the row under the lowest pixel line of the viewport, which may be visible only in
    // part.
    const auto bottomRow = [&grid] { return grid.rowAt(grid.viewport()->height() - 1); };
    ASSERT_LT(bottomRow(), 20) << "not all rows fit";
    Library.Pick(TRoutePick{&Route, 20});
    Settle();
    EXPECT_EQ(grid.rowAt(0), 20);
    EXPECT_EQ(Explorer.Grid().Selection()->First, 20);
    // With row 37 on top, just three rows would be left to show. The grid stops scrolling when row
    // 39 reaches the bottom, so the top row comes before 37.
    Library.Pick(TRoutePick{&Route, 37});
    Settle();
    EXPECT_EQ(bottomRow(), 39) << "the last page";
    EXPECT_LT(grid.rowAt(0), 37);
}

// An empty route still shows a row to drop points into; the bar ends with Help, and export and print say "route".
TEST_F(RouteWindows, TheExplorerOfAnEmptyRouteShowsOneEmptyRowAndHelpAtTheRightEdge) {
    TCvnRoute& empty = Library.NewRouteInSelectedFolder("Empty");
    TRouteExplorer& explorer = Window.ShowRouteExplorer(empty);
    // The two tools do nothing when pressed; their place in the bar and their tool tips are what
    // is looked at.
    for (const char* name : {"ExportButton", "PrintButton"})
        explorer.AddFileTool(explorer.MakeTool(name, name, {}, [] {}));
    explorer.show();
    explorer.resize(900, 200);
    Settle();
    const QAbstractItemModel& rows = *explorer.Grid().model();
    ASSERT_EQ(rows.rowCount(), 1);
    EXPECT_EQ(rows.index(0, 0).data().toString(), "");
    // The empty row is no point, so it must not count as a selection that buttons could act on.
    EXPECT_FALSE(explorer.Grid().Selection());
    // A double click on it finds no point to show, and says nothing.
    emit explorer.Grid().doubleClicked(rows.index(0, 0));
    EXPECT_EQ(Child<QAction>(explorer, "ExportButton").toolTip(), "Export Route");
    EXPECT_EQ(Child<QAction>(explorer, "PrintButton").toolTip(), "Print Route");
    const auto& bar = Child<QToolBar>(explorer, "ToolBar");
    const QWidget* help = bar.widgetForAction(&Child<QAction>(explorer, "HelpButton"));
    // In a bar 900 pixels wide, the button would have to start beyond 675.
    EXPECT_GT(help->geometry().left(), bar.width() * 3 / 4) << "Help stands at the right edge";
    EXPECT_EQ(bar.actions().first()->objectName(), "ExportButton");

    empty.AddPoint({47, 8}, "A");
    Settle();
    EXPECT_EQ(rows.rowCount(), 1) << "the point takes the empty row";
    // The first column numbers the points from 1; it does not show the name "A".
    EXPECT_EQ(rows.index(0, 0).data().toString(), "1");
}

TEST_F(RouteWindows, TheSelectionFollowsMovedAndInvertedPoints) {
    Explorer.Grid().SelectRun({0, 1});
    // A run that starts at the first point has nowhere to go upwards.
    EXPECT_FALSE(Child<QAction>(Explorer, "MoveUpButton").isEnabled());
    // Each step goes on from the order and selection the one before left. Starting with 1 and 2
    // chosen in "1234", moving to the end gives "3412" with the run at index 2, and one up gives
    // "3124" at index 1. Inverting turns the run round as well, so it covers "21" at index 1 of
    // "4213".
    const std::tuple<const char*, const char*, int> steps[] = {{"MoveToEndButton", "3412", 2},
                                                               {"MoveUpButton", "3124", 1},
                                                               {"InvertButton", "4213", 1},
                                                               {"MoveToStartButton", "2143", 0},
                                                               {"MoveDownButton", "4213", 1}};
    for (const auto& [button, order, first] : steps) {
        Press(Explorer, button);
        EXPECT_EQ(Order(Route), order);
        EXPECT_EQ(Explorer.Grid().Selection()->First, first) << button;
        EXPECT_EQ(Explorer.Grid().Selection()->Count(), 2) << button;
        // The library's pick goes along with the first point of the run, so other views of the
        // pick stay in step with the grid.
        EXPECT_EQ(Library.Picked()->Index, first) << button;
    }
    // The question counts points from 1, while the run covers indexes 1 and 2. These hold "2" and
    // "1", which leaves "43".
    User.Message("Delete points 2 to 3?", QMessageBox::Ok);
    Press(Explorer, "TrashButton");
    EXPECT_EQ(Order(Route), "43");
}

// Escape is Select Point: the point last pressed alone stays chosen, and the explorer stays open.
TEST_F(RouteWindows, EscapeSelectsThePointLastPressedAndLeavesTheExplorerOpen) {
    Explorer.show();
    TPointGrid& grid = Explorer.Grid();
    // The first run has several points and must shrink to its last, 3; the second is a single
    // point already and must stay as it is.
    for (const TPointGrid::TRun run : {TPointGrid::TRun{1, 3}, TPointGrid::TRun{2, 2}}) {
        grid.SelectRun(run);
        // The current cell stands for the point last pressed. It is put at the run's end, so that
        // keeping the first point instead would be noticed.
        grid.setCurrentIndex(grid.model()->index(run.Last, 0));
        QTest::keyClick(&grid, Qt::Key_Escape);
        Settle();
        EXPECT_TRUE(Explorer.isVisible()) << run.First;
        ASSERT_TRUE(grid.Selection()) << run.First;
        EXPECT_EQ(grid.Selection()->First, run.Last);
        EXPECT_EQ(grid.Selection()->Count(), 1);
    }
}

TEST_F(RouteWindows, DropsAreInsertedInOrderWithTheirLinks) {
    TCvnWP& pier = Waypoints.AddWaypoint(nullptr, "A", {40, 8});
    // The number is the index before which the points go in, and -1 stands for the end.
    Explorer.Grid().Drop(TLibraryDrag(Waypoints, {&pier, &Waypoints.AddWaypoint(nullptr, "B", {41, 8})}), 1);
    EXPECT_EQ(Order(Route), "1AB234");
    // Here the route is source and target at once: its six points are added one time, although the
    // route grows while they go in.
    Explorer.Grid().Drop(TLibraryDrag(Library, {&Route}), -1);
    EXPECT_EQ(Order(Route), "1AB2341AB234");

    TCvnRoute& other = Library.NewRouteInSelectedFolder();
    // Drags two points from one explorer into another. The copy of "A" must refer to the same
    // waypoint, not merely carry its name.
    Window.ShowRouteExplorer(other).Grid().Drop(*Explorer.Grid().DragOf({0, 1}), -1);
    EXPECT_EQ(Order(other), "1A");
    EXPECT_EQ(other.GetPoint(1).Waypoint(), &pier);

    TTrackLibrary tracks;
    TCvn3Track& track = tracks.NewTrackInSelectedFolder();
    track.Add(TrackPointAt({10, 10}));
    // A track dropped on the route browser becomes a new route, and that route is then the
    // selected one.
    Window.Browser().Drop(TLibraryDrag(tracks, {&track}), Library.RootFolder());
    EXPECT_EQ(Window.SelectedRoutes().at(0)->GetPoint(0).Location(), (TLatLong{10, 10}));

    QStringList files;
    // The window passes dropped files on by this signal; the paths must be there as soon as the
    // drop returns.
    QObject::connect(&Window, &TCvnRouteForm::FilesDropped, [&](const QStringList& paths) { files = paths; });
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(HomePath("a.rte"))});
    Window.Browser().Drop(data, Library.RootFolder());
    EXPECT_EQ(files, QStringList{HomePath("a.rte")});
}

TEST_F(RouteWindows, EditingAPointRenewsTheLegs) {
    // Set before the dialog opens, since its speed field is expected to come up in knots.
    DistanceUnits.Set(TUnitSystem::Nautical);
    const double length = Route.TotalLength();
    Explorer.Grid().SelectPoint(3);
    User.Accept("RPEditDlg", [](QDialog& dialog) {
        Child<TLocationEdit>(dialog, "LocationEdit").SetPosition({52, 8});
        EXPECT_EQ(Child<TCvnSpeedEdit>(dialog, "PlannedSpeedEdit").GetUnits(), TCvnSpeedUnits::Knots);
        // The speed is given in km/h whatever unit the field shows: 18.52 km/h are 10 knots.
        Child<TCvnSpeedEdit>(dialog, "PlannedSpeedEdit").SetSpeed(18.52);
        Screenshot(dialog, "route_point");
    });
    Press(Explorer, "EditPoint");
    // The last point goes from 51 to 52 degrees, which lengthens the route by one degree of
    // latitude, about 111,258 metres here.
    EXPECT_NEAR(Route.TotalLength() - length, 111'258, 50);
    EXPECT_NEAR(Route.GetPoint(3).Speed, 18.52, 1e-3);
    // The last leg now runs from 50 to 52 degrees, about 120 nautical miles, and takes a little
    // over 12 hours at 10 knots.
    EXPECT_THAT(Explorer.Grid().model()->index(3, 6).data().toString().toStdString(), testing::StartsWith("12:00:"));
    Screenshot(Explorer, "route_explorer");
}

// A waypoint that goes along with a point whose position is typed takes the height of its new place.
TEST_F(RouteWindows, AWaypointThatGoesAlongWithAnEditedPointTakesTheHeightOfItsNewPlace) {
    // Height is ten times the latitude, so the 480 given to Pier is just the height of its place
    // at 48 degrees, and 520 is that of the new place.
    Waypoints.QueryElevation = [](const TLatLong& position) { return position.Latitude * 10; };
    // With this setting the waypoint moves without a question, so the edit dialog is the one
    // dialog to script.
    RouteMoveWaypoints.Set(MoveWaypoints::Always);
    TCvnWP& pier = Waypoints.AddWaypoint(nullptr, "Pier", {48, 8}, 480);
    Route.GetPoint(0).SetWaypoint(&pier);
    Explorer.Grid().SelectPoint(0);
    User.Accept("RPEditDlg", [](QDialog& dialog) {
        Child<TLocationEdit>(dialog, "LocationEdit").SetPosition({52, 8});
    });
    Press(Explorer, "EditPoint");
    EXPECT_EQ(pier.Location(), (TLatLong{52, 8}));
    EXPECT_DOUBLE_EQ(pier.Altitude, 520);
}

TEST_F(RouteWindows, AnEditGoesToItsPointWhenPointsBeforeItWentMeanwhile) {
    Explorer.Grid().SelectPoint(2);
    User.Accept("RPEditDlg", [this](QDialog& dialog) {
        // The organiser's synchronisation takes the first point while the dialog stands.
        Route.DeletePoint(0);
        Child<TLocationEdit>(dialog, "LocationEdit").SetPosition({52.5, 8});
    });
    Press(Explorer, "EditPoint");
    EXPECT_TRUE(User.Finished());
    EXPECT_EQ(Order(Route), "234");
    // Point "3" was at index 2 when the dialog opened and is at 1 now. An edit applied by the old
    // index would have changed "4", which must still be at 51.
    EXPECT_DOUBLE_EQ(Route.GetPoint(1).Location().Latitude, 52.5);
    EXPECT_DOUBLE_EQ(Route.GetPoint(2).Location().Latitude, 51);
}

TEST_F(RouteWindows, ADeleteTakesTheChosenPointsWhateverCameOrWentMeanwhile) {
    Explorer.Grid().SelectRun({2, 3});
    // Handled by code of its own, since the route has to change before Ok is pressed.
    User.Handle("MessageBox", [this](QDialog& box) {
        // The organiser's synchronisation takes the first point and adds one while the question stands.
        Route.DeletePoint(0);
        Route.AddPoint({52, 8}, "5");
        static_cast<QMessageBox&>(box).button(QMessageBox::Ok)->click();
    });
    Press(Explorer, "TrashButton");
    EXPECT_TRUE(User.Finished());
    // Chosen were "3" and "4". Meanwhile the route became "2345", where the old indexes 2 and 3
    // would take "4" and "5" and leave "23".
    EXPECT_EQ(Order(Route), "25");
}

TEST_F(RouteWindows, AMoveReplacesANamesakeOnlyWhenTheUserAgrees) {
    TFolder& folder = Library.AddFolder(Library.RootFolder());
    TCvnRoute& namesake = Library.NewRouteInFolder(folder, "passage");
    Window.ShowRouteExplorer(namesake);
    // One answer for each of the two drops below: No leaves both routes, Yes puts the moved one in
    // the namesake's place. The names differ in case, yet count as the same.
    User.Message("Passage already exists", QMessageBox::No).Message("Passage already exists", QMessageBox::Yes);
    Window.Browser().Drop(TLibraryDrag(Library, {&Route}), folder);
    EXPECT_EQ(Library.ItemCount(), 2);
    Window.Browser().Drop(TLibraryDrag(Library, {&Route}), folder);
    EXPECT_EQ(Library.ItemCount(), 1);
    // The open explorer survives the move and shows the route's new path.
    EXPECT_EQ(Explorer.windowTitle(), "\\Routes\\New Folder\\Passage");

    Window.SelectRoute(Route);
    User.Message("Delete the selected route?", QMessageBox::Yes);
    Press(Window, "TrashButton");
    EXPECT_EQ(Library.ItemCount(), 0);
    EXPECT_EQ(Window.ExplorerOf(&Route), nullptr);
}

// The Yes comes when the target folder and the namesake in it are already gone. The route must
// then stay in the root folder, and it is the one item left.
TEST_F(RouteWindows, AMoveWhoseFolderGoesWhileItAsksMovesNothing) {
    TFolder& folder = Library.AddFolder(Library.RootFolder());
    Library.NewRouteInFolder(folder, "Passage");
    // Another window, or the handheld's mirror, takes the folder while the question waits.
    User.Handle("MessageBox", [&](QDialog& box) {
        Library.DeleteFolder(folder);
        static_cast<QMessageBox&>(box).button(QMessageBox::Yes)->click();
    });
    Window.Browser().Drop(TLibraryDrag(Library, {&Route}), folder);
    EXPECT_TRUE(User.Finished());
    ASSERT_EQ(Library.ItemCount(), 1);
    EXPECT_EQ(Library.FolderOf(&Route), &Library.RootFolder());
}

TEST_F(RouteWindows, AHandheldRouteLinksOnlyPointsAtTheNearestWaypointOfTheirName) {
    // One metre as a part of a degree of latitude. Used on a longitude at 50 degrees it comes to
    // less than a metre, which still keeps the last two points close to Mark.
    constexpr double Metre = 1 / 111'320.0;
    TCvnWP& buoy = Waypoints.AddWaypoint(nullptr, "Buoy", {50, 8});
    const TCvnWP* mark = &Waypoints.AddWaypoint(nullptr, "Mark", {50, 8.01});
    // A point is linked when the nearest waypoint is close enough and has its name, whatever the
    // case. Half a metre is near enough and 0.9 metres is not.
    const struct {
        const char* Name;
        TLatLong At;
        const TCvnWP* LinkedTo;
    } points[] = {
        {"BUOY", {50 + 0.5 * Metre, 8}, &buoy},       // its name in another case, half a metre off
        {"Rock", {50 + 0.3 * Metre, 8}, nullptr},     // near, but another name
        {"Buoy", {50 + 0.9 * Metre, 8}, nullptr},     // too far
        {"Buoy", {50, 8.01 + 0.2 * Metre}, nullptr},  // the nearest is Mark
        {"Mark", {50, 8.01 + 0.2 * Metre}, mark},
    };
    TDraggedRoute trip{.Name = "Passage"};
    for (const auto& point : points) trip.Points.push_back({.Name = point.Name, .Location = point.At});
    QMimeData data;
    SetDraggedRoutes(data, {trip});
    ASSERT_TRUE(Window.Browser().AcceptsDrop(data));
    Window.Browser().Drop(data, Library.RootFolder());

    ASSERT_EQ(Library.ItemCount(), 2);
    const std::vector<TCvnRoute*> selected = Window.SelectedRoutes();
    ASSERT_EQ(selected.size(), 1u);
    const TCvnRoute& taken = *selected.front();
    EXPECT_NE(&taken, &Route);
    EXPECT_NE(taken.Name, "Passage") << "the folder holds one of that name";
    ASSERT_EQ(taken.Count(), static_cast<int>(std::size(points)));
    for (int i = 0; i < taken.Count(); ++i) {
        const TCvnRoutePoint& point = taken.GetPoint(i);
        EXPECT_EQ(point.Waypoint(), points[i].LinkedTo) << i;
        // A linked point takes the waypoint's exact position. The tolerance is far below the half
        // metre, about 0.0000045 degrees, that lies between Buoy and the first point.
        const TLatLong expected = points[i].LinkedTo ? points[i].LinkedTo->Location() : points[i].At;
        EXPECT_NEAR(point.Location().Latitude, expected.Latitude, 1e-12) << i;
        EXPECT_NEAR(point.Location().Longitude, expected.Longitude, 1e-12) << i;
    }
}

TEST_F(RouteWindows, NamesDropTheCharactersThatPathsUse) {
    const std::pair<const char*, std::function<void()>> editors[] = {
        {"route", [this] { Window.Browser().EditItemName(&Route); }},
        {"folder", [this] { Window.Browser().EditFolderName(Library.AddFolder(Library.RootFolder())); }}};
    for (const auto& [what, edit] : editors) {
        edit();
        auto* editor = Window.Browser().findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr) << what;
        editor->selectAll();
        // Typed key by key; the raw string keeps the backslash as a character to be refused.
        QTest::keyClicks(editor, R"(a*b/c:d?e\f)");
        EXPECT_EQ(editor->text(), "abcdef") << what;
        editor->clear();
        // Text inserted in one piece must lose its bad character and keep the rest, not be refused
        // as a whole.
        editor->insert("x?y");
        EXPECT_EQ(editor->text(), "xy") << what;
        // Removes the editor, so that the search in the next round cannot find this one again.
        delete editor;
    }
}

}  // namespace
