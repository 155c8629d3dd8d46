/*
 * Converts between latitude and longitude and plane coordinates for the Albers, polyconic and
 * Bonne projections. Each constructor reduces the parameters to a few constants, which Project and
 * Unproject then only read. Arcs, parallel radii and curvature come from TEllipsoidSeries, and the
 * offset from the central meridian becomes an angle about the centre of a parallel's arc. In
 * Albers and Bonne a southern cone is carried by negative radii, so their inverses restore the
 * sign that hypot loses. The factories at the end choose the ellipsoid each class works on.
 */
#include "core/translate.h"
#include "geodesy/projections/formulas/ellipsoid_series.h"
#include "geodesy/projections/formulas/formulas.h"

namespace {

/// Also for a sphere, whose eccentricity is 0.
class TAlbers : public TProjectionFormulas {
public:
    TAlbers(const TEllipsoid& ellipsoid, const TProjectionParams& params)
        : earth_(ellipsoid), meridian_(params.CentralMeridian), poleQ_(Q(Pi / 2)) {
        const double phi1 = DegToRad(params.FirstParallel), phi2 = DegToRad(params.SecondParallel);
        const double m1 = earth_.ParallelRadius(phi1), m2 = earth_.ParallelRadius(phi2), q1 = Q(phi1), q2 = Q(phi2);
        // With equal parallels the quotient would be 0 / 0, so the cone constant is its limit, sin
        // φ1. On a sphere with parallels 30° and 60°, q is 1 and 1.732, so n_ is (0.75 - 0.25) /
        // 0.732 = 0.683 and c_ is 1.433.
        n_ = q1 != q2 ? (m1 * m1 - m2 * m2) / (q2 - q1) : std::sin(phi1);
        c_ = m1 * m1 + n_ * q1;
        // Radius reads n_ and c_, so this must follow both.
        originRadius_ = Radius(params.LatitudeOfOrigin);
    }

    TDoublePoint Project(const TLatLong& position) const override {
        const double rho = Radius(position.Latitude), theta = n_ * RadiansEastOf(position.Longitude, meridian_);
        return {rho * std::sin(theta), originRadius_ - rho * std::cos(theta)};
    }

    TLatLong Unproject(const TDoublePoint& point) const override {
        // A negative n_ makes the radii negative. Giving both arguments of atan2 the sign keeps
        // the angle near 0 on the central meridian instead of near 180°.
        const double sign = n_ >= 0 ? 1 : -1, y = originRadius_ - point.Y;
        const double reach = std::hypot(point.X, y) * n_ / earth_.A;
        // Solves Radius for q. Divided by its value at the pole, q is the sine of the authalic
        // latitude, which the series then turns into the geodetic one.
        const double beta = std::asin((c_ - reach * reach) / n_ / poleQ_);
        const double e2 = earth_.E2, e4 = e2 * e2, e6 = e4 * e2;
        const double phi = beta + (e2 / 3 + 31 * e4 / 180 + 517 * e6 / 5040) * std::sin(2 * beta) +
                           (23 * e4 / 360 + 251 * e6 / 3780) * std::sin(4 * beta) +
                           761 * e6 / 45360 * std::sin(6 * beta);
        return PositionAt(phi, std::atan2(sign * point.X, sign * y) / n_, meridian_);
    }

private:
    double Q(double phi) const {
        const double sinPhi = std::sin(phi);
        // The general expression would divide 0 by 0 here; 2 sin φ is its limit as the
        // eccentricity goes to 0.
        if (earth_.E == 0) return 2 * sinPhi;
        return (1 - earth_.E2) *
               (sinPhi / (1 - earth_.E2 * sinPhi * sinPhi) + std::atanh(earth_.E * sinPhi) / earth_.E);
    }

    double Radius(double latitude) const { return earth_.A * std::sqrt(c_ - n_ * Q(DegToRad(latitude))) / n_; }

    TEllipsoidSeries earth_;
    double meridian_;
    double poleQ_;
    double n_;
    double c_;
    double originRadius_;
};

// Each parallel is an arc of radius N cot φ about its own centre on the central meridian. No
// single apex serves the inverse, so the latitude is iterated.
class TPolyconic : public TProjectionFormulas {
public:
    explicit TPolyconic(const TFormulaInputs& inputs)
        : earth_(inputs.Ellipsoid),
          meridian_(inputs.Params.CentralMeridian),
          originArc_(earth_.MeridianArc(DegToRad(inputs.Params.LatitudeOfOrigin))) {}

    TDoublePoint Project(const TLatLong& position) const override {
        const double phi = DegToRad(position.Latitude), eastward = RadiansEastOf(position.Longitude, meridian_);
        // On the equator cot φ is infinite and the arc becomes a straight line, so the easting is
        // plain arc length.
        if (phi == 0) return {earth_.A * eastward, -originArc_};
        const double sinPhi = std::sin(phi), cosPhi = std::cos(phi);
        const double radius = earth_.NormalRadius(sinPhi) * cosPhi / sinPhi, angle = eastward * sinPhi;
        return {radius * std::sin(angle),
                earth_.MeridianArc(phi, sinPhi, cosPhi) - originArc_ + radius * (1 - std::cos(angle))};
    }

    TLatLong Unproject(const TDoublePoint& point) const override {
        const double x = point.X / earth_.A, a = (originArc_ + point.Y) / earth_.A, b = x * x + a * a;
        // The counterpart of the equator case in Project; the iteration would start at 0 and
        // divide by sin 2φ = 0.
        if (a == 0) return PositionAt(0, x, meridian_);
        // Newton's method in units of the axis. The start is exact on the central meridian of a
        // sphere: there arc equals a and the first change is 0.
        double phi = a;
        for (int step = 0; step < MaxSteps; ++step) {
            const double c = C(phi), arc = earth_.MeridianArc(phi) / earth_.A, slope = earth_.MeridianArcSlope(phi);
            const double sin2Phi = std::sin(2 * phi);
            const double change = (a * (c * arc + 1) - arc - (arc * arc + b) * c / 2) /
                                  (earth_.E2 * sin2Phi * (arc * arc + b - 2 * a * arc) / (4 * c) +
                                   (a - arc) * (c * slope - 2 / sin2Phi) - slope);
            phi -= change;
            // The change has already been applied when it is tested. The arcsine undoes sin(angle)
            // from Project, so it yields angles within 90° about the arc's centre.
            if (std::abs(change) <= Tolerance) return PositionAt(phi, std::asin(x * C(phi)) / std::sin(phi), meridian_);
        }
        throw EProjError(Translate("G01480", "Does not converge"));
    }

private:
    static constexpr int MaxSteps = 1000;
    static constexpr double Tolerance = 1e-6;

    double C(double phi) const { return earth_.A / earth_.NormalRadius(std::sin(phi)) * std::tan(phi); }

    TEllipsoidSeries earth_;
    double meridian_;
    double originArc_;
};

class TBonne : public TProjectionFormulas {
public:
    /// The standard parallel is measured on `parallelEllipsoid`.
    TBonne(const TFormulaInputs& inputs, const TEllipsoid& parallelEllipsoid)
        : earth_(inputs.Ellipsoid), meridian_(inputs.Params.CentralMeridian) {
        const TEllipsoidSeries measure(parallelEllipsoid);
        const double phi1 = DegToRad(inputs.Params.LatitudeOfOrigin);
        // LatitudeOfOrigin serves as the standard parallel, and its sign passes to apex_.
        // ParallelRadius is in units of the axis, so only the shape of `parallelEllipsoid` enters
        // here, while parallelArc_ also carries its size.
        apex_ = earth_.A * measure.ParallelRadius(phi1) / std::sin(phi1);
        parallelArc_ = measure.MeridianArc(phi1);
    }

    TDoublePoint Project(const TLatLong& position) const override {
        const double phi = DegToRad(position.Latitude), rho = apex_ + parallelArc_ - earth_.MeridianArc(phi);
        // Length along the parallel divided by the arc's radius, which keeps distances along each
        // parallel true.
        const double angle = earth_.A * earth_.ParallelRadius(phi) * DegToRad(position.Longitude - meridian_) / rho;
        return {rho * std::sin(angle), apex_ - rho * std::cos(angle)};
    }

    TLatLong Unproject(const TDoublePoint& point) const override {
        // rho gets the sign of apex_, as it has in Project, before it is taken from the arc.
        const double sign = apex_ < 0 ? -1 : 1, y = apex_ - point.Y, rho = sign * std::hypot(point.X, y);
        const double phi = earth_.FootpointLatitude(apex_ + parallelArc_ - rho);
        const double along = rho * std::atan2(sign * point.X, sign * y);
        return PositionAt(phi, along / (earth_.A * earth_.ParallelRadius(phi)), meridian_);
    }

private:
    TEllipsoidSeries earth_;
    double meridian_;
    /// The northing of the centre of the parallels.
    double apex_;
    double parallelArc_;
};

}  // namespace

TFormulas MakeAlbers(const TFormulaInputs& inputs) {
    return std::make_shared<TAlbers>(inputs.Ellipsoid, inputs.Params);
}

TFormulas MakeSphericalAlbers(const TFormulaInputs& inputs) {
    // Keeps just the semi-major axis, so Q takes its branch for zero eccentricity.
    return std::make_shared<TAlbers>(TEllipsoid{inputs.Ellipsoid.SemiMajorAxis, 0}, inputs.Params);
}

TFormulas MakePolyconic(const TFormulaInputs& inputs) {
    return std::make_shared<TPolyconic>(inputs);
}

TFormulas MakeBonne(const TFormulaInputs& inputs) {
    return std::make_shared<TBonne>(inputs, inputs.Ellipsoid);
}

/// Stored calibrations rely on the parallel being measured on WGS84, whatever the datum.
TFormulas MakeMichelin(const TFormulaInputs& inputs) {
    return std::make_shared<TBonne>(inputs, TEllipsoid{});
}
