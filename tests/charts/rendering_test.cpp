/*
 * Renders a coarse chart with a fine one over it and reads single pixels back, to check which
 * chart, colour table, limit or highlight decides what shows at a position. The fixture builds the
 * collection in one TS57 and passes it to the engine as a string. ColourAt draws a new frame on
 * each call, so a change to the settings or the mapping between two calls must show in the second.
 * Two further tests cover the defaults of the settings and the texts for soundings and lights.
 */
#include "charts/engine/cell_opening.h"
#include "charts/engine/s57.h"
#include "charts/presentation/chart_texts.h"
#include "core/graphics/display_mode.h"
#include "support/charts/enc_views.h"
#include "support/charts/s57_builder.h"
#include "support/test_support.h"

using enum S57Attr;
using enum S57Class;

namespace {

/// A coarse chart of water from 10 m, with a fine one of a shoal and an island on it.
class EncRendering : public testing::Test {
protected:
    // Squares are given as latitude, longitude and side in hundredths of a degree. The fine water
    // 40, 40, 20 thus covers 0.4 to 0.6 both ways, the island latitudes 0.4 to 0.5 and longitudes
    // 0.6 to 0.7, and the coarse water 0 to 1. The tests choose their positions from these bounds.
    void SetUp() override {
        TS57 maker;
        maker.AddChartFile(TS57Builder{.Scale = 10'000}
                               .AddSquare(1, DEPARE, 40, 40, 20, {{DRVAL1, "3"}, {DRVAL2, "5"}})
                               .AddSquare(2, LNDARE, 40, 60, 10)
                               .Write("fine.000"),
                           false);
        maker.AddChartFile(TS57Builder()
                               .AddSquare(1, DEPARE, 0, 0, 100, {{DRVAL1, "10"}, {DRVAL2, "20"}})
                               .AddPoint(2, BOYLAT, 20, 20, {{COLOUR, "3"}, {BOYSHP, "2"}, {SCAMIN, "2000000"}})
                               .Write("coarse.000"),
                           false);
        engine.CollectionFromString(maker.CollectionToString());
        FullEncDisplay().Store();
    }

    QColor ColourAt(const TLatLong& position, double pixelRatio = 1) {
        // The offset is added before the pixel ratio is applied, so it marks the same spot at any
        // density: 3 pixels at ratio 1, 6 at ratio 2.
        const QPointF pixel = ToQPointF(mapping.LatLonToScreen(position)) + QPointF(3, 3);
        return RenderEnc(engine, mapping, true, pixelRatio).pixelColor((pixel * pixelRatio).toPoint());
    }
    static QColor Day(EncColour colour) { return EncColourOf(colour, EncColourTable::DayBright); }

    TS57 engine;
    TCvnVectorMapping mapping = EncMapping({0.5, 0.5}, 2'000'000, {320, 320});
};

}  // namespace

TEST_F(EncRendering, FineOverCoarseAtAnyRotationAndDensity) {
    int openings = 0;
    engine.OnChartOpened = [&] { ++openings; };
    for (const auto& [rotation, ratio] : {std::pair(0, 1.0), {37, 2.0}, {200, 1.5}}) {
        mapping.SetRotation(rotation);
        EXPECT_EQ(ColourAt({0.5, 0.5}, ratio), Day(EncColour::MediumShallow));
        EXPECT_EQ(ColourAt({0.45, 0.65}, ratio), Day(EncColour::Land));
        EXPECT_EQ(ColourAt({0.55, 0.65}, ratio), Day(EncColour::Deep));
        EXPECT_EQ(ColourAt({0.2, 0.2}, ratio), Day(EncColour::Red));
        EXPECT_EQ(ColourAt({1.1, 0.5}, ratio).alpha(), 0);
    }
    // Five frames were drawn for each of three rotations, yet the callback ran once: charts opened
    // for the first frame serve the later ones.
    EXPECT_EQ(openings, 1);
    // One past the buoy's SCAMIN of 2,000,000, so the buoy disappears and the water beneath it
    // shows.
    mapping.SetScale(2'000'001);
    EXPECT_EQ(ColourAt({0.2, 0.2}), Day(EncColour::Deep));
}

TEST_F(EncRendering, ANewSafetyContourOrColourTableShowsThroughTheBackBuffer) {
    // Draws a frame with the old settings first, so that the checks below would catch a stale back
    // buffer.
    ColourAt({});
    TEncDisplaySettings settings = FullEncDisplay();
    // The shallow end of an area decides its colour. With the contour at 3 the water of 3 to 5 m
    // is no longer shallower than it; with 15 the water of 10 to 20 m is, because 10 lies below
    // 15.
    settings.SafetyContour = 3;
    settings.Store();
    EXPECT_EQ(ColourAt({0.5, 0.5}), Day(EncColour::MediumDeep));
    settings.SafetyContour = 15;
    settings.Store();
    EXPECT_EQ(ColourAt({0.8, 0.8}), Day(EncColour::MediumShallow));
    SetDisplayMode(DisplayMode::Night);
    // The table is chosen from the mode in force at this call, so it must come before the return
    // to Day. It then stays the night table, and the pixel is dark although the mode is Day.
    StoreEncColourTableForDisplayMode();
    SetDisplayMode(DisplayMode::Day);
    EXPECT_EQ(ColourAt({0.8, 0.8}), QColor(3, 9, 27));
}

TEST_F(EncRendering, ChartsBeyondTheirLimitsAreOnlyOutlined) {
    EncSettingsKey().WriteInt("Render Size Limit", 100);
    EXPECT_EQ(ColourAt({0.5, 0.5}), Day(EncColour::Deep));
    EncSettingsKey().DeleteValue("Render Size Limit");
    TS57MapInfo fine = engine.Charts()[1];
    // One below the mapping's 2,000,000, so the fine chart is just past its limit and the coarse
    // water shows in its place. The multiplier of 1.5 further down lifts the limit to about
    // 3,000,000, and the chart is filled again.
    fine.DisplayScale = 1'999'999;
    engine.AddChartInfo(fine.SaveToString());
    EXPECT_EQ(ColourAt({0.5, 0.5}), Day(EncColour::Deep));
    // The middle of the fine chart's edge at latitude 0.6, read without the offset of ColourAt,
    // which could miss a thin line. Comparing red with green allows for a line blended with the
    // water.
    const QColor outline = RenderEnc(engine, mapping).pixelColor(RoundToPixel(mapping.LatLonToScreen({0.6, 0.5})));
    EXPECT_GT(outline.red() - outline.green(), 100);
    EncSettingsKey().WriteString("Render Min Scale Multiplier", "1.5");
    EXPECT_EQ(ColourAt({0.5, 0.5}), Day(EncColour::MediumShallow));
}

TEST_F(EncRendering, QueriesAndDepthsPreferTheFineChart) {
    ColourAt({});
    // With raw data on, an attribute is listed by name and again by its number, as in "87 = 3" for
    // DRVAL1.
    EncRawObjectData.Set(true);
    const std::vector<TEncQueryNode> charts = engine.QueryObjectsAt(mapping, {0.5, 0.5});
    ASSERT_EQ(charts.size(), 2);
    EXPECT_EQ(charts[0].Caption, HomePath("fine.000"));
    EXPECT_EQ(charts[0].Children.at(0).Caption, "Depth area [42, 00000001]");
    EXPECT_THAT(charts[0].Children[0].Lines,
                testing::ElementsAre("Depth range value 1 = 3m", "Depth range value 2 = 5m", "87 = 3", "88 = 5"));
    EXPECT_EQ(engine.DepthAt({0.5, 0.5}).value().Shallowest, 3);
    // The fine chart has nothing at this position, so the depth comes from the coarse one. On the
    // island below there is no depth, although the coarse chart has water there.
    EXPECT_EQ(engine.DepthAt({0.55, 0.65}).value().Deepest, 20);
    EXPECT_FALSE(engine.DepthAt({0.45, 0.65}));
}

TEST_F(EncRendering, TheHighlightTakesTheShadingAndSparesHoles) {
    TEncQueryShading{.Area = Qt::blue}.Store();
    // The first ring is the outer boundary and the second a hole from 0.7 to 0.9, so 0.5, 0.2 is
    // shaded and 0.8, 0.8 is not.
    engine.HighlightedObject = std::make_shared<TMetricsObject>(
        TMetricsObject{DEPARE,
                       S57Primitive::Area,
                       {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {{0.7, 0.7}, {0.9, 0.7}, {0.9, 0.9}, {0.7, 0.9}}}});
    EXPECT_EQ(ColourAt({0.5, 0.2}), QColor(Qt::blue));
    EXPECT_EQ(ColourAt({0.8, 0.8}), Day(EncColour::Deep));
    engine.HighlightedObject.reset();
    EXPECT_EQ(ColourAt({0.5, 0.2}), Day(EncColour::Deep));
}

// A queried buoy is ringed by night and at dusk, where its faint fill alone would hardly show which was picked.
TEST_F(EncRendering, AQueriedPointIsRingedByNightAndAtDusk) {
    // The charts hold no buoy here, so whatever stands out from the water is the highlight.
    constexpr TLatLong Buoy{0.8, 0.8};
    engine.HighlightedObject = std::make_shared<TMetricsObject>(TMetricsObject{BOYLAT, S57Primitive::Point, {{Buoy}}});
    const QPoint centre = RoundToPixel(mapping.LatLonToScreen(Buoy));
    const int radius = TEncQueryShading().PointRadius;
    for (DisplayMode mode : {DisplayMode::Dusk, DisplayMode::Night}) {
        SetDisplayMode(mode);
        StoreEncColourTableForDisplayMode();
        const QImage frame = RenderEnc(engine, mapping);
        // Three radii from the centre lies well outside the ring, which gives the plain background
        // to compare with.
        const QColor ground = frame.pixelColor(centre + QPoint(3 * radius, 0));
        for (const QPoint& onRing : {QPoint(radius, 0), QPoint(0, -radius), QPoint(-radius, 0), QPoint(0, radius)}) {
            const QColor ring = frame.pixelColor(centre + onRing);
            EXPECT_GE(std::abs(ring.lightness() - ground.lightness()), 40)
                << "mode " << static_cast<int>(mode) << ": " << ring.name().toStdString() << " on "
                << ground.name().toStdString();
        }
    }
    SetDisplayMode(DisplayMode::Day);
    StoreEncColourTableForDisplayMode();
}

TEST(EncSettings, DefaultsDependOnWhetherTheKeyExists) {
    // Must come before the first write, which creates the key. Once the key exists, values missing
    // from it take other defaults: both text settings become true. "7,5" is not read as a number,
    // so SafetyDepth keeps its default, while "7.5" is accepted.
    EXPECT_FALSE(TEncDisplaySettings::Load().TextImportant);
    EncPresentationKey().WriteString("SafetyDepth", "7,5");
    EncPresentationKey().WriteString("DeepContour", "7.5");
    EXPECT_EQ(TEncDisplaySettings::Load(),
              (TEncDisplaySettings{.TextImportant = true, .TextOther = true, .DeepContour = 7.5}));
}

TEST(EncTexts, SoundingsNeverRoundDeeperAndLightsAreAbbreviated) {
    // The second decimal is cut off rather than rounded, since 2.4 would promise more water than
    // 2.39. At 45.9 the tenth is dropped as well.
    EXPECT_EQ(SoundingText(2.39, TDepthUnits::Metres), "2.3");
    EXPECT_EQ(SoundingText(45.9, TDepthUnits::Metres), "45");
    EXPECT_EQ(SoundingText(-0.6, TDepthUnits::Metres), "-0.6");
    EXPECT_EQ(SoundingText(9.1, TDepthUnits::Feet), "30");
    EXPECT_EQ(SoundingText(2, TDepthUnits::Feet), "6");
    // Character 25 joins two rhythms, and the groups are handed out in order: 6 goes to Q, while
    // the 1 of LFl is left unwritten. The height of 11.2 is shortened to 11m.
    const TS57Feature light{
        .Attributes = {
            {LITCHR, "25"}, {SIGGRP, "(6)(1)"}, {COLOUR, "3"}, {SIGPER, "15"}, {HEIGHT, "11.2"}, {VALNMR, "4"}}};
    EXPECT_EQ(LightCharacteristic(light, TDepthUnits::Metres), "Q(6)+LFl R 15s 11m 4M");
}
