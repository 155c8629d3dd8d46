#pragma once

#include <QGridLayout>
#include <QWidget>

#include <optional>

/// One value of an instrument: a small caption over large figures, which shrink to fit.
class TReadout : public QWidget {
    Q_OBJECT
public:
    /// What follows the last blank of a text is drawn small, as the unit, when it is a word.
    enum class Style { WithUnit, Plain };

    /// `Plain` for names and positions, which are drawn whole.
    TReadout(const QString& caption, Style style, QWidget* parent);

    /// An empty text shows dashes.
    void SetText(const QString& text);
    const QString& Text() const { return text_; }
    void SetCaption(const QString& caption);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString caption_;
    QString text_;
    const bool plain_;
};

/// Lays readouts out in rows. Disable it to grey values that are old.
class TReadoutPanel : public QWidget {
public:
    TReadoutPanel(int columns, QWidget* parent);

    TReadout* Add(const QString& objectName, const QString& caption);
    /// A row of its own, for a name or a position.
    TReadout* AddWide(const QString& objectName, const QString& caption);
    /// Puts `widget` in the first column of the next `rows` rows, beside the readouts that come next.
    void AddBeside(QWidget& widget, int rows);

private:
    /// The next cell that nothing spans, from the current one.
    int FreeCell();

    QGridLayout* grid_;
    int columns_;
    int cell_ = 0;
};

/// `font` at a multiple of its size.
QFont ScaledFont(QFont font, double factor, QFont::Weight weight = QFont::Normal);
/// The text colour of the widget's palette, let through by `opacity`.
QColor InkOf(const QWidget& widget, double opacity = 1);
