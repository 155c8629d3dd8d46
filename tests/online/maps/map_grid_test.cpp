/*
 * Checks the conversion between positions, grid coordinates and window pixels against cs2cs, the
 * command line tool of PROJ, and the layout of tiles at a zone edge. A geometry is given its
 * product, view size, zoom and centre, then laid out, and after that asked for pixels and cells.
 * Expected pixels come from metres: the difference from the centre is divided by the metres per
 * pixel, and y is turned round because northing grows upward.
 */
#include "online/maps/map_grid.h"

#include "support/test_support.h"

namespace {

/// The grid of the US product, as PROJ computes it: NAD83 tied to WGS 84 by the product's seven parameters.
std::vector<QPointF> Cs2csUtm(int zone, const std::vector<TLatLong>& positions) {
    // cs2cs takes longitude before latitude here, one position a line; nine decimals of a degree
    // are about a tenth of a millimetre.
    QByteArray input;
    for (const TLatLong& p : positions)
        input += QByteArray::number(p.Longitude, 'f', 9) + ' ' + QByteArray::number(p.Latitude, 'f', 9) + '\n';
    const QByteArray output =
        RunTool("cs2cs",
                {"-f", "%.4f", "+proj=longlat", "+datum=WGS84", "+to", "+proj=utm", "+zone=" + QString::number(zone),
                 "+ellps=GRS80", "+towgs84=-0.9889,1.9074,0.5029,0.025916,0.009428,0.011595,0.000935"},
                input);
    std::vector<QPointF> points;
    for (const QByteArray& line : output.split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        // Skips the empty piece after the last newline. A line skipped in between would shift the
        // later points, so the test with several positions compares the sizes first.
        if (fields.size() >= 2) points.emplace_back(fields[0].toDouble(), fields[1].toDouble());
    }
    return points;
}

TMarrowbyGeometry View(const TLatLong& centre, int zoom, bool rubberSheet) {
    TMarrowbyGeometry view;
    view.Product = 1;
    view.SetViewSize(800, 600);
    view.SetZoom(zoom);
    view.RubberSheet = rubberSheet;
    EXPECT_TRUE(view.SetCenter(centre));
    view.LayOut();
    return view;
}

TEST(MapGridTest, SizesTheGridToTheView) {
    TMarrowbyGeometry view;
    view.SetViewSize(800, 600);
    // The grid is larger than the window: at 200 pixels a tile, 11 by 7 tiles cover 2200 by 1400
    // pixels for a view of 800 by 600.
    EXPECT_EQ(view.Columns, 11);
    EXPECT_EQ(view.Rows, 7);
    view.SetViewSize(150, 150);
    EXPECT_EQ(view.Columns, 3);
    EXPECT_EQ(view.Rows, 3);
}

TEST(MapGridTest, NearestZoomTiesGoToTheCoarserZoom) {
    // The scale number doubles from one zoom to the next, 25000 at 12 and 50000 at 13. 37500 lies
    // midway between them and gives 13; scales beyond either end give the last zoom there, 11 or
    // 19.
    EXPECT_EQ(NearestZoom(1, 1, 30000), 12);
    EXPECT_EQ(NearestZoom(1, 1, 37500), 13);
    EXPECT_EQ(NearestZoom(1, 1, 100), 11);
    EXPECT_EQ(NearestZoom(1, 1, 1e9), 19);
    EXPECT_EQ(NearestZoom(4, 1, 30000), 12);
}

TEST(MapGridTest, PansOverAZoneEdgeWithPositionsOfCs2cs) {
    // The edge of UTM zones 14 and 15 runs along 96° W.
    const std::vector<TLatLong> probes = {{40.0, -96.3},   {40.05, -96.1}, {39.97, -96.01},
                                          {40.02, -95.99}, {39.95, -95.8}, {40.04, -95.7}};
    for (const TLatLong centre : {TLatLong{40.0, -96.05}, TLatLong{40.0, -95.95}}) {
        // Without the rubber sheet the zone of the centre serves the whole view, so probes on both
        // sides of 96° W are expected in the same grid.
        const TMarrowbyGeometry view = View(centre, 12, false);
        const int zone = centre.Longitude < -96 ? 14 : 15;
        ASSERT_EQ(view.CentreGrid.Zone, zone);
        std::vector<TLatLong> all = probes;
        // The centre goes last, so grid.back() is the origin and the probes keep their indices.
        all.push_back(centre);
        const std::vector<QPointF> grid = Cs2csUtm(zone, all);
        ASSERT_EQ(grid.size(), all.size());
        const QPointF origin = grid.back();
        for (std::size_t i = 0; i < probes.size(); ++i) {
            // Zoom 12 has 4 metres a pixel: a probe 400 metres east and 400 metres north of the
            // centre is expected at (500, 200).
            const QPointF expected(400 + (grid[i].x() - origin.x()) / 4, 300 - (grid[i].y() - origin.y()) / 4);
            const auto pixel = view.LatLonToPixel(probes[i]);
            ASSERT_TRUE(pixel);
            EXPECT_LE((*pixel - expected).manhattanLength(), 2) << i << " in zone " << zone;
            const auto back = view.PixelToLatLon(expected);
            ASSERT_TRUE(back);
            // Two pixels are 8 metres, turned into degrees with about 111 km to a degree of
            // latitude and 85 km to a degree of longitude at 40° N.
            EXPECT_NEAR(back->Latitude, probes[i].Latitude, 2 * 4 / 111'000.0);
            EXPECT_NEAR(back->Longitude, probes[i].Longitude, 2 * 4 / 85'000.0);
        }
    }
}

TEST(MapGridTest, TheEuropeanGridsAgreeWithCs2cs) {
    struct TCase {
        int Product;
        TLatLong Centre;
        TLatLong Probe;
        QStringList Grid;
    };
    const TCase cases[] = {
        {3, {59.33, 18.07}, {59.36, 18.2}, {"+proj=utm", "+zone=33", "+ellps=GRS80", "+towgs84=0,0,0"}},
        {4,
         {52.52, 13.4},
         {52.49, 13.25},
         {"+proj=tmerc", "+lon_0=9", "+x_0=3500000", "+k=1", "+ellps=bessel",
          "+towgs84=598.1,73.7,418.2,0.202,0.045,-2.455,6.7"}},
    };
    for (const TCase& c : cases) {
        TMarrowbyGeometry view;
        view.Product = c.Product;
        view.SetViewSize(800, 600);
        view.SetZoom(14);
        ASSERT_TRUE(view.SetCenter(c.Centre));
        view.LayOut();
        QByteArray input;
        for (const TLatLong& p : {c.Centre, c.Probe}) {
            input += QByteArray::number(p.Longitude, 'f', 9) + ' ' + QByteArray::number(p.Latitude, 'f', 9) + '\n';
        }
        const QList<QByteArray> lines =
            RunTool("cs2cs", QStringList{"-f", "%.3f", "+proj=longlat", "+datum=WGS84", "+to"} + c.Grid, input)
                .split('\n');
        ASSERT_GE(lines.size(), 2);
        const auto point = [](const QByteArray& line) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            return QPointF(fields.value(0).toDouble(), fields.value(1).toDouble());
        };
        const QPointF centre = point(lines[0]);
        const QPointF probe = point(lines[1]);
        // These two products have 10 metres a pixel at zoom 14.
        const QPointF expected(400 + (probe.x() - centre.x()) / 10, 300 - (probe.y() - centre.y()) / 10);
        const auto pixel = view.LatLonToPixel(c.Probe);
        ASSERT_TRUE(pixel);
        EXPECT_LE(std::abs(pixel->x() - expected.x()), 2) << c.Product;
        EXPECT_LE(std::abs(pixel->y() - expected.y()), 2) << c.Product;
        // The zone in a tile address need not be that of the grid: product 3 has 0 although its
        // grid is UTM zone 33, while product 4 has 3, the zone whose central meridian is 9° E.
        EXPECT_EQ(view.Cells.front().Address.Zone, c.Product == 4 ? 3 : 0);
    }
}

TEST(MapGridTest, WithoutTheRubberSheetTheColumnsBeyondTheEdgeAreBlank) {
    // The edge is 0.01° east of the centre, about 850 metres or 213 pixels, so it runs near x =
    // 613 and a blank cell must start right of the middle.
    const TMarrowbyGeometry view = View({40.0, -96.01}, 12, false);
    ASSERT_EQ(view.Cells.size(), 77u);
    int blank = 0;
    for (const TTileReq& cell : view.Cells) {
        blank += cell.Blank;
        EXPECT_EQ(cell.Address.Zone, 14);
        if (cell.Blank) {
            EXPECT_GT(cell.Left, 400);
        }
    }
    EXPECT_GT(blank, 0);
}

TEST(MapGridTest, TheRubberSheetJoinsTheNextZoneAtTheEdge) {
    const TMarrowbyGeometry view = View({40.0, -96.01}, 12, true);
    ASSERT_TRUE(view.EastEdge);
    EXPECT_EQ(view.EastEdge->ZoneBeyond, 15);
    EXPECT_TRUE(std::ranges::any_of(view.Cells, [](const TTileReq& cell) { return cell.Address.Zone == 15; }));
    EXPECT_TRUE(std::ranges::none_of(view.Cells, [](const TTileReq& cell) { return cell.Blank; }));
    for (const double y : {0.0, 300.0, 599.0}) {
        const double edge = view.EdgeX(*view.EastEdge, y);
        ASSERT_GT(edge, 400);
        ASSERT_LT(edge, 800);
        const auto west = view.PixelToLatLon({edge - 0.5, y});
        const auto east = view.PixelToLatLon({edge + 0.5, y});
        ASSERT_TRUE(west && east);
        EXPECT_LT(west->Longitude, -96);
        EXPECT_GT(east->Longitude, -96);
        EXPECT_NEAR(west->Latitude, east->Latitude, 4 / 111'000.0) << "the two zones meet at the edge";
        EXPECT_NEAR(west->Longitude, east->Longitude, 2 * 4 / 85'000.0);
        for (const QPointF pixel : {QPointF(edge - 30, y), QPointF(edge + 30, y), QPointF(edge + 150, y)}) {
            const auto position = view.PixelToLatLon(pixel);
            ASSERT_TRUE(position);
            const auto again = view.LatLonToPixel(*position);
            ASSERT_TRUE(again);
            EXPECT_LE((*again - pixel).manhattanLength(), 0.1);
        }
    }
    // A tile of zone 15 is placed where its own corner lies.
    for (const TTileReq& cell : view.Cells) {
        if (cell.Address.Zone != 15) continue;
        // A tile's X and Y give its lower left corner, which is pixel (0, 200) of its image; 200
        // pixels of 4 metres make a tile 800 metres wide.
        const QPointF corner = view.TileTransform(cell).map(QPointF(0, 200));
        const auto position = view.PixelToLatLon(corner);
        ASSERT_TRUE(position);
        // A corner west of the edge is converted in zone 14, so the comparison in zone 15 needs
        // one east of it.
        if (corner.x() < view.EdgeX(*view.EastEdge, corner.y())) continue;
        const auto utm = Cs2csUtm(15, {*position});
        EXPECT_NEAR(utm[0].x(), cell.Address.X * 800.0, 8);
        EXPECT_NEAR(utm[0].y(), cell.Address.Y * 800.0, 8);
        break;
    }
}

}  // namespace
