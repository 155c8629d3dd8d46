/*
 * A latitude and longitude rectangle, by default the whole globe; it cannot span the 180°
 * meridian.
 */
#pragma once

#include "core/types.h"

/// Limits in degrees, each included.
struct TGridArea {
    double South = -90;
    double North = 90;
    double West = -180;
    double East = 180;

    // NaN fails the comparisons, so it counts as outside.
    constexpr bool Contains(const TLatLong& position) const {
        return position.Latitude >= South && position.Latitude <= North && position.Longitude >= West &&
               position.Longitude <= East;
    }
};
