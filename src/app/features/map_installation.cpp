#include <QApplication>

#include "app/features/features.h"
#include "app/maps/enc_cell_import.h"
#include "charts/ui/collection_dialogs.h"
#include "core/library/folder_tree.h"
#include "core/profile/app_profile.h"
#include "core/translate.h"
#include "core/ui/icons.h"
#include "core/ui/message_box.h"
#include "core/ui/prompts.h"
#include "elevation/data/cel_library.h"
#include "maplibrary/import/ui/world_file_grid_dialog.h"
#include "maplibrary/install/ui/data_pack_dialogs.h"
#include "maplibrary/install/ui/find_maps_dialog.h"
#include "maplibrary/map_library.h"
#include "maprecord/record_loaders.h"
#include "places/poi_database.h"
#include "places/poi_lookup.h"
#include "platform/errors.h"
#include "platform/format.h"
#include "platform/paths.h"
#include "platform/settings.h"

namespace {

/// Taken by their name alone; places when there is somewhere to keep them, and pictures, heights and Swedish map sets
/// only when their readers find them georeferenced or valid.
bool IsAcceptedFile(const QString& path, const TInstallTargets& targets) {
    static const QStringList byName{".KAP", ".CAP", ".AER", ".RML", ".SPH", ".HDR", ".IMG", ".SV2",
                                    ".SV3", ".CX4", ".CX3", ".GMF", ".ECW", ".000", ".GEO", ".GVG"};
    const QString name = FileNameOf(path);
    const QString format = FoundMapFormat(name);
    if (format == ".S63" || byName.contains(format)) return true;
    if (format == ".INI")
        return name.compare("NORM.INI", Qt::CaseInsensitive) == 0 || name.compare("IK3D.INI", Qt::CaseInsensitive) == 0;
    if (format == ".CEL") return true;
    if (format == ".CPI") return targets.OpenPlacesFile && !ReadPoiFileTitle(path).isEmpty();
    static const QStringList readersDecide{".VDB", ".TIF", ".TIFF", ".BMP", ".GIF", ".JPG", ".PNG", ".RIK"};
    if (!readersDecide.contains(format)) return false;
    try {
        // A world file that names no grid is asked about before the record loaders could refuse it, as they refuse a
        // ".JPR" without one.
        return (targets.AskGrid && HasPlainWorldFile(path)) || LoadMapRecord(path).has_value();
    } catch (const ECorvane&) {
        return false;
    }
}

/// Where the installation's questions and boxes belong: the wizard while it is open.
QWidget* InstallationWindow(AppContext& app) {
    QWidget* modal = QApplication::activeModalWidget();
    return modal ? modal : &app.Window;
}

/// The cells of one collection as the library imports them: a cell with flaws is asked about, those that cannot be
/// read are listed in one box, and the others make the collection. Cancel in the question adds nothing of it and
/// leaves the other collections to the installation; cells that could not be read, or a collection left without
/// cells, are thrown as a failure.
void AddEncCollection(QWidget* parent, TMapLibrary& library, const QStringList& cells, const QString& name,
                      const QString& folder) {
    const TEncImport imported = ReadEncCollection(parent, cells, name);
    if (imported.Cancelled) throw ECollectionCancelled();
    if (imported.Record) library.AddMapToFolder(folder, *imported.Record);
    // The installers keep what did not install out of their record of what did, and name it in their summary.
    if (!imported.Record) {
        throw ECorvane(Format(Translate("Install.NoCharts", "%s: none of its charts could be read."), name));
    }
    if (!imported.Errors.isEmpty()) {
        throw ECorvane(Format(Translate("Install.SomeCharts", "%s: these charts could not be read: %s"), name,
                              imported.Errors.join("; ")));
    }
}

TInstallTargets InstallTargets(AppContext& app, TMapLibrary& library) {
    TInstallTargets targets;
    if (EncSupportEnabled()) {
        targets.AddEncCollection = [&app, &library](const QStringList& cells, const QString& name,
                                                    const QString& folder) {
            AddEncCollection(InstallationWindow(app), library, cells, name, folder);
        };
    }
    // Each image whose world file names no grid is asked for on its own; the installation has no "use for all".
    targets.AskGrid = [&app](const TGridAnswer& current) -> std::optional<TGridAnswer> {
        return AskWorldFileGrid(QApplication::activeModalWidget() ? QApplication::activeModalWidget() : &app.Window,
                                current, false);
    };
    targets.AskCollectionName = [&app](const QString& suggested) {
        TS57NameDialog dialog(&app.Window, suggested);
        return dialog.Execute() ? dialog.CollectionName() : QString();
    };
    if (auto* heights = app.Find<TCelLibrary>()) {
        targets.AddElevationFile = [heights](const QString& file) { heights->AddCelFile(file, true); };
        targets.RemoveElevationFile = [heights](const QString& file) { heights->RemoveCelFile(file); };
    }
    // The lookup keeps the databases that it has open for the next run.
    if (auto* places = app.Find<TPoiLookup>()) {
        targets.OpenPlacesFile = [places](const QString& file) { places->OpenPoiFile(file); };
    }
    return targets;
}

void InstallMaps(AppContext& app) {
    auto& library = app.Get<TMapLibrary>();
    const TInstallTargets targets = InstallTargets(app, library);
    TFindMapsDlg wizard(&app.Window, library, targets);
    wizard.EncEnabled = EncSupportEnabled();
    wizard.OnCheckFile = [&library, &targets](const QString& path) {
        return TFindMapsDlg::TCheck{.InLibrary = library.FindMapByFilePath(path) != nullptr,
                                    .Accept = IsAcceptedFile(path, targets)};
    };
    // What was installed before a Cancel is in the library too, and the overlays show it.
    const bool finished = wizard.Execute();
    if (finished || wizard.InstallStarted()) emit app.MapsInstalled();
}

void InstallPack(AppContext& app) {
    auto& library = app.Get<TMapLibrary>();
    const TTreeUpdate update(library);
    TFindDataPackDlg picker(&app.Window);
    if (!picker.Execute() || picker.PickedPath().isEmpty()) return;
    if (InstallDataPack(&app.Window, library, InstallTargets(app, library), picker.PickedPath()))
        emit app.MapsInstalled();
}

}  // namespace

void AddMapInstallation(AppContext& app) {
    // The edition's switches for these two (ShowInstallMaps, ShowBonusDiskInstall) hide them where it asks.
    app.Commands
        .Add(Menu::Maps, "InstallMapsAndData", Translate("Install.Command", "Install Maps and Data..."),
             [&app] { InstallMaps(app); })
        .WithIcon(ToolIcon("folder-plus"));
    app.Commands.Add(Menu::Maps, "InstallDataPack", Translate("Install.PackCommand", "Install Data Pack..."),
                     [&app] { InstallPack(app); });
    // The same installation, by the name that the bonus discs of the editions give it.
    app.Commands.Add(Menu::Maps, "InstallFilesFromBonusDisk",
                     Translate("Install.BonusDiskCommand", "Install Files from Bonus Disk..."),
                     [&app] { InstallPack(app); });
    // A page of maps to download, which the user gives the first time.
    static const TSetting<QString> InternetMapsAddress{"Addresses", "DownloadInternetMaps", {}};
    app.Commands.Add(Menu::Maps, "DownloadInternetMaps",
                     Translate("Install.DownloadInternetMaps", "Download Internet Maps..."), [&app] {
                         OpenResourcesPage(&app.Window, InternetMapsAddress,
                                           Translate("Install.InternetMapsTitle", "Download Internet Maps"),
                                           Translate("Install.InternetMapsPrompt", "Web page of maps to download:"));
                     });
}
