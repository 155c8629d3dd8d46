/*
 * Opens the plotting and sun windows by command in the running program and reads their widgets
 * back. The tests run on the shared journey fixture, so the grid or map view that a check depends
 * on is set in the test itself. The last test needs no window: it compares the probe's JSON answer
 * with the expected references.
 */
#include <QCheckBox>
#include <QLineEdit>
#include <QTabWidget>

#include "app/app_context.h"
#include "geodesy/entry/location_edit.h"
#include "geodesy/text/display_grid.h"
#include "geodesy/ui/plot_point_window.h"
#include "geodesy/ui/sun_calculator.h"
#include "mapview/map_view.h"
#include "support/app/journey.h"

using Positions = Journey;

TEST_F(Positions, TheWindowsOpenAndFollowTheChosenGrid) {
    Run("PlotPoint");
    Run("SunriseSunset");
    EXPECT_TRUE(App().Get<TPlotPtForm>().isVisible());
    EXPECT_TRUE(App().Get<TfrmSRCalc>().isVisible());
    // Both stay over other programs and open over the middle of the main window.
    for (const QWidget* window :
         std::initializer_list<const QWidget*>{&App().Get<TPlotPtForm>(), &App().Get<TfrmSRCalc>()}) {
        EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) << window->objectName().toStdString();
        // The two offsets are added, so centres 5 pixels apart across and 3 down pass, while 5 and
        // 4 fail.
        const QPoint apart = window->geometry().center() - Window().geometry().center();
        EXPECT_LE(apart.manhattanLength(), 8) << window->objectName().toStdString();
    }

    LocationGrid.Set(DisplayGrid::Swiss);
    emit App().SettingsChanged();
    EXPECT_EQ(Child<QTabWidget>(App().Get<TPlotPtForm>(), "PageControl").tabText(1), "Swiss Grid");
}

TEST_F(Positions, WithNoFixTheSunIsReckonedForTheMapCentreAndSaysSo) {
    Run("WorldMap");
    // The corners give a centre of (43.9 + 43.5) / 2 = 43.7 and (7.2 + 7.6) / 2 = 7.4, which the
    // checks below expect.
    App().Get<TCvnMap>().ZoomToArea({43.9, 7.2}, {43.5, 7.6});
    Run("SunriseSunset");
    auto& calculator = App().Get<TfrmSRCalc>();
    const TLatLong place = Child<TLocationEdit>(calculator, "LocationEdit").GetPosition();
    EXPECT_NEAR(place.Latitude, 43.7, 0.05);
    EXPECT_NEAR(place.Longitude, 7.4, 0.05);
    EXPECT_EQ(Child<QLineEdit>(calculator, "SpecialConditionsEdit").text(), "No GPS fix: for the map centre");
    // A place typed meanwhile gives way to the map centre again when the GPS is chosen once more.
    auto& useGps = Child<QCheckBox>(calculator, "UseGpsCheckBox");
    useGps.setChecked(false);
    EXPECT_EQ(Child<QLineEdit>(calculator, "SpecialConditionsEdit").text(), "");
    // Latitude 10 lies far from 43.7, so the check after the box is ticked cannot pass on the
    // typed place.
    Child<TLocationEdit>(calculator, "LocationEdit").SetPosition({10, 10});
    useGps.setChecked(true);
    EXPECT_NEAR(Child<TLocationEdit>(calculator, "LocationEdit").GetPosition().Latitude, 43.7, 0.05);
    EXPECT_EQ(Child<QLineEdit>(calculator, "SpecialConditionsEdit").text(), "No GPS fix: for the map centre");
    Screenshot(calculator, "sun_without_fix");
}

TEST_F(Positions, TheProbeWritesMgrs) {
    // The pole's reference starts with letters alone, as MGRS has no zone numbers in the polar
    // regions.
    EXPECT_EQ(Probe({"mgrs"}, "48.8582 2.2945\n90 0\n"), QJsonArray({"31UDQ4825111932", "ZAH0000000000"}));
}
