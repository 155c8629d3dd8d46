/*
 * Builds small pieces of the chart windows: a progress form, the dialog for the calibration
 * thresholds, and a row with a check box and a help button. The dialog fills its boxes from the
 * calibration in force when it is constructed, and only Apply writes them back.
 */
#include "raster/bsb/ui/bsb_windows.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QSpinBox>

#include "core/translate.h"
#include "core/ui/help_button.h"
#include "core/ui/message_box.h"
#include "raster/bsb/chart_records.h"

TBSBProgressForm::TBSBProgressForm(QWidget* owner) : TProgressForm(owner) {
    setObjectName("BSBProgressForm");
    setWindowTitle(Translate("Chart.ImportProgress", "BSB Import Progress"));
}

void TBSBProgressForm::SetFileName(const QString& fileName) {
    SetHeading(Translate("Chart.File", "File:") + ' ' + fileName);
}

TKappCalibrationSetupDlg::TKappCalibrationSetupDlg(QWidget* parent)
    : TDialog(parent, "KappCalibrationSetupDlg", Translate("Chart.Calibration", "Kapp Calibration")) {
    constexpr int MostPoints = 9999;
    QFormLayout* form = AddForm();
    const auto addEdit = [&](const QString& objectName, const QString& label, int value) {
        auto* edit = Make<QSpinBox>(this, objectName);
        // Must come before setValue: a spin box stops at 99 by default and would cut a larger
        // value down.
        edit->setMaximum(MostPoints);
        edit->setValue(value);
        form->addRow(label, edit);
        return edit;
    };
    const TCalibration inForce = BlankChartCalibration();
    linearEdit_ = addEdit("LinearEdit", Translate("Chart.FirstPower", "1st Power:"), inForce.LinearMinPoints);
    quadraticEdit_ = addEdit("QuadraticEdit", Translate("Chart.SecondPower", "2nd Power:"), inForce.QuadraticMinPoints);
    cubicEdit_ = addEdit("CubicEdit", Translate("Chart.ThirdPower", "3rd Power:"), inForce.CubicMinPoints);
}

void TKappCalibrationSetupDlg::Apply() {
    // The values follow the order of the powers: first, second, third.
    KappThresholds() = {linearEdit_->value(), quadraticEdit_->value(), cubicEdit_->value()};
}

TShowOnChartRow MakeShowOnChartRow(QWidget& window, const QString& caption, int helpContext) {
    auto* show = Make<QCheckBox>(&window, "CheckBox1", caption);
    show->setChecked(true);
    auto* help =
        MakeButton(&window, "HelpButton", Translate("G00140", "&Help..."), [helpContext] { ShowHelp(helpContext); });
    SetHelpContext(window, helpContext);
    // Created without a parent, so the caller has to add the row to a layout of the window, which
    // then takes ownership.
    auto* row = new QHBoxLayout;
    row->addWidget(show);
    row->addStretch();
    row->addWidget(help);
    return {show, row};
}
