#include "core/ui/color_button.h"

#include <QColorDialog>

#include "core/graphics/display_mode.h"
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
    connect(&DisplayModeEvents(), &TDisplayModeEvents::OnDisplayModeChange, this, &TColorButton::ShowSwatch);
}

void TColorButton::SetColor(const QColor& color) {
    if (color == color_) return;
    color_ = color;
    ShowSwatch();
    emit ColorChanged(color);
}

/// By night and dusk the swatch shows the colour as the map draws it, so that it does not dazzle.
void TColorButton::ShowSwatch() {
    QPixmap swatch(iconSize());
    swatch.fill(AdaptColorToDisplayMode(color_));
    setIcon(swatch);
}
