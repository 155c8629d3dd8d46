/*
 * Fills a combo box with consecutive line widths, keeping each as its row's data beside a drawn
 * sample, and redraws the samples when the colour or display mode changes.
 */
#include "core/ui/line_width_box.h"

#include <QEvent>
#include <QPainter>

#include "core/graphics/display_mode.h"

TLineWidthBox::TLineWidthBox(int thinnest, int thickest, QWidget* parent) : QComboBox(parent) {
    setIconSize({72, 14});
    for (int width = thinnest; width <= thickest; ++width) addItem(QString::number(width), width);
    ShowSamples();
    connect(&DisplayModeEvents(), &TDisplayModeEvents::OnDisplayModeChange, this, &TLineWidthBox::ShowSamples);
}

void TLineWidthBox::SetLineWidth(int width) {
    // Rows rise by one from the thinnest width, so the difference is the row: with 2 first, width
    // 5 gives row 3. Widths outside the range select the nearest end.
    setCurrentIndex(std::clamp(width - itemData(0).toInt(), 0, count() - 1));
}

void TLineWidthBox::SetColor(const QColor& color) {
    color_ = color;
    ShowSamples();
}

void TLineWidthBox::changeEvent(QEvent* event) {
    QComboBox::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && !color_) ShowSamples();
}

/// In the colour chosen, as the map draws it by dusk and night; until one is chosen, in that of the text.
void TLineWidthBox::ShowSamples() {
    const QColor ink = color_ ? AdaptColorToDisplayMode(*color_) : palette().color(QPalette::Text);
    for (int row = 0; row < count(); ++row) {
        // A width of 0 still gets a one-pixel sample.
        const int width = std::max(itemData(row).toInt(), 1);
        QPixmap sample(iconSize());
        sample.fill(Qt::transparent);
        // The temporary painter ends with this statement, before the pixmap is handed to the icon.
        QPainter(&sample).fillRect(0, (sample.height() - width) / 2, sample.width(), width, ink);
        setItemIcon(row, sample);
    }
}
