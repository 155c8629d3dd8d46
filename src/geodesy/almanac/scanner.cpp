/*
 * Reads values from text under a scanf-like format. ScanFormatted walks the format, matching
 * literals itself and turning each directive into a type, a width and a set of allowed characters;
 * the field is the run of input within those, which is then converted and stored through the next
 * target. The helpers consume format and input by shortening the caller's views, so the order of
 * their calls matters. Targets filled before a misfit keep their values.
 */
#include "geodesy/almanac/scanner.h"

#include <bitset>
#include <charconv>

#include "platform/errors.h"
#include "platform/numbers.h"

namespace {

using TCharSet = std::bitset<256>;
using TValue = std::variant<std::int64_t, double, QByteArray>;

constexpr std::string_view Blanks = "\b\n\r ";
constexpr double MoneyUnits = 10000;

struct TDirective {
    char Type = 0;
    // The largest value stands for no limit.
    std::size_t Width = std::string_view::npos;
    bool Assigns = true;
    TCharSet Characters;
};

// The text must not be empty; callers check first.
char Take(std::string_view& text) {
    const char first = text.front();
    text.remove_prefix(1);
    return first;
}

bool TakeIf(std::string_view& text, char wanted) {
    if (!text.starts_with(wanted)) return false;
    text.remove_prefix(1);
    return true;
}

void SkipBlanks(std::string_view& text) {
    // The search gives npos when only blanks are left, and removing more than the size is
    // undefined.
    text.remove_prefix(std::min(text.find_first_not_of(Blanks), text.size()));
}

TCharSet SetOf(std::string_view characters) {
    TCharSet set;
    for (const unsigned char character : characters) set.set(character);
    return set;
}

unsigned char TakeSetCharacter(std::string_view& format) {
    // A backslash escapes only when something follows it, so there is still a character to take.
    if (format.size() > 1) TakeIf(format, '\\');
    return Take(format);
}

/// Takes what follows '[', up to and with ']'.
std::optional<TCharSet> ParseCharSet(std::string_view& format) {
    // An immediate ']' closes the set and leaves it empty; a literal one needs a backslash.
    const bool negated = TakeIf(format, '^');
    TCharSet set;
    while (!TakeIf(format, ']')) {
        if (format.empty()) return std::nullopt;
        const unsigned low = TakeSetCharacter(format);
        // A '-' just before ']' is literal: "a-c]" gives a, b and c, but "a-]" gives a and '-'.
        // TakeIf comes last so that '-' is consumed only for a range.
        const bool isRange = format.size() > 1 && format[1] != ']' && TakeIf(format, '-');
        const unsigned high = isRange ? TakeSetCharacter(format) : low;
        if (high < low) return std::nullopt;
        // Counts in unsigned, as an unsigned char could never pass a high of 255.
        for (unsigned character = low; character <= high; ++character) set.set(character);
    }
    return negated ? ~set : set;
}

// These sets only bound the field; whether it forms a number is left to Convert. An unknown type
// ends the scan.
std::optional<TCharSet> CharactersOf(char type) {
    switch (type) {
        case 'c': return ~TCharSet();
        case 's': return ~SetOf(Blanks);
        case 'h':
        case 'd':
        case 'i': return SetOf("-0123456789");
        case 'u': return SetOf("0123456789");
        case 'e':
        case 'f':
        case 'g':
        case 'm': return SetOf("+-.0123456789Ee");
        case 'x':
        case 'p': return SetOf("$-0123456789ABCDEFXabcdefx");
        default: return std::nullopt;
    }
}

/// Takes what follows '%'.
std::optional<TDirective> ParseConversion(std::string_view& format) {
    TDirective directive;
    directive.Assigns = !TakeIf(format, '*');
    // Without digits, or with a number too large, from_chars leaves Width as it was, so the field
    // is unlimited.
    const char* widthEnd = std::from_chars(format.data(), format.data() + format.size(), directive.Width).ptr;
    format.remove_prefix(widthEnd - format.data());
    if (format.empty()) return std::nullopt;

    directive.Type = Take(format);
    const bool hasSet = directive.Type == '[';
    const auto characters = hasSet ? ParseCharSet(format) : CharactersOf(directive.Type);
    if (!characters) return std::nullopt;
    // A 'c' straight after the set belongs to the directive and is not matched as a literal.
    if (hasSet) directive.Type = TakeIf(format, 'c') ? 'c' : 's';
    // An empty set falls back to that of the type, so "%[]" reads like "%s".
    directive.Characters = characters->any() ? *characters : *CharactersOf(directive.Type);
    if (directive.Type == 'c' && directive.Width == std::string_view::npos) directive.Width = 1;
    return directive;
}

// Greedy up to the width: "%3d%d" on "12345" gives 123 and 45. The field is empty when the first
// character is not in the set, which still counts as a value for text.
std::string_view ReadField(std::string_view& input, const TDirective& directive) {
    const std::size_t limit = std::min(directive.Width, input.size());
    std::size_t length = 0;
    while (length < limit && directive.Characters[static_cast<unsigned char>(input[length])]) ++length;
    const std::string_view field = input.substr(0, length);
    input.remove_prefix(length);
    return field;
}

template <class Stored, class Parsed>
std::optional<TValue> As(const std::optional<Parsed>& parsed) {
    return parsed ? std::optional<TValue>(static_cast<Stored>(*parsed)) : std::nullopt;
}

std::optional<TValue> Convert(std::string_view field, char type) {
    const QByteArray bytes(field.data(), std::ssize(field));
    switch (type) {
        case 'c':
        case 's': return bytes;
        case 'i':
        case 'u': return As<std::int64_t>(ParseInt64(QString::fromLatin1(bytes)));
        case 'e':
        case 'f':
        case 'g': return As<double>(ParseDouble(field));
        case 'm': {
            const auto amount = ParseDouble(field);
            // 12.5 becomes 125000.
            return amount ? std::optional<TValue>(Round64(*amount * MoneyUnits)) : std::nullopt;
        }
        case 'x': {
            // Unmarked digits get a '$' in front, so that "1F" is parsed as "$1F".
            const bool marked = field.starts_with('$') || bytes.toLower().startsWith("0x");
            return As<std::int64_t>(ParseInt((marked ? "" : "$") + std::string(field)));
        }
        default: return As<std::int64_t>(ParseInt(field));
    }
}

/// False when a number meets a text target, or a text a number's.
bool StoreField(const TValue& value, const TScanTarget& target) {
    // A real number does not go into an integer target either. The branch is resolved at compile
    // time because visit instantiates each pair of types, including those with no cast.
    const auto store = []<class From, class To>(const From& from, To* to) {
        constexpr bool fits = std::is_same_v<From, To> || (std::is_integral_v<From> && std::is_arithmetic_v<To>);
        if constexpr (fits) *to = static_cast<To>(from);
        return fits;
    };
    return std::visit(store, value, target);
}

}  // namespace

int ScanFormatted(std::string_view input, std::string_view format, std::initializer_list<TScanTarget> targets) {
    auto target = targets.begin();
    while (!format.empty()) {
        const char next = Take(format);
        if (next != '%' || TakeIf(format, '%')) {
            // Blanks in the format match any run of blanks, even none, and literals may have
            // blanks before them: "%d:%d" reads both numbers of "12 : 5".
            SkipBlanks(input);
            if (Blanks.find(next) == std::string_view::npos && !TakeIf(input, next)) break;
            continue;
        }
        const auto directive = ParseConversion(format);
        if (!directive) break;
        if (directive->Type != 'c') SkipBlanks(input);
        // Comes before the check on targets, so surplus directives do not throw once the input is
        // used up.
        if (input.empty()) break;
        const auto value = Convert(ReadField(input, *directive), directive->Type);
        if (!value) break;
        // A skipped field must still convert: "%*d%d" on "7 8" stores 8 and returns 1.
        if (!directive->Assigns) continue;
        if (target == targets.end()) throw ECorvane("Insufficent pointers for format specifiers!");
        if (!StoreField(*value, *target)) break;
        ++target;
    }
    return static_cast<int>(target - targets.begin());
}
