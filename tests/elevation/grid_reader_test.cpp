/*
 * Checks the grid reader on SRTM tiles, BIL grids with their header files and text grids. Most
 * tests write a small grid with chosen heights, open it with TGridElevation::Open, set the
 * interpolation and ask for heights at or between known posts. Nearest shows what is stored, while
 * Bilinear shows how a void is filled from its neighbours. Bad input is refused in two ways, by a
 * null grid or by an EBILLibrary exception whose message gives the reason. Tests that write side
 * files start from an empty home folder, since the reader also takes in files lying beside the
 * grid.
 */
#include "elevation/data/grid_reader.h"

#include <vector>

#include "platform/byte_stream.h"
#include "platform/compression.h"
#include "support/elevation/elevation_samples.h"
#include "support/environment.h"
#include "support/test_support.h"

namespace {

// Nearest post, so that each expected height is one stored sample.
double NearestAt(TGridElevation& grid, const TLatLong& position) {
    // The mode belongs to the grid and remains set after this call, so it affects later queries on
    // the same grid.
    grid.SetInterpolation(GridInterpolation::Nearest);
    return grid.GetElevation(position.Latitude, position.Longitude);
}

class GridSamples : public testing::TestWithParam<const char*> {};

TEST_P(GridSamples, GiveTheExpectedHeightAtEveryPost) {
    REQUIRE_SAMPLES();
    const auto grid = TGridElevation::Open(ElevationSample(GetParam()), true);
    ASSERT_TRUE(grid);
    const auto posts = ExpectedPosts(GetParam());
    ASSERT_FALSE(posts.empty());
    for (const TExpectedPost& post : posts) {
        // One stored sample is compared without blending, so the heights have to agree exactly
        // rather than within a tolerance.
        EXPECT_DOUBLE_EQ(NearestAt(*grid, post.Position), post.Height)
            << post.Position.Latitude << ' ' << post.Position.Longitude;
    }
}

INSTANTIATE_TEST_SUITE_P(Samples, GridSamples,
                         testing::Values("N43E007.hgt.zip", "N55W003.hgt.zip", "monaco.bil", "colorado_srtm.asc"));

TEST(GridReader, CountsTheSamplesVoidsAsNoData) {
    REQUIRE_SAMPLES();
    const QJsonObject expected = ReadSampleJson("elevation/expected.json").object();
    for (const QString name : {"N43E007.hgt.zip", "monaco.bil"}) {
        const auto grid = TGridElevation::Open(ElevationSample(name), true);
        ASSERT_TRUE(grid);
        grid->SetInterpolation(GridInterpolation::Nearest);
        const TLatLong northWest = grid->UpperLeft();
        int voids = 0;
        for (int row = 0; row < grid->Rows(); ++row) {
            for (int column = 0; column < grid->Columns(); ++column) {
                // Each position is computed from the corner and the row and column numbers; adding
                // up spacings would gather rounding errors over more than a thousand steps. Rows
                // run southward, so latitude falls.
                const double height = grid->GetElevation(northWest.Latitude - row * grid->RowSpacing(),
                                                         northWest.Longitude + column * grid->ColumnSpacing());
                // The threshold takes in -32768, which a tile gives back as stored, and leaves out
                // a raw -9999, so a header's void that was not recognised would be missing from
                // the count.
                if (height < -31999) ++voids;
            }
        }
        EXPECT_EQ(voids, expected[name].toObject()["void_cells"].toInt()) << qPrintable(name);
    }
}

TEST(GridReader, PlacesAnSrtmTileByItsName) {
    // 1201 x 1201 samples of two bytes make 2884802 bytes.
    const QByteArray tile(2884802, '\0');
    struct TCase {
        const char* Name;
        bool Opens;
        TLatLong UpperLeft;
    };
    // The name gives the south-west corner, and a tile is one degree high: N45E006 begins at 46 N,
    // and S09W071 at -9 + 1 = -8. In the last name, X is no hemisphere.
    for (const TCase& c : {TCase{"N45E006.HGT", true, {46, 6}}, TCase{"n45e006.hgt", true, {46, 6}},
                           TCase{"S09W071.HGT", true, {-8, -71}}, TCase{"N45X006.HGT", false, {}}}) {
        const auto grid = TGridElevation::Open(WriteHomeFile(c.Name, tile), false);
        ASSERT_EQ(grid != nullptr, c.Opens) << c.Name;
        if (!grid) continue;
        EXPECT_NEAR(grid->UpperLeft().Latitude, c.UpperLeft.Latitude, 1e-9) << c.Name;
        EXPECT_NEAR(grid->UpperLeft().Longitude, c.UpperLeft.Longitude, 1e-9) << c.Name;
        // 1201 posts along a side leave 1200 steps in one degree, since both edges carry posts.
        EXPECT_NEAR(grid->RowSpacing(), 1.0 / 1200, 1e-12);
    }
    // The name is valid here, so it is the size that gets the file refused.
    EXPECT_FALSE(TGridElevation::Open(WriteHomeFile("N45E007.HGT", tile.left(1000)), false));
}

/// A 3 x 3 tile of heights, big-endian, as ".HGZ".
QByteArray PackedTile(const std::vector<std::int16_t>& heights) {
    ByteWriter samples(ByteOrder::Big);
    // The given heights fill the start of the northernmost row, and all the other posts of the
    // 1201 x 1201 tile are 100.
    for (std::size_t i = 0; i < 1201 * 1201; ++i) samples.I16(i < heights.size() ? heights[i] : 100);
    ByteWriter file;
    // The packed form opens with 12 bytes, the four letters and the unpacked size as an eight-byte
    // big-endian number, and the bzip2 data follows.
    file.Bytes(".HGT").U64(samples.Size()).Bytes(Bzip2Pack(samples.Data()));
    return file.Data();
}

TEST(GridReader, BlendsAroundAVoidAndKeepsItAsStoredAtThePost) {
    // The first row from the north: a void at column 1.
    const auto grid = TGridElevation::Open(WriteHomeFile("N10E010.HGZ", PackedTile({100, -32768, 300})), true);
    ASSERT_TRUE(grid);
    const double step = 1.0 / 1200;
    grid->SetInterpolation(GridInterpolation::Nearest);
    // Exactly on the post, Nearest returns the stored void value and not GridNoData.
    EXPECT_EQ(grid->GetElevation(11, 10 + step), -32768);
    grid->SetInterpolation(GridInterpolation::Bilinear);
    // Half-way between the void, its neighbour and the row below: the void takes the mean of the three others.
    EXPECT_NEAR(grid->GetElevation(11 - step / 2, 10 + step / 2), 100, 1e-9);
    // Two steps north of the first row is outside the tile.
    EXPECT_EQ(grid->GetElevation(11 + 2 * step, 10), GridNoData);
}

struct TBilFiles {
    QByteArray Header;
    QByteArray Data;
    QByteArray Projection;
};

std::unique_ptr<TGridElevation> OpenBil(const TBilFiles& files) {
    // A projection file or a bare "grid" file left by an earlier call would change how this grid
    // is read.
    UseEmptyHome();
    WriteHomeFile("grid.hdr", files.Header);
    if (!files.Projection.isEmpty()) WriteHomeFile("grid.prj", files.Projection);
    return TGridElevation::Open(WriteHomeFile("grid.bil", files.Data), true);
}

QByteArray LittleSamples(const std::vector<std::int16_t>& values) {
    ByteWriter out;
    for (const std::int16_t value : values) out.I16(value);
    return out.Data();
}

// The posts lie at 50 and 49 N, 5 and 6 E. Samples run from north to south and from west to east,
// so the first is at 50, 5 and the last at 49, 6.
const QByteArray TwoByTwo =
    "BYTEORDER I\nLAYOUT BIL\nNROWS 2\nNCOLS 2\nNBITS 16\nULXMAP 5\nULYMAP 50\nXDIM 1\nYDIM 1\n";

TEST(GridReader, AnswersNoDataForTheHeadersNoDataValue) {
    for (const char* keyword : {"NODATA -9999\n", "NODATA_value -9999\n"}) {
        // The void is the post at 50, 5. The other three give (20 + 30 + 40) / 3 = 30, the height
        // expected below from Bilinear.
        const auto grid = OpenBil({TwoByTwo + keyword, LittleSamples({-9999, 20, 30, 40})});
        ASSERT_TRUE(grid);
        grid->SetInterpolation(GridInterpolation::Nearest);
        EXPECT_EQ(grid->GetElevation(50, 5), GridNoData) << keyword;
        grid->SetInterpolation(GridInterpolation::Bilinear);
        // The void is filled from its neighbours, not blended in.
        EXPECT_NEAR(grid->GetElevation(50, 5), 30, 1e-9) << keyword;
    }
}

TEST(GridReader, FindsTheVoidOfAFloatGrid) {
    ByteWriter floats(ByteOrder::Big);
    // As a float, -9999.9 is stored as about -9999.90039, which differs from the same text read as
    // a double, so the match with the header's value has to allow for float precision.
    for (const float value : {-9999.9f, 2.5f, 3.5f, 4.5f}) floats.F32(value);
    UseEmptyHome();
    WriteHomeFile("grid.hdr", "NROWS 2\nNCOLS 2\nULXMAP 5\nULYMAP 50\nXDIM 1\nYDIM 1\nNODATA -9999.9\n");
    WriteHomeFile("grid", floats.Data());
    const auto grid = TGridElevation::Open(WriteHomeFile("grid.bil", "unused"), true);
    ASSERT_TRUE(grid);
    grid->SetInterpolation(GridInterpolation::Nearest);
    EXPECT_EQ(grid->GetElevation(50, 5), GridNoData);
    EXPECT_EQ(grid->GetElevation(49, 6), 4.5);
}

TEST(GridReader, ScalesDecimetresToMetres) {
    const auto grid = OpenBil({TwoByTwo, LittleSamples({1234, 20, 30, 40}), "Units DD\nZunits DECIMETER\n"});
    ASSERT_TRUE(grid);
    grid->SetInterpolation(GridInterpolation::Nearest);
    // 1234 decimetres are 123.4 metres; the unit comes from the projection file, not from the
    // header.
    EXPECT_NEAR(grid->GetElevation(50, 5), 123.4, 1e-9);
}

TEST(GridReader, RefusesAGridWithFewerSamplesThanItsHeaderSays) {
    // Without NBITS the sample size comes from the file's size, which no whole size gives for three samples of two
    // bytes, nor for four and two bytes more: the grid is refused at once rather than failing every height later.
    QByteArray header = TwoByTwo;
    header.replace("NBITS 16\n", "");
    EXPECT_THROW(OpenBil({header, LittleSamples({1, 2, 3})}), EBILLibrary);
    // Ten bytes over four posts would be 2.5 bytes a sample, and the six bytes of the case before
    // 1.5.
    EXPECT_THROW(OpenBil({header, LittleSamples({10, 20, 30, 40}) + QByteArray(2, 0)}), EBILLibrary);
    // NBITS settles the size here: four samples of two bytes need 8 bytes, and the file has 6.
    EXPECT_THROW(OpenBil({TwoByTwo, LittleSamples({1, 2, 3})}), EBILLibrary);
}

TEST(GridReader, ReadsATextGridWhateverItsSpacing) {
    const QByteArray header = "ncols 3\nnrows 2\nxllcorner 10\nyllcorner 20\ncellsize 1\nNODATA_value -9999\n";
    struct TCase {
        const char* Data;
        bool Opens;
    };
    for (const TCase& c :
         {TCase{" 1 2  3\n\t4   5 -9999 \n", true}, TCase{"1 2 3\n4 5\n", false}, TCase{"1 2 3\n4 x 6\n", false}}) {
        UseEmptyHome();
        std::unique_ptr<TGridElevation> grid;
        // A refusal by exception leaves the grid null, so the check below treats it like a null
        // result.
        try {
            grid = TGridElevation::Open(WriteHomeFile("grid.grd", header + c.Data), true);
        } catch (const EBILLibrary&) {
        }
        ASSERT_EQ(grid != nullptr, c.Opens) << c.Data;
        if (!grid) continue;
        grid->SetInterpolation(GridInterpolation::Nearest);
        // The corner in the header is the outer edge of the south-west cell, and heights belong to
        // cell centres. The first row is the northern one, at 20 + 2 - 0.5 = 21.5, and its third
        // column is at 10 + 2.5 = 12.5.
        EXPECT_EQ(grid->GetElevation(21.5, 12.5), 3);
        EXPECT_EQ(grid->GetElevation(20.5, 10.5), 4);
        EXPECT_EQ(grid->GetElevation(20.5, 12.5), GridNoData);
    }
    UseEmptyHome();
    EXPECT_THROW(TGridElevation::Open(WriteHomeFile("bad.grd", "nrows 2\n1 2\n"), true), EBILLibrary);
}

// Such grids are common: the line is optional and -9999 is the format's void.
TEST(GridReader, TakesMinus9999AsTheVoidOfATextGridThatNamesNone) {
    UseEmptyHome();
    const auto grid = TGridElevation::Open(
        WriteHomeFile("voids.asc", "ncols 2\nnrows 2\nxllcorner 10\nyllcorner 20\ncellsize 1\n-9999 200\n300 400\n"),
        true);
    ASSERT_TRUE(grid);
    grid->SetInterpolation(GridInterpolation::Nearest);
    EXPECT_EQ(grid->GetElevation(21.5, 10.5), GridNoData);
    grid->SetInterpolation(GridInterpolation::Bilinear);
    // The void takes the mean of the three others; no pit is blended in.
    EXPECT_NEAR(grid->GetElevation(21.5, 10.5), 300, 1e-9);
    // The centre of the four cells blends 300, 200, 300 and 400, the void having become (200 + 300
    // + 400) / 3 = 300. Taken as a height, -9999 would have pulled the result down to about -2275.
    EXPECT_NEAR(grid->GetElevation(21, 11), 300, 1e-9);
}

TEST(GridReader, ReadsTheHeightUnitBesideATileOrATextGrid) {
    const QByteArray text = "ncols 2\nnrows 1\nxllcorner 10\nyllcorner 20\ncellsize 1\n1234 20\n";
    struct TCase {
        const char* Name;
        QByteArray Data;
        TLatLong Where;
        const char* Projection;
        double Height;  // GridNoData: refused with "Unknown Data"
    };
    QByteArray tile(2884802, '\0');
    // The bytes 04 D2 are 1234 in big-endian order and form the first sample, at the north-west
    // corner of the tile, 46 N 6 E.
    tile[0] = 0x04;
    tile[1] = static_cast<char>(0xD2);
    for (const TCase& c : {
             TCase{"grid.grd", text, {20.5, 10.5}, "Zunits DECIMETER\n", 123.4},
             TCase{"grid.grd", text, {20.5, 10.5}, "Zunits FATHOMS\n", GridNoData},
             // A tile is placed by its name: a units line of seconds does not move it.
             TCase{"N45E006.hgt", tile, {46, 6}, "Units DS\nZunits DECIMETER\n", 123.4},
         }) {
        UseEmptyHome();
        // The projection file takes the part of the name before the first dot, so that it lies
        // beside the grid under the same base name.
        WriteHomeFile(QString(c.Name).section('.', 0, 0) + ".prj", c.Projection);
        const QString path = WriteHomeFile(c.Name, c.Data);
        try {
            const auto grid = TGridElevation::Open(path, true);
            ASSERT_TRUE(grid) << c.Name;
            grid->SetInterpolation(GridInterpolation::Nearest);
            EXPECT_NEAR(grid->GetElevation(c.Where.Latitude, c.Where.Longitude), c.Height, 1e-9) << c.Projection;
        } catch (const EBILLibrary& error) {
            // Only the case that expects GridNoData may end here; a refusal of either of the
            // others fails on this line.
            EXPECT_EQ(c.Height, GridNoData) << c.Projection;
            EXPECT_EQ(error.Message(), "Error Parsing BIL Files : Unknown Data");
        }
    }
}

}  // namespace

namespace {

TEST(GridReader, NamesWhatIsWrongWithAHeader) {
    struct TCase {
        QByteArray Header;
        const char* Reason;
    };
    // These lines place the grid correctly, so the headers that include them are refused for
    // another reason.
    const QByteArray place = "ULXMAP 5\nULYMAP 50\nXDIM 1\nYDIM 1\n";
    for (const TCase& c : {
             TCase{"BYTEORDER LSBFIRST\nLAYOUT BIL\nNROWS 2\nNCOLS 2\nNBITS 16\n" + place, "Unknown Data"},
             TCase{"BYTEORDER I\nLAYOUT BIL\nNROWS 2\nNCOLS 2\nNBITS 32\n" + place, "Invalid NBITS Data"},
             TCase{"BYTEORDER\tI\nLAYOUT\tBIL\nNROWS\t2\nNCOLS\t2\n" + place, "Invalid Number Of Rows"},
             TCase{"NROWS 2\nNCOLS 2\nNBITS 16\nLAYOUT BIL\n", "Invalid Geo Data"},
             TCase{"NROWS two\n", "Invalid Data"},
         }) {
        try {
            OpenBil({c.Header, LittleSamples({1, 2, 3, 4})});
            // Without this, a header that opened would pass, as the message is checked only in the
            // handler.
            ADD_FAILURE() << c.Reason;
        } catch (const EBILLibrary& error) {
            EXPECT_EQ(error.Message(), QString("Error Parsing BIL Files : ") + c.Reason);
        }
    }
    // A text grid without either count has no shape: its header carries neither.
    for (const char* text : {"nrows 2\nxllcorner 10\nyllcorner 20\ncellsize 1\n1 2\n3 4\n",
                             "ncols 2\nxllcorner 10\nyllcorner 20\ncellsize 1\n1 2\n3 4\n"}) {
        UseEmptyHome();
        try {
            TGridElevation::Open(WriteHomeFile("grid.grd", text), true);
            ADD_FAILURE() << text;
        } catch (const EBILLibrary& error) {
            // A missing column count is reported with the same words as a missing row count.
            EXPECT_EQ(error.Message(), "Error Parsing BIL Files : Invalid Number Of Rows") << text;
        }
    }
}

TEST(GridReader, ReadsBigEndianFloatsWithoutByteOrderOrLayout) {
    ByteWriter floats(ByteOrder::Big);
    for (const float value : {1.5f, 2.5f, 3.5f, 4.5f}) floats.F32(value);
    UseEmptyHome();
    WriteHomeFile("grid.hdr", "NROWS 2\nNCOLS 2\nULXMAP 5\nULYMAP 50\nXDIM 1\nYDIM 1\n");
    // The heights are in the file without an extension: 16 bytes for four posts, hence four-byte
    // samples. The .bil file is only the name that is opened, and its text is not read as heights.
    WriteHomeFile("grid", floats.Data());
    const auto grid = TGridElevation::Open(WriteHomeFile("grid.bil", "unused"), true);
    ASSERT_TRUE(grid);
    grid->SetInterpolation(GridInterpolation::Nearest);
    // 4.5 is exact in binary, so a plain comparison works. Bytes read in the wrong order would
    // give a wholly different number.
    EXPECT_EQ(grid->GetElevation(49, 6), 4.5);
}

}  // namespace

namespace {

TEST(GridReader, SurvivesCutFiles) {
    const QByteArray tile = PackedTile({100, 200, 300});
    // The cuts fall at the edges of the 12-byte head: nothing, the letters alone, one byte short
    // of the size, and the head without data. The last two damage the packed data itself. Each
    // must give a null grid, since an exception would fail the test.
    for (const qsizetype size :
         {qsizetype{0}, qsizetype{4}, qsizetype{11}, qsizetype{12}, tile.size() / 2, tile.size() - 1}) {
        UseEmptyHome();
        EXPECT_FALSE(TGridElevation::Open(WriteHomeFile("N10E010.HGZ", tile.left(size)), true)) << size;
    }
    const QByteArray grid =
        "ncols 3\nnrows 2\nxllcorner 10\nyllcorner 20\ncellsize 1\nNODATA_value -9999\n1 2 3\n4 5 6\n";
    for (qsizetype size = 0; size < grid.size(); ++size) {
        UseEmptyHome();
        try {
            const auto opened = TGridElevation::Open(WriteHomeFile("cut.grd", grid.left(size)), true);
            if (opened) {
                // Losing just the final line break takes no value away, so a grid cut there may
                // still open.
                EXPECT_GE(size, grid.size() - 2) << "a cut grid lacks values";
            }
        } catch (const EBILLibrary&) {
        }
    }
}

}  // namespace
