/*
 * Carries `Zone` and `South` into the fields when the dialog is shown and back out on OK, so a
 * caller sets them before opening it and a cancelled dialog leaves them alone.
 */
#include "geodesy/ui/utm_zone_dialog.h"

#include <QComboBox>
#include <QShowEvent>
#include <QSpinBox>

namespace {

// Must match the order in which the constructor adds the combo box items.
enum HemisphereItem { NorthItem, SouthItem };

}  // namespace

TUTMZoneDlg::TUTMZoneDlg(QWidget* parent)
    : TDialog(parent, "UTMZoneDlg", "UTM Zone"),
      zoneEdit_(Make<QSpinBox>(this, "ZoneSpinEdit")),
      hemisphereCombo_(Make<QComboBox>(this, "NSComboBox")) {
    // The spin box clamps to this range, so the initial `Zone` of 0 is shown as 1.
    zoneEdit_->setRange(1, 60);
    hemisphereCombo_->addItems({"North", "South"});
    auto* row = new QHBoxLayout;
    AddForm()->addRow("Zone:", row);
    row->addWidget(zoneEdit_);
    row->addWidget(hemisphereCombo_);
    zoneEdit_->setFocus();
}

void TUTMZoneDlg::showEvent(QShowEvent* event) {
    // Spontaneous events come from the window system, such as on restoring a minimised window;
    // reloading then would discard what the user had entered.
    if (!event->spontaneous()) {
        zoneEdit_->setValue(Zone);
        hemisphereCombo_->setCurrentIndex(South ? SouthItem : NorthItem);
    }
    TDialog::showEvent(event);
}

void TUTMZoneDlg::Apply() {
    zoneEdit_->interpretText();
    Zone = zoneEdit_->value();
    South = hemisphereCombo_->currentIndex() == SouthItem;
}
