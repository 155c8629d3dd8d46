#pragma once

#include <optional>

#include "core/types.h"

/// 1 to 60, with the exceptions of Norway and Svalbard.
int UtmZoneFromLatLon(const TLatLong& position);
/// The Canadian three-degree zone, 1 to 32, or nothing outside them.
std::optional<int> MtmZoneAt(const TLatLong& position);
/// The same; throws ECorvaneConvert outside the zones.
int MtmZoneFromLatLon(const TLatLong& position);
/// -53, -56, -58.5, ... as the numbers of the zones go west.
double MtmCentralMeridian(int zone);
/// The French Lambert zone: 0 to 3 for I to IV.
int NtfZoneFromLat(const TLatLong& position);

constexpr double UtmCentralMeridian(int zone) {
    return zone * 6.0 - 183;
}
