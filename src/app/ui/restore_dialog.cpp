/*
 * Offers one check box for each kind of data and turns the checked ones into a list of file
 * extensions. It restores nothing itself: the caller runs the dialog and then asks Extensions what
 * to replace.
 */
#include "app/ui/restore_dialog.h"

#include <QCheckBox>
#include <QLabel>

#include "core/translate.h"
#include "core/ui/help_button.h"

TRestoreDlg::TRestoreDlg(QWidget* parent) : TDialog(parent, "RestoreDlg", Translate("G06620", "Restore")) {
    QFormLayout* form = AddForm(Translate("G06690", "Restore Navigation Information"));
    const auto addKind = [&](const char* name, const QString& caption, const char* extension) {
        auto* box = Make<QCheckBox>(this, name, caption);
        box->setChecked(true);
        form->addRow(box);
        // Ties the box to its extension, so Extensions needs no list of its own and a new kind
        // takes just one more addKind call.
        kinds_.emplace_back(box, extension);
    };
    addKind("MapCheckBox", Translate("G06630", "Map Library"), ".CVN");
    addKind("RouteCheckBox", Translate("G06640", "Routes"), ".RTE");
    addKind("TrackCheckBox", Translate("G06650", "Tracks"), ".TRK");
    addKind("WPCheckBox", Translate("G06660", "Waypoints"), ".WPT");
    addKind("DrawCheckBox", Translate("G06670", "Drawing"), ".CDR");

    const QString notice =
        Translate("G06680", "All items of the selected type(s) will be replaced.") + "\n\n" +
        Translate("Backup.Restarts", "The program then starts again, which ends navigation and the anchor watch.");
    auto* label = Make<QLabel>(this, "NoticeLabel", notice);
    label->setWordWrap(true);
    Body()->addWidget(label);
    AddHelpButton(*this, 2670);
}

QStringList TRestoreDlg::Extensions() const {
    QStringList extensions;
    // Reads the boxes as they are now, in the order they were added. With only Routes and
    // Waypoints checked the result is .RTE, .WPT; with none checked it is empty.
    for (const auto& [box, extension] : kinds_) {
        if (box->isChecked()) extensions << extension;
    }
    return extensions;
}
