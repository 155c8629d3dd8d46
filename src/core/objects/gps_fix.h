#pragma once

#include <cstdint>

#include "core/types.h"
#include "platform/date_time.h"

enum class GpsFixStatus : std::int32_t { NoFix, Fix, Differential };

/// The live values of a receiver.
struct TGpsFix {
    bool Valid = false;
    bool Differential = false;
    GpsFixStatus Status = GpsFixStatus::NoFix;
    /// Metres.
    double Altitude = 0;
    TLatLong Location;
    /// UTC.
    TDateTime Time = 0;
    /// Over ground, in km/h.
    double Speed = 0;
    /// Over ground, in degrees from true north.
    double Course = 0;
    /// Metres.
    double GeoidSeparation = 0;
    /// Degrees, east positive.
    double MagneticVariation = 0;

    bool operator==(const TGpsFix&) const = default;
};

static_assert(sizeof(TGpsFix) == 72);
