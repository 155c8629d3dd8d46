/*
 * Tests the map library from its tree and its file up to the panels and dialogs that show it,
 * along with the search for the best map and the writer of JPR files. The fixture loads a library
 * from a path under the test's home folder; what was really stored is checked by loading the same
 * path into a second TMapLibrary, never by asking the first. Failing disks and locked folders are
 * objects that act while they are in scope. Answers to modal dialogs are queued in a TDialogScript
 * before the call that opens them, because that call blocks. Item lists take up changes late, so
 * tests call CatchUp before they read rows.
 */
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QDir>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>
#include <QtEndian>

#include <tuple>

#include "core/crypto/crc.h"
#include "core/geo/great_circle.h"
#include "core/profile/app_profile.h"
#include "core/ui/icons.h"
#include "core/ui/library_browser.h"
#include "geodesy/datums/datum_registry.h"
#include "geodesy/datums/grid_datums.h"
#include "maplibrary/jpr_writer.h"
#include "maplibrary/map_search.h"
#include "maplibrary/ui/library_panel.h"
#include "maplibrary/ui/library_window.h"
#include "maplibrary/ui/map_choice.h"
#include "maprecord/calibration_file.h"
#include "platform/date_time.h"
#include "platform/files.h"
#include "platform/numbers.h"
#include "platform/paths.h"
#include "platform/stored_text.h"
#include "platform/user_folders.h"
#include "support/dialog_script.h"
#include "support/maplibrary/library_maps.h"
#include "support/test_support.h"

namespace {

class MapLibrary : public testing::Test {
protected:
    // Runs after the members below are built, as member initialisers come before the constructor's
    // body. A library loaded from here already holds an entry named "World Map", which shows up in
    // counts and lists further down.
    MapLibrary() { Library.LoadLibrary(File); }

    // Gives the name of the best map, or "none" where the search returns null, so that a failed
    // comparison prints names and not pointers.
    QString Best(const TLatLong& position, const TResolutionWish& wish = {}) {
        const TCvnMapInfo* map = Search.FindBestMapForPoint(position, wish);
        return map ? map->Name : "none";
    }

    const QString File = HomePath("library/MapIndex.Cvn");
    TMapLibrary Library;
    // Declared after Library, which it refers to, and so destroyed before it. It exists before any
    // test adds a map, so results depend on its noticing later changes to the library.
    TMapSearch Search{Library};
};

// The edition's own chart for a place comes first, and the search never asks the user, as an edition's chooser does.
TEST_F(MapLibrary, TheBestMapForAPointTakesTheEditionsChartWithoutAsking) {
    // Names one chart for every position, and counts calls of the chooser that would question the
    // user. The count must still be 0 at the end.
    struct TLakeEdition : TAppProfile {
        QString FindNearestChartFile(const TLatLong&) override { return "/cards/LAKE.SV2"; }
        TEditionMapChoice FindMapAt(const TLatLong&) override {
            ++Asked;
            return {{}, true};
        }
        int Asked = 0;
    };
    auto edition = std::make_unique<TLakeEdition>();
    // Taken before the pointer is moved away, as the test reads Asked afterwards. It holds only
    // while the profile stays installed, that is until the guard below runs.
    TLakeEdition& lakes = *edition;
    SetAppProfile(std::move(edition));
    // Takes the edition out again on every way out of the test; otherwise the tests that follow
    // would search with it.
    const auto restore = qScopeGuard([] { SetAppProfile(nullptr); });
    // SquareMap takes a name, the north-west corner and the side in degrees: {50, 8} with 1 covers
    // 49 to 50 north and 8 to 9 east.
    Library.AddMapToFolder("\\Maps", SquareMap("Fine", {50, 8}, 1));
    TCvnMapInfo lake = SquareMap("Lake", {50, 8}, 1);
    // Differs from the edition's "LAKE.SV2" in letter case, which must not keep the two from
    // matching. Lake covers the same square as Fine, so only the edition's word can decide between
    // them.
    lake.FileName = "/cards/lake.sv2";
    Library.AddMapToFolder("\\Maps", lake);
    EXPECT_EQ(Best({49.5, 8.5}), "Lake");
    // Beside the edition's chart, the library's map that covers the point.
    Library.AddMapToFolder("\\Maps", InstalledMap("East", {50, 10}, 1));
    // The edition still names its lake chart here, but that chart ends at 9 east, so the search
    // has to fall back on the library's own maps.
    EXPECT_EQ(Best({49.5, 10.5}), "East");
    EXPECT_EQ(lakes.Asked, 0);
}

TEST_F(MapLibrary, ComesBackAsSavedAndOutlivesAFullDisk) {
    Library.AddMapToFolder("\\Maps\\Coast", SquareMap("Bay", {50, 8}, 1));
    // An empty, unticked folder: both its existence and its tick must come through the file,
    // though no map refers to it.
    Library.SetChecked(Library.FolderOfPath("\\Old\\Empty"), false);
    Library.SaveLibrary();
    // Added after the save, so it is in memory only and gives the retries below something to
    // write.
    Library.AddMapToFolder("\\Maps", SquareMap("Later", {50, 8}, 1));
    {
        const TFullDisk full;
        // The first failure is the user's to hear; retries of the same save are quiet, and only the user's own
        // save says it again.
        EXPECT_THROW(Library.RetrySave(), EFileError);
        EXPECT_NO_THROW(Library.RetrySave());
        EXPECT_THROW(Library.SaveLibrary(), EFileError);
        EXPECT_NO_THROW(Library.RetrySave());
    }
    TMapLibrary other;
    other.LoadLibrary(File);
    // Asked for in other letter case than it was stored, as paths compare without regard to case.
    ASSERT_TRUE(other.FindMapByPath("\\maps\\coast\\BAY"));
    EXPECT_TRUE(other.FindMapByPath("\\Maps\\Coast\\Bay")->ContainsLatLon({49.5, 8.5}));
    EXPECT_FALSE(other.FindFolder("\\Old\\Empty")->Checked());
    // Bay and the World Map. Later has not reached the file, as every save since it was added has
    // failed.
    EXPECT_EQ(other.ItemCount(), 2);

    // The full disk went with its scope, so this retry succeeds and writes Later.
    Library.RetrySave();
    other.ReloadLibrary();
    EXPECT_TRUE(other.FindMapByPath("\\Maps\\Later"));
    // Once a save has succeeded, a new failure is said again.
    Library.AddMapToFolder("\\Maps", SquareMap("Last", {50, 8}, 1));
    const TFullDisk full;
    EXPECT_THROW(Library.RetrySave(), EFileError);
}

// Order goes by name with letter case aside. Compared byte by byte, "garmin" would follow "Swiss
// Map" and "north" would follow "South". The paths are created out of order, so the tree has to
// sort them itself.
TEST_F(MapLibrary, FoldersStandInNameOrderAtEveryLevelAndAfterAReload) {
    for (const char* path : {"\\Swiss Map", "\\garmin", "\\Corvane Quen-Link Maps", "\\Maps\\South", "\\Maps\\north"})
        Library.FolderOfPath(path);
    const auto names = [](const TMapLibrary& library, const TFolder* parent) {
        QStringList listed;
        // A null parent stands for the top level, which has no folder object of its own to ask for
        // children.
        for (const auto& folder : parent ? parent->Children() : library.TopFolders()) listed << folder->Name();
        return listed;
    };
    const QStringList top{"Corvane Quen-Link Maps", "garmin", "Maps", "Swiss Map"};
    EXPECT_EQ(names(Library, nullptr), top);
    EXPECT_EQ(names(Library, Library.FindFolder("\\Maps")), QStringList({"north", "South"}));
    Library.SaveLibrary();
    TMapLibrary other;
    other.LoadLibrary(File);
    EXPECT_EQ(names(other, nullptr), top);
}

TEST_F(MapLibrary, AFileOutOfReachForAWhileLeavesTheLibraryAsItWasAndTheNextSaveWritesItBack) {
    Library.AddMapToFolder("\\Maps\\Coast", SquareMap("Bay", {50, 8}, 1));
    Library.SaveLibrary();
    ASSERT_TRUE(QFile::remove(File));
    // With the file gone, neither way of reading again may throw or empty the library; what is in
    // memory is then the only copy of the maps.
    Library.ReloadLibrary();
    Library.LoadLibraryIfChanged(File);
    EXPECT_TRUE(Library.FindMapByPath("\\Maps\\Coast\\Bay"));
    Library.AddMapToFolder("\\Maps", SquareMap("Later", {50, 8}, 1));
    Library.SaveLibrary();
    TMapLibrary other;
    other.LoadLibrary(File);
    // Bay was saved only to the file that was removed, so finding it shows that a save writes the
    // whole library and not just the latest change.
    EXPECT_TRUE(other.FindMapByPath("\\Maps\\Coast\\Bay"));
    EXPECT_TRUE(other.FindMapByPath("\\Maps\\Later"));

    // A change that could not be saved stays in the library, and no copy of it is put aside for a file not read.
    Library.AddMapToFolder("\\Maps\\Held", SquareMap("Unsaved", {50, 8}, 1));
    {
        const TFullDisk full;
        EXPECT_THROW(Library.SaveLibrary(), EFileError);
    }
    ASSERT_TRUE(QFile::remove(File));
    EXPECT_NO_THROW(Library.ReloadLibrary());
    EXPECT_TRUE(Library.FindMapByPath("\\Maps\\Held\\Unsaved"));
    EXPECT_TRUE(QDir(FolderOf(File)).entryList({"*unsaved*"}, QDir::Files).isEmpty());
}

TEST_F(MapLibrary, AReloadLosesNoChangeThatCouldNotBeSaved) {
    Library.AddMapToFolder("\\Maps\\Coast", SquareMap("Bay", {50, 8}, 1));
    Library.SaveLibrary();
    // Leaves the library with one change that a save has failed to write. The disk is full only
    // inside this function, so on return there is room again unless the caller takes it away.
    const auto changeUnsaved = [this](const char* name) {
        Library.AddMapToFolder("\\Maps\\Held", SquareMap(name, {50, 8}, 1));
        const TFullDisk full;
        EXPECT_THROW(Library.SaveLibrary(), EFileError);
    };
    // Loads the given file into a fresh library, which shows that a copy put aside is itself a
    // readable library and not only a file of the right name.
    const auto holds = [](const QString& file, const char* name) {
        TMapLibrary copy;
        copy.LoadLibrary(file);
        return copy.FindMapByPath(QString("\\Maps\\Held\\") + name) != nullptr;
    };
    // Turns both outcomes into text, so that one matcher can check either. Only EFileError is
    // caught; any other exception fails the test.
    const auto reload = [this]() -> std::string {
        try {
            Library.ReloadLibrary();
        } catch (const EFileError& error) {
            return error.Message().toStdString();
        }
        return "reloaded";
    };
    const auto keptIn = [](const QString& copy) { return testing::HasSubstr(("kept in " + copy).toStdString()); };

    // The disk has room again: the reload saves first.
    changeUnsaved("Saved");
    EXPECT_EQ(reload(), "reloaded");
    EXPECT_TRUE(Library.FindMapByPath("\\Maps\\Held\\Saved"));

    // A folder that cannot be written to: the changes go among the user's documents, and the file is read.
    changeUnsaved("Documents");
    {
        const TReadOnlyFolder locked(HomePath("library"));
        EXPECT_THAT(reload(), keptIn(GetMyDocumentsFolder() + "MapIndex.Cvn.unsaved-1"));
    }
    EXPECT_TRUE(holds(GetMyDocumentsFolder() + "MapIndex.Cvn.unsaved-1", "Documents"));
    // After the copy is made the file is read, so the change lives on only in that copy and no
    // longer in the library.
    EXPECT_FALSE(Library.FindMapByPath("\\Maps\\Held\\Documents"));

    // Another run saved meanwhile: a save would hide its changes, so those are read and these kept beside them.
    changeUnsaved("Beside");
    TMapLibrary other;
    other.LoadLibrary(File);
    other.AddMapToFolder("\\Maps\\Other", SquareMap("Theirs", {50, 8}, 1));
    other.SaveLibrary();
    // Sets the file's time well apart from the one this library knows. Two saves in quick
    // succession could carry times too close to tell apart, and the other run's save would then go
    // unnoticed.
    QFile(File).setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime);
    EXPECT_THAT(reload(), keptIn(File + ".unsaved-1"));
    EXPECT_TRUE(holds(File + ".unsaved-1", "Beside"));
    EXPECT_TRUE(Library.FindMapByPath("\\Maps\\Other\\Theirs"));

    // Nowhere to write: the library is not read again.
    changeUnsaved("Nowhere");
    const TFullDisk full;
    EXPECT_THAT(reload(), testing::HasSubstr("was not read again"));
    // Neither the file nor a copy could be written, so memory is the only place left for the
    // change, and reading the file would have destroyed it.
    EXPECT_TRUE(Library.FindMapByPath("\\Maps\\Held\\Nowhere"));
}

// Six charts are saved and two are dropped on reading. Gone has lost its file from a folder that
// still holds another chart, and Twice repeats the file name NQ005.SV2 in other letter case. The
// rest stay, although three of them have no file that can be reached.
TEST_F(MapLibrary, ChartCardChartsGoneFromTheDiskOrListedTwiceAreNotReadBack) {
    const auto addChart = [this](const QString& folder, const QString& name, const QString& file) {
        TCvnMapInfo chart = SquareMap(name, {50, 8}, 1);
        chart.FileName = file;
        Library.AddMapToFolder(folder, chart);
    };
    addChart("\\Maps\\Cards", "Here", WriteHomeFile("cards/NQ005.SV2", "chart"));
    addChart("\\Maps\\Cards", "Gone", HomePath("cards/NQ006.SV2"));
    addChart("\\Maps\\Cards", "On a card that is out", "/media/user/CARD/NQ007.SV3");
    addChart("\\Maps\\Cards", "On another system", "E:\\Charts\\NQ008.SV2");
    addChart("\\Maps\\Copies", "Twice", WriteHomeFile("copies/nq005.sv2", "chart"));
    // Its file is missing like that of Gone, but the rule for card charts does not extend to a
    // .kap file, so the entry stays.
    addChart("\\Maps\\Copies", "Not a chart of a card", HomePath("copies/gone.kap"));
    Library.SaveLibrary();
    TMapLibrary other;
    other.LoadLibrary(File);
    QStringList names;
    for (const TCvnMapInfo* map : other.AllItems()) names << map->Name;
    // Sorted because the test is about which maps return, not about their order in the tree.
    names.sort();
    EXPECT_EQ(names, (QStringList{"Here", "Not a chart of a card", "On a card that is out", "On another system",
                                  "World Map"}));
}

TEST_F(MapLibrary, DamageAnywhereIsReportedOrHarmlessAndTheFileIsKept) {
    Library.AddMapToFolder("\\Maps\\A", SquareMap("One", {50, 8}, 1));
    Library.AddMapToFolder("\\Maps\\B", SquareMap("Two", {50, 8}, 1));
    Library.SaveLibrary();
    const QByteArray whole = ReadWholeFile(File);
    // Flips the lowest bit of every byte in turn and reads the result each time, so the run time
    // grows with the square of the file's size. Keep the library here small.
    for (qsizetype at = 0; at < whole.size(); ++at) {
        QByteArray flipped = whole;
        flipped[at] ^= 1;
        TMapLibrary tree;
        try {
            // The result counts damaged entries: 0 would mean that a changed byte went unnoticed.
            // The other permitted outcome is EBadData; any other exception fails the test.
            EXPECT_GT(ReadMapLibrary(flipped, tree, {}), 0) << at;
        } catch (const EBadData&) {
        }
    }

    const QByteArray cut = whole.chopped(20);
    SaveFile(File, cut);
    EXPECT_THROW(Library.ReloadLibrary(), EBadData);
    // The reload threw, yet the maps from before are still there: a file that turns out bad must
    // not empty the library on the way.
    EXPECT_TRUE(Library.FindMapByPath("\\Maps\\A\\One"));
    // Saves twice on purpose. The first save puts the damaged file aside before writing over it,
    // and the second must not replace that copy with a good file.
    for (const char* name : {"Three", "Four"}) {
        Library.AddMapToFolder({}, SquareMap(name, {50, 8}, 1));
        Library.SaveLibrary();
    }
    EXPECT_EQ(ReadWholeFile(File + ".damaged-1"), cut);
}

TEST_F(MapLibrary, TheMapsAfterADamagedFolderRecordGoToTheTopFolder) {
    TMapLibrary written;
    written.AddMapToFolder("\\Maps\\A", SquareMap("One", {50, 8}, 1));
    const QByteArray map = SquareMap("Two", {50, 8}, 1).WriteRecord();
    // Builds one entry: a type byte, a byte of 1, the payload's length as 32 bits with the low
    // byte first, the payload and its CRC-32. The path "Maps\B" of 6 bytes gives 6 + 6 + 4 = 16.
    // The checksum is right, so only the path itself is at fault.
    const auto record = [](char type, const QByteArray& payload) {
        QByteArray bytes(6, 0);
        bytes[0] = type;
        bytes[1] = 1;
        qToLittleEndian<std::uint32_t>(payload.size(), bytes.data() + 2);
        QByteArray crc(4, 0);
        qToLittleEndian<std::uint32_t>(Crc32(payload), crc.data());
        return bytes + payload + crc;
    };
    // A path without its leading backslash, and one without a name.
    for (const QByteArray& path : {QByteArray("Maps\\B"), QByteArray("\\")}) {
        TMapLibrary read;
        // Type 0 is a folder and type 1 a map that belongs to the folder before it. The result is
        // 1 because only the folder record is bad; the map after it is sound and must be kept.
        EXPECT_EQ(ReadMapLibrary(WriteMapLibrary(written) + record(0, path) + record(1, map), read, {}), 1);
        EXPECT_TRUE(read.FindMapByPath("\\Maps\\A\\One"));
        EXPECT_TRUE(read.FindMapByPath("\\Maps\\Two")) << path.constData();
        // The bad folder record must still end folder A. Were it merely skipped, the map would
        // land in the last good folder.
        EXPECT_FALSE(read.FindMapByPath("\\Maps\\A\\Two")) << path.constData();
    }
}

TEST_F(MapLibrary, AMergedLibraryWithDamageSaysSoAndGivesWhatItHolds) {
    TMapLibrary old;
    // Nothing has been saved at this path yet; loading it tells the library where SaveLibrary is
    // to write.
    old.LoadLibrary(HomePath("old/MapIndex.Cvn"));
    old.AddMapToFolder("\\Maps\\Old", SquareMap("One", {50, 8}, 1));
    old.AddMapToFolder("\\Maps\\Old", SquareMap("Two", {50, 8}, 1));
    old.SaveLibrary();
    const QByteArray whole = ReadWholeFile(HomePath("old/MapIndex.Cvn"));
    // An entry of a kind that no library holds, and one cut off inside its header.
    const QByteArray strange("\x07\x00\x01\x00\x00\x00x", 7), cut("\x01\x01\x10", 3);
    for (const QByteArray& damaged : {strange + whole, whole + cut}) {
        SaveFile(HomePath("old/MapIndex.Cvn"), damaged);
        TMapLibrary merged;
        // Throws only after the readable maps have been taken over, so a caller that catches this
        // has a changed library on its hands.
        EXPECT_THROW(merged.MergeLibraryFile(HomePath("old/MapIndex.Cvn")), EBadData);
        EXPECT_TRUE(merged.FindMapByPath("\\Maps\\Old\\One"));
        EXPECT_TRUE(merged.FindMapByPath("\\Maps\\Old\\Two"));
    }
    // A file that is not there counts as nothing to merge, unlike one that is damaged.
    EXPECT_NO_THROW(Library.MergeLibraryFile(HomePath("old/none.Cvn")));
}

TEST_F(MapLibrary, NoTwoMapsOfAFolderShareAName) {
    TCvnMapInfo& bay = *Library.AddMapToFolder("\\Maps", SquareMap("Bay", {50, 8}, 1));
    TCvnMapInfo& cape = *Library.AddMapToFolder("\\Maps", SquareMap("Cape", {50, 8}, 1));
    TCvnMapInfo& other = *Library.AddMapToFolder("\\Other", SquareMap("BAY", {50, 8}, 1));
    EXPECT_THROW(Library.RenameMap(cape, "bay"), ECorvane);
    // Cape goes first and would fit, while Bay clashes with BAY. The move is all or nothing, so
    // Cape must still be in its old folder below.
    EXPECT_THROW(Library.MoveMaps({&cape, &bay}, *Library.FolderOf(&other)), ECorvane);
    EXPECT_EQ(Library.PathOf(&cape), "\\Maps\\Cape");
    TFolder& charts = Library.FolderOfPath("\\Maps\\Charts");
    Library.FolderOfPath("\\Other\\CHARTS");
    // Folders follow the same rule as maps: "Charts" cannot join "CHARTS", nor can "Other" be
    // renamed to "maps" beside "Maps".
    EXPECT_THROW(Library.MoveFolder(charts, *Library.FindFolder("\\Other")), ECorvane);
    EXPECT_THROW(Library.RenameFolder(*Library.FindFolder("\\Other"), "maps"), ECorvane);
    EXPECT_EQ(charts.Path(), "\\Maps\\Charts");

    // With no AskToReplace set there is nobody to ask, and a taken name cancels the addition.
    EXPECT_THROW(Library.AddMapToFolder("\\Maps", SquareMap("bay", {10, 8}, 1)), ECancelled);
    int questions = 0;
    Library.AskToReplace = [&](const QString&) { return ++questions, TMapLibrary::Replace::All; };
    {
        // An answer of All lasts as long as this object. Two taken names inside it cost one
        // question, and the addition after it asks again, which makes two.
        const TTreeUpdate batch(Library);
        for (const char* name : {"bay", "cape"}) Library.AddMapToFolder("\\Maps", SquareMap(name, {10, 8}, 1));
    }
    EXPECT_EQ(questions, 1);
    // Read through the reference taken at the start: replacing a map changes the entry in place,
    // so pointers to it remain valid. The new square covers 9 to 10 north.
    EXPECT_TRUE(cape.ContainsLatLon({9.5, 8.5}));
    Library.AddMapToFolder("\\Maps", SquareMap("bay", {10, 8}, 1));
    EXPECT_EQ(questions, 2);
}

TEST_F(MapLibrary, AMapOfATakenNameIsReplacedOrTheImportCancelledWithoutAQuestionWhenNoneIsToBeAsked) {
    int questions = 0;
    Library.AskToReplace = [&](const QString&) { return ++questions, TMapLibrary::Replace::No; };
    Library.AddMapToFolder("\\Maps", SquareMap("Bay", {50, 8}, 1));
    // NoQuestions without Replace means that a clash ends the import, and the map already there
    // keeps its position.
    EXPECT_THROW(Library.AddMapToFolder("\\Maps", SquareMap("bay", {10, 8}, 1), {.NoQuestions = true}), ECancelImport);
    EXPECT_EQ(ECancelImport::Text(), "Cancel Import");
    EXPECT_TRUE(Library.FindMapByPath("\\Maps\\Bay")->ContainsLatLon({49.5, 8.5}));
    {
        // As an answer of All: the rest of the batch is not asked about either.
        const TTreeUpdate batch(Library);
        Library.AddMapToFolder("\\Maps", SquareMap("bay", {10, 8}, 1), {.NoQuestions = true, .Replace = true});
        // Has no options of its own and rests on the batch remembering the Replace before it. The
        // handler would say No, so a question here would leave the map at {10, 8}.
        Library.AddMapToFolder("\\Maps", SquareMap("BAY", {20, 8}, 1));
    }
    EXPECT_TRUE(Library.FindMapByPath("\\Maps\\Bay")->ContainsLatLon({19.5, 8.5}));
    EXPECT_EQ(questions, 0);
    // The batch is over, so this one does ask. The answer is No, which returns without throwing.
    Library.AddMapToFolder("\\Maps", SquareMap("bay", {30, 8}, 1));
    EXPECT_EQ(questions, 1);
}

// Three maps with one file relocated. The first moves from a.png to z.png; b has lost its file and
// finds b.png in the new folder; c still has its own file and stays, although the new folder
// offers a c.png too.
TEST_F(MapLibrary, LostMapsFollowARelocatedOneEvenUnderANewName) {
    TCvnMapInfo& renamed = *Library.AddMapToFolder({}, SquareMap("a", {50, 8}, 1));
    TCvnMapInfo& moved = *Library.AddMapToFolder({}, SquareMap("b", {50, 8}, 1));
    TCvnMapInfo& stayed = *Library.AddMapToFolder({}, InstalledMap("c", {50, 8}, 1));
    for (const char* name : {"new/b.png", "new/c.png"}) WriteHomeFile(name, {});
    Library.RelocateMapFile(renamed.FileName, WriteHomeFile("new/z.png", {}), true);
    EXPECT_EQ(renamed.FileName, HomePath("new/z.png"));
    EXPECT_EQ(moved.FileName, HomePath("new/b.png"));
    EXPECT_EQ(stayed.FileName, HomePath("maps/c.png"));
}

// A chart of cells has no pixels: it is as fine as its most detailed cell on the screen, and a scanned chart of a
// larger scale at the place goes before it, as one of a smaller scale goes after it.
TEST_F(MapLibrary, AChartOfCellsIsAsFineAsItsScale) {
    const auto cells = [&](const QString& name, int scale) {
        TCvnMapInfo record;
        record.Name = name;
        record.IsVectorMap = true;
        record.FileName = WriteHomeFile("enc/" + name + ".000", {});
        record.SourceData = QByteArray(EncCollectionTag.data(), EncCollectionTag.size());
        record.Scale = scale;
        // Covers 48 to 51 north and 7 to 10 east, so the cell charts hold the test point and lose
        // or win by scale alone.
        record.Bounds = TLatLongBox{.North = 51, .West = 7, .South = 48, .East = 10};
        return Library.AddMapToFolder("\\Maps", record);
    };
    const double fine = Library.AddMapToFolder("\\Maps", InstalledMap("harbour", {50, 8}, 1))->MetresPerPixel;
    const TLatLong at{49.5, 8.5};
    // Turns a resolution into a scale at 96 pixels to an inch of 0.0254 metres. For example, 100
    // metres a pixel is 100 / 0.0254 * 96, about 1:378,000. Times 8 makes a chart clearly coarser
    // than the scanned one, and divided by 8 a clearly finer one.
    cells("approach", Round(fine / 0.0254 * 96 * 8));
    EXPECT_EQ(Best(at), "harbour");
    cells("berth", Round(fine / 0.0254 * 96 / 8));
    EXPECT_EQ(Best(at), "berth");
}

TEST_F(MapLibrary, TheSearchPicksTheNearestResolutionAmongUsableMaps) {
    const double coarse = Library.AddMapToFolder("\\Maps", InstalledMap("coarse", {52, 6}, 4))->MetresPerPixel;
    // Finer than all the rest and over the test point, but SquareMap, unlike InstalledMap, puts no
    // image on the disk, so the search must pass it by.
    Library.AddMapToFolder("\\Maps", SquareMap("lost", {49.6, 8.4}, 0.2));
    TCvnMapInfo* fine = Library.AddMapToFolder("\\Maps\\Off\\On", InstalledMap("fine", {50, 8}, 1));
    Library.AddMapToFolder("\\Maps\\Off", InstalledMap("off", {49.7, 8.3}, 0.4));
    Library.AddMapToFolder("\\Maps", InstalledMap("edge", {-16, 179}, 0.99));
    // Unticks Off alone. Its own map drops out, while the one in its sub-folder On is still used:
    // a tick does not reach down the tree.
    Library.SetChecked(*Library.FindFolder("\\Maps\\Off"), false);

    const TLatLong at{49.5, 8.5};
    EXPECT_EQ(Best(at), "fine");
    // Nearness goes by ratio, not by difference. Fine has about a quarter of coarse's metres per
    // pixel: 0.6 is 1.7 times below coarse but 2.4 times above fine, so coarse wins, although fine
    // is closer by subtraction. At 0.4 the ratios are 2.5 and 1.6, and fine wins.
    EXPECT_EQ(Best(at, {.Wanted = coarse * 0.6}), "coarse");
    EXPECT_EQ(Best(at, {.Wanted = coarse * 0.4}), "fine");
    // The limit itself is allowed: a map exactly as fine as Finest still counts. Below, nothing is
    // as fine as one metre a pixel, so no map is left.
    EXPECT_EQ(Best(at, {.Finest = coarse}), "coarse");
    EXPECT_EQ(Best(at, {.Coarsest = 1}), "none");
    // Just north of the square that fine covers, so the four-degree map takes over.
    EXPECT_EQ(Best({50.01, 8.5}), "coarse");
    EXPECT_EQ(Best({-16.5, 179.9}), "edge");
    // Four maps cover this point by position and three are listed, so the list is less strict than
    // the search, which passes over both the lost map and the unticked one.
    EXPECT_EQ(Search.ListMapsCoveringPoint(at).size(), 3);
    // The pointer is dead from here on. The search must not go on offering the map that was
    // removed.
    Library.RemoveItem(fine);
    EXPECT_EQ(Best(at), "coarse");
}

TEST_F(MapLibrary, ExtensionQueriesCompareAsFileNamesAndKeepLibraryOrder) {
    const auto mapOf = [](const QString& name, const QString& file) {
        TCvnMapInfo map = SquareMap(name, {50, 8}, 1);
        map.FileName = file;
        return map;
    };
    Library.AddMapToFolder("\\Maps", mapOf("top", HomePath("a/top.IMG")));
    Library.AddMapToFolder("\\Maps\\Sub", mapOf("deep", WriteHomeFile("b/deep.img", {})));
    Library.AddMapToFolder("\\Maps\\Sub", mapOf("chart", WriteHomeFile("charts/bay/bay.kap", {})));
    Library.AddMapToFolder("\\Maps\\Sub", mapOf("chart 2", WriteHomeFile("charts/bay/cape.KAP", {})));
    Library.AddMapToFolder("\\Other", mapOf("far", WriteHomeFile("charts/far/far.kap", {})));
    Library.AddMapToFolder("\\Other", mapOf("photo", HomePath("a/photo.png")));
    const auto names = [](const std::vector<TCvnMapInfo*>& maps) {
        QStringList list;
        for (const TCvnMapInfo* map : maps) list << map->Name;
        return list.join(',');
    };
    // The library's order here puts a sub-folder's maps before the folder's own, so deep comes
    // before top although it was added later.
    EXPECT_EQ(Library.FindFirstMapByExtension(".img")->Name, "deep");
    EXPECT_EQ(names(Library.ListMapsByExtension(".IMG")), "deep,top");
    // The file of top was never written, so only deep remains when files have to exist.
    EXPECT_EQ(names(Library.ListExistingMapFiles(".img")), "deep");
    // Takes the maps of that one folder and not those of Sub below it, and does not mind that the
    // file is missing.
    EXPECT_EQ(names(Library.ListImgMapsInFolder("\\maps")), "top");
    EXPECT_TRUE(Library.ListImgMapsInFolder("\\Nowhere").empty());
    EXPECT_FALSE(Library.FindFirstMapByExtension(".cx4"));

    EXPECT_TRUE(Library.ListMarineFacilityFiles().isEmpty());
    const QString facilities = WriteHomeFile("charts/Marine/ports.MFF", "x");
    WriteHomeFile("charts/Marine/zz.mff", "x");
    // The charts lie in charts/bay and charts/far, and both folders lead to charts/Marine beside
    // them. The two charts in bay count once, the path is repeated for far, and of the two files
    // there ports.MFF is taken and not zz.mff.
    EXPECT_EQ(Library.ListMarineFacilityFiles(), QStringList({facilities, facilities}))
        << "the two charts of one folder give one file, and the folder beside it another";
    EXPECT_EQ(FindMarineFacilitiesFile(HomePath("a/photo.png")), "");
}

TEST_F(MapLibrary, TheListCopiesAllNamesSortsDatesAsDatesAndKeepsItsWidths) {
    for (const auto& [name, date] :
         {std::pair{"Bay", QDate(2024, 2, 1)}, {"Cape", QDate(2023, 12, 31)}, {"Sound", QDate(2024, 1, 15)}}) {
        TCvnMapInfo map = SquareMap(name, {50, 8}, 1);
        map.EditionDate = ToDateTime(date);
        Library.AddMapToFolder("\\Maps\\Dated", map);
    }
    Library.SetCurrentFolder(*Library.FindFolder("\\Maps\\Dated"));
    TMapLibraryPanel panel(Library, nullptr, PanelUse::Picking);
    TItemListModel& list = panel.Browser().List();
    list.sort(2, Qt::AscendingOrder);
    // The list applies a new sort only later, so without this the rows could be read in their old
    // order.
    list.CatchUp();
    QStringList rows;
    for (int row = 0; row < list.rowCount(); ++row) rows << Library.NameOf(list.ItemAt(row));
    EXPECT_EQ(rows, QStringList({"Cape", "Sound", "Bay"}));

    {
        // The dialog has to be destroyed before the next one is built, as the width is to pass
        // from one to the other through what was stored.
        TOpenMapDlg dialog(Library, nullptr);
        dialog.Panel().Browser().ItemView().setColumnWidth(2, 77);
    }
    EXPECT_EQ(TOpenMapDlg(Library, nullptr).Panel().Browser().ItemView().columnWidth(2), 77)
        << "the widths of the last time come back";

    // Only one map is selected, yet the copy below holds every name, in the order of the rows on
    // the screen.
    panel.Browser().Select({Library.FindMapByPath("\\Maps\\Dated\\Bay")});
    QTest::keyClick(&panel.Browser().ItemView(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), rows.join('\n'));
}

// The dialog that picks a map where there is no library window asks, on OK with no map chosen, whether to choose
// again (Retry) or to give up (Abort, which closes it as cancelled).
TEST_F(MapLibrary, TheOpenMapDialogAsksForAMapOnOkWithNoneChosen) {
    Library.AddMapToFolder("\\Maps\\Harbour", InstalledMap("Bay", {50, 8}, 1));
    TOpenMapDlg dialog(Library, nullptr);
    dialog.SelectFolder("\\Maps\\Harbour");
    TDialogScript user;
    bool openAfterRetry = false;
    // Runs inside Execute while the dialog is open. Both clicks come from here, so the two message
    // answers queued after it are used up in turn: Retry at the first click, Abort at the second.
    user.Handle("OpenMapDlg",
                [&](QDialog& shown) {
                    QPushButton* ok = dialog.Buttons()->button(QDialogButtonBox::Ok);
                    EXPECT_TRUE(ok->isEnabled());
                    QTest::mouseClick(ok, Qt::LeftButton);
                    // Noted between the clicks, because the second one closes the dialog.
                    openAfterRetry = shown.isVisible();
                    QTest::mouseClick(ok, Qt::LeftButton);
                })
        .Message("No Map Selected", QMessageBox::Retry)
        .Message("No Map Selected", QMessageBox::Abort);
    EXPECT_FALSE(dialog.Execute()) << "Abort closes it as cancelled";
    EXPECT_TRUE(user.Finished());
    EXPECT_TRUE(openAfterRetry) << "Retry goes back to the choice";
    EXPECT_EQ(dialog.ChosenMap(), nullptr);
}

// The open-map dialog shows the library read-only: no lock to lift, nothing to type, tick, drag or drop, no new folder.
// The width that the user gives its name column comes back the next time, where at first the names take what the
// scale and the date leave.
TEST_F(MapLibrary, TheOpenMapDialogIsReadOnlyAndKeepsTheWidthOfItsNames) {
    Library.AddMapToFolder("\\Maps\\Harbour", InstalledMap("Bay", {50, 8}, 1));
    // Opens the dialog, drags the right edge of the name column and returns its width before and
    // after. The dialog goes when the function returns, which lets the next call see what was
    // remembered.
    const auto nameWidth = [&](int dragBy) {
        TOpenMapDlg dialog(Library, nullptr);
        dialog.SelectFolder("\\Maps\\Harbour");
        dialog.show();
        QTreeView& list = dialog.Panel().Browser().ItemView();
        QHeaderView& header = *list.header();
        const int before = header.sectionSize(0);
        const int all = before + header.sectionSize(1) + header.sectionSize(2);
        // Checked at the first showing only, while the width is still the automatic one. The
        // columns then fill the view except for room for a scroll bar and 8 pixels; a width set by
        // the user owes nothing to that sum.
        if (dragBy != 0) {
            EXPECT_LE(all, list.viewport()->width());
            EXPECT_GT(all, list.viewport()->width() - list.style()->pixelMetric(QStyle::PM_ScrollBarExtent) - 8);
        }
        // The last pixel of the first column, where the header takes a press as the start of a
        // resize and not as a click to sort.
        const QPoint edge(header.sectionViewportPosition(0) + before - 1, header.height() / 2);
        QTest::mousePress(header.viewport(), Qt::LeftButton, {}, edge);
        QTest::mouseMove(header.viewport(), edge + QPoint(dragBy, 0));
        QTest::mouseRelease(header.viewport(), Qt::LeftButton, {}, edge + QPoint(dragBy, 0));

        EXPECT_EQ(dialog.findChild<QCheckBox*>("LockCheckBox"), nullptr);
        EXPECT_EQ(dialog.findChild<QAction*>("FolderNewToolButton"), nullptr);
        dialog.Panel().SetLocked(false);
        EXPECT_TRUE(dialog.Panel().Locked()) << "it cannot be unlocked";
        for (const QTreeView* view : {&dialog.Panel().Browser().FolderView(), &list}) {
            EXPECT_EQ(view->editTriggers(), QAbstractItemView::NoEditTriggers);
            EXPECT_FALSE(view->dragEnabled());
            EXPECT_FALSE(view->acceptDrops());
        }
        return std::pair{before, header.sectionSize(0)};
    };
    const auto [fitted, dragged] = nameWidth(-60);
    EXPECT_EQ(dragged, fitted - 60) << "the user sets the width";
    EXPECT_EQ(nameWidth(0).first, dragged) << "and it comes back";
}

// It sorts every map by the clicked column, dates as dates, and a click on another column keeps the direction.
TEST_F(MapLibrary, TheOpenMapDialogSortsEveryMapByTheClickedColumnAndKeepsTheDirection) {
    struct TRow {
        const char* Name;
        int Scale;
        QDate Date;
        const char* File;
    };
    // "10 Bay" is of a kind that cannot be opened; "9 Bay" has no known scale, "Beta" no date.
    for (const TRow& row : {TRow{"10 Bay", 25000, {2021, 2, 1}, "10.xyz"},
                            {"9 Bay", 0, {2019, 3, 5}, "9.tif"},
                            {"alpha", 100000, {2020, 12, 1}, "alpha.tif"},
                            {"Beta", 25000, {}, "beta.tif"}}) {
        TCvnMapInfo map = SquareMap(row.Name, {50, 8}, 1);
        map.Scale = row.Scale;
        // A missing date is stored as 0, below any of the real ones, which is why Beta stands last
        // when dates run downwards.
        map.EditionDate = row.Date.isValid() ? ToDateTime(row.Date) : 0;
        map.FileName = HomePath(row.File);
        ASSERT_TRUE(Library.AddMapToFolder("\\Maps\\Sorted", map));
    }
    TOpenMapDlg dialog(Library, nullptr);
    dialog.SelectFolder("\\Maps\\Sorted");
    dialog.show();
    TLibraryBrowser& browser = dialog.Panel().Browser();
    QHeaderView& header = *browser.ItemView().header();
    const auto rows = [&] {
        browser.List().CatchUp();
        QStringList names;
        for (int row = 0; row < browser.List().rowCount(); ++row) names << Library.NameOf(browser.List().ItemAt(row));
        return names;
    };
    // Starts with the order before any click, so the result has five entries for four clicks.
    std::vector<QStringList> orders{rows()};
    // A second click on column 1 turns the direction; going on to 2 and then 0 must leave it
    // turned.
    for (const int column : {1, 1, 2, 0}) {
        // The middle of the section, clear of the edges where a press would resize it.
        const QPoint middle(header.sectionViewportPosition(column) + header.sectionSize(column) / 2,
                            header.height() / 2);
        QTest::mouseClick(header.viewport(), Qt::LeftButton, {}, middle);
        orders.push_back(rows());
    }
    // Names go character by character here, "10 Bay" before "9 Bay", unlike CompareMapNames, which
    // goes by the number's value. The third row is the exact mirror of the second, so ties are
    // reversed too and the map without a scale comes first.
    const std::vector<QStringList> expected{
        {"10 Bay", "9 Bay", "alpha", "Beta"},  // by name, letter case aside
        {"10 Bay", "Beta", "alpha", "9 Bay"},  // by scale, ties by name, no scale last
        {"9 Bay", "alpha", "Beta", "10 Bay"},  // the same turned round
        {"10 Bay", "alpha", "9 Bay", "Beta"},  // by date, still descending
        {"Beta", "alpha", "9 Bay", "10 Bay"},  // by name, still descending
    };
    EXPECT_EQ(orders, expected);
}

// Each showing of the library window, of its pick and of the open-map dialog marks the maps whose files have gone
// since, also in the folder that is current already; a hidden file is there as any other.
TEST_F(MapLibrary, EveryShowingMarksTheMapsWhoseFilesHaveGone) {
    for (const char* name : {"Bay", "Cove", ".Hidden"})
        Library.AddMapToFolder("\\Maps\\Harbour", InstalledMap(name, {50, 8}, 1));
    // Icons cannot be compared as objects, so each row's icon is drawn at 16 pixels and compared
    // with the alert's picture. The names are sorted to keep the result independent of the list's
    // order.
    const auto lost = [&](TLibraryBrowser& browser) {
        browser.List().CatchUp();
        const QImage alert = ToolIcon("circle-alert").pixmap(16).toImage();
        QStringList names;
        for (int row = 0; row < browser.List().rowCount(); ++row) {
            const QIcon icon = browser.List().index(row, 0).data(Qt::DecorationRole).value<QIcon>();
            if (icon.pixmap(16).toImage() == alert) names << Library.NameOf(browser.List().ItemAt(row));
        }
        names.sort();
        return names;
    };
    const auto removeFile = [](const QString& name) { ASSERT_TRUE(QFile::remove(HomePath("maps/" + name + ".png"))); };

    TCvnLibForm window(Library, nullptr);
    window.Panel().Library().SetCurrentFolder(*Library.FindFolder("\\Maps\\Harbour"));
    window.show();
    EXPECT_EQ(lost(window.Panel().Browser()), QStringList{});
    window.hide();
    // Removed while the window is hidden and its folder unchanged, so nothing but the next showing
    // can bring the mark up to date.
    removeFile("Bay");
    window.show();
    Screenshot(window, "library_file_gone");
    EXPECT_EQ(lost(window.Panel().Browser()), QStringList{"Bay"}) << "the library window";
    window.hide();

    removeFile("Cove");
    QStringList inPick;
    TDialogScript user;
    // The pick runs modally inside SelectMapModalAt, so its rows have to be read from this
    // callback, which then closes it.
    user.Modal("MapLibForm", [&](QWidget& pick) {
        inPick = lost(window.Panel().Browser());
        pick.close();
    });
    EXPECT_FALSE(window.SelectMapModalAt("\\Maps\\Harbour"));
    EXPECT_TRUE(user.Finished());
    EXPECT_EQ(inPick, (QStringList{"Bay", "Cove"})) << "its pick";

    // Puts Bay's file back, so a mark left over from the earlier check would show up as an extra
    // name.
    WriteHomeFile("maps/Bay.png", {});
    TOpenMapDlg dialog(Library, nullptr);
    dialog.SelectFolder("\\Maps\\Harbour");
    dialog.show();
    EXPECT_EQ(lost(dialog.Panel().Browser()), QStringList{"Cove"}) << "the open-map dialog";
}

// A library window that goes while its pick is open, as with its owner, ends the pick as cancelled, and nothing
// touches it afterwards.
TEST_F(MapLibrary, ThePickOfAMapOutlivesItsWindow) {
    Library.AddMapToFolder("\\Maps\\Harbour", InstalledMap("Bay", {50, 8}, 1));
    // A QPointer turns null when the window is destroyed, which is how the end of the test can
    // tell; a plain pointer would dangle.
    QPointer<TCvnLibForm> window = new TCvnLibForm(Library, nullptr);
    bool modal = false;
    TDialogScript user;
    user.Modal("MapLibForm", [&](QWidget& pick) {
        modal = window->InModalMode() && pick.isModal();
        // A map is selected when the window goes, so the pick would have had something to return.
        // It must be cancelled all the same.
        window->Panel().Browser().Select({Library.FindMapByPath("\\Maps\\Harbour\\Bay")});
        // Deferred, so the window is destroyed only once control is back in an event loop, while
        // the call that opened the pick is still running.
        pick.deleteLater();
    });
    EXPECT_FALSE(window->SelectMapModalAt("\\Maps\\Harbour"));
    EXPECT_TRUE(user.Finished());
    EXPECT_TRUE(modal);
    EXPECT_EQ(window, nullptr);
}

// The top-level folders show the lines that fold them only while one of them has sub-folders, to fold.
TEST_F(MapLibrary, TopLevelFoldersShowLinesToFoldThemByOnlyWhileOneHasSubFolders) {
    for (const PanelUse use : {PanelUse::Editing, PanelUse::Picking}) {
        TMapLibraryPanel panel(Library, nullptr, use);
        const QTreeView& folders = panel.Browser().FolderView();
        // The precondition for reading flat. The second round meets it only because the first has
        // removed its folder again.
        ASSERT_TRUE(std::ranges::all_of(Library.TopFolders(), [](const auto& top) { return top->Children().empty(); }));
        const bool flat = folders.rootIsDecorated();
        TFolder& harbour = Library.FolderOfPath("\\Maps\\Harbour");
        // Read on the same panel right after the folder was added: the lines must follow the
        // library without a new view.
        const bool nested = folders.rootIsDecorated();
        Library.RemoveFolder(harbour);
        EXPECT_FALSE(flat);
        EXPECT_TRUE(nested);
        EXPECT_FALSE(folders.rootIsDecorated()) << "the last sub-folder gone";
    }
}

// An open folder shows the open folder's icon, a closed one the closed folder's, in both uses of the panel. The two
// folders compared bear one name at one depth, so that their rows differ by the icon alone.
TEST_F(MapLibrary, AnOpenFolderShowsAnOpenFolder) {
    Library.FolderOfPath("\\Maps\\Harbour\\Inner");
    Library.FolderOfPath("\\Other\\Harbour\\Outer");
    for (const PanelUse use : {PanelUse::Editing, PanelUse::Picking}) {
        TMapLibraryPanel panel(Library, nullptr, use);
        panel.resize(600, 400);
        panel.show();
        QTreeView& folders = panel.Browser().FolderView();
        const QModelIndex open = Library.IndexOf(Library.FindFolder("\\Maps\\Harbour"));
        const QModelIndex closed = Library.IndexOf(Library.FindFolder("\\Other\\Harbour"));
        folders.collapseAll();
        // Opens the first Harbour and both parents, and leaves the second Harbour shut. Each
        // Harbour has a sub-folder, so each can be opened.
        for (const QModelIndex& each : {open.parent(), open, closed.parent()}) folders.expand(each);
        // Neither folder may be selected or current, or the highlight would colour one row and not
        // the other.
        folders.clearSelection();
        folders.setCurrentIndex({});
        // Where the row is inked, whatever the colour: an open folder's icon may also be tinted.
        const auto rowOf = [&](const QModelIndex& index) {
            Settle();
            QImage row = folders.viewport()->grab().toImage().copy(folders.visualRect(index));
            // The top right pixel of the row serves as its background. Every pixel is then reduced
            // to background or not, which removes any difference of colour and leaves the shapes.
            const QRgb paper = row.pixel(row.width() - 1, 0);
            for (int y = 0; y < row.height(); ++y)
                for (int x = 0; x < row.width(); ++x) row.setPixel(x, y, row.pixel(x, y) == paper ? 0 : 1);
            return row;
        };
        const QImage opened = rowOf(open);
        EXPECT_NE(opened, rowOf(closed)) << "open and closed look alike, use " << int(use);
        folders.expand(closed);
        EXPECT_EQ(rowOf(closed), opened) << int(use);
    }
}

// The names take the width that the other columns leave, in both uses of the panel.
TEST_F(MapLibrary, TheNamesTakeTheWidthTheOtherColumnsLeave) {
    Library.AddMapToFolder("\\Maps", SquareMap("Bay", {50, 8}, 1));
    Library.SetCurrentFolder(*Library.FindFolder("\\Maps"));
    for (const PanelUse use : {PanelUse::Editing, PanelUse::Picking}) {
        TMapLibraryPanel panel(Library, nullptr, use);
        panel.resize(900, 400);
        panel.show();
        Settle();
        const QTreeView& maps = panel.Browser().ItemView();
        const QHeaderView& header = *maps.header();
        int others = 0;
        for (int column = 1; column < header.count(); ++column) others += header.sectionSize(column);
        // The sum has to match to the pixel: more would bring up a horizontal scroll bar, and less
        // would leave a gap at the right.
        EXPECT_EQ(header.sectionSize(0) + others, maps.viewport()->width()) << int(use);
        EXPECT_GT(header.sectionSize(0), others) << int(use);
    }
}

TEST_F(MapLibrary, FilesAreDroppedOnAFolderOfTheTreeAndNeverOnTheList) {
    Library.AddMapToFolder("\\Maps\\Harbour", SquareMap("Bay", {50, 8}, 1));
    Library.SetCurrentFolder(*Library.FindFolder("\\Maps\\Harbour"));
    TMapLibraryPanel panel(Library, nullptr);
    panel.resize(800, 500);
    panel.show();
    QStringList dropped;
    QObject::connect(&panel, &TMapLibraryPanel::FilesDropped,
                     [&](const QStringList& files, const QString&) { dropped << files; });
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(WriteHomeFile("maps/new.tif", "map"))});
    // Over the first row of each view, as a user's file manager would bring it.
    const auto drop = [&](QTreeView& view) {
        QWidget& area = *view.viewport();
        const QPoint at = view.visualRect(view.model()->index(0, 0)).center();
        QDragEnterEvent enter(at, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&area, &enter);
        QDragMoveEvent move(at, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&area, &move);
        QDropEvent drop(at, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&area, &drop);
        return move.isAccepted();
    };
    // The list needs its row before the drop, as the point to drop at is taken from row 0.
    panel.Browser().List().CatchUp();
    EXPECT_FALSE(drop(panel.Browser().ItemView()));
    EXPECT_TRUE(dropped.isEmpty());
    EXPECT_TRUE(drop(panel.Browser().FolderView()));
    EXPECT_EQ(dropped.size(), 1);
}

TEST_F(MapLibrary, TheTipOfAMapTellsWhereItLiesOrWhatTheEntryOffers) {
    // A file on this computer is shown by its path with the system's separators, while a server
    // path and an online name stay as they are. Entries on offer get words in place of their
    // internal name.
    const struct {
        const char* Name;
        QString FileName;
        QString Tip;
    } cases[] = {
        {"On disk", HomePath("maps/bay.tif"), QDir::toNativeSeparators(HomePath("maps/bay.tif"))},
        {"On a server", R"(\\harbour\maps\cape.tif)", R"(\\harbour\maps\cape.tif)"},
        {"Online", "MARROWBY:US", "MARROWBY:US"},
        {"To download", "Marrowby-BZB:12345", "Map Available For Download"},
        {"To buy", "Marrowby-$$$:12345", "Map Available For Purchase"},
        {"World", "WORLDMAP:", ""},
    };
    for (const auto& c : cases) {
        TCvnMapInfo map = SquareMap(c.Name, {50, 8}, 1);
        map.FileName = c.FileName;
        Library.AddMapToFolder("\\Maps\\Tips", map);
    }
    Library.SetCurrentFolder(*Library.FindFolder("\\Maps\\Tips"));
    TMapLibraryPanel panel(Library, nullptr);
    TItemListModel& list = panel.Browser().List();
    list.CatchUp();
    ASSERT_EQ(list.rowCount(), int(std::size(cases)));
    // Keyed by name, since the list shows the maps in an order of its own and not in that of the
    // cases.
    QMap<QString, QString> tips;
    for (int row = 0; row < list.rowCount(); ++row) {
        tips[Library.NameOf(list.ItemAt(row))] = list.index(row, 0).data(Qt::ToolTipRole).toString();
    }
    for (const auto& c : cases) EXPECT_EQ(tips.value(c.Name), c.Tip) << c.Name;
}

TEST_F(MapLibrary, TheDatumCheckOffersSuspectMapsToTheCalibrationProgramUntilTheUserStops) {
    const auto suspect = MapWithSuspectDatum("Bay");
    ASSERT_TRUE(suspect);
    Library.AddMapToFolder("\\Maps\\Charts", *suspect);
    // Not suspect, so it must stay out of what is offered although it shares a folder with Bay.
    Library.AddMapToFolder("\\Maps\\Charts", SquareMap("Sound", {40, -122}, 0.1));
    Library.AddMapToFolder("\\Maps", *MapWithSuspectDatum("Cape"));
    Library.SaveLibrary();

    EditMapCalibration(nullptr, Library);  // without the program nothing is asked
    const QString calls = HomePath("calls.txt");
    const QString program =
        WriteHomeFile("install/CvnCalibrate45.EXE", ("#!/bin/sh\necho \"$@\" >> " + calls).toUtf8());
    QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner);
    Settings(R"(SOFTWARE\Corvane\Corvane4)", SettingsScope::Machine).WriteString("InstallDir", HomePath("install"));

    QStringList offered;
    {
        TDialogScript user;
        // Notes the names on offer, then selects them all, starting from the last, so that the
        // order of the calls can be told from the order of selection.
        const auto look = [&](QDialog& dialog) {
            auto& list = Child<QTreeWidget>(dialog, "ListView");
            for (int row = 0; row < list.topLevelItemCount(); ++row) offered << list.topLevelItem(row)->text(0);
            // Picked from the bottom up.
            list.clearSelection();
            for (int row = list.topLevelItemCount() - 1; row >= 0; --row) list.topLevelItem(row)->setSelected(true);
        };
        user.Accept("SelectMapDlg", look).Reject("SelectMapDlg", look);
        EditMapCalibration(nullptr, Library);
        EXPECT_TRUE(user.Finished());
    }
    // A folder's maps come before those of its sub-folders, and come again while their datum is still suspect.
    EXPECT_EQ(offered, QStringList({"Cape", "Bay", "Cape", "Bay"}));
    // Started in the list's order, each with the library path of the map in hexadecimal, two digits a byte.
    const auto call = [](const QByteArray& path) { return "-I " + path.toHex().toUpper() + "\n"; };
    EXPECT_EQ(ReadWholeFile(calls), call("\\Maps\\Cape") + call("\\Maps\\Charts\\Bay"));

    {
        // OK with no map picked corrects none, so the same maps are offered again until the user cancels.
        TDialogScript user;
        int shown = 0;
        const auto pickNone = [&](QDialog& dialog) {
            ++shown;
            Child<QTreeWidget>(dialog, "ListView").clearSelection();
        };
        user.Accept("SelectMapDlg", pickNone).Reject("SelectMapDlg", pickNone);
        EditMapCalibration(nullptr, Library);
        EXPECT_TRUE(user.Finished());
        EXPECT_EQ(shown, 2);
    }
    EXPECT_EQ(ReadWholeFile(calls), call("\\Maps\\Cape") + call("\\Maps\\Charts\\Bay")) << "nothing more was started";

    {
        TDialogScript user;
        user.Reject("SelectMapDlg",
                    [](QDialog& dialog) { Child<QCheckBox>(dialog, "NeverAgainCheckBox").setChecked(true); });
        EditMapCalibration(nullptr, Library);
    }
    EditMapCalibration(nullptr, Library);  // switched off for good: a dialog now fails the test
}

TEST(MapSheets, OnlyAnotherSheetOnTheSameGridContinuesAMap) {
    const auto continues = [](const TLatLong& northWest, double degrees) {
        TCvnMapInfo sheet = SquareMap("sheet", northWest, degrees);
        sheet.FileName = "sheet.CX4";
        return IsSameCx4Calibration(SquareMap("main", {50, 8}, 1), sheet);
    };
    // The main map ends at 9 east, where this sheet begins with the same size of pixel. The second
    // covers the very same place and so continues nothing; the third is one per cent larger and so
    // off the grid.
    EXPECT_TRUE(continues({50, 9}, 1));
    EXPECT_FALSE(continues({50, 8}, 1));
    EXPECT_FALSE(continues({50, 9}, 1.01));
}

TEST(MapNames, LeadingNumbersComeFirstByValue) {
    EXPECT_LT(CompareMapNames("9 Bay", "10 Harbour"), 0);
    EXPECT_LT(CompareMapNames("10 Harbour", "Bay"), 0);
    EXPECT_LT(CompareMapNames("bay", "Cape"), 0);
    // The second number is beyond 32 bits, whose largest value is 4294967295, so it must not wrap
    // round to something small and come before 2.
    EXPECT_LT(CompareMapNames("2 Bay", "12345678901 Approaches"), 0);
}

TEST_F(MapLibrary, AJprFileThatIsThereInAnyCaseIsReplacedOnlyWhenTheUserSaysOk) {
    for (const auto& [name, extension] : {std::pair<QString, QString>("Bay", ".JPR"), {"Cove", ".jpr"}}) {
        SCOPED_TRACE(extension.toStdString());
        TCvnMapInfo* bay = Library.AddMapToFolder("\\Maps", InstalledMap(name, {50, 8}, 1));
        ASSERT_TRUE(bay);
        // The file is there under the extension's own letter case, once upper and once lower. The
        // writer has to find either and write into that same file.
        const QString jpr = ChangeExtension(bay->FileName, extension);
        SaveFile(jpr, "kept");
        // The switch is shared by all panels, so it is set back at the end of each round.
        const QScopedValueRollback writing(TMapLibraryPanel::JprWritingEnabled, true);
        TMapLibraryPanel panel(Library, nullptr);
        Library.SetCurrentFolder(*Library.FindFolder("\\Maps"));
        panel.Browser().List().CatchUp();
        panel.Browser().Select({bay});
        const auto writeJpr = [&] {
            // Scheduled before the menu is asked for, since an open menu blocks in its own event
            // loop, and that loop is what runs this. The menu is closed before the item is
            // triggered, so the question does not come up under it.
            QTimer::singleShot(0, [] {
                auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                QAction* item = menu ? menu->findChild<QAction*>("CreateJprAction") : nullptr;
                if (menu) menu->close();
                if (item) item->trigger();
            });
            emit panel.Browser().ItemMenuRequested(QPoint(40, 40));
        };
        const QString question = QDir::toNativeSeparators(jpr) + ":\n\nFile already exists, overwrite?";
        TDialogScript user;
        // The first question is answered with Cancel and must leave the old content; only the
        // second, with OK, writes.
        user.Message(question, QMessageBox::Cancel).Message(question, QMessageBox::Ok);
        writeJpr();
        EXPECT_EQ(ReadWholeFile(jpr), "kept");
        writeJpr();
        EXPECT_TRUE(user.Finished());
        EXPECT_TRUE(ReadWholeFile(jpr).startsWith("// Corvane calibration file"));
        const QFileInfo image(bay->FileName);
        // The image and one JPR file make two. A third would mean that the writer had made its own
        // ".JPR" beside the ".jpr".
        EXPECT_EQ(QDir(image.path()).entryList({image.completeBaseName() + ".*"}, QDir::Files).size(), 2)
            << "no second file beside the map in another case";
    }
}

TEST(JprWriter, WritesTheLinesOfEachProjectionAndReadsThemBack) {
    // In the lines expected below, pp is the central meridian, p1 the latitude of origin, p2 the
    // scale factor, p3 and p4 the false northing and easting, and p5 and p6 the parallels. A UTM
    // zone without a usable letter gets a small t in the north and j in the south, which preserves
    // the hemisphere.
    const struct {
        const char* Name;
        TProjection Projection;
        QString RightsNotice;
        int Scale;
        QStringList ProjectionLines;  // empty: no file at all
    } cases[] = {
        {"utm with its zone letter", {ProjectionType::UTM, {.Zone = 33, .Row = 'T'}}, {}, 0, {"pr=UTM", "zn=33T"}},
        {"utm south without a letter", {ProjectionType::UTM, {.Zone = 33, .South = true}}, {}, 0, {"pr=UTM", "zn=33j"}},
        {"utm north without a letter", {ProjectionType::UTM, {.Zone = 33}}, {}, 0, {"pr=UTM", "zn=33t"}},
        {"utm with a stored byte that is no letter of A to Z",
         {ProjectionType::UTM, {.Zone = 33, .Row = '\xE9'}},
         {},
         0,
         {"pr=UTM", "zn=33t"}},
        {"transverse mercator",
         {ProjectionType::TM,
          {.LatitudeOfOrigin = 49,
           .CentralMeridian = -2,
           .ScaleFactor = 0.9996,
           .FalseEasting = 400000,
           .FalseNorthing = -100000}},
         "Bay Charts Ltd",
         25000,
         {"pr=Transverse Mercator", "pp=-2.00000", "p1=49.00000", "p2=0.99960", "p3=-100000.00000", "p4=400000.00000"}},
        {"lambert",
         {ProjectionType::Lambert, {.FirstParallel = 33, .SecondParallel = 45}},
         {},
         0,
         {"pr=Lambert Conformal Conic", "p5=33.00000", "p6=45.00000"}},
        {"cassini",
         {ProjectionType::Cassini, {.LatitudeOfOrigin = 10.5, .CentralMeridian = -61.25}},
         {},
         0,
         {"pr=Cassini", "pp=-61.25000", "p1=10.50000"}},
        {"polyconic",
         {ProjectionType::Polyconic, {.LatitudeOfOrigin = 1, .CentralMeridian = 2}},
         {},
         0,
         {"pr=Polyconic", "pp=2.00000", "p1=1.00000"}},
        {"mercator", TProjection(ProjectionType::Mercator), {}, 0, {"pr=Mercator"}},
        {"equirectangular", TProjection(ProjectionType::EquidistantCylindrical), {}, 0, {"pr=Equirectangular"}},
        {"swedish grid", TProjection(ProjectionType::Swedish), "Bay Charts Ltd", 25000, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TCvnMapInfo map = SquareMap("Bay", {50, 8}, 0.1);
        map.SetProjection(c.Projection);
        map.RightsNotice = c.RightsNotice;
        map.Scale = c.Scale;
        const auto text = EncodeJprFile(map);
        // A projection that the format cannot express gives no text at all, rather than a file
        // that would put the map in the wrong place.
        if (c.ProjectionLines.isEmpty()) {
            EXPECT_FALSE(text) << "nothing is written";
            continue;
        }
        ASSERT_TRUE(text);
        ASSERT_TRUE(text->endsWith("\r\n"));
        // The last line break is cut off first, or the split would end with an empty line and
        // lines.last() would not be the last entry.
        const QStringList lines = FromAnsi(text->chopped(2)).split("\r\n");
        // The second line holds the time of creation, so it is copied from the text itself and
        // checked below by its beginning alone.
        QStringList head{"// Corvane calibration file", lines.value(1), "vr=1.12", "nm=Bay"};
        if (!c.RightsNotice.isEmpty()) head << "cr=" + c.RightsNotice;
        head << "dm=" + map.Datum.GetName();
        if (c.Scale > 0) head << QString("sc=%1").arg(c.Scale);
        head << c.ProjectionLines;
        // The first reference point is the north-west corner, 50 north and 8 east, at pixel (0,
        // 0).
        head << "rp1=50.00000,8.00000,0,0";
        EXPECT_TRUE(lines.value(1).startsWith("// Created: "));
        EXPECT_EQ(lines.mid(0, head.size()), head);
        EXPECT_EQ(lines.filter(QRegularExpression("^rp\\d+=")).size(), 4);
        EXPECT_EQ(lines.last(), "vp4=0,1000");

        TTiffTFW file;
        file.LoadFromJprFile(WriteHomeFile("bay.jpr", *text));
        const auto read = file.CreateProjection();
        ASSERT_TRUE(read);
        EXPECT_EQ(read->GetTypeCode(), c.Projection.GetTypeCode());
        const TProjectionParams &written = c.Projection.Params(), &back = read->Params();
        // The zone's letter is left out on purpose: a zone written without one comes back with t
        // or j. Zone and hemisphere have to agree.
        EXPECT_EQ(
            std::tuple(back.LatitudeOfOrigin, back.CentralMeridian, back.FirstParallel, back.SecondParallel,
                       back.ScaleFactor, back.FalseEasting, back.FalseNorthing, back.Zone, back.South),
            std::tuple(written.LatitudeOfOrigin, written.CentralMeridian, written.FirstParallel, written.SecondParallel,
                       written.ScaleFactor, written.FalseEasting, written.FalseNorthing, written.Zone, written.South));
    }
    // The file's name.
    for (const auto& [image, jpr] : {std::pair<QString, QString>("Maps/chart", "Maps/chart.JPR"),
                                     {"Maps/bay.png", "Maps/bay.JPR"},
                                     {"Maps.old/chart", "Maps.old/chart.JPR"}}) {
        // An extension is replaced and a missing one added. The dot in "Maps.old" belongs to the
        // folder and must not be taken for the start of an extension.
        EXPECT_EQ(JprFileName(HomePath(image)), HomePath(jpr));
    }
}

TEST(JprWriter, AMapOnAnotherDatumReadsBackInItsPlace) {
    for (const QString& datumName : {GridDatum(GridDatumId::Nad27).Name, QString("Nobody's")}) {
        TCvnMapInfo map = SquareMap("Bay", {40, -122}, 0.1);
        map.Datum = GridDatum(GridDatumId::Nad27);
        // Changes the name and leaves the datum's figures alone. With a name that no table lists,
        // the position must still come back right, so the file cannot rely on the reader looking
        // the name up.
        map.Datum.Name = datumName;
        TTiffTFW file;
        file.LoadFromJprFile(WriteHomeFile("bay.jpr", EncodeJprFile(map).value()));
        TCvnMapInfo read;
        read.LoadFromJpr("bay.png", {1000, 1000}, file);
        // Measured at a pixel away from the corners, so the calibration as a whole has to agree
        // and not just its reference points.
        EXPECT_LT(SolveGeodesic(read.PixelXYToLatLon(300, 700), map.PixelXYToLatLon(300, 700)).Distance, 1.5);
    }
}

}  // namespace

TEST(ChartCopies, AChartIsNewerOnlyThanOlderOrMissingCopiesOfItsName) {
    const QDateTime noon = QDateTime(QDate(2026, 6, 1), QTime(12, 0), Qt::UTC);
    // Sets the modification time explicitly, since the comparison is of file times. Opening for
    // reading and writing leaves the content in place.
    const auto write = [](const QString& path, const QDateTime& time) {
        const QString file = WriteHomeFile(path, "chart");
        QFile handle(file);
        EXPECT_TRUE(handle.open(QIODevice::ReadWrite));
        EXPECT_TRUE(handle.setFileTime(time, QFileDevice::FileModificationTime));
        return file;
    };
    const QString card = write("card/Selvaric/Charts/NQ001.SV2", noon);
    TMapLibrary library;
    EXPECT_TRUE(IsNewerThanLibraryCopies(library, card)) << "no copy at all";

    TCvnMapInfo copy;
    copy.Name = "Copy";
    // Has the chart's name in other letter case and another folder, and is a day older: copies are
    // found by file name alone.
    copy.FileName = write("disk/nq001.sv2", noon.addDays(-1));
    TCvnMapInfo* listed = library.AddMapToFolder("\\Maps\\Charts", copy);
    ASSERT_TRUE(listed);
    EXPECT_TRUE(IsNewerThanLibraryCopies(library, card)) << "the copy is older";
    EXPECT_FALSE(IsNewerThanLibraryCopies(library, HomePath("gone/NQ001.SV2"))) << "a missing chart of a listed name";

    write("disk/nq001.sv2", noon);
    // Equal times are not newer, so a chart already copied is not offered again.
    EXPECT_FALSE(IsNewerThanLibraryCopies(library, card)) << "as new as the copy";
    QFile::remove(listed->FileName);
    EXPECT_TRUE(IsNewerThanLibraryCopies(library, card)) << "the copy's file is gone";
    EXPECT_TRUE(IsNewerThanLibraryCopies(library, write("card/Selvaric/Charts/NQ002.SV2", noon)));
}

TEST_F(MapLibrary, TheMapChoiceListsMissingFilesLastAndTakesCloseScalesAsEqual) {
    TCvnMapInfo* lost = Library.AddMapToFolder("\\Maps", SquareMap("a lost", {50, 8}, 1));
    TCvnMapInfo* fine = Library.AddMapToFolder("\\Maps", InstalledMap("b fine", {50, 8}, 1));
    TCvnMapInfo* close = Library.AddMapToFolder("\\Maps", InstalledMap("c close", {50, 8}, 1));
    // Set after the maps are added and before the dialog is built, in place of the resolutions
    // from their calibration. Lost gets the finest, so that only its missing file can put it last.
    lost->MetresPerPixel = 1;
    fine->MetresPerPixel = 10.4;
    close->MetresPerPixel = 10.2;
    TMapSelectDlg dialog(nullptr, Library, {lost, fine, close});
    auto* list = dialog.findChild<QTreeWidget*>("ListView");
    const auto names = [&] {
        QStringList shown;
        for (int row = 0; row < list->topLevelItemCount(); ++row) shown << list->topLevelItem(row)->text(0);
        return shown;
    };
    const auto row = [&](const TCvnMapInfo* map) { return list->findItems(map->Name, Qt::MatchExactly).front(); };
    for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
        list->sortByColumn(0, order);
        // Qt gets a descending order by turning the comparison round, which would bring the lost
        // map to the top unless the comparison allows for the direction.
        EXPECT_EQ(names().back(), "a lost") << order;
        list->sortByColumn(1, order);
        EXPECT_EQ(names().back(), "a lost") << order;
        // Items compare by the column sorted last, here the scale. 10.4 and 10.2 differ by about
        // two per cent, and neither may come before the other.
        EXPECT_FALSE(*row(fine) < *row(close)) << order;
        EXPECT_FALSE(*row(close) < *row(fine)) << order;
    }
}

TEST_F(MapLibrary, TheFirstMapIsChosenAtTheStartAndOkWithoutOneOffersRetryOrCancel) {
    TCvnMapInfo* map = Library.AddMapToFolder("\\Maps", InstalledMap("Bay", {50, 8}, 1));
    for (const auto answer : {QMessageBox::Retry, QMessageBox::Cancel}) {
        TMapSelectDlg dialog(nullptr, Library, {map});
        EXPECT_EQ(dialog.ChosenMap().get(), map);
        // The user takes the choice back.
        dialog.findChild<QTreeWidget*>("ListView")->clearSelection();
        // A value that is neither Accepted nor Rejected. A new dialog's result is already
        // Rejected, so without this a dialog left open could not be told from a cancelled one.
        dialog.setResult(-1);
        TDialogScript script;
        script.Message("No map selected", answer);
        dialog.accept();
        EXPECT_TRUE(script.Finished());
        EXPECT_EQ(dialog.result(), answer == QMessageBox::Retry ? -1 : QDialog::Rejected) << answer;
        EXPECT_EQ(dialog.findChild<QTreeWidget*>("ListView")->topLevelItemCount(), 1);
        EXPECT_EQ(dialog.ChosenMap(), nullptr);
    }
}
