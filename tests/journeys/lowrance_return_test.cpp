#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "exchange/usr/usr_file.h"
#include "platform/files.h"
#include "support/app/journey.h"

namespace {

/// Return as the user types it: to the control that has the focus.
void PressReturn(QWidget& window) {
    QWidget* focus = window.focusWidget();
    QTest::keyClick(focus ? focus : &window, Qt::Key_Return);
}

}  // namespace

TEST_F(Journey, ReturnInTheLowranceWindowOfAnImportLeavesTheFileAsItWas) {
    TUsrContents contents;
    contents.Waypoints = {{.Name = "Izvir", .Location = {45.75, 14.33}}, {.Name = "Most", .Location = {45.76, 14.35}}};
    const QString path = WriteHomeFile("device.usr", WriteUsrFile(contents));
    const QByteArray original = ReadWholeFile(path);

    // Return saves, as the window's default button: it asks before it replaces the file, and Return there keeps it;
    // the window stays open with what the user did in it.
    for (const bool byReturn : {true, false}) {
        SCOPED_TRACE(byReturn ? "Return" : "Save clicked");
        User.Files({path})
            .Handle("LowranceExchangeForm",
                    [&](QDialog& window) {
                        EXPECT_EQ(Child<QTreeWidget>(window, "LowranceWaypointsListView").topLevelItemCount(), 2);
                        EXPECT_TRUE(Child<QPushButton>(window, "SaveButton").isDefault());
                        if (byReturn) {
                            PressReturn(window);
                        } else {
                            Press(window, "SaveButton");
                        }
                        EXPECT_TRUE(window.isVisible()) << "the user kept the file: the window stays open";
                        if (window.isVisible()) window.reject();
                    })
            .Handle("MessageBox", [](QDialog& question) {
                auto* box = qobject_cast<QMessageBox*>(&question);
                EXPECT_TRUE(box && box->text().contains("Replace existing file?"));
                PressReturn(question);
                if (question.isVisible()) question.reject();
            });
        Run("ImportData");
        EXPECT_TRUE(User.Finished());
        EXPECT_EQ(ReadWholeFile(path), original);
    }
}
