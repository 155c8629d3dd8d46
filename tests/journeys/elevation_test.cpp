#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTreeView>
#include <QTreeWidget>

#include <atomic>
#include <thread>

#include "core/profile/app_profile.h"
#include "elevation/data/elevation_sources.h"
#include "elevation/data/height_query.h"
#include "elevation/ui/elevation_library_window.h"
#include "gps/ui/distance_windows.h"
#include "mapview/map_view.h"
#include "platform/files.h"
#include "platform/settings.h"
#include "platform/user_folders.h"
#include "support/app/journey.h"
#include "support/elevation/cel_writer.h"
#include "support/elevation/elevation_samples.h"
#include "support/mapview/map_view_test.h"

namespace {

TEST_F(Journey, ProbeGivesTheHeightOfEverySampleOrNull) {
    REQUIRE_SAMPLES();
    for (const char* sample : {"N43E007.hgt.zip", "monaco.bil", "colorado_srtm.asc", "monaco.dem", "SainteHelens.dem",
                               "n43.dt0", "sdts_1107834/1107CATD.DDF"}) {
        const QString file = ElevationSample(sample);
        for (const TExpectedPost& post : ExpectedPosts(sample)) {
            const QJsonArray height = Probe({"height", file, QString::number(post.Position.Latitude, 'f', 7),
                                             QString::number(post.Position.Longitude, 'f', 7)});
            ASSERT_EQ(height.size(), 1);
            EXPECT_NEAR(height[0].toDouble(), post.Height, 0.05) << sample;
        }
        EXPECT_TRUE(Probe({"height", file, "-40", "100"})[0].isNull()) << sample;
    }
}

TEST_F(Journey, ProbeReadsACelFile) {
    TCelAreaSpec area;
    area.Left = 6 * 3600;
    area.Top = 45 * 3600;
    area.CellWidth = area.CellHeight = 10;
    area.Values = std::vector<std::int16_t>(16, 1234);
    area.Values[0] = -32768;
    const QString file = WriteHomeFile("probe.cel", WriteCelFile({.Areas = {area}}));
    EXPECT_DOUBLE_EQ(Probe({"height", file, "44.995", "6.005"})[0].toDouble(), 1234);
    // The void in the corner is filled from its neighbours.
    EXPECT_DOUBLE_EQ(Probe({"height", file, "45", "6"})[0].toDouble(), 1234);
    EXPECT_TRUE(Probe({"height", file, "40", "6"})[0].isNull());
}

TEST_F(Journey, AnImportedTileGivesTheHeightUnderThePointer) {
    REQUIRE_SAMPLES();
    const QString tile = ElevationSample("N43E007.hgt.zip");
    Run("ElevationLibrary");
    auto& window = App().Get<TElevLibForm>();
    EXPECT_TRUE(window.isVisible());
    User.Accept("DirSelectDlg", [&](QDialog& dialog) {
        Child<QLineEdit>(dialog, "FolderEdit").setText(FolderOf(tile));
        EXPECT_EQ(Child<QListWidget>(dialog, "ItemListView").findItems("N43E007", Qt::MatchStartsWith).size(), 1)
            << "the tiles are listed beside the folders";
    });
    User.Handle("SelectBILFilesForm", [](QDialog& dialog) { Press(dialog, "ImportAllButton"); });
    Child<QComboBox>(window, "ImportFileType_ComboBox").setCurrentIndex(4);
    Press(window, "ImportButton");
    EXPECT_TRUE(User.Finished());
    Screenshot(window, "elevation_library");
    Run("Night");
    Screenshot(window, "elevation_library_night");
    Run("Day");

    auto& view = App().Get<TCvnMap>();
    Run("WorldMap");
    view.ZoomToArea({43.9, 7.3}, {43.6, 7.6});
    Settle();
    Run("CursorWindow");
    MoveMouse(view, view.LatLonToScreen({43.7384, 7.4246})->toPoint());
    const QString pane = Child<QLabel>(Window(), "CursorPane").text();
    const QString text = pane.section("  ", -1);
    EXPECT_TRUE(text.contains(QRegularExpression("^\\d.* m$"))) << qPrintable(pane);
    // The pop-up beside the pointer tells it too.
    auto& popUp = App().Get<TCvnLocForm>();
    ASSERT_TRUE(WaitUntil([&] { return popUp.isVisible(); }));
    EXPECT_TRUE(Child<QLabel>(popUp, "LocationLabel").text().contains(text));
    Run("CursorWindow");
    Screenshot(Window(), "elevation_cursor");
    // Switched off in the preferences, the height is not looked up.
    AppSettings("Preferences").WriteBool("Elevation Display", false);
    MoveMouse(view, view.LatLonToScreen({43.7390, 7.4250})->toPoint());
    EXPECT_FALSE(Child<QLabel>(Window(), "CursorPane").text().endsWith(" m")) << "no height";
    AppSettings("Preferences").WriteBool("Elevation Display", true);

    Restart();
    EXPECT_NEAR(HeightAt({44.0, 7.0}).value_or(0), 771, 0.5) << "the library is kept over a restart";

    // The height is the user's to turn off in the settings file; the switch is written back at every end.
    EXPECT_TRUE(AppSettings("Preferences").ReadBool("Elevation Display", false));
    Quit();
    AppSettings("Preferences").WriteBool("Elevation Display", false);
    Start();
    Quit();
    EXPECT_FALSE(AppSettings("Preferences").ReadBool("Elevation Display", true));
    Start();
}

// Headers that declare two billion rows and columns over a few bytes: each is refused by its name and what is wrong
// with it, and the library stays empty.
TEST_F(Journey, ADamagedGridIsRefusedByNameWhenAddedToTheElevationLibrary) {
    WriteHomeFile("bil/huge.hdr",
                  "BYTEORDER I\nLAYOUT BIL\nNROWS 2000000000\nNCOLS 2000000000\nNBANDS 1\nNBITS 16\nULXMAP 7\n"
                  "ULYMAP 43\nXDIM 0.001\nYDIM 0.001\n");
    WriteHomeFile("bil/huge.bil", QByteArray(1024, 0));
    WriteHomeFile("grid/huge.asc",
                  "ncols 2000000000\nnrows 2000000000\nxllcorner 7\nyllcorner 43\ncellsize 0.001\n1 2 3 4\n");
    Run("ElevationLibrary");
    auto& window = App().Get<TElevLibForm>();
    for (const auto& [type, folder, message] :
         {std::tuple{3, "bil",
                     "huge.bil was not added to the elevation library: Error Parsing BIL Files : Invalid NBITS Data"},
          {5, "grid",
           "huge.asc was not added to the elevation library: Error Parsing BIL Files : Invalid File Size"}}) {
        User.Accept("DirSelectDlg",
                    [&](QDialog& dialog) { Child<QLineEdit>(dialog, "FolderEdit").setText(HomePath(folder)); });
        User.Handle("SelectBILFilesForm", [](QDialog& dialog) { Press(dialog, "ImportAllButton"); });
        User.Message(message);
        Child<QComboBox>(window, "ImportFileType_ComboBox").setCurrentIndex(type);
        Press(window, "ImportButton");
        EXPECT_TRUE(User.Finished()) << message;
        EXPECT_TRUE(SharedSourceList().Sources().empty()) << message;
    }
}

}  // namespace

namespace {

// A program left running past midnight warns again the next time its window becomes active, and once that day.
TEST_F(Journey, TheDataWarningsComeBackWhenTheWindowIsActivatedOnANewDay) {
    TCelAreaSpec area;
    area.Left = 6 * 3600;
    area.Top = 45 * 3600;
    area.CellWidth = area.CellHeight = 10;
    area.Values = std::vector<std::int16_t>(16, 300);
    const QString file =
        WriteHomeFile("warned.cel", WriteCelFile({.Areas = {area}, .Warning = {{"EN", "Not for navigation"}}}));
    Run("ElevationLibrary");
    ASSERT_TRUE(App().Get<TElevLibForm>().AddCelFile(file, true, false));
    const Settings warnings = Settings(GetAppProfile().RegistryRoot + "\\Elevation").Sub("Warnings");
    warnings.WriteInt("Date", warnings.ReadInt("Date", 0) - 1);
    const auto activate = [&] {
        QEvent event(QEvent::WindowActivate);
        QApplication::sendEvent(&Window(), &event);
        Settle();
    };
    User.Message("following important warning:\n\nNot for navigation");
    activate();
    EXPECT_TRUE(User.Finished());
    activate();
}

}  // namespace

namespace {

// A transfer whose conversion failed stays listed, marked, until the user removes it; once removed, it can be tried
// again.
TEST_F(Journey, AFailedTransferThatTheUserRemovesLeavesTheList) {
    const QString broken = WriteHomeFile("broken_tar.gz", QByteArray::fromHex("1f8b0800") + " not a transfer");
    Run("ElevationLibrary");
    auto& window = App().Get<TElevLibForm>();
    auto& list = Child<QTreeView>(window, "FilesListView");
    Child<QComboBox>(window, "ImportFileType_ComboBox").setCurrentIndex(0);
    const auto import = [&] {
        User.File(broken);
        Press(window, "ImportButton");
        ASSERT_TRUE(WaitUntil([] { return !SharedSourceList().Converting(); }));
        Settle();
    };
    const auto remove = [&](QMessageBox::StandardButton answer) {
        list.selectionModel()->select(list.model()->index(0, 0),
                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        User.Message("Remove file from elevation library?", answer);
        Press(window, "DeleteButton");
    };
    import();
    ASSERT_EQ(list.model()->rowCount(), 1);
    remove(QMessageBox::No);
    EXPECT_EQ(list.model()->rowCount(), 1) << "No removed it";
    remove(QMessageBox::Yes);
    EXPECT_TRUE(User.Finished());
    EXPECT_EQ(list.model()->rowCount(), 0) << "the removal that the user confirmed left the row";
    Screenshot(window, "elevation_library_failed_transfer_removed");
    import();
    EXPECT_EQ(list.model()->rowCount(), 1) << "the removed transfer was not tried again";
}

// What is removed is what the user chose before the question: a transfer whose conversion ends while the question is
// open is not taken for the failed row the user chose, nor is its converted copy deleted.
TEST_F(Journey, ATransferThatArrivesWhileTheRemovalIsAskedIsNotRemoved) {
    REQUIRE_SAMPLES();
    const QString broken = WriteHomeFile("broken_tar.gz", QByteArray::fromHex("1f8b0800") + " not a transfer");
    const QString packed = HomePath("1107834_tar.gz");
    RunTool("tar", {"czf", packed, "-C", SamplePath("elevation/sdts_1107834"), "."});
    Run("ElevationLibrary");
    auto& window = App().Get<TElevLibForm>();
    auto& list = Child<QTreeView>(window, "FilesListView");
    Child<QComboBox>(window, "ImportFileType_ComboBox").setCurrentIndex(0);
    User.File(broken);
    Press(window, "ImportButton");
    ASSERT_TRUE(WaitUntil([] { return !SharedSourceList().Converting(); }));
    Settle();
    User.File(packed);
    Press(window, "ImportButton");
    // Chosen while the good transfer is still on its way: the failed row and the pending one.
    const QModelIndexList failed = list.model()->match(list.model()->index(0, 0), Qt::DisplayRole, "broken_tar.gz");
    ASSERT_EQ(failed.size(), 1);
    ASSERT_TRUE(SharedSourceList().Sources().empty()) << "the transfer arrived before the row was chosen";
    const QModelIndexList pending = list.model()->match(list.model()->index(0, 0), Qt::DisplayRole, "1107834_tar.gz");
    ASSERT_EQ(pending.size(), 1);
    list.selectionModel()->select(pending.front(), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    EXPECT_FALSE(Child<QAction>(window, "DeleteButton").isEnabled()) << "a row still being converted";
    list.selectionModel()->select(failed.front(), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    User.Handle("MessageBox", [](QDialog& dialog) {
        EXPECT_TRUE(WaitUntil([] { return !SharedSourceList().Sources().empty(); }));
        static_cast<QMessageBox&>(dialog).button(QMessageBox::Yes)->click();
    });
    Press(window, "DeleteButton");
    EXPECT_TRUE(User.Finished());
    ASSERT_TRUE(WaitUntil([] { return !SharedSourceList().Converting(); }));
    Settle();
    EXPECT_TRUE(QFileInfo::exists(ElevationFolder() + "1107834.ced")) << "its converted copy was deleted";
    ASSERT_EQ(SharedSourceList().Sources().size(), 1u) << "the arrived transfer was removed";
    EXPECT_EQ(SharedSourceList().Sources().front()->FileName, "1107834_tar.gz");
    EXPECT_TRUE(HeightAt(ExpectedPosts("sdts_1107834/1107CATD.DDF").front().Position));
    Screenshot(window, "elevation_library_transfer_kept");
}

}  // namespace

namespace {

/// The elevation library window over a few small grids that the user imports folder by folder.
class ElevationLibraryJourney : public Journey {
protected:
    TElevLibForm& Library() { return App().Get<TElevLibForm>(); }
    QTreeView& Sources() { return Child<QTreeView>(Library(), "FilesListView"); }

    /// Writes a grid of four posts into the folder below HOME.
    static void WriteGrid(const QString& path) {
        WriteHomeFile(path, "ncols 2\nnrows 2\nxllcorner 7\nyllcorner 43\ncellsize 0.5\n1 2\n3 4\n");
    }

    /// Imports every grid of the folder below HOME through the Import button, copying them into `copyTo` when given.
    /// `expect` adds the questions that the import asks on its way.
    void ImportGrids(const QString& folder, const QString& copyTo = {},
                     const std::function<void(TDialogScript&)>& expect = {}) {
        User.Accept("DirSelectDlg", [&](QDialog& dialog) {
            EXPECT_EQ(Child<QLabel>(dialog, "FolderLabel").text(), "Directory:");
            Child<QLineEdit>(dialog, "FolderEdit").setText(HomePath(folder));
        });
        User.Handle("SelectBILFilesForm", [copy = !copyTo.isEmpty()](QDialog& dialog) {
            Child<QCheckBox>(dialog, "CopyCheckBox").setChecked(copy);
            Press(dialog, "ImportAllButton");
        });
        if (!copyTo.isEmpty()) {
            QDir().mkpath(copyTo);
            User.Accept("DirSelectDlg", [copyTo](QDialog& dialog) {
                EXPECT_EQ(Child<QLabel>(dialog, "FolderLabel").text(), "Directory:") << "the folder to copy to";
                // Beside the tree, what the chosen folder holds.
                EXPECT_TRUE(dialog.findChild<QListWidget*>("ItemListView")) << "the folder to copy to";
                Child<QLineEdit>(dialog, "FolderEdit").setText(copyTo);
            });
        }
        if (expect) expect(User);
        Child<QComboBox>(Library(), "ImportFileType_ComboBox").setCurrentIndex(5);
        Press(Library(), "ImportButton");
        EXPECT_TRUE(User.Finished()) << qPrintable(folder);
    }

    void Choose(const QString& caption) {
        const QModelIndexList rows = Sources().model()->match(Sources().model()->index(0, 0), Qt::DisplayRole, caption);
        ASSERT_EQ(rows.size(), 1) << qPrintable(caption);
        Sources().selectionModel()->select(rows.front(),
                                           QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }

    QStringList Chosen() {
        QStringList captions;
        for (const QModelIndex& row : Sources().selectionModel()->selectedRows()) captions << row.data().toString();
        return captions;
    }
};

// The rows that the user chose stay chosen, their contents shown and counted, when the list is shown anew: after No
// to the removal question, and after an import, also in an order of the user's own.
TEST_F(ElevationLibraryJourney, TheChosenSourcesStayChosenWhenTheListIsShownAnew) {
    WriteGrid("first/a.asc");
    WriteGrid("first/b.asc");
    WriteGrid("second/c.asc");
    Run("ElevationLibrary");
    ImportGrids("first");
    Sources().sortByColumn(0, Qt::DescendingOrder);
    Choose("a.asc");
    const auto expectChosen = [&](const QString& count, const char* after) {
        EXPECT_EQ(Chosen(), QStringList{"a.asc"}) << after;
        EXPECT_THAT(Child<QPlainTextEdit>(Library(), "InfoMemo").toPlainText().toStdString(),
                    testing::HasSubstr("first/a.asc"))
            << after;
        EXPECT_EQ(Child<QLabel>(Library(), "CountPane").text(), count) << after;
    };
    User.Message("Remove file from elevation library?", QMessageBox::No);
    Press(Library(), "DeleteButton");
    EXPECT_TRUE(User.Finished());
    expectChosen("1 File of 2 Selected", "No to the removal");
    ImportGrids("second");
    expectChosen("1 File of 3 Selected", "an import");
    EXPECT_EQ(SharedSourceList().Sources().size(), 3u);
    Screenshot(Library(), "elevation_library_choice_kept");
}

// A height query of another thread that holds the source list when the user confirms a removal is waited for: the
// removal is done once the query is out, and the query never sees it half done.
TEST_F(ElevationLibraryJourney, ARemovalWaitsForAHeightQueryThatHoldsTheList) {
    WriteGrid("grids/a.asc");
    Run("ElevationLibrary");
    ImportGrids("grids");
    Choose("a.asc");
    TElevHeadersList& sources = SharedSourceList();
    std::atomic<bool> held = false;
    std::atomic<bool> asked = false;
    std::size_t seenWhileHeld = 0;
    std::jthread query([&] {
        while (!sources.TryLock()) std::this_thread::yield();
        held = true;
        while (!asked) std::this_thread::yield();
        seenWhileHeld = sources.Sources().size();
        sources.Unlock();
    });
    const auto end = qScopeGuard([&] { asked = true; });
    ASSERT_TRUE(WaitUntil([&] { return held.load(); }));
    User.Handle("MessageBox", [&](QDialog& dialog) {
        asked = true;
        static_cast<QMessageBox&>(dialog).button(QMessageBox::Yes)->click();
    });
    Press(Library(), "DeleteButton");
    asked = true;
    query.join();
    EXPECT_TRUE(User.Finished()) << "Delete did nothing while the query held the list";
    EXPECT_EQ(seenWhileHeld, 1u) << "removed while the query held the list";
    EXPECT_TRUE(sources.Sources().empty());
    EXPECT_EQ(Sources().model()->rowCount(), 0);
}

// A damaged file of the name of a listed tile is read before it could replace anything: it is refused by its name,
// and the tile, its copy in the library folder, its entry in the saved list and its heights all stay.
TEST_F(ElevationLibraryJourney, ACancelledImportStillNamesTheFilesItRefused) {
    Run("ElevationLibrary");
    WriteGrid("cancel/b.asc");
    ImportGrids("cancel");
    WriteHomeFile("cancel/a.asc", "ncols 2000000000\nnrows 2000000000\nxllcorner 7\nyllcorner 43\ncellsize 0.001\n1\n");
    ImportGrids("cancel", {}, [](TDialogScript& user) {
        user.Handle("ElevReplaceDialog", [](QDialog& dialog) { Press(dialog, "CancelBtn"); });
        user.Message("a.asc was not added to the elevation library: Error Parsing BIL Files : Invalid File Size");
    });
    EXPECT_EQ(Child<QLabel>(Library(), "ProgressPane").text(), "") << "the import still says it runs";
}

// Told when the main window closes; the library window that goes after it ends no run and shows no box then.
TEST_F(ElevationLibraryJourney, ASettingsFileThatCannotBeWrittenEndsNoRunWhenTheWindowGoes) {
    Run("ElevationLibrary");
    const QString file = GetConfigFolder() + "Corvane/user.conf";
    QFile::remove(file);
    QDir().mkpath(file);
    Settings::Reload();
    const QString unwritten = "Cannot write \"" + file + "\": Filename refers to a directory";
    User.Message(unwritten).Message(
        "Some of your data could not be saved. If you close the program now, what was not saved is lost.\n\n"
        "Close anyway?",
        QMessageBox::Close);
    Quit();
    EXPECT_TRUE(User.Finished());
    QDir(file).removeRecursively();
}

TEST_F(ElevationLibraryJourney, ADamagedFileOfATilesNameLeavesTheTile) {
    Run("ElevationLibrary");
    const QByteArray damaged = "ncols 2000000000\nnrows 2000000000\nxllcorner 7\nyllcorner 43\ncellsize 0.001\n1 2\n";
    for (const auto& [name, copyTo] :
         {std::pair{QString("kept.asc"), QString()}, std::pair{QString("copied.asc"), HomePath("library")}}) {
        SCOPED_TRACE(qPrintable(name));
        const QString good = name + "/good/";
        WriteGrid(good + name);
        WriteHomeFile(name + "/bad/" + name, damaged);
        ImportGrids(good, copyTo);
        const QString registered = copyTo.isEmpty() ? HomePath(good + name) : copyTo + '/' + name;
        const QByteArray bytes = ReadWholeFile(registered);
        ImportGrids(name + "/bad", copyTo, [&](TDialogScript& user) {
            user.Message(name + " was not added to the elevation library: Error Parsing BIL Files : Invalid File Size");
        });
        EXPECT_EQ(ReadWholeFile(registered), bytes) << "the good tile was overwritten";
        const QModelIndexList rows = Sources().model()->match(Sources().model()->index(0, 0), Qt::DisplayRole, name);
        EXPECT_EQ(rows.size(), 1) << "the good tile's entry went";
        TElevHeadersList saved;
        saved.SetListFile(ElevationFolder() + "Corvane.ell");
        saved.LoadFromFile();
        EXPECT_TRUE(std::ranges::any_of(saved.Sources(), [&](const auto& source) {
            return QFileInfo(source->FileName) == QFileInfo(registered);
        })) << "the saved list lost the tile";
        // A sound file of the name does replace it.
        ImportGrids(good, copyTo, [](TDialogScript& user) {
            user.Handle("ElevReplaceDialog", [](QDialog& dialog) { Press(dialog, "YesBtn"); });
        });
        EXPECT_EQ(Sources().model()->match(Sources().model()->index(0, 0), Qt::DisplayRole, name).size(), 1);
    }
    EXPECT_TRUE(HeightAt({43.5, 7.5})) << "the heights went";
    Screenshot(Library(), "elevation_library_damaged_namesake");
}

// A file that the user keeps rather than replace counts as done: the import's bar tells of it.
TEST_F(ElevationLibraryJourney, AFileKeptAtTheReplaceQuestionMovesTheImportsBarOn) {
    Run("ElevationLibrary");
    WriteGrid("pair/a.asc");
    WriteGrid("pair/b.asc");
    ImportGrids("pair");
    std::vector<int> shown;
    const auto keep = [&](QDialog& dialog) {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->objectName() == "ImportDlg")
                shown.push_back(Child<QProgressBar>(*window, "ProgressBar").value());
        }
        Press(dialog, "NoBtn");
    };
    ImportGrids("pair", {}, [&](TDialogScript& user) {
        user.Handle("ElevReplaceDialog", keep);
        user.Handle("ElevReplaceDialog", keep);
    });
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1], 1) << "the file kept at the first question was not counted";
}

}  // namespace

namespace {

// The library copy of a transfer is never written over a file that is not the library's own: not over the archive
// itself when it lies in the elevation folder under a name that the copy keeps, nor over a file of the user's there
// that bears the archive's name. The import is refused by the file's name, and every file stays as it was.
TEST_F(Journey, ATransferWhoseLibraryCopyWouldReplaceAFileThereIsRefused) {
    REQUIRE_SAMPLES();
    Run("ElevationLibrary");
    auto& window = App().Get<TElevLibForm>();
    const QString itself = "was not imported: its library copy would be written over the archive itself.";
    const QString namesake =
        "was not imported: the elevation folder holds a file of that name already, which its library copy would "
        "replace.";
    struct TCase {
        QString Archive;
        QString Name;
        const QString& Why;
    };
    for (const TCase& c :
         {TCase{ElevationFolder(), "n36w112.tgz", itself}, TCase{ElevationFolder(), "n36w112.gz", itself},
          TCase{HomePath("card/"), "n36w112.tgz", namesake}}) {
        const QString archive = c.Archive + c.Name;
        const QString taken = ElevationFolder() + c.Name;
        SCOPED_TRACE(qPrintable(archive));
        QDir().mkpath(c.Archive);
        RunTool("tar", {"czf", archive, "-C", SamplePath("elevation/sdts_1107834"), "."});
        if (archive != taken) SaveFile(taken, "the user's own file");
        const QByteArray before = ReadWholeFile(taken);
        Child<QComboBox>(window, "ImportFileType_ComboBox").setCurrentIndex(0);
        User.File(archive).Message(c.Name + ' ' + c.Why);
        Press(window, "ImportButton");
        ASSERT_TRUE(WaitUntil([] { return !SharedSourceList().Converting(); }));
        Settle();
        EXPECT_TRUE(User.Finished());
        EXPECT_EQ(ReadWholeFile(taken), before) << "the file in the elevation folder was written over";
        EXPECT_TRUE(SharedSourceList().Sources().empty()) << "a source was listed over it";
        EXPECT_EQ(Child<QTreeView>(window, "FilesListView").model()->rowCount(), 0);
        QFile::remove(taken);
    }
}

// Groups copied into a folder that holds a group of a later number already go to numbers that are free: the group
// that is there keeps its cells.
TEST_F(Journey, CopiedDtedGroupsLeaveAGroupThatIsThereAlready) {
    REQUIRE_SAMPLES();
    const QString cell = ElevationSample("n43.dt0");
    for (const char* group : {"media/a/DTED/e007/n43.dt0", "media/b/DTED/e007/n43.dt0"})
        WriteHomeFile(group, ReadWholeFile(cell));
    const QString kept = WriteHomeFile("library/GROUP1/DTED/e007/n43.dt0", "a cell of the user's");
    Run("ElevationLibrary");
    auto& window = App().Get<TElevLibForm>();
    User.Accept("DirSelectDlg",
                [&](QDialog& dialog) { Child<QLineEdit>(dialog, "FolderEdit").setText(HomePath("media")); });
    User.Handle("SearchDTEDFilesForm", [](QDialog& dialog) {
        Child<QCheckBox>(dialog, "CopyCheckBox").setChecked(true);
        Press(dialog, "ImportAllButton");
    });
    User.Accept("DirSelectDlg",
                [&](QDialog& dialog) { Child<QLineEdit>(dialog, "FolderEdit").setText(HomePath("library")); });
    Child<QComboBox>(window, "ImportFileType_ComboBox").setCurrentIndex(1);
    Press(window, "ImportButton");
    EXPECT_TRUE(User.Finished());
    EXPECT_EQ(ReadWholeFile(kept), "a cell of the user's") << "the group that was there was written over";
    QStringList groups;
    for (const auto& source : SharedSourceList().Sources()) groups << QFileInfo(source->FileName).dir().dirName();
    groups.sort();
    EXPECT_EQ(groups, (QStringList{"GROUP0", "GROUP2"}));
    EXPECT_TRUE(HeightAt(ExpectedPosts("n43.dt0").front().Position));
}

}  // namespace

namespace {

/// The sample cell, which spans 80 to 79 degrees west, moved `degrees` east.
QByteArray DtedCellEastOfSample(int degrees) {
    QByteArray cell = ReadWholeFile(ElevationSample("n43.dt0"));
    const qsizetype records = 80 + 648;
    QByteArray head = cell.left(records);
    const auto longitude = [](int west) { return QByteArray::number(west).rightJustified(3, '0') + "0000"; };
    head.replace(longitude(79), longitude(79 - degrees)).replace(longitude(80), longitude(80 - degrees));
    return cell.replace(0, records, head);
}

// Two DTED folders whose names differ only in case are two folders: each becomes a source of its own, and the cells
// of both give heights.
TEST_F(Journey, DtedFoldersWhoseNamesDifferInCaseAreImportedApart) {
    REQUIRE_SAMPLES();
    WriteHomeFile("media/DTED/w080/n43.dt0", ReadWholeFile(ElevationSample("n43.dt0")));
    WriteHomeFile("media/dted/w079/n43.dt0", DtedCellEastOfSample(1));
    Run("ElevationLibrary");
    auto& window = App().Get<TElevLibForm>();
    User.Accept("DirSelectDlg",
                [&](QDialog& dialog) { Child<QLineEdit>(dialog, "FolderEdit").setText(HomePath("media")); });
    User.Handle("SearchDTEDFilesForm", [](QDialog& dialog) {
        Child<QTreeWidget>(dialog, "DtedFilesListView").selectAll();
        EXPECT_EQ(Child<QLabel>(dialog, "GroupLabel").text(), "2 Groups Selected");
        Press(dialog, "ImportAllButton");
    });
    Child<QComboBox>(window, "ImportFileType_ComboBox").setCurrentIndex(1);
    Press(window, "ImportButton");
    EXPECT_TRUE(User.Finished());
    QStringList folders;
    for (const auto& source : SharedSourceList().Sources()) folders << source->FileName;
    folders.sort();
    EXPECT_EQ(folders, (QStringList{HomePath("media/DTED"), HomePath("media/dted")}));
    // Inside the sample cell, a degree from its eastern edge.
    const TLatLong west = ExpectedPosts("n43.dt0")[3].Position;
    EXPECT_TRUE(HeightAt(west)) << "the cell of the first folder";
    EXPECT_TRUE(HeightAt({west.Latitude, west.Longitude + 1})) << "the cell of the second folder";
}

}  // namespace

namespace {

// Every file whose extension begins with ".DT", in any case, is offered as a DTED cell; no other file is.
TEST_F(Journey, TheDtedSearchListsEveryFileWhoseExtensionBeginsWithDt) {
    REQUIRE_SAMPLES();
    const QByteArray cell = ReadWholeFile(ElevationSample("n43.dt0"));
    for (const char* name : {"n43.dt0", "n43.DT3", "n43.dted", "n43.Dtx", "n43.dat", "n43dt0", "n43.d"})
        WriteHomeFile(QString("cells/DTED/w080/") + name, cell);
    Run("ElevationLibrary");
    auto& window = App().Get<TElevLibForm>();
    User.Accept("DirSelectDlg", [&](QDialog& dialog) {
        EXPECT_EQ(Child<QLabel>(dialog, "FolderLabel").text(), "Directory:");
        Child<QLineEdit>(dialog, "FolderEdit").setText(HomePath("cells"));
    });
    QStringList listed;
    User.Reject("SearchDTEDFilesForm", [&](QDialog& dialog) {
        const auto& list = Child<QTreeWidget>(dialog, "DtedFilesListView");
        for (int row = 0; row < list.topLevelItemCount(); ++row) listed << list.topLevelItem(row)->text(2);
    });
    Child<QComboBox>(window, "ImportFileType_ComboBox").setCurrentIndex(1);
    Press(window, "ImportButton");
    EXPECT_TRUE(User.Finished());
    listed.sort();
    EXPECT_EQ(listed, (QStringList{"n43.DT3", "n43.Dtx", "n43.dt0", "n43.dted"}));
    EXPECT_TRUE(SharedSourceList().Sources().empty());
}

}  // namespace

namespace {

// The share of the chosen cells' box that they cover is told to six decimals, and follows the choice: leaving out the
// cell at the box's edge shrinks the box.
TEST_F(Journey, TheDtedSearchTellsTheCoverageOfTheChosenCells) {
    REQUIRE_SAMPLES();
    WriteHomeFile("apart/DTED/w080/n43.dt0", ReadWholeFile(ElevationSample("n43.dt0")));
    WriteHomeFile("apart/DTED/w078/n43.dt0", DtedCellEastOfSample(2));
    Run("ElevationLibrary");
    auto& window = App().Get<TElevLibForm>();
    User.Accept("DirSelectDlg",
                [&](QDialog& dialog) { Child<QLineEdit>(dialog, "FolderEdit").setText(HomePath("apart")); });
    User.Reject("SearchDTEDFilesForm", [](QDialog& dialog) {
        auto& list = Child<QTreeWidget>(dialog, "DtedFilesListView");
        const QLabel& coverage = Child<QLabel>(dialog, "CoverageLabel");
        list.selectAll();
        EXPECT_EQ(coverage.text(), "66.666667 Percent Coverage") << "two cells of a box of three";
        Screenshot(dialog, "elevation_dted_search");
        list.topLevelItem(0)->setSelected(false);
        EXPECT_EQ(coverage.text(), "100.000000 Percent Coverage") << "the box shrank to the cell left";
        EXPECT_EQ(Child<QLabel>(dialog, "CountLabel").text(), "1 File of 2 Selected");
    });
    Child<QComboBox>(window, "ImportFileType_ComboBox").setCurrentIndex(1);
    Press(window, "ImportButton");
    EXPECT_TRUE(User.Finished());
}

}  // namespace

namespace {

/// A card mounted at "card" below HOME, beside the fixed disc that holds the rest.
std::vector<TVolume> CardBesideDisc() {
    return {{.Root = "/", .Label = "disc"},
            {.Root = HomePath("card/"), .Label = "CARD", .Removable = true, .Kind = TVolumeKind::Removable}};
}

// Elevation files on a card, chosen by the card's own root or a folder on it, are offered to be copied when Copy Files
// is off: Yes copies them into the folder that the user picks and the library reads them there, No leaves them on the
// card, and "Do not ask me again." is kept for good.
TEST_F(ElevationLibraryJourney, FilesOnACardAreOfferedToBeCopied) {
    REQUIRE_SAMPLES();
    WriteGrid("card/a.asc");
    WriteHomeFile("card/DTED/w080/n43.dt0", ReadWholeFile(ElevationSample("n43.dt0")));
    Run("ElevationLibrary");
    Library().ListVolumes = CardBesideDisc;
    const Settings altitude = Settings(GetAppProfile().RegistryRoot + "\\Elevations").Sub("Altitude");
    const auto answer = [](bool copy, bool notAgain) {
        return [copy, notAgain](QDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle(), "Copy Elevation Files?");
            EXPECT_THAT(Child<QLabel>(dialog, "CopyQuestion").text().toStdString(),
                        testing::HasSubstr("They will not be available without the source media."));
            Child<QCheckBox>(dialog, "AskAgainCheckBox").setChecked(notAgain);
            Screenshot(dialog, "elevation_copy_question");
            Press(dialog, copy ? "OKButton" : "CancelButton");
        };
    };
    const auto registered = [] {
        QStringList paths;
        for (const auto& source : SharedSourceList().Sources()) paths << source->FileName;
        paths.sort();
        return paths;
    };

    // The card's root: No leaves the grid where it is.
    ImportGrids("card", {}, [&](TDialogScript& user) { user.Handle("CopyFilesDlg", answer(false, false)); });
    ASSERT_EQ(registered(), QStringList{HomePath("card/a.asc")});

    // Yes copies the cells of the card's DTED folder.
    const QString library = HomePath("library");
    QDir().mkpath(library);
    User.Accept("DirSelectDlg",
                [&](QDialog& dialog) { Child<QLineEdit>(dialog, "FolderEdit").setText(HomePath("card")); });
    User.Handle("SearchDTEDFilesForm", [](QDialog& dialog) { Press(dialog, "ImportAllButton"); });
    User.Handle("CopyFilesDlg", answer(true, false));
    User.Accept("DirSelectDlg", [&](QDialog& dialog) { Child<QLineEdit>(dialog, "FolderEdit").setText(library); });
    Child<QComboBox>(Library(), "ImportFileType_ComboBox").setCurrentIndex(1);
    Press(Library(), "ImportButton");
    EXPECT_TRUE(User.Finished());
    EXPECT_TRUE(registered().contains(library + "/GROUP0/DTED")) << qPrintable(registered().join(", "));
    EXPECT_TRUE(QFileInfo::exists(library + "/GROUP0/DTED/w080/n43.dt0"));
    EXPECT_TRUE(HeightAt(ExpectedPosts("n43.dt0")[3].Position));
    EXPECT_TRUE(altitude.ReadBool("AskForRemovableDrive", false));

    // The card is no place to copy to, its root no more than a folder on it.
    WriteGrid("card/more/b.asc");
    ImportGrids("card/more", HomePath("card"), [](TDialogScript& user) { user.Message("Invalid Drive Selected"); });
    EXPECT_EQ(registered().size(), 2);

    // Not asked again once the user said so.
    ImportGrids("card/more", {}, [&](TDialogScript& user) { user.Handle("CopyFilesDlg", answer(false, true)); });
    EXPECT_FALSE(altitude.ReadBool("AskForRemovableDrive", true));
    WriteGrid("card/last/c.asc");
    ImportGrids("card/last");
    EXPECT_EQ(registered().size(), 4);
    Screenshot(Library(), "elevation_library_card");
}

// "Import Selected" with no row chosen warns "No Files Selected.": Retry keeps the list open to choose from, Cancel
// closes it and imports nothing.
TEST_F(ElevationLibraryJourney, ImportingNoFileWarnsAndImportsNothing) {
    REQUIRE_SAMPLES();
    WriteGrid("chosen/a.asc");
    WriteHomeFile("chosen/DTED/w080/n43.dt0", ReadWholeFile(ElevationSample("n43.dt0")));
    Run("ElevationLibrary");
    for (const auto& [type, form] : {std::pair{5, "SelectBILFilesForm"}, std::pair{1, "SearchDTEDFilesForm"}}) {
        SCOPED_TRACE(form);
        User.Accept("DirSelectDlg",
                    [&](QDialog& dialog) { Child<QLineEdit>(dialog, "FolderEdit").setText(HomePath("chosen")); });
        User.Handle(form, [&](QDialog& dialog) {
            auto& list = *dialog.findChild<QTreeWidget*>();
            list.clearSelection();
            User.Message("No Files Selected.", QMessageBox::Retry);
            dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
            EXPECT_TRUE(dialog.isVisible()) << "Retry closed the list";
            EXPECT_EQ(list.topLevelItemCount(), 1) << "Retry emptied the list";
            User.Message("No Files Selected.", QMessageBox::Cancel);
            dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
        Child<QComboBox>(Library(), "ImportFileType_ComboBox").setCurrentIndex(type);
        Press(Library(), "ImportButton");
        EXPECT_TRUE(User.Finished());
        EXPECT_TRUE(SharedSourceList().Sources().empty());
        EXPECT_EQ(Sources().model()->rowCount(), 0);
    }
}

}  // namespace

namespace {

// The grids in hidden folders, such as a card's waste basket, are not offered.
TEST_F(ElevationLibraryJourney, TheGridsOfHiddenFoldersAreNotOffered) {
    for (const char* grid : {"sought/a.asc", "sought/b/c.asc", "sought/.Trash-1000/files/old.asc",
                             "sought/b/.snapshot/older.asc", "sought/.d.asc"})
        WriteGrid(grid);
    Run("ElevationLibrary");
    User.Accept("DirSelectDlg",
                [&](QDialog& dialog) { Child<QLineEdit>(dialog, "FolderEdit").setText(HomePath("sought")); });
    QStringList listed;
    User.Reject("SelectBILFilesForm", [&](QDialog& dialog) {
        const auto& list = Child<QTreeWidget>(dialog, "FilesListView");
        for (int row = 0; row < list.topLevelItemCount(); ++row) listed << list.topLevelItem(row)->text(0);
    });
    Child<QComboBox>(Library(), "ImportFileType_ComboBox").setCurrentIndex(5);
    Press(Library(), "ImportButton");
    EXPECT_TRUE(User.Finished());
    listed.sort();
    EXPECT_EQ(listed, (QStringList{HomePath("sought/a.asc"), HomePath("sought/b/c.asc")}));
}

}  // namespace
