#pragma once

#include "maprecord/map_info.h"

/// A calibrated square map of 1000 pixels and `degrees` a side. Its file does not exist.
TCvnMapInfo SquareMap(const QString& name, const TLatLong& northWest, double degrees);
/// The same with an empty file below HOME.
TCvnMapInfo InstalledMap(const QString& name, const TLatLong& northWest, double degrees);
