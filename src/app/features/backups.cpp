/*
 * Adds the command that restores libraries from a chosen zip, and at start-up runs FinishRestore
 * and then the daily backup. A restore spans two runs: RestoreLibraries ends with PrepareRestore
 * and a restart, and AddBackups calls FinishRestore when the program comes up again.
 */
#include "app/backup/library_backup.h"
#include "app/features/features.h"
#include "app/ui/restore_dialog.h"
#include "core/translate.h"
#include "core/ui/cursor_stack.h"
#include "core/ui/file_dialogs.h"
#include "core/ui/icons.h"
#include "core/ui/message_box.h"
#include "core/ui/splash_screen.h"

namespace {

void RestoreLibraries(AppContext& app) {
    const auto backup = ChooseFileToOpen(
        &app.Window,
        {Translate("G06620", "Restore"), {Translate("Backup.Files", "Backups") + " (*.zip)"}, GetBackupFolder()});
    if (!backup) return;
    TRestoreDlg dialog(&app.Window);
    if (!dialog.Execute() || dialog.Extensions().isEmpty()) return;
    const THourglass hourglass;
    // A signal returns no result, so failure is read from the growth of this counter. Failures
    // from earlier in the session do not count: 2 before and 2 after goes on, 2 before and 3 after
    // stops.
    const int failedBefore = app.FailedActions();
    emit app.SaveLibraries();
    // What could not be saved would be missing from the copy kept before the restore, and gone after it.
    if (app.FailedActions() > failedBefore) {
        return ShowErrorBox(
            Translate("Backup.NotSaved", "The libraries could not be saved, so they were not replaced by the backup."));
    }
    PrepareRestore(backup->Path, dialog.Extensions());
    app.Window.Restart();
}

}  // namespace

void AddBackups(AppContext& app) {
    ShowSplashStatus(Translate("F0606020", "Backing up libraries"));
    ReportErrors(FinishRestore);
    try {
        BackupLibrariesDaily();
    } catch (const std::exception& error) {
        // The program starts whatever went wrong; the libraries themselves are untouched.
        qWarning("No backup was made: %s", error.what());
    }
    app.Commands
        .Add(Menu::File, "RestoreLibraries", Translate("Backup.Restore", "&Restore Libraries..."),
             [&app] { RestoreLibraries(app); })
        .WithIcon(ToolIcon("archive-restore"));
}
