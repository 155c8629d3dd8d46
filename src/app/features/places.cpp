/*
 * Joins points of interest and place names to the application: windows, menu commands, signals,
 * file openers, and the restoring and saving of state. The lookup object is at the centre: the map
 * layer and the lookup window are built on it, the plotting lines read and change its plot modes,
 * and GPS fixes give it a reference position. The lambdas registered here hold references to the
 * context, the lookup, the layer and the names, so those objects must outlive the commands and
 * connections. Windows are registered as factories first, and the commands then ask for them.
 */
#include <QMenu>

#include <optional>

#include "app/features/features.h"
#include "app/maps/map_opener.h"
#include "core/profile/app_profile.h"
#include "core/translate.h"
#include "core/ui/file_dialogs.h"
#include "core/ui/icons.h"
#include "core/ui/message_box.h"
#include "gps/gps_receiver.h"
#include "libraries/waypoints/ui/waypoints_window.h"
#include "libraries/waypoints/waypoint_library.h"
#include "mapview/map_modes.h"
#include "mapview/map_view.h"
#include "mapview/ui/plot_marker.h"
#include "places/poi_layer.h"
#include "places/ui/place_names_window.h"
#include "places/ui/poi_details_window.h"
#include "places/ui/poi_lookup_window.h"
#include "platform/paths.h"

namespace {

// Has no error handling of its own, so callers wrap it in `ReportErrors`. An empty comment is not
// set, and without a waypoint window to find, the waypoint is still added but not selected
// anywhere.
void AddWaypointFor(AppContext& app, const QString& name, const TLatLong& position, const QString& comment) {
    auto& waypoint = app.Get<TWaypointLibrary>().AddWaypoint(nullptr, name, position);
    if (!comment.isEmpty()) waypoint.SetComment(comment);
    if (auto* window = app.Find<TCvnWPForm>()) window->SelectWaypoint(waypoint);
}

void ShowOnMap(AppContext& app, const TLatLong& position) {
    ReportErrors([&] { app.Get<TMapOpener>().ShowPosition(position); });
}

// A ".CLO" file is added as it is; a text list is first converted to a names file that the user
// chooses, and that file is added. Cancelling either dialog leaves the names as they were.
void ImportNames(AppContext& app, TPlaceNames& names) {
    const auto chosen = ChooseFileToOpen(
        &app.Window, {Translate("PlaceNames.Import", "Import Place Names"),
                      {Translate("G04500", "Corvane Names Files (*.CLO)"),
                       Translate("PlaceNames.TextFiles", "Lists of places, name, latitude, longitude (*.txt *.tab)"),
                       Translate("Places.AllFiles", "All Files (*)")}});
    if (!chosen) return;
    ReportErrors([&] {
        QString path = chosen->Path;
        if (!HasExtension(path, ".CLO")) {
            // The name offered is the source with its extension changed: "towns.txt" proposes
            // "towns.clo".
            const auto target = ChooseFileToSave(&app.Window, {Translate("PlaceNames.Save", "Save Place Names"),
                                                               {Translate("G04500", "Corvane Names Files (*.CLO)")},
                                                               ChangeExtension(path, ".clo")});
            if (!target) return;
            ImportPlaceNames(path, target->Path);
            // From here on the path means the converted file, so `AddFile` never gets the text
            // list.
            path = target->Path;
        }
        names.AddFile(path);
        app.Get<TPlaceNamesWindow>().Present();
    });
}

/// "Show Places On Map" for all databases, then one line a database, then one a file still loading.
void AddPlottingLines(AppContext& app, TPoiLookup& lookup) {
    const auto anyPlotted = [&lookup] {
        for (int i = 0; i < lookup.DatabaseCount(); ++i) {
            if (lookup.PlotMode(i) != TPoiPlotMode::None) return true;
        }
        return false;
    };
    app.Commands
        .Add(Menu::Places, "ShowPlacesOnMap", Translate("Places.ShowOnMap", "&Show Places On Map"),
             [&lookup, anyPlotted] {
                 // Worked out before the loop, because the loop changes what `anyPlotted` reads.
                 // With one of three databases plotted, the first click turns all three off and
                 // the next sets all three to `All`.
                 const TPoiPlotMode mode = anyPlotted() ? TPoiPlotMode::None : TPoiPlotMode::All;
                 for (int i = 0; i < lookup.DatabaseCount(); ++i) lookup.SetPlotMode(i, mode);
             })
        .EnabledWhen([&lookup] { return lookup.DatabaseCount() > 0; })
        .CheckedWhen(anyPlotted);

    // One line a database, then one a file still loading; the lines beyond those in use are hidden.
    constexpr int menuLines = 16;
    // The commands are made once and stand for positions in the list, not for particular
    // databases. With 18 entries, the last two get no line.
    for (int line = 0; line < menuLines; ++line) {
        auto entry = [&lookup, line]() -> std::optional<TPoiMenuEntry> {
            const auto entries = lookup.MenuEntries();
            if (line >= static_cast<int>(entries.size())) return std::nullopt;
            return entries[line];
        };
        // The command starts without text. An entry whose `Database` is negative has nothing to
        // toggle: its line is shown, but disabled and unchecked.
        TCommand& command = app.Commands.Add(Menu::Places, QString("PlacesDatabase%1").arg(line), {}, [&lookup, entry] {
            if (const auto shown = entry(); shown && shown->Database >= 0) lookup.TogglePlotted(shown->Database);
        });
        // This check also sets the caption, so the line's text is only as fresh as the last time
        // visibility was asked. It holds the command by reference, which must therefore stay at
        // the same address.
        command.VisibleWhen([&command, entry] {
            const auto shown = entry();
            if (shown) command.setText(shown->Caption);
            return shown.has_value();
        });
        command.EnabledWhen([entry] {
            const auto shown = entry();
            return shown && shown->Database >= 0;
        });
        // The index is tested before `PlotMode` is asked, as a negative one names no database.
        command.CheckedWhen([&lookup, entry] {
            const auto shown = entry();
            return shown && shown->Database >= 0 && lookup.PlotMode(shown->Database) != TPoiPlotMode::None;
        });
    }
}

/// The lookup window, with the details window that it opens, and the place names window are made when first asked
/// for: the start does not build windows that the user may never open.
void AddPlaceWindows(AppContext& app, TPoiLookup& lookup, TPlaceNames& names) {
    app.OwnWhenAsked<TPoiLookupForm>([&app, &lookup]() -> TPoiLookupForm& {
        auto& window = app.Own<TPoiLookupForm>(lookup, &app.Window);
        window.SetDetailsWindow(&app.Own<TCvnPoiDetailsForm>(&app.Window));
        QObject::connect(&window, &TPoiLookupForm::OnCreateWaypoint, &window, [&app, &lookup] {
            // The signal carries no place, so the selection is read when it arrives; with nothing
            // selected, no waypoint is made.
            if (const TCvnPOI* poi = lookup.Selected()) {
                ReportErrors([&] { AddWaypointFor(app, poi->Name, poi->Location, poi->GetCategory(1)); });
            }
        });
        QObject::connect(&window, &TPoiLookupForm::OnGotoLocation, &window,
                         [&app](const TLatLong& position) { ShowOnMap(app, position); });
        return window;
    });
    // Until the lookup window is made, a file that the user had opened elsewhere, as with maps being installed, and
    // that does not load is refused in a box as the window does.
    QObject::connect(&lookup, &TPoiLookup::LoadFailed, &lookup, [&app](const QString& message, bool remembered) {
        // Once the window exists this handler stays silent, so the same failure is not shown
        // twice. Failures flagged as remembered raise no box here.
        if (!remembered && !app.Made<TPoiLookupForm>()) ShowErrorBox(message);
    });
    app.OwnWhenAsked<TPlaceNamesWindow>([&app, &names]() -> TPlaceNamesWindow& {
        auto& window = app.Own<TPlaceNamesWindow>(names, &app.Window);
        QObject::connect(&window, &TPlaceNamesWindow::ShowPlace, &window, [&app](const TCloRec& place) {
            ShowOnMap(app, {place.Latitude, place.Longitude});
        });
        QObject::connect(&window, &TPlaceNamesWindow::CreateWaypoint, &window, [&app](const TCloRec& place) {
            ReportErrors([&] { AddWaypointFor(app, place.Name, {place.Latitude, place.Longitude}, place.Comment); });
        });
        return window;
    });
}

}  // namespace

void AddPlaces(AppContext& app) {
    auto& view = app.Get<TCvnMap>();
    auto& lookup = app.Own<TPoiLookup>();
    auto& layer = app.Own<TPoiLayer>(lookup);
    view.Layers().Add(layer);
    auto& names = app.Own<TPlaceNames>();
    AddPlaceWindows(app, lookup, names);

    QObject::connect(&lookup, &TPoiLookup::RedrawRequest, &view, [&view] { view.update(); });
    // The marker is looked up at each signal instead of being captured, so one that is added later
    // is still found.
    QObject::connect(&lookup, &TPoiLookup::PlotLocation, &view, [&app](const TLatLong& position) {
        if (auto* marker = app.Find<TPlotMarker>()) ReportErrors([&] { marker->Plot(position, {}, true); });
    });
    QObject::connect(&lookup, &TPoiLookup::ClearPlot, &view, [&app] {
        if (auto* marker = app.Find<TPlotMarker>()) marker->Hide();
    });
    // The receiver is looked up once, so it must exist before this function runs for the reference
    // to follow it. A second without a valid fix leaves the last reference in place.
    if (auto* gps = app.Find<TGpsReceiver>()) {
        QObject::connect(gps, &TGpsReceiver::OnSecond, &lookup, [gps, &lookup] {
            if (gps->IsFixValid()) lookup.SetReference(gps->Fix().Location);
        });
    }

    app.Commands
        .Add(Menu::Places, "PoiLookup", Translate("Places.Lookup", "Points of &Interest..."),
             [&app] { app.Get<TPoiLookupForm>().Present(); })
        .WithIcon(ToolIcon("map-pin"));
    app.Commands.Add(Menu::Places, "PlaceNames", Translate("PlaceNames.Command", "Place &Names..."),
                     [&app] { app.Get<TPlaceNamesWindow>().Present(); });
    app.Commands.Add(Menu::Places, "ImportPlaceNames", Translate("PlaceNames.ImportCommand", "I&mport Place Names..."),
                     [&app, &names] { ImportNames(app, names); });
    // An edition without places on the map has no lines to show them with.
    if (GetAppProfile().ShowPlacesOnMap) AddPlottingLines(app, lookup);

    // The places under the pointer when the map's menu opened, within a fingertip's reach of it.
    constexpr int kDetailsReach = 64;  // pixels
    // Shared by the slot that fills it and the command's two lambdas, which all run after this
    // function has returned.
    const auto pointer = std::make_shared<QPoint>();
    QObject::connect(&app.Get<TMapModes>(), &TMapModes::FillingMenu, &layer,
                     [pointer, &view](QMenu&, const TLatLong& position, TCvnMapObject*) {
                         if (const auto point = view.LatLonToScreen(position)) *pointer = point->toPoint();
                     });
    app.Commands
        .Add(Menu::MapContext, "PlaceDetails", Translate("Places.DetailsCommand", "Place Details..."),
             [&app, &layer, pointer] {
                 // The search is repeated at the click, and the result is checked before
                 // `front()`, which needs a non-empty list.
                 const auto near = layer.PoisNear(*pointer, kDetailsReach);
                 if (!near.empty()) app.Get<TPoiLookupForm>().ShowDetails(*near.front());
             })
        .VisibleWhen([&layer, pointer] { return !layer.PoisNear(*pointer, kDetailsReach).empty(); });

    // The file is opened before the window is asked for, so a failure reported during that call,
    // with no window made yet, reaches the message box handler above.
    app.FileOpeners.Add({".cpi", ".poi"}, [&app, &lookup](const QString& path) {
        lookup.OpenPoiFile(path);
        app.Get<TPoiLookupForm>().Present();
    });
    // Restoring waits for the start signal, when the connections above are in place to receive
    // redraw requests and load failures.
    app.On(&AppContext::Started, [&lookup] { lookup.Restore(); });
    app.On(&AppContext::Closing, [&lookup] { lookup.Save(); });
}
