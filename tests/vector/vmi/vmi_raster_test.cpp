#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

#include "platform/component_library.h"
#include "platform/paths.h"
#include "raster/engine/map_tech_map.h"
#include "support/test_support.h"
#include "support/vector/gmf_fixtures.h"
#include "vector/vmi/vmi_raster_images.h"

namespace {

using testing::HasSubstr;
using testing::ThrowsMessage;

constexpr double West = -2, North = 50.5, East = -1, South = 50;
constexpr int Width = 1000, Height = 800;

int OpenRasters(const QString& component) {
    QLibrary library(QCoreApplication::applicationDirPath() + "/doubles/lib" + component + ".so");
    auto* function = reinterpret_cast<int (*)()>(library.resolve("vmiDoubleOpenRasters"));
    return function ? function() : -1;
}

double Mercator(double latitude) {
    return std::log(std::tan(M_PI / 4 + latitude * M_PI / 360));
}

/// Where the double's image puts a position: longitude linear across, latitude Mercator down.
TDoublePoint ExpectedPixel(const TLatLong& location) {
    return {Width * (location.Longitude - West) / (East - West),
            Height * (Mercator(North) - Mercator(location.Latitude)) / (Mercator(North) - Mercator(South))};
}

QString WriteImage(const QString& name, const QByteArray& extra = {}) {
    QDir().mkpath(HomePath(FolderOf(name)));
    return WriteHomeFile(name,
                         "GVG\nsize\t1000\t800\narea\t-2\t50.5\t-1\t50\nproduct\t7\t42\ntext1\tLeisure Charts\n"
                         "text2\tSolent\ntext3\t(c) Leisure Charts 2004\ntext5\tThe Solent and Approaches\n" +
                             extra);
}

class VmiRaster : public testing::Test {
protected:
    void SetUp() override {
        UseVmiDoubles();
        SetRasterImageLibrary(TRasterImageEngine::Current, VmiRasterImages);
        SetRasterImageLibrary(TRasterImageEngine::Older, Vmi2710RasterImages);
    }
};

TEST_F(VmiRaster, AnImageIsDescribedPlacedAndConvertedBothWays) {
    const int before = OpenRasters("vmi");
    TMapTech engine;
    engine.Open(WriteImage("solent.gvg"));
    ASSERT_TRUE(engine.IsLoaded());
    EXPECT_TRUE(engine.CanDraw());
    EXPECT_TRUE(engine.IsTrueColour());
    EXPECT_EQ(engine.ImageSize(), QSize(Width, Height));
    EXPECT_EQ(engine.Title(), "The Solent and Approaches");
    EXPECT_EQ(engine.RasterInfoNote(), "(c) Leisure Charts 2004");
    EXPECT_EQ(engine.InfoText(),
              "Leisure Charts\r\nSolent\r\n(c) Leisure Charts 2004\r\n\r\nThe Solent and Approaches");
    EXPECT_EQ(engine.TileSize(), QSize(256, 256));

    // The border runs round the pixel corners, each placed where the image says.
    const TDoublePoint corners[] = {{0, 0}, {Width, 0}, {Width, Height}, {0, Height}};
    const TLatLong places[] = {{North, West}, {North, East}, {South, East}, {South, West}};
    ASSERT_EQ(engine.GetBorderPointCount(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(engine.GetBorderRecord(i).Pixel, corners[i]) << i;
        EXPECT_NEAR(engine.GetBorderRecord(i).Location.Latitude, places[i].Latitude, 1e-3) << i;
        EXPECT_NEAR(engine.GetBorderRecord(i).Location.Longitude, places[i].Longitude, 1e-3) << i;
    }

    // The quads follow the Mercator rows, both ways, to the pixel.
    for (const TLatLong location : {TLatLong{50.41, -1.93}, TLatLong{50.25, -1.5}, TLatLong{50.02, -1.07}}) {
        const TDoublePoint expected = ExpectedPixel(location);
        const TDoublePoint pixel = engine.LatLonToPixel(location);
        EXPECT_NEAR(pixel.X, expected.X, 1) << location.Latitude;
        EXPECT_NEAR(pixel.Y, expected.Y, 1) << location.Latitude;
        const TLatLong back = engine.PixelToLatLon(pixel);
        EXPECT_NEAR(back.Latitude, location.Latitude, 0.001);
        EXPECT_NEAR(back.Longitude, location.Longitude, 0.001);
        EXPECT_TRUE(engine.ContainsLatLon(location));
    }
    EXPECT_FALSE(engine.ContainsLatLon({50.25, -2.5}));
    EXPECT_EQ(OpenRasters("vmi"), before + 1);

    // A second image in the same engine lets go of the first, quads included.
    engine.Open(WriteImage("east.gvg", "area\t-1\t50.5\t0\t50\n"));
    EXPECT_EQ(OpenRasters("vmi"), before + 1);
    EXPECT_NEAR(engine.LatLonToPixel({50.25, -0.5}).X, 500, 1);
    engine.Open(WriteImage("solent.gvg"));

    // Closed, the description stays and still converts; the image is released.
    engine.Close();
    EXPECT_EQ(OpenRasters("vmi"), before);
    EXPECT_TRUE(engine.IsLoaded());
    EXPECT_NEAR(engine.LatLonToPixel({50.25, -1.5}).X, 500, 1);
    engine.EnsureChartOpen();
    EXPECT_TRUE(engine.CanDraw());
}

TEST_F(VmiRaster, TilesShowThePictureOfTheirPlace) {
    TMapTech engine;
    engine.Open(WriteImage("solent.gvg"));
    engine.EnsureChartOpen();
    const QImage tile = engine.ReadTile(2, 3);
    ASSERT_EQ(tile.size(), QSize(256, 256));
    // The last column and row hold only what is left of the image.
    EXPECT_EQ(engine.ReadTile(4, 4).size(), QSize(Width - 768, Height - 768));
    for (const QPoint inTile : {QPoint(10, 20), QPoint(200, 130)}) {
        const QPoint pixel = inTile + QPoint(256, 512);
        const TLatLong place = engine.PixelToLatLon({pixel.x() + 0.5, pixel.y() + 0.5});
        const QRgb colour = tile.pixel(inTile);
        EXPECT_NEAR(qRed(colour), 255 * (place.Longitude - West) / (East - West), 2);
        EXPECT_NEAR(qGreen(colour), 255 * (place.Latitude - South) / (North - South), 2);
    }
}

TEST_F(VmiRaster, TheStoredRecordReopensTheImageThroughTheRightEngine) {
    const struct {
        QString Name;
        const char* Component;
        bool Older;
    } cases[] = {{"solent.gvg", "vmi", false}, {"Solent/IK3D.INI", "vmi", false}, {"Solent/norm.ini", "vmi2710", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name.toStdString());
        const auto record = LoadEngineRecord(WriteImage(c.Name));
        ASSERT_TRUE(record);
        EXPECT_EQ(record->RightsNotice, "(c) Leisure Charts 2004");
        auto* engine = dynamic_cast<TMapTech*>(record->Engine.get());
        ASSERT_NE(engine, nullptr);
        EXPECT_EQ(dynamic_cast<const TMapTech2710*>(engine) != nullptr, c.Older);
        // Files of one index share the engine's handle; closed, the record's engine holds none.
        engine->Close();

        const int before = OpenRasters(c.Component);
        TCvnMapInfo restored;
        RestoreEngineRecord(restored, engine->SaveToString());
        const auto* copy = dynamic_cast<const TMapTech*>(restored.Engine.get());
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(dynamic_cast<const TMapTech2710*>(copy) != nullptr, c.Older);
        EXPECT_TRUE(copy->IsLoaded());
        EXPECT_TRUE(copy->CanDraw());
        EXPECT_EQ(copy->Title(), engine->Title());
        EXPECT_EQ(OpenRasters(c.Component), before + 1);
        const TDoublePoint pixel = copy->LatLonToPixel({50.25, -1.5});
        // The closed engine converts through the calibration of its border, as near as a pixel.
        EXPECT_NEAR(pixel.X, engine->LatLonToPixel({50.25, -1.5}).X, 1);
        EXPECT_NEAR(pixel.Y, engine->LatLonToPixel({50.25, -1.5}).Y, 1);

        const auto reader = OpenEngineRecord(restored);
        ASSERT_TRUE(reader);
        EXPECT_NEAR(reader->LatLonToPixel({50.25, -1.5}).X, pixel.X, 1);
    }
}

TEST_F(VmiRaster, AnImageThatDoesNotOpenGivesTheEnginesReason) {
    const int before = OpenRasters("vmi");
    TMapTech engine;
    EXPECT_THAT([&] { engine.Open(WriteImage("stale.gvg", "error\t205\n")); },
                ThrowsMessage<ECorvane>(HasSubstr("stale.gvg: 205 - File Has Invalid Edition Stamp")));
    EXPECT_FALSE(engine.IsLoaded());
    EXPECT_EQ(OpenRasters("vmi"), before);
    // An image larger than any screen could page through is not believed.
    EXPECT_THROW(engine.Open(WriteImage("vast.gvg", "size\t100000000\t800\n")), EMapTech);
    EXPECT_FALSE(engine.IsLoaded());
    EXPECT_EQ(OpenRasters("vmi"), before);

    // A stored image that no longer opens is not loaded, and keeps its description.
    engine.Open(WriteImage("later.gvg"));
    const QByteArray stored = engine.SaveToString();
    WriteHomeFile("later.gvg", "GVG\nerror\t203\n");
    TMapTech restored;
    restored.LoadFromString(stored);
    EXPECT_FALSE(restored.IsLoaded());
    EXPECT_EQ(restored.Title(), "The Solent and Approaches");
}

TEST_F(VmiRaster, WithoutTheEngineTheStoredDescriptionStands) {
    TMapTech engine;
    engine.Open(WriteImage("solent.gvg"));
    const QByteArray stored = engine.SaveToString();
    const TDoublePoint pixel = engine.LatLonToPixel({50.25, -1.5});

    SetRasterImageLibrary(TRasterImageEngine::Current, nullptr);
    TMapTech restored;
    restored.LoadFromString(stored);
    EXPECT_TRUE(restored.IsLoaded());
    EXPECT_FALSE(restored.CanDraw());
    EXPECT_NEAR(restored.LatLonToPixel({50.25, -1.5}).X, pixel.X, 1);
    EXPECT_THAT([&] { restored.EnsureChartOpen(); }, ThrowsMessage<EMissingComponent>(HasSubstr("vmi")));
    EXPECT_THAT([&] { TMapTech().Open(WriteImage("other.gvg")); }, ThrowsMessage<EMissingComponent>(HasSubstr("vmi")));
}

}  // namespace
