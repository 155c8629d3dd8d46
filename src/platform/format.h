#pragma once

#include <QString>

#include <concepts>
#include <initializer_list>
#include <variant>

// The format texts of the translation table and of stored formats: %[index:][-][width][.precision]type, where width
// and precision may be '*'.
//   d, u  integer, padded with zeros to `precision` digits    x  the same in upper-case hex
//   f     `precision` decimals (default 2)                    n  the same with thousands separators
//   e     scientific, `precision` digits in all               g  shortest form, at most `precision` digits
//   s     text, cut to `precision` characters                 %% a per-cent sign
// Width always pads with blanks. Texts may come from translators, so nothing throws: an argument of the wrong kind is
// converted and a missing one is left empty.

struct TFormatArgument {
    template <std::integral T>
    TFormatArgument(T value) : Value(static_cast<qint64>(value)) {}
    template <std::floating_point T>
    TFormatArgument(T value) : Value(static_cast<double>(value)) {}
    TFormatArgument(QString value) : Value(std::move(value)) {}
    TFormatArgument(QChar value) : Value(QString(value)) {}
    TFormatArgument(char value) : Value(QString(QChar::fromLatin1(value))) {}
    TFormatArgument(const char* value) : Value(QString::fromUtf8(value)) {}

    std::variant<qint64, double, QString> Value;
};

enum class Separators { Invariant, Local };

QString FormatArguments(QStringView format, std::initializer_list<TFormatArgument> arguments, Separators separators);

/// For files and protocols: '.' for decimals and ',' for thousands.
template <class... Arguments>
QString FormatInvariant(const QString& format, const Arguments&... arguments) {
    return FormatArguments(format, {TFormatArgument(arguments)...}, Separators::Invariant);
}

/// For what the user reads: the separators of the user's locale.
template <class... Arguments>
QString Format(const QString& format, const Arguments&... arguments) {
    return FormatArguments(format, {TFormatArgument(arguments)...}, Separators::Local);
}
