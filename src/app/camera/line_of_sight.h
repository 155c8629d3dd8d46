#pragma once

#include <optional>

#include "libraries/tracks/track_tools.h"

/// An observer who looks along an azimuth. The earth is taken for the sphere that fits WGS84 there in that direction.
/// Lengths are metres and angles degrees; an elevation angle is negative below the horizontal.
struct TObserver {
    TLatLong Position;
    double Height = 0;
    double Azimuth = 0;
};

/// Along the ground, to where a line from the observer grazes that height. Nothing for a height above the observer's.
std::optional<double> LosHorizonDistance(const TObserver& observer, double targetHeight);
double LosElevationAngle(const TObserver& observer, double groundDistance, double targetHeight);
/// The length of the line of sight to where it reaches that height. Nothing when it passes above it.
std::optional<double> LosSlantRange(const TObserver& observer, double targetHeight, double elevationAngle);

/// Where the search for the point at which a line of sight meets the ground ended.
struct TSightTarget {
    enum class Outcome { Found, OverHorizon, NoData };

    /// Metres from one examined point to the next.
    static constexpr double Step = 30;

    Outcome Result = Outcome::OverHorizon;
    double Distance = 0;
    /// The last point that was examined, and its height.
    TLatLong Position;
    double Height = 0;
};

/// Searches as far as the sea horizon, and `beyondHorizon` metres more.
TSightTarget FindSightTarget(const TObserver& observer, double elevationAngle, const THeightSource& heights,
                             double beyondHorizon = 0);
