// What the editions borrow of the main window: the map library, the opening of a map at a position, the chart cards,
// the places and heights that an installation brings, and the offer of the data pack.

#include "app/app_context.h"
#include "app/features/chart_cards.h"
#include "app/main_window.h"
#include "app/maps/map_opener.h"
#include "charts/cards/chart_card_scan.h"
#include "charts/cards/shown_chart.h"
#include "charts/cardview/selvarin_chart.h"
#include "core/profile/app_profile.h"
#include "core/ui/message_box.h"
#include "editions/edition_services.h"
#include "editions/ui/chart_notice.h"
#include "editions/ui/data_pack_dialog.h"
#include "elevation/data/cel_library.h"
#include "elevation/ui/elevation_library_window.h"
#include "exchange/earth/earth_component.h"
#include "maplibrary/map_library.h"
#include "maplibrary/ui/selvarin_list.h"
#include "maprecord/record_loaders.h"
#include "mapview/cards/chart_card_folders.h"
#include "mapview/map_view.h"
#include "platform/paths.h"

namespace {

/// The library's record of a chart named by its path, or else by its name alone.
const TCvnMapInfo* FindChart(const TMapLibrary& library, const QString& file) {
    const TCvnMapInfo* map = library.FindMapByFilePath(file);
    return map ? map : library.FindMapByFileName(FileNameOf(file));
}

void OpenEditionMap(AppContext& app, TCvnMap& view, const TOpenMapRequest& request) {
    const TCvnMapInfo* map = request.Record ? request.Record : FindChart(app.Get<TMapLibrary>(), request.FileName);
    if (!map) return;
    const TLatLong position = request.Position.value_or(InvalidLatLong);
    app.Get<TMapOpener>().OpenLibraryMap(*map, position);
    if (!IsValidLatLong(position)) return;
    if (request.MarkPosition) {
        emit view.OnDoPlotPoint(position);
    } else {
        view.KeepPositionInView(position);
    }
}

void LendServices(AppContext& app, TCvnMap& view) {
    TEditionServices& services = EditionServices();
    auto& library = app.Get<TMapLibrary>();
    services.Library = &library;
    services.ImportGmfFile = [&library](const QString& path) { library.ImportMapFile(path); };
    services.OpenPlaceFile = [&app](const QString& path) {
        if (const auto* open = app.FileOpeners.Find(path)) (*open)(path);
    };
    services.AddElevationFile = [&app](const QString& path) {
        if (auto* heights = app.Find<TCelLibrary>()) LoadCelFile(*heights, path, true);
    };
    if (auto* cards = app.Find<TSv2Files>()) {
        // A scan takes its drives when it starts, so a card that comes while one runs needs the next. Another scan
        // may have started between the end of the one that was asked for and this queued call, perhaps before the
        // card came: the request then waits for that scan's end instead of being lost.
        auto again = std::make_shared<bool>(false);
        QObject::connect(
            cards, &TSv2Files::ScanFinished, cards,
            [cards, again] {
                if (*again && !cards->IsScanning()) {
                    *again = false;
                    cards->StartScan();
                }
            },
            Qt::QueuedConnection);
        services.RefreshChartCards = [cards, again] {
            if (cards->IsScanning()) {
                *again = true;
            } else {
                cards->StartScan();
            }
        };
        services.ChartCardScanRunning = [cards] { return cards->IsScanning(); };
        // After the library has taken in what a scan found, which it does while the watching chooser is up.
        services.WatchChartCards = [&passes = app.Get<TChartCardPasses>()](QObject* context,
                                                                           std::function<void()> handler) {
            return passes.Watch(*context, std::move(handler));
        };
        // A chart copied from a card is offered only while the last scan knows its card.
        services.IsChartFileOffered = [cards](const QString& path) {
            if (CachedChartCardKey(path).isEmpty()) return true;
            return std::ranges::any_of(cards->Files(), [&](const TSv2FileInfo& file) {
                const QString copy = GetChartCardCacheFolder(file.CardId);
                return !copy.isEmpty() && path.startsWith(copy, Qt::CaseInsensitive);
            });
        };
    }
    services.CloseChartCardChart = [&view] {
        if (ShownChartCardReader()) view.CloseMap();
    };
    services.MarkBaseChart = [&view](const QString& fileName) {
        auto* chart = view.HostAs<TCvnSelvarinChart>();
        // By its file's name, which stays the same where the user found a chart that had moved.
        if (chart && FileNameOf(view.GetMapFileName()).compare(FileNameOf(fileName), Qt::CaseInsensitive) == 0)
            chart->SetInfillSuppressed(true);
    };
    services.ReadChartCardRecord = [](const QString& path) -> std::optional<TCvnMapInfo> {
        const auto* load = RecordLoaders().Files.Find(path);
        return load ? (*load)(path) : std::nullopt;
    };
    services.GoogleEarthAvailable = [] { return TEarthComponent::IsAvailable(); };
}

/// The commands that a profile's switch takes away, where the feature that adds them does not ask it itself.
struct THiddenCommands {
    bool TAppProfile::*Switch;
    /// Whether the switch shows the commands, rather than hiding them.
    bool Shows;
    std::vector<const char*> Ids;
    /// All commands of a sub-menu, which then goes too.
    Menu SubMenu = Menu::None;
};

void HideWhatTheEditionLacks(TCommandRegistry& commands, const TAppProfile& profile) {
    const THiddenCommands table[] = {
        {&TAppProfile::HideOverview, false, {"Overview", "OverviewTool"}},
        {&TAppProfile::HideClose, false, {"CloseMap"}},
        {&TAppProfile::HideOverlays, false, {}, Menu::Overlays},
        {&TAppProfile::ShowMapTools, true, {}, Menu::MapTools},
        {&TAppProfile::ShowMapExport, true, {"ExportMap", "SaveMapImage", "Copy"}},
        {&TAppProfile::ShowExportSelection, true, {"ExportSelection"}},
        {&TAppProfile::ShowSaveSelection, true, {"SaveSelection"}},
        {&TAppProfile::ShowInstallMaps, true, {"InstallMapsAndData"}},
        {&TAppProfile::ShowBonusDiskInstall, true, {"InstallFilesFromBonusDisk", "InstallDataPack"}},
        {&TAppProfile::ShowElevationLibrary, true, {"ElevationLibrary"}},
        {&TAppProfile::ShowDownloadInternetMaps, true, {"DownloadInternetMaps"}},
        {&TAppProfile::ShowElevationData, true, {"GettingElevationData"}},
        {&TAppProfile::UserPlaceFiles, true, {"ImportPlaceNames"}},
        {&TAppProfile::ShowMapImport, true, {}, Menu::ImportMaps},
        {&TAppProfile::ShowGoogleImport, true, {"GoogleEarthImport"}},
    };
    // The edition's own bits. Krenlow maps also need their component, which may be installed while the program runs;
    // without it their items go from the menus.
    for (const char* id : {"KrenlowFolders", "OpenKrenlowMap"}) {
        if (TCommand* command = commands.Find(id)) {
            const auto usable = [] { return GetAppProfile().HasFeature(Feature::KrenlowMaps); };
            command->VisibleWhen(usable).EnabledWhen(usable);
        }
    }
    const std::pair<Feature, std::vector<const char*>> features[] = {
        {Feature::SwedishMaps, {"ImportSwedishMaps", "OpenSwedishMaps"}},
        {Feature::GarminMaps, {"GarminOverlay"}},
    };
    const auto hide = [](TCommand& command) {
        command.VisibleWhen([] { return false; }).EnabledWhen([] { return false; });
    };
    for (const THiddenCommands& entry : table) {
        if (profile.*entry.Switch == entry.Shows) continue;
        for (const char* id : entry.Ids) {
            if (TCommand* command = commands.Find(id)) hide(*command);
        }
        if (entry.SubMenu == Menu::None) continue;
        for (TCommand* command : commands.findChildren<TCommand*>()) {
            if (command->Place() == entry.SubMenu) hide(*command);
        }
    }
    for (const auto& [feature, ids] : features) {
        if (profile.GetFeatureBits() & static_cast<std::uint16_t>(feature)) continue;
        for (const char* id : ids) {
            if (TCommand* command = commands.Find(id)) hide(*command);
        }
    }
}

}  // namespace

void AddEditions(AppContext& app) {
    // The chart card's navigation notice holds for one run; its start may have asked it already.
    app.On(&AppContext::Closing, [] { ForgetSelvarinWarning(); });
    auto& view = app.Get<TCvnMap>();
    LendServices(app, view);
    TAppProfile& profile = GetAppProfile();
    profile.OpenMapHandler = [&app, &view](const TOpenMapRequest& request) {
        ReportErrors([&] { OpenEditionMap(app, view, request); });
    };
    profile.DataPackPrompt = [&app] { return TSelectDataPackDlg(&app.Window).Execute(); };
    QObject::connect(&app, &QObject::destroyed, [] {
        EditionServices() = {};
        GetAppProfile().OpenMapHandler = nullptr;
        GetAppProfile().DataPackPrompt = nullptr;
    });
    HideWhatTheEditionLacks(app.Commands, profile);
    ReportErrors([&] { profile.RefreshChartIndex(); });

    app.On(&AppContext::Started, [&app] {
        if (GetAppProfile().AskDataPackSource()) app.Commands.Run("InstallDataPack");
    });
}
