/*
 * Holds the one shared set of loaders and tries those of a file's extension in turn.
 */
#include "maprecord/record_loaders.h"

TRecordLoaders& RecordLoaders() {
    static TRecordLoaders loaders;
    return loaders;
}

std::optional<TCvnMapInfo> LoadMapRecord(const QString& path) {
    for (const TRecordLoader* load : RecordLoaders().Files.FindAll(path)) {
        if (auto record = (*load)(path)) return record;
    }
    return std::nullopt;
}
