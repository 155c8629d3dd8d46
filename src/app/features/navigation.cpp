#include <memory>

#include "app/features/features.h"
#include "app/frame/status_panes.h"
#include "app/vessel/steering_line.h"
#include "core/profile/app_profile.h"
#include "core/translate.h"
#include "core/ui/icons.h"
#include "gps/ui/anchor_window.h"
#include "gps/ui/distance_windows.h"
#include "gps/ui/navigation_window.h"
#include "gps/ui/side_frames.h"
#include "gps/ui/simulator_window.h"
#include "gps/ui/trip_window.h"
#include "mapview/grid/user_layers.h"
#include "mapview/map_modes.h"
#include "mapview/map_view.h"

namespace {

TCommand& AddWindowCommand(AppContext& app, const QString& id, const QString& caption, TToolWindow& window) {
    return app.Commands.Add(Menu::Navigate, id, caption, [&window] { window.Present(); });
}

void AddMeasuring(AppContext& app, const TGpsReceiver& receiver) {
    AddWindowCommand(app, "Distance", Translate("Distance.Command", "&Distance"),
                     app.Own<TDistanceForm>(receiver, &app.Window));
    AddWindowCommand(app, "Destination", Translate("Destination.Command", "D&estination"),
                     app.Own<TDestinationForm>(receiver, &app.Window));
    app.Own<TDistForm>(&app.Window);
}

void AddCursorWindow(AppContext& app, const TGpsReceiver& receiver, TCvnMap& view) {
    auto& popUp = app.Own<TCvnLocForm>(receiver, &app.Window);
    view.installEventFilter(&popUp);
    QObject::connect(&view, &TCvnMap::OnMouseMove, &popUp, [&](const TMapMouseEvent& event) {
        // The colour of the cursor pane, which is faint beside the map.
        const auto group = event.OnMap ? QPalette::Active : QPalette::Disabled;
        popUp.SetFontColor(app.Window.palette().color(group, QPalette::WindowText));
        // The text of the status pane, which in distance mode is the distance measured.
        const bool measuring = app.Get<TMapModes>().Current() == MapMode::Distance;
        popUp.Extra1Text = measuring ? QString() : view.Host().GetStatusTextAt(event.Position);
        popUp.SetCursorLocation(event.Position, view.mapToGlobal(event.Point));
    });
    app.Commands
        .Add(Menu::Dashboards, "CursorWindow", Translate("Gps.CursorCommand", "GPS to Cursor"),
             [] { CursorWindow.Set(!CursorWindow.Get()); })
        .CheckedWhen([] { return CursorWindow.Get(); });
}

void AddCompass(AppContext& app, const TCvnMap& view) {
    auto& layers = app.Get<TCvnLayersForm>();
    auto& compass = *Make<TCompassInfoFrame>(&app.Window, "CompassFrame");
    // Shown at first beside those of the position, which only an edition with a GPS has.
    app.Window.AddDashboard("CompassDashboard", Translate("Compass.Title", "Compass"), &compass,
                            GetAppProfile().GpsEnabled ? DashboardLook::Shown : DashboardLook::Hidden);
    const auto refresh = [&] {
        // The bar lies across the screen, so it goes by the ground across the view's centre, as the scale does.
        constexpr double MetresPerInch = 0.0254;
        const double metresPerPixel = view.GetScreenScale() * MetresPerInch / view.logicalDpiX();
        compass.DrawCompass(metresPerPixel, view.GetRotation());
        compass.SetScale(EffectiveScale(view));
        // The same picture stands in the corner of the map while the compass layer is on.
        layers.SetCompassBitmap(view.HasMap() ? compass.RenderImage() : QImage());
    };
    QObject::connect(&view, &TCvnMap::OnViewChanged, &compass, refresh);
    QObject::connect(&view, &TCvnMap::OnMapChange, &compass, refresh);
    QObject::connect(&compass, &TCompassInfoFrame::OnLookChange, &compass, refresh);
}

void AddSteering(AppContext& app, TGpsReceiver& receiver) {
    auto& navigator = app.Own<TNavigator>(receiver);
    app.Own<TSteeringLine>(receiver, navigator, app.Get<TCvnMap>());
    auto& output = app.Own<TNmeaOutput>(app.Get<TCvnCommPool>(), receiver, navigator);
    auto& simulator = app.Own<TSimulator>(receiver);
    AddWindowCommand(app, "Navigation", Translate("Nav.Command", "&Navigation"),
                     app.Own<TCvnNavForm>(receiver, navigator, output, &app.Window))
        .WithIcon(ToolIcon("navigation"));
    AddWindowCommand(app, "Simulator", Translate("Sim.Command", "&Simulator"),
                     app.Own<TCvnSimForm>(simulator, &app.Window));
    app.Window.AddDashboard("NavigationDashboard", Translate("Nav.Title", "Navigation"),
                            Make<TNavInfoFrame>(&app.Window, "NavInfoFrame", receiver, navigator),
                            DashboardLook::Shown);
    app.On(&AppContext::Started, [&] { output.Open(); });
    app.On(&AppContext::Closing, [&] { simulator.Stop(); });
}

void AddTrip(AppContext& app, const TGpsReceiver& receiver) {
    auto& trip = app.Own<TTrip>(receiver);
    AddWindowCommand(app, "Odometer", Translate("Trip.Command", "Trip &Odometer"),
                     app.Own<TTripForm>(receiver, trip, &app.Window));
    app.On(&AppContext::SaveLibraries, [&] { trip.SaveSettings(); });
}

void AddAnchorWatch(AppContext& app, const TGpsReceiver& receiver) {
    auto& watch = app.Own<TAnchorWatch>(receiver);
    // Before the first position there is no boat to anchor. A position lost later leaves the anchor to be watched.
    const auto positionReceived = std::make_shared<bool>(false);
    AddWindowCommand(app, "AnchorWatch", Translate("Anchor.Command", "&Anchor Watch"),
                     app.Own<TCvnAnchorForm>(receiver, watch, &app.Window))
        .WithIcon(ToolIcon("anchor"))
        .CheckedWhen([&] { return watch.GetWatchState() != WatchState::Off; })
        .EnabledWhen([positionReceived] { return *positionReceived; });
    QObject::connect(&receiver, &TFixSource::OnLocationChanged, &watch, [&app, &receiver, positionReceived] {
        if (receiver.FixAge() && !std::exchange(*positionReceived, true)) app.Commands.Refresh();
    });
    app.On(&AppContext::Closing, [&] { watch.Disarm(); });
}

}  // namespace

void AddNavigation(AppContext& app) {
    auto& receiver = app.Get<TGpsReceiver>();
    AddMeasuring(app, receiver);
    AddCursorWindow(app, receiver, app.Get<TCvnMap>());
    AddCompass(app, app.Get<TCvnMap>());
    if (!GetAppProfile().GpsEnabled) return;
    AddSteering(app, receiver);
    AddTrip(app, receiver);
    if (GetAppProfile().AnchorWatchEnabled) AddAnchorWatch(app, receiver);
}
