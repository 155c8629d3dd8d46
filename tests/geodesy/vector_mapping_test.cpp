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
    EXPECT_EQ(TCvn2dTransform().Translate(-5, -5).Rotate(90).Translate(5, 5).TransformXY(25, 15), QPoint(-5, 25));
    EXPECT_EQ(TCvn2dTransform().Scale(0.5, 0.5).TransformXY(21, 23), QPoint(10, 12));
}

TEST(VectorMapping, PlacesLocationsByScaleOriginAndRotation) {
    TCvnVectorMapping mapping = Screen();
    EXPECT_NEAR(mapping.LatLonToScreen({0, 1}).X, 820.735, 0.001);
    EXPECT_NEAR(mapping.LatLonToScreen({1, 0}).Y, -120.735, 0.001);

    mapping.SetOriginX(10);
    mapping.SetOriginY(20);
    mapping.SetRotation(90);
    mapping.SetCentre({60, 10});
    const TLatLongArray east{{60, 11}};
    QPointF bulk;
    mapping.LatLonToScreen(east, &bulk);
    EXPECT_EQ(bulk.toPoint(), QPoint(410, 110));
    const TLatLong back = mapping.ScreenToLatLon(PointToDoublePoint(bulk));
    EXPECT_NEAR(back.Latitude, 60, 1e-9);
    EXPECT_NEAR(back.Longitude, 11, 1e-9);
}

TEST(VectorMapping, TheAspectFollowsLatitudeAndScaleUnlessFixed) {
    TCvnVectorMapping mapping = Screen();
    mapping.SetCentre({80, mapping.Centre().Longitude});
    EXPECT_NEAR(mapping.AspectFactor(), 0.342, 0.001);
    mapping.SetAspectFactor(0.6);
    mapping.SetFixedAspect(true);
    mapping.SetScale(30'000'000);
    TCvnVectorMapping copy;
    copy.Assign(mapping);
    EXPECT_EQ(copy.AspectFactor(), 0.6);
    mapping.SetFixedAspect(false);
    EXPECT_EQ(mapping.AspectFactor(), 0.8);
}

TEST(VectorMapping, KeepsToItsLimits) {
    TCvnVectorMapping mapping = Screen();
    int changes = 0;
    mapping.OnScaleChange = [&] { ++changes; };
    mapping.SetMinScale(5000);
    mapping.SetScale(1000);
    mapping.SetScale(2000);
    EXPECT_EQ(mapping.Scale(), 5000);
    EXPECT_EQ(changes, 1);
    mapping.SetCentre({89.9995, -200});
    EXPECT_EQ(mapping.Centre(), (TLatLong{89.99999, -179.99999}));
}

TEST(VectorMapping, ZoomsSoThatTheBoxJustFits) {
    for (const double startScale : {1e6, 1e8}) {
        TCvnVectorMapping mapping = Screen();
        mapping.SetScale(startScale);
        mapping.ZoomToRect({10, 20}, {10.1, 22});
        EXPECT_NEAR(mapping.LatLonToScreen({10, 22}).X, 800, 0.01);

        const double scale = mapping.Scale();
        mapping.ZoomToRect({5, 5}, {5, 5});
        EXPECT_EQ(mapping.Scale(), scale);
    }
}
