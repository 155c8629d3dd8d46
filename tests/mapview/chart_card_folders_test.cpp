/*
 * Checks where the copy of a chart card is kept and when a chart is read from that copy instead of
 * from the card. ResolveChartCardPath falls back to the chart's own path unless the setting is on,
 * the chart is on a card, the disk has room and the copier succeeds. TCardInReader plays the card,
 * and the copiers passed in record what is asked of them.
 */
#include "mapview/cards/chart_card_folders.h"

#include <QDir>
#include <QFile>

#include "platform/files.h"
#include "platform/user_folders.h"
#include "support/mapview/card_drives.h"
#include "support/test_support.h"

TEST(ChartCardFolders, EachCardHasACacheFolderNamedByTheDigestOfItsIdentifier) {
    EXPECT_EQ(ReadChartCardDirectory(),
              GetMyDocumentsFolder().endsWith('/') ? GetMyDocumentsFolder() : GetMyDocumentsFolder() + '/');
    ChartCardDirectory.Set(HomePath("charts"));
    EXPECT_EQ(GetChartCardCacheFolder("1234"),
              HomePath("charts/Corvane/Maps/Selvarin/81DC9BDB52D04DC20036DBD8313ED055/"));
    EXPECT_EQ(GetChartCardCacheFolder({}), QString()) << "an empty identifier stands for no card";
}

TEST(ChartCardFolders, AChartOnTheChartFoldersOwnVolumeIsReadWhereItIs) {
    ChartCardDirectory.Set(HomePath("charts"));
    const QString chart = WriteHomeFile("card/CHARTS/A.SV2", "chart");
    EXPECT_EQ(CardRootOf(chart), QString());
    EXPECT_EQ(ChartCardPathToCachePath(chart, "1234"), QString());
    EXPECT_EQ(CardRootOf("CHARTS/A.SV2"), QString()) << "a relative path is on no card";

    bool copied = false;
    // Notes the call and reports success, so a copy that should not be made would show in the
    // flag.
    const TCardCopier copy = [&](const QString&, const QString&) { return copied = true; };
    EXPECT_EQ(ResolveChartCardPath(chart, "1234", copy), chart) << "the hard disk copy is off";
    UseHardDiskCache.Set(true);
    EXPECT_EQ(ResolveChartCardPath(chart, "1234", copy), chart);
    EXPECT_EQ(ResolveChartCardPath(chart, {}, copy), chart);
    EXPECT_FALSE(copied) << "nothing is copied for a chart that is on no card";
}

TEST(ChartCardFolders, AChartOnACardIsReadFromItsCopyWhichIsMadeOnceAndOnlyWhenTheDiskHasRoom) {
    ChartCardDirectory.Set(HomePath("charts"));
    UseHardDiskCache.Set(true);
    const QString chart = WriteHomeFile("CARD/CHARTS/A.SV2", "chart");
    const QString cached = GetChartCardCacheFolder("1234") + "CHARTS/A.SV2";
    QStringList copies;
    bool copyGetsThere = false;
    const TCardCopier copy = [&](const QString& root, const QString& to) {
        copies << root;
        // The root is noted before the outcome is known, so failed attempts count too; the cached
        // file appears only once copyGetsThere is true.
        return copyGetsThere && QDir().mkpath(to + "CHARTS") && QFile::copy(root + "CHARTS/A.SV2", cached);
    };
    {
        // The card uses 100 and the disk has 100 free, which is refused; the card further down has
        // 101 free and passes. The inner scope takes this one out before that one goes in.
        const TCardInReader card(HomePath("CARD/"), 100, 100);
        EXPECT_EQ(CardRootOf(chart), HomePath("CARD/"));
        EXPECT_EQ(ResolveChartCardPath(chart, "1234", copy), chart) << "as much room as the card uses is too little";
        EXPECT_TRUE(copies.isEmpty());
    }
    const TCardInReader card(HomePath("CARD/"), 100, 101);
    EXPECT_EQ(ResolveChartCardPath(chart, "1234"), chart) << "without a copier nothing is copied";
    EXPECT_EQ(ResolveChartCardPath(chart, "1234", copy), chart) << "a copy that did not get through";
    copyGetsThere = true;
    EXPECT_EQ(ResolveChartCardPath(chart, "1234", copy), cached);
    EXPECT_EQ(ResolveChartCardPath(chart, "1234", copy), cached);
    // One entry is the attempt that failed and one the attempt that worked. The last call found
    // the copy in place and did not ask again.
    EXPECT_EQ(copies, QStringList({HomePath("CARD/"), HomePath("CARD/")})) << "the copy made is kept";
    ChartCardDirectory.Set(HomePath("CARD/charts"));
    EXPECT_EQ(CardRootOf(chart), QString()) << "a chart folder on the card itself";
}
