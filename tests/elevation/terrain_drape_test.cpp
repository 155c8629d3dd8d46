/*
 * Checks that a map painted into a picture for draping over terrain agrees with the projection
 * that comes with it. The first test goes through RenderMapDrape, which keeps the view's scale and
 * fills a TDrapeTexture; the second calls RenderVectorArea, which is given its scale and returns
 * the projection. Both use a test map of an island in the sea and read the colours at projected
 * points, so that a shifted picture shows as well as a wrong projection.
 */
#include "elevation/view3d/map_drape.h"
#include "mapview/map_kinds.h"
#include "mapview/map_view.h"
#include "support/mapview/test_maps.h"
#include "support/test_support.h"

namespace {

TEST(TerrainDrape, DrawsTheMapAroundTheCentreAndPlacesItsPixels) {
    TMapKinds kinds;
    AddTestKinds(kinds);
    TCvnMap view(kinds);
    view.resize(800, 600);
    view.OpenFile(TTestMap::Path);
    view.SetVectorScale(100'000);
    TDrapeTexture texture;
    EXPECT_FALSE(RenderMapDrape(view, texture, TTestMap::Island)) << "no picture asked";
    texture.Image = QImage(512, 512, QImage::Format_RGB32);
    ASSERT_TRUE(RenderMapDrape(view, texture, TTestMap::Island));
    const QPointF centre = *texture.LatLonToPixel(TTestMap::Island);
    EXPECT_NEAR(centre.x(), 256, 0.5);
    EXPECT_NEAR(centre.y(), 256, 0.5);
    EXPECT_EQ(texture.Image.pixel(256, 256), TTestMap::LandColor);
    // Two radii north of the centre is clear of the shore, so this one point checks the sea
    // colour, the direction of north and the way back from pixel to latitude.
    const TLatLong offshore{TTestMap::Island.Latitude + 2 * TTestMap::IslandRadius, TTestMap::Island.Longitude};
    const QPointF sea = *texture.LatLonToPixel(offshore);
    ASSERT_TRUE(texture.Image.rect().contains(sea.toPoint()));
    EXPECT_EQ(texture.Image.pixel(sea.toPoint()), TTestMap::SeaColor);
    EXPECT_LT(sea.y(), centre.y()) << "north is up";
    EXPECT_NEAR(texture.PixelToLatLon(sea)->Latitude, offshore.Latitude, 1e-9);
    EXPECT_NEAR(texture.GetMetresPerPixel(), view.GetMetresPerPixel(), view.GetMetresPerPixel() * 0.01)
        << "at the view's scale";

    // A centre beyond the globe stands for the view's own: this drape is the owner's own view, as it shows it.
    view.CenterOn({47.02, 8.01});
    ASSERT_TRUE(RenderMapDrape(view, texture, {-361, -361}));
    const QPointF own = *texture.LatLonToPixel({47.02, 8.01});
    EXPECT_NEAR(own.x(), 256, 0.5);
    EXPECT_NEAR(own.y(), 256, 0.5);
}

TEST(TerrainDrape, AVectorMapOfTheWindowsOwnIsDrapedAt1To24000WhateverItsViewShows) {
    TMapKinds kinds;
    AddTestKinds(kinds);
    TCvnMap reference(kinds);
    reference.resize(300, 200);
    reference.OpenFile(TTestMap::Path);
    reference.SetVectorScale(VectorDrapeScale);
    const double metres = reference.GetMetresPerPixel();
    ASSERT_GT(metres, 0);

    TCvnMap own(kinds);
    own.resize(300, 200);
    own.OpenFile(TTestMap::Path);
    // At 1.3 radii east the point is just past the shore. It must lie over 120 pixels from the
    // centre at 256, which makes the island's radius more than 92 pixels, as 120 / 1.3 is about
    // 92.
    const TLatLong offshore{TTestMap::Island.Latitude, TTestMap::Island.Longitude + 1.3 * TTestMap::IslandRadius};
    // The two scales lie on either side of 1:24000, so a picture that took its scale from the view
    // would fail in both rounds.
    for (const double shown : {5'000.0, 250'000.0}) {
        own.SetVectorScale(shown);
        QImage picture(512, 512, QImage::Format_RGB32);
        const auto projection = RenderVectorArea(own, picture, TTestMap::Island, VectorDrapeScale);
        ASSERT_TRUE(projection) << shown;
        EXPECT_NEAR(projection->MetresPerPixel(), metres, metres * 0.01) << "at 1:24000, not at 1:" << shown;
        const QPointF centre = *projection->ToDevice(TTestMap::Island);
        EXPECT_NEAR(centre.x(), 256, 0.5);
        EXPECT_NEAR(centre.y(), 256, 0.5);
        EXPECT_EQ(picture.pixel(256, 256), TTestMap::LandColor);
        const QPointF sea = *projection->ToDevice(offshore);
        ASSERT_TRUE(picture.rect().contains(sea.toPoint())) << "the island's shore lies within the drape";
        EXPECT_GT(sea.x(), 256 + 120);
        EXPECT_EQ(picture.pixel(sea.toPoint()), TTestMap::SeaColor);
        EXPECT_NEAR(projection->ToLatLon(sea)->Longitude, offshore.Longitude, 1e-9);
    }
    // Asked only where its pixels lie, it draws nothing.
    QImage blank(64, 64, QImage::Format_RGB32);
    // A new QImage starts with undefined pixels; the fill gives the check below a known colour.
    blank.fill(Qt::black);
    ASSERT_TRUE(RenderVectorArea(own, blank, TTestMap::Island, VectorDrapeScale, false));
    EXPECT_EQ(blank.pixel(32, 32), qRgb(0, 0, 0));
    TCvnMap empty(kinds);
    EXPECT_FALSE(RenderVectorArea(empty, blank, TTestMap::Island, VectorDrapeScale)) << "no map";
}

}  // namespace
