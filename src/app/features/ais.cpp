#include <QDockWidget>
#include <QMenu>

#include "app/features/features.h"
#include "app/maps/map_opener.h"
#include "core/profile/app_profile.h"
#include "core/translate.h"
#include "core/ui/icons.h"
#include "core/ui/message_box.h"
#include "mapview/map_modes.h"
#include "mapview/map_view.h"
#include "marine/ais/ais_input.h"
#include "marine/ais/ais_layer.h"
#include "marine/ais/ui/ais_dashboard.h"

namespace {

/// The numbers are stored.
enum class DashboardState { Hidden, Collapsed, Expanded };

const TSetting<DashboardState> AisDashboardState{"Dashboards", "AIS", DashboardState::Hidden};

/// The frame has a caption bar of its own.
QDockWidget& Dock(AppContext& app, TAISDashFrame& frame) {
    QDockWidget& dock = *app.Window.AddDashboard("AisDashboard", frame.GetCaption(), &frame, Qt::BottomDockWidgetArea);
    dock.setTitleBarWidget(new QWidget(&dock));
    QObject::connect(&frame, &TAISDashFrame::OnClose, &dock, [&] {
        dock.hide();
        frame.show();
    });
    app.On(&AppContext::Started, [&] {
        const DashboardState state = AisDashboardState.Get();
        dock.setVisible(state == DashboardState::Collapsed || state == DashboardState::Expanded);
        frame.SetCollapsed(state == DashboardState::Collapsed);
    });
    app.On(&AppContext::Closing, [&] {
        const DashboardState shown = frame.IsCollapsed() ? DashboardState::Collapsed : DashboardState::Expanded;
        AisDashboardState.Set(dock.isHidden() ? DashboardState::Hidden : shown);
    });
    return dock;
}

void AddQuery(AppContext& app, const std::function<void()>& present) {
    auto& view = app.Get<TCvnMap>();
    const auto& traffic = app.Get<TCvnNmeaVdm>();
    const auto pointer = std::make_shared<TLatLong>(InvalidLatLong);
    QObject::connect(&app.Get<TMapModes>(), &TMapModes::FillingMenu, &traffic,
                     [pointer](QMenu&, const TLatLong& position) { *pointer = position; });
    const auto query = [&, pointer, present] {
        app.Get<TAISDashFrame>().SelectVesselAt(*pointer, SearchDegreesPerPixel(view.Projection()), present);
    };
    app.Commands.Add(Menu::MapContext, "QueryAisTargets", Translate("Ais.Query", "Query AIS Targets"), query)
        .VisibleWhen([&] { return traffic.GetVesselCount() > 0; });
}

}  // namespace

void AddAis(AppContext& app) {
    if (!GetAppProfile().AisEnabled || !EncSupportEnabled()) return;
    auto& view = app.Get<TCvnMap>();
    auto& traffic = app.Own<TCvnNmeaVdm>();
    auto& input = app.Own<TAisInput>(traffic, app.Get<TCvnCommPool>(), app.Get<TGpsReceiver>());
    view.Layers().Add(app.Own<TAisLayer>(traffic));
    auto& frame = app.Own<TAISDashFrame>(traffic, input);
    const auto present = [&frame, &dock = Dock(app, frame)] {
        dock.show();
        frame.Expand();
    };
    QObject::connect(&frame, &TAISDashFrame::OnShowPosition, &view, [&app](const TLatLong& position) {
        ReportErrors([&] { app.Get<TMapOpener>().ShowPosition(position); });
    });

    app.Commands.Add(Menu::Ais, "Ais", Translate("F0090040", "AIS..."), present).WithIcon(ToolIcon("ship"));
    app.Commands.Add(Menu::Ais, "AisPort", Translate("Ais01175", "Change Port") + "...", [&] { frame.ChangePort(); });
    app.Commands.Add(Menu::Settings, "AisSettings", Translate("F0090040", "AIS..."), [&frame, present] {
        present();
        frame.ShowOptionsPage();
    });
    AddQuery(app, present);

    app.On(&AppContext::Started, [&] { input.Open(); });
    app.On(&AppContext::Closing, [&] { input.Close(); });
    app.On(&AppContext::SettingsChanged, [&] {
        frame.LoadOptionControls();
        frame.RefreshVesselList();
    });
}
