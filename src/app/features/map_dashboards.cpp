/*
 * Places the map dashboards in a dock at the right of the main window, with a menu command that
 * shows or hides them. The panel holds the state: its OnChange signal shows or hides the dock,
 * while GPS fixes and the map modes' menu are passed to it.
 */
#include <QDockWidget>

#include "app/features/features.h"
#include "core/translate.h"
#include "core/ui/dialog.h"
#include "gps/gps_receiver.h"
#include "mapview/map_modes.h"
#include "mapview/map_view.h"
#include "mapview/ui/dashboard_panel.h"
#include "mapview/ui/plot_marker.h"

namespace {

/// Each dashboard has its own caption and buttons, so the dock has none.
void Dock(QMainWindow& window, TDashboardPanel& panel) {
    auto* dock = Make<QDockWidget>(&window, "MapDashboardDock");
    dock->setFeatures(QDockWidget::NoDockWidgetFeatures);
    auto* noTitle = Make<QWidget>(dock, "NoTitleBar");
    // Only a layout gives it a valid size.
    (new QHBoxLayout(noTitle))->setContentsMargins({});
    dock->setTitleBarWidget(noTitle);
    dock->setWidget(&panel);
    window.addDockWidget(Qt::RightDockWidgetArea, dock);
    // Hidden until an OnChange of the panel finds a dashboard to show.
    dock->hide();
    QObject::connect(&panel, &TDashboardPanel::OnChange, dock, [dock, &panel] { dock->setVisible(panel.ShowsAny()); });
}

}  // namespace

void AddMapDashboards(AppContext& app) {
    auto& panel = *Make<TDashboardPanel>(&app.Window, "DashboardPanel", app.Get<TCvnMap>(), app.Get<TPlotMarker>());
    Dock(app.Window, panel);
    // Both tests hold a QPointer, which turns null with the panel, so the command then reads as
    // disabled and unchecked.
    app.Commands
        .Add(Menu::Dashboards, "ShowMapDashboard", Translate("Dashboard.Map", "Map"),
             [&panel] { panel.ShowDashboards(!panel.ShowsAny()); })
        .EnabledWhen([shown = QPointer(&panel)] { return shown && shown->HasDashboards(); })
        .CheckedWhen([shown = QPointer(&panel)] { return shown && shown->ShowsAny(); });

    QObject::connect(&app.Get<TMapModes>(), &TMapModes::FillingMenu, &panel, &TDashboardPanel::FillMenu);
    auto& receiver = app.Get<TGpsReceiver>();
    // Location and validity go together on either signal, so a fix lost without a move still
    // reaches the panel.
    const auto passFix = [&] { panel.SetGps(receiver.Fix().Location, receiver.IsFixValid()); };
    QObject::connect(&receiver, &TGpsReceiver::OnLocationChanged, &panel, passFix);
    QObject::connect(&receiver, &TGpsReceiver::OnStateChanged, &panel, passFix);
}
