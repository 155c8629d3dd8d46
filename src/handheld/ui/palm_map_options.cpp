#include "handheld/ui/palm_map_options.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QSpinBox>

#include "core/ui/dialog.h"

namespace PalmMapOptions {

void FillCodeCombo(QComboBox& combo, std::span<const TItem> items) {
    for (const TItem& item : items) combo.addItem(Translate(item.Caption), item.Code);
}

TScaleRows AddScaleRows(QWidget* parent, QFormLayout& form, const std::function<void()>& changed) {
    const TText texts[] = {TText{"F0306220", "Small Scale:"}, TText{"F0306230", "Mid. Scale:"},
                           TText{"F0306240", "Large Scale:"}};
    const char* boxNames[] = {"SmallScaleCheckBox", "MidScaleCheckBox", "LargeScaleCheckBox"};
    const char* spinNames[] = {"SmallScaleSpinEdit", "MidScaleSpinEdit", "LargeScaleSpinEdit"};
    TScaleRows rows;
    for (int i = 0; i < 3; ++i) {
        QCheckBox* box = rows.Boxes[i] = Make<QCheckBox>(parent, boxNames[i], Translate(texts[i]));
        QSpinBox* spin = rows.Spins[i] = Make<QSpinBox>(parent, spinNames[i]);
        spin->setRange(1, 800);
        spin->setSuffix("%");
        form.addRow(box, spin);
        QObject::connect(box, &QCheckBox::toggled, spin, &QWidget::setEnabled);
        QObject::connect(box, &QCheckBox::toggled, parent, changed);
        QObject::connect(spin, &QSpinBox::valueChanged, parent, changed);
    }
    return rows;
}

}  // namespace PalmMapOptions
