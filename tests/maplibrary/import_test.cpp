#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include "maplibrary/import/map_import.h"
#include "maplibrary/import/ui/bsb_import_dialog.h"
#include "maplibrary/import/ui/disk_folder_tree.h"
#include "maplibrary/import/ui/import_map_dialog.h"
#include "maplibrary/import/ui/listing_turns.h"
#include "maprecord/record_loaders.h"
#include "platform/paths.h"
#include "raster/bsb/chart_records.h"
#include "support/dialog_script.h"
#include "support/test_support.h"

namespace {

class MapImport : public ::testing::Test {
protected:
    void SetUp() override {
        RecordLoaders().Files.Add({".kap", ".geo"},
                                  [](const QString& path) { return LoadChartOrEngineRecord(path, {}); });
    }
    void TearDown() override { RecordLoaders() = {}; }

    QString Write(const QString& name, const QByteArray& content) {
        const QString path = folder_.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }

    /// The sample chart with a file notice in its header.
    void WriteChartWithNotice(const QString& name) {
        QFile sample(SamplePath("bsb/11361_4.KAP"));
        ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
        QByteArray bytes = sample.readAll();
        // In place of the KNQ/ record, which a Mercator chart does without, so that the row index still fits.
        const qsizetype start = bytes.indexOf("KNQ/");
        const qsizetype end = bytes.indexOf("CED/");
        ASSERT_TRUE(start > 0 && end > start);
        QByteArray notice = "!Notice\r\n!FILE-NOTICE-START\r\n!Not to be used for navigation.";
        const QByteArray close = "\r\n!FILE-NOTICE-END\r\n";
        ASSERT_LE(notice.size() + close.size(), end - start);
        notice += QByteArray(end - start - notice.size() - close.size(), ' ') + close;
        bytes.replace(start, end - start, notice);
        Write(name, bytes);
    }

    /// The sample chart with a projection that the program does not know and without its polynomials, so that reading
    /// it asks the user.
    void WriteChartOfUnknownProjection(const QString& name) {
        QFile sample(SamplePath("bsb/11361_4.KAP"));
        ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
        QByteArray bytes = sample.readAll();
        const qsizetype at = bytes.indexOf("PR=MERCATOR");
        ASSERT_GT(at, 0);
        bytes.replace(at, 11, "PR=ODDITIES");
        // Made comments, of the same length as the records.
        for (const char* record : {"\nWPX/", "\nWPY/", "\nPWX/", "\nPWY/"}) bytes.replace(record, "\n!XX/");
        Write(name, bytes);
    }

    QTemporaryDir folder_;
};

TEST_F(MapImport, OffersTheFilesOfEachMode) {
    const struct {
        const char* name;
        TImportMode mode;
        bool offered;
    } cases[] = {
        {"chart.KAP", TImportMode::Charts, true},     {"chart.kap", TImportMode::Charts, true},
        {"chart.geo", TImportMode::Charts, true},     {"sheet.hdr", TImportMode::Charts, true},
        {"12345.001", TImportMode::Charts, true},     {"12345.01", TImportMode::Charts, false},
        {"12345.ABCD", TImportMode::Charts, false},   {"12345.0A1", TImportMode::Charts, false},
        {"readme.txt", TImportMode::Charts, false},   {"photo.ecw", TImportMode::Charts, false},
        {"chart.KAP", TImportMode::Ecw, false},       {"photo.ECW", TImportMode::Ecw, true},
        {"area.gvg", TImportMode::EngineMaps, true},  {"ik3d.ini", TImportMode::EngineMaps, true},
        {"NORM.INI", TImportMode::EngineMaps, true},  {"other.ini", TImportMode::EngineMaps, false},
        {"chart.kap", TImportMode::BsbCharts, true},  {"chart.CAP", TImportMode::BsbCharts, false},
        {"chart.geo", TImportMode::BsbCharts, false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsImportCandidate(c.name, c.mode), c.offered) << c.name;
}

TEST_F(MapImport, ListsTheSampleChartsByFileAndChartName) {
    REQUIRE_SAMPLES();
    const QJsonObject expected = ReadSampleJson("bsb/expected.json").object();
    const TImportListing listing = ListImportableMaps(SamplePath("bsb"), TImportMode::Charts);
    ASSERT_FALSE(listing.Rows.empty());
    int checked = 0;
    for (const TImportRow& row : listing.Rows) {
        EXPECT_TRUE(row.Map.Name.startsWith(BaseNameOf(row.FileName) + "  ")) << row.Map.Name.toStdString();
        EXPECT_TRUE(row.Map.FileName.endsWith(row.FileName)) << row.Map.FileName.toStdString();
        const QString name = expected[row.FileName].toObject()["name"].toString();
        if (name.isEmpty()) continue;
        EXPECT_EQ(row.MapName, name);
        EXPECT_EQ(row.Map.Name, BaseNameOf(row.FileName) + "  " + name);
        ++checked;
    }
    EXPECT_GE(checked, 5);
}

TEST_F(MapImport, DropsUnreadableFilesAndWarnsOnlyWhenNothingIsLeft) {
    Write("readme.txt", "Charts of the gulf\n");
    EXPECT_FALSE(ListImportableMaps(folder_.path(), TImportMode::Charts).AllInvalid());
    // A header without a version is not a readable chart.
    Write("noversion.kap", "! comment\r\nBSB/NA=NOTHING,NU=1,RA=10,10,DU=254\r\n\x1a");
    // No reader takes a numbered sheet here: it does not count towards the warning.
    Write("12345.001", "sheet");
    TImportListing listing = ListImportableMaps(folder_.path(), TImportMode::Charts);
    EXPECT_TRUE(listing.Rows.empty());
    EXPECT_TRUE(listing.AllInvalid());
    Write("broken.kap", "! comment\r\nVER/2.0\r\nBSB/NA=BROKEN\r\n");
    listing = ListImportableMaps(folder_.path(), TImportMode::Charts);
    EXPECT_TRUE(listing.Rows.empty());
    EXPECT_EQ(listing.Candidates, 2);
    // Nor does an engine's chart that fails to load, whether it gives nothing or throws.
    RecordLoaders().Files.Add({".aer"}, [](const QString& path) -> std::optional<TCvnMapInfo> {
        if (path.endsWith("damaged.aer")) throw ECorvane("Error opening chart");
        return std::nullopt;
    });
    Write("damaged.aer", "not a chart");
    Write("empty.aer", "");
    EXPECT_EQ(ListImportableMaps(folder_.path(), TImportMode::Charts).Candidates, 2);
}

TEST_F(MapImport, NumberedSheetsGoToTheChartEngineWhateverElseReadsTheirExtension) {
    // An ENC cell's loader takes ".000" too; in the chart import a numbered sheet is the engine's.
    RecordLoaders().Files.Add({".000"}, [](const QString&) -> std::optional<TCvnMapInfo> {
        TCvnMapInfo cell;
        cell.Name = "ENC cell";
        return cell;
    });
    Write("12345.000", "sheet");
    Write("12345.001", "sheet");
    EXPECT_TRUE(ListImportableMaps(folder_.path(), TImportMode::Charts).Rows.empty()) << "no engine, no sheet";
    RecordLoaders().EngineChart = [](const QString& path) -> std::optional<TCvnMapInfo> {
        TCvnMapInfo sheet;
        sheet.Name = "Sheet " + ExtensionOf(path);
        sheet.FileName = path;
        return sheet;
    };
    const TImportListing listing = ListImportableMaps(folder_.path(), TImportMode::Charts);
    RecordLoaders().EngineChart = {};
    QStringList names;
    for (const TImportRow& row : listing.Rows) names << row.Map.Name;
    names.sort();
    EXPECT_EQ(names, (QStringList{"Sheet .000", "Sheet .001"}));
}

TEST_F(MapImport, TheChartImportListsChartsWithoutAVersionAndWarnsOfNone) {
    REQUIRE_SAMPLES();
    QFile sample(SamplePath("bsb/11361_4.KAP"));
    ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
    QByteArray bytes = sample.readAll();
    // The version record becomes a comment of the same length, so that the row index still fits.
    const qsizetype version = bytes.indexOf("\nVER/");
    ASSERT_GT(version, 0);
    bytes[version + 1] = '!';
    Write("old.kap", bytes);
    EXPECT_TRUE(ListImportableMaps(folder_.path(), TImportMode::Charts).Rows.empty());
    const TImportListing listing = ListImportableMaps(folder_.path(), TImportMode::BsbCharts);
    ASSERT_EQ(listing.Rows.size(), 1u);
    EXPECT_EQ(listing.Rows[0].Map.Name, "old  HEAD OF PASSES");

    // A folder of unreadable charts lists nothing, and says nothing.
    QTemporaryDir broken;
    QFile file(broken.filePath("broken.kap"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("! comment\r\nVER/2.0\r\nBSB/NA=BROKEN\r\n");
    file.close();
    TImportBSBDlg dialog;
    const TDialogScript user;
    dialog.ScanFolder(broken.path());
    EXPECT_EQ(dialog.RowCount(), 0);
}

TEST_F(MapImport, TheDialogHandsOverTheSelectedChartsAfterTheirNotice) {
    REQUIRE_SAMPLES();
    WriteChartWithNotice("first.kap");
    WriteChartWithNotice("second.kap");
    TImportMapDlg dialog(TImportMode::Charts, {});
    dialog.ScanFolder(folder_.path());
    ASSERT_EQ(dialog.RowCount(), 2);
    auto* list = dialog.findChild<QTreeWidget*>("MapList");
    auto* ok = dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);

    // Cancel on the notice after a double click keeps the dialog open.
    dialog.show();
    {
        TDialogScript user;
        user.Message("Not to be used for navigation.", QMessageBox::Cancel);
        list->topLevelItem(0)->setSelected(true);
        emit list->itemDoubleClicked(list->topLevelItem(0), 0);
        EXPECT_TRUE(user.Finished());
    }
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(dialog.Maps().empty());

    // Only the first notice is shown; then both charts are chosen, in row order.
    {
        TDialogScript user;
        user.Message("Not to be used for navigation.");
        dialog.findChild<QPushButton*>("SelectAllButton")->click();
        ok->click();
        EXPECT_TRUE(user.Finished());
    }
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    ASSERT_EQ(dialog.Maps().size(), 2u);
    EXPECT_EQ(dialog.Maps()[0].Name, "first  HEAD OF PASSES");
    EXPECT_EQ(dialog.Maps()[1].Name, "second  HEAD OF PASSES");

    // Listing the same folder again keeps the listing; Cancel on the notice after OK closes with no map.
    dialog.show();
    dialog.ScanFolder(folder_.path());
    list->topLevelItem(1)->setSelected(true);
    {
        TDialogScript user;
        user.Message("Not to be used for navigation.", QMessageBox::Cancel);
        ok->click();
    }
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(dialog.Maps().empty());
}

TEST_F(MapImport, OtherPublishersChartsStayOpenOnACancelledNotice) {
    REQUIRE_SAMPLES();
    WriteChartWithNotice("TEST.KAP");
    WriteChartWithNotice("plain.cap");
    TImportBSBDlg dialog;
    struct TShownWindows : QObject {
        QStringList Names;
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::Show && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow())
                Names << watched->objectName();
            return false;
        }
    } shown;
    qApp->installEventFilter(&shown);
    dialog.ScanFolder(folder_.path());
    qApp->removeEventFilter(&shown);
    EXPECT_TRUE(shown.Names.contains("BSBProgressForm")) << "the charts are read under the BSB progress window";
    ASSERT_EQ(dialog.RowCount(), 1);

    auto* ok = dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
    dialog.show();
    dialog.findChild<QTreeWidget*>("MapList")->topLevelItem(0)->setSelected(true);
    {
        TDialogScript user;
        user.Message("Not to be used for navigation.", QMessageBox::Cancel);
        ok->click();
    }
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.GetChartCount(), 0);
    {
        TDialogScript user;
        user.Message("Not to be used for navigation.");
        ok->click();
    }
    ASSERT_EQ(dialog.GetChartCount(), 1);
    EXPECT_EQ(dialog.GetChart(0)->Name, "TEST  HEAD OF PASSES");
    EXPECT_EQ(dialog.GetChart(1), nullptr);
}

/// The notice's event loop lets the folder tree follow the disk: a folder removed meanwhile takes the tree, and the
/// list with it, to the next folder. The charts handed over are those chosen.
TEST_F(MapImport, TheChartsChosenAreHandedOverWhenTheirFolderGoesWhileTheNoticeStands) {
    REQUIRE_SAMPLES();
    ASSERT_TRUE(QDir(folder_.path()).mkpath("charts") && QDir(folder_.path()).mkpath("other"));
    WriteChartWithNotice("charts/first.kap");
    WriteChartWithNotice("charts/second.kap");
    WriteChartWithNotice("other/third.kap");
    const QString charts = QFileInfo(folder_.filePath("charts")).canonicalFilePath();
    TImportMapDlg dialog(TImportMode::Charts, {});
    auto& tree = *dialog.findChild<TDiskFolderTree*>("FolderTree");
    dialog.show();
    dialog.ScanFolder(charts);
    ASSERT_TRUE(WaitUntil([&] { return tree.CurrentFolder() == charts; }));
    ASSERT_EQ(dialog.RowCount(), 2);
    // The tree reads the folders beside "charts" in the background. One that goes before they are known leaves the
    // tree no folder beside it, and it goes up to their parent.
    ASSERT_TRUE(WaitUntil([&] { return tree.model()->rowCount(tree.currentIndex().parent()) == 2; }));
    dialog.findChild<QPushButton*>("SelectAllButton")->click();

    TDialogScript user;
    user.Handle("MessageBox", [&](QDialog& notice) {
        ASSERT_TRUE(QDir(charts).removeRecursively());
        EXPECT_TRUE(WaitUntil([&] { return dialog.RowCount() == 1; })) << "the tree goes to the next folder";
        Screenshot(dialog, "import_list_moved_under_the_notice");
        notice.done(QMessageBox::Ok);
    });
    dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    EXPECT_TRUE(user.Finished());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    ASSERT_EQ(dialog.Maps().size(), 2u);
    EXPECT_EQ(dialog.Maps()[0].Name, "first  HEAD OF PASSES");
    EXPECT_EQ(dialog.Maps()[1].Name, "second  HEAD OF PASSES");
}

/// A question asked while a folder is listed lets the tree follow the disk to another folder. That folder is listed
/// once the question is answered, alone: the list, the rows and the maps chosen from them are all of one folder.
TEST_F(MapImport, AFolderChosenWhileAListingAsksIsListedAfterItAlone) {
    REQUIRE_SAMPLES();
    ASSERT_TRUE(QDir(folder_.path()).mkpath("charts") && QDir(folder_.path()).mkpath("other"));
    WriteChartOfUnknownProjection("charts/odd.kap");
    WriteChartWithNotice("other/third.kap");
    const QString charts = QFileInfo(folder_.filePath("charts")).canonicalFilePath();
    const QString other = QFileInfo(folder_.filePath("other")).canonicalFilePath();
    TImportMapDlg dialog(TImportMode::Charts, {});
    auto& tree = *dialog.findChild<TDiskFolderTree*>("FolderTree");
    auto* list = dialog.findChild<QTreeWidget*>("MapList");
    dialog.show();
    // Both folders in the tree, so that the one that goes gives way to the other.
    dialog.ShowInTree(other);
    ASSERT_TRUE(WaitUntil([&] { return tree.CurrentFolder() == other; }));

    {
        TDialogScript user;
        user.Handle("MessageBox", [&](QDialog& question) {
            auto* box = qobject_cast<QMessageBox*>(&question);
            EXPECT_TRUE(box && box->text().contains("Unrecognized projection: ODDITIES"));
            EXPECT_TRUE(WaitUntil([&] { return tree.CurrentFolder() == charts; }));
            EXPECT_TRUE(QDir(charts).removeRecursively());
            EXPECT_TRUE(WaitUntil([&] { return tree.CurrentFolder() == other; })) << "the tree goes to the next folder";
            QTimer::singleShot(0, &question, [&question] { question.done(QMessageBox::Ok); });
        });
        dialog.ScanFolder(charts);
        EXPECT_TRUE(user.Finished());
    }
    EXPECT_EQ(dialog.LastFolder(), other);
    EXPECT_EQ(dialog.RowCount(), int(dialog.Rows().size()));
    QStringList shown;
    for (int i = 0; i < dialog.RowCount(); ++i) shown << list->topLevelItem(i)->text(0);
    EXPECT_EQ(shown, QStringList{"third.kap"});
    Screenshot(dialog, "import_list_after_a_question");

    dialog.findChild<QPushButton*>("SelectAllButton")->click();
    {
        TDialogScript user;
        user.Message("Not to be used for navigation.");
        dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    }
    ASSERT_EQ(dialog.Maps().size(), 1u);
    EXPECT_EQ(dialog.Maps()[0].Name, "third  HEAD OF PASSES");
}

/// Folders asked for while "A" is listed, as a tree that follows the disk asks for them from a question's event loop.
TEST(ListingTurns, TheFolderAskedForLastIsListedAfterTheRunningListingWhoseResultsGo) {
    const struct {
        QStringList asked;
        QStringList listed;
        QString shown;
    } cases[] = {
        {{}, {"A"}, "A"},
        {{"B"}, {"A", "B"}, "B"},
        {{"B", "C"}, {"A", "C"}, "C"},
        // Back to the folder being listed, whatever its case: its listing stands.
        {{"B", "a"}, {"A"}, "A"},
    };
    for (const auto& c : cases) {
        TListingTurns turns;
        QStringList listed, shown;
        std::function<TListingTurns::TListing(const QString&)> listingOf = [&](const QString& folder) {
            return [&, folder]() -> TListingTurns::TShow {
                listed << folder;
                if (listed.size() == 1) {
                    for (const QString& other : c.asked) turns.Request(other, listingOf(other));
                }
                EXPECT_EQ(turns.Overtaken(), folder != c.shown) << folder.toStdString();
                return [&, folder] { shown << folder; };
            };
        };
        turns.Request("A", listingOf("A"));
        EXPECT_EQ(listed, c.listed) << c.shown.toStdString();
        EXPECT_EQ(shown, QStringList{c.shown});
        EXPECT_FALSE(turns.Overtaken());
    }
}

}  // namespace
