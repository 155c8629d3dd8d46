#include <QLineEdit>

#include "libraries/waypoints/ui/waypoints_window.h"
#include "libraries/waypoints/waypoint_markers.h"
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
