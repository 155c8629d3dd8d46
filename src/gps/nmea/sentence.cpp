#include "gps/nmea/sentence.h"

#include <charconv>
#include <chrono>
#include <cmath>

#include "core/text/nmea_fields.h"

namespace {

/// Stricter than `ParseDouble`: a field has neither an exponent nor blanks.
std::optional<double> ParseDecimal(std::string_view text) {
    if (text.starts_with('+')) text.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(text.begin(), text.end(), value, std::chars_format::fixed);
    if (error != std::errc() || end != text.end() || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<double> ParseAngle(std::string_view digits, std::string_view side, std::string_view positive,
                                 std::string_view negative) {
    const auto value = ParseDecimal(digits);
    if (!value || *value < 0 || (side != positive && side != negative)) return std::nullopt;
    const double degrees = std::floor(*value / 100);
    const double minutes = *value - degrees * 100;
    if (minutes >= 60) return std::nullopt;
    return (degrees + minutes / 60) * (side == positive ? 1 : -1);
}

}  // namespace

bool IsNmeaChecksumValid(std::string_view sentence) {
    const std::size_t star = sentence.find('*', 1);
    if (star == sentence.npos || star + 3 > sentence.size()) return false;
    const unsigned sum = NmeaChecksum(QByteArrayView(sentence.data() + 1, star - 1));
    const std::string_view digits = sentence.substr(star + 1, 2);
    unsigned stated = 0;
    return std::from_chars(digits.begin(), digits.end(), stated, 16).ptr == digits.end() && stated == sum;
}

std::optional<TLatLong> TryParseNmeaLatLon(std::string_view latitude, std::string_view northSouth,
                                           std::string_view longitude, std::string_view eastWest) {
    const auto north = ParseAngle(latitude, northSouth, "N", "S");
    const auto east = ParseAngle(longitude, eastWest, "E", "W");
    if (!north || !east || !IsValidLatLong({*north, *east})) return std::nullopt;
    return TLatLong{*north, *east};
}

TLatLong ParseNmeaLatLon(std::string_view latitude, std::string_view northSouth, std::string_view longitude,
                         std::string_view eastWest) {
    if (const auto position = TryParseNmeaLatLon(latitude, northSouth, longitude, eastWest)) return *position;
    throw EBadData("Invalid NMEA Lat/Long");
}

TNmeaFields::TNmeaFields(std::string_view sentence) {
    sentence = sentence.substr(0, sentence.find('*'));
    std::size_t start = 0;
    for (std::size_t i = 0; i <= sentence.size() && count_ < fields_.size(); ++i) {
        if (i < sentence.size() && sentence[i] != ',') continue;
        fields_[count_++] = {sentence.data() + start, i - start};
        start = i + 1;
    }
}

std::optional<double> TNmeaFields::Number(std::size_t index, double lowest, double highest) const {
    const auto value = ParseDecimal((*this)[index]);
    return value && *value >= lowest && *value <= highest ? value : std::nullopt;
}

std::optional<TLatLong> TNmeaFields::Position(std::size_t index) const {
    return TryParseNmeaLatLon((*this)[index], (*this)[index + 1], (*this)[index + 2], (*this)[index + 3]);
}

std::optional<int> TNmeaFields::TimeOfDay(std::size_t index) const {
    const auto value = Number(index, 0, 235961);
    if (!value || (*this)[index].size() < 6) return std::nullopt;
    const int hours = static_cast<int>(*value) / 10000;
    const int minutes = static_cast<int>(*value) / 100 % 100;
    const double seconds = *value - hours * 10000 - minutes * 100;
    if (minutes >= 60 || seconds >= 61) return std::nullopt;
    // A leap second stays inside its minute.
    return (hours * 60 + minutes) * 60'000 + std::min(static_cast<int>(seconds * 1000 + 0.5), 59'999);
}

std::optional<int> TNmeaFields::Day(std::size_t index) const {
    using namespace std::chrono;
    const auto value = Number(index, 0, 311299);
    if (!value || (*this)[index].size() != 6) return std::nullopt;
    const int digits = static_cast<int>(*value);
    const int shortYear = digits % 100;
    const year_month_day date =
        year(shortYear + (shortYear < 80 ? 2000 : 1900)) / (digits / 100 % 100) / (digits / 10000);
    if (!date.ok()) return std::nullopt;
    return static_cast<int>(UnixEpoch + sys_days(date).time_since_epoch().count());
}
