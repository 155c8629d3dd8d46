#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

#include "core/types.h"
#include "platform/date_time.h"

/// "hhmmss" with any decimals, as a fraction of a day; nothing when it is no time of day.
std::optional<TDateTime> TryParseNmeaTimeOfDay(QStringView text);
/// "hhmmss".
QString FormatNmeaTime(TDateTime time);
/// The four fields "ddmm.mmm,N,dddmm.mmm,E".
QString FormatNmeaLatLong(const TLatLong& location);

/// The XOR of the bytes, which are those between a sentence's '$' and its '*'.
std::uint8_t NmeaChecksum(QByteArrayView body);
/// The bytes to send: the sentence, which starts with its '$', then '*', two upper-case hex digits and CR LF. Upper
/// case because NMEA 0183 writes the checksum so and receivers that compare it as text refuse lower case.
QByteArray AppendNmeaChecksum(QByteArrayView sentence);
QByteArray AppendNmeaChecksum(QStringView sentence);

// The compact date and time columns of text imports.

/// The length of the trimmed text when it is all digits, else -1.
int CountDigits(QStringView text);
/// "yymmdd" from the year 2000 on, "yyyymmdd" or the user's date format; else today's UTC date.
TDateTime ParseNmeaDate(QStringView text);
/// "hmmss", "hhmmss" or the user's time format; else the current UTC time of day.
TDateTime ParseNmeaTime(QStringView text);
