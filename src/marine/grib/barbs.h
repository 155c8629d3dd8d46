#pragma once

#include <QPen>

#include "marine/grib/grib_set.h"

class TMapProjection;

struct TFeathers {
    int Pennants = 0;
    int Full = 0;
    int Half = 0;

    bool operator==(const TFeathers&) const = default;
};

/// To the nearest five knots.
TFeathers FeathersOf(double knots);
/// From blue at `minimum` through green and yellow to red at `maximum`.
QRgb MagnitudeToRGB(double value, double maximum, double minimum);

/// Wind barbs, or arrows for currents and waves. Where the grid is too fine for them to be read, only every so many
/// points get one.
void DrawBarbs(QPainter& painter, const TMapProjection& projection, const TCvnGRIB& weather, WeatherType type,
               TDateTime time, QPen pen, bool colorByValue);
