#include <QApplication>

#include "journeys/night_pixels.h"
#include "mapview/map_view.h"
#include "support/app/journey.h"

TEST_F(Journey, TheStyleIconAndDataPackDialogsByNightShowTheirPicturesDimmed) {
    REQUIRE_SAMPLES();
    Window().OpenFiles({SamplePath("s57/tacoma/US5WA22M/US5WA22M.000")});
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
}
