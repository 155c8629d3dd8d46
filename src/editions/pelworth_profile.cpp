#include "editions/pelworth_profile.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMenuBar>

#include "core/profile/program_folders.h"
#include "core/translate.h"
#include "core/ui/message_box.h"
#include "core/ui/progress_form.h"
#include "core/ui/splash_screen.h"
#include "editions/brindmap_profile.h"
#include "editions/chart_index_file.h"
#include "editions/edition_help.h"
#include "editions/edition_services.h"
#include "editions/ui/pelworth_chooser.h"
#include "maplibrary/map_library.h"
#include "platform/paths.h"
#include "platform/settings.h"

namespace {

/// Where the base charts are shown from: the middle of the lake charts.
constexpr TLatLong BaseChartCentre{39, -96};

constexpr const char* FoldersKey = R"(SOFTWARE\Corvane\SELVARIN-PW2\Selvarin\Folders)";
constexpr const char* OldFoldersKey = R"(SOFTWARE\Corvane\Selvarin Pelworth 2\Selvarin\Folders)";
constexpr const char* OldEditionKey = R"(SOFTWARE\Corvane\Selvarin Pelworth 2)";

const TSetting<QString> LastMap{"Map", "Last Map", {}};

constexpr const char* IndexFiles[] = {"SELVARIN-PW2-Default.Idx", "SELVARIN-PW2-Brindmap.Idx",
                                      "SELVARIN-PW2-Orvel.Idx"};

struct TChartFolder {
    const char* Value;
    TAppProfileSelvarinPW2::ChartKind Kind;
};

constexpr TChartFolder ChartFolders[] = {
    {"Eastern U.S. Lakes", TAppProfileSelvarinPW2::BrindmapCharts},
    {"Northern U.S. Lakes", TAppProfileSelvarinPW2::BrindmapCharts},
    {"Western U.S. Lakes", TAppProfileSelvarinPW2::BrindmapCharts},
    {"Southern U.S. Lakes", TAppProfileSelvarinPW2::BrindmapCharts},
    {"Orvel", TAppProfileSelvarinPW2::OrvelCharts},
    {"Default", TAppProfileSelvarinPW2::DefaultCharts},
};

QString ChartFolder(const char* value) {
    const QString folder = Settings(FoldersKey, SettingsScope::Machine).ReadString(value);
    if (!folder.isEmpty() && QDir(folder).exists()) return folder;
    return Settings(OldFoldersKey, SettingsScope::Machine).ReadString(value);
}

bool Holds(const std::vector<TCvnMapInfo>& charts, const QString& path) {
    return std::ranges::any_of(
        charts, [&](const TCvnMapInfo& chart) { return chart.FileName.compare(path, Qt::CaseInsensitive) == 0; });
}

}  // namespace

const QString TAppProfileSelvarinPW2::BuiltInListFolder = ":/edition_lists/";

TAppProfileSelvarinPW2::TAppProfileSelvarinPW2(const QString& dataFolder) : dataFolder_(dataFolder) {
    RegistryRoot = R"(Software\Corvane\SELVARIN-PW2)";
    MapIndexFileName = "SELVARIN-PW2-Index.Cvn";
    TranslationResource = "SELVARINPW2TRANSLATE";
    ShowSwissMaps = false;
    ChartCardLibraryOnly = true;
    // Its chart folders feed its own chart lists instead.
    ScanRegisteredChartFolders = false;
    HideOverlays = true;
    SkipMissingRemovableMap = true;
    serviceAppId_ = 5150;
}

const std::vector<TBrindmapLake>& TAppProfileSelvarinPW2::Lakes() const {
    // The list ships inside the program; a folder handed to the profile holds one in its place.
    if (!lakes_) {
        lakes_ = ParsePlanningLakeList(
            ReadLakeListText(dataFolder_.isEmpty() ? BuiltInListFolder : dataFolder_, "PELWORTHLIST"));
    }
    return *lakes_;
}

QString TAppProfileSelvarinPW2::GetHelpFileName() const {
    return EditionHelpFile("Pelworth2-");
}

QString TAppProfileSelvarinPW2::GetServiceKey() const {
    // An installation replaces it with the key that its exchange service knows.
    return ServiceKeySetting("ServiceKey", "942c2a058a8d68b13f2289c7dde679881635415f");
}

QStringList TAppProfileSelvarinPW2::MachineInstallationKeys() const {
    return {RegistryRoot, OldEditionKey};
}

QString TAppProfileSelvarinPW2::IndexFilePath(ChartKind kind) {
    return GetMapLibraryFolder() + IndexFiles[kind];
}

std::vector<TBrindmapLake> TAppProfileSelvarinPW2::FindInstalledLakes() const {
    QStringList charts;
    for (const char* extension : {".SV2", ".SV3"}) {
        for (const TCvnMapInfo* map : EditionServices().Library->ListExistingMapFiles(extension))
            charts << FileNameOf(map->FileName);
    }
    return LakesWithCharts(Lakes(), charts);
}

void TAppProfileSelvarinPW2::RefreshChartIndex() {
    std::array<bool, ChartKindCount> read{};
    for (int kind = 0; kind < ChartKindCount; ++kind) {
        read[kind] = ReportErrors([&] { charts_[kind] = ReadChartIndex(IndexFilePath(ChartKind(kind))); });
    }
    IndexChartFolders();
    for (int kind = 0; kind < ChartKindCount; ++kind) {
        // An index that could not be read is left as it is, not replaced by what the folders alone hold.
        if (read[kind]) ReportErrors([&] { WriteChartIndex(IndexFilePath(ChartKind(kind)), charts_[kind]); });
    }
    QStringList charts;
    for (const ChartKind kind : {DefaultCharts, BrindmapCharts}) {
        for (const TCvnMapInfo& chart : charts_[kind]) charts << FileNameOf(chart.FileName);
    }
    if (!lakes_) Lakes();
    *lakes_ = LakesWithCharts(*lakes_, charts);
}

void TAppProfileSelvarinPW2::IndexChartFolders() {
    const auto& read = EditionServices().ReadChartCardRecord;
    if (!read) return;
    std::vector<std::pair<QString, ChartKind>> pending;
    for (const TChartFolder& source : ChartFolders) {
        const QString folder = ChartFolder(source.Value);
        if (folder.isEmpty() || !QDir(folder).exists()) continue;
        for (const char* mask : {"*.SV2", "*.SV3"}) {
            for (const QString& file : FindFiles(folder, mask)) {
                const bool known = Holds(charts_[source.Kind], file) ||
                                   std::ranges::any_of(pending, [&](const auto& entry) { return entry.first == file; });
                if (!known) pending.emplace_back(file, source.Kind);
            }
        }
    }
    if (pending.empty()) return;
    // Reading a chart card takes a while; the user sees how far it has got.
    TProgressForm progress(QApplication::activeWindow());
    progress.SetHeading(Translate("Pelworth.Indexing", "Indexing Charts"));
    progress.SetMax(int(pending.size()));
    progress.show();
    for (const auto& [file, kind] : pending) {
        // At start-up the splash stays on top of the progress window, and tells the same.
        const QString indexing = Translate("SEL03020", "Indexing Selvarin\u00ae Chart:") + ' ' + FileNameOf(file);
        progress.SetMessage(indexing);
        ShowSplashStatus(indexing);
        if (auto record = read(file)) {
            record->FileName = file;
            charts_[kind].push_back(std::move(*record));
        }
        progress.StepIt();
    }
}

std::unique_ptr<TSelvarinPelworthLakesDialog> TAppProfileSelvarinPW2::MakeChooser(const TLatLong& position,
                                                                                  bool lakeTab) const {
    auto chooser = std::make_unique<TSelvarinPelworthLakesDialog>(
        GetMapViewHandler ? GetMapViewHandler() : nullptr,
        TChartLists{&charts_[DefaultCharts], &charts_[BrindmapCharts], &charts_[OrvelCharts]});
    chooser->SetCapacity(Lakes().size());
    for (const TBrindmapLake& lake : Lakes()) chooser->AddLake(lake);
    chooser->SetReferencePosition(position);
    chooser->SetOpenOnLakeTab(lakeTab);
    return chooser;
}

void TAppProfileSelvarinPW2::OpenBaseChart(const TCvnMapInfo& chart) {
    OpenMapHandler({.FileName = chart.FileName, .Record = &chart, .Position = BaseChartCentre, .MarkPosition = false});
    if (EditionServices().MarkBaseChart) EditionServices().MarkBaseChart(chart.FileName);
}

void TAppProfileSelvarinPW2::OpenChosen(const TSelvarinPelworthLakesDialog& chooser) {
    const TCvnMapInfo* chosen = chooser.GetSelectedMap();
    const auto& defaults = charts_[DefaultCharts];
    if (chosen && chosen >= defaults.data() && chosen < defaults.data() + defaults.size()) {
        OpenBaseChart(*chosen);
        return;
    }
    if (!chosen && chooser.ChosenChartName().isEmpty()) return;
    const bool atLake = chooser.LakeTabActive();
    OpenMapHandler({.FileName = chosen ? chosen->FileName : chooser.ChosenChartName() + ".sv2",
                    .Record = chosen,
                    .Position = atLake ? std::optional(chooser.ChosenPosition()) : std::nullopt,
                    .MarkPosition = atLake});
}

bool TAppProfileSelvarinPW2::OpenEditionMapAt(const TLatLong& position, int mode) {
    if (!OpenMapHandler) return false;
    auto chooser = MakeChooser(position, mode == 1);
    if (chooser->Execute()) OpenChosen(*chooser);
    return true;
}

bool TAppProfileSelvarinPW2::OpenStartMap(const TLatLong& savedPosition) {
    if (!OpenMapHandler) return false;
    auto chooser = MakeChooser(savedPosition, false);
    if (chooser->SelectLastMap()) {
        OpenChosen(*chooser);
        return false;
    }
    OpenFallbackMap();
    if (chooser->Execute()) OpenChosen(*chooser);
    return false;
}

bool TAppProfileSelvarinPW2::OpenFallbackMap() {
    const auto& defaults = charts_[DefaultCharts];
    if (!OpenMapHandler || defaults.empty() || !QFile::exists(defaults.front().FileName)) return false;
    OpenBaseChart(defaults.front());
    LastMap.Set({});
    return true;
}

TEditionMapChoice TAppProfileSelvarinPW2::FindMapAt(const TLatLong& position) {
    OpenEditionMapAt(position, 1);
    return {{}, true};
}

void TAppProfileSelvarinPW2::AddPlaceFiles(QStringList& files) const {
    for (const QString& key : {QString(OldEditionKey) + R"(\Installation)", RegistryRoot + R"(\Installation)"}) {
        const QString file = Settings(key, SettingsScope::Machine).ReadString("PlacesUSA");
        if (file.isEmpty()) continue;
        // Both installations bring the same places under one file name: it is taken once, from the installation
        // whose file is still there.
        const auto same = std::ranges::find_if(files, [&](const QString& listed) {
            return FileNameOf(listed).compare(FileNameOf(file), Qt::CaseInsensitive) == 0;
        });
        if (same == files.end()) {
            files << file;
        } else if (!QFileInfo::exists(*same) && QFileInfo::exists(file)) {
            *same = file;
        }
    }
}

void TAppProfileSelvarinPW2::AddMainMenuItems(QMenuBar& bar) {
    AddOpenMenuItem(bar, "OpenChart");
}

void TAppProfileSelvarinPW2::AdjustChartDashboard(QWidget& dashboard) const {
    HideDashboardParts(dashboard, {"FeatureGpsButton"});
}

std::vector<TChartFirmProfile::TWebItem> TAppProfileSelvarinPW2::DoMoreItems() const {
    return {
        {"PW2InstallGoogleEarthMenuItem", TText{"SELVARIN-PW2-90010", "Install Free Google Earth Plug-In"},
         TText{"SELVARIN-PW2-90020", "https://www.google.com/earth/"}, true},
        // The firm's own pages come with its translation table; without one the user is told that none is set.
        {"PW2UpgradeMenuItem", TText{"SELVARIN-PW2-90030", "Upgrade to GPS Navigation"},
         TText{"SELVARIN-PW2-90040", "none"}},
        {"PW2PlugAndPlayMenuItem", TText{"SELVARIN-PW2-90050", "Plug-and-Play Selvarin Charts"},
         TText{"SELVARIN-PW2-90060", "none"}},
        {"PW2UseWithIPhoneMenuItem", TText{"SELVARIN-PW2-90070", "Use with iPhone"},
         TText{"SELVARIN-PW2-90080", "none"}},
    };
}
