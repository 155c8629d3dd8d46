#include <QApplication>

#include "journeys/night_pixels.h"
#include "libraries/waypoints/ui/waypoints_window.h"
#include "libraries/waypoints/waypoint_library.h"
#include "mapview/map_view.h"
#include "support/app/journey.h"

TEST_F(Journey, TheStyleIconDataPackAndWaypointWindowsByNightShowTheirPicturesDimmed) {
    REQUIRE_SAMPLES();
    Window().OpenFiles({SamplePath("s57/tacoma/US5WA22M/US5WA22M.000")});
    App().Get<TWaypointLibrary>().AddWaypoint(nullptr, "Buoy", {47.28, -122.42});
    Run("Waypoints");
    Run("Night");
    const QRgb ceiling = NightCeiling(App().Get<TCvnMap>().Projection());
    const struct {
        const char* Command;
        const char* Dialog;
    } dialogs[] = {{"RouteOptions", "RouteSettingsDlg"},
                   {"TrackOptions", "TrackSettingsDlg"},
                   {"WaypointOptions", "SelectIconDlg"},
                   {"InstallDataPack", "FindDataPackDlg"}};
    for (const auto& [command, name] : dialogs) {
        bool seen = false;
        User.Reject(name, [&, name = name](QDialog& dialog) {
            seen = true;
            // The caret of a text field is drawn by the platform and not what is judged here.
            if (QWidget* focus = QApplication::focusWidget()) focus->clearFocus();
            EXPECT_EQ(BrightPixels(Screenshot(dialog, QString("night-") + name), ceiling), "") << name;
        });
        Run(command);
        EXPECT_TRUE(seen) << name;
    }
    // The icons of the waypoints in their list, as on the map, also when the list was open by day.
    auto& waypoints = App().Get<TCvnWPForm>();
    if (QWidget* focus = QApplication::focusWidget()) focus->clearFocus();
    EXPECT_EQ(BrightPixels(Screenshot(waypoints, "night-waypoints"), ceiling), "");
}
