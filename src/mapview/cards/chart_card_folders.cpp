/*
 * Decides whether a chart on a removable volume is read from there or from a copy on the disk.
 * ResolveChartCardPath finds the card's root, maps the path into a folder named by the MD5 of the
 * card's identifier, and may have the copy made first. Volumes and room are asked through one
 * shared set of functions, which SetChartCardDrives replaces. Where no copy can be used, the path
 * comes back unchanged.
 */
#include "mapview/cards/chart_card_folders.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

#include <utility>

#include "core/crypto/md5.h"
#include "platform/paths.h"
#include "platform/user_folders.h"

namespace {

QString WithSlash(QString folder) {
    if (!folder.endsWith('/')) folder += '/';
    return folder;
}

TCardCacheDrives& Drives() {
    static TCardCacheDrives drives;
    return drives;
}

/// The listed volume that holds the path: the one of the longest root that it lies below.
std::optional<TVolume> VolumeOf(const QString& path, const std::vector<TVolume>& volumes) {
    const QString cleaned = WithSlash(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    std::optional<TVolume> found;
    for (const TVolume& volume : volumes) {
        const QString root = WithSlash(volume.Root);
        // Both sides end in a slash, so /media/card2 does not count as lying below /media/card.
        // The root / matches too, but the longer root wins.
        if (cleaned.startsWith(root) && (!found || root.size() > WithSlash(found->Root).size())) found = volume;
    }
    return found;
}

}  // namespace

std::optional<qint64> UsedBytesOfVolume(const QString& path) {
    const QStorageInfo volume(path);
    if (!volume.isValid() || !volume.isReady()) return std::nullopt;
    return volume.bytesTotal() - volume.bytesFree();
}

std::optional<qint64> AvailableBytesOfVolume(const QString& path) {
    const QStorageInfo volume(path);
    if (!volume.isValid() || !volume.isReady()) return std::nullopt;
    return volume.bytesAvailable();
}

TCardCacheDrives SetChartCardDrives(TCardCacheDrives drives) {
    return std::exchange(Drives(), std::move(drives));
}

std::vector<TVolume> ChartCardVolumes() {
    return Drives().Volumes();
}

QString ReadChartCardDirectory() {
    const QString stored = ChartCardDirectory.Get();
    return WithSlash(stored.isEmpty() ? GetMyDocumentsFolder() : stored);
}

bool ReadUseHardDiskCache() {
    return UseHardDiskCache.Get();
}

QString GetChartCardCacheFolder(const QString& cardId) {
    if (cardId.isEmpty()) return {};
    return ReadChartCardDirectory() + "Corvane/Maps/Selvarin/" + Md5HexOfString(cardId) + '/';
}

QString CardRootOf(const QString& path) {
    if (path.isEmpty() || !QDir::isAbsolutePath(path)) return {};
    const std::vector<TVolume> volumes = Drives().Volumes();
    const std::optional<TVolume> card = VolumeOf(path, volumes);
    if (!card || !card->Removable) return {};
    const std::optional<TVolume> charts = VolumeOf(ReadChartCardDirectory(), volumes);
    // The volume of the chart folder is no card even when it is removable, since a copy would land
    // on the volume it came from.
    if (charts && WithSlash(charts->Root) == WithSlash(card->Root)) return {};
    return WithSlash(card->Root);
}

QString ChartCardPathToCachePath(const QString& path, const QString& cardId) {
    const QString root = CardRootOf(path);
    if (root.isEmpty() || cardId.isEmpty()) return {};
    // With the root /media/card/ the first 12 characters go, and /media/card/a/b.kap becomes
    // a/b.kap below the cache folder.
    return GetChartCardCacheFolder(cardId) + QDir::cleanPath(path).mid(root.size());
}

QString ResolveChartCardPath(const QString& path, const QString& cardId, const TCardCopier& copy) {
    if (!ReadUseHardDiskCache()) return path;
    const QString cached = ChartCardPathToCachePath(path, cardId);
    if (cached.isEmpty()) return path;
    if (QFileInfo(cached).isFile()) return cached;
    if (!copy) return path;
    // Equal room counts as too little.
    const std::optional<qint64> used = Drives().Used(CardRootOf(path));
    const std::optional<qint64> room = Drives().Available(ReadChartCardDirectory());
    // When either figure is unknown the copy is tried all the same.
    if (used && room && *used >= *room) return path;
    const QString folder = GetChartCardCacheFolder(cardId);
    if (!QDir().mkpath(folder) || !copy(CardRootOf(path), folder)) return path;
    // A copy that succeeded may still lack this chart, so the file itself is looked for.
    return QFileInfo(cached).isFile() ? cached : path;
}
