/*
 * Checks which charts open through the chart engine and which through the program's own reader.
 * The choice depends on the chart's version, its file extension, the `ChartEngineForBsb` switch,
 * the import mode and whether the engine accepts the chart. A test double stands in for the engine
 * and obeys an environment variable, which the fixture sets before each test and some tests remove
 * to make the engine refuse. The choice shows in the `Engine` member of a record or in the type of
 * the opened reader.
 */
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>

#include "app/features/raster_formats.h"
#include "core/geo/great_circle.h"
#include "maplibrary/import/map_import.h"
#include "maprecord/record_loaders.h"
#include "platform/component_library.h"
#include "raster/bsb/chart_records.h"
#include "raster/raster_readers.h"
#include "support/dialog_script.h"
#include "support/test_support.h"

namespace {

/// The double of the chart engine reads KAP charts only while this is set.
constexpr char EngineReadsKap[] = "CVN_CHART_SDK_READS_KAP";

QByteArray Chart(const QString& version) {
    QByteArray text = "!Test chart\r\n";
    if (!version.isEmpty()) text += "VER/" + version.toLatin1() + "\r\n";
    text +=
        "BSB/NA=Harbour,NU=7,RA=400,300,DU=254\r\n"
        "KNP/SC=20000,GD=WGS84,PR=MERCATOR,PP=50.0,UN=METERS\r\n"
        "RGB/1,255,255,255\r\n"
        "REF/1,0,0,50.5,-2.0\r\nREF/2,400,0,50.5,-1.0\r\nREF/3,400,300,50.0,-1.0\r\nREF/4,0,300,50.0,-2.0\r\n"
        "\x1a";
    return text;
}

class ChartEngineChoice : public testing::Test {
protected:
    void SetUp() override {
        AddComponentFolder(QCoreApplication::applicationDirPath() + "/doubles");
        // Both registries are emptied first, so that the registration below does not add to
        // entries from an earlier test in the same process.
        RasterReaders() = {};
        RecordLoaders() = {};
        RegisterRasterFormats();
        qputenv(EngineReadsKap, "1");
    }
    // The environment outlives the fixture, so the variable must not stay set for other tests.
    void TearDown() override { qunsetenv(EngineReadsKap); }

    TDialogScript User;
};

TEST_F(ChartEngineChoice, SendsChartsOfVersionTwoOnToTheEngineWhileTheSwitchIsOn) {
    struct TCase {
        const char* Version;
        bool SwitchOn;
        bool ThroughEngine;
    };
    // Charts without a version or below 2 stay with the program's own reader, versions 2 and 3
    // follow the switch, and version 4 goes to the engine even with the switch off.
    const TCase cases[] = {
        {"", true, false},     {"1.1", true, false},  {"2.0", true, true},  {"3.0", true, true},
        {"2.0", false, false}, {"3.0", false, false}, {"4.0", false, true}, {"4.0", true, true},
    };
    for (const auto& [version, switchOn, throughEngine] : cases) {
        SCOPED_TRACE(std::string(version) + (switchOn ? " on" : " off"));
        ChartEngineForBsb.Set(switchOn);
        const QString path = WriteHomeFile("Harbour.kap", Chart(version));
        const auto record = LoadMapRecord(path);
        ASSERT_TRUE(record);
        EXPECT_EQ(record->Engine != nullptr, throughEngine);
        // The engine's record keeps the depth units of the chart's own header.
        EXPECT_EQ(record->SoundingsUnits, "METERS");
        // Longitude -1.5 is halfway between the edges, hence column 200 of 400, whichever side
        // made the record.
        EXPECT_NEAR(record->LatLonToPixel({50.25, -1.5}).X, 200, 2);
    }
}

TEST_F(ChartEngineChoice, ANosChartNeverGoesToTheEngineByTheSwitch) {
    ChartEngineForBsb.Set(true);
    // For .geo the switch does not count: version 3 stays out and version 4 goes in. A .cap file
    // goes to the engine even with version 0, and the extension's case does not matter.
    EXPECT_FALSE(GoesToChartEngine("chart.geo", 3));
    EXPECT_TRUE(GoesToChartEngine("chart.geo", 4));
    EXPECT_TRUE(GoesToChartEngine("chart.cap", 0));
    EXPECT_TRUE(GoesToChartEngine("chart.KAP", 2));
}

TEST_F(ChartEngineChoice, TheProgramsOwnReaderTakesWhatTheEngineRefusesWithoutAWord) {
    ChartEngineForBsb.Set(true);
    const QString path = WriteHomeFile("Harbour.kap", Chart("3.0"));
    const auto engineRecord = LoadMapRecord(path);
    // The engine's record is the yardstick for the comparison below, so the test cannot go on
    // without it.
    ASSERT_TRUE(engineRecord && engineRecord->Engine);

    // From here the double refuses the same file. Loading must still succeed, with a record that
    // holds no engine and places the point within 2 pixels of the engine's.
    qunsetenv(EngineReadsKap);
    const auto ownRecord = LoadMapRecord(path);
    ASSERT_TRUE(ownRecord);
    EXPECT_FALSE(ownRecord->Engine);
    EXPECT_NEAR(ownRecord->LatLonToPixel({50.25, -1.5}).Y, engineRecord->LatLonToPixel({50.25, -1.5}).Y, 2);
}

TEST_F(ChartEngineChoice, TheImportOfOtherPublishersChartsKeepsThemFromTheEngine) {
    ChartEngineForBsb.Set(true);
    WriteHomeFile("charts/Harbour.kap", Chart("3.0"));
    // The same chart, version and switch are used for both modes, so only the import mode can
    // explain the difference.
    for (const auto& [mode, throughEngine] : {std::pair(TImportMode::Charts, true), {TImportMode::BsbCharts, false}}) {
        const TImportListing listing = ListImportableMaps(HomePath("charts"), mode, {});
        ASSERT_EQ(listing.Rows.size(), 1u);
        EXPECT_EQ(listing.Rows.front().Map.Engine != nullptr, throughEngine);
    }
}

TEST_F(ChartEngineChoice, ARealChartOpensThroughTheEngineInItsPlaceAndOtherwiseWithItsOwnReader) {
    REQUIRE_SAMPLES();
    const QString path = SamplePath("bsb/19347_2.KAP");
    const QJsonArray corners = ReadSampleJson("bsb/expected.json")["19347_2.KAP"]["corners"].toArray();
    ChartEngineForBsb.Set(true);
    for (const bool engineReads : {true, false}) {
        SCOPED_TRACE(engineReads);
        // The first pass ends with the variable set again, so the second has to remove it itself
        // before it opens the chart.
        if (!engineReads) qunsetenv(EngineReadsKap);
        const auto reader = OpenRasterMap(path);
        EXPECT_EQ(reader->GetMapType(), engineReads ? TRasterMapType::Engine : TRasterMapType::Bsb);
        EXPECT_EQ(reader->ImageSize(), QSize(2248, 1536));
        for (const QJsonValue corner : corners) {
            const TLatLong expected{corner["wgs84"][0].toDouble(), corner["wgs84"][1].toDouble()};
            const TDoublePoint found = reader->LatLonToPixel(expected);
            EXPECT_LT(std::hypot(found.X - corner["x"].toDouble(), found.Y - corner["y"].toDouble()), 2);
        }

        // A record opens as it was made, through the engine where it holds one and the engine reads the chart.
        const auto record = LoadMapRecord(path);
        ASSERT_TRUE(record);
        // The record is already made, perhaps with an engine in it. Once the engine refuses,
        // opening it must fall back to the program's own reader.
        qunsetenv(EngineReadsKap);
        EXPECT_EQ(OpenRasterMap(*record)->GetMapType(), TRasterMapType::Bsb);
        qputenv(EngineReadsKap, "1");
        // The engine reads again, but a record made without it still opens with the program's own
        // reader: the record decides, not the engine's present state.
        EXPECT_EQ(OpenRasterMap(*record)->GetMapType(), engineReads ? TRasterMapType::Engine : TRasterMapType::Bsb);
    }
}

}  // namespace
