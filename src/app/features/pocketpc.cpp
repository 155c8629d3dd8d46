#include "app/features/features.h"
#include "core/profile/app_profile.h"
#include "core/profile/handheld_settings.h"
#include "core/translate.h"
#include "core/ui/cursor_stack.h"
#include "core/ui/message_box.h"
#include "handheld/pocketpc/pocketpc_device.h"
#include "handheld/pocketpc/ui/pocketpc_window.h"
#include "libraries/libraries.h"
#include "maplibrary/map_library.h"
#include "mapview/map_kinds.h"
#include "mapview/map_view.h"
#include "platform/user_folders.h"

// The Pocket PC: its exchange window and the installation of the program's handheld application.

void AddPocketPc(AppContext& app) {
    if (!GetAppProfile().HandheldEnabled) return;
    const auto wanted = [] { return WindowsMobileSupport.Get(); };
    app.Commands
        .Add(Menu::Tools, "PocketPcExchange", Translate("PocketPc.Command", "&PDA Library..."),
             [&app] {
                 const TLibraries& libraries = app.Get<TLibraries>();
                 TPocketPcMaps maps;
                 if (auto* library = app.Find<TMapLibrary>()) maps.Library = library;
                 if (auto* kinds = app.Find<TMapKinds>()) {
                     maps.MakeView = [kinds] { return std::make_unique<TCvnMap>(*kinds); };
                 }
                 TPocketPCExchangeForm window(&app.Window, libraries.Waypoints, libraries.Routes, libraries.Tracks,
                                              maps);
                 window.ConnectDevice();
             })
        .VisibleWhen(wanted);
    app.Commands
        .Add(Menu::Tools, "PocketPcInstall", Translate("PocketPc.Install", "&Install PocketPC Application..."),
             [] {
                 const QString folder = GetCommonAppDataFolder() + "PocketPC/";
                 bool installed = false;
                 {
                     const THourglass hourglass;
                     installed = InstallPocketPcApplication(folder + "App", folder + "Maps");
                 }
                 ShowMessageBox(installed ? Translate("PocketPc.Installed", "The PDA application was installed.")
                                          : Translate("PocketPc.NotInstalled",
                                                      "The PDA application could not be installed completely."),
                                installed ? MessageKind::Information : MessageKind::Error);
             })
        .VisibleWhen(wanted);
}
