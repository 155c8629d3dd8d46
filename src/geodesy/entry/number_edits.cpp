/*
 * Provides line edits that refuse a keystroke which would spoil the number. The shared validator
 * trims the text, lets an empty one pass and leaves the rest to Accepts of the derived field. The
 * real-number field also keeps the value it was given beside the text, so that rounding for
 * display loses nothing, and changed_ tells which of the two counts.
 */
#include "geodesy/entry/number_edits.h"

#include <QApplication>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QValidator>

#include "platform/format.h"
#include "platform/numbers.h"

namespace {

// A double carries fifteen decimal digits faithfully; digits beyond them may be noise from the
// binary form.
constexpr int SignificantDigits = 15;

bool Matches(const QString& text, const QRegularExpression& pattern) {
    return pattern.match(text).hasMatch();
}

double ParseReal(QString text) {
    return ParseDouble(text.replace(QLocale().decimalPoint(), ".")).value_or(0);
}

/// Never with an exponent, which could not be typed.
QString FixedText(double value) {
    // Rounding first drops that noise: 0.1 + 0.2 becomes 0.3 instead of 0.30000000000000004.
    const double rounded = QString::number(value, 'g', SignificantDigits).toDouble();
    // Adding 0.0 turns a negative zero into a plain one, so "-0" is never shown.
    return QString::number(rounded + 0.0, 'f', QLocale::FloatingPointShortest).replace(".", QLocale().decimalPoint());
}

}  // namespace

class TNumberEdit::TValidator : public QValidator {
public:
    explicit TValidator(TNumberEdit* edit) : QValidator(edit), edit_(*edit) {}

    State validate(QString& text, int& /*caret*/) const override {
        const QString trimmed = text.trimmed();
        // There is no intermediate state, so Accepts has to let through unfinished text such as a
        // lone minus, or a negative number could not be typed.
        return trimmed.isEmpty() || edit_.Accepts(trimmed) ? Acceptable : Invalid;
    }

private:
    const TNumberEdit& edit_;
};

TNumberEdit::TNumberEdit(QWidget* parent) : QLineEdit("0", parent) {
    setValidator(new TValidator(this));
    // What is dropped on a field goes to the panel around it.
    setAcceptDrops(false);
    connect(this, &QLineEdit::inputRejected, &QApplication::beep);
    connect(this, &QLineEdit::textChanged, this, &TNumberEdit::OnChange);
}

QSize TNumberEdit::sizeHint() const {
    constexpr int digitsForFrame = 2;
    return {fontMetrics().horizontalAdvance('0') * (widthInDigits_ + digitsForFrame), QLineEdit::sizeHint().height()};
}

void TNumberEdit::SetWidthInDigits(int digits) {
    widthInDigits_ = digits;
    updateGeometry();
}

TCvnFloatEdit::TCvnFloatEdit(QWidget* parent) : TNumberEdit(parent) {
    connect(this, &QLineEdit::textChanged, this, [this] { changed_ = changed_ || !showingValue_; });
}

double TCvnFloatEdit::Value() const {
    return changed_ ? ParseReal(text()) : value_;
}

void TCvnFloatEdit::SetValue(double value) {
    if (!std::isfinite(value)) return;
    const QString shown = formatString_.isEmpty() ? FixedText(value) : Format(formatString_, value).trimmed();
    // Both the text as shown and the value itself must pass. With a range of 0 to 9.96 and the
    // format "%.1f", 9.96 would show as 10.0 and is refused.
    if (!Accepts(shown) || !InRange(value)) return;
    value_ = value;
    changed_ = false;
    // The same text needs no signal, but the new value has already been stored above.
    if (shown == text()) return;
    const QScopedValueRollback showing(showingValue_, true);
    setText(shown);
    setCursorPosition(0);
}

void TCvnFloatEdit::SetRange(double minValue, double maxValue) {
    minValue_ = minValue;
    maxValue_ = maxValue;
}

bool TCvnFloatEdit::InRange() const {
    return InRange(Value());
}

bool TCvnFloatEdit::InRange(double value) const {
    return maxValue_ <= minValue_ || (value >= minValue_ && value <= maxValue_);
}

bool TCvnFloatEdit::Accepts(const QString& text) const {
    static const QRegularExpression signedDigits("^-?[0-9]*$");
    const QString separator = QLocale().decimalPoint();
    // The separator is swapped for a digit so that one pattern does for all locales: "1.5" is
    // tested as "105". A lone "-" passes and reads as 0, while "1e5" fails on the letter.
    return text.count(separator) <= 1 && Matches(QString(text).replace(separator, "0"), signedDigits) &&
           InRange(ParseReal(text));
}

qint64 TCvnIntEdit::Value() const {
    return text().toLongLong();
}

void TCvnIntEdit::SetValue(qint64 value) {
    setText(QString::number(value));
    // Selected so that the next key typed replaces the whole number.
    selectAll();
}

bool TCvnIntEdit::Accepts(const QString& text) const {
    static const QRegularExpression pattern("^-?[0-9]+$");
    bool fits = false;
    // Fails beyond 64 bits, so 9223372036854775808 is refused. The pattern is still needed, as the
    // conversion alone would take "+5".
    text.toLongLong(&fits);
    return text == "-" || (fits && Matches(text, pattern));
}
