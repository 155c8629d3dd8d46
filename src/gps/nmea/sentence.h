#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "core/types.h"

/// Whether the XOR of the characters between the first one and '*' equals the two hex digits after it.
bool IsNmeaChecksumValid(std::string_view sentence);

/// From "ddmm.mmm", "N" or "S", "dddmm.mmm", "E" or "W". Empty when a field is unreadable or out of range.
std::optional<TLatLong> TryParseNmeaLatLon(std::string_view latitude, std::string_view northSouth,
                                           std::string_view longitude, std::string_view eastWest);
/// The same, but throws EBadData.
TLatLong ParseNmeaLatLon(std::string_view latitude, std::string_view northSouth, std::string_view longitude,
                         std::string_view eastWest);

/// The fields of a sentence, as views into it. Field 0 is "$GPRMC"; one that is not there, or lies beyond the 255th
/// character, is empty.
class TNmeaFields {
public:
    explicit TNmeaFields(std::string_view sentence);

    std::size_t Count() const { return count_; }
    std::string_view operator[](std::size_t index) const {
        if (index >= count_) return {};
        return {text_ + starts_[index], static_cast<std::size_t>(starts_[index + 1] - starts_[index] - 1)};
    }
    /// The first character, or 0.
    char Letter(std::size_t index) const { return (*this)[index].empty() ? 0 : (*this)[index][0]; }
    /// Empty unless it is a plain decimal number within the bounds.
    std::optional<double> Number(std::size_t index, double lowest, double highest) const;
    /// For counts and the like: 0 unless it is such a number. Decimals are cut off.
    int Whole(std::size_t index, int highest) const;
    /// The four fields from `index` on.
    std::optional<TLatLong> Position(std::size_t index) const;
    /// "hhmmss.sss" as milliseconds since midnight.
    std::optional<int> TimeOfDay(std::size_t index) const;
    /// "ddmmyy" as the day of a TDateTime, in the years 1980 to 2079.
    std::optional<int> Day(std::size_t index) const;

private:
    static constexpr std::size_t MaxLength = 255;

    const char* text_;
    /// Where each field starts, and where one more would.
    std::array<std::uint16_t, MaxLength + 2> starts_;
    std::size_t count_ = 0;
};

inline int TNmeaFields::Whole(std::size_t index, int highest) const {
    int value = 0;
    for (const char c : (*this)[index]) {
        if (c < '0' || c > '9' || value > highest) return c == '.' && value <= highest ? value : 0;
        value = value * 10 + (c - '0');
    }
    return value <= highest ? value : 0;
}
