#include <QTabWidget>

#include "app/app_context.h"
#include "geodesy/text/display_grid.h"
#include "geodesy/ui/plot_point_window.h"
#include "geodesy/ui/sun_calculator.h"
#include "support/app/journey.h"

using Positions = Journey;

TEST_F(Positions, TheWindowsOpenAndFollowTheChosenGrid) {
    Run("PlotPoint");
    Run("SunriseSunset");
    EXPECT_TRUE(App().Get<TPlotPtForm>().isVisible());
    EXPECT_TRUE(App().Get<TfrmSRCalc>().isVisible());

    LocationGrid.Set(DisplayGrid::Swiss);
    emit App().SettingsChanged();
    EXPECT_EQ(Child<QTabWidget>(App().Get<TPlotPtForm>(), "PageControl").tabText(1), "Swiss Grid");
}

TEST_F(Positions, TheProbeWritesMgrs) {
    EXPECT_EQ(Probe({"mgrs"}, "48.8582 2.2945\n90 0\n"), QJsonArray({"31UDQ4825111932", "ZAH0000000000"}));
}
