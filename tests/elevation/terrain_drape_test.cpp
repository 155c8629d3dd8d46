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
    const TLatLong offshore{TTestMap::Island.Latitude + 2 * TTestMap::IslandRadius, TTestMap::Island.Longitude};
    const QPointF sea = *texture.LatLonToPixel(offshore);
    ASSERT_TRUE(texture.Image.rect().contains(sea.toPoint()));
    EXPECT_EQ(texture.Image.pixel(sea.toPoint()), TTestMap::SeaColor);
    EXPECT_LT(sea.y(), centre.y()) << "north is up";
    EXPECT_NEAR(texture.PixelToLatLon(sea)->Latitude, offshore.Latitude, 1e-9);
    EXPECT_NEAR(texture.GetMetresPerPixel(), view.GetMetresPerPixel(), view.GetMetresPerPixel() * 0.01)
        << "at the view's scale";

    // A centre beyond the globe stands for the view's own.
    view.CenterOn({47.02, 8.01});
    ASSERT_TRUE(RenderMapDrape(view, texture, {-361, -361}));
    const QPointF own = *texture.LatLonToPixel({47.02, 8.01});
    EXPECT_NEAR(own.x(), 256, 0.5);
    EXPECT_NEAR(own.y(), 256, 0.5);
}

}  // namespace
