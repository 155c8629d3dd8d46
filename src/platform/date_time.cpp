/*
 * Converts between Qt's dates and fractional day counts, whole days being counted from one fixed
 * date.
 */
#include "platform/date_time.h"

#include <cmath>

#include "platform/numbers.h"

namespace {

constexpr qint64 MillisecondsPerDay = 86'400'000;
constexpr TDateTime FirstDay = -693593;
constexpr TDateTime AfterLastDay = 2958466;

QDate DayZero() {
    static const QDate day(1899, 12, 30);
    return day;
}

}  // namespace

TDateTime ToDateTime(const QDate& date, const QTime& time) {
    if (!date.isValid()) return 0;
    return DayZero().daysTo(date) + static_cast<double>(time.msecsSinceStartOfDay()) / MillisecondsPerDay;
}

TDateTime ToDateTime(const QDateTime& moment) {
    return ToDateTime(moment.date(), moment.time());
}

QDateTime ToQDateTime(TDateTime value) {
    // Written as a negation so that NaN, which fails every comparison, is refused too.
    if (!(value >= FirstDay && value < AfterLastDay)) return {};
    // For 25569.5 this leaves 43,200,000 ms, which is noon on 1 January 1970.
    const qint64 milliseconds = Round64(value * MillisecondsPerDay) - Round64(UnixEpoch) * MillisecondsPerDay;
    return QDateTime::fromMSecsSinceEpoch(milliseconds, Qt::UTC);
}
