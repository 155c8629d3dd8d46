// All that the program knows of chart-card charts as a kind of map is said here.

#include <QMenu>

#include "app/features/features.h"
#include "app/maps/map_opener.h"
#include "charts/cards/chart_card_reader.h"
#include "charts/cards/chart_card_terrain.h"
#include "charts/cards/shown_chart.h"
#include "charts/cards/ui/panorama_dialog.h"
#include "charts/cardview/selvarin_chart.h"
#include "charts/cardview/ui/selvarin_dashboard.h"
#include "core/translate.h"
#include "core/ui/message_box.h"
#include "elevation/meshes/trennik_library.h"
#include "libraries/waypoints/ui/waypoints_window.h"
#include "libraries/waypoints/waypoint.h"
#include "libraries/waypoints/waypoint_library.h"
#include "maplibrary/map_library.h"
#include "mapview/map_kinds.h"
#include "mapview/map_modes.h"
#include "mapview/map_view.h"
#include "platform/clock.h"

namespace {

/// Lets chart-card readers hold the terrain-mesh library through its binding.
class TTerrainBinding : public TChartCardTerrain {
public:
    /// Charts open without their terrain when its component is missing.
    bool Load() override {
        try {
            return LoadTrennikLib();
        } catch (const ECvnTrennik&) {
            return false;
        }
    }
    void Unload() override { UnloadTrennikLib(); }
    void Initialise() override {
        // The module, then the two pairs that the library expects.
        if (!Trennik::InitTrennikLib(0, 0, 4096, 0, 4096)) throw ECvnTrennik("InitTrennikLib : refused");
    }
    void ShutDown() override { Trennik::ShutDownTrennikLib(); }
    void WaitForBuilds() override { WaitForTrennikBuilds(); }
    void ScanDatasets(const QString& folder) override { ScanTrennikDatasets(folder); }
    bool OpenDataset(const QString& path) override { return Trennik::OpenDataset(path); }
    void SetDataPath(const QString& folder) override { Trennik::SetDataPath(folder); }
};

TCvnSelvarinChart* ShownChartCard(const TCvnMap& view) {
    auto* chart = view.HostAs<TCvnSelvarinChart>();
    return chart && chart->IsLoaded() ? chart : nullptr;
}

/// A port's waypoint goes into the current folder, its services as its comment and description.
void ConnectDashboard(AppContext& app, TSelvarinDashFrame& dashboard) {
    dashboard.OnCreateWaypoint = [&app](const QString& name, const TLatLong& position, const QString& services) {
        TCvnWP& waypoint = app.Get<TWaypointLibrary>().AddWaypoint(nullptr, name, position);
        waypoint.SetComment(services);
        waypoint.Description = services;
        app.Get<TCvnWPForm>().SelectWaypoint(waypoint);
    };
    dashboard.SetMapInfoHandler([&app] { app.Commands.Run("MapInformation"); });
    dashboard.OnShowPanorama = [&app](const TLatLong& position) {
        if (TCvnSelvarinMap* reader = ShownChartCardReader())
            TSelvarinPanoDialog(&app.Window, *reader, position).Execute();
    };
}

/// Tide and current times are local times: when the clocks go forward or back, or the PC moves to another zone, the
/// dashboard of the shown chart takes the new offset. Looked at once a minute, as the status bar's clock is.
class TTimeZoneWatch {
public:
    explicit TTimeZoneWatch(const TCvnMap& view) : view_(view) { timer_.Start(std::chrono::minutes(1)); }

private:
    void Check() {
        const std::int32_t offset = TCvnSelvarinMap::GetPcUtcOffset();
        if (offset == offset_) return;
        offset_ = offset;
        if (TCvnSelvarinChart* chart = ShownChartCard(view_); chart && chart->Dashboard())
            chart->Dashboard()->RefreshChart();
    }

    const TCvnMap& view_;
    /// Seconds east of Greenwich.
    std::int32_t offset_ = TCvnSelvarinMap::GetPcUtcOffset();
    TClockTimer timer_{[this] { ReportErrors([this] { Check(); }); }};
};

/// The library's record of the shown chart keeps where the user left it, so that the chart opens there again.
void SaveViewToRecord(AppContext& app, const TCvnMap& view) {
    if (auto* library = app.Find<TMapLibrary>(); library && ShownChartCard(view)) RememberViewInLibrary(*library, view);
}

/// The commands of the shown chart card, and of the point where the map's menu opened, come with that menu. The
/// chart's dashboard offers the panoramic photo itself, where there is one.
void OfferChartCardCommandsOnTheMap(AppContext& app, const TCvnMap& view) {
    QObject::connect(&app.Get<TMapModes>(), &TMapModes::FillingMenu, &app, [&app, &view](QMenu& menu) {
        const TCvnSelvarinChart* chart = ShownChartCard(view);
        if (!chart) return;
        QStringList ids{"SelvarinOptions", "SelvarinPorts", "SelvarinServices", "SelvarinFeatures", "PortsAndServices"};
        if (!chart->Dashboard()) ids << "DisplayPanoramicPhoto";
        for (const QString& id : ids) {
            if (TCommand* command = app.Commands.Find(id)) menu.addAction(command);
        }
        menu.addSeparator();
    });
}

}  // namespace

void AddChartCardView(AppContext& app) {
    SetChartCardTerrain(std::make_unique<TTerrainBinding>());
    auto& view = app.Get<TCvnMap>();
    app.Get<TMapKinds>().Add({".SV2", ".SV3"}, MakeHost<TCvnSelvarinChart>,
                             Translate("Selvarin.Files", "Selvarin\u00ae Charts"));
    app.FileOpeners.Add({".SV2", ".SV3"}, [&view](const QString& path) { view.OpenFile(path); });
    // The shared reader is that of the chart shown from the moment it is shown: a chart that another map replaced
    // lives on until its deferred delete, and nothing may reach its reader in that time. The handlers of the map
    // change connected after this one see the new reader.
    QObject::connect(&view, &TCvnMap::OnMapChange, &app.Window, [&app, &view] {
        TCvnSelvarinChart* chart = ShownChartCard(view);
        SetShownChartCardReader(chart ? chart->Reader() : nullptr);
        if (chart && chart->Dashboard()) ConnectDashboard(app, *chart->Dashboard());
    });
    app.Own<TTimeZoneWatch>(view);
    QObject::connect(&view, &TCvnMap::OnCoverageChange, &app, [&app, &view] { SaveViewToRecord(app, view); });
    QObject::connect(&view, &TCvnMap::OnMapTypeChanging, &app, [&app, &view] { SaveViewToRecord(app, view); });
    app.Commands
        .Add(Menu::Enc, "SelvarinOptions", Translate("Selvarin.Options", "Chart Card Display &Options..."),
             [&view] {
                 if (TCvnSelvarinChart* chart = ShownChartCard(view)) chart->ShowMapSettings();
             })
        .EnabledWhen([&view] { return ShownChartCard(view) != nullptr; });
    app.Commands
        .Add(Menu::Enc, "SelvarinPorts", Translate("Selvarin.Ports", "Chart Card &Ports..."),
             [&view] {
                 if (TCvnSelvarinChart* chart = ShownChartCard(view)) chart->Dashboard()->ShowPorts();
             })
        .EnabledWhen([&view] { return ShownChartCard(view) && ShownChartCard(view)->Dashboard(); });
    app.Commands
        .Add(Menu::Enc, "SelvarinServices", Translate("Selvarin.Services", "Chart Card &Services..."),
             [&view] {
                 if (TCvnSelvarinChart* chart = ShownChartCard(view)) chart->Dashboard()->ShowServices();
             })
        .EnabledWhen([&view] { return ShownChartCard(view) && ShownChartCard(view)->Dashboard(); });
    app.Commands
        .Add(Menu::Enc, "SelvarinFeatures", Translate("Selvarin.Features", "Chart Card &Features at the Centre"),
             [&view] {
                 if (TCvnSelvarinChart* chart = ShownChartCard(view)) chart->QueryFeaturesAt(chart->GetCenter());
             })
        .EnabledWhen([&view] { return ShownChartCard(view) != nullptr; });
    OfferChartCardCommandsOnTheMap(app, view);
}
