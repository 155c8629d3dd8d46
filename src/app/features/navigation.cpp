#include <QTimer>

#include <memory>

#include "app/features/features.h"
#include "app/frame/status_panes.h"
#include "app/vessel/steering_line.h"
#include "core/profile/app_profile.h"
#include "core/translate.h"
#include "core/ui/icons.h"
#include "core/ui/message_box.h"
#include "geodesy/text/location_text.h"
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
        // The colour of the cursor pane.
        popUp.SetFontColor(CursorTextColor(event.OnMap, app.Window.palette()));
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

// The watch that is on, kept while it lasts so that a run that does not end in order takes it up again.
const TSetting<bool> WatchedAnchor{"Anchor", "Watching", false};
const TSetting<double> WatchedLatitude{"Anchor", "Latitude", 0};
const TSetting<double> WatchedLongitude{"Anchor", "Longitude", 0};

/// Stores whether the watch is on and where its anchor lies, on disk at once, and only when that changes: an alarm
/// that comes and goes writes nothing.
void KeepAnchorWatch(const TAnchorWatch& watch) {
    const bool on = watch.GetWatchState() != WatchState::Off;
    const TLatLong anchor = on ? watch.Anchor() : TLatLong{0, 0};
    if (WatchedAnchor.Get() == on && WatchedLatitude.Get() == anchor.Latitude &&
        WatchedLongitude.Get() == anchor.Longitude)
        return;
    WatchedAnchor.Set(on);
    WatchedLatitude.Set(anchor.Latitude);
    WatchedLongitude.Set(anchor.Longitude);
    try {
        Settings::Flush();
    } catch (const EFileError&) {
        // The saves tell of the disk.
    }
}

/// A watch that was on when the last run stopped without closing watches again at its anchor, and says so once. Before
/// a fix comes it counts the time without a position, as it always does, and alarms when that lasts.
void ResumeAnchorWatch(TAnchorWatch& watch) {
    const TLatLong anchor{WatchedLatitude.Get(), WatchedLongitude.Get()};
    if (!WatchedAnchor.Get() || !IsValidLatLong(anchor)) return KeepAnchorWatch(watch);
    watch.Arm(anchor);
    ShowInformationBox(Translate("Anchor.Resumed",
                                 "The anchor watch was on when the program stopped. It watches again at the anchor "
                                 "%1.")
                           .arg(FormatLocation(anchor)));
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
    app.On(&AppContext::Started, [&watch] {
        QTimer::singleShot(0, &watch, [&watch] {
            ReportErrors([&] { ResumeAnchorWatch(watch); });
            QObject::connect(&watch, &TAnchorWatch::OnStateChange, &watch, [&watch] { KeepAnchorWatch(watch); });
        });
    });
    // Closing the program ends the watch: no alarm could sound after it, and one taken up at a later start, perhaps
    // in another anchorage, would alarm at once. Only a run that stops without closing leaves it to be taken up.
    app.On(&AppContext::Closing, [&] {
        watch.Disarm();
        KeepAnchorWatch(watch);
    });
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
