/*
 * Drives the elevation profiles and the 3D terrain window the way a user would, and compares what
 * they draw with positions and colours known beforehand. Two tests work on a bare 3D form whose
 * scene callbacks supply heights, drape and tracks; the others run the whole program through
 * TerrainJourney. Test data comes from sample files, from synthetic charts written to the home
 * folder, or from doubles of outside libraries. Many checks read pixels of a grabbed frame, so
 * helpers first turn a place on the ground into a pixel. Changes to settings, probes and sources
 * that a window reads as it opens have to precede the command that opens it.
 */
#include <fcntl.h>
#include <linux/joystick.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSlider>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QtCharts/QAreaSeries>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>

#include "app/maps/map_opener.h"
#include "core/geo/great_circle.h"
#include "core/profile/app_profile.h"
#include "core/profile/icon_files.h"
#include "elevation/data/elevation_sources.h"
#include "elevation/meshes/trennik_library.h"
#include "elevation/profile/ui/profile_window.h"
#include "elevation/ui/elevation_library_window.h"
#include "elevation/view3d/joystick_device.h"
#include "elevation/view3d/map_drape.h"
#include "elevation/view3d/ui/drape_map_pane.h"
#include "elevation/view3d/ui/flat_map_pane.h"
#include "elevation/view3d/ui/terrain_viewer.h"
#include "elevation/view3d/ui/view3d_window.h"
#include "geodesy/projections/trennik_mercator.h"
#include "gps/gps_receiver.h"
#include "libraries/routes/route_library.h"
#include "libraries/routes/ui/route_explorer.h"
#include "libraries/routes/ui/routes_window.h"
#include "libraries/tracks/track_library.h"
#include "libraries/tracks/ui/track_explorer.h"
#include "libraries/tracks/ui/tracks_window.h"
#include "libraries/waypoints/waypoint.h"
#include "libraries/waypoints/waypoint_library.h"
#include "maplibrary/map_library.h"
#include "mapview/map_view.h"
#include "platform/component_library.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/settings.h"
#include "support/app/journey.h"
#include "support/charts/chart_card_fixture.h"
#include "support/charts/enc_views.h"
#include "support/dialog_script.h"
#include "support/elevation/elevation_samples.h"
#include "support/elevation/plain_drape.h"
#include "support/gps/nmea_receiver.h"
#include "support/mapview/map_view_test.h"
#include "support/mapview/test_maps.h"
#include "support/outside_allocations.h"
#include "support/raster/cx4_writer.h"
#include "support/raster/synthetic_map.h"
#include "support/vector/gmf_fixtures.h"

namespace {

/// From Monaco's harbour up to the Moyenne Corniche, over the Tête de Chien and down to Cap-d'Ail.
const std::vector<TLatLong> OverMonaco{{43.7350, 7.4250}, {43.7530, 7.4130}, {43.7420, 7.4010}, {43.7270, 7.4040}};

// Joins the running program to a simulated GPS receiver and offers two ways to fill the map view:
// a vector map of Monaco with real heights, and a synthetic raster chart of a chosen size. The
// receiver is connected only after the base's SetUp, because App() has to exist to give the
// receiver object it is connected to.
class TerrainJourney : public Journey {
protected:
    void SetUp() override {
        Journey::SetUp();
        Device.ConnectTo(App().Get<TGpsReceiver>());
    }
    void TearDown() override {
        // The source list is reached through a free function and not through App(), so it is
        // emptied by hand. Otherwise tiles added by one test could give heights to the next one in
        // the same process.
        SharedSourceList().Clear();
        Journey::TearDown();
    }

    /// The Monaco tile in the source list and the Monaco map in the view.
    void OpenMonaco() {
        // Cleared first, so that the one tile is the only source of heights. The area zoomed to,
        // 43.722 to 43.755 north and 7.395 to 7.445 east, encloses the four points of OverMonaco.
        // A failed assertion leaves this helper only, with no map opened.
        TElevHeadersList& sources = SharedSourceList();
        sources.Clear();
        ASSERT_TRUE(sources.AddSource(ElevationSample("N43E007.hgt.zip"), SourceKind::Bil));
        auto& view = App().Get<TCvnMap>();
        view.OpenFile(SamplePath("img/monaco_6bit.img"));
        view.ZoomToArea({43.755, 7.395}, {43.722, 7.445});
        Settle();
    }

    /// A CX4 file of the synthetic chart of that size, open in the view.
    void OpenRasterChart(QSize size) {
        // The picture and the record both come from the same chart, so the pixels of the file and
        // the positions it gives for them belong together. The source is drawn whole, from its
        // corner at 0, 0 to the chart's size, whatever the view shows later.
        const TSyntheticChart chart{.Size = size};
        TSyntheticMap source(chart);
        source.Open(WriteHomeFile("source.syn", "x"));
        const TCx4Fixture file{.Picture = source.Draw({{}, chart.Size}), .Record = chart.Record()};
        App().Get<TCvnMap>().OpenFile(WriteHomeFile("sound.cx4", file.Bytes()));
        Settle();
    }

    TManualClock Clock;
    TSimulatedNmeaReceiver Device;
};

// Gives the first visible top-level widget of that name. Hidden ones are passed over, so a profile
// that was closed but still exists is not mistaken for the one opened after it. The result is null
// when no such widget is visible or when it is of another class, hence the assertion after each
// use.
template <class T>
T* TopLevel(const QString& name) {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == name && widget->isVisible()) return qobject_cast<T*>(widget);
    return nullptr;
}

/// The plot area of a profile's chart as the user sees it.
QImage PlotOf(TCvnProfiler& profile, const QString& name) {
    // The plot area is given in the chart's own coordinates, so it goes through the scene to the
    // view before the picture is cut. The cut is clipped to the picture, because QImage::copy
    // fills whatever lies outside with zero pixels, which the shade counting would take for part
    // of the drawing.
    auto& view = Child<QChartView>(profile, "chrTrail");
    const QImage chart = Screenshot(view, name);
    const QRect plot = view.mapFromScene(view.chart()->mapToScene(view.chart()->plotArea())).boundingRect();
    return chart.copy(plot & chart.rect());
}

/// What the vertical lines from the points of a profile down to the foot of its area look like over the fill.
struct TAreaLines {
    /// Pixel columns in which a line runs up from the foot of the area with the fill on either side.
    int Columns = 0;
    // Taken at the foot of the last line counted; an invalid colour when no line was found.
    QColor Colour;
};

// Counts only lines one pixel wide: a column qualifies when it is dark and both its neighbours
// have the fill's shade in each of the rows looked at. For a plot 100 pixels high the foot is row
// 96 and the rows are 96 down to 93. The first and last columns are left out, as they lack a
// neighbour on one side.
TAreaLines AreaLinesOf(const QImage& plot) {
    // A few rows above the foot, where only the fill and the lines lie: the fill is the most common shade of that row,
    // and a line column is darker than it all the way up.
    constexpr int Rise = 4;
    const int foot = plot.height() - 4;
    std::vector<int> shades;
    for (int x = 0; x < plot.width(); ++x) shades.push_back(plot.pixelColor(x, foot).lightness());
    // The median stands for the fill, which holds as long as the fill covers more than half of the
    // row. A few dark line columns or an odd edge pixel do not shift it, as they would an average.
    std::ranges::nth_element(shades, shades.begin() + shades.size() / 2);
    const int fill = shades[shades.size() / 2];
    // The darkness asked for grows with the fill, so the same test serves day and night colours.
    // With a fill of 200 a line has to be below 150, a quarter darker; with a fill of 12 the
    // quarter would be 3, so the least step of 4 applies and the limit is 8.
    const auto isLine = [&](int x, int y) { return plot.pixelColor(x, y).lightness() < fill - std::max(4, fill / 4); };
    const auto isFill = [&](int x, int y) { return std::abs(plot.pixelColor(x, y).lightness() - fill) <= 2; };
    TAreaLines lines;
    for (int x = 1; x + 1 < plot.width(); ++x) {
        bool line = true;
        for (int y = foot; y > foot - Rise && line; --y) line = isLine(x, y) && isFill(x - 1, y) && isFill(x + 1, y);
        if (!line) continue;
        ++lines.Columns;
        lines.Colour = plot.pixelColor(x, foot);
    }
    return lines;
}

/// A drape of four coloured quarters with a cyan square on a hill in its middle, and a magenta track across its
/// southern half, seen from the south and from above in full ambient light, so that each shows in its own colour.
TEST(TerrainFrame, ShowsTheTerrainItsDrapeAndATrackWhereTheSceneHasThem) {
    const TOutsideAllocations openGl;
    TCvn3DForm form;
    TTerrainScene& scene = form.Scene();
    constexpr int Side = 512;
    // The square covers pixels 246 to 265 both ways, so the middle of the drape at 256, 256, where
    // the hill has its top, lies inside it.
    constexpr QRect Square(Side / 2 - 10, Side / 2 - 10, 20, 20);
    scene.DetailTextureSize = {Side, Side};
    scene.OnRenderTexture = [&](TDrapeTexture& texture, const TLatLong& centre) {
        // PlainDrape comes first, because the painter below works on the image of the texture it
        // is given. The quarters then cover the whole of the 512 by 512 pixels, and the square is
        // painted last so that it lies over all four.
        PlainDrape(texture, centre);
        QPainter painter(&texture.Image);
        painter.fillRect(0, 0, Side / 2, Side / 2, Qt::red);
        painter.fillRect(Side / 2, 0, Side / 2, Side / 2, Qt::yellow);
        painter.fillRect(0, Side / 2, Side / 2, Side / 2, Qt::green);
        painter.fillRect(Side / 2, Side / 2, Side / 2, Side / 2, Qt::white);
        painter.fillRect(Square, Qt::cyan);
        return true;
    };
    // 400 m high in the middle, falling away over some 100 pixels.
    scene.HeightQuery = [](const TLatLong& position) -> std::optional<double> {
        // The distance is measured in units of 100 drape pixels, in degrees both ways, so the hill
        // is round on the drape. At the middle it is 400 m high, 100 pixels away 400 / e, about
        // 147 m, and 200 pixels away about 7 m.
        const double d =
            std::hypot(position.Latitude - PlainDrapeCentre.Latitude, position.Longitude - PlainDrapeCentre.Longitude) /
            (100 * PlainDrapePixelDegrees);
        return 400 * std::exp(-d * d);
    };
    // Turns a drape pixel into its position. Rows count southwards, so latitude falls as y grows:
    // pixel 256, 256 is the centre, and 256, 356 lies a hundred pixel steps south of it.
    const auto pixelPosition = [](double x, double y) {
        return TLatLong{PlainDrapeCentre.Latitude - (y - Side / 2) * PlainDrapePixelDegrees,
                        PlainDrapeCentre.Longitude + (x - Side / 2) * PlainDrapePixelDegrees};
    };
    scene.CollectTrails = [&](const TLatLongBox&) {
        // Thirteen points, from x 64 to x 448 in steps of 32, all at y 317 or so. That is in the
        // southern half and south of the cyan square, so the track covers neither the square nor
        // the northern quarters.
        TTrail3D track{.LineColor = Qt::magenta, .LineWidth = 3, .MarkerSize = 0};
        for (int x = 64; x <= Side - 64; x += 32) track.Points.push_back({pixelPosition(x, 0.62 * Side)});
        return std::vector{track};
    };
    scene.CollectWaypoints = [](const TLatLongBox&) { return std::vector<TWaypoint3D>{}; };
    form.resize(800, 600);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    auto* viewer = form.findChild<TTerrainViewer*>("SceneViewer");
    ASSERT_TRUE(viewer) << "Mesa draws OpenGL under Xvfb";
    ASSERT_TRUE(form.SetMapTexture(true));
    // With all the light ambient and none of it diffuse, the slope of the ground does not change a
    // colour. The painted colours can then be compared directly, even on the flanks of the hill.
    Child<QSlider>(form, "AmbientTrackBar").setValue(100);
    Child<QSlider>(form, "DiffuseTrackBar").setValue(0);
    // The overlays are rebuilt here by hand, so that the track's tube exists before the frame is
    // grabbed. Its points are also the places where the magenta is looked for further down.
    scene.RebuildOverlays();
    ASSERT_EQ(scene.Tubes().size(), 1u);
    // The camera looks 60 degrees down towards the north: the direction is (0, 0.5, -0.87) and the
    // up vector (0, 0.87, 0.5), which stand at right angles as a camera needs. Stepping back 520
    // units from the middle of the drape puts it near (256, -4, 450), just beyond the southern
    // edge.
    const double pitch = 60 / 180.0 * std::numbers::pi;
    const QVector3D direction(0, float(std::cos(pitch)), float(-std::sin(pitch)));
    scene.SetCameraDirection(direction);
    scene.SetCameraUp({0, float(std::sin(pitch)), float(std::cos(pitch))});
    scene.SetCameraPosition(QVector3D(Side / 2.0f, Side / 2.0f, 0) - direction * 520);

    const QImage frame = viewer->grabFramebuffer();
    Screenshot(*viewer, "terrain_3d_frame");
    const QMatrix4x4 toScreen = viewer->ToScreen();
    // Projects a scene point the way the viewer does. The division by w gives coordinates from -1
    // to 1, which are stretched over the frame; y is turned over because it runs upwards there and
    // downwards in a picture. A point outside the frame gives an invalid colour, which
    // expectColour reports as a failure. Whether something nearer hides the point is not looked
    // at, so the points have to be chosen in plain sight.
    const auto pixelAt = [&](const QVector3D& point) {
        const QVector4D clip = toScreen * QVector4D(point, 1);
        const QPointF screen((clip.x() / clip.w() + 1) / 2 * frame.width(),
                             (1 - clip.y() / clip.w()) / 2 * frame.height());
        return frame.rect().contains(screen.toPoint()) ? frame.pixelColor(screen.toPoint()) : QColor();
    };
    // The ground under a pixel of the drape, where the scene puts it.
    const auto ground = [&](double x, double y) {
        // The height includes the vertical exaggeration, since the ground is drawn with it.
        // Without that factor the point would lie under or over the drawn surface, and its pixel
        // would show another part of the drape.
        const QPointF at = scene.LatLonToScene(pixelPosition(x, y));
        return QVector3D(float(at.x()), float(at.y()),
                         float(scene.SceneHeightAt(at.x(), at.y()) * scene.GetVerticalExaggeration()));
    };
    // Each channel may be off by less than 40, which leaves room for filtering and light but still
    // keeps the painted colours apart, as they differ by far more in at least one channel.
    const auto expectColour = [&](const QVector3D& point, QColor expected, const char* what) {
        const QColor seen = pixelAt(point);
        EXPECT_TRUE(seen.isValid() && std::abs(seen.red() - expected.red()) < 40 &&
                    std::abs(seen.green() - expected.green()) < 40 && std::abs(seen.blue() - expected.blue()) < 40)
            << what << ": " << seen.name().toStdString() << " where " << expected.name().toStdString() << " lies";
    };
    expectColour(ground(Side / 4, Side / 4), Qt::red, "north-west");
    expectColour(ground(3 * Side / 4, Side / 4), Qt::yellow, "north-east");
    // The southern points are taken 40 pixels further down than the middle of their quarter, at y
    // 424 instead of 384, to keep well clear of the track at y 317.
    expectColour(ground(Side / 4, 3 * Side / 4 + 40), Qt::green, "south-west");
    expectColour(ground(3 * Side / 4, 3 * Side / 4 + 40), Qt::white, "south-east");
    expectColour(ground(Side / 2, Side / 2), Qt::cyan, "the top of the hill");
    const std::vector<QVector3D>& tube = scene.Tubes().front().Points;
    expectColour(tube[tube.size() / 2], Qt::magenta, "the middle of the track");
    expectColour(tube[tube.size() / 4], Qt::magenta, "a quarter along the track");
    EXPECT_EQ(frame.pixelColor(frame.width() / 2, 2), viewer->SkyColor) << "the sky above the horizon";
}

/// A chart's terrain mesh of a round hill on a plain grey drape, seen from straight above with the sun low in the west:
/// the brightness runs smoothly across the hill, without a step at the edge of each of the mesh's triangles.
TEST(TerrainFrame, LightsAChartsTerrainMeshSmoothlyAcrossItsTriangles) {
    const TOutsideAllocations openGl;
    AddComponentFolder(QCoreApplication::applicationDirPath() + "/doubles");
    ASSERT_TRUE(LoadTrennikLib());
    // Built once the library is loaded, so that every later way out, a failed assertion included,
    // lets it go. The datasets are let go before the library is shut down, and the shutdown
    // precedes the unloading. As the guard is declared before the form, the form and its scene are
    // destroyed first, while the library is still there.
    const auto library = qScopeGuard([] {
        ScanTrennikDatasets(HomePath("None"));
        Trennik::ShutDownTrennikLib();
        UnloadTrennikLib();
    });
    ASSERT_TRUE(Trennik::InitTrennikLib(0, 0, 4096, 0, 4096));

    TCvn3DForm form;
    TTerrainScene& scene = form.Scene();
    constexpr int Side = 512;
    // 200 drape pixels across, in eight by eight tiles of two triangles, and a quarter as high as it is wide.
    constexpr double HalfDegrees = 100 * PlainDrapePixelDegrees;
    // The conversion writes its results into its first two arguments, the easting before the
    // northing. The two calls give the south-west and north-east corners of the mesh.
    double west = 0, south = 0, east = 0, north = 0;
    ASSERT_TRUE(Trennik::LatLonToTrennikMercator(west, south, PlainDrapeCentre.Latitude - HalfDegrees,
                                                 PlainDrapeCentre.Longitude - HalfDegrees));
    ASSERT_TRUE(Trennik::LatLonToTrennikMercator(east, north, PlainDrapeCentre.Latitude + HalfDegrees,
                                                 PlainDrapeCentre.Longitude + HalfDegrees));
    // A quarter of the width in projected units, divided by the scale that the scene applies to
    // mesh heights, so that the hill comes out in these proportions after the scene has scaled it.
    const double rise = (east - west) / 4 / scene.ChartMeshHeightScale();
    // QString::arg replaces every occurrence of the lowest marker left, so the first two calls
    // fill in west and south at both places where they stand in the line. The order of the calls
    // therefore has to follow the numbers of the markers.
    WriteHomeFile("Chart/HILL.DDS", QString("TRENNIK %1 %2 %3 %4 %1 %2 8 8 0 HILL %5")
                                        .arg(west, 0, 'f', 3)
                                        .arg(south, 0, 'f', 3)
                                        .arg(east, 0, 'f', 3)
                                        .arg(north, 0, 'f', 3)
                                        .arg(rise, 0, 'f', 1)
                                        .toLatin1());
    // The dataset file has to be written before the scan, which is what finds it. The assertion
    // after it makes sure that the scene below has a mesh to draw.
    ScanTrennikDatasets(HomePath("Chart"));
    ASSERT_TRUE(IsTrennikDatasetOpen());

    scene.DetailTextureSize = {Side, Side};
    // Flat ground everywhere else, so that any relief in the picture comes from the chart's mesh
    // and not from the height grid.
    scene.HeightQuery = [](const TLatLong&) { return std::optional(0.0); };
    scene.OnRenderTexture = [](TDrapeTexture& texture, const TLatLong& centre) {
        PlainDrape(texture, centre);
        // One even grey over the whole drape, so that each difference in brightness comes from the
        // light on the mesh alone.
        texture.Image.fill(QColor(230, 230, 230));
        return true;
    };
    form.resize(1200, 1000);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    auto* viewer = form.findChild<TTerrainViewer*>("SceneViewer");
    ASSERT_TRUE(viewer) << "Mesa draws OpenGL under Xvfb";
    ASSERT_TRUE(form.SetMapTexture(true));
    const QPointF top = scene.LatLonToScene(PlainDrapeCentre);
    scene.MoveCamera(false, true, top.x(), top.y(), 300);
    // The mesh comes some time after the camera has been placed, hence the wait. Light and
    // direction are set only after that.
    ASSERT_TRUE(WaitUntil([&] { return !scene.ChartMesh().Vertices.empty(); })) << "the mesh is built for the view";
    Child<QSlider>(form, "AmbientTrackBar").setValue(20);
    Child<QSlider>(form, "DiffuseTrackBar").setValue(70);
    scene.SetCameraDirection({0, 0, -1});
    scene.SetCameraUp({0, 1, 0});
    // The sun stands as far to the west as it stands up, so the western flank is lit and the
    // eastern one turned away. With the camera straight above and north at the top, brightness
    // falls from left to right across the hill.
    scene.SunDirection = QVector3D(-1, 0, 1).normalized();

    viewer->grabFramebuffer();
    const QImage frame = Screenshot(*viewer, "chart_terrain_lit_hill");
    // Rows from west to east over the hill's flanks, between the rows of tiles: seen from straight above, each stays a
    // row of the picture.
    const auto pixel = [&](double x, double y) {
        const QVector4D clip = viewer->ToScreen() * QVector4D(float(x), float(y), 0, 1);
        return QPoint(int((clip.x() / clip.w() + 1) / 2 * frame.width()),
                      int((1 - clip.y() / clip.w()) / 2 * frame.height()));
    };
    int darkest = 255, brightest = 0, steepest = 0;
    std::size_t seen = 0;
    // Distances north of the middle, in drape pixels. The tiles are 200 / 8 = 25 pixels deep with
    // edges at -75, -50, -25 and so on, so each row runs 15 pixels above an edge and never along
    // one.
    for (const double north : {-60, -35, -10, 15, 40, 65}) {
        // Half the chord of a circle of radius 85, which keeps the row inside the hill's 100 pixel
        // radius: at 60 north it reaches about 60 to either side, at 10 south about 84. The outer
        // rim, where hill and plain meet, is left out.
        const double half = std::sqrt(85.0 * 85 - north * north);
        const QPoint from = pixel(top.x() - half, top.y() + north), to = pixel(top.x() + half, top.y() + north);
        ASSERT_TRUE(frame.rect().contains(from) && frame.rect().contains(to));
        std::vector<int> shades;
        for (int x = from.x(); x <= to.x(); ++x) shades.push_back(qGray(frame.pixel(x, from.y())));
        darkest = std::min(darkest, std::ranges::min(shades));
        brightest = std::max(brightest, std::ranges::max(shades));
        // The largest difference between neighbouring pixels. A mesh lit by one normal for each
        // triangle would jump at the edges, while a smooth one changes by small amounts. The check
        // on the whole range of brightness belongs to this one: an unlit, even picture would have
        // no steps either.
        for (std::size_t i = 1; i < shades.size(); ++i)
            steepest = std::max(steepest, std::abs(shades[i] - shades[i - 1]));
        seen += shades.size();
    }
    EXPECT_GT(brightest - darkest, 100) << "the sunny flank is lit, the other in shade";
    EXPECT_LE(steepest, 6) << "a step of " << steepest << " in the brightness over " << seen << " pixels";
}

TEST_F(TerrainJourney, ARouteOverMonacoShowsItsClimbAndDescent) {
    REQUIRE_SAMPLES();
    OpenMonaco();
    TCvnRoute& route = App().Get<TRouteLibrary>().NewRouteInSelectedFolder("Over Monaco");
    for (const TLatLong& position : OverMonaco) route.AddPoint(position);
    Run("Routes");
    App().Get<TCvnRouteForm>().SelectRoute(route);
    Run("RouteProfile");
    auto* profile = TopLevel<TCvnProfiler>("CvnProfiler");
    ASSERT_TRUE(profile);
    Screenshot(*profile, "route_profile");
    // Taken once for the two totals. After the route has changed, the list is asked for again
    // through the profile, and only the count copied below is carried over for the comparison.
    const TCrvTrailList& points = *profile->PointList();
    EXPECT_GT(points.TotalAscent, 350);
    EXPECT_GT(points.TotalDescent, 350);
    EXPECT_TRUE(Child<QLabel>(*profile, "lblAscent").text().endsWith(" m"));
    EXPECT_TRUE(Child<QLabel>(*profile, "lblDistance").text().endsWith(" km"));

    const int count = points.Count();
    route.AddPoint({43.7310, 7.4190});
    Settle();
    EXPECT_GT(profile->PointList()->Count(), count) << "the profile follows its route";
}

TEST_F(TerrainJourney, TheExplorersOfARouteAndATrackOpenTheirProfiles) {
    TCvnRoute& route = App().Get<TRouteLibrary>().NewRouteInSelectedFolder("Over Monaco");
    for (const TLatLong& position : OverMonaco) route.AddPoint(position);
    Run("Routes");
    auto& routes = App().Get<TCvnRouteForm>();
    routes.SelectRoute(route);
    Press(routes, "DetailsButton");
    Screenshot(*routes.ExplorerOf(&route), "route_explorer");
    Press(*routes.ExplorerOf(&route), "ProfileButton");
    auto* profile = TopLevel<TCvnProfiler>("CvnProfiler");
    ASSERT_TRUE(profile);
    EXPECT_TRUE(profile->windowTitle().contains("Over Monaco")) << profile->windowTitle().toStdString();
    // Closed before the track's profile is opened, since both windows have the same object name
    // and TopLevel gives the first visible one. Left open, the route's profile could be found
    // again in place of the track's.
    profile->close();
    Settle();

    TCvn3Track& track = App().Get<TTrackLibrary>().NewTrackInSelectedFolder("Down to Cap-d'Ail");
    for (const TLatLong& position : OverMonaco) track.Add(TrackPointAt(position));
    Run("Tracks");
    auto& tracks = App().Get<TGPSTrackForm>();
    TTrackExplorer& explorer = tracks.ShowTrackExplorer(track);
    Screenshot(explorer, "track_explorer");
    Press(explorer, "ProfileButton");
    profile = TopLevel<TCvnProfiler>("CvnProfiler");
    ASSERT_TRUE(profile);
    EXPECT_TRUE(profile->windowTitle().contains("Down to Cap-d'Ail")) << profile->windowTitle().toStdString();
}

TEST_F(TerrainJourney, ADoubleClickInATracksProfileMarksThePlaceOnAMapThatHoldsIt) {
    REQUIRE_SAMPLES();
    const QString chart = HomePath("charts/SanDiego_2.KAP");
    CopyFileSafely(SamplePath("bsb/SanDiego_2.KAP"), chart);
    User.Files({chart});
    Run("AddMapFiles");
    const TCvnMapInfo* sanDiego = App().Get<TMapLibrary>().FindMapByFileName("SanDiego_2.KAP");
    ASSERT_TRUE(sanDiego);
    const TLatLong centre = sanDiego->PixelToLatLon(sanDiego->GetCenterPixel());
    // The view shows another map, which does not hold the track.
    AddTestKinds(App().Get<TMapKinds>());
    auto& view = App().Get<TCvnMap>();
    view.OpenFile(TTestSheet::Path);

    TCvn3Track& track = App().Get<TTrackLibrary>().NewTrackInSelectedFolder("Round the bay");
    // Three points going north from the middle of the chart, about 445 m apart, with heights of
    // their own: 10, 60 and 30 m. The profile therefore needs no elevation source for this track.
    for (const auto& [offset, height] : std::vector<std::pair<double, float>>{{0, 10}, {0.004, 60}, {0.008, 30}}) {
        TCvnTrackPoint point = TrackPointAt({centre.Latitude + offset, centre.Longitude});
        point.Altitude = height;
        track.Add(point);
    }
    Run("Tracks");
    App().Get<TGPSTrackForm>().SelectTrack(track);
    Run("TrackProfile");
    auto* profile = TopLevel<TCvnProfiler>("CvnProfiler");
    ASSERT_TRUE(profile);
    Settle();
    // The signal is caught to learn which place the profile took the click for. The checks below
    // use that place and not one worked out by the test, so a pixel's rounding in the click does
    // no harm.
    std::optional<TLatLong> told;
    QObject::connect(profile, &TCvnProfiler::OnLLDblClick, [&](const TLatLong& position) { told = position; });
    auto& chartView = Child<QChartView>(*profile, "chrTrail");
    auto* area = qobject_cast<QAreaSeries*>(chartView.chart()->series().value(0));
    ASSERT_TRUE(area);
    const QList<QPointF> heights = area->upperSeries()->points();
    const QPointF middle = heights[heights.size() / 2];
    // At half the height of the middle point, so that the click falls inside the filled area and
    // not on its upper edge. The position then passes from chart to scene to viewport, the
    // coordinates in which QTest sends the event.
    const QPointF inArea = chartView.chart()->mapToPosition({middle.x(), middle.y() / 2}, area);
    QTest::mouseDClick(chartView.viewport(), Qt::LeftButton, {},
                       chartView.mapFromScene(chartView.chart()->mapToScene(inArea)));
    Settle();
    ASSERT_TRUE(told);

    EXPECT_EQ(FileNameOf(view.GetMapFileName()), "SanDiego_2.KAP") << "the library's map of the place is opened";
    // The view has changed its map by now, so the place is projected with the new one. An object
    // found at that pixel is the mark.
    const auto onScreen = view.LatLonToScreen(*told);
    ASSERT_TRUE(onScreen);
    EXPECT_NE(view.MapObjects().ObjectAt(onScreen->toPoint(), view.Projection()), nullptr) << "the place is marked";
    Screenshot(Window(), "profile_place_marked");
}

TEST_F(TerrainJourney, AnOpenProfileTakesTheHeightsThatTheElevationLibraryGains) {
    REQUIRE_SAMPLES();
    // Emptied so that the profile opens without heights. The text its highest-altitude label then
    // shows is kept, and has to change once the tile has been added.
    SharedSourceList().Clear();
    TCvnRoute& route = App().Get<TRouteLibrary>().NewRouteInSelectedFolder("Over Monaco");
    for (const TLatLong& position : OverMonaco) route.AddPoint(position);
    Run("Routes");
    App().Get<TCvnRouteForm>().SelectRoute(route);
    Run("RouteProfile");
    auto* profile = TopLevel<TCvnProfiler>("CvnProfiler");
    ASSERT_TRUE(profile);
    const QString none = Child<QLabel>(*profile, "lblMaxAlt").text();
    Run("ElevationLibrary");
    ASSERT_TRUE(SharedSourceList().AddSource(ElevationSample("N43E007.hgt.zip"), SourceKind::Bil));
    // As the window says when its own import is done.
    emit App().Get<TElevLibForm>().OnLibraryChanged();
    Settle();
    EXPECT_NE(Child<QLabel>(*profile, "lblMaxAlt").text(), none);
    EXPECT_GT(profile->PointList()->TotalAscent, 350);
}

TEST_F(TerrainJourney, ATracksOwnHeightsDropALineFromEachPointToTheFootOfItsProfile) {
    // Points 20 m apart, closer than the densification step, so that Mixed shows the same points as Track.
    constexpr int PointCount = 30;
    TCvn3Track& track = App().Get<TTrackLibrary>().NewTrackInSelectedFolder("Up the ridge");
    for (int i = 0; i < PointCount; ++i) {
        TCvnTrackPoint point = TrackPointAt({43.74 + i * 0.00018, 7.42});
        point.Altitude = static_cast<float>(100 + 30 * std::sin(i * 0.5));
        track.Add(point);
    }
    Run("Tracks");
    App().Get<TGPSTrackForm>().SelectTrack(track);
    Run("TrackProfile");
    auto* profile = TopLevel<TCvnProfiler>("CvnProfiler");
    ASSERT_TRUE(profile);
    Settle();
    // Measured by day with the track's own heights as the source. Each later count is held against
    // this one or against the number of points, so the chart's exact colours need not be known
    // here.
    const TAreaLines byDay = AreaLinesOf(PlotOf(*profile, "profile_area_lines"));
    Child<QRadioButton>(*profile, "DataSource2").click();
    Settle();
    EXPECT_EQ(AreaLinesOf(PlotOf(*profile, "profile_mixed")).Columns, 0) << "the same points without lines, as Mixed";
    // At both ends the area has an edge of its own.
    EXPECT_EQ(byDay.Columns, PointCount - 2) << "a line below each point between the two ends";

    // Back to the first source before the night colours are tried, since the lines are missing
    // under the Mixed source selected above.
    Child<QRadioButton>(*profile, "DataSource0").click();
    Run("Night");
    Settle();
    const TAreaLines byNight = AreaLinesOf(PlotOf(*profile, "profile_area_lines_night"));
    EXPECT_EQ(byNight.Columns, byDay.Columns);
    EXPECT_LT(byNight.Colour.lightness(), byDay.Colour.lightness()) << "the lines take the night's ink";
    Run("Day");
}

TEST_F(TerrainJourney, TheWaypointNamesOfARouteProfileGoWhenItIsBuiltAnew) {
    REQUIRE_SAMPLES();
    SharedSourceList().Clear();
    ASSERT_TRUE(SharedSourceList().AddSource(ElevationSample("N43E007.hgt.zip"), SourceKind::Bil));
    auto& waypoints = App().Get<TWaypointLibrary>();
    TCvnRoute& route = App().Get<TRouteLibrary>().NewRouteInSelectedFolder("Over Monaco");
    for (std::size_t i = 0; i < OverMonaco.size(); ++i)
        route.AddWaypoint(waypoints.AddWaypoint(nullptr, QString("Mark %1").arg(i + 1), OverMonaco[i]));
    Run("Routes");
    App().Get<TCvnRouteForm>().SelectRoute(route);
    Run("RouteProfile");
    auto* profile = TopLevel<TCvnProfiler>("CvnProfiler");
    ASSERT_TRUE(profile);
    Settle();
    // The picture without names, taken first, is what shows that ticking the box changes the chart
    // at all. Without that proof the checks after the rebuild would say little.
    const QImage plain = PlotOf(*profile, "route_profile_plain");
    auto& names = Child<QCheckBox>(*profile, "chxNames");
    names.click();
    Settle();
    ASSERT_TRUE(PlotOf(*profile, "route_profile_names") != plain) << "the names are shown over the chart";

    Run("ElevationLibrary");
    // Nothing has been added to the library, so the signal brings about a rebuild and no new
    // heights. What changes in the picture is then due to the rebuild alone.
    emit App().Get<TElevLibForm>().OnLibraryChanged();
    Settle();
    EXPECT_FALSE(names.isChecked());
    const QImage rebuilt = PlotOf(*profile, "route_profile_rebuilt");
    names.setChecked(false);
    Settle();
    EXPECT_TRUE(rebuilt == PlotOf(*profile, "route_profile_rebuilt_plain")) << "no names are left on the chart";
}

TEST_F(TerrainJourney, AProfileMadeSmallKeepsRoomForItsChartAndItsPanels) {
    TCvn3Track& track = App().Get<TTrackLibrary>().NewTrackInSelectedFolder("Down to Cap-d'Ail");
    for (const TLatLong& position : OverMonaco) {
        TCvnTrackPoint point = TrackPointAt(position);
        // Gives the points heights of their own from about 72.7 m to 75.3 m: latitude 43.735, for
        // instance, becomes 4373.5 - 4300 = 73.5 m. The profile has something to draw without any
        // elevation source.
        point.Altitude = static_cast<float>(100 * position.Latitude - 4300);
        track.Add(point);
    }
    Run("Tracks");
    App().Get<TGPSTrackForm>().SelectTrack(track);
    Run("TrackProfile");
    auto* profile = TopLevel<TCvnProfiler>("CvnProfiler");
    ASSERT_TRUE(profile);
    // Qt holds a resize to the window's minimum size, so asking for 10 by 10 gives the smallest
    // window that the user could drag it to.
    profile->resize(10, 10);
    Settle();
    Screenshot(*profile, "profile_smallest");
    EXPECT_GE(Child<QWidget>(*profile, "ChartScrollBox").height(), 150) << "the chart keeps its least height";
    for (const char* panel : {"ProfileToolBar", "UnitsPanel", "Rg_DataSource", "StatisticsPanel"}) {
        auto& widget = Child<QWidget>(*profile, panel);
        // The panel's corner is mapped into the window's coordinates, as the panels may sit inside
        // other widgets. The whole rectangle has to lie within the window, so a panel cut off at
        // an edge fails too.
        EXPECT_TRUE(profile->rect().contains(QRect(widget.mapTo(profile, QPoint()), widget.size()))) << panel;
        EXPECT_GE(widget.height(), widget.minimumSizeHint().height()) << panel;
    }
    const QImage plot = PlotOf(*profile, "profile_smallest_plot");
    EXPECT_GE(plot.height(), 20) << "the profile itself is still drawn";
}

TEST_F(TerrainJourney, TheMapIsDrapedOverMonacoAndTheCameraFollowsKeysMouseAndGps) {
    const TOutsideAllocations openGl;
    REQUIRE_SAMPLES();
    OpenMonaco();
    TCvn3Track& track = App().Get<TTrackLibrary>().NewTrackInSelectedFolder("Climb");
    std::vector<TCvnTrackPoint> points;
    // Each of the three legs gives 20 points at twentieths of its length, its start included and
    // its end left to the next leg. That makes 60 points, the last of them a twentieth short of
    // the route's end. Writing leg + 1 < size keeps the unsigned count from wrapping, which size -
    // 1 would do on an empty list.
    for (std::size_t leg = 0; leg + 1 < OverMonaco.size(); ++leg) {
        for (int step = 0; step < 20; ++step) {
            const TLatLong& a = OverMonaco[leg];
            const TLatLong& b = OverMonaco[leg + 1];
            const double f = step / 20.0;
            points.push_back({.Altitude = -10'000'000,
                              .Location = {a.Latitude + (b.Latitude - a.Latitude) * f,
                                           a.Longitude + (b.Longitude - a.Longitude) * f}});
        }
    }
    track.SetPoints(points);
    App().Get<TWaypointLibrary>().AddWaypointAt({43.7395, 7.4275}).SetName("Casino");

    Run("View3D");
    auto& form = App().Get<TCvn3DForm>();
    // Date and time are fixed, so the pictures do not depend on when the test runs.
    Child<QDateTimeEdit>(form, "LightingDateEdit").setDate(QDate(2024, 6, 21));
    Child<QDateTimeEdit>(form, "LightingTimeEdit").setTime(QTime(11, 0));
    ASSERT_TRUE(form.isVisible());
    form.resize(1280, 900);
    TTerrainScene& scene = form.Scene();
    ASSERT_TRUE(scene.HasDrape());
    EXPECT_EQ(scene.DrapeKind(), TDrapeKind::Vector) << "the Garmin map in the window's own view";
    EXPECT_EQ(Child<TCvnMap>(form, "VectorDrapeMap").GetMapFileName(), App().Get<TCvnMap>().GetMapFileName());
    // The range comes in scene units, which MetresPerUnit turns into metres before the comparison.
    const auto [low, high] = scene.GetTerrainHeightRange();
    EXPECT_GT((high - low) * scene.MetresPerUnit(), 400) << "Monaco's mountains under the drape";
    EXPECT_FALSE(scene.Tubes().empty()) << "the track over the terrain";
    // Each waypoint adds two cards, one for its symbol and one for its label. The counts below
    // follow from that: 2, then 4, then 6, and index 2 is the first card of the second waypoint.
    ASSERT_EQ(scene.Cards().size(), 2u) << "the waypoint's symbol and its label";
    EXPECT_EQ(scene.Cards().front().Name, "Casino");
    App().Get<TWaypointLibrary>().AddWaypointAt({43.7310, 7.4190}).SetName("Rocher");
    Settle();
    ASSERT_EQ(scene.Cards().size(), 4u) << "a new waypoint shows at once";
    EXPECT_EQ(scene.Cards()[2].Name, "Rocher");
    // One whose symbol file is missing is left out, where the map shows it with the default symbol.
    const std::optional<QString> symbol = FindIconFile(App().Get<TWaypointLibrary>().AllItems().front()->IconFile());
    ASSERT_TRUE(symbol);
    const QString gone = QFileInfo(*symbol).dir().filePath("Gone.bmp");
    // The copy exists while the waypoint is given its name and is removed only after that name is
    // seen to have been kept. The waypoint then surely points to a file that is gone, which is the
    // case under test.
    ASSERT_TRUE(QFile::copy(*symbol, gone));
    TCvnWP& lost = App().Get<TWaypointLibrary>().AddWaypointAt({43.7350, 7.4230});
    lost.SetIconFile("Gone.bmp");
    ASSERT_EQ(lost.IconFile(), "Gone.bmp");
    ASSERT_TRUE(QFile::remove(gone));
    lost.SetName("Lost");
    // Added after the one without a symbol, to show that the scene has taken in the changes. The
    // count goes from 4 to 6 through this waypoint's two cards; had nothing been refreshed it
    // would have stayed at 4.
    App().Get<TWaypointLibrary>().AddWaypointAt({43.7340, 7.4220}).SetName("Beside");
    Settle();
    EXPECT_EQ(scene.Cards().size(), 6u) << "the waypoint without its symbol file has no card";
    EXPECT_TRUE(std::ranges::none_of(scene.Cards(), [](const auto& card) { return card.Name == "Lost"; }));

    // Back and up, to see the coast and the mountains behind it.
    auto* viewer = form.findChild<QWidget*>("SceneViewer");
    ASSERT_TRUE(viewer);
    viewer->setFocus();
    for (int i = 0; i < 4; ++i) QTest::keyClick(viewer, Qt::Key_Down, Qt::ShiftModifier);
    for (int i = 0; i < 5; ++i) QTest::keyClick(viewer, Qt::Key_PageUp, Qt::ShiftModifier);
    for (int i = 0; i < 4; ++i) QTest::keyClick(viewer, Qt::Key_Up, Qt::ControlModifier | Qt::ShiftModifier);
    // The position is kept so that it can be compared after the drag and the wheel, which may turn
    // the camera and open the throttle but must not move it.
    const QVector3D afterKeys = scene.CameraPosition();
    EXPECT_LT(scene.GetPitch(), -15);
    Screenshot(form, "terrain_3d_keys");

    const double heading = scene.GetHeading();
    QTest::mousePress(viewer, Qt::LeftButton, {}, {400, 300});
    // Moved in steps of 10 pixels, as a hand would, so that the viewer gets a run of moves and not
    // a single leap.
    for (int x = 410; x <= 500; x += 10) QTest::mouseMove(viewer, {x, 300});
    QTest::mouseRelease(viewer, Qt::LeftButton, {}, {500, 300});
    // The remainder brings the difference into the range from -180 to 180 degrees, so a turn
    // through north counts rightly: from 350 to 15 the plain difference is -335, the remainder 25.
    EXPECT_GT(std::remainder(scene.GetHeading() - heading, 360.0), 10) << "a drag to the right turns right";
    QWheelEvent wheel({400, 300}, viewer->mapToGlobal(QPointF(400, 300)), {}, {0, 120}, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewer, &wheel);
    EXPECT_EQ(scene.ThrottlePosition(), 1) << "the wheel opens the throttle";
    EXPECT_EQ(scene.CameraPosition(), afterKeys) << "a turn stays where it is";

    Child<QCheckBox>(form, "ChaseGpsCheckBox").setChecked(true);
    Device.Report({43.7400, 7.4200}, 10, 45);
    ASSERT_TRUE(scene.GpsMarker().Visible);
    EXPECT_NEAR(std::remainder(scene.GetHeading() - 45, 360.0), 0, 1) << "the chase camera looks along the course";
    const QPointF marker = scene.LatLonToScene({43.7400, 7.4200});
    // The level distance between camera and marker, turned from scene units into metres. Height is
    // left out, so only the distance by which the camera trails the receiver is held to 100 m.
    EXPECT_NEAR(std::hypot(marker.x() - scene.CameraPosition().x(), marker.y() - scene.CameraPosition().y()) *
                    scene.MetresPerUnit(),
                100, 2);
    // Ended before the keys are used again, so that what the keys do is not mixed with the
    // camera's following of the receiver.
    Child<QCheckBox>(form, "ChaseGpsCheckBox").setChecked(false);
    QTest::keyClick(viewer, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(viewer, Qt::Key_PageUp, Qt::ShiftModifier);
    for (int i = 0; i < 10; ++i) QTest::keyClick(viewer, Qt::Key_Up, Qt::ControlModifier);
    Screenshot(form, "terrain_3d_gps");

    // Dragging the 2D map to the west carries the camera east.
    auto& pane = Child<QWidget>(form, "FlatMapPane");
    // The map under the mouse goes 60 pixels west, so its centre, and the camera with it, goes
    // east. Latitude may hardly change, since the drag runs along one row.
    const TLatLong before = scene.GetCameraLocation();
    QTest::mousePress(&pane, Qt::LeftButton, {}, {120, 100});
    for (int x = 110; x >= 60; x -= 10) QTest::mouseMove(&pane, {x, 100});
    QTest::mouseRelease(&pane, Qt::LeftButton, {}, {60, 100});
    EXPECT_GT(scene.GetCameraLocation().Longitude, before.Longitude + 0.001);
    EXPECT_NEAR(scene.GetCameraLocation().Latitude, before.Latitude, 0.0005);
    // Clicked once to release the drag button. The same drag as before must then leave the camera
    // exactly where it was, so the comparison has no tolerance.
    Child<QToolButton>(form, "DragButton").click();
    const TLatLong still = scene.GetCameraLocation();
    QTest::mousePress(&pane, Qt::LeftButton, {}, {120, 100});
    QTest::mouseMove(&pane, {60, 100});
    QTest::mouseRelease(&pane, Qt::LeftButton, {}, {60, 100});
    EXPECT_EQ(scene.GetCameraLocation(), still) << "without the drag button the pane only shows";
    EXPECT_TRUE(Child<QLabel>(form, "GpsLocationStatusPane").text().startsWith("GPS:"));

    // A click on the pages brings EDIT mode, whose keys no longer fly.
    QTest::mouseClick(&Child<QWidget>(form, "OptionsCover"), Qt::LeftButton, {}, {20, 20});
    EXPECT_FALSE(Child<QToolButton>(form, "NavigateSpeedButton").isChecked());
    // Taken once the edit mode is on. The arrow key, which moved the camera in the steps before,
    // must now have no effect at all.
    const QVector3D parked = scene.CameraPosition();
    QTest::keyClick(viewer, Qt::Key_Up);
    EXPECT_EQ(scene.CameraPosition(), parked);

    // A flood of 60 m over the harbour.
    Child<QSpinBox>(form, "WaterSurfaceAltEdit").setValue(60);
    Child<QCheckBox>(form, "WaterSurfaceCheckBox").setChecked(true);
    EXPECT_TRUE(scene.WaterSurface);
    Screenshot(form, "terrain_3d_water");

    // Anti-aliasing from the advanced page: the view is made anew with the chosen samples.
    auto& pages = Child<QTabWidget>(form, "OptionPages");
    pages.setCurrentWidget(&Child<QWidget>(form, "AdvancedPage"));
    auto& antiAliasing = Child<QComboBox>(form, "AntiAliasingComboBox");
    antiAliasing.setFocus();
    // The first key selects the entry without anti-aliasing, and four more lead to the fourfold
    // one. The viewer is looked up again after each change, since the window replaces it: a
    // pointer from before must not be used any more.
    QTest::keyClick(&antiAliasing, Qt::Key_Down);
    auto* smooth = form.findChild<TTerrainViewer*>("SceneViewer");
    ASSERT_TRUE(smooth);
    EXPECT_EQ(smooth->Mode(), AntiAliasing::None);
    // A surface format reports -1 samples when none were asked for, and 0 is possible as well, so
    // both count as no anti-aliasing.
    EXPECT_LE(smooth->format().samples(), 0);
    for (int i = 0; i < 4; ++i) QTest::keyClick(&antiAliasing, Qt::Key_Down);
    smooth = form.findChild<TTerrainViewer*>("SceneViewer");
    ASSERT_TRUE(smooth);
    EXPECT_EQ(smooth->Mode(), AntiAliasing::X4Hq);
    EXPECT_EQ(smooth->format().samples(), 4);
    // Exactly one viewer may be left among the form's children. If the old one lingered, the
    // lookups by name could go on finding it.
    EXPECT_EQ(form.findChildren<TTerrainViewer*>().size(), 1) << "the old view has gone";
    Screenshot(form, "terrain_3d_antialiased");
    pages.setCurrentWidget(&Child<QWidget>(form, "ControlsPage"));
    EXPECT_LE(form.minimumSizeHint().width(), 1280) << "the pages fit a small screen";
    Screenshot(form, "terrain_3d_controls");

    // The option pages and the instruments fold away, to give the view the room.
    auto& foldOptions = Child<QToolButton>(form, "CollapseOptionsPanel");
    auto& foldInstruments = Child<QToolButton>(form, "CollapseInstrumentsPanel");
    Child<QToolButton>(form, "NavigateSpeedButton").click();
    foldOptions.click();
    foldInstruments.click();
    EXPECT_TRUE(pages.isHidden());
    EXPECT_TRUE(Child<QWidget>(form, "InstrumentsPages").isHidden());
    EXPECT_TRUE(Child<QWidget>(form, "OptionsCover").isHidden()) << "no cover over what has gone";
    Screenshot(form, "terrain_3d_folded");
    foldOptions.click();
    foldInstruments.click();
    EXPECT_TRUE(pages.isVisible());
    EXPECT_TRUE(Child<QWidget>(form, "OptionsCover").isVisible());

    // Without "Track 3D Position" the 2D map stays where it is, and the camera's marker moves across it.
    Child<QToolButton>(form, "EditSpeedButton").click();
    pages.setCurrentWidget(&Child<QWidget>(form, "MapPage"));
    auto& track3D = Child<QCheckBox>(form, "Track3DCheckBox");
    // Clicked 8 pixels from the left at half height, on the box itself. The middle of the widget
    // may be empty space beside the caption, where a click does nothing.
    QTest::mouseClick(&track3D, Qt::LeftButton, {}, {8, track3D.height() / 2});
    ASSERT_FALSE(track3D.isChecked());
    Child<QToolButton>(form, "NavigateSpeedButton").click();
    // The view was made anew for the anti-aliasing.
    viewer = form.findChild<QWidget*>("SceneViewer");
    for (int i = 0; i < 2; ++i) QTest::keyClick(viewer, Qt::Key_Up, Qt::ShiftModifier);
    auto* flat = dynamic_cast<TFlatMapPane*>(&pane);
    ASSERT_TRUE(flat);
    // While the pane follows the camera, its marker stands at the middle. The distance from there
    // tells the two modes apart: more than 20 pixels after two steps without following, and under
    // one pixel when following is on again.
    const QPointF middle(flat->width() / 2.0, flat->height() / 2.0);
    ASSERT_TRUE(flat->Frame());
    EXPECT_GT(QLineF(flat->Frame()->Marker, middle).length(), 20);
    QTest::mouseClick(&Child<QToolButton>(form, "EditSpeedButton"), Qt::LeftButton);
    QTest::mouseClick(&track3D, Qt::LeftButton, {}, {8, track3D.height() / 2});
    EXPECT_LT(QLineF(flat->Frame()->Marker, middle).length(), 1) << "following again";

    // A double click on the main map takes the 3D view there first.
    auto& map = App().Get<TCvnMap>();
    const QPoint spot(map.width() / 3, map.height() / 3);
    const TLatLong target = map.ScreenToLatLon(spot);
    const auto away = [&](const TLatLong& p) {
        return std::hypot(p.Latitude - target.Latitude, p.Longitude - target.Longitude);
    };
    // Measured in degrees before the double click. The camera need not land on the spot to the
    // metre; it has to come to less than half the former distance, which standing still or turning
    // round would not do.
    const double farBefore = away(scene.GetCameraLocation());
    DoubleClickMouse(map, spot);
    Settle();
    EXPECT_LT(away(scene.GetCameraLocation()), farBefore / 2) << "the camera went to the place double-clicked";
}

TEST_F(TerrainJourney, TheMouseThrottleFliesOnAfterTheWindowWasClosedAndOpenedAgain) {
    const TOutsideAllocations openGl;
    REQUIRE_SAMPLES();
    OpenMonaco();
    Run("View3D");
    auto& form = App().Get<TCvn3DForm>();
    ASSERT_TRUE(form.isVisible());
    TTerrainScene& scene = form.Scene();
    Child<QToolButton>(form, "NavigateSpeedButton").click();
    ASSERT_TRUE(Child<QToolButton>(form, "NavigateSpeedButton").isChecked());
    Child<QCheckBox>(form, "MouseThrottleCheckBox").setChecked(true);
    scene.SetThrottlePosition(3);
    // Tells whether the camera moves by itself. The window is made active first, and the position
    // is read only then, so a movement during the wait is the throttle's own. It gives false when
    // WaitUntil runs out of time.
    const auto flies = [&] {
        form.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
        const QVector3D before = scene.CameraPosition();
        return WaitUntil([&] { return scene.CameraPosition() != before; });
    };
    EXPECT_TRUE(flies());
    // The window is closed and not destroyed: the same form comes back with the command, and the
    // checks after it ask for the same tick in the box and the same flight.
    form.close();
    Settle();
    Run("View3D");
    ASSERT_TRUE(form.isVisible());
    EXPECT_TRUE(Child<QCheckBox>(form, "MouseThrottleCheckBox").isChecked());
    EXPECT_TRUE(flies()) << "the throttle still ticked after the window came back";
}

/// A game pad of the test's own: a fifo named like a system's joystick, to which the test writes the device's
/// events. Unplugged, its reader comes to the end of it and its name is gone.
class TFifoPad {
public:
    explicit TFifoPad(QString path) : path_(std::move(path)) { Plug(); }
    // Can follow an Unplug made by the test, because a second one does no harm: the descriptor is
    // closed only when it is open, and removing a name that is gone just fails.
    ~TFifoPad() { Unplug(); }
    // Not to be copied, as two objects would close the same descriptor and remove the same name.
    TFifoPad(const TFifoPad&) = delete;
    TFifoPad& operator=(const TFifoPad&) = delete;

    void Plug() {
        const QByteArray native = QFile::encodeName(path_);
        // mkfifo fails when the name exists already, so a second Plug is possible only after an
        // Unplug. A failed assertion leaves the descriptor at -1, and Axis then fails at its
        // write.
        ASSERT_EQ(::mkfifo(native.constData(), 0600), 0);
        // Reading too, so that neither end waits for the other.
        fd_ = ::open(native.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(fd_, 0);
    }
    void Unplug() {
        if (fd_ >= 0) ::close(fd_);
        // Set back to -1 so that the descriptor is never closed twice, as its number may by then
        // belong to another open file.
        fd_ = -1;
        ::unlink(QFile::encodeName(path_).constData());
    }
    void Axis(int number, int value) {
        // One whole event in the layout of the Linux joystick interface. The value has to fit 16
        // signed bits and the axis number 8 unsigned ones, or the casts would cut them. A write
        // this small goes into a fifo in one piece, so the reader never gets half an event.
        const js_event event{.time = 0,
                             .value = static_cast<std::int16_t>(value),
                             .type = JS_EVENT_AXIS,
                             .number = static_cast<std::uint8_t>(number)};
        ASSERT_EQ(::write(fd_, &event, sizeof event), static_cast<ssize_t>(sizeof event));
    }

private:
    QString path_;
    int fd_ = -1;
};

TEST_F(TerrainJourney, TheJoystickFliesAgainAfterItWasUnpluggedAndPluggedInAgain) {
    const TOutsideAllocations openGl;
    const QString folder = HomePath("input");
    ASSERT_TRUE(QDir().mkpath(folder));
    // Puts the test's folder in place of the system's and answers for the device's make-up, since
    // a fifo cannot be asked for its axes and buttons as a real joystick can.
    TJoystickDevice::SetSystem(folder, [](int, const QString&) {
        return std::optional(
            TJoystickMakeup{.Axes = 2, .Buttons = 2, .Kinds = std::vector<std::uint8_t>{ABS_X, ABS_Y}});
    });
    // Static state, so it is set back however the test ends. Declared before the pad, the guard
    // runs after the pad has been removed.
    const auto system = qScopeGuard([] { TJoystickDevice::SetSystem({}, {}); });
    TFifoPad pad(folder + "/js2");
    OpenRasterChart({3000, 2400});
    Run("View3D");
    auto& form = App().Get<TCvn3DForm>();
    ASSERT_TRUE(form.isVisible());
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    auto& list = Child<QComboBox>(form, "JoystickComboBox");
    // The list is filled some time after the window opens, so the test waits up to five seconds
    // for the pad to be found.
    ASSERT_TRUE(WaitUntil([&] { return list.count() == 1; }, std::chrono::seconds(5)));
    EXPECT_EQ(list.currentText(), "Joystick 2") << "by the device's own number";
    Child<QToolButton>(form, "NavigateSpeedButton").click();
    Child<QCheckBox>(form, "GamePadCheckBox").setChecked(true);
    Child<QCheckBox>(form, "JoyEnabledCheckBox").setChecked(true);
    const TTerrainScene& scene = form.Scene();
    // The heading is read at the start of the call and any later difference counts. The stick
    // stays held over, because a joystick reports changes only, so one event is enough for a
    // lasting turn.
    const auto turns = [&] {
        const double before = scene.GetHeading();
        return WaitUntil([&] { return scene.GetHeading() != before; }, std::chrono::seconds(5));
    };
    pad.Axis(0, TJoystickState::AxisMax);  // the stick held right
    EXPECT_TRUE(turns());

    pad.Unplug();
    EXPECT_TRUE(WaitUntil([&] { return list.count() == 0; }, std::chrono::seconds(5))) << "gone from the list";
    const double away = scene.GetHeading();
    // A fixed wait, since the absence of a movement cannot be waited for. The heading has to be
    // exactly the same at its end.
    QTest::qWait(100);
    EXPECT_EQ(scene.GetHeading(), away) << "no step while the pad is away";

    pad.Plug();
    // The new fifo starts empty, so the stick's position has to be sent again. The event stays
    // there until the program opens the device, because the pad holds the fifo open for reading as
    // well as for writing.
    pad.Axis(0, TJoystickState::AxisMax);
    EXPECT_TRUE(WaitUntil([&] { return list.currentText() == "Joystick 2"; }, std::chrono::seconds(5)))
        << "back in the list, and chosen again";
    EXPECT_TRUE(turns()) << "and flying again";
    EXPECT_TRUE(Child<QCheckBox>(form, "JoyEnabledCheckBox").isChecked());
    Press(form, "EditSpeedButton");
    Child<QTabWidget>(form, "OptionPages").setCurrentWidget(&Child<QWidget>(form, "ControlsPage"));
    Screenshot(form, "terrain_3d_joystick_back");
}

TEST_F(TerrainJourney, TheMouseDefaultsOfTheAdvancedPageShowInTheGestureBoxesAndAreKept) {
    const TOutsideAllocations openGl;
    OpenRasterChart({3000, 2400});
    Run("View3D");
    auto& form = App().Get<TCvn3DForm>();
    form.resize(1280, 900);
    Press(form, "EditSpeedButton");
    auto& pages = Child<QTabWidget>(form, "OptionPages");
    auto& gesture = Child<QComboBox>(form, "MouseActionComboBox");
    auto& function = Child<QComboBox>(form, "MouseFunctionComboBox");
    const Settings kept = Settings("Software\\Corvane\\Mouse").Sub("3DControls");
    // "Left Drag Forward" looks down in the first table and moves back in the second.
    const struct {
        const char* Button;
        const char* Page;
        NavFunction Shown;
        const char* Picture;
    } rows[]{{"MouseDefaults2Button", "AdvancedPage", NavFunction::MoveBackward, "terrain_3d_mouse_defaults_2"},
             {"MouseDefaults1Button", "AdvancedPage", NavFunction::LookDown, nullptr},
             {"MouseDefaults2Button", "AdvancedPage", NavFunction::MoveBackward, nullptr},
             {"RestoreMouseButton", "ControlsPage", NavFunction::LookDown, nullptr}};
    pages.setCurrentWidget(&Child<QWidget>(form, "ControlsPage"));
    // The entry of the gesture whose function changes between the tables. The setting read in the
    // loop has the key 4, the same number as this index.
    gesture.setCurrentIndex(4);
    ASSERT_EQ(function.currentIndex(), static_cast<int>(NavFunction::LookDown));
    // The order matters: each button has to change what the one before it left. The second table
    // is loaded once more in the third row, so that the restoring button of the fourth has
    // something to restore.
    for (const auto& row : rows) {
        pages.setCurrentWidget(&Child<QWidget>(form, row.Page));
        QTest::mouseClick(&Child<QAbstractButton>(form, row.Button), Qt::LeftButton);
        if (row.Picture) Screenshot(form, QString(row.Picture) + "_advanced");
        pages.setCurrentWidget(&Child<QWidget>(form, "ControlsPage"));
        if (row.Picture) Screenshot(form, QString(row.Picture) + "_controls");
        EXPECT_EQ(function.currentIndex(), static_cast<int>(row.Shown)) << row.Button;
        // Read with -1 for a missing value, which is no function's number in these rows, so a
        // function that shows in the box but was not stored fails here.
        EXPECT_EQ(kept.ReadInt("4", -1), static_cast<int>(row.Shown)) << row.Button;
    }
}

TEST_F(TerrainJourney, TheWindowWaitsForItsFirstFrameAndFoldsItsModeAndHelpButtonsAwayWithThePages) {
    const TOutsideAllocations openGl;
    REQUIRE_SAMPLES();
    OpenMonaco();
    // The hourglass stays from the showing of the window, after the command has returned, to its first frame.
    App().Commands.Find("View3D")->trigger();
    auto& form = App().Get<TCvn3DForm>();
    ASSERT_TRUE(form.isVisible());
    // No settling comes between the trigger and this point, since a turn of the event loop could
    // draw the first frame and take the hourglass away. The assertion also keeps the next line
    // from using a null cursor.
    ASSERT_TRUE(QApplication::overrideCursor());
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    EXPECT_TRUE(WaitUntil([] { return QApplication::overrideCursor() == nullptr; })) << "gone with the first frame";
    const auto shown = [&](const char* name) { return Child<QWidget>(form, name).isVisible(); };
    auto& bar = Child<QToolButton>(form, "CollapseOptionsPanel");
    // The first click folds the pages away, so the buttons are expected hidden, and the second
    // brings them back. Both directions use the same button.
    for (const bool visible : {false, true}) {
        bar.click();
        Settle();
        for (const char* name : {"EditSpeedButton", "NavigateSpeedButton", "HelpButton"})
            EXPECT_EQ(shown(name), visible) << name;
        if (!visible) Screenshot(form, "terrain_controls_hidden");
    }
}

TEST_F(TerrainJourney, TheWholeRasterMapLiesAroundTheDetailWithTheHeightsItsFileCarries) {
    const TOutsideAllocations openGl;
    OpenRasterChart({3000, 2400});
    Run("View3D");
    auto& form = App().Get<TCvn3DForm>();
    ASSERT_TRUE(form.isVisible());
    form.resize(1280, 900);
    TTerrainScene& scene = form.Scene();
    auto& overview = Child<QCheckBox>(form, "OverviewCheckBox");
    // Looked at before the box is ticked: the overview is filled only when it is first asked for,
    // and the same question has to give true right after the click.
    EXPECT_FALSE(scene.Overview.IsSet()) << "sampled only when it is first shown";
    QTest::mouseClick(&Child<QWidget>(form, "OptionsCover"), Qt::LeftButton, {}, {20, 20});
    EXPECT_TRUE(overview.isEnabled()) << "a raster map has a landscape";
    Child<QTabWidget>(form, "OptionPages").setCurrentWidget(&Child<QWidget>(form, "MapPage"));
    QTest::mouseClick(&overview, Qt::LeftButton, {}, {8, overview.height() / 2});
    ASSERT_TRUE(overview.isChecked());
    ASSERT_TRUE(scene.Overview.IsSet());
    EXPECT_FLOAT_EQ(scene.Overview.HeightAt(0, 0), 1) << "the file's own height at its corner";
    // The hole is the part of the overview left open for the detail. It has to exist, and to be
    // narrower than the whole picture, or there would be no landscape left around it.
    const QRect hole = scene.Overview.Hole();
    EXPECT_FALSE(hole.isEmpty());
    EXPECT_LT(hole.width(), scene.Overview.Picture().width()) << "the detail covers a part of the map";

    // Up and back over the map, to see the landscape beyond the detail.
    Child<QToolButton>(form, "NavigateSpeedButton").click();
    auto* viewer = form.findChild<QWidget*>("SceneViewer");
    ASSERT_TRUE(viewer);
    for (int i = 0; i < 8; ++i) QTest::keyClick(viewer, Qt::Key_PageUp, Qt::ShiftModifier);
    for (int i = 0; i < 6; ++i) QTest::keyClick(viewer, Qt::Key_Up, Qt::ControlModifier | Qt::ShiftModifier);
    for (int i = 0; i < 30; ++i) QTest::keyClick(viewer, Qt::Key_Right, Qt::ShiftModifier);
    Screenshot(form, "terrain_3d_overview");

    // Without the detail the landscape closes over its place.
    auto& terrainViewer = *form.findChild<TTerrainViewer*>("SceneViewer");
    // Counts the pixels in the lowest quarter of the frame that have exactly the sky's colour. The
    // camera looks down there, so sky can show only through a gap in the ground or past its edge.
    const auto skyBelowTheHorizon = [&] {
        const QImage frame = terrainViewer.grabFramebuffer();
        int sky = 0;
        for (int y = frame.height() * 3 / 4; y < frame.height(); ++y) {
            for (int x = 0; x < frame.width(); ++x) sky += frame.pixelColor(x, y) == terrainViewer.SkyColor;
        }
        return sky;
    };
    // Counted first with the detail drawn, as the measure for the second count. Some sky may be
    // there anyway, past the map's edge, so the test allows what was there before and 50 pixels
    // more.
    const int withDetail = skyBelowTheHorizon();
    auto& detail = Child<QCheckBox>(form, "DetailCheckBox");
    QTest::mouseClick(&Child<QWidget>(form, "OptionsCover"), Qt::LeftButton, {}, {20, 20});
    Child<QTabWidget>(form, "OptionPages").setCurrentWidget(&Child<QWidget>(form, "MapPage"));
    detail.setChecked(false);
    Settle();
    Screenshot(form, "terrain_3d_overview_without_detail");
    EXPECT_LE(skyBelowTheHorizon(), withDetail + 50) << "no hole where the detail was";
}

TEST_F(TerrainJourney, ARasterMapSmallerThanTheDetailIsDrapedWholeAtItsOwnSize) {
    const TOutsideAllocations openGl;
    const QSize size(900, 700);
    OpenRasterChart(size);
    Run("View3D");
    TTerrainScene& scene = App().Get<TCvn3DForm>().Scene();
    ASSERT_TRUE(scene.HasDrape());
    EXPECT_EQ(scene.Texture().Size(), size);
    EXPECT_EQ(scene.DetailExtent(), QSizeF(size));
    // The four outermost pixels of an image of 900 by 700. A drape of a larger fixed size, with
    // the map laid in its middle, would have left white there.
    for (const QPoint corner : {QPoint(0, 0), QPoint(899, 0), QPoint(0, 699), QPoint(899, 699)})
        EXPECT_NE(scene.Texture().Image.pixel(corner), qRgb(255, 255, 255)) << "the map, not a margin around it";

    // The camera goes to the map's corner without asking for another drape; a forced one keeps it over its ground.
    const int revision = scene.DetailRevision();
    // The second argument asks for a new drape: without it the revision stays the same even at the
    // very corner of the map.
    scene.MoveCamera(true, false, 30, 40, 0);
    EXPECT_EQ(scene.DetailRevision(), revision);
    EXPECT_EQ(scene.CameraPosition().toVector2D(), QVector2D(30, 40));
    const TLatLong ground = scene.GetCameraLocation();
    // A new drape may give the same ground other scene coordinates, so the camera is compared by
    // latitude and longitude and not by its position in the scene.
    scene.MoveCamera(true, true, 30, 40, 0);
    EXPECT_GT(scene.DetailRevision(), revision);
    EXPECT_NEAR(scene.GetCameraLocation().Latitude, ground.Latitude, 1e-6);
    EXPECT_NEAR(scene.GetCameraLocation().Longitude, ground.Longitude, 1e-6);
}

TEST_F(TerrainJourney, ARasterMapShowsInTheWindowsOwnViewWithTheCameraTurnedAndFollowsItsCentre) {
    const TOutsideAllocations openGl;
    OpenRasterChart({3000, 2400});
    auto& view = App().Get<TCvnMap>();
    Run("View3D");
    auto& form = App().Get<TCvn3DForm>();
    form.resize(1280, 900);
    Settle();
    TTerrainScene& scene = form.Scene();
    TDrapeMapPane* pane = form.DrapeMap();
    ASSERT_TRUE(pane && pane->isVisible()) << "the raster map in the window's own view";
    EXPECT_FALSE(Child<QWidget>(form, "FlatMapPane").isVisible());
    EXPECT_EQ(pane->View().GetMapFileName(), view.GetMapFileName());

    // The camera's marker stands where the camera is, turned by its heading: its lens lies ahead of its body.
    const auto lensAhead = [&] {
        // The marker gives its place on the pane and its turn in degrees. North is up and rows
        // count downwards, so straight ahead is (sin, -cos). At 90 degrees the lens is looked for
        // 5 pixels to the right of the marker and the body 3 pixels to the left.
        const auto marker = pane->Marker();
        if (!marker) return false;
        const QImage frame = pane->View().grab().toImage();
        const double turn = marker->second / 180 * std::numbers::pi;
        const QPointF lens = marker->first + 5 * QPointF(std::sin(turn), -std::cos(turn));
        const QPointF body = marker->first - 3 * QPointF(std::sin(turn), -std::cos(turn));
        const QColor white = frame.pixelColor(lens.toPoint()), red = frame.pixelColor(body.toPoint());
        // The lens is white, where the map has no grey.
        const bool lensWhite = white.lightness() > 200 && std::abs(white.red() - white.blue()) < 12;
        return lensWhite && red.red() > 180 && red.green() < 100;
    };
    for (const double heading : {0.0, 90.0, 225.0}) {
        scene.SetHeading(heading);
        Settle();
        const auto marker = pane->Marker();
        ASSERT_TRUE(marker);
        EXPECT_NEAR(std::remainder(marker->second - heading, 360.0), 0, 1) << "a north-up map";
        EXPECT_TRUE(lensAhead()) << heading;
        // The marker's place is checked against the view's own projection of the camera, so it
        // holds wherever the view has been centred.
        const QPointF camera = *pane->View().LatLonToScreen(scene.GetCameraLocation());
        EXPECT_LT(QLineF(marker->first, camera).length(), 1);
    }
    Screenshot(form, "terrain_3d_raster_pane");

    // The pane's zoom buttons zoom the map's own view.
    const double before = pane->View().Host().GetZoom();
    // One press has to enlarge by more than a quarter, and the press on the other button has to
    // undo it to within a hundredth.
    Press(form, "FlatZoomIn");
    EXPECT_GT(pane->View().Host().GetZoom(), before * 1.25);
    Press(form, "FlatZoomOut");
    EXPECT_NEAR(pane->View().Host().GetZoom(), before, before * 0.01);

    // "Track 3D Position": the view follows the camera.
    const QPointF east = scene.LatLonToScene({47.9, -122.7});
    scene.MoveCamera(true, false, east.x(), east.y(), 0);
    Settle();
    EXPECT_NEAR(pane->View().GetCenter().Longitude, scene.GetCameraLocation().Longitude, 1e-3);

    // The left button drags the view about while the drag button is down, under the open hand and, while it drags,
    // the closed one; the camera comes along. A double click brings it to the view's centre.
    QWidget& map = pane->View().Host();
    // Drags from the middle in four equal moves, for -80 by 20 pixels each. The cursor is looked
    // at before the release: the map's widget has one of its own only while it is dragged, and
    // shows its parent's otherwise, which is what the attribute tells.
    const auto drag = [&](QPoint by) {
        const QPoint from = map.rect().center();
        QTest::mousePress(&map, Qt::LeftButton, {}, from);
        for (int step = 1; step <= 4; ++step) QTest::mouseMove(&map, from + by * step / 4);
        const bool grabbing = map.testAttribute(Qt::WA_SetCursor);
        QTest::mouseRelease(&map, Qt::LeftButton, {}, from + by);
        Settle();
        return grabbing;
    };
    // Within a thousandth of a degree both ways. It is asked after each movement that has to bring
    // the camera and the view together.
    const auto cameraAtCentre = [&] {
        return std::abs(scene.GetCameraLocation().Latitude - pane->View().GetCenter().Latitude) < 1e-3 &&
               std::abs(scene.GetCameraLocation().Longitude - pane->View().GetCenter().Longitude) < 1e-3;
    };
    ASSERT_TRUE(Child<QToolButton>(form, "DragButton").isChecked());
    EXPECT_EQ(pane->View().cursor().shape(), Qt::BitmapCursor) << "the open hand";
    // Camera and centre are both kept, because the drag has to move both of them east and not just
    // one.
    const TLatLong camera = scene.GetCameraLocation();
    const TLatLong centre = pane->View().GetCenter();
    EXPECT_TRUE(drag({-80, 0})) << "the closed hand while dragging";
    EXPECT_FALSE(map.testAttribute(Qt::WA_SetCursor)) << "and the open one again after";
    EXPECT_GT(pane->View().GetCenter().Longitude, centre.Longitude + 1e-4)
        << "dragged to the west, the view looks east";
    EXPECT_GT(scene.GetCameraLocation().Longitude, camera.Longitude + 1e-4) << "the drag carries the camera along";
    EXPECT_TRUE(cameraAtCentre());

    // Without the drag button the view stays under the mouse, and moving it otherwise leaves the camera, until a
    // double click brings the camera to it.
    Press(form, "DragButton");
    EXPECT_EQ(pane->View().cursor().shape(), Qt::ArrowCursor);
    const TLatLong held = pane->View().GetCenter();
    EXPECT_FALSE(drag({-80, 0}));
    EXPECT_EQ(pane->View().GetCenter(), held) << "no drag without the drag button";
    const TLatLong parked = scene.GetCameraLocation();
    // The view is moved by the program and not by the mouse. The camera has to stay, since only
    // dragging with the button down and the double click carry a movement from the view to the
    // camera.
    pane->View().CenterOn({47.85, -122.8});
    Settle();
    EXPECT_EQ(scene.GetCameraLocation(), parked);
    QTest::mouseDClick(&map, Qt::LeftButton, {}, map.rect().center());
    Settle();
    EXPECT_TRUE(cameraAtCentre());
}

/// How much of the drape shows `map`, a picture of the whole raster map, at the drape's place on it: the share of
/// sampled pixels of nearly the same colour.
double DrapeLikeness(const TDrapeTexture& drape, const QImage& map) {
    // The drape shows a part of the map at the map's own size, so its projection amounts to a
    // shift. Turned round, the shift is the map pixel under the drape's corner: a shift of -1000,
    // -800 puts the corner at 1000, 800. The map has to reach as far as the drape does.
    const QTransform toDrape = drape.Projection->PlaneToDevice();
    const QPoint corner(-qRound(toDrape.dx()), -qRound(toDrape.dy()));
    int same = 0, count = 0;
    // Every seventh pixel both ways is enough for a share and spares most of the work. A pixel
    // counts as the same when its three channel differences add up to less than 30, so the track
    // drawn over the drape costs only a small part of the likeness.
    for (int y = 0; y < drape.Image.height(); y += 7) {
        for (int x = 0; x < drape.Image.width(); x += 7) {
            const QRgb a = drape.Image.pixel(x, y), b = map.pixel(corner + QPoint(x, y));
            same += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) < 30;
            ++count;
        }
    }
    // An empty drape gives 0, no likeness, instead of a division by zero.
    return count ? double(same) / count : 0;
}

TEST_F(TerrainJourney, ARasterDrapeKeepsToItsOwnMapWhenTheMainWindowOpensAnother) {
    const TOutsideAllocations openGl;
    const TSyntheticChart chart{.Size = {3000, 2400}};
    TSyntheticMap source(chart);
    source.Open(WriteHomeFile("source.syn", "x"));
    const QImage first = source.Draw({{}, chart.Size}).convertToFormat(QImage::Format_RGB32);
    // The second map covers the same ground with the same record but in inverted colours. Only the
    // colours can therefore tell which of the two the drape was made from.
    QImage other = first;
    other.invertPixels();
    auto& view = App().Get<TCvnMap>();
    const auto open = [&](const QString& name, const QImage& picture) {
        const TCx4Fixture file{.Picture = picture, .Record = chart.Record()};
        view.OpenFile(WriteHomeFile(name, file.Bytes()));
        Settle();
    };
    open("sound.cx4", first);
    // A track across the map, which the drape carries.
    TCvn3Track& track = App().Get<TTrackLibrary>().NewTrackInSelectedFolder("Across");
    // Forty-one points along latitude 47.9, from 122.9 to 122.7 west. The place where trackOnDrape
    // looks, 122.8 west, is the middle one.
    for (int step = 0; step <= 40; ++step) track.Add(TrackPointAt({47.9, -122.9 + step * 0.005}));
    Run("View3D");
    auto& form = App().Get<TCvn3DForm>();
    form.resize(1280, 900);
    TTerrainScene& scene = form.Scene();
    ASSERT_EQ(scene.DrapeKind(), TDrapeKind::Raster);
    EXPECT_GT(DrapeLikeness(scene.Texture(), first), 0.9);
    const auto trackOnDrape = [&] {
        // Looks up to three rows above and below the track's place, as the line is thin and its
        // place is rounded to a pixel. Strong blue with little red and green is the track's
        // colour.
        const QPoint at = form.LatLonToTexturePixel3D({47.9, -122.8}).toPoint();
        for (int dy = -3; dy <= 3; ++dy) {
            const QColor seen = scene.Texture().Image.pixelColor(at + QPoint(0, dy));
            if (seen.blue() > 200 && seen.red() < 80 && seen.green() < 80) return true;
        }
        return false;
    };
    EXPECT_TRUE(trackOnDrape()) << "the view's track drawn onto the window's own map";

    // The main window opens another map of the same place; the camera then flies far enough for a new drape.
    open("inverted.cx4", other);
    ASSERT_TRUE(view.GetMapFileName().endsWith("inverted.cx4"));
    const int revision = scene.DetailRevision();
    const QPointF southEast = scene.LatLonToScene({47.81, -122.61});
    scene.MoveCamera(true, false, southEast.x(), southEast.y(), 0);
    Settle();
    // Makes sure that a drape was really built after the other map had been opened. Without it the
    // old drape would pass the next checks unchanged.
    ASSERT_GT(scene.DetailRevision(), revision) << "a new drape";
    EXPECT_GT(DrapeLikeness(scene.Texture(), first), 0.9) << "still of the window's own map";
    EXPECT_LT(DrapeLikeness(scene.Texture(), other), 0.1);
    EXPECT_TRUE(trackOnDrape());
    TDrapeMapPane* pane = form.DrapeMap();
    ASSERT_TRUE(pane && pane->isVisible());
    EXPECT_TRUE(pane->View().GetMapFileName().endsWith("sound.cx4")) << "the 2D view too";
    Screenshot(form, "terrain_3d_raster_own_map");

    // A map that the window is given while it builds a drape takes that drape's place, and the window may close on
    // the way: the drape of the map before does not come back.
    const auto drawOverlay = scene.OnDrawOverlay;
    bool switched = false;
    scene.OnDrawOverlay = [&](QImage& image, const TDrapeTexture& texture) {
        // The exchange lets the switch happen once only. Giving the window another map builds a
        // drape as well, and that may call this function again while the first call is still
        // running.
        if (!std::exchange(switched, true)) {
            ASSERT_TRUE(form.SetRasterDrape(nullptr, HomePath("inverted.cx4"), scene.GetCameraLocation()));
            form.close();
        }
        // Passed on to the kept function in each case, so the drape that is being replaced is also
        // finished in the usual way.
        drawOverlay(image, texture);
    };
    const QPointF northWest = scene.LatLonToScene({47.99, -122.99});
    scene.MoveCamera(true, false, northWest.x(), northWest.y(), 0);
    Settle();
    ASSERT_TRUE(switched);
    // The replacement refers to local variables of this test, so the window gets its own function
    // back before they go.
    scene.OnDrawOverlay = drawOverlay;
    EXPECT_LT(DrapeLikeness(scene.Texture(), first), 0.1) << "the drape of the map given meanwhile";
    EXPECT_TRUE(pane->View().GetMapFileName().endsWith("inverted.cx4"));

    // Until the command drapes what the main window shows.
    open("sound.cx4", first);
    open("inverted.cx4", other);
    Run("View3D");
    ASSERT_TRUE(form.isVisible());
    EXPECT_GT(DrapeLikeness(scene.Texture(), other), 0.9);
    EXPECT_TRUE(pane->View().GetMapFileName().endsWith("inverted.cx4"));
}

TEST_F(TerrainJourney, TheDetailIsSampledAtTheStoredStepsAcrossAndAlong) {
    const TOutsideAllocations openGl;
    const Settings stored("Software\\Corvane\\Corvane45\\3D");
    // Stored before the command opens the window, which takes its steps from there. The two
    // differ, so that an exchange of across and along would be noticed.
    stored.Sub("DetailX").WriteInt("Step", 8);
    stored.Sub("DetailY").WriteInt("Step", 20);
    OpenRasterChart({900, 700});
    Run("View3D");
    const TTerrainScene& scene = App().Get<TCvn3DForm>().Scene();
    ASSERT_EQ(scene.DetailExtent(), QSizeF(900, 700));
    // Whole steps that fit, and one more for the starting edge: 900 / 8 is 112 in whole numbers,
    // so 113 columns, and 700 / 20 gives 36 rows.
    EXPECT_EQ(scene.GridColumns(), 900 / 8 + 1);
    EXPECT_EQ(scene.GridRows(), 700 / 20 + 1);
}

TEST_F(TerrainJourney, AChartCardsChartDrawsItselfOnTheDrapeAndTheTwoDPaneZoomsItByItsOwnSteps) {
    const TOutsideAllocations openGl;
    if (!UseChartCardDouble()) GTEST_SKIP() << "the double of the chart library is not built";
    auto& view = App().Get<TCvnMap>();
    const QString file = WriteChartCard(HomePath("Card/Selvaric/Charts/NQ001.SV2"));
    view.OpenFile(file);
    view.ZoomToArea({50.16, -5.2}, {50.04, -4.9});
    Settle();
    ASSERT_GT(view.Projection().Scale(), 30'000);
    // Where the main window shows the buoy before the 3D window opens. Each later check that the
    // chart has kept its place is held against this point.
    const QPointF buoy = *view.LatLonToScreen({BuoyLatitude, BuoyLongitude});
    Run("View3D");
    auto& form = App().Get<TCvn3DForm>();
    ASSERT_TRUE(form.isVisible());
    form.resize(1280, 900);
    Settle();
    TTerrainScene& scene = form.Scene();
    ASSERT_EQ(scene.DrapeKind(), TDrapeKind::Vector) << "drawn by a chart of the window's own";
    // The chart library draws for one view at a time: the main window's chart keeps its place all the same.
    const auto mainChartInPlace = [&] {
        const auto now = view.LatLonToScreen({BuoyLatitude, BuoyLongitude});
        return now && QLineF(*now, buoy).length() < 1.5;
    };
    EXPECT_TRUE(mainChartInPlace());
    auto& own = Child<TCvnMap>(form, "VectorDrapeMap");
    EXPECT_EQ(own.GetMapFileName(), file);
    EXPECT_NEAR(scene.Texture().Projection->Scale(), GetAppProfile().ChartTextureScale, 240)
        << "at the edition's scale for charts, not at the window's";
    const TLatLong camera = scene.GetCameraLocation();
    EXPECT_NEAR(camera.Latitude, view.GetCenter().Latitude, 1e-3);
    EXPECT_NEAR(camera.Longitude, view.GetCenter().Longitude, 1e-3);
    EXPECT_NEAR(own.GetCenter().Latitude, camera.Latitude, 1e-3) << "the chart's own view over the camera";

    // The 2D pane draws the chart around the camera, and zooms it by the chart's own steps.
    auto& pane = Child<TFlatMapPane>(form, "FlatMapPane");
    ASSERT_TRUE(pane.isVisible());
    ASSERT_TRUE(pane.ShowsVectorMap());
    EXPECT_FALSE(form.DrapeMap() && form.DrapeMap()->isVisible());
    auto& zoomIn = Child<QToolButton>(form, "FlatZoomIn");
    auto& zoomOut = Child<QToolButton>(form, "FlatZoomOut");
    ASSERT_TRUE(zoomIn.isEnabled() && zoomOut.isEnabled());
    // The scale is the number below the fraction, so it gets smaller when the pane zooms in.
    const double first = pane.Scale();
    const QImage before = pane.grab().toImage();
    zoomIn.click();
    const double in = pane.Scale();
    EXPECT_LT(in, first * 0.9);
    // The expected step is found with the chart's own view: it is set to the scale from which the
    // pane started and zoomed in once. The pane must have arrived at the same scale.
    own.SetVectorScale(first);
    own.ZoomIn();
    EXPECT_NEAR(in, own.GetVectorScale(), 1) << "one of the chart's steps";
    EXPECT_NE(pane.grab().toImage(), before) << "drawn anew, nearer";
    Screenshot(form, "terrain_3d_chart_card");
    zoomOut.click();
    EXPECT_GT(pane.Scale(), in * 1.1);
    // Grabbed to make the pane draw, since that is when the chart library could be left with the
    // pane's projection in place of the main window's.
    pane.grab();
    EXPECT_TRUE(mainChartInPlace()) << "after the 2D pane drew the window's own";
    // The same check the other way round: the main window draws between the two readings, and the
    // buoy's place on the drape may not move.
    const QPointF drapeBuoy = form.LatLonToTexturePixel3D({BuoyLatitude, BuoyLongitude});
    view.grab();
    EXPECT_LT(QLineF(form.LatLonToTexturePixel3D({BuoyLatitude, BuoyLongitude}), drapeBuoy).length(), 1.5)
        << "and the window's own keeps its place after the main window drew";

    // The main window opens another map; the chart stays the drape.
    OpenRasterChart({900, 700});
    const int revision = scene.DetailRevision();
    const QPointF north = scene.LatLonToScene({50.14, -5.05});
    // The new drape is forced, so that the chart has to be drawn again while the main window shows
    // a raster map. The revision proves that it was.
    scene.MoveCamera(true, true, north.x(), north.y(), 0);
    ASSERT_GT(scene.DetailRevision(), revision);
    EXPECT_EQ(scene.DrapeKind(), TDrapeKind::Vector);
    EXPECT_EQ(own.GetMapFileName(), file);
    EXPECT_NEAR(scene.Texture().Projection->Scale(), GetAppProfile().ChartTextureScale, 240);
}

TEST_F(TerrainJourney, AnEncCellIsDrapedAt1To24000WhateverTheMapShowsAndItsFeaturesLieInPlace) {
    const TOutsideAllocations openGl;
    REQUIRE_SAMPLES();
    auto& view = App().Get<TCvnMap>();
    Window().OpenFiles({SamplePath(TacomaCell)});
    ASSERT_EQ(view.GetMapFileName(), SamplePath(TacomaCell));
    // The map's own picture at 1:24000, to which the drape is held.
    view.SetVectorScale(VectorDrapeScale);
    view.CenterOn(TacomaHarbour);
    Settle();
    // How much ground a pixel covers at the drape's scale, read from the map itself. One unit of
    // the scene has to cover the same within a hundredth.
    const double metres = view.GetMetresPerPixel();
    const QImage chart = view.grab().toImage();
    const TLatLong openWater{47.275, -122.435};
    const QColor water = chart.pixelColor(view.LatLonToScreen(openWater)->toPoint());
    // The shore west of the harbour, beyond the window at 1:24000.
    const TLatLong shore{47.258, -122.467};
    // Zoomed out because the shore lies outside the window at the larger scale. Only its colour is
    // taken from this picture.
    view.SetVectorScale(100'000);
    Settle();
    const QColor land = view.grab().toImage().pixelColor(view.LatLonToScreen(shore)->toPoint());
    // If land and water had the same colour here, the checks of the drape below could not tell one
    // place from the other.
    ASSERT_NE(land, water);
    std::optional<double> firstMetres;
    // One scale smaller than the drape's and one larger, so a drape that took over the map's scale
    // would be wrong in both rounds.
    for (const double shown : {100'000.0, 8'000.0}) {
        view.SetVectorScale(shown);
        view.CenterOn(TacomaHarbour);
        Settle();
        Run("View3D");
        auto& form = App().Get<TCvn3DForm>();
        ASSERT_TRUE(form.isVisible());
        TTerrainScene& scene = form.Scene();
        ASSERT_EQ(scene.DrapeKind(), TDrapeKind::Vector) << "drawn from the window's own map";
        EXPECT_EQ(Child<TCvnMap>(form, "VectorDrapeMap").GetMapFileName(), SamplePath(TacomaCell));
        EXPECT_NEAR(scene.MetresPerUnit(), metres, metres * 0.01) << "at 1:24000, with the map at 1:" << shown;
        EXPECT_EQ(scene.Texture().Size(), scene.DetailTextureSize);
        const TLatLong camera = scene.GetCameraLocation();
        EXPECT_NEAR(camera.Latitude, TacomaHarbour.Latitude, 1e-4) << "over the map's centre";
        EXPECT_NEAR(camera.Longitude, TacomaHarbour.Longitude, 1e-4);
        // The open water and the shore of the chart lie where the drape puts them, in the chart's own colours.
        const QPointF wet = form.LatLonToTexturePixel3D(openWater);
        // Asked before the pixel is read, as a place off the drape has no colour to compare.
        ASSERT_TRUE(scene.Texture().Image.rect().contains(wet.toPoint()));
        EXPECT_EQ(scene.Texture().Image.pixelColor(wet.toPoint()), water);
        const QPointF dry = form.LatLonToTexturePixel3D(shore);
        ASSERT_TRUE(scene.Texture().Image.rect().contains(dry.toPoint()));
        EXPECT_EQ(scene.Texture().Image.pixelColor(dry.toPoint()), land);
        // In the first round this takes the value just measured, and in the second it keeps that
        // of the first. The comparison therefore has meaning from the second round on, where both
        // drapes have to agree exactly.
        firstMetres = firstMetres.value_or(scene.MetresPerUnit());
        EXPECT_DOUBLE_EQ(scene.MetresPerUnit(), *firstMetres) << "the same drape whatever the 2D zoom";

        // The 2D pane draws the chart at 1:48000, and zooms in as far as the drape's scale.
        auto& pane = Child<TFlatMapPane>(form, "FlatMapPane");
        EXPECT_TRUE(pane.isVisible());
        EXPECT_TRUE(pane.ShowsVectorMap());
        EXPECT_DOUBLE_EQ(pane.Scale(), FlatMapScale);
        auto& zoomIn = Child<QToolButton>(form, "FlatZoomIn");
        ASSERT_TRUE(zoomIn.isEnabled());
        // Two clicks where one step lies between the pane's first scale and the drape's: the
        // second has to stop at the limit. A single click on the other button then leads back to
        // the start.
        for (int i = 0; i < 2; ++i) zoomIn.click();
        EXPECT_DOUBLE_EQ(pane.Scale(), VectorDrapeScale);
        Child<QToolButton>(form, "FlatZoomOut").click();
        EXPECT_DOUBLE_EQ(pane.Scale(), FlatMapScale);
        form.resize(1280, 900);
        Settle();
        pane.grab();
        const auto frame = pane.Frame();
        ASSERT_TRUE(frame);
        EXPECT_LT(QLineF(frame->Marker, QPointF(pane.width() / 2.0, pane.height() / 2.0)).length(), 2)
            << "drawn anew around the camera for its new size";
        if (shown == 8'000.0) Screenshot(form, "terrain_3d_enc");
        // Closed so that the next round opens the window anew, for the map at its other scale.
        form.close();
        Settle();
    }
    // The owner's own picture in its place closes the window's map.
    auto& form = App().Get<TCvn3DForm>();
    ASSERT_TRUE(form.SetMapTexture(true));
    EXPECT_EQ(form.Scene().DrapeKind(), TDrapeKind::Texture);
    EXPECT_FALSE(Child<TCvnMap>(form, "VectorDrapeMap").HasMap());
    EXPECT_FALSE(Child<TFlatMapPane>(form, "FlatMapPane").ShowsVectorMap());
}

TEST_F(TerrainJourney, AGmfMapOfTheLibraryIsDrapedAt1To24000WithItsRoadWhereItRuns) {
    const TOutsideAllocations openGl;
    UseVmiDoubles();
    User.Files({WriteGmfMap("streets.gmf")});
    Run("AddGmfMaps");
    const TCvnMapInfo* record = App().Get<TMapLibrary>().FindMapByFilePath(HomePath("streets.gmf"));
    ASSERT_TRUE(record);
    // The road runs east along 50.5 degrees north through the park.
    const TLatLong onRoad{50.5, 10.5};
    // Opened at a scale about ten times smaller than the drape's, so that the drape's scale cannot
    // have come from the main view.
    App().Get<TMapOpener>().OpenLibraryMap(*record, onRoad, 250'000);
    Settle();
    Run("View3D");
    auto& form = App().Get<TCvn3DForm>();
    ASSERT_TRUE(form.isVisible());
    TTerrainScene& scene = form.Scene();
    ASSERT_EQ(scene.DrapeKind(), TDrapeKind::Vector);
    EXPECT_EQ(Child<TCvnMap>(form, "VectorDrapeMap").GetMapFileName(), HomePath("streets.gmf"));
    EXPECT_NEAR(scene.Texture().Projection->Scale(), VectorDrapeScale, 1) << "not at the main view's 1:250000";
    const QImage& drape = scene.Texture().Image;
    // Looks two rows to either side of the place and compares the upper four bits of each channel
    // only. A blue of 0xAA is met by anything from 0xA0 to 0xAF, which allows for small
    // differences in drawing. Rows outside the drape are passed over.
    const auto colourNear = [&](const TLatLong& position, QRgb colour) {
        const QPoint at = form.LatLonToTexturePixel3D(position).toPoint();
        for (int dy = -2; dy <= 2; ++dy) {
            const QPoint p = at + QPoint(0, dy);
            if (drape.rect().contains(p) && ((drape.pixel(p) ^ colour) & 0xF0F0F0) == 0) return true;
        }
        return false;
    };
    // Three places along the road, so that a drape that is shifted, turned or of another scale
    // misses it at one of them at least.
    for (const double east : {10.48, 10.5, 10.55})
        EXPECT_TRUE(colourNear({50.5, east}, qRgb(0, 0, 0xAA))) << "the road at " << east;
    EXPECT_TRUE(colourNear({50.49, 10.5}, qRgb(0, 0xC0, 0))) << "the park beside it";
    EXPECT_FALSE(colourNear({50.49, 10.5}, qRgb(0, 0, 0xAA))) << "a kilometre south of the road";
}

TEST_F(TerrainJourney, WithoutOpenGLTheCommandSaysSoAndOpensNothing) {
    // Set before the command, which has to find that there is no OpenGL. The probe is static, so
    // the last line of the test puts it back for those that follow.
    TCvn3DForm::SetOpenGLProbe([] { return false; });
    OpenMonaco();
    {
        TDialogScript user;
        user.Message("needs OpenGL");
        Run("View3D");
        EXPECT_TRUE(user.Finished());
    }
    // Asked through Find, which can come back empty: the form must not have been made at all,
    // which says more than that no window is to be seen.
    EXPECT_FALSE(App().Find<TCvn3DForm>());
    TCvn3DForm::SetOpenGLProbe({});
}

}  // namespace
