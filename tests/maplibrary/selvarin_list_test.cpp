/*
 * Covers the chart list that stands in for the map list in the chart card folder, and the helpers
 * that decide whether a chart can be used. The first tests drive the list alone with records on
 * the stack. The next ones check cached copies against a lookup callback and card changes against
 * a changeable list of volumes. The last two put a library behind the whole panel and follow
 * folder changes, availability and selection through it.
 */
#include "maplibrary/ui/selvarin_list.h"

#include <QHeaderView>
#include <QTest>

#include "core/library/item_list_model.h"
#include "core/profile/app_profile.h"
#include "core/ui/icons.h"
#include "core/ui/library_browser.h"
#include "maplibrary/map_library.h"
#include "maplibrary/ui/library_panel.h"
#include "mapview/cards/chart_card_folders.h"
#include "platform/files.h"
#include "platform/settings.h"
#include "support/test_support.h"

namespace {

// The list keeps pointers to such records, as SelectedRecord and Records show, so a test has to
// keep them alive as long as the list uses them.
TCvnMapInfo Chart(const QString& file, const QString& name) {
    TCvnMapInfo chart;
    chart.FileName = file;
    chart.Name = name;
    chart.IsVectorMap = true;
    return chart;
}

QStringList Column(const TSelvarinListView& list, int column) {
    QStringList texts;
    for (int row = 0; row < list.topLevelItemCount(); ++row) texts << list.topLevelItem(row)->text(column);
    return texts;
}

}  // namespace

TEST(SelvarinList, SortsByEitherColumnAndShowsTheDirection) {
    TCvnMapInfo north = Chart("/card/Selvaric/Charts/nq002.SV2", "Alpha Bay");
    TCvnMapInfo south = Chart("/card/Selvaric/Charts/NQ001.SV3", "bravo Sound");
    TSelvarinListView list(nullptr);
    list.RefreshSelvarinList({&north, &south});
    // Before a click the rows keep the order they came in.
    EXPECT_EQ(Column(list, 0), QStringList({"nq002", "NQ001"}));
    EXPECT_EQ(Column(list, 1), QStringList({"Alpha Bay", "bravo Sound"}));

    struct Click {
        int Column;
        int State;
        QStringList Ids;
    };
    // The first click on a column sorts upwards, the second downwards, and a change of column
    // starts upwards again. State serves only as a label in failure output: the column plus one,
    // negative when the order is downwards.
    for (const Click& click : {Click{0, 1, {"NQ001", "nq002"}}, Click{0, -1, {"nq002", "NQ001"}},
                               Click{1, 2, {"nq002", "NQ001"}}, Click{1, -2, {"NQ001", "nq002"}}}) {
        SCOPED_TRACE(click.State);
        list.header()->sectionClicked(click.Column);
        EXPECT_EQ(Column(list, 0), click.Ids);
        EXPECT_FALSE(list.headerItem()->icon(click.Column).isNull());
        // With two columns, 1 - Column is the other one: the arrow has to leave the column that
        // was sorted before.
        EXPECT_TRUE(list.headerItem()->icon(1 - click.Column).isNull());
    }

    // A refill keeps the order chosen and the chart selected.
    TCvnMapInfo third = Chart("/card/Selvaric/Charts/NQ003.SV2", "Charlie Reach");
    list.SelectRecord(&north);
    list.RefreshSelvarinList({&north, &south, &third});
    // The last click left the names in descending order, so the new Charlie Reach goes to the top
    // instead of the end.
    EXPECT_EQ(Column(list, 1), QStringList({"Charlie Reach", "bravo Sound", "Alpha Bay"}));
    EXPECT_EQ(list.SelectedRecord(), &north);
}

TEST(SelvarinList, TheEarlierVersionsSettingAddsAnInertRowOfOtherChartsThatStaysLast) {
    TCvnMapInfo north = Chart("/card/Selvaric/Charts/NQ002.SV2", "Alpha Bay");
    TCvnMapInfo south = Chart("/card/Selvaric/Charts/NQ001.SV3", "Bravo Sound");
    TSelvarinListView list(nullptr);
    list.RefreshSelvarinList({&north, &south});
    EXPECT_EQ(list.topLevelItemCount(), 2) << "off unless the setting says so";

    // Kept where the earlier version kept it, not under this edition's key.
    Settings(R"(Software\Corvane\Corvane4\Selvarin)").WriteBool("Other Selvarin Chart", true);
    ASSERT_TRUE(OtherChartEntryShown.Get());
    list.RefreshSelvarinList({&north, &south});
    ASSERT_EQ(list.topLevelItemCount(), 3);
    const QTreeWidgetItem* other = list.topLevelItem(2);
    EXPECT_EQ(other->text(0), "Other Selvarin\u00ae Chart...");
    EXPECT_TRUE(other->isFirstColumnSpanned());
    EXPECT_EQ(other->flags(), Qt::NoItemFlags) << "it stands for no chart and can be neither chosen nor opened";
    EXPECT_EQ(list.Records(), (std::vector<TCvnMapInfo*>{&north, &south}));
    // Whatever the order, and with nothing to select.
    for (const int column : {0, 0, 1}) {
        list.SortByColumn(column);
        EXPECT_EQ(list.topLevelItem(2), other);
    }
    list.SelectRecord(nullptr);
    EXPECT_TRUE(list.selectedItems().isEmpty());
    EXPECT_EQ(list.SelectedRecord(), nullptr);
    // A refill with the same charts keeps it, one with another chart puts it last again.
    list.RefreshSelvarinList({&north, &south});
    // Compares the pointer, not the text: with unchanged charts the row has to be the same item as
    // before. After the refill with a third chart only the text is compared.
    EXPECT_EQ(list.topLevelItem(2), other);
    TCvnMapInfo third = Chart("/card/Selvaric/Charts/NQ003.SV2", "Charlie Reach");
    list.RefreshSelvarinList({&north, &south, &third});
    ASSERT_EQ(list.topLevelItemCount(), 4);
    EXPECT_EQ(list.topLevelItem(3)->text(0), "Other Selvarin\u00ae Chart...");
    EXPECT_EQ(list.Records().size(), 3u);

    OtherChartEntryShown.Set(false);
    list.RefreshSelvarinList({&north, &south, &third});
    EXPECT_EQ(list.topLevelItemCount(), 3);
    EXPECT_EQ(list.Records().size(), 3u);
}

TEST(SelvarinList, ACopiedChartIsUsableOnlyWhileItsCardIsIn) {
    ChartCardDirectory.Set(HomePath("charts/"));
    // A copy lies in a folder named by the 32 characters of its card's key, and below that the
    // path is the one it has on the card.
    const QString key(32, 'a');
    const QString copy = HomePath("charts/Corvane/Maps/Selvarin/") + key + "/Selvaric/Charts/NQ001.SV2";
    QString askedKey, askedPath;
    // Stands for a card that is not in: it notes what it is asked for and finds nothing.
    const TChartLookup cardOut = [&](const QString& cardKey, const QString& rest) -> std::optional<QString> {
        askedKey = cardKey;
        askedPath = rest;
        return std::nullopt;
    };
    const TChartLookup cardIn = [](const QString&, const QString&) -> std::optional<QString> {
        return "/media/CARD/Selvaric/Charts/NQ001.SV2";
    };
    // Starts filled, so that the empty path expected below proves that the lookup clears it.
    QString path = "left over";
    // Neither of these is a copy: the first lies on the card itself, the second in the copy folder
    // but without a key folder. Both count as available although the lookup finds no card.
    for (const QString& other :
         {QString("/media/CARD/Selvaric/Charts/NQ001.SV2"), HomePath("charts/Corvane/Maps/Selvarin/short.SV2")}) {
        SCOPED_TRACE(other.toStdString());
        EXPECT_TRUE(IsSelvarinChartAvailable(other, cardOut));
        EXPECT_TRUE(LookupCachedSelvarinChart(other, cardOut, path));
        EXPECT_TRUE(path.isEmpty());
    }
    EXPECT_EQ(CachedChartCardKey(copy), key);
    EXPECT_FALSE(IsSelvarinChartAvailable(copy, cardOut));
    EXPECT_EQ(askedKey, key);
    EXPECT_EQ(askedPath, "Selvaric/Charts/NQ001.SV2");
    EXPECT_TRUE(LookupCachedSelvarinChart(copy, cardIn, path));
    EXPECT_EQ(path, "/media/CARD/Selvaric/Charts/NQ001.SV2");
}

TEST(SelvarinList, TheDriveCheckReportsEachChangeOnce) {
    const QString card = HomePath("CARD/");
    // The chart on DISK must never be reported. Its volume differs from that of the card added
    // later in the false flag at the end.
    std::vector<TVolume> volumes{{HomePath("DISK/"), "DISK", false}};
    SaveFile(HomePath("DISK/Selvaric/Charts/FIXED.SV2"), "x");
    // The callback captures volumes by reference, so adding or removing an entry below is seen at
    // the next check.
    TChartCardDrives drives([&] { return volumes; });
    EXPECT_FALSE(drives.CheckChartCardDrives());

    // Of these four files two count: NQ001.SV2 and NQ002.sv3, whose extension may be in lower
    // case. README.TXT is no chart, and NQ009.SV2 lies one folder too deep.
    SaveFile(card + "Selvaric/Charts/NQ001.SV2", "x");
    SaveFile(card + "Selvaric/Charts/NQ002.sv3", "x");
    SaveFile(card + "Selvaric/Charts/README.TXT", "x");
    SaveFile(card + "Selvaric/Charts/Deeper/NQ009.SV2", "x");
    volumes.push_back({card, "CARD", true});
    EXPECT_TRUE(drives.CheckChartCardDrives());
    EXPECT_EQ(drives.Charts().size(), 2);
    EXPECT_FALSE(drives.CheckChartCardDrives());

    // Another card with as many charts.
    QFile::remove(card + "Selvaric/Charts/NQ002.sv3");
    // There were two charts before and there are two now, so a check that compared only their
    // number would miss the change.
    SaveFile(card + "Selvaric/Charts/NQ003.SV2", "x");
    EXPECT_TRUE(drives.CheckChartCardDrives());
    EXPECT_FALSE(drives.CheckChartCardDrives());

    // The files stay on disk; taking the volume off the list is enough to empty the charts.
    volumes.pop_back();
    EXPECT_TRUE(drives.CheckChartCardDrives());
    EXPECT_TRUE(drives.Charts().isEmpty());
}

// In an edition without marine charts the folder of that name is an ordinary one, which lists all its maps.
TEST(SelvarinList, IsNotShownInAnEditionWithoutMarineCharts) {
    struct TLakeMaps : TAppProfile {
        // Clears the one bit for marine charts and leaves the other features as they are.
        TLakeMaps() { featureBits_ &= ~static_cast<std::uint16_t>(Feature::Enc); }
    };
    // Has to come before the library and the panel are built, so that both are made under this
    // profile.
    SetAppProfile(std::make_unique<TLakeMaps>());
    TMapLibrary library;
    SaveFile(HomePath("NQ001.SV2"), "x");
    library.AddMapToFolder("\\Selvarin\u00ae", Chart(HomePath("NQ001.SV2"), "North Quay"));
    library.AddMapToFolder("\\Selvarin\u00ae", Chart(HomePath("LOST.SV2"), "Lost"));
    TMapLibraryPanel panel(library, nullptr);
    panel.show();
    library.SetCurrentFolder(*library.FindFolder("\\Selvarin\u00ae"));
    panel.Browser().List().CatchUp();
    EXPECT_FALSE(panel.ChartList().isVisible());
    EXPECT_TRUE(panel.Browser().ItemView().isVisible());
    EXPECT_EQ(panel.Browser().List().rowCount(), 2) << "the lost map too";
    // The profile is shared by the whole program, so this one is taken away again before other
    // tests run.
    SetAppProfile(nullptr);
}

TEST(SelvarinList, TakesThePlaceOfTheMapListInTheChartCardFolder) {
    TMapLibrary library;
    // LOST.SV2 is left out on purpose: its record below has no file behind it.
    for (const char* name : {"NQ001.SV2", "NQ002.SV2", "NQ003.SV2"}) SaveFile(HomePath(name), "x");
    library.AddMapToFolder("\\Selvarin\u00ae", Chart(HomePath("NQ001.SV2"), "North Quay"));
    library.AddMapToFolder("\\Selvarin\u00ae", Chart(HomePath("NQ002.SV2"), "Out Of Reach"));
    library.AddMapToFolder("\\Selvarin\u00ae", Chart(HomePath("NQ003.SV2"), "South Quay"));
    library.AddMapToFolder("\\Selvarin\u00ae", Chart(HomePath("LOST.SV2"), "Lost"));
    library.AddMapToFolder("\\Maps", Chart(HomePath("NQ001.SV2"), "Elsewhere"));
    // The charts drop out for different reasons: Out Of Reach through this function, Lost for want
    // of a file, and Elsewhere because it is in another folder. North Quay and South Quay remain.
    SetMapAvailability([](const TCvnMapInfo& map) { return map.Name != "Out Of Reach"; });

    TMapLibraryPanel panel(library, nullptr);
    panel.show();
    TSelvarinListView& charts = panel.ChartList();
    QTreeView& maps = panel.Browser().ItemView();
    // Written with a small s, unlike the name used to add the charts, so the folder has to be
    // found whatever the case.
    library.SetCurrentFolder(*library.FindFolder("\\selvarin\u00ae"));
    // Comes after the folder change and before the checks, here and below, so that they look at a
    // list that is up to date.
    panel.Browser().List().CatchUp();
    ASSERT_TRUE(charts.isVisible());
    EXPECT_FALSE(maps.isVisible());
    EXPECT_EQ(Column(charts, 1), QStringList({"North Quay", "South Quay"}));
    // A chart whose card is out is not available now, and is marked so, not as a file that cannot be opened.
    const TCvnMapInfo& away = *library.FindMapByPath("\\Selvarin\u00ae\\Out Of Reach");
    // Icons cannot be compared directly, so both are drawn at 16 pixels and the images compared.
    EXPECT_EQ(MapStateIcon(away).pixmap(16).toImage(), ToolIcon("circle-alert").pixmap(16).toImage());
    // A copy, so that clearing the flag does not alter the record in the library.
    TCvnMapInfo unread = away;
    unread.IsVectorMap = false;
    ASSERT_FALSE(unread.CanOpenMapFile());
    EXPECT_EQ(MapStateIcon(unread).pixmap(16).toImage(), ToolIcon("circle-alert").pixmap(16).toImage())
        << "even one that could not be read as it stands";
    // A chart that opens is marked with nothing.
    const QImage usable = MapStateIcon(*library.FindMapByPath("\\Selvarin\u00ae\\North Quay")).pixmap(16).toImage();
    ASSERT_FALSE(usable.isNull());
    // The icon exists but is fully transparent. The index runs over the picture row by row: at a
    // width of 16, 35 is x 3, y 2.
    EXPECT_TRUE(std::ranges::all_of(std::views::iota(0, usable.width() * usable.height()), [&](int i) {
        return qAlpha(usable.pixel(i % usable.width(), i / usable.width())) == 0;
    }));

    // A chart picked in one list is picked in the other, and a double click opens it.
    TCvnMapInfo* south = library.FindMapByPath("\\Selvarin\u00ae\\South Quay");
    charts.SelectRecord(south);
    EXPECT_EQ(panel.SelectedMap(), south);
    std::vector<TCvnMapInfo*> opened;
    QObject::connect(&panel, &TMapLibraryPanel::MapActivated, [&](TCvnMapInfo& map) { opened.push_back(&map); });
    const QRect row = charts.visualItemRect(charts.topLevelItem(1));
    // Mouse events go by position, so the window must be on screen and the row must really lie
    // under the point clicked.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    ASSERT_EQ(charts.itemAt(row.center()), charts.topLevelItem(1));
    QTest::mouseClick(charts.viewport(), Qt::LeftButton, {}, row.center());
    QTest::mouseDClick(charts.viewport(), Qt::LeftButton, {}, row.center());
    // One entry for both actions: the single click selects without opening, and the double click
    // opens once.
    EXPECT_EQ(opened, std::vector<TCvnMapInfo*>{south});

    // Its card back in, the chart is listed.
    SetMapAvailability({});
    panel.Browser().List().RefreshTexts();
    // Leaving the folder and coming back makes the list fill anew. Out Of Reach joins the two
    // others; Lost still has no file, hence three.
    library.SetCurrentFolder(*library.FindFolder("\\Maps"));
    library.SetCurrentFolder(*library.FindFolder("\\Selvarin\u00ae"));
    panel.Browser().List().CatchUp();
    EXPECT_EQ(charts.topLevelItemCount(), 3);

    library.SetCurrentFolder(*library.FindFolder("\\Maps"));
    panel.Browser().List().CatchUp();
    EXPECT_FALSE(charts.isVisible());
    EXPECT_TRUE(maps.isVisible());
}
