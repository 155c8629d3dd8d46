#pragma once

#include <span>

#include "geodesy/datums/datum.h"

/// The datums that the program itself relies on, whatever the registry holds.
enum class GridDatumId {
    Belgium72,
    IgnFrance,
    Agd84,
    AustriaMgi,
    Nad27Canada,
    Netherlands,
    Finland,
    Potsdam,
    CampInchauspe,
    Ireland1975,
    IsraelCassini,
    Nad27,
    Grs1980,
    Nad83,
    NewZealand1949,
    Rt90,
    Krovak,
    HungaryEov,
    OldHawaiian,
    PuertoRico,
    IsraelItm,
    Ch1903,
    Osgb36,
    Wgs72,
    Wgs84,
};

/// In the order of `GridDatumId`.
std::span<const TDatum> GridDatums();
const TDatum& GridDatum(GridDatumId id);

inline const TDatum& Wgs84Datum() {
    return GridDatum(GridDatumId::Wgs84);
}

inline TDatum CreateOsgb36Datum() {
    return GridDatum(GridDatumId::Osgb36);
}

/// Shifts nothing, but makes a UPS projection compute on the International 1924 ellipsoid.
const TDatum& UpsDatum();
