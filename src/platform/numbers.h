#pragma once

#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>

/// The nearest integer, halves to even. Saturates, and gives 0 for a value that is not a number.
inline int Round(double value) {
    return std::isnan(value) ? 0 : static_cast<int>(std::lrint(std::clamp(value, -2147483648.0, 2147483647.0)));
}

inline std::int64_t Round64(double value) {
    return std::isnan(value) ? 0 : std::llrint(std::clamp(value, -9.2e18, 9.2e18));
}

/// Towards zero, with the same care.
inline int Trunc(double value) {
    return std::isnan(value) ? 0 : static_cast<int>(std::clamp(value, -2147483648.0, 2147483647.0));
}

inline int Floor(double value) {
    return Trunc(std::floor(value));
}

inline int Ceil(double value) {
    return Trunc(std::ceil(value));
}

template <std::floating_point T>
constexpr T DegToRad(T degrees) {
    return degrees * (std::numbers::pi_v<T> / 180);
}

template <std::floating_point T>
constexpr T RadToDeg(T radians) {
    return radians * (180 / std::numbers::pi_v<T>);
}

// Numbers in files and protocols: '.' whatever the locale. Blanks around the number are allowed, anything else is not,
// and neither is a value that is not finite. Bytes go in as `std::string_view`.

std::optional<double> ParseDouble(QStringView text);
std::optional<double> ParseDouble(std::string_view text);
/// Decimal, or hexadecimal behind '$' or "0x".
std::optional<int> ParseInt(QStringView text);
std::optional<int> ParseInt(std::string_view text);
std::optional<std::int64_t> ParseInt64(QStringView text);

/// At most fifteen significant digits and no trailing zeros; very large and very small values get an exponent.
QString FloatToText(double value);

/// The eight bytes of the number as sixteen lower-case hex digits, lowest byte first. The reader takes either case.
QString DoubleToHex(double value);
std::optional<double> ParseHexDouble(QStringView text);
