#pragma once

#include "maprecord/map_info.h"
#include "platform/extension_registry.h"

/// Makes the record of a map file. Gives nothing for a file that is not of its kind or does not say where it lies,
/// and throws for a damaged one.
using TRecordLoader = std::function<std::optional<TCvnMapInfo>(const QString& path)>;

/// What the map formats contribute to records. Filled at start-up.
struct TRecordLoaders {
    TExtensionRegistry<TRecordLoader> Files;
    /// The record of a file that the chart engine reads, a numbered sheet among them, whatever else its extension
    /// may be; unset without the engine.
    TRecordLoader EngineChart;
    /// Fills the record, `Engine` included, from an engine's stored form.
    std::function<void(TCvnMapInfo&, const QByteArray& stored)> RestoreEngine;
    /// Fills the record from the Krenlow map of its name.
    std::function<void(TCvnMapInfo&)> LoadKrenlowMap;
    /// Fills the record again from the header of its KAP file.
    std::function<void(TCvnMapInfo&)> ReloadChart;
    /// The scale denominator of an ENC collection record, which its stored form does not hold; 0 when unknown.
    std::function<int(const TCvnMapInfo&)> EncCollectionScale;
};

TRecordLoaders& RecordLoaders();

/// The record from the first loader of the file's extension that gives one.
std::optional<TCvnMapInfo> LoadMapRecord(const QString& path);
