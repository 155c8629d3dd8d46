/*
 * Checks that TQuadGeo answers many queries from few calls of the mapping it is given, staying
 * within 1.2 units of the exact result, and that it copes with a mapping that yields no numbers or
 * is null.
 */
#include "geodesy/calibration/quad_geo.h"

#include "support/test_support.h"

TEST(QuadGeo, AnAffineMappingNeedsNoQuadrants) {
    int calls = 0;
    TQuadGeo quad({0, 0, 1000, 500}, {.IntegerPixels = true}, [&](const TDoublePoint& point) {
        ++calls;
        return TDoublePoint{2 * point.X + 3, -point.Y};
    });
    EXPECT_EQ(quad.MapIntPoint({250, 125}), (TDoublePoint{503, -125}));
    // This point lies outside the rectangle, so the affine rule is carried on beyond it: 2 * 2000
    // + 3 = 4003.
    EXPECT_EQ(quad.MapPoint(2000, -500), (TDoublePoint{4003, 500}));
    EXPECT_EQ(calls, 5);
}

TEST(QuadGeo, ACurvedMappingIsFollowedWithFewCalls) {
    const auto exact = [](const TDoublePoint& p) { return TDoublePoint{p.X + p.Y * p.Y / 2e4, p.Y + p.X * p.X / 2e4}; };
    for (const TQuadGeo::TOptions options : {TQuadGeo::TOptions{.IntegerPixels = true}, {.CentreTest = true}}) {
        int calls = 0;
        TQuadGeo quad({0, 0, 999, 999}, options, [&](const TDoublePoint& point) { return ++calls, exact(point); });
        for (int i = 0; i < 2000; ++i) {
            // The integer division keeps X within 0 to 999: i = 30 gives 1110 - 1000 = 110.
            const TDoublePoint point{i * 37.0 - i * 37 / 1000 * 1000, i / 2.0};
            ASSERT_NEAR(quad.MapPoint(point.X, point.Y).X, exact(point).X, 1.2);
            ASSERT_NEAR(quad.MapPoint(point.X, point.Y).Y, exact(point).Y, 1.2);
        }
        EXPECT_LT(calls, 500);
    }
}

TEST(QuadGeo, AMappingWithoutNumbersEndsTheDescent) {
    // Comparisons with NaN come out false, so a test for closeness can never be met here; the
    // query must return all the same.
    TQuadGeo quad({0, 0, 1, 1}, {.CentreTest = true}, [](const TDoublePoint&) { return TDoublePoint{NAN, NAN}; });
    EXPECT_TRUE(std::isnan(quad.MapPoint(0.3, 0.3).X));
    EXPECT_THROW(TQuadGeo({0, 0, 1, 1}, {}, nullptr), EQuadGeo);
}
