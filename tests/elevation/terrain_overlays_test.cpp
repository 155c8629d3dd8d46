/*
 * Checks how a terrain scene turns trails and waypoints into the balls, tubes and cards that it
 * draws. OverlayScene builds a draped scene over flat ground and hands over its own trails and
 * waypoints through callbacks, so a test fills those lists, calls RebuildOverlays and reads back
 * what the scene holds. A list changed after a rebuild has to be collected by another one.
 * Expected heights go through Z, since the scene keeps them in its own units and exaggerated.
 */
#include "elevation/view3d/terrain_scene.h"
#include "support/elevation/plain_drape.h"
#include "support/test_support.h"

namespace {

QImage Picture(int width, int height) {
    QImage picture(width, height, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::red);
    return picture;
}

/// A scene over ground 100 m high, with the libraries' objects that a test gives it.
struct OverlayScene {
    OverlayScene() {
        // The size and the callbacks are set before SetMapTexture, which needs them for the first
        // drape. The collecting callbacks hold `this`, so the object has to stay where it was
        // built: those in a copy would still read the lists of the first one.
        scene.DetailTextureSize = {256, 256};
        scene.OnRenderTexture = PlainDrape;
        scene.HeightQuery = [](const TLatLong&) { return std::optional(100.0); };
        scene.CollectTrails = [this](const TLatLongBox& area) {
            asked = area;
            return trails;
        };
        scene.CollectWaypoints = [this](const TLatLongBox&) { return waypoints; };
        scene.SetMapTexture(true);
        scene.CenterOnArea(PlainDrapeCentre);
        scene.ApplyInitialView();
    }
    /// Metres as the scene's heights, exaggeration applied.
    double Z(double metres) const { return metres / scene.MetresPerUnit() * scene.GetVerticalExaggeration(); }

    std::vector<TTrail3D> trails;
    std::vector<TWaypoint3D> waypoints;
    std::optional<TLatLongBox> asked;
    TTerrainScene scene;
};

TLatLong East(int steps) {
    return {PlainDrapeCentre.Latitude, PlainDrapeCentre.Longitude + steps * 0.0005};
}

TEST(TerrainOverlays, TracksGetATubeForEachSegmentAndABallAtEveryPoint) {
    OverlayScene s;
    TTrail3D track{.LineWidth = 2, .MarkerSize = 6};
    // Point 0 alone has an altitude, and the true at point 2 starts a new segment, so with the
    // lone point below the track falls into the segments 0-1, 2-4 and 6.
    for (int i = 0; i < 5; ++i) track.Points.push_back({East(i), i == 0 ? std::optional(300.0) : std::nullopt, i == 2});
    // A segment of one point.
    track.Points.push_back({East(6), {}, true});
    s.trails = {track};
    s.scene.RebuildOverlays();
    ASSERT_TRUE(s.asked);
    EXPECT_LT(s.asked->South, PlainDrapeCentre.Latitude);
    EXPECT_GT(s.asked->North, PlainDrapeCentre.Latitude) << "the libraries are asked for the detail's area";
    // Six points give six balls, but a segment of one point has no length for a tube, which leaves
    // two tubes for three segments.
    ASSERT_EQ(s.scene.Balls().size(), 6u);
    ASSERT_EQ(s.scene.Tubes().size(), 2u);
    EXPECT_EQ(s.scene.Tubes()[0].Points.size(), 2u);
    EXPECT_EQ(s.scene.Tubes()[1].Points.size(), 3u);
    EXPECT_TRUE(s.scene.Tubes()[0].Capped);
    EXPECT_DOUBLE_EQ(s.scene.Tubes()[0].Radius, 2);
    EXPECT_DOUBLE_EQ(s.scene.Balls()[0].Radius, 3);
    EXPECT_NEAR(s.scene.Balls()[0].Centre.z(), s.Z(300), 1e-3) << "at its altitude";
    EXPECT_NEAR(s.scene.Balls()[1].Centre.z(), s.Z(100), 1e-3) << "on the ground";
    EXPECT_EQ(s.scene.Tubes()[1].Points.front(), s.scene.Balls()[2].Centre);
    const QPointF east = s.scene.LatLonToScene(East(4));
    EXPECT_NEAR(s.scene.Balls()[4].Centre.x(), east.x(), 1e-3);

    // A rebuild follows the libraries' changes.
    s.trails.clear();
    const int revision = s.scene.OverlayRevision();
    s.scene.RebuildOverlays();
    EXPECT_TRUE(s.scene.Tubes().empty());
    EXPECT_GT(s.scene.OverlayRevision(), revision);
}

TEST(TerrainOverlays, LeavesOutWhatLiesFarBeyondTheDetail) {
    OverlayScene s;
    const TLatLong far{PlainDrapeCentre.Latitude, PlainDrapeCentre.Longitude + 1};
    s.trails = {TTrail3D{.Points = {{East(0)}, {far}, {East(1)}, {East(2)}}},
                TTrail3D{.Points = {{East(0)}, {far}, {East(1)}, {East(2)}}, .Route = true}};
    s.scene.RebuildOverlays();
    // The far point gets no ball, so each trail keeps three of its four. The track's piece before
    // the gap is a single point and gives no tube, while the route's gives a tube of one point,
    // which makes three tubes in all.
    EXPECT_EQ(s.scene.Balls().size(), 6u);
    ASSERT_EQ(s.scene.Tubes().size(), 3u);
    EXPECT_EQ(s.scene.Tubes()[0].Points.size(), 2u) << "the track goes on after the gap";
    EXPECT_EQ(s.scene.Tubes()[1].Points.size(), 1u) << "the route's tube up to the gap";
    EXPECT_EQ(s.scene.Tubes()[2].Points.size(), 2u) << "and after it";
}

TEST(TerrainOverlays, RoutesWithoutHeightsFloatOnTheShownWaterAndTracksLieOnItsBottom) {
    OverlayScene s;
    s.scene.WaterSurface = true;
    s.scene.WaterSurfaceMetres = 130;
    s.trails = {TTrail3D{.Points = {{East(0)}, {East(1), 500.0}}, .Route = true},
                TTrail3D{.Points = {{East(0)}, {East(1)}}}};
    s.scene.RebuildOverlays();
    ASSERT_EQ(s.scene.Balls().size(), 4u);
    EXPECT_NEAR(s.scene.Balls()[0].Centre.z(), s.Z(130), 1e-3) << "a route point on the water surface";
    EXPECT_NEAR(s.scene.Balls()[1].Centre.z(), s.Z(500), 1e-3) << "a linked waypoint's altitude";
    EXPECT_NEAR(s.scene.Balls()[2].Centre.z(), s.Z(100), 1e-3) << "a track point on the bottom";
    ASSERT_EQ(s.scene.Tubes().size(), 2u);
    EXPECT_FALSE(s.scene.Tubes()[0].Capped) << "a route's tube is open";
    EXPECT_EQ(s.scene.Tubes()[0].Points.size(), 2u);

    s.trails = {TTrail3D{.Route = true}};
    s.scene.RebuildOverlays();
    EXPECT_EQ(s.scene.Tubes().size(), 1u) << "one tube even for a route without points";
}

TEST(TerrainOverlays, WaypointsStandAsCardsThatFaceTheCameraWithTheirLabelsBeside) {
    OverlayScene s;
    // A waypoint that is shown gives two cards, the symbol and then its label, so Low has cards 0
    // and 1 and Above has 2 and 3. Low's altitude of 20 m lies under the ground of 100 m.
    s.waypoints = {
        {.Position = East(2),
         .Altitude = 20,
         .Name = "Low",
         .Symbol = Picture(16, 12),
         .Label = Picture(40, 10),
         .LabelPosition = 1},
        {.Position = East(3), .Name = "No symbol", .Label = Picture(40, 10), .LabelPosition = 1},
        {.Position = East(4), .Name = "Above", .Symbol = Picture(16, 12), .Label = Picture(30, 8), .LabelPosition = 2}};
    s.scene.RebuildOverlays();
    // Held by reference, because the camera moves below turn and shift these same cards without
    // another rebuild.
    const auto& cards = s.scene.Cards();
    ASSERT_EQ(cards.size(), 4u) << "a waypoint without a symbol is left out";
    EXPECT_EQ(cards[0].Tag, 0);
    EXPECT_EQ(cards[1].Tag, 1);
    EXPECT_EQ(cards[1].Name, "Low");
    // The position is the card's centre: half of the symbol's 12 units above the ground puts its
    // lower edge on it.
    EXPECT_NEAR(cards[0].Position.z(), s.Z(100) + 6, 1e-3) << "below the ground the symbol stands on it";

    // Seen from the south, upright and facing the camera; the label to the right of the symbol.
    s.scene.SetCameraPosition({cards[0].Position.x(), cards[0].Position.y() - 100, cards[0].Position.z() + 10});
    EXPECT_EQ(cards[0].Up, QVector3D(0, 0, 1));
    EXPECT_LT(cards[0].Direction.y(), 0);
    // Half of each width puts the two cards edge to edge: 20 + 8 = 28 units between the centres.
    EXPECT_NEAR(cards[1].Position.x() - cards[0].Position.x(), (40 + 16) / 2.0, 0.2);
    EXPECT_NEAR(cards[1].Position.z(), cards[0].Position.z(), 1);
    EXPECT_NEAR(cards[3].Position.z() - cards[2].Position.z(), (8 + 12) / 2.0, 0.2) << "a label above";

    // From straight above the symbol lies flat, turned like the camera's view.
    s.scene.SetCameraUp({0, 1, 0});
    s.scene.SetCameraPosition(cards[0].Position + QVector3D(0, 0, 200));
    EXPECT_EQ(cards[0].Direction, QVector3D(0, 0, 1));
    // A card that faces straight up cannot have the vertical as its up as well, so it takes the
    // camera's, here north.
    EXPECT_EQ(cards[0].Up, QVector3D(0, 1, 0));
}

TEST(TerrainOverlays, NothingIsBuiltWithoutADrape) {
    // No texture has been asked for, so there is no drape and hence no area to collect trails for;
    // the rebuild has to end before it reaches the callback.
    TTerrainScene scene;
    bool asked = false;
    scene.CollectTrails = [&](const TLatLongBox&) {
        asked = true;
        return std::vector<TTrail3D>{};
    };
    scene.RebuildOverlays();
    EXPECT_FALSE(asked);
    EXPECT_TRUE(scene.Cards().empty());
}

}  // namespace
