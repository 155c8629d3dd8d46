/*
 * Finds the libraries that the previous program version left on disk. Each lookup takes the folder
 * stored in the shared settings, or failing that a default below the shared program files folder,
 * and returns a path only when a file or folder of the right kind is there. An empty string passes
 * through the steps as "nothing found".
 */
#include "maplibrary/import/previous_version.h"

#include <QDir>
#include <QFileInfo>

#include "platform/paths.h"
#include "platform/settings.h"

namespace {

constexpr char DirectorySection[] = "Directory";
constexpr char PreviousKey[] = "Software\\Corvane\\Corvane3";

/// The folder of a "Directory" value, else the default below the shared program files folder.
QString FolderOf(const QString& value, const QString& commonFilesFolder, const QString& fallbackBelow) {
    // A stored folder is final: when it no longer holds the library, the default is not tried.
    const QString stored = CommonSettings(DirectorySection).ReadString(value);
    if (!stored.isEmpty()) return stored;
    if (commonFilesFolder.isEmpty()) return {};
    return QDir(commonFilesFolder).filePath(fallbackBelow);
}

QString ExistingFile(const QString& folder, const QString& name) {
    if (folder.isEmpty()) return {};
    // The path comes back as FindPath gives it; a folder of that name does not count.
    const auto found = FindPath(QDir(folder).filePath(name));
    return found && QFileInfo(*found).isFile() ? *found : QString();
}

QString ExistingFolder(const QString& folder) {
    if (folder.isEmpty()) return {};
    const auto found = FindPath(folder);
    return found && QFileInfo(*found).isDir() ? *found : QString();
}

}  // namespace

QString GetPreviousMapIndexFile(const QString& commonFilesFolder) {
    return ExistingFile(FolderOf("Maps", commonFilesFolder, "Corvane/MapLibrary"), "MapIndex.Cvn");
}

QString GetPreviousWaypointFile(const QString& commonFilesFolder) {
    return ExistingFile(FolderOf("Waypoint", commonFilesFolder, "Corvane/MapLibrary"), "CURRENT.WPT");
}

QString GetPreviousTrackFolder(const QString& commonFilesFolder) {
    return ExistingFolder(FolderOf("Track", commonFilesFolder, "Corvane/MapLibrary/Tracks"));
}

QString GetPreviousRouteFolder(const QString& commonFilesFolder) {
    return ExistingFolder(FolderOf("Route", commonFilesFolder, "Corvane/MapLibrary/Routes"));
}

TPreviousVersionData FindPreviousVersionData(const QString& commonFilesFolder) {
    // The elevation count comes straight from the previous version's settings; unlike the four
    // paths it is not checked against the disk.
    return {.MapIndexFile = GetPreviousMapIndexFile(commonFilesFolder),
            .WaypointFile = GetPreviousWaypointFile(commonFilesFolder),
            .TrackFolder = GetPreviousTrackFolder(commonFilesFolder),
            .RouteFolder = GetPreviousRouteFolder(commonFilesFolder),
            .ElevationCount = Settings(PreviousKey).Sub("Elevation").ReadInt("Count")};
}

bool HasPreviousVersionData(const QString& commonFilesFolder) {
    return FindPreviousVersionData(commonFilesFolder).Any();
}
