/*
 * Checks the query that finds map objects near a location, first on hand-made shapes and then on a
 * sample map. The shape tests call ContainsLocation and ComputeDistance, and read the Distance and
 * Nearest left in the object. The sample test runs QueryObjects and reads Query().Results
 * afterwards, so styles and view have to be set before the call.
 */
#include "vector/img/img_query.h"

#include "support/test_support.h"
#include "vector/img/img_styles.h"

namespace {

/// Vertices as (longitude, latitude); rings do not repeat their first vertex.
TCvnGarminQueryObject Area(std::vector<QPointF> vertices) {
    TCvnGarminQueryObject area;
    area.Kind = TImgKind::Area;
    area.Vertices = std::move(vertices);
    return area;
}

TEST(ImgQuery, MeasuresAreasWithTheirClosingEdge) {
    const TCvnGarminQueryObject square = Area({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    // The western tip of a triangle that opens to the east.
    const TCvnGarminQueryObject wedge = Area({{0, 0}, {1, 1}, {1, -1}});
    struct TCase {
        const char* What;
        const TCvnGarminQueryObject& Object;
        TLatLong Location;
        bool Inside;
        double MaxDistance;
    };
    // Locations give latitude first, vertices longitude first. The square's closing edge runs
    // along latitude 0, so 0.001 degrees south of it is about 111 m, within the 120 allowed. From
    // (0.5, 0) the nearest point of the wedge is the foot at (0.25, 0.25), some 39.3 km away;
    // measuring to the tip alone would give about 55.6 km and fail.
    const TCase cases[] = {
        {"inside", square, {0.5, 0.5}, true, 0},
        {"on a corner", square, {0, 0}, true, 0},
        {"on an edge", square, {0.5, 1}, true, 0},
        {"beside the closing edge", square, {-0.001, 0.5}, false, 120},
        {"due north of the western tip", wedge, {0.5, 0}, false, 40000},
        {"inside the wedge", wedge, {0, 0.5}, true, 0},
    };
    for (const TCase& c : cases) {
        // ComputeDistance writes into its object and several cases share one shape, so each case
        // works on a copy.
        TCvnGarminQueryObject object = c.Object;
        EXPECT_EQ(object.ContainsLocation(c.Location), c.Inside) << c.What;
        object.ComputeDistance(c.Location);
        EXPECT_LE(object.Distance, c.MaxDistance) << c.What;
        if (!c.Inside) {
            EXPECT_GT(object.Distance, 0) << c.What;
        } else {
            EXPECT_EQ(object.Nearest, c.Location) << c.What;
        }
    }
}

TEST(ImgQuery, ALineOfOneVertexHasNoDistance) {
    TCvnGarminQueryObject line;
    line.Kind = TImgKind::Line;
    line.Vertices = {{7, 43}};
    // The location is the vertex itself, so not even a distance of zero may be reported for a line
    // without a segment.
    line.ComputeDistance({43, 7});
    EXPECT_EQ(line.Distance, TCvnGarminQueryObject::NoDistance);
}

TEST(ImgQuery, FindsTheObjectsNearALocationOfTheSample) {
    REQUIRE_SAMPLES();
    TCvnGarminResources styles;
    TGarminImgFile file;
    file.SetResources(&styles);
    file.LoadFromFile(SamplePath("img/monaco_6bit.img"));
    file.ViewBounds = file.MapBounds;
    const TLatLong postBox{43.739576, 7.424912};
    const TLatLongBox box{postBox.Latitude + 0.001, postBox.Longitude - 0.001, postBox.Latitude - 0.001,
                          postBox.Longitude + 0.001};
    // Runs the query anew at each call, so a changed style or view shows in its answer.
    const auto found = [&](bool includeHidden) {
        file.QueryObjects(postBox, 0, includeHidden, 50, box, 5000);
        return std::ranges::find_if(file.Query().Results, [](const TCvnGarminQueryObject& result) {
                   return result.Kind == TImgKind::Point && result.Label == "POST BOX";
               }) != file.Query().Results.end();
    };
    ASSERT_TRUE(found(false));
    for (const TCvnGarminQueryObject& result : file.Query().Results) {
        EXPECT_LE(result.Distance, 50);
        EXPECT_NE(result.Code, 0x4B00);
        if (result.Label == "POST BOX") {
            EXPECT_LT(result.Distance, 3);
        }
    }
    styles.SetVisible(*styles.FindCodeInfo(TImgKind::Point, 0x2F15), false);
    EXPECT_FALSE(found(false));
    EXPECT_TRUE(found(true));

    // A map whose view has moved elsewhere finds nothing, and lists nothing of the earlier location.
    file.ViewBounds = {10, 20, 9, 21};
    // Hidden objects are included here, so the empty result comes from the moved view and not from
    // the hidden type.
    EXPECT_FALSE(found(true));
    EXPECT_TRUE(file.Query().Results.empty());
}

}  // namespace
