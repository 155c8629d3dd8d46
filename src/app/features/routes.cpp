/*
 * Builds the route library on top of the waypoint library, hands it to the routes window, the map
 * editor and the save prompt, and ties them to the program's start, save and close. The route
 * files are read when Started is signalled, not while the parts are being set up. Loading and
 * saving both ask for the routes folder at the moment they run.
 */
#include <QStatusBar>

#include "app/features/features.h"
#include "app/features/prompt_saves.h"
#include "core/profile/program_folders.h"
#include "core/translate.h"
#include "core/ui/edge_snap.h"
#include "core/ui/icons.h"
#include "core/ui/message_box.h"
#include "libraries/libraries.h"
#include "libraries/point_marker.h"
#include "libraries/routes/ui/route_map_editor.h"
#include "libraries/routes/ui/routes_window.h"
#include "libraries/tracks/track_library.h"
#include "libraries/waypoints/waypoint_library.h"
#include "mapview/map_view.h"
#include "mapview/ui/plot_marker.h"

namespace {

void LoadRoutes(TRouteLibrary& library) {
    constexpr int MostNamed = 10;
    const QStringList unread = library.LoadRouteLibrary(GetRoutesFolder());
    // With 14 unread files, mid(0, 10) names the first ten; a shorter list is shown whole.
    if (!unread.isEmpty()) {
        ShowWarningBox(Translate("Routes.Unread", "These route files could not be read, and are left as they are:") +
                       '\n' + unread.mid(0, MostNamed).join('\n'));
    }
    // Asked for after the load above. One load can raise both warnings, this one second.
    if (const QStringList& cutShort = library.CutShortFiles(); !cutShort.isEmpty()) {
        ShowWarningBox(cutShort.mid(0, MostNamed).join("\n\n"));
    }
}

void AddRouteCommands(AppContext& app, TCvnRouteForm& window, TRouteMapEditor& editor) {
    AddWindowSwitch(app, Menu::Navigate, "Routes", Translate("Routes.Command", "&Routes"), window)
        .WithIcon(ToolIcon("route"));
    // The check mark is read from the editor and the enabled state from the map modes, so neither
    // is stored here.
    app.Commands
        .Add(Menu::None, "RouteMode", Translate("Routes.Mode", "Route Mode"), [&editor] { editor.EnterRouteMode(); })
        .WithIcon(ToolIcon("waypoints"))
        .CheckedWhen([&editor] { return editor.InRouteMode(); })
        .EnabledWhen([&modes = app.Get<TMapModes>()] { return modes.CanChoose(MapMode::RouteDraw); });
}

}  // namespace

/// After the waypoints, so that they are loaded first and outlive the routes that link to them.
void AddRoutes(AppContext& app) {
    auto& view = app.Get<TCvnMap>();
    auto& waypoints = app.Get<TWaypointLibrary>();
    auto& library = app.Own<TRouteLibrary>(waypoints);
    app.Own<TLibraries>(TLibraries{waypoints, library, app.Get<TTrackLibrary>()});
    auto& window = app.Own<TCvnRouteForm>(library, app.Commands, &app.Window);
    SnapToScreenEdges(window);
    auto& editor = app.Own<TRouteMapEditor>(library, window, view, app.Get<TMapModes>(), app.Get<TPointMarker>());
    AddRouteCommands(app, window, editor);

    // The BeforePlot callbacks run before the map moves. The plot marker is looked up at the
    // double click, so it need not exist yet when this connection is made.
    QObject::connect(&window, &TCvnRouteForm::OnPointDblClick, &view, [&app, &view](const TLatLong& position) {
        for (const auto& prepare : app.Get<TPlotMarker>().BeforePlot) prepare(position);
        view.KeepPositionInView(position);
    });
    auto& saves = *new TPromptSave(library, [&library] { library.SaveRouteLibrary(GetRoutesFolder()); });
    saves.MarkInStatusBar(*app.Window.statusBar(), Translate("Libraries.UnsavedRoutes", "routes"));
    // The load is passed to WatchAfter instead of being run here, which leaves its order against
    // the watching to the save prompt.
    app.On(&AppContext::Started, [&library, &saves] { saves.WatchAfter([&library] { LoadRoutes(library); }); });
    app.On(&AppContext::SaveLibraries, [&saves] { saves.SaveNow(); });
    app.On(&AppContext::Closing, [&window] { window.hide(); });
}
