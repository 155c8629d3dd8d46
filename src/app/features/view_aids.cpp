/*
 * Adds the commands of the View menu that help in reading the open map, and puts the map's own
 * menus into the menu bar. AddViewAids fetches the one TCvnMap and hands it to each helper. The
 * helpers keep their windows and layers in the app through Own, and the lambdas stored in commands
 * and signals refer to these objects, so both must live as long as the commands can run.
 */
#include <QMenuBar>

#include "app/features/features.h"
#include "charts/cardview/selvarin_chart.h"
#include "charts/ui/s57_map.h"
#include "core/profile/app_profile.h"
#include "core/ui/icons.h"
#include "mapview/grid/grid_system.h"
#include "mapview/grid/user_layers.h"
#include "mapview/orientation.h"
#include "mapview/ui/number_dialogs.h"
#include "mapview/ui/orientation_dialog.h"
#include "mapview/ui/overview_windows.h"
#include "online/maps/ui/marrowby_map.h"
#include "vector/ui/img_map.h"

namespace {

// Another kind of host gives null here, hence the test before the calls. AddOverview disables both
// of its commands while this is true.
bool ShowsEncChart(const TCvnMap& view) {
    const auto* chart = view.HostAs<TCvnS57Map>();
    return chart && (chart->ShowsCharts() || chart->Gmf());
}

/// The tool bar's button is not offered for the kinds whose own windows show their surroundings.
bool OffersOverviewTool(const TCvnMap& view) {
    return !view.HostAs<TCvnSelvarinChart>() && !view.HostAs<TGarminImgMap>() && !view.HostAs<TMarrowbyMap>();
}

void AddOverview(AppContext& app, TCvnMap& view) {
    auto& overview = app.Own<TMapOverview>(view, &app.Window);
    // Both commands act on the one overview, so the menu item and the tool are ticked together.
    // Only the extra condition differs: with a TGarminImgMap open the menu item is offered and the
    // tool is not.
    const auto add = [&](Menu menu, const QString& id, std::function<bool()> offered) {
        app.Commands
            .Add(menu, id, Translate("F0101210", "Overview"),
                 [&overview] { overview.SetOverviewVisible(!overview.GetOverviewVisible()); })
            .WithIcon(ToolIcon("picture-in-picture-2"))
            .EnabledWhen([&view, offered] { return view.HasMap() && !ShowsEncChart(view) && offered(); })
            .CheckedWhen([&overview] { return overview.GetOverviewVisible(); });
    };
    add(Menu::View, "Overview", [] { return true; });
    add(Menu::None, "OverviewTool", [&view] { return OffersOverviewTool(view); });
    // Queued, so that the commands are refreshed from the event loop, after the code that changed
    // the visibility has returned.
    QObject::connect(
        &overview, &TMapOverview::VisibilityChanged, &overview, [&app] { app.Commands.Refresh(); },
        Qt::QueuedConnection);
    app.On(&AppContext::Closing, [&overview] { overview.SetOverviewVisible(false); });
}

void AddOrientation(AppContext& app, TCvnMap& view) {
    auto& orientation = app.Own<TMapOrientation>();
    const auto apply = [&] { view.SetOrientation(orientation.GetMode(), orientation.GetUpAngle()); };
    QObject::connect(&orientation, &TMapOrientation::OnChange, &view, apply);
    // The signal tells only of later changes, so the view is given the present mode and angle once
    // here.
    apply();
    app.Commands
        .Add(Menu::View, "Orientation", Translate("View.Orientation", "Orientation..."),
             [&] { TCvnOrientationDlg(orientation, &app.Window).Execute(); })
        .WithIcon(ToolIcon("compass"));
}

template <class Dialog>
void EditInterval(QWidget* parent, const TSetting<int>& interval) {
    Dialog dialog(parent);
    // An interval of zero or less is not handed over, and the dialog keeps its own initial value.
    // Cancelling leaves the setting as it was.
    if (interval.Get() > 0) dialog.SetInterval(interval.Get());
    if (dialog.Execute()) interval.Set(dialog.GetInterval());
}

void AddGridLines(AppContext& app, TCvnMap& view) {
    auto& layers = app.Own<TCvnLayersForm>(view.Layers());
    app.Commands
        .Add(Menu::View, "GridLines", Translate("View.GridLines", "Grid Lines"),
             [&layers] { layers.SetGridVisible(!layers.GridVisible()); })
        .WithIcon(ToolIcon("grid-3x3"))
        .CheckedWhen([&layers] { return layers.GridVisible(); });
    app.Commands
        .Add(Menu::View, "CompassRose", Translate("View.CompassRose", "Compass on Map"),
             [&layers] { layers.SetCompassVisible(!layers.CompassVisible()); })
        .CheckedWhen([&layers] { return layers.CompassVisible(); });
    app.Commands.Add(Menu::View, "GridInterval", Translate("View.GridInterval", "Grid Interval..."), [&] {
        // The grid in force when the command runs decides which setting is edited, so the two
        // kinds of grid keep separate intervals.
        if (GridLinesGridCode() == DisplayGrid::LatLong) {
            EditInterval<TScreenLLGridIntervalDlg>(&app.Window, LLGridInterval);
        } else {
            EditInterval<TScreenGridIntervalDlg>(&app.Window, MetricGridInterval);
        }
        // Runs after a cancelled dialog too, since EditInterval does not tell its outcome.
        layers.RefreshGrid();
    });
    app.On(&AppContext::SettingsChanged, [&layers] { layers.RefreshGrid(); });
    app.On(&AppContext::Closing, [&layers] { layers.ApplicationClosing(); });
}

void AddDisplayScale(AppContext& app, TCvnMap& view) {
    app.Commands
        .Add(Menu::View, "DisplayScale", Translate("View.DisplayScale", "Display Scale..."),
             [&] {
                 TCvnScaleDlg dialog(&app.Window);
                 dialog.SetScale(view.GetVectorScale());
                 if (dialog.Execute()) view.SetVectorScale(dialog.GetScale());
             })
        .EnabledWhen([&view] { return view.MapKind() == TMapKind::Vector; });
}

/// The open map's own menus stand in the bar before Help, unless the edition hides them.
void AddMapMenus(AppContext& app, TCvnMap& view) {
    if (GetAppProfile().HideMapMenu) return;
    // The list lives inside the connected lambda and carries the inserted actions from one map
    // change to the next. A QPointer turns null when its action is deleted along with a menu, so
    // only actions that still exist are taken out of the bar.
    QObject::connect(&view, &TCvnMap::OnMapChange, &app, [&, shown = QList<QPointer<QAction>>()]() mutable {
        QMenuBar* bar = app.Window.menuBar();
        for (QAction* item : std::exchange(shown, {})) {
            if (item) bar->removeAction(item);
        }
        // Help is taken to be the last action, so it is looked up once the old menus are gone.
        // Inserting each menu before it keeps their order: File, Help and the menus A, B give
        // File, A, B, Help. On an empty bar the index is -1, value() gives null and the menus are
        // appended.
        QAction* help = bar->actions().value(bar->actions().size() - 1);
        for (QMenu* menu : view.Host().GetMapMenus()) shown << bar->insertMenu(help, menu);
    });
}

}  // namespace

void AddViewAids(AppContext& app) {
    auto& view = app.Get<TCvnMap>();
    AddOverview(app, view);
    AddOrientation(app, view);
    AddGridLines(app, view);
    AddDisplayScale(app, view);
    AddMapMenus(app, view);
}
