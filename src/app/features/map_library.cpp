#include "maplibrary/map_library.h"

#include <QApplication>
#include <QTimer>
#include <QToolBar>

#include "app/features/features.h"
#include "app/maps/enc_cell_import.h"
#include "app/maps/map_imports.h"
#include "app/maps/map_opener.h"
#include "app/ui/library_folders_dialog.h"
#include "app/ui/remembered_folder.h"
#include "charts/cards/chart_card_reader.h"
#include "charts/cards/chart_card_scan.h"
#include "charts/cards/shown_chart.h"
#include "charts/ui/collection_dialogs.h"
#include "core/profile/app_profile.h"
#include "core/profile/program_folders.h"
#include "core/translate.h"
#include "core/ui/file_dialogs.h"
#include "core/ui/icons.h"
#include "core/ui/library_browser.h"
#include "core/ui/message_box.h"
#include "core/ui/splash_screen.h"
#include "core/ui/timed_message.h"
#include "libraries/routes/route_library.h"
#include "libraries/tracks/track_library.h"
#include "libraries/waypoints/waypoint_file.h"
#include "maplibrary/map_outlines.h"
#include "maplibrary/ui/library_window.h"
#include "maplibrary/ui/map_choice.h"
#include "maplibrary/ui/selvarin_list.h"
#include "maprecord/record_loaders.h"
#include "mapview/map_modes.h"
#include "mapview/map_view.h"
#include "platform/format.h"
#include "platform/paths.h"
#include "raster/cx4/cx4_map.h"
#include "raster/raster_readers.h"

namespace {

const TSetting<QString> ImportFolder{"Map", "Import Folder", {}};
const TSetting<bool> ShowOutlines{"MapOutline", "Show", false};

TMapLibrary::Replace AskToReplace(const QString& name) {
    switch (ShowMessageBox(Translate("G09640", "Replace existing map named:") + ' ' + name, MessageKind::Confirmation,
                           QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel | QMessageBox::YesToAll)) {
        case QMessageBox::Yes: return TMapLibrary::Replace::Yes;
        case QMessageBox::YesToAll: return TMapLibrary::Replace::All;
        case QMessageBox::No: return TMapLibrary::Replace::No;
        default: return TMapLibrary::Replace::Cancel;
    }
}

/// The CX4 maps of the edition's own folder join the library by themselves, each once.
void ImportEditionMaps(TMapLibrary& library) {
    const QString folder = GetAppProfile().GetAutoImportFolder();
    if (folder.isEmpty()) return;
    for (const QString& file : FindFiles(folder, "*.cx4")) {
        if (!library.FindMapByFilePath(file)) ReportErrors([&] { library.ImportMapFile(file); });
    }
}

/// The splash screen while it is up, which stays on top and would hide a window that the main window owns.
QWidget* OwnerAtStart(QWidget& window) {
    for (QWidget* shown : QApplication::topLevelWidgets()) {
        if (qobject_cast<TCvnSplashScreen*>(shown) && shown->isVisible()) return shown;
    }
    return &window;
}

void KeepLibrary(AppContext& app, TMapLibrary& library) {
    app.On(&AppContext::Started, [&] {
        // A library read only in part is told of and kept aside; the start goes on with what was read.
        ReportErrors([&] { library.LoadLibraryIfChanged(GetMapLibraryFolder() + GetAppProfile().MapIndexFileName); });
        ImportEditionMaps(library);
        EditMapCalibration(OwnerAtStart(app.Window), library);
    });
    app.On(&AppContext::SaveLibraries, [&] { library.SaveLibrary(); });
    auto* saveSoon = new QTimer(&library);
    saveSoon->setSingleShot(true);
    // It may fire while the message of a failed save is open.
    saveSoon->callOnTimeout([&] { ReportErrors([&] { library.RetrySave(); }); });
    QObject::connect(&library, &TMapLibrary::OnLibraryChanged, saveSoon, qOverload<>(&QTimer::start));
    app.Commands.Add(Menu::None, "ReloadMapLibrary", Translate("MapLibrary.Reload", "Reload Map Library"),
                     [&] { library.ReloadLibrary(); });
}

/// The cells become one collection under a name that the user gives. Cells that cannot be read are listed, and the
/// others kept. Null when the user cancelled or no cell could be read.
TCvnMapInfo* ImportEncCells(QWidget* parent, TMapLibrary& library, const QStringList& cells,
                            const QString& folderPath) {
    TS57NameDialog naming(parent, BaseNameOf(cells.front()));
    if (!naming.Execute()) return nullptr;
    const TEncImport imported = ReadEncCollection(parent, cells, naming.CollectionName());
    return imported.Record ? library.AddMapToFolder(folderPath, *imported.Record) : nullptr;
}

/// Several ENC cells at once become one collection.
QStringList CollectionCells(const QStringList& files) {
    if (!EncSupportEnabled()) return {};
    QStringList cells;
    std::ranges::copy_if(files, std::back_inserter(cells),
                         [](const QString& file) { return HasExtension(file, ".000"); });
    return cells.size() > 1 ? cells : QStringList();
}

/// A single ENC cell goes where a set of cells goes: with no folder given, to the folder that the library window shows.
QString FolderForFile(const TMapLibrary& library, const QString& file, const QString& folderPath) {
    if (!folderPath.trimmed().isEmpty() || !HasExtension(file, ".000")) return folderPath;
    return library.CurrentFolder() ? library.CurrentFolder()->Path() : TMapLibrary::RootFolder;
}

/// A file that fails does not keep the others out.
/// Throws the reader's own error for a picture that it refuses, cut short or damaged, so that it does not join the
/// library and cannot take the place of a good map of its name.
void RefuseDamagedPicture(const QString& file) {
    const std::optional<TCvnMapInfo> map = HasExtension(file, ".cx3") ? std::nullopt : LoadMapRecord(file);
    if (!map || map->IsVectorMap || map->Engine || map->IsKrenlowMap || !map->CanOpenMapFile(false)) return;
    OpenRasterMap(*map, file);
}

void ImportFiles(TCvnLibForm& window, TMapLibrary& library, const QStringList& files, const QString& folderPath) {
    QStringList failures;
    std::vector<TItemId> added;
    {
        const TTreeUpdate update(library);
        const QStringList cells = CollectionCells(files);
        bool cancelled = false;
        try {
            if (TCvnMapInfo* map =
                    cells.isEmpty() ? nullptr : ImportEncCells(window.parentWidget(), library, cells, folderPath))
                added.push_back(map);
        } catch (const ECancelImport&) {
            cancelled = true;
            failures << ECancelImport::Text();
        } catch (const ECancelled&) {
            cancelled = true;
        } catch (const ECorvane& error) {
            failures << error.Message();
        }
        if (!cancelled) {
            failures << ImportEachFile(files, [&](const QString& file) {
                if (cells.contains(file)) return;
                RefuseDamagedPicture(file);
                if (TCvnMapInfo* map = library.ImportMapFile(file, FolderForFile(library, file, folderPath)))
                    added.push_back(map);
            });
        }
    }
    std::erase_if(added, [&](TItemId map) { return !library.FolderOf(map); });
    if (!added.empty()) {
        window.Present();
        window.Panel().Browser().Select(added);
    }
    if (!failures.isEmpty()) ShowErrorBox(failures.join('\n'));
}

/// The program's own map files, which editions that sell them offer under their own name.
void AddCx4Import(AppContext& app, TCvnLibForm& window, TMapLibrary& library) {
    const TAppProfile& profile = GetAppProfile();
    if (!profile.HasFeature(Feature::LegacyLibrary) && !profile.HasFeature(Feature::Cx4Import)) return;
    app.Commands.Add(Menu::Import, "ImportCx4Maps", profile.TranslateKey(TText{"F0100080", "&Corvane CX4..."}), [&] {
        const QStringList files =
            ChooseFilesToOpenFrom(ImportFolder, &app.Window,
                                  {Translate("MapLibrary.Cx4Title", "Add Corvane Maps to the Library"),
                                   {Translate("MapLibrary.Cx4Files", "Corvane maps") + " (*.cx4 *.cx3 *.cp2)"}});
        if (files.isEmpty()) return;
        ImportFiles(window, library, files, {});
    });
}

void AddImport(AppContext& app, TCvnLibForm& window, TMapLibrary& library) {
    const auto choose = [&] {
        const QString masks = RecordLoaders().Files.Masks().replace(';', ' ') + " *.cx3";
        const QStringList files =
            ChooseFilesToOpenFrom(ImportFolder, &app.Window,
                                  {Translate("MapLibrary.AddTitle", "Add Maps to the Library"),
                                   {Translate("MapLibrary.Calibrated", "Calibrated Maps") + " (" + masks + ')'}});
        if (files.isEmpty()) return;
        ImportFiles(window, library, files, {});
    };
    // A pick that is locked adds nothing.
    auto& command =
        app.Commands.Add(Menu::ImportMaps, "AddMapFiles", Translate("MapLibrary.Add", "&Add Map Files..."), choose)
            .WithIcon(ToolIcon("file-plus"))
            .EnabledWhen([&window] { return !window.InModalMode() || !window.Locked(); });
    QObject::connect(&window, &TCvnLibForm::PickStarting, &command, [&app] { app.Commands.Refresh(); });
    QToolBar& tools = window.Panel().ToolBar();
    tools.insertAction(tools.actions().front(), &command);
    QObject::connect(
        &window.Panel(), &TMapLibraryPanel::FilesDropped, &window,
        [&](const QStringList& files, const QString& folder) { ImportFiles(window, library, files, folder); });
}

/// A map that the user picked in the library, made ready to be opened. A chart card's chart that does not open says
/// why, with the guide's topic of chart cards at hand.
void OpenChosenMap(TMapOpener& opener, TCvnMapInfo& map) {
    constexpr int ChartCardHelp = 3310;
    try {
        opener.OpenLibraryMap(map);
    } catch (const ECvnSelvarin& refused) {
        ShowMessageBox(refused.Message(), MessageKind::Error, QMessageBox::Ok, ChartCardHelp);
    }
}

void AddOpening(AppContext& app, TMapLibrary& library, TMapOpener& opener, TCvnMap& view) {
    // A record that changes under the map on screen, by a chart update for one, is shown at once.
    QObject::connect(&library, &TMapLibrary::ItemChanged, &view, [&opener](TItemId item) {
        ReportErrors([&] { opener.ReopenChangedMap(TMapLibrary::ItemOf(item)); });
    });
    // The library window, which every edition has, is shown modally for the pick. Without it, the pick is a dialog of
    // its own, read-only, which shows first the folder of the last map opened, for the run.
    const auto lastFolder = std::make_shared<QString>();
    const auto selectMapAt = [&app, &library, &opener, lastFolder](const QString& folder) {
        if (TCvnLibForm* window = app.Made<TCvnLibForm>()) {
            window->SelectMapModalAt(folder);
            return;
        }
        TOpenMapDlg dialog(library, &app.Window);
        dialog.SelectFolder(folder.isEmpty() ? *lastFolder : folder);
        emit app.MapLibraryPanelMade(dialog.Panel());
        if (!dialog.Execute()) return;
        *lastFolder = dialog.GetSelectedFolder();
        if (TCvnMapInfo* chosen = dialog.ChosenMap()) OpenChosenMap(opener, *chosen);
    };
    const auto pick = [&view, selectMapAt] {
        const bool shift = QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier;
        if (!shift && GetAppProfile().OpenEditionMapAt(view.GetCenter(), 0)) return;
        selectMapAt({});
    };
    // At the library's current folder: others choose it before they ask for a map.
    app.Commands.Add(Menu::None, "SelectMapModal", Translate("G05850", "Open Map"), [&library, selectMapAt] {
        selectMapAt(library.CurrentFolder() ? library.CurrentFolder()->Path() : QString());
    });
    app.Commands.Add(Menu::Maps, "OpenMap", Translate("MapLibrary.Open", "&Open Map..."), pick)
        .WithIcon(ToolIcon("map"))
        .WithShortcut(QKeySequence::Open);

    const auto add = [&](const QString& id, const QString& caption, const QIcon& icon, bool (TMapOpener::*open)(),
                         const QString& none) -> TCommand& {
        const auto run = [&app, &opener, open, none] {
            if (!(opener.*open)()) ShowTimedMessage(&app.Window, none);
        };
        return app.Commands.Add(Menu::View, id, caption, run).WithIcon(icon).EnabledWhen([&] { return view.HasMap(); });
    };
    if (!GetAppProfile().HideScaleButtons) {
        add("LargerScaleMap", Translate("MapLibrary.Larger", "Larger Scale Map"), ToolIcon("arrow-down-to-dot"),
            &TMapOpener::OpenLargerScaleMap, Translate("MapLibrary.NoLarger", "No larger scale maps found"));
        add("SmallerScaleMap", Translate("MapLibrary.Smaller", "Smaller Scale Map"), ToolIcon("arrow-up-from-dot"),
            &TMapOpener::OpenSmallerScaleMap, Translate("MapLibrary.NoSmaller", "No smaller scale maps found"));
    }
    if (!GetAppProfile().HideAdjacentButton) {
        // A chart card's chart shows its neighbours itself.
        add("AdjacentMap", Translate("MapLibrary.Adjacent", "Adjacent Map"), ToolIcon("columns-2"),
            &TMapOpener::OpenAdjacentMap, Translate("MapLibrary.NoAdjacent", "No adjacent maps found"))
            .EnabledWhen([&view] { return view.HasMap() && !ShownChartCardReader(); });
    }
}

TCommand& AddSwitch(AppContext& app, Menu menu, const QString& id, const QString& caption, const QIcon& icon,
                    const TSetting<bool>& setting, std::function<void()> apply) {
    const auto toggle = [setting, apply] {
        setting.Set(!setting.Get());
        apply();
    };
    TCommand& command =
        app.Commands.Add(menu, id, caption, toggle).WithIcon(icon).CheckedWhen([setting] { return setting.Get(); });
    apply();
    return command;
}

void AddSwitches(AppContext& app, TCvnMap& view) {
    const TAppProfile& profile = GetAppProfile();
    if (profile.GpsEnabled) {
        AddSwitch(app, Menu::Navigate, "Autoload", Translate("MapLibrary.Autoload", "Load Maps Automatically"),
                  ToolIcon("map-pinned"), AutoloadMaps, [] {})
            .EnabledWhen([] { return !ShownChartCardReader(); });
        AddSwitch(app, Menu::Navigate, "AutoScale", Translate("MapLibrary.AutoScale", "Keep the Largest Scale"),
                  ToolIcon("scan-search"), AutoScaleMaps, [&] { view.SetAutoScale(AutoScaleMaps.Get()); });
        AddSwitch(app, Menu::View, "PreserveScale", Translate("MapLibrary.PreserveScale", "Preserve Scale"), {},
                  PreserveScale, [] {});
    }
    if (!profile.HideMapOutlines) {
        auto& outlines = app.Own<TMapOutlines>(app.Get<TMapLibrary>(), app.Get<TMapSearch>(), view);
        view.Layers().Add(outlines);
        AddSwitch(app, Menu::Maps, "MapOutlines", Translate("MapLibrary.Outlines", "Map Outlines"), {}, ShowOutlines,
                  [&] { outlines.SetVisible(ShowOutlines.Get()); });
    }
    if (profile.ShowSeamlessDisplay) {
        AddSwitch(app, Menu::Maps, "SeamlessDisplay", Translate("MapLibrary.Seamless", "Seamless Display"), {},
                  SeamlessDisplay(), [&] { view.RefreshMap(); });
    }
}

/// The save to the old place that failed before the move, which the user is to know does not hold the latest items.
QStringList OldPlaceLines(const QString& oldPlace, const QString& notSaved) {
    if (notSaved.isEmpty()) return {};
    return {Format(Translate("Libraries.OldNotSaved",
                             "The library was moved, and nothing of it is lost; but %s does not hold its latest "
                             "state, since the save there failed:"),
                   oldPlace) +
            '\n' + notSaved};
}

/// What the user learns of a library folder that was moved, a paragraph each: the old folder that could not be saved,
/// the names that changed, the files left unread.
QStringList MoveReportLines(const QString& from, const TDirectoryStorage::TMoveReport& report) {
    QStringList paragraphs = OldPlaceLines(from, report.OldNotSaved);
    if (!report.Renamed.isEmpty()) {
        paragraphs << Translate("Libraries.Renamed",
                                "The new folder held other files under these names, and was not written over; the "
                                "items moved there took new names:") +
                          '\n' + report.Renamed.join('\n');
    }
    if (!report.Unread.isEmpty()) {
        paragraphs << Translate("Libraries.Unread",
                                "These files of the new folder could not be read, and are left as they are:") +
                          '\n' + report.Unread.join('\n');
    }
    return paragraphs;
}

/// Keeps the library in its new folder from now on, and gives what the user is to know of it; none for the libraries
/// that are read only at the start.
std::optional<QStringList> MoveLibrary(AppContext& app, const TLibraryFolderChange& change) {
    switch (change.Place) {
        case LibraryPlace::Waypoints: {
            const QString from = GetWaypointsFolder() + "CURRENT.WPT";
            const auto report = app.Get<TWaypointStore>().MoveTo(change.Folder + "CURRENT.WPT");
            SetLibraryFolder(LibraryFolder::Waypoints, change.Folder);
            QStringList lines = OldPlaceLines(from, report.OldNotSaved);
            if (report.Kept.isEmpty()) return lines;
            return lines << Format(Translate("Libraries.WaypointsJoined",
                                             "The waypoints of the file that the new folder held are in the "
                                             "library now; that file is kept as %s."),
                                   report.Kept);
        }
        case LibraryPlace::Routes: {
            const QString from = GetRoutesFolder();
            const auto report = app.Get<TRouteLibrary>().MoveRouteLibrary(from, change.Folder);
            SetLibraryFolder(LibraryFolder::Routes, change.Folder);
            return MoveReportLines(from, report);
        }
        case LibraryPlace::Tracks: {
            const QString from = GetTracksFolder();
            const auto report = app.Get<TTrackLibrary>().MoveTrackLibrary(from, change.Folder);
            SetLibraryFolder(LibraryFolder::Tracks, change.Folder);
            return MoveReportLines(from, report);
        }
        default: return std::nullopt;
    }
}

/// The waypoints, routes and tracks change folders at once, their files staying in the old folders too: a waypoint
/// folder that holds a library of its own gives that library; the maps and the elevation data are read from their new
/// folders at the next start. A library that cannot move stays where it was.
void ChooseLibraryFolders(AppContext& app) {
    TLibrariesDlg dialog(&app.Window);
    if (!dialog.Execute() || dialog.Changes().empty()) return;
    QStringList told;
    bool restart = false;
    for (const TLibraryFolderChange& change : dialog.Changes()) {
        try {
            const std::optional<QStringList> lines = MoveLibrary(app, change);
            TLibrariesDlg::Store(change);
            if (lines) told << *lines;
            restart = restart || !lines;
        } catch (const ECorvane& error) {
            ShowErrorBox(error.Message() + "\n\n" +
                         Format(Translate("Libraries.NotMoved", "The library stays where it was; %s is not used."),
                                change.Folder));
        }
    }
    if (!told.isEmpty()) ShowInformationBox(told.join("\n\n"));
    if (restart && Confirm(Translate("Libraries.RestartMaps",
                                     "The maps and the elevation data are read from their new folders at the next "
                                     "start.\r\n\r\nRestart now?"))) {
        app.Window.Restart();
    }
}

}  // namespace

void AddMapLibrary(AppContext& app) {
    auto& view = app.Get<TCvnMap>();
    auto& library = app.Own<TMapLibrary>();
    library.AskToReplace = AskToReplace;
    auto& opener = app.Own<TMapOpener>(library, app.Own<TMapSearch>(library), view);
    auto& window = app.Own<TCvnLibForm>(library, &app.Window);
    // The downloads of the other maps selected run along. A pick ends once the map is ready and opened; declined or
    // failed, it stays open. The preparation may ask the user, in whose event loop the entry may be deleted: kept
    // until then, it opens only while it is still in the library.
    QObject::connect(&window.Panel(), &TMapLibraryPanel::MapActivated, &opener, [&](TCvnMapInfo& map) {
        ReportErrors([&] {
            const std::shared_ptr<TCvnMapInfo> kept = library.Share(&map);
            if (PrepareMapForOpening(map, window.Panel().SelectedMaps(), &window) == MapReadiness::Ready) {
                if (!library.FolderOf(&map)) throw ECancelled();
                OpenChosenMap(opener, map);
            }
            window.MapOpened();
        });
    });
    // After the zoom mode's own handling of the release.
    QObject::connect(&view, &TCvnMap::OnMouseUp, &opener, [&](const TMapMouseEvent& event) {
        if (event.Button != Qt::LeftButton || app.Get<TMapModes>().Current() != MapMode::Zoom) return;
        ReportErrors([&] { opener.OpenMapForWorldView(); });
    });
    // A chart card put in before the pick is listed in it.
    QObject::connect(&window, &TCvnLibForm::PickStarting, &window, [&app] {
        TChartCardDrives* drives = app.Made<TChartCardDrives>();
        TSv2Files* files = app.Made<TSv2Files>();
        if (drives && files && !files->IsScanning() && drives->CheckChartCardDrives()) files->StartScan();
    });
    app.Commands.Add(Menu::Maps, "MapLibrary", Translate("G06630", "Map Library"), [&] { window.Present(); })
        .WithIcon(ToolIcon("library-big"));

    KeepLibrary(app, library);
    AddOpening(app, library, opener, view);
    AddSwitches(app, view);
    if (GetAppProfile().ShowMapImport) AddImport(app, window, library);
    AddCx4Import(app, window, library);
    if (GetAppProfile().ShowLibraries) {
        app.Commands.Add(Menu::Settings, "LibraryFolders", Translate("Libraries.Command", "Libraries..."),
                         [&] { ChooseLibraryFolders(app); });
    }
}
