#include "maplibrary/install/data_pack.h"

#include <QDir>
#include <QFileDialog>
#include <QListView>
#include <QMessageBox>

#include "platform/archive.h"
#include "platform/paths.h"
#include "support/app/journey.h"

namespace {

// The first disc of two is installed already: the user is asked for the second at once, and, with no disc in,
// picks it among the archives that hold a pack.
TEST_F(Journey, ADataPackDiscAlreadyInstalledAsksForTheNextDiscAndItsPickerListsOnlyPacks) {
    const QByteArray manifest = R"(<?xml version="1.0"?><CORVANEMANIFEST NEXT="Lanai 2">
<ITEM ID="lanai" VERSION="1" NAME="Lanai Charts" TYPE="Maps" SOURCE="charts" COPY="Always"/></CORVANEMANIFEST>)";
    TZipWriter first;
    first.Add("Manifest.CDM", manifest);
    first.Save(HomePath("Packs/lanai1.dpz"));
    TZipWriter second;
    second.Add("Manifest.CDM", "<CORVANEMANIFEST/>");
    second.Save(HomePath("Packs/lanai2.dpz"));
    TZipWriter bare;
    bare.Add("charts/readme.txt", "no manifest");
    bare.Save(HomePath("Packs/bare.dpz"));
    WriteHomeFile("Packs/photos.dpz", "not an archive");
    TCvnManifest installed;
    installed.LoadFromBytes(manifest);
    QDir().mkpath(FolderOf(InstalledManifestPath()));
    installed.SaveToFile(InstalledManifestPath());

    User.Handle("FindDataPackDlg", [](QDialog& dialog) { Press(dialog, "BrowseButton"); });
    User.File(HomePath("Packs/lanai1.dpz"));
    User.Handle("MessageBox", [](QDialog& dialog) {
        auto& box = static_cast<QMessageBox&>(dialog);
        EXPECT_EQ(box.text(),
                  "All data on this disk has already been installed.\r\n\r\nPlease insert the disk labeled: Lanai 2\r\n"
                  "and press \"OK\"");
        EXPECT_NE(box.button(QMessageBox::Cancel), nullptr);
        Screenshot(box, "datapack_next_disc");
        box.button(QMessageBox::Ok)->click();
    });
    User.Message("No Data Pack disk was found.\r\n\r\nPlease insert the disk labeled: Lanai 2", QMessageBox::Cancel);
    QStringList listed;
    User.File(HomePath("Packs/lanai2.dpz"), {}, [&](QDialog& dialog) {
        listed = ListedFiles(dialog, HomePath("Packs"));
        Screenshot(dialog, "datapack_next_disc_picker");
    });
    User.Message("All data on this disk has already been installed.");
    Run("InstallDataPack");
    EXPECT_TRUE(User.Finished());
    EXPECT_EQ(listed, (QStringList{"lanai1.dpz", "lanai2.dpz"}));
}

}  // namespace
