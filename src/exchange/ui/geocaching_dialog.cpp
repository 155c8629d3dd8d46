/*
 * Shows the geocaching settings in a dialog and puts them into force on OK. The constructor fills
 * the controls from the stored settings, Apply checks the folder name, and Execute stores the
 * controls' values once the base dialog has returned true. After storing them it registers or
 * unregisters the LOC association to match the check box. A cancelled dialog changes neither the
 * settings nor the association.
 */
#include "exchange/ui/geocaching_dialog.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>

#include "core/translate.h"
#include "core/ui/help_button.h"
#include "exchange/geocaching/geocaching.h"
#include "libraries/formats/loc_file.h"

namespace {

constexpr int HelpContext = 555;

}  // namespace

TGeocachingDialog::TGeocachingDialog(QWidget* parent)
    : TDialog(parent, "GeocachingDialog", Translate("F0606600", "Geocaching Settings")) {
    auto* associations = Make<QGroupBox>(this, "AssociationsGroup", Translate("F0606610", "File Associations"));
    auto* associationRows = new QVBoxLayout(associations);
    associateCheck_ = Make<QCheckBox>(associations, "AssociateLocCheckBox",
                                      Translate("F0606620", "Geocaching waypoint (LOC) files."));
    checkAssociationsCheck_ = Make<QCheckBox>(associations, "CheckAssociationsCheckBox",
                                              Translate("F0606630", "Assert associations when Corvane starts"));
    associationRows->addWidget(associateCheck_);
    associationRows->addWidget(checkAssociationsCheck_);
    Body()->addWidget(associations);

    auto* location = Make<QGroupBox>(this, "LocationGroup", Translate("F0606650", "Waypoint Download Location"));
    auto* locationRows = new QVBoxLayout(location);
    currentFolderRadio_ =
        Make<QRadioButton>(location, "CurrentFolderRadioButton", Translate("F0606660", "Current waypoint folder"));
    otherFolderRadio_ = Make<QRadioButton>(location, "OtherFolderRadioButton", Translate("F0606670", "Other Folder"));
    folderEdit_ = Make<QLineEdit>(location, "WPFolderEdit");
    locationRows->addWidget(currentFolderRadio_);
    locationRows->addWidget(otherFolderRadio_);
    locationRows->addWidget(folderEdit_);
    Body()->addWidget(location);
    AddHelpButton(*this, HelpContext);

    associateCheck_->setChecked(Geocaching::AssociateLoc.Get());
    checkAssociationsCheck_->setChecked(Geocaching::CheckAssociations.Get());
    const bool current = GeocachesToCurrentFolder.Get();
    currentFolderRadio_->setChecked(current);
    otherFolderRadio_->setChecked(!current);
    folderEdit_->setText(GeocacheFolder.Get());
    // Set by hand for the opening state, because the connection below is made after the radio
    // buttons have been set and so hears only later changes.
    folderEdit_->setEnabled(!current);
    connect(otherFolderRadio_, &QRadioButton::toggled, folderEdit_, &QLineEdit::setEnabled);
}

// The trimmed text goes back into the edit, since that is where Execute reads it. A name of blanks
// thus counts as empty and is refused with "Other Folder", while "Current waypoint folder" accepts
// an empty one. Only emptiness is tested, not whether the folder exists.
void TGeocachingDialog::Apply() {
    folderEdit_->setText(folderEdit_->text().trimmed());
    if (otherFolderRadio_->isChecked() && folderEdit_->text().isEmpty()) {
        throw ECorvane(Translate("Geocaching.NoFolder", "No download folder name specified"));
    }
}

bool TGeocachingDialog::Execute() {
    if (!TDialog::Execute()) return false;
    Geocaching::AssociateLoc.Set(associateCheck_->isChecked());
    Geocaching::CheckAssociations.Set(checkAssociationsCheck_->isChecked());
    GeocachesToCurrentFolder.Set(currentFolderRadio_->isChecked());
    // Stored even when the current folder is chosen, so the name is there again the next time the
    // dialog opens.
    GeocacheFolder.Set(folderEdit_->text());
    if (associateCheck_->isChecked()) {
        RegisterLocAssociation();
    } else {
        UnregisterLocAssociation();
    }
    return true;
}
