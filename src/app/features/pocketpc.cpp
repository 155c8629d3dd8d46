#include <QDir>

#include "app/features/features.h"
#include "core/profile/app_profile.h"
#include "core/profile/handheld_settings.h"
#include "core/translate.h"
#include "core/ui/file_dialogs.h"
#include "core/ui/message_box.h"
#include "core/ui/progress_form.h"
#include "gps/devices/device.h"
#include "gps/ui/exchange_dialog.h"
#include "handheld/pathaway/pathaway.h"
#include "handheld/pathaway/ui/map_destination_dialog.h"
#include "handheld/pocketpc/pocketpc_device.h"
#include "handheld/pocketpc/ui/pocketpc_dialogs.h"
#include "handheld/pocketpc/ui/pocketpc_progress.h"
#include "handheld/pocketpc/ui/pocketpc_window.h"
#include "libraries/libraries.h"
#include "maplibrary/map_library.h"
#include "maplibrary/ui/library_panel.h"
#include "mapview/export/area_export.h"
#include "mapview/map_kinds.h"
#include "mapview/map_view.h"
#include "mapview/raster/map_scroll_box.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/user_folders.h"
#include "raster/cx4/cx4_container.h"
#include "raster/cx4/cx4_exports.h"

// The Pocket PC: its exchange window and the installation of the program's handheld application; and the PathAway
// application on a handheld, through the exchange dialog.

namespace {

/// Members 1 to 7 and 9 to 11 of the capability set: every copy and deletion but those of the whole device.
constexpr DeviceCapabilities PathAwayCapabilities{3838};

class TPathawayDevice : public TCvnDevice {
public:
    TPathawayDevice() {
        Name = Translate("DEV90040", "PathAway");
        Capabilities = PathAwayCapabilities;
        SaysSave = false;
        exchange_.OnProgress = [this](bool show, const QString& text, int position, int highest) {
            NotifyProgress({.Show = show, .Text = text, .Position = position, .Lowest = 0, .Highest = highest});
        };
    }

    void ReadDevice() override { Data = exchange_.ReadDevice(); }
    void WriteDevice() override { exchange_.WriteDevice(Data); }

private:
    TPathAwayExchange exchange_;
};

void ExportMapToPathAway(TCvnMap& view, QWidget* parent);
void ExportMapToPathAwayFile(TCvnMap& view, QWidget* parent);

void AddPathAway(AppContext& app) {
    if (!GetAppProfile().ShowPathAway) return;
    // Asked once: a command's state is asked every second, and loading the kit each time would be wasteful.
    const bool available = IsPathAwayAvailable();
    app.Commands
        .Add(Menu::Tools, "PathAwayExchange", Translate("PathAway.Command", "Path&Away Data Exchange..."),
             [&app] {
                 if (!CheckPathAwayOnDevice(true)) return;
                 TCvn4ExchangeDlg dialog(app.Get<TLibraries>(), &app.Window);
                 dialog.SetDevice(std::make_unique<TPathawayDevice>());
                 dialog.Execute();
             })
        .VisibleWhen([] { return PathAwaySupport.Get(); })
        .EnabledWhen([available] { return available; });
    app.Commands
        .Add(Menu::Tools, "PathAwayExportMap", Translate("PathAway.ExportMap", "&Export Map to PathAway..."),
             [&app] { ExportMapToPathAway(app.Get<TCvnMap>(), &app.Window); })
        .VisibleWhen([] { return PathAwaySupport.Get(); })
        .EnabledWhen([&app, available] { return available && app.Get<TCvnMap>().HostAs<TMapScrollBox>(); });
    // For handhelds that take their maps as files copied from the computer.
    app.Commands
        .Add(Menu::Tools, "PathAwayExportMapFile",
             Translate("PathAway.ExportMapFile", "Export Map to a PathAway &File..."),
             [&app] { ExportMapToPathAwayFile(app.Get<TCvnMap>(), &app.Window); })
        .VisibleWhen([] { return PathAwaySupport.Get(); })
        .EnabledWhen([&app, available] { return available && app.Get<TCvnMap>().HostAs<TMapScrollBox>(); });
}

/// The view's selection, or its whole map, as a bitmap named `name` in `folder` with the calibration text beside it,
/// which the PathAway converter reads.
QString ExportPathAwayBitmap(TCvnMap& view, const QString& folder, const QString& name,
                             const TExportProgress& progress) {
    const QString container = folder + name + ".cx4";
    ExportRasterArea(view, container, {.UseSelection = true, .Progress = progress});
    const TCx4Map map(container);
    const QString bitmap = folder + name + ".bmp";
    ExportImage(map, bitmap);
    WritePathAwayCalibration(map, ChangeExtension(bitmap, ".JPR"), name);
    return bitmap;
}

/// Makes the PathAway bitmap of the view in a private folder, which goes afterwards, and hands it to `convert`, which
/// runs the converter. One progress window follows the export and the conversion.
void ConvertPathAwayMap(
    TCvnMap& view, QWidget* parent, const QString& name,
    const std::function<void(const QString& bitmap, const QString& folder, const TExportProgress& progress)>& convert) {
    const QString folder = CreateTempFolder();
    const auto removeFolder = qScopeGuard([&] { QDir(folder).removeRecursively(); });
    TProgressForm progressForm(parent);
    progressForm.show();
    const auto progress = [&progressForm](int position, int maximum) {
        progressForm.SetMax(maximum);
        progressForm.SetPosition(position);
    };
    convert(ExportPathAwayBitmap(view, folder, name, progress), folder, progress);
}

/// The view's selection, or its whole map, as a container in a private folder; the container's image as a bitmap with
/// the calibration text beside it, which the converter turns into a map that is sent to a PathAway folder.
void ExportMapToPathAway(TCvnMap& view, QWidget* parent) {
    if (!CheckPathAwayOnDevice(true)) return;
    if (!view.HostAs<TMapScrollBox>()) return;
    TPathawayMapDestDlg dialog(parent);
    const QStringList folders = ListPathAwayFolders();
    for (const QString& folder : folders) dialog.AddFolder(folder);
    if (!folders.isEmpty()) dialog.SelectFolder(folders.front());
    dialog.SetMapName(view.MapName());
    if (!dialog.Execute()) return;
    const QString name = dialog.GetMapName().isEmpty() ? "Map" : dialog.GetMapName();
    ConvertPathAwayMap(view, parent, name, [&](const QString& bitmap, const QString&, const TExportProgress& progress) {
        SendPathAwayMap(bitmap, dialog.GetFolder(), progress);
    });
}

/// The same map as a ".PRC" file that the user names. The converter writes it in the private folder, and the file
/// replaces the chosen one only once it is whole.
void ExportMapToPathAwayFile(TCvnMap& view, QWidget* parent) {
    if (!view.HostAs<TMapScrollBox>()) return;
    const auto chosen = ChooseFileToSave(parent, {Translate("PathAway.SaveMap", "Save PathAway Map"),
                                                  {Translate("PathAway.MapFiles", "PathAway Maps (*.PRC)")},
                                                  CleanPathAwayMapName(view.MapName()) + ".PRC"});
    if (!chosen) return;
    const QString name = CleanPathAwayMapName(BaseNameOf(chosen->Path)).isEmpty()
                             ? QString("Map")
                             : CleanPathAwayMapName(BaseNameOf(chosen->Path));
    ConvertPathAwayMap(view, parent, name,
                       [&](const QString& bitmap, const QString& folder, const TExportProgress& progress) {
                           const QString converted = folder + name + ".out.PRC";
                           SavePathAwayMap(bitmap, converted, progress);
                           SaveFile(chosen->Path, ReadWholeFile(converted));
                       });
}

}  // namespace

void AddPocketPc(AppContext& app) {
    AddPathAway(app);
    if (!GetAppProfile().HandheldEnabled) return;
    const auto wanted = [] { return WindowsMobileSupport.Get(); };
    app.Commands
        .Add(Menu::Tools, "PocketPcExchange", Translate("PocketPc.Command", "&PDA Library..."),
             [&app] {
                 const TLibraries& libraries = app.Get<TLibraries>();
                 TPocketPcMaps maps;
                 if (auto* library = app.Find<TMapLibrary>()) {
                     maps.Library = library;
                     // The features that make generated entries make them again on each change of the library.
                     maps.RefreshLibrary = [library] { emit library->OnLibraryChanged(); };
                     maps.Icon = MapStateIcon;
                 }
                 if (auto* kinds = app.Find<TMapKinds>()) {
                     maps.MakeView = [kinds] { return std::make_unique<TCvnMap>(*kinds); };
                 }
                 TPocketPCExchangeForm window(&app.Window, libraries.Waypoints, libraries.Routes, libraries.Tracks,
                                              maps);
                 window.ConnectDevice();
             })
        .VisibleWhen(wanted);
    app.Commands
        .Add(Menu::Tools, "PocketPcExportMap", Translate("PocketPc.ExportMap", "Export Map Selection to &Pocket PC..."),
             [&app] {
                 TPPCMapUploadDlg dialog(&app.Window, &app.Get<TCvnMap>(), TPocketPCExchangeForm::ExportedMapsFolder());
                 dialog.ListMapFiles();
             })
        .VisibleWhen(wanted)
        .EnabledWhen([&app] { return app.Get<TCvnMap>().HasMap(); });
    app.Commands
        .Add(Menu::Tools, "PocketPcInstall", Translate("PocketPc.Install", "&Install PocketPC Application..."),
             [&app] {
                 const bool installed = InstallPocketPcApplicationShowingProgress(&app.Window);
                 ShowMessageBox(installed ? Translate("PocketPc.Installed", "The PDA application was installed.")
                                          : Translate("PocketPc.NotInstalled",
                                                      "The PDA application could not be installed completely."),
                                installed ? MessageKind::Information : MessageKind::Error);
             })
        .VisibleWhen(wanted);
}
