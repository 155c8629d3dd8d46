#include "core/ui/color_button.h"

#include <QColorDialog>

#include "core/translate.h"

TColorButton::TColorButton(QWidget* parent) : QToolButton(parent) {
    setIconSize({40, 14});
    setToolTip(Translate("Color.Choose", "Choose a color"));
    SetColor(Qt::black);
    connect(this, &QToolButton::clicked, this, [this] {
        QColorDialog dialog(color_, this);
        dialog.setObjectName("ColorDialog");
        dialog.setOption(QColorDialog::DontUseNativeDialog);
        if (dialog.exec()) SetColor(dialog.selectedColor());
    });
}

void TColorButton::SetColor(const QColor& color) {
    if (color == color_) return;
    color_ = color;
    QPixmap swatch(iconSize());
    swatch.fill(color);
    setIcon(swatch);
    emit ColorChanged(color);
}
