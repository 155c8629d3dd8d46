/*
 * Sets up the edition for CX4 sheets: the constructor hides menus and swaps captions, and
 * AddMapPatches adds to a map's sheets the patch files that fit it. A patch fits when its
 * calibration matches that of the map and its publisher and map numbers equal those of the map or
 * of a sheet already listed. Files that cannot be read are passed over rather than reported.
 */
#include "editions/uk_profile.h"

#include <QDir>

#include "core/profile/program_folders.h"
#include "editions/edition_services.h"
#include "maplibrary/map_library.h"
#include "maplibrary/map_search.h"
#include "platform/paths.h"
#include "platform/user_folders.h"
#include "raster/cx4/cx4_container.h"

namespace {

constexpr const char* UkKey = R"(SOFTWARE\Corvane\CorvaneUK45)";

struct TProduct {
    int PublisherId = 0;
    int MapId = 0;
    bool operator==(const TProduct&) const = default;
};

TProduct ProductOf(const TCx4Map& map) {
    return {map.PublisherId, map.MapId};
}

std::optional<TProduct> ProductOfFile(const QString& path) {
    try {
        return ProductOf(TCx4Map(path));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace

TAppProfileUK::TAppProfileUK() {
    ShowIPhoneMenu = false;
    LibraryAutoRefresh = ShowPathAway = ShowQuenlink = ShowMapImport = ShowExperimental = ShowGoogleEarth = false;
    ShowInstallMaps = ShowImportOldLibraries = ShowDownloadInternetMaps = ShowNewMap = ShowMapExport = false;
    ShowElevationData = ShowEncSupport = ShowPoiCombo = ShowPlacesOnMap = false;
    ShowSeamlessDisplay = true;
    ShowExportSelection = ShowSaveSelection = AllowModifyMap = false;
    BonusDiskOption = true;
    SeamlessDefault = true;
    DefaultLastMap = R"(\MiniScale\Great Britian MiniScale)";
    featureBits_ = static_cast<std::uint16_t>(Feature::Cx4Import);
    ChartList.clear();
    // Each entry pairs the key of a general caption with the text that replaces it, so the key
    // must stay equal to the one used where the caption is shown.
    keyOverrides_ = {
        {TText{"F0100080", "&Corvane CX4..."}.Key, TText{"F0100081", "&Corvane UK Digital Maps"}},
        {TText{"F0100125", "&GMF Vector Maps"}.Key, TText{"F0100131", "Corvane UK Digital Streets"}},
        {TText{"Bonus00150", "Please select the bonus data that you wish to copy to your computer.\r\n"}.Key,
         TText{"Bonus00152", "Please select the data that you wish to copy to your computer.\r\n"}},
    };
    MapIndexFileName = "UKIndex.Cvn";
    RegistryRoot = R"(Software\Corvane\CorvaneUK45)";
}

QString TAppProfileUK::GetHelpFileName() const {
    // Both %1 marks take the language code: EN gives EN/Corvane4-UK-EN.CHM.
    return GetHelpFolder() + QString("%1/Corvane4-UK-%1.CHM").arg(GetLanguageCode());
}

bool TAppProfileUK::AskDataPackSource() {
    const TMapLibrary* library = EditionServices().Library;
    return !library || !library->FindFirstMapByExtension(".CX4");
}

void TAppProfileUK::AddMapPatches(const QString& mapFile, QStringList& sheetFiles) const {
    AddUkPatches(UkPatchFolder(), mapFile, sheetFiles);
}

QString UkPatchFolder() {
    for (const SettingsScope scope : {SettingsScope::Machine, SettingsScope::User}) {
        // A setting that names a missing folder is skipped, so the user's can still win. The
        // fallback is returned without a test; AddUkPatches checks that it exists.
        const QString folder = Settings(UkKey, scope).ReadString("Cx4PatchDir");
        if (!folder.isEmpty() && QDir(folder).exists()) return WithTrailingSlash(folder);
    }
    return GetCommonAppDataFolder() + "Corvane/Corvane UK/Patch/";
}

void AddUkPatches(const QString& patchFolder, const QString& mapFile, QStringList& sheetFiles) {
    if (!QDir(patchFolder).exists()) return;
    std::optional<TCx4Map> map;
    try {
        map.emplace(mapFile);
    } catch (const std::exception&) {
        return;
    }
    // Without a record of its own the map has nothing to compare a patch's calibration with.
    if (!map->Record) return;
    std::vector<TProduct> products{ProductOf(*map)};
    for (const QString& sheet : sheetFiles) {
        if (auto product = ProductOfFile(sheet)) products.push_back(*product);
    }
    for (const QString& path : FindFiles(patchFolder, "*.CX4")) {
        try {
            const TCx4Map patch(path);
            if (!patch.Record || !IsSameCx4Calibration(*map->Record, *patch.Record)) continue;
            // Both numbers must agree: with products (1, 7) and (1, 9), a patch of (1, 9) is taken
            // and one of (2, 7) is not.
            if (!std::ranges::count(products, ProductOf(patch))) continue;
            sheetFiles << path;
        } catch (const std::exception&) {
            // A patch that cannot be read is passed over.
        }
    }
}
