/*
 * Fills the custom colours of Qt's colour dialog, which the whole program shares, from a settings
 * key before a button's dialog opens, and writes them back afterwards.
 */
#include "vector/ui/custom_colours.h"

#include <QColorDialog>

#include "core/ui/color_button.h"
#include "platform/format.h"

namespace {

constexpr int CustomColourCount = 16;

QString CustomColourName(int index) {
    return FormatInvariant("Custom Color %d", index);
}

// Qt may offer fewer places than are kept, so the loops stop at the smaller count.
int KeptCount() {
    return std::min(CustomColourCount, QColorDialog::customCount());
}

}  // namespace

void KeepCustomColours(TColorButton& button, const Settings& key) {
    // The dialog opens on the click, after the press, and has closed when the click's later handlers run.
    QObject::connect(&button, &QToolButton::pressed, &button, [key] {
        for (int i = 0; i < KeptCount(); ++i)
            QColorDialog::setCustomColor(i, key.ReadColor(CustomColourName(i), QColorDialog::customColor(i)));
    });
    QObject::connect(&button, &QToolButton::clicked, &button, [key] {
        for (int i = 0; i < KeptCount(); ++i) {
            const QColor colour = QColorDialog::customColor(i);
            // An invalid colour stands for a missing entry and differs from any real one, so the
            // first visit writes every place and later ones just the changes.
            if (key.ReadColor(CustomColourName(i), QColor()) != colour) key.WriteColor(CustomColourName(i), colour);
        }
    });
}
