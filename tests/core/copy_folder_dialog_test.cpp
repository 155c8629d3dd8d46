/*
 * Runs real folder copies below the test home and checks the files left on disk, the questions
 * asked and the error text reported. Where a test uses a TDialogScript, it is told first which
 * dialogs and messages to expect, then the folders and callbacks of the copy are set, then Execute
 * runs, and Finished is checked last. Failures are forced in two ways: a folder standing where a
 * file has to go, or a sparse file larger than the free space.
 */
#include "core/ui/copy_folder_dialog.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QTimer>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "support/dialog_script.h"
#include "support/test_support.h"

namespace {

TEST(CopyFolder, CopiesTheTreeButNothingThatLeadsOutOfIt) {
    WriteHomeFile("pack/a.kap", "a");
    WriteHomeFile("pack/sub/b.kap", "bb");
    WriteHomeFile("private/secret.txt", "secret");
    // The link lies inside the pack but its target does not. The copy has to succeed and still
    // leave the link out, both on disk and in Files.
    ASSERT_TRUE(QFile::link(HomePath("private/secret.txt"), HomePath("pack/sub/secret.txt")));
    QDir().mkpath(HomePath("copy"));
    TDialogScript user;
    // The handler leaves the dialog alone, so the copy runs to its end without input.
    user.Handle("CopyDirDialog", [](QDialog&) {});
    TCvnCopyDirDialog copy(nullptr);
    copy.SourceFolder = HomePath("pack");
    copy.DestFolder = HomePath("copy");
    ASSERT_TRUE(copy.Execute()) << copy.ErrorText().toStdString();
    EXPECT_TRUE(user.Finished());
    QStringList files = copy.Files();
    // Sorted first, so that the test does not depend on the order in which the files were found.
    files.sort();
    EXPECT_EQ(files, QStringList({"a.kap", "sub/b.kap"}));
    EXPECT_TRUE(QFile::exists(HomePath("copy/sub/b.kap")));
    EXPECT_FALSE(QFile::exists(HomePath("copy/sub/secret.txt")));
}

TEST(CopyFolder, AsksBeforeReplacingAndSaysWhyItFailed) {
    WriteHomeFile("pack/a.kap", "new");
    WriteHomeFile("copy/a.kap", "old");
    WriteHomeFile("pack/b.kap", "b");
    // Writing the blocker creates copy/b.kap as a folder, and a file of that name then cannot be
    // put there.
    WriteHomeFile("copy/b.kap/blocker", "a folder where the file would go");
    TDialogScript user;
    user.Handle("CopyDirDialog", [](QDialog&) {});
    TCvnCopyDirDialog copy(nullptr);
    copy.SourceFolder = HomePath("pack");
    copy.DestFolder = HomePath("copy");
    copy.StartText = "Looking through the pack.";
    QStringList asked;
    bool preparing = false;
    copy.OnFileExists = [&](const QString& path) {
        asked << FileNameOf(path);
        // Asked while the files are listed: the window is up, says so, and cannot be cancelled yet.
        preparing = copy.isVisible() && Child<QLabel>(copy, "CopyFile").text() == copy.StartText &&
                    Child<QLabel>(copy, "CopyTime").text() == "0 files found" &&
                    !Child<QPushButton>(copy, "CancelButton").isEnabled();
        // Agrees to replace b.kap only. The refusal for a.kap is why its old content is expected
        // further down.
        return FileNameOf(path) == "b.kap";
    };
    int errors = 0;
    // True asks for another try: the first error gives 1 < 2 and retries, the second gives 2 < 2
    // and gives up.
    copy.OnError = [&](const QString&) { return ++errors < 2; };
    user.Message("Copy Error: ");
    EXPECT_FALSE(copy.Execute());
    EXPECT_TRUE(user.Finished());
    EXPECT_EQ(asked, QStringList({"a.kap", "b.kap"}));
    EXPECT_TRUE(preparing);
    EXPECT_EQ(errors, 2) << "one retry, then given up";
    EXPECT_FALSE(copy.ErrorText().isEmpty());
    QFile kept(HomePath("copy/a.kap"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "old");
    // A missing source folder is a different kind of failure: Execute throws instead of returning
    // false with an ErrorText.
    EXPECT_THROW(
        [] {
            TCvnCopyDirDialog missing(nullptr);
            missing.SourceFolder = HomePath("not-there");
            missing.DestFolder = HomePath("copy");
            missing.Execute();
        }(),
        ECorvane);
}

TEST(CopyFolder, KeepsTheFilesCopiedBeforeAFailure) {
    WriteHomeFile("pack/a.kap", "new");
    WriteHomeFile("pack/b.kap", "new");
    WriteHomeFile("pack/c.kap", "c");
    WriteHomeFile("copy/a.kap", "old");
    // Only the last of the three files is blocked, so a.kap and b.kap are already in place when
    // c.kap fails.
    WriteHomeFile("copy/c.kap/blocker", "a folder where the last file would go");
    TDialogScript user;
    user.Handle("CopyDirDialog", [](QDialog&) {});
    user.Message("Copy Error: ");
    // Neither OnFileExists nor OnError is set. The existing a.kap is then expected to be replaced,
    // and the error to end the copy.
    TCvnCopyDirDialog copy(nullptr);
    copy.SourceFolder = HomePath("pack");
    copy.DestFolder = HomePath("copy");
    EXPECT_FALSE(copy.Execute());
    EXPECT_TRUE(user.Finished());
    for (const char* name : {"copy/a.kap", "copy/b.kap"})
        EXPECT_EQ(ReadWholeFile(HomePath(name)), "new") << name << " was copied before the failure";
    EXPECT_EQ(QDir(HomePath("copy")).entryList(QDir::Files), QStringList({"a.kap", "b.kap"}))
        << "no temporary file is left";
    EXPECT_TRUE(QFile::exists(HomePath("copy/c.kap/blocker")));

    // With the blocking folder gone, the same copy can be run again over the files that the first
    // run left.
    QDir(HomePath("copy/c.kap")).removeRecursively();
    // Three days back, so that a copy stamped with the present time could not pass for one that
    // kept the time of its source.
    const QDateTime written = QDateTime::currentDateTime().addDays(-3);
    QFile source(HomePath("pack/a.kap"));
    // QFile sets a file time only while the file is open.
    ASSERT_TRUE(source.open(QIODevice::ReadWrite) && source.setFileTime(written, QFileDevice::FileModificationTime));
    source.close();
    TDialogScript again;
    again.Handle("CopyDirDialog", [](QDialog&) {});
    TCvnCopyDirDialog retried(nullptr);
    retried.SourceFolder = HomePath("pack");
    retried.DestFolder = HomePath("copy");
    ASSERT_TRUE(retried.Execute()) << retried.ErrorText().toStdString();
    for (const char* name : {"copy/a.kap", "copy/b.kap"}) EXPECT_EQ(ReadWholeFile(HomePath(name)), "new") << name;
    EXPECT_EQ(QFileInfo(HomePath("copy/a.kap")).lastModified(), QFileInfo(HomePath("pack/a.kap")).lastModified())
        << "a copy keeps the time of its last write";
}

TEST(CopyFolder, TheTimeLeftKeepsItsTextOnARiseOfOneStep) {
    struct Case {
        qint64 seconds;
        const char* shown;  // nothing when the text shown stays
    };
    // One object serves all rows, so each result depends on the text shown before it. Times are
    // rounded up to 5 seconds or to whole minutes: 23 shows 25, then 28 would show 30, one step
    // up, and the text stays. 12 falls to 15 at once, and 33 rises by several steps to 35.
    // Likewise 220 would turn 3 minutes into 4 and is held back, while 280 gives 5.
    TTimeLeftText text;
    for (const auto& [seconds, shown] : std::vector<Case>{{23, "25 Seconds Remaining."},
                                                          {28, nullptr},
                                                          {12, "15 Seconds Remaining."},
                                                          {33, "35 Seconds Remaining."},
                                                          {150, "3 Minutes Remaining."},
                                                          {220, nullptr},
                                                          {280, "5 Minutes Remaining."},
                                                          {100, "2 Minutes Remaining."}}) {
        const std::optional<QString> next = text.Next(seconds);
        EXPECT_EQ(next.value_or("").toStdString(), shown ? shown : "") << seconds;
        // Checked apart from the text, since value_or makes an absent result look the same as an
        // empty one.
        EXPECT_EQ(next.has_value(), shown != nullptr) << seconds;
    }
}

TEST(CopyFolder, SaysHowMuchRoomToMakeWhenTheFilesDoNotFit) {
    const qint64 free = QStorageInfo(HomePath()).bytesAvailable();
    ASSERT_GT(free, 0);
    // A sparse file takes no room itself. It is far larger than the room, so that other work that frees room on the
    // disk while the test runs cannot make it fit.
    QFile big(WriteHomeFile("pack/huge.img", {}));
    ASSERT_TRUE(big.resize(free + (qint64(64) << 30)));
    WriteHomeFile("copy/other", {});
    TCvnCopyDirDialog copy(nullptr);
    copy.SourceFolder = HomePath("pack");
    copy.DestFolder = HomePath("copy");
    QStringList asked;
    copy.OnError = [&](const QString& message) {
        asked << message;
        // The first message is answered with a retry and the second with giving up, so two
        // messages show that the space was checked twice.
        return asked.size() < 2;
    };
    EXPECT_FALSE(copy.Execute());
    ASSERT_EQ(asked.size(), 2) << "measured again after a retry";
    const QString drive = QStorageInfo(HomePath()).rootPath();
    EXPECT_TRUE(asked[0].startsWith("There is not enough space on " + drive + " to copy the files."))
        << asked[0].toStdString();
    EXPECT_TRUE(asked[0].contains("Please clear ")) << asked[0].toStdString();
    EXPECT_TRUE(asked[0].endsWith(" MB of space from " + drive + " and try again.")) << asked[0].toStdString();
    EXPECT_EQ(copy.ErrorText(), "Copy Error: There is not enough space to copy the files.");
    // The lack of space is found before the large file is begun, so not even a part of it is
    // there.
    EXPECT_FALSE(QFile::exists(HomePath("copy/huge.img")));
}

TEST(CopyFolder, AFileAlreadyThereTakesItsRoomOffWhatIsRequired) {
    constexpr qint64 Gigabyte = qint64(1) << 30;
    const qint64 free = QStorageInfo(HomePath()).bytesAvailable();
    ASSERT_GT(free, 0);
    // Sparse files take no room of their own. Even less what is there, the copy does not fit, so nothing is written.
    QFile source(WriteHomeFile("pack/huge.img", {}));
    ASSERT_TRUE(source.resize(free + 64 * Gigabyte));
    QFile present(WriteHomeFile("copy/huge.img", {}));
    // The file to be replaced counts as room: free + 64 GB needed, less 32 GB present, leaves 32
    // GB too little, which is 32 * 1024 = 32768 MB.
    ASSERT_TRUE(present.resize(32 * Gigabyte));
    TCvnCopyDirDialog copy(nullptr);
    copy.SourceFolder = HomePath("pack");
    copy.DestFolder = HomePath("copy");
    QString asked;
    copy.OnError = [&](const QString& message) {
        asked = message;
        return false;
    };
    EXPECT_FALSE(copy.Execute());
    const QRegularExpressionMatch clear = QRegularExpression("Please clear ([0-9,. ]+) MB").match(asked);
    ASSERT_TRUE(clear.hasMatch()) << asked.toStdString();
    // The number may be shown with group separators, and toLongLong would give 0 for a text that
    // contains them.
    const qint64 megabytes = QString(clear.captured(1)).remove(QRegularExpression("[,. ]")).toLongLong();
    // 32 GB, give or take what other work does to the free space meanwhile.
    EXPECT_NEAR(double(megabytes), 32 * 1024, 512) << asked.toStdString();
    // The refused copy must leave the file that was there at its full size.
    EXPECT_EQ(QFileInfo(HomePath("copy/huge.img")).size(), 32 * Gigabyte);
}

TEST(CopyFolder, ACancelKeepsTheFilesCopiedBeforeIt) {
    WriteHomeFile("pack/a.kap", "new");
    QFile large(WriteHomeFile("pack/b.img", {}));
    // 64 MB between two tiny files gives the timer below time to see the name b.img while that
    // file is being copied.
    ASSERT_TRUE(large.resize(qint64(64) << 20));
    WriteHomeFile("pack/z.kap", "new");
    TDialogScript user;
    user.Handle("CopyDirDialog", [](QDialog& dialog) {
        // Cancel once the copy has gone past the first file.
        auto* watch = new QTimer(&dialog);
        // The timer is a child of the dialog and the dialog is also the context of the connection,
        // so neither outlives the reference that the lambda holds.
        QObject::connect(watch, &QTimer::timeout, &dialog, [&dialog] {
            // The label is looked at on every tick because the moment when b.img begins is not
            // known beforehand. A click on a disabled button does nothing.
            if (Child<QLabel>(dialog, "CopyFile").text() == "b.img") Child<QPushButton>(dialog, "CancelButton").click();
        });
        watch->start(1);
    });
    TCvnCopyDirDialog copy(nullptr);
    copy.SourceFolder = HomePath("pack");
    copy.DestFolder = HomePath("copy");
    QDir().mkpath(HomePath("copy"));
    EXPECT_FALSE(copy.Execute());
    EXPECT_TRUE(user.Finished());
    EXPECT_EQ(copy.ErrorText(), "Copy aborted by user.");
    EXPECT_EQ(ReadWholeFile(HomePath("copy/a.kap")), "new") << "copied before the cancel";
    EXPECT_FALSE(QFile::exists(HomePath("copy/z.kap")));
    const QStringList left = QDir(HomePath("copy")).entryList(QDir::Files);
    // The cancel may take effect during b.img or just after it is complete, so both lists are
    // right. In either case z.kap must not have been begun.
    EXPECT_TRUE(left == QStringList({"a.kap"}) || left == QStringList({"a.kap", "b.img"})) << "no temporary file";
}

}  // namespace
