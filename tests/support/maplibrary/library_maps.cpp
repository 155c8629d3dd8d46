/*
 * Builds map records for tests from a north-west corner and a side in degrees; the other two
 * builders start from the plain square map and add a file or an altered datum.
 */
#include "support/maplibrary/library_maps.h"

#include "geodesy/datums/datum_registry.h"
#include "geodesy/datums/grid_datums.h"
#include "geodesy/projections/projection.h"
#include "support/test_support.h"

TCvnMapInfo SquareMap(const QString& name, const TLatLong& northWest, double degrees) {
    TCvnMapInfo map;
    map.Name = name;
    map.FileName = HomePath("maps/" + name + ".png");
    map.SetProjection(TProjection(ProjectionType::EquidistantCylindrical));
    // Corners run clockwise from the north-west, and latitude falls as y grows: from 40, -122 with
    // 0.1 degrees, pixel 1000, 1000 is at 39.9, -121.9.
    for (const QPoint corner : {QPoint(0, 0), QPoint(1, 0), QPoint(1, 1), QPoint(0, 1)}) {
        map.RefPoints.push_back({northWest.Latitude - corner.y() * degrees, northWest.Longitude + corner.x() * degrees,
                                 corner.x() * 1000, corner.y() * 1000});
    }
    map.BorderPolygon = map.RefPoints;
    map.CalibrateFromRefPoints();
    map.ComputeResolution();
    return map;
}

TCvnMapInfo InstalledMap(const QString& name, const TLatLong& northWest, double degrees) {
    // The path must match the FileName set in SquareMap.
    WriteHomeFile("maps/" + name + ".png", {});
    return SquareMap(name, northWest, degrees);
}

std::optional<TCvnMapInfo> MapWithSuspectDatum(const QString& name) {
    const TDatum* registered = DatumRegistry().FindDatum(GridDatum(GridDatumId::Nad27).Name);
    if (!registered) return std::nullopt;
    TCvnMapInfo suspect = SquareMap(name, {40, -122}, 0.1);
    suspect.Datum = *registered;
    // The rest of the datum stays as registered, so the flattening alone sets it apart.
    suspect.Datum.SetDeltaF(registered->GetDeltaF() + 1e-5);
    return suspect;
}
