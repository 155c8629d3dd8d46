#include "charts/cards/chart_card_reader.h"

#include "charts/cards/chart_card_library.h"
#include "support/charts/chart_card_fixture.h"
#include "support/test_support.h"

namespace {

class ChartCardReader : public testing::Test {
protected:
    void SetUp() override {
        if (!UseChartCardDouble()) GTEST_SKIP() << "the double of the chart-card library is not built";
    }
};

}  // namespace

TEST_F(ChartCardReader, OpensAChartAndTellsWhatItIs) {
    TCvnSelvarinMap reader;
    ASSERT_TRUE(reader.OpenChart(WriteChartCard(HomePath("Selvaric/Charts/NQ001.SV2"))));
    EXPECT_EQ(reader.ChartName(), "North Quay Approaches");
    EXPECT_EQ(reader.ChartCode(), "SV-TEST-01");
    EXPECT_EQ(reader.ChartManufacturer(), "Selvaric");
    TSv2ExtentBox box;
    EXPECT_EQ(reader.GetChartExtents(box), 1);
    EXPECT_DOUBLE_EQ(box.South, 50.0);
    EXPECT_DOUBLE_EQ(box.East, -4.9);
}
