#include <QDir>
#include <QLabel>
#include <QTimer>
#include <QTreeView>

#include "elevation/data/cel_library.h"
#include "elevation/ui/elevation_library_window.h"
#include "platform/archive.h"
#include "platform/paths.h"
#include "platform/user_folders.h"
#include "support/app/journey.h"
#include "support/elevation/cel_writer.h"

namespace {

/// A pack of one elevation item, of that version, with a CEL file of those heights and a note, and a large file
/// between them when asked.
QString WriteHeightsPack(const QString& name, int version, std::int16_t height, qsizetype largeSize = 0) {
    TCelAreaSpec area;
    area.Left = 6 * 3600;
    area.Top = 45 * 3600;
    area.CellWidth = area.CellHeight = 10;
    area.Values = std::vector<std::int16_t>(16, height);
    TZipWriter zip;
    zip.Add("Manifest.CDM", QStringLiteral(R"(<?xml version="1.0"?><CORVANEMANIFEST>
<ITEM ID="alps" VERSION="%1" NAME="Alpine Heights" TYPE="Elevation" SOURCE="heights"
      DESTINATION="[MyDocuments]\Corvane\Heights" COPY="Always"/></CORVANEMANIFEST>)")
                                .arg(version)
                                .toUtf8());
    zip.Add("heights/alps.CEL", WriteCelFile({.Areas = {area}}));
    if (largeSize > 0) zip.Add("heights/large.dat", QByteArray(largeSize, '\0'));
    zip.Add("heights/notes.txt", "read me");
    const QString pack = HomePath("Downloads/" + name);
    QDir().mkpath(FolderOf(pack));
    zip.Save(pack);
    return pack;
}

// A pack installed before is installed again, and its copy fails and is cancelled: the elevation library still lists
// the pack's CEL file, as the user had ticked it.
TEST_F(Journey, AFailedCopyOfADataPackLeavesItsElevationFilesInTheLibrary) {
    const auto pick = [&](const QString& pack) {
        User.Handle("FindDataPackDlg", [](QDialog& dialog) { Press(dialog, "BrowseButton"); });
        User.File(pack);
        User.Accept("BonusDiskForm");
        User.Handle("CopyDirDialog", [](QDialog&) {});
    };
    pick(WriteHeightsPack("alps1.dpz", 1, 500));
    User.Message("successfully copied");
    Run("InstallDataPack");
    ASSERT_TRUE(User.Finished());
    auto& library = App().Get<TCelLibrary>();
    ASSERT_EQ(library.Rows().size(), 1u);
    Run("ElevationLibrary");
    auto& cells = Child<QTreeView>(App().Get<TElevLibForm>(), "CelListView");
    cells.model()->setData(cells.model()->index(0, 0), Qt::Unchecked, Qt::CheckStateRole);
    ASSERT_FALSE(library.Rows().front().Checked);

    // A folder where the pack has its note: the copy cannot put it in place.
    const QString destination = GetMyDocumentsFolder() + "Corvane/Heights/";
    ASSERT_TRUE(QFile::remove(destination + "notes.txt"));
    WriteHomeFile(QDir(HomePath()).relativeFilePath(destination + "notes.txt/kept"), "in the way");
    pick(WriteHeightsPack("alps2.dpz", 2, 700));
    User.Message("Copy Error:", QMessageBox::Cancel);
    User.Message("Copy Error:");
    User.Message("Errors have occurred");
    Run("InstallDataPack");
    EXPECT_TRUE(User.Finished());
    ASSERT_EQ(library.Rows().size(), 1u) << "the pack's elevation file left the library";
    EXPECT_EQ(library.Rows().front().File->FileName(), destination + "alps.CEL");
    EXPECT_FALSE(library.Rows().front().Checked) << "the user's tick was lost";
    EXPECT_EQ(cells.model()->rowCount(), 1);
    Screenshot(App().Get<TElevLibForm>(), "elevation_library_after_failed_pack_copy");
}

// A copy cancelled part way keeps the files copied before, but the pack is not installed: its heights are not in the
// library, and the pack is offered again whole.
TEST_F(Journey, ACancelledCopyOfADataPackKeepsWhatItCopiedAndInstallsNothing) {
    const QString pack = WriteHeightsPack("alps.dpz", 1, 500, qsizetype(64) << 20);
    const auto pick = [&] {
        User.Handle("FindDataPackDlg", [](QDialog& dialog) { Press(dialog, "BrowseButton"); });
        User.File(pack);
        User.Accept("BonusDiskForm");
    };
    pick();
    User.Handle("CopyDirDialog", [](QDialog& dialog) {
        auto* watch = new QTimer(&dialog);
        QObject::connect(watch, &QTimer::timeout, &dialog, [&dialog] {
            if (Child<QLabel>(dialog, "CopyFile").text() != "large.dat") return;
            Screenshot(dialog, "datapack_copy_cancelled");
            Press(dialog, "CancelButton");
        });
        watch->start(1);
    });
    User.Message("Copy aborted by user.");
    Run("InstallDataPack");
    EXPECT_TRUE(User.Finished());
    const QString destination = GetMyDocumentsFolder() + "Corvane/Heights/";
    EXPECT_TRUE(QFileInfo(destination + "alps.CEL").isFile()) << "copied before the cancel";
    EXPECT_FALSE(QFile::exists(destination + "notes.txt"));
    const QStringList left = QDir(destination).entryList(QDir::Files);
    EXPECT_TRUE(left == QStringList({"alps.CEL"}) || left == QStringList({"alps.CEL", "large.dat"})) << "no temporary";
    EXPECT_TRUE(App().Get<TCelLibrary>().Rows().empty());

    pick();
    User.Handle("CopyDirDialog", [](QDialog&) {});
    User.Message("successfully copied");
    Run("InstallDataPack");
    EXPECT_TRUE(User.Finished());
    EXPECT_TRUE(QFileInfo(destination + "notes.txt").isFile());
    EXPECT_EQ(App().Get<TCelLibrary>().Rows().size(), 1u);
}

}  // namespace
