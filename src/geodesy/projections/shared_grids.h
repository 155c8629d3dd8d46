#pragma once

#include "geodesy/projections/projection.h"

// The projection of each display grid with its national datum, made on first use and never changed. For a zone or
// another datum take a copy: `CanadianGridProjection().With({.Zone = 9})`.

const TProjection& DutchGridProjection();
const TProjection& FrenchGridProjection();
const TProjection& BelgianGridProjection();
const TProjection& IcelandGridProjection();
const TProjection& CanadianGridProjection();
const TProjection& SwedishGridProjection();
const TProjection& Sweref99GridProjection();
const TProjection& FinnishKkjGridProjection();
const TProjection& FinnishYkjGridProjection();
const TProjection& GaussKrugerGridProjection();
const TProjection& AustralianGridProjection();
const TProjection& AustrianGridProjection();
const TProjection& NzGridProjection();
const TProjection& IrishGridProjection();
const TProjection& IrishTmGridProjection();
const TProjection& SwissGridProjection();
const TProjection& IsraeliGridProjection();
const TProjection& IsraeliItmGridProjection();
const TProjection& UkGridProjection();
const TProjection& KrovakGridProjection();
const TProjection& HungarianGridProjection();
const TProjection& LambertNcGridProjection();
const TProjection& ArgentineGridProjection();

/// One of the grids above in a zone as a coordinate text, an entry or the grid lines name it. Zone 0 of the
/// Gauss-Krüger and Argentine grids is then the strip west of zone 1, numbered like the others, while the grids
/// themselves take zone 0 for the automatic zone, by which maps stored in it were placed.
TProjection GridInNamedZone(const TProjection& grid, int zone);

// UTM in the automatic zone.
const TProjection& UtmWgs84Projection();
const TProjection& UtmNad27Projection();
/// On `UserUtmDatum` as it is now.
TProjection UtmUserProjection();

/// The northern UPS on `UpsDatum`, which goes with UTM on WGS84 and on NAD27 alike.
const TProjection& UpsWgs84Projection();
