#pragma once

#include <optional>

#include "core/geo/lat_long_box.h"

/// The location with its longitude brought back from beyond the date line; nothing for what is no location at all.
constexpr std::optional<TLatLong> WrapLocation(const TLatLong& location) {
    const TLatLong wrapped = NormalizeLongitude(location);
    return IsValidLatLong(wrapped) ? std::optional(wrapped) : std::nullopt;
}

/// The same, but throws ECorvaneConvert.
TLatLong RequireLocation(const TLatLong& location);
