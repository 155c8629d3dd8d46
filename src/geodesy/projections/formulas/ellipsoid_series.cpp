/*
 * Works out an ellipsoid's series coefficients once, in the constructor, and evaluates them for
 * the projections. Three sine series share one layout and one evaluator, Sum: latitude to meridian
 * arc, arc back to latitude, and conformal to geodetic latitude. The inverses therefore need no
 * iteration.
 */
#include "geodesy/projections/formulas/ellipsoid_series.h"

#include "geodesy/projections/formulas/formulas.h"

TEllipsoidSeries::TEllipsoidSeries(const TEllipsoid& ellipsoid)
    : A(ellipsoid.SemiMajorAxis),
      E(std::sqrt(ellipsoid.EccentricitySquared())),
      E2(ellipsoid.EccentricitySquared()),
      SecondE2(E2 / (1 - E2)) {
    const double e4 = E2 * E2, e6 = e4 * E2, e8 = e4 * e4;
    arcPerRadian_ = 1 - E2 / 4 - 3 * e4 / 64 - 5 * e6 / 256;
    arc_ = {-(3 * E2 / 8 + 3 * e4 / 32 + 45 * e6 / 1024), 15 * e4 / 256 + 45 * e6 / 1024, -35 * e6 / 3072, 0};
    conformal_ = {E2 / 2 + 5 * e4 / 24 + e6 / 12 + 13 * e8 / 360, 7 * e4 / 48 + 29 * e6 / 240 + 811 * e8 / 11520,
                  7 * e6 / 120 + 81 * e8 / 1120, 4279 * e8 / 161280};
    // The footpoint series runs in powers of the third flattening, the others in powers of the
    // eccentricity. A flattening of 1 / 298.257 gives n = 0.00168.
    const double n = ellipsoid.Flattening / (2 - ellipsoid.Flattening), n2 = n * n, n3 = n2 * n, n4 = n2 * n2;
    footpoint_ = {3 * n / 2 - 27 * n3 / 32, 21 * n2 / 16 - 55 * n4 / 32, 151 * n3 / 96, 1097 * n4 / 512};
}

/// Clenshaw's recurrence, which needs no further sines.
double TEllipsoidSeries::Sum(const TSineSeries& series, double sinX, double cosX) {
    // This is 2 cos 2x. At x = 45° it is 0 and the result is series[0] - series[2], matching sin
    // 90° = 1 and sin 270° = -1.
    const double step = 2 * (cosX - sinX) * (cosX + sinX);
    const double b3 = series[2] + step * series[3];
    const double b2 = series[1] + step * b3 - series[3];
    return (series[0] + step * b2 - b3) * 2 * sinX * cosX;
}

double TEllipsoidSeries::NormalRadius(double sinPhi) const {
    return A / std::sqrt(1 - E2 * sinPhi * sinPhi);
}

double TEllipsoidSeries::ParallelRadius(double phi) const {
    return std::cos(phi) * NormalRadius(std::sin(phi)) / A;
}

double TEllipsoidSeries::MeridianArc(double phi) const {
    return MeridianArc(phi, std::sin(phi), std::cos(phi));
}

double TEllipsoidSeries::MeridianArc(double phi, double sinPhi, double cosPhi) const {
    return A * (arcPerRadian_ * phi + Sum(arc_, sinPhi, cosPhi));
}

double TEllipsoidSeries::MeridianArcSlope(double phi) const {
    // MeridianArc differentiated term by term. arc_[3] is 0, so its term is left out; a nonzero
    // factor would need one here.
    return arcPerRadian_ + 2 * arc_[0] * std::cos(2 * phi) + 4 * arc_[1] * std::cos(4 * phi) +
           6 * arc_[2] * std::cos(6 * phi);
}

double TEllipsoidSeries::FootpointLatitude(double arc) const {
    const double mu = arc / (A * arcPerRadian_);
    return mu + Sum(footpoint_, std::sin(mu), std::cos(mu));
}

double TEllipsoidSeries::ConformalT(double phi) const {
    // t is 1 at the equator and falls to 0 at the north pole.
    return std::tan(Pi / 4 - phi / 2) * std::exp(E * std::atanh(E * std::sin(phi)));
}

double TEllipsoidSeries::LatitudeOfConformalT(double t) const {
    const double chi = Pi / 2 - 2 * std::atan(t);
    return chi + Sum(conformal_, std::sin(chi), std::cos(chi));
}
