#pragma once

#include <QDateTime>

/// Days since 30 December 1899, the time of day in the fraction. The value knows no zone; 0 means "no time".
using TDateTime = double;

inline constexpr double SecondsPerDay = 86400;
inline constexpr TDateTime UnixEpoch = 25569;

/// The date and time as they read on the clock face, without a shift of zone. An invalid date gives 0.
TDateTime ToDateTime(const QDate& date, const QTime& time = QTime(0, 0));
TDateTime ToDateTime(const QDateTime& moment);

/// The same clock face, to the millisecond and marked as UTC. Invalid outside the years 1 to 9999.
QDateTime ToQDateTime(TDateTime value);

constexpr TDateTime FromUnixSeconds(double seconds) {
    return UnixEpoch + seconds / SecondsPerDay;
}

constexpr double ToUnixSeconds(TDateTime value) {
    return (value - UnixEpoch) * SecondsPerDay;
}
