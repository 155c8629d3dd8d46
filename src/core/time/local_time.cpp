#include "core/time/local_time.h"

#include <ctime>

#include "core/translate.h"
#include "platform/format.h"
#include "platform/numbers.h"

namespace {

/// Days that local time is ahead at that moment. The C library is asked because whole tracks pass through here.
TDateTime ZoneOffsetAt(TDateTime utc) {
    constexpr double RoundingSlack = 0.0005;
    const std::time_t seconds = Round64(std::floor(ToUnixSeconds(utc) + RoundingSlack));
    std::tm local{};
    return localtime_r(&seconds, &local) ? local.tm_gmtoff / SecondsPerDay : 0;
}

bool IsDate(TDateTime value) {
    constexpr TDateTime Year1 = -693593;
    constexpr TDateTime Year10000 = 2958466;
    return value != 0 && value >= Year1 && value < Year10000;
}

}  // namespace

TDateTime UtcToLocalTime(TDateTime utc) {
    return IsDate(utc) ? utc + ZoneOffsetAt(utc) : utc;
}

TDateTime LocalTimeToUtc(TDateTime local) {
    if (!IsDate(local)) return local;
    // A reading that a change of the clocks repeats or skips is taken with the offset from before the change.
    const TDateTime before = ZoneOffsetAt(local - 1);
    const TDateTime after = ZoneOffsetAt(local - before);
    return local - (after != before && ZoneOffsetAt(local - after) == after ? after : before);
}

QString FormatDuration(double days) {
    // Rounded to the millisecond first, so that a whole second is not cut down to the one before.
    const std::int64_t seconds = Round64(std::abs(days) * SecondsPerDay * 1000) / 1000;
    const std::int64_t hours = seconds / 3600;
    QString text = days < 0 ? "-" : "";
    if (hours >= 24) text += Format(Translate("G00660", "%d days"), hours / 24) + ' ';
    // After whole days the hours stand even when there are none, so that minutes are not read as hours.
    if (hours > 0) text += Format("%2.2d:", hours % 24);
    return text + Format("%2.2d:%2.2d", seconds / 60 % 60, seconds % 60);
}

QString LongTimeText(const QTime& time, const QLocale& locale) {
    return locale.toString(time, locale.timeFormat(QLocale::LongFormat).remove('t').trimmed());
}
