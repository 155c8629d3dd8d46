#include "platform/numbers.h"

#include <QtEndian>

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

/// Digits with at most one point among them, perhaps after a minus, as files nearly always write numbers. Up to 2^53
/// and 22 decimals, both the digits as an integer and the power of ten are exact, so that the one rounding of the
/// division gives the nearest number, as `std::from_chars` does. Gives nothing for any other text.
std::optional<double> ParsePlainDecimal(std::string_view text) {
    constexpr int MostDigits = 19;
    constexpr std::uint64_t MostExact = std::uint64_t(1) << 53;
    static constexpr auto PowersOfTen = [] {
        std::array<double, 23> powers{1};
        for (std::size_t i = 1; i < powers.size(); ++i) powers[i] = powers[i - 1] * 10;
        return powers;
    }();
    const bool negative = text.starts_with('-');
    if (negative) text.remove_prefix(1);
    std::uint64_t digits = 0;
    int digitCount = 0;
    int decimals = 0;
    bool hasPoint = false;
    for (const char c : text) {
        if (c >= '0' && c <= '9') {
            if (++digitCount > MostDigits) return std::nullopt;
            digits = digits * 10 + (c - '0');
            decimals += hasPoint;
        } else if (c == '.' && !hasPoint) {
            hasPoint = true;
        } else {
            return std::nullopt;
        }
    }
    if (digitCount == 0 || digits > MostExact || decimals >= std::ssize(PowersOfTen)) return std::nullopt;
    const double value = static_cast<double>(digits) / PowersOfTen[decimals];
    return negative ? -value : value;
}

template <class T, class... Base>
std::optional<T> ParseAll(std::string_view text, Base... base) {
    if (text.starts_with('+') && !text.starts_with("+-")) text.remove_prefix(1);
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base...);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

/// Hex digits fill all bits of the number, so "$FFFFFFFF" is -1.
template <class T>
std::optional<T> ParseInteger(std::string_view text) {
    text = Trimmed(text);
    for (const std::string_view prefix : {"$", "0x", "0X"}) {
        if (text.starts_with(prefix)) return ParseAll<std::make_unsigned_t<T>>(text.substr(prefix.size()), 16);
    }
    return ParseAll<T>(text);
}

std::string_view ViewOf(const QByteArray& bytes) {
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

/// Converts as `QStringView::toLatin1` does, a character beyond Latin-1 becoming '?', but a short text on the stack.
template <class Parse>
auto ParseLatin1(QStringView text, Parse parse) {
    constexpr qsizetype ShortText = 64;
    if (text.size() > ShortText) return parse(ViewOf(text.toLatin1()));
    std::array<char, ShortText> bytes;
    std::ranges::transform(text, bytes.begin(), [](QChar c) { return c.unicode() < 0x100 ? char(c.unicode()) : '?'; });
    return parse(std::string_view(bytes.data(), text.size()));
}

}  // namespace

std::optional<double> ParseDouble(std::string_view text) {
    text = Trimmed(text);
    if (const auto plain = ParsePlainDecimal(text)) return plain;
    const auto value = ParseAll<double>(text);
    return value && std::isfinite(*value) ? value : std::nullopt;
}

std::optional<double> ParseDouble(QStringView text) {
    return ParseLatin1(text, [](std::string_view bytes) { return ParseDouble(bytes); });
}

std::optional<int> ParseInt(std::string_view text) {
    return ParseInteger<int>(text);
}

std::optional<int> ParseInt(QStringView text) {
    return ParseLatin1(text, [](std::string_view bytes) { return ParseInt(bytes); });
}

std::optional<std::int64_t> ParseInt64(QStringView text) {
    return ParseInteger<std::int64_t>(ViewOf(text.toLatin1()));
}

QString FloatToText(double value) {
    return QString::number(value == 0 ? 0 : value, 'G', 15);
}

QString DoubleToHex(double value) {
    return QString::number(qbswap(std::bit_cast<quint64>(value)), 16).rightJustified(16, '0');
}

std::optional<double> ParseHexDouble(QStringView text) {
    const auto bits = ParseAll<quint64>(ViewOf(text.toLatin1()), 16);
    if (!bits || text.size() != 16) return std::nullopt;
    return std::bit_cast<double>(qbswap(*bits));
}
