#include "core/time/local_time.h"

#include <QRegularExpression>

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

QChar TimeSeparatorOf(const QLocale& locale) {
    // The first character between the hour and the minute fields that is neither a letter, a blank nor the quote
    // that marks literal text in a format.
    const QString format = locale.timeFormat(QLocale::ShortFormat);
    const qsizetype hour = format.indexOf(QRegularExpression("[hH]"));
    const qsizetype minute = format.indexOf(u'm', hour + 1);
    if (hour < 0 || minute < 0) return u':';
    for (qsizetype index = hour + 1; index < minute; ++index) {
        const QChar character = format[index];
        if (!character.isLetter() && !character.isSpace() && character != u'\'') return character;
    }
    return u':';
}

QChar TimeSeparator() {
    static const QChar separator = TimeSeparatorOf(QLocale());
    return separator;
}

QString FormatDuration(double days, QChar separator) {
    // Rounded to the millisecond first, so that a whole second is not cut down to the one before.
    const std::int64_t seconds = Round64(std::abs(days) * SecondsPerDay * 1000) / 1000;
    const std::int64_t hours = seconds / 3600;
    QString text = days < 0 ? "-" : "";
    if (hours >= 24) text += Format(Translate("G00660", "%d days"), hours / 24) + ' ';
    if (hours % 24 > 0) text += Format("%2.2d", hours % 24) + separator;
    return text + Format("%2.2d", seconds / 60 % 60) + separator + Format("%2.2d", seconds % 60);
}

QString LongTimeText(const QTime& time, const QLocale& locale) {
    return locale.toString(time, locale.timeFormat(QLocale::LongFormat).remove('t').trimmed());
}
