/*
 * Checks how elevation files are found below a folder and how the DTED cells among them are joined
 * into groups. The tests write small files under the test's home folder, or use the sample folder,
 * then pass the cells from SearchDtedFiles to BuildDtedGroups and the groups on to
 * CoveragePercent. The grid and DEM searches are checked by the names they return, on files that
 * hold a single byte or blanks.
 */
#include "elevation/data/elevation_search.h"

#include <QFile>

#include "platform/files.h"
#include "support/elevation/elevation_samples.h"
#include "support/test_support.h"

namespace {

/// A cell with its identification record: user header label, then the 648-byte record with the corners.
QByteArray DtedCell(const QByteArray& northWest, const QByteArray& southEast) {
    QByteArray cell(80 + 648 + 100, ' ');
    cell.replace(0, 3, "UHL");
    // Field positions count from 1 within the 648-byte record, which follows the 80-byte label, so
    // field 142 starts at byte 80 + 142 - 1 = 221.
    const auto put = [&](int from, const QByteArray& text) { cell.replace(80 + from - 1, text.size(), text); };
    put(142, "MSL");
    put(145, "WGS84");
    put(220, northWest);
    put(250, southEast);
    return cell;
}

TEST(ElevationSearch, ListsReadableDtedCellsAndPassesOverTheRest) {
    WriteHomeFile("data/DTED/E006/N45.DT1", DtedCell("460000N0060000E", "450000N0070000E"));
    WriteHomeFile("data/DTED/E007/N45.DT1", DtedCell("460000N0070000E", "450000N0080000E"));
    WriteHomeFile("other/DTED/W071/S10.DT1", DtedCell("091530S0710545W", "100000S0700000W"));
    WriteHomeFile("data/DTED/E006/short.DT1", "UHL too short");
    // The letters inside the latitude make the corner unreadable, so this cell is dropped although
    // its name and size match the listed ones.
    WriteHomeFile("data/DTED/E006/bad.DT1", DtedCell("46XX00N0060000E", "450000N0070000E"));
    WriteHomeFile("data/DTED/E006/notes.TXT", DtedCell("460000N0060000E", "450000N0070000E"));
    const auto cells = SearchDtedFiles(HomePath());
    ASSERT_EQ(cells.size(), 3u);
    EXPECT_EQ(cells[0].Root, HomePath("data/DTED"));
    EXPECT_EQ(cells[0].Level, '1');
    // The corner text packs degrees, minutes and seconds before the hemisphere letter: 091530S is
    // 9 + 15/60 + 30/3600 = 9.2583 degrees, negative for south.
    EXPECT_DOUBLE_EQ(cells[2].NorthWest.Latitude, -(9 + 15 / 60.0 + 30 / 3600.0));
    EXPECT_DOUBLE_EQ(cells[2].NorthWest.Longitude, -(71 + 5 / 60.0 + 45 / 3600.0));
    // The corners as the list shows them: degrees, minutes and seconds, each with its hemisphere.
    EXPECT_EQ(cells[2].NorthWestText, u"09\u00B015'30\" S 071\u00B005'45\" W");
    EXPECT_EQ(cells[2].SouthEastText, u"10\u00B000'00\" S 070\u00B000'00\" W");

    const auto groups = BuildDtedGroups(cells);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].Info.Path, HomePath("data/DTED"));
    EXPECT_DOUBLE_EQ(groups[0].Info.West, 6);
    EXPECT_NEAR(groups[1].Info.North, -9.2583, 1e-4);
    EXPECT_DOUBLE_EQ(groups[0].Info.East, 8);
    EXPECT_DOUBLE_EQ(CoveragePercent(groups), 100);
    // Two cells of one row with a gap between them cover half of their box.
    auto apart = cells;
    // The cells now span 6 to 7 and 9 to 10 E, which is 2 of the 4 degrees in the box from 6 to
    // 10.
    apart[1].NorthWest.Longitude = 9;
    apart[1].SouthEast.Longitude = 10;
    EXPECT_NEAR(CoveragePercent(BuildDtedGroups({apart[0], apart[1]})), 50, 1e-9);
}

TEST(ElevationSearch, GroupsACellOutsideAnyDtedFolderByItsOwnFolder) {
    REQUIRE_SAMPLES();
    const auto cells = SearchDtedFiles(SamplePath("elevation"));
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_TRUE(cells[0].Root.isEmpty());
    const auto groups = BuildDtedGroups(cells);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].Info.Path, SamplePath("elevation"));
    EXPECT_DOUBLE_EQ(groups[0].Info.North, 44);
    EXPECT_DOUBLE_EQ(groups[0].Info.West, -80);
}

TEST(ElevationSearch, FindsTheFilesOfEachKind) {
    for (const char* name :
         {"N45E006.HGZ", "N45E006.hgt", "N45E006.bil", "grid.GRD", "grid.asc", "x.dem", ".hidden.bil"})
        WriteHomeFile(QString("files/") + name, "x");
    // A file without an extension is not listed on its name alone: 500 blanks do not pass for a
    // DEM.
    WriteHomeFile("files/noextension", QByteArray(500, ' '));
    const auto names = [](const std::vector<TFoundFile>& files) {
        QStringList list;
        for (const TFoundFile& file : files) list << QFileInfo(file.Path).fileName();
        // Sorting keeps the comparison independent of the order in which the search meets the
        // files; capitals sort before small letters.
        list.sort();
        return list;
    };
    EXPECT_EQ(names(SearchGridFiles(HomePath("files"), GridSearch::Srtm)), QStringList({"N45E006.HGZ", "N45E006.hgt"}));
    EXPECT_EQ(names(SearchGridFiles(HomePath("files"), GridSearch::AsciiGrid)),
              QStringList({"N45E006.bil", "grid.GRD", "grid.asc"}));
    EXPECT_EQ(names(SearchGridFiles(HomePath("files"), GridSearch::Bil)), QStringList({"N45E006.bil"}));
    EXPECT_EQ(names(SearchDemFiles(HomePath("files"))), QStringList({"x.dem"}));
    EXPECT_TRUE(SearchDemFiles(HomePath("gone")).empty());
}

}  // namespace
