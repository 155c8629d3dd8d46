/*
 * Builds named controls with their settings in place before the caller can connect to them.
 */
#include "elevation/view3d/ui/option_controls.h"

#include <QGroupBox>

namespace View3DControls {

QSpinBox* NumberBox(QWidget* parent, const QString& name, int lowest, int highest, const QString& suffix) {
    auto* box = new QSpinBox(parent);
    box->setObjectName(name);
    box->setRange(lowest, highest);
    box->setSuffix(suffix);
    // Typing 250 reports one change, not one each for 2, 25 and 250.
    box->setKeyboardTracking(false);
    return box;
}

QFormLayout* GroupOf(QBoxLayout* row, const QString& name, const QString& title) {
    auto* group = new QGroupBox(title, row->parentWidget());
    group->setObjectName(name);
    row->addWidget(group, 1);
    // The group owns this layout; callers reach the group through its parentWidget.
    return new QFormLayout(group);
}

QCheckBox* CheckBox(QWidget* parent, const QString& name, const QString& caption, bool on) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    box->setChecked(on);
    return box;
}

}  // namespace View3DControls
