#include <QCoreApplication>

#include <thread>

#include "elevation/meshes/trennik_mercator.h"
#include "elevation/meshes/trennik_mesh.h"
#include "elevation/meshes/trennik_worker.h"
#include "platform/component_library.h"
#include "support/test_support.h"

using testing::HasSubstr;
using testing::ThrowsMessage;

namespace {

/// A dataset of the double: extents, origin, tile grid, height and the tile that fails.
QString WriteDataset(const QString& name, const QString& layout) {
    return WriteHomeFile(name, ("TRENNIK " + layout).toLatin1());
}

/// Holds the library for one test.
struct TerrainLibrary : testing::Test {
    void SetUp() override {
        AddComponentFolder(QCoreApplication::applicationDirPath() + "/doubles");
        ASSERT_TRUE(StartTrennikLib());
    }
    void TearDown() override { StopTrennikLib(); }
};

}  // namespace

TEST(TerrainMercator, ConvertsWithTheLibrarysConstantsAndLimits) {
    double x = 7, y = 7;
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
        EXPECT_GT(y * pole, 1e7 * 90);
    }

    float fx = 0, fy = 0;
    ASSERT_TRUE(Trennik::LatLonToTrennikMercatorF(fx, fy, 45, 10));
    ASSERT_TRUE(Trennik::LatLonToTrennikMercator(x, y, 45, 10));
    EXPECT_EQ(fx, static_cast<float>(x));
    double latitude = 0, longitude = 0;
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
    latitude = 7;
    EXPECT_FALSE(Trennik::TrennikMercatorToLatLon(0, 15433200, latitude, longitude));
    EXPECT_FALSE(Trennik::TrennikMercatorToLatLon(-20038301, 0, latitude, longitude));
    EXPECT_EQ(latitude, 7) << "left alone";
}

TEST(TerrainLibraryBinding, CountsItsLoadsAndRefusesCallsWhenNotLoaded) {
    EXPECT_THAT([] { Trennik::OpenDataset("x.dds"); },
                ThrowsMessage<ECvnTrennik>(testing::StrEq("OpenDataset : Library not loaded")));
    EXPECT_THAT([] { Trennik::BeginNewRefinement(); },
                ThrowsMessage<ECvnTrennik>(testing::StrEq("BeginNewRefinement: Library not loaded")));
    AddComponentFolder(QCoreApplication::applicationDirPath() + "/doubles");
    ASSERT_TRUE(LoadTrennikLib());
    EXPECT_FALSE(LoadTrennikLib()) << "a second load only counts";
    EXPECT_TRUE(IsTrennikLibComplete());
    UnloadTrennikLib();
    EXPECT_TRUE(IsTrennikLibComplete()) << "two loads need two unloads";
    UnloadTrennikLib();
    EXPECT_FALSE(IsTrennikLibComplete());
    EXPECT_THROW(Trennik::GetDatasetTileNum(), ECvnTrennik);
}

TEST(TerrainLibraryBinding, OnlyTheLastStopShutsTheLibraryDownAfterRunningBuilds) {
    AddComponentFolder(QCoreApplication::applicationDirPath() + "/doubles");
    const QString dataset = WriteDataset("Chart/A.DDS", "0 0 100 100 0 0 1 1 5");
    ASSERT_TRUE(StartTrennikLib());
    ASSERT_TRUE(StartTrennikLib()) << "a second reader";
    StopTrennikLib();
    EXPECT_TRUE(Trennik::OpenDataset(dataset)) << "still started for the first reader";

    auto hold = std::make_unique<TTrennikBuildHold>();
    std::thread stopper([] { StopTrennikLib(); });
    EXPECT_TRUE(Trennik::OpenDataset(dataset)) << "not shut down under a running build";
    hold.reset();
    stopper.join();
    EXPECT_FALSE(IsTrennikLibComplete());
    EXPECT_THROW(Trennik::OpenDataset(dataset), ECvnTrennik);
}

TEST_F(TerrainLibrary, ListsTheDatasetsThatOpenAndMeshesThemInAbsoluteMetres) {
    const QString first = WriteDataset("Chart/A.DDS", "1000 2000 1200 2200 1000 2000 2 2 -7");
    WriteDataset("Chart/B.dds", "5000 5000 5100 5100 0 0 1 1 3");
    WriteHomeFile("Chart/C.DDS", "not a dataset");
    WriteHomeFile("Chart/D.txt", "TRENNIK 0 0 1 1 0 0 1 1 0");
    ScanTrennikDatasets(HomePath("Chart"));
    ASSERT_EQ(GetTrennikDatasetCount(), 2);
    EXPECT_EQ(GetTrennikDatasetInfo(0).Path, first);
    EXPECT_EQ(GetTrennikDatasetInfo(0).Extents, (TTrennikRect{1000, 2000, 1200, 2200}));
    EXPECT_TRUE(IsTrennikDatasetOpen());

    struct Case {
        TTrennikRect Area;
        int Vertices;
    };
    for (const Case& c : {Case{{1000, 2000, 1200, 2200}, 24}, Case{{1010, 2010, 1090, 2090}, 6},
                          Case{{1150, 2150, 5050, 5050}, 12}, Case{{-50, -50, -10, -10}, 0}}) {
        TTrennikMesh mesh;
        mesh.SetArea(c.Area);
        EXPECT_EQ(mesh.GetVertexCount(), c.Vertices);
        EXPECT_TRUE(mesh.IsBuilt());
    }

    TTrennikMesh mesh;
    mesh.SetArea({1000, 2000, 1099, 2099});
    ASSERT_EQ(mesh.GetVertexCount(), 6);
    const auto corner = mesh.GetVertex(2);
    EXPECT_EQ(corner, (TTrennikMesh::TVector{1100, 2100, -7})) << "the origin added back";
    EXPECT_EQ(mesh.GetNormal(0), (TTrennikMesh::TVector{0, 0, 1}));
    EXPECT_THAT([&] { mesh.GetVertex(6); }, ThrowsMessage<ECvnTrennik>(testing::StrEq("Invalid Vertex Index")));
    EXPECT_THROW(mesh.GetNormal(-1), ECvnTrennik);
    mesh.SetViewDirection({1, 0, 0});
    EXPECT_FALSE(mesh.IsBuilt());
    mesh.CameraPosition = {1, 2, 3};
    EXPECT_EQ(mesh.GetVertexCount(), 6) << "built again on demand";

    ScanTrennikDatasets(HomePath("Empty"));
    EXPECT_EQ(GetTrennikDatasetCount(), 0);
    EXPECT_EQ(mesh.GetVertexCount(), 6) << "a built mesh keeps its vertices";
    mesh.SetArea({1000, 2000, 1200, 2200});
    EXPECT_EQ(mesh.GetVertexCount(), 0);
}

TEST_F(TerrainLibrary, AFailingRefinementLeavesTheMeshUnbuilt) {
    WriteDataset("Chart/A.DDS", "0 0 200 100 0 0 2 1 1 101");
    ScanTrennikDatasets(HomePath("Chart"));
    TTrennikMesh mesh;
    mesh.SetArea({0, 0, 200, 100});
    EXPECT_THAT([&] { mesh.Build(); }, ThrowsMessage<ECvnTrennik>(HasSubstr("101")));
    EXPECT_FALSE(mesh.IsBuilt());
    mesh.SetArea({0, 0, 50, 50});
    EXPECT_EQ(mesh.GetVertexCount(), 6) << "the failed tile was released, the others load again";
}

TEST_F(TerrainLibrary, TheWorkerBuildsOnlyTheNewestRequestAndStartsAgainAfterItsIdle) {
    // Four tiles of 0.01 degrees near the equator; each area below meets a different number of them.
    double east = 0, north = 0;
    ASSERT_TRUE(Trennik::LatLonToTrennikMercator(east, north, 0.02, 0.02));
    WriteDataset("Chart/A.DDS", QString("0 0 %1 %2 0 0 2 2 1").arg(east).arg(north));
    ScanTrennikDatasets(HomePath("Chart"));

    TTrennikThread worker;
    std::vector<int> built;
    int idles = 0;
    worker.OnMeshReady = [&](TTrennikMesh& mesh) { built.push_back(mesh.GetVertexCount()); };
    worker.OnIdle = [&](const QString& error) {
        EXPECT_EQ(error, "");
        ++idles;
    };
    const std::array<double, 4> oneTile{0.004, 0.004, 0.002, 0.006};
    const std::array<double, 4> twoTiles{0.004, 0.004, 0.002, 0.016};
    const std::array<double, 4> fourTiles{0.016, 0.004, 0.004, 0.016};
    worker.PostRequest({}, {0, 1, 5}, oneTile);
    worker.PostRequest({}, {0, 1, 5}, twoTiles);
    worker.PostRequest({}, {0, 1, 5}, fourTiles);
    ASSERT_TRUE(WaitUntil([&] { return idles == 1; }));
    ASSERT_FALSE(built.empty());
    EXPECT_EQ(built.back(), 24);
    EXPECT_THAT(built, testing::Not(testing::Contains(12))) << "the middle request is never built";

    worker.PostRequest({}, {0, 1, 0}, twoTiles);
    ASSERT_TRUE(WaitUntil([&] { return idles == 2; }));
    EXPECT_EQ(built.back(), 12);
}
