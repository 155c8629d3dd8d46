#pragma once

#include "platform/extension_registry.h"
#include "raster/base_map.h"

/// What the raster formats contribute. Filled at start-up.
struct TRasterReaders {
    /// Makers of closed readers, by extension or by the prefix of a pseudo path ("SWISSMAP:").
    TExtensionRegistry<std::function<std::unique_ptr<TCvnBaseMap>()>> Files;
    /// For maps that are opened from their record and not from a file. Each gives an open reader, or null for a
    /// record that is not of its kind.
    std::vector<std::function<std::unique_ptr<TCvnBaseMap>(const TCvnMapInfo&)>> Records;
};

TRasterReaders& RasterReaders();

/// Opens a file or pseudo path with the first reader of its kind that accepts it, or throws the last one's error.
/// A CX3 export opens as the image that it holds, with the record of its trailer.
std::unique_ptr<TCvnBaseMap> OpenRasterMap(const QString& path, qint64 cacheSize = DefaultCacheSize);
/// Opens the map of a record and hands the record to the reader. A `path` that is not empty replaces the record's own
/// file.
std::unique_ptr<TCvnBaseMap> OpenRasterMap(const TCvnMapInfo& record, const QString& path = {},
                                           qint64 cacheSize = DefaultCacheSize);
