/*
 * Reads ISO 8601 texts into day counts and writes them back. A text is first tried in its
 * commonest layout by fixed positions; when that gives nothing, it is split at the "T" and at the
 * zone mark, and the date, time and zone readers take the pieces. Both ways give the clock reading
 * and its offset apart, and only ParseIso8601 subtracts one from the other to reach UTC. Bad input
 * travels as EIso8601 up to the two readers of whole texts, which add the text to the message or
 * turn it into an empty result.
 */
#include "core/time/iso8601.h"

#include <algorithm>
#include <array>
#include <numeric>

#include "core/translate.h"
#include "platform/format.h"
#include "platform/numbers.h"

namespace {

constexpr int MinutesPerDay = 1440;

[[noreturn]] void ThrowBadDate() {
    throw EIso8601(Translate("Iso8601.BadDate", "Error parsing date"));
}

[[noreturn]] void ThrowBadTime() {
    throw EIso8601(Translate("Iso8601.BadTime", "Error parsing time"));
}

/// An empty field counts as the first month or day.
int DateField(QStringView text) {
    constexpr qsizetype MostDigits = 4;
    const auto isDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    // Up to four plain digits are summed here: "2009" goes 2, 20, 200, 2009. Other text is left to
    // toUShort, which also fails above 65535.
    if (!text.isEmpty() && text.size() <= MostDigits && std::ranges::all_of(text, isDigit)) {
        return std::accumulate(text.begin(), text.end(), 0, [](int sum, QChar c) { return sum * 10 + c.digitValue(); });
    }
    bool isNumber = true;
    const int value = text.isEmpty() ? 1 : text.toUShort(&isNumber);
    if (!isNumber) ThrowBadDate();
    return value;
}

/// A day of three digits is the day of the year.
TDateTime MakeDate(QStringView year, QStringView month, QStringView day) {
    if (year.size() != 4) ThrowBadDate();
    // Day "032" of 2009 is January 1 plus 31 days, February 1; the month is not read then.
    const QDate date = day.size() == 3 ? QDate(DateField(year), 1, 1).addDays(DateField(day) - 1)
                                       : QDate(DateField(year), DateField(month), DateField(day));
    if (!date.isValid()) ThrowBadDate();
    return ToDateTime(date);
}

double TimeField(QStringView text) {
    const auto value = text.isEmpty() ? 0.0 : ParseDouble(text);
    // Tests whether there is a number at all, so a field of 0 passes.
    if (!value) ThrowBadTime();
    return *value;
}

// A fraction of a day: 6 hours give 21600 seconds, 0.25. Nothing limits the fields, so 24 hours
// give a whole day.
TDateTime TimeOfDay(double hours, double minutes, double seconds) {
    return (hours * 3600 + minutes * 60 + seconds) / SecondsPerDay;
}

TDateTime MakeTime(QStringView hours, QStringView minutes = {}, QStringView seconds = {}) {
    return TimeOfDay(TimeField(hours), TimeField(minutes), TimeField(seconds));
}

/// The two digits at `at` as a number; -1 for anything else.
int TwoDigits(QStringView text, qsizetype at) {
    const char16_t tens = text[at].unicode();
    const char16_t ones = text[at + 1].unicode();
    if (tens < u'0' || tens > u'9' || ones < u'0' || ones > u'9') return -1;
    return (tens - u'0') * 10 + (ones - u'0');
}

/// Where the zone begins in a text whose time begins at `timeStart`: at the first "Z", else at the first sign.
qsizetype ZoneStart(QStringView text, qsizetype timeStart) {
    for (const QChar mark : {u'Z', u'+', u'-'}) {
        if (const qsizetype zone = text.indexOf(mark, timeStart); zone >= 0) return zone;
    }
    return -1;
}

/// "yyyy-mm-ddThh:mm:ss", perhaps with decimals and then "Z" or "+hh:mm", as receivers and nearly all files write
/// it, gives the same as the general reading below in a fraction of its time. Gives nothing for any other text, which
/// the general reading then takes.
std::optional<TZonedTime> ParseCommonZonedTime(QStringView text) {
    constexpr qsizetype TimeStart = 11;
    constexpr qsizetype SecondsStart = 17;
    // The length comes first, because the tests after it index up to 16.
    if (text.size() <= SecondsStart || text[4] != u'-' || text[7] != u'-' || text[10] != u'T' || text[13] != u':' ||
        text[16] != u':') {
        return std::nullopt;
    }
    std::array<int, 6> fields{};
    // The year is read as two pairs, 20 and 09, joined below as 20 * 100 + 9.
    for (std::size_t index = 0; const qsizetype at : {0, 2, 5, 8, 11, 14}) {
        fields[index] = TwoDigits(text, at);
        if (fields[index++] < 0) return std::nullopt;
    }
    const auto [century, year, month, day, hours, minutes] = fields;
    const QDate date(century * 100 + year, month, day);
    if (!date.isValid()) return std::nullopt;

    const qsizetype zone = ZoneStart(text, TimeStart);
    // Positions 11 to 16 are known to be digits and colons by now, so a zone can only begin at 17
    // or later and the length is never negative.
    const QStringView secondsText = text.sliced(SecondsStart, (zone < 0 ? text.size() : zone) - SecondsStart);
    const auto seconds = secondsText.isEmpty() ? 0.0 : ParseDouble(secondsText);
    if (!seconds) return std::nullopt;
    TDateTime offset = 0;
    if (zone >= 0 && text.sliced(zone) != u"Z") {
        constexpr qsizetype ZoneSize = 6;
        const bool hasSign = text[zone] == u'+' || text[zone] == u'-';
        // The size is tested before the colon is looked up. A "Z" with more behind it has no sign
        // and ends here too.
        if (!hasSign || text.size() - zone != ZoneSize || text[zone + 3] != u':') return std::nullopt;
        const int zoneHours = TwoDigits(text, zone + 1);
        const int zoneMinutes = TwoDigits(text, zone + 4);
        if (zoneHours < 0 || zoneMinutes < 0) return std::nullopt;
        offset = TimeOfDay(zoneHours, zoneMinutes, 0);
        if (text[zone] == u'-') offset = -offset;
    }
    return TZonedTime{ToDateTime(date) + TimeOfDay(hours, minutes, *seconds), offset};
}

TZonedTime ParseZonedTime(QStringView text) {
    text = text.trimmed();
    if (const auto common = ParseCommonZonedTime(text)) return *common;
    const qsizetype separator = text.indexOf(u'T');
    if (separator < 0) throw EIso8601(Translate("Iso8601.NoSeparator", "No time separator."));

    QStringView time = text.sliced(separator + 1);
    TDateTime offset = 0;
    // Cut off first, so that the time reader meets no sign: "1234-0500" becomes "1234" and an
    // offset of minus five hours.
    if (const qsizetype zone = ZoneStart(time, 0); zone >= 0) {
        offset = ParseIso8601Zone(time.sliced(zone));
        time.truncate(zone);
    }
    return {ParseIso8601Date(text.first(separator)) + ParseIso8601Time(time), offset};
}

}  // namespace

QString FormatIso8601(TDateTime offset, TDateTime time) {
    // The time is written as given, not shifted by the offset, so it must already be the clock
    // reading in that zone.
    const QString text = ToQDateTime(time).toString(u"yyyy-MM-dd'T'HH:mm:ss.zzz");
    if (std::abs(offset) <= 1.0 / MinutesPerDay) return text + 'Z';
    // Rounded, since an offset held as a fraction of a day may fall just short of its minute; 5.5
    // / 24 gives 330, "05:30".
    const int minutes = Round(std::abs(offset) * MinutesPerDay);
    return text + FormatInvariant("%s%2.2d:%2.2d", offset > 0 ? '+' : '-', minutes / 60, minutes % 60);
}

TDateTime ParseIso8601(QStringView text) {
    try {
        const TZonedTime zoned = ParseZonedTime(text);
        // East is positive, so 12:34 at +02:00 is 10:34 UTC.
        return zoned.Time - zoned.Offset;
    } catch (const EIso8601& error) {
        throw EIso8601(Format("%s \"%s\": %s", Translate("Iso8601.Bad", "Error parsing ISO 8601 Time"),
                              text.trimmed().toString(), error.Message()));
    }
}

std::optional<TZonedTime> TryParseIso8601(QStringView text) {
    try {
        return ParseZonedTime(text);
    } catch (const EIso8601&) {
        return std::nullopt;
    }
}

TDateTime ParseIso8601Date(QStringView text) {
    const qsizetype dash = text.indexOf(u'-');
    // Without dashes the length decides: "2009121" is day 121, May 1, and "20090501" has month and
    // day.
    if (dash < 0) {
        if (text.size() == 7) return MakeDate(text.first(4), {}, text.sliced(4));
        if (text.size() == 8) return MakeDate(text.first(4), text.sliced(4, 2), text.sliced(6));
        ThrowBadDate();
    }
    const QStringView year = text.first(dash);
    const QStringView rest = text.sliced(dash + 1);
    if (const qsizetype second = rest.indexOf(u'-'); second >= 0) {
        return MakeDate(year, rest.first(second), rest.sliced(second + 1));
    }
    // An empty day counts as 1, so "2009-05" is May 1.
    if (rest.size() == 2) return MakeDate(year, rest, {});
    if (rest.size() == 3) return MakeDate(year, {}, rest);
    ThrowBadDate();
}

TDateTime ParseIso8601Time(QStringView text) {
    if (const qsizetype colon = text.indexOf(u':'); colon >= 0) {
        if (colon != 2) ThrowBadTime();
        const QStringView rest = text.sliced(3);
        const qsizetype second = rest.indexOf(u':');
        return second < 0 ? MakeTime(text.first(2), rest)
                          : MakeTime(text.first(2), rest.first(second), rest.sliced(second + 1));
    }
    const qsizetype point = text.indexOf(u'.');
    if (point == 0 || point > 6) ThrowBadTime();
    const qsizetype wholeDigits = point < 0 ? text.size() : point;
    // An odd number of digits means an hour of one digit: "93015" is 9, 30 and 15, while "1234.5"
    // is 12 hours and 34.5 minutes.
    const qsizetype hourDigits = 2 - wholeDigits % 2;
    if (wholeDigits <= 2) return MakeTime(text);
    if (wholeDigits <= 4) return MakeTime(text.first(hourDigits), text.sliced(hourDigits));
    return MakeTime(text.first(hourDigits), text.sliced(hourDigits, 2), text.sliced(hourDigits + 2));
}

TDateTime ParseIso8601Zone(QStringView text) {
    if (text == u"Z") return 0;
    if (text.startsWith(u'+')) return ParseIso8601Time(text.sliced(1));
    // The sign covers hours and minutes alike: "-05:30" is minus 5.5 hours.
    if (text.startsWith(u'-')) return -ParseIso8601Time(text.sliced(1));
    throw EIso8601(Translate("Iso8601.BadZone", "Invalid time zone"));
}
