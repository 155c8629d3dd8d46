#pragma once

#include "platform/settings.h"

/// The least number of digits in the names that new waypoints are given.
inline const TSetting<int> WaypointNumberLength{"Waypoint", "NumberLength", 5};
