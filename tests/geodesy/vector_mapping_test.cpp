/*
 * Checks how positions become screen pixels and back, first for the plain plane transform and then
 * for the whole mapping. Screen() gives the mapping tests a common start, with latitude and
 * longitude 0 in the middle of 800 by 600 pixels, and the expected numbers are worked out from it.
 * Setters act on one another's values: latitude and scale move the aspect factor unless it is
 * fixed, and the lower limit bounds the scale.
 */
#include "geodesy/calibration/vector_mapping.h"

#include "support/test_support.h"

namespace {

TCvnVectorMapping Screen() {
    TCvnVectorMapping mapping;
    mapping.SetScreenDpi(96);
    mapping.SetWidth(800);
    mapping.SetHeight(600);
    mapping.SetScale(1'000'000);
    return mapping;
}

}  // namespace

TEST(PlaneTransform, StepsActInTheOrderGiven) {
    EXPECT_EQ(TCvn2dTransform().Translate(10, 0).Rotate(90).TransformXY(0, 0), QPoint(0, 10));
    EXPECT_EQ(TCvn2dTransform().Rotate(90).Translate(10, 0).TransformXY(0, 0), QPoint(10, 0));
    // Rotates about (5, 5): (25, 15) goes to (20, 10), then (-10, 20), then (-5, 25).
    EXPECT_EQ(TCvn2dTransform().Translate(-5, -5).Rotate(90).Translate(5, 5).TransformXY(25, 15), QPoint(-5, 25));
    // Halves go to the even neighbour: 10.5 to 10 and 11.5 to 12.
    EXPECT_EQ(TCvn2dTransform().Scale(0.5, 0.5).TransformXY(21, 23), QPoint(10, 12));
}

TEST(VectorMapping, PlacesLocationsByScaleOriginAndRotation) {
    TCvnVectorMapping mapping = Screen();
    // One degree, 111 319.5 m, at 1:1 000 000 and 96 dpi is 420.735 pixels; they are added to 400
    // for X and taken from 300 for Y, which counts downwards.
    EXPECT_NEAR(mapping.LatLonToScreen({0, 1}).X, 820.735, 0.001);
    EXPECT_NEAR(mapping.LatLonToScreen({1, 0}).Y, -120.735, 0.001);

    mapping.SetOriginX(10);
    mapping.SetOriginY(20);
    mapping.SetRotation(90);
    mapping.SetCentre({60, 10});
    const TLatLongArray east{{60, 11}};
    QPointF bulk;
    mapping.LatLonToScreen(east, &bulk);
    // The origin puts the centre at (410, 320). One degree east at latitude 60 is half of 420.735
    // pixels, and the rotation points it upwards: 320 - 210.4 rounds to 110.
    EXPECT_EQ(bulk.toPoint(), QPoint(410, 110));
    const TLatLong back = mapping.ScreenToLatLon(PointToDoublePoint(bulk));
    EXPECT_NEAR(back.Latitude, 60, 1e-9);
    EXPECT_NEAR(back.Longitude, 11, 1e-9);
}

TEST(VectorMapping, TheAspectFollowsLatitudeAndScaleUnlessFixed) {
    TCvnVectorMapping mapping = Screen();
    mapping.SetCentre({80, mapping.Centre().Longitude});
    // 0.342 is the cosine of 70 degrees; that of 80 would be 0.174.
    EXPECT_NEAR(mapping.AspectFactor(), 0.342, 0.001);
    mapping.SetAspectFactor(0.6);
    mapping.SetFixedAspect(true);
    mapping.SetScale(30'000'000);
    TCvnVectorMapping copy;
    copy.Assign(mapping);
    EXPECT_EQ(copy.AspectFactor(), 0.6);
    mapping.SetFixedAspect(false);
    // Once released, the factor is worked out afresh: at 1:30 000 000 it is 0.8, though the centre
    // is still at latitude 80.
    EXPECT_EQ(mapping.AspectFactor(), 0.8);
}

TEST(VectorMapping, KeepsToItsLimits) {
    TCvnVectorMapping mapping = Screen();
    int changes = 0;
    mapping.OnScaleChange = [&] { ++changes; };
    mapping.SetMinScale(5000);
    mapping.SetScale(1000);
    mapping.SetScale(2000);
    // Both requests end at the limit of 5000; the second changes nothing, so the callback runs
    // once.
    EXPECT_EQ(mapping.Scale(), 5000);
    EXPECT_EQ(changes, 1);
    mapping.SetCentre({89.9995, 20});
    EXPECT_EQ(mapping.Centre(), (TLatLong{89.99999, 20}));
}

TEST(VectorMapping, TheCentreGoesOnAcross180Degrees) {
    struct TCase {
        double Given, Stored;
    };
    for (const auto [given, stored] : {TCase{190, -170}, TCase{-200, 160}, TCase{180.5, -179.5}, TCase{540, -180},
                                       TCase{180, 180}, TCase{-180, -180}, TCase{179.5, 179.5}}) {
        TCvnVectorMapping mapping = Screen();
        mapping.SetCentre({-16.8, given});
        EXPECT_DOUBLE_EQ(mapping.Centre().Longitude, stored) << given;
        // The place given is the one in the middle, wherever its longitude was counted.
        const TDoublePoint middle = mapping.LatLonToScreen({-16.8, stored});
        EXPECT_NEAR(middle.X, 400, 1e-6) << given;
        EXPECT_NEAR(middle.Y, 300, 1e-6) << given;
    }
    // A pan of one degree eastward at a time, as a drag gives it, goes past the meridian.
    TCvnVectorMapping mapping = Screen();
    mapping.SetCentre({-16.8, 178.5});
    for (int step = 0; step < 3; ++step) {
        const TDoublePoint middle = mapping.LatLonToScreen(mapping.Centre());
        mapping.SetCentre(
            mapping.ScreenValuesToLatLon(middle.X + mapping.PixelsPerDegree() * mapping.AspectFactor(), middle.Y));
    }
    EXPECT_NEAR(mapping.Centre().Longitude, -178.5, 1e-9);
}

TEST(VectorMapping, ZoomsSoThatTheBoxJustFits) {
    for (const double startScale : {1e6, 1e8}) {
        TCvnVectorMapping mapping = Screen();
        mapping.SetScale(startScale);
        // The box is 2 degrees wide but only 0.1 high, so its width decides the scale and the east
        // edge lands on 800. The empty box below gives no scale and leaves the old one.
        mapping.ZoomToRect({10, 20}, {10.1, 22});
        EXPECT_NEAR(mapping.LatLonToScreen({10, 22}).X, 800, 0.01);

        const double scale = mapping.Scale();
        mapping.ZoomToRect({5, 5}, {5, 5});
        EXPECT_EQ(mapping.Scale(), scale);
    }
    // 175 E to 175 W, ten degrees across the meridian, and the same box a little east of it.
    for (const auto& [west, east] : {std::pair{175.0, 185.0}, std::pair{177.0, 187.0}}) {
        TCvnVectorMapping mapping = Screen();
        mapping.ZoomToRect({-20, west}, {-15, east});
        // For 177 to 187 the middle is 182, stored as -178; turn is then -360 and the edges are
        // looked up at -183 and -173.
        const double middle = (west + east) / 2;
        EXPECT_NEAR(mapping.Centre().Longitude, middle > 180 ? middle - 360 : middle, 1e-9);
        // Both edges, counted on the turn of the centre.
        const double turn = mapping.Centre().Longitude - middle;
        EXPECT_NEAR(mapping.LatLonToScreen({-17.5, west + turn}).X, 0, 0.01) << west;
        EXPECT_NEAR(mapping.LatLonToScreen({-17.5, east + turn}).X, 800, 0.01) << west;
    }
}
