/*
 * Converts times, dates and positions between their text fields and the program's values, and
 * closes sentences with their checksum. Times are fractions of a day and dates whole days, so a
 * parsed date and time can be added. TryParseNmeaTimeOfDay reports bad text to its caller, while
 * ParseNmeaDate and ParseNmeaTime fall back on the current UTC date or time.
 */
#include "core/text/nmea_fields.h"

#include <QLocale>
#include <QtEndian>

#include <numeric>

#include "platform/clock.h"
#include "platform/format.h"
#include "platform/numbers.h"
#include "platform/stored_text.h"

namespace {

bool IsAllDigits(QStringView text) {
    return std::ranges::all_of(text, [](QChar character) { return character >= u'0' && character <= u'9'; });
}

TDateTime DayFraction(const QTime& time) {
    return time.msecsSinceStartOfDay() / (1000 * SecondsPerDay);
}

/// From the digits "hmmss" or "hhmmss".
QTime CompactTime(QStringView digits) {
    // 93005 splits into 9, 30 and 05. Digits such as 256000 give an invalid QTime, which the
    // callers check for.
    const int number = digits.toInt();
    return {number / 10000, number / 100 % 100, number % 100};
}

/// The user's short date, whose year may have two digits or four.
QDate LocalDate(const QString& text) {
    const QLocale locale;
    QString format =
        locale.dateFormat(QLocale::ShortFormat).replace("yyyy", "yy").replace("dd", "d").replace("MM", "M");
    constexpr int YearsFrom1900To2000 = 100;
    // Qt puts a two-digit year in the 1900s, so 24 is read as 1924 and moved to 2024. A year of
    // four digits is left to the second format.
    if (const QDate date = locale.toDate(text, format); date.isValid()) return date.addYears(YearsFrom1900To2000);
    return locale.toDate(text, format.replace("yy", "yyyy"));
}

QTime LocalTime(const QString& text) {
    const QLocale locale;
    // The user's own format comes first; the fixed ones also accept seconds or a 24-hour clock
    // where that format does not.
    for (const QString& format :
         QStringList{locale.timeFormat(QLocale::ShortFormat), "H:m:s", "H:m", "h:m:s AP", "h:m AP"}) {
        if (const QTime time = locale.toTime(text, format); time.isValid()) return time;
    }
    return {};
}

QString FormatNmeaAngle(double degrees, int degreeDigits, char hemisphere) {
    constexpr int PerMinute = 1000;
    constexpr int PerDegree = 60 * PerMinute;
    // Rounding the whole angle before splitting it lets the carry reach the degrees: 47.99999999
    // gives 4800.000, never 4760.000.
    const int thousandths = Round(std::abs(degrees) * PerDegree);
    return FormatInvariant("%.*d%2.2d.%3.3d,%s", degreeDigits, thousandths / PerDegree,
                           thousandths % PerDegree / PerMinute, thousandths % PerMinute, hemisphere);
}

}  // namespace

std::optional<TDateTime> TryParseNmeaTimeOfDay(QStringView text) {
    constexpr int Digits = 6;
    if (text.size() < Digits || !IsAllDigits(text.first(Digits))) return std::nullopt;
    const QTime time = CompactTime(text.first(Digits));
    if (!time.isValid()) return std::nullopt;

    double fraction = 0;
    // Skips the separator, whatever it is. Missing decimals count as zero, and so do decimals with
    // anything but digits in them.
    if (const QStringView decimals = text.mid(Digits + 1); IsAllDigits(decimals)) {
        // Works from the last digit: for "25", 5 becomes 0.5, then 2.5 becomes 0.25.
        for (const QChar digit : decimals | std::views::reverse) fraction = (fraction + digit.digitValue()) / 10;
    }
    return DayFraction(time) + fraction / SecondsPerDay;
}

QString FormatNmeaTime(TDateTime time) {
    return ToQDateTime(time).toString("HHmmss");
}

QString FormatNmeaLatLong(const TLatLong& location) {
    return FormatNmeaAngle(location.Latitude, 2, location.Latitude >= 0 ? 'N' : 'S') + ',' +
           FormatNmeaAngle(location.Longitude, 3, location.Longitude > 0 ? 'E' : 'W');
}

std::uint8_t NmeaChecksum(QByteArrayView body) {
    // Eight bytes at a time, folded into one at the end.
    quint64 sum = 0;
    for (; body.size() >= 8; body = body.sliced(8)) sum ^= qFromUnaligned<quint64>(body.data());
    // Each fold XORs the upper half into the lower, until the low byte holds the XOR of all eight.
    // Byte order does not matter to XOR, and the cast below drops the higher bits.
    for (const int bits : {32, 16, 8}) sum ^= sum >> bits;
    return std::accumulate(body.begin(), body.end(), static_cast<std::uint8_t>(sum), std::bit_xor<std::uint8_t>());
}

QByteArray AppendNmeaChecksum(QByteArrayView sentence) {
    // The leading '$' is not part of the checksum. An empty sentence has none to skip and gets 00.
    const char checksum = sentence.isEmpty() ? 0 : static_cast<char>(NmeaChecksum(sentence.sliced(1)));
    return sentence.toByteArray() + '*' + QByteArray(1, checksum).toHex().toUpper() + "\r\n";
}

QByteArray AppendNmeaChecksum(QStringView sentence) {
    return AppendNmeaChecksum(QByteArrayView(ToAnsi(sentence)));
}

int CountDigits(QStringView text) {
    text = text.trimmed();
    // Empty text gives 0, not -1, as it has no character that fails the test.
    return IsAllDigits(text) ? text.size() : -1;
}

TDateTime ParseNmeaDate(QStringView text) {
    const QString trimmed = text.trimmed().toString();
    const int digits = CountDigits(trimmed);
    // Six digits get their century first: "240315" is read as 20240315.
    const QDate date = digits == 6 || digits == 8
                           ? QDate::fromString(digits == 6 ? "20" + trimmed : trimmed, u"yyyyMMdd")
                           : LocalDate(trimmed);
    return date.isValid() ? ToDateTime(date) : std::floor(NowUtc());
}

TDateTime ParseNmeaTime(QStringView text) {
    text = text.trimmed();
    const int digits = CountDigits(text);
    const QTime time = digits == 5 || digits == 6 ? CompactTime(text) : LocalTime(text.toString());
    // The remainder by 1 keeps the time of day and drops the date.
    return time.isValid() ? DayFraction(time) : std::fmod(NowUtc(), 1);
}
