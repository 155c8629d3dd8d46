#include <QPainter>

#include "charts/ui/s57_map.h"
#include "core/graphics/display_mode.h"
#include "mapview/display_settings.h"
#include "mapview/map_kinds.h"
#include "mapview/map_view.h"
#include "support/test_support.h"

namespace {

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
