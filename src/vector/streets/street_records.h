#pragma once

#include "maprecord/map_info.h"
#include "vector/streets/street_map.h"

/// The record of a street-map data set, from its marker file (such as "States/56.zp4"). Nothing for a file that marks
/// no complete set. Its bounds are the coverage that the map opens with, when the control is there to ask.
std::optional<TCvnMapInfo> LoadStreetMapRecord(const QString& markerFile, const TStreetMapKind& kind);

/// The record of an open street map, which the library opens again.
TCvnMapInfo MakeStreetMapRecord(const TMapHost& map);
