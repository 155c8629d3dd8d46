#pragma once

#include <QPen>

#include <optional>

#include "marine/grib/grib_set.h"

class TMapProjection;

/// The feathers of a wind barb: pennants of fifty knots, full barbs of ten and a half barb of five.
struct TFeathers {
    int Pennants = 0;
    int Full = 0;
    int Half = 0;

    bool operator==(const TFeathers&) const = default;
};

/// Fifties, tens and fives in turn; what is left above 2.5 knots rounds up to the next five.
TFeathers FeathersOf(double knots);
/// From blue at `minimum` through cyan, green and yellow to red at `maximum`.
QRgb MagnitudeToRGB(double value, double maximum, double minimum);
/// The same as an ARGB colour with `alpha`.
QRgb MagnitudeColor(int alpha, double value, double maximum, double minimum);

/// One symbol at every point of the grid of `type` at `time`, over the projection's viewport: a wind barb for the
/// types of wind, an arrow for those of currents and waves, and a small circle where the speed or height is calm.
/// Draws nothing for a type that has no symbols, or a time outside the direction field. Without a pen, an opaque red
/// one a pixel wide. `colorByValue` gives each symbol the colour of its magnitude and keeps the pen's alpha.
void DrawBarbs(QPainter& painter, const TMapProjection& projection, const TCvnGRIB& weather, WeatherType type,
               TDateTime time, std::optional<QPen> pen, bool colorByValue);
