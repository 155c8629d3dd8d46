/*
 * Checks how registered commands turn into menu entries and how the file dialogs turn what is
 * typed into a path. The command tests work on the real menu and its actions. The file tests queue
 * answers in a TDialogScript and then call the chooser, whose result is compared with a path in
 * the home folder. Those paths lead to real files, because whether a file exists decides if the
 * user is asked about replacing it.
 */
#include "core/commands.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>

#include "core/ui/dialog.h"
#include "core/ui/file_dialogs.h"
#include "platform/errors.h"
#include "support/dialog_script.h"
#include "support/test_support.h"

TEST(Commands, AMenuShowsWhatExistsInItsOrder) {
    TCommandRegistry commands;
    // Added in the reverse of the wanted order, so a menu that kept the order of registration
    // would fail.
    for (const char* id : {"Late", "Second", "First"}) commands.Add(Menu::File, id, id, [] {});
    commands.AddSubMenu(Menu::File, "Import", "Import", Menu::Import);
    // Names without a command are passed over, and the separators around them shrink: the leading
    // one goes, and the two about the second "Absent" become one. Import has no commands, so its
    // submenu is not shown. "Late" is not listed here and therefore comes last.
    commands.SetOrder(Menu::File, {"Absent", "-", "First", "-", "Absent", "-", "Second", "Import"});
    QMenu menu;
    commands.Fill(menu, Menu::File);
    commands.Refresh();

    QStringList shown;
    for (const QAction* action : menu.actions()) {
        // Hidden entries stay among the menu's actions, so only the visible ones are gathered.
        if (action->isVisible()) shown << (action->isSeparator() ? "-" : action->text());
    }
    EXPECT_EQ(shown.join(' '), "First - Second Late");
}

TEST(Commands, ATickShowsTheStateEvenWhenTheHandlerFails) {
    TCommandRegistry commands;
    bool allowed = true;
    TCommand& record = commands.Add(Menu::None, "Record", "Record", [] { throw ECorvane("No track"); })
                           .CheckedWhen([] { return false; })
                           .EnabledWhen([&] { return allowed; });
    TDialogScript user;
    user.Message("No track");
    // Triggering a checkable action flips its tick by itself. The state still says false, so the
    // tick must be taken back even though the handler threw and its message was shown.
    record.trigger();
    EXPECT_FALSE(record.isChecked());

    allowed = false;
    // No refresh comes between, so the trigger itself has to ask whether the command is allowed.
    // No second message is queued for the handler's error.
    record.trigger();
}

TEST(FileDialogs, SavingConfirmsTheNameWithItsExtension) {
    const TFileRequest request{"Export", {"Text (*.txt)", "Exchange (*.gpx *.xol)"}};
    const QString existing = WriteHomeFile("trip.gpx", "old");
    TDialogScript user;
    // No to replacing brings the file dialog back, on the same folder and filter; Cancel there ends the choice.
    user.File(HomePath("trip"), "Exchange")
        .Message("trip.gpx already exists", QMessageBox::No)
        .Handle("FileDialog", [](QDialog& again) {
            auto& files = static_cast<QFileDialog&>(again);
            EXPECT_EQ(QFileInfo(files.directory().path()).canonicalFilePath(),
                      QFileInfo(HomePath("")).canonicalFilePath());
            EXPECT_TRUE(files.selectedNameFilter().startsWith("Exchange"));
            again.reject();
        });
    EXPECT_FALSE(ChooseFileToSave(nullptr, request));
    user.File(HomePath("trip"));
    // With no filter named the first one holds, which makes the same "trip" into trip.txt; no such
    // file exists, so nothing is asked.
    EXPECT_EQ(ChooseFileToSave(nullptr, request).value().Path, HomePath("trip.txt"));
    user.Files({existing, WriteHomeFile("b.txt", "")});
    EXPECT_EQ(ChooseFilesToOpen(nullptr, request), QStringList({existing, HomePath("b.txt")}));
}

TEST(FileDialogs, ANameWithQuotesIsTakenAsTypedInTheFolderTyped) {
    QDir(HomePath()).mkpath("out");
    QDir(HomePath()).mkpath("shown");
    // Qt's file dialog reads quotes in the name field as marks around several names, so a name
    // that contains them is the hard case.
    const QString odd = "Ridge \"Summit\" <2> x";
    const QString existing = WriteHomeFile("out/" + odd + ".gpx", "old");
    const auto type = [](const QString& text) {
        return [text](QDialog& dialog) {
            static_cast<QFileDialog&>(dialog).setDirectory(HomePath("shown"));
            auto* edit = dialog.findChild<QLineEdit*>("fileNameEdit");
            ASSERT_TRUE(edit);
            // Blocked signals keep the dialog from reacting to the text as it is set, so it is
            // accepted just as typed.
            const QSignalBlocker quiet(edit);
            edit->setText(text);
            dialog.accept();
            // A dialog that does not take the name stays open: the choice fails, and the test with it.
            if (dialog.isVisible()) dialog.reject();
        };
    };
    const TFileRequest request{"Export", {"Exchange (*.gpx)"}};
    TDialogScript user;
    // A whole path, a name in the folder shown (which gets the filter's extension), and a file to open.
    user.Handle("FileDialog", type(HomePath("out/" + odd + " new.gpx")));
    EXPECT_EQ(ChooseFileToSave(nullptr, request).value().Path, HomePath("out/" + odd + " new.gpx"));
    user.Handle("FileDialog", type(odd));
    EXPECT_EQ(ChooseFileToSave(nullptr, request).value().Path, HomePath("shown/" + odd + ".gpx"));
    // Relative to the folder shown, this climbs out of "shown" and into "out", where the file
    // exists.
    user.Handle("FileDialog", type("../out/" + odd + ".gpx"));
    EXPECT_EQ(ChooseFileToOpen(nullptr, request).value().Path, existing);
    EXPECT_TRUE(user.Finished());
}

TEST(FileDialogs, AFileThatIsOpenedOrMadeIsChosenWithAnOpenButton) {
    const QString existing = WriteHomeFile("trip.gpx", "old");
    TDialogScript user;
    QString button;
    user.Handle("FileDialog", [&](QDialog& dialog) {
        auto& files = static_cast<QFileDialog&>(dialog);
        // Read while the dialog is open, as it is gone once the choice returns.
        button = files.labelText(QFileDialog::Accept);
        files.selectFile(existing);
        dialog.accept();
    });
    EXPECT_EQ(ChooseFileToOpenOrCreate(nullptr, {"Open GPX File", {"GPX (*.gpx)"}}, false).value().Path, existing);
    EXPECT_EQ(button, "&Open");
}
