/*
 * Supplies the dashboard's pages with their settings store and ready-made controls.
 * ArrangeTabPanes nests one vertical splitter in another through one helper, so both behave alike.
 * Nothing here keeps state between calls.
 */
#include "charts/cardview/ui/dashboard_controls.h"

#include <QComboBox>
#include <QSplitter>
#include <QVBoxLayout>

#include "core/profile/app_profile.h"
#include "core/ui/dialog.h"
#include "core/units/measurement_text.h"

namespace SelvarinDashControls {

Settings Options() {
    return AppSettings("Selvarin");
}

// Looks the value up in the items' data, not in their rows or texts; a value that no item holds
// leaves the present choice as it was.
void Select(QComboBox& box, int value) {
    const int index = box.findData(value);
    if (index >= 0) box.setCurrentIndex(index);
}

QToolButton* Button(QWidget* parent, const QString& name, const QString& caption, bool toggle) {
    auto* button = Make<QToolButton>(parent, name);
    button->setText(caption);
    button->setToolTip(caption);
    button->setCheckable(toggle);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return button;
}

namespace {

QSplitter* VerticalSplitter(QWidget* parent, const QString& name) {
    auto* splitter = Make<QSplitter>(parent, name);
    splitter->setOrientation(Qt::Vertical);
    splitter->setChildrenCollapsible(false);
    return splitter;
}

}  // namespace

TTabPanes ArrangeTabPanes(QWidget* parent, const QString& prefix, QWidget* top, QWidget* middle, QHBoxLayout* buttons) {
    const TTabPanes panes{VerticalSplitter(parent, prefix + "Splitter1"), nullptr};
    QSplitter* inner = VerticalSplitter(panes.Outer, prefix + "Splitter2");
    auto* panel = Make<QWidget>(inner, prefix + "ButtonPanel");
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->addLayout(buttons);
    column->addStretch();
    // A splitter takes in a child as soon as it is created inside it, and adding it again moves it
    // to the end. These calls therefore fix the order from top to bottom, whatever was created
    // first.
    inner->addWidget(middle);
    inner->addWidget(panel);
    panes.Outer->addWidget(top);
    panes.Outer->addWidget(inner);
    return {panes.Outer, inner};
}

QString DirectionText(double bearing, bool inDegrees) {
    // In degrees, 87.6 is rounded to a whole number and reads 88 with the degree sign.
    return inDegrees ? QString::number(bearing, 'f', 0) + QChar(0xB0) : FormatCompassPoint({}, {}, bearing);
}

}  // namespace SelvarinDashControls
