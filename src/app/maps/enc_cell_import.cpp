/*
 * Runs the ENC import behind a progress window and turns its two callbacks into user interface:
 * one puts the flaw question, the other shows the cell being read. Both use the same window, a
 * local of the reading function, so they hold only while that function runs. Errors are gathered
 * during the import and shown once, after the window is hidden.
 */
#include "app/maps/enc_cell_import.h"

#include "core/translate.h"
#include "core/ui/cursor_stack.h"
#include "core/ui/message_box.h"
#include "core/ui/progress_form.h"
#include "platform/paths.h"

namespace {

/// The progress window makes way for the question and comes back in front afterwards.
EncFlawAnswer AskAboutFlaws(TProgressForm& progress, const QString& cell) {
    progress.hide();
    const QMessageBox::StandardButton answer = ShowMessageBox(
        EncFlawQuestion(cell), MessageKind::Error,
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel | QMessageBox::NoToAll | QMessageBox::YesToAll);
    progress.show();
    progress.activateWindow();
    switch (answer) {
        case QMessageBox::Yes: return EncFlawAnswer::Yes;
        case QMessageBox::YesToAll: return EncFlawAnswer::YesToAll;
        case QMessageBox::NoToAll: return EncFlawAnswer::NoToAll;
        case QMessageBox::Cancel: return EncFlawAnswer::Cancel;
        // No lands here together with any result not named above, so an unexpected one never
        // counts as a Yes or ends the import.
        default: return EncFlawAnswer::No;
    }
}

}  // namespace

TEncImport ReadEncCollection(QWidget* parent, const QStringList& cells, const QString& name) {
    const THourglass hourglass;
    TProgressForm progress(parent);
    progress.SetHeading(Translate("MapLibrary.ProcessingEnc", "Processing ENC (S-57) data, please wait..."));
    progress.SetMax(int(cells.size()));
    progress.show();
    TEncImport imported =
        ImportEncCollection(cells, name,
                            {.AskAboutFlaws = [&](const QString& cell) { return AskAboutFlaws(progress, cell); },
                             .Reading =
                                 [&](const QString& cell, int index) {
                                     progress.SetMessage(FileNameOf(cell));
                                     progress.SetPosition(index);
                                 }});
    progress.hide();
    // Cancelled or not, the errors stay in the returned result, so the caller can still read them
    // when no box was shown.
    if (!imported.Cancelled && !imported.Errors.isEmpty()) {
        ShowErrorBox(Translate("Ex01030", "The following errors occurred while importing charts:") + "\n\n" +
                     imported.Errors.join('\n'));
    }
    return imported;
}
