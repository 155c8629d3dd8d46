/*
 * Adds ENC charts and the world map to the program: how they are opened, their menu commands and
 * their colours. AddNauticalCharts is the entry point and takes the map view and its kinds from
 * the AppContext, so both must be there before it runs. The world map is registered in any case,
 * while the rest depends on ENC support being on at start. A settings change travels from the
 * dialog through the SettingsChanged signal to a repaint of the map view.
 */
#include "app/features/features.h"
#include "app/frame/typed_words.h"
#include "charts/engine/debug_file.h"
#include "charts/engine/enc_record.h"
#include "charts/ui/advanced_dialogs.h"
#include "charts/ui/legend.h"
#include "charts/ui/s57_map.h"
#include "charts/ui/settings_dialog.h"
#include "core/graphics/display_mode.h"
#include "core/profile/app_profile.h"
#include "core/profile/version.h"
#include "core/translate.h"
#include "core/ui/cursor_stack.h"
#include "core/ui/file_dialogs.h"
#include "core/ui/icons.h"
#include "core/ui/message_box.h"
#include "maprecord/record_loaders.h"
#include "mapview/map_kinds.h"
#include "mapview/map_view.h"
#include "platform/paths.h"
#include "platform/user_folders.h"

namespace {

/// Null on the world map too.
TCvnS57Map* ShownCharts(const TCvnMap& view) {
    auto* map = view.HostAs<TCvnS57Map>();
    // The world map is hosted by the same class, so the type of the host alone does not tell that
    // charts are shown.
    return map && map->ShowsCharts() ? map : nullptr;
}

// A source with a collection matches whatever its path is. Without one it needs both a record and
// a ".000" path, so a bare ".000" file does not match here and is left to the extension registered
// in AddNauticalCharts.
bool IsCollectionOrCellRecord(const TMapSource& source) {
    return !source.Collection.isEmpty() || (source.Record && HasExtension(source.Path, ".000"));
}

void AddEncSwitch(AppContext& app) {
    const TAppProfile& profile = GetAppProfile();
    if (!profile.ShowEncSupport || !profile.HasFeature(Feature::Enc) || !profile.HasFeature(Feature::EncMenu)) return;
    const auto toggle = [] {
        // Only the setting changes here. What was registered at start stays as it is, so until the
        // restart the check mark can differ from what the program offers.
        EncSupport.Set(!EncSupport.Get());
        ShowInformationBox(Translate("Enc.AfterRestart", "The change takes effect when the program is started again."));
    };
    app.Commands.Add(Menu::Settings, "EnableEncSupport", Translate("Enc.Enable", "Enable ENC Support"), toggle)
        .CheckedWhen([] { return EncSupport.Get(); });
}

void FollowDisplayMode(TCvnMap& view) {
    // Of the three tables for the day, the one that the user chose outlasts the run.
    const EncColourTable table = TEncDisplaySettings::Load().ColourTable;
    const bool chosenForDay = table == EncColourTable::DayWhiteback || table == EncColourTable::DayBlackback;
    // With DayBlackback stored and the mode Day, nothing is written and the choice stays. With the
    // same table in another mode, or with a table outside these two, the stored one is replaced.
    if (!chosenForDay || GetDisplayMode() != DisplayMode::Day) StoreEncColourTableForDisplayMode();
    QObject::connect(&DisplayModeEvents(), &TDisplayModeEvents::OnDisplayModeChange, &view,
                     StoreEncColourTableForDisplayMode);
}

void EditDisplaySettings(AppContext& app) {
    const auto changed = [&app] { emit app.SettingsChanged(); };
    // The dialog gets the same callback that runs after it is accepted, so one edit can emit the
    // signal more than once.
    if (TS57SettingsDlg(&app.Window, changed).Execute()) changed();
}

void SaveDebugFile(AppContext& app, TCvnMap& view) {
    const auto file =
        ChooseFileToSave(&app.Window, {Translate("Enc.SaveDebugFile", "Save ENC Debug File"),
                                       {Translate("Enc.DebugFiles", "Corvane ENC Debug Files") + " (*.CED)"},
                                       GetMyDocumentsFolder()});
    // Looked up after the file dialog has closed, so that the pointer belongs to the map open at
    // that moment. Without a file name or a chart nothing is written.
    TCvnS57Map* map = ShownCharts(view);
    if (!file || !map) return;
    const THourglass hourglass;
    CreateEncDebugFile(file->Path, map->Engine(), {view.MapName(), view.GetMapBounds(), view.GetMetresPerPixel()});
}

void AddSupportCommands(AppContext& app, TCvnMap& view) {
    // Shared because the lambdas that hold it outlive this function, and the typed word and the
    // menu must see the same flag. It is not stored: each run begins with the test command hidden.
    const auto testing = std::make_shared<bool>(false);
    const auto toggle = [testing] {
        *testing = !*testing;
        if (*testing) ShowInformationBox(Translate("Words.Enc", "ENC Advanced Options"));
    };
    // TTypedWords is fetched only when Started fires, so it need not exist yet while the commands
    // are being added.
    app.On(&AppContext::Started, [&app, toggle] { app.Get<TTypedWords>().Add("ENC", toggle); });
    app.Commands
        .Add(Menu::Enc, "EncTest", Translate("Enc.Test", "Test..."), [&app] { TS57TestDlg(&app.Window).Execute(); })
        .VisibleWhen([testing] { return *testing; });
    if (!IsOddReleaseBuild()) return;
    app.Commands
        .Add(Menu::Enc, "EncDebugFileMenuItem", Translate("Enc.CreateDebugFile", "Create ENC Debug File..."),
             [&app, &view] { SaveDebugFile(app, view); })
        .EnabledWhen([&view] { return ShownCharts(view) != nullptr; });
}

void AddEncCommands(AppContext& app, TCvnMap& view) {
    app.Commands
        .Add(Menu::Enc, "EncDisplaySettings", Translate("Enc.DisplaySettings", "&Display Settings..."),
             [&app] { EditDisplaySettings(app); })
        .WithIcon(ToolIcon("sliders-horizontal"));
    app.Commands.Add(Menu::Enc, "EncAdvancedSettings", Translate("Enc.Advanced", "Ad&vanced Settings..."),
                     [&app] { TS57AdvancedDlg(&app.Window).Execute(); });
    // The caller checks EncMenu, not Enc, so a profile with EncMenu alone gets the settings
    // commands but no legend.
    if (GetAppProfile().HasFeature(Feature::Enc)) {
        app.Commands.Add(Menu::Help, "EncLegend", Translate("Enc.Legend", "ENC &Legend"),
                         [&app] { TEncLegendDlg(&app.Window).Execute(); });
    }
    AddSupportCommands(app, view);
}

}  // namespace

void AddNauticalCharts(AppContext& app) {
    auto& kinds = app.Get<TMapKinds>();
    auto& view = app.Get<TCvnMap>();
    kinds.AddPseudoPath(TCvnS57Map::WorldMapPath, MakeHost<TCvnS57Map>);
    if (GetAppProfile().HasWorldMap()) {
        app.Commands
            .Add(Menu::Maps, "WorldMap", Translate("Map.World", "World Map"),
                 [&view] { view.OpenFile(TCvnS57Map::WorldMapPath); })
            .WithIcon(ToolIcon("globe"));
    }
    // Must come before the return below, or a user who turned ENC support off would have no
    // command to turn it on again.
    AddEncSwitch(app);
    if (!EncSupportEnabled()) return;
    kinds.Add({".000"}, MakeHost<TCvnS57Map>, Translate("Enc.Files", "ENC Charts"));
    kinds.AddWhen(IsCollectionOrCellRecord, MakeHost<TCvnS57Map>);
    RecordLoaders().Files.Add({".000"}, LoadEncRecord);
    RecordLoaders().EncCollectionScale = EncCollectionScale;
    app.FileOpeners.Add({".000"}, [&view](const QString& path) { view.OpenFile(path); });
    FollowDisplayMode(view);
    app.On(&AppContext::Started, CheckEncCrashMarker);
    app.On(&AppContext::SettingsChanged, [&view] {
        // Asked anew at each signal, since the open map changes during the run; other maps and the
        // world map are not repainted.
        if (ShownCharts(view)) view.Invalidate();
    });
    if (GetAppProfile().HasFeature(Feature::EncMenu)) AddEncCommands(app, view);
}
