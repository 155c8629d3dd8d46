/*
 * Plays a night passage with a simulated receiver and a manual clock, and checks that open windows
 * take up a change of units and that the arrival notice fits its label. Report moves the time on
 * and sends a fix, and ChooseUnits goes through the preferences dialog as a user would. The stored
 * speed and alarm distance must stay as they were while the figures on show are converted.
 */
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTreeWidget>

#include "geodesy/entry/location_edit.h"
#include "geodesy/entry/measurement_edits.h"
#include "gps/gps_receiver.h"
#include "gps/navigation/anchor_watch.h"
#include "gps/navigation/simulator.h"
#include "gps/ui/anchor_window.h"
#include "gps/ui/distance_windows.h"
#include "gps/ui/instruments/readout.h"
#include "gps/ui/navigation_window.h"
#include "gps/ui/simulator_window.h"
#include "libraries/line_defaults.h"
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

    // Time passes before the fix goes out, so two reports in a row never carry the same time, and
    // Settle lets the windows take the fix in before the caller looks at them.
    void Report(const TLatLong& at) {
        Clock.Advance(10s);
        Device.Report(at, 11, 315);
        Settle();
    }

    void ChooseUnits(const QString& units) {
        User.Accept("CvnPrefsDlg", [&](QDialog& dialog) {
            auto& box = Child<QComboBox>(dialog, "UnitsComboBox");
            box.setCurrentText(units);
            // In a list that cannot be edited, setCurrentText ignores a name that it does not
            // hold. This catches a misspelt unit, which would otherwise leave the old one chosen.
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
    // Takes the place of the window's own way of choosing a route. The window gets the address of
    // the fixture's Route, not a copy.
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
    // The rows start at 1 because the first point has no leg that leads to it.
    for (int leg = 1; leg < 3; ++leg) EXPECT_TRUE(legs.topLevelItem(leg)->text(2).endsWith("nm")) << leg;
    EXPECT_TRUE(Child<QLabel>(navigation, "RouteLabel").text().endsWith("nm to go"));
}

TEST_F(NightWatch, TheWindowsMadeAtTheStartTakeUpUnitsChosenLater) {
    Run("Distance");
    auto& distance = App().Get<TDistanceForm>();
    Child<TLocationEdit>(distance, "FromEdit").SetPosition({47.26, -122.43});
    Child<TLocationEdit>(distance, "ToEdit").SetPosition({47.28, -122.45});
    // Sent by hand once both ends are set, so that the distance is worked out from the whole pair.
    emit Child<TLocationEdit>(distance, "ToEdit").OnChange();
    const auto& between = Child<TReadout>(distance, "DistanceReadout");
    ASSERT_TRUE(between.Text().endsWith("km"));

    ChooseUnits("Nautical");
    EXPECT_TRUE(between.Text().endsWith("nm")) << qPrintable(between.Text());
    auto& speed = Child<TCvnSpeedEdit>(App().Get<TCvnSimForm>(), "SimulatorSpeed");
    EXPECT_EQ(speed.GetUnits(), TCvnSpeedUnits::Knots);
    // 20 / 1.852 = 10.799, shown as 10.8. Converted back that would be 20.0016, so the exact 20
    // below shows that the rounded text was not stored.
    EXPECT_EQ(Child<QLineEdit>(speed, "SpeedEdit").text(), "10.8") << "20 km/h, to a tenth of a knot";
    EXPECT_EQ(SimulatorSpeed.Get(), 20) << "the simulator keeps its speed";
    auto& leg = Child<TCvnDistEdit>(App().Get<TDestinationForm>(), "Distance");
    EXPECT_EQ(leg.GetUnits(), TCvnDistanceUnits::NauticalMiles);

    ChooseUnits("Statute");
    auto& radius = Child<TCvnDistEdit>(App().Get<TCvnAnchorForm>(), "AlarmDistance");
    EXPECT_EQ(radius.GetUnits(), TCvnDistanceUnits::Feet);
    // 50 m / 0.3048 = 164.04 feet. Reading the rounded 164 back would give 49.99 m, not the 50
    // expected below.
    EXPECT_EQ(Child<QLineEdit>(radius, "DistanceEdit").text(), "164");
    EXPECT_EQ(AnchorAlarmDistance.Get(), 50) << "the alarm keeps its distance";
    EXPECT_EQ(speed.GetUnits(), TCvnSpeedUnits::MilesPerHour);
    EXPECT_EQ(leg.GetUnits(), TCvnDistanceUnits::Miles);
    Run("Simulator");
    Screenshot(App().Get<TCvnSimForm>(), "simulator-statute");
}

TEST_F(NightWatch, TheArrivalNoticeShowsTheWholeNameOfTheMark) {
    RouteDefaults::Proximity.Set(50);
    TCvnBaseRoute passage;
    passage.AddPoint({52.88, 5.35}, "Stavoren harbour entrance");
    passage.AddPoint({52.885, 5.34}, "North cardinal buoy off the Vrouwezand");
    auto& navigation = App().Get<TCvnNavForm>();
    auto& simulator = App().Get<TCvnSimForm>();
    navigation.ChooseRoute = simulator.ChooseRoute = [&](QWidget*) { return TChosenRoute{"Evening sail", &passage}; };
    Run("Night");
    for (const char* id : {"Navigation", "Simulator"}) Run(id);
    Press(navigation, "RouteButton");
    Press(simulator, "RouteButton");
    Child<TCvnSpeedEdit>(simulator, "SimulatorSpeed").SetSpeed(72);
    Press(simulator, "StartButton");
    // At 72 km/h, or 20 m a second, a minute covers 1200 m, while the marks lie some 870 m apart.
    Clock.Advance(60s);
    Settle();
    const auto& notice = Child<QLabel>(navigation, "ArrivalNotice");
    ASSERT_TRUE(notice.isVisible());
    ASSERT_EQ(notice.text(), "Arrived at North cardinal buoy off the Vrouwezand. Navigation has ended.");
    Screenshot(navigation, "night-arrival");
    const QRect room = notice.contentsRect().adjusted(notice.indent(), 0, 0, 0);
    // Wraps the text at the width of the room and returns the size it then needs, which may be
    // taller than the room. A width beyond the room means that a single word does not fit.
    const QRect needed = notice.fontMetrics().boundingRect(room, Qt::TextWordWrap, notice.text());
    EXPECT_LE(needed.width(), room.width());
    EXPECT_LE(needed.height(), room.height()) << "the notice has the lines that its text needs";
}

}  // namespace
