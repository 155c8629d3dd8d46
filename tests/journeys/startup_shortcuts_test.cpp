/*
 * Starts the program as an edition with a desktop shortcut already in the home folder, then checks
 * the renamed shortcut and the page on which the GPS window opens. The two desktop files have to
 * be written before PrepareProgram and Start, since the test looks at what became of them
 * afterwards. RunCommand goes through the window's command list, so a command that is hidden or
 * disabled fails the test instead of being run.
 */
#include "app/startup.h"

#include <QCoreApplication>
#include <QTabWidget>
#include <QTest>

#include "app/main_window.h"
#include "gps/ui/gps_window.h"
#include "platform/files.h"
#include "platform/user_folders.h"
#include "support/test_support.h"

namespace {

/// Runs a command as its menu item would, when it is offered.
void RunCommand(AppContext& app, const QString& commandId) {
    // Refreshed first, so that visible and enabled are judged by the present state. A failed
    // assertion returns from this helper only; the calling test goes on to its own checks.
    app.Commands.Refresh();
    const TCommand* command = app.Commands.Find(commandId);
    ASSERT_TRUE(command && command->isVisible() && command->isEnabled()) << qPrintable(commandId);
    app.Commands.Run(commandId);
    Settle();
}

}  // namespace

TEST(EditionStart, AnEditionGivesTheProgramsDesktopShortcutItsNameAndItsGpsCommandShowsThePosition) {
    const QString desktop = HomePath("Desktop/");
    SaveFile(desktop + "Corvane.desktop", "[Desktop Entry]\nType=Application\nName=Corvane\nExec=\"" +
                                              QCoreApplication::applicationFilePath().toUtf8() +
                                              "\" %F\nIcon=corvane45\n");
    SaveFile(desktop + "Corvane.desktop.other", "[Desktop Entry]\nName=Corvane\n");

    PrepareProgram({GetExecutableFolder() + "Corvane45", "/AppBrontalPlotwise"});
    TCorvane45Main window;
    window.Start();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    Settle();

    EXPECT_FALSE(QFile::exists(desktop + "Corvane.desktop"));
    ASSERT_TRUE(QFile::exists(desktop + "Brontal Plotwise.desktop"));
    EXPECT_TRUE(ReadWholeFile(desktop + "Brontal Plotwise.desktop").contains("\nName=Brontal Plotwise\n"));
    // This neighbour carries the same Name line but does not end in .desktop, so it has to stay.
    EXPECT_TRUE(QFile::exists(desktop + "Corvane.desktop.other"));

    // With no port chosen and no fix yet, the window still opens on the position; the model has its own command.
    auto& gps = window.App().Get<TCvnGPSForm>();
    RunCommand(window.App(), "Gps");
    EXPECT_TRUE(gps.isVisible());
    EXPECT_EQ(Child<QTabWidget>(gps, "Pages").currentWidget()->objectName(), "PositionPage");
    Screenshot(gps, "gps_first_page");
    RunCommand(window.App(), "GpsSettings");
    EXPECT_EQ(Child<QTabWidget>(gps, "Pages").currentWidget()->objectName(), "ModelPage");
    window.close();
    Settle();
}
