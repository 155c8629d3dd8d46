#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <vector>

#include "platform/settings.h"
#include "platform/volumes.h"

// Chart-card charts can be read from a copy of the card on the disk. A card here is a removable volume, and a chart
// path "on a card" is one that lies on such a volume other than the one of the chart folder.

/// The chart folder, with its trailing '/'.
inline const TSetting<QString> ChartCardDirectory{"Selvarin", "Directory", {}};
/// Charts of a card are read from its copy on the disk.
inline const TSetting<bool> UseHardDiskCache{"Selvarin", "Use Hard Disk", false};

/// Bytes in use on the volume of a path, and bytes that the user may still write there; nothing when unknown.
std::optional<qint64> UsedBytesOfVolume(const QString& path);
std::optional<qint64> AvailableBytesOfVolume(const QString& path);

/// The volumes that may hold cards and the room on them: the machine's own, unless a test puts in a card of its own.
struct TCardCacheDrives {
    std::function<std::vector<TVolume>()> Volumes = MountedVolumes;
    std::function<std::optional<qint64>(const QString& path)> Used = UsedBytesOfVolume;
    std::function<std::optional<qint64>(const QString& path)> Available = AvailableBytesOfVolume;
};
/// Gives the drives that were looked at before.
TCardCacheDrives SetChartCardDrives(TCardCacheDrives drives);
/// The volumes that may hold a card now.
std::vector<TVolume> ChartCardVolumes();

/// The setting, or the documents folder; ends in '/'.
QString ReadChartCardDirectory();
bool ReadUseHardDiskCache();

/// Where the copy of the card of that identifier lies, ending in '/'; empty for no card.
QString GetChartCardCacheFolder(const QString& cardId);

/// The root of the card volume that holds the path, when it is not the chart folder's; else empty.
QString CardRootOf(const QString& path);

/// Where the copy of a chart on a card lies; empty when the path is on no card or there is no card.
QString ChartCardPathToCachePath(const QString& path, const QString& cardId);

/// Copies a card's whole volume into a folder, showing progress; gives whether it got there. Throws nothing.
using TCardCopier = std::function<bool(const QString& cardRoot, const QString& cacheFolder)>;

/// The path to read a chart from: its copy when there is one, or one made with `copy` when that is given and the disk
/// has room; otherwise the path itself.
QString ResolveChartCardPath(const QString& path, const QString& cardId, const TCardCopier& copy = {});
