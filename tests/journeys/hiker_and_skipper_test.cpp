#include <QComboBox>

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
