/*
 * Checks that a change made while a window is open reaches that window: new units alter the
 * picture of an open map, and a second import adds its track to the folder being shown. The
 * answers to dialogs are scripted on User before the command that brings the dialogs up.
 */
#include <QComboBox>
#include <QMessageBox>

#include "libraries/tracks/track_library.h"
#include "libraries/tracks/ui/tracks_window.h"
#include "mapview/map_view.h"
#include "support/app/journey.h"

namespace {

/// A walker and a sailor who change their settings while the windows are open.
using UnitsOnTheWay = Journey;

TEST_F(UnitsOnTheWay, TheScaleBarOnTheMapFollowsTheUnitsChosenWhileTheMapIsOpen) {
    REQUIRE_SAMPLES();
    auto& view = App().Get<TCvnMap>();
    view.OpenFile(SamplePath("geotiff/utm.tif"));
    // Nothing but the units changes, so any change in the picture is the bar's.
    const QImage map = Screenshot(view, "scale_bar_km");
    User.Accept("CvnPrefsDlg",
                [](QDialog& dialog) { Child<QComboBox>(dialog, "UnitsComboBox").setCurrentText("Statute"); });
    Run("Preferences");
    EXPECT_NE(Screenshot(view, "scale_bar_miles"), map) << "the bar in the corner of the map is in miles now";
}

using Hiker = Journey;

TEST_F(Hiker, ADaysTracksJoinTheImportedOnesWhileTheirFolderIsOpen) {
    REQUIRE_SAMPLES();
    const auto import = [&](const char* sample) {
        User.Files({SamplePath(sample)});
        Run("ImportData");
        auto* report = Window().findChild<QMessageBox*>("ImportReport");
        EXPECT_TRUE(report);
        const QString said = report ? report->text() : QString();
        // The next import looks for its report under the same name, so this one is deleted once
        // its text is taken; left alive, it could be found in place of the new one.
        delete report;
        return said;
    };
    auto& tracks = App().Get<TTrackLibrary>();
    import("gpx/cerknicko-jezero.gpx");
    Run("Tracks");
    // This reference is taken before the second import and read after it, so the count of nine
    // shows that the folder already open has grown.
    TFolder& imported = tracks.FolderOfPath(R"(\Tracks\GPX Import)");
    tracks.SetCurrentFolder(imported);
    Screenshot(App().Get<TGPSTrackForm>(), "tracks_in_gpx_import");

    EXPECT_EQ(import("gpx/around-visnjan-with-car.gpx"),
              "From around-visnjan-with-car.gpx:\n    1 track into \\Tracks\\GPX Import");
    EXPECT_EQ(imported.ItemIds().size(), 9U);
    EXPECT_FALSE(tracks.FindFolder(R"(\Tracks\GPX Import\GPX Import)")) << "no folder of the same name within";
}

}  // namespace
