#include "core/ui/line_width_box.h"

#include <QPainter>

TLineWidthBox::TLineWidthBox(int thinnest, int thickest, QWidget* parent) : QComboBox(parent) {
    setIconSize({72, 14});
    for (int width = thinnest; width <= thickest; ++width) addItem(QString::number(width), width);
    SetColor(palette().color(QPalette::Text));
}

void TLineWidthBox::SetLineWidth(int width) {
    setCurrentIndex(std::clamp(width - itemData(0).toInt(), 0, count() - 1));
}

void TLineWidthBox::SetColor(const QColor& color) {
    for (int row = 0; row < count(); ++row) {
        const int width = std::max(itemData(row).toInt(), 1);
        QPixmap sample(iconSize());
        sample.fill(Qt::transparent);
        QPainter(&sample).fillRect(0, (sample.height() - width) / 2, sample.width(), width, color);
        setItemIcon(row, sample);
    }
}
