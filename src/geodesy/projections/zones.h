#pragma once

#include "core/types.h"

/// 1 to 60, with the exceptions of Norway and Svalbard.
int UtmZoneFromLatLon(const TLatLong& position);
/// The Canadian three-degree zone, 1 to 32. Throws ECorvaneConvert outside them.
int MtmZoneFromLatLon(const TLatLong& position);
/// The French Lambert zone: 0 to 3 for I to IV.
int NtfZoneFromLat(const TLatLong& position);

constexpr double UtmCentralMeridian(int zone) {
    return zone * 6.0 - 183;
}
