/*
 * Docks a Google Earth globe beside the map and exchanges places, routes, tracks and pictures with
 * it. A TEarthPanel, owned by the application context, holds the dock and the link to the globe;
 * OpenPanel makes the link at first use, so everything else must ask Ready, or test Link, before
 * using it. View changes and receiver positions flow to the globe through signals while its dock
 * is visible. In the other direction, a view imported from the globe becomes a calibrated map of
 * the library. The link is ended when the program closes.
 */
#include <QDockWidget>
#include <QFile>
#include <QWheelEvent>

#include "app/features/features.h"
#include "app/maps/map_opener.h"
#include "core/profile/app_profile.h"
#include "core/profile/program_folders.h"
#include "core/translate.h"
#include "core/ui/icons.h"
#include "core/ui/message_box.h"
#include "exchange/earth/earth_component.h"
#include "exchange/earth/earth_link.h"
#include "exchange/ui/earth_layers_window.h"
#include "geodesy/datums/grid_datums.h"
#include "geodesy/projections/projection.h"
#include "gps/gps_receiver.h"
#include "libraries/line_defaults.h"
#include "libraries/routes/route.h"
#include "libraries/routes/ui/routes_window.h"
#include "libraries/tracks/track.h"
#include "libraries/tracks/track_library.h"
#include "libraries/tracks/ui/tracks_window.h"
#include "libraries/waypoints/ui/waypoints_window.h"
#include "libraries/waypoints/waypoint.h"
#include "maplibrary/map_library.h"
#include "mapview/map_view.h"

namespace {

/// The dock of the globe and the link that it owns once the user has opened it. Wheel steps over the panel go to the
/// globe.
struct TEarthPanel : QObject {
    // Installed on Host alone. Until the globe is loaded, wheel events take their normal way;
    // afterwards they are consumed, even when they do not yet make a whole step.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Wheel || !Ready()) return QObject::eventFilter(watched, event);
        constexpr int StepAngle = 120;
        // A touchpad turns in small parts of a step: they add up to whole steps.
        WheelAngle += static_cast<QWheelEvent*>(event)->angleDelta().y();
        // Division drops the fraction towards zero, so both directions work alike: parts of 50, 50
        // and 50 give one step and leave 30, and -150 gives step -1 and leaves -30.
        if (const int steps = WheelAngle / StepAngle; steps != 0) {
            WheelAngle -= steps * StepAngle;
            Link->MouseWheel(steps);
        }
        return true;
    }

    // Dock and Host are plain pointers that AddGoogleEarth sets: the main window is the dock's
    // parent, and the dock takes Host as its widget.
    QDockWidget* Dock = nullptr;
    QWidget* Host = nullptr;
    std::unique_ptr<TCvnGE> Link;

    // A link can exist before its globe is loaded, so both are tested. The commands that use Link
    // without a test rely on this through EnabledWhen.
    bool Ready() const { return Link && Link->IsLoaded(); }

    /// Of the wheel, what is not yet a whole step.
    int WheelAngle = 0;
};

template <class Item>
auto Records(const std::vector<Item*>& items) {
    // The operand of decltype is never evaluated, so front() does no harm with an empty list; the
    // result is then an empty vector.
    std::vector<decltype(ToExchangeRecord(*items.front()))> records;
    for (const Item* item : items) records.push_back(ToExchangeRecord(*item));
    return records;
}

/// The globe looks where the map view looks, with its heading, which may have changed while the globe did not follow.
void FollowTheMap(TEarthPanel& panel, TCvnMap& view) {
    panel.Link->SetRotation(view.GetRotation());
    panel.Link->SyncWithMap(view);
}

void OpenPanel(AppContext& app, TEarthPanel& panel) {
    auto& view = app.Get<TCvnMap>();
    if (!panel.Link) {
        // The panel owns the link while it binds, so that a program closed while a failure is told ends it too.
        panel.Link = std::make_unique<TCvnGE>();
        panel.Link->IconFolder = GetIconsFolder() + "GE/";
        // Set before anything is loaded, so that no report is missed. A failed load hides the dock
        // again but keeps the link, and the next opening tries LoadGE once more. Link is tested
        // because reset() clears the pointer before it destroys the link, and a report may come
        // during that.
        panel.Link->OnLoaded = [&panel, &view](bool loaded) {
            if (!loaded) {
                panel.Dock->hide();
            } else if (panel.Link && panel.Link->Sync) {
                FollowTheMap(panel, view);
            }
        };
        // On failure the link is dropped and the dock is not shown; the next opening starts again
        // with a new link.
        if (!panel.Link->LoadPackage(false)) {
            panel.Link.reset();
            return;
        }
    }
    panel.Dock->show();
    // A globe that is already loaded is only shown again. It must then catch up with the map,
    // since view changes are ignored while the dock is hidden.
    if (!panel.Link->IsLoaded()) panel.Link->LoadGE(panel.Host);
    FollowTheMap(panel, view);
}

void AddImportedView(AppContext& app, const TEarthViewImage& view) {
    TCvnMapInfo map;
    map.FileName = view.File;
    map.SetName(view.Name);
    map.Datum = Wgs84Datum();
    const TProjEquidistantCylindrical projection;
    map.SetProjection(projection);
    map.Calibration.SetProjection(&projection);
    // Each tie point is kept twice: in the calibration, which computes with it, and in the
    // record's own list, as latitude, longitude, x and y.
    for (const auto& [pixel, location] : view.TiePoints) {
        map.Calibration.AddRefPoint({location, PointToDoublePoint(pixel)});
        map.RefPoints.push_back({location.Latitude, location.Longitude, pixel.x(), pixel.y()});
    }
    const int width = view.Size.width();
    const int height = view.Size.height();
    // The border is the whole picture, given by its corners in pixels in the last two numbers. A
    // view of 800 by 600 gives (0, 0), (800, 0), (800, 600) and (0, 600).
    map.BorderPolygon = {{0, 0, 0, 0}, {0, 0, width, 0}, {0, 0, width, height}, {0, 0, 0, height}};
    // A view that does not become a map of the library leaves no picture of it behind; once it is one, the picture
    // is the map's.
    const TCvnMapInfo* added = nullptr;
    try {
        map.Calibration.Calibrate();
        added = app.Get<TMapLibrary>().AddMapToFolder(Translate("GE004000", "Google Earth Images"), map);
    } catch (...) {
        QFile::remove(view.File);
        throw;
    }
    if (!added) {
        QFile::remove(view.File);
        return;
    }
    // The library's own record is opened, not the local one, which ends with this function.
    if (view.Open) app.Get<TMapOpener>().OpenLibraryMap(*added);
}

// The lambdas outlive this function. They may capture by reference because app, panel and the
// three windows are themselves references to lasting objects; a plain local value captured this
// way would dangle.
void AddLibraryCommands(AppContext& app, TEarthPanel& panel) {
    const QString caption = Translate("Earth.Show", "Show in Google Earth");
    auto& waypoints = app.Get<TCvnWPForm>();
    app.Commands
        .Add(Menu::WaypointsWindow, "WaypointsToGoogleEarth", caption,
             [&] { panel.Link->ShowWaypoints(Records(waypoints.SelectedWaypoints())); })
        .WithIcon(ToolIcon("globe"))
        .EnabledWhen([&] { return panel.Ready() && !waypoints.SelectedWaypoints().empty(); });
    auto& routes = app.Get<TCvnRouteForm>();
    app.Commands
        .Add(Menu::RoutesWindow, "RoutesToGoogleEarth", caption,
             [&] {
                 panel.Link->ShowRoutes(Records(routes.SelectedRoutes()),
                                        ColorToBgr(RouteDefaults::Style.LineColor.Get()));
             })
        .WithIcon(ToolIcon("globe"))
        .EnabledWhen([&] { return panel.Ready() && !routes.Locked() && !routes.SelectedRoutes().empty(); });
    auto& tracks = app.Get<TGPSTrackForm>();
    app.Commands
        .Add(Menu::TracksWindow, "TracksToGoogleEarth", caption,
             [&] { panel.Link->ShowTracks(Records(tracks.SelectedTracks())); })
        .WithIcon(ToolIcon("globe"))
        .EnabledWhen([&] { return panel.Ready() && !tracks.Locked() && !tracks.SelectedTracks().empty(); });
}

void FollowTheProgram(AppContext& app, TEarthPanel& panel) {
    auto& view = app.Get<TCvnMap>();
    // The dock is the context of both connections, so they end with it. The map must have its
    // signal handled only while the globe is loaded, following and visible; OpenPanel makes up for
    // what was skipped.
    QObject::connect(&view, &TCvnMap::OnViewChanged, panel.Dock, [&] {
        if (!panel.Ready() || !panel.Link->Sync || !panel.Dock->isVisible()) return;
        FollowTheMap(panel, view);
    });
    if (auto* receiver = app.Find<TGpsReceiver>()) {
        QObject::connect(receiver, &TGpsReceiver::OnLocationChanged, panel.Dock, [&panel, receiver] {
            if (!panel.Ready() || !panel.Link->PlotGps || !panel.Dock->isVisible()) return;
            const TGpsFix& fix = receiver->Fix();
            const bool recording = TrackDefaults::Record.Get();
            // The course is sent as a whole number with its fraction dropped: 87.9 goes out as 87.
            panel.Link->SendTrackLeg(static_cast<int>(fix.Course), "Default", fix.Location, {},
                                     static_cast<int>(ColorToBgr(TrackDefaults::Style.LineColor.Get())), recording);
        });
    }
}

}  // namespace

void AddGoogleEarth(AppContext& app) {
    // With this profile switch off there is no panel, no dock and no command, so nothing later has
    // to test the switch.
    if (!GetAppProfile().ShowGoogleEarth) return;
    auto& panel = app.Own<TEarthPanel>();
    panel.Host = new QWidget;
    panel.Host->setObjectName("GoogleEarthPanel");
    // Gives the widget a native window of its own, which LoadGE receives as the globe's host.
    panel.Host->setAttribute(Qt::WA_NativeWindow);
    panel.Host->setMinimumSize(320, 240);
    panel.Host->installEventFilter(&panel);
    panel.Dock = new QDockWidget("Google Earth", &app.Window);
    // Qt's main window saves and restores the place of a dock by its object name, so a changed
    // name loses the saved place.
    panel.Dock->setObjectName("GoogleEarthDock");
    panel.Dock->setWidget(panel.Host);
    app.Window.addDockWidget(Qt::RightDockWidgetArea, panel.Dock);
    panel.Dock->hide();
    auto& view = app.Get<TCvnMap>();

    app.Commands
        .Add(Menu::View, "GoogleEarth", Translate("Earth.Panel", "&Google Earth"),
             [&] {
                 if (panel.Dock->isVisible()) {
                     panel.Dock->hide();
                 } else {
                     OpenPanel(app, panel);
                 }
             })
        .WithIcon(ToolIcon("globe"))
        .WithToolTip(Translate("Earth.PanelTip", "Show the map's place in Google Earth"))
        .CheckedWhen([&] { return panel.Dock->isVisible(); });
    app.Commands
        .Add(Menu::View, "GoogleEarthSync", Translate("Earth.Sync", "Follow the Map in Google Earth"),
             [&] {
                 panel.Link->Sync = !panel.Link->Sync;
                 FollowTheMap(panel, view);
             })
        .EnabledWhen([&] { return panel.Ready(); })
        .CheckedWhen([&] { return panel.Link && panel.Link->Sync; });
    app.Commands
        .Add(Menu::View, "GoogleEarthPlotGps", Translate("Earth.PlotGps", "Draw the GPS Track in Google Earth"),
             [&] { panel.Link->PlotGps = !panel.Link->PlotGps; })
        .EnabledWhen([&] { return panel.Ready(); })
        .CheckedWhen([&] { return panel.Link && panel.Link->PlotGps; });
    app.Commands
        .Add(Menu::View, "GoogleEarthClose", Translate("Earth.CloseWithProgram", "Close Google Earth With the Program"),
             [&] { panel.Link->SetShutDownGE(!panel.Link->CloseWithProgram()); })
        .EnabledWhen([&] { return panel.Ready(); })
        .CheckedWhen([&] { return panel.Link && panel.Link->CloseWithProgram(); });
    app.Commands
        .Add(Menu::View, "GoogleEarthOverlay", Translate("Earth.Overlay", "Send the Map to Google Earth"),
             [&] { panel.Link->SendMapOverlay(view); })
        .EnabledWhen([&] { return panel.Ready() && panel.Dock->isVisible() && view.HasMap(); });
    app.Commands
        .Add(Menu::View, "GoogleEarthLayers", Translate("Earth.Layers", "Google Earth Layers..."),
             [&] { TFormShowTransparency::Execute(&app.Window, *panel.Link->Layers()); })
        .EnabledWhen([&] { return panel.Ready() && panel.Link->Layers() && panel.Link->Layers()->Count() > 0; });
    app.Commands
        .Add(Menu::View, "GoogleEarthImport", Translate("GE001040", "Import Map From Google") + "...",
             [&] {
                 // An empty result adds nothing to the library.
                 if (const auto imported = panel.Link->ImportView(&app.Window)) AddImportedView(app, *imported);
             })
        .EnabledWhen([&] { return panel.Ready() && panel.Dock->isVisible() && panel.Link->CanImportViews(); });

    AddLibraryCommands(app, panel);
    FollowTheProgram(app, panel);
    app.On(&AppContext::Started, [&] {
        // At the start the panel opens only if the component is available, whereas the menu
        // command always tries.
        if (Earth::Visible.Get() && TEarthComponent::IsAvailable()) OpenPanel(app, panel);
    });
    app.On(&AppContext::Closing, [&] {
        // From here on Ready is false, so late signals from the view or the receiver do nothing.
        if (panel.Link) panel.Link.reset();
    });
}
