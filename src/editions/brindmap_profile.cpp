/*
 * Sets up the lake chart edition and finds lakes whose charts are installed. Lake lists are read
 * from a data folder, either in the constructor or on first need, and then matched by file name
 * against the charts in the map library. The matches serve two ends: FindInstalledLakes supplies
 * the base class's nearest-chart search, and OpenEditionMapAt fills the dialog from which the user
 * opens a chart. The remaining methods adapt menus and dashboard.
 */
#include "editions/brindmap_profile.h"

#include <QMenuBar>

#include "core/profile/program_folders.h"
#include "core/ui/message_box.h"
#include "editions/edition_help.h"
#include "editions/edition_services.h"
#include "editions/ui/brindmap_lakes_dialog.h"
#include "maplibrary/map_library.h"
#include "platform/paths.h"

namespace {

// In the unit of LakeDistance. Lakes of equal name, state and county that lie closer than this
// count as one lake.
constexpr double TwinDistance = 10'000;

// Names are upper-cased here, so a caller that uses the case-sensitive `contains` must upper-case
// its own side as well.
QStringList ExistingChartNames(const TMapLibrary& library) {
    QStringList names;
    for (const TCvnMapInfo* map : library.ListExistingMapFiles(".SV2")) names << FileNameOf(map->FileName).toUpper();
    return names;
}

}  // namespace

QString EditionDataFolder() {
    return GetCommonDataFolder() + "Editions/";
}

// The base constructor has already set the options shared by the firm's editions; these
// assignments refine them. With an empty folder the lists wait for EnsureLists.
TAppProfileBrindmap::TAppProfileBrindmap(const QString& dataFolder) {
    RegistryRoot = R"(Software\Corvane\Selvarin Brindmap Explorer)";
    MapIndexFileName = "BrindmapIndex.Cvn";
    HideZoomAll = HideSafetyDepth = true;
    GribEnabled = ChartDashOpensPorts = false;
    ChartCardIndexing = false;
    serviceAppId_ = 5100;

    if (!dataFolder.isEmpty()) LoadLists(dataFolder);
}

void TAppProfileBrindmap::LoadLists(const QString& folder) const {
    // Set before reading, so lists that turn out empty are not read again at each call.
    loaded_ = true;
    highDef_ = ParseHighDefList(ReadLakeListText(folder, "BRINDMAPLIST"));
    highDef2009_ = ParseHighDefList(ReadLakeListText(folder, "BRINDMAPLIST2009"));
    // Takes the 2009 high-definition list as input, so that one has to be parsed first.
    catalogue_ = ParseLakeCatalogue(ReadLakeListText(folder, "BRINDMAPLAKES2009"), highDef2009_);
}

void TAppProfileBrindmap::EnsureLists() const {
    // The data folder is known once the edition's settings are in force.
    if (!loaded_) LoadLists(EditionDataFolder());
}

QString TAppProfileBrindmap::GetHelpFileName() const {
    return EditionHelpFile("Brindmap-");
}

QString TAppProfileBrindmap::GetServiceKey() const {
    // An installation replaces it with the key that its exchange service knows.
    return ServiceKeySetting("ServiceKey", "54055d3d8dea23016cd9af2a99b9688e0a5360ca");
}

// Needs a library: the pointer is used unchecked, and OnApplicationActivate tests it before
// calling. A lake in both lists appears twice here, since twins are dropped only for the dialog.
std::vector<TBrindmapLake> TAppProfileBrindmap::FindInstalledLakes() const {
    EnsureLists();
    const QStringList charts = ExistingChartNames(*EditionServices().Library);
    std::vector<TBrindmapLake> lakes;
    for (const TBrindmapHighDef& highDef : highDef_) {
        if (charts.contains(highDef.ChartFile.toUpper())) lakes.push_back(LakeOfHighDef(highDef));
    }
    std::ranges::move(LakesWithCharts(catalogue_, charts), std::back_inserter(lakes));
    return lakes;
}

bool TAppProfileBrindmap::OpenEditionMapAt(const TLatLong& position, int) {
    if (!OpenMapHandler) return false;
    EnsureLists();
    const TMapLibrary* library = EditionServices().Library;
    // Without a library the dialog still opens, but with no lakes in it.
    const QStringList charts = library ? ExistingChartNames(*library) : QStringList();
    std::vector<const TBrindmapHighDef*> highDefs;
    for (const QString& chart : charts) {
        const auto found = std::ranges::find_if(highDef_, [&](const TBrindmapHighDef& lake) {
            return lake.ChartFile.compare(chart, Qt::CaseInsensitive) == 0;
        });
        // The pointers refer to elements of highDef_, which must not be reloaded while they are in
        // use. Since `loaded_` is set by now, EnsureLists leaves the list alone.
        if (found != highDef_.end()) highDefs.push_back(&*found);
    }

    TBrindmapLakesDialog dialog(GetMapViewHandler ? GetMapViewHandler() : nullptr);
    for (const TBrindmapHighDef* highDef : highDefs) dialog.AddHighDefLake(LakeOfHighDef(*highDef));
    for (const TBrindmapLake& lake : LakesWithCharts(catalogue_, charts)) {
        // Only the first high-definition lake with the same name, state and county is tested for
        // distance.
        const auto twin = std::ranges::find_if(highDefs, [&](const TBrindmapHighDef* highDef) {
            return SameLakeName(highDef->Name, lake.Name) && SameLakeName(highDef->State, lake.State) &&
                   SameLakeName(highDef->County, lake.County);
        });
        // The high-definition entry is already in the dialog, so its catalogue twin is left out.
        // At a distance of 9,000 the entry is skipped; at 12,000 it is taken for another lake and
        // listed.
        if (twin != highDefs.end() && LakeDistance((*twin)->Position, lake.Position) < TwinDistance) continue;
        dialog.AddLake(lake);
    }
    dialog.SetReferencePosition(position);
    if (dialog.Execute()) {
        OpenMapHandler(
            {.FileName = dialog.ChosenChartName() + ".sv2", .Position = dialog.ChosenPosition(), .MarkPosition = true});
    }
    return true;
}

void TAppProfileBrindmap::AddMainMenuItems(QMenuBar& bar) {
    AddOpenMenuItem(bar, "FindLake");
    if (QAction* overlays =
            FindSubMenuItem(bar, TranslateKey(TText{"F0090000", "&Maps"}), Translate("Menu.Overlays", "Overla&ys"))) {
        // The item was found by its translated caption. After this, a search for the old caption
        // no longer finds it.
        overlays->setText(Translate("Brindmap00020", "Street Overlay"));
    }
}

void TAppProfileBrindmap::AdjustChartDashboard(QWidget& dashboard) const {
    HideDashboardParts(dashboard, {"FeatureGpsButton", "DepthUnitsComboBox", "DepthUnitsLabel", "PortsGroupBox",
                                   "PortsTabSheet", "ServicesTabSheet"});
}

// The object names also name the settings in section "Addresses" that can replace these addresses,
// so renaming one cuts it off from an address an installation has written.
std::vector<TChartFirmProfile::TWebItem> TAppProfileBrindmap::DoMoreItems() const {
    return {
        {"BrindmapInstallGoogleEarthMenuItem", TText{"Brindmap00040", "Install Free Google Earth Plug-In"},
         TText{"Brindmap02000", "https://www.google.com/earth/"}},
        // The firm's own pages come with its translation table; without one the user is told that none is set.
        {"BrindmapUpgradeMenuItem", TText{"Brindmap00050", "Upgrade to GPS Navigation"},
         TText{"Brindmap02010", "none"}},
        {"BrindmapUseWithIPhoneMenuItem", TText{"Brindmap00070", "Use with iPhone"}, TText{"Brindmap02020", "none"}},
    };
}
