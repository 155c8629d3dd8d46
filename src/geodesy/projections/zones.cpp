/*
 * Finds the zone of a position in the UTM, Canadian MTM and French NTF grids by comparing it with
 * fixed limits. MtmZoneAt holds the Canadian limits, and MtmZoneFromLatLon turns its empty answer
 * into an exception. None of the functions keeps state, and longitudes are expected in degrees
 * within ±180.
 */
#include "geodesy/projections/zones.h"

#include "core/translate.h"
#include "platform/numbers.h"

namespace {

constexpr int UtmZoneCount = 60;
constexpr int LastMtmZone = 32;
constexpr double DegreesPerGrad = 0.9;

}  // namespace

int UtmZoneFromLatLon(const TLatLong& position) {
    const auto [latitude, longitude] = position;
    const bool southernNorway = latitude >= 56 && latitude < 64 && longitude >= 0 && longitude < 12;
    if (southernNorway) return longitude < 3 ? 31 : 32;
    const bool svalbard = latitude >= 72 && latitude <= 84 && longitude >= 0 && longitude < 42;
    if (svalbard) return longitude < 9 ? 31 : longitude < 21 ? 33 : longitude < 33 ? 35 : 37;
    // Longitude 180 would give 360 / 6 + 1 = 61, so the clamp brings it back to 60.
    return std::clamp(Trunc(longitude + 180) / 6 + 1, 1, UtmZoneCount);
}

std::optional<int> MtmZoneAt(const TLatLong& position) {
    const double west = -position.Longitude;
    const bool northernOntario = position.Latitude > 46;
    if (west >= 85.5 && west <= 143.5) return std::min(Trunc((west - 82.5) / 3) + 13, LastMtmZone);
    if (west >= 56.5 && west < 78) return Trunc((west - 56.5) / 3) + 3;
    if (west >= 51.5 && west < 56.5) return west < 54.5 ? 1 : 2;
    // Must come before the next test, which overlaps it: at 81° west, latitude 48 gives zone 12
    // here, latitude 44 zone 11 below.
    if (west >= 80.25 && west < 85.5 && northernOntario) return west < 82.5 ? 12 : 13;
    if (west >= 78 && west < 84) return west < 81 ? 10 : 11;
    return std::nullopt;
}

int MtmZoneFromLatLon(const TLatLong& position) {
    if (const std::optional<int> zone = MtmZoneAt(position)) return *zone;
    throw ECorvaneConvert(Translate("G00750", "Location not covered by grid"));
}

double MtmCentralMeridian(int zone) {
    if (zone == 1) return -53;
    if (zone == 2) return -56;
    if (zone >= 3 && zone <= 11) return -(3 * zone + 49.5);
    // Zone 12 gives -81, east of zone 11's -82.5, because the two series overlap.
    return -(45 + 3.0 * zone);
}

int NtfZoneFromLat(const TLatLong& position) {
    const double grads = position.Latitude / DegreesPerGrad;
    return grads > 53.5 ? 0 : grads > 50.5 ? 1 : grads > 47 ? 2 : 3;
}
