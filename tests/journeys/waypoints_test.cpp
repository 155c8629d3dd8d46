#include "libraries/waypoints/waypoint.h"

#include <QLineEdit>
#include <QMessageBox>

#include "libraries/waypoints/ui/waypoints_window.h"
#include "libraries/waypoints/waypoint_library.h"
#include "libraries/waypoints/waypoint_markers.h"
#include "platform/files.h"
#include "support/app/journey.h"
#include "support/mapview/map_view_test.h"

using WaypointsJourney = Journey;

TEST_F(WaypointsJourney, AWaypointIsPlacedEditedDraggedAndThereAfterARestart) {
    AddTestKinds(App().Get<TMapKinds>());
    auto& view = App().Get<TCvnMap>();
    view.OpenFile(TTestMap::Path);
    Run("WaypointMode");
    DoubleClickMouse(view, {200, 150});
    auto& library = App().Get<TWaypointLibrary>();
    ASSERT_EQ(library.ItemCount(), 1);
    TCvnWP& waypoint = *library.AllItems().front();

    Run("Waypoints");
    User.Accept("SelectIconDlg", [](QDialog& dialog) { Child<QLineEdit>(dialog, "NameEdit").setText("Anchorage"); });
    Press(App().Get<TCvnWPForm>(), "EditButton");
    const TCvnMapObject& marker = *App().Get<TWaypointMarkers>().MapObjectOf(waypoint);
    EXPECT_EQ(marker.Caption(), "Anchorage");

    DragMouse(view, {{200, 150}, {250, 180}, {300, 220}});
    const TLatLong dropped = waypoint.Location();
    EXPECT_THAT(*view.LatLonToScreen(dropped), IsNearPoint(QPointF(300, 220), 1));
    Press(App().Get<TCvnWPForm>(), "LockedCheckBox");
    DragMouse(view, {{300, 220}, {350, 250}});
    Screenshot(Window(), "main_window_with_waypoint");
    Run("ImageMode");
    EXPECT_TRUE(marker.Hidden());

    Restart();
    const std::vector<TCvnWP*> loaded = App().Get<TWaypointLibrary>().AllItems();
    ASSERT_EQ(loaded.size(), 1);
    EXPECT_EQ(loaded[0]->Name(), "Anchorage");
    EXPECT_EQ(loaded[0]->Location(), dropped);
    EXPECT_FALSE(loaded[0]->Hidden());
}

TEST_F(WaypointsJourney, AWaypointDraggedPastTheEdgeOfAChartScrollsTheChartAfterIt) {
    REQUIRE_SAMPLES();
    User.File(SamplePath("bsb/11361_4.KAP"));
    Run("OpenMapFile");
    auto& view = App().Get<TCvnMap>();
    const QPoint start(view.width() / 2, view.height() - 60);
    TCvnWP& waypoint = App().Get<TWaypointLibrary>().AddWaypointAt(view.ScreenToLatLon(start));
    Run("WaypointMode");
    const TLatLong before = view.ScreenToLatLon(view.rect().center());
    const QPoint below(start.x(), view.height() + 40);
    DragMouse(view, {start, start + QPoint(0, 30), below});
    Screenshot(Window(), "waypoint_dragged_past_the_edge");
    // The chart has moved up under the window, and the waypoint lies where it was dropped, its icon in sight.
    EXPECT_LT(view.ScreenToLatLon(view.rect().center()).Latitude, before.Latitude);
    const QPointF dropped = view.LatLonToScreen(waypoint.Location()).value_or(QPointF(-1, -1));
    EXPECT_GT(dropped.y(), view.height() - 40);
    EXPECT_LT(dropped.y(), view.height() - 4);
    EXPECT_LT(waypoint.Location().Latitude, view.ScreenToLatLon(start).Latitude);
}

TEST_F(WaypointsJourney, APhotoNearAWaypointJoinsItUnlessTheUserWantsANewOne) {
    REQUIRE_SAMPLES();
    const QByteArray photo = ReadWholeFile(SamplePath("photo/lund.jpg"));
    const QStringList photos = {WriteHomeFile("a.jpg", photo), WriteHomeFile("b.jpg", photo),
                                WriteHomeFile("c.jpg", photo)};
    Run("Waypoints");
    auto& window = App().Get<TCvnWPForm>();
    auto& library = App().Get<TWaypointLibrary>();
    User.Files({photos[0]});
    Press(window, "ImportButton");
    ASSERT_EQ(library.ItemCount(), 1);
    const QString first = library.AllItems().front()->Name();
    User.Files({photos[1], photos[2]})
        .Message(first + " is less than 50 m from the import image.", QMessageBox::No)
        .Message(first + " is less than 50 m from the import image.", QMessageBox::Yes);
    Press(window, "ImportButton");
    EXPECT_TRUE(User.Finished());
    const std::vector<TCvnWP*> made = library.AllItems();
    ASSERT_EQ(made.size(), 2);
    EXPECT_EQ(made[0]->Links(), QStringList({photos[0], photos[1]}));
    EXPECT_EQ(made[1]->Links(), QStringList({photos[2]}));
}
