#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QScopeGuard>

#include "core/graphics/display_mode.h"
#include "core/profile/program_folders.h"
#include "platform/byte_stream.h"
#include "platform/component_library.h"
#include "platform/settings.h"
#include "raster/engine/map_tech_map.h"
#include "support/test_support.h"

namespace {

using testing::HasSubstr;
using testing::ThrowsMessage;

// See the chart library's double for what its charts are.
QRgb DayColour(int x, int y) {
    const int i = (x / 4 + y / 4) % 256;
    return qRgb(i, 255 - i, 7 * i % 256);
}

void UseDoubles() {
    AddComponentFolder(QCoreApplication::applicationDirPath() + "/doubles");
}

/// Charts that the chart library's double holds open.
int OpenCharts() {
    TComponentLibrary library("MTsdk");
    int (*count)() = nullptr;
    library.Bind(count, "MT_OpenChartCount");
    return count();
}

QString WriteChart(const QString& name, const QByteArray& text = "1000 800 256 256 25000 1 50.5 -2 50 -1") {
    return WriteHomeFile(name, text);
}

TEST(MapTech, NamesTheMissingLibrary) {
    if (TComponentLibrary::IsAvailable("MTsdk")) GTEST_SKIP() << "the chart library's double is already loaded";
    TMapTech engine;
    EXPECT_THAT([&] { engine.Open(WriteChart("a.cap")); },
                ThrowsMessage<EMissingComponent>(HasSubstr("Library not found: \"MTsdk\"")));
    EXPECT_FALSE(engine.IsLoaded());
}

TEST(MapTech, NamesALibraryThatDoesNotLoadAndFindsItInTheProgramsOwnFolder) {
    const QString lib = HomePath("lib45/");
    QDir().mkpath(lib + "Maptech5");
    AppSettings("Directory").WriteString("Lib45", lib);
    ForgetProgramFolders();
    const QString installed = WriteHomeFile("lib45/Maptech5/libMTsdk.so", "not a library");
    TMapTech engine;
    EXPECT_THAT([&] { engine.Open(WriteChart("a.cap")); },
                ThrowsMessage<EMapTech>(HasSubstr("libMTsdk.so: Cannot load library")));
    EXPECT_FALSE(engine.IsLoaded());

    QFile::remove(installed);
    ASSERT_TRUE(QFile::copy(QCoreApplication::applicationDirPath() + "/doubles/libMTsdk.so", installed));
    engine.Open(WriteChart("a.cap"));
    EXPECT_TRUE(engine.IsLoaded());
}

TEST(MapTech, NamesTheMissingRasterImageEngine) {
    const struct {
        const char* Name;
        const char* Component;
        bool Older;
    } cases[] = {{"solent.gvg", "vmi", false}, {"IK3D.INI", "vmi", false}, {"norm.ini", "vmi2710", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString file = WriteHomeFile(c.Name, "GVG\n");
        EXPECT_TRUE(IsRasterImageFile(file));
        auto engine = TMapTech::ForFile(file);
        EXPECT_EQ(dynamic_cast<TMapTech2710*>(engine.get()) != nullptr, c.Older);
        EXPECT_THAT([&] { engine->Open(file); }, ThrowsMessage<EMissingComponent>(HasSubstr(c.Component)));
        EXPECT_FALSE(engine->IsLoaded());
    }
    EXPECT_FALSE(IsRasterImageFile("settings.ini"));
    TMapTechMap reader;
    EXPECT_THROW(reader.Open(WriteHomeFile("settings.ini", "[Map]\n")), ECvnMapError);
}

TEST(MapTech, DescribesTheChartAndClosesIt) {
    UseDoubles();
    TMapTech engine;
    engine.Open(WriteChart("harbour.cap"));
    EXPECT_TRUE(engine.IsLoaded());
    EXPECT_FALSE(engine.CanDraw());
    EXPECT_EQ(engine.ImageSize(), QSize(1000, 800));
    EXPECT_EQ(engine.Scale(), 25000);
    EXPECT_EQ(engine.Title(), "harbour.cap");
    EXPECT_EQ(ToQDateTime(engine.EditionDate()).date(), QDate(2001, 7, 4));
    EXPECT_THAT(engine.InfoText().toStdString(), HasSubstr("Sounding Units: Fathoms"));
    ASSERT_EQ(engine.GetBorderPointCount(), 4);
    EXPECT_EQ(engine.GetBorderRecord(2).Pixel, (TDoublePoint{1000, 800}));
    EXPECT_EQ(engine.GetBorderRecord(-1), TRefPoint{});
    EXPECT_EQ(engine.GetBorderRecord(4), TRefPoint{});
    EXPECT_EQ(engine.GetCenterPixel(), QPoint(500, 400));

    // Closed, the chart converts through its calibration; open, through the library. Both agree.
    const TLatLong inside{50.3, -1.4};
    const TDoublePoint calibrated = engine.LatLonToPixel(inside);
    engine.EnsureChartOpen();
    const TDoublePoint exact = engine.LatLonToPixel(inside);
    EXPECT_NEAR(calibrated.X, exact.X, 0.5);
    EXPECT_NEAR(calibrated.Y, exact.Y, 2);
    const TLatLong back = engine.PixelToLatLon(exact);
    EXPECT_NEAR(back.Latitude, inside.Latitude, 1e-9);
    EXPECT_NEAR(back.Longitude, inside.Longitude, 1e-9);
    EXPECT_TRUE(engine.ContainsLatLon(inside));
    EXPECT_FALSE(engine.ContainsLatLon({50.3, -2.1}));

    // Reading the chart again keeps it.
    const QString file = engine.FileName();
    engine.Reopen();
    EXPECT_EQ(engine.FileName(), file);
    EXPECT_TRUE(engine.IsLoaded());

    // A chart that no longer opens for drawing is reported, and forgotten.
    engine.Close();
    WriteChart("harbour.cap", "damaged");
    EXPECT_THAT([&] { engine.EnsureChartOpen(); }, ThrowsMessage<EMapTech>(HasSubstr(file.toStdString())));
    EXPECT_FALSE(engine.IsLoaded());
    EXPECT_TRUE(engine.FileName().isEmpty());

    EXPECT_THROW(engine.Open(WriteChart("bad.cap", "damaged")), EMapTech);
    EXPECT_FALSE(engine.IsLoaded());
    EXPECT_THROW(engine.LatLonToPixel(inside), EMapTech);

    // A chart that the library opens without a header is refused and closed again, on opening and on drawing.
    ASSERT_EQ(OpenCharts(), 0);
    EXPECT_THROW(engine.Open(WriteChart("headless.cap", "headless")), EMapTech);
    EXPECT_EQ(OpenCharts(), 0);
    engine.Open(WriteChart("harbour.cap"));
    WriteChart("harbour.cap", "headless");
    EXPECT_THROW(engine.EnsureChartOpen(), EMapTech);
    EXPECT_EQ(OpenCharts(), 0);
}

TEST(MapTech, StoresItsDescription) {
    UseDoubles();
    TMapTech engine;
    engine.Open(WriteChart("harbour.cap"));
    const QByteArray stored = engine.SaveToString();

    TMapTech restored;
    restored.LoadFromString(stored.left(52));
    EXPECT_FALSE(restored.IsLoaded());
    EXPECT_THROW(restored.LoadFromString(stored.left(stored.size() - 40)), ECorvane);
    EXPECT_FALSE(restored.IsLoaded());

    restored.LoadFromString(stored);
    EXPECT_TRUE(restored.IsLoaded());
    EXPECT_EQ(restored.SaveToString(), stored);
    EXPECT_EQ(restored.FileName(), engine.FileName());
    EXPECT_EQ(restored.InfoText(), engine.InfoText());
    EXPECT_EQ(restored.SoundingUnits(), "Fathoms");
    for (const TDoublePoint pixel : {TDoublePoint{10, 20}, TDoublePoint{990, 700}}) {
        const TLatLong a = engine.PixelToLatLon(pixel);
        const TLatLong b = restored.PixelToLatLon(pixel);
        EXPECT_DOUBLE_EQ(a.Latitude, b.Latitude);
        EXPECT_DOUBLE_EQ(a.Longitude, b.Longitude);
    }

    // A record of version 1 keeps no information text, even with bytes after it.
    QByteArray first = stored;
    first[0] = 1;
    restored.LoadFromString(first);
    EXPECT_TRUE(restored.InfoText().isEmpty());

    // A border point beyond the border is not set, and one on it is.
    TMapTech bordered;
    bordered.LoadFromString(stored);
    bordered.SetBorderRecord(4, {{1, 1}, {1, 1}});
    bordered.SetBorderRecord(0, {{50.5, -2}, {1, 2}});
    EXPECT_EQ(bordered.GetBorderRecord(0).Pixel, (TDoublePoint{1, 2}));
    EXPECT_EQ(bordered.GetBorderPointCount(), 4);
}

TEST(MapTech, AStoredNameBeginningWithZeroIsAChartInTheMapLibrarysFolder) {
    const QString library = GetMapLibraryFolder();
    const struct {
        const char* Stored;
        QString Opened;
    } cases[] = {{"0MAP.KAP", QDir(library).filePath("0MAP.KAP")},
                 {"0Charts\\Solent\\HARBOUR.KAP", QDir(library).filePath("HARBOUR.KAP")},
                 {"/charts/0MAP.KAP", "/charts/0MAP.KAP"},
                 {"MAP.KAP", "MAP.KAP"}};
    for (const auto& c : cases) {
        ByteWriter out;
        out.I32(4).I32(100).I32(100).F32(0).I32(1).F64(0).I32(0);
        out.Text32(c.Stored).Text32("x").U32(0).I32(4).I32(1);
        TMapTech engine;
        engine.LoadFromString(out.Data());
        EXPECT_EQ(engine.FileName(), c.Opened) << c.Stored;
    }
}

TEST(MapTech, TellsPointsInsideTheBorder) {
    // An L-shaped border, with a horizontal edge on the ray from some of the points.
    const TDoublePoint corners[] = {{0, 0}, {100, 0}, {100, 50}, {50, 50}, {50, 100}, {0, 100}};
    struct TCase {
        TDoublePoint Point;
        bool Inside;
    };
    const TCase cases[] = {{{10, 10}, true}, {{75, 25}, true},   {{75, 75}, false}, {{25, 75}, true},
                           {{75, 50}, true}, {{120, 50}, false}, {{-5, 50}, false}};
    TMapTech shaped;
    {
        ByteWriter out;
        out.I32(4).I32(100).I32(100).F32(0).I32(1).F64(0).I32(6);
        for (const TDoublePoint& corner : corners) out.F64(50).F64(-1).F64(corner.Y).F64(corner.X);
        out.Text32("x.cap").Text32("x").U32(0).I32(4).I32(1);
        shaped.LoadFromString(out.Data());
    }
    for (const TCase& test : cases) {
        EXPECT_EQ(shaped.PixelInBorder(test.Point), test.Inside) << test.Point.X << ", " << test.Point.Y;
    }
}

TEST(MapTechMap, DrawsTheChartAndLeavesUnreadableTilesBlank) {
    UseDoubles();
    TMapTechMap map;
    map.Open(WriteChart("harbour.cap", "1000 800 256 256 25000 1 50.5 -2 50 -1 2 1"));
    ASSERT_TRUE(map.IsReferenced());
    EXPECT_EQ(map.GetMapType(), TRasterMapType::Engine);
    ASSERT_NE(map.MapInfo(), nullptr);
    EXPECT_EQ(map.MapInfo()->Scale, 25000);

    const QImage all = map.DrawRect({0, 0, 1000, 800});
    for (const QPoint pixel : {QPoint(0, 0), QPoint(999, 799), QPoint(700, 300), QPoint(100, 10)}) {
        EXPECT_EQ(all.pixel(pixel), DayColour(pixel.x(), pixel.y())) << pixel.x() << ", " << pixel.y();
    }
    // Tile (2, 1) cannot be read, and is blank: of one colour, not of another place.
    EXPECT_NE(all.pixel(300, 100), DayColour(300, 100));
    EXPECT_EQ(all.pixel(300, 100), all.pixel(511, 255));
    EXPECT_EQ(all.pixel(300, 100), all.pixel(256, 0));

    const TLatLong position = map.PixelToLatLon({250, 600});
    const TDoublePoint pixel = map.LatLonToPixel(position);
    EXPECT_NEAR(pixel.X, 250, 1e-6);
    EXPECT_NEAR(pixel.Y, 600, 1e-6);
}

TEST(MapTechMap, BuildsItsOverviewOnAWorkerBandByBandAndStopsItOnClosing) {
    UseDoubles();
    TMapTechMap map;
    map.Open(WriteChart("wide.cap", "4000 3000 256 256 25000 1 50.5 -2 50 -1"));
    map.OverviewSize = {500, 500};
    int bands = 0;
    map.OnOverviewChange = [&] { ++bands; };
    // At most 512 pixels each way, whatever the room and the chart's shape: the chart is read at a quarter of its
    // size, 750 rows, in three bands of 256.
    EXPECT_TRUE(map.GetOverview().isNull());
    ASSERT_TRUE(WaitUntil([&] { return bands == 3; }));
    const QImage overview = map.GetOverview();
    EXPECT_EQ(overview.size(), QSize(512, 512));
    EXPECT_EQ(overview, map.GetBitmap());
    Settle();
    EXPECT_EQ(bands, 3);

    // The picture does not depend on the window: a new room, or night, keeps it and reads nothing again.
    const auto restore = qScopeGuard([] { SetDisplayMode(DisplayMode::Day); });
    map.OverviewSize = {250, 250};
    EXPECT_EQ(map.GetOverview(), overview);
    SetDisplayMode(DisplayMode::Night);
    EXPECT_EQ(map.GetOverview(), overview);
    EXPECT_FALSE(WaitUntil([&] { return bands > 3; }, std::chrono::milliseconds(500)));
    EXPECT_EQ(map.GetOverview(), overview);

    // Closing waits for the worker, and what it had handed over is dropped.
    map.Close();
    Settle();
    EXPECT_EQ(bands, 3);
    EXPECT_TRUE(map.GetOverview().isNull());
}

TEST(MapTechMap, OpensFromTheRecordAndUsesTheNightPalette) {
    UseDoubles();
    TCvnMapInfo record = *LoadEngineRecord(WriteChart("harbour.cap"));
    TCvnMapInfo restored;
    RestoreEngineRecord(restored, record.Engine->SaveToString());
    EXPECT_EQ(restored.Name, "harbour  harbour.cap");
    auto reader = OpenEngineRecord(restored);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->DrawRect({40, 40, 1, 1}).pixel(0, 0), DayColour(40, 40));

    // The view turns to the night palette; the overview keeps the chart's own colours.
    SetDisplayMode(DisplayMode::Night);
    reader->OverviewSize = {1000, 800};
    QImage night(1, 1, QImage::Format_RGB32);
    {
        QPainter painter(&night);
        painter.translate(-40, -40);
        reader->Paint(painter, {0, 0, 1, 1});
    }
    const QImage overview = reader->GetBitmap();
    SetDisplayMode(DisplayMode::Day);
    EXPECT_EQ(qGreen(night.pixel(0, 0)), 0);
    EXPECT_GT(qRed(night.pixel(0, 0)), 0);
    const QImage day = reader->GetBitmap();
    EXPECT_EQ(overview, day);
    EXPECT_GT(qGreen(overview.pixel(overview.width() / 2, overview.height() / 2)), 0);

    EXPECT_EQ(OpenEngineRecord(TCvnMapInfo{}), nullptr);
}

/// An 8-bit PCX picture of one colour.
QByteArray OneColourPcx(int side, QRgb colour) {
    ByteWriter out;
    out.U8(10).U8(5).U8(1).U8(8).U16(0).U16(0).U16(side - 1).U16(side - 1).U16(72).U16(72).Fill(48);
    out.U8(0).U8(1).U16(side).U16(1).Fill(58);
    for (int row = 0; row < side; ++row) {
        for (int left = side; left > 0; left -= std::min(left, 63)) out.U8(0xC0 | std::min(left, 63)).U8(7);
    }
    out.U8(12);
    for (int i = 0; i < 256; ++i) {
        const QRgb entry = i == 7 ? colour : i == 255 ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
        out.U8(qRed(entry)).U8(qGreen(entry)).U8(qBlue(entry));
    }
    return out.Data();
}

TEST(MapTech, DrawsAPcxTileSetFromTheFilesOfItsFolder) {
    UseDoubles();
    QDir().mkpath(HomePath("set/HDR"));
    QDir().mkpath(HomePath("set/coast"));
    const QString header = WriteHomeFile("set/HDR/coast.hdr", "512 256 256 256 50000 1 50.5 -2 50 -1");
    WriteHomeFile("set/coast/coast.B01", OneColourPcx(256, qRgb(10, 200, 30)));

    TMapTechMap map;
    map.Open(header);
    ASSERT_TRUE(map.Engine()->IsPcxTileSet());
    EXPECT_EQ(map.Engine()->PcxTileFile(2, 10), HomePath("set/coast/coast.B10"));
    const QImage pixels = map.DrawRect({0, 0, 512, 256});
    EXPECT_EQ(pixels.pixel(300, 100), qRgb(10, 200, 30));
    // The tile of column 1 has no file, and is blank.
    EXPECT_EQ(pixels.pixel(100, 100), pixels.pixel(0, 0));
    EXPECT_NE(pixels.pixel(100, 100), qRgb(10, 200, 30));

    // At night the chart's own night colours take the place of the files' entries; at dusk, for want of its own, the
    // colours made from the chart's day colours.
    const auto day = qScopeGuard([] { SetDisplayMode(DisplayMode::Day); });
    for (const DisplayMode mode : {DisplayMode::Night, DisplayMode::Dusk}) {
        SetDisplayMode(mode);
        const QList<QRgb> chart = mode == DisplayMode::Night ? map.Engine()->NightPalette()
                                                             : CreateDisplayModePalette(map.Engine()->DayPalette());
        ASSERT_GT(chart.size(), 7);
        QImage view(512, 256, QImage::Format_RGB32);
        QPainter painter(&view);
        map.Paint(painter, view.rect());
        painter.end();
        EXPECT_EQ(view.pixel(300, 100), chart[7]);
    }
}

TEST(MapTech, PlacesEcwImagesByTheirOwnCoordinates) {
    UseDoubles();
    // See the ECW renderer's double: "width height failingRow projection datum units originX originY cellWidth
    // cellHeight". Easting 500000 of UTM zone 32 lies on 9 degrees east; northing 5538631 lies near 50 degrees north.
    struct TCase {
        const char* Image;
        const char* Jpr;
        TEcwGeoMode Mode;
        TLatLong TopLeft;
    };
    const TCase cases[] = {
        {"1000 800 800 GEODETIC WGS84 DEGREES 10 50 0.001 -0.001", nullptr, TEcwGeoMode::ImageProjection, {50, 10}},
        {"1000 800 800 NUTM32 WGS84 METERS 500000 5538631 10 -10", nullptr, TEcwGeoMode::ImageProjection, {50, 9}},
        // Feet of the image's own header.
        {"1000 800 800 NUTM32 WGS84 FEET 1640420 18171361 30 -30", nullptr, TEcwGeoMode::ImageProjection, {50, 9}},
        // A ".JPR" file that names only a datum and a projection places an image whose own has none.
        {"1000 800 800 LOCAL RAW METERS 500000 5538631 10 -10",
         "pr=UTM\nzn=32U\n",
         TEcwGeoMode::JprProjection,
         {50, 9}},
        // The image's own coordinates come before the file's.
        {"1000 800 800 GEODETIC WGS84 DEGREES 10 50 0.001 -0.001",
         "pr=UTM\nzn=32U\n",
         TEcwGeoMode::ImageProjection,
         {50, 10}},
        // A projection that only the component knows, a Lambert grid, is placed by the component's own conversion.
        {"1000 800 800 LM2SP ETRS89 METERS 2000 1000 10 -10 49.99 8.98 0.00001",
         nullptr,
         TEcwGeoMode::ImageProjection,
         {50, 9}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Image);
        QFile::remove(HomePath("own.jpr"));
        if (c.Jpr) WriteHomeFile("own.jpr", c.Jpr);
        const QString image = WriteHomeFile("own.ecw", c.Image);
        TMapTech engine;
        engine.Open(image);
        ASSERT_TRUE(engine.IsLoaded());
        EXPECT_EQ(engine.EcwGeoMode(), c.Mode);
        const TLatLong topLeft = engine.PixelToLatLon({0, 0});
        EXPECT_NEAR(topLeft.Latitude, c.TopLeft.Latitude, 1e-4);
        EXPECT_NEAR(topLeft.Longitude, c.TopLeft.Longitude, 1e-4);
        EXPECT_EQ(engine.GetBorderRecord(2).Pixel, (TDoublePoint{1000, 800}));
        EXPECT_NEAR(engine.GetBorderRecord(0).Location.Latitude, c.TopLeft.Latitude, 1e-4);
        const TDoublePoint back = engine.LatLonToPixel(engine.PixelToLatLon({900, 400}));
        EXPECT_NEAR(back.X, 900, 1e-3);
        EXPECT_NEAR(back.Y, 400, 1e-3);

        // The library's record converts through the renderer again, and its reader shows the pixel there.
        TCvnMapInfo record;
        RestoreEngineRecord(record, engine.SaveToString());
        EXPECT_NEAR(record.LatLonToPixel(engine.PixelToLatLon({900, 400})).X, 900, 1e-3);
        auto reader = OpenEngineRecord(record);
        ASSERT_NE(reader, nullptr);
        EXPECT_EQ(reader->DrawRect({900, 400, 1, 1}).pixel(0, 0), qRgb(225, 100, 0));
    }

    // A datum that the image names moves its positions off WGS84 by the datum's shift, some 100 metres for ED50.
    const QString ed50 = WriteHomeFile("ed50.ecw", "1000 800 800 GEODETIC ED50 DEGREES 10 50 0.001 -0.001");
    TMapTech shifted;
    shifted.Open(ed50);
    ASSERT_TRUE(shifted.IsLoaded());
    const TLatLong corner = shifted.PixelToLatLon({0, 0});
    const double metres = std::hypot((corner.Latitude - 50) * 111e3, (corner.Longitude - 10) * 71e3);
    EXPECT_GT(metres, 50);
    EXPECT_LT(metres, 250);

    // Coordinates that are no place on the earth, or a projection that the program does not know, place nothing.
    for (const char* unplaced :
         {"1000 800 800 GEODETIC WGS84 DEGREES 1000 50 0.001 -0.001", "1000 800 800 MYGRID WGS84 METERS 0 0 1 1",
          "1000 800 800 NUTM32 WGS84 METERS 1e300 1e300 1 1", "1000 800 800 LOCAL RAW METERS 0 0 1 1"}) {
        SCOPED_TRACE(unplaced);
        TMapTech engine;
        engine.Open(WriteHomeFile("unplaced.ecw", unplaced));
        EXPECT_FALSE(engine.IsLoaded());
    }
}

TEST(MapTech, PlacesEcwImagesByTheirCalibrationFile) {
    UseDoubles();
    // See the ECW renderer's double: red is a pixel's column divided by four, and green its row.
    const QString image = WriteHomeFile("photo.ecw", "1000 800 800");
    TMapTech engine;
    engine.Open(image);
    EXPECT_FALSE(engine.IsLoaded());
    EXPECT_FALSE(LoadEngineRecord(image));

    WriteHomeFile("photo.jpr", "pr=Mercator\nrp1=50,10,0,0\nrp2=50,11,1000,0\nrp3=49,10,0,800\n");
    engine.Open(image);
    ASSERT_TRUE(engine.IsLoaded());
    EXPECT_EQ(engine.GetBorderRecord(2).Pixel, (TDoublePoint{1000, 800}));
    EXPECT_NEAR(engine.PixelToLatLon({500, 0}).Longitude, 10.5, 1e-6);

    // The stored form opens the image at once, and is not loaded when the image is no longer placed.
    const QByteArray stored = engine.SaveToString();
    TMapTech restored;
    restored.LoadFromString(stored);
    EXPECT_TRUE(restored.IsLoaded());
    QFile::remove(HomePath("photo.jpr"));
    restored.LoadFromString(stored);
    EXPECT_FALSE(restored.IsLoaded());
    EXPECT_EQ(restored.SaveToString(), stored);

    WriteHomeFile("photo.jpr", "pr=Mercator\nrp1=50,10,0,0\nrp2=50,11,1000,0\nrp3=49,10,0,800\n");
    TCvnMapInfo record;
    RestoreEngineRecord(record, stored);
    auto reader = OpenEngineRecord(record);
    ASSERT_NE(reader, nullptr);
    EXPECT_TRUE(reader->IsTrueColour());
    EXPECT_EQ(reader->DrawRect({900, 400, 1, 1}).pixel(0, 0), qRgb(225, 100, 0));
    // A reduced view is the renderer's own reduction (blue in the double), not an average of full-size tiles. The
    // overview has at most 512 pixels each way, and the image is stretched into it.
    WriteHomeFile("large.ecw", "2000 1600 1600");
    WriteHomeFile("large.jpr", "pr=Mercator\nrp1=50,10,0,0\nrp2=50,11,2000,0\nrp3=49,10,0,1600\n");
    TMapTechMap large;
    large.Open(HomePath("large.ecw"));
    large.OverviewSize = {250, 200};
    const QImage overview = large.GetBitmap();
    ASSERT_EQ(overview.size(), QSize(512, 512));
    const QRgb pixel = overview.pixel(100, 100);
    EXPECT_EQ(qBlue(pixel), 255);
    EXPECT_NEAR(qRed(pixel), 100 * 2000 / 512 / 4, 2);
    EXPECT_NEAR(qGreen(pixel), 100 * 1600 / 512 / 4, 2);
}

}  // namespace
