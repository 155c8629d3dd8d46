#pragma once

#include <limits>
#include <optional>
#include <vector>

#include "core/types.h"

/// Row 0 is the southern edge and column 0 the western one. `West` is below 180; the longitudes of the columns go on
/// rising beyond 180.
struct TGridShape {
    int Rows = 0;
    int Columns = 0;
    double South = 0;
    double West = 0;
    double LatitudeStep = 0;
    double LongitudeStep = 0;

    bool operator==(const TGridShape&) const = default;

    double Latitude(double row) const { return South + row * LatitudeStep; }
    double Longitude(double column) const { return West + column * LongitudeStep; }
    bool HasArea() const { return LatitudeStep > 0 && LongitudeStep > 0; }
    /// The first column follows the last, one step further round the earth.
    bool IsGlobal() const;
};

/// Values on a regular grid of latitude and longitude.
struct TGribGrid {
    /// Test for it with `std::isnan`.
    static constexpr float Missing = std::numeric_limits<float>::quiet_NaN();

    TGridShape Shape;
    /// Row by row.
    std::vector<float> Cells;

    /// `Missing` outside the grid.
    float GetCell(int row, int column) const;
    /// From the cell to the south-west and its slopes to the east and north. Directions are taken the short way round.
    std::optional<double> ValueAt(const TLatLong& position, bool isDirection = false) const;
    /// The least and the greatest value.
    std::optional<std::pair<float, float>> Range() const;
};
