#include <QHash>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QTimer>

#include "app/features/features.h"
#include "app/maps/map_opener.h"
#include "core/profile/app_profile.h"
#include "core/profile/icon_files.h"
#include "core/translate.h"
#include "core/ui/cursor_stack.h"
#include "core/ui/icons.h"
#include "core/ui/message_box.h"
#include "elevation/profile/ui/profile_window.h"
#include "elevation/ui/elevation_library_window.h"
#include "elevation/view3d/map_drape.h"
#include "elevation/view3d/ui/view3d_window.h"
#include "geodesy/text/location_text.h"
#include "gps/gps_receiver.h"
#include "libraries/routes/route_library.h"
#include "libraries/routes/ui/route_explorer.h"
#include "libraries/routes/ui/routes_window.h"
#include "libraries/tracks/track_library.h"
#include "libraries/tracks/ui/track_explorer.h"
#include "libraries/tracks/ui/tracks_window.h"
#include "libraries/waypoints/waypoint.h"
#include "libraries/waypoints/waypoint_library.h"
#include "libraries/waypoints/waypoint_markers.h"
#include "maplibrary/library_file.h"
#include "maplibrary/map_library.h"
#include "maprecord/map_info.h"
#include "mapview/map_kinds.h"
#include "mapview/map_view.h"
#include "mapview/objects/map_icon.h"
#include "mapview/ui/plot_marker.h"
#include "platform/format.h"

namespace {

/// A raster map coarser than this, in metres per pixel, has too little detail to fly over.
constexpr double Coarsest3DMap = 100;

/// One profile window per track or route, rebuilt whenever it changes.
class TProfileWindows : public QObject {
public:
    TProfileWindows(AppContext& app) : app_(app) {}

    void Show(TCvn3Track& track) {
        Present(&track,
                [&] { return TCvnProfiler::CreateForTracks(&app_.Window, &track, track.Name, 0, 0, SettingsKey()); });
    }

    void Show(TCvnRoute& route) {
        Present(&route,
                [&] { return TCvnProfiler::CreateForRoute(&app_.Window, &route, route.Name, 0, 0, SettingsKey()); });
    }

    void Refresh(const void* line) {
        const auto found = windows_.find(line);
        if (found != windows_.end() && found->second) found->second->Refresh();
    }

    void RefreshAll() {
        for (const auto& [line, window] : windows_)
            if (window) window->Refresh();
    }

    void Close(const void* line) {
        const auto found = windows_.find(line);
        if (found == windows_.end()) return;
        if (found->second) {
            found->second->Forget();
            found->second->deleteLater();
        }
        windows_.erase(found);
    }

private:
    static QString SettingsKey() { return GetAppProfile().RegistryRoot + "\\TrailProfile"; }

    void Present(const void* line, const std::function<TCvnProfiler*()>& create) {
        QPointer<TCvnProfiler>& window = windows_[line];
        if (!window) {
            window = create();
            // The library's window is made when its command first runs.
            if (TCommand* library = app_.Commands.Find("ElevationLibrary"); library && library->isVisible()) {
                window->ShowElevationLibrary = [library] { library->trigger(); };
            }
            // A double click marks its position on the map, on a map of the library that holds it when the open
            // one does not.
            auto& view = app_.Get<TCvnMap>();
            connect(window, &TCvnProfiler::OnLLDblClick, &view, [this, &view](const TLatLong& position) {
                ReportErrors([&] {
                    if (!view.IsPositionOnMap(position)) app_.Get<TMapOpener>().ShowPosition(position);
                    app_.Get<TPlotMarker>().Plot(position, {}, true);
                });
            });
        }
        window->show();
        window->raise();
        window->activateWindow();
    }

    AppContext& app_;
    std::map<const void*, QPointer<TCvnProfiler>> windows_;
};

/// What the profile command of one line library's window is called and where it joins that window.
template <class TWindow, class TLibrary, class TLine, class TExplorer>
struct TProfiledLines {
    Menu Tools;
    QString CommandName;
    /// None leaves the caption as the tool tip.
    QString ToolTip;
    QString ExplorerCaption;
    std::vector<TLine*> (TWindow::*Selected)() const;
    void (TWindow::*FillingMenu)(QMenu& menu);
    void (TWindow::*ExplorerOpened)(TExplorer& explorer);
    TLine& (TExplorer::*LineOf)() const;
};

/// The profile of the one selected line, from the window's tools and list menu and from each of its explorers; a
/// profile window follows its line's changes and closes with it.
template <class TWindow, class TLibrary, class TLine, class TExplorer>
void AddLineProfiles(AppContext& app, TProfileWindows& profiles,
                     const TProfiledLines<TWindow, TLibrary, TLine, TExplorer>& lines) {
    auto* window = app.Find<TWindow>();
    auto* library = app.Find<TLibrary>();
    if (!window || !library) return;
    const auto selected = lines.Selected;
    TCommand& command =
        app.Commands
            .Add(lines.Tools, lines.CommandName, Translate("F0302001", "Elevation Profile"),
                 [window, selected, &profiles] { profiles.Show(*(window->*selected)().at(0)); })
            .WithIcon(ToolIcon("chart-area"))
            .EnabledWhen([window, selected] { return !window->Locked() && (window->*selected)().size() == 1; });
    if (!lines.ToolTip.isEmpty()) command.WithToolTip(lines.ToolTip);
    QObject::connect(window, lines.FillingMenu, &command, [&command](QMenu& menu) { menu.addAction(&command); });
    QObject::connect(window, lines.ExplorerOpened, &profiles,
                     [&profiles, caption = lines.ExplorerCaption, lineOf = lines.LineOf](TExplorer& explorer) {
                         explorer.AddAnalysisTool(
                             MakeAction(&explorer, "ProfileButton", caption, ToolIcon("chart-area"),
                                        [&profiles, &explorer, lineOf] { profiles.Show((explorer.*lineOf)()); }));
                     });
    library->On(&TFolderTree::ItemChanged, &profiles, [&profiles](TLine& line) { profiles.Refresh(&line); });
    library->On(&TFolderTree::ItemRemoving, &profiles, [&profiles](TLine& line) { profiles.Close(&line); });
}

void AddTrackProfiles(AppContext& app, TProfileWindows& profiles) {
    AddLineProfiles(app, profiles,
                    TProfiledLines<TGPSTrackForm, TTrackLibrary, TCvn3Track, TTrackExplorer>{
                        .Tools = Menu::TracksWindow,
                        .CommandName = "TrackProfile",
                        .ToolTip = Translate("G05055", "Plot Profile"),
                        .ExplorerCaption = Translate("TrackTools.Profile", "Plot Profile"),
                        .Selected = &TGPSTrackForm::SelectedTracks,
                        .FillingMenu = &TGPSTrackForm::FillingTrackMenu,
                        .ExplorerOpened = &TGPSTrackForm::ExplorerOpened,
                        .LineOf = &TTrackExplorer::Track});
}

void AddRouteProfiles(AppContext& app, TProfileWindows& profiles) {
    AddLineProfiles(app, profiles,
                    TProfiledLines<TCvnRouteForm, TRouteLibrary, TCvnRoute, TRouteExplorer>{
                        .Tools = Menu::RoutesWindow,
                        .CommandName = "RouteProfile",
                        .ExplorerCaption = Translate("F0302001", "Elevation Profile"),
                        .Selected = &TCvnRouteForm::SelectedRoutes,
                        .FillingMenu = &TCvnRouteForm::FillingRouteMenu,
                        .ExplorerOpened = &TCvnRouteForm::ExplorerOpened,
                        .LineOf = &TRouteExplorer::Route});
}

/// The tracks and routes that are not hidden and whose bounds meet the area, as tubes over the terrain.
std::vector<TTrail3D> CollectTrails(AppContext& app, const TLatLongBox& area) {
    std::vector<TTrail3D> trails;
    const auto altitude = [](double metres) {
        return metres > -1'000'000 ? std::optional<double>(metres) : std::nullopt;
    };
    if (auto* tracks = app.Find<TTrackLibrary>()) {
        for (const TCvn3Track* track : tracks->CollectTracksInRect(area)) {
            if (track->Hidden()) continue;
            TTrail3D trail{.LineColor = track->LineColor(),
                           .LineWidth = double(std::max(track->LineWidth(), 1)),
                           .MarkerColor = track->FillColor(),
                           .MarkerSize = double(std::max(track->MarkerSize(), 2))};
            for (const TCvnTrackPoint& point : track->Points())
                trail.Points.push_back({point.Location, altitude(point.Altitude), point.StartsSegment()});
            trails.push_back(std::move(trail));
        }
    }
    if (auto* routes = app.Find<TRouteLibrary>()) {
        for (const TCvnRoute* route : routes->CollectRoutesInRect(area, false)) {
            TTrail3D trail{.Route = true,
                           .LineColor = route->LineColor(),
                           .LineWidth = double(std::max(route->LineWidth(), 1)),
                           .MarkerColor = route->FillColor(),
                           .MarkerSize = double(std::max(route->MarkerSize(), 2))};
            for (int i = 0; i < route->Count(); ++i) {
                const TCvnRoutePoint& point = route->GetPoint(i);
                const TCvnBaseWaypoint* linked = point.Waypoint();
                trail.Points.push_back({point.Location(), linked ? altitude(linked->Altitude) : std::nullopt});
            }
            trails.push_back(std::move(trail));
        }
    }
    return trails;
}

/// The label of a waypoint as the map writes it, on a picture of its own; null for a waypoint without one.
QImage WaypointLabel(const TCvnWP& waypoint, const TWaypointLook& look) {
    TCvnObject label;
    label.SetCaption(waypoint.Name());
    SetCaptionLook(label, look);
    const QRect rect = label.CaptionRect();
    if (rect.isEmpty()) return {};
    QImage picture(rect.size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    label.DrawCaption(painter, -QPointF(rect.topLeft()), 1, DisplayMode::Day);
    return picture;
}

/// Whether the symbol file that a waypoint names, by its icon file or its symbol number, is there; one without a name
/// takes the default symbol. The answers of one rebuild are kept by name in `found`.
bool HasSymbolFile(const TCvnWP& waypoint, QHash<QString, bool>& found) {
    const bool byNumber = waypoint.IconFile().isEmpty() && waypoint.IconIndex >= 0;
    const QString name = byNumber ? FormatInvariant("GAR2+%3.3d.BMP", waypoint.IconIndex) : waypoint.IconFile();
    if (name.isEmpty()) return true;
    const auto known = found.constFind(name);
    if (known != found.cend()) return *known;
    return found[name] = FindIconFile(ResolveIconFile(name)).has_value();
}

/// The waypoints that are not hidden and lie in the area, with their symbols and labels. A waypoint whose symbol file
/// is missing is left out: in 3D no stand-in symbol would tell it from another.
std::vector<TWaypoint3D> CollectWaypoints(AppContext& app, TWaypointPictures& pictures, const TLatLongBox& area) {
    std::vector<TWaypoint3D> cards;
    auto* waypoints = app.Find<TWaypointLibrary>();
    if (!waypoints) return cards;
    QHash<QString, bool> found;
    for (const TCvnWP* waypoint : waypoints->CollectWaypointsInRect(area)) {
        if (!HasSymbolFile(*waypoint, found)) continue;
        const TWaypointLook look = LookOf(*waypoint);
        cards.push_back(
            {.Position = waypoint->Location(),
             .Altitude = waypoint->Altitude > -1'000'000 ? std::optional<double>(waypoint->Altitude) : std::nullopt,
             .Name = waypoint->Name(),
             .Symbol = pictures.Of(*waypoint),
             .Label = WaypointLabel(*waypoint, look),
             .LabelPosition = look.CaptionPosition <= 4 ? look.CaptionPosition : 1});
    }
    return cards;
}

/// Shows the libraries' changes in the 3D view: one rebuild for a burst of changes, such as a track being logged.
void FollowLibraries(AppContext& app, TCvn3DForm& form) {
    auto* rebuild = new QTimer(&form);
    rebuild->setSingleShot(true);
    QObject::connect(rebuild, &QTimer::timeout, &form, [&form] {
        if (form.isVisible()) form.Scene().RebuildOverlays();
    });
    const auto follow = [rebuild](TFolderTree* library) {
        if (!library) return;
        for (auto signal : {&TFolderTree::ItemAdded, &TFolderTree::ItemChanged, &TFolderTree::ItemMoved})
            QObject::connect(library, signal, rebuild, qOverload<>(&QTimer::start));
        // The item is still there while it is being removed: rebuild once it has gone.
        QObject::connect(library, &TFolderTree::ItemRemoving, rebuild, qOverload<>(&QTimer::start),
                         Qt::QueuedConnection);
        QObject::connect(library, &TFolderTree::FoldersChanged, rebuild, qOverload<>(&QTimer::start));
    };
    follow(app.Find<TTrackLibrary>());
    follow(app.Find<TRouteLibrary>());
    follow(app.Find<TWaypointLibrary>());
}

/// The library's record of the vector map on screen, or one made from the view for a file opened by itself; none for
/// any other kind of map.
std::optional<TCvnMapInfo> VectorRecordOf(AppContext& app, const TCvnMap& view) {
    if (view.MapKind() != TMapKind::Vector) return std::nullopt;
    if (const TCvnMapInfo* shown = view.GetMapRecord()) return *shown;
    if (auto* library = app.Find<TMapLibrary>()) {
        if (const TCvnMapInfo* kept = library->FindMapByFilePath(view.GetMapFileName())) return *kept;
    }
    TCvnMapInfo record;
    record.Name = view.MapName();
    record.FileName = view.GetMapFileName();
    record.IsVectorMap = true;
    return record;
}

/// Drapes the map on screen in the 3D view: a raster map, an ENC chart, a Garmin IMG, a GMF map or a chart card's
/// chart from a map of the window's own, which stays what it drapes whatever the view opens later; any other map as
/// the view draws it. False, once the user has been told why, when nothing could be draped.
bool DrapeShownMap(AppContext& app, TCvn3DForm& form, TCvnMap& view) {
    bool draped = false;
    const bool opened = ReportErrors([&] {
        if (view.Host().IsRaster()) {
            draped = form.SetRasterDrape(view.GetMapRecord(), view.GetMapFileName(), view.GetCenter());
        } else if (const std::optional<TCvnMapInfo> vector = VectorRecordOf(app, view)) {
            draped = form.SetDrapeMap(*vector);
        }
        if (!draped) draped = form.SetMapTexture(true);
    });
    if (opened && !draped) ShowErrorBox(Translate("3D00010", "Invalid map format for 3D rendering."));
    return draped;
}

/// Made on first use, since finding out whether OpenGL is there costs a start its time.
TCvn3DForm& Get3DForm(AppContext& app) {
    if (auto* made = app.Find<TCvn3DForm>()) return *made;
    auto& view = app.Get<TCvnMap>();
    auto& form = app.Own<TCvn3DForm>(&app.Window);
    form.hide();
    form.UseMapKinds(app.Get<TMapKinds>());
    TTerrainScene& scene = form.Scene();
    scene.OnRenderTexture = [&view](TDrapeTexture& texture, const TLatLong& centre) {
        return RenderMapDrape(view, texture, centre);
    };
    // A map of the window's own carries none of the view's tracks, routes and drawn paths: they are drawn onto its
    // drape. The view's own picture of its map has them already.
    scene.OnDrawOverlay = [&view, &scene](QImage& image, const TDrapeTexture& texture) {
        if (scene.DrapeKind() == TDrapeKind::Texture || !texture.Projection) return;
        QPainter painter(&image);
        view.Layers().Paint(painter, texture.Projection->OnMedium(TMapMedium::Export), TLayerOrder::Paths,
                            TLayerOrder::Tracks);
    };
    if (auto* opener = app.Find<TMapOpener>()) {
        form.ListImgMapsBeside = [opener](const TCvnMapInfo& record) {
            return opener->ImgMapsBeside(record, record.FileName);
        };
    }
    form.IsChartCardChart = [](const TCvnMapInfo& record) { return IsSelvarinChartFile(ExtensionOf(record.FileName)); };
    scene.CollectTrails = [&app](const TLatLongBox& area) { return CollectTrails(app, area); };
    scene.CollectWaypoints = [&app, pictures = std::make_shared<TWaypointPictures>()](const TLatLongBox& area) {
        return CollectWaypoints(app, *pictures, area);
    };
    FollowLibraries(app, form);
    return form;
}

void Add3DView(AppContext& app) {
    auto& view = app.Get<TCvnMap>();
    const auto show = [&app, &view] {
        if (view.Host().IsRaster() && view.GetMetresPerPixel() > Coarsest3DMap) {
            ShowInformationBox(Translate("3D00500",
                                         "This map is too coarse for the 3D view: it needs a map of at most "
                                         "100 metres a pixel."));
            return;
        }
        if (!TCvn3DForm::OpenGLAvailable()) {
            ShowErrorBox(Translate("3D00600", "The 3D view needs OpenGL, which this system does not offer."));
            return;
        }
        // Drawing the drape and sampling the heights take a while; the window keeps the hourglass to its first frame.
        const THourglass hourglass;
        TCvn3DForm& form = Get3DForm(app);
        form.SetTitle(view.MapName());
        form.SetResetViewFlag();
        if (!DrapeShownMap(app, form, view)) return;
        form.CenterOnArea(view.GetCenter());
        form.ApplyInitialView();
        form.show();
        form.raise();
        form.activateWindow();
    };
    app.Commands.Add(Menu::View, "View3D", Translate("3D00001", "&3D View"), show)
        .WithIcon(ToolIcon("mountain"))
        .EnabledWhen([&view] { return view.HasMap(); });

    // A double click on the map first takes the open 3D view there, whatever the mode then does with it.
    QObject::connect(&view, &TCvnMap::OnDblClick, &view, [&app](const TMapMouseEvent& event) {
        auto* form = app.Find<TCvn3DForm>();
        if (form && form->isVisible() && event.OnMap) form->CenterOnArea(event.Position);
    });
    if (auto* receiver = app.Find<TGpsReceiver>()) {
        QObject::connect(receiver, &TFixSource::OnLocationChanged, &view, [receiver, &app] {
            auto* form = app.Find<TCvn3DForm>();
            if (!form || !form->isVisible() || !receiver->IsFixValid()) return;
            const TGpsFix& fix = receiver->Fix();
            form->SetGpsStatusText(Translate("3D00025", "GPS:") + ' ' + FormatLocation(fix.Location));
            form->UpdateGpsPosition(fix.Location, fix.Course, fix.Altitude);
        });
    }
}

}  // namespace

/// Elevation profiles of tracks and routes, and the 3D view of the map.
void AddTerrain(AppContext& app) {
    auto& profiles = app.Own<TProfileWindows>(app);
    AddTrackProfiles(app, profiles);
    AddRouteProfiles(app, profiles);
    // The library's window is made when its command first runs; from then on its changes redraw the profiles.
    if (TCommand* command = app.Commands.Find("ElevationLibrary")) {
        QObject::connect(command, &QAction::triggered, &profiles,
                         [&app, &profiles, watched = QPointer<TElevLibForm>()]() mutable {
                             TElevLibForm* library = app.Find<TElevLibForm>();
                             if (!library || library == watched) return;
                             watched = library;
                             QObject::connect(library, &TElevLibForm::OnLibraryChanged, &profiles,
                                              [&profiles] { profiles.RefreshAll(); });
                         });
    }
    Add3DView(app);
}
