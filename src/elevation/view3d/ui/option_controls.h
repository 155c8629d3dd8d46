#pragma once

#include <QBoxLayout>
#include <QCheckBox>
#include <QFormLayout>
#include <QSpinBox>

/// The small controls the 3D window's instruments and option pages are built of.
namespace View3DControls {

/// A box of whole numbers that takes its value when the user has finished typing.
QSpinBox* NumberBox(QWidget* parent, const QString& name, int lowest, int highest, const QString& suffix = {});
/// A titled group beside the others of a page, its controls in a form.
QFormLayout* GroupOf(QBoxLayout* row, const QString& name, const QString& title);
QCheckBox* CheckBox(QWidget* parent, const QString& name, const QString& caption, bool on);

}  // namespace View3DControls
