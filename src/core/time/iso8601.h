#pragma once

#include <optional>

#include "platform/date_time.h"
#include "platform/errors.h"

// Zone offsets are in days, east positive. Every reader throws EIso8601 for a text that it cannot read.

struct EIso8601 : ECorvane {
    using ECorvane::ECorvane;
};

/// A clock reading and the zone that it is in.
struct TZonedTime {
    TDateTime Time = 0;
    TDateTime Offset = 0;
};

/// Such as "2009-05-01T12:34:56.789+02:00"; an offset of a minute or less is written as "Z".
QString FormatIso8601(TDateTime offset, TDateTime time);

/// The UTC time of such a text; one without a zone is taken as UTC. Throws EIso8601 that tells why a text cannot be
/// read.
TDateTime ParseIso8601(QStringView text);
/// The same as a clock reading and its zone. Never throws: gives nothing for a text that it cannot read.
std::optional<TZonedTime> TryParseIso8601(QStringView text);

/// yyyy-mm-dd, yyyy-mm, yyyy-ddd, yyyymmdd or yyyyddd.
TDateTime ParseIso8601Date(QStringView text);
/// With or without colons; the last field may have decimals.
TDateTime ParseIso8601Time(QStringView text);
TDateTime ParseIso8601Zone(QStringView text);
