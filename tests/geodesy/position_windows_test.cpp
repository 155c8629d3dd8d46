/*
 * Drives the windows for plotting a point, choosing a UTM zone and reckoning sunrise as a user
 * would, with keys, clicks and values set in child widgets found by object name. Results are read
 * from the widgets, from the signals a window emits and from a dialog's fields after it closes.
 * GPS fixes reach the sun calculator through the shared GpsObservers, so a test sends one without
 * touching the window. Renaming a widget breaks the lookups here.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

#include "core/objects/observers.h"
#include "geodesy/entry/location_edit.h"
#include "geodesy/text/display_grid.h"
#include "geodesy/ui/plot_point_window.h"
#include "geodesy/ui/sun_calculator.h"
#include "geodesy/ui/utm_zone_dialog.h"
#include "support/dialog_script.h"
#include "support/geodesy/positions.h"

TEST(PlotPointWindow, EnterPlotsAndEscapeHidesThePoint) {
    TPlotPtForm window(nullptr);
    TLatLongArray plotted;
    int hidden = 0;
    QObject::connect(&window, &TPlotPtForm::OnPlot, [&](const TLatLong& place) { plotted.push_back(place); });
    QObject::connect(&window, &TPlotPtForm::OnHide, [&] { ++hidden; });
    window.Present();
    auto& location = Child<TLocationEdit>(window, "LocationEdit");
    location.SetPosition({48.8582, 2.2945});
    Screenshot(window, "plot_point");
    // The key goes to an edit field, not to the window, so Return has to plot while the user is
    // still typing there.
    QTest::keyClick(&Child<QLineEdit>(window, "LatDegEdit"), Qt::Key_Return);
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_EQ(plotted, (TLatLongArray{{48.8582, 2.2945}}));
    EXPECT_EQ(hidden, 1);
    // Escape takes away the plotted point and leaves the window open.
    EXPECT_TRUE(window.isVisible());

    auto& mgrs = Child<QLineEdit>(window, "MgrsEdit");
    // With Ctrl and Alt held, a left click fills MgrsEdit from the position and a right click
    // further down sets the position from its text.
    QTest::mouseClick(&window, Qt::LeftButton, Qt::ControlModifier | Qt::AltModifier, {2, 2});
    EXPECT_EQ(mgrs.text(), "31UDQ4825111932");
    mgrs.setText("27WWL0000098128");
    QTest::mouseClick(&window, Qt::RightButton, Qt::ControlModifier | Qt::AltModifier, {2, 2});
    EXPECT_LT(MetresApart(window.GetLocation(), {64.01, -21}), 1);
    Child<QTabWidget>(window, "PageControl").setCurrentIndex(1);
    Settle();
    Screenshot(window, "plot_point_grid");
}

TEST(UtmZoneDialog, OnlyOkChangesTheZone) {
    TUTMZoneDlg dialog(nullptr);
    dialog.South = true;
    // Runs once for each showing of the dialog. Zone 0 is shown as 1, the lowest the box offers,
    // and the second showing must start from 1 again, which proves that the 33 of the cancelled
    // one was dropped.
    const auto choose = [](QDialog& shown) {
        EXPECT_EQ(Child<QSpinBox>(shown, "ZoneSpinEdit").value(), 1);
        Child<QSpinBox>(shown, "ZoneSpinEdit").setValue(33);
        Screenshot(shown, "utm_zone");
    };
    TDialogScript user;
    // The answers are queued first because Execute returns only after the dialog has been
    // answered; they are used in this order.
    user.Reject("UTMZoneDlg", choose).Accept("UTMZoneDlg", choose);
    EXPECT_FALSE(dialog.Execute());
    // Cancelling leaves the 0 from before, not the 1 that the box displayed.
    EXPECT_EQ(dialog.Zone, 0);
    EXPECT_TRUE(dialog.Execute());
    EXPECT_EQ(std::pair(dialog.Zone, dialog.South), std::pair(33, true));
}

TEST(SunCalculator, FollowsTheReceiverTheDateAndTheZone) {
    TfrmSRCalc window(true, nullptr);
    window.Present();
    const auto shown = [&](const char* name) { return Child<QLineEdit>(window, name).text(); };
    const auto receive = [](const TLatLong& place) {
        GpsObservers().Notify(nullptr, GpsEvent::Position, {.Status = GpsFixStatus::Fix, .Location = place});
    };
    auto& date = Child<QDateEdit>(window, "DateEdit");
    date.setDate({2024, 5, 21});
    // Page Up moves the date on by a month, to 21 June.
    QTest::keyClick(&date, Qt::Key_PageUp);
    // With the system's zone in use the times would depend on the machine that runs the test.
    Child<QCheckBox>(window, "UseSystemZoneCheckBox").setChecked(false);
    Child<QSpinBox>(window, "BiasHourEdit").setValue(0);
    Child<QSpinBox>(window, "BiasMinuteEdit").setValue(30);
    receive({51.5074, -0.1278});
    // Sunrise in London is at 3:43 UTC on that day, and the bias of 0:30 makes it 4:13.
    EXPECT_EQ(shown("SunriseTimeEdit"), "4:13");
    Child<QSpinBox>(window, "BiasHourEdit").setValue(-1);
    // The minutes take the sign of the hours: -1 and 30 mean -1:30, so 3:43 becomes 2:13 and not
    // 3:13.
    EXPECT_EQ(shown("SunriseTimeEdit"), "2:13");
    Screenshot(window, "sun_calculator");

    receive({78, 15});
    EXPECT_EQ(shown("SunsetTimeEdit") + ", " + shown("SpecialConditionsEdit"), "N/A, Sun up all day");
    Child<QCheckBox>(window, "UseGpsCheckBox").setChecked(false);
    // On the equator the sun sets daily, so a time would appear if this fix were still followed;
    // N/A shows that it was ignored.
    receive({0, 0});
    EXPECT_EQ(shown("SunsetTimeEdit"), "N/A");
}

TEST(PositionWindows, StayOnTopCentredOnTheMainWindow) {
    QWidget owner;
    owner.setGeometry(150, 120, 1100, 760);
    owner.show();
    // The owner must be on screen first, since the other windows are centred on its geometry.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    TPlotPtForm plot(&owner);
    TfrmSRCalc sun(false, &owner);
    for (TToolWindow* window : std::initializer_list<TToolWindow*>{&plot, &sun}) {
        window->Present();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) << window->objectName().toStdString();
        const QPoint apart = window->geometry().center() - owner.geometry().center();
        // A few pixels are allowed, across and down together, for rounding and window frames.
        EXPECT_LE(apart.manhattanLength(), 8) << window->objectName().toStdString();
    }
    // The zone is the system's, named as the program names it.
    const auto& zone = Child<QCheckBox>(sun, "UseSystemZoneCheckBox");
    EXPECT_TRUE(zone.text().startsWith("Use &Windows Time Zone")) << zone.text().toStdString();
    const auto& hours = Child<QSpinBox>(sun, "BiasHourEdit");
    EXPECT_EQ(std::pair(hours.minimum(), hours.maximum()), std::pair(-12, 13));
}

TEST(SunCalculator, ReckonsAFixThatTheGridOnShowCannotGive) {
    // Set before the window is built, so that it opens on a grid that has no coordinates for the
    // pole. The reckoning has to work from the fix itself and not from the grid's text.
    LocationGrid.Set(DisplayGrid::LambertNc);
    TfrmSRCalc window(true, nullptr);
    window.Present();
    Child<QTabWidget>(window, "PageControl").setCurrentIndex(1);
    GpsObservers().Notify(nullptr, GpsEvent::Position, {.Status = GpsFixStatus::Fix, .Location = {90, 0}});
    EXPECT_EQ(Child<QLineEdit>(window, "SpecialConditionsEdit").text(), "Sun down all day");
}
