#include "core/graphics/display_mode.h"

#include <QApplication>

#include "elevation/profile/ui/profile_window.h"
#include "libraries/routes/route_library.h"
#include "libraries/routes/ui/routes_window.h"
#include "support/app/journey.h"

namespace {

/// The mean lightness of a picture, 0 to 255.
int Lightness(const QImage& picture) {
    return picture.scaled(1, 1, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).pixelColor(0, 0).lightness();
}

}  // namespace

TEST_F(Journey, DuskAndNightDarkenTheWindow) {
    int lightness = 256;
    for (const char* command : {"Day", "Dusk", "Night"}) {
        Run(command);
        Settle();
        EXPECT_TRUE(App().Commands.Find(command)->isChecked());
        const int now =
            Screenshot(Window(), QString("main-") + command).pixelColor(Window().width() - 3, 3).lightness();
        EXPECT_LT(now, lightness);
        lightness = now;
    }
    EXPECT_EQ(GetDisplayMode(), DisplayMode::Night);
}

TEST_F(Journey, TheProfileChartDarkensWithItsWindow) {
    TCvnRoute& route = App().Get<TRouteLibrary>().NewRouteInSelectedFolder("Walk");
    route.AddPoint({50, 1});
    route.AddPoint({50.01, 1.01});
    Run("Routes");
    App().Get<TCvnRouteForm>().SelectRoute(route);
    Run("RouteProfile");
    TCvnProfiler* profile = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window->objectName() == "CvnProfiler") profile = qobject_cast<TCvnProfiler*>(window);
    }
    ASSERT_TRUE(profile);
    auto& chart = Child<QWidget>(*profile, "chrTrail");
    const int byDay = Lightness(Screenshot(chart, "profile-Day"));
    Run("Night");
    const int byNight = Lightness(Screenshot(chart, "profile-Night"));
    // As dark as the rest of the window, which the night palette keeps below a quarter of the day's.
    EXPECT_LT(byNight, byDay / 4);
    EXPECT_LT(byNight, Lightness(Screenshot(*profile, "profile-window-Night")) + 8);
    Run("Day");
    EXPECT_EQ(Lightness(Screenshot(chart, "profile-Day-again")), byDay);
}
