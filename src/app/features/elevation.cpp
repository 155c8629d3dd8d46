#include <QLabel>
#include <QStatusBar>
#include <QTimer>

#include "app/features/features.h"
#include "core/profile/app_profile.h"
#include "core/translate.h"
#include "core/ui/icons.h"
#include "core/units/measurement_text.h"
#include "elevation/data/cel_library.h"
#include "elevation/data/height_query.h"
#include "elevation/ui/elevation_library_window.h"
#include "libraries/tracks/track_tools.h"
#include "libraries/tracks/ui/tracks_window.h"
#include "libraries/waypoints/waypoint_library.h"
#include "mapview/map_view.h"

namespace {

/// The height under the pointer, in a pane of the status bar.
void ShowHeightAtCursor(AppContext& app) {
    auto* pane = new QLabel(&app.Window);
    pane->setObjectName("HeightPane");
    pane->setToolTip(Translate("Elev.CursorHeight", "Ground height at the pointer, from the elevation library"));
    app.Window.statusBar()->addPermanentWidget(pane);
    QObject::connect(&app.Get<TCvnMap>(), &TCvnMap::OnMouseMove, pane, [pane](const TMapMouseEvent& event) {
        const auto height = event.OnMap ? HeightAt(event.Position) : std::nullopt;
        pane->setText(height ? Translate("Elev.Height", "ALT:") + ' ' + FormatDepth(*height) : QString());
    });
}

}  // namespace

void AddElevation(AppContext& app) {
    const QString programKey = GetAppProfile().RegistryRoot;
    auto& library = app.Own<TCelLibrary>(programKey);
    SetCelLibrary(&library);
    auto& window = app.Own<TElevLibForm>(&app.Window, library, programKey);
    window.hide();

    const auto heights = [](const TLatLong& position) { return HeightAt(position); };
    app.Own<THeightSource>(heights);
    if (auto* waypoints = app.Find<TWaypointLibrary>()) {
        waypoints->QueryElevation = [](const TLatLong& position) {
            return HeightAt(position).value_or(UnknownAltitude);
        };
    }
    if (auto* tracks = app.Find<TGPSTrackForm>()) tracks->Services.QueryElevation = heights;

    app.Commands
        .Add(Menu::Maps, "ElevationLibrary", Translate("F0300500", "Elevation Library") + "...",
             [&window] {
                 window.show();
                 window.raise();
                 window.activateWindow();
             })
        .WithIcon(ToolIcon("mountain"));
    app.On(&AppContext::Started, [&app, &window] {
        ShowHeightAtCursor(app);
        QTimer::singleShot(0, &window, [&window] { window.ShowDataWarnings(); });
    });
    app.On(&AppContext::Closing, [&library] { library.Save(); });
}
