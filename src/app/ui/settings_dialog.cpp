/*
 * Supplies the frame for dialogs that edit settings: two columns of titled groups, and controls
 * that queue a store step when they are made. Apply runs the queued steps, so a derived dialog
 * only has to build its controls.
 */
#include "app/ui/settings_dialog.h"

#include <QGroupBox>

#include "core/ui/help_button.h"

TSettingsDialog::TSettingsDialog(QWidget* parent, const QString& objectName, const QString& title, int helpContext)
    : TDialog(parent, objectName, title) {
    auto* row = new QHBoxLayout;
    Body()->addLayout(row);
    // Fills columns_ through the reference. AddGroup relies on this, and derived constructors may
    // call it because this one has finished by then.
    for (QVBoxLayout*& column : columns_) row->addLayout(column = new QVBoxLayout);
    AddHelpButton(*this, helpContext);
}

QFormLayout& TSettingsDialog::AddGroup(Column column, const QString& title) {
    auto* group = new QGroupBox(title, this);
    columns_[static_cast<int>(column)]->addWidget(group);
    return *new QFormLayout(group);
}

void TSettingsDialog::Apply() {
    for (const auto& store : stores_) store();
}

QCheckBox* TSettingsDialog::MakeSwitch(const QString& objectName, const QString& caption,
                                       const TSetting<bool>& setting) {
    auto* box = Make<QCheckBox>(this, objectName, caption);
    box->setChecked(setting.Get());
    // The step keeps its own copy of the setting object, so it does not depend on the caller's
    // reference.
    OnOk([box, setting] { setting.Set(box->isChecked()); });
    return box;
}

QSpinBox* TSettingsDialog::MakeSpin(const QString& objectName, const TSetting<int>& setting, int lowest, int highest,
                                    const QString& suffix) {
    auto* spin = Make<QSpinBox>(this, objectName);
    // The range comes first, because a spin box starts with 0 to 99 and would cut a larger value
    // down.
    spin->setRange(lowest, highest);
    spin->setValue(setting.Get());
    if (!suffix.isEmpty()) spin->setSuffix(' ' + suffix);
    OnOk([spin, setting] { setting.Set(spin->value()); });
    return spin;
}
