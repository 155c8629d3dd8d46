#pragma once

#include "raster/base_map.h"

// What the readers of all formats do with their files.

/// The file's path as it is spelt on disk. Throws ECvnMapError when it is missing.
QString RequireMapFile(const QString& path);
ECvnMapError UnrecognizedMapFile(const QString& path);

/// Gives the reader the record that `load` makes. A map whose calibration is absent or damaged is still worth showing,
/// and may be about to get its record from the library, so that is no error.
void TakeOwnRecord(TCvnBaseMap& reader, const std::function<std::optional<TCvnMapInfo>()>& load);

/// The record from the JPR file beside an image; nothing when there is none. `imageSize` is asked only if there is.
std::optional<TCvnMapInfo> LoadJprRecord(const QString& image, const std::function<QSize()>& imageSize);
