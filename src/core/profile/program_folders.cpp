/*
 * Works out where the shared data and the user's own files lie, and keeps the paths in one record
 * guarded by a mutex. The folder getters go through `Folder`, which fills the record when it is
 * empty; `InitProgramFolders` works it out anew and `ForgetProgramFolders` drops it, so that the
 * next getter reads the overrides again. Folders of the installation are only chosen, while
 * default folders of the user are also created and seeded with files. The install folder stands
 * apart and is read from the machine's settings at each call.
 */
#include "core/profile/program_folders.h"

#include <QDebug>
#include <QFileInfo>

#include <mutex>

#include "core/profile/version.h"
#include "core/tools/file_tools.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/settings.h"
#include "platform/user_folders.h"

namespace {

struct TProgramFolders {
    QString CommonData, Help, Lib, Util;
    QString Icons, MapLibrary, Tracks, Routes, Waypoints, Elevations, Sounds, KmlMedia;
};

const TSetting<QString> LastRunVersion{"Install", "Version", {}};

// Not recursive, and held while `WorkOutFolders` runs: nothing called from there may use a getter
// that goes through `Folder`, or the thread would block on itself.
std::mutex foldersMutex;
std::optional<TProgramFolders> knownFolders;

bool IsFolder(const QString& path) {
    return QFileInfo(path).isDir();
}

QString OverrideOf(const char* ident) {
    return AppSettings("Directory").ReadString(ident);
}

/// An override counts only when it exists.
QString InstalledFolder(const char* ident, const QString& standard) {
    const QString chosen = OverrideOf(ident);
    // An unset override is an empty path, which is no folder, so it falls through to `standard`.
    // That one is returned unchecked and may not exist.
    return IsFolder(chosen) ? WithTrailingSlash(chosen) : standard;
}

/// A new default folder starts with what the `seeds` hold; `refill` adds what is missing to an existing one too.
QString UserFolder(const char* ident, const QString& standard, const QStringList& seeds, bool refill) {
    // Unlike an installed folder, a chosen user folder is taken even when it does not exist, and
    // it is neither created nor seeded.
    if (const QString chosen = OverrideOf(ident); !chosen.isEmpty()) return WithTrailingSlash(chosen);
    if (IsFolder(standard) && !refill) return standard;
    try {
        ForceFolders(standard);
        for (const QString& seed : seeds) {
            // Files already there are kept, so a refill leaves the user's changed icons alone, and
            // of two seeds holding the same file the earlier one wins.
            if (IsFolder(seed)) CopyFolderTree(seed, standard, ExistingFiles::Keep);
        }
    } catch (const EFileError& error) {
        // The program still starts; the user is told when something cannot be saved there.
        qWarning().noquote() << error.Message();
    }
    return standard;
}

QString UserDataFolder(const char* ident, const QString& name) {
    const QString below = "Corvane/" + name + '/';
    // Without refill, a file that the user deleted from an existing folder does not come back.
    return UserFolder(ident, GetAppDataFolder() + below, {GetCommonAppDataFolder() + below}, false);
}

QString IconsDataFolder(bool refill) {
    const QString below = "Corvane/Icons/";
    return UserFolder("Icons", GetMyDocumentsFolder() + below,
                      {GetAppDataFolder() + below, GetCommonAppDataFolder() + below}, refill);
}

TProgramFolders WorkOutFolders() {
    // Compared before the new version is stored, and kept in a local, because the icons are
    // refilled further down. Any difference counts, an older version too.
    const bool isNewVersion = LastRunVersion.Get() != GetProgramVersion();
    if (isNewVersion) LastRunVersion.Set(GetProgramVersion());

    const QString common = InstalledFolder("Common", GetCommonAppDataFolder() + "Corvane/");
    const QString lib = InstalledFolder("Lib45", common + "lib45/");
    return {
        .CommonData = common,
        .Help = InstalledFolder("Help", common + "Help/"),
        .Lib = IsFolder(lib) ? lib : InstalledFolder("Lib", common + "lib/"),
        .Util = InstalledFolder("Utilities", common + "Util/"),
        .Icons = IconsDataFolder(isNewVersion),
        .MapLibrary = UserDataFolder("Maps", "MapLibrary"),
        .Tracks = UserDataFolder("Track", "Tracks"),
        .Routes = UserDataFolder("Route", "Routes"),
        .Waypoints = UserDataFolder("Waypoint", "Waypoints"),
        .Elevations = UserDataFolder("ElevationData", "Elevations"),
        .Sounds = UserDataFolder("Sounds", "Sounds"),
        .KmlMedia = UserDataFolder("KmlMedia", "KmlMedia"),
    };
}

QString Folder(QString TProgramFolders::*which) {
    const std::scoped_lock lock(foldersMutex);
    if (!knownFolders) knownFolders = WorkOutFolders();
    // Returns a copy made under the lock, so a later reset from another thread cannot pull the
    // string away from the caller.
    return (*knownFolders).*which;
}

}  // namespace

void InitProgramFolders() {
    const std::scoped_lock lock(foldersMutex);
    knownFolders = WorkOutFolders();
}

void ForgetProgramFolders() {
    const std::scoped_lock lock(foldersMutex);
    knownFolders.reset();
}

void SetLibraryFolder(LibraryFolder which, const QString& folder) {
    // Indexed by the value of `LibraryFolder`, so the order here must stay that of its
    // enumerators.
    static constexpr QString TProgramFolders::*Members[] = {&TProgramFolders::Waypoints, &TProgramFolders::Routes,
                                                            &TProgramFolders::Tracks};
    const std::scoped_lock lock(foldersMutex);
    // The record must be filled first, since only one member is replaced. The new path lives in
    // this record alone and is lost at the next `InitProgramFolders` or `ForgetProgramFolders`,
    // unless the settings name it too.
    if (!knownFolders) knownFolders = WorkOutFolders();
    (*knownFolders).*Members[static_cast<int>(which)] = WithTrailingSlash(folder);
}

QString GetInstallFolder() {
    const QString registered =
        Settings(R"(SOFTWARE\Corvane\Corvane4)", SettingsScope::Machine).ReadString("InstallDir");
    return registered.isEmpty() ? GetExecutableFolder() : WithTrailingSlash(registered);
}

// The first call of this or a getter below may create and fill folders on disk, since all paths
// are worked out together.
QString GetCommonDataFolder() {
    return Folder(&TProgramFolders::CommonData);
}

QString GetHelpFolder() {
    return Folder(&TProgramFolders::Help);
}

QString GetLibFolder() {
    return Folder(&TProgramFolders::Lib);
}

QString GetUtilFolder() {
    return Folder(&TProgramFolders::Util);
}

// Ends with a slash, whether chosen or default; `FindIconFile` relies on that when it cuts the
// folder's length off a path.
QString GetIconsFolder() {
    return Folder(&TProgramFolders::Icons);
}

QString GetMapLibraryFolder() {
    return Folder(&TProgramFolders::MapLibrary);
}

QString GetTracksFolder() {
    return Folder(&TProgramFolders::Tracks);
}

QString GetRoutesFolder() {
    return Folder(&TProgramFolders::Routes);
}

QString GetWaypointsFolder() {
    return Folder(&TProgramFolders::Waypoints);
}

QString GetElevationsFolder() {
    return Folder(&TProgramFolders::Elevations);
}

QString GetSoundsFolder() {
    return Folder(&TProgramFolders::Sounds);
}

QString GetKmlMediaFolder() {
    return Folder(&TProgramFolders::KmlMedia);
}
