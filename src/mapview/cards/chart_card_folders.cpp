#include "mapview/cards/chart_card_folders.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

#include "core/crypto/md5.h"
#include "platform/paths.h"
#include "platform/user_folders.h"
#include "platform/volumes.h"

namespace {

QString WithSlash(QString folder) {
    if (!folder.endsWith('/')) folder += '/';
    return folder;
}

/// The volume's root, ending in '/'.
QString VolumeOf(const QString& path) {
    return WithSlash(QStorageInfo(QFileInfo(path).absolutePath()).rootPath());
}

}  // namespace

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
    const QString volume = VolumeOf(path);
    if (volume == VolumeOf(ReadChartCardDirectory())) return {};
    for (const TVolume& mounted : MountedVolumes()) {
        if (mounted.Removable && WithSlash(mounted.Root) == volume) return volume;
    }
    return {};
}

QString ChartCardPathToCachePath(const QString& path, const QString& cardId) {
    const QString root = CardRootOf(path);
    if (root.isEmpty() || cardId.isEmpty()) return {};
    return GetChartCardCacheFolder(cardId) + QDir::cleanPath(path).mid(root.size());
}

QString ResolveChartCardPath(const QString& path, const QString& cardId, const TCardCopier& copy) {
    if (!ReadUseHardDiskCache()) return path;
    const QString cached = ChartCardPathToCachePath(path, cardId);
    if (cached.isEmpty()) return path;
    if (QFileInfo(cached).isFile()) return cached;
    if (!copy) return path;
    // Equal room counts as too little.
    const QStorageInfo card(CardRootOf(path));
    const QStorageInfo disk(ReadChartCardDirectory());
    if (card.isValid() && disk.isValid() && card.bytesTotal() - card.bytesFree() >= disk.bytesAvailable()) return path;
    const QString folder = GetChartCardCacheFolder(cardId);
    if (!QDir().mkpath(folder) || !copy(CardRootOf(path), folder)) return path;
    return QFileInfo(cached).isFile() ? cached : path;
}
