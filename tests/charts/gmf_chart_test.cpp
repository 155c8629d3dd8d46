/*
 * Opens GMF maps written for each test and checks what gets painted, which name, file and view are
 * kept, and which colours a layer receives. Paint draws with the map's own projection, so a
 * position converted by that projection names the pixel to inspect. The display mode outlives a
 * single map, so the tests that switch to Night return to Day before they end.
 */
#include "charts/ui/gmf_chart.h"

#include <QPainter>

#include "charts/ui/s57_map.h"
#include "core/graphics/display_mode.h"
#include "support/test_support.h"
#include "support/vector/gmf_fixtures.h"

namespace {

const QRgb Road = qRgb(0, 0, 0xAA);

class GmfChart : public testing::Test {
protected:
    void SetUp() override {
        UseVmiDoubles();
        // Paint takes its image size from here, and the pixel checks need their positions to fall
        // inside 400 by 300.
        map_.resize(400, 300);
    }

    // QImage leaves its pixels uninitialised, so a test can rely only on pixels that PaintMap has
    // drawn.
    QImage Paint() {
        QImage picture(map_.size(), QImage::Format_RGB32);
        QPainter painter(&picture);
        map_.PaintMap(painter, map_.Projection());
        return picture;
    }

    TCvnS57Map map_;
};

TEST_F(GmfChart, OpensOverTheWorldOutlineOnlyAtSmallScalesAndOverItsSeaAtAllScales) {
    map_.Open({.Path = WriteGmfMap("streets.gmf", "title\tTest Streets\n")});
    ASSERT_NE(map_.Gmf(), nullptr);
    EXPECT_EQ(map_.GetMapName(), "Test Streets");
    EXPECT_TRUE(map_.IsOnMap({50.5, 10.5}));
    EXPECT_FALSE(map_.IsOnMap({52, 10.5}));
    map_.CenterOn({50.5, 10.5});
    map_.SetScale(250'000);
    const QImage near = Paint();
    EXPECT_EQ(near.pixel(map_.Projection().ToDevice({50.5, 10.45})->toPoint()), Road);
    // Where the GMF layers leave a gap, east of their area over German land, the display mode's sea; the outline's
    // land shows only at small scales.
    map_.CenterOn({50.5, 10.85});
    // Taken after CenterOn, since the same position has another pixel under another projection.
    // Both modes then look at this one pixel.
    const QPoint gap = map_.Projection().ToDevice({50.55, 10.95})->toPoint();
    EXPECT_EQ(Paint().pixel(gap), qRgb(132, 195, 231));
    SetDisplayMode(DisplayMode::Night);
    EXPECT_EQ(Paint().pixel(gap), qRgb(3, 9, 27));
    SetDisplayMode(DisplayMode::Day);
    // Centre and mode are again those of the near picture, so only the scale can make the corner
    // pixels differ.
    map_.CenterOn({50.5, 10.5});
    map_.SetScale(600'000);
    const QImage far = Paint();
    EXPECT_NE(far.pixel(5, 5), near.pixel(5, 5)) << "the land of the world outline";
}

TEST_F(GmfChart, RemembersTheViewOfEachDataSet) {
    map_.Open({.Path = WriteGmfMap("canada.gmf", "dataset\t2\t1\n")});
    map_.CenterOn({50.4, 10.6});
    map_.SetScale(40'000);
    map_.Open({.Path = WriteGmfMap("usa.gmf", "dataset\t2\t3\n")});
    const auto canada = ReadGmfView({2, 1});
    ASSERT_TRUE(canada);
    EXPECT_NEAR(canada->Scale, 40'000, 1);
    EXPECT_NEAR(canada->Centre.Latitude, 50.4, 1e-9);
    // A second map has no view of its own yet: 40,000 and 10.6 can only come from what was stored
    // for data set 2, 1.
    TCvnS57Map again;
    again.resize(400, 300);
    again.Open({.Path = HomePath("canada.gmf")});
    EXPECT_NEAR(again.GetScale(), 40'000, 1);
    EXPECT_NEAR(again.GetCentre().Longitude, 10.6, 1e-9);
}

TEST_F(GmfChart, AMapThatFailsLeavesThePreviousOne) {
    map_.Open({.Path = WriteGmfMap("streets.gmf")});
    EXPECT_THAT([&] { map_.Open({.Path = WriteHomeFile("broken.gmf", "GMF\nerror\t203\n")}); },
                testing::ThrowsMessage<ECorvane>("Error opening GMF vector map:\n\n203 - Could Not Open File"));
    ASSERT_NE(map_.Gmf(), nullptr);
    EXPECT_EQ(map_.GetMapFileName(), HomePath("streets.gmf"));
}

TEST_F(GmfChart, LayerStylesComeFromTheColourList) {
    map_.Open({.Path = WriteGmfMap("streets.gmf")});
    for (const DisplayMode mode : {DisplayMode::Day, DisplayMode::Night}) {
        SetDisplayMode(mode);
        // The starting values -1 and 5 show what the call writes: by day they become 0 and
        // 0xC0C0C0, while at night OverrideColor still reads -1.
        VmiLayerStyle style{.OverrideColor = -1, .Color = 5};
        bool draw = true;
        map_.Gmf()->LayerStyle("\\USA\\Landmark\\Cemetery", style, draw);
        EXPECT_TRUE(draw);
        EXPECT_EQ(style.OverrideColor, mode == DisplayMode::Day ? 0 : -1);
        if (mode == DisplayMode::Day) {
            EXPECT_EQ(style.Color, 0xC0C0C0);
        }
        EXPECT_EQ(style.FrameColor, 0) << "not set by the list";
    }
    SetDisplayMode(DisplayMode::Day);
}

}  // namespace
