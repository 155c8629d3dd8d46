/*
 * Fills the Settings, Tools and Help menus with commands that open dialogs and windows.
 * AddGeneralCommands runs one helper for each menu; the lambdas that need the application context
 * hold a reference to it, so the context must outlive the commands. Windows and the receiver are
 * looked up when a command runs, not when it is added. Changed settings leave here as the signal
 * SettingsChanged.
 */
#include "app/features/features.h"
#include "app/ui/about_box.h"
#include "app/ui/advanced_preferences_dialog.h"
#include "app/ui/guide_window.h"
#include "app/ui/preferences_dialog.h"
#include "app/ui/small_dialogs.h"
#include "core/profile/app_profile.h"
#include "core/translate.h"
#include "core/ui/icons.h"
#include "core/ui/message_box.h"
#include "gps/gps_receiver.h"
#include "gps/ui/sync_time_dialog.h"
#include "mapview/map_view.h"
#include "vector/streets/street_map.h"

namespace {

void AddSettingsCommands(AppContext& app) {
    const auto preferences = [&app] {
        // The signal goes out only when Execute returns true; otherwise the listeners are left
        // alone.
        if (TCvnPrefsDlg(&app.Window).Execute()) emit app.SettingsChanged();
    };
    app.Commands.Add(Menu::Settings, "Preferences", Translate("Menu.Preferences", "&Preferences..."), preferences)
        .WithIcon(ToolIcon("settings"));
    app.Commands.Add(Menu::Settings, "AdvancedPreferences", Translate("Menu.Advanced", "&Advanced..."), [&app] {
        if (!TAdvancedPrefsDlg(&app.Window).Execute()) return;
        // The South African street map shown takes a datum chosen for its maps at once.
        if (auto* streets = app.Get<TCvnMap>().HostAs<TCvnSAMap>()) streets->ReloadDatum();
        // The receiver is optional here, hence Find with a test. It applies its settings before
        // the signal goes out to the other listeners.
        if (auto* receiver = app.Find<TGpsReceiver>()) receiver->ApplySettings();
        emit app.SettingsChanged();
    });
    app.Commands.Add(Menu::Settings, "DrawingOptions", Translate("Menu.DrawingOptions", "Drawi&ng..."),
                     [&app] { TCvnDrawDlg(&app.Window).Execute(); });
}

void AddToolCommands(AppContext& app) {
    const auto variation = [&app] {
        // One window serves every call: the first call makes it and leaves it with the context,
        // later calls find it there and present it again.
        auto* window = app.Find<TMagVarForm>();
        (window ? *window : app.Own<TMagVarForm>(&app.Window)).Present();
    };
    app.Commands.Add(Menu::Tools, "MagneticVariation", Translate("Menu.Variation", "&Magnetic Variation..."), variation)
        .WithIcon(ToolIcon("magnet"));
    // Without GPS the command below is not added, so its Get never asks for a receiver. A tool
    // that needs no receiver belongs above this line, or it would vanish too.
    if (!GetAppProfile().GpsEnabled) return;
    app.Commands
        .Add(Menu::Tools, "SynchronizeTime", Translate("Menu.SyncTime", "Synchronize &Time..."),
             [&app] { TSyncTimeDlg(&app.Window, app.Get<TGpsReceiver>()).Execute(); })
        .WithIcon(ToolIcon("clock"));
}

/// The topic of the guide's section on heights.
constexpr int HeightsHelp = 2740;

void AddHelpCommands(AppContext& app) {
    SetHelpHandler(ShowGuide);
    InstallHelpKey();
    app.Commands.Add(Menu::Help, "Guide", Translate("Menu.Guide", "&Guide"), [] { ShowGuide(0); })
        .WithIcon(ToolIcon("book-open"))
        .WithShortcut(QKeySequence::HelpContents);
    // Where heights come from and how they go into the elevation library.
    app.Commands.Add(Menu::Help, "GettingElevationData",
                     Translate("Menu.GettingElevationData", "Getting Elevation &Data"), [] { ShowGuide(HeightsHelp); });
    app.Commands.Add(Menu::Help, "CheckForUpdates", Translate("Menu.Updates", "Check for &Updates..."), [] {
        // A new installation knows no address; it tells the user so, and sends nothing anywhere.
        if (UpdateCheckAddress.Get().isEmpty()) {
            return ShowInformationBox(
                Translate("Updates.NoAddress", "No address is set at which to look for updates.") + ' ' +
                Translate("Updates.NothingSent",
                          "Nothing was sent. The address is the setting UpdateCheckAddress of section Online."));
        }
        // Reached only with an address set. A false result becomes an exception, which leaves the
        // telling to whatever runs the command.
        if (!GetAppProfile().CheckForUpdates()) {
            throw ECorvane(Translate("Updates.NoBrowser", "The update page could not be opened."));
        }
    });
    app.Commands
        .Add(Menu::Help, "About", Translate("Menu.About", "&About..."), [&app] { ShowAbout(&app.Window, false); })
        .WithIcon(ToolIcon("info"));
}

}  // namespace

void AddGeneralCommands(AppContext& app) {
    AddSettingsCommands(app);
    AddToolCommands(app);
    AddHelpCommands(app);
}
