/*
 * A small dialog that collects an image name and an open-or-not choice, which the caller reads
 * through the two getters once Apply has let the name pass.
 */
#include "exchange/ui/earth_image_info.h"

#include <QCheckBox>
#include <QLineEdit>

#include "core/translate.h"
#include "core/ui/help_button.h"
#include "platform/errors.h"

namespace {

constexpr int ImageInfoHelp = 5010;

}  // namespace

TImageInfoForm::TImageInfoForm(QWidget* parent, const QString& title) : TDialog(parent, "ImageInfoForm", "  " + title) {
    QFormLayout* form = AddForm();
    nameEdit_ = Make<QLineEdit>(this, "NameEdit");
    form->addRow(Translate("GE005010", "Image Name"), nameEdit_);
    openCheck_ = Make<QCheckBox>(this, "OpenCheckBox", Translate("GE005020", "Open Image in Corvane"));
    openCheck_->setChecked(true);
    form->addRow(openCheck_);
    AddHelpButton(*this, ImageInfoHelp);
}

QString TImageInfoForm::ImageName() const {
    // Trimmed, so that a name of spaces alone is empty for Apply too.
    return nameEdit_->text().trimmed();
}

bool TImageInfoForm::OpenImage() const {
    return openCheck_->isChecked();
}

void TImageInfoForm::Apply() {
    // An empty name counts as Cancel.
    if (ImageName().isEmpty()) {
        // The dialog closes as rejected first; the exception then leaves Apply without a normal
        // return.
        reject();
        throw ECancelled();
    }
}
