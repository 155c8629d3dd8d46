/*
 * Finds a map's file on disk and fetches the calibration record that belongs to it. A missing file
 * is an error, while a missing record is not.
 */
#include "raster/map_files.h"

#include "core/translate.h"
#include "maprecord/calibration_file.h"
#include "platform/paths.h"

QString RequireMapFile(const QString& path) {
    if (const auto found = FindPath(path)) return *found;
    throw ECvnMapError(path + Translate("G01710", ": File not found"));
}

ECvnMapError UnrecognizedMapFile(const QString& path) {
    return ECvnMapError(path + Translate("G06840", ": Unrecognized image file"));
}

void TakeOwnRecord(TCvnBaseMap& reader, const std::function<std::optional<TCvnMapInfo>()>& load) {
    try {
        // Without a record the reader keeps what it has. Errors that are not ECorvane, such as a
        // failed allocation, still reach the caller.
        if (const auto record = load()) reader.SetMapInfo(*record);
    } catch (const ECorvane&) {
        // The map opens without positions.
    }
}

std::optional<TCvnMapInfo> LoadJprRecord(const QString& image, const std::function<QSize()>& imageSize) {
    const auto path = FindCompanion(image, ".jpr");
    if (!path) return std::nullopt;
    TTiffTFW jpr;
    jpr.LoadFromJprFile(*path);
    TCvnMapInfo record;
    record.LoadFromJpr(image, imageSize(), jpr);
    return record;
}
