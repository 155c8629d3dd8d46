#include "geodesy/projections/shared_grids.h"
#include "platform/component_library.h"
#include "raster/swedish/rik_plugin.h"
#include "raster/swedish/swede_map.h"
#include "support/test_support.h"

namespace {

// GDAL cannot write the national sets, so the reader is proved on an ASCII grid that lies in the same grids.
QString WriteGrid(const QString& name, const QByteArray& projection) {
    QByteArray grid = "ncols 40\nnrows 20\nxllcorner 1500000\nyllcorner 6600000\ncellsize 25\n";
    for (int row = 0; row < 20; ++row) {
        for (int column = 0; column < 40; ++column) grid += QByteArray::number((row * 40 + column) % 256) + ' ';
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

}  // namespace
