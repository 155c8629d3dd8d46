/*
 * Wires import, export and printing of waypoints, routes and tracks into the three library
 * windows, the import menu, the route and track explorers and the openers for files.
 * AddLibraryFiles creates one TLibraryFiles with all data formats, to which almost every command,
 * drop and opener passes its paths or its selection; the bicycle import builds its own with two
 * formats. The lambdas hold the application, the windows and that object by reference, so these
 * have to outlive the commands and connections. The libraries and their windows are fetched at
 * once and must exist before AddLibraryFiles runs.
 */
#include "libraries/formats/ui/library_files.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QMenu>

#include "app/features/data_formats.h"
#include "app/features/features.h"
#include "core/translate.h"
#include "core/ui/file_dialogs.h"
#include "core/ui/icons.h"
#include "core/ui/library_browser.h"
#include "core/ui/message_box.h"
#include "libraries/formats/own_formats.h"
#include "libraries/formats/text/position_lines.h"
#include "libraries/formats/ui/asking_formats.h"
#include "libraries/routes/ui/routes_window.h"
#include "libraries/tracks/ui/tracks_window.h"
#include "libraries/waypoints/ui/waypoints_window.h"
#include "libraries/waypoints/waypoint_library.h"
#include "platform/paths.h"
#include "platform/settings.h"

namespace {

const TSetting<QString> BikeFolder{"Track", "BikeDir", {}};

QString ImportCaption() {
    return Translate("F0300050", "Import");
}
QString ExportCaption() {
    return Translate("F0300060", "Export");
}
QString PrintCaption() {
    return Translate("F0300070", "Print");
}

// Unlike routes and tracks, waypoints are exported with both the listed and the selected ones, and
// printed as the whole listed table, so neither command depends on a selection.
void AddWaypointFileCommands(AppContext& app, TLibraryFiles& files) {
    auto& window = app.Get<TCvnWPForm>();
    auto& library = app.Get<TWaypointLibrary>();
    const Menu menu = Menu::WaypointsWindow;
    app.Commands
        .Add(menu, "ImportWaypoints", ImportCaption(), [&] { files.ChooseAndImport(&window, DataKind::Waypoints); })
        .WithIcon(ToolIcon("file-input"))
        .WithToolTip(Translate("Waypoints.ImportHint", "Import Waypoints"));
    app.Commands
        .Add(menu, "ExportWaypoints", ExportCaption(),
             [&] { files.ExportWaypoints(&window, window.ListedWaypoints(), window.SelectedWaypoints()); })
        .WithIcon(ToolIcon("file-output"))
        .WithToolTip(Translate("Waypoints.ExportHint", "Export Waypoints"))
        .EnabledWhen([&library] {
            // One folder with items among those returned for the current folder is enough to
            // export, whereas printing below looks at the current folder's own items.
            return std::ranges::any_of(library.Folders(library.CurrentFolder()),
                                       [](auto* folder) { return !folder->ItemIds().empty(); });
        });
    app.Commands
        .Add(menu, "PrintWaypoints", PrintCaption(),
             [&] { files.PrintWaypointTable(&window, window.ListedWaypoints()); })
        .WithIcon(ToolIcon("printer"))
        .EnabledWhen([&library] { return !library.CurrentFolder()->ItemIds().empty(); });
    // The signal carries a single path, wrapped here because Import takes a list.
    QObject::connect(&window, &TCvnWPForm::OnImportFile, &app, [&](const QString& path) {
        files.Import(&window, {path}, DataKind::Waypoints, TLibraryFiles::Via::Exchange);
    });
}

/// The tool tips of a window's import, export and print buttons; an empty one keeps the caption.
struct TFileHints {
    QString Import, Export, Print;
};

/// `noun` ends the ids of the commands.
void AddLineFileCommands(AppContext& app, TLineLibraryWindow& window, Menu menu, DataKind kind, const QString& noun,
                         std::function<TDataSelection()> selected, const TFileHints& hints = {}) {
    // Fetched from the application, so the shared TLibraryFiles has to be owned by it before this
    // is called.
    auto& files = app.Get<TLibraryFiles>();
    // Evaluated anew on each query, so export and print follow the selection and the lock of the
    // window; import needs the unlocked window alone.
    const auto hasSelection = [&window] { return !window.Locked() && window.Browser().SelectedCount() > 0; };
    const auto hint = [](TCommand& command, const QString& text) {
        if (!text.isEmpty()) command.WithToolTip(text);
    };
    // `kind` is captured by value because the parameter ends with this call, while the command
    // stays; `window` and `files` refer to longer-lived objects. With the noun "Routes" the id
    // becomes "ImportRoutes".
    hint(app.Commands.Add(menu, "Import" + noun, ImportCaption(), [&, kind] { files.ChooseAndImport(&window, kind); })
             .WithIcon(ToolIcon("file-input"))
             .EnabledWhen([&window] { return !window.Locked(); }),
         hints.Import);
    // The function `selected` is copied into the command and called on each click, so what is
    // exported is the selection of that moment, not that of the registration.
    hint(app.Commands
             .Add(menu, "Export" + noun, ExportCaption(), [&, selected] { files.ExportLines(&window, selected()); })
             .WithIcon(ToolIcon("file-output"))
             .EnabledWhen(hasSelection),
         hints.Export);
    hint(
        app.Commands.Add(menu, "Print" + noun, PrintCaption(), [&, selected] { files.PrintLines(&window, selected()); })
            .WithIcon(ToolIcon("printer"))
            .EnabledWhen(hasSelection),
        hints.Print);
    QObject::connect(&window, &TLineLibraryWindow::FilesDropped, &app, [&, kind](const QStringList& paths) {
        files.Import(&window, paths, kind, TLibraryFiles::Via::Exchange);
    });
}

/// The titles of an explorer's save and print dialogs; an empty one is that of the kind of line.
struct TExplorerDialogTitles {
    QString Save, Print;
};

/// Their windows stand over the main window, which outlives the explorer: an exchange may delete the very line.
template <class Explorer>
void AddExplorerTools(TLibraryFiles& files, QWidget& owner, Explorer& explorer, const TDataSelection& line,
                      const TExplorerDialogTitles& titles = {}) {
    // `line` and `titles` are copied since callers pass temporaries. The copied selection still
    // holds a pointer to the explorer's route or track, not the line's data.
    explorer.AddFileTool(explorer.MakeTool("ExportButton", ExportCaption(), ToolIcon("file-output"),
                                           [&, line, titles] { files.ExportLines(&owner, line, titles.Save); }));
    explorer.AddFileTool(explorer.MakeTool("PrintButton", PrintCaption(), ToolIcon("printer"),
                                           [&, line, titles] { files.PrintLines(&owner, line, titles.Print); }));
}

void AddRouteFileCommands(AppContext& app, TLibraryFiles& files) {
    auto& window = app.Get<TCvnRouteForm>();
    // Just the Routes member is filled; the other kinds of the selection stay empty.
    AddLineFileCommands(app, window, Menu::RoutesWindow, DataKind::Routes, "Routes",
                        [&window] { return TDataSelection{.Routes = window.SelectedRoutes()}; });
    QObject::connect(&window, &TCvnRouteForm::ExplorerOpened, &app, [&app, &files](TRouteExplorer& explorer) {
        AddExplorerTools(files, app.Window, explorer, {.Routes = {&explorer.Route()}});
    });
}

void AddTrackFileCommands(AppContext& app, TLibraryFiles& files) {
    auto& window = app.Get<TGPSTrackForm>();
    AddLineFileCommands(app, window, Menu::TracksWindow, DataKind::Tracks, "Tracks",
                        [&window] { return TDataSelection{.Tracks = window.SelectedTracks()}; },
                        {Translate("G05010", "Import Track File"), Translate("G05020", "Export Track File"),
                         Translate("G05030", "Print Track")});
    // The tool bar's layout keeps this one hidden; the export command asks for lines or polygons on its own.
    app.Commands
        .Add(Menu::TracksWindow, "ShapeExportButton", "Export Track to Shape File...",
             [&window] { ExportTracksAsShapes(&window, {.Tracks = window.SelectedTracks()}); })
        .EnabledWhen([&window] { return !window.Locked() && window.Browser().SelectedCount() > 0; })
        .VisibleWhen([] { return false; });
    QObject::connect(&window, &TGPSTrackForm::ExplorerOpened, &app, [&app, &files](TTrackExplorer& explorer) {
        AddExplorerTools(files, app.Window, explorer, {.Tracks = {&explorer.Track()}},
                         {Translate("G05220", "Export Track"), Translate("G05030", "Print Track")});
    });
}

/// In the current folder, with its name open for editing.
void NewTrackOfPoints(AppContext& app, std::vector<TCvnTrackPoint> points) {
    // The track goes to the selected folder, so a caller that wants another one makes it current
    // first, as the drop of a route does.
    TCvn3Track& track = app.Get<TTrackLibrary>().NewTrackInSelectedFolder();
    track.SetPoints(std::move(points));
    app.Get<TGPSTrackForm>().Browser().EditItemName(&track);
}

void OfferPastedTracks(AppContext& app) {
    auto& window = app.Get<TGPSTrackForm>();
    // Runs each time the menu is filled, so the entry reflects the clipboard of that moment.
    QObject::connect(&window, &TGPSTrackForm::FillingTrackMenu, &app, [&app](QMenu& menu) {
        // Offered when a line of the clipboard is a position; the lines that are none are passed over.
        const auto points = ParsePastedPoints(QApplication::clipboard()->text());
        if (points.empty()) return;
        menu.addSeparator();
        // The points are copied into the action: the track gets what was parsed when the menu was
        // filled, even if the clipboard changes before the click.
        menu.addAction(MakeAction(&menu, "PasteFromClipboard", Translate("Tracks.Paste", "&Paste from Clipboard"), {},
                                  [&app, points] { NewTrackOfPoints(app, points); }));
    });
}

// Lets a route be dropped on the tracks browser, where it becomes a new track; other drops go on
// to the handlers that were there before.
void TakeRoutesAsTracks(AppContext& app) {
    const auto draggedRoute = [&routes = app.Get<TRouteLibrary>()](const QMimeData& data) -> const TCvnRoute* {
        // Yields null for data that is no library drag, comes from another tree or is empty. Just
        // the first item counts: three dragged routes give one track, made from the first.
        const TLibraryDrag* drag = TLibraryDrag::From(&data);
        return drag && drag->Tree() == &routes && !drag->Items().empty() ? &routes.ItemOf(drag->Items().front())
                                                                         : nullptr;
    };
    TLibraryBrowser& browser = app.Get<TGPSTrackForm>().Browser();
    // The capture copies the previous handler before the assignment replaces it, so `others` is
    // the old one and does not call itself. Both handlers must therefore be set before this runs.
    browser.AcceptsDrop = [draggedRoute, others = browser.AcceptsDrop](const QMimeData& data) {
        return draggedRoute(data) || others(data);
    };
    browser.TakeDrop = [&app, draggedRoute, others = browser.TakeDrop](const QMimeData& data, TFolder& target) {
        const TCvnRoute* route = draggedRoute(data);
        if (!route) return others(data, target);
        // Has to precede NewTrackOfPoints, which creates the track in the selected folder and not
        // in `target` by itself.
        app.Get<TTrackLibrary>().SetCurrentFolder(target);
        NewTrackOfPoints(app, TrackPointsOfRoute(*route));
    };
}

/// Bicycle computers write their tours as plain latitudes and longitudes, also under the extension .TXT.
void ImportBikeTracks(AppContext& app) {
    auto& window = app.Get<TGPSTrackForm>();
    const QStringList paths = ChooseFilesToOpen(
        &window, {"GPS-Daten-Export in Corvane",
                  {"Bike Track Files (tour*.txt *.tk *.btk)", "Sports Track Files (*.stk)", "All Files (*)"},
                  BikeFolder.Get()});
    // An empty list means that nothing was chosen; leaving here keeps the remembered folder and
    // protects the access to the first path below.
    if (paths.isEmpty()) return;
    BikeFolder.Set(FolderOf(paths[0]));
    TDataFormat tours = LatLonTextFormat();
    // Set on a local copy, so the format is a fallback for this import alone.
    tours.IsFallback = true;
    TDataFormats formats;
    formats.Add(TrackFileFormat());
    formats.Add(tours);
    TLibraryFiles(app.Get<TLibraries>(), formats).Import(&window, paths, DataKind::Tracks);
}

/// Brings every file of the same kind beside `path` into the folder, once, and shows the track of `path`.
void LoadTrackSeries(AppContext& app, const QString& path, const QString& folderPath) {
    // If tour1.btk is opened beside tour2.btk, both are imported; opening tour2.btk later imports
    // neither again, but shows its track.
    auto& library = app.Get<TTrackLibrary>();
    auto& window = app.Get<TGPSTrackForm>();
    TFolder& folder = library.FolderOfPath(folderPath);
    library.SetCurrentFolder(folder);
    QStringList files = FindFiles(QFileInfo(path).absolutePath(), '*' + ExtensionOf(path));
    // Files are matched to tracks by base name, so one whose name the folder already has is
    // skipped even if its content has changed.
    files.removeIf([&folder](const QString& file) { return folder.HasItemNamed(BaseNameOf(file)); });
    app.Get<TLibraryFiles>().Import(&app.Window, files, DataKind::Tracks);
    // Also finds a track from an earlier import; if none bears the file's base name, no explorer
    // opens.
    if (TCvn3Track* track = library.FindItem(folder, BaseNameOf(path))) window.ShowTrackExplorer(*track);
}

void AddFileOpeners(AppContext& app, TLibraryFiles& files) {
    app.FileOpeners.Add({".BTK"}, [&app](const QString& path) { LoadTrackSeries(app, path, R"(\Tracks\Bike)"); });
    app.FileOpeners.Add({".STK"}, [&app](const QString& path) { LoadTrackSeries(app, path, R"(\Tracks\Sports)"); });
    // Dropped, such a file is one track for the tracks window's selected folder.
    app.DropOpeners.Add({".BTK", ".STK"},
                        [&](const QString& path) { files.Import(&app.Window, {path}, DataKind::Tracks); });
    // The lambda uses `files` and `app` but not the loop variable, so no reference to `format`
    // outlives the loop. Such a file may bring in several kinds of data, hence AllDataKinds.
    for (const TDataFormat* format : files.Formats().For(TDataFormats::Use::Reading, AllDataKinds)) {
        app.FileOpeners.Add(format->Extensions,
                            [&](const QString& path) { files.Import(&app.Window, {path}, AllDataKinds); });
    }
}

}  // namespace

void AddLibraryFiles(AppContext& app) {
    // Comes first, because the route and track commands look this object up in the application.
    auto& files = app.Own<TLibraryFiles>(app.Get<TLibraries>(), AllDataFormats());
    app.Commands
        .Add(Menu::Import, "ImportData", Translate("Formats.ImportCommand", "&Waypoints, Routes and Tracks..."),
             [&] { files.ChooseAndImport(&app.Window, AllDataKinds); })
        .WithIcon(ToolIcon("file-input"));
    AddWaypointFileCommands(app, files);
    AddRouteFileCommands(app, files);
    AddTrackFileCommands(app, files);
    app.Commands
        .Add(Menu::TracksWindow, "ImportBikeTracks", Translate("Tracks.ImportBike", "Import Bike Tracks"),
             [&app] { ImportBikeTracks(app); })
        .WithIcon(ToolIcon("bike"))
        .EnabledWhen([&app] { return !app.Get<TGPSTrackForm>().Locked(); })
        .VisibleWhen([] { return LanguageOfCode(GetLanguageCode()) == Language::German; });
    OfferPastedTracks(app);
    TakeRoutesAsTracks(app);
    AddFileOpeners(app, files);
}
