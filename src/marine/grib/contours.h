#pragma once

#include <QLineF>

#include "marine/grib/grib_grid.h"

class QPainter;
class TMapProjection;

/// From the whole part of `least` + `interval` up to below `greatest`. None for an interval that is not positive or
/// that is far too small.
std::vector<double> ContourLevels(double least, double greatest, double interval);

/// The isolines in loose pieces, x being the grid's longitude and y the latitude. Each cell is cut into four triangles
/// about its centre; one with a missing corner is left out.
std::vector<QLineF> TraceContours(const TGribGrid& grid, double interval);

/// With the painter's pen.
void DrawContours(QPainter& painter, const TMapProjection& projection, const std::vector<QLineF>& contours);
