#pragma once

#include <QLineEdit>

/// A field for one kind of number. A key that would spoil the number is refused with a beep; an empty or unfinished
/// text reads as 0.
class TNumberEdit : public QLineEdit {
    Q_OBJECT
public:
    QSize sizeHint() const override;
    /// How many digits the field asks room for.
    void SetWidthInDigits(int digits);

signals:
    /// The text changed, by the user's hand or the program's.
    void OnChange();

protected:
    explicit TNumberEdit(QWidget* parent);

    /// `text` is trimmed and not empty.
    virtual bool Accepts(const QString& text) const = 0;

private:
    class TValidator;

    int widthInDigits_ = 9;
};

/// A real number, with the decimal separator of the user's locale.
class TCvnFloatEdit : public TNumberEdit {
    Q_OBJECT
public:
    explicit TCvnFloatEdit(QWidget* parent = nullptr);

    /// The value last set while the text is as it showed it, so that a value shown rounded reads back whole; else the
    /// number typed.
    double Value() const;
    /// A value that is out of range or not finite leaves the field as it is.
    void SetValue(double value);
    /// Both ends included. There is no range unless `maxValue` is the greater. A key that would take the number out
    /// of the range is refused with a beep; an empty field is let through, and reads as 0.
    void SetRange(double minValue, double maxValue);
    bool InRange() const;
    double MinValue() const { return minValue_; }
    double MaxValue() const { return maxValue_; }
    /// For `SetValue`, such as "%.3f". Without one a value shows up to fifteen significant digits.
    void SetFormatString(const QString& format) { formatString_ = format; }

protected:
    bool Accepts(const QString& text) const override;

private:
    bool InRange(double value) const;

    QString formatString_;
    double minValue_ = 0;
    double maxValue_ = 0;
    double value_ = 0;
    /// The text changed since `SetValue` last showed `value_`.
    bool changed_ = true;
    bool showingValue_ = false;
};

class TCvnIntEdit : public TNumberEdit {
    Q_OBJECT
public:
    explicit TCvnIntEdit(QWidget* parent = nullptr) : TNumberEdit(parent) {}

    qint64 Value() const;
    void SetValue(qint64 value);

protected:
    bool Accepts(const QString& text) const override;
};
