/*
 * Adds the commands that bring charts from outside into the map library, as far as the edition
 * allows them. The imports follow one path: a dialog or file gives the maps, they are added to a
 * library folder within one TTreeUpdate, and the library window then selects the new records. The
 * older generation's library can be imported whole, or read once and kept so that single maps open
 * from it without being imported. The settings carry the last confirmed folders and index file
 * from one run to the next.
 */
#include <QFileInfo>

#include "app/features/features.h"
#include "app/maps/map_opener.h"
#include "core/profile/app_profile.h"
#include "core/translate.h"
#include "core/ui/cursor_stack.h"
#include "core/ui/file_dialogs.h"
#include "core/ui/library_browser.h"
#include "core/ui/message_box.h"
#include "maplibrary/import/ui/bsb_import_dialog.h"
#include "maplibrary/import/ui/drg_import_dialog.h"
#include "maplibrary/import/ui/import_map_dialog.h"
#include "maplibrary/legacy/legacy_library.h"
#include "maplibrary/legacy/ui/select_legacy_map.h"
#include "maplibrary/map_library.h"
#include "maplibrary/ui/library_window.h"
#include "platform/format.h"
#include "platform/settings.h"

namespace {

// Each setting is written only after its dialog was confirmed, so a cancelled import leaves the
// remembered place alone.
const TSetting<QString> ChartImportFolder{"Map", "Chart Import Folder", {}};
const TSetting<QString> DrgImportFolder{"Map", "DRG Import Folder", {}};
const TSetting<QString> LegacyLibraryFile{"Map", "Legacy Library File", {}};

/// The folder of the older generation's maps.
constexpr char LegacyFolder[] = "\\Corvane 2";

// Call it after the TTreeUpdate has ended. An empty list still brings the library window up.
void ShowAdded(AppContext& app, const std::vector<TItemId>& added) {
    auto& window = app.Get<TCvnLibForm>();
    window.Present();
    window.Panel().Browser().Select(added);
}

/// The maps of a folder that the user picks in the import dialog, filed under `libraryFolder`.
void ImportFolderMaps(AppContext& app, TImportMode mode, const QString& libraryFolder) {
    TImportMapDlg dialog(mode, ChartImportFolder.Get(), &app.Window);
    if (!dialog.Execute()) return;
    // Remembered even when no map was chosen, so the next import starts in the folder last looked
    // at.
    ChartImportFolder.Set(dialog.LastFolder());
    if (dialog.Maps().empty()) return;
    auto& library = app.Get<TMapLibrary>();
    std::vector<TItemId> added;
    {
        // The inner block ends the update before ShowAdded runs. A map for which AddMapToFolder
        // gives null is left out of the selection.
        const TTreeUpdate update(library);
        for (const TCvnMapInfo& map : dialog.Maps()) {
            if (TCvnMapInfo* record = library.AddMapToFolder(libraryFolder, map)) added.push_back(record);
        }
    }
    ShowAdded(app, added);
}

/// Charts of other publishers, filed under "\BSB (Non-MapTech)".
void ImportOtherBsbCharts(AppContext& app) {
    TImportBSBDlg dialog(&app.Window);
    // A confirmed dialog without charts counts as a cancel, so the library window does not come up
    // for nothing.
    if (!dialog.Execute() || dialog.GetChartCount() == 0) return;
    auto& library = app.Get<TMapLibrary>();
    std::vector<TItemId> added;
    {
        const TTreeUpdate update(library);
        for (int i = 0; i < dialog.GetChartCount(); ++i) {
            if (TCvnMapInfo* record = library.AddMapToFolder("\\BSB (Non-MapTech)", *dialog.GetChart(i))) {
                added.push_back(record);
            }
        }
    }
    ShowAdded(app, added);
}

/// Each chosen image goes to "\DRG", in the subfolder that it was found in.
void ImportDrgCharts(AppContext& app) {
    TImportDRGDlg dialog(&app.Window);
    dialog.SetFolder(DrgImportFolder.Get());
    if (!dialog.Execute()) return;
    DrgImportFolder.Set(dialog.LastFolder());
    auto& library = app.Get<TMapLibrary>();
    std::vector<TItemId> added;
    {
        const TTreeUpdate update(library);
        for (int i = 0; i < dialog.GetMapCount(); ++i) {
            // Library paths use backslashes and must not end in one. "a/b/" becomes "\DRG\a/b/",
            // then "\DRG\a\b\" and at last "\DRG\a\b"; an empty name leaves just "\DRG".
            QString folder = "\\DRG\\" + dialog.GetFileName(i);
            folder.replace('/', '\\');
            while (folder.endsWith('\\')) folder.chop(1);
            if (TCvnMapInfo* record = library.AddMapToFolder(folder, *dialog.GetMap(i))) added.push_back(record);
        }
    }
    // Unlike the other imports, this one leaves the library window alone when nothing was added.
    if (!added.empty()) ShowAdded(app, added);
}

/// The older library's index file, as the user confirms it; empty when cancelled.
QString ChooseLegacyLibrary(AppContext& app) {
    // The file confirmed last time comes first; a search for the library is made only when there
    // is none.
    QString start = LegacyLibraryFile.Get();
    if (start.isEmpty()) start = FindLegacyLibraryFile();
    const auto chosen = ChooseFileToOpen(
        &app.Window, {.Title = Translate("MapImport.LegacyTitle", "Corvane 2 Map Library"),
                      .Filters = {Translate("MapImport.LegacyFilter", "Corvane 2 map libraries (index.cvn)")},
                      .Start = start});
    if (!chosen) return {};
    // OpenLegacyMap later reads this file without asking, so only a path that the user confirmed
    // is stored.
    LegacyLibraryFile.Set(chosen->Path);
    return chosen->Path;
}

/// The older library of that index file, read; none when it holds no map that could be read.
std::unique_ptr<TCvn2Lib> ReadLegacyLibrary(const QString& path) {
    auto legacy = std::make_unique<TCvn2Lib>();
    {
        // The block ends the hourglass before the warning below can open.
        const THourglass hourglass;
        legacy->LoadFromFile(path);
    }
    // An index without readable maps ends as null, like a cancel, so callers have one case to
    // test; the user has been told by then.
    if (legacy->GetCount() == 0) {
        ShowMessageBox(Format(Translate("MapImport.LegacyEmpty", "%s holds no map that could be read."), path),
                       MessageKind::Warning);
        return nullptr;
    }
    return legacy;
}

/// The older library that the user chooses, read; none when cancelled or when it holds no map that could be read.
std::unique_ptr<TCvn2Lib> ReadLegacyLibrary(AppContext& app) {
    const QString path = ChooseLegacyLibrary(app);
    return path.isEmpty() ? nullptr : ReadLegacyLibrary(path);
}

/// Every map of the older library that "\Corvane 2" does not hold by name yet.
void ImportLegacyLibrary(AppContext& app) {
    // Null covers both a cancel and an empty library. Otherwise this pointer keeps the old maps
    // alive until the loop is done.
    const std::unique_ptr<TCvn2Lib> legacy = ReadLegacyLibrary(app);
    if (!legacy) return;
    auto& library = app.Get<TMapLibrary>();
    std::vector<TItemId> added;
    QStringList failed;
    {
        const TTreeUpdate update(library);
        const TFolder& folder = library.FolderOfPath(LegacyFolder);
        for (const auto& map : legacy->Maps) {
            // Skipped maps count neither as added nor as failed, so a repeated import brings in
            // just the names that are new.
            if (folder.HasItemNamed(map->Name)) continue;
            // The try stands inside the loop so that one bad map costs only itself. An exception
            // other than ECorvane still ends the whole import, and with it the list of failures
            // and ShowAdded.
            try {
                if (TCvnMapInfo* record = library.AddMapToFolder(LegacyFolder, LegacyMapRecord(*map))) {
                    added.push_back(record);
                }
            } catch (const ECorvane&) {
                failed << map->Name;
            }
        }
    }
    if (!failed.isEmpty()) {
        ShowMessageBox(
            Format(Translate("MapImport.LegacyFailed", "These maps could not be imported: %s"), failed.join(", ")),
            MessageKind::Warning);
    }
    ShowAdded(app, added);
}

/// The older library is read once a run: from the index file named by its settings, or else from the one that the
/// user chooses.
void OpenLegacyMap(AppContext& app, std::unique_ptr<TCvn2Lib>& legacy) {
    // A failed or cancelled read leaves the pointer null, so the next use of the command tries
    // again.
    if (!legacy) {
        const QString known = LegacyLibraryFile.Get().isEmpty() ? FindLegacyLibraryFile() : LegacyLibraryFile.Get();
        // The user is asked only when no path is known or the known one is not a file, as after
        // the library was moved. A file that exists but holds no map gives the warning and no file
        // dialog.
        legacy = known.isEmpty() || !QFileInfo(known).isFile() ? ReadLegacyLibrary(app) : ReadLegacyLibrary(known);
    }
    if (!legacy) return;
    // The chosen map points into `legacy`, which stays loaded for the next use. It is opened from
    // a converted record and not added to the map library here.
    if (TCvn2Map* map = SelectMap(&app.Window, *legacy)) app.Get<TMapOpener>().OpenLibraryMap(LegacyMapRecord(*map));
}

}  // namespace

void AddMapImport(AppContext& app) {
    // Leaves out all the import commands, whatever features the edition has.
    if (!GetAppProfile().ShowMapImport) return;
    app.Commands.Add(Menu::ImportMaps, "ImportBsbCharts", Translate("MapImport.Charts", "Import &BSB Charts..."),
                     [&app] { ReportErrors([&] { ImportFolderMaps(app, TImportMode::Charts, "BSB"); }); });
    app.Commands.Add(Menu::ImportMaps, "ImportEcwMaps", Translate("G06181", "Import ECW Maps") + "...",
                     [&app] { ReportErrors([&] { ImportFolderMaps(app, TImportMode::Ecw, "\\ECW"); }); });
    // The folder's name is translated, so the place in the library where these maps are filed
    // depends on the program's language.
    app.Commands.Add(Menu::ImportMaps, "ImportEngineFolderMaps",
                     Translate("G06182", "Import Kompass Maps / MagicMaps") + "...", [&app] {
                         ReportErrors([&] {
                             ImportFolderMaps(app, TImportMode::EngineMaps,
                                              '\\' + Translate("G06201", "Kompass Maps and MagicMaps"));
                         });
                     });
    if (GetAppProfile().HasFeature(Feature::BsbCharts)) {
        app.Commands.Add(Menu::ImportMaps, "ImportOtherBsbCharts",
                         Translate("MapImport.OtherBsb", "BSB (&Non-MapTech)..."),
                         [&app] { ReportErrors([&] { ImportOtherBsbCharts(app); }); });
    }
    if (GetAppProfile().HasFeature(Feature::DrgCharts)) {
        app.Commands.Add(Menu::ImportMaps, "ImportDrgCharts",
                         Translate("MapImport.Drg", "Import &DRG, ChartTiff and JPR Charts..."),
                         [&app] { ReportErrors([&] { ImportDrgCharts(app); }); });
    }
    // The edition's switch of the previous version's libraries has no say in these.
    if (GetAppProfile().HasFeature(Feature::LegacyLibrary)) {
        app.Commands.Add(Menu::ImportMaps, "ImportLegacyLibrary",
                         Translate("MapImport.LegacyLibrary", "Import Corvane &2 Map Library..."),
                         [&app] { ReportErrors([&] { ImportLegacyLibrary(app); }); });
        // The shared holder gives all copies of the lambda the same loaded library; a unique_ptr
        // captured directly would make the lambda impossible to copy.
        app.Commands.Add(Menu::ImportMaps, "OpenLegacyMap", Translate("MapImport.OpenLegacy", "Open Corvane 2 &Map..."),
                         [&app, legacy = std::make_shared<std::unique_ptr<TCvn2Lib>>()] {
                             ReportErrors([&] { OpenLegacyMap(app, *legacy); });
                         });
    }
}
