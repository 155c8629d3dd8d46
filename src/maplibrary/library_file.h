#pragma once

#include "core/library/folder_tree.h"
#include "maprecord/map_info.h"
#include "platform/settings.h"

using TMapTree = TItemTree<TCvnMapInfo>;

/// Entries of the tile service are made anew in each run, so stored ones are passed over.
inline const TSetting<QString> OnlineTileHost{"Online", "TileHost", {}};

bool IsMarrowbyMapId(const QString& text);
/// Whether an extension, given with its dot, is that of a chart-card chart: ".SV2" or ".SV3", in any case.
bool IsSelvarinChartFile(const QString& extension);

/// Adds the folders and maps of a library file to the tree. `baseFolder` is where the file lies. Throws EBadData for
/// damage that ends the reading, and gives the number of entries that made no sense and were passed over; what was read
/// stays in either case.
int ReadMapLibrary(const QByteArray& bytes, TMapTree& tree, const QString& baseFolder);
QByteArray WriteMapLibrary(const TMapTree& tree);
