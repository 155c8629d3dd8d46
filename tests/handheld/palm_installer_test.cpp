/*
 * Looks the installer up through settings that the tests write themselves and starts a test double
 * in its place, which records its argument in a log. The lookup takes the desktop's folder first;
 * failing that, the application path, which may lead it on to the programs folder. Both tests
 * begin without a desktop path, so settings must not carry over between them.
 */
#include "handheld/palm/palm_installer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "platform/files.h"
#include "platform/settings.h"
#include "platform/user_folders.h"
#include "support/test_support.h"

namespace {

QString DoubleFolder() {
    return GetExecutableFolder() + "doubles/palm";
}

void SetDesktopPath(const QString& folder) {
    Settings("Software\\U.S. Robotics\\Pilot Desktop").Sub("Core").WriteString("DesktopPath", folder);
}

TEST(PalmInstaller, FindsTheToolThroughTheDesktopSettingsOnly) {
    const QString programs = HomePath("programs");
    ForceFolders(programs + "/Palm");
    QFile::copy(DoubleFolder() + "/instapp", programs + "/Palm/instapp");
    Settings("Software\\Microsoft\\Windows\\CurrentVersion", SettingsScope::Machine)
        .WriteString("ProgramFilesDir", programs);

    // Neither the desktop's folder nor the application path: no tool, although the programs folder has one.
    EXPECT_EQ(FindPalmInstaller(), QString());
    EXPECT_FALSE(IsPalmInstallerAvailable());

    const Settings appPath("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\palm.exe", SettingsScope::Machine);
    appPath.WriteString("Path", "");
    EXPECT_EQ(FindPalmInstaller(), programs + "/Palm/instapp");

    // A path to a folder without the tool ends the search; the copy under the programs folder,
    // still there, is not taken instead.
    appPath.WriteString("Path", HomePath("nowhere"));
    EXPECT_EQ(FindPalmInstaller(), QString());

    SetDesktopPath(DoubleFolder());
    EXPECT_EQ(FindPalmInstaller(), DoubleFolder() + "/instapp");
}

TEST(PalmInstaller, HandsTheWholePathOverAsOneArgument) {
    const QString log = HomePath("instapp.log");
    qputenv("CVN_INSTAPP_LOG", log.toLocal8Bit());
    EXPECT_THROW(RunPalmInstaller("app.prc"), EPalmError);
    EXPECT_FALSE(QFile::exists(log));

    SetDesktopPath(DoubleFolder());
    const QString file = WriteHomeFile("My Palm Apps/Corvane Palm; \"x\".prc", "prc");
    const QString previous = QDir::currentPath();
    // The name is given relative to this folder, while the log must hold the absolute path as one
    // line, with its blanks, semicolon and quotes.
    QDir::setCurrent(HomePath("My Palm Apps"));
    RunPalmInstaller("Corvane Palm; \"x\".prc");
    QDir::setCurrent(previous);
    EXPECT_EQ(ReadWholeFile(log), (file + '\n').toLocal8Bit());

    qputenv("CVN_INSTAPP_FAIL", "1");
    EXPECT_THROW(RunPalmInstaller(file), EPalmError);
    qunsetenv("CVN_INSTAPP_FAIL");
    qunsetenv("CVN_INSTAPP_LOG");
}

}  // namespace
