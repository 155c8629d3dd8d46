/*
 * Expands a format text in one pass from left to right. Literal text is copied, and each per-cent
 * sign leads to a directive being read, an argument being fetched and converted to the kind that
 * the type letter wants, and the result being padded. The unread text and the position of the next
 * argument are shared state, so the order in which directives and arguments are read matters.
 * Inserted text is not scanned again, so a per-cent sign inside an argument stays as it is.
 */
#include "platform/format.h"

#include <QLocale>

#include <optional>
#include <span>

#include "platform/numbers.h"

namespace {

constexpr int LargestWidth = 255;

struct TDirective {
    bool LeftAligned = false;
    int Width = 0;
    // Empty differs from 0: without a precision 'f' shows two decimals, with 0 none.
    std::optional<int> Precision;
    char Type = 0;
};

double AsDouble(const TFormatArgument& argument) {
    if (const auto* integer = std::get_if<qint64>(&argument.Value)) return *integer;
    if (const auto* text = std::get_if<QString>(&argument.Value)) return ParseDouble(*text).value_or(0);
    return std::get<double>(argument.Value);
}

// An integer is returned directly, since a detour through double would lose digits beyond 2^53.
// Text that is no number becomes 0.
qint64 AsInteger(const TFormatArgument& argument) {
    const auto* integer = std::get_if<qint64>(&argument.Value);
    return integer ? *integer : Round64(AsDouble(argument));
}

QString AsText(const TFormatArgument& argument) {
    if (const auto* text = std::get_if<QString>(&argument.Value)) return *text;
    if (const auto* integer = std::get_if<qint64>(&argument.Value)) return QString::number(*integer);
    return FloatToText(std::get<double>(argument.Value));
}

QString IntegerText(qint64 value, const TDirective& directive) {
    const int digits = directive.Precision.value_or(0);
    if (directive.Type == 'd') {
        // The sign stays outside the padding: -42 with precision 5 gives -00042. Removing it from
        // the text also works for the lowest qint64, which cannot be negated.
        return (value < 0 ? "-" : "") + QString::number(value).remove('-').rightJustified(digits, '0');
    }
    // A negative value that fits 32 bits is shown as 32 bits, so -1 in hex is FFFFFFFF; a lower
    // one takes all 64.
    const quint64 bits = value < 0 && value >= INT32_MIN ? static_cast<quint32>(value) : static_cast<quint64>(value);
    return QString::number(bits, directive.Type == 'x' ? 16 : 10).toUpper().rightJustified(digits, '0');
}

/// With '.' for decimals and ',' for thousands.
QString FloatText(double value, const TDirective& directive) {
    // Qt counts the digits after the point, the directive all of them, hence the minus one. At
    // least one decimal is shown.
    if (directive.Type == 'e') return QString::number(value, 'E', std::max(directive.Precision.value_or(15), 2) - 1);
    if (directive.Type == 'g') return QString::number(value == 0 ? 0 : value, 'G', directive.Precision.value_or(15));

    QString text = QString::number(std::abs(value), 'f', directive.Precision.value_or(2));
    // Judged after rounding, so that -0.001 with two decimals gives 0.00 without a minus.
    const bool showsZero = std::ranges::all_of(text, [](QChar c) { return c == u'0' || c == u'.'; });
    if (directive.Type == 'n') {
        const qsizetype point = text.contains('.') ? text.indexOf('.') : text.size();
        // From right to left, so that an insertion does not shift the places still to come:
        // 1234567.89 gets commas at 4, then at 1.
        for (qsizetype at = point - 3; at > 0; at -= 3) text.insert(at, ',');
    }
    return value < 0 && !showsZero ? '-' + text : text;
}

// Splits at the point before replacing commas, so the two separators cannot be confused where a
// locale swaps them.
QString WithLocalSeparators(const QString& number) {
    const QLocale locale;
    QStringList halves = number.split('.');
    halves.front().replace(',', locale.groupSeparator());
    return halves.join(locale.decimalPoint());
}

class TFormatter {
public:
    TFormatter(QStringView format, std::span<const TFormatArgument> arguments, Separators separators)
        : rest_(format), arguments_(arguments), separators_(separators) {}

    QString Run() {
        QString result;
        for (qsizetype percent = rest_.indexOf('%'); percent >= 0; percent = rest_.indexOf('%')) {
            result += rest_.first(percent);
            rest_ = rest_.sliced(percent + 1);
            result += Accept('%') ? "%" : Substitute();
        }
        return result += rest_;
    }

private:
    QString Substitute() {
        // Taken before reading, because an index or '*' moves the argument position too. An
        // unknown type restores both, so "50% of" comes out unchanged.
        const auto before = std::pair(rest_, next_);
        const TDirective directive = ReadDirective();
        if (std::string_view("duxfnegs").find(directive.Type) == std::string_view::npos) {
            std::tie(rest_, next_) = before;
            return "%";
        }
        // Fetched after the directive is read, since each '*' takes its argument first.
        const TFormatArgument* argument = NextArgument();
        const QString text = argument ? TextOf(*argument, directive) : QString();
        return directive.LeftAligned ? text.leftJustified(directive.Width) : text.rightJustified(directive.Width);
    }

    TDirective ReadDirective() {
        TDirective directive;
        directive.LeftAligned = Accept('-');
        directive.Width = ReadNumber();
        if (Accept(':')) {
            // The number before a colon was an index, counted from 0; later directives go on from
            // there.
            next_ = directive.Width;
            directive.LeftAligned = Accept('-');
            directive.Width = ReadNumber();
        }
        if (Accept('.')) directive.Precision = ReadNumber();
        if (!rest_.isEmpty()) {
            directive.Type = rest_.front().toLower().toLatin1();
            rest_ = rest_.sliced(1);
        }
        return directive;
    }

    int ReadNumber() {
        if (Accept('*')) {
            const TFormatArgument* argument = NextArgument();
            return argument ? std::clamp<qint64>(AsInteger(*argument), 0, LargestWidth) : 0;
        }
        int number = 0;
        for (; !rest_.isEmpty() && rest_.front().isDigit(); rest_ = rest_.sliced(1)) {
            // Capped at each digit, so a long run of digits cannot overflow.
            number = std::min(number * 10 + rest_.front().digitValue(), LargestWidth);
        }
        return number;
    }

    QString TextOf(const TFormatArgument& argument, const TDirective& directive) const {
        switch (directive.Type) {
            // A length of -1 makes `left` keep the whole text.
            case 's': return AsText(argument).left(directive.Precision.value_or(-1));
            case 'd':
            case 'u':
            case 'x': return IntegerText(AsInteger(argument), directive);
        }
        const QString number = FloatText(AsDouble(argument), directive);
        return separators_ == Separators::Local ? WithLocalSeparators(number) : number;
    }

    bool Accept(char c) {
        if (!rest_.startsWith(QLatin1Char(c))) return false;
        rest_ = rest_.sliced(1);
        return true;
    }

    const TFormatArgument* NextArgument() { return next_ < arguments_.size() ? &arguments_[next_++] : nullptr; }

    QStringView rest_;
    std::span<const TFormatArgument> arguments_;
    Separators separators_;
    std::size_t next_ = 0;
};

}  // namespace

QString FormatArguments(QStringView format, std::initializer_list<TFormatArgument> arguments, Separators separators) {
    return TFormatter(format, {arguments.begin(), arguments.size()}, separators).Run();
}
