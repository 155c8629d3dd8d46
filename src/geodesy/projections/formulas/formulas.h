#pragma once

#include "geodesy/projections/projection.h"
#include "platform/numbers.h"

// The mathematics behind `TProjection`. Symbols follow Snyder, "Map Projections: A Working Manual".

/// One projection with its constants derived. Its constants never change once it is made; a grid whose zone is
/// automatic remembers the zone that its last forward conversion chose.
class TProjectionFormulas {
public:
    virtual ~TProjectionFormulas() = default;

    virtual TDoublePoint Project(const TLatLong& position) const = 0;
    virtual TLatLong Unproject(const TDoublePoint& point) const = 0;
    /// A copy for a copied projection, where the formulas remember something; else null, and they may be shared.
    virtual std::shared_ptr<const TProjectionFormulas> CopyOfState() const { return nullptr; }
};

using TFormulas = std::shared_ptr<const TProjectionFormulas>;

struct TFormulaInputs {
    TEllipsoid Ellipsoid;
    TProjectionParams Params;
    std::optional<TLatLong> ZoneReference;
    /// The parameters were given, not only the type's defaults taken.
    bool ParamsGiven = false;
};

inline constexpr double Pi = std::numbers::pi;

/// The longitude within 180° of the meridian, by at most one turn.
constexpr double NearMeridian(double longitude, double meridian) {
    const double difference = longitude - meridian;
    return difference > 180 ? longitude - 360 : difference < -180 ? longitude + 360 : longitude;
}

/// A grid always gives longitudes within 180° of Greenwich, whatever its formulas give.
template <class Formulas>
class TGreenwichGrid : public Formulas {
public:
    using Formulas::Formulas;

    TLatLong Unproject(const TDoublePoint& point) const override {
        const TLatLong position = Formulas::Unproject(point);
        return {position.Latitude, NearMeridian(position.Longitude, 0)};
    }
};

/// Radians east of the meridian, the short way round.
constexpr double RadiansEastOf(double longitude, double meridian) {
    return DegToRad(NearMeridian(longitude, meridian) - meridian);
}

/// A position from its latitude and its distance east of a meridian, both in radians.
constexpr TLatLong PositionAt(double phi, double eastward, double meridian) {
    return {RadToDeg(phi), meridian + RadToDeg(eastward)};
}

// cylindrical.cpp
TFormulas MakeMercator(const TFormulaInputs& inputs);
TFormulas MakeSphericalMercator(const TFormulaInputs& inputs);
TFormulas MakeDegrees(const TFormulaInputs& inputs);
TFormulas MakeArcSeconds(const TFormulaInputs& inputs);
TFormulas MakeSinusoidal(const TFormulaInputs& inputs);
TFormulas MakeWagnerIV(const TFormulaInputs& inputs);
TFormulas MakeCassini(const TFormulaInputs& inputs);
TFormulas MakeOldIsraeliGrid(const TFormulaInputs& inputs);

// transverse_mercator.cpp
TFormulas MakeTransverseMercator(const TFormulaInputs& inputs);
TFormulas MakeUtm(const TFormulaInputs& inputs);
TFormulas MakeUkGrid(const TFormulaInputs& inputs);
TFormulas MakeIrishGrid(const TFormulaInputs& inputs);
TFormulas MakeIrishTmGrid(const TFormulaInputs& inputs);
TFormulas MakeSwedishGrid(const TFormulaInputs& inputs);
TFormulas MakeSweref99Grid(const TFormulaInputs& inputs);
TFormulas MakeIsraeliItmGrid(const TFormulaInputs& inputs);
TFormulas MakeDutchGrid(const TFormulaInputs& inputs);
TFormulas MakeKkjGrid(const TFormulaInputs& inputs);
TFormulas MakeYkjGrid(const TFormulaInputs& inputs);
TFormulas MakeCanadianGrid(const TFormulaInputs& inputs);
TFormulas MakeGaussKrugerGrid(const TFormulaInputs& inputs);
TFormulas MakeArgentineGrid(const TFormulaInputs& inputs);
TFormulas MakeAustralianGrid(const TFormulaInputs& inputs);
TFormulas MakeAustrianGrid(const TFormulaInputs& inputs);
TFormulas MakeSovietGrid(const TFormulaInputs& inputs);

// lambert_conic.cpp
TFormulas MakeLambert(const TFormulaInputs& inputs);
TFormulas MakeBelgianGrid(const TFormulaInputs& inputs);
TFormulas MakeHungarianGrid(const TFormulaInputs& inputs);
TFormulas MakeNewCaledonianGrid(const TFormulaInputs& inputs);
TFormulas MakeIcelandGrid(const TFormulaInputs& inputs);
TFormulas MakeFrenchGrid(const TFormulaInputs& inputs);

// conic.cpp
TFormulas MakeAlbers(const TFormulaInputs& inputs);
TFormulas MakeSphericalAlbers(const TFormulaInputs& inputs);
TFormulas MakePolyconic(const TFormulaInputs& inputs);
TFormulas MakeBonne(const TFormulaInputs& inputs);
TFormulas MakeMichelin(const TFormulaInputs& inputs);

// azimuthal.cpp
TFormulas MakeLambertAzimuthal(const TFormulaInputs& inputs);
TFormulas MakeGnomonic(const TFormulaInputs& inputs);
TFormulas MakeUps(const TFormulaInputs& inputs);

// special_grids.cpp
TFormulas MakeKrovakGrid(const TFormulaInputs& inputs);
TFormulas MakeNewZealandGrid(const TFormulaInputs& inputs);
TFormulas MakeSwissGrid(const TFormulaInputs& inputs);
