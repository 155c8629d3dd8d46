#include <QApplication>
#include <QComboBox>
#include <QTabWidget>
#include <QTreeWidget>

#include "core/geo/great_circle.h"
#include "gps/gps_receiver.h"
#include "gps/ui/navigation_window.h"
#include "mapview/map_view.h"
#include "support/app/journey.h"
#include "support/gps/nmea_receiver.h"

using namespace std::chrono_literals;

namespace {

/// A skipper under way at night, who follows a route and changes the settings on the way.
class NightWatch : public Journey {
protected:
    void SetUp() override {
        Journey::SetUp();
        Device.ConnectTo(App().Get<TGpsReceiver>());
        Route.AddPoint({47.26, -122.43}, "Dock");
        Route.AddPoint({47.28, -122.45}, "Buoy");
        Route.AddPoint({47.30, -122.44}, "Point");
    }

    void Report(const TLatLong& at) {
        Clock.Advance(10s);
        Device.Report(at, 11, 315);
        Settle();
    }

    void ChooseUnits(const QString& units) {
        User.Accept("CvnPrefsDlg", [&](QDialog& dialog) {
            auto& box = Child<QComboBox>(dialog, "UnitsComboBox");
            box.setCurrentText(units);
            ASSERT_EQ(box.currentText(), units);
        });
        Run("Preferences");
    }

    TManualClock Clock;
    TSimulatedNmeaReceiver Device;
    TCvnBaseRoute Route;
};

TEST_F(NightWatch, TheLegsOfTheRouteFollowTheUnitsWhileTheWindowIsOpen) {
    auto& navigation = App().Get<TCvnNavForm>();
    navigation.ChooseRoute = [&](QWidget*) { return TChosenRoute{"Night passage", &Route}; };
    Run("Night");
    Run("Navigation");
    Press(navigation, "RouteButton");
    Report({47.261, -122.431});
    Child<QTabWidget>(navigation, "Pages").setCurrentIndex(1);
    const auto& legs = Child<QTreeWidget>(navigation, "PointList");
    ASSERT_EQ(legs.topLevelItemCount(), 3);
    EXPECT_TRUE(legs.topLevelItem(1)->text(2).endsWith("km"));

    ChooseUnits("Nautical");
    Report({47.262, -122.432});
    Screenshot(navigation, "night-route-legs-nautical");
    for (int leg = 1; leg < 3; ++leg) EXPECT_TRUE(legs.topLevelItem(leg)->text(2).endsWith("nm")) << leg;
    EXPECT_TRUE(Child<QLabel>(navigation, "RouteLabel").text().endsWith("nm to go"));
}

}  // namespace
