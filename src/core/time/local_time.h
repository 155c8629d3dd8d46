#pragma once

#include <cstdint>

#include "platform/date_time.h"

// Both follow the rules of the system's time zone for that date. A value that is no date comes back unchanged.
TDateTime UtcToLocalTime(TDateTime utc);
TDateTime LocalTimeToUtc(TDateTime local);

/// From local time, to the nearest second.
std::int64_t DateTimeToUnixTime(TDateTime local);

/// Gives UTC.
constexpr TDateTime UnixTimeToDateTime(std::uint32_t seconds) {
    return FromUnixSeconds(seconds);
}

/// Such as "1 days 12:00:00", "02:05:00" or "-14:24".
QString FormatDuration(double days);
