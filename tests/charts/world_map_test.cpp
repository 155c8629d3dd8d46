/*
 * Checks the pixels of the vector world map and of charts drawn on it. One test compares frames
 * painted over earlier ones with fresh paints, one looks for pixels left unpainted, and one finds
 * where cells near the 180 degree meridian land. The second supports the others: a frame may be
 * drawn over old pixels only because the map covers them all. Two of the tests change the display
 * mode, which is shared beyond the map under test, and set it back to Day at their end.
 */
#include <QPainter>

#include "charts/ui/s57_map.h"
#include "core/graphics/display_mode.h"
#include "mapview/display_settings.h"
#include "mapview/map_kinds.h"
#include "mapview/map_view.h"
#include "support/charts/s57_builder.h"
#include "support/test_support.h"

namespace {

// Pictures of different size count as different in every pixel of the first, so a change of size
// can't pass for a match. Otherwise each comparison adds 0 or 1.
int DifferentPixels(const QImage& one, const QImage& other) {
    if (one.size() != other.size()) return one.width() * one.height();
    int differences = 0;
    for (int y = 0; y < one.height(); ++y) {
        for (int x = 0; x < one.width(); ++x) differences += one.pixel(x, y) != other.pixel(x, y);
    }
    return differences;
}

}  // namespace

// The world map paints every pixel of its window, so the view draws it over the last frame without clearing it.
TEST(WorldMap, EveryFrameIsTheOneThatAFreshPaintGives) {
    // Without a picture larger than the window, each pan draws afresh over the last frame; a larger picture places
    // its labels for the whole picture, which a fresh one of another centre places elsewhere.
    VectorBufferWidth.Set(0);
    VectorBufferHeight.Set(0);
    TMapKinds kinds;
    kinds.AddPseudoPath(TCvnS57Map::WorldMapPath, MakeHost<TCvnS57Map>);
    TCvnMap view(kinds);
    view.resize(400, 300);
    view.show();
    view.OpenFile(TCvnS57Map::WorldMapPath);
    Settle();
    // The steps build on one another: the view is never reset, so the coast is seen at the zoom
    // the step before it left, and the pan at night happens far zoomed out.
    const std::vector<std::pair<const char*, std::function<void()>>> steps{
        {"first frame", [] {}},
        {"pan by whole pixels",
         [&] {
             view.Host().PanBy({37, -12});
         }},
        {"pan by part of a pixel",
         [&] {
             view.Host().PanBy({0.4, 0.7});
         }},
        {"zoom in", [&] { view.ZoomIn(); }},
        {"a coast",
         [&] {
             view.CenterOn({50.5, -1.5});
         }},
        {"zoom out beyond the world",
         [&] {
             for (int i = 0; i < 12; ++i) view.ZoomOut();
         }},
        {"night", [] { SetDisplayMode(DisplayMode::Night); }},
        {"pan at night",
         [&] {
             view.Host().PanBy({-80, 25});
         }},
    };
    for (const auto& [name, step] : steps) {
        step();
        view.grab();
        // The extra pan makes the kept frame one drawn over the step's own frame. Invalidate then
        // forces a fresh paint at the same position, so any difference comes from what was left
        // underneath.
        view.Host().PanBy({13, 9});
        const QImage kept = view.grab().toImage();
        view.Invalidate();
        EXPECT_EQ(DifferentPixels(kept, view.grab().toImage()), 0) << name;
    }
    SetDisplayMode(DisplayMode::Day);
}

TEST(WorldMap, PaintsEveryPixelWhateverLiesUnderIt) {
    TCvnS57Map map;
    map.resize(400, 300);
    map.Open({.Path = TCvnS57Map::WorldMapPath});
    for (const double scale : {5e5, 2e7, 1e9}) {
        for (const DisplayMode mode : {DisplayMode::Day, DisplayMode::Night}) {
            SetDisplayMode(mode);
            map.SetScale(scale);
            QImage picture(400, 300, QImage::Format_ARGB32_Premultiplied);
            // Starting from transparent shows up faint pixels as well as missed ones: a pixel only
            // half covered ends with an alpha near 128, not 255.
            picture.fill(Qt::transparent);
            QPainter painter(&picture);
            map.PaintMap(painter, map.Projection());
            painter.end();
            int unpainted = 0;
            for (int y = 0; y < picture.height(); ++y) {
                for (int x = 0; x < picture.width(); ++x) unpainted += qAlpha(picture.pixel(x, y)) != 255;
            }
            EXPECT_EQ(unpainted, 0) << scale << ' ' << int(mode);
        }
    }
    SetDisplayMode(DisplayMode::Day);
}

TEST(WorldMap, ChartsOnEitherSideOf180DegreesLieWhereTheyAreFromEitherSide) {
    // Two cells of land, 0.3 degrees square, south of Fiji: one from 179.5 E and one from 179.8 W.
    const auto cell = [](const char* name, int west) {
        // The builder is given hundredths of a degree: -2080 and 17950 with a side of 30 make a
        // square from 20.8 to 20.5 S and from 179.5 to 179.8 E.
        return TS57Builder{.Name = name}
            .AddSquare(1, S57Class::M_COVR, -2080, west, 30)
            .AddSquare(2, S57Class::LNDARE, -2080, west, 30)
            .Write(name);
    };
    TCvnS57Map charts;
    charts.resize(400, 300);
    charts.Open({.Path = cell("WESTSIDE.000", 17950)});
    charts.Engine().AddChartFile(cell("EASTSIDE.000", -17980), false);
    TCvnS57Map world;
    world.resize(400, 300);
    world.Open({.Path = TCvnS57Map::WorldMapPath});
    // The picture isn't cleared first; that works only because the map paints all of it.
    const auto paint = [](TCvnS57Map& map) {
        QImage picture(400, 300, QImage::Format_RGB32);
        QPainter painter(&picture);
        map.PaintMap(painter, map.Projection());
        return picture;
    };
    // A little west of the meridian and a little east of it, and from the east as the view gives it after a pan.
    for (const double centre : {179.9, -179.9, 180.1}) {
        for (TCvnS57Map* map : {&charts, &world}) {
            map->SetScale(2'000'000);
            map->SetCentre({-20.5, centre});
        }
        const QImage withCharts = paint(charts);
        const QImage outline = paint(world);
        const TMapProjection projection = world.Projection();
        for (const double west : {179.5, -179.8}) {
            // Drawn in by two pixels on each side, so that borders and rounding at the edge don't
            // count.
            const QRect square = QRectF(*projection.ToDevice({-20.5, west}), *projection.ToDevice({-20.8, west + 0.3}))
                                     .toRect()
                                     .normalized()
                                     .adjusted(2, 2, -2, -2);
            // Pixels outside the picture can't be compared, so a square that isn't wholly in view
            // ends the test.
            ASSERT_TRUE(withCharts.rect().contains(square)) << centre << ' ' << west;
            int different = 0;
            for (int y = square.top(); y <= square.bottom(); ++y) {
                for (int x = square.left(); x <= square.right(); ++x) {
                    different += withCharts.pixel(x, y) != outline.pixel(x, y);
                }
            }
            // Over half the square must differ from the bare world map, so an outline or a stray
            // symbol is not enough: the land itself has to lie there.
            EXPECT_GT(different, square.width() * square.height() / 2) << centre << ' ' << west;
        }
    }
}
