/*
 * Drives the elevation library window, its CEL list and the height query through scripted dialogs,
 * files on disk and saved settings. A test queues its answers in a TDialogScript before it calls
 * Import or another command, because the dialogs open within that call. Imported sources land in
 * SharedSourceList, which outlives the windows, so TLibraryWindow empties it and registers its own
 * CEL library for the height query. Tests that work without that fixture look after this shared
 * state themselves. Several tests then read the saved lists into a fresh object to see what a
 * restart would find.
 */
#include "elevation/ui/elevation_library_window.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>

#include <map>

#include "core/objects/observers.h"
#include "core/ui/message_box.h"
#include "elevation/data/cel_library.h"
#include "elevation/data/grid_reader.h"
#include "elevation/data/height_query.h"
#include "elevation/ui/import_dialogs.h"
#include "geodesy/entry/location_edit.h"
#include "geodesy/text/display_grid.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/settings.h"
#include "support/dialog_script.h"
#include "support/elevation/cel_writer.h"
#include "support/elevation/elevation_samples.h"
#include "support/environment.h"
#include "support/test_support.h"

namespace {

// The settings branch that the libraries here share: a second TCelLibrary made with it finds what
// the first one saved.
const QString ProgramKey = R"(Software\Corvane\Test)";

/// The library window as the program makes it, with its CEL list registered for the height query.
struct TLibraryWindow {
    // Window takes a reference to Library, so Library has to be declared first. Members are built
    // in this order and destroyed in reverse, which keeps the library alive as long as the window.
    TCelLibrary Library{ProgramKey};
    TElevLibForm Window{nullptr, Library, ProgramKey};

    TLibraryWindow() {
        SetCelLibrary(&Library);
        // The list belongs to the process and not to the window. Sources left by an earlier test
        // or loop pass would upset the counts and answer heights of their own.
        SharedSourceList().Clear();
    }
    // This body runs before the members are destroyed, so the height query lets go of the library
    // while it still exists.
    ~TLibraryWindow() { SetCelLibrary(nullptr); }
};

// The answer is used later, when the dialog opens, so the handler holds its own copy of the folder
// instead of a reference to the argument.
void ChooseFolder(TDialogScript& user, const QString& folder) {
    user.Accept("DirSelectDlg", [folder](QDialog& dialog) { Child<QLineEdit>(dialog, "FolderEdit").setText(folder); });
}

// Asks the height query, not the grid itself, for each known post of a sample. A failed ASSERT
// leaves this helper alone, and the calling test goes on with its next sample.
void ExpectPosts(const QString& sample) {
    for (const TExpectedPost& post : ExpectedPosts(sample)) {
        const auto height = HeightAt(post.Position);
        ASSERT_TRUE(height) << qPrintable(sample) << ' ' << post.Position.Latitude << ' ' << post.Position.Longitude;
        EXPECT_NEAR(*height, post.Height, 0.05) << qPrintable(sample);
    }
}

/// The centre of a void whose eight neighbours are voids too, where even the bilinear blend has nothing to take.
std::optional<TLatLong> VoidCentre(const QString& sample) {
    const auto grid = TGridElevation::Open(ElevationSample(sample), true);
    if (!grid) return std::nullopt;
    // With the nearest post, each probe reads one post by itself. A blend would mix in the
    // neighbours and hide which of them are voids.
    grid->SetInterpolation(GridInterpolation::Nearest);
    const TLatLong northWest = grid->UpperLeft();
    // Rows are counted southwards and columns eastwards from the upper left post, hence the minus
    // for the latitude and the plus for the longitude.
    const auto at = [&](int row, int column) {
        return TLatLong{northWest.Latitude - row * grid->RowSpacing(),
                        northWest.Longitude + column * grid->ColumnSpacing()};
    };
    // The outermost rows and columns are left out because their posts lack some of the eight
    // neighbours. A grid of fewer than three rows or columns therefore gives no result.
    for (int row = 1; row + 1 < grid->Rows(); ++row) {
        for (int column = 1; column + 1 < grid->Columns(); ++column) {
            bool allVoid = true;
            // The flag stands in both loop conditions, so the first post with a height ends the
            // search around this centre.
            for (int dr = -1; dr <= 1 && allVoid; ++dr) {
                for (int dc = -1; dc <= 1 && allVoid; ++dc) {
                    const TLatLong position = at(row + dr, column + dc);
                    // The grid reports a void as a large negative number, whereas HeightAt answers
                    // with an empty optional.
                    allVoid = grid->GetElevation(position.Latitude, position.Longitude) < -31999;
                }
            }
            if (allVoid) return at(row, column);
        }
    }
    return std::nullopt;
}

/// An ASCII grid of four posts over 43 to 44 degrees north, 7 to 8 east.
const QByteArray SmallGrid = "ncols 2\nnrows 2\nxllcorner 7\nyllcorner 43\ncellsize 0.5\n1 2\n3 4\n";

// Type is the number given to Import, and Dialog the name under which the script awaits the file
// choice. Types 3, 4 and 5 open the same dialog, so they differ by what its search finds and not
// by its name.
struct TImportCase {
    int Type;
    const char* Dialog;
    std::vector<const char*> Samples;
};

class ImportThroughTheWindow : public testing::TestWithParam<TImportCase> {};

TEST_P(ImportThroughTheWindow, RegistersTheSamplesAndAnswersTheirHeights) {
    REQUIRE_SAMPLES();
    const TImportCase& c = GetParam();
    // Zipped tiles are unpacked into a folder of their own; the others are searched where they lie.
    QString folder = SamplePath("elevation");
    // ElevationSample gives the path of the unpacked tile. The folder of the last archive is kept,
    // which serves for both tiles of type 4 because they are unpacked side by side.
    for (const char* sample : c.Samples) {
        if (QString(sample).endsWith(".zip")) folder = FolderOf(ElevationSample(sample));
    }
    TLibraryWindow library;
    library.Window.show();
    TDialogScript user;
    ChooseFolder(user, folder);
    // The handler runs inside the Import call below, so it may refer to the locals of this test.
    user.Handle(c.Dialog, [&](QDialog& dialog) {
        Screenshot(dialog, QString("elevation-import-%1").arg(c.Type));
        // A Help button beside them leaves the import buttons their captions.
        EXPECT_EQ(dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->text(), "Import Selected");
        Press(dialog, "ImportAllButton");
        if (c.Type == 1) {
            EXPECT_TRUE(Child<QLabel>(dialog, "CoverageLabel")
                            .text()
                            .contains(QRegularExpression("^\\d+\\.\\d{6} Percent Coverage$")))
                << qPrintable(Child<QLabel>(dialog, "CoverageLabel").text());
        }
    });
    int changes = 0;
    QObject::connect(&library.Window, &TElevLibForm::OnLibraryChanged, [&] { ++changes; });
    library.Window.Import(c.Type);
    EXPECT_TRUE(user.Finished());
    // One import sends one signal however many files it brings in: the two DEM samples of type 2
    // still give 1.
    EXPECT_EQ(changes, 1);
    for (const char* sample : c.Samples) ExpectPosts(sample);
    // No sample lies at 40 degrees south, 100 east. A query that answered everywhere would pass
    // the checks above but not this one.
    EXPECT_FALSE(HeightAt({-40, 100}));
    if (c.Type == 4) {
        const auto hole = VoidCentre("N43E007.hgt.zip");
        ASSERT_TRUE(hole);
        EXPECT_FALSE(HeightAt(*hole)) << "a void answers no data";
    }

    // The list was saved and comes back at the next start.
    TElevHeadersList reread;
    reread.SetListFile(ElevationFolder() + "Corvane.ell");
    reread.LoadFromFile();
    EXPECT_EQ(reread.Sources().size(), SharedSourceList().Sources().size());
    Screenshot(library.Window, QString("elevation-library-%1").arg(c.Type));
}

// Type 5 is given an ASCII grid and a BIL grid in one import, so its search has to find both
// kinds.
INSTANTIATE_TEST_SUITE_P(Samples, ImportThroughTheWindow,
                         testing::Values(TImportCase{1, "SearchDTEDFilesForm", {"n43.dt0"}},
                                         TImportCase{2, "SelectDEMFilesForm", {"monaco.dem", "SainteHelens.dem"}},
                                         TImportCase{3, "SelectBILFilesForm", {"monaco.bil"}},
                                         TImportCase{4, "SelectBILFilesForm", {"N43E007.hgt.zip", "N55W003.hgt.zip"}},
                                         TImportCase{5, "SelectBILFilesForm", {"colorado_srtm.asc", "monaco.bil"}}));

TEST(ElevationLibraryWindow, ConvertsAnSdtsTransferInTheBackground) {
    REQUIRE_SAMPLES();
    // The unpacked transfer, and the same packed as the archives are named.
    const QString packed = HomePath("1107834_tar.gz");
    // With -C and "." the archive holds the files of the transfer directly, without the folder
    // around them.
    RunTool("tar", {"czf", packed, "-C", SamplePath("elevation/sdts_1107834"), "."});
    struct TCase {
        QString Chosen;
        const char* Copy;
    };
    // The library copy is named after the chosen file. 1107CATD.DDF gives 1107CATD.ced, and
    // 1107834_tar.gz loses its whole ending to give 1107834.ced.
    for (const TCase& c :
         {TCase{SamplePath("elevation/sdts_1107834/1107CATD.DDF"), "1107CATD.ced"}, TCase{packed, "1107834.ced"}}) {
        TLibraryWindow library;
        TDialogScript user;
        user.File(c.Chosen);
        library.Window.Import(0);
        // Import returns while the conversion still runs. The end of the conversion alone is not
        // enough to wait for, since a failed one ends as well but leaves no source.
        ASSERT_TRUE(
            WaitUntil([&] { return !SharedSourceList().Converting() && !SharedSourceList().Sources().empty(); }));
        Settle();
        EXPECT_TRUE(QFileInfo::exists(ElevationFolder() + c.Copy)) << c.Copy;
        ExpectPosts("sdts_1107834/1107CATD.DDF");
        // The copy alone answers once the transfer is gone.
        SharedSourceList().Clear();
        SharedSourceList().SetListFile(ElevationFolder() + "Corvane.ell");
        SharedSourceList().LoadFromFile();
        // Just the archive made by this test may go; the other choice is the sample itself.
        if (c.Chosen == packed) QFile::remove(packed);
        ExpectPosts("sdts_1107834/1107CATD.DDF");
        // The list outlives this pass, so the source is dropped again before the next one starts.
        SharedSourceList().Clear();
    }
}

TEST(ElevationLibraryWindow, TwoTransfersThatWouldShareOneLibraryCopyAreNotBothTaken) {
    REQUIRE_SAMPLES();
    QDir().mkpath(HomePath("other"));
    // The two archives differ in folder and ending, "_tar.gz" against ".tar.gz", but both names
    // come down to 1107834.ced in the library folder.
    const QString first = HomePath("1107834_tar.gz");
    const QString second = HomePath("other/1107834.tar.gz");
    for (const QString& archive : {first, second}) {
        RunTool("tar", {"czf", archive, "-C", SamplePath("elevation/sdts_1107834"), "."});
    }
    // No window is made here, so nothing empties the shared list for this test; it does so itself
    // at the end.
    TElevHeadersList& list = SharedSourceList();
    EXPECT_TRUE(list.AddSource(first, SourceKind::Sdts));
    // No finished copy need exist at this moment, so the refusal has to rest on the conversion
    // under way and not just on a file found in the library folder.
    EXPECT_FALSE(list.AddSource(second, SourceKind::Sdts)) << "while the first is converted";
    ASSERT_TRUE(WaitUntil([&] { return !list.Converting() && !list.Sources().empty(); }));
    EXPECT_FALSE(list.AddSource(second, SourceKind::Sdts)) << "once the first is there";
    ASSERT_EQ(list.Sources().size(), 1u);
    // Its copy goes with it, written whole under its own name.
    EXPECT_FALSE(QFileInfo::exists(ElevationFolder() + "1107834.ced.part"));
    // Removing the source has to delete its converted copy as well, or the .ced file would stay
    // behind in the library folder.
    list.RemoveSource(list.Sources().front().get());
    EXPECT_FALSE(QFileInfo::exists(ElevationFolder() + "1107834.ced"));
    list.Clear();
}

TEST(ElevationLibraryWindow, KeepsWhatWasImportedWhenTheReplaceQuestionIsCancelled) {
    REQUIRE_SAMPLES();
    const QString first = FolderOf(ElevationSample("N43E007.hgt.zip"));
    // Called for its effect alone: it unpacks the second tile beside the first, so that the folder
    // chosen below offers both.
    ElevationSample("N55W003.hgt.zip");
    TLibraryWindow library;
    TDialogScript user;
    ChooseFolder(user, first);
    user.Handle("SelectBILFilesForm", [](QDialog& dialog) {
        auto& list = Child<QTreeWidget>(dialog, "FilesListView");
        // Each row is set to selected or not, which also undoes any selection the dialog came up
        // with. Accepting then imports the selected tile, unlike ImportAllButton further down.
        for (int i = 0; i < list.topLevelItemCount(); ++i) {
            list.topLevelItem(i)->setSelected(list.topLevelItem(i)->text(0).contains("N43E007"));
        }
        dialog.accept();
    });
    library.Window.Import(4);
    ASSERT_EQ(SharedSourceList().Sources().size(), 1u);

    // Both again: N43E007 is already there and the user cancels at the question, after N55W003 came in.
    int changes = 0;
    QObject::connect(&library.Window, &TElevLibForm::OnLibraryChanged, [&] { ++changes; });
    ChooseFolder(user, first);
    user.Handle("SelectBILFilesForm", [](QDialog& dialog) {
        auto& list = Child<QTreeWidget>(dialog, "FilesListView");
        // In descending order N55W003 stands before N43E007. The new tile is then in the library
        // by the time the question about the old one is put.
        list.sortItems(0, Qt::DescendingOrder);
        Press(dialog, "ImportAllButton");
    });
    // The import turns its picture while it runs, and only then.
    auto& active = Child<QLabel>(library.Window, "ImportActiveImage");
    user.Handle("ElevReplaceDialog", [&](QDialog& dialog) {
        // The window is not shown in this test, so isVisible would be false regardless;
        // isVisibleTo asks whether the picture would appear if its window did.
        EXPECT_TRUE(active.isVisibleTo(&library.Window));
        Screenshot(library.Window, "elevation-library-importing");
        const QImage before = active.pixmap().toImage();
        // qWait keeps handling events, so the timer behind the picture can fire. A plain sleep
        // would leave the picture as it was.
        QTest::qWait(250);
        EXPECT_NE(active.pixmap().toImage(), before);
        Press(dialog, "CancelBtn");
    });
    library.Window.Import(4);
    EXPECT_FALSE(active.isVisibleTo(&library.Window));
    EXPECT_TRUE(user.Finished());
    // The cancelled import still reports a change, because N55W003 had come in before the
    // question.
    EXPECT_EQ(changes, 1);
    TElevHeadersList reread;
    reread.SetListFile(ElevationFolder() + "Corvane.ell");
    reread.LoadFromFile();
    // Two sources in the saved file show that cancelling neither skips the save nor takes the new
    // tile back.
    EXPECT_EQ(reread.Sources().size(), 2u);
}

TEST(ElevationLibraryWindow, ShowsTheFilesOfTheChosenKindBesideTheFolders) {
    // One letter is enough content, since the folder dialog lists files by their names. The
    // upper-case ending and the .hgz file must appear, the .bil and .txt files must not.
    WriteHomeFile("tiles/N45E006.HGT", "x");
    WriteHomeFile("tiles/N45E007.hgz", "x");
    WriteHomeFile("tiles/monaco.bil", "x");
    WriteHomeFile("tiles/readme.txt", "x");
    WriteHomeFile("tiles/more/N46E006.hgt", "x");
    TLibraryWindow library;
    TDialogScript user;
    QStringList listed;
    // The rows are read inside the handler, while the dialog exists. Rejecting it afterwards ends
    // the import before a search starts.
    user.Reject("DirSelectDlg", [&](QDialog& dialog) {
        Child<QLineEdit>(dialog, "FolderEdit").setText(HomePath("tiles"));
        const auto& list = Child<QListWidget>(dialog, "ItemListView");
        Screenshot(dialog, "elevation-folder-choice");
        for (int row = 0; row < list.count(); ++row) listed << list.item(row)->text();
    });
    library.Window.Import(4);
    EXPECT_TRUE(user.Finished());
    // The subfolder stands before the files, and the tile inside it is not listed.
    EXPECT_EQ(listed, (QStringList{"more", "N45E006.HGT", "N45E007.hgz"}));
}

TEST(ElevationLibraryWindow, DeletesSourcesAfterAsking) {
    REQUIRE_SAMPLES();
    TLibraryWindow library;
    ASSERT_TRUE(SharedSourceList().AddSource(SamplePath("elevation/monaco.bil"), SourceKind::Bil));
    // The source was added behind the window's back, so the view has to be refreshed before there
    // is a row to select.
    library.Window.RefreshSourceView();
    auto& list = Child<QTreeView>(library.Window, "FilesListView");
    list.selectAll();
    TDialogScript user;
    // A handler is used instead of Message so that the title can be checked along with the text.
    user.Handle("MessageBox", [](QDialog& dialog) {
        auto& box = static_cast<QMessageBox&>(dialog);
        EXPECT_EQ(box.windowTitle(), "Confirmation");
        EXPECT_EQ(box.text(), "Remove file from elevation library?");
        box.button(QMessageBox::No)->click();
    });
    library.Window.DeleteSelectedSources();
    EXPECT_TRUE(user.Finished());
    EXPECT_EQ(SharedSourceList().Sources().size(), 1u);
    // Selected anew, so the second deletion has its row whatever the refused one left chosen.
    list.selectAll();
    user.Message("Remove file from elevation library?", QMessageBox::Yes);
    library.Window.DeleteSelectedSources();
    EXPECT_TRUE(SharedSourceList().Sources().empty());
    EXPECT_FALSE(HeightAt({43.85, 7.3}));
}

// Writes a CEL file with one area whose corner lies at 6 degrees east, 45 north; Left and Top are
// in arc seconds, hence the 3600. The 16 values are equal, so a height read from the area tells
// which file answered.
QString WriteCel(const QString& name, std::int16_t height, const QByteArray& warning = {}) {
    TCelAreaSpec area;
    area.Left = 6 * 3600;
    area.Top = 45 * 3600;
    area.CellWidth = area.CellHeight = 10;
    area.Values = std::vector<std::int16_t>(16, height);
    TCelFileSpec file{.Areas = {area}};
    // Without a text the specification keeps its default warning, instead of getting an entry with
    // nothing in it.
    if (!warning.isEmpty()) file.Warning = {{"EN", warning}};
    return WriteHomeFile(name, WriteCelFile(file));
}

TEST(CelLibrary, KeepsTheTicksAndOrderOverARestart) {
    const QString first = WriteCel("first.cel", 100);
    const QString second = WriteCel("second.cel", 200);
    {
        // The block ends the first library before the second is made, so the second can learn the
        // rows from the settings alone.
        TCelLibrary library(ProgramKey);
        library.AddCelFile(first, true);
        library.AddCelFile(second, true);
        library.AddCelFile(QDir::cleanPath(first + "/../.") + "/first.cel", true);
        ASSERT_EQ(library.Rows().size(), 2u) << "a file is taken once, however its path is written";
        library.SetChecked(0, false);
        library.Save();
    }
    TCelLibrary library(ProgramKey);
    SetCelLibrary(&library);
    // The constructor only starts the loading. Until Loading turns false the rows may be missing
    // or incomplete.
    ASSERT_TRUE(WaitUntil([&] { return !library.Loading(); }));
    ASSERT_EQ(library.Rows().size(), 2u);
    EXPECT_FALSE(library.Rows()[0].Checked) << "a file switched off stays off";
    EXPECT_TRUE(library.Rows()[1].Checked);
    // Both files cover this point, 18 arc seconds south and east of the corner. The answer 200
    // shows that the unticked file, which would give 100, is passed over.
    EXPECT_EQ(HeightAt({44.995, 6.005}), 200);
    // Done before the library goes out of scope, since the height query would otherwise keep a
    // pointer to a destroyed object.
    SetCelLibrary(nullptr);
}

TEST(CelLibrary, AFileThatIsAwayAtTheStartComesBackWithItsTickOnceItIsThere) {
    const QString first = WriteCel("first.cel", 100);
    const QString away = WriteCel("away/second.cel", 200);
    {
        TCelLibrary library(ProgramKey);
        library.AddCelFile(first, true);
        // Added without a tick, so that its return with a tick would show the saved state had been
        // lost.
        library.AddCelFile(away, false);
        library.Save();
    }
    const QByteArray bytes = ReadWholeFile(away);
    QFile::remove(away);
    {
        TCelLibrary library(ProgramKey);
        ASSERT_TRUE(WaitUntil([&] { return !library.Loading(); }));
        ASSERT_EQ(library.Rows().size(), 1u);
        // Saving with one row in view must not erase the entry of the absent file. If it did, the
        // last library below would find one row only.
        library.Save();
    }
    SaveFile(away, bytes);
    TCelLibrary library(ProgramKey);
    ASSERT_TRUE(WaitUntil([&] { return !library.Loading(); }));
    ASSERT_EQ(library.Rows().size(), 2u);
    // The returning file also takes its old place after first.cel.
    EXPECT_EQ(library.Rows()[1].File->FileName(), away);
    EXPECT_FALSE(library.Rows()[1].Checked);
}

// The saved files open in the background, slowly from a share; the user adds a file meanwhile and closes the window
// before the rest have arrived. Neither the addition nor the saved rows are lost.
TEST(CelLibrary, AFileAddedWhileTheSavedOnesLoadIsKeptWithThemWhenTheWindowCloses) {
    const QString first = WriteCel("first.cel", 100);
    const QString second = WriteCel("second.cel", 200);
    const QString added = WriteCel("added.cel", 300);
    {
        TCelLibrary library(ProgramKey);
        library.AddCelFile(first, true);
        library.AddCelFile(second, false);
        library.Save();
    }
    {
        // Nothing that the loader hands over arrives before the events are handled.
        TLibraryWindow library;
        ASSERT_TRUE(library.Library.Loading());
        // No Save follows. The end of this block destroys the window and the library, and that
        // alone has to store the new row together with the two whose loading was not finished.
        library.Library.AddCelFile(added, false);
    }
    TCelLibrary library(ProgramKey);
    ASSERT_TRUE(WaitUntil([&] { return !library.Loading(); }));
    // A map compares names and ticks whatever order the rows are in.
    std::map<QString, bool> ticks;
    for (const auto& row : library.Rows()) ticks[row.File->FileName()] = row.Checked;
    EXPECT_EQ(ticks, (std::map<QString, bool>{{first, true}, {second, false}, {added, false}}));
}

// Needs a file system that keeps the two names apart; elsewhere the second write would replace the
// first file.
TEST(CelLibrary, TakesTwoFilesWhoseNamesDifferOnlyInCase) {
    TCelLibrary library(ProgramKey);
    library.AddCelFile(WriteCel("coast.cel", 100), true);
    library.AddCelFile(WriteCel("COAST.cel", 200), true);
    EXPECT_EQ(library.Rows().size(), 2u);
}

TEST(ElevationLibraryWindow, AddsNoRowForAnUnreadableCelFileAndSaysWhy) {
    TLibraryWindow library;
    const QString bad = WriteHomeFile("bad.cel", "CVN_File but nothing more");
    TDialogScript user;
    user.Message("bad.cel");
    EXPECT_FALSE(library.Window.AddCelFile(bad, true, true));
    EXPECT_TRUE(library.Library.Rows().empty());
    EXPECT_TRUE(library.Window.AddCelFile(WriteCel("good.cel", 5), true, false));
    EXPECT_EQ(library.Library.Rows().size(), 1u);
}

TEST(ElevationLibraryWindow, ShowsTheDataWarningsOnceADay) {
    TLibraryWindow library;
    // The two warnings differ in the case of one letter and have to be shown as one, in the
    // spelling of the first.
    library.Window.AddCelFile(WriteCel("a.cel", 1, "Not for navigation"), true, false);
    library.Window.AddCelFile(WriteCel("b.cel", 2, "not for navigation"), true, false);
    TDialogScript user;
    user.Message("following important warning:\n\nNot for navigation");
    // Two calls meet a single scripted message: the second call on the same day has to stay
    // silent.
    library.Window.ShowDataWarnings();
    library.Window.ShowDataWarnings();
    EXPECT_TRUE(user.Finished());
}

TEST(QueryElevationForm, SaysNotAvailableWhereNoSourceAnswers) {
    SharedSourceList().Clear();
    TQueryElevationForm form(nullptr);
    EXPECT_EQ(form.HeightText(), "n/a");
}

}  // namespace

namespace {

// The height shown for the position entered follows the library: an import and a removal change it at once.
TEST(QueryElevationForm, AnswersAnewWhenTheLibraryChanges) {
    WriteHomeFile("grid/a.asc", SmallGrid);
    TLibraryWindow library;
    library.Window.ShowQueryForm();
    auto& form = Child<TQueryElevationForm>(library.Window, "QueryElevationForm");
    // The small grid spans 43 to 44 north and 7 to 8 east, so this is its centre. The form still
    // shows n/a because the grid has not been imported yet.
    Child<TLocationEdit>(form, "LocationEdit").SetPosition({43.5, 7.5});
    ASSERT_EQ(form.HeightText(), "n/a");
    TDialogScript user;
    ChooseFolder(user, HomePath("grid"));
    user.Handle("SelectBILFilesForm", [](QDialog& dialog) { Press(dialog, "ImportAllButton"); });
    library.Window.Import(5);
    EXPECT_TRUE(user.Finished());
    // Nothing has touched the form since the position was set, so the new text can come only from
    // the change in the library.
    EXPECT_NE(form.HeightText(), "n/a") << "after the import";
    Child<QTreeView>(library.Window, "FilesListView").selectAll();
    user.Message("Remove file from elevation library?", QMessageBox::Yes);
    library.Window.DeleteSelectedSources();
    EXPECT_EQ(form.HeightText(), "n/a") << "after the removal";
}

// A zone typed half-way on the grid page gives no position yet: the height is unknown until they do, without a word.
TEST(QueryElevationForm, AZoneTypedHalfWayOnTheGridPageLeavesTheHeightUnknown) {
    WriteHomeFile("grid/a.asc", SmallGrid);
    TLibraryWindow library;
    TDialogScript user;
    ChooseFolder(user, HomePath("grid"));
    user.Handle("SelectBILFilesForm", [](QDialog& dialog) { Press(dialog, "ImportAllButton"); });
    library.Window.Import(5);
    ASSERT_TRUE(user.Finished());
    LocationGrid.Set(DisplayGrid::UtmWgs84);
    // The display grid is a global setting. The guard puts it back even when one of the assertions
    // below leaves the test early.
    const auto restore = qScopeGuard([] { LocationGrid.Set(DisplayGrid::LatLong); });
    // Sent before the form is made, so that whatever already follows the settings learns of the
    // new grid.
    SettingsObservers().Notify();
    library.Window.ShowQueryForm();
    auto& form = Child<TQueryElevationForm>(library.Window, "QueryElevationForm");
    auto& location = Child<TLocationEdit>(form, "LocationEdit");
    location.SetPosition({43.5, 7.5});
    Child<QTabWidget>(location, "PageControl").setCurrentIndex(1);
    // A height must be known at this point, or the n/a expected after typing would prove nothing.
    ASSERT_NE(form.HeightText(), "n/a");
    auto& zone = Child<QLineEdit>(form, "ZoneEdit");
    zone.setFocus();
    // With the old zone selected, the typed 0 replaces it instead of being added to its digits.
    // UTM zones run from 1 to 60, so 0 alone names none, though it may be the start of "05".
    zone.selectAll();
    QTest::keyClicks(&zone, "0");
    EXPECT_EQ(form.HeightText(), "n/a");
    EXPECT_TRUE(user.Finished()) << "no message while typing";
    location.SetPosition({43.5, 7.5});
    EXPECT_NE(form.HeightText(), "n/a");
}

/// Imports a transfer whose conversion fails, and gives its path once the conversion has ended.
QString ImportBrokenTransfer(TLibraryWindow& library, TDialogScript& user) {
    // The gzip header at the front gets the file past the check at import, which refuses the plain
    // text file in the test below. The failure comes later, in the conversion.
    const QString archive = WriteHomeFile("broken_tar.gz", QByteArray::fromHex("1f8b0800") + " not a transfer");
    user.File(archive);
    library.Window.Import(0);
    // Only the end of the conversion is awaited, because no source will appear.
    EXPECT_TRUE(WaitUntil([&] { return !SharedSourceList().Converting(); }));
    Settle();
    return archive;
}

TEST(ElevationLibraryWindow, MarksAnSdtsRowWhoseConversionFailed) {
    TLibraryWindow library;
    TDialogScript user;
    ImportBrokenTransfer(library, user);
    auto& list = Child<QTreeView>(library.Window, "FilesListView");
    // The failed transfer keeps its row in the view although the list of sources is empty, so a
    // row count and a source count are not the same thing.
    ASSERT_EQ(list.model()->rowCount(), 1);
    EXPECT_EQ(list.model()->index(0, 0).data(Qt::UserRole).toInt(),
              static_cast<int>(TSourceListModel::RowState::Missing));
    EXPECT_TRUE(SharedSourceList().Sources().empty());
    // A file that is no archive at all is refused at once.
    user.File(WriteHomeFile("plain_tar.gz", "plain text")).Message("Is not a valid SDTS file!");
    library.Window.Import(0);
    // The refused file adds no row; the one counted is still the broken transfer.
    EXPECT_EQ(list.model()->rowCount(), 1);
}

}  // namespace

namespace {

// A transfer chosen again while it is listed is not taken twice, and the user hears so rather than nothing.
TEST(ElevationLibraryWindow, SaysWhichChosenTransfersAreListedAlready) {
    TLibraryWindow library;
    TDialogScript user;
    // A row whose conversion failed counts as listed too, which is what the message below relies
    // on.
    const QString archive = ImportBrokenTransfer(library, user);
    user.File(archive).Message("broken_tar.gz is listed in the elevation library already.");
    library.Window.Import(0);
    EXPECT_TRUE(user.Finished());
    EXPECT_EQ(Child<QTreeView>(library.Window, "FilesListView").model()->rowCount(), 1);
}

TEST(ElevationLibraryWindow, AQuitAmidACopyStopsTheImportAndRegistersNothing) {
    REQUIRE_SAMPLES();
    TLibraryWindow library;
    const QString destination = HomePath("copies");
    QDir().mkpath(destination);
    TDialogScript user;
    ChooseFolder(user, SamplePath("elevation"));
    user.Handle("SelectBILFilesForm", [](QDialog& dialog) {
        Child<QCheckBox>(dialog, "CopyCheckBox").setChecked(true);
        Press(dialog, "ImportAllButton");
    });
    // The second folder question asks where the copies go. The script answers in the order of its
    // calls, so this has to come after the file choice.
    ChooseFolder(user, destination);
    // The program is told to quit while the copy runs, and the copy gets to its end before the window hears of it.
    const auto copied = [&] {
        return std::ranges::all_of(QStringList{"monaco.bil", "monaco.hdr", "monaco.prj"},
                                   [&](const QString& name) { return QFileInfo::exists(destination + '/' + name); });
    };
    bool quit = false;
    // Until the application's own loop has run once more, every event loop would end at once, in the tests after too.
    const auto runAgain = qScopeGuard([] {
        // The queued exit ends the loop entered on the next line; without it exec would not return
        // and the test would hang.
        QTimer::singleShot(0, [] { QCoreApplication::exit(); });
        QCoreApplication::exec();
    });
    const auto quitAmidTheCopy = [&](int value) {
        // Acts on the first value above zero, when the copy has begun. The exchange sets the flag
        // and lets later signals pass without a second exit.
        if (value <= 0 || std::exchange(quit, true)) return;
        QCoreApplication::exit();
        // Sleeping holds up the window's thread while the copy goes on in its own, so the window
        // cannot notice the quit before the files are there. The wait is limited to 500 * 20 ms,
        // or 10 seconds.
        for (int wait = 0; wait < 500 && !copied(); ++wait) QThread::msleep(20);
        // A file exists from the moment it is created, so a little more time is given for its
        // contents to be finished.
        QThread::msleep(300);
    };
    QObject::connect(&Child<QProgressBar>(library.Window, "ImportProgressBar"), &QProgressBar::valueChanged,
                     quitAmidTheCopy);
    library.Window.Import(3);
    Settle();
    EXPECT_TRUE(quit);
    EXPECT_TRUE(SharedSourceList().Sources().empty()) << "an import that the quit broke off registers nothing";
}

TEST(ElevationLibraryWindow, CopiesAGridWithItsCompanionsAndRegistersTheCopy) {
    REQUIRE_SAMPLES();
    TLibraryWindow library;
    const QString destination = HomePath("copies");
    QDir().mkpath(destination);
    TDialogScript user;
    ChooseFolder(user, SamplePath("elevation"));
    int helpTopic = 0;
    // The handler is global and refers to a local of this test, so it is taken out again after the
    // import, before that local is gone.
    SetHelpHandler([&](int topic) { helpTopic = topic; });
    user.Handle("SelectBILFilesForm", [](QDialog& dialog) {
        // The size in kilobytes, rounded up, as the total below the list gives it.
        const QTreeWidgetItem& row = *Child<QTreeWidget>(dialog, "FilesListView").topLevelItem(0);
        const qint64 bytes = QFileInfo(SamplePath("elevation/monaco.bil")).size();
        // Adding 1023 before the division rounds up: 1024 bytes give 1 K and 1025 bytes give 2 K.
        EXPECT_EQ(row.text(1), QLocale().toString((bytes + 1023) / 1024) + " K");
        // Help must leave the dialog open, since the copy box and the import button are still used
        // after it.
        dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Help)->click();
        Child<QCheckBox>(dialog, "CopyCheckBox").setChecked(true);
        Press(dialog, "ImportAllButton");
    });
    ChooseFolder(user, destination);
    library.Window.Import(3);
    SetHelpHandler(nullptr);
    EXPECT_TRUE(user.Finished());
    EXPECT_EQ(helpTopic, 2760);
    ASSERT_EQ(SharedSourceList().Sources().size(), 1u);
    // The library has to point at the copy and not at the file that was found, or it would lose
    // the grid when the original medium is removed.
    EXPECT_EQ(SharedSourceList().Sources().front()->FileName, destination + "/monaco.bil");
    for (const char* name : {"monaco.bil", "monaco.hdr", "monaco.prj"}) {
        EXPECT_TRUE(QFileInfo::exists(destination + '/' + name)) << name;
    }
    ExpectPosts("monaco.bil");
}

// The folder chosen for the copies holds a tile of the same name that the library does not list: it is replaced only
// when the user says so.
TEST(ElevationLibraryWindow, AsksBeforeACopyReplacesAFileOfTheDestinationFolder) {
    WriteHomeFile("grid/a.asc", SmallGrid);
    const QString own = WriteHomeFile("copies/a.asc", "the user's own tile");
    const struct {
        const char* Button;
        bool Replaced;
    } cases[] = {{"NoBtn", false}, {"YesBtn", true}};
    // The refusal has to come first: the second pass overwrites the user's tile, after which the
    // two contents could no longer be told apart.
    for (const auto& c : cases) {
        TLibraryWindow library;
        TDialogScript user;
        ChooseFolder(user, HomePath("grid"));
        user.Handle("SelectBILFilesForm", [](QDialog& dialog) {
            Child<QCheckBox>(dialog, "CopyCheckBox").setChecked(true);
            Press(dialog, "ImportAllButton");
        });
        ChooseFolder(user, HomePath("copies"));
        user.Handle("ElevReplaceDialog", [&c](QDialog& dialog) {
            EXPECT_TRUE(
                Child<QLabel>(dialog, "ReplaceLabel").text().contains("a.asc already exists in the destination"));
            Press(dialog, c.Button);
        });
        library.Window.Import(5);
        EXPECT_TRUE(user.Finished()) << c.Button;
        EXPECT_EQ(ReadWholeFile(own) == SmallGrid, c.Replaced) << c.Button;
        // Declining the replacement leaves out the registration as well, so the library does not
        // take the user's own tile for the imported one.
        EXPECT_EQ(SharedSourceList().Sources().size(), c.Replaced ? 1u : 0u) << c.Button;
    }
}

// A header that declares millions of posts over a few kilobytes, and one of no rows at all.
TEST(ElevationLibraryWindow, RefusesADamagedFileByItsNameAndWhatIsWrongWithIt) {
    REQUIRE_SAMPLES();
    WriteHomeFile("damaged/zero.hdr",
                  "BYTEORDER I\nLAYOUT BIL\nNROWS 0\nNCOLS 0\nNBANDS 1\nNBITS 0\nULXMAP 7\n"
                  "ULYMAP 43\nXDIM 0.001\nYDIM 0.001\n");
    WriteHomeFile("damaged/zero.bil", QByteArray(1000, 0));
    // The new text has the 12 characters of the part it overwrites, so what follows in the header
    // keeps its place.
    WriteHomeFile("damaged/profiles.dem",
                  ReadWholeFile(ElevationSample("SainteHelens.dem")).left(2048).replace(852, 12, "     1800000"));
    // A sound file after each damaged one is imported all the same.
    for (const char* name : {"monaco.bil", "monaco.hdr", "monaco.prj", "monaco.dem"}) {
        WriteHomeFile(QString("damaged/") + name, ReadWholeFile(SamplePath("elevation/") + name));
    }
    for (const auto& [type, dialog, message, sound] :
         {std::tuple{
              3, "SelectBILFilesForm",
              "zero.bil was not added to the elevation library: Error Parsing BIL Files : Invalid Number Of Rows",
              "monaco.bil"},
          {2, "SelectDEMFilesForm", "profiles.dem: The file holds no elevation data that can be read.",
           "monaco.dem"}}) {
        TLibraryWindow library;
        TDialogScript user;
        ChooseFolder(user, HomePath("damaged"));
        user.Handle(dialog, [](QDialog& dialog) {
            auto& list = Child<QTreeWidget>(dialog, "FilesListView");
            // In descending order zero.bil and profiles.dem come before the monaco files, so the
            // sound file is reached only if the import goes on after the failure.
            list.sortItems(0, Qt::DescendingOrder);
            Press(dialog, "ImportAllButton");
        });
        user.Message(message);
        library.Window.Import(type);
        EXPECT_TRUE(user.Finished()) << message;
        ASSERT_EQ(SharedSourceList().Sources().size(), 1u) << message;
        EXPECT_EQ(FileNameOf(SharedSourceList().Sources().front()->FileName), sound);
    }

    // The file is cut to 80 + 648 + 2700 = 3428 bytes, the number the message has to name. The
    // eight nines are read as two counts of four digits, 9999 x 9999.
    WriteHomeFile("dted/posts.dt0",
                  ReadWholeFile(ElevationSample("n43.dt0")).left(80 + 648 + 2700).replace(47, 8, "99999999"));
    TLibraryWindow library;
    TDialogScript user;
    ChooseFolder(user, HomePath("dted"));
    // Two messages are due: one names the refused cell, the other says that the search found
    // nothing else. No file choice is scripted, since there is nothing to offer.
    user.Message("posts.dt0: The cell declares 9999 x 9999 posts, more than its 3428 bytes hold")
        .Message("No DTED Files Found");
    library.Window.Import(1);
    EXPECT_TRUE(user.Finished());
    EXPECT_TRUE(SharedSourceList().Sources().empty());
}

/// A grid of 4096 x 4096 posts of 16 bits, 32 MB, that copies in many pieces.
QString WriteLargeGrid(const QString& name) {
    WriteHomeFile("large/" + name + ".hdr",
                  "BYTEORDER I\nLAYOUT BIL\nNROWS 4096\nNCOLS 4096\nNBANDS 1\nNBITS 16\nULXMAP 7\nULYMAP 44\n"
                  "XDIM 0.0001\nYDIM 0.0001\n");
    // 4096 * 4096 posts of two bytes match the header's counts. Both bytes of a post are 1, so it
    // reads as 257 in either byte order.
    return WriteHomeFile("large/" + name + ".bil", QByteArray(4096 * 4096 * 2, '\x01'));
}

TEST(ElevationLibraryWindow, CopiesAGridOffTheWindowsThreadWithTheBarFollowingAndStopsAtCancel) {
    WriteLargeGrid("first");
    WriteLargeGrid("second");
    const QString destination = HomePath("copies");
    QDir().mkpath(destination);
    const auto importBoth = [&](TLibraryWindow& library, TDialogScript& user) {
        ChooseFolder(user, HomePath("large"));
        user.Handle("SelectBILFilesForm", [](QDialog& dialog) {
            Child<QCheckBox>(dialog, "CopyCheckBox").setChecked(true);
            // Sorted by name, so that first.bil is copied before second.bil. The run with Cancel
            // depends on this order.
            Child<QTreeWidget>(dialog, "FilesListView").sortItems(0, Qt::AscendingOrder);
            Press(dialog, "ImportAllButton");
        });
        ChooseFolder(user, destination);
        library.Window.Import(3);
        EXPECT_TRUE(user.Finished());
    };

    // The bar in the status bar moves within each file, which only a window that goes on drawing can show.
    {
        TLibraryWindow library;
        library.Window.show();
        auto& bar = Child<QProgressBar>(library.Window, "ImportProgressBar");
        std::vector<int> within;
        QObject::connect(&bar, &QProgressBar::valueChanged, [&](int value) {
            // The two ends of the range are left out, because a bar that merely jumped from empty
            // to full would reach those as well.
            if (value > bar.minimum() && value < bar.maximum() && bar.isVisibleTo(&library.Window))
                within.push_back(value);
            if (within.size() == 4) Screenshot(library.Window, "elevation-library-copying");
        });
        TDialogScript user;
        importBoth(library, user);
        EXPECT_GE(within.size(), 8u);
        EXPECT_TRUE(std::ranges::is_sorted(within.begin(), within.begin() + 8));
        EXPECT_FALSE(bar.isVisibleTo(&library.Window));
        EXPECT_EQ(SharedSourceList().Sources().size(), 2u);
        EXPECT_EQ(QFileInfo(destination + "/second.bil").size(), 4096 * 4096 * 2);
    }

    // Cancel in the import window acts during a copy: the file after it is neither copied nor registered.
    QFile::remove(destination + "/first.bil");
    // Left in place, second.bil would make the check for its absence at the end meaningless.
    QFile::remove(destination + "/second.bil");
    // The block above has ended the first window by now. Its destructor unregisters the CEL
    // library, which would undo this window's registration if it came later.
    TLibraryWindow library;
    library.Window.show();
    auto& bar = Child<QProgressBar>(library.Window, "ImportProgressBar");
    QObject::connect(&bar, &QProgressBar::valueChanged, [&] {
        // The script does not handle the import window, so it is looked up by name among the
        // top-level windows each time the bar moves.
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->objectName() == "ImportDlg" && window->isVisible()) Press(*window, "CancelButton");
        }
    });
    TDialogScript user;
    importBoth(library, user);
    // The first file may be registered or not, depending on how far its copy had got when Cancel
    // was taken in, so both counts are allowed.
    EXPECT_LE(SharedSourceList().Sources().size(), 1u);
    EXPECT_FALSE(QFileInfo::exists(destination + "/second.bil"));
}

// While an import copies, the window goes on drawing: the file being copied is listed as on its way, and neither a
// second import nor a removal is offered; both wait, disabled, for the end, instead of doing nothing when pressed. The
// row chosen before stays chosen.
TEST(ElevationLibraryWindow, ShowsTheFileOnItsWayAndOffersNoSecondImportNorARemovalWhileAnImportCopies) {
    const QString kept = WriteHomeFile("kept.asc", SmallGrid);
    WriteLargeGrid("first");
    const QString destination = HomePath("copies");
    QDir().mkpath(destination);
    TLibraryWindow library;
    library.Window.show();
    ASSERT_TRUE(SharedSourceList().AddSource(kept, SourceKind::Bil));
    library.Window.RefreshSourceView();
    auto& list = Child<QTreeView>(library.Window, "FilesListView");
    list.selectAll();
    const auto offered = [&](const char* name) { return Child<QAction>(library.Window, name).isEnabled(); };
    const std::vector<const char*> commands{"ImportButton", "DeleteButton", "DeleteSourceKey"};
    for (const char* name : commands) ASSERT_TRUE(offered(name)) << name;
    int seen = 0;
    int shownOnItsWay = 0;
    QStringList offeredDuringCopy;
    // The signal arrives in the middle of the import, which makes it the place to look at the view
    // and the commands while Press below has not yet returned.
    QObject::connect(&Child<QProgressBar>(library.Window, "ImportProgressBar"), &QProgressBar::valueChanged, [&] {
        ++seen;
        const QModelIndexList coming = list.model()->match(list.model()->index(0, 0), Qt::DisplayRole, "first.bil");
        // Exactly one match is asked for, so a row that is missing or listed twice does not count
        // as shown.
        if (coming.size() == 1 &&
            coming.front().data(Qt::UserRole).toInt() == static_cast<int>(TSourceListModel::RowState::Importing))
            ++shownOnItsWay;
        for (const char* name : commands) {
            // Names are gathered instead of checked on the spot, so a command that stays enabled
            // is reported once and not at each step of the bar.
            if (offered(name) && !offeredDuringCopy.contains(name)) offeredDuringCopy << name;
        }
    });
    TDialogScript user;
    ChooseFolder(user, HomePath("large"));
    user.Handle("SelectBILFilesForm", [](QDialog& dialog) {
        Child<QCheckBox>(dialog, "CopyCheckBox").setChecked(true);
        Press(dialog, "ImportAllButton");
    });
    ChooseFolder(user, destination);
    Child<QComboBox>(library.Window, "ImportFileType_ComboBox").setCurrentIndex(3);
    // The button is pressed, instead of calling Import, so the import starts through one of the
    // very commands that have to be disabled meanwhile.
    Press(library.Window, "ImportButton");
    EXPECT_TRUE(user.Finished());
    // Without a single signal the next two checks would hold with nothing observed.
    EXPECT_GT(seen, 0);
    EXPECT_EQ(shownOnItsWay, seen);
    EXPECT_EQ(offeredDuringCopy, QStringList());
    EXPECT_EQ(SharedSourceList().Sources().size(), 2u);
    for (const char* name : commands) EXPECT_TRUE(offered(name)) << name << " after the import";
    // The view gained a row during the import, and the selection has to survive that with the same
    // file in it.
    ASSERT_EQ(list.selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(list.selectionModel()->selectedRows().front().data().toString(), "kept.asc");
}

TEST(ElevationLibraryWindow, TakesOverTheOlderGenerationsCelList) {
    const QString file = WriteCel("old.cel", 77);
    const Settings old(R"(Software\Corvane\Corvane3\Elevation)");
    old.WriteInt("Count", 1);
    // The older list keeps an entry in a numbered subkey of four digits and the number of entries
    // in Count.
    old.Sub("0000").WriteString("Path", file);
    old.Sub("0000").WriteBool("Checked", false);
    TLibraryWindow library;
    library.Window.ImportOldLibrary();
    ASSERT_EQ(library.Library.Rows().size(), 1u);
    // The tick was saved as false, so a take-over that simply ticked what it added would fail
    // here.
    EXPECT_FALSE(library.Library.Rows().front().Checked);
}

}  // namespace

TEST(SelectElevationFilesDlg, CountsTheChosenFilesAgainstAllFound) {
    for (const char* name : {"a.bil", "b.bil", "c.bil", "d.bil"}) WriteHomeFile(QString("counted/") + name, "x");
    TSelectElevationFilesDlg dialog(nullptr, false);
    dialog.Search(HomePath("counted"), GridSearch::Bil);
    auto& list = Child<QTreeWidget>(dialog, "FilesListView");
    const auto& counts = Child<QLabel>(dialog, "CountLabel");
    EXPECT_EQ(counts.text(), "4 Files");
    // One selected file takes the singular "File", while more than one takes "Files"; the total
    // stays at the four found.
    list.topLevelItem(1)->setSelected(true);
    EXPECT_EQ(counts.text(), "1 File of 4 Selected");
    list.topLevelItem(3)->setSelected(true);
    list.topLevelItem(0)->setSelected(true);
    EXPECT_EQ(counts.text(), "3 Files of 4 Selected");
    // Each one-byte file shows as 1 K, so three of them add up to 3 K, not to their 3 bytes rounded up once.
    EXPECT_EQ(Child<QLabel>(dialog, "SizeLabel").text(), "Size of selected files: 3 K");
}
