#pragma once

#include <optional>

#include "maprecord/map_info.h"

/// A calibrated square map of 1000 pixels and `degrees` a side. Its file does not exist.
TCvnMapInfo SquareMap(const QString& name, const TLatLong& northWest, double degrees);
/// The same with an empty file below HOME.
TCvnMapInfo InstalledMap(const QString& name, const TLatLong& northWest, double degrees);
/// A square map on the registry's NAD27 whose flattening differs from the registry's by a little: the datum check
/// suspects it. Empty when the registry lacks NAD27.
std::optional<TCvnMapInfo> MapWithSuspectDatum(const QString& name);
