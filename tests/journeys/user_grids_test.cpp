/*
 * Creates a user grid through its two dialogs, restarts the application and checks that the list
 * holds exactly one entry; the backslash in its name must come back as a plain character.
 */
#include <QLineEdit>
#include <QTreeWidget>

#include "support/app/journey.h"

TEST_F(Journey, AUserGridIsStillThereAfterARestart) {
    User.Reject("UserGridDialog", [](QDialog& list) {
        TDialogScript editor;
        editor.Accept("EditGridDlg",
                      [](QDialog& dialog) { Child<QLineEdit>(dialog, "NameEdit").setText("North\\South"); });
        Press(list, "NewButton");
    });
    Run("UserGrids");
    Restart();
    User.Reject("UserGridDialog", [](QDialog& dialog) {
        const auto& list = Child<QTreeWidget>(dialog, "GridList");
        ASSERT_EQ(list.topLevelItemCount(), 1);
        EXPECT_EQ(list.topLevelItem(0)->text(0), "North\\South");
    });
    Run("UserGrids");
}
