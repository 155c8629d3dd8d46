/*
 * Builds and reads the form rows for a map's colours, compression and three scales.
 * `AddMapOptionRows` creates and connects the controls, `Show` sets them from stored values, and
 * `ChosenCode` and `ChosenScales` give the choices back. Colours and compression go by the code
 * stored with each item, not by its place in the list.
 */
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

// A code that its list lacks gives index -1, so nothing is chosen and `ApplyTo` leaves that code
// alone. The setters fire `changed` just as the user's edits do, so a caller that must tell them
// apart has to ignore it during this call.
void TMapOptionRows::Show(int pixelFormat, int compression, const TScaleBoxes& boxes) {
    Colours->setCurrentIndex(Colours->findData(pixelFormat));
    Compression->setCurrentIndex(Compression->findData(compression));
    for (int i = 0; i < 3; ++i) {
        Scales.Boxes[i]->setChecked(boxes.Ticked[i]);
        Scales.Spins[i]->setValue(boxes.Percent[i]);
        // The connection to `toggled` is not enough: it fires only on a change, so a box that was
        // unticked and stays so would leave its new spin box enabled.
        Scales.Spins[i]->setEnabled(boxes.Ticked[i]);
    }
}

TScaleBoxes TMapOptionRows::ChosenScales() const {
    TScaleBoxes boxes;
    for (int i = 0; i < 3; ++i) {
        boxes.Ticked[i] = Scales.Boxes[i]->isChecked();
        boxes.Percent[i] = Scales.Spins[i]->value();
    }
    return boxes;
}

std::optional<std::uint8_t> TMapOptionRows::ChosenCode(const QComboBox& combo) {
    // Without this test the missing data would read as 0, which can be a real code.
    if (combo.currentIndex() < 0) return std::nullopt;
    return static_cast<std::uint8_t>(combo.currentData().toInt());
}

TMapOptionRows AddMapOptionRows(QWidget* parent, QFormLayout& form, const QString& namePrefix,
                                std::span<const TItem> compressions, const std::function<void()>& changed,
                                const std::function<void()>& middleRows) {
    TMapOptionRows rows;
    rows.Colours = Make<QComboBox>(parent, namePrefix + "ColorsComboBox");
    FillCodeCombo(*rows.Colours, ColourItems);
    rows.Compression = Make<QComboBox>(parent, namePrefix + "CompressionComboBox");
    FillCodeCombo(*rows.Compression, compressions);
    form.addRow(Translate("F0306190", "Colors:"), rows.Colours);
    form.addRow(Translate("F0306200", "Compression:"), rows.Compression);
    // Optional, unlike `changed`, which is called unchecked and so must not be empty.
    if (middleRows) middleRows();
    rows.Scales = AddScaleRows(parent, form, changed);
    // Connected after the filling, since the first item added to an empty box moves its index from
    // -1 to 0 and would call `changed`.
    for (QComboBox* combo : {rows.Colours, rows.Compression}) {
        QObject::connect(combo, &QComboBox::currentIndexChanged, parent, changed);
    }
    return rows;
}

}  // namespace PalmMapOptions
