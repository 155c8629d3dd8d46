/*
 * Describes an ellipsoid, WGS84 unless told otherwise, by its size and flattening.
 */
#pragma once

inline constexpr double Wgs84SemiMajorAxis = 6378137;
inline constexpr double Wgs84Flattening = 0.00335281066474748072;

struct TEllipsoid {
    /// Metres.
    double SemiMajorAxis = Wgs84SemiMajorAxis;
    double Flattening = Wgs84Flattening;

    // For WGS84: 0.0033528 * 1.9966472, about 0.0066944.
    constexpr double EccentricitySquared() const { return Flattening * (2 - Flattening); }
    bool operator==(const TEllipsoid&) const = default;
};
