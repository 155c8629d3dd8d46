#include "platform/numbers.h"

#include <QtEndian>

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>

namespace {

std::string_view Trimmed(std::string_view text) {
    constexpr std::string_view Blanks = " \t\r\n";
    const auto first = text.find_first_not_of(Blanks);
    return first == text.npos ? std::string_view() : text.substr(first, text.find_last_not_of(Blanks) - first + 1);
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
    const auto value = ParseAll<double>(Trimmed(text));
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
    return QString::number(qbswap(std::bit_cast<quint64>(value)), 16).toUpper().rightJustified(16, '0');
}

std::optional<double> ParseHexDouble(QStringView text) {
    const auto bits = ParseAll<quint64>(ViewOf(text.toLatin1()), 16);
    if (!bits || text.size() != 16) return std::nullopt;
    return std::bit_cast<double>(qbswap(*bits));
}
