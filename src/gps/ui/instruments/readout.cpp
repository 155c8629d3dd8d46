/*
 * Paints captioned values and arranges them in a grid. Setting a text or caption only stores it
 * and asks for a repaint; the size of the figures is worked out afresh at each paint, from the
 * room left under the caption. The panel keeps a running cell number, counted row by row, which
 * its adding methods move on, so the order of their calls decides the layout.
 */
#include "gps/ui/instruments/readout.h"

#include <QPainter>

#include "core/ui/dialog.h"

namespace {

constexpr double Padding = 8;

}  // namespace

QFont ScaledFont(QFont font, double factor, QFont::Weight weight) {
    // QFontInfo gives a point size even for a font that was set in pixels, whose own pointSizeF()
    // is -1. Qt refuses sizes of zero or less, hence the floor of 1.
    font.setPointSizeF(std::max(QFontInfo(font).pointSizeF() * factor, 1.0));
    font.setWeight(weight);
    return font;
}

QColor InkOf(const QWidget& widget, double opacity) {
    QColor ink = widget.palette().color(QPalette::Text);
    ink.setAlphaF(opacity);
    return ink;
}

TReadout::TReadout(const QString& caption, Style style, QWidget* parent)
    : QWidget(parent), plain_(style == Style::Plain) {
    SetCaption(caption);
}

void TReadout::SetText(const QString& text) {
    // The exchange hands back the former text, so setting the same value again costs no repaint.
    if (std::exchange(text_, text) != text) update();
}

void TReadout::SetCaption(const QString& caption) {
    caption_ = caption;
    setAccessibleName(caption);
    update();
}

QSize TReadout::sizeHint() const {
    return QSize(fontMetrics().height() * 8, fontMetrics().height() * (plain_ ? 3.3 : 3.8));
}

QSize TReadout::minimumSizeHint() const {
    // The figures are still half as large again as the text.
    return QSize(fontMetrics().height() * 6, fontMetrics().height() * 2.8);
}

void TReadout::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(InkOf(*this, 0.12));
    painter.setBrush(palette().base());
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);

    QRectF area = QRectF(rect()).adjusted(Padding, Padding / 2, -Padding, -Padding / 2);
    painter.setFont(ScaledFont(font(), 0.85));
    painter.setPen(InkOf(*this, 0.65));
    painter.drawText(area, Qt::AlignTop, painter.fontMetrics().elidedText(caption_, Qt::ElideRight, area.width()));
    area.setTop(area.top() + painter.fontMetrics().height());

    const qsizetype blank = text_.lastIndexOf(' ');
    // "12.5 km" splits into "12.5" and " km", the blank staying with the unit as its gap. "12 345"
    // ends in a digit and stays whole.
    const bool hasUnit = !plain_ && blank > 0 && text_.back().isLetter();
    const QString figures = text_.isEmpty() ? QString("– –") : hasUnit ? text_.left(blank) : text_;
    const QString unit = hasUnit ? text_.mid(blank) : QString();
    const double unitWidth = fontMetrics().horizontalAdvance(unit);
    const QFontMetricsF normal(ScaledFont(font(), 1, QFont::DemiBold));
    // The lesser of what height and width allow. With twice the normal height free, but only 1.9
    // times the width once the unit and the margin are taken off, the factor is 1.9.
    const double fitting = std::min(area.height() / normal.height() * (plain_ ? 0.8 : 1),
                                    (area.width() - unitWidth) / normal.horizontalAdvance(figures) * 0.95);
    painter.setFont(ScaledFont(font(), std::max(fitting, 0.7), QFont::DemiBold));
    const QFontMetricsF large(painter.font());
    // drawText takes the baseline here, so half a capital's height below the middle centres the
    // figures. The unit shares that baseline.
    const QPointF start(area.left(), area.center().y() + large.capHeight() / 2);
    painter.setPen(InkOf(*this, text_.isEmpty() ? 0.3 : 1));
    painter.drawText(start, figures);
    painter.setFont(font());
    painter.setPen(InkOf(*this, 0.65));
    painter.drawText(start + QPointF(large.horizontalAdvance(figures), 0), unit);
}

TReadoutPanel::TReadoutPanel(int columns, QWidget* parent)
    : QWidget(parent), grid_(new QGridLayout(this)), columns_(columns) {
    grid_->setContentsMargins({});
    grid_->setSpacing(4);
}

TReadout* TReadoutPanel::Add(const QString& objectName, const QString& caption) {
    auto* readout = Make<TReadout>(this, objectName, caption, TReadout::Style::WithUnit);
    const int cell = FreeCell();
    grid_->addWidget(readout, cell / columns_, cell % columns_);
    cell_ = cell + 1;
    return readout;
}

TReadout* TReadoutPanel::AddWide(const QString& objectName, const QString& caption) {
    auto* readout = Make<TReadout>(this, objectName, caption, TReadout::Style::Plain);
    // Rounds up to a row that is not begun: with two columns, cell 3 gives row 2, and so does cell
    // 4. The loop then passes rows whose first column is spanned.
    int row = (cell_ + columns_ - 1) / columns_;
    while (grid_->itemAtPosition(row, 0)) ++row;
    grid_->addWidget(readout, row, 0, 1, columns_);
    cell_ = (row + 1) * columns_;
    return readout;
}

void TReadoutPanel::AddBeside(QWidget& widget, int rows) {
    const int row = (cell_ + columns_ - 1) / columns_;
    grid_->addWidget(&widget, row, 0, rows, 1);
    // Goes back to the start of the row, since FreeCell steps over what `widget` spans. With three
    // columns and two rows from cell 0, the next readouts take cells 1, 2, 4 and 5.
    cell_ = row * columns_;
}

int TReadoutPanel::FreeCell() {
    int cell = cell_;
    while (grid_->itemAtPosition(cell / columns_, cell % columns_)) ++cell;
    return cell;
}
