/*
 * Paints the whole bar with plain fills and the style's arrow primitives, while the style still
 * supplies the geometry, so what is drawn matches where the mouse takes hold.
 */
#include "mapview/ui/flat_scroll_bar.h"

#include <QStyleOptionSlider>
#include <QStylePainter>

namespace {

constexpr QMargins Inset(3, 3, 3, 3);
constexpr float RestingOpacity = 0.3F;
constexpr float HeldOpacity = 0.55F;

}  // namespace

void TFlatScrollBar::paintEvent(QPaintEvent*) {
    QStyleOptionSlider option;
    initStyleOption(&option);
    const auto rectOf = [&](QStyle::SubControl part) {
        // The inset narrows only the drawing: a part 16 pixels wide is painted 10 wide but can be
        // grabbed across all 16.
        return style()->subControlRect(QStyle::CC_ScrollBar, &option, part, this) - Inset;
    };
    QStylePainter painter(this);
    painter.fillRect(rect(), palette().window());
    // With nothing to scroll, only the background is drawn.
    if (minimum() == maximum()) return;

    QColor thumb = palette().windowText().color();
    thumb.setAlphaF(isSliderDown() ? HeldOpacity : RestingOpacity);
    painter.fillRect(rectOf(QStyle::SC_ScrollBarSlider), thumb);

    const bool horizontal = orientation() == Qt::Horizontal;
    QStyleOption arrow = option;
    arrow.rect = rectOf(QStyle::SC_ScrollBarSubLine);
    painter.drawPrimitive(horizontal ? QStyle::PE_IndicatorArrowLeft : QStyle::PE_IndicatorArrowUp, arrow);
    arrow.rect = rectOf(QStyle::SC_ScrollBarAddLine);
    painter.drawPrimitive(horizontal ? QStyle::PE_IndicatorArrowRight : QStyle::PE_IndicatorArrowDown, arrow);
}
