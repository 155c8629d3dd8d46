/*
 * Checks the coarse terrain made from a picture of a whole map: the heights it samples, the
 * spacing of its samples and its place in a scene. Each test hands a TLandscapeSource to Set, with
 * a height query that may be empty, and reads the grid back. Place comes after Set, as it lays the
 * map out in a scene and marks the hole for the detail.
 */
#include "elevation/view3d/overview_terrain.h"
#include "support/test_support.h"

namespace {

/// A map of 1000 x 500 pixels from 46 N 6 E, a thousandth of a degree a pixel, shown by a picture of 100 x 50.
TLandscapeSource SmallOverview() {
    // Ten map pixels go to one picture pixel, so sample (10, 5) lies at map pixel (100, 50).
    // Latitude falls as Y grows, because image rows run downwards from the north.
    TLandscapeSource overview;
    overview.Picture = QImage(100, 50, QImage::Format_RGB32);
    overview.Picture.fill(Qt::darkGreen);
    overview.MapSize = {1000, 500};
    overview.ToLatLon = [](const QPointF& pixel) {
        return std::optional(TLatLong{46 - pixel.y() / 1000, 6 + pixel.x() / 1000});
    };
    return overview;
}

TEST(TerrainOverview, TakesTheMapsOwnHeightsFirstAndTheLibrarysElsewhere) {
    TLandscapeSource overview = SmallOverview();
    // The file's heights cover the western half, but for a void along the top.
    overview.EmbeddedHeight = [](const QPoint& pixel) -> std::optional<double> {
        // A height can be missing in two ways: no value at all, from pixel 500 eastwards, and the
        // void value -32768 along the top row. Both have to send the terrain to the library.
        if (pixel.x() >= 500) return std::nullopt;
        return pixel.y() == 0 ? -32768.0 : 700.0;
    };
    TOverviewTerrain terrain;
    std::vector<TLatLong> asked;
    terrain.Set(overview, [&](const TLatLong& position) -> std::optional<double> {
        asked.push_back(position);
        return position.Latitude > 45.75 ? std::optional(300.0) : std::nullopt;
    });
    ASSERT_TRUE(terrain.IsSet());
    EXPECT_EQ(terrain.Columns(), 101);
    EXPECT_EQ(terrain.Rows(), 51);
    EXPECT_EQ(terrain.MapPixelOf(10, 5), QPointF(100, 50));
    // Sample (60, 10) is map pixel (600, 100) at 45.9 N, where the library gives 300; (60, 40) is
    // at 45.6 N, where neither source has a height, and becomes 0.
    const struct {
        int Column, Row;
        float Metres;
    } cases[] = {{0, 10, 700}, {0, 0, 300}, {60, 10, 300}, {60, 40, 0}, {100, 50, 0}};
    for (const auto& [column, row, metres] : cases)
        EXPECT_FLOAT_EQ(terrain.HeightAt(column, row), metres) << column << ", " << row;
    ASSERT_FALSE(asked.empty());
    EXPECT_TRUE(std::ranges::all_of(asked, [](const TLatLong& at) { return at.Longitude >= 6.5 || at.Latitude == 46; }))
        << "the library is asked only where the map has no heights";
}

TEST(TerrainOverview, SamplesEveryPixelOfAReducedPictureAndABiggerPictureMoreSparsely) {
    TLandscapeSource overview = SmallOverview();
    overview.Picture = QImage(640, 480, QImage::Format_RGB32);
    TOverviewTerrain terrain;
    terrain.Set(overview, {});
    EXPECT_EQ(terrain.Step(), 1) << "a sample a pixel of the largest reduced picture";
    EXPECT_EQ(terrain.Columns(), 641);
    EXPECT_EQ(terrain.Rows(), 481);
    // 3000 pixels at step 3 make 1000 intervals and so 1001 columns, because both edges carry a
    // sample.
    overview.Picture = QImage(3000, 1500, QImage::Format_RGB32);
    terrain.Set(overview, {});
    EXPECT_EQ(terrain.Step(), 3);
    EXPECT_EQ(terrain.Columns(), 1001);
    EXPECT_EQ(terrain.MapPixelOf(1000, 500), QPointF(1000, 500)) << "the last samples lie on the map's edges";
}

TEST(TerrainOverview, FollowsTheSceneAndLeavesAHoleUnderTheDetail) {
    TOverviewTerrain terrain;
    terrain.Set(SmallOverview(), {});
    // A scene of map pixels with Y turned up, its origin at map pixel (200, 300).
    const auto toScene = [](const TLatLong& position) {
        // The reverse of SmallOverview's ToLatLon, moved to the new origin: map pixel (1000, 500)
        // comes to (1000 - 200, 300 - 500) = (800, -200).
        const double x = (position.Longitude - 6) * 1000, y = (46 - position.Latitude) * 1000;
        return std::optional(QPointF(x - 200, 300 - y));
    };
    const int revision = terrain.Revision();
    // The rectangle is the detail's area in the scene. Since Y is turned up, its side at Y 200 is
    // map row 100 and its side at Y 0 is map row 300.
    terrain.Place(toScene, QRectF(0, 0, 400, 200));
    EXPECT_GT(terrain.Revision(), revision);
    const QPointF corner = terrain.MapToScene().map(QPointF(1000, 500));
    EXPECT_NEAR(corner.x(), 800, 1e-6);
    EXPECT_NEAR(corner.y(), -200, 1e-6);
    // Map pixels 200..600 and 100..300: picture pixels 20..60 and 10..30, one pixel in on every side.
    EXPECT_EQ(terrain.Hole(), QRect(QPoint(21, 11), QPoint(58, 28)));
    terrain.Place(toScene, QRectF());
    EXPECT_TRUE(terrain.Hole().isEmpty());
}

}  // namespace
