/*
 * Sets up waypoints: AddWaypoints makes the library, its store, the proximity watch, the map
 * markers and the window, and joins them to the commands, the map modes and the application's
 * events. Loading and icon installation wait for Started, and saving goes through a TPromptSave
 * that calls the store. Actions on the map end in the library or in the window, which selects or
 * edits the waypoint. Waypoints that must survive an open menu or dialog are held through Share.
 */
#include <QMenu>
#include <QStatusBar>

#include <thread>

#include "app/features/features.h"
#include "app/features/prompt_saves.h"
#include "core/profile/app_profile.h"
#include "core/profile/program_folders.h"
#include "core/translate.h"
#include "core/ui/icons.h"
#include "core/ui/message_box.h"
#include "core/ui/splash_screen.h"
#include "libraries/waypoints/proximity_watch.h"
#include "libraries/waypoints/ui/open_links.h"
#include "libraries/waypoints/ui/waypoints_window.h"
#include "libraries/waypoints/waypoint_file.h"
#include "libraries/waypoints/waypoint_icons.h"
#include "libraries/waypoints/waypoint_markers.h"
#include "mapview/map_modes.h"
#include "mapview/map_view.h"
#include "mapview/ui/plot_marker.h"

namespace {

/// Installs the waypoint icons beside the program's start rather than in it: each file is made safe on the disk
/// before the next, which takes longer than the first frames, so a thread of their own draws and writes them, and the
/// markers take them up once all are there. Closing the program stops it after the icons that it is writing.
class TIconInstallation : public QObject {
public:
    explicit TIconInstallation(TWaypointMarkers& markers) : markers_(markers) {}

    void Start() {
        // If the installer cannot be made, the error is reported here and no thread starts, so
        // Install can rely on installer_ holding a value.
        if (!ReportErrors([&] { installer_.emplace(); })) return;
        // The jthread hands its own stop token to Install. Its destructor requests the stop and
        // then joins, so destroying this object waits for the step under way.
        worker_ = std::jthread([this](const std::stop_token& stop) { Install(stop); });
    }

private:
    // Runs on the worker thread. Step returns false when nothing is left to do, and the stop
    // request is looked at only between steps, so a step once begun is completed.
    void Install(const std::stop_token& stop) {
        // An exception leaving a thread's function would end the program, so it is caught and
        // carried over to Finish.
        std::exception_ptr failure;
        try {
            while (!stop.stop_requested() && installer_->Step()) {
            }
        } catch (...) {
            failure = std::current_exception();
        }
        // Queued onto this object's own thread, because Finish joins the worker, which a thread
        // cannot do to itself, and touches the markers. If the object is destroyed first, Qt drops
        // the waiting call.
        QMetaObject::invokeMethod(
            this, [this, failure] { Finish(failure); }, Qt::QueuedConnection);
    }

    /// A failure is said once; the next start tries again.
    void Finish(const std::exception_ptr& failure) {
        // Install posts this call as its last act, so the join is short. After it no other thread
        // uses installer_.
        worker_.join();
        // A failure does not end the method: icons written before it are still taken up below.
        if (failure) ReportErrors([&] { std::rethrow_exception(failure); });
        // Pictures taken before the icons were there are taken again.
        if (installer_->HasWritten()) markers_.RefreshIcons();
        installer_.reset();
    }

    TWaypointMarkers& markers_;
    // Holds a value from Start until Finish; between the two only the worker calls it.
    std::optional<TWaypointIconInstaller> installer_;
    /// Last, so that it ends before what it uses goes.
    std::jthread worker_;
};

void AddCommands(AppContext& app, TCvnWPForm& window) {
    AddWindowSwitch(app, Menu::Navigate, "Waypoints", Translate("Waypoints.Command", "&Waypoints"), window)
        .WithIcon(ToolIcon("map-pin"));
    // A waypoint made at the boat's position: editions without a receiver make theirs in the waypoints window.
    if (GetAppProfile().GpsEnabled) {
        app.Commands
            .Add(Menu::Navigate, "NewWaypoint", Translate("Waypoints.NewCommand", "New Waypoint..."),
                 [&window] { window.NewWaypoint(); })
            .WithIcon(ToolIcon("map-pin-plus-inside"));
    }
    app.Commands.Add(Menu::Settings, "WaypointOptions", Translate("Waypoints.Options", "&Waypoint Options..."),
                     [&window] { window.EditWaypointDefaults(); });
    app.Commands
        .Add(Menu::File, "SaveLibraries", Translate("Libraries.Save", "&Save Libraries"),
             [&app] { emit app.SaveLibraries(); })
        .WithIcon(ToolIcon("save"))
        .WithShortcut(QKeySequence::Save);
}

// Does nothing without a map or for a position that fails the test, so the mouse handlers and the
// map's signal can call it unchecked. The window then selects the waypoint that the library has
// just made.
void PlaceWaypoint(AppContext& app, const TLatLong& position) {
    if (!app.Get<TCvnMap>().HasMap() || !IsValidLatLong(NormalizeLongitude(position))) return;
    app.Get<TCvnWPForm>().SelectWaypoint(app.Get<TWaypointLibrary>().AddWaypointAt(position));
}

void AddModes(AppContext& app, TCvnWPForm& window) {
    auto& modes = app.Get<TMapModes>();
    const auto place = [&app](const TMapMouseEvent& event) { PlaceWaypoint(app, event.Position); };
    // With Alt held a single press places a waypoint. Without it the press does nothing here, and
    // placing is left to the double-click.
    const auto placeWithAlt = [place](const TMapMouseEvent& event) {
        if (event.Modifiers & Qt::AltModifier) place(event);
    };
    // The position is copied into the action: the reference is good only during this call, while
    // the item runs when the user picks it.
    const auto offerNew = [&app, &window](QMenu& menu, const TLatLong& position) {
        if (!app.Get<TCvnMap>().HasMap() || !IsValidLatLong(position)) return;
        menu.addAction(MakeAction(&menu, "NewWaypointHere", Translate("Waypoints.NewHere", "New Waypoint Here..."),
                                  ToolIcon("map-pin-plus-inside"),
                                  [&window, position] { window.NewWaypoint(position); }));
    };
    modes.Add(MapMode::Waypoint, {.Cursor = MapCursor::Waypoint,
                                  .ActiveLayers = WaypointLayer,
                                  .OnMouseDown = placeWithAlt,
                                  .OnDblClick = place,
                                  .FillMenu = offerNew});
    // Has no mouse handlers or menu of its own, so clicks in this mode place nothing; ConnectMap
    // gives clicks on markers their meaning there.
    modes.Add(MapMode::PhotoWaypoint, {.Cursor = MapCursor::Camera, .ActiveLayers = WaypointLayer});

    // The mode is captured by value, since the command outlives this call. The tick is read from
    // modes.Current(), so a mode chosen by other means is shown as well.
    const auto addCommand = [&](MapMode mode, const QString& id, const QString& caption) -> TCommand& {
        return app.Commands.Add(Menu::None, id, caption, [&modes, mode] { modes.SetMode(mode); })
            .CheckedWhen([&modes, mode] { return modes.Current() == mode; })
            .EnabledWhen([&modes, mode] { return modes.CanChoose(mode); });
    };
    addCommand(MapMode::Waypoint, "WaypointMode", Translate("Waypoints.Mode", "Waypoint Mode"))
        .WithIcon(ToolIcon("map-pin-pen"))
        .WithToolTip(Translate("Waypoints.ModeHint", "Waypoint Mode: double-click to place, drag to move"));
    addCommand(MapMode::PhotoWaypoint, "ImageMode", Translate("Waypoints.PhotoMode", "Photo Waypoints"))
        .WithIcon(ToolIcon("camera"));
}

void OfferWaypointItems(AppContext& app, QMenu& menu, TCvnWP& waypoint) {
    auto& window = app.Get<TCvnWPForm>();
    // Each action gets its own copy of the shared hold, so the waypoint stays alive as long as the
    // menu's items do, even if the library drops it meanwhile.
    const auto add = [&, kept = app.Get<TWaypointLibrary>().Share(&waypoint)](const char* name, const QString& caption,
                                                                              std::function<void(TCvnWP&)> run) {
        QAction* action = MakeAction(&menu, name, caption, {}, [kept, run] { run(*kept); });
        menu.addAction(action);
        return action;
    };
    add("EditWaypoint", Translate("Waypoints.EditItem", "Edit Waypoint..."),
        [&window](TCvnWP& chosen) { window.EditWaypointProperties(chosen); });
    QAction* locked = add("LockWaypoint", Translate("Waypoints.Locked", "Locked"),
                          [](TCvnWP& chosen) { chosen.SetLocked(!chosen.Locked()); });
    // The tick only shows the state at opening; the item flips the waypoint's own flag. A locked
    // waypoint opens ticked, and choosing the item calls SetLocked(false).
    locked->setCheckable(true);
    locked->setChecked(waypoint.Locked());
    add("DeleteWaypoint", Translate("Waypoints.DeleteItem", "Delete Waypoint"),
        [&window](TCvnWP& chosen) { window.DeleteWaypoints({&chosen}); });
}

void ConnectMap(AppContext& app, TCvnWPForm& window, TWaypointMarkers& markers) {
    auto& view = app.Get<TCvnMap>();
    auto& modes = app.Get<TMapModes>();
    const auto showsPhotos = [&modes] { return modes.Current() == MapMode::PhotoWaypoint; };
    // ModeChanged tells only of later changes, so the markers are set for the present mode here.
    markers.ShowOnlyPhotos(showsPhotos());
    QObject::connect(&modes, &TMapModes::ModeChanged, &markers,
                     [=, &markers] { markers.ShowOnlyPhotos(showsPhotos()); });
    QObject::connect(&modes, &TMapModes::FillingMenu, &window,
                     [&app](QMenu& menu, const TLatLong&, TCvnMapObject* object) {
                         // The result is null for an object that is no waypoint marker, and the
                         // menu then gets no waypoint items.
                         if (TCvnWP* waypoint = TWaypointMarkers::WaypointOf(object))
                             OfferWaypointItems(app, menu, *waypoint);
                     });
    QObject::connect(&markers, &TWaypointMarkers::OnClick, &window, [=, &app, &window](TCvnWP& waypoint) {
        window.SelectWaypoint(waypoint);
        // The mode is asked at the moment of the click. An attachment that cannot be opened is
        // reported here, as an exception must not pass through Qt's signal handling.
        if (showsPhotos()) ReportErrors([&] { OpenWaypointAttachments(waypoint.Links(), &app.Window); });
    });
    QObject::connect(&markers, &TWaypointMarkers::OnDblClick, &window, [=, &app, &window](TCvnWP& waypoint) {
        window.SelectWaypoint(waypoint);
        if (showsPhotos()) return;
        // The organiser's mirror may take the waypoint out of the library while the dialog is open.
        const auto kept = app.Get<TWaypointLibrary>().Share(&waypoint);
        window.EditWaypointProperties(*kept);
    });
    QObject::connect(&window, &TCvnWPForm::OnWaypointSelected, &markers, [&markers](TCvnWP& waypoint) {
        // A waypoint can be without a map object, hence the test.
        if (TCvnMapObject* object = markers.MapObjectOf(waypoint)) object->BringToFront();
    });
    // As a plotted point: off the open map, the library's map of it opens first.
    QObject::connect(&window, &TCvnWPForm::OnWaypointDblClick, &view, [&app, &view](TCvnWP& waypoint) {
        // Copied before the callbacks run, as these may open another map. Centring comes after all
        // of them, so that it acts on the map that is then open.
        const TLatLong position = waypoint.Location();
        for (const auto& prepare : app.Get<TPlotMarker>().BeforePlot) prepare(position);
        view.CenterOn(position);
    });
    QObject::connect(&view, &TCvnMap::OnDoCreateWP, &window, [&app](const TLatLong& at) { PlaceWaypoint(app, at); });
}

}  // namespace

void AddWaypoints(AppContext& app) {
    // Made first, because the store, the watch, the markers and the window all take a reference to
    // it.
    auto& library = app.Own<TWaypointLibrary>();
    // The file name is appended as it stands, so the folder must end with a separator.
    auto& store = app.Own<TWaypointStore>(library, GetWaypointsFolder() + "CURRENT.WPT");
    auto& watch = app.Own<TProximityWatch>(library);
    auto& markers = app.Own<TWaypointMarkers>(library, app.Get<TCvnMap>());
    auto& window = app.Own<TCvnWPForm>(library, watch, app.Commands, &app.Window);

    auto& icons = app.Own<TIconInstallation>(markers);
    app.On(&AppContext::Started, [&icons] { icons.Start(); });
    auto& saves = *new TPromptSave(library, [&store] { store.Save(); });
    saves.MarkInStatusBar(*app.Window.statusBar(), Translate("Libraries.UnsavedWaypoints", "waypoints"));
    // Loading waits for Started, by when the connections made further down are in place.
    app.On(&AppContext::Started, [&store, &saves] {
        ShowSplashStatus(Translate("F0606070", "Loading Waypoints"));
        saves.WatchAfter([&store] { store.Load(); });
    });
    // The Save Libraries command emits this signal without knowing who listens; the waypoints
    // answer through the same object that marks the status bar.
    app.On(&AppContext::SaveLibraries, [&saves] { saves.SaveNow(); });
    app.On(&AppContext::Closing, [&window] { window.hide(); });
    app.On(&AppContext::SettingsChanged, [&window] { window.RefreshTexts(); });
    // Queued, so that no viewer or message holds up the handling of the fix.
    QObject::connect(
        &watch, &TProximityWatch::OnAlarm, &window,
        [&app](const QString& name, const QStringList& links) { RaiseProximityAlarm(name, links, &app.Window); },
        Qt::QueuedConnection);

    // These three come last: they look up the window, the library and the modes in the app, so the
    // objects above must exist when their handlers run.
    AddCommands(app, window);
    AddModes(app, window);
    ConnectMap(app, window, markers);
}
