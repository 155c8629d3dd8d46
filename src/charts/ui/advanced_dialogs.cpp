/*
 * Shows two settings dialogs for ENC charts and deals with a cell still marked as being opened.
 * Both dialogs fill their fields from the current values on construction and write them back only
 * in Apply, so leaving without OK keeps the old ones. The marker check is independent of them and
 * works on the "Opening" value of the ENC settings key.
 */
#include "charts/ui/advanced_dialogs.h"

#include <QCheckBox>
#include <QFile>
#include <QPushButton>

#include "charts/engine/cell_opening.h"
#include "charts/engine/s57.h"
#include "core/translate.h"
#include "core/ui/help_button.h"
#include "core/ui/message_box.h"
#include "geodesy/entry/number_edits.h"
#include "platform/format.h"

namespace {

constexpr int HelpTopic = 9010;
/// With it the limit of the coarsest chart still fits 32 bits.
constexpr int GreatestFactor = 200;

}  // namespace

TS57AdvancedDlg::TS57AdvancedDlg(QWidget* parent)
    : TDialog(parent, "S57AdvancedDlg", Translate("Enc04000", "Advanced ENC Settings")),
      rawData_(Make<QCheckBox>(this, "RawDataCheckBox", Translate("Enc04010", "Include raw feature information"))) {
    rawData_->setChecked(EncRawObjectData.Get());
    AddForm(Translate("Enc04030", "Queries"))->addRow(rawData_);
    // The button clears the cache as soon as it is pressed, without waiting for Apply, so leaving
    // the dialog without OK does not undo it.
    AddForm(Translate("Enc04040", "Cache"))
        ->addRow(MakeButton(this, "ClearCacheButton", Translate("Enc04020", "Clear ENC Cache"), ClearEncCache));
    AddHelpButton(*this, HelpTopic);
}

void TS57AdvancedDlg::Apply() {
    EncRawObjectData.Set(rawData_->isChecked());
}

TS57TestDlg::TS57TestDlg(QWidget* parent)
    : TDialog(parent, "S57TestDlg", Translate("Enc.ScaleFactors", "ENC Scale Factors")),
      covered_(Make<TCvnIntEdit>(this, "CoveredFactorEdit")),
      other_(Make<TCvnIntEdit>(this, "FactorEdit")) {
    covered_->SetValue(EncScaleFactors().Covered);
    other_->SetValue(EncScaleFactors().Other);
    QFormLayout* form = AddForm();
    form->addRow(Translate("Enc.CoveredFactor", "Scale factor for covered charts:"), covered_);
    form->addRow(Translate("Enc.Factor", "Scale factor:"), other_);
}

void TS57TestDlg::Apply() {
    const auto factor = [](const TCvnIntEdit* edit) -> int {
        // Clamped as 64 bits before narrowing to int, so a huge entry cannot wrap: 250 becomes 200
        // and -5 becomes 0.
        return std::clamp<qint64>(edit->Value(), 0, GreatestFactor);
    };
    EncScaleFactors() = {factor(covered_), factor(other_)};
}

void CheckEncCrashMarker() {
    const QString cell = EncSettingsKey().ReadString("Opening");
    // A cell that has since been moved or deleted raises no question, but its marker is still
    // removed below.
    if (QFile::exists(cell)) {
        const QString question =
            Translate("Enc.Crashed",
                      "A critical error was detected while processing the following file:\n\n%s\n\n"
                      "Do you want to skip processing this file in the future?");
        const auto answer =
            ShowMessageBox(Format(question, cell), MessageKind::Error, QMessageBox::Yes | QMessageBox::No);
        if (answer == QMessageBox::Yes) AddErrorFile(cell);
    }
    // Removed whatever the answer, so one marker asks only once.
    EncSettingsKey().DeleteValue("Opening");
}
