/*
 * Tests whether a folder holds a street data set, and finds such a folder at the user's choice or
 * on the mounted volumes. Both finders lean on the one test, which looks names up through
 * FindPath, so a name written in another case still counts.
 */
#include "vector/streets/street_data.h"

#include <QFileInfo>

#include "platform/paths.h"
#include "platform/volumes.h"

namespace {

bool IsFolder(const QString& path) {
    const auto found = FindPath(path);
    return found && QFileInfo(*found).isDir();
}

}  // namespace

bool HoldsStreetData(const QString& folder, const TStreetFolderSkips& skips, const QString& markerFile) {
    if (folder.isEmpty() || !IsFolder(folder)) return false;
    const QString base = WithTrailingSlash(folder);
    for (std::size_t i = 0; i < StreetFolderNames.size(); ++i) {
        // The flag and the name share one index, so both arrays must keep the order of
        // TStreetFolder.
        if (!skips[i] && !IsFolder(base + StreetFolderNames[i])) return false;
    }
    if (markerFile.isEmpty()) return true;
    const auto marker = FindPath(base + markerFile);
    return marker && QFileInfo(*marker).isFile();
}

std::optional<QString> StreetDataFolderAt(const QString& chosen, const QString& subFolder,
                                          const TStreetFolderSkips& skips) {
    if (HoldsStreetData(chosen, skips)) return chosen;
    const auto below = FindPath(WithTrailingSlash(chosen) + subFolder);
    if (below && HoldsStreetData(*below, skips)) return below;
    return std::nullopt;
}

std::optional<QString> SearchStreetData(const QString& subFolder, const TStreetFolderSkips& skips,
                                        const QString& markerFile) {
    for (const TVolume& volume : MountedVolumes()) {
        // The root is joined as it stands, so it has to bring its own trailing slash.
        const auto candidate = FindPath(volume.Root + subFolder);
        if (candidate && HoldsStreetData(*candidate, skips, markerFile)) return candidate;
    }
    return std::nullopt;
}
