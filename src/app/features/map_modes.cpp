#include "mapview/map_modes.h"

#include <QMenu>

#include "app/features/features.h"
#include "charts/cardview/selvarin_chart.h"
#include "core/translate.h"
#include "core/ui/icons.h"
#include "mapview/map_view.h"

namespace {

void AddModeCommand(AppContext& app, MapMode mode, const QString& id, const QString& caption, const QIcon& icon) {
    auto& modes = app.Get<TMapModes>();
    app.Commands.Add(Menu::None, id, caption, [&modes, mode] { modes.SetMode(mode); })
        .WithIcon(icon)
        .CheckedWhen([&modes, mode] { return modes.Current() == mode; });
}

void ShowMapMenu(AppContext& app, const QPoint& point, TCvnMapObject* object) {
    auto& view = app.Get<TCvnMap>();
    auto& modes = app.Get<TMapModes>();
    QMenu menu(&view);
    menu.setObjectName("MapPopupMenu");
    modes.FillMenu(menu, point, object);
    app.Commands.Fill(menu, Menu::MapContext);
    app.Commands.Refresh();
    if (!menu.isEmpty()) {
        menu.exec(view.mapToGlobal(point));
    } else if ((modes.Current() == MapMode::Zoom || modes.Current() == MapMode::Grab) &&
               !view.HostAs<TCvnSelvarinChart>()) {
        // A chart card's chart zooms only by its own steps, from its menu and buttons.
        view.ZoomOut();
    }
}

}  // namespace

void AddMapModes(AppContext& app) {
    auto& view = app.Get<TCvnMap>();
    auto& modes = app.Own<TMapModes>(view);
    AddModeCommand(app, MapMode::Zoom, "ZoomMode", Translate("Modes.Zoom", "Zoom Mode"), ToolIcon("scan-search"));
    AddModeCommand(app, MapMode::Grab, "GrabMode", Translate("Modes.Grab", "Drag the Map"), ToolIcon("hand"));

    QObject::connect(&modes, &TMapModes::ModeChanged, &app.Commands, &TCommandRegistry::Refresh);
    QObject::connect(&view, &TCvnMap::OnContextMenu, &modes,
                     [&app](const QPoint& point, TCvnMapObject* object) { ShowMapMenu(app, point, object); });
    // The middle button shows a scanned map at its own size.
    QObject::connect(&view, &TCvnMap::OnMouseUp, &modes, [&view, &modes](const TMapMouseEvent& event) {
        if (event.Button == Qt::MiddleButton && modes.Current() == MapMode::Zoom && view.MapKind() == TMapKind::Raster)
            view.SetZoom(1.0);
    });
    // The pointers follow the display mode.
    app.On(&AppContext::SettingsChanged, [&modes] { modes.ApplyMapMode(); });
}
