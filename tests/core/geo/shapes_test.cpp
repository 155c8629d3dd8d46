/*
 * Checks the angle helpers, the latitude and longitude boxes and the area of an outline. A box is
 * written North, West, South, East, and West greater than East means that it runs across the date
 * line, which most of the box cases are about. Areas are compared with those of the Planimeter
 * tool, run as a separate program on the same points.
 */
#include "core/geo/angles.h"
#include "core/geo/area.h"
#include "core/geo/lat_long_box.h"
#include "support/test_support.h"

namespace {

using std::numbers::pi;

TEST(Angles, HalfTurnsArePositive) {
    // Plain atan2 gives -pi for the first pair and pi for the second, because it looks at the sign
    // of a zero. The range of the degrees is likewise open at -180 and closed at 180.
    EXPECT_EQ(VectorAngle(-0.0, -1.0), pi);
    EXPECT_EQ(VectorAngle(0.0, -0.0), 0);
    EXPECT_EQ(NormalizeDegrees180(-180), 180);
    EXPECT_EQ(NormalizeDegrees180(270), -90);
    // Adding 360 to so small a negative number rounds to exactly 360, which still has to become 0.
    EXPECT_EQ(NormalizeAzimuth(-1e-20), 0);
}

TEST(LatLongBox, GrowsOverlapsAndCrossesTheDateLine) {
    const TLatLongBox box = LatLongBoxOfCorners({1, 2}, {5, -3}, {-4, 0}, {0, 7});
    EXPECT_EQ(box, (TLatLongBox{5, -3, -4, 7}));
    // Edges belong to a box: these two share just the corner at 5 N 7 E and still meet, while a
    // start at 7.1 E misses.
    EXPECT_TRUE(LatLongBoxesIntersect(box, {9, 7, 5, 8}));
    EXPECT_FALSE(LatLongBoxesIntersect(box, {9, 7.1, 5, 8}));
    EXPECT_EQ(UnionLatLongBoxes(box, {9, 7, 5, 8}), (TLatLongBox{9, -3, -4, 8}));

    const TLatLongBox crossing{10, 170, 0, -170};
    EXPECT_TRUE(PointInLatLongBox({5, 175}, crossing) && PointInLatLongBox({5, -175}, crossing));
    EXPECT_FALSE(PointInLatLongBox({5, 0}, crossing));
    EXPECT_TRUE(LatLongBoxContains({9, 175, 1, -175}, crossing));
    // The first box is tested for lying inside the second. From 175 W eastwards to 175 E this one
    // spans 350 degrees through Greenwich, so the 20 degrees of the crossing box can't hold it.
    EXPECT_FALSE(LatLongBoxContains({9, -175, 1, 175}, crossing));
}

TEST(LatLongBox, KeepsWhatLiesAcrossTheDateLine) {
    const TLatLongBox crossing{10, 170, 0, -170};
    const struct {
        TLatLong Location;
        TLatLongBox Grown;
    } extended[] = {
        {{5, 175}, crossing},
        {{5, -175}, crossing},
        {{12, 180}, {12, 170, 0, -170}},
        {{5, 160}, {10, 160, 0, -170}},
        {{-1, -150}, {10, 170, -1, -150}},
    };
    // The box grows over the shorter way. 160 E is 10 degrees from the west edge, so West moves;
    // 150 W is 20 degrees beyond the east edge, so East moves.
    for (const auto& [location, grown] : extended) {
        TLatLongBox box = crossing;
        ExtendLatLongBox(box, location);
        EXPECT_EQ(box, grown) << location.Longitude;
    }

    const struct {
        TLatLongBox Other;
        bool Meets;
        bool Inside;
        TLatLongBox United;
    } others[] = {
        {{8, 175, 2, 178}, true, true, crossing},
        {{8, -178, 2, -175}, true, true, crossing},
        {{8, 178, 2, -178}, true, true, crossing},
        {{8, 160, 2, 170}, true, false, {10, 160, 0, -170}},
        {{8, -10, 2, 20}, false, false, {10, -10, 0, -170}},
        {{20, 175, 11, 178}, false, false, {20, 170, 0, -170}},
        {{8, -179, 2, 179}, true, false, {10, -180, 0, 180}},
    };
    // Meeting and union must not depend on the order of the boxes, so both orders are tried. For
    // the box from 10 W to 20 E the gaps are 160 degrees on one side and 150 on the other, and the
    // union closes the smaller one. The box from 179 W to 179 E overlaps both ends, so the union
    // is the full circle, -180 to 180.
    for (const auto& [other, meets, inside, united] : others) {
        EXPECT_EQ(LatLongBoxesIntersect(crossing, other), meets) << other.West;
        EXPECT_EQ(LatLongBoxesIntersect(other, crossing), meets) << other.West;
        EXPECT_EQ(LatLongBoxContains(other, crossing), inside) << other.West;
        EXPECT_EQ(UnionLatLongBoxes(crossing, other), united) << other.West;
        EXPECT_EQ(UnionLatLongBoxes(other, crossing), united) << other.West;
    }
    EXPECT_TRUE(LatLongBoxContains(crossing, {90, -180, -90, 180}));
    // The start of a growing extent: South above North.
    const TLatLongBox empty{-1000, 1000, 1000, -1000};
    EXPECT_EQ(UnionLatLongBoxes(empty, crossing), crossing);
    EXPECT_EQ(UnionLatLongBoxes(crossing, empty), crossing);
}

TEST(TrackArea, AgreesWithPlanimeter) {
    const std::vector<TLatLongArray> outlines{
        {{0, 0}, {0, 0.01}, {0.01, 0.01}, {0.01, 0}},
        {{50, 8}, {50, 8.2}, {50.1, 8.1}},
        // Repeated points, and the first again at the end.
        {{50, 8}, {50, 8.2}, {50, 8.2}, {50.1, 8.2}, {50.1, 8}, {50, 8}},
        // A U with points along its sides, which starts in a corner that is no ear.
        {{1.1, 0.1}, {1.1, 0.2}, {1.3, 0.2}, {1.3, 0.3}, {1, 0.3}, {1, 0.2}, {1, 0.1}, {1, 0}, {1.3, 0}, {1.3, 0.1}},
        {{-17, 179.9}, {-17, -179.9}, {-16.9, 179.95}, {-16.8, -179.9}, {-16.8, 179.9}},
    };
    for (const TLatLongArray& outline : outlines) {
        QString input;
        // Planimeter reads one "latitude longitude" pair a line. QString::arg writes six
        // significant digits, which is enough for these points.
        for (const TLatLong& point : outline) input += QString("%1 %2\n").arg(point.Latitude).arg(point.Longitude);
        // The last word of the output is the area. Its sign depends on the direction of the
        // outline, and the outlines here run both ways round.
        const double expected =
            std::abs(RunTool("Planimeter", {}, input.toLatin1()).trimmed().split(' ').last().toDouble());
        EXPECT_NEAR(ComputeTrackArea(outline), expected, expected * 1e-4) << input.toStdString();
    }
    // Only two different points remain once repeats are disregarded, so there is no area and an
    // error is expected instead of zero.
    EXPECT_THROW(ComputeTrackArea(TLatLongArray{{1, 1}, {2, 2}, {2, 2}, {1, 1}}), ECorvane);
    EXPECT_THROW(ComputeTrackArea({}), ECorvane);
}

}  // namespace
