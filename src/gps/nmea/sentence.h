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

/// The fields of a sentence, as views into it. Field 0 is "$GPRMC"; one that is not there is empty.
class TNmeaFields {
public:
    explicit TNmeaFields(std::string_view sentence);

    std::size_t Count() const { return count_; }
    std::string_view operator[](std::size_t index) const { return index < count_ ? fields_[index] : ""; }
    /// The first character, or 0.
    char Letter(std::size_t index) const { return (*this)[index].empty() ? 0 : fields_[index][0]; }
    /// Empty unless it is a plain decimal number within the bounds.
    std::optional<double> Number(std::size_t index, double lowest, double highest) const;
    /// The four fields from `index` on.
    std::optional<TLatLong> Position(std::size_t index) const;
    /// "hhmmss.sss" as milliseconds since midnight.
    std::optional<int> TimeOfDay(std::size_t index) const;
    /// "ddmmyy" as the day of a TDateTime, in the years 1980 to 2079.
    std::optional<int> Day(std::size_t index) const;

private:
    std::array<std::string_view, 40> fields_;
    std::size_t count_ = 0;
};
