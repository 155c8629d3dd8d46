#include <QPainter>

#include "geodesy/projections/shared_grids.h"
#include "platform/component_library.h"
#include "raster/swedish/rik_plugin.h"
#include "raster/swedish/swede_map.h"
#include "support/test_support.h"

namespace {

// GDAL cannot write the national sets, so the reader is proved on an ASCII grid that lies in the same grids. Its
// pixels count up, or all have the value `fill` when that is given; it covers 1000 by 500 metres.
QString WriteGrid(const QString& name, const QByteArray& projection, int metres = 25, int fill = -1,
                  int west = 1500000) {
    const int columns = 1000 / metres;
    const int rows = 500 / metres;
    QByteArray grid = "ncols " + QByteArray::number(columns) + "\nnrows " + QByteArray::number(rows) + "\nxllcorner " +
                      QByteArray::number(west) + "\nyllcorner 6600000\ncellsize " + QByteArray::number(metres) + "\n";
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column)
            grid += QByteArray::number(fill >= 0 ? fill : (row * columns + column) % 256) + ' ';
        grid += '\n';
    }
    WriteHomeFile(name + ".prj", projection);
    return WriteHomeFile(name + ".asc", grid);
}

const QByteArray Rt90 =
    R"(PROJCS["RT90 2.5 gon V",GEOGCS["RT90",DATUM["Rikets_koordinatsystem_1990",SPHEROID["Bessel 1841",6377397.155,)"
    R"(299.1528128]],PRIMEM["Greenwich",0],UNIT["degree",0.0174532925199433]],PROJECTION["Transverse_Mercator"],)"
    R"(PARAMETER["latitude_of_origin",0],PARAMETER["central_meridian",15.8082777777778],PARAMETER["scale_factor",1],)"
    R"(PARAMETER["false_easting",1500000],PARAMETER["false_northing",0],UNIT["metre",1]])";

TEST(SwedeMap, NamesWhatIsMissing) {
    TCvnSwedeMap map;
    EXPECT_THROW(map.Open(HomePath("nowhere.rik")), ESwede);
    if (!TComponentLibrary::IsAvailable(CVN_RIK_PLUGIN)) GTEST_SKIP() << "the plug-in was not built";
    EXPECT_THROW(map.Open(WriteHomeFile("damaged.rik", "not a map set")), ECvnMapError);
}

TEST(SwedeMap, ReadsASetInTheSwedishGrid) {
    if (!TComponentLibrary::IsAvailable(CVN_RIK_PLUGIN)) GTEST_SKIP() << "the plug-in was not built";
    TCvnSwedeMap map;
    map.Format = "AAIGrid";
    map.Open(WriteGrid("uppland", Rt90));
    EXPECT_EQ(map.ImageSize(), QSize(40, 20));
    EXPECT_EQ(map.Palette().size(), 256);
    const QImage pixels = map.Draw({0, 0, 40, 20});
    EXPECT_EQ(pixels.pixelIndex(5, 3), 3 * 40 + 5);
    EXPECT_EQ(pixels.pixelIndex(39, 19), (19 * 40 + 39) % 256);

    const TLatLong corner = SwedishGridProjection().XYToWgs84({1500000, 6600000 + 20 * 25});
    const TDoublePoint pixel = map.LatLonToPixel(corner);
    EXPECT_NEAR(pixel.X, 0, 1e-3);
    EXPECT_NEAR(pixel.Y, 0, 1e-3);
    ASSERT_NE(map.MapInfo(), nullptr);
    EXPECT_EQ(map.MapInfo()->Name, "uppland");
    // A set is a scan at 254 dots an inch: 25 metres a pixel is the map of 1 : 250 000.
    EXPECT_EQ(map.MapInfo()->Scale, 250000);
    const TDoublePoint recorded = map.MapInfo()->LatLonToPixel(map.PixelToLatLon({20, 10}));
    EXPECT_NEAR(recorded.X, 20, 0.05);
    EXPECT_NEAR(recorded.Y, 10, 0.05);

    const QString utm =
        WriteGrid("other", R"(PROJCS["UTM Zone 33",GEOGCS["WGS 84",DATUM["WGS_1984",SPHEROID["WGS 84",6378137,)"
                           R"(298.257223563]],PRIMEM["Greenwich",0],UNIT["degree",0.0174532925199433]],)"
                           R"(PROJECTION["Transverse_Mercator"],PARAMETER["central_meridian",15],)"
                           R"(PARAMETER["scale_factor",0.9996],PARAMETER["false_easting",500000],UNIT["metre",1]])");
    EXPECT_THAT([&] { map.Open(utm); }, testing::ThrowsMessage<ESwede>(testing::HasSubstr("Unrecognized grid system")));
    EXPECT_FALSE(map.IsLoaded());
}

// A set's file names no grid, and the reader calls every set RT 90: one whose eastings are SWEREF 99 TM's lies there.
TEST(SwedeMap, ASetAtSwerefEastingsLiesInSweref) {
    if (!TComponentLibrary::IsAvailable(CVN_RIK_PLUGIN)) GTEST_SKIP() << "the plug-in was not built";
    for (const int west : {1500000, 600000}) {
        TCvnSwedeMap map;
        map.Format = "AAIGrid";
        map.Open(WriteGrid("lapland", Rt90, 25, -1, west));
        const TProjection& grid = west == 600000 ? Sweref99GridProjection() : SwedishGridProjection();
        const TLatLong corner = grid.XYToWgs84({static_cast<double>(west), 6600000 + 20 * 25});
        EXPECT_NEAR(corner.Latitude, 59.5, 0.5) << west;
        const TDoublePoint pixel = map.LatLonToPixel(corner);
        EXPECT_NEAR(pixel.X, 0, 1e-3) << west;
        EXPECT_NEAR(pixel.Y, 0, 1e-3) << west;
    }
}

TEST(SwedeMap, AReducedViewKeepsItsThinLines) {
    if (!TComponentLibrary::IsAvailable(CVN_RIK_PLUGIN)) GTEST_SKIP() << "the plug-in was not built";
    // White, 200 by 100 cells of 5 metres, with one black column: a road one pixel wide.
    QByteArray grid = "ncols 200\nnrows 100\nxllcorner 1500000\nyllcorner 6600000\ncellsize 5\n";
    for (int row = 0; row < 100; ++row) {
        for (int column = 0; column < 200; ++column) grid += column == 101 ? "0 " : "255 ";
        grid += '\n';
    }
    WriteHomeFile("road.prj", Rt90);
    TCvnSwedeMap map;
    map.Format = "AAIGrid";
    map.Open(WriteHomeFile("road.asc", grid));
    // A quarter of its size, as a view zoomed out to 25 %: a pixel there is four columns, of which only one is black.
    QImage frame(50, 25, QImage::Format_RGB32);
    frame.fill(Qt::green);
    QPainter painter(&frame);
    painter.scale(0.25, 0.25);
    map.Paint(painter, frame.rect());
    painter.end();
    EXPECT_LT(qGray(frame.pixel(25, 12)), 200);
    EXPECT_EQ(frame.pixel(10, 12), qRgb(255, 255, 255));
}

TEST(SwedeMap, AViewZoomedFarOutKeepsThinLinesInEveryColumn) {
    if (!TComponentLibrary::IsAvailable(CVN_RIK_PLUGIN)) GTEST_SKIP() << "the plug-in was not built";
    // Roads of one pixel in an even and in an odd column, and a contour in an odd row.
    QByteArray grid = "ncols 640\nnrows 320\nxllcorner 1500000\nyllcorner 6600000\ncellsize 5\n";
    for (int row = 0; row < 320; ++row) {
        for (int column = 0; column < 640; ++column) {
            grid += column == 96 || column == 333 || row == 161 ? "0 " : "255 ";
        }
        grid += '\n';
    }
    WriteHomeFile("roads.prj", Rt90);
    TCvnSwedeMap map;
    map.Format = "AAIGrid";
    map.Open(WriteHomeFile("roads.asc", grid));
    for (const int shift : {3, 4}) {
        SCOPED_TRACE(shift);
        const int factor = 1 << shift;
        QImage frame(640 / factor, 320 / factor, QImage::Format_RGB32);
        QPainter painter(&frame);
        painter.scale(1.0 / factor, 1.0 / factor);
        map.Paint(painter, frame.rect());
        painter.end();
        EXPECT_LT(qGray(frame.pixel(96 / factor, 2)), 250);
        EXPECT_LT(qGray(frame.pixel(333 / factor, 2)), 250);
        EXPECT_LT(qGray(frame.pixel(10 / factor, 161 / factor)), 250);
        EXPECT_EQ(frame.pixel(200 / factor, 2), qRgb(255, 255, 255));
    }
}

TEST(SwedeMap, TakesItsOverviewFromTheSetThatTheFolderNamesOrElseTheNearestInSize) {
    if (!TComponentLibrary::IsAvailable(CVN_RIK_PLUGIN)) GTEST_SKIP() << "the plug-in was not built";
    const QString detail = WriteGrid("sets/detail", Rt90, 25, 7);
    WriteGrid("sets/coarse", Rt90, 100, 40);
    WriteGrid("sets/fine", Rt90, 5, 90);
    TCvnSwedeMap map;
    map.Format = "AAIGrid";
    // The screen decides, not the overview window, which then stretches the picture.
    map.ScreenSize = {100, 100};
    map.OverviewSize = {10, 10};
    map.Open(detail);
    // 200 by 100 pixels are nearest to 100 by 100.
    EXPECT_EQ(map.OverviewFile(), HomePath("sets/fine.asc"));
    const QImage nearest = map.GetBitmap();
    EXPECT_EQ(nearest.size(), QSize(100, 50));
    EXPECT_EQ(nearest.pixel(50, 25), qRgb(90, 90, 90));

    WriteHomeFile("sets/Init.krt", "[Display]\nOversikt=fine.asc\n[Settings]\noversikt = coarse.asc\n");
    map.Open(detail);
    EXPECT_EQ(map.OverviewFile(), HomePath("sets/coarse.asc"));
    EXPECT_EQ(map.GetBitmap().pixel(50, 25), qRgb(40, 40, 40));
}

}  // namespace
