#include <QStatusBar>

#include "app/features/features.h"
#include "app/features/prompt_saves.h"
#include "core/profile/app_profile.h"
#include "core/profile/program_folders.h"
#include "core/translate.h"
#include "core/ui/edge_snap.h"
#include "core/ui/icons.h"
#include "core/ui/library_browser.h"
#include "core/ui/message_box.h"
#include "libraries/line_defaults.h"
#include "libraries/point_marker.h"
#include "libraries/routes/route.h"
#include "libraries/tracks/ui/track_map_editor.h"
#include "libraries/tracks/ui/tracks_window.h"
#include "libraries/ui/line_options.h"
#include "libraries/waypoints/waypoint_library.h"
#include "mapview/map_view.h"
#include "mapview/ui/plot_marker.h"

namespace {

void LoadTracks(TTrackLibrary& library) {
    constexpr int MostNamed = 10;
    const QStringList unread = library.LoadTrackLibrary(GetTracksFolder());
    library.RestoreActiveTrack();
    if (!unread.isEmpty()) {
        ShowWarningBox(Translate("Tracks.Unread", "These track files could not be read, and are left as they are:") +
                       '\n' + unread.mid(0, MostNamed).join('\n'));
    }
    if (const QStringList& cutShort = library.CutShortFiles(); !cutShort.isEmpty()) {
        ShowWarningBox(cutShort.mid(0, MostNamed).join("\n\n"));
    }
}

TLabelGround GroundOf(RouteDefaults::LabelBackground style) {
    switch (style) {
        case RouteDefaults::LabelBackground::None: return TLabelGround::None;
        case RouteDefaults::LabelBackground::Solid: return TLabelGround::Solid;
        default: return TLabelGround::Outline;
    }
}

void ApplyRouteLabels(TCvnMap& view) {
    const TCvnFont font = StringToFont(RouteDefaults::PointFont.Get());
    view.TrackOverlays().SetLabels({RouteDefaults::LabelPoints.Get(), font.Font, font.Color,
                                    RouteDefaults::Background.Get(), GroundOf(RouteDefaults::LabelStyle.Get())});
}

void ConnectWaypoints(TTrackServices& services, TWaypointLibrary& waypoints) {
    services.CreateWaypoint = [&waypoints](const QString& name, const TLatLong& position) {
        waypoints.AddWaypoint(nullptr, name, position);
    };
    services.DropReaders.emplace_back([&waypoints](const QMimeData& data) {
        TTrackPoints points;
        const TLibraryDrag* drag = TLibraryDrag::From(&data);
        if (!drag || drag->Tree() != &waypoints) return points;
        // The points keep the order that the waypoints had in the list.
        for (const TCvnWP* waypoint : TWaypointLibrary::Typed(drag->Items())) {
            TCvnTrackPoint& point = points.emplace_back(TrackPointAt(waypoint->Location()));
            point.Altitude = static_cast<float>(waypoint->Altitude);
            point.Time = waypoint->Time;
        }
        return points;
    });
}

TTrackPoints PointsOfDraggedRoute(const QMimeData& data) {
    const TLibraryDrag* drag = TLibraryDrag::From(&data);
    if (!drag || !dynamic_cast<TItemTree<TCvnRoute>*>(drag->Tree()) || drag->Items().empty()) return {};
    return TrackPointsOfRoute(TItemTree<TCvnRoute>::ItemOf(drag->Items().front()));
}

void AddTrackCommands(AppContext& app) {
    auto& window = app.Get<TGPSTrackForm>();
    auto& editor = app.Get<TTrackMapEditor>();
    auto& modes = app.Get<TMapModes>();
    AddWindowSwitch(app, Menu::Navigate, "Tracks", Translate("Tracks.Command", "&Tracks"), window)
        .WithIcon(ToolIcon("footprints"));
    app.Commands
        .Add(Menu::Navigate, "TrackRecord", Translate("Tracks.Record", "Track Record"),
             [] { TrackDefaults::Record.Set(!TrackDefaults::Record.Get()); })
        .WithIcon(ToolIcon("circle-dot"))
        .CheckedWhen([] { return TrackDefaults::Record.Get(); })
        .VisibleWhen([] { return GetAppProfile().GpsEnabled; });
    app.Commands
        .Add(Menu::None, "TrackMode", Translate("Tracks.Mode", "Track Mode"), [&editor] { editor.EnterTrackMode(); })
        .WithIcon(ToolIcon("signature"))
        .CheckedWhen([&editor] { return editor.InTrackMode(); })
        .EnabledWhen([&modes] { return modes.CanChoose(MapMode::TrackDraw); });
    app.Commands.Add(Menu::Settings, "TrackOptions", Translate("Tracks.Options", "&Track Options..."),
                     [&app] { TTrackSettingsDlg(&app.Window).Execute(); });
    app.Commands.Add(Menu::Settings, "RouteOptions", Translate("Tracks.RouteOptions", "&Route Options..."), [&app] {
        if (TRouteSettingsDlg(&app.Window).Execute()) ApplyRouteLabels(app.Get<TCvnMap>());
    });
}

}  // namespace

void AddTracks(AppContext& app) {
    auto& view = app.Get<TCvnMap>();
    auto& modes = app.Get<TMapModes>();
    auto& library = app.Own<TTrackLibrary>();
    auto& window = app.Own<TGPSTrackForm>(library, app.Commands, &app.Window);
    SnapToScreenEdges(window);
    auto& editor = app.Own<TTrackMapEditor>(library, window, view, modes, app.Own<TPointMarker>(view, modes));
    QObject::connect(&view, &TCvnMap::OnMapChange, &editor, &TTrackMapEditor::PickAgain);
    ApplyRouteLabels(view);
    AddTrackCommands(app);

    QObject::connect(&window, &TGPSTrackForm::OnShowTrackPoint, &view, [&app, &view](const TLatLong& position) {
        for (const auto& prepare : app.Get<TPlotMarker>().BeforePlot) prepare(position);
        view.KeepPositionInView(position);
    });
    app.On(&AppContext::Started, [&app, &window] {
        if (auto* waypoints = app.Find<TWaypointLibrary>()) ConnectWaypoints(window.Services, *waypoints);
    });
    window.Services.DropReaders.emplace_back(PointsOfDraggedRoute);
    // Only the tracks that changed are written: the one being recorded, every `TPromptSave::Longest` at most.
    auto& saves = *new TPromptSave(library, [&library] { library.SaveTrackLibrary(GetTracksFolder()); });
    saves.MarkInStatusBar(*app.Window.statusBar(), Translate("Libraries.UnsavedTracks", "tracks"));
    app.On(&AppContext::Started, [&library, &saves] { saves.WatchAfter([&library] { LoadTracks(library); }); });
    app.On(&AppContext::SaveLibraries, [&saves] { saves.SaveNow(); });
    app.On(&AppContext::SaveLogged, [&saves] { saves.SaveNow(); });
}
