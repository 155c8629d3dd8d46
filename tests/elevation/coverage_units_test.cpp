/*
 * Checks point-in-polygon answers of coverage outlines and the lookup of elevation units and
 * datums by code. Ring writes a polygon to bytes with WritePolygon and loads it back, so the
 * geometry tests go through LoadFromBytes too. Inside then asks in the same whole-number offsets
 * the ring was written in. The tests of damaged input skip Ring and build their own bytes, while
 * the two unit tests call free functions and need no polygon.
 */
#include <limits>

#include "elevation/data/coverage_polygon.h"
#include "elevation/data/elevation_units.h"
#include "geodesy/datums/datum.h"
#include "support/elevation/cel_writer.h"
#include "support/test_support.h"

namespace {

constexpr double Unit = 1e-7;

/// A polygon whose south-west bound is (0, 0), so that offsets are 1e-7 degree.
TContourPolygon Ring(std::vector<std::pair<std::uint32_t, std::uint32_t>> points) {
    // The north and east bounds are the largest offsets in the ring. For a square of side 1000
    // both come to 1000 * 1e-7 = 0.0001 degree.
    std::uint32_t east = 0, north = 0;
    for (const auto& [x, y] : points) east = std::max(east, x), north = std::max(north, y);
    TContourPolygon polygon;
    polygon.LoadFromBytes(WritePolygon({0, 0, north * Unit, east * Unit, std::move(points)}));
    return polygon;
}

bool Inside(const TContourPolygon& polygon, double x, double y) {
    // Contains takes the latitude first, so the y offset leads here although the callers give x
    // first.
    return polygon.Contains({y * Unit, x * Unit});
}

TEST(CoveragePolygon, ContainsWhatLiesInsideWhicheverWayTheRingRuns) {
    const std::vector<std::pair<std::uint32_t, std::uint32_t>> square{{0, 0}, {0, 1000}, {1000, 1000}, {1000, 0}};
    auto reversed = square;
    std::ranges::reverse(reversed);
    for (const auto& points : {square, reversed}) {
        const TContourPolygon polygon = Ring(points);
        EXPECT_TRUE(Inside(polygon, 500, 500));
        EXPECT_TRUE(Inside(polygon, 0, 0)) << "on a vertex";
        EXPECT_TRUE(Inside(polygon, 0, 500)) << "on the western edge";
        EXPECT_FALSE(Inside(polygon, 1500, 500));
        // South of the bounds the offset from the south-west corner is negative, which the
        // unsigned vertex offsets cannot express.
        EXPECT_FALSE(Inside(polygon, 500, -10));
    }
}

TEST(CoveragePolygon, CountsAVertexDueSouthOnceWhateverItsNeighbours) {
    // A point due north of vertex (500, 0), whose neighbours both lie east of it, and of a notch's corners.
    const TContourPolygon arrow = Ring({{500, 0}, {1000, 400}, {1000, 1000}, {900, 1000}, {900, 600}});
    EXPECT_FALSE(Inside(arrow, 500, 500));
    // At x = 950 the lower edge runs at y = 360 and the top edge at y = 1000. One edge lies south
    // of the point, so it is inside.
    EXPECT_TRUE(Inside(arrow, 950, 500));
    const std::vector<std::pair<std::uint32_t, std::uint32_t>> notch{{0, 0},   {0, 1000},  {1000, 1000}, {1000, 0},
                                                                     {600, 0}, {600, 400}, {400, 400},   {400, 0}};
    auto reversed = notch;
    std::ranges::reverse(reversed);
    for (const auto& points : {notch, reversed}) {
        const TContourPolygon polygon = Ring(points);
        // Due south lie an end of the notch's roof at y = 400 and an end of the bottom edge at y =
        // 0. Just one of them may count, or the even total would put the point outside.
        EXPECT_TRUE(Inside(polygon, 400, 700)) << "north of the notch's western corner";
        EXPECT_TRUE(Inside(polygon, 600, 700));
        EXPECT_FALSE(Inside(polygon, 500, 200)) << "in the notch";
        EXPECT_TRUE(Inside(polygon, 200, 200));
    }
}

TEST(CoveragePolygon, InterpolatesSlopingEdges) {
    const TContourPolygon triangle = Ring({{0, 0}, {1000, 0}, {500, 1000}});
    // The left side rises 2 units for each unit east, so at x = 100 it stands at y = 200, far
    // below 900.
    EXPECT_FALSE(Inside(triangle, 100, 900));
    EXPECT_TRUE(Inside(triangle, 500, 999));
}

TEST(CoveragePolygon, StaysEmptyForAWrongSignatureOrNoVertex) {
    QByteArray bytes = WritePolygon({0, 0, 1, 1, {{0, 0}, {0, 100}, {100, 100}}});
    bytes[0] = 2;
    TContourPolygon polygon;
    polygon.LoadFromBytes(bytes);
    EXPECT_EQ(polygon.PointCount(), 0u);
    EXPECT_FALSE(polygon.Contains({0.000001, 0.000001}));
    // Contains and Covers part ways on an empty polygon: no point is inside it, yet the point
    // counts as covered.
    EXPECT_TRUE(polygon.Covers({0.000001, 0.000001})) << "an area without coverage keeps its heights";
    // A vertex count beyond the bytes reads only what is there.
    QByteArray cut = WritePolygon({0, 0, 1, 1, {{0, 0}, {0, 100}, {100, 100}}});
    // A vertex takes eight bytes, two 32-bit offsets, so the cut leaves two of the three.
    polygon.LoadFromBytes(cut.left(cut.size() - 8));
    EXPECT_EQ(polygon.PointCount(), 2u);
}

// Bounds that are no number, or too wide for the vertex offsets, would turn the point's offsets into undefined values.
TEST(CoveragePolygon, RefusesBoundsThatCannotHoldItsVertices) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The last of these bounds is finite and small but has its south above its north.
    for (const TPolygonSpec& bounds :
         {TPolygonSpec{0, nan, 1, 1}, TPolygonSpec{nan, nan, nan, nan}, TPolygonSpec{-1e300, 0, 1, 1},
          TPolygonSpec{0, 0, 1, 1e300}, TPolygonSpec{1, 0, 0, 1}}) {
        TPolygonSpec shape = bounds;
        shape.Points = {{0, 0}, {0, 100}, {100, 100}};
        TContourPolygon polygon;
        polygon.LoadFromBytes(WritePolygon(shape));
        EXPECT_EQ(polygon.PointCount(), 0u) << bounds.South << ' ' << bounds.West << ' ' << bounds.North;
        EXPECT_FALSE(polygon.Contains({0.5, 0.5}));
    }
}

TEST(ElevationUnits, NameAndConvertEachCode) {
    EXPECT_DOUBLE_EQ(UnitConversionFactor(2, 1), 1 / 0.3048);
    EXPECT_DOUBLE_EQ(UnitConversionFactor(1, 2), 0.3048);
    EXPECT_DOUBLE_EQ(UnitConversionFactor(4, 3), 1.609344);
    // Code 0 leaves the height as it is.
    EXPECT_DOUBLE_EQ(UnitConversionFactor(0, 2), 1);
    // 130 is 128 + 2, so without its top bit it reads as code 2.
    EXPECT_DOUBLE_EQ(UnitConversionFactor(130, 1), 1 / 0.3048) << "the top bit is not part of the code";
    EXPECT_EQ(UnitName(130), UnitName(2));
    EXPECT_EQ(UnitName(4), "miles");
    EXPECT_EQ(UnitName(9), "unknown");
}

TEST(ElevationUnits, ChooseTheDatumOfEachUsgsCode) {
    struct TCase {
        int Code;
        const char* NamePart;
    };
    for (const TCase& c : {TCase{1, "1927"}, TCase{2, "72"}, TCase{4, "1983"}, TCase{5, "Hawaiian"},
                           TCase{6, "Puerto Rico"}, TCase{3, "WGS84"}, TCase{7, "WGS84"}}) {
        EXPECT_TRUE(DatumOfUsgsCode(c.Code).Name.contains(c.NamePart))
            << c.Code << ' ' << qPrintable(DatumOfUsgsCode(c.Code).Name);
    }
    // The name alone would not show that the datum itself differs from WGS84.
    EXPECT_FALSE(DatumOfUsgsCode(5).IsWGS84());
}

}  // namespace
