/*
 * Looks up and interpolates values on a latitude and longitude grid. ValueAt turns a position into
 * fractional rows and columns, then reads a corner and two neighbours through GetCell, whose
 * Missing covers both gaps and cells outside.
 */
#include "marine/grib/grib_grid.h"

#include "core/geo/angles.h"

namespace {

/// Of a step: a position this near to a grid line lies on it.
constexpr double Tolerance = 1e-6;

}  // namespace

bool TGridShape::IsGlobal() const {
    return std::abs(Columns * LongitudeStep - 360) < LongitudeStep / 2;
}

float TGribGrid::GetCell(int row, int column) const {
    // Lets ValueAt interpolate across the seam between the last column and the first.
    if (column == Shape.Columns && Shape.IsGlobal()) column = 0;
    if (row < 0 || row >= Shape.Rows || column < 0 || column >= Shape.Columns) return Missing;
    return Cells[static_cast<std::size_t>(row) * Shape.Columns + column];
}

std::optional<double> TGribGrid::ValueAt(const TLatLong& position, bool isDirection) const {
    if (!Shape.HasArea() || !IsValidLatLong(position)) return std::nullopt;
    const double y = (position.Latitude - Shape.South) / Shape.LatitudeStep;
    // Adding the tolerance before the wrap keeps a position just west of the edge from landing
    // near 360.
    const double x =
        NormalizeAzimuth(position.Longitude - Shape.West + Tolerance * Shape.LongitudeStep) / Shape.LongitudeStep -
        Tolerance;
    if (y > Shape.Rows - 1 + Tolerance || (x > Shape.Columns - 1 + Tolerance && !Shape.IsGlobal())) return std::nullopt;
    const int row = Floor(y + Tolerance);
    // x can be as low as minus one tolerance, so two keep the column from becoming -1.
    const int column = Floor(x + 2 * Tolerance);
    const double corner = GetCell(row, column);
    if (std::isnan(corner)) return std::nullopt;
    const auto riseTo = [&](double neighbour) {
        // A missing neighbour counts as level with the corner.
        if (std::isnan(neighbour)) return 0.0;
        // From 350 to 10 the rise is 20, not -340.
        return isDirection ? NormalizeDegrees180(neighbour - corner) : neighbour - corner;
    };
    const double value =
        corner + riseTo(GetCell(row, column + 1)) * (x - column) + riseTo(GetCell(row + 1, column)) * (y - row);
    return isDirection ? NormalizeAzimuth(value) : value;
}

std::optional<std::pair<float, float>> TGribGrid::Range() const {
    float least = std::numeric_limits<float>::infinity();
    float greatest = -least;
    for (const float value : Cells) {
        // Comparisons with NaN are false, so missing cells drop out; without values, least stays
        // above greatest.
        if (value < least) least = value;
        if (value > greatest) greatest = value;
    }
    return least <= greatest ? std::optional(std::pair(least, greatest)) : std::nullopt;
}
