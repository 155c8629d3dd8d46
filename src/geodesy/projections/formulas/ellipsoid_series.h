#pragma once

#include <array>

#include "geodesy/datums/ellipsoid.h"

/// The functions of an ellipsoid that the projections share, with their coefficients worked out. Angles are radians.
class TEllipsoidSeries {
public:
    explicit TEllipsoidSeries(const TEllipsoid& ellipsoid);

    /// Semi-major axis.
    double A;
    /// The eccentricity, its square, and the square of the second eccentricity.
    double E;
    double E2;
    double SecondE2;

    /// The radius of curvature in the prime vertical, N.
    double NormalRadius(double sinPhi) const;
    /// The radius of a parallel in units of the axis, m.
    double ParallelRadius(double phi) const;

    /// Metres along the meridian from the equator.
    double MeridianArc(double phi) const;
    double MeridianArc(double phi, double sinPhi, double cosPhi) const;
    /// Its derivative, in units of the axis.
    double MeridianArcSlope(double phi) const;
    double FootpointLatitude(double arc) const;

    /// The tangent of half the conformal colatitude, t, and its inverse.
    double ConformalT(double phi) const;
    double LatitudeOfConformalT(double t) const;

private:
    /// The factors of sin 2x, sin 4x, sin 6x and sin 8x.
    using TSineSeries = std::array<double, 4>;

    static double Sum(const TSineSeries& series, double sinX, double cosX);

    double arcPerRadian_;
    TSineSeries arc_;
    TSineSeries footpoint_;
    TSineSeries conformal_;
};
