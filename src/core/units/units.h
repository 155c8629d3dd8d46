/*
 * Conversion factors to metres and to km/h, with the marker for unknown altitudes. Multiply by a
 * factor to reach the base unit, divide to leave it: 10 knots are 18.52 km/h.
 */
#pragma once

#include "core/types.h"

inline constexpr double MetresPerFoot = 0.3048;
inline constexpr double MetresPerYard = 0.9144;
inline constexpr double MetresPerKilometre = 1000;
inline constexpr double MetresPerMile = 1609.344;
inline constexpr double MetresPerNauticalMile = 1852;
inline constexpr double KmhPerMph = 1.609344;
inline constexpr double KmhPerKnot = 1.852;

/// An unknown unit counts as metres.
constexpr double MetresPer(TCvnDistanceUnits units) {
    switch (units) {
        case TCvnDistanceUnits::Kilometres: return MetresPerKilometre;
        case TCvnDistanceUnits::Feet: return MetresPerFoot;
        case TCvnDistanceUnits::Yards: return MetresPerYard;
        case TCvnDistanceUnits::Miles: return MetresPerMile;
        case TCvnDistanceUnits::NauticalMiles: return MetresPerNauticalMile;
        default: return 1;
    }
}

constexpr double KmhPer(TCvnSpeedUnits units) {
    switch (units) {
        case TCvnSpeedUnits::MilesPerHour: return KmhPerMph;
        case TCvnSpeedUnits::Knots: return KmhPerKnot;
        // Any unit not listed counts as km/h already.
        default: return 1;
    }
}

// Lies well below the limit in IsKnownValue, which therefore rejects it.
inline constexpr double UnknownAltitude = -10000000;

/// Altitudes, depths and the like are marked as unknown by -1000000 and below.
constexpr bool IsKnownValue(double value) {
    // NaN fails the comparison too and so counts as unknown.
    return value > -1000000;
}
