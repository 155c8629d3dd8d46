#include "charts/cardview/ui/dashboard_controls.h"

#include <QComboBox>
#include <QVBoxLayout>

#include "core/profile/app_profile.h"
#include "core/ui/dialog.h"
#include "core/units/measurement_text.h"

namespace SelvarinDashControls {

Settings Options() {
    return AppSettings("Selvarin");
}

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

QWidget* ButtonPanel(QWidget* parent, const QString& name, QHBoxLayout* buttons) {
    auto* panel = Make<QWidget>(parent, name);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->addLayout(buttons);
    column->addStretch();
    return panel;
}

QString DirectionText(double bearing, bool inDegrees) {
    return inDegrees ? QString::number(bearing, 'f', 0) + QChar(0xB0) : FormatCompassPoint({}, {}, bearing);
}

}  // namespace SelvarinDashControls
