/*
 * Maps latitude and longitude to plane coordinates and back for the Mercator, sinusoidal, Wagner
 * IV and Cassini projections, and for plain degrees and arc-seconds. The objects hold constants
 * set when they are made, so no conversion depends on an earlier one. The ellipsoidal classes take
 * arcs and inverse latitudes from TEllipsoidSeries; the others work on a sphere or on the angles
 * themselves. Spherical Mercator, sinusoidal and Wagner IV treat the poles separately, where a
 * formula would grow without bound or the longitude is lost.
 */
#include "core/translate.h"
#include "geodesy/datums/grid_datums.h"
#include "geodesy/projections/formulas/ellipsoid_series.h"
#include "geodesy/projections/formulas/formulas.h"

namespace {

class TMercator : public TProjectionFormulas {
public:
    explicit TMercator(const TEllipsoid& ellipsoid) : earth_(ellipsoid) {
        const double e2 = earth_.E2, e4 = e2 * e2, e6 = e4 * e2;
        // The first three terms of E * atanh(E * s), by which the ellipsoid's northing falls short
        // of the sphere's: e² s + e⁴ s³ / 3 + e⁶ s⁵ / 5. The first term left out is of order e⁸.
        series_ = {e2, e4 / 3, e6 / 5};
    }

    TDoublePoint Project(const TLatLong& position) const override {
        const double phi = DegToRad(position.Latitude), s = std::sin(phi), s2 = s * s;
        const double ofEllipsoid = s * (series_[0] + s2 * (series_[1] + s2 * series_[2]));
        return {earth_.A * DegToRad(position.Longitude),
                earth_.A * (std::log(std::tan(Pi / 4 + phi / 2)) - ofEllipsoid)};
    }

    TLatLong Unproject(const TDoublePoint& point) const override {
        // exp(-Y / A) is the conformal t, so Y = 0 gives t = 1 and latitude 0. Longitudes count
        // from Greenwich, as in Project.
        return PositionAt(earth_.LatitudeOfConformalT(std::exp(-point.Y / earth_.A)), point.X / earth_.A, 0);
    }

private:
    TEllipsoidSeries earth_;
    /// The series in sin φ, sin 3φ and sin 5φ, as factors of the odd powers of sin φ.
    std::array<double, 3> series_;
};

class TSphericalMercator : public TProjectionFormulas {
public:
    explicit TSphericalMercator(double radius) : radius_(radius) {}

    TDoublePoint Project(const TLatLong& position) const override {
        // The logarithm has no finite value at the poles, so latitudes of 90° and beyond get a
        // fixed, huge northing with their own sign. Unproject takes it back to the pole: exp(-9
        // 999 999) underflows to 0 and gives 90°, while in the south exp overflows to infinity,
        // whose arctangent is π/2, and gives -90°.
        const double y = std::abs(position.Latitude) >= 90
                             ? std::copysign(PoleInRadii, position.Latitude)
                             : std::log(std::tan(Pi / 4 + DegToRad(position.Latitude) / 2));
        return {radius_ * DegToRad(position.Longitude), radius_ * y};
    }

    TLatLong Unproject(const TDoublePoint& point) const override {
        return PositionAt(Pi / 2 - 2 * std::atan(std::exp(-point.Y / radius_)), point.X / radius_, 0);
    }

private:
    static constexpr double PoleInRadii = 9'999'999;

    double radius_;
};

class TDegrees : public TProjectionFormulas {
public:
    // The plane has longitude first and TLatLong has latitude first, so both conversions swap the
    // pair.
    TDoublePoint Project(const TLatLong& position) const override { return {position.Longitude, position.Latitude}; }
    TLatLong Unproject(const TDoublePoint& point) const override { return {point.Y, point.X}; }
};

class TArcSeconds : public TProjectionFormulas {
public:
    TDoublePoint Project(const TLatLong& position) const override {
        return {position.Longitude * PerDegree, position.Latitude * PerDegree};
    }

    TLatLong Unproject(const TDoublePoint& point) const override {
        // X = 684 000 is 190° and comes back as -170°. Just one turn is taken off or added.
        return {point.Y / PerDegree, NearMeridian(point.X / PerDegree, 0)};
    }

private:
    static constexpr double PerDegree = 3600;
};

// Northing is the true arc along the meridian and parallels are straight and true to length. Y
// alone therefore gives the latitude, and the inverse needs no iteration.
class TSinusoidal : public TProjectionFormulas {
public:
    explicit TSinusoidal(const TFormulaInputs& inputs)
        : earth_(inputs.Ellipsoid), meridian_(inputs.Params.CentralMeridian) {}

    TDoublePoint Project(const TLatLong& position) const override {
        const double phi = DegToRad(position.Latitude);
        return {earth_.A * earth_.ParallelRadius(phi) * RadiansEastOf(position.Longitude, meridian_),
                earth_.MeridianArc(phi)};
    }

    TLatLong Unproject(const TDoublePoint& point) const override {
        const double phi = earth_.FootpointLatitude(point.Y), radius = earth_.ParallelRadius(phi);
        // At a pole the parallel shrinks to a point and X holds no longitude. Dividing by the
        // residue of about 6e-17 would blow up rounding in X, so the central meridian is returned.
        return PositionAt(phi, std::abs(radius) > PoleRadius ? point.X / (earth_.A * radius) : 0, meridian_);
    }

private:
    /// The cosine of a right angle is never quite 0.
    static constexpr double PoleRadius = 1e-12;

    TEllipsoidSeries earth_;
    double meridian_;
};

/// On the unit sphere.
class TWagnerIV : public TProjectionFormulas {
public:
    explicit TWagnerIV(double meridian) : meridian_(meridian) {}

    TDoublePoint Project(const TLatLong& position) const override {
        // Newton's method for 2θ + sin 2θ = Cp sin φ. At 90° the target is Cp, met by θ = 60°
        // (2.0944 + 0.8660 = 2.9604). The divisor there is still 1, so the pole needs no case of
        // its own.
        const double phi = DegToRad(position.Latitude), target = Cp * std::sin(phi);
        double theta = phi / 2;
        for (int step = 0; step < MaxSteps; ++step) {
            const double change = (2 * theta + std::sin(2 * theta) - target) / (2 * std::cos(2 * theta) + 2);
            theta -= change;
            if (std::abs(change) <= Tolerance) {
                return {Cx * RadiansEastOf(position.Longitude, meridian_) * std::cos(theta), Cy * std::sin(theta)};
            }
        }
        throw EProjError(Translate("G01370", "Wagner IV") + ": " + Translate("G01480", "Does not converge"));
    }

    TLatLong Unproject(const TDoublePoint& point) const override {
        // PoleY is a hair below Cy sin 60°, so a projected pole lands just past it and returns as
        // the pole on the central meridian. Points further out are treated the same way.
        if (std::abs(point.Y) > PoleY) return {std::copysign(90.0, point.Y), meridian_};
        const double theta = std::asin(point.Y / Cy);
        // Keeps the argument inside the domain of asin, whatever the rounding.
        const double sinPhi = std::clamp((2 * theta + std::sin(2 * theta)) / Cp, -1.0, 1.0);
        // θ is within 60° here, so cos θ is at least about 0.5 and the division stays harmless.
        return PositionAt(std::asin(sinPhi), point.X / (Cx * std::cos(theta)), meridian_);
    }

private:
    static constexpr double Cx = 0.8630951398862577;
    static constexpr double Cy = 1.5654814159993375;
    static constexpr double Cp = 2.960420506177634;
    static constexpr double PoleY = 1.3557466434;
    static constexpr int MaxSteps = 100;
    static constexpr double Tolerance = 1e-10;

    double meridian_;
};

// Power series in the distance from the central meridian, a going forward and d coming back. They
// stop at the fifth power for easting and the fourth for northing, so accuracy falls with distance
// from that meridian.
class TCassini : public TProjectionFormulas {
public:
    TCassini(const TEllipsoid& ellipsoid, const TLatLong& origin, const TDoublePoint& falseOrigin)
        : earth_(ellipsoid),
          meridian_(origin.Longitude),
          falseEasting_(falseOrigin.X),
          equatorNorthing_(falseOrigin.Y - earth_.MeridianArc(DegToRad(origin.Latitude))) {}

    TDoublePoint Project(const TLatLong& position) const override {
        const double phi = DegToRad(position.Latitude), sinPhi = std::sin(phi), cosPhi = std::cos(phi);
        const double tanPhi = sinPhi / cosPhi, t = tanPhi * tanPhi, c = earth_.SecondE2 * cosPhi * cosPhi;
        const double a = RadiansEastOf(position.Longitude, meridian_) * cosPhi, a2 = a * a,
                     n = earth_.NormalRadius(sinPhi);
        return {falseEasting_ + n * a * (1 - t * a2 * (1.0 / 6 + (8 - t + 8 * c) * a2 / 120)),
                equatorNorthing_ + earth_.MeridianArc(phi, sinPhi, cosPhi) +
                    n * tanPhi * a2 * (0.5 + (5 - t + 6 * c) * a2 / 24)};
    }

    TLatLong Unproject(const TDoublePoint& point) const override {
        // The footpoint is the latitude on the central meridian with the same northing. The series
        // step away from it by d, the easting in units of the radius of curvature.
        const double phi1 = earth_.FootpointLatitude(point.Y - equatorNorthing_);
        const double sinPhi = std::sin(phi1), cosPhi = std::cos(phi1), tanPhi = sinPhi / cosPhi, t = tanPhi * tanPhi;
        const double d = (point.X - falseEasting_) / earth_.NormalRadius(sinPhi), d2 = d * d;
        // The radius of curvature in the prime vertical over that in the meridian, at the
        // footpoint.
        const double radiusRatio = 1 + earth_.SecondE2 * cosPhi * cosPhi;
        return PositionAt(phi1 - radiusRatio * tanPhi * d2 * (0.5 - (1 + 3 * t) * d2 / 24),
                          d * (1 - t * d2 * (1.0 / 3 - (1 + 3 * t) * d2 / 15)) / cosPhi, meridian_);
    }

private:
    TEllipsoidSeries earth_;
    double meridian_;
    double falseEasting_;
    // Northing of the equator on the central meridian: the false northing less the arc to the
    // origin. Both conversions can then use arcs from the equator, and the origin gets the false
    // northing. Its initialiser calls earth_, which must stay declared before it.
    double equatorNorthing_;
};

}  // namespace

TFormulas MakeMercator(const TFormulaInputs& inputs) {
    return std::make_shared<TMercator>(inputs.Ellipsoid);
}

TFormulas MakeSphericalMercator(const TFormulaInputs& inputs) {
    return std::make_shared<TSphericalMercator>(inputs.Ellipsoid.SemiMajorAxis);
}

TFormulas MakeDegrees(const TFormulaInputs&) {
    return std::make_shared<TDegrees>();
}

TFormulas MakeArcSeconds(const TFormulaInputs&) {
    return std::make_shared<TArcSeconds>();
}

TFormulas MakeSinusoidal(const TFormulaInputs& inputs) {
    return std::make_shared<TSinusoidal>(inputs);
}

TFormulas MakeWagnerIV(const TFormulaInputs& inputs) {
    return std::make_shared<TWagnerIV>(inputs.Params.CentralMeridian);
}

TFormulas MakeCassini(const TFormulaInputs& inputs) {
    const TLatLong origin{inputs.Params.LatitudeOfOrigin, inputs.Params.CentralMeridian};
    return std::make_shared<TCassini>(inputs.Ellipsoid, origin, TDoublePoint{});
}

/// Always on its own ellipsoid, whatever datum it is given.
TFormulas MakeOldIsraeliGrid(const TFormulaInputs&) {
    // The origin is fixed too: this latitude and longitude project to easting 170 251.555 and
    // northing 1 126 867.909.
    return std::make_shared<TCassini>(GridDatum(GridDatumId::IsraelCassini).Ellipsoid(),
                                      TLatLong{31.734096944444445, 35.21208055555555},
                                      TDoublePoint{170'251.555, 1'126'867.909});
}
