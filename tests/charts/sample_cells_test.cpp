/*
 * Loads real sample cells into a chart engine and holds what comes out against the expected JSON
 * beside them, against exact error messages, and against rendered pictures. ExpectGeometry checks
 * one feature by its record number, while Keep saves pictures for a person to look at and judges
 * nothing. The tests open with REQUIRE_SAMPLES, since they read sample files from disk. Display
 * settings reach the renderer through the stored profile and not as arguments, so a change must be
 * stored before the picture is drawn.
 */
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>

#include "charts/drawing/enc_chart.h"
#include "charts/engine/s57.h"
#include "charts/s57/s57_dictionary.h"
#include "platform/files.h"
#include "support/charts/enc_views.h"
#include "support/test_support.h"

namespace {

// The keys present in the expected JSON choose the checks, so an entry may give a position, a
// depth, a length or a ring count alone. The ASSERT leaves only this helper when the record is not
// found; the caller still goes on to its next feature.
void ExpectGeometry(const TEncCell& cell, const QJsonObject& expected) {
    const auto feature = std::ranges::find(cell.Features, expected["rcid"].toInt(), &TEncFeature::RecordId);
    ASSERT_NE(feature, cell.Features.end());
    // A missing key gives an empty array, which skips the check.
    if (const QJsonArray position = expected["lat_lon"].toArray(); !position.isEmpty()) {
        EXPECT_NEAR(feature->Points.at(0).Latitude, position[0].toDouble(), 1e-7);
        EXPECT_NEAR(feature->Points.at(0).Longitude, position[1].toDouble(), 1e-7);
    }
    if (expected.contains("first_lat_lon_depth")) {
        // The array holds latitude, longitude and depth, so index 2 is the depth; the other two
        // are not compared here.
        EXPECT_NEAR(feature->Depths.at(0), expected["first_lat_lon_depth"][2].toDouble(), 1e-6);
    }
    if (expected.contains("length_deg")) {
        const TLatLongArray line = cell.PointsOf(feature->Chains.at(0));
        double length = 0;
        // The length is summed in plain degrees, with longitude not scaled by latitude, so the
        // expected figure must be reckoned the same way. Steps of (0.3, 0.4) and (0, 0.1) give 0.5
        // + 0.1 = 0.6, which may then be off by 6e-6. Starting at 1 keeps an empty line from
        // reading before its first point.
        for (std::size_t i = 1; i < line.size(); ++i) {
            length += std::hypot(line[i].Latitude - line[i - 1].Latitude, line[i].Longitude - line[i - 1].Longitude);
        }
        EXPECT_NEAR(length, expected["length_deg"].toDouble(), length * 1e-5);
    }
    if (expected.contains("rings")) {
        EXPECT_EQ(feature->Chains.size(), expected["rings"].toInt());
    }
}

void Keep(const QImage& picture, const QString& name) {
    const QString folder = qEnvironmentVariable("CVN_SCREENSHOTS");
    // Without the variable nothing is written, and a picture that can't be saved fails no test.
    if (!folder.isEmpty() && QDir().mkpath(folder)) picture.save(folder + "/enc_" + name + ".png");
}

}  // namespace

TEST(SampleCells, GiveTheirFeaturesWithUpdatesApplied) {
    REQUIRE_SAMPLES();
    // The second Tacoma comes from the cache.
    for (const QString name : {TacomaCell, MauiCell, AlaskaCell, TacomaCell}) {
        SCOPED_TRACE(name.toStdString());
        // The first two parts of the name are the sample's folder: "a/b/c.000" gives
        // "a/b/expected.json".
        const QJsonObject expected =
            ReadSampleJson(name.section('/', 0, 1) + "/expected.json")["updates_applied"].toObject();
        // A new engine for each name keeps Charts()[0] the cell just added.
        TS57 engine;
        ASSERT_TRUE(engine.AddChartFile(SamplePath(name), true));
        const TEncCell& cell = engine.Charts()[0].Chart->Cell();
        EXPECT_EQ(cell.Flaw, "");
        std::map<QString, int> counts;
        int soundings = 0;
        for (const TEncFeature& feature : cell.Features) {
            ++counts[S57ClassAcronym(feature.ObjectClass)];
            // One feature can carry many soundings, so the depths are counted and not the
            // features.
            soundings += feature.Depths.size();
        }
        const QJsonObject classes = expected["features_per_class"].toObject();
        // The loop below visits only classes found in the cell; equal sizes are what reveal an
        // expected class that is absent. A class found but not expected reads as 0 there and
        // fails.
        EXPECT_EQ(counts.size(), classes.size());
        for (const auto& [acronym, count] : counts) EXPECT_EQ(count, classes[acronym].toInt()) << acronym.toStdString();
        EXPECT_EQ(soundings, expected["sounding_points"].toInt());
        EXPECT_NEAR(cell.Extent.North, expected["coverage"]["north"].toDouble(), 1e-6);
        for (const QJsonValue& feature : expected["sample_features"].toArray())
            ExpectGeometry(cell, feature.toObject());
    }
}

TEST(SampleCells, ACellCutShortIsNamedAndCalledDamaged) {
    REQUIRE_SAMPLES();
    const QByteArray whole = ReadWholeFile(SamplePath(TacomaCell));
    // Within the last record, within one in the middle, and within the description of the fields.
    for (const qsizetype kept : {whole.size() - 1, whole.size() / 2, qsizetype{30}}) {
        SCOPED_TRACE(kept);
        const QString path = WriteHomeFile("cut/US5WA22M.000", whole.left(kept));
        TS57 engine;
        EXPECT_THAT(
            [&] { engine.AddChartFile(path, true); },
            testing::ThrowsMessage<ECorvane>(testing::StrEq("US5WA22M.000: The chart is damaged or incomplete")));
        // A load that throws must leave no half-read chart in the engine.
        EXPECT_TRUE(engine.Charts().empty());
    }
    // A sound cell whose first update is cut short: the update is named.
    const QString cell = WriteHomeFile("update/US5WA22M.000", whole);
    const QByteArray update = ReadWholeFile(SamplePath(QString(TacomaCell).replace(".000", ".001")));
    WriteHomeFile("update/US5WA22M.001", update.left(update.size() / 2));
    TS57 engine;
    // The message names the cell first and then the update at fault, both without their folders.
    EXPECT_THAT([&] { engine.AddChartFile(cell, true); },
                testing::ThrowsMessage<ECorvane>(
                    testing::StrEq("US5WA22M.000: US5WA22M.001: The chart is damaged or incomplete")));
}

TEST(SampleCells, ABuoyIsQueriedWithItsLightAndHighlighted) {
    REQUIRE_SAMPLES();
    TS57 engine;
    engine.AddChartFile(SamplePath(TacomaCell), true);
    const TLatLong position{47.2783889, -122.4161667};
    const TCvnVectorMapping mapping = EncMapping(position, 10'000, {200, 200});
    // The outer node stands for the chart and its children for the objects at the point. They are
    // copied out of the temporary result, so the reference to the buoy stays good for the rest of
    // the test.
    const std::vector<TEncQueryNode> objects = engine.QueryObjectsAt(mapping, position).at(0).Children;
    const TEncQueryNode& buoy = objects.front();
    EXPECT_EQ(buoy.Caption, "Buoy, lateral");
    EXPECT_THAT(buoy.Lines, testing::IsSupersetOf({"Buoy shape = pillar", "Colour = red",
                                                   "Object name = Blair Waterway Lighted Buoy 2"}));
    EXPECT_EQ(buoy.Children.at(0).Caption, "Light");
    EXPECT_EQ(objects.back().Caption, "Chart Info");
    EXPECT_FALSE(objects.back().Children.empty());
    const QImage plain = RenderEnc(engine, mapping);
    engine.HighlightedObject = buoy.Metrics;
    const QImage marked = RenderEnc(engine, mapping);
    // On row 100 the highlight must reach column 92 but not column 85, which bounds its size as
    // well as proving that it is drawn.
    EXPECT_NE(marked.pixel(92, 100), plain.pixel(92, 100));
    EXPECT_EQ(marked.pixel(85, 100), plain.pixel(85, 100));
}

TEST(SampleCells, EverySettingChangesThePicture) {
    REQUIRE_SAMPLES();
    TS57 engine;
    engine.AddChartFile(SamplePath(TacomaCell), true);
    // Each picture starts again from the full display, so it differs from the first by one change
    // and not by those made before it.
    const auto picture = [&](const std::function<void(TEncDisplaySettings&)>& change, double scale = 10'000) {
        TEncDisplaySettings settings = FullEncDisplay();
        change(settings);
        settings.Store();
        return RenderEnc(engine, EncMapping(TacomaHarbour, scale, {1200, 800}), true);
    };
    using S = TEncDisplaySettings;
    std::vector<QImage> pictures{picture([](S&) {})};
    for (const auto flag : {&S::Soundings, &S::Lights, &S::TextImportant, &S::TextOther, &S::TwoShades, &S::Traditional,
                            &S::AreaLabels}) {
        pictures.push_back(picture([&](S& settings) { settings.*flag = !(settings.*flag); }));
    }
    for (const auto depth : {&S::SafetyDepth, &S::ShallowContour, &S::SafetyContour, &S::DeepContour}) {
        pictures.push_back(picture([&](S& settings) { settings.*depth += 3; }));
    }
    pictures.push_back(picture([](S& settings) { settings.DepthUnits = TDepthUnits::Feet; }));
    for (int table = 1; table <= static_cast<int>(EncColourTable::Night); ++table) {
        pictures.push_back(picture([&](S& settings) { settings.ColourTable = static_cast<EncColourTable>(table); }));
    }
    // Comparing all pairs is stricter than comparing with the first picture: two settings that
    // alter the chart in the same way fail too. The count of 1 is the picture itself.
    for (std::size_t i = 0; i < pictures.size(); ++i) EXPECT_EQ(std::ranges::count(pictures, pictures[i]), 1) << i;
    Keep(pictures.front(), "day");
    // The colour tables are added last and end with Night, so the last picture is the night one;
    // anything pushed after them would be saved under the wrong name.
    Keep(pictures.back(), "night");
    Keep(picture([](S& settings) { settings = {}; }, 20'000), "defaults");
    Keep(picture([](S&) {}, 50'000), "day_50000");
    Keep(picture([](S& settings) { settings.ColourTable = EncColourTable::Night; }, 50'000), "night_50000");
}
