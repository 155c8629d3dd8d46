#pragma once

#include <QImage>

#include <string>

class TMapProjection;

/// The lightest that each channel can be by night: in the windows' palette, in a colour drawn through the night
/// transform, or in one that the map keeps legible by night.
QRgb NightCeiling(const TMapProjection& map);

/// Says how many pixels of the picture are lighter, in some channel, than anything the night look draws, and where
/// the first is; nothing when there are none.
std::string BrightPixels(const QImage& picture, QRgb ceiling);
