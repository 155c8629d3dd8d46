#include "charts/cards/chart_card_reader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QPainter>

#include "charts/cards/chart_card_library.h"
#include "platform/clock.h"
#include "platform/component_library.h"
#include "platform/paths.h"
#include "platform/settings.h"
#include "support/charts/chart_card_fixture.h"
#include "support/test_support.h"

using namespace std::chrono_literals;

namespace {

class ChartCardReader : public testing::Test {
protected:
    void SetUp() override {
        if (!UseChartCardDouble()) GTEST_SKIP() << "the double of the chart-card library is not built";
    }

    /// A reader with the double's chart open, in a view of 640 x 480 pixels.
    std::unique_ptr<TCvnSelvarinMap> Open(const QStringList& lines = {}, const QString& name = "NQ001.SV2") {
        auto reader = std::make_unique<TCvnSelvarinMap>();
        chart_ = WriteChartCard(HomePath("Selvaric/Charts/" + name), lines);
        EXPECT_TRUE(reader->OpenChart(chart_));
        reader->SetViewSize(640, 480);
        return reader;
    }

    QString chart_;
};

QRgb PixelAt(TCvnSelvarinMap& reader, const TLatLong& position) {
    QImage image(640, 480, QImage::Format_RGB32);
    EXPECT_TRUE(reader.Draw(image));
    int x = 0, y = 0;
    reader.LatLongToChartPixel(position, x, y);
    return image.pixel(x, y);
}

const TLatLong TideStation{50.125, -5.088};
const TLatLong Buoy{BuoyLatitude, BuoyLongitude};

}  // namespace

TEST_F(ChartCardReader, OpensAChartAndTellsWhatItIs) {
    auto reader = Open({"name Inner Harbour"});
    EXPECT_EQ(reader->ChartName(), "Inner Harbour");
    EXPECT_EQ(reader->ChartCode(), "SV-TEST-01");
    EXPECT_EQ(reader->ChartManufacturer(), "Selvaric");
    EXPECT_EQ(reader->ChartDescription(), "Approaches to North Quay");
    TSv2ExtentBox box;
    EXPECT_EQ(reader->GetChartExtents(box), 1);
    EXPECT_DOUBLE_EQ(box.South, 50.0);
    EXPECT_DOUBLE_EQ(box.West, -5.2);
    EXPECT_DOUBLE_EQ(box.North, 50.2);
    EXPECT_DOUBLE_EQ(box.East, -4.9);
    EXPECT_DOUBLE_EQ(reader->SafetyContour(), 5.0);
}

TEST_F(ChartCardReader, AChartThatTheLibraryRefusesLeavesTheRecordAsItWas) {
    auto reader = Open();
    reader->QueryFeaturesAt(Buoy);
    ASSERT_GT(reader->GetGeoObjectCount(), 0);
    EXPECT_FALSE(reader->OpenChart(WriteChartCard(HomePath("Other.SV2"), {"refuse"})));
    EXPECT_EQ(reader->GetGeoObjectCount(), 0);
    EXPECT_EQ(reader->ChartName(), "North Quay Approaches");
    EXPECT_THROW(reader->OpenChart(HomePath("Missing.SV2")), EFileError);
}

TEST_F(ChartCardReader, CentresAPositionAndConvertsBothWays) {
    auto reader = Open();
    EXPECT_TRUE(reader->CenterAt(Buoy));
    int x = 0, y = 0;
    reader->LatLongToScreen(Buoy, x, y);
    EXPECT_EQ(QPoint(x, y), QPoint(320, 240));
    const TLatLong centre = reader->GetViewCentre();
    EXPECT_NEAR(centre.Latitude, Buoy.Latitude, 1e-3);
    EXPECT_NEAR(centre.Longitude, Buoy.Longitude, 1e-3);
    TLatLong nowhere;
    reader->ScreenToLatLong(1000000, 0, nowhere);
    EXPECT_EQ(nowhere, (TLatLong{-90, -360}));
}

TEST_F(ChartCardReader, ZoomsInUntilTheRangeNoLongerChanges) {
    auto reader = Open();
    const double start = reader->GetRange();
    EXPECT_GT(start, 0);
    int steps = 0;
    while (reader->ZoomIn() && steps < 50) ++steps;
    EXPECT_GT(steps, 0);
    EXPECT_LT(steps, 50);
    EXPECT_LT(reader->GetRange(), start);
    const double inmost = reader->GetRange();
    EXPECT_TRUE(reader->ZoomOut());
    // Within a hundredth of the range is the same range; 0, the library's "cannot say", is near none.
    const double range = reader->GetRange();
    EXPECT_GT(range, inmost);
    EXPECT_TRUE(reader->IsRangeNear(range * 1.005));
    EXPECT_FALSE(reader->IsRangeNear(inmost));
    EXPECT_FALSE(reader->IsRangeNear(0));
}

TEST_F(ChartCardReader, TidesAndCurrentsShareTheirLayerCodes) {
    auto reader = Open();
    const QRgb station = PixelAt(*reader, TideStation);
    const QRgb buoy = PixelAt(*reader, Buoy);
    // Groups outside the table change nothing.
    for (const int index : {-1, ChartCardLayerGroupCount}) reader->SetLayerVisible(index, false);
    EXPECT_EQ(PixelAt(*reader, TideStation), station);
    EXPECT_EQ(PixelAt(*reader, Buoy), buoy);
    constexpr int Tides = 23, Currents = 24;
    reader->SetLayerVisible(Tides, false);
    EXPECT_EQ(PixelAt(*reader, TideStation), station);
    reader->SetLayerVisible(Tides, true);
    reader->SetLayerVisible(Currents, false);
    EXPECT_NE(PixelAt(*reader, TideStation), station);
    EXPECT_EQ(PixelAt(*reader, Buoy), buoy);
}

TEST(ChartCardLayerGroups, HoldEveryLayerCodeOnce) {
    const TChartCardLayerGroups groups = ChartCardLayerGroups();
    std::vector<int> seen(256, 0);
    for (const TCvnSlvLayerData& group : groups) {
        if (group.Name == "Currents") continue;
        for (const std::uint8_t code : group.Codes) ++seen[code];
    }
    for (int code = 0; code < 256; ++code) EXPECT_EQ(seen[code], code < 4 ? 0 : 1) << code;
    EXPECT_EQ(groups[27].Codes.size(), 120u);
    EXPECT_EQ(groups[7].Codes.front(), 140);
}

TEST_F(ChartCardReader, RefusesDepthUnitsThatItDoesNotKnow) {
    auto reader = Open();
    EXPECT_EQ(reader->SetDepthUnits(ChartCardDepthUnits::Fathoms), 1);
    EXPECT_EQ(reader->GetDepthUnits(), ChartCardDepthUnits::Other);
    EXPECT_EQ(reader->SetDepthUnits(ChartCardDepthUnits::Metres), 1);
    try {
        reader->SetDepthUnits(ChartCardDepthUnits::Other);
        ADD_FAILURE() << "no exception";
    } catch (const ECvnSelvarin& error) {
        EXPECT_EQ(error.Message(), "Unrecognized depth units.");
    }
}

TEST_F(ChartCardReader, ReadsTheAerialPhotoSettingsWithinTheirRanges) {
    const Settings key(R"(Software\Corvane\Corvane45\Selvarin\Aerial Photography)");
    key.WriteInt("Mode", 1);
    key.WriteInt("Blending", 40);
    EXPECT_EQ(StoredAerialPhotoSettings().Mode, 1);
    EXPECT_DOUBLE_EQ(StoredAerialPhotoSettings().Blend, 0.4);
    key.WriteInt("Mode", 3);
    key.WriteString("Blending", "most");
    EXPECT_EQ(StoredAerialPhotoSettings().Mode, 2);
    EXPECT_DOUBLE_EQ(StoredAerialPhotoSettings().Blend, 1.0);
}

TEST_F(ChartCardReader, DrawsOverWhatTheImageShows) {
    auto reader = Open();
    reader->CenterAt(Buoy);
    QImage image(640, 480, QImage::Format_RGB32);
    image.fill(Qt::black);
    {
        QPainter painter(&image);
        reader->Render(painter, true);
    }
    EXPECT_EQ(image.pixel(320, 240), PixelAt(*reader, Buoy));
    EXPECT_NE(image.pixel(0, 0), QColor(Qt::black).rgb());
}

// The library and its presence check.

TEST_F(ChartCardReader, CountsItsLoadsOfTheLibrary) {
    {
        TCvnSelvarinMap first;
        EXPECT_TRUE(AllChartCardEntryPointsBound());
        // A second load is counted: letting it go keeps the library for the map.
        EXPECT_FALSE(LoadChartCardLibrary());
        UnloadChartCardLibrary();
        EXPECT_TRUE(AllChartCardEntryPointsBound());
    }
    EXPECT_FALSE(AllChartCardEntryPointsBound());
    QImage image(10, 10, QImage::Format_RGB32);
    try {
        Sv2Draw(image);
        ADD_FAILURE() << "no exception";
    } catch (const ECvnSV2& error) {
        EXPECT_EQ(error.Message(), "sv2Draw : Library not loaded");
    }
}

TEST_F(ChartCardReader, NoticesACardThatWasTakenOut) {
    TManualClock clock;
    EXPECT_TRUE(IsChartCardPresent());
    auto reader = Open();
    QFile chart(chart_);
    ASSERT_TRUE(chart.resize(100));
    // Asked again within a second, the check does not read.
    EXPECT_TRUE(IsChartCardPresent());
    clock.Advance(1s);
    EXPECT_FALSE(IsChartCardPresent());
    EXPECT_FALSE(GetChartCardPresent());
    QImage image(640, 480, QImage::Format_RGB32);
    EXPECT_FALSE(reader->Draw(image));
    reader->QueryFeaturesAt(Buoy);
    EXPECT_EQ(reader->GetGeoObjectCount(), 0);
    EXPECT_EQ(CvnSv2GetPortObjects(nullptr), -1);

    WriteChartCard(chart_);
    clock.Advance(1s);
    EXPECT_TRUE(reader->Draw(image));
    EXPECT_TRUE(GetChartCardPresent());
}

TEST_F(ChartCardReader, AChartFileShorterThanOneReadCountsAsOut) {
    TManualClock clock;
    TCvnSelvarinMap reader;
    ASSERT_TRUE(reader.OpenChart(WriteChartCard(HomePath("Short.SV2"), {}, 300)));
    clock.Advance(1s);
    EXPECT_FALSE(IsChartCardPresent());
    clock.Advance(1s);
    EXPECT_FALSE(IsChartCardPresent());
}

TEST_F(ChartCardReader, ThePresenceCheckWalksThroughTheFileAndWrapsNearItsEnd) {
    struct TCase {
        int Size;
        // The second read starts at 0 when fewer than 512 bytes are left after the first, else at 512.
        bool SecondReadsTheStart;
    };
    for (const TCase c : {TCase{1000, true}, TCase{1100, false}}) {
        TManualClock clock;
        TCvnSelvarinMap reader;
        const QString path = WriteChartCard(HomePath("Walk.SV2"), {}, c.Size);
        ASSERT_TRUE(reader.OpenChart(path));
        clock.Advance(1s);
        EXPECT_TRUE(IsChartCardPresent());
        ASSERT_TRUE(QFile(path).resize(600));
        clock.Advance(1s);
        EXPECT_EQ(IsChartCardPresent(), c.SecondReadsTheStart) << c.Size;
    }
}

// Terrain.

namespace {

class TTerrainLog : public TChartCardTerrain {
public:
    explicit TTerrainLog(QStringList& log) : log_(log) {}
    bool Load() override {
        log_ << "load";
        return true;
    }
    void Unload() override { log_ << "unload"; }
    void Initialise() override { log_ << "init"; }
    void ShutDown() override { log_ << "shut down"; }
    void WaitForBuilds() override { log_ << "wait"; }
    void ScanDatasets(const QString& folder) override { log_ << "scan " + FileNameOf(folder.chopped(1)); }
    bool OpenDataset(const QString& path) override {
        log_ << "open " + FileNameOf(path);
        return true;
    }
    void SetDataPath(const QString& folder) override { log_ << "path " + FileNameOf(folder.chopped(1)); }

private:
    QStringList& log_;
};

}  // namespace

TEST_F(ChartCardReader, ShutsTheTerrainDownOnlyWhenTheLastReaderEnds) {
    QStringList log;
    SetChartCardTerrain(std::make_unique<TTerrainLog>(log));
    auto first = std::make_unique<TCvnSelvarinMap>();
    auto second = std::make_unique<TCvnSelvarinMap>();
    EXPECT_EQ(log, QStringList({"load", "init", "load"}));
    log.clear();
    first.reset();
    EXPECT_EQ(log, QStringList({"unload"}));
    log.clear();
    auto third = std::make_unique<TCvnSelvarinMap>();
    second.reset();
    third.reset();
    EXPECT_EQ(log, QStringList({"load", "unload", "wait", "shut down", "unload"}));
    SetChartCardTerrain(nullptr);
}

TEST_F(ChartCardReader, OpensTheTerrainBesideTheChart) {
    QStringList log;
    SetChartCardTerrain(std::make_unique<TTerrainLog>(log));
    QDir().mkpath(HomePath("Selvaric/Charts/3D"));
    WriteHomeFile("Selvaric/Charts/NQ0011A.DDS", "texture");
    {
        auto reader = Open();
        EXPECT_TRUE(log.contains("scan Charts"));
        EXPECT_TRUE(log.contains("open NQ0011A.DDS"));
        EXPECT_TRUE(log.contains("path 3D"));
    }
    log.clear();
    QDir(HomePath("Selvaric/Charts/3D")).removeRecursively();
    {
        auto reader = Open();
        EXPECT_TRUE(log.contains("scan Charts"));
        EXPECT_FALSE(log.join(' ').contains("open"));
    }
    SetChartCardTerrain(nullptr);
}

TEST(ChartCardLibrary, ALibraryWithoutAnEntryPointIsLetGo) {
    const QString incomplete = QCoreApplication::applicationDirPath() + "/doubles/incomplete";
    if (!qEnvironmentVariableIsSet("CVN_SV2_INCOMPLETE")) {
        if (!QFileInfo::exists(incomplete)) GTEST_SKIP() << "the incomplete double is not built";
        // In a process of its own, which has not bound the whole library before.
        qputenv("CVN_SV2_INCOMPLETE", "1");
        const QByteArray output = RunTool(QCoreApplication::applicationFilePath(),
                                          {"--gtest_filter=ChartCardLibrary.ALibraryWithoutAnEntryPointIsLetGo"});
        qunsetenv("CVN_SV2_INCOMPLETE");
        EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.constData();
        return;
    }
    AddComponentFolder(incomplete);
    EXPECT_FALSE(LoadChartCardLibrary());
    EXPECT_FALSE(AllChartCardEntryPointsBound());
    try {
        TCvnSelvarinMap reader;
        ADD_FAILURE() << "no exception";
    } catch (const ECvnSV2& error) {
        EXPECT_EQ(error.Message(), "sv2SetLocalTimeOffSet : Library not loaded");
    }
}
