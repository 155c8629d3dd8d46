/*
 * Splits a sentence into fields and reads them as numbers, angles, times and dates. Unreadable
 * text becomes not-a-number in the helpers, and an empty result once it passes a range check in
 * `Number` or `IsValidLatLong`. Fields refer to the caller's text, which must outlive them.
 */
#include "gps/nmea/sentence.h"

#include <charconv>
#include <chrono>
#include <cmath>

#include "core/text/nmea_fields.h"

namespace {

/// Not a number, unless the text is digits with a sign and a point at most. Much faster than `ParseDouble`.
double ParseDecimal(std::string_view text) {
    static constexpr double Powers[] = {1,    1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8, 1e9,
                                        1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18};
    // At most 18 characters, so the digits fit 64 bits and the count of decimals stays inside the
    // table.
    if (text.empty() || text.size() >= std::size(Powers)) return NAN;
    const bool isNegative = text[0] == '-';
    if (isNegative || text[0] == '+') text.remove_prefix(1);
    std::int64_t digits = 0;
    int decimals = -1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] >= '0' && text[i] <= '9') {
            // Digits are gathered as a whole number and divided once at the end, so 4807.038 is
            // 4807038 / 1000 with a single rounding.
            digits = digits * 10 + (text[i] - '0');
        } else if (text[i] == '.' && decimals < 0 && text.size() > 1) {
            decimals = text.size() - i - 1;
        } else {
            return NAN;
        }
    }
    // The text was a sign and nothing more.
    if (text.empty()) return NAN;
    const double value = isNegative ? -digits : digits;
    return decimals > 0 ? value / Powers[decimals] : value;
}

/// Not a number when it is unreadable.
double ParseAngle(std::string_view digits, std::string_view side, char positive, char negative) {
    const double value = ParseDecimal(digits);
    // Written as a negation so that not-a-number is turned down too. The limit is the same for
    // both angles, which leaves the narrower range of latitudes to `IsValidLatLong`.
    if (!(value >= 0 && value <= 18000) || side.size() != 1 || (side[0] != positive && side[0] != negative)) return NAN;
    // The hundreds are degrees and the rest minutes: 4807.038 is 48 degrees and 7.038 minutes, or
    // 48.1173.
    const int degrees = static_cast<int>(value) / 100;
    const double minutes = value - degrees * 100;
    return minutes < 60 ? (degrees + minutes / 60) * (side[0] == positive ? 1 : -1) : NAN;
}

}  // namespace

bool IsNmeaChecksumValid(std::string_view sentence) {
    const std::size_t star = sentence.find('*', 1);
    // Two characters must follow the star; anything after them is ignored.
    if (star == sentence.npos || star + 3 > sentence.size()) return false;
    const unsigned sum = NmeaChecksum(QByteArrayView(sentence.data() + 1, star - 1));
    const std::string_view digits = sentence.substr(star + 1, 2);
    unsigned stated = 0;
    // Both must be hexadecimal digits, in either case, or the parse stops short of the end.
    return std::from_chars(digits.begin(), digits.end(), stated, 16).ptr == digits.end() && stated == sum;
}

std::optional<TLatLong> TryParseNmeaLatLon(std::string_view latitude, std::string_view northSouth,
                                           std::string_view longitude, std::string_view eastWest) {
    const TLatLong position{ParseAngle(latitude, northSouth, 'N', 'S'), ParseAngle(longitude, eastWest, 'E', 'W')};
    return IsValidLatLong(position) ? std::optional(position) : std::nullopt;
}

TLatLong ParseNmeaLatLon(std::string_view latitude, std::string_view northSouth, std::string_view longitude,
                         std::string_view eastWest) {
    if (const auto position = TryParseNmeaLatLon(latitude, northSouth, longitude, eastWest)) return *position;
    throw EBadData("Invalid NMEA Lat/Long");
}

TNmeaFields::TNmeaFields(std::string_view sentence) : text_(sentence.data()) {
    const std::size_t length = std::min(sentence.find('*'), sentence.size());
    std::size_t next = 1;
    starts_[0] = 0;
    // Without a branch, since commas come too irregularly to be predicted.
#pragma GCC unroll 8
    for (std::size_t i = 0, end = length < MaxLength ? length : MaxLength; i < end; ++i) {
        // Every character writes a possible start, but only a comma moves on to the next slot, so
        // others are overwritten.
        starts_[next] = i + 1;
        next += sentence[i] == ',';
    }
    // Closes the last field as if a comma followed. "$GPGLL,1,A" gives the starts 0, 7, 9 and 11,
    // hence 3 fields. In a longer text the field cut off at the limit is not counted.
    if (length <= MaxLength) starts_[next++] = length + 1;
    count_ = next - 1;
}

std::optional<double> TNmeaFields::Number(std::size_t index, double lowest, double highest) const {
    const double value = ParseDecimal((*this)[index]);
    // Not-a-number fails both comparisons and so gives nothing.
    return value >= lowest && value <= highest ? std::optional(value) : std::nullopt;
}

std::optional<TLatLong> TNmeaFields::Position(std::size_t index) const {
    return TryParseNmeaLatLon((*this)[index], (*this)[index + 1], (*this)[index + 2], (*this)[index + 3]);
}

std::optional<int> TNmeaFields::TimeOfDay(std::size_t index) const {
    const auto value = Number(index, 0, 235961);
    // Without this a shortened "1235" would pass as 00:12:35.
    if (!value || (*this)[index].size() < 6) return std::nullopt;
    const int hours = static_cast<int>(*value) / 10000;
    const int minutes = static_cast<int>(*value) / 100 % 100;
    // For 123519.5 this leaves 19.5 seconds, and the result is 755 minutes and 19,500 ms, or
    // 45,319,500.
    const double seconds = *value - hours * 10000 - minutes * 100;
    if (minutes >= 60 || seconds >= 61) return std::nullopt;
    // A leap second stays inside its minute.
    return (hours * 60 + minutes) * 60'000 + std::min(static_cast<int>(seconds * 1000 + 0.5), 59'999);
}

std::optional<int> TNmeaFields::Day(std::size_t index) const {
    using namespace std::chrono;
    const auto value = Number(index, 0, 311299);
    // Day, month and year take two digits each, so a lost leading zero is turned down.
    if (!value || (*this)[index].size() != 6) return std::nullopt;
    const int digits = static_cast<int>(*value);
    const int shortYear = digits % 100;
    // Years 80 to 99 are in the 1900s and 00 to 79 in the 2000s: 230394 is 23 March 1994.
    const year_month_day date =
        year(shortYear + (shortYear < 80 ? 2000 : 1900)) / (digits / 100 % 100) / (digits / 10000);
    // Turns down days that the month does not have, such as 31 April.
    if (!date.ok()) return std::nullopt;
    return static_cast<int>(UnixEpoch + sys_days(date).time_since_epoch().count());
}
