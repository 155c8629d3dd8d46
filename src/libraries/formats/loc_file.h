#pragma once

#include "libraries/formats/data_formats.h"
#include "platform/settings.h"

inline const TSetting<bool> GeocachesToCurrentFolder{"Geocaching", "CurrentWPFolder", false};
/// Below `\Waypoints`.
inline const TSetting<QString> GeocacheFolder{"Geocaching", "WPFolder", "Geocaching"};

/// Geocache downloads. A cache that the geocaching folder already has is moved, not added again.
TDataFormat LocFormat();
