/*
 * Checks the flat map shown beside the 3D scene, from its arithmetic up to the widget.
 * FlatPaneFrame decides which part of the drape the pane shows and where the camera's marker
 * falls, and TCameraMarker keeps the turned picture of that marker. The last two tests drive a
 * TFlatMapPane with double clicks, which move the scene's camera, and then read the result from
 * the scene or from the pane's next frame. A pane given a vector map draws its own picture through
 * a callback, and the recorded scales show when it did so.
 */
#include <QTest>

#include "elevation/view3d/flat_pane.h"
#include "elevation/view3d/map_drape.h"
#include "elevation/view3d/ui/flat_map_pane.h"
#include "mapview/map_kinds.h"
#include "mapview/map_view.h"
#include "support/elevation/plain_drape.h"
#include "support/mapview/test_maps.h"
#include "support/test_support.h"

namespace {

TEST(TerrainFlatPane, CentresOnTheCameraButNeverShowsBeyondTheDrape) {
    // At scale 0.25 the pane of 200 by 100 covers 800 by 400 drape pixels, so a camera at 1024,
    // 1024 gives the corner 1024 - 400 = 624 and 1024 - 200 = 824. Near an edge the corner is
    // clamped: for the camera at 30, 2040 it stops at 0 and 2048 - 400 = 1648, which puts the
    // marker at 30 * 0.25 = 7.5 and (2040 - 1648) * 0.25 = 98.
    const QSizeF drape(2048, 2048), pane(200, 100);
    const struct {
        QPointF Camera;
        double Scale;
        QPointF TopLeft;
        QPointF Marker;
    } cases[] = {
        {{1024, 1024}, 1, {924, 974}, {100, 50}},
        {{1024, 1024}, 0.25, {624, 824}, {100, 50}},
        // Near the edges the marker leaves the centre.
        {{30, 2040}, 1, {0, 1948}, {30, 92}},
        {{30, 2040}, 0.25, {0, 1648}, {7.5, 98}},
    };
    for (const auto& [camera, scale, topLeft, marker] : cases) {
        const TFlatPaneFrame frame = FlatPaneFrame(drape, pane, camera, scale);
        EXPECT_EQ(frame.TopLeft, topLeft) << camera.x() << ", " << camera.y() << " at " << scale;
        EXPECT_EQ(frame.Marker, marker) << camera.x() << ", " << camera.y() << " at " << scale;
    }
    // A drape smaller than the pane lies in its middle.
    EXPECT_EQ(FlatPaneFrame({100, 50}, pane, {50, 25}, 1).TopLeft, QPointF(-50, -25));
}

TEST(TerrainFlatPane, TurnsTheMarkerOnlyWhenTheHeadingMovedByMoreThanADegree) {
    TCameraMarker marker;
    EXPECT_TRUE(marker.TurnTo(10));
    const QImage turned = marker.Picture();
    EXPECT_FALSE(marker.TurnTo(10.6));
    // An equal cache key means that the very same picture was kept, not an identical one drawn
    // again.
    EXPECT_EQ(marker.Picture().cacheKey(), turned.cacheKey());
    // This is 1.2 degrees from 10 and turns the marker. The next heading, 12.1, is 1.1 from the
    // kept 11 and turns it too; from 11.2 it would be only 0.9 and would not.
    EXPECT_TRUE(marker.TurnTo(11.2));
    // Measured from the whole degree of that turn, 11, not from 11.2.
    EXPECT_TRUE(marker.TurnTo(12.1));
    // Turned by a quarter, the picture's view wedge, which points up, points right.
    marker.TurnTo(90);
    const QImage& right = marker.Picture();
    const int middle = right.height() / 2;
    EXPECT_GT(qAlpha(right.pixel(right.width() - 6, middle)), 0);
    EXPECT_EQ(qAlpha(right.pixel(5, middle)), 0);
}

TEST(TerrainFlatPane, ADoubleClickPutsTheCameraOverThePointAndASingleOneDoesNot) {
    TTerrainScene scene;
    scene.DetailTextureSize = {1024, 1024};
    scene.OnRenderTexture = PlainDrape;
    scene.HeightQuery = [](const TLatLong&) { return std::optional(100.0); };
    ASSERT_TRUE(scene.SetMapTexture(true));
    scene.CenterOnArea(PlainDrapeCentre);
    scene.ApplyInitialView();
    TFlatMapPane pane(scene, nullptr);
    pane.resize(200, 150);
    pane.show();
    const TLatLong start = scene.GetCameraLocation();
    const double heading = scene.GetHeading();

    QTest::mouseClick(&pane, Qt::LeftButton, {}, {150, 50});
    EXPECT_EQ(scene.GetCameraLocation(), start);

    // 50 pixels east and 25 north of the camera, which the pane centres at the drape's own pixels.
    QTest::mouseDClick(&pane, Qt::LeftButton, {}, {150, 50});
    const TLatLong moved = scene.GetCameraLocation();
    EXPECT_NEAR(moved.Longitude - start.Longitude, 50 * PlainDrapePixelDegrees, PlainDrapePixelDegrees);
    EXPECT_NEAR(moved.Latitude - start.Latitude, 25 * PlainDrapePixelDegrees, PlainDrapePixelDegrees);
    EXPECT_NEAR(scene.GetHeading(), heading, 1e-6);

    // The button that lets a drag carry the camera has no say over the double click.
    pane.SetDragging(false);
    // Measured from the pane's middle at 100, 75 this is 100 pixels west and 50 south. The offsets
    // below hold only if the pane has centred itself on the camera's new place after the first
    // double click.
    QTest::mouseDClick(&pane, Qt::LeftButton, {}, {0, 125});
    EXPECT_NEAR(scene.GetCameraLocation().Longitude - moved.Longitude, -100 * PlainDrapePixelDegrees,
                PlainDrapePixelDegrees);
    EXPECT_NEAR(scene.GetCameraLocation().Latitude - moved.Latitude, -50 * PlainDrapePixelDegrees,
                PlainDrapePixelDegrees);
}

TEST(TerrainFlatPane, AVectorMapIsDrawnAt1To48000AndAgainOnlyWhenTheCameraLeavesTheMiddleHalf) {
    TMapKinds kinds;
    AddTestKinds(kinds);
    TCvnMap map(kinds);
    map.resize(300, 200);
    map.OpenFile(TTestMap::Path);
    TTerrainScene scene;
    scene.DetailTextureSize = {1024, 1024};
    scene.HeightQuery = [](const TLatLong&) { return std::optional(100.0); };
    TDrapeTexture frame;
    frame.Image = QImage(scene.DetailTextureSize, QImage::Format_RGB32);
    // The last argument, false, yields the projection without painting, so the scene knows where
    // the drape lies before anything is drawn. The first move of the camera then calls the
    // callback below, which does paint.
    frame.Projection = RenderVectorArea(map, frame.Image, TTestMap::Island, VectorDrapeScale, false);
    ASSERT_TRUE(frame.Projection);
    scene.SetVectorDrape(
        [&map](TDrapeTexture& texture, const TLatLong& centre) {
            texture.Projection = RenderVectorArea(map, texture.Image, centre, VectorDrapeScale);
            return texture.Projection.has_value();
        },
        frame);
    scene.CenterOnArea(TTestMap::Island);
    ASSERT_EQ(scene.DetailRevision(), 1) << "the first move draws the drape";

    TFlatMapPane pane(scene, nullptr);
    pane.resize(200, 160);
    std::vector<double> scales;
    pane.ShowVectorMap(
        [&](QImage& picture, const TLatLong& centre, double scale) {
            scales.push_back(scale);
            return RenderVectorArea(map, picture, centre, scale);
        },
        FlatMapScale, VectorDrapeScale);
    pane.show();
    // Grabbing the widget paints it at once, so a redraw that is due has happened before the frame
    // is read.
    const auto marker = [&] {
        pane.grab();
        return pane.Frame().value().Marker;
    };
    EXPECT_NEAR(QLineF(marker(), {100, 80}).length(), 0, 1);
    EXPECT_EQ(scales, std::vector{FlatMapScale});
    // The point is 30 pixels below the marker, so that the map's colour is read and not the
    // marker's.
    EXPECT_EQ(pane.grab().toImage().pixel(100, 110), TTestMap::LandColor) << "the island around the camera";

    // Within the middle half the map stays and the marker moves; beyond it the map is drawn around the camera.
    QTest::mouseDClick(&pane, Qt::LeftButton, {}, {130, 80});
    EXPECT_NEAR(QLineF(marker(), {130, 80}).length(), 0, 1);
    EXPECT_EQ(pane.Redraws(), 1);
    // In a pane 200 pixels wide the middle half runs from 50 to 150: 130 was inside it, 190 is
    // not.
    QTest::mouseDClick(&pane, Qt::LeftButton, {}, {190, 80});
    EXPECT_NEAR(QLineF(marker(), {100, 80}).length(), 0, 1);
    EXPECT_EQ(pane.Redraws(), 2);

    // Zooming in stops at the drape's scale; out doubles it.
    for (int i = 0; i < 2; ++i) {
        pane.ZoomIn();
        marker();
    }
    pane.ZoomOut();
    marker();
    // One entry for each drawing: the first, the one around the moved camera, two for zooming in
    // and one for zooming out. The second zoom in stays at the drape's scale but still draws
    // again.
    EXPECT_EQ(scales, (std::vector{FlatMapScale, FlatMapScale, VectorDrapeScale, VectorDrapeScale, FlatMapScale}));
}

}  // namespace
