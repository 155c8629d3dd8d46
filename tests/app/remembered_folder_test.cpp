/*
 * Checks that the file choosers start in the folder kept in a setting, which an accepted choice
 * updates and a cancel does not. A script answers the dialogs, each answer queued ahead of its
 * call, and looks at the folder on show.
 */
#include "app/ui/remembered_folder.h"

#include <QDir>
#include <QFileDialog>

#include "platform/user_folders.h"
#include "support/dialog_script.h"
#include "support/test_support.h"

namespace {

const TSetting<QString> LastFolder{"Remembered Folder Test", "Folder", {}};

/// Checks, at the dialog, the folder that it shows.
std::function<void(QDialog&)> ShowsFolder(const QString& expected) {
    // Both sides go through absolutePath, so that a trailing slash makes no difference.
    return [expected](QDialog& dialog) {
        EXPECT_EQ(QDir(static_cast<QFileDialog&>(dialog).directory()).absolutePath(), QDir(expected).absolutePath());
    };
}

}  // namespace

TEST(RememberedFolder, TheDialogOpensInTheDocumentsFirstAndThenWhereTheUserLastChose) {
    ASSERT_TRUE(QDir().mkpath(GetMyDocumentsFolder()));
    const QString chart = WriteHomeFile("charts/bay.kap", "chart");
    const QString map = WriteHomeFile("maps/a.map", "a");
    TDialogScript user;

    // The setting is still empty, so the documents folder is shown, although the request names
    // maps/.
    user.File(chart, {}, ShowsFolder(GetMyDocumentsFolder()));
    const std::optional<TChosenFile> one =
        ChooseFileToOpenFrom(LastFolder, nullptr, {"Open", {"All (*)"}, HomePath("maps/")});
    ASSERT_TRUE(one);
    EXPECT_EQ(one->Path, chart);
    EXPECT_EQ(LastFolder.Get(), HomePath("charts/")) << "the start given in the request does not count";

    user.File(map, {}, ShowsFolder(HomePath("charts/")));
    EXPECT_EQ(ChooseFilesToOpenFrom(LastFolder, nullptr, {"Add", {"All (*)"}}), QStringList{map});
    // The folder follows the file chosen last, whichever of the two functions asked.
    EXPECT_EQ(LastFolder.Get(), HomePath("maps/"));

    user.Reject("FileDialog", ShowsFolder(HomePath("maps/")));
    EXPECT_TRUE(ChooseFilesToOpenFrom(LastFolder, nullptr, {"Add", {"All (*)"}}).isEmpty());
    EXPECT_EQ(LastFolder.Get(), HomePath("maps/")) << "a cancel leaves the folder as it was";
    EXPECT_TRUE(user.Finished());
}
