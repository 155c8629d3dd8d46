#include <QLocale>

#include "charts/cards/chart_card_reader.h"
#include "platform/settings.h"
#include "support/charts/chart_card_fixture.h"
#include "support/test_support.h"

namespace {

class ChartCardQueries : public testing::Test {
protected:
    void SetUp() override {
        if (!UseChartCardDouble()) GTEST_SKIP() << "the double of the chart-card library is not built";
    }

    std::unique_ptr<TCvnSelvarinMap> Open(const QStringList& lines = {}) {
        auto reader = std::make_unique<TCvnSelvarinMap>();
        EXPECT_TRUE(reader->OpenChart(WriteChartCard(HomePath("Selvaric/Charts/NQ001.SV2"), lines)));
        reader->SetViewSize(640, 480);
        return reader;
    }
};

const TLatLong Buoy{BuoyLatitude, BuoyLongitude};
const QString Exclusions = R"(Software\Corvane\Corvane45\Selvarin\QueryExclude)";

QStringList NamesOf(const TCvnSelvarinMap& reader) {
    QStringList names;
    for (int i = 0; i < reader.GetGeoObjectCount(); ++i) names << reader.GetGeoObject(i)->Name;
    return names;
}

const TCvnSlvQueryGeoObject* Find(const TCvnSelvarinMap& reader, const QString& name) {
    for (int i = 0; i < reader.GetGeoObjectCount(); ++i) {
        if (reader.GetGeoObject(i)->Name == name) return reader.GetGeoObject(i);
    }
    return nullptr;
}

QStringList PortNames(const TCvnSelvarinMap& reader) {
    QStringList names;
    for (int i = 0; i < reader.GetPortCount(); ++i) names << reader.GetPort(i)->Name;
    return names;
}

class TEnvironment {
public:
    TEnvironment(const char* name, const char* value) : name_(name) { qputenv(name, value); }
    ~TEnvironment() { qunsetenv(name_); }

private:
    const char* name_;
};

}  // namespace

TEST_F(ChartCardQueries, SplitsTheAttributesOfTheObjectsAtAPosition) {
    auto reader = Open();
    reader->QueryFeaturesAt(Buoy);
    EXPECT_EQ(NamesOf(*reader), QStringList({"BOYCAR", "WRECKS", "DEPARE"}));
    const TCvnSlvQueryGeoObject* buoy = Find(*reader, "BOYCAR");
    ASSERT_TRUE(buoy);
    EXPECT_EQ(buoy->Code, 17);
    ASSERT_EQ(buoy->Points.size(), 1u);
    EXPECT_EQ(buoy->Points[0], (TDoublePoint{BuoyLongitude, BuoyLatitude}));
    // The words that the library gives replace the codes; an attribute without value is left out.
    const std::vector<TCvnSlvQueryAttrRecord> attributes{
        {1, "Colour", "3"}, {1, "Object name", "North Cardinal"}, {1, "", "Lit"}, {1, "SCAMIN", "20000"}};
    EXPECT_EQ(buoy->Attributes, attributes);
    EXPECT_FALSE(buoy->GetAttr(4).has_value());
}

TEST_F(ChartCardQueries, AnOlderLibraryNamesItsAttributesOnlyInTheirText) {
    const TEnvironment old("CVN_SV2_OLD", "1");
    auto reader = Open();
    reader->QueryFeaturesAt(Buoy);
    const TCvnSlvQueryGeoObject* buoy = Find(*reader, "BOYCAR");
    ASSERT_TRUE(buoy);
    EXPECT_EQ(buoy->GetAttr(0)->Name, "COLOUR");
    EXPECT_EQ(buoy->GetAttr(1)->Name, "OBJNAM");
}

TEST_F(ChartCardQueries, LeavesOutWhatTheUserExcluded) {
    const Settings key(Exclusions);
    key.Sub("Features").WriteString("First", "wrecks");
    key.Sub("Attributes").WriteString("A", "DRVAL1");
    key.Sub("Values").WriteString("V", "10");
    key.Sub("Values").WriteInt("Number", 3);
    auto reader = Open();
    reader->QueryFeaturesAt(Buoy);
    EXPECT_EQ(NamesOf(*reader), QStringList({"BOYCAR", "DEPARE"}));
    EXPECT_EQ(Find(*reader, "DEPARE")->GetAttrCount(), 0);

    // Without its attributes an object is no longer shown; the exclusions are read when a chart opens.
    key.WriteInt("ShowZeroAttributes", 0);
    reader = Open();
    reader->QueryFeaturesAt(Buoy);
    EXPECT_EQ(NamesOf(*reader), QStringList({"BOYCAR"}));
}

TEST_F(ChartCardQueries, ListsThePortsNearestFirstWithTheirServices) {
    auto reader = Open();
    reader->QueryPorts({50.03, -5.149});
    EXPECT_EQ(PortNames(*reader), QStringList({"Fisher's Cove", "North Quay"}));
    EXPECT_EQ(reader->GetPortSortMode(), PortSortMode::NearestFirst);
    const TCvnSlvPort* quay = reader->GetPort(1);
    EXPECT_EQ(quay->GetServicesText(), "Fuel\r\n    Diesel\r\nWater");
    EXPECT_TRUE(quay->HasService({.Code = 20}));
    EXPECT_FALSE(quay->HasService({.Code = 30}));
    EXPECT_NEAR(quay->Position.Latitude, 50.118, 1e-9);
    EXPECT_GT(quay->Distance, reader->GetPort(0)->Distance);
    EXPECT_EQ(reader->IndexOfPort(quay), 1);
    EXPECT_EQ(reader->GetPort(2), nullptr);

    reader->SetPortSortMode(PortSortMode::NameDescending);
    EXPECT_EQ(PortNames(*reader), QStringList({"North Quay", "Fisher's Cove"}));
    reader->SetPortSortMode(PortSortMode::FarthestFirst);
    EXPECT_EQ(PortNames(*reader), QStringList({"North Quay", "Fisher's Cove"}));
    reader->SortPortsByDistance(true, {50.118, -5.095});
    EXPECT_EQ(PortNames(*reader), QStringList({"North Quay", "Fisher's Cove"}));
    EXPECT_NEAR(reader->GetPort(0)->Distance, 0, 1);
    // Sorted without a position, the ports go by the place of the last query, a query of features too.
    reader->QueryFeaturesAt({50.118, -5.095});
    reader->SortPortsByDistance(false);
    EXPECT_EQ(PortNames(*reader), QStringList({"Fisher's Cove", "North Quay"}));
    EXPECT_NEAR(reader->GetPort(1)->Distance, 0, 1);

    reader->QueryServices();
    ASSERT_EQ(reader->GetServiceCount(), 5);
    EXPECT_EQ(reader->GetService(3)->Name, "Chandlery");
    EXPECT_EQ(reader->GetService(1)->Level, 1);
}

TEST_F(ChartCardQueries, FindsTheTideAndCurrentStations) {
    auto reader = Open();
    const auto counts = reader->CountStationsAt(Buoy);
    EXPECT_EQ(counts.Tide, 2);
    EXPECT_EQ(counts.Current, 1);
    EXPECT_EQ(reader->GetTideStationCount(), 0);
    reader->QueryStations(Buoy);
    ASSERT_EQ(reader->GetTideStationCount(), 2);
    ASSERT_EQ(reader->GetCurrentStationCount(), 1);
    EXPECT_EQ(reader->GetTideStation(0)->Name, "North Quay Tides");
    EXPECT_EQ(reader->GetTideStation(0)->Kind, 5);
    EXPECT_EQ(reader->GetTideStation(1)->Name, "Harbour Tides");
    EXPECT_EQ(reader->GetCurrentStation(0)->Name, "Narrows Current");
    EXPECT_EQ(reader->GetCurrentStation(0)->B, 4020);
    EXPECT_DOUBLE_EQ(reader->GetCurrentStation(0)->D, -5.095);
}

TEST_F(ChartCardQueries, WithoutHarbourGuidesKeepsWhatItHad) {
    auto reader = Open();
    reader->QueryPorts(Buoy);
    reader->QueryStations(Buoy);
    ASSERT_EQ(reader->GetPortCount(), 2);
    ASSERT_EQ(reader->GetTideStationCount(), 2);
    // The library holds one chart at a time: another reader's chart takes the guides away from under this one.
    TCvnSelvarinMap plain;
    ASSERT_TRUE(plain.OpenChart(WriteChartCard(HomePath("Selvaric/Charts/Plain.SV2"), {"no-guides"})));
    reader->QueryPorts(Buoy);
    reader->QueryStations(Buoy);
    EXPECT_EQ(PortNames(*reader), QStringList({"North Quay", "Fisher's Cove"}));
    EXPECT_EQ(reader->GetTideStationCount(), 2);
    EXPECT_EQ(reader->GetCurrentStationCount(), 1);
    EXPECT_EQ(reader->CountStationsAt(Buoy).Tide, 0);
    EXPECT_EQ(plain.GetPortCount(), 0);
}

TEST_F(ChartCardQueries, PredictsTheTideOfADayEveryHalfHour) {
    auto reader = Open();
    reader->QueryStations(Buoy);
    TCvnSlvTideObject* tide = reader->GetTideStation(0);
    const TDateTime day = ToDateTime(QDate(2026, 12, 14));
    tide->Date = day;
    EXPECT_EQ(tide->GetPrediction(), 1);
    ASSERT_EQ(tide->GetStepCount(), 48);
    EXPECT_DOUBLE_EQ(tide->GetStep(0)->Time, day);
    EXPECT_NEAR(tide->GetStep(47)->Time, day + 23.5 / 24, 1e-9);
    EXPECT_FALSE(tide->GetStep(48).has_value());
    // The highs, then the lows, each above and below the steps around it.
    int events = 0;
    for (int i = 0; i < 4; ++i) {
        const auto& event = tide->Events[i];
        if (event.Kind == static_cast<std::uint8_t>(TideKind::None)) continue;
        ++events;
        ASSERT_EQ(event.Kind, i < 2 ? 0 : 1) << i;
        const int step = static_cast<int>(event.TimeOfDay * 48);
        const double around = tide->GetStep(std::clamp(step, 0, 47))->Height;
        EXPECT_TRUE(i < 2 ? event.Height >= around - 1e-9 : event.Height <= around + 1e-9) << i;
    }
    EXPECT_GE(events, 3);

    TCvnSlvCurrentObject* current = reader->GetCurrentStation(0);
    current->Date = day;
    EXPECT_EQ(current->GetPrediction(), 1);
    EXPECT_EQ(current->Events[0].Kind, 0);
    EXPECT_EQ(current->Events[1].Kind, 1);
    EXPECT_DOUBLE_EQ(current->Events[1].Direction, 225);
    EXPECT_GT(current->GetStep(10)->Time, day);
}

TEST_F(ChartCardQueries, TellsMoonAndSunTimes) {
    auto reader = Open();
    reader->QueryStations(Buoy);
    TCvnSlvTideObject* tide = reader->GetTideStation(0);
    tide->Date = ToDateTime(QDate(2026, 12, 14), QTime(8, 0));
    EXPECT_EQ(tide->GetMoonSunInfo(), 1);
    EXPECT_DOUBLE_EQ(tide->SunRise, ToDateTime(QDate(2026, 12, 14), QTime(7, 42)));
    EXPECT_DOUBLE_EQ(tide->MoonSet, ToDateTime(QDate(2026, 12, 14), QTime(21, 47)));
    EXPECT_EQ(tide->Groups[2].Kind, 3);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    EXPECT_EQ(tide->SunSetText(), "14/12/2026 16:05");
    EXPECT_EQ(TCvnSlvQueryStationObject::MoonSunText(0), "--/--/---- --:--");
    QLocale::setDefault(QLocale::c());
}

TEST(ChartCardDates, ConvertTheLibrarysDatesAndTimes) {
    struct TCase {
        std::int32_t Date, Time;
        TDateTime Expected;
    };
    const TCase cases[] = {
        {141226, 93000, ToDateTime(QDate(2026, 12, 14), QTime(9, 30))},
        {10137, 235959, ToDateTime(QDate(2037, 1, 1), QTime(23, 59, 59))},
        {10138, 0, 0},
        {11326, 0, 0},
        {141226, 240000, 0},
        {141226, 96000, 0},
        {310226, 0, 0},
    };
    for (const TCase& c : cases) {
        EXPECT_DOUBLE_EQ(LibDateRecordToDateTime(LibIntsToDateRecord(c.Date, c.Time)), c.Expected) << c.Date;
    }
    EXPECT_DOUBLE_EQ(LibTimeToTime(93000), 9.5 / 24);
    EXPECT_DOUBLE_EQ(LibTimeToTime(240000), 0);
    const TLibDateTime back =
        LibDateRecordToInts(DateTimeToLibDateRecord(ToDateTime(QDate(2026, 3, 5), QTime(7, 8, 9))));
    EXPECT_EQ(back.Date, 50326);
    EXPECT_EQ(back.Time, 70809);
}
