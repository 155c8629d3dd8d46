/*
 * Converts positions on a Lambert conformal conic with one or two standard parallels, and
 * describes national grids as data for it. The constructor turns a TConeDefinition into three
 * constants on the cone's ellipsoid, and the conversions apply them on the ellipsoid they are
 * given. Both directions pass through the conformal t, which links latitude to the radius from the
 * cone's apex. The national grids are wrapped in TGreenwichGrid, the general projection is not.
 */
#include "geodesy/datums/grid_datums.h"
#include "geodesy/projections/formulas/ellipsoid_series.h"
#include "geodesy/projections/formulas/formulas.h"

namespace {

struct TConeDefinition {
    double FirstParallel;
    double SecondParallel;
    TLatLong Origin;
    TDoublePoint FalseOrigin;
    // Puts the northing in X and the easting in Y of the plane point; FalseOrigin keeps easting
    // first.
    bool NorthingFirst = false;
};

class TLambertConic : public TProjectionFormulas {
public:
    /// The cone is cut on `coneEllipsoid`, which for a national grid is its own, whatever datum it is given.
    TLambertConic(const TEllipsoid& ellipsoid, const TEllipsoid& coneEllipsoid, const TConeDefinition& definition)
        : earth_(ellipsoid), definition_(definition) {
        const TEllipsoidSeries cone(coneEllipsoid);
        const double phi1 = DegToRad(definition.FirstParallel), phi2 = DegToRad(definition.SecondParallel);
        const double m1 = cone.ParallelRadius(phi1), t1 = cone.ConformalT(phi1), t2 = cone.ConformalT(phi2);
        // Equal parallels would give 0 / 0, so the cone constant becomes sin φ1. The order of two
        // different parallels does not matter; the Hungarian cone names the northern one first.
        n_ = t1 != t2 ? std::log(m1 / cone.ParallelRadius(phi2)) / std::log(t1 / t2) : std::sin(phi1);
        // Has the sign of n_, so on a southern cone, such as New Caledonia's, the radii are
        // negative.
        f_ = m1 / (n_ * std::pow(t1, n_));
        // At latitude 90° t is 0 and so is this radius. The Belgian grid's false northing of 5 400
        // 088.438 is therefore that of the apex.
        originRadius_ = cone.A * f_ * std::pow(cone.ConformalT(DegToRad(definition.Origin.Latitude)), n_);
    }

    TDoublePoint Project(const TLatLong& position) const override {
        const double rho = earth_.A * f_ * std::pow(earth_.ConformalT(DegToRad(position.Latitude)), n_);
        const double theta = n_ * DegToRad(position.Longitude - definition_.Origin.Longitude);
        return Ordered({rho * std::sin(theta) + definition_.FalseOrigin.X,
                        originRadius_ - rho * std::cos(theta) + definition_.FalseOrigin.Y});
    }

    TLatLong Unproject(const TDoublePoint& point) const override {
        const auto [easting, northing] = Ordered(point);
        const double sign = n_ >= 0 ? 1 : -1;
        const double x = easting - definition_.FalseOrigin.X,
                     y = originRadius_ - (northing - definition_.FalseOrigin.Y);
        // sign cancels the sign of f_, because pow of a negative base with a fractional exponent
        // is NaN.
        const double t = std::pow(sign * std::hypot(x, y) / (earth_.A * f_), 1 / n_);
        return PositionAt(earth_.LatitudeOfConformalT(t), std::atan2(sign * x, sign * y) / n_,
                          definition_.Origin.Longitude);
    }

private:
    // The swap undoes itself, so it serves both output and input.
    TDoublePoint Ordered(const TDoublePoint& point) const {
        return definition_.NorthingFirst ? TDoublePoint{point.Y, point.X} : point;
    }

    TEllipsoidSeries earth_;
    TConeDefinition definition_;
    double n_;
    double f_;
    double originRadius_;
};

constexpr double Paris = 2.337229166666667;
constexpr TConeDefinition FrenchZoneII{45.898918888888886, 47.696014444444444, {46.8, Paris}, {600'000, 2'200'000}};
// Params.Zone indexes this table directly, so the order is fixed and a zone must be 0 to 4.
// Entries 1 and 4 are the same cone.
constexpr TConeDefinition FrenchZones[] = {
    {48.59852277777778, 50.39591166666667, {49.5, Paris}, {600'000, 1'200'000}},
    FrenchZoneII,
    {43.19929138888889, 44.996093888888886, {44.1, Paris}, {600'000, 3'200'000}},
    {41.56038777777778, 42.76766333333333, {42.165, Paris}, {234.358, 4'185'861.369}},
    FrenchZoneII,
};

using TLambertGrid = TGreenwichGrid<TLambertConic>;

TFormulas Grid(const TFormulaInputs& inputs, GridDatumId home, const TConeDefinition& definition) {
    return std::make_shared<TLambertGrid>(inputs.Ellipsoid, GridDatum(home).Ellipsoid(), definition);
}

}  // namespace

TFormulas MakeLambert(const TFormulaInputs& inputs) {
    // Just the parallels come from the parameters; latitude 0, longitude 0 projects to (600 000,
    // 0).
    const TConeDefinition definition{inputs.Params.FirstParallel, inputs.Params.SecondParallel, {0, 0}, {600'000, 0}};
    return std::make_shared<TLambertConic>(inputs.Ellipsoid, inputs.Ellipsoid, definition);
}

TFormulas MakeBelgianGrid(const TFormulaInputs& inputs) {
    return Grid(inputs, GridDatumId::Belgium72,
                {49.8333339, 51.166667233333335, {90, 4.367486666666666}, {150'000.013, 5'400'088.438}});
}

/// A cone that stands in for the true grid's oblique cylinder.
TFormulas MakeHungarianGrid(const TFormulaInputs& inputs) {
    return Grid(inputs, GridDatumId::HungaryEov,
                {47.81900336111111, 46.46970425, {47.144393722222226, 19.048571777777777}, {650'000, 200'000}, true});
}

TFormulas MakeNewCaledonianGrid(const TFormulaInputs& inputs) {
    return Grid(inputs, GridDatumId::Wgs84,
                {-22.333333333333332, -20.666666666666668, {-21.5, 166}, {400'000, 300'000}});
}

TFormulas MakeIcelandGrid(const TFormulaInputs& inputs) {
    return Grid(inputs, GridDatumId::Wgs84, {64.25, 65.75, {65, -19}, {500'000, 500'000}});
}

TFormulas MakeFrenchGrid(const TFormulaInputs& inputs) {
    // Cuts the cone on the given ellipsoid, unlike Grid, which takes the home datum's.
    return std::make_shared<TLambertGrid>(inputs.Ellipsoid, inputs.Ellipsoid, FrenchZones[inputs.Params.Zone]);
}
