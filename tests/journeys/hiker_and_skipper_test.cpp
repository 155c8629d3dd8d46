#include <QComboBox>
#include <QMessageBox>

#include "libraries/tracks/track_library.h"
#include "libraries/tracks/ui/tracks_window.h"
#include "mapview/map_view.h"
#include "support/app/journey.h"

namespace {

/// A walker and a sailor who change the units while their windows are open.
class UnitsOnTheWay : public Journey {
protected:
    void ChooseUnits(const QString& units) {
        User.Accept("CvnPrefsDlg", [&](QDialog& dialog) {
            auto& box = Child<QComboBox>(dialog, "UnitsComboBox");
            box.setCurrentText(units);
            ASSERT_EQ(box.currentText(), units);
        });
        Run("Preferences");
    }
};

TEST_F(UnitsOnTheWay, TheScaleBarOnTheMapFollowsTheUnitsChosenWhileTheMapIsOpen) {
    REQUIRE_SAMPLES();
    auto& view = App().Get<TCvnMap>();
    view.OpenFile(SamplePath("geotiff/utm.tif"));
    const QImage map = Screenshot(view, "scale_bar_km");
    ChooseUnits("Statute");
    EXPECT_NE(Screenshot(view, "scale_bar_miles"), map) << "the bar in the corner of the map is in miles now";
}

}  // namespace

namespace {

using Hiker = Journey;

TEST_F(Hiker, ADaysTracksJoinTheImportedOnesWhileTheirFolderIsOpen) {
    REQUIRE_SAMPLES();
    const auto import = [&](const char* sample) {
        User.Files({SamplePath(sample)});
        Run("ImportData");
        auto* report = Window().findChild<QMessageBox*>("ImportReport");
        EXPECT_TRUE(report);
        const QString said = report ? report->text() : QString();
        delete report;
        return said;
    };
    auto& tracks = App().Get<TTrackLibrary>();
    import("gpx/cerknicko-jezero.gpx");
    Run("Tracks");
    TFolder& imported = tracks.FolderOfPath(R"(\Tracks\GPX Import)");
    tracks.SetCurrentFolder(imported);
    Screenshot(App().Get<TGPSTrackForm>(), "tracks_in_gpx_import");

    EXPECT_EQ(import("gpx/around-visnjan-with-car.gpx"),
              "From around-visnjan-with-car.gpx:\n    1 track into \\Tracks\\GPX Import");
    EXPECT_EQ(imported.ItemIds().size(), 9U);
    EXPECT_FALSE(tracks.FindFolder(R"(\Tracks\GPX Import\GPX Import)")) << "no folder of the same name within";
}

}  // namespace
