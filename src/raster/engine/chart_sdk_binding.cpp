#include "raster/engine/chart_sdk_binding.h"

#include <QDir>

#include <optional>
#include <ranges>

#include "core/profile/program_folders.h"
#include "core/translate.h"
#include "platform/component_library.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/settings.h"
#include "raster/bound_once.h"
#include "raster/engine/map_tech.h"

namespace {

constexpr int FirstSupportedMinor = 1;
constexpr int LastSupportedMinor = 2;
constexpr int SupportedMajor = 5;

const QString ChartLibraryName = "MTsdk";
const TSetting<QString> ChartLibraryFolder{"Maptech", "Directory", ""};

/// The folders that the chart library is installed in: the one that the settings name, before the program's own.
QStringList ChartLibraryFolders() {
    QStringList folders;
    const QString chosen = ChartLibraryFolder.Get();
    if (!chosen.isEmpty() && QDir(chosen).exists()) folders << WithTrailingSlash(chosen);
    folders << GetLibFolder() + "Maptech5/";
    return folders;
}

/// The chart library. One that is there but does not load is named by its file, with the system's reason.
TComponentLibrary LoadChartLibrary() {
    for (const QString& folder : ChartLibraryFolders() | std::views::reverse) {
        if (QDir(folder).exists()) AddComponentFolder(folder);
    }
    try {
        return TComponentLibrary(ChartLibraryName);
    } catch (const EComponentNotLoaded& refused) {
        constexpr int LongestReason = 1024;
        throw EMapTech(FileNameOf(refused.Path) + ": " + refused.Reason.left(LongestReason));
    } catch (const EMissingComponent&) {
        throw EMissingComponent(Translate("Engine.LibraryNotFound", "Library not found") + ": \"" + ChartLibraryName +
                                '"');
    }
}

TChartSdk BindChartSdk() {
    TComponentLibrary library = LoadChartLibrary();
    decltype(&MT_SDKVersion) version = nullptr;
    library.Bind(version, "MT_SDKVersion");
    const int found = version();
    const int major = found >> 16;
    const int minor = found & 0xFFFF;
    if (major != SupportedMajor || minor < FirstSupportedMinor || minor > LastSupportedMinor) {
        throw EMapTech("Incorrect Maptech library version");
    }
    TChartSdk sdk;
    decltype(&MT_SDKInit) init = nullptr;
    library.Bind(init, "MT_SDKInit");
    library.Bind(sdk.GetHeaderAndOpen, "MT_GetHeaderAndOpen");
    library.Bind(sdk.Close, "MT_Close");
    library.Bind(sdk.GetPalette, "MT_GetPaletteFromChart");
    library.Bind(sdk.GetTile, "MT_GetHDIBFromChart");
    library.Bind(sdk.FreeTile, "MT_FreeTile");
    library.Bind(sdk.SetReferenceMode, "MT_SetReferenceMode");
    library.Bind(sdk.XYToLatLon, "MT_GEO_XYToLatLon");
    library.Bind(sdk.LatLonToXY, "MT_GEO_LatLonToXY");
    if (!init(0)) throw EMapTech("Initialization failed");
    library.Bind(sdk.Exit, "MT_SDKExit");
    return sdk;
}

}  // namespace

/// Held around every call that opens a chart or reads from one.
std::recursive_mutex& SdkLock() {
    static std::recursive_mutex lock;
    return lock;
}

/// Binds the library on first use. A failure is thrown again on the next use, which tries anew.
const TChartSdk& ChartSdk() {
    static std::optional<TChartSdk> sdk;
    return BoundOnce(sdk, SdkLock(), BindChartSdk);
}
