#pragma once

#include "elevation/view3d/terrain_scene.h"

/// Where a plain drape centres when the scene asks for no position.
inline constexpr TLatLong PlainDrapeCentre{45, 6};
/// Degrees of latitude and of longitude per pixel of a plain drape.
inline constexpr double PlainDrapePixelDegrees = 0.0001;

/// A drape source: a plain green picture in a frame of longitude and latitude around the asked centre.
bool PlainDrape(TDrapeTexture& texture, TLatLong centre);
