/*
 * Fills the folder box and the name field of the export dialog; a map name is cleaned by
 * CleanPathAwayMapName both on its way in and on its way out, because the user can type into the
 * field in between.
 */
#include "handheld/pathaway/ui/map_destination_dialog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>

#include "core/translate.h"
#include "handheld/pathaway/pathaway.h"

TPathawayMapDestDlg::TPathawayMapDestDlg(QWidget* parent)
    : TDialog(parent, "PathawayMapDestDlg", Translate("PathAway02000", "Export Map to PathAway")) {
    auto* form = new QFormLayout;
    folders_ = Make<QComboBox>(this, "FolderComboBox");
    folders_->setEditable(true);
    name_ = Make<QLineEdit>(this, "NameEdit");
    form->addRow(Translate("PathAway02010", "PDA Folder:"), folders_);
    form->addRow(Translate("PathAway02020", "Map Name:"), name_);
    Body()->addLayout(form);
}

void TPathawayMapDestDlg::AddFolder(const QString& name) {
    if (folders_->findText(name) < 0) folders_->addItem(name);
}

// Adds the name first, so that findText has an index to give; under Qt's default match, names that
// differ in case are separate entries.
void TPathawayMapDestDlg::SelectFolder(const QString& name) {
    AddFolder(name);
    folders_->setCurrentIndex(folders_->findText(name));
}

QString TPathawayMapDestDlg::GetFolder() const {
    return folders_->currentText();
}

void TPathawayMapDestDlg::SetMapName(const QString& name) {
    name_->setText(CleanPathAwayMapName(name));
}

QString TPathawayMapDestDlg::GetMapName() const {
    return CleanPathAwayMapName(name_->text());
}
