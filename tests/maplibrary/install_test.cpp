/*
 * Exercises the way maps get from a disc or card into the map library, one stage after another. A
 * threaded search gathers paths, plain functions turn a path into a row with its library folder,
 * group, ENC collection and copy destination, and an installer works through the rows in steps,
 * copying files, asking questions and adding maps. The last tests drive the wizard that joins
 * these stages, with scripted answers to its dialogs. Files are written below a home folder for
 * tests, and questions reach the tests through callbacks that have to be set before the installer
 * or dialog runs. The record loaders are global, so the installer fixture fills them and empties
 * them again.
 */
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QStackedWidget>
#include <QTest>
#include <QTreeView>

#include "geodesy/projections/shared_grids.h"
#include "maplibrary/install/file_search.h"
#include "maplibrary/install/map_installation.h"
#include "maplibrary/install/ui/find_maps_dialog.h"
#include "maplibrary/map_library.h"
#include "maplibrary/ui/map_choice.h"
#include "maprecord/record_loaders.h"
#include "platform/archive.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/settings.h"
#include "platform/user_folders.h"
#include "support/dialog_script.h"
#include "support/maplibrary/library_maps.h"
#include "support/test_support.h"

namespace {

/// Runs a search to its end and gives every path found, in the order of the batches.
QStringList Search(TFindFilesThread& search, std::vector<std::pair<int, int>>* progress = nullptr) {
    // The connections are made before Start, so that neither a batch nor the end can be missed.
    // The lambdas hold references to locals of this function, which is why it waits for Finished
    // before it returns.
    QStringList found;
    QObject::connect(&search, &TFindFilesThread::FilesFound, [&](const QStringList& batch) { found << batch; });
    if (progress) {
        QObject::connect(&search, &TFindFilesThread::Progress,
                         [progress](int position, int maximum) { progress->emplace_back(position, maximum); });
    }
    // A wait that runs out is recorded as a failed expectation and does not end the test: the
    // caller then gets the paths found so far.
    bool ended = false;
    QObject::connect(&search, &TFindFilesThread::Finished, [&] { ended = true; });
    search.Start();
    EXPECT_TRUE(WaitUntil([&] { return ended; }));
    return found;
}

// Cuts each entry down to what follows its last slash. Failure lines that begin with a path can be
// passed too: ".../Charts/a.kap is not a map" becomes "a.kap is not a map".
QStringList NamesOf(const QStringList& paths) {
    QStringList names;
    for (const QString& path : paths) names << FileNameOf(path);
    return names;
}

// Extensions and endings match without regard to case: ".KAP" finds chart.kap and ".ZIP.S63" finds
// x.zip.s63. A dot at the start hides a file, and a folder with its contents, so .hidden.kap,
// .dot/inner.kap and .ZIP.S63 stay out although their endings fit.
TEST(FileSearch, FindsByExtensionNameAndEndingButNotHiddenOnes) {
    const QString root = HomePath("disc/");
    for (const char* name : {"a/chart.kap", "a/notes.txt", "a/.hidden.kap", ".dot/inner.kap", "b/x.zip.s63",
                             "b/.ZIP.S63", "b/NORM.INI", "b/other.ini", "c/deep/d/cell.000", "top.KAP"}) {
        WriteHomeFile(QString("disc/") + name, "x");
    }
    TFindFilesThread search;
    // The second folder does not exist and is dropped as it is added, which is why one folder is
    // counted below and the search still completes.
    search.AddFolder(root);
    search.AddFolder(HomePath("not-there"));
    search.AddExtension(".KAP");
    search.AddExtension(".000");
    // A full name is looked for without its extension being searched: NORM.INI is found and
    // b/other.ini is not.
    search.AddFileName("NORM.INI");
    search.AddFileSuffix(".ZIP.S63");
    EXPECT_EQ(search.Folders().size(), 1);
    const QStringList found = Search(search);
    // A folder's own files come before those of its sub-folders.
    EXPECT_EQ(NamesOf(found), QStringList({"top.KAP", "chart.kap", "NORM.INI", "x.zip.s63", "cell.000"}));
    EXPECT_TRUE(search.Completed());
}

// A search needs a folder and an extension. With the folder there is only a file name to look for,
// and without it only the name and an extension; both end with nothing found and not completed,
// although NORM.INI is on the disc.
TEST(FileSearch, EndsAtOnceWithoutExtensionsOrFolders) {
    WriteHomeFile("disc/NORM.INI", "x");
    for (const bool withFolder : {false, true}) {
        TFindFilesThread search;
        if (withFolder) search.AddFolder(HomePath("disc"));
        search.AddFileName("NORM.INI");
        if (!withFolder) search.AddExtension(".INI");
        EXPECT_TRUE(Search(search).isEmpty());
        EXPECT_FALSE(search.Completed());
    }
}

// The link two/loop leads back to the root. A search that followed it again and again would never
// end, or would give the same maps more than once; four paths for four files show that neither
// happens.
TEST(FileSearch, SurvivesLinkLoopsAndMovesInTenthsOfARoot) {
    for (const char* name : {"one/a.kap", "two/b.kap", "three/c.kap", "four/d.kap"}) {
        WriteHomeFile(QString("disc/") + name, "x");
    }
    ASSERT_TRUE(QFile::link(HomePath("disc"), HomePath("disc/two/loop")));
    TFindFilesThread search;
    search.AddFolder(HomePath("disc"));
    search.AddExtension(".kap");
    std::vector<std::pair<int, int>> progress;
    const QStringList found = Search(search, &progress);
    EXPECT_EQ(found.size(), 4);
    EXPECT_TRUE(search.Completed());
    // The root, then its four sub-folders in name order: four, one, three, two.
    std::vector<int> positions;
    for (const auto& [position, maximum] : progress) {
        EXPECT_EQ(maximum, 10);
        positions.push_back(position);
    }
    // One root is worth 10. The root itself reports 0, and its four sub-folders share the ten in
    // whole numbers: 0*10/4 = 0, 1*10/4 = 2, 2*10/4 = 5 and 3*10/4 = 7. The linked folder adds no
    // report of its own.
    EXPECT_EQ(positions, std::vector<int>({0, 0, 2, 5, 7}));
}

// One map in each of 200 folders gives the stop many folder boundaries at which to take effect.
TEST(FileSearch, StopsBeforeTheNextFolder) {
    for (int i = 0; i < 200; ++i) WriteHomeFile(QString("disc/f%1/m.kap").arg(i, 3, 10, QChar('0')), "x");
    TFindFilesThread search;
    search.AddFolder(HomePath("disc"));
    search.AddExtension(".kap");
    QStringList found;
    // Stop is called from within the handler of the first batch, while the search is still under
    // way. The batch in hand is kept.
    QObject::connect(&search, &TFindFilesThread::FilesFound, [&](const QStringList& batch) {
        found << batch;
        search.Stop();
    });
    bool ended = false;
    QObject::connect(&search, &TFindFilesThread::Finished, [&](bool completed) {
        ended = true;
        EXPECT_FALSE(completed);
    });
    search.Start();
    // The lists of what to look for are fixed once the search runs, so a late addition throws
    // instead of being taken up halfway.
    EXPECT_THROW(search.AddExtension(".map"), ECorvane) << "only before it starts";
    ASSERT_TRUE(WaitUntil([&] { return ended; }));
    // How many folders are read before the stop takes effect is left open: at least the one whose
    // batch called Stop, but not all 200.
    EXPECT_GE(found.size(), 1);
    EXPECT_LT(found.size(), 200);
}

// The library folder is the name of the folder that holds the map, and the group is the name of
// the next one up. BSB_ROOT is passed over, so 12345_1.KAP gets the group "Charts".
TEST(FoundMaps, AreNamedAfterTheirFolders) {
    struct TCase {
        QString Path;
        QString LibraryFolder;
        QString Group;
    };
    // The last three lie directly on their volume, where no folder can lend a name. The kind of
    // file decides instead: .TIF gives "DRG", .sv2 gives the name with the registered sign, and
    // the extension .xyz gives "Maps". Their group is empty.
    const std::vector<TCase> cases{
        {"/media/d/Charts/BSB_ROOT/12345/12345_1.KAP", "12345", "Charts"},
        {"/media/d/Maps/topo/sheet.tif", "topo", "Maps"},
        {"/media/e/MAP.TIF", "DRG", ""},
        {"/media/e/thing.xyz", "Maps", ""},
        {"/media/e/reef.sv2", "Selvarin\u00ae", ""},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(LibraryFolderOfPath(c.Path, {"/media/d/", "/media/e/"}), c.LibraryFolder) << c.Path.toStdString();
        EXPECT_EQ(GrandparentName(c.Path, {"/media/d/", "/media/e/"}), c.Group) << c.Path.toStdString();
    }
    EXPECT_EQ(FoundMapFormat("gb.zip.s63"), ".S63");
    EXPECT_EQ(FoundMapFormat(".zip.s63"), ".S63") << "a name equal to the ending is no archive";
}

// Going up from the cell, a folder named like the cell and ENC_ROOT are passed over. The first
// path therefore skips US5MA10M and ENC_ROOT and stops at NOAA. Where only the first folder of the
// volume is left, as with /media, the name is "ENC Import".
TEST(FoundMaps, TakeTheirEncCollectionFromTheNearestOtherFolder) {
    EXPECT_EQ(EncCollectionNameOfPath("/home/u/Data/NOAA/ENC_ROOT/US5MA10M/US5MA10M.000"), "NOAA");
    EXPECT_EQ(EncCollectionNameOfPath("/media/ENC_ROOT/US5MA10M/US5MA10M.000"), "ENC Import");
    EXPECT_EQ(EncCollectionNameOfPath("/home/u/charts/tacoma/US5WA22M.000"), "tacoma");
    // On a mounted stick the volume is its mount point, and the first folder on it is never the name.
    const QStringList sticks{"/", "/media/user/STICK/"};
    // Both "/" and the stick are beginnings of this path, and the stick has to win. Measured from
    // "/", the nearest other folder would be STICK, and that would become the name.
    EXPECT_EQ(EncCollectionNameOfPath("/media/user/STICK/ENC_ROOT/US5MA10M/US5MA10M.000", sticks), "ENC Import");
    EXPECT_EQ(EncCollectionNameOfPath("/media/user/STICK/NOAA/US5MA10M/US5MA10M.000", sticks), "ENC Import");
    // NOAA is now the second folder on the stick, below Data, and so may give the name, which it
    // could not as the first folder in the case before.
    EXPECT_EQ(EncCollectionNameOfPath("/media/user/STICK/Data/NOAA/US5MA10M/US5MA10M.000", sticks), "NOAA");
}

// Comparisons ignore case, so ".KAP" equals ".kap" and "A.kap" equals "a.KAP". Under Format the
// three tie, b.kap goes last by its file name, and the two a.kap are told apart by library folder:
// Bay before Sound, hence c, b, a.
TEST(FoundMaps, SortByTheColumnThenByFileNameThenByLibraryFolder) {
    const TFoundMap a{.FileName = "b.kap", .Format = ".KAP", .Folder = "/d/x/", .LibraryFolder = "Bay"};
    const TFoundMap b{.FileName = "A.kap", .Format = ".kap", .Folder = "/d/y/", .LibraryFolder = "Sound"};
    const TFoundMap c{.FileName = "a.KAP", .Format = ".KAP", .Folder = "/d/x/", .LibraryFolder = "Bay"};
    using enum TFoundMapColumn;
    struct TCase {
        TFoundMapColumn Column;
        std::vector<const TFoundMap*> Order;
    };
    // EncCollection is empty in the three rows, so that column shows the tie-breakers alone and
    // gives the same order as FileName.
    const TCase cases[] = {
        {Format, {&c, &b, &a}},   {Folder, {&c, &a, &b}},        {LibraryFolder, {&c, &a, &b}},
        {FileName, {&c, &b, &a}}, {EncCollection, {&c, &b, &a}},
    };
    for (const TCase& test : cases) {
        // The sort is stable and b starts before c, so a tie-breaker that was left out would leave
        // them in that order and show up as a difference.
        std::vector<const TFoundMap*> rows{&a, &b, &c};
        std::ranges::stable_sort(
            rows, [&](const TFoundMap* x, const TFoundMap* y) { return FoundMapBefore(*x, *y, test.Column); });
        EXPECT_EQ(rows, test.Order) << int(test.Column);
    }
}

// Folders 1 and 2 hold one map each and share the group Charts, so both maps move into one library
// folder of that name. Folder 3 is the single one of its group and keeps its own name.
TEST(FoundMaps, SingleMapsOfSiblingFoldersShareTheirParent) {
    std::vector<TFoundMap> maps(3);
    maps[0] = {.FileName = "a.kap", .Folder = "/d/Charts/1/", .LibraryFolder = "1", .GroupName = "Charts"};
    maps[1] = {.FileName = "b.kap", .Folder = "/d/Charts/2/", .LibraryFolder = "2", .GroupName = "Charts"};
    maps[2] = {.FileName = "c.kap", .Folder = "/d/Other/3/", .LibraryFolder = "3", .GroupName = "Other"};
    GroupFoundMaps(maps);
    EXPECT_EQ(maps[0].LibraryFolder, "Charts");
    EXPECT_EQ(maps[1].LibraryFolder, "Charts");
    EXPECT_EQ(maps[2].LibraryFolder, "3");
    // The group name is used up by the grouping: it is cleared once it has become the library
    // folder.
    EXPECT_TRUE(maps[0].GroupName.isEmpty());
}

// The volume's root is cut from the front of the map's folder and the rest is put below the copy
// folder: /media/cd/Charts/BSB/ without /media/cd/ leaves Charts/BSB/.
TEST(FoundMaps, AreCopiedBelowTheCopyFolderAsOnTheirVolume) {
    const QString imported = HomePath("Imported");
    // The copy folder has to exist, or the function would fall back to the import folder.
    ASSERT_TRUE(QDir().mkpath(imported));
    EXPECT_EQ(CopyDestinationOf(imported, "/media/cd/Charts/BSB/", "/media/cd/"), imported + "/Charts/BSB/");
    // A map at the volume's root leaves nothing to append, and a slash already at the end of the
    // copy folder is not doubled.
    EXPECT_EQ(CopyDestinationOf(imported + '/', "/media/cd/", "/media/cd/"), imported + '/');
    // A copy folder that is not there, or none, gives way to the program's own import folder.
    for (const QString& missing : {HomePath("Gone"), QString()}) {
        EXPECT_EQ(CopyDestinationOf(missing, "/media/cd/Charts/", "/media/cd/"),
                  GetAppDataFolder() + "Corvane/IMPORT/Charts/")
            << missing.toStdString();
    }
}

// One "Copy To:" choice stands for selected rows only when they lie on the same kind of volume: a card and a disc are
// both removable, yet differ.
TEST(FoundMaps, ShareACopyChoiceOnlyOnTheSameKindOfVolume) {
    const TFoundMap card{.CopyDestination = "/home/u/Imported/",
                         .CopyFlag = true,
                         .Removable = true,
                         .DriveType = TVolumeKind::Removable};
    TFoundMap other = card;
    EXPECT_TRUE(ShareCopyChoice(card, other));
    // Each change alters one field of an equal row, and any one of them is enough to part the two.
    for (const auto& change : std::vector<std::function<void(TFoundMap&)>>{
             [](TFoundMap& map) { map.DriveType = TVolumeKind::Disc; },
             [](TFoundMap& map) { map.CopyFlag = false; },
             [](TFoundMap& map) { map.CopyDestination = "/home/u/Other/"; },
         }) {
        // Starting again from the card keeps an earlier change from hiding that a later one has no
        // effect.
        other = card;
        change(other);
        EXPECT_FALSE(ShareCopyChoice(card, other));
    }
}

// The updates of a cell carry its base name: .001 and .002 go with US5AA10M.000, while
// US5BB10M.001 belongs to the other row.
TEST(FoundMaps, EveryEncCellBringsItsOwnUpdates) {
    for (const char* name : {"US5AA10M.000", "US5AA10M.001", "US5AA10M.002", "US5BB10M.000", "US5BB10M.001",
                             "CATALOG.031", "README.TXT"}) {
        WriteHomeFile(QString("cd/ENC/") + name, "x");
    }
    // This list is carried from the first call to the second. CATALOG.031 and README.TXT belong to
    // neither cell alone, and through it they are listed once although both rows lie in their
    // folder.
    QStringList done;
    QStringList copied;
    for (const char* cell : {"US5AA10M.000", "US5BB10M.000"}) {
        const TFoundMap row{
            .FileName = cell, .Format = ".000", .Folder = HomePath("cd/ENC/"), .CopyDestination = HomePath("copy/")};
        for (const auto& [source, target] : CopyListOf(row, done)) {
            EXPECT_EQ(FileNameOf(source), FileNameOf(target));
            EXPECT_EQ(FolderOf(target), HomePath("copy/"));
            copied << FileNameOf(source);
        }
    }
    // Sorted because the order within a copy list is not part of what is promised here.
    copied.sort();
    EXPECT_EQ(copied, QStringList({"CATALOG.031", "README.TXT", "US5AA10M.000", "US5AA10M.001", "US5AA10M.002",
                                   "US5BB10M.000", "US5BB10M.001"}));
}

// A map of these kinds is useless without its indexes, tiles and settings, so the copy list takes
// them along but leaves out what belongs to another map.
TEST(FoundMaps, EngineMapsAndStreetOverlaysBringWhatTheyAreDrawnFrom) {
    struct Case {
        const char* Row;
        QStringList Files;
        QStringList Copied;
    };
    // alps.gvg takes the index and the tiles but not dolomites.gvg, a map of its own. NORM.INI
    // takes its whole tree, t/00 and t/01 included. town.gmf takes the loose files beside it and
    // the folders Config, Icons and Overlay, but neither other.gmf nor the folder Unrelated.
    const Case cases[] = {
        {"alps.gvg", {"alps.gvg", "dolomites.gvg", "alps.idx", "tiles.dat"}, {"alps.gvg", "alps.idx", "tiles.dat"}},
        {"NORM.INI",
         {"NORM.INI", "legend.txt", "t/00/a.tile", "t/01/b.tile"},
         {"NORM.INI", "legend.txt", "t/00/a.tile", "t/01/b.tile"}},
        {"town.gmf",
         {"town.gmf", "town.idx", "other.gmf", "notes.txt", "Config/day.cfg", "Icons/pub.bmp", "Overlay/o.xol",
          "Unrelated/x.dat"},
         {"Config/day.cfg", "Icons/pub.bmp", "Overlay/o.xol", "notes.txt", "town.gmf", "town.idx"}},
    };
    int number = 0;
    for (const Case& c : cases) {
        // Each case gets its own folder, cd1 to cd3, so that the files of one are not taken for
        // companions of the next.
        const QString folder = HomePath(QString("cd%1/maps/").arg(++number));
        // WriteHomeFile takes a path relative to the home folder, while the row needs the absolute
        // one, hence the way back through relativeFilePath.
        for (const QString& file : c.Files) WriteHomeFile(QDir(HomePath()).relativeFilePath(folder + file), "x");
        const TFoundMap row{.FileName = c.Row,
                            .Format = ExtensionOf(c.Row).toUpper(),
                            .Folder = folder,
                            .CopyDestination = HomePath("copy/")};
        QStringList done;
        QStringList copied;
        for (const auto& [source, target] : CopyListOf(row, done)) {
            // Comparing paths relative to the source folder shows that sub-folders are kept:
            // t/00/a.tile arrives as copy/t/00/a.tile and is not flattened.
            const QString relative = QDir(folder).relativeFilePath(source);
            EXPECT_EQ(target, HomePath("copy/") + relative);
            copied << relative;
        }
        copied.sort();
        QStringList expected = c.Copied;
        expected.sort();
        EXPECT_EQ(copied, expected) << c.Row;
    }
}

// Runs the installer against an empty library, with loaders that accept nearly anything and a
// callback that notes ENC collections instead of building them.
class Installer : public testing::Test {
protected:
    Installer() {
        // For .map and .kap a square map named after the file is made without a look at its
        // contents, so tests can write any text as a map.
        RecordLoaders().Files.Add({".map", ".kap"}, [](const QString& path) -> std::optional<TCvnMapInfo> {
            // An empty file plays the map that cannot be read: the loader gives no record and the
            // installer has to report a failure.
            if (QFile(path).size() == 0) return std::nullopt;
            return SquareMap(BaseNameOf(path), {50, 8}, 1);
        });
        targets.AddEncCollection = [this](const QStringList& cells, const QString& name, const QString& folder) {
            collections.push_back({name, folder, cells});
        };
    }
    // The loaders are shared by the whole program. Left in place, they would make the plain text
    // files of the wizard tests below count as maps.
    ~Installer() override { RecordLoaders() = {}; }

    // Fills in what follows from the path. A test that wants a copy made sets Removable, CopyFlag
    // and CopyDestination itself.
    static TFoundMap Row(const QString& path, const QString& libraryFolder) {
        return {.FileName = FileNameOf(path),
                .Format = FoundMapFormat(FileNameOf(path)),
                .Folder = FolderOf(path),
                .LibraryFolder = libraryFolder};
    }

    // Works through the rows to the end and gives the failure lines. Callbacks in targets must be
    // set before the call.
    QStringList Run(std::vector<TFoundMap> rows) {
        TMapInstaller installer(library, targets, std::move(rows));
        // Cells packed in an archive are unpacked below this folder.
        installer.ArchiveFolder = HomePath("s63/");
        int steps = 0;
        while (installer.Step()) ++steps;
        // The last Step does its work too but returns false, so it is not counted in the loop:
        // three rounds of true stand for a StepCount of 4.
        EXPECT_EQ(steps + 1, installer.StepCount());
        return installer.Failures();
    }

    // What one call of AddEncCollection was given. The constructor fills it by position, so the
    // order of the fields matters.
    struct TCollection {
        QString Name, Folder;
        QStringList Cells;
    };
    TMapLibrary library;
    TInstallTargets targets;
    std::vector<TCollection> collections;
};

// One row that fails does not stop the others: the map before it and the cell after it are both
// installed.
TEST_F(Installer, NamesWhatItCouldNotTakeAndAddsTheRest) {
    const QString good = WriteHomeFile("disc/good.map", "map");
    const QString blank = WriteHomeFile("disc/blank.map", "");
    const QString cell = WriteHomeFile("disc/ENC/US5AA10M.000", "x");
    std::vector<TFoundMap> rows{Row(good, "Charts"), Row(blank, "Charts"), Row(cell, "ENC")};
    rows[2].EncCollection = "Bay";
    const QStringList failures = Run(rows);
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures.front().contains("blank.map"));
    // A map is found by its library folder and its base name, joined with backslashes and without
    // the extension.
    EXPECT_NE(library.FindMapByPath("\\Charts\\good"), nullptr);
    // A cell does not become a single map of the library but goes to AddEncCollection, under the
    // collection name of its row and with its library folder written as a path.
    ASSERT_EQ(collections.size(), 1u);
    EXPECT_EQ(collections.front().Name, "Bay");
    EXPECT_EQ(collections.front().Folder, "\\ENC");
}

TEST_F(Installer, AsksTheGridOfEachImageWhoseWorldFileNamesNone) {
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    std::vector<TFoundMap> rows;
    for (const char* name : {"north.tif", "south.tif", "skipped.tif"}) {
        const QString image = HomePath(QString("disc/") + name);
        QDir().mkpath(FolderOf(image));
        ASSERT_TRUE(picture.save(image));
        // The six lines of a world file: pixel width, two rotations, pixel height, then the
        // position of the upper left pixel. At 10 units a pixel the 64 by 48 picture covers 640 by
        // 480 units. Nothing here says which projection the numbers belong to, so the installer
        // has to ask.
        WriteHomeFile(QString("disc/") + QString(name).replace(".tif", ".tfw"), "10\n0\n0\n-10\n500000\n4500000\n");
        rows.push_back(Row(image, "Topo"));
    }
    // Answers are handed out in the order of the rows: 33 to north, 32 to south. For the third
    // image the list is empty and no answer is given.
    QList<int> zones{33, 32};
    int questions = 0;
    targets.AskGrid = [&](const TGridAnswer& current) -> std::optional<TGridAnswer> {
        ++questions;
        if (zones.isEmpty()) return std::nullopt;
        TGridAnswer answer = current;
        answer.Projection = std::make_shared<TProjection>(UtmWgs84Projection().With({.Zone = zones.takeFirst()}));
        return answer;
    };
    EXPECT_THAT(Run(rows), testing::IsEmpty()) << "the image whose grid was not given is left out without a word";
    // An answer is not reused for the next image, even when the world files are alike.
    EXPECT_EQ(questions, 3);
    const TCvnMapInfo* north = library.FindMapByPath("\\Topo\\north");
    const TCvnMapInfo* south = library.FindMapByPath("\\Topo\\south");
    ASSERT_TRUE(north && south);
    EXPECT_EQ(north->Projection()->Params().Zone, 33);
    EXPECT_EQ(south->Projection()->Params().Zone, 32);
    EXPECT_EQ(library.FindMapByPath("\\Topo\\skipped"), nullptr);
}

// A TIFF's world file is its ".TFW", else its ".JPR"; each question starts from UTM zone 13 north on the standard
// datum, whatever the image before was given.
TEST_F(Installer, AsksEveryImageFromTheStandardGridAndTakesAJprWithoutGridAsATiffsWorldFile) {
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    const std::vector<std::pair<QString, QString>> images{{"north.tif", "north.tfw"}, {"west.tif", "west.JPR"}};
    std::vector<TFoundMap> rows;
    // The two images differ in the ending of their world file alone; the six lines inside are the
    // same.
    for (const auto& [image, world] : images) {
        QDir().mkpath(HomePath("disc"));
        ASSERT_TRUE(picture.save(HomePath("disc/" + image)));
        WriteHomeFile("disc/" + world, "10\n0\n0\n-10\n500000\n4500000\n");
        rows.push_back(Row(HomePath("disc/" + image), "Topo"));
    }
    QList<int> zones{33, 32};
    std::vector<TGridAnswer> asked;
    targets.AskGrid = [&](const TGridAnswer& current) -> std::optional<TGridAnswer> {
        asked.push_back(current);
        TGridAnswer answer = current;
        // The answer departs from the proposal in datum, zone, row and hemisphere, so that
        // anything carried over into the second question would show in the checks below.
        answer.Datum = UtmNad27Projection().GetDatum();
        answer.Projection = std::make_shared<TProjection>(
            UtmWgs84Projection().With({.Zone = zones.takeFirst(), .Row = 'C', .South = true}));
        return answer;
    };
    EXPECT_THAT(Run(rows), testing::IsEmpty());
    // Two questions also prove that west.JPR was read: it was found as a world file and lacked
    // only its grid.
    ASSERT_EQ(asked.size(), 2u);
    for (const TGridAnswer& current : asked) {
        ASSERT_TRUE(current.Projection);
        EXPECT_EQ(current.Projection->GetTypeCode(), ProjectionType::UTM);
        EXPECT_EQ(current.Projection->Params().Zone, 13);
        EXPECT_EQ(current.Projection->Params().Row, 0);
        EXPECT_FALSE(current.Projection->Params().South);
        EXPECT_EQ(current.Datum.Name, DefaultDatum().Name);
    }
    const TCvnMapInfo* west = library.FindMapByPath("\\Topo\\west");
    ASSERT_NE(west, nullptr) << "placed by its JPR";
    EXPECT_EQ(west->Projection()->Params().Zone, 32);
}

// When the map itself cannot be copied, it is not added from the card as a way out: the library
// would then point at a volume that can be removed.
TEST_F(Installer, ImportsNothingWhoseCopyFailed) {
    const QString map = WriteHomeFile("cd/charts/a.map", "map");
    // A plain file named blocker makes it impossible to create the folder blocker/charts/, so the
    // copy has to fail.
    WriteHomeFile("blocker", "a file where the copy's folder would be");
    TFoundMap row = Row(map, "Charts");
    row.Removable = true;
    row.CopyFlag = true;
    row.CopyDestination = HomePath("blocker/charts/");
    const QStringList failures = Run({row});
    EXPECT_FALSE(failures.isEmpty());
    EXPECT_EQ(library.FindMapByPath("\\Charts\\a"), nullptr);
}

// A companion that fails to copy costs one failure line but not the map, unlike the update of a
// cell in the test below.
TEST_F(Installer, ImportsAMapWhoseCompanionDidNotCopyAndNamesTheCompanion) {
    const QString chart = WriteHomeFile("cd/charts/a.kap", "chart");
    WriteHomeFile("cd/charts/notes.txt", "what the folder's charts share");
    // A folder where the companion's copy would go.
    QDir().mkpath(HomePath("copy/charts/notes.txt"));
    TFoundMap row = Row(chart, "Charts");
    row.Removable = true;
    row.CopyFlag = true;
    row.CopyDestination = HomePath("copy/charts/");
    const QStringList failures = Run({row});
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures.front().contains("notes.txt")) << failures.front().toStdString();
    const TCvnMapInfo* added = library.FindMapByPath("\\Charts\\a");
    ASSERT_NE(added, nullptr) << "the chart itself was copied";
    // The record points at the copy and not at the card.
    EXPECT_EQ(added->FileName, HomePath("copy/charts/a.kap"));
}

// An update is part of its cell: the cell is not installed without it, and the update that did not copy is named.
TEST_F(Installer, ImportsNoCellWhoseUpdateDidNotCopy) {
    const QString cell = WriteHomeFile("cd/ENC/US5MA10M.000", "cell");
    WriteHomeFile("cd/ENC/US5MA10M.001", "first update");
    WriteHomeFile("cd/ENC/US5MA10M.002", "second update");
    // A folder with the name of the second update stands where its copy would go. The cell and the
    // first update have nothing in their way.
    QDir().mkpath(HomePath("copy/ENC/US5MA10M.002"));
    TFoundMap row = Row(cell, "ENC");
    row.EncCollection = "Boston";
    row.Removable = true;
    row.CopyFlag = true;
    row.CopyDestination = HomePath("copy/ENC/");
    const QStringList failures = Run({row});
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures.front().contains("US5MA10M.002")) << failures.front().toStdString();
    // The collection must not be built from the cell on the card either, so the callback is not
    // called at all.
    EXPECT_TRUE(collections.empty()) << "the cell is not installed without its update";
}

// The copy folder does not exist beforehand: the installer creates copy/charts/ itself.
TEST_F(Installer, CopiesFromRemovableVolumesAndImportsTheCopy) {
    const QString map = WriteHomeFile("cd/charts/a.map", "map");
    TFoundMap row = Row(map, "Charts");
    row.Removable = true;
    row.CopyFlag = true;
    row.CopyDestination = HomePath("copy/charts/");
    EXPECT_TRUE(Run({row}).isEmpty());
    const TCvnMapInfo* added = library.FindMapByPath("\\Charts\\a");
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->FileName, HomePath("copy/charts/a.map"));
}

// Two maps of one name from two folders of a card, given one copy folder: asked once, before anything is copied, the
// second takes a new name, or stays out.
TEST_F(Installer, AsksOnceBeforeTwoCopiesWouldShareOneFile) {
    const struct {
        TCopyClash Answer;
        const char* Folder;
        QStringList Copied;
    } cases[] = {
        {TCopyClash::NewName, "new", {"map (2).kap", "map.kap"}},
        {TCopyClash::LeaveOut, "out", {"map.kap"}},
    };
    // Each answer has a copy folder and a library folder of its own, so the second round meets no
    // files or maps of the first.
    for (const auto& [answer, folder, copied] : cases) {
        SCOPED_TRACE(folder);
        std::vector<TFoundMap> rows;
        for (const char* from : {"A", "B"}) {
            // The name of the source folder is also the content of the file, which lets the checks
            // below tell whose copy is whose.
            TFoundMap row = Row(WriteHomeFile(QString("card/%1/map.kap").arg(from), from), folder);
            row.Removable = row.CopyFlag = true;
            row.CopyDestination = HomePath("copy/") + folder + '/';
            rows.push_back(row);
        }
        QStringList asked;
        // The init-capture copies the structured binding, since not every compiler lets a lambda
        // capture one directly.
        targets.AskCopyClash = [&, answer = answer](const QStringList& files) {
            asked << files;
            EXPECT_FALSE(QFile::exists(files.front())) << "nothing is copied before the answer";
            return answer;
        };
        EXPECT_TRUE(Run(rows).isEmpty());
        // The question names the destination that the two copies would share, once, and not the
        // two sources.
        EXPECT_EQ(asked, QStringList(HomePath("copy/") + folder + "/map.kap"));
        const QString to = HomePath("copy/") + folder + '/';
        EXPECT_EQ(QDir(to).entryList(QDir::Files, QDir::Name), copied);
        EXPECT_EQ(ReadWholeFile(to + "map.kap"), "A");
        // The library takes the new name as well: the second map is listed as "map (2)", and with
        // LeaveOut there is no such entry.
        EXPECT_EQ(library.FindMapByPath(QString("\\%1\\map (2)").arg(folder)) != nullptr, copied.size() == 2);
        if (copied.size() == 2) {
            EXPECT_EQ(ReadWholeFile(to + "map (2).kap"), "B");
        }
    }
}

// An engine's index is a map by its name alone: it takes no new name, and the one in the copy folder stays.
TEST_F(Installer, AnEngineIndexOfTheCopyFolderIsKeptAndTheNewOneNamedAsNotCopied) {
    const QString there = WriteHomeFile("copy/idx/NORM.INI", "old index");
    TFoundMap row = Row(WriteHomeFile("card/K/NORM.INI", "new index"), "idx");
    row.Removable = row.CopyFlag = true;
    row.CopyDestination = HomePath("copy/idx/");
    TFoundMap other = Row(WriteHomeFile("card/M/map.map", "A"), "idx");
    other.Removable = other.CopyFlag = true;
    other.CopyDestination = HomePath("copy/other/");
    targets.AskCopyClash = [](const QStringList&) { return TCopyClash::NewName; };
    const QStringList failures = Run({row, other});
    ASSERT_EQ(failures.size(), 1);
    EXPECT_THAT(failures.front().toStdString(), testing::HasSubstr("NORM.INI keeps its name"));
    EXPECT_EQ(ReadWholeFile(there), "old index");
    EXPECT_EQ(QDir(HomePath("copy/idx/")).entryList(QDir::Files), QStringList("NORM.INI"));
    // The index is not added from the card in place of the copy that was not made.
    EXPECT_FALSE(library.FindMapByFilePath(HomePath("card/K/NORM.INI")));
    EXPECT_TRUE(QFile::exists(HomePath("copy/other/map.map"))) << "the other maps are copied as ever";

    // A calibration that names its picture inside cannot take a new name either: renamed, it would show the other.
    const QString calibration = WriteHomeFile("copy/cal/chart.map", "theirs");
    TFoundMap named = Row(WriteHomeFile("card/C/chart.map", "ours"), "cal");
    named.Removable = named.CopyFlag = true;
    named.CopyDestination = HomePath("copy/cal/");
    // The failures are joined and searched instead of counted: other runs a second time here and
    // meets its own copy from the first run, which may add a line.
    EXPECT_TRUE(Run({named, other}).join('|').contains("chart.map keeps its name"));
    EXPECT_EQ(ReadWholeFile(calibration), "theirs");
    EXPECT_FALSE(QFile::exists(HomePath("copy/cal/chart (2).map")));

    // Only a note that the maps of the folder share is there already: it stays, and the set is copied beside it.
    const QString note = WriteHomeFile("copy/notes/readme.txt", "our note");
    TFoundMap set = Row(WriteHomeFile("card/N/NORM.INI", "index"), "notes");
    WriteHomeFile("card/N/readme.txt", "their note");
    set.Removable = set.CopyFlag = true;
    set.CopyDestination = HomePath("copy/notes/");
    // The readme in the copy folder is left as it is, and that does not hold back NORM.INI.
    const QStringList left = Run({set});
    EXPECT_FALSE(left.join('|').contains("keeps its name")) << left.join('|').toStdString();
    EXPECT_EQ(ReadWholeFile(note), "our note");
    EXPECT_EQ(ReadWholeFile(HomePath("copy/notes/NORM.INI")), "index");
}

// Members are unpacked below s63/GB/. A member whose path leads out of that folder is not written
// and leads to a failure, but the cells beside it are still installed.
TEST_F(Installer, KeepsArchiveMembersInsideTheirFolder) {
    TZipWriter zip;
    zip.Add("GB/GB100001.000", "cell");
    zip.Add("GB/GB50A001.000", "cell");
    zip.Add("GB/XX_A0001.000", "not a cell");
    zip.Add("../../escaped.000", "outside");
    zip.Add("/tmp/absolute.txt", "outside");
    zip.Save(HomePath("disc/GB.zip.s63"));
    TFoundMap row = Row(HomePath("disc/GB.zip.s63"), "ENC");
    row.EncCollection = "GB";
    const QStringList failures = Run({row});
    EXPECT_FALSE(failures.isEmpty());
    // Two steps up from s63/GB/ is the home folder and one step up is s63/, so both places are
    // checked.
    EXPECT_FALSE(QFile::exists(HomePath("escaped.000")));
    EXPECT_FALSE(QFile::exists(HomePath("s63/escaped.000")));
    EXPECT_FALSE(QFile::exists("/tmp/absolute.txt"));
    ASSERT_EQ(collections.size(), 1u);
    // XX_A0001.000 has the length and the extension of a cell's file but is not passed on as one;
    // GB50A001 shows that a letter among the digits is allowed.
    EXPECT_EQ(NamesOf(collections.front().Cells), QStringList({"GB100001.000", "GB50A001.000"}));
    for (const QString& cell : collections.front().Cells) EXPECT_TRUE(cell.startsWith(HomePath("s63/GB/")));
}

TEST_F(Installer, InstallsNothingWhenAChartsNoticeIsDeclined) {
    // The fixture's loader ignores the contents, so this text matters for its notice alone: the
    // lines between FILE-NOTICE-START and FILE-NOTICE-END.
    const QByteArray header =
        "!Chart\r\n!FILE-NOTICE-START\r\n!Not for navigation.\r\n!FILE-NOTICE-END\r\n"
        "BSB/NA=Bay,NU=1\r\nKNP/SC=10000\r\n\x1a";
    std::vector<TFoundMap> rows;
    for (const char* name : {"disc/a/one.kap", "disc/b/two.kap"})
        rows.push_back(Row(WriteHomeFile(name, header), "Bay"));
    rows.push_back(Row(WriteHomeFile("disc/m.map", "map"), "Bay"));
    // The refusal has to come first. The library is shared by both rounds, so after an accepted
    // one the map m would already be there.
    for (const bool accept : {false, true}) {
        TMapInstaller installer(library, targets, rows);
        QStringList shown;
        installer.AcceptNotice = [&](const QString& notice) {
            shown << notice;
            return accept;
        };
        while (installer.Step()) {
        }
        // The two charts lie in different folders but carry the same text, so it is put to the
        // user a single time.
        EXPECT_EQ(shown.size(), 1) << "the same notice once";
        EXPECT_TRUE(shown.value(0).contains("Not for navigation.")) << shown.value(0).toStdString();
        // Declining holds back the whole installation: m.map carries no notice of its own and
        // still stays out.
        EXPECT_EQ(library.FindMapByPath("\\Bay\\m") != nullptr, accept);
    }
}

TEST_F(Installer, OffersTheCalibrationProgramForImagesTheMapEngineCouldNotRead) {
    const QString ecw = WriteHomeFile("disc/coast.ecw", "no georeference");
    const QString set = WriteHomeFile("disc/hills/NORM.INI", "[set]");
    const QString blank = WriteHomeFile("disc/blank.map", "");
    TMapInstaller installer(library, targets, {Row(ecw, "ECW"), Row(set, "Hills"), Row(blank, "Charts")});
    while (installer.Step()) {
    }
    // The three rows fail, yet only the image and the engine's set are proposed for calibration,
    // in the order of the rows. The empty .map is left to the failure list.
    EXPECT_EQ(installer.Failures().size(), 3);
    EXPECT_EQ(installer.NeedCalibration(), QStringList({ecw, set})) << "a map of another kind is no case for it";

    OfferManualCalibration(installer.NeedCalibration());  // without the program nothing is asked
    const QString calls = HomePath("calls.txt");
    // A shell script takes the place of the program and appends its arguments to calls.txt.
    // Because it appends, a second start would show as a second line.
    const QString program =
        WriteHomeFile("install/CvnCalibrate45.EXE", ("#!/bin/sh\necho \"$@\" >> " + calls).toUtf8());
    // The script is written as an ordinary file and needs the owner's execute right before it can
    // be started.
    QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner);
    // The program is looked for in the folder that this setting names, so until it is written the
    // offer above stays silent.
    Settings(R"(SOFTWARE\Corvane\Corvane4)", SettingsScope::Machine).WriteString("InstallDir", HomePath("install"));
    TDialogScript user;
    // The first offer is answered No and the second Yes, so the two calls below must lead to a
    // single start.
    user.Message("coast.ecw\n" + set + "\ncontains only partial georeference", QMessageBox::No)
        .Message("must be calibrated manually", QMessageBox::Yes);
    OfferManualCalibration(installer.NeedCalibration());
    OfferManualCalibration(installer.NeedCalibration());
    EXPECT_TRUE(user.Finished());
    // The script runs as a process of its own and may have created the file without having written
    // the line yet, hence the wait for the line break.
    ASSERT_TRUE(WaitUntil([&] { return QFile::exists(calls) && ReadWholeFile(calls).endsWith('\n'); }));
    EXPECT_EQ(ReadWholeFile(calls), "-O\n") << "started once, for the answer Yes";
}

// The first step installs m0. After Cancel the next step does nothing and returns false; what was
// already added stays in the library.
TEST_F(Installer, StopsWhenCancelled) {
    std::vector<TFoundMap> rows;
    for (int i = 0; i < 3; ++i) rows.push_back(Row(WriteHomeFile(QString("disc/m%1.map").arg(i), "map"), "Charts"));
    TMapInstaller installer(library, targets, rows);
    installer.Step();
    installer.Cancel();
    EXPECT_FALSE(installer.Step());
    EXPECT_NE(library.FindMapByPath("\\Charts\\m0"), nullptr);
    EXPECT_EQ(library.FindMapByPath("\\Charts\\m1"), nullptr);
}

// Maps are copied to a fixed disk only: the folder picker of the copy folder leaves a card's folders out, and one typed
// there is refused by name.
TEST(FindMaps, TheCopyFolderIsChosenOnAFixedDiskOnly) {
    TMapLibrary library;
    const QString card = HomePath("card/"), kept = HomePath("kept");
    ASSERT_TRUE(QDir().mkpath(card + "Charts") && QDir().mkpath(kept));
    TFindMapsDlg wizard(nullptr, library, {});
    // The card is an ordinary folder below the home folder, declared a removable volume. The
    // folder "kept" lies outside it and so counts as part of the fixed disk "/".
    wizard.ListVolumes = [&] {
        return std::vector<TVolume>{{.Root = "/", .Kind = TVolumeKind::Fixed},
                                    {.Root = card, .Removable = true, .Kind = TVolumeKind::Removable}};
    };
    std::map<QString, bool> shown;
    bool openAfterRefusal = false;
    QString chosen;
    TDialogScript user;
    user.Handle("FindMapsDlg",
                [&](QDialog& dialog) {
                    // Two pages on is the one with the copy settings. Pressing the browse button
                    // opens the picker, whose handler runs before Press returns, so the chosen
                    // folder can be read straight afterwards.
                    Press(dialog, "NextButton");
                    Press(dialog, "NextButton");
                    Child<QCheckBox>(dialog, "CopyMaps").click();
                    Press(dialog, "BrowseCopyFolder");
                    chosen = Child<QLineEdit>(dialog, "CopyFolder").text();
                    dialog.reject();
                })
        .Handle("DirSelectDlg",
                [&](QDialog& picker) {
                    const QAbstractItemModel* model = Child<QTreeView>(picker, "ShellTreeView").model();
                    // The tree may show the file system model directly or through a filter; both
                    // are accepted, so the test does not depend on how the picker leaves folders
                    // out.
                    const auto* offered = qobject_cast<const QSortFilterProxyModel*>(model);
                    auto* folders = qobject_cast<QFileSystemModel*>(offered ? offered->sourceModel() : nullptr);
                    if (!folders) folders = qobject_cast<QFileSystemModel*>(const_cast<QAbstractItemModel*>(model));
                    for (const QString& folder : {kept, HomePath(), card, card + "Charts"}) {
                        const QModelIndex at = folders->index(QDir::cleanPath(folder));
                        // A folder held back by the filter has no place in the proxy model, and
                        // mapFromSource gives an invalid index for it.
                        shown[folder] = offered ? offered->mapFromSource(at).isValid() : at.isValid();
                    }
                    Screenshot(picker, "install_copy_folder_picker");
                    QPushButton* ok = picker.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
                    // Typing gets past the tree, which no longer offers this folder, so OK has to
                    // check the volume again. The message it raises is answered by the script.
                    Child<QLineEdit>(picker, "FolderEdit").setText(card + "Charts");
                    QTest::mouseClick(ok, Qt::LeftButton);
                    openAfterRefusal = picker.isVisible();
                    Child<QLineEdit>(picker, "FolderEdit").setText(kept);
                    QTest::mouseClick(ok, Qt::LeftButton);
                })
        .Message("Maps are copied to a fixed disk drive only");
    EXPECT_FALSE(wizard.Execute());
    EXPECT_TRUE(user.Finished());
    // The home folder is still offered although the card lies within it: only the card and what is
    // below it disappear.
    EXPECT_EQ(shown,
              (std::map<QString, bool>{{kept, true}, {HomePath(), true}, {card, false}, {card + "Charts", false}}));
    EXPECT_TRUE(openAfterRefusal) << "a folder typed on the card is refused, and the picker stays open";
    EXPECT_EQ(chosen, kept);
}

// Escape while the maps are installed stops the installation as Cancel does: what was done is told, and the rest is
// left out.
TEST(FindMaps, EscapeStopsTheInstallationAsCancelDoes) {
    TMapLibrary library;
    // Neither text is a chart and no loaders are registered here, so a file that is tried leaves a
    // failure line. That line tells a file that was tried from one that was left out.
    WriteHomeFile("disc/Charts/a.kap", "not a chart");
    WriteHomeFile("disc/Charts/b.kap", "not a chart either");
    TFindMapsDlg wizard(nullptr, library, {});
    // Without volumes only the folder added below is searched, whatever drives the machine has.
    wizard.ListVolumes = [] { return std::vector<TVolume>{}; };
    wizard.AddSearchFolder(HomePath("disc"));
    bool openAfterEscape = false;
    TDialogScript user;
    user.Handle("FindMapsDlg",
                [&](QDialog& dialog) {
                    for (int page = 0; page < 3; ++page) Press(dialog, "NextButton");
                    Press(dialog, "StartSearch");
                    auto& panels = Child<QStackedWidget>(dialog, "SearchPanels");
                    // Panel 2 comes up once the search has ended, and only then do the next page
                    // and the button Finish lead anywhere.
                    EXPECT_TRUE(WaitUntil([&] { return panels.currentIndex() == 2; }));
                    Press(dialog, "NextButton");
                    Press(dialog, "FinishButton");
                    // The installation is still under way when the key arrives. The dialog stays
                    // until the current step is done, then tells the failures and closes by
                    // itself.
                    QTest::keyClick(&dialog, Qt::Key_Escape);
                    openAfterEscape = dialog.isVisible();
                    EXPECT_TRUE(WaitUntil([&] { return !dialog.isVisible(); }));
                })
        .Message("could not be installed");
    EXPECT_FALSE(wizard.Execute());
    EXPECT_TRUE(user.Finished());
    EXPECT_TRUE(openAfterEscape) << "until the step in hand is done";
    // One line for a.kap and none for b.kap: the stop took effect between the two maps. NamesOf
    // cuts off the path at the front of the line.
    EXPECT_EQ(NamesOf(wizard.Failures()), QStringList{"a.kap is not a map that says where it lies."})
        << "b.kap is left out";
}

// While a search runs, Escape and the close box do nothing, as Cancel is disabled; once it has ended, Escape cancels.
TEST(FindMaps, TheWizardStaysOpenWhileItSearches) {
    TMapLibrary library;
    WriteHomeFile("disc/Charts/a.kap", "x");
    WriteHomeFile("disc/Charts/More/b.kap", "x");
    TFindMapsDlg wizard(nullptr, library, {});
    wizard.ListVolumes = [] { return std::vector<TVolume>{}; };
    wizard.AddSearchFolder(HomePath("disc"));
    // Both start with the opposite of what is expected, so a handler that did not run would fail
    // the checks at the end.
    bool openWhileSearching = false, cancelEnabled = true;
    TDialogScript user;
    user.Handle("FindMapsDlg", [&](QDialog& dialog) {
        for (int page = 0; page < 3; ++page) Press(dialog, "NextButton");
        Press(dialog, "StartSearch");
        cancelEnabled = Child<QPushButton>(dialog, "CancelButton").isEnabled();
        // Escape and the close request both arrive before the event loop has brought the search to
        // its end, and neither may close the dialog.
        QTest::keyClick(&dialog, Qt::Key_Escape);
        dialog.close();
        openWhileSearching = dialog.isVisible();
        auto& panels = Child<QStackedWidget>(dialog, "SearchPanels");
        EXPECT_TRUE(WaitUntil([&] { return panels.currentIndex() == 2; }));
        // The same key now cancels the wizard, which is why Execute gives false.
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    EXPECT_FALSE(wizard.Execute());
    EXPECT_TRUE(user.Finished());
    EXPECT_FALSE(cancelEnabled);
    EXPECT_TRUE(openWhileSearching);
}

}  // namespace
