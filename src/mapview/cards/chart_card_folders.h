#pragma once

#include <QString>

#include <functional>

#include "platform/settings.h"

// Chart-card charts can be read from a copy of the card on the disk. A card here is a removable volume, and a chart
// path "on a card" is one that lies on such a volume other than the one of the chart folder.

/// The chart folder, with its trailing '/'.
inline const TSetting<QString> ChartCardDirectory{"Selvarin", "Directory", {}};
/// Charts of a card are read from its copy on the disk.
inline const TSetting<bool> UseHardDiskCache{"Selvarin", "Use Hard Disk", false};

/// The setting, or the documents folder; ends in '/'.
QString ReadChartCardDirectory();
bool ReadUseHardDiskCache();

/// Where the copy of the card of that identifier lies, ending in '/'; empty for no card.
QString GetChartCardCacheFolder(const QString& cardId);

/// The root of the removable volume that holds the path, when it is not the chart folder's; else empty.
QString CardRootOf(const QString& path);

/// Where the copy of a chart on a card lies; empty when the path is on no card or there is no card.
QString ChartCardPathToCachePath(const QString& path, const QString& cardId);

/// Copies a card's whole volume into a folder, showing progress; gives whether it got there. Throws nothing.
using TCardCopier = std::function<bool(const QString& cardRoot, const QString& cacheFolder)>;

/// The path to read a chart from: its copy when there is one, or one made with `copy` when that is given and the disk
/// has room; otherwise the path itself.
QString ResolveChartCardPath(const QString& path, const QString& cardId, const TCardCopier& copy = {});
