/*
 * Hands out one constant projection for each display grid, made when it is first asked for. Most
 * of the functions only pick the type and datum for `Shared`, which holds the object. Because
 * callers get references to the same objects, `GridInNamedZone` can tell by address which grid it
 * was given. The UTM projection on the user's datum is the exception and is built anew on each
 * call.
 */
#include "geodesy/projections/shared_grids.h"

#include "geodesy/datums/display_datums.h"
#include "geodesy/datums/grid_datums.h"

namespace {

TProjection OnDatum(ProjectionType type, const TDatum* datum) {
    TProjection projection(type);
    projection.SetDatum(datum);
    return projection;
}

// Each pair of type and datum has its own static object, whose construction the language makes
// thread-safe. The same pair used twice would give the same object.
template <ProjectionType Type, GridDatumId Datum>
const TProjection& Shared() {
    static const TProjection projection = OnDatum(Type, &GridDatum(Datum));
    return projection;
}

}  // namespace

const TProjection& DutchGridProjection() {
    return Shared<ProjectionType::DutchRD, GridDatumId::Netherlands>();
}

// Takes the grid datum itself, not the renamed copy that the type table has as the initial datum.
// The Belgian and Hungarian grids do likewise.
const TProjection& FrenchGridProjection() {
    return Shared<ProjectionType::FrenchNTF, GridDatumId::IgnFrance>();
}

const TProjection& BelgianGridProjection() {
    return Shared<ProjectionType::Belgian, GridDatumId::Belgium72>();
}

const TProjection& IcelandGridProjection() {
    return Shared<ProjectionType::Iceland, GridDatumId::Wgs84>();
}

const TProjection& CanadianGridProjection() {
    return Shared<ProjectionType::Can, GridDatumId::Nad27Canada>();
}

const TProjection& SwedishGridProjection() {
    return Shared<ProjectionType::Swedish, GridDatumId::Rt90>();
}

const TProjection& Sweref99GridProjection() {
    return Shared<ProjectionType::SweRef99, GridDatumId::Grs1980>();
}

const TProjection& FinnishKkjGridProjection() {
    return Shared<ProjectionType::FinnKKJ, GridDatumId::Finland>();
}

const TProjection& FinnishYkjGridProjection() {
    return Shared<ProjectionType::FinnYKJ, GridDatumId::Finland>();
}

const TProjection& GaussKrugerGridProjection() {
    return Shared<ProjectionType::GaussKruger, GridDatumId::Potsdam>();
}

// No zone is given, so the grid has the 55 of the type table; the Austrian grid has 28 in the same
// way.
const TProjection& AustralianGridProjection() {
    return Shared<ProjectionType::Aus, GridDatumId::Agd84>();
}

const TProjection& AustrianGridProjection() {
    return Shared<ProjectionType::Austrian, GridDatumId::AustriaMgi>();
}

const TProjection& NzGridProjection() {
    return Shared<ProjectionType::NZ, GridDatumId::NewZealand1949>();
}

const TProjection& IrishGridProjection() {
    return Shared<ProjectionType::IrishOld, GridDatumId::Ireland1975>();
}

const TProjection& IrishTmGridProjection() {
    return Shared<ProjectionType::IrishTmWgs84, GridDatumId::Wgs84>();
}

const TProjection& SwissGridProjection() {
    return Shared<ProjectionType::Swiss, GridDatumId::Ch1903>();
}

const TProjection& IsraeliGridProjection() {
    return Shared<ProjectionType::Israeli, GridDatumId::IsraelCassini>();
}

const TProjection& IsraeliItmGridProjection() {
    return Shared<ProjectionType::IsraeliITM, GridDatumId::IsraelItm>();
}

const TProjection& UkGridProjection() {
    return Shared<ProjectionType::UK, GridDatumId::Osgb36>();
}

const TProjection& KrovakGridProjection() {
    return Shared<ProjectionType::Krovak, GridDatumId::Krovak>();
}

const TProjection& HungarianGridProjection() {
    return Shared<ProjectionType::Hungarian, GridDatumId::HungaryEov>();
}

const TProjection& LambertNcGridProjection() {
    return Shared<ProjectionType::LambertNC, GridDatumId::Wgs84>();
}

const TProjection& ArgentineGridProjection() {
    return Shared<ProjectionType::Argentine, GridDatumId::CampInchauspe>();
}

// The grid must be the shared object itself, not a copy. A copy of the Gauss-Krüger grid fails the
// address test and takes zone 0 as the automatic zone.
TProjection GridInNamedZone(const TProjection& grid, int zone) {
    if (zone <= 0 && &grid == &GaussKrugerGridProjection()) {
        // The central meridian stays at its default of 0 degrees. A negative zone gives this same
        // strip.
        return TProjTM({.ScaleFactor = 1, .FalseEasting = 500'000}, &grid.GetDatum());
    }
    if (zone <= 0 && &grid == &ArgentineGridProjection()) {
        return TProjTM(
            {.CentralMeridian = -75, .ScaleFactor = 1, .FalseEasting = 500'000, .FalseNorthing = 10'002'288.299},
            &grid.GetDatum());
    }
    // Makes a changed copy, so the shared grid keeps its own zone.
    return grid.With({.Zone = zone});
}

const TProjection& UtmNad27Projection() {
    return Shared<ProjectionType::UTM, GridDatumId::Nad27>();
}

const TProjection& UtmWgs84Projection() {
    static const TProjUTM projection;
    return projection;
}

// Returned by value, since a static object would hold on to the datum of the first call.
TProjection UtmUserProjection() {
    return OnDatum(ProjectionType::UTM, UserUtmDatum());
}

const TProjection& UpsWgs84Projection() {
    // `Shared` accepts only a `GridDatumId`, so a datum that comes from a function needs its own
    // static.
    static const TProjection projection = OnDatum(ProjectionType::UPS, &UpsDatum());
    return projection;
}
