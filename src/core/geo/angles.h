#pragma once

#include <cmath>

#include "platform/numbers.h"

/// The angle of the vector (x, y) from the +X axis, above -π and at most π. A zero counts as positive.
template <std::floating_point T>
T VectorAngle(T y, T x) {
    return std::atan2(y + T{0}, x + T{0});
}

/// Degrees brought to at least 0 and below 360.
inline double NormalizeAzimuth(double degrees) {
    if (std::abs(degrees) >= 360) degrees = std::fmod(degrees, 360);
    if (degrees < 0) degrees += 360;
    return degrees == 360 ? 0 : degrees + 0.0;
}

/// Degrees brought to above -180 and at most 180.
inline double NormalizeDegrees180(double degrees) {
    if (std::abs(degrees) > 180) degrees = std::remainder(degrees, 360);
    return degrees == -180 ? 180 : degrees;
}

/// The angle between two directions, from 0 to 180 degrees.
inline double AngleBetween(double azimuth, double otherAzimuth) {
    return std::abs(NormalizeDegrees180(azimuth - otherAzimuth));
}
