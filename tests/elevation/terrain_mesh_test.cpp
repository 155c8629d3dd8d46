/*
 * Checks the path of terrain from dataset files to the 3D scene, against a double of the mesh
 * library. ScanTrennikDatasets opens the files of a folder, TTrennikMesh builds triangles for an
 * area when it is first asked for them, TTrennikThread does so in the background, and
 * TTerrainScene takes the finished mesh and cuts its area out of the drape. The library and the
 * list of datasets are shared by the whole process, so loading, starting, shutting down and
 * unloading must come in that order and balance in each test. The drape's borders and the Mercator
 * conversions are tested without loading the library.
 */
#include <QCoreApplication>

#include <map>
#include <set>
#include <thread>

#include "elevation/meshes/trennik_mesh.h"
#include "elevation/meshes/trennik_worker.h"
#include "elevation/view3d/terrain_scene.h"
#include "geodesy/projections/trennik_mercator.h"
#include "platform/component_library.h"
#include "support/test_support.h"

using testing::HasSubstr;
using testing::ThrowsMessage;

namespace {

/// A dataset of the double: extents, origin, tile grid, height and the tile that fails.
QString WriteDataset(const QString& name, const QString& layout) {
    // In "0 0 200 100 0 0 2 1 1 101", for example, the extents are 0 0 200 100, the origin 0 0,
    // the grid 2 by 1 tiles, the height 1, and 101 stands for the failing tile.
    return WriteHomeFile(name, ("TRENNIK " + layout).toLatin1());
}

/// Holds the library for one test.
struct TerrainLibrary : testing::Test {
    // The folder must be known before the library is loaded, and the library loaded before it is
    // started. LoadTrennikLib returns true only for the first load, so the assertion also fails
    // when an earlier test left the library loaded.
    void SetUp() override {
        AddComponentFolder(QCoreApplication::applicationDirPath() + "/doubles");
        ASSERT_TRUE(LoadTrennikLib());
        ASSERT_TRUE(Trennik::InitTrennikLib(0, 0, 4096, 0, 4096));
    }
    // Shutting down calls into the library, so it has to come before the unload.
    void TearDown() override {
        Trennik::ShutDownTrennikLib();
        UnloadTrennikLib();
    }
};

TEST(TerrainMeshTexture, IsTheDrapeWithItsOutermostFourPixelsOpaqueWhite) {
    // In 12 by 10 pixels a border of four leaves columns 4 to 7 and rows 4 and 5. The points below
    // lie on both sides of each of those edges.
    QImage drape(12, 10, QImage::Format_RGB32);
    drape.fill(qRgb(200, 30, 30));
    const QImage picture = AddTextureBorder(drape);
    ASSERT_EQ(picture.size(), drape.size());
    EXPECT_TRUE(picture.hasAlphaChannel());
    for (const QPoint& white : {QPoint(0, 0), QPoint(3, 5), QPoint(8, 5), QPoint(6, 3), QPoint(6, 6), QPoint(11, 9)})
        EXPECT_EQ(picture.pixel(white), qRgba(255, 255, 255, 255)) << white.x() << ", " << white.y();
    for (const QPoint& kept : {QPoint(4, 4), QPoint(7, 5)})
        EXPECT_EQ(picture.pixel(kept), qRgba(200, 30, 30, 255)) << kept.x() << ", " << kept.y();
    EXPECT_EQ(drape.pixel(0, 0), qRgb(200, 30, 30)) << "the drape itself stays whole";
}

TEST(TerrainMeshTexture, OfAVectorDrapeIsTheDrapeFramedByOneOpaqueWhitePixel) {
    QImage drape(12, 10, QImage::Format_RGB32);
    drape.fill(qRgb(200, 30, 30));
    const QImage picture = AddTextureFrame(drape);
    // The frame is added around the drape and covers none of it: the picture grows by two each
    // way, and the drape's pixel 11, 9 moves to 12, 10.
    ASSERT_EQ(picture.size(), QSize(14, 12));
    for (const QPoint& white : {QPoint(0, 0), QPoint(13, 0), QPoint(0, 6), QPoint(7, 11), QPoint(13, 11)})
        EXPECT_EQ(picture.pixel(white), qRgba(255, 255, 255, 255)) << white.x() << ", " << white.y();
    for (const QPoint& kept : {QPoint(1, 1), QPoint(12, 10), QPoint(1, 10), QPoint(7, 5)})
        EXPECT_EQ(picture.pixel(kept), qRgba(200, 30, 30, 255)) << kept.x() << ", " << kept.y();
}

}  // namespace

TEST(TerrainMercator, ConvertsWithTheLibrarysConstantsAndLimits) {
    double x = 7, y = 7;
    // The results come first, x then y, followed by latitude and longitude in degrees.
    ASSERT_TRUE(Trennik::LatLonToTrennikMercator(x, y, 0, 0));
    EXPECT_EQ(x, 0);
    EXPECT_NEAR(y, 0.0013, 0.0005) << "the rounded half pi";
    for (const double longitude : {180.0, -180.0}) {
        EXPECT_FALSE(Trennik::LatLonToTrennikMercator(x, y, 10, longitude));
    }
    EXPECT_FALSE(Trennik::LatLonToTrennikMercator(x, y, 90.001, 0));

    // The poles convert to a finite number on their own side, as at 89.99999 degrees.
    for (const double pole : {90.0, -90.0}) {
        double nearPole = 0;
        ASSERT_TRUE(Trennik::LatLonToTrennikMercator(x, nearPole, std::copysign(89.99999, pole), 0));
        ASSERT_TRUE(Trennik::LatLonToTrennikMercator(x, y, pole, 0));
        EXPECT_NEAR(y, nearPole, 1e-3 * std::abs(nearPole) * 1e-3);
        // The product is positive only when y has the pole's sign, so this checks the side as well
        // as a distance of more than 10,000 km.
        EXPECT_GT(y * pole, 1e7 * 90);
    }

    float fx = 0, fy = 0;
    ASSERT_TRUE(Trennik::LatLonToTrennikMercatorF(fx, fy, 45, 10));
    ASSERT_TRUE(Trennik::LatLonToTrennikMercator(x, y, 45, 10));
    EXPECT_EQ(fx, static_cast<float>(x));
    double latitude = 0, longitude = 0;
    // The way back takes whole metres. Rounding moves a point by up to half a metre, less than
    // 0.000005 degrees, which is within the tolerance below.
    ASSERT_TRUE(Trennik::TrennikMercatorToLatLon(static_cast<std::int32_t>(std::lround(x)),
                                                 static_cast<std::int32_t>(std::lround(y)), latitude, longitude));
    EXPECT_NEAR(latitude, 45, 1e-5);
    EXPECT_NEAR(longitude, 10, 1e-5);
}

TEST(TerrainMercator, ConvertsBackWithinTheLibrarysRange) {
    double latitude = 7, longitude = 7;
    ASSERT_TRUE(Trennik::TrennikMercatorToLatLon(0, 0, latitude, longitude));
    EXPECT_EQ(latitude, 0);
    ASSERT_TRUE(Trennik::TrennikMercatorToLatLon(20038300, 0, latitude, longitude));
    EXPECT_EQ(longitude, 180) << "clamped from a little more";
    ASSERT_TRUE(Trennik::TrennikMercatorToLatLon(0, 15433199, latitude, longitude));
    EXPECT_NEAR(latitude, 79.9, 0.1);
    // A value that no conversion would give shows whether a refused call wrote to its results. The
    // limit in y is sharp: 15433199 was converted above, 15433200 is refused.
    latitude = 7;
    EXPECT_FALSE(Trennik::TrennikMercatorToLatLon(0, 15433200, latitude, longitude));
    EXPECT_FALSE(Trennik::TrennikMercatorToLatLon(-20038301, 0, latitude, longitude));
    EXPECT_EQ(latitude, 7) << "left alone";
}

TEST(TerrainLibraryBinding, CountsItsLoadsAndRefusesCallsWhenNotLoaded) {
    // No fixture here, as the library must not be loaded yet. The messages are compared exactly,
    // including the space before the colon that one has and the other lacks.
    EXPECT_THAT([] { Trennik::OpenDataset("x.dds"); },
                ThrowsMessage<ECvnTrennik>(testing::StrEq("OpenDataset : Library not loaded")));
    EXPECT_THAT([] { Trennik::BeginNewRefinement(); },
                ThrowsMessage<ECvnTrennik>(testing::StrEq("BeginNewRefinement: Library not loaded")));
    AddComponentFolder(QCoreApplication::applicationDirPath() + "/doubles");
    ASSERT_TRUE(LoadTrennikLib());
    EXPECT_FALSE(LoadTrennikLib()) << "a second load only counts";
    UnloadTrennikLib();
    EXPECT_NO_THROW(Trennik::GetDatasetTileNum()) << "two loads need two unloads";
    UnloadTrennikLib();
    EXPECT_THROW(Trennik::GetDatasetTileNum(), ECvnTrennik);
}

TEST_F(TerrainLibrary, WaitsForRunningBuildsBeforeTheLibraryMayBeShutDown) {
    std::atomic<bool> waited = false;
    // The hold counts as a running build for as long as it lives; destroying it is what lets the
    // waiter go on.
    auto hold = std::make_unique<TTrennikBuildHold>();
    std::thread waiter([&] {
        WaitForTrennikBuilds();
        waited = true;
    });
    EXPECT_FALSE(waited) << "a build is running";
    hold.reset();
    waiter.join();
    EXPECT_TRUE(waited);
    // With no build running the wait returns at once, or the test would hang here.
    WaitForTrennikBuilds();
}

TEST_F(TerrainLibrary, ShutsDownOnlyAfterARunningBuildAndLeavesLaterBuildsWithoutALibrary) {
    WriteDataset("Chart/A.DDS", "0 0 100 100 0 0 1 1 5");
    ScanTrennikDatasets(HomePath("Chart"));
    // A build that began before the last chart closed.
    auto running = std::make_unique<TTrennikBuildHold>();
    std::atomic<bool> shutDown = false;
    // Shutting down blocks until the hold is gone, so it needs a thread of its own: called from
    // this one, it would never reach the reset below.
    std::thread closer([&] {
        Trennik::ShutDownTrennikLib();
        shutDown = true;
    });
    // Here the wait is meant to run out: 300 milliseconds pass without the shutdown getting
    // through.
    EXPECT_FALSE(WaitUntil([&] { return shutDown.load(); }, std::chrono::milliseconds(300)))
        << "shut down under a running build";
    running.reset();
    closer.join();
    EXPECT_TRUE(shutDown);

    // One that begins after finds no library, as when there is none, and calls nothing in it.
    TTrennikMesh mesh;
    mesh.SetArea({0, 0, 100, 100});
    EXPECT_THAT([&] { mesh.Build(); }, ThrowsMessage<ECvnTrennik>(HasSubstr("Library not loaded")));
    TTrennikThread worker;
    QString error;
    bool idle = false, built = false;
    // A failed build must report through OnIdle with its message and must not hand over a mesh.
    worker.OnMeshReady = [&](TTrennikMesh&) { built = true; };
    worker.OnIdle = [&](const QString& message) {
        error = message;
        idle = true;
    };
    worker.PostRequest({}, {0, 1, 0}, {0.0005, 0, 0, 0.0005});
    ASSERT_TRUE(WaitUntil([&] { return idle; }));
    EXPECT_FALSE(built);
    EXPECT_THAT(error.toStdString(), HasSubstr("Library not loaded"));

    // Started again, it builds again.
    ASSERT_TRUE(Trennik::InitTrennikLib(0, 0, 4096, 0, 4096));
    ScanTrennikDatasets(HomePath("Chart"));
    // The failed build left the mesh unbuilt, so asking for the count builds it now. One tile is
    // two triangles, which makes six vertices.
    EXPECT_EQ(mesh.GetVertexCount(), 6);
}

TEST_F(TerrainLibrary, KeepsTheLibrarysNormalOfEveryVertex) {
    // A dome over three by three tiles of 100 m, its heights and normals taken at the tiles' corners.
    WriteDataset("Chart/A.DDS", "0 0 300 300 0 0 3 3 0 HILL 100");
    ScanTrennikDatasets(HomePath("Chart"));
    TTrennikMesh mesh;
    mesh.SetArea({0, 0, 300, 300});
    ASSERT_EQ(mesh.GetVertexCount(), 54);
    // Nine tiles of six vertices make 54, but neighbouring triangles repeat their corners.
    // Gathering the normals by position brings the repeats together, and a set of one means that
    // they agree.
    std::map<std::pair<float, float>, std::set<TTrennikMesh::TVector>> normalsAt;
    for (int i = 0; i < mesh.GetVertexCount(); ++i) {
        const auto v = mesh.GetVertex(i);
        normalsAt[{v[0], v[1]}].insert(mesh.GetNormal(i));
    }
    for (const auto& [at, normals] : normalsAt)
        EXPECT_EQ(normals.size(), 1u) << at.first << " " << at.second << ": one normal where triangles meet";
    // The flanks lean away from the top; the foot of the dome is level.
    const auto leaning = [&](float x, float y) { return *normalsAt.at({x, y}).begin(); };
    // The top is at 150, 150. The corner at 100, 100 lies south-west of it, so its normal leans
    // equally to negative x and y; the one at 200, 100 lies south-east and leans to positive x and
    // negative y.
    EXPECT_LT(leaning(100, 100)[0], -0.1f);
    EXPECT_FLOAT_EQ(leaning(100, 100)[0], leaning(100, 100)[1]);
    EXPECT_GT(leaning(200, 100)[0], 0.1f);
    EXPECT_LT(leaning(200, 100)[1], -0.1f);
    EXPECT_EQ(leaning(0, 0), (TTrennikMesh::TVector{0, 0, 1}));
    EXPECT_THAT([&] { mesh.GetNormal(54); }, ThrowsMessage<ECvnTrennik>(testing::StrEq("Invalid Vertex Index")));
}

TEST_F(TerrainLibrary, ListsTheDatasetsThatOpenAndMeshesThemInAbsoluteMetres) {
    const QString first = WriteDataset("Chart/A.DDS", "1000 2000 1200 2200 1000 2000 2 2 -7");
    WriteDataset("Chart/B.dds", "5000 5000 5100 5100 0 0 1 1 3");
    WriteHomeFile("Chart/C.DDS", "not a dataset");
    WriteHomeFile("Chart/D.txt", "TRENNIK 0 0 1 1 0 0 1 1 0");
    // Only the first two files count: the extension may be in either case, C.DDS has the extension
    // but not the content, and D.txt the content but not the extension.
    ScanTrennikDatasets(HomePath("Chart"));
    ASSERT_EQ(GetTrennikDatasetCount(), 2);
    EXPECT_EQ(GetTrennikDatasetInfo(0).Path, first);
    EXPECT_EQ(GetTrennikDatasetInfo(0).Extents, (TTrennikRect{1000, 2000, 1200, 2200}));
    EXPECT_TRUE(IsTrennikDatasetOpen());

    struct Case {
        TTrennikRect Area;
        int Vertices;
    };
    // Six vertices for each tile the area meets: all four tiles of the first dataset make 24, an
    // area inside one tile 6. The third area meets one tile of each dataset, 12 together, and the
    // last meets none, which gives an empty mesh and no error.
    for (const Case& c : {Case{{1000, 2000, 1200, 2200}, 24}, Case{{1010, 2010, 1090, 2090}, 6},
                          Case{{1150, 2150, 5050, 5050}, 12}, Case{{-50, -50, -10, -10}, 0}}) {
        TTrennikMesh mesh;
        mesh.SetArea(c.Area);
        EXPECT_EQ(mesh.GetVertexCount(), c.Vertices);
    }

    TTrennikMesh mesh;
    mesh.SetArea({1000, 2000, 1099, 2099});
    ASSERT_EQ(mesh.GetVertexCount(), 6);
    // The tile comes whole, not clipped to the area: its corner is at 1100, 2100 although the area
    // ends at 1099, 2099.
    const auto corner = mesh.GetVertex(2);
    EXPECT_EQ(corner, (TTrennikMesh::TVector{1100, 2100, -7})) << "the origin added back";
    EXPECT_THAT([&] { mesh.GetVertex(6); }, ThrowsMessage<ECvnTrennik>(testing::StrEq("Invalid Vertex Index")));
    EXPECT_THROW(mesh.GetVertex(-1), ECvnTrennik);
    // Setting the camera position does not discard the built mesh, as the count of six further
    // down shows. SetViewDirection and SetArea do.
    mesh.CameraPosition = {1, 2, 3};

    ScanTrennikDatasets(HomePath("Empty"));
    EXPECT_EQ(GetTrennikDatasetCount(), 0);
    EXPECT_EQ(mesh.GetVertexCount(), 6) << "a built mesh keeps its vertices";
    mesh.SetViewDirection({1, 0, 0});
    EXPECT_EQ(mesh.GetVertexCount(), 0) << "a new view direction builds it again on demand";
    ScanTrennikDatasets(HomePath("Chart"));
    // An empty mesh counts as built too, so new datasets alone do not bring its vertices back.
    EXPECT_EQ(mesh.GetVertexCount(), 0) << "kept until the mesh changes";
    mesh.SetArea({1000, 2000, 1200, 2200});
    EXPECT_EQ(mesh.GetVertexCount(), 24) << "a new area likewise";
}

TEST_F(TerrainLibrary, AFailingRefinementLeavesTheMeshUnbuilt) {
    WriteDataset("Chart/A.DDS", "0 0 200 100 0 0 2 1 1 101");
    ScanTrennikDatasets(HomePath("Chart"));
    TTrennikMesh mesh;
    mesh.SetArea({0, 0, 200, 100});
    EXPECT_THAT([&] { mesh.Build(); }, ThrowsMessage<ECvnTrennik>(HasSubstr("101")));
    EXPECT_THROW(mesh.GetVertexCount(), ECvnTrennik) << "left unbuilt, so asked again";
    // This area meets only the western of the two tiles, so the failing one is not asked for
    // again.
    mesh.SetArea({0, 0, 50, 50});
    EXPECT_EQ(mesh.GetVertexCount(), 6) << "the failed tile was released, the others load again";
}

TEST_F(TerrainLibrary, TheWorkerBuildsOnlyTheNewestRequestAndStartsAgainAfterItsIdle) {
    // Four tiles of 0.01 degrees near the equator; each area below meets a different number of them.
    double east = 0, north = 0;
    ASSERT_TRUE(Trennik::LatLonToTrennikMercator(east, north, 0.02, 0.02));
    WriteDataset("Chart/A.DDS", QString("0 0 %1 %2 0 0 2 2 1").arg(east).arg(north));
    ScanTrennikDatasets(HomePath("Chart"));

    // The areas are given as north, west, south and east in degrees. The second spans longitudes
    // 0.004 to 0.016 and so crosses the line between tiles at 0.01; the third crosses it in
    // latitude as well.
    const std::array<double, 4> oneTile{0.004, 0.004, 0.002, 0.006};
    const std::array<double, 4> twoTiles{0.004, 0.004, 0.002, 0.016};
    const std::array<double, 4> fourTiles{0.016, 0.004, 0.004, 0.016};
    TTrennikThread worker;
    std::vector<int> built;
    int idles = 0;
    // The two requests posted from here arrive while the first job is still open. The later
    // replaces the earlier, so the vertex counts go from 6 to 24 without a 12, and the check on
    // the size keeps the second mesh from posting again.
    worker.OnMeshReady = [&](TTrennikMesh& mesh) {
        built.push_back(mesh.GetVertexCount());
        // Two more come before the job has said that it ended, however fast the worker was.
        if (built.size() > 1) return;
        worker.PostRequest({}, {0, 1, 5}, twoTiles);
        worker.PostRequest({}, {0, 1, 5}, fourTiles);
    };
    worker.OnIdle = [&](const QString& error) {
        EXPECT_EQ(error, "");
        ++idles;
    };
    worker.PostRequest({}, {0, 1, 5}, oneTile);
    // One idle closes all three requests, because the worker goes on to the newest before it
    // reports that it has nothing to do.
    ASSERT_TRUE(WaitUntil([&] { return idles == 1; }));
    ASSERT_FALSE(built.empty());
    EXPECT_EQ(built.back(), 24);
    EXPECT_THAT(built, testing::Not(testing::Contains(12))) << "the middle request is never built";

    // After its idle the worker must take up a new request by itself and end with a second idle.
    worker.PostRequest({}, {0, 1, 0}, twoTiles);
    ASSERT_TRUE(WaitUntil([&] { return idles == 2; }));
    EXPECT_EQ(built.back(), 12);
}

TEST_F(TerrainLibrary, TheSceneTakesAMeshAndCutsItOutOfTheDrapeOncePerRebuild) {
    // A drape of 0.0001 degrees a pixel around 45 N 6 E, and a dataset of one tile over part of it.
    constexpr TLatLong centre{45, 6};
    TTerrainScene scene;
    scene.DetailTextureSize = {256, 256};
    scene.HeightQuery = [](const TLatLong&) { return std::optional(0.0); };
    scene.OnRenderTexture = [&](TDrapeTexture& texture, const TLatLong&) {
        texture.Image.fill(Qt::darkGreen);
        // The centre moves to the origin, degrees become pixels at 10,000 to the degree with y
        // turned downwards, and the centre lands on pixel 128, 128. The drape therefore reaches
        // 128 / 10,000 = 0.0128 degrees each way, which gives the bounds checked below.
        texture.Projection = TMapProjection(GeographicPlane(),
                                            QTransform::fromTranslate(-centre.Longitude, -centre.Latitude) *
                                                QTransform::fromScale(1e4, -1e4) * QTransform::fromTranslate(128, 128),
                                            QRectF(0, 0, 256, 256));
        return true;
    };
    ASSERT_TRUE(scene.SetMapTexture(true));
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // The tile reaches 0.005 degrees from the centre, or 50 pixels, and so covers the drape from
    // about pixel 78 to 178. That puts pixel 128, 128 under the mesh and 10, 10 outside it.
    ASSERT_TRUE(Trennik::LatLonToTrennikMercator(x0, y0, 44.995, 5.995));
    ASSERT_TRUE(Trennik::LatLonToTrennikMercator(x1, y1, 45.005, 6.005));
    // The format 'f' matters: by default a number is written with six significant digits, which
    // would shift a northing of some 5.6 million metres by up to several metres.
    WriteDataset("Chart/A.DDS",
                 QString("%1 %2 %3 %4 %1 %2 1 1 660").arg(x0, 0, 'f').arg(y0, 0, 'f').arg(x1, 0, 'f').arg(y1, 0, 'f'));
    ScanTrennikDatasets(HomePath("Chart"));

    const auto bounds = scene.GetDetailBounds();
    EXPECT_NEAR(bounds[0], 45.0128, 1e-6);
    EXPECT_NEAR(bounds[1], 5.9872, 1e-6);
    TTrennikMesh mesh;
    mesh.SetArea({x0, y0, x1, y1});
    const int revision = scene.TextureRevision();
    scene.LoadTrennikMesh(mesh);
    ASSERT_EQ(scene.ChartMesh().Vertices.size(), 6u);
    const QPointF southWest = scene.LatLonToScene({44.995, 5.995});
    const QVector3D first = scene.ChartMesh().Vertices[0];
    EXPECT_NEAR(first.x(), southWest.x(), 0.01);
    EXPECT_NEAR(first.y(), southWest.y(), 0.5);
    EXPECT_GT(first.z(), 0);
    EXPECT_EQ(scene.ChartMesh().Normals[0], QVector3D(0, 0, 1)) << "the library's, facing up";
    // Scene units are drape pixels here, so dividing by the drape's width of 256 gives the texture
    // coordinate.
    EXPECT_NEAR(scene.ChartMesh().Texels[0].x(), southWest.x() / 256, 1e-4);

    EXPECT_TRUE(scene.DrapeHasHoles());
    EXPECT_EQ(scene.TextureRevision(), revision + 1);
    // The holes are cut in a picture of their own with the drape's size, where alpha 0 marks what
    // the mesh replaces.
    const QImage& holes = scene.DrapeHoles();
    ASSERT_EQ(holes.size(), scene.Texture().Image.size());
    EXPECT_EQ(qAlpha(holes.pixel(128, 128)), 0) << "cut under the mesh";
    EXPECT_EQ(qAlpha(holes.pixel(10, 10)), 255);
    EXPECT_EQ(scene.Texture().Image.pixel(128, 128), QColor(Qt::darkGreen).rgb()) << "the drape itself stays whole";

    // Loading the same mesh again must leave the revision alone, as a higher one would announce a
    // changed texture.
    scene.LoadTrennikMesh(mesh);
    EXPECT_EQ(scene.TextureRevision(), revision + 1) << "holes are cut once per drape";
    scene.ShowChartMesh = false;
    EXPECT_FALSE(scene.DrapeHasHoles()) << "the drape is whole again while the mesh is hidden";
    scene.ShowChartMesh = true;
    // Rendering the drape anew drops the holes, even though the mesh is still loaded and shown.
    ASSERT_TRUE(scene.SetMapTexture(true));
    EXPECT_FALSE(scene.DrapeHasHoles()) << "a new drape has none";
}
