#include "app/app_context.h"
#include "app/main_window.h"
#include "core/objects/observers.h"
#include "core/profile/app_profile.h"
#include "core/translate.h"
#include "core/ui/icons.h"
#include "core/units/display_settings.h"
#include "geodesy/ui/plot_point_window.h"
#include "geodesy/ui/sun_calculator.h"

namespace {

void ShowSunCalculator(AppContext& app) {
    const TAppProfile& profile = GetAppProfile();
    auto* calculator = app.Find<TfrmSRCalc>();
    if (!calculator) calculator = &app.Own<TfrmSRCalc>(profile.GpsEnabled, &app.Window);
    if (profile.GetViewCentreHandler) calculator->SetLocation(profile.GetViewCentreHandler());
    calculator->Present();
}

}  // namespace

void AddPositions(AppContext& app) {
    // All editions share the depth units: the first one to run settles them.
    SetDepthUnits(GetDepthUnits());

    // Location edits know nothing of the features; they follow the grid setting through this list.
    app.On(&AppContext::SettingsChanged, [] { SettingsObservers().Notify(); });

    // Made when first shown: the map view and the moving map connect to it through `WhenMade`.
    app.OwnWhenAsked<TPlotPtForm>([&app]() -> TPlotPtForm& { return app.Own<TPlotPtForm>(&app.Window); });
    app.Commands
        .Add(Menu::Places, "PlotPoint", Translate("Positions.PlotPoint", "&Plot Point..."),
             [&app] { app.Get<TPlotPtForm>().Present(); })
        .WithIcon(ToolIcon("map-pin-plus"));
    app.Commands
        .Add(Menu::Tools, "SunriseSunset", Translate("Positions.SunriseSunset", "&Sunrise/Sunset..."),
             [&app] { ShowSunCalculator(app); })
        .WithIcon(ToolIcon("sunrise"));
}
