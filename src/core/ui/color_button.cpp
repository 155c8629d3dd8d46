#include "core/ui/color_button.h"

#include <QColorDialog>

#include "core/graphics/display_mode.h"
#include "core/translate.h"

namespace {

/// What the dialog's custom colours hold until one is set: a white block each.
constexpr QRgb EmptyCustomColor = 0xFFFFFFFF;

/// By dusk and night the empty custom colours show the ground of a field, as white does by day, while the dialog is
/// open. The colours set stay as they are, and the empty ones are empty again afterwards, so that none is stored.
class TEmptyCustomColors {
public:
    explicit TEmptyCustomColors(const QColor& ground) : ground_(ground.rgb()) {
        if (GetDisplayMode() == DisplayMode::Day) return;
        for (int i = 0; i < QColorDialog::customCount(); ++i) {
            if (QColorDialog::customColor(i).rgba() != EmptyCustomColor) continue;
            QColorDialog::setCustomColor(i, ground_);
            empty_.push_back(i);
        }
    }
    ~TEmptyCustomColors() {
        for (const int i : empty_) {
            if (QColorDialog::customColor(i).rgba() == ground_) QColorDialog::setCustomColor(i, EmptyCustomColor);
        }
    }
    TEmptyCustomColors(const TEmptyCustomColors&) = delete;
    TEmptyCustomColors& operator=(const TEmptyCustomColors&) = delete;

private:
    QRgb ground_;
    std::vector<int> empty_;
};

}  // namespace

TColorButton::TColorButton(QWidget* parent) : QToolButton(parent) {
    setIconSize({40, 14});
    setToolTip(Translate("Color.Choose", "Choose a color"));
    SetColor(Qt::black);
    connect(this, &QToolButton::clicked, this, [this] {
        const TEmptyCustomColors empty(palette().color(QPalette::Base));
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
