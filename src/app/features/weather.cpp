/*
 * Adds GRIB weather to the map as a layer, with a docked panel, menu commands and an opener for
 * its files; without GribEnabled nothing is added. Commands and the opener call the panel, whose
 * signals show, hide and retitle the dock.
 */
#include <QDockWidget>

#include "app/features/features.h"
#include "app/file_kinds.h"
#include "core/profile/app_profile.h"
#include "core/ui/icons.h"
#include "gps/ui/distance_windows.h"
#include "mapview/map_view.h"
#include "marine/grib/ui/grib_panel.h"
#include "marine/grib/ui/grib_request_dialog.h"

namespace {

/// The panel shows only while a forecast is open, and no forecast is open at start.
void Dock(AppContext& app, TGribInfoFrame& panel) {
    QDockWidget* dock =
        app.Window.AddDashboard("GribDashboard", panel.GetCaption(), &panel, Qt::RightDockWidgetArea, false);
    QObject::connect(&panel, &TGribInfoFrame::OnGribOpen, dock, &QWidget::show);
    QObject::connect(&panel, &TGribInfoFrame::OnGribClose, dock, &QWidget::hide);
    QObject::connect(&panel, &TGribInfoFrame::OnGribCaptionChange, dock, [&app, &panel, dock] {
        dock->setWindowTitle(panel.GetCaption());
        app.Commands.Refresh();
    });
    // The tick and the toggle use isHidden, which tells whether the dock itself was hidden; a dock
    // whose main window is not on screen still counts as shown.
    app.Commands
        .Add(Menu::Grib, "Weather", Translate("Grib.Dashboard", "Weather &Dashboard"),
             [dock] { dock->setVisible(dock->isHidden()); })
        .CheckedWhen([dock] { return !dock->isHidden(); });
}

}  // namespace

void AddWeather(AppContext& app) {
    if (!GetAppProfile().GribEnabled) return;
    auto& view = app.Get<TCvnMap>();
    auto& layer = app.Own<TCvnGribData>();
    auto& panel = app.Own<TGribInfoFrame>(layer);
    view.Layers().Add(layer);

    // The menu command and the panel's own request share this. Without a map there is no
    // projection to ask, so the dialog gets a default box.
    const auto request = [&] {
        TGribRequestDlg(&app.Window, view.HasMap() ? view.Projection().VisibleBoxOnOneSide() : TLatLongBox{}).Execute();
    };
    app.Commands
        .Add(Menu::Grib, "OpenGrib", Translate("Grib00030", "Open GRIB File..."), [&] { panel.ChooseGribFile(); })
        .WithIcon(ToolIcon("wind"));
    app.Commands.Add(Menu::Grib, "CloseGrib", Translate("Grib00040", "Close"), [&] { panel.CloseGrib(); })
        .EnabledWhen([&] { return panel.IsOpen(); });
    app.Commands
        .Add(Menu::Grib, "RequestGrib", Translate("Grib00050", "Retrieve Weather Data via E-Mail") + "...", request)
        .WithIcon(ToolIcon("mail"));
    Dock(app, panel);
    app.FileOpeners.Add({GribFiles.Extension, ".GRIB"}, [&](const QString& path) { panel.OpenGribFile(path); });

    QObject::connect(&panel, &TGribInfoFrame::OnGribRequest, &view, request);
    // The location form is looked up at each move rather than at set-up, so it need not exist yet
    // when AddWeather runs.
    QObject::connect(&view, &TCvnMap::OnMouseMove, &panel, [&](const TMapMouseEvent& event) {
        panel.UpdateValueLabels(event.Position);
        app.Get<TCvnLocForm>().Extra2Text = layer.GetValueText(event.Position);
    });
}
