/*
 * Checks the renaming of the program's desktop entries from an old name to a new one, in the
 * desktop folder and two application folders. An entry counts as the program's own when the Exec
 * key of its main group leads to the running executable, so the test program itself plays that
 * part. RenameProgramShortcuts goes through the folders, while RenameShortcutInFolder does one and
 * lets the ways of writing Exec be tried singly.
 */
#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include "app/startup.h"
#include "platform/files.h"
#include "support/test_support.h"

namespace {

const QString OldName = "Corvane", NewName = "Brindmap Explorer";

QString ThisProgram() {
    return QCoreApplication::applicationFilePath();
}

QByteArray Entry(const QString& exec, const QByteArray& more = {}) {
    return "[Desktop Entry]\nType=Application\nName=Corvane\nComment=Moving map\nExec=" + exec.toUtf8() + '\n' + more;
}

QString Desktop() {
    return HomePath("Desktop/");
}

QString UserApplications() {
    return HomePath(".local/share/applications/");
}

QString SharedApplications() {
    return HomePath("common/applications/");
}

// A missing file gives a text that no entry here equals, so a comparison shows it as a difference.
QByteArray Read(const QString& path) {
    return QFile::exists(path) ? ReadWholeFile(path) : QByteArray("(none)");
}

}  // namespace

TEST(ProgramShortcuts, OursAreRenamedAndAnotherProgramsOrAnExistingNewNameAreKept) {
    // Name[de] equals the old name and must change; Name[fr] is a translation of its own, and the
    // second group is not the main one, so both stay.
    const QByteArray ours = Entry(ThisProgram() + " %F",
                                  "Name[de]=Corvane\nName[fr]=Carte\n\n"
                                  "[Desktop Action Window]\nName=Corvane\nExec=other\n");
    SaveFile(Desktop() + "Corvane.desktop", ours);
    QFile::setPermissions(Desktop() + "Corvane.desktop", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray others = Entry("/usr/bin/corvane-viewer %F");
    SaveFile(UserApplications() + "Corvane.desktop", others);
    const QByteArray already = Entry("/usr/bin/brindmap");
    // Here the new name is taken, so the old entry has to stay beside it.
    SaveFile(SharedApplications() + "Corvane.desktop", ours);
    SaveFile(SharedApplications() + "Brindmap Explorer.desktop", already);

    RenameProgramShortcuts(OldName, NewName);

    // Only the names of the main group change; a launcher on the desktop may still be started.
    EXPECT_EQ(Read(Desktop() + "Brindmap Explorer.desktop"),
              "[Desktop Entry]\nType=Application\nName=Brindmap Explorer\nComment=Moving map\nExec=" +
                  ThisProgram().toUtf8() +
                  " %F\nName[de]=Brindmap Explorer\nName[fr]=Carte\n\n[Desktop Action Window]\nName=Corvane\n"
                  "Exec=other\n");
    EXPECT_FALSE(QFile::exists(Desktop() + "Corvane.desktop"));
    EXPECT_TRUE(QFile::permissions(Desktop() + "Brindmap Explorer.desktop") & QFile::ExeOwner);
    EXPECT_EQ(Read(UserApplications() + "Corvane.desktop"), others);
    EXPECT_FALSE(QFile::exists(UserApplications() + "Brindmap Explorer.desktop"));
    EXPECT_EQ(Read(SharedApplications() + "Corvane.desktop"), ours);
    EXPECT_EQ(Read(SharedApplications() + "Brindmap Explorer.desktop"), already);
    // count() includes the entries . and .., so 4 means two files.
    EXPECT_EQ(QDir(SharedApplications()).count(), 4u) << "no file left behind";
}

TEST(ProgramShortcuts, TheProgramIsKnownByItsPathHoweverTheEntryWritesIt) {
    // Both links lead to the running executable, one by a path with a blank and quotes, one by a
    // bare name to be looked up in PATH.
    const QString spaced = HomePath("my \"maps\"/corvane");
    QDir().mkpath(HomePath("my \"maps\""));
    ASSERT_TRUE(QFile::link(ThisProgram(), spaced));
    ASSERT_TRUE(QFile::link(ThisProgram(), HomePath("corvane-on-path")));
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(QDir::homePath()) + ':' + path);

    // The last five must not match: a longer file name, a command not found, an Exec of another
    // group, no Exec, and an Exec ahead of the main group.
    const struct {
        QByteArray Entry;
        bool Renamed;
    } cases[] = {
        {Entry(ThisProgram() + " %F"), true},
        {Entry('"' + ThisProgram() + "\" %U"), true},
        // The Exec key's quoting inside the format's own escapes.
        {Entry('"' + QDir::homePath() + R"(/my \\"maps\\"/corvane" %F)"), true},
        {Entry(R"(\s)" + ThisProgram()), true},
        {Entry("corvane-on-path %F"), true},
        {Entry(ThisProgram() + "-helper %F"), false},
        {Entry("corvane-not-anywhere"), false},
        {Entry("/usr/bin/viewer", "[Desktop Action Open]\nExec=" + ThisProgram().toUtf8() + '\n'), false},
        {"[Desktop Entry]\nName=Corvane\n", false},
        {"Exec=" + ThisProgram().toUtf8() + "\n[Desktop Entry]\nName=Corvane\n", false},
    };
    for (const auto& [entry, renamed] : cases) {
        const QString folder = HomePath("Shortcuts/");
        // A new name left by the case before would stop this rename.
        QDir(folder).removeRecursively();
        SaveFile(folder + "Corvane.desktop", entry);
        RenameShortcutInFolder(folder, OldName, NewName);
        EXPECT_EQ(QFile::exists(folder + "Brindmap Explorer.desktop"), renamed) << entry.toStdString();
        EXPECT_NE(QFile::exists(folder + "Corvane.desktop"), renamed) << entry.toStdString();
    }
    // The environment belongs to the whole process, so later tests would otherwise search the home
    // folder too.
    qputenv("PATH", path);
}

TEST(ProgramShortcuts, AFolderThatCannotBeWrittenIsPassedOver) {
    const QByteArray ours = Entry(ThisProgram());
    SaveFile(Desktop() + "Corvane.desktop", ours);
    SaveFile(UserApplications() + "Corvane.desktop", ours);
    {
        const TReadOnlyFolder locked(Desktop());
        EXPECT_NO_THROW(RenameProgramShortcuts(OldName, NewName));
    }
    EXPECT_EQ(Read(Desktop() + "Corvane.desktop"), ours);
    EXPECT_EQ(QDir(Desktop()).count(), 3u) << "no file left behind";
    EXPECT_TRUE(QFile::exists(UserApplications() + "Brindmap Explorer.desktop")) << "the other folders still count";
    // Nor is a name that would leave the folder taken for a file name.
    RenameShortcutInFolder(UserApplications(), NewName, "../Corvane");
    // From .local/share/applications/ the name ../Corvane would end up one folder higher, at this
    // path.
    EXPECT_FALSE(QFile::exists(HomePath(".local/share/Corvane.desktop")));
}
