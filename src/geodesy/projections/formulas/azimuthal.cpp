/*
 * Converts between positions and plane coordinates for two projections of the sphere and one of
 * the poles on the ellipsoid. The spherical pair share the geometry in TAzimuthal and add only a
 * scale for the way out and an angle for the way back. The functions at the end wrap each kind in
 * a shared pointer, and the objects do not change once built.
 */
#include "core/translate.h"
#include "geodesy/projections/formulas/ellipsoid_series.h"
#include "geodesy/projections/formulas/formulas.h"

namespace {

/// A projection of the sphere that keeps directions from its centre; the kinds differ in how distance is drawn.
class TAzimuthal : public TProjectionFormulas {
public:
    explicit TAzimuthal(const TFormulaInputs& inputs)
        : radius_(inputs.Ellipsoid.SemiMajorAxis),
          centre_{inputs.Params.LatitudeOfOrigin, inputs.Params.CentralMeridian},
          sinPhi1_(std::sin(DegToRad(centre_.Latitude))),
          cosPhi1_(std::cos(DegToRad(centre_.Latitude))) {}

    TDoublePoint Project(const TLatLong& position) const override {
        const double phi = DegToRad(position.Latitude), eastward = RadiansEastOf(position.Longitude, centre_.Longitude);
        const double sinPhi = std::sin(phi), cosPhi = std::cos(phi), inMeridian = cosPhi * std::cos(eastward);
        // The argument is the cosine of the angle between the position and the centre. From a
        // centre at 0°, 0°, a position on the equator at 90° east gives about 0, so Lambert's
        // scale is the root of 2 and X is 1.414 radii.
        const double k = radius_ * Scale(sinPhi1_ * sinPhi + cosPhi1_ * inMeridian);
        return {k * cosPhi * std::sin(eastward), k * (cosPhi1_ * sinPhi - sinPhi1_ * inMeridian)};
    }

    TLatLong Unproject(const TDoublePoint& point) const override {
        const double rho = std::hypot(point.X, point.Y);
        // The centre has no direction, and the formulas below would divide by zero.
        if (rho == 0) return centre_;
        const double c = AngleFromCentre(rho / radius_), sinC = std::sin(c), cosC = std::cos(c);
        // Rounding can carry the sine a little past 1, for which asin gives no number.
        const double sinPhi = std::clamp(cosC * sinPhi1_ + point.Y * sinC * cosPhi1_ / rho, -1.0, 1.0);
        // Both arguments are multiplied by rho, which leaves the angle as it is. Their signs give
        // the quadrant, so a point beyond the pole gets a longitude on the far side.
        const double eastward = std::atan2(point.X * sinC, rho * cosPhi1_ * cosC - point.Y * sinPhi1_ * sinC);
        return PositionAt(std::asin(sinPhi), eastward, centre_.Longitude);
    }

private:
    // Scale(cos c) * sin c is the distance from the centre in radii, and AngleFromCentre has to
    // turn that distance back into c. A new kind must supply the two as a matching pair.
    virtual double Scale(double cosC) const = 0;
    virtual double AngleFromCentre(double rhoInRadii) const = 0;

    double radius_;
    // Declared ahead of the sine and cosine, whose initialisers read it.
    TLatLong centre_;
    double sinPhi1_;
    double cosPhi1_;
};

class TLambertAzimuthal : public TAzimuthal {
public:
    using TAzimuthal::TAzimuthal;

private:
    // Makes the distance 2 * sin(c / 2) radii. At 90° that is 1.414, and twice asin(0.707) gives
    // the 90° back.
    double Scale(double cosC) const override { return std::sqrt(2 / (1 + cosC)); }
    double AngleFromCentre(double rhoInRadii) const override { return 2 * std::asin(rhoInRadii / 2); }
};

class TGnomonic : public TAzimuthal {
public:
    using TAzimuthal::TAzimuthal;

private:
    /// The cosine of a right angle is never quite 0.
    static constexpr double Horizon = 1e-15;

    double Scale(double cosC) const override {
        // Positions at 90° from the centre or farther have no image on the plane. The cosine of
        // 90° comes out near 6e-17, below the limit, and is refused too.
        if (cosC <= Horizon) throw EProjError(Translate("G01490", "Cannot plot with Gnomonic projection"));
        return 1 / cosC;
    }
    double AngleFromCentre(double rhoInRadii) const override { return std::atan(rhoInRadii); }
};

/// A position tells its own pole; a point is taken at the pole of the parameters.
class TUps : public TProjectionFormulas {
public:
    explicit TUps(const TFormulaInputs& inputs) : earth_(inputs.Ellipsoid), sign_(inputs.Params.South ? -1 : 1) {
        const double e = earth_.E;
        // Distance from the pole is this factor times the conformal t. On a sphere, where e is 0,
        // the root is 1 and the factor is 2 * A * 0.994.
        radiusPerT_ = 2 * earth_.A * PoleScale / std::sqrt(std::pow(1 + e, 1 + e) * std::pow(1 - e, 1 - e));
    }

    TDoublePoint Project(const TLatLong& position) const override {
        // The absolute latitude lets one formula serve both poles; the hemisphere only decides the
        // direction of Y. Along longitude 0, Y falls below 2,000,000 in the north and rises above
        // it in the south.
        const double rho = radiusPerT_ * earth_.ConformalT(DegToRad(std::abs(position.Latitude)));
        const double lambda = DegToRad(position.Longitude), sign = position.Latitude >= 0 ? 1 : -1;
        return {PoleCoordinate + rho * std::sin(lambda), PoleCoordinate - sign * rho * std::cos(lambda)};
    }

    TLatLong Unproject(const TDoublePoint& point) const override {
        // The sign undoes the mirrored Y of the south, so a southern point comes back right only
        // if the parameters say south.
        const double x = point.X - PoleCoordinate, y = sign_ * (point.Y - PoleCoordinate), rho = std::hypot(x, y);
        // At the pole itself every longitude fits, and 0 is chosen.
        return PositionAt(sign_ * earth_.LatitudeOfConformalT(rho / radiusPerT_), rho == 0 ? 0 : std::atan2(x, -y), 0);
    }

private:
    static constexpr double PoleScale = 0.994;
    static constexpr double PoleCoordinate = 2'000'000;

    TEllipsoidSeries earth_;
    double sign_;
    double radiusPerT_;
};

}  // namespace

TFormulas MakeLambertAzimuthal(const TFormulaInputs& inputs) {
    return std::make_shared<TLambertAzimuthal>(inputs);
}

TFormulas MakeGnomonic(const TFormulaInputs& inputs) {
    return std::make_shared<TGnomonic>(inputs);
}

TFormulas MakeUps(const TFormulaInputs& inputs) {
    return std::make_shared<TUps>(inputs);
}
