/*
 * Checks how tide and current tables are built from a chart card's stations and how the tab shows
 * them. The first tests call the choosing and clock-text functions on hand-made values and need no
 * chart. The StationTables tests write a card for the library's double, open it and query around
 * the buoy, and then either build tables from a station or hand the reader to a tab. Minutes count
 * from midnight of the chosen day, so tomorrow's events start at 1440.
 */
#include "charts/cards/tide_tables.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>

#include "charts/cards/chart_card_reader.h"
#include "charts/cards/ui/station_tables_tab.h"
#include "support/charts/chart_card_fixture.h"
#include "support/test_support.h"

namespace {

// Fills in the minutes alone. The two empty members do not matter to the choices tested with these
// rows.
std::vector<TTideTableRow> Rows(std::initializer_list<int> minutes) {
    std::vector<TTideTableRow> rows;
    for (const int m : minutes) rows.push_back({{}, {}, m});
    return rows;
}

std::vector<int> MinutesOf(const std::vector<TTideTableRow>& rows) {
    std::vector<int> minutes;
    for (const TTideTableRow& row : rows) minutes.push_back(row.Minutes);
    return minutes;
}

class StationTables : public testing::Test {
protected:
    void SetUp() override {
        // GTEST_SKIP returns from SetUp and keeps the test body from running, so no test reaches
        // an empty reader_.
        if (!UseChartCardDouble()) GTEST_SKIP() << "the double of the chart-card library is not built";
        reader_ = std::make_unique<TCvnSelvarinMap>();
        ASSERT_TRUE(reader_->OpenChart(WriteChartCard(HomePath("Selvaric/Charts/NQ001.SV2"))));
        // The tests take stations by index, so the query has to come before them.
        reader_->QueryStations({BuoyLatitude, BuoyLongitude});
    }

    std::unique_ptr<TCvnSelvarinMap> reader_;
};

}  // namespace

TEST(TideTables, ChoosesTheNearestPredictionTheLaterOnATie) {
    struct TCase {
        int Minutes;
        int Expected;
    };
    const auto rows = Rows({60, 130, 200});
    // 95 lies 35 minutes from both 60 and 130, and the later row 1 wins. 94 is 34 from 60 and 36
    // from 130, which gives row 0. Times before the first row or after the last take the end row.
    for (const TCase c : {TCase{95, 1}, TCase{94, 0}, TCase{0, 0}, TCase{300, 2}, TCase{130, 1}, TCase{166, 2}}) {
        EXPECT_EQ(NearestPrediction(rows, c.Minutes), c.Expected) << c.Minutes;
    }
    EXPECT_EQ(NearestPrediction({}, 10), -1);
}

TEST(TideTables, ChoosesTheNearestEventAcrossBothDays) {
    struct TCase {
        int Minutes;
        TEventChoice Expected;
    };
    const auto today = Rows({60, 400, 800, 1200});
    const auto tomorrow = Rows({1500, 1900});
    // The index counts within the chosen day. 230 is 170 from both 60 and 400, and the later wins;
    // 1300 is 100 past today's last event and 200 before tomorrow's first, so it stays with today;
    // 1700 ties between 1500 and 1900.
    const TCase cases[] = {
        {10, {true, 0}},    {230, {true, 1}},   {990, {true, 2}},   {1300, {true, 3}},
        {1400, {false, 0}}, {1700, {false, 1}}, {3000, {false, 1}},
    };
    for (const TCase& c : cases) EXPECT_EQ(NearestEvent(today, tomorrow, c.Minutes), c.Expected) << c.Minutes;
    EXPECT_EQ(NearestEvent({}, tomorrow, 100), (TEventChoice{false, 0}));
    EXPECT_EQ(NearestEvent({}, {}, 100), (TEventChoice{false, -1}));
}

TEST(TideTables, EventTimesDropTheirSecondsAndStayInTheirDay) {
    const auto at = [](int hours, int minutes, double seconds) {
        return (hours * 3600 + minutes * 60 + seconds) / SecondsPerDay;
    };
    // Rounding would turn 10:29:40 into 10:30 and the last moment of the day into 24:00. The last
    // case is 1e-12 of a day short of 13:07, about a tenth of a microsecond, and must not fall
    // back to 13:06.
    const std::pair<double, const char*> cases[] = {{at(10, 29, 40), "10:29"},      {at(23, 59, 30), "23:59"},
                                                    {at(23, 59, 59.9999), "23:59"}, {10.5 / 24, "10:30"},
                                                    {630.0 / 1440, "10:30"},        {at(0, 0, 0), "00:00"},
                                                    {at(0, 0, 59), "00:00"},        {at(13, 7, 0) - 1e-12, "13:07"}};
    for (const auto& [time, text] : cases) EXPECT_EQ(TideClockText(time), text) << time;
}

TEST_F(StationTables, ListsEachDaysEventsInTimeOrder) {
    TCvnSlvTideObject& tide = *reader_->GetTideStation(0);
    TCvnSlvCurrentObject& current = *reader_->GetCurrentStation(0);
    for (int day = 0; day < 8; ++day) {
        const QDate date = QDate(2026, 12, 1).addDays(day);
        for (const TTideTables& tables :
             {BuildTideTables(tide, date, ChartCardDepthUnits::Metres), BuildCurrentTables(current, date)}) {
            EXPECT_TRUE(std::ranges::is_sorted(MinutesOf(tables.Today))) << day;
            EXPECT_TRUE(std::ranges::is_sorted(MinutesOf(tables.Tomorrow))) << day;
            // Half-hourly predictions over two days make 2 * 48 = 96 rows, the last at 95 * 30 =
            // 2850 minutes.
            ASSERT_EQ(tables.Predictions.size(), 96u);
            EXPECT_TRUE(std::ranges::is_sorted(MinutesOf(tables.Predictions)));
            EXPECT_EQ(tables.Predictions.front().Minutes, 0);
            EXPECT_EQ(tables.Predictions.back().Minutes, 2850);
            EXPECT_GE(tables.Tomorrow.front().Minutes, 1440);
        }
    }
    // The station is left at the chosen day.
    EXPECT_DOUBLE_EQ(tide.Date, ToDateTime(QDate(2026, 12, 8)));
}

TEST_F(StationTables, TideHeightsFollowThePanelsDepthUnit) {
    TCvnSlvTideObject& tide = *reader_->GetTideStation(0);
    const QDate date(2026, 12, 1);
    const TTideTables metres = BuildTideTables(tide, date, ChartCardDepthUnits::Metres);
    const TTideTables feet = BuildTideTables(tide, date, ChartCardDepthUnits::Feet);
    const TTideTables fathoms = BuildTideTables(tide, date, ChartCardDepthUnits::Fathoms);
    ASSERT_FALSE(metres.Today.empty());
    // Takes the figure before the first space and reads it by the default locale, so a decimal
    // comma is understood too.
    const auto number = [](const QString& text) { return QLocale().toDouble(text.section(' ', 0, 0)); };
    const double inMetres = number(metres.Today.front().Cells[1]);
    EXPECT_TRUE(feet.Today.front().Cells[1].endsWith(" feet"));
    // Both figures come from displayed text, so the tolerance leaves room for rounding: 0.05 m is
    // already 0.16 feet.
    EXPECT_NEAR(number(feet.Today.front().Cells[1]), inMetres / 0.3048, 0.2);
    EXPECT_TRUE(fathoms.Today.front().Cells[1].endsWith(" fathoms")) << fathoms.Today.front().Cells[1].toStdString();
    EXPECT_NEAR(number(fathoms.Today.front().Cells[1]), inMetres / 0.3048 / 6, 0.06);
}

TEST_F(StationTables, TheTabFollowsTheStationDayAndSelection) {
    TStationTablesTab tab(TStationTablesTab::Kind::Tides);
    tab.SetDepthUnits(ChartCardDepthUnits::Metres);
    // Set before the stations arrive, so the first fill is already for the 14th.
    Child<QDateEdit>(tab, "TideDateTimeEdit").setDate(QDate(2026, 12, 14));
    tab.SetStations(reader_.get());
    QTreeWidget& today = Child<QTreeWidget>(tab, "TodayTideListView");
    QTreeWidget& tomorrow = Child<QTreeWidget>(tab, "TomorrowTideListView");
    QTreeWidget& predictions = Child<QTreeWidget>(tab, "TidePredictionsListView");
    EXPECT_EQ(Child<QComboBox>(tab, "TideComboBox").currentText(), "North Quay Tides");
    EXPECT_EQ(predictions.topLevelItemCount(), 96);
    EXPECT_EQ(Child<QLineEdit>(tab, "TideSunRiseEdit").text().right(5), "07:42");
    EXPECT_TRUE(today.topLevelItem(0)->text(2).contains("m"));
    const QString first = today.topLevelItem(0)->text(1);

    // Choosing an event chooses the prediction nearest to it.
    tomorrow.topLevelItem(0)->setSelected(true);
    // Column 0 carries the row's minutes as user data, which spares the test from reading times
    // out of text.
    const int minutes = tomorrow.topLevelItem(0)->data(0, Qt::UserRole).toInt();
    ASSERT_EQ(predictions.selectedItems().size(), 1);
    const int chosen = predictions.selectedItems().front()->data(0, Qt::UserRole).toInt();
    // With rows 30 minutes apart no event between them is further than 15 from the nearest: 1487
    // takes 1500, 13 away.
    EXPECT_LE(std::abs(chosen - minutes), 15);

    Child<QDateEdit>(tab, "TideDateTimeEdit").setDate(QDate(2026, 12, 20));
    EXPECT_TRUE(Child<QLabel>(tab, "TideTomorrowLabel").text().contains("21"));
    EXPECT_EQ(Child<QComboBox>(tab, "TideComboBox").currentText(), "North Quay Tides");
    EXPECT_NE(today.topLevelItem(0)->text(1), first);
    Screenshot(tab, "chart_card_tides");

    // A new query lists its stations afresh and shows the first, whichever was chosen before.
    auto& stations = Child<QComboBox>(tab, "TideComboBox");
    ASSERT_GE(stations.count(), 2);
    stations.setCurrentIndex(1);
    // setCurrentIndex does not send activated, which Qt keeps for the user's own choice, so the
    // test sends it.
    emit stations.activated(1);
    tab.SetStations(reader_.get());
    EXPECT_EQ(stations.currentIndex(), 0);
    EXPECT_EQ(stations.currentText(), "North Quay Tides");
}

TEST_F(StationTables, CurrentColumnsOnlyEverGrow) {
    TStationTablesTab tab(TStationTablesTab::Kind::Currents);
    tab.SetStations(reader_.get());
    QTreeWidget& list = Child<QTreeWidget>(tab, "TodayCurrentListView");
    ASSERT_GT(list.topLevelItemCount(), 0);
    const int width = list.columnWidth(1);
    // Stands for a column wider than its contents need; filling the list for another day must not
    // narrow it.
    list.setColumnWidth(1, width + 80);
    // A day later than the shown one, because an unchanged date would send no signal and refill
    // nothing.
    Child<QDateEdit>(tab, "CurrentDateTimeEdit").setDate(tab.Day().addDays(1));
    EXPECT_EQ(list.columnWidth(1), width + 80);
    EXPECT_TRUE(list.topLevelItem(0)->text(3).endsWith(QChar(0x00B0)));
}
