#pragma once

#include <QLocale>
#include <QTime>

#include <cstdint>

#include "platform/date_time.h"

// Both follow the rules of the system's time zone for that date. A value that is no date comes back unchanged.
TDateTime UtcToLocalTime(TDateTime utc);
TDateTime LocalTimeToUtc(TDateTime local);

/// The time in the locale's long time format without its zone, which would be the computer's whatever the time's is.
QString LongTimeText(const QTime& time, const QLocale& locale = QLocale());

/// The character that the locale's short time format puts between hours and minutes; ':' when it puts none.
QChar TimeSeparatorOf(const QLocale& locale);
/// The user's time separator, taken from the locale once.
QChar TimeSeparator();

/// Such as "1 days 12:00:00", "2 days 30:00", "02:05:00" or "-14:24" with ':' as the separator.
QString FormatDuration(double days, QChar separator = TimeSeparator());
