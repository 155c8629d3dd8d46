#include "charts/cards/chart_card_scan.h"

#include <QSignalSpy>

#include "platform/paths.h"
#include "support/charts/chart_card_fixture.h"
#include "support/test_support.h"

namespace {

TVolume Card(const QString& name, TVolumeKind kind = TVolumeKind::Removable) {
    return {WithTrailingSlash(HomePath(name)), name, kind == TVolumeKind::Removable || kind == TVolumeKind::Disc, kind};
}

QString ChartOn(const QString& card, const QString& name) {
    return WriteChartCard(HomePath(card + "/Selvaric/Charts/" + name));
}

QStringList Names(const TSv2Files& files) {
    QStringList names;
    for (const TSv2FileInfo& file : files.Files()) names << FileNameOf(file.FileName);
    return names;
}

bool ScanOnce(TSv2Files& files) {
    QSignalSpy finished(&files, &TSv2Files::ScanFinished);
    files.StartScan();
    return WaitUntil([&] { return finished.count() == 1; });
}

}  // namespace

TEST(ChartCardScan, FindsTheChartsOfEachRemovableCardInTurn) {
    ChartOn("G", "B.SV2");
    ChartOn("F", "C.SV3");
    ChartOn("F", "A.SV2");
    ChartOn("F", "B.sv2");
    ChartOn("F", ".hidden.SV2");
    WriteHomeFile("F/Selvaric/Charts/notes.txt", "not a chart");
    ChartOn("Disk", "D.SV2");
    ChartOn("Disc", "E.SV2");
    ChartOn("Share", "F.SV2");
    TSv2Files files(nullptr, [] {
        // A share mounted where cards are still counts as a removable place to copy from, but holds no card.
        TVolume share = Card("Share", TVolumeKind::Network);
        share.Removable = true;
        return std::vector{
            Card("G"),    Card("Disk", TVolumeKind::Fixed), Card("Disc", TVolumeKind::Disc), share, Card("F"),
            Card("Empty")};
    });
    ASSERT_TRUE(ScanOnce(files));
    EXPECT_EQ(Names(files), QStringList({"A.SV2", "B.sv2", "C.SV3", "B.SV2"}));
    ASSERT_EQ(files.GetCount(), 4);
    EXPECT_EQ(files.Files()[0].FileName, HomePath("F/Selvaric/Charts/A.SV2"));
    EXPECT_EQ(files.Files()[0].CardId, files.Files()[2].CardId);
    EXPECT_NE(files.Files()[0].CardId, files.Files()[3].CardId);
    EXPECT_FALSE(files.IsScanning());
}

TEST(ChartCardScan, KeepsThePreviousResultsUntilTheNextScanEnds) {
    ChartOn("F", "A.SV2");
    std::vector<TVolume> volumes{Card("F")};
    TSv2Files files(nullptr, [&volumes] { return volumes; });
    ASSERT_TRUE(ScanOnce(files));
    EXPECT_EQ(files.GetCount(), 1);

    // Without any card, a scan still ends, with nothing found.
    volumes.clear();
    QSignalSpy finished(&files, &TSv2Files::ScanFinished);
    files.StartScan();
    EXPECT_TRUE(files.IsScanning());
    EXPECT_EQ(files.GetCount(), 1);
    files.StartScan();
    ASSERT_TRUE(WaitUntil([&] { return finished.count() == 1; }));
    EXPECT_EQ(files.GetCount(), 0);
    Settle();
    EXPECT_EQ(finished.count(), 1);
}

TEST(ChartCardScan, AScanStoppedByItsEndPublishesNothing) {
    for (int i = 0; i < 50; ++i) ChartOn("F", QString("C%1.SV2").arg(i));
    int finished = 0;
    {
        TSv2Files files(nullptr, [] { return std::vector{Card("F")}; });
        QObject::connect(&files, &TSv2Files::ScanFinished, [&finished] { ++finished; });
        files.StartScan();
    }
    Settle();
    EXPECT_EQ(finished, 0);
}
