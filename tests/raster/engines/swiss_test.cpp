#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QPainter>
#include <QScopeGuard>

#include "core/profile/program_folders.h"
#include "geodesy/projections/shared_grids.h"
#include "platform/component_library.h"
#include "platform/settings.h"
#include "raster/swiss/swiss_bindings.h"
#include "raster/swiss/swiss_map.h"
#include "support/dialog_script.h"
#include "support/raster/doubles/swiss_colours.h"
#include "support/test_support.h"

namespace {

using testing::HasSubstr;
using testing::ThrowsMessage;

QRgb Ground(double easting, double northing, double metresPerPixel) {
    return SwissGroundColour(easting, northing, metresPerPixel) | 0xFF000000u;
}

// A map of 2 km by 1 km at 5 m a pixel, in tiles of 1 km.
QString WriteDatabase(const QString& name = "pima0025be0001", const QByteArray& profile = "1000 25 5",
                      const QByteArray& points =
                          "<point x='600000' y='200000'/><point x='602000' y='200000'/>"
                          "<point x='602000' y='201000'/><point x='600000' y='201000'/>") {
    WriteHomeFile(name + ".blb", "");
    WriteHomeFile(name + ".xol", "<overlays><other/><overlay><shapes><shape><points>" + points +
                                     "</points></shape></shapes>"
                                     "</overlay></overlays>");
    return WriteHomeFile(name + ".VDB", profile);
}

class SwissMaps : public testing::Test {
protected:
    void SetUp() override { AddComponentFolder(QCoreApplication::applicationDirPath() + "/doubles"); }
};

TEST(SwissNames, FormatTheDatabaseNames) {
    const QString separator = QLocale().groupSeparator();
    EXPECT_EQ(FormatVdbName("pima0025be0001", 25), "3 - Bern 1:25" + separator + "000");
    EXPECT_EQ(FormatVdbName("pima1000ch0001", 1000), "Switzerland 1:1" + separator + "000" + separator + "000");
    EXPECT_EQ(FormatVdbName("orto0025ti0001", 25), "7 - Ticino Aerial photographs 1:25" + separator + "000");
    EXPECT_EQ(FormatVdbName("orto0500ch0001", 500), "Switzerland Satellite Image 1:500" + separator + "000");
    EXPECT_EQ(FormatVdbName("pima0025xx0001", 25), "pima0025xx0001");

    EXPECT_TRUE(IsSwissMapFile(WriteDatabase()));
    EXPECT_FALSE(IsSwissMapFile(WriteHomeFile("pima0025be0002.VDB", "1000 25 5")));
    EXPECT_FALSE(IsSwissMapFile(WriteHomeFile("plan0025be0001.VDB", "1000 25 5")));
}

TEST(SwissNames, ReadTheBorderOfTheOverlay) {
    WriteDatabase("pima0050gr0001", "1000 50 5", "");
    const auto whole = ReadBorderPolygon(HomePath("pima0050gr0001.xol"));
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->size(), 4u);
    EXPECT_EQ(whole->front(), (TDoublePoint{450000, 44000}));
    EXPECT_FALSE(ReadBorderPolygon(WriteHomeFile("a.xol", "<overlay/>")));
    EXPECT_FALSE(ReadBorderPolygon(WriteHomeFile("b.xol", "<overlays><overlay><shapes/></overlay></overlays>")));
    EXPECT_FALSE(ReadBorderPolygon(WriteHomeFile(
        "c.xol",
        "<overlays><overlay><shapes><shape><points><point x='1' y='2'/></points></shape></shapes></overlay>"
        "</overlays>")));
}

TEST_F(SwissMaps, DrawsTheDatabaseAndPlacesIt) {
    TCvnSwissMap map;
    map.Open(WriteDatabase());
    EXPECT_EQ(map.ImageSize(), QSize(400, 200));
    ASSERT_NE(map.MapInfo(), nullptr);
    EXPECT_EQ(map.MapInfo()->Scale, 25000);
    EXPECT_EQ(map.GetInfoText(), map.MapInfo()->Name);

    const QImage pixels = map.DrawRect({0, 0, 400, 200});
    for (const QPoint pixel : {QPoint(0, 0), QPoint(399, 199), QPoint(250, 120), QPoint(199, 0)}) {
        EXPECT_EQ(pixels.pixel(pixel), Ground(600000 + pixel.x() * 5, 201000 - pixel.y() * 5, 5))
            << pixel.x() << ", " << pixel.y();
    }

    const TLatLong location = SwissGridProjection().XYToWgs84({601000, 200500});
    const TDoublePoint pixel = map.LatLonToPixel(location);
    // The datum shift goes there and back within millimetres.
    EXPECT_NEAR(pixel.X, 200, 0.01);
    EXPECT_NEAR(pixel.Y, 100, 0.01);
    const TDoublePoint recorded = map.MapInfo()->LatLonToPixel(location);
    EXPECT_NEAR(recorded.X, 200, 0.5);
    EXPECT_NEAR(recorded.Y, 100, 0.5);

    // Printing and export draw at full size whatever the view's zoom was.
    QImage view(200, 100, QImage::Format_RGB32);
    QPainter painter(&view);
    painter.scale(300.0 / ZoomUnit, 300.0 / ZoomUnit);
    map.Paint(painter, view.rect());
    painter.end();
    EXPECT_EQ(map.DrawRect({0, 0, 400, 200}), pixels);

    // The map is 2 tiles wide: the damaged one shows white.
    TCvnSwissMap damaged;
    damaged.Open(WriteDatabase("pima0025be0003", "1000 25 5 " + QByteArray::number(601 + 200 * 865)));
    EXPECT_EQ(damaged.DrawRect({300, 50, 1, 1}).pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_THROW(map.Open(WriteDatabase("pima0025be0004", "0 25 5")), ECvnSwiss);
    // An overlay that is gone by the time the border is read.
    EXPECT_THAT([&] { map.Open(WriteDatabase("pima0025be0005", "1000 25 5 -1 takesOverlay")); },
                testing::ThrowsMessage<ECvnSwiss>(testing::HasSubstr("Error reading polygon.")));
}

TEST_F(SwissMaps, TheTileLibraryIsUnloadedWithItsLastMap) {
    ASSERT_TRUE(LoadChv3());
    {
        TCvnSwissMap first;
        first.Open(WriteDatabase());
        TCvnSwissMap second;
        second.Open(WriteDatabase("pima0025be0002"));
    }
    // Only the test's own load is left.
    EXPECT_NO_THROW(Chv3Init(1));
    UnloadChv3();
    EXPECT_THROW(Chv3Init(1), ECHV3);
}

TEST_F(SwissMaps, OpensMapsOfTheServer) {
    WriteHomeFile("swiss_server.txt", "Bern25 1000 800 25000 600000 200000 254\n");
    TSwissMap* server = TSwissMap::Instance();
    ASSERT_NE(server, nullptr);
    ASSERT_EQ(server->GetMapCount(), 1);
    EXPECT_EQ(server->GetRequiredCdFile(0), HomePath("Bern25.cd"));

    // The server is asked only for the part inside the map, and refuses any other.
    server->OpenMap(0);
    const QImage corner = server->Draw({990, 790, 20, 20});
    ASSERT_EQ(corner.size(), QSize(10, 10));
    EXPECT_EQ(corner.pixel(9, 9), Ground(600000 + 999 * 2.5, 200000 - 799 * 2.5, 2.5));
    // A restart waits while a map is open, and starts a new server once none is.
    const QString stopped = HomePath("swiss_server_killed.txt");
    EXPECT_EQ(TSwissMap::Restart(), server);
    EXPECT_FALSE(QFile::exists(stopped));
    server->CloseMap();
    server = TSwissMap::Restart();
    EXPECT_TRUE(QFile::exists(stopped));
    ASSERT_NE(server, nullptr);
    EXPECT_EQ(server->GetMapCount(), 1);

    TCvnSwissMap map;
    EXPECT_THROW(map.Open("SWISSMAP:Geneva"), ECvnSwiss);
    map.Open("swissmap:bern25");
    EXPECT_EQ(map.ImageSize(), QSize(1000, 800));
    EXPECT_EQ(map.DrawRect({700, 500, 1, 1}).pixel(0, 0), Ground(600000 + 700 * 2.5, 200000 - 500 * 2.5, 2.5));
    EXPECT_EQ(map.DrawRect({999, 799, 1, 1}).pixel(0, 0), Ground(600000 + 999 * 2.5, 200000 - 799 * 2.5, 2.5));
    const TDoublePoint pixel = map.LatLonToPixel(map.PixelToLatLon({123, 456}));
    EXPECT_NEAR(pixel.X, 123, 0.01);
    EXPECT_NEAR(pixel.Y, 456, 0.01);
    ASSERT_NE(map.MapInfo(), nullptr);
    EXPECT_EQ(map.MapInfo()->Name, "Bern25");
    // A map of the server has no overview.
    EXPECT_TRUE(map.GetBitmap().isNull());
}

// The server shows one map at a time. The view opens the next map before it lets go of the one shown, and that one
// must not close the map that took its place, neither when it is another nor when it is the same once more.
TEST_F(SwissMaps, AServerMapLetGoOfLeavesTheOneThatTookItsPlaceOpen) {
    WriteHomeFile("swiss_server.txt",
                  "Bern25 1000 800 25000 600000 200000 254\nThun25 1000 800 25000 610000 180000 254\n");
    for (const QString& next : {QString("swissmap:bern25"), QString("swissmap:thun25")}) {
        SCOPED_TRACE(next.toStdString());
        auto shown = std::make_unique<TCvnSwissMap>();
        shown->Open("swissmap:bern25");
        TCvnSwissMap taking;
        taking.Open(next);
        shown.reset();
        const double left = next.contains("thun") ? 610000 : 600000;
        const double top = next.contains("thun") ? 180000 : 200000;
        QImage pixel;
        EXPECT_NO_THROW(pixel = taking.DrawRect({700, 500, 1, 1}));
        ASSERT_FALSE(pixel.isNull());
        EXPECT_EQ(pixel.pixel(0, 0), Ground(left + 700 * 2.5, top - 500 * 2.5, 2.5));
        EXPECT_NO_THROW(taking.LatLonToPixel(taking.PixelToLatLon({123, 456})));
    }
}

// Two readers of server maps alive at once, as the main view and the 3D window's view: each draws and places its own
// map whichever opened last, and the closing of one leaves the other's map to it.
TEST_F(SwissMaps, TwoServerMapsReadAtOnceEachShowTheirOwn) {
    WriteHomeFile("swiss_server.txt",
                  "Bern25 1000 800 25000 600000 200000 254\nThun25 1000 800 25000 610000 180000 254\n");
    const auto showsOwn = [](TCvnSwissMap& map, double left, double top, QPoint pixel) {
        EXPECT_EQ(map.DrawRect({pixel, QSize(1, 1)}).pixel(0, 0),
                  Ground(left + pixel.x() * 2.5, top - pixel.y() * 2.5, 2.5));
        const TDoublePoint grid = SwissGridProjection().Wgs84ToXY(map.PixelToLatLon({100, 200}));
        EXPECT_NEAR(grid.X, left + 250, 0.01);
        EXPECT_NEAR(grid.Y, top - 500, 0.01);
    };
    TCvnSwissMap bern;
    bern.Open("swissmap:bern25");
    auto thun = std::make_unique<TCvnSwissMap>();
    thun->Open("swissmap:thun25");
    showsOwn(bern, 600000, 200000, {700, 500});
    showsOwn(*thun, 610000, 180000, {10, 20});
    thun.reset();
    showsOwn(bern, 600000, 200000, {100, 700});
}

// The record is fitted to the map's corners through the projection without the datum shift, while the map shifts the
// datum and converts by its grid frame; over the whole country the two part by a tenth of a pixel.
TEST_F(SwissMaps, TheRecordPlacesEveryPixelWhereTheMapDoes) {
    WriteHomeFile("swiss_server.txt",
                  "Bern25 4000 3200 25000 600000 200000 254\nSwitzerland 160000 110400 25000 450000 320000 254\n");
    struct TCase {
        const char* Map;
        QByteArray Profile;
        QByteArray Border;
    };
    const TCase cases[] = {
        {"swissmap:bern25", {}, {}},
        {"swissmap:switzerland", {}, {}},
        // The whole country, and a ragged sheet whose outline has more points than its corners.
        {"pima0100ch0001", "1000 100 25", ""},
        {"pima0025be0007", "1000 25 2.5",
         "<point x='600000' y='190000'/><point x='605000' y='190100'/><point x='610000' y='190000'/>"
         "<point x='609000' y='195000'/><point x='610000' y='198000'/><point x='603000' y='197000'/>"
         "<point x='600000' y='198000'/><point x='601000' y='194000'/>"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Map);
        TCvnSwissMap map;
        map.Open(c.Profile.isNull() ? QString(c.Map) : WriteDatabase(c.Map, c.Profile, c.Border));
        ASSERT_NE(map.MapInfo(), nullptr);
        const QSize size = map.ImageSize();
        for (int y = 0; y <= size.height(); y += size.height() / 16) {
            for (int x = 0; x <= size.width(); x += size.width() / 16) {
                const TDoublePoint pixel{double(x), double(y)};
                const TDoublePoint recorded = map.MapInfo()->LatLonToPixel(map.PixelToLatLon(pixel));
                EXPECT_LT(std::hypot(recorded.X - x, recorded.Y - y), 0.2) << x << ", " << y;
                const TDoublePoint back = map.LatLonToPixel(map.MapInfo()->FloatPixelToLatLon(pixel));
                EXPECT_LT(std::hypot(back.X - x, back.Y - y), 0.2) << x << ", " << y;
            }
        }
    }
}

TEST_F(SwissMaps, TheOverviewOfADatabaseIsBuiltOnAWorkerFromTheSouthUp) {
    // 2 km square at 5 m a pixel: two bands of the worker, the southern one first.
    TCvnSwissMap map;
    map.Open(WriteDatabase("pima0025be0001", "1000 25 5",
                           "<point x='600000' y='200000'/><point x='602000' y='200000'/>"
                           "<point x='602000' y='202000'/><point x='600000' y='202000'/>"));
    map.OverviewSize = {100, 50};
    QImage first;
    int bands = 0;
    map.OnOverviewChange = [&] {
        ++bands;
        if (first.isNull()) first = map.GetBitmap();
    };
    // The first call only starts the work, and returns at once.
    EXPECT_TRUE(map.GetBitmap().isNull());
    ASSERT_TRUE(WaitUntil([&] { return !first.isNull(); }));
    ASSERT_EQ(first.size(), QSize(1024, 1024));
    EXPECT_EQ(first.pixel(512, 20), qRgb(224, 224, 224)) << "the north is not built yet";
    const QRgb south = first.pixel(512, 1000);
    const QRgb ground = Ground(600000 + 1000, 200000 + 50, 5);
    EXPECT_NEAR(qGreen(south), qGreen(ground), 24);
    EXPECT_NEAR(qBlue(south), qBlue(ground), 24);
    ASSERT_TRUE(WaitUntil([&] { return map.GetBitmap().pixel(512, 20) != qRgb(224, 224, 224); }));
    const QImage built = map.GetBitmap();
    EXPECT_EQ(built.size(), QSize(1024, 1024));

    // Once built it stays: a window of another size reads nothing again.
    const int builtBands = bands;
    map.OverviewSize = {300, 300};
    EXPECT_EQ(map.GetBitmap(), built);
    EXPECT_FALSE(WaitUntil([&] { return bands > builtBands; }, std::chrono::milliseconds(500)));
    EXPECT_EQ(map.GetBitmap(), built);
}

TEST_F(SwissMaps, CountTheUsersOfADatabase) {
    ASSERT_TRUE(LoadChv3());
    const QString path = WriteDatabase();
    const int first = Chv3Open(path);
    ASSERT_GE(first, 0);
    EXPECT_EQ(Chv3Open(path), first);
    // Shutting down waits for the last user, and the file stays readable until then.
    Chv3ShutDown();
    Chv3Close(first);
    EXPECT_FALSE(Chv3GetTile(first, 600).isEmpty());
    Chv3Close(first);
    EXPECT_TRUE(Chv3GetTile(first, 600).isEmpty());
    EXPECT_EQ(Chv3Open(HomePath("none.vdb")), -1);
    UnloadChv3();
}

TEST_F(SwissMaps, AServerThatFailsToStartIsReportedAndKeptAndStoppedAtTheEnd) {
    WriteHomeFile("swiss_server.txt", "Bern25 1000 800 25000 600000 200000 254\n");
    WriteHomeFile("swiss_server_fails.txt", "");
    {
        TDialogScript user;
        user.Message("SwissMap_InitServer: 7");
        TSwissMap server;
        EXPECT_TRUE(user.Finished());
        EXPECT_EQ(server.GetMapCount(), 1) << "the instance is made all the same";
        EXPECT_FALSE(QFile::exists(HomePath("swiss_server_killed.txt")));
    }
    EXPECT_TRUE(QFile::exists(HomePath("swiss_server_killed.txt")));
    TDialogScript user;
    user.Message("SwissMap_InitServer: 7");
    ASSERT_NE(TSwissMap::Instance(), nullptr);
    EXPECT_TRUE(user.Finished());
    EXPECT_EQ(TSwissMap::Instance()->GetMapCount(), 1);
    // It is not started again, nor reported again, when it lists no maps.
    QFile::remove(HomePath("swiss_server.txt"));
    EXPECT_EQ(TSwissMap::Restart(), TSwissMap::Instance());
}

TEST_F(SwissMaps, AServerMapIsRefusedByNameOfTheSwitch) {
    WriteHomeFile("swiss_server.txt", "Bern25 1000 800 25000 600000 200000 254\n");
    TSwissMap::SetDisabled(true);
    const auto restore = qScopeGuard([] { TSwissMap::SetDisabled(false); });
    EXPECT_THAT([] { TSwissMap server; }, ThrowsMessage<ECvnSwiss>(HasSubstr("/NoSwiss")));
    EXPECT_EQ(TSwissMap::Instance(), nullptr);
    TCvnSwissMap map;
    EXPECT_THAT([&] { map.Open("SWISSMAP:Bern25"); },
                ThrowsMessage<ECvnSwiss>(HasSubstr("/NoSwiss command line option specified")));
}

TEST(SwissServer, TheProductsFolderGetsTheProgramsServerAndServesIt) {
    WriteHomeFile("swiss_server.txt", "Bern25 1000 800 25000 600000 200000 254\n");
    const QString product = HomePath("Swiss Map/");
    const QString lib = HomePath("lib45/");
    QDir().mkpath(product);
    QDir().mkpath(lib + "Swissmap");
    AppSettings("Directory").WriteString("Lib45", lib);
    ForgetProgramFolders();
    Settings(R"(Software\AXS Technologies\Swiss Map)", SettingsScope::Machine).WriteString("apppath", product);
    ASSERT_TRUE(QFile::copy(QCoreApplication::applicationDirPath() + "/doubles/libmpPixSrv.so",
                            lib + "Swissmap/libmpPixSrv.so"));

    ASSERT_NE(TSwissMap::Instance(), nullptr) << "found in the product's folder alone";
    EXPECT_EQ(TSwissMap::Instance()->GetMapCount(), 1);
    EXPECT_FALSE(QFile::exists(lib + "Swissmap/libmpPixSrv.so"));
    EXPECT_TRUE(QFile::exists(product + "libmpPixSrv.so"));
}

TEST(SwissServer, AServerThatIsThereButDoesNotLoadIsNamedWithTheSystemsReason) {
    const QString product = HomePath("Swiss Map/");
    Settings(R"(Software\AXS Technologies\Swiss Map)", SettingsScope::Machine).WriteString("apppath", product);
    const QString broken = WriteHomeFile("Swiss Map/libmpPixSrv.so", "not a library");
    const auto away = qScopeGuard([&] { QFile::remove(broken); });
    TDialogScript user;
    user.Message("libmpPixSrv.so: Cannot load library");
    EXPECT_EQ(TSwissMap::Instance(), nullptr);
    EXPECT_TRUE(user.Finished()) << "told once, at the first ask";
    EXPECT_EQ(TSwissMap::Instance(), nullptr);
    TCvnSwissMap map;
    EXPECT_THAT([&] { map.Open("SWISSMAP:Bern25"); },
                ThrowsMessage<ECvnSwiss>(HasSubstr("libmpPixSrv.so: Cannot load library")));
}

}  // namespace
