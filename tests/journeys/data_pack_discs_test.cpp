/*
 * Runs InstallDataPack on pack archives written by the tests themselves, and checks what is asked,
 * installed and offered again. The answers are queued on User in the order the windows are
 * expected, before Run, and User.Finished() is checked after it. The installed manifest on disk
 * carries the outcome of one run into the next, so several journeys run the command again to see
 * which items it now ticks. WriteChartPack makes the packs and InstalledIds reads that manifest
 * back.
 */
#include "maplibrary/install/data_pack.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QListView>
#include <QListWidget>
#include <QMessageBox>

#include <array>

#include "maplibrary/map_library.h"
#include "platform/archive.h"
#include "platform/paths.h"
#include "support/app/journey.h"

namespace {

// The first disc of two is installed already: the user is asked for the second at once, and, with no disc in,
// picks it among the archives that hold a pack.
TEST_F(Journey, ADataPackDiscAlreadyInstalledAsksForTheNextDiscAndItsPickerListsOnlyPacks) {
    // The same manifest goes into the first disc and into the installed record below, so its one
    // item counts as installed, and NEXT supplies the label that both prompts must show.
    const QByteArray manifest = R"(<?xml version="1.0"?><CORVANEMANIFEST NEXT="Lanai 2">
<ITEM ID="lanai" VERSION="1" NAME="Lanai Charts" TYPE="Maps" SOURCE="charts" COPY="Always"/></CORVANEMANIFEST>)";
    TZipWriter first;
    first.Add("Manifest.CDM", manifest);
    first.Save(HomePath("Packs/lanai1.dpz"));
    TZipWriter second;
    // This manifest has no items, so picking the second disc ends in the plain "already been
    // installed" message, with no further disc named.
    second.Add("Manifest.CDM", "<CORVANEMANIFEST/>");
    second.Save(HomePath("Packs/lanai2.dpz"));
    // Two archives the picker must leave out for different reasons: this one is a proper zip
    // without Manifest.CDM, and photos.dpz is no zip at all.
    TZipWriter bare;
    bare.Add("charts/readme.txt", "no manifest");
    bare.Save(HomePath("Packs/bare.dpz"));
    WriteHomeFile("Packs/photos.dpz", "not an archive");
    TCvnManifest installed;
    installed.LoadFromBytes(manifest);
    // The record is written directly instead of by a first install, so its folder has to be made
    // before the save.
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
    // OK on the first prompt finds no disc and brings up this second one; Cancel here leads on to
    // the file picker answered next.
    User.Message("No Data Pack disk was found.\r\n\r\nPlease insert the disk labeled: Lanai 2", QMessageBox::Cancel);
    QStringList listed;
    User.File(HomePath("Packs/lanai2.dpz"), {}, [&](QDialog& dialog) {
        // The list has to be read while the picker is open, so it is kept in a variable outside
        // the handler and compared after the run.
        listed = ListedFiles(dialog, HomePath("Packs"));
        Screenshot(dialog, "datapack_next_disc_picker");
    });
    User.Message("All data on this disk has already been installed.");
    Run("InstallDataPack");
    EXPECT_TRUE(User.Finished());
    EXPECT_EQ(listed, (QStringList{"lanai1.dpz", "lanai2.dpz"}));
}

/// A pack archive of chart items, each of its id, version, name and sample chart.
QString WriteChartPack(const QString& name, const std::vector<std::array<QString, 4>>& items) {
    QString manifest = R"(<?xml version="1.0"?><CORVANEMANIFEST>)";
    TZipWriter zip;
    for (const auto& [id, version, title, chart] : items) {
        // The id serves as item id, source folder, library folder and last part of the
        // destination. The three-argument arg() fills all places in one pass, so a percent sign in
        // a title is not expanded again.
        manifest += QStringLiteral(R"(<ITEM ID="%1" VERSION="%2" NAME="%3" TYPE="Maps" SOURCE="%1" LIBFOLDER="%1" )"
                                   R"(DESTINATION="[CorvaneCommon]\Packs\%1" COPY="Always"/>)")
                        .arg(id, version, title);
        // The folder in the archive must equal the item's SOURCE: for "lanai" the chart is stored
        // as lanai/19347_2.KAP.
        zip.AddFile(id + '/' + chart, SamplePath("bsb/" + chart));
    }
    zip.Add("Manifest.CDM", (manifest + "</CORVANEMANIFEST>").toUtf8());
    const QString path = HomePath("Downloads/" + name);
    QDir().mkpath(FolderOf(path));
    zip.Save(path);
    return path;
}

/// The ids recorded as installed, in their order.
QStringList InstalledIds() {
    TCvnManifest installed;
    // With no manifest yet the list stays empty. The version is part of each entry, so "lanai 1"
    // turning into "lanai 2" would show up as a replacement.
    if (QFile::exists(InstalledManifestPath())) installed.LoadFromFile(InstalledManifestPath());
    QStringList ids;
    for (const TManifestItem& item : installed.Items) ids << item.Id + ' ' + QString::number(item.Version);
    return ids;
}

// A newer edition of an installed item would replace its chart, and the user cancels that question: the window
// closes, that item is named as not installed and is offered again, and the other item of the pack is installed and
// recorded once.
TEST_F(Journey, ACancelAtTheReplaceQuestionOfADataPackItemInstallsTheOthersAndOffersItAgain) {
    // WriteChartPack takes its charts from the sample folder, so this journey depends on the
    // samples; the one above writes all its own data.
    REQUIRE_SAMPLES();
    const auto pick = [&](const QString& pack) {
        User.Handle("FindDataPackDlg", [](QDialog& dialog) { Press(dialog, "BrowseButton"); });
        User.File(pack);
    };
    pick(WriteChartPack("lanai1.dpz", {{"lanai", "1", "Lanai Charts", "19347_2.KAP"}}));
    User.Accept("BonusDiskForm");
    // An empty handler expects the copy window but presses nothing in it, so the copy runs to its
    // end.
    User.Handle("CopyDirDialog", [](QDialog&) {});
    User.Message("successfully copied");
    Run("InstallDataPack");
    ASSERT_TRUE(User.Finished());
    ASSERT_EQ(InstalledIds(), QStringList{"lanai 1"});

    int announced = 0;
    // Connected only after the first install, so the count covers the second run alone.
    QObject::connect(&App(), &AppContext::MapsInstalled, [&announced] { ++announced; });
    const QString second = WriteChartPack("lanai2.dpz", {{"lanai", "2", "Lanai Charts (2025)", "19347_2.KAP"},
                                                         {"sandiego", "1", "San Diego Charts", "SanDiego_2.KAP"}});
    pick(second);
    User.Accept("BonusDiskForm");
    // The expected order is lanai's copy window, the replace question that is cancelled,
    // sandiego's copy window, then the summary of errors. The cancel must not end the loop over
    // the items.
    User.Handle("CopyDirDialog", [](QDialog&) {});
    User.Message("Replace existing map named:", QMessageBox::Cancel);
    User.Handle("CopyDirDialog", [](QDialog&) {});
    User.Handle("MessageBox", [](QDialog& dialog) {
        auto& box = static_cast<QMessageBox&>(dialog);
        EXPECT_TRUE(box.text().startsWith("Errors have occurred in installing Bonus Software."))
            << box.text().toStdString();
        // The summary uses the name from the new pack, with "(2025)", and not the name recorded at
        // the first install.
        EXPECT_TRUE(box.text().contains("Lanai Charts (2025):")) << box.text().toStdString();
        EXPECT_FALSE(box.text().contains("San Diego")) << box.text().toStdString();
        Screenshot(box, "datapack_item_cancelled");
        box.button(QMessageBox::Ok)->click();
    });
    Run("InstallDataPack");
    EXPECT_TRUE(User.Finished());
    // lanai stays at version 1 because its replacement was cancelled; a 2 here would keep the
    // newer edition from being offered again.
    EXPECT_EQ(InstalledIds(), (QStringList{"lanai 1", "sandiego 1"}));
    EXPECT_NE(App().Get<TMapLibrary>().FindMapByFileName("SanDiego_2.KAP"), nullptr);
    EXPECT_EQ(announced, 1) << "the map view is not told of the item that was installed";

    QList<Qt::CheckState> offered;
    pick(second);
    // The form is only read and then rejected, so this run must leave the record as it was.
    User.Handle("BonusDiskForm", [&](QDialog& form) {
        const auto& items = Child<QListWidget>(form, "ItemList");
        for (int i = 0; i < items.count(); ++i) offered << items.item(i)->checkState();
        form.reject();
    });
    Run("InstallDataPack");
    EXPECT_TRUE(User.Finished());
    // The pack has lanai 2 against a recorded 1, so it is ticked; sandiego 1 equals its recorded
    // version, so it is not.
    EXPECT_EQ(offered, (QList<Qt::CheckState>{Qt::Checked, Qt::Unchecked}));
    EXPECT_EQ(InstalledIds(), (QStringList{"lanai 1", "sandiego 1"}));
}

// The folder of the second item cannot be made: that item is named as failed, and the first, installed already, is
// recorded once and not offered again.
TEST_F(Journey, ADataPackItemWhoseFolderCannotBeMadeFailsAloneAndTheOthersStayInstalledOnce) {
    REQUIRE_SAMPLES();
    const QString pack = WriteChartPack("two.dpz", {{"lanai", "1", "Lanai Charts", "19347_2.KAP"},
                                                    {"sandiego", "1", "San Diego Charts", "SanDiego_2.KAP"}});
    // A plain file takes the path where sandiego's destination folder should be, so that folder
    // cannot be created. WriteHomeFile is given a path relative to the home folder, hence the
    // conversion.
    WriteHomeFile(QDir(HomePath()).relativeFilePath(FolderOf(InstalledManifestPath()) + "Packs/sandiego"), "a file");
    const auto pick = [&] {
        User.Handle("FindDataPackDlg", [](QDialog& dialog) { Press(dialog, "BrowseButton"); });
        User.File(pack);
    };
    pick();
    User.Accept("BonusDiskForm");
    // Only one copy window is queued for two items, since sandiego is expected to fail before its
    // own would open.
    User.Handle("CopyDirDialog", [](QDialog&) {});
    User.Handle("MessageBox", [](QDialog& dialog) {
        auto& box = static_cast<QMessageBox&>(dialog);
        EXPECT_TRUE(box.text().startsWith("Errors have occurred in installing Bonus Software."))
            << box.text().toStdString();
        EXPECT_TRUE(box.text().contains("San Diego Charts:")) << box.text().toStdString();
        box.button(QMessageBox::Ok)->click();
    });
    Run("InstallDataPack");
    EXPECT_TRUE(User.Finished());
    EXPECT_EQ(InstalledIds(), QStringList{"lanai 1"});

    QList<Qt::CheckState> offered;
    pick();
    User.Handle("BonusDiskForm", [&](QDialog& form) {
        const auto& items = Child<QListWidget>(form, "ItemList");
        for (int i = 0; i < items.count(); ++i) offered << items.item(i)->checkState();
        form.reject();
    });
    Run("InstallDataPack");
    EXPECT_TRUE(User.Finished());
    // The ticks are the reverse of the cancelled replacement above: lanai 1 is recorded and left
    // unticked, while sandiego was never recorded and is ticked.
    EXPECT_EQ(offered, (QList<Qt::CheckState>{Qt::Unchecked, Qt::Checked}));
}

// The copy window of an item is the one window of its copy, with nothing over its Cancel; the wait window comes up
// only while the copied files join the libraries.
TEST_F(Journey, WhileADataPackItemCopiesNoWaitWindowCoversItsCopyWindow) {
    REQUIRE_SAMPLES();
    QStringList covering;
    User.Handle("FindDataPackDlg", [](QDialog& dialog) { Press(dialog, "BrowseButton"); });
    User.File(WriteChartPack("lanai.dpz", {{"lanai", "1", "Lanai Charts", "19347_2.KAP"}}));
    User.Accept("BonusDiskForm");
    User.Handle("CopyDirDialog", [&](QDialog& copy) {
        // A window counts as covering when it is visible, stays on top and overlaps the copy
        // window's frame. Names are collected instead of a flag so that a failure tells which
        // window it was; even one without a name adds an entry and fails the comparison with the
        // empty list.
        for (const QWidget* window : QApplication::topLevelWidgets()) {
            if (window != &copy && window->isVisible() && window->windowFlags().testFlag(Qt::WindowStaysOnTopHint) &&
                window->frameGeometry().intersects(copy.frameGeometry())) {
                covering << window->objectName();
            }
        }
        Screenshot(copy, "datapack_copy_uncovered");
    });
    User.Message("successfully copied");
    Run("InstallDataPack");
    EXPECT_TRUE(User.Finished());
    EXPECT_EQ(covering, QStringList());
}

}  // namespace
