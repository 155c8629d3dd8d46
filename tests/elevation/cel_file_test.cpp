/*
 * Writes small elevation files from a description, loads them, and compares the heights, texts and
 * errors that come back. Most areas are a grid of four by four nodes whose heights can be worked
 * out from row and column, so a wrong node or tile shows up as a wrong number. Queries go to the
 * file, which asks its areas in turn; scale, voids, coverage and empty tiles decide whether an
 * area answers. The later tests damage the bytes on purpose and expect a named error instead of a
 * crash.
 */
#include "elevation/data/cel_file.h"

#include "geodesy/projections/shared_grids.h"
#include "support/elevation/cel_writer.h"
#include "support/environment.h"
#include "support/test_support.h"

namespace {

// Areas in arc-seconds: one node every 10 seconds from 45 N, 6 E south- and eastwards.
constexpr double Step = 10.0 / 3600;

// Values run row by row from the north-west node, so the height at a node is entry row * 4 +
// column in a grid four nodes wide.
TCelAreaSpec Area(std::vector<std::int16_t> values) {
    TCelAreaSpec area;
    area.Left = 6 * 3600;
    area.Top = 45 * 3600;
    area.CellWidth = area.CellHeight = 10;
    area.Values = std::move(values);
    return area;
}

TLatLong Node(int column, int row) {
    return {45 - row * Step, 6 + column * Step};
}

std::unique_ptr<TCvnElevation> Open(const TCelFileSpec& layout, const QString& name = "test.cel") {
    return TCvnElevation::Load(WriteHomeFile(name, WriteCelFile(layout)));
}

// Height is 100 * row + 10 * column. It rises evenly both ways, so interpolation between nodes
// must hit the exact value.
const std::vector<std::int16_t> Ramp{0, 10, 20, 30, 100, 110, 120, 130, 200, 210, 220, 230, 300, 310, 320, 330};

TEST(CelFile, GivesTheStoredHeightsByNodeAndBetweenThem) {
    for (const bool compressed : {false, true}) {
        TCelAreaSpec area = Area(Ramp);
        area.Compressed = compressed;
        area.Scale = 0.5;
        const auto file = Open({.Areas = {area}});
        ASSERT_EQ(file->Areas().size(), 1u);
        // Column 1 in row 2 is stored as 210, and the scale of 0.5 makes it 105.
        EXPECT_EQ(file->GetElevation(Node(1, 2), false), 105);
        EXPECT_EQ(file->GetElevation(Node(3, 3), false), 165);
        // Row 1.5 gives 150 and column 2.5 gives 25, together 175 before scaling.
        EXPECT_NEAR(file->GetElevation({45 - 1.5 * Step, 6 + 2.5 * Step}, true), 0.5 * 175, 1e-6);
        // One degree south is far outside an area that is only 40 seconds high.
        EXPECT_EQ(file->GetElevation({44, 6}, true), CelNoData);
    }
}

TEST(CelFile, NeverTurnsAVoidIntoAHeightWhateverTheScale) {
    std::vector<std::int16_t> values = Ramp;
    // Entry 5 is the node at column 1, row 1. The void has to be recognised before scaling: times
    // 0.1 it would become -3276.8 and pass for a depth.
    values[5] = -32768;
    for (const double scale : {1.0, 0.1, 2.0}) {
        TCelAreaSpec area = Area(values);
        area.Scale = scale;
        const auto file = Open({.Areas = {area}});
        EXPECT_EQ(file->GetElevation(Node(1, 1), false), CelNoData) << scale;
        // Half-way between the void and the node south of it, the partner alone answers.
        EXPECT_NEAR(file->GetElevation({45 - 1.5 * Step, 6 + Step}, true), 210 * scale, 1e-6) << scale;
    }
}

TEST(CelFile, AnswersNoDataInAnEmptyTileAndBeyondTheEastEdgeNode) {
    TCelAreaSpec area = Area(Ramp);
    // The four by four nodes lie in tiles of two by two, so tile 3 holds columns and rows 2 and 3.
    // Column 1 in row 3 belongs to tile 2 and still answers 310.
    area.EmptyTiles = {3};
    const auto file = Open({.Areas = {area}});
    EXPECT_EQ(file->GetElevation(Node(3, 3), false), CelNoData);
    EXPECT_EQ(file->GetElevation(Node(1, 3), false), 310);
    // The east edge passes the bounds test but holds no node.
    EXPECT_EQ(file->GetElevation(Node(4, 0), false), CelNoData);
}

TEST(CelFile, AsksItsAreasInFileOrder) {
    TCelAreaSpec first = Area(std::vector<std::int16_t>(16, -32768));
    TCelAreaSpec second = Area(std::vector<std::int16_t>(16, 7));
    const auto file = Open({.Areas = {first, second}});
    // The first area covers the point but has only voids, so the question must pass on to the
    // second.
    EXPECT_EQ(file->GetElevation(Node(2, 2), false), 7);
}

TEST(CelFile, KeepsHeightsOnlyInsideTheCoverageAndOutsideItsHoles) {
    // The ring is the whole area, 40 seconds square; the hole is its south-east quarter.
    const double size = 40.0 / 3600;
    // Corner offsets are whole steps of a ten-millionth of a degree: 40 seconds is 0.0111111
    // degrees, or 111,111 steps.
    const auto offsets = [](double degrees) { return static_cast<std::uint32_t>(std::lround(degrees / 1e-7)); };
    TPolygonSpec hole{45 - size,
                      6 + size / 2,
                      45 - size / 2,
                      6 + size,
                      {{0, 0}, {0, offsets(size / 2)}, {offsets(size / 2), offsets(size / 2)}, {offsets(size / 2), 0}}};
    TPolygonSpec ring{
        45 - size, 6, 45, 6 + size, {{0, 0}, {0, offsets(size)}, {offsets(size), offsets(size)}, {offsets(size), 0}},
        {hole}};
    for (const bool bathymetric : {false, true}) {
        TCelAreaSpec area = Area(std::vector<std::int16_t>(16, 5));
        area.Coverage = WritePolygon(ring);
        area.Bathymetric = bathymetric;
        area.MetaData = "<CEL-META-DATA><Source>test</Source></CEL-META-DATA>";
        const auto file = Open({.Areas = {area}});
        // The hole begins two steps south and east of the corner, so 3.2 steps lies well inside it
        // and 1.2 steps outside.
        const TLatLong inHole{45 - 3.2 * Step, 6 + 3.2 * Step};
        EXPECT_EQ(file->GetElevation({45 - 1.2 * Step, 6 + 1.2 * Step}, false), 5);
        EXPECT_EQ(file->GetElevation(inHole, false), CelNoData);
        // Only bathymetric areas pass over their coverage while the 3D view asks.
        BeginCoverageBypass();
        EXPECT_EQ(file->GetElevation(inHole, false), bathymetric ? 5 : CelNoData);
        EndCoverageBypass();
        // One call more than was begun. The surplus must not be carried over, or the bypass begun
        // in the next round, for the bathymetric area, would fail to take effect.
        EndCoverageBypass();
        EXPECT_EQ(file->GetElevation(inHole, false), CelNoData);
    }
}

TEST(CelFile, TakesAZeroOfABathymetricAreaForNoData) {
    TCelAreaSpec area = Area({0, -12});
    area.Bathymetric = true;
    const auto file = Open({.Areas = {area}});
    // The same zero in a land area is a height: Ramp starts with one.
    EXPECT_EQ(file->GetElevation(Node(0, 0), false), CelNoData);
    EXPECT_EQ(file->GetElevation(Node(1, 0), false), -12);
}

TEST(CelFile, ReadsEveryTileAgainAfterItWasEvicted) {
    TCelAreaSpec area = Area({});
    // 30 by 30 nodes in tiles of two by two make 225 tiles. Each pass asks for one node of every
    // tile, so the second pass returns to tiles that many others have followed.
    area.Columns = area.Rows = 30;
    area.TileWidth = area.TileHeight = 2;
    for (int i = 0; i < 900; ++i) area.Values.push_back(static_cast<std::int16_t>(i));
    const auto file = Open({.Areas = {area}});
    for (int pass = 0; pass < 2; ++pass) {
        for (int row = 0; row < 30; row += 2) {
            for (int column = 0; column < 30; column += 2) {
                // The values count up row by row, so a tile brought back from the wrong place
                // would give a different number.
                ASSERT_EQ(file->GetElevation(Node(column, row), false), row * 30 + column) << column << ' ' << row;
            }
        }
    }
}

TEST(CelFile, GivesTheTextInTheLanguageAskedForOrEnglish) {
    const auto file = Open({.Areas = {Area(Ramp)},
                            .Description = {{"DE", "Achtung"}, {"EN", "Caution"}},
                            .Warning = {{"FR", "Attention"}}});
    // There is no French description, so the English one answers.
    EXPECT_EQ(file->GetDescription("fr"), "Caution");
    // The language code is matched without regard to case or surrounding blanks.
    EXPECT_EQ(file->GetDescription(" de "), "Achtung");
    // The warning exists only in French; with no English text to give, the one there is comes
    // back.
    EXPECT_EQ(file->GetWarning("EN"), "Attention");
    // The texts are in Windows-1252: quotes and the euro sign among them.
    const auto quoted = Open({.Areas = {Area(Ramp)}, .Description = {{"EN", "\x93Reef\x94 \x80 5"}}});
    EXPECT_EQ(quoted->GetDescription("EN"), QString::fromUtf8("\u201cReef\u201d \u20ac 5"));
}

TEST(CelFile, ReadsAShortFileHeaderAsZerosBeyondIt) {
    // The header ends before the fields that lead to the texts. Read as zeros they mean no text,
    // while the heights are still found.
    const auto file = Open({.Areas = {Area(Ramp)}, .HeaderSize = 24});
    EXPECT_EQ(file->GetElevation(Node(0, 1), false), 100);
    EXPECT_TRUE(file->GetDescription("EN").isEmpty());
}

TEST(CelFile, RefusesDamagedFilesWithTheReadersMessage) {
    const QByteArray good = WriteCelFile({.Areas = {Area(Ramp)}});
    QByteArray badArea = good;
    // Spoils the tag of the area and leaves the file header whole, so the error has to come from
    // reading the area.
    badArea.replace("CVN_Area", "CVN_Xrea");
    const auto withMetaData = [](const QByteArray& meta) {
        TCelAreaSpec area = Area(Ramp);
        area.MetaData = meta;
        return WriteCelFile({.Areas = {area}});
    };
    struct TCase {
        QByteArray Bytes;
        const char* Message;  // Null: the XML parser's own message.
    };
    // Covers a wrong file tag, a wrong area tag, cuts inside the area header and the file header,
    // a wrong root element, and XML that is badly nested or breaks off.
    for (const TCase& c :
         {TCase{"NOT_CEL_" + good.mid(8), "Invalid elevation file"}, TCase{badArea, "Invalid elevation file"},
          TCase{good.left(good.indexOf("CVN_Area") + 60), "Error reading elevation data"},
          TCase{good.left(20), "Error reading elevation data"},
          TCase{withMetaData("<META><Source>test</Source></META>"), "Invalid Meta Data"},
          TCase{withMetaData("<CEL-META-DATA><Source>test</CEL-META-DATA>"), nullptr},
          TCase{withMetaData("<CEL-META-DATA><Source>te"), nullptr}}) {
        try {
            TCvnElevation::Load(WriteHomeFile("bad.cel", c.Bytes));
            // Reached only if loading did not throw.
            ADD_FAILURE() << (c.Message ? c.Message : "a damaged meta data block");
        } catch (const ECvnElev& error) {
            if (c.Message)
                EXPECT_EQ(error.Message(), c.Message);
            else
                EXPECT_FALSE(error.Message().isEmpty());
        }
    }
    // An empty document, blanks or zero bytes, passes.
    for (const QByteArray& meta : {QByteArray(" \r\n"), QByteArray(16, '\0'), QByteArray("<CEL-META-DATA/>\r\n\0\0")}) {
        // The height is checked too, so that passing over the meta data does not leave the area
        // unread.
        EXPECT_EQ(TCvnElevation::Load(WriteHomeFile("padded.cel", withMetaData(meta)))->GetElevation(Node(1, 0), false),
                  10);
    }
}

TEST(CelAreaGrid, FindsAProjectedAreaInTheCellsItCovers) {
    // A UTM area of 20 km square near 45 N, 9 E.
    TCelAreaSpec area;
    area.Projection = UtmWgs84Projection().With({.Zone = 32});
    // In UTM an easting of 500,000 m is the zone's central meridian, 9 degrees east for zone 32.
    // Sides are in metres here: four cells of 5,000 m make 20 km.
    area.Left = 500000;
    area.Top = 5000000;
    area.CellWidth = area.CellHeight = 5000;
    area.Values = std::vector<std::int16_t>(16, 42);
    const auto file = Open({.Areas = {area}});
    // Cells are half a degree wide and are looked up by latitude and longitude, so the projected
    // area has to be filed under the geographic cells it touches.
    TCvnElevAreaGrid grid(0.5);
    grid.AddArea(*file->Areas().front());
    // 10 km east and 10 km south of the north-west corner, which is the middle of the area.
    const TLatLong inside = UtmWgs84Projection().With({.Zone = 32}).XYToWgs84({510000, 4990000});
    const auto* cell = grid.FindCell(inside);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->front()->GetElevation(inside, false), 42);
    EXPECT_FALSE(grid.FindCell({10, 100}));
}

}  // namespace

namespace {

TEST(CelFile, SurvivesEveryCutAndEveryFlippedByte) {
    TCelAreaSpec area = Area(Ramp);
    // A coverage polygon, a second area and a text are included so that the cuts fall in each of
    // these parts.
    area.Coverage = WritePolygon({44, 6, 45, 7, {{0, 0}, {0, 100}, {100, 100}}});
    const QByteArray good = WriteCelFile({.Areas = {area, Area(Ramp)}, .Description = {{"EN", "text"}}});
    // Only errors of the program's own family are swallowed; another exception would fail the
    // test. Heights are asked for as well, so damage that loading lets through is met while
    // reading nodes, out to the far corner at row and column 4.
    const auto tryOpen = [](const QByteArray& bytes) {
        try {
            const auto file = TCvnElevation::Load(WriteHomeFile("damaged.cel", bytes));
            for (int row = 0; row < 5; ++row) file->GetElevation(Node(row, row), true);
        } catch (const ECorvane&) {
            // Refused by name is as good as read.
        }
    };
    // Tries every third length, starting with an empty file.
    for (qsizetype size = 0; size < good.size(); size += 3) tryOpen(good.left(size));
    // Goes byte by byte through the file header and the first 106 bytes from the area tag on, with
    // one byte changed at a time.
    for (qsizetype at = 0; at < good.indexOf("CVN_Area") + 106; ++at) {
        QByteArray damaged = good;
        damaged[at] = static_cast<char>(damaged[at] ^ 0xA5);
        tryOpen(damaged);
    }
}

}  // namespace
