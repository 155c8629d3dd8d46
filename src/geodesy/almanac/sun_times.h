#pragma once

#include <optional>

#include "core/types.h"

struct TSunEvent {
    /// Zone time, to the nearest minute; the last half minute of the day is 24:00.
    int Hour = 0;
    int Minute = 0;
    /// Degrees from north through east.
    double Azimuth = 0;
};

struct TSunriseSunsetResult {
    bool SunDownAllDay = false;
    bool SunUpAllDay = false;
    std::optional<TSunEvent> Sunrise;
    std::optional<TSunEvent> Sunset;
};

/// `zoneHours` is what must be added to zone time to get UT, so it is positive west of Greenwich. Dates before 1583
/// are of the Julian calendar.
TSunriseSunsetResult ComputeSunriseSunset(int year, int month, int day, double zoneHours, const TLatLong& location);
