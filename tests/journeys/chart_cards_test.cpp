/*
 * Drives the application the way a user would, from putting in a chart card to indexing, copying,
 * listing, opening and downloading its charts. Folders below the test's home folder play the part
 * of card drives, handed to the scan as a list of volumes. A test first queues the answers its
 * user will give, then runs a command or emits a signal, and waits until the scan is idle or the
 * queue is used up before it looks at the library, the map view or the shown chart reader. The
 * queue has to be filled first, because the dialogs come up while the command or the scan is
 * running.
 */
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "app/maps/map_opener.h"
#include "charts/cards/chart_card_reader.h"
#include "charts/cards/chart_card_scan.h"
#include "charts/cards/shown_chart.h"
#include "charts/cards/ui/ports_window.h"
#include "charts/cardview/selvarin_chart.h"
#include "core/ui/icons.h"
#include "core/ui/library_browser.h"
#include "core/ui/message_box.h"
#include "maplibrary/map_library.h"
#include "maplibrary/ui/library_panel.h"
#include "maplibrary/ui/library_window.h"
#include "maplibrary/ui/selvarin_list.h"
#include "mapview/cards/chart_card_folders.h"
#include "mapview/map_view.h"
#include "online/maps/online_products.h"
#include "online/service/products/chart_products.h"
#include "online/service/products/product_info.h"
#include "platform/archive.h"
#include "platform/component_library.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/settings.h"
#include "support/app/journey.h"
#include "support/charts/chart_card_fixture.h"
#include "support/maplibrary/map_pick.h"
#include "support/mapview/card_drives.h"
#include "support/online/exchange_service.h"

namespace {

/// A card in the reader of the machine, with one chart.
void InsertCard(AppContext& app) {
    // The chart has to lie below the root of the volume in the next line. The tests look the chart
    // up by this same path, so a change here has to be made there too.
    WriteChartCard(HomePath("CARD/Selvaric/Charts/NQ001.SV2"));
    app.Get<TSv2Files>().SetVolumeSource([] { return std::vector<TVolume>{{HomePath("CARD/"), "CARD", true}}; });
}

// An idle scanner counts as scanned, even if no scan was started. A test that needs proof that
// something happened therefore also checks that the queued answers were used or that the library
// changed.
bool Scanned(AppContext& app) {
    return WaitUntil([&] { return !app.Get<TSv2Files>().IsScanning(); });
}

}  // namespace

TEST_F(Journey, WithoutTheChartLibraryTheUserIsToldOnce) {
    // The condition is the reverse of the other tests' one: the message under test comes up when
    // the library is missing, so an installed one leaves nothing to check.
    if (TComponentLibrary::IsAvailable("CvnWgc2")) GTEST_SKIP() << "the chart-card library is installed";
    InsertCard(App());
    // One message is queued for the three volume changes that follow, two of them before the
    // restart and one after it.
    User.Message("CvnWgc2");
    emit App().VolumesChanged();
    ASSERT_TRUE(Scanned(App()));
    Settle();
    // Neither a volume that comes nor the next start tells it again.
    emit App().VolumesChanged();
    ASSERT_TRUE(Scanned(App()));
    Restart();
    // The volume source was set on the scanner of the application before the restart, so the card
    // is put in again for the new one.
    InsertCard(App());
    emit App().VolumesChanged();
    ASSERT_TRUE(Scanned(App()));
    Settle();
    EXPECT_TRUE(User.Finished());
    // Asked for, it answers.
    User.Message("CvnWgc2");
    Run("ScanChartCards");
    ASSERT_TRUE(Scanned(App()));
    Settle();
}

TEST_F(Journey, AChartCardIsFoundIndexedAndQueried) {
    if (!UseChartCardDouble()) GTEST_SKIP() << "the double of the chart-card library is not built";
    InsertCard(App());
    User.Accept("IndexSelvarinDialog");
    Run("ScanChartCards");
    ASSERT_TRUE(WaitUntil([&] { return User.Finished(); }));
    const TCvnMapInfo* record = App().Get<TMapLibrary>().FindMapByFilePath(HomePath("CARD/Selvaric/Charts/NQ001.SV2"));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->Name, "North Quay Approaches - Approaches to North Quay  (NQ001.SV2)");
    EXPECT_TRUE(record->InfoText.startsWith("Code: "));
    // The bounds are optional and dereferenced in the next line, so their absence has to end the
    // test here and not just be noted.
    ASSERT_TRUE(record->Bounds);
    EXPECT_DOUBLE_EQ(record->Bounds->North, 50.2);

    // A card that the library holds is not offered again.
    User.Message("No new");
    Run("ScanChartCards");
    ASSERT_TRUE(WaitUntil([&] { return User.Finished(); }));

    // The ports of the shown chart, and a photo that is not where the user looks.
    TCvnSelvarinMap reader;
    ASSERT_TRUE(reader.OpenChart(record->FileName));
    // No map view holds this reader, so the test gives it a size itself.
    reader.SetViewSize(640, 480);
    SetShownChartCardReader(&reader);
    Run("PortsAndServices");
    auto& ports = Child<TPortsAndServicesForm>(Window(), "PortsAndServicesForm");
    auto& list = Child<QTreeWidget>(ports, "PortsListView");
    EXPECT_EQ(list.topLevelItemCount(), 2);
    auto& services = Child<QComboBox>(ports, "ServiceComboBox");
    services.setCurrentIndex(services.findText("Slipway", Qt::MatchContains) < 0 ? services.findText("Water")
                                                                                 : services.findText("Slipway"));
    // Qt emits activated for a choice made by the user and not for setCurrentIndex, so the test
    // emits it by hand. The list then goes from two ports to the one that has the service.
    emit services.activated(services.currentIndex());
    EXPECT_EQ(list.topLevelItemCount(), 1);
    EXPECT_EQ(list.topLevelItem(0)->text(0), "North Quay");
    Screenshot(ports, "ports_and_services");
    User.Message("no panoramic photo");
    Run("DisplayPanoramicPhoto");
    // The registered reader lives on the test's stack, so the pointer has to be taken back before
    // the test returns. Otherwise the application would go on pointing at a destroyed object.
    SetShownChartCardReader(nullptr);
}

TEST_F(Journey, ThePortsWindowLetsGoOfAChartThatAnotherMapReplaced) {
    if (!UseChartCardDouble()) GTEST_SKIP() << "the double of the chart-card library is not built";
    auto& view = App().Get<TCvnMap>();
    const QString chart = WriteChartCard(HomePath("Card/Selvaric/Charts/NQ001.SV2"));
    // The chart is opened straight by its path, with no card scan, so no index dialog is queued in
    // this test.
    view.OpenFile(chart);
    Settle();
    ASSERT_TRUE(view.HostAs<TCvnSelvarinChart>());
    Run("PortsAndServices");
    auto& ports = Child<TPortsAndServicesForm>(Window(), "PortsAndServicesForm");
    auto& list = Child<QTreeWidget>(ports, "PortsListView");
    auto& services = Child<QComboBox>(ports, "ServiceComboBox");
    ASSERT_EQ(list.topLevelItemCount(), 2);

    // The world map takes the chart's place; the replaced chart goes with the next turn of the event loop.
    Run("WorldMap");
    // Checked before Settle on purpose: the reader has to be given up while the command runs, not
    // when the replaced chart is destroyed later. The window's rows are looked at after the event
    // loop has turned.
    EXPECT_FALSE(ShownChartCardReader()) << "the replaced chart is no longer the one shown";
    Settle();
    ASSERT_TRUE(ports.isVisible());
    EXPECT_EQ(list.topLevelItemCount(), 0);
    // One entry stays in the box when the ports are gone, so the activation below uses index 1 - 1
    // = 0, which is still a valid row.
    EXPECT_EQ(services.count(), 1);
    // Whatever the user does in the window reads no chart that is gone.
    if (list.topLevelItemCount() > 1) list.setCurrentItem(list.topLevelItem(1));
    // The spy counts from here to the end of the test: 0 after the click with no chart, 1 after
    // the click on the refilled window. A further click in between would shift the last check.
    QSignalSpy went(&ports, &TPortsAndServicesForm::GoToPort);
    Child<QPushButton>(ports, "GoToButton").click();
    emit services.activated(services.count() - 1);
    EXPECT_EQ(went.count(), 0);

    // Hidden, it is emptied as well, and filled from the chart shown when it opens again.
    view.OpenFile(chart);
    Settle();
    EXPECT_EQ(list.topLevelItemCount(), 2);
    ports.hide();
    // The chart closes while the window is hidden, which covers the case that a window cleans up
    // just when it is visible.
    view.CloseMap();
    Settle();
    EXPECT_EQ(list.topLevelItemCount(), 0);
    view.OpenFile(chart);
    Settle();
    Run("PortsAndServices");
    EXPECT_EQ(list.topLevelItemCount(), 2);
    // The test has picked no row since the list was refilled, so the button has to find a port by
    // itself.
    Child<QPushButton>(ports, "GoToButton").click();
    EXPECT_EQ(went.count(), 1);
}

TEST_F(Journey, IndexingACardClosesTheShownChartAndReplacesItsCopyOnlyWithTheUsersLeave) {
    if (!UseChartCardDouble()) GTEST_SKIP() << "the double of the chart-card library is not built";
    auto& view = App().Get<TCvnMap>();
    // This chart lies outside the card, in a folder of its own. It is open in the view but is not
    // one of the charts that the scan is to index.
    const QString shown = WriteChartCard(HomePath("shown/NQ009.SV2"));
    view.OpenFile(shown);
    Settle();
    ASSERT_TRUE(ShownChartCardReader());
    // A chart card's chart loads no other maps by itself, nor its neighbours.
    App().Commands.Refresh();
    // Refresh has to run first, so that the enabled state read here is the one that belongs to the
    // shown chart.
    for (const char* command : {"Autoload", "AdjacentMap"}) EXPECT_FALSE(App().Commands.Find(command)->isEnabled());
    InsertCard(App());
    UseHardDiskCache.Set(true);
    // The identity is built from the same root, label and flag that InsertCard gives the scan, so
    // this is the very folder that the scan takes for the card's copy.
    const QString copy = GetChartCardCacheFolder(ChartCardIdentity({HomePath("CARD/"), "CARD", true}));
    // The helper takes a path below the home folder while the cache folder is a full path, hence
    // the conversion. The file only has to exist; its loss later shows that the old copy was
    // removed.
    WriteHomeFile(QDir(HomePath()).relativeFilePath(copy + "Selvaric/old.txt"), "copied before");
    const QString chart = HomePath("CARD/Selvaric/Charts/NQ001.SV2");
    auto& library = App().Get<TMapLibrary>();

    // Kept open, the shown chart stays and the card is neither indexed nor its copy touched.
    User.Accept("IndexSelvarinDialog");
    User.Handle("MessageBox", [](QDialog& box) {
        Screenshot(box, "chart_card_index_close_question");
        // The cast is unchecked and holds because the dialog handled under the name "MessageBox"
        // is a QMessageBox.
        auto& question = static_cast<QMessageBox&>(box);
        EXPECT_TRUE(question.text().contains("Ok to close current chart?"));
        question.button(QMessageBox::Cancel)->click();
    });
    Run("ScanChartCards");
    // Both conditions are needed: the last answer can be used while the scan is still running, and
    // the checks below must see its final result, above all that nothing was added.
    ASSERT_TRUE(WaitUntil([&] { return User.Finished() && !App().Get<TSv2Files>().IsScanning(); }));
    EXPECT_FALSE(library.FindMapByFilePath(chart));
    EXPECT_EQ(view.GetMapFileName(), shown);
    EXPECT_TRUE(QFileInfo::exists(copy + "Selvaric/old.txt"));

    // The card is offered again by the next pass of its own, as it was put off and not declined. Let go, the chart
    // closes, the old copy goes and the card's chart is indexed.
    User.Accept("IndexSelvarinDialog");
    User.Message("Ok to close current chart?", QMessageBox::Ok);
    // The answers are queued in the order in which the questions come: index the card, close the
    // shown chart, replace the copy.
    User.Message("Replace the current cache?", QMessageBox::Yes);
    App().Get<TSv2Files>().StartScan();
    ASSERT_TRUE(WaitUntil([&] { return User.Finished() && !App().Get<TSv2Files>().IsScanning(); }));
    // The chart is filed under its path on the card, and the cache folder is gone rather than
    // filled anew, although the hard disk cache is switched on.
    EXPECT_TRUE(library.FindMapByFilePath(chart));
    EXPECT_FALSE(ShownChartCardReader());
    EXPECT_FALSE(QFileInfo::exists(copy));
}

TEST_F(Journey, AChartOfACardPutInWithUseHardDiskOnIsCopiedToTheDiskAndOpenedFromThere) {
    if (!UseChartCardDouble()) GTEST_SKIP() << "the double of the chart-card library is not built";
    UseHardDiskCache.Set(true);
    InsertCard(App());
    const TVolume volume{HomePath("CARD/"), "CARD", true};
    // The scan and the card drives of the map view each ask for volumes on their own. Both get the
    // same card here, whereas InsertCard serves the scan alone.
    App().Get<TChartCardDrives>().SetVolumeSource([volume] { return std::vector<TVolume>{volume}; });
    // A named object lives until the test returns; as a temporary it would be gone at the end of
    // this line.
    const TCardInReader card(volume.Root);
    const QString chart = HomePath("CARD/Selvaric/Charts/NQ001.SV2");
    // The copy keeps the card's own layout: what follows the card's root,
    // "Selvaric/Charts/NQ001.SV2", comes again below the cache folder of that card.
    const QString copy = GetChartCardCacheFolder(ChartCardIdentity(volume)) + "Selvaric/Charts/NQ001.SV2";

    User.Accept("IndexSelvarinDialog");
    // The handler looks at the dialog and presses nothing, so the dialog has to end by itself when
    // the copying is done.
    User.Handle("CopyDirDialog", [](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Building Cache");
        EXPECT_TRUE(dialog.isModal());
        Screenshot(dialog, "chart_card_cache_journey");
    });
    Run("ScanChartCards");
    ASSERT_TRUE(WaitUntil([&] { return User.Finished() && !App().Get<TSv2Files>().IsScanning(); }));
    auto& library = App().Get<TMapLibrary>();
    TCvnMapInfo* indexed = library.FindMapByFilePath(copy);
    ASSERT_TRUE(indexed) << "the chart is filed where its copy lies";
    EXPECT_FALSE(library.FindMapByFilePath(chart));

    User.Accept("SelvarinWarningDlg");
    ReportErrors([&] { App().Get<TMapOpener>().OpenLibraryMap(*indexed); });
    auto& view = App().Get<TCvnMap>();
    // Opening is finished when the view's host is a chart, so the wait covers that as well as the
    // accepted notice.
    ASSERT_TRUE(WaitUntil([&] { return User.Finished() && view.HostAs<TCvnSelvarinChart>() != nullptr; }));
    EXPECT_EQ(view.GetMapFileName(), copy);
}

TEST_F(Journey, TheChartsOfACardPutInAreListedSortedAndOpenedFromTheLibrary) {
    if (!UseChartCardDouble()) GTEST_SKIP() << "the double of the chart-card library is not built";
    auto& window = App().Get<TCvnLibForm>();
    auto& timer = Child<QTimer>(window, "RefreshSelvarinTimer");
    // The timeout signal of QTimer is private and cannot be emitted from outside, so it is invoked
    // by name. This spares the test the wait for the timer's interval and lets it decide when a
    // tick comes.
    const auto tick = [&] { QMetaObject::invokeMethod(&timer, "timeout"); };
    Run("MapLibrary");
    // The first tick runs before any card is in, and its scan has to end before the volume source
    // changes. The next tick then has a new card to notice.
    tick();
    ASSERT_TRUE(Scanned(App()));

    // Numbers and names run in opposite directions, so that the two sort orders can be told apart:
    // by number NQ001 comes before NQ002, by name Alpha Harbour (NQ002) comes before Zulu Roads
    // (NQ001).
    WriteChartCard(HomePath("CARD/Selvaric/Charts/NQ002.SV2"), {"name Alpha Harbour"});
    WriteChartCard(HomePath("CARD/Selvaric/Charts/NQ001.SV2"), {"name Zulu Roads"});
    const auto card = [] { return std::vector<TVolume>{{HomePath("CARD/"), "CARD", true}}; };
    App().Get<TSv2Files>().SetVolumeSource(card);
    App().Get<TChartCardDrives>().SetVolumeSource(card);
    User.Accept("IndexSelvarinDialog");
    tick();
    ASSERT_TRUE(WaitUntil([&] { return User.Finished() && !App().Get<TSv2Files>().IsScanning(); }));
    // The next tick sees the same card and starts no scan.
    tick();
    EXPECT_FALSE(App().Get<TSv2Files>().IsScanning());

    // A copy of a card that is not in is not offered.
    auto& library = App().Get<TMapLibrary>();
    // The test counts on no card that is in having a cache folder named with 32 times the letter
    // f.
    const QString copy = SelvarinCacheFolder() + QString(32, 'f') + "/Selvaric/Charts/NQ009.SV2";
    WriteChartCard(copy, {"name Far Away"});
    TCvnMapInfo away;
    away.FileName = copy;
    away.Name = "Far Away";
    away.IsVectorMap = true;
    library.AddMapToFolder("\\Selvarin\u00ae", away);

    TMapLibraryPanel& panel = window.Panel();
    TSelvarinListView& charts = panel.ChartList();
    // The folder now holds three charts, two of the card and the added one, and the list shows 2.
    // Waiting for the exact number proves that the third is left out.
    ASSERT_TRUE(WaitUntil([&] { return charts.isVisible() && charts.topLevelItemCount() == 2; }));
    // Wherever it is listed, it is marked as not available now, and not as a file that cannot be opened.
    TItemListModel& maps = panel.Browser().List();
    // The model is brought up to date before a row is asked for, so that the entry just added has
    // one.
    maps.CatchUp();
    const QModelIndex awayRow = maps.index(maps.RowOf(library.FindMapByFilePath(copy)), 0);
    // QIcon has no comparison, so both icons are rendered at 16 pixels and compared as images.
    EXPECT_EQ(awayRow.data(Qt::DecorationRole).value<QIcon>().pixmap(16).toImage(),
              ToolIcon("circle-alert").pixmap(16).toImage());
    // A second entry for the same file, under another name and in another folder. The one in the
    // chart folder stays as it is.
    TCvnMapInfo filedElsewhere = away;
    filedElsewhere.Name = "Far Away, filed with the maps";
    library.AddMapToFolder("\\Maps", filedElsewhere);
    library.SetCurrentFolder(*library.FindFolder("\\Maps"));
    Screenshot(window, "chart_card_out");
    // Opened where it is filed with the maps, it says that it cannot be used now, and the view keeps its map.
    const QString shown = App().Get<TCvnMap>().GetMapFileName();
    User.Message("Map not available");
    ReportErrors([&] { App().Get<TMapOpener>().OpenLibraryMap(*library.FindMapByFilePath(copy)); });
    EXPECT_TRUE(User.Finished());
    EXPECT_EQ(App().Get<TCvnMap>().GetMapFileName(), shown);
    library.SetCurrentFolder(*library.FindFolder("\\Selvarin\u00ae"));
    ASSERT_TRUE(WaitUntil([&] { return charts.isVisible() && charts.topLevelItemCount() == 2; }));
    // A function and not a value, because each click on the header reorders the rows and the
    // numbers have to be read again.
    const auto ids = [&] { return QStringList{charts.topLevelItem(0)->text(0), charts.topLevelItem(1)->text(0)}; };
    // Before any click the order matches the names: Alpha Harbour, which is NQ002, stands first.
    EXPECT_EQ(ids(), QStringList({"NQ002", "NQ001"}));
    // The click goes to the header's viewport, which is the widget that receives the mouse, 5
    // pixels inside the left edge of the section and halfway down. Section 0 holds the numbers,
    // section 1 the names.
    QTest::mouseClick(charts.header()->viewport(), Qt::LeftButton, {},
                      {charts.header()->sectionViewportPosition(0) + 5, charts.header()->height() / 2});
    EXPECT_EQ(ids(), QStringList({"NQ001", "NQ002"}));
    QTest::mouseClick(charts.header()->viewport(), Qt::LeftButton, {},
                      {charts.header()->sectionViewportPosition(1) + 5, charts.header()->height() / 2});
    // "Alpha Harbour" has 13 characters, so the check takes in the name and leaves open whatever
    // the cell shows after it.
    EXPECT_EQ(charts.topLevelItem(0)->text(1).left(13), "Alpha Harbour");
    Screenshot(window, "chart_card_list");

    // The list is sorted by name now, so row 1 is Zulu Roads. That is why the view is expected to
    // show NQ001 below.
    const QRect row = charts.visualItemRect(charts.topLevelItem(1));
    QTest::mouseClick(charts.viewport(), Qt::LeftButton, {}, row.center());
    // Its navigation notice first, once a run.
    User.Accept("SelvarinWarningDlg");
    QTest::mouseDClick(charts.viewport(), Qt::LeftButton, {}, row.center());
    auto& view = App().Get<TCvnMap>();
    ASSERT_TRUE(WaitUntil([&] { return view.HostAs<TCvnSelvarinChart>() != nullptr; }));
    EXPECT_EQ(view.GetMapFileName(), HomePath("CARD/Selvaric/Charts/NQ001.SV2"));

    // A chart that no longer opens says why, with the guide's help at hand, and the chart shown stays.
    WriteChartCard(HomePath("CARD/Selvaric/Charts/NQ002.SV2"), {"refuse"});
    // The refused file was rewritten at the path that the library already holds, so the entry is
    // still listed and the failure shows up at the moment of opening.
    User.Handle("MessageBox", [](QDialog& box) {
        auto& refusal = static_cast<QMessageBox&>(box);
        EXPECT_TRUE(refusal.text().startsWith("The chart could not be opened.")) << refusal.text().toStdString();
        EXPECT_NE(refusal.button(QMessageBox::Help), nullptr);
        Screenshot(box, "chart_card_refused");
        refusal.button(QMessageBox::Ok)->click();
    });
    // Row 0 in the order by name is Alpha Harbour, which is the rewritten NQ002.
    const QPoint refused = charts.visualItemRect(charts.topLevelItem(0)).center();
    QTest::mouseClick(charts.viewport(), Qt::LeftButton, {}, refused);
    QTest::mouseDClick(charts.viewport(), Qt::LeftButton, {}, refused);
    Settle();
    EXPECT_TRUE(User.Finished());
    EXPECT_EQ(view.GetMapFileName(), HomePath("CARD/Selvaric/Charts/NQ001.SV2"));
}

TEST_F(Journey, TheChartCardFolderEndsInARowOfOtherChartsWhereTheEarlierVersionAskedForIt) {
    if (!UseChartCardDouble()) GTEST_SKIP() << "the double of the chart-card library is not built";
    // With no volumes the scan finds nothing, so the folder holds just the chart that the test
    // adds itself.
    App().Get<TSv2Files>().SetVolumeSource([] { return std::vector<TVolume>{}; });
    // The flag is written before the library window opens, so that it is in place when the list is
    // filled.
    Settings(R"(Software\Corvane\Corvane4\Selvarin)").WriteBool("Other Selvarin Chart", true);
    auto& library = App().Get<TMapLibrary>();
    TCvnMapInfo chart;
    chart.FileName = WriteChartCard(HomePath("charts/NQ001.SV2"));
    chart.Name = "North Quay";
    chart.IsVectorMap = true;
    library.AddMapToFolder("\\" + SelvarinFolderName(), chart);
    Run("MapLibrary");
    ASSERT_TRUE(Scanned(App()));
    library.SetCurrentFolder(*library.FindFolder("\\" + SelvarinFolderName()));
    auto& window = App().Get<TCvnLibForm>();
    TSelvarinListView& charts = window.Panel().ChartList();
    // One chart and the extra row make 2.
    ASSERT_TRUE(WaitUntil([&] { return charts.isVisible() && charts.topLevelItemCount() == 2; }));
    EXPECT_EQ(charts.topLevelItem(0)->text(1), "North Quay");
    EXPECT_EQ(charts.topLevelItem(1)->text(0), "Other Selvarin\u00ae Chart...");
    Screenshot(window, "chart_card_other_row");

    // Chosen, it stands for no chart and opens nothing.
    const QString shown = App().Get<TCvnMap>().GetMapFileName();
    const QPoint other = charts.visualItemRect(charts.topLevelItem(1)).center();
    QTest::mouseClick(charts.viewport(), Qt::LeftButton, {}, other);
    QTest::mouseDClick(charts.viewport(), Qt::LeftButton, {}, other);
    Settle();
    EXPECT_TRUE(User.Finished());
    // The extra row is selected at this point, yet it must give no map, since code that takes the
    // selection would otherwise work on an entry that does not exist.
    EXPECT_EQ(window.Panel().SelectedMap(), nullptr);
    EXPECT_EQ(App().Get<TCvnMap>().GetMapFileName(), shown);
}

TEST_F(Journey, AChartCardChartOfADownloadedProductIsOpenedForTheLibrary) {
    if (!UseChartCardDouble()) GTEST_SKIP() << "the double of the chart-card library is not built";
    TZipWriter archive;
    // The file lies at the top of the archive, without the folder "charts" that the panel's file
    // name below has.
    archive.Add("NQ005.SV2", ReadWholeFile(WriteChartCard(HomePath("made/NQ005.SV2"), {"name Harbour"})));
    TExchangeService service;
    // Set before each request, and read while it is answered.
    auto served = std::make_shared<QByteArray>(archive.ToBytes());
    // The route keeps the shared pointer and not the bytes, so a new value put into it later
    // changes what the next request gets, without a second route.
    service.Server.Route("/charts/", [served](const THttpRequest&) {
        return THttpReply{200, "application/zip", *served};
    });
    TMarrowbyKappInfoX info;
    info.ProductCode = "FISH";
    info.ProductSku = "TD-FISH-1";
    info.ProductBaseUrl = service.BaseUrl() + "charts";
    info.BzbName = "nq.zip";
    info.ArchiveFormat = "ZIP";
    info.PanelFileName = "charts/NQ005.SV2";
    info.PanelDescription = "Inner Harbour";

    const std::optional<TCvnMapInfo> chart = DownloadZipProduct(info);
    ASSERT_TRUE(chart);
    // The path is the product's cache folder followed by the panel's file name, so the archive's
    // "NQ005.SV2" ends up as "charts/NQ005.SV2" below it.
    EXPECT_EQ(chart->FileName, ProductCacheFolder("FISH") + "charts/NQ005.SV2");
    // The name joins the file name without its ending and the panel's description: "NQ005" and
    // "Inner Harbour" give "NQ005 - Inner Harbour".
    EXPECT_EQ(chart->Name, "NQ005 - Inner Harbour");
    EXPECT_EQ(chart->Sku, "TD-FISH-1");
    EXPECT_TRUE(chart->IsVectorMap);
    EXPECT_TRUE(chart->InfoText.startsWith("Code: "));
    ASSERT_TRUE(chart->Bounds);
    EXPECT_DOUBLE_EQ(chart->Bounds->North, 50.2);

    // A file of the product that is no chart leaves the entry as it was.
    archive.Add("broken.SV2", "not a chart");
    *served = archive.ToBytes();
    info.PanelFileName = "charts/broken.SV2";
    // A downloaded file that is no chart gives an empty result and no exception, unlike the
    // refusal to close the shown chart further down, which throws.
    EXPECT_FALSE(DownloadZipProduct(info));

    // The chart library shows one chart at a time: the shown one closes first, with the user's leave.
    auto& view = App().Get<TCvnMap>();
    view.OpenFile(chart->FileName);
    Settle();
    ASSERT_TRUE(ShownChartCardReader());
    User.Message("Ok to close current chart?", QMessageBox::Cancel);
    info.PanelFileName = "charts/NQ005.SV2";
    // The user's Cancel reaches the caller as an exception, so it cannot be mistaken for a failed
    // download. The next line checks that the shown chart was left alone.
    EXPECT_THROW(DownloadZipProduct(info), ECorvaneSelvarinAlreadyOpen);
    EXPECT_EQ(view.GetMapFileName(), chart->FileName);
    User.Handle("MessageBox", [](QDialog& box) {
        Screenshot(box, "chart_download_close_question");
        static_cast<QMessageBox&>(box).button(QMessageBox::Ok)->click();
    });
    EXPECT_TRUE(DownloadZipProduct(info));
    EXPECT_TRUE(User.Finished());
    // The download closes the shown chart and opens none in its place, so no reader is registered
    // afterwards.
    EXPECT_FALSE(ShownChartCardReader());
}

namespace {

/// A library entry of the product FISH for a chart that the service at `baseUrl` sells in the archive "nq.zip".
TCvnMapInfo FishingChartToDownload(const char* chart, const QString& baseUrl) {
    TMarrowbyKappInfoX info;
    info.ProductCode = "FISH";
    info.ProductBaseUrl = baseUrl + "charts";
    info.BzbName = "nq.zip";
    info.ArchiveFormat = "ZIP";
    // There is no folder in this name, so the downloaded chart lies directly in the product's
    // cache folder.
    info.PanelFileName = QString(chart) + ".SV2";
    // The description repeats the number, so a downloaded entry is renamed from "NQ005" to "NQ005
    // - NQ005". The tests look it up under that name.
    info.PanelDescription = chart;
    TCvnMapInfo entry;
    entry.Name = chart;
    entry.IsVectorMap = true;
    // The file name field holds no path yet but the prefix and the whole product description as
    // XML, which is what the download works from. After the download it holds the chart's real
    // path.
    entry.FileName = DownloadEntryPrefix + info.SaveToXml();
    return entry;
}

// A plain character array cannot be joined with +, so the tests turn it into a QString before they
// append a chart's name.
constexpr const char* FishingFolder = R"(\Fishing Charts)";

// The service is created by the test and passed in, because it has to go on answering after the
// helper has returned.
class ChartDownloads : public Journey {
protected:
    /// Serves the charts NQ005 and NQ006, adds their entries to the fishing folder and selects NQ005 in the library
    /// window.
    void ServeTwoFishingCharts(TExchangeService& service) {
        TZipWriter archive;
        // Both charts go into one archive, as both entries name the same "nq.zip"; each download
        // takes its own file out of it.
        for (const char* chart : {"NQ005.SV2", "NQ006.SV2"})
            archive.Add(chart, ReadWholeFile(WriteChartCard(HomePath(QString("made/") + chart))));
        const QByteArray bytes = archive.ToBytes();
        // The route takes its own copy of the bytes, since the archive and the local array end
        // with this helper while requests come later.
        service.Server.Route("/charts/", [bytes](const THttpRequest&) {
            return THttpReply{200, "application/zip", bytes};
        });
        auto& library = App().Get<TMapLibrary>();
        for (const char* chart : {"NQ005", "NQ006"}) {
            ASSERT_TRUE(library.AddMapToFolder(FishingFolder, FishingChartToDownload(chart, service.BaseUrl())));
        }
        Run("MapLibrary");
        library.SetCurrentFolder(*library.FindFolder(FishingFolder));
        Settle();
        // The list's menu depends on the selection, so one entry is selected before a test asks
        // for the menu.
        App().Get<TCvnLibForm>().Panel().Browser().Select(
            {library.FindMapByPath(QString(FishingFolder) + R"(\NQ005)")});
    }
};

}  // namespace

TEST_F(ChartDownloads, TheChartsOfAProductFolderAreDownloadedFromTheListsMenu) {
    if (!UseChartCardDouble()) GTEST_SKIP() << "the double of the chart-card library is not built";
    TExchangeService service;
    ServeTwoFishingCharts(service);
    auto& library = App().Get<TMapLibrary>();
    const QString folder = FishingFolder;
    TMapLibraryPanel& panel = App().Get<TCvnLibForm>().Panel();

    QMenu menu;
    // Whoever adds actions to the map menu does so on this signal, so a bare menu can be filled
    // and examined without a click. The actions are found as children of the menu, by object name.
    emit panel.FillingMapMenu(menu);
    QAction* one = menu.findChild<QAction*>("DownloadCharts");
    QAction* all = menu.findChild<QAction*>("DownloadAllCharts");
    ASSERT_TRUE(one && all);
    EXPECT_EQ(one->text(), "Download Chart");
    // popup returns at once, unlike exec, so the test can take its picture and hide the menu again
    // before it triggers anything.
    menu.popup(panel.mapToGlobal(QPoint(40, 40)));
    Settle();
    Screenshot(menu, "library_download_all_charts");
    menu.hide();
    // No wait follows, so the test counts on the trigger returning after both downloads are done.
    all->trigger();
    for (const char* chart : {"NQ005", "NQ006"}) {
        const TCvnMapInfo* map = library.FindMapByPath(folder + "\\" + chart + " - " + chart);
        ASSERT_TRUE(map) << chart;
        EXPECT_FALSE(IsDownloadEntry(*map));
    }
}

TEST_F(ChartDownloads, AChartDeletedWhileTheChartsDownloadIsPassedOver) {
    if (!UseChartCardDouble()) GTEST_SKIP() << "the double of the chart-card library is not built";
    TExchangeService service;
    ServeTwoFishingCharts(service);
    auto& library = App().Get<TMapLibrary>();
    const QString folder = FishingFolder;
    TMapLibraryPanel& panel = App().Get<TCvnLibForm>().Panel();
    QMenu menu;
    emit panel.FillingMapMenu(menu);
    QAction* all = menu.findChild<QAction*>("DownloadAllCharts");
    ASSERT_TRUE(all);
    // The user deletes the second chart while the first one downloads: every window takes input meanwhile.
    QTimer::singleShot(0, &library, [&] {
        // The timer of 0 milliseconds fires at the next turn of the event loop, and that turn
        // comes inside the trigger below, while the first chart is downloading. The entry is
        // looked up at that moment, as it may no longer be there under this name.
        if (TCvnMapInfo* second = library.FindMapByPath(folder + R"(\NQ006)")) library.RemoveItem(second);
    });
    all->trigger();
    const TCvnMapInfo* first = library.FindMapByPath(folder + R"(\NQ005 - NQ005)");
    ASSERT_TRUE(first);
    EXPECT_FALSE(IsDownloadEntry(*first));
    // Both names are checked: the old one shows that the entry was not left in place, the one
    // after a download that it was not put back.
    EXPECT_EQ(library.FindMapByPath(folder + R"(\NQ006)"), nullptr);
    EXPECT_EQ(library.FindMapByPath(folder + R"(\NQ006 - NQ006)"), nullptr) << "a deleted entry stays deleted";
}

TEST_F(Journey, AChartToDownloadIsDownloadedWhenOpenedAndAProductFolderAsAWhole) {
    if (!UseChartCardDouble()) GTEST_SKIP() << "the double of the chart-card library is not built";
    TZipWriter archive;
    for (const char* chart : {"NQ005.SV2", "NQ006.SV2"})
        archive.Add(chart, ReadWholeFile(WriteChartCard(HomePath(QString("made/") + chart))));
    // The request for this one succeeds, but the file cannot be opened as a chart. It is the entry
    // that fails further down.
    archive.Add("NQ009.SV2", "not a chart");
    TExchangeService service;
    const QByteArray bytes = archive.ToBytes();
    service.Server.Route("/charts/", [bytes](const THttpRequest&) {
        return THttpReply{200, "application/zip", bytes};
    });
    // The product that the service sold the user, whose folder the library holds.
    AppSettings(R"(Quen-Link\Products\FISH)").WriteString("Name", "Fishing Charts");
    // The code FISH ties the parts together: it is the settings key here, the code in this XML and
    // the product code in each entry.
    AppSettings(R"(Quen-Link\Products\FISH)")
        .WriteString("Data", "<marrowby><maplib code=\"FISH\" name=\"Fishing Charts\" basedir=\"" + service.BaseUrl() +
                                 "charts\"/></marrowby>");
    auto& library = App().Get<TMapLibrary>();
    // The folder's last part is the product's name from the settings, below the folder of the
    // online maps. The folder in the tests above lies at the top of the library instead.
    const QString folder = "\\" + OnlineFolderName() + R"(\Fishing Charts)";
    for (const char* chart : {"NQ005", "NQ006", "NQ009"}) {
        ASSERT_TRUE(library.AddMapToFolder(folder, FishingChartToDownload(chart, service.BaseUrl())));
    }
    TMapLibraryPanel& panel = App().Get<TCvnLibForm>().Panel();
    // The pointers are kept across the downloads and read again afterwards, so a download has to
    // change an entry in place and not replace it by a new one.
    TCvnMapInfo* entries[3] = {};
    for (int i = 0; i < 3; ++i) {
        entries[i] = library.FindMapByPath(folder + "\\" + QStringList{"NQ005", "NQ006", "NQ009"}[i]);
        ASSERT_TRUE(entries[i]);
    }
    TCvnMapInfo& opened = *entries[0];
    User.Accept("SelvarinWarningDlg");
    // Activating the entry has to do both steps, download and opening, which is why the view is
    // expected to show the file from the product's cache folder.
    emit panel.Browser().ItemActivated(&opened);
    Settle();
    EXPECT_TRUE(User.Finished());
    EXPECT_FALSE(IsDownloadEntry(opened));
    EXPECT_EQ(App().Get<TCvnMap>().GetMapFileName(), ProductCacheFolder("FISH") + "NQ005.SV2");

    // The folder's menu downloads what is left of it; the library has one chart open at a time, so the shown one
    // closes first.
    library.SetCurrentFolder(*library.FindFolder(folder));
    Settle();
    QMenu menu;
    emit panel.FillingFolderMenu(menu);
    QAction* all = menu.findChild<QAction*>("DownloadAllCharts");
    ASSERT_TRUE(all);
    EXPECT_TRUE(menu.findChild<QAction*>("UpdateCharts"));
    User.Message("Ok to close current chart?", QMessageBox::Ok);
    // Two entries are left: NQ006 becomes a chart, while NQ009 stays a download entry, as the
    // check after this one asserts. Its failure has no message queued here.
    all->trigger();
    Settle();
    EXPECT_TRUE(User.Finished());
    EXPECT_FALSE(IsDownloadEntry(*entries[1]));

    // A chart that does not come is not opened, and its entry stays for another try.
    TCvnMapInfo& failed = *entries[2];
    ASSERT_TRUE(IsDownloadEntry(failed));
    // Opened by itself, the chart that fails is reported to the user.
    User.Message("Unable to load the online map.");
    emit panel.Browser().ItemActivated(&failed);
    Settle();
    EXPECT_TRUE(User.Finished());
    EXPECT_TRUE(IsDownloadEntry(failed));
    // The text of the entry is not a path, so it must not turn up as the file name of the view.
    EXPECT_FALSE(App().Get<TCvnMap>().GetMapFileName().startsWith(DownloadEntryPrefix));
}

namespace {

/// The names of the actions of the menu that `request` pops up, which is then closed; empty when none pops up.
QStringList MenuShownBy(const std::function<void()>& request, QString* menuName = nullptr) {
    QStringList names;
    // The timer is set before the request, because a menu run with exec blocks inside the request
    // until it is closed. The timer then fires in the menu's own event loop, reads the actions and
    // closes it.
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        if (menuName) *menuName = menu->objectName();
        Screenshot(*menu, "library_" + menu->objectName());
        for (const QAction* action : menu->actions()) {
            // Hidden actions are left out and a separator counts as "-", so the result is what the
            // user sees, in order.
            if (action->isVisible()) names << (action->isSeparator() ? "-" : action->objectName());
        }
        menu->close();
    });
    request();
    // When nothing blocked, the timer has not fired yet and does so here. Its function refers to
    // the local names, so it has to run before this function returns.
    QCoreApplication::processEvents();
    return names;
}

}  // namespace

TEST_F(Journey, ThePickLooksForACardPutInWhileTheLibraryWindowIsClosed) {
    if (!UseChartCardDouble()) GTEST_SKIP() << "the double of the chart-card library is not built";
    // A scan from the start has to be over before the card goes in, or it might find the card
    // itself and the pick would have nothing to offer.
    ASSERT_TRUE(Scanned(App()));
    const QString chart = WriteChartCard(HomePath("CARD/Selvaric/Charts/NQ001.SV2"));
    const auto card = [] { return std::vector<TVolume>{{HomePath("CARD/"), "CARD", true}}; };
    App().Get<TSv2Files>().SetVolumeSource(card);
    App().Get<TChartCardDrives>().SetVolumeSource(card);
    // The window's refresh timer also looks for cards, so the window has to be closed for the pick
    // to be what finds this one.
    ASSERT_FALSE(App().Get<TCvnLibForm>().isVisible());
    // The pick looks at the drives as it opens, and the card is offered.
    CancelMapPick(User);
    User.Accept("IndexSelvarinDialog");
    Run("OpenMap");
    ASSERT_TRUE(WaitUntil([&] { return User.Finished() && Scanned(App()); }));
    EXPECT_TRUE(App().Get<TMapLibrary>().FindMapByFilePath(chart));
}

// The test looks at menus and downloads nothing, so it needs neither the double of the chart-card
// library nor a service that answers.
TEST_F(Journey, TheLockedPickOffersTheDownloadsAndUpdatesOfAProduct) {
    AppSettings(R"(Quen-Link\Products\FISH)").WriteString("Name", "Fishing Charts");
    AppSettings(R"(Quen-Link\Products\FISH)")
        .WriteString("Data",
                     "<marrowby><maplib code=\"FISH\" name=\"Fishing Charts\" basedir=\"http://127.0.0.1:9/"
                     "charts\"/></marrowby>");
    auto& library = App().Get<TMapLibrary>();
    const QString folder = "\\" + OnlineFolderName() + R"(\Fishing Charts)";
    for (const char* chart : {"NQ005", "NQ006"}) {
        ASSERT_TRUE(library.AddMapToFolder(folder, FishingChartToDownload(chart, "http://127.0.0.1:9/")));
    }
    // The menus are read while the pick is open and compared after it has closed, so the results
    // are kept outside the handler.
    struct {
        QString Name;
        QStringList Actions;
    } mapMenu, folderMenu, unlockedMenu, noneSelectedMenu;
    const auto mapMenuOf = [](TMapLibraryPanel& panel, QString* name) {
        return MenuShownBy([&panel] { emit panel.Browser().ItemMenuRequested(panel.mapToGlobal(QPoint(40, 40))); },
                           name);
    };
    CancelMapPick(User, [&](QWidget& pick) {
        auto& panel = *pick.findChild<TMapLibraryPanel*>();
        // Inside this function a failed assertion leaves the handler and not the whole test.
        ASSERT_TRUE(panel.Locked());
        // The current folder belongs to the library and not to a panel. The library window below
        // therefore shows the same folder without setting it again.
        library.SetCurrentFolder(*library.FindFolder(folder));
        Settle();
        panel.Browser().Select({library.FindMapByPath(folder + R"(\NQ005)")});
        mapMenu.Actions = mapMenuOf(panel, &mapMenu.Name);
        folderMenu.Actions =
            MenuShownBy([&panel] { emit panel.Browser().FolderMenuRequested(panel.mapToGlobal(QPoint(20, 40))); },
                        &folderMenu.Name);
    });
    Run("OpenMap");
    EXPECT_TRUE(User.Finished());
    // The library window itself is not locked.
    TMapLibraryPanel& window = App().Get<TCvnLibForm>().Panel();
    window.Browser().Select({library.FindMapByPath(folder + R"(\NQ005)")});
    unlockedMenu.Actions = mapMenuOf(window, &unlockedMenu.Name);
    // An empty selection is the third case, beside the locked and the unlocked menu with a map
    // selected.
    window.Browser().Select({});
    noneSelectedMenu.Actions = mapMenuOf(window, &noneSelectedMenu.Name);
    EXPECT_EQ(mapMenu.Name, "ListLockedPopupMenu");
    // The locked menu has the three product actions and nothing that changes the library, while
    // the unlocked one begins with deleting.
    EXPECT_EQ(mapMenu.Actions, (QStringList{"DownloadCharts", "DownloadAllCharts", "UpdateCharts"}));
    EXPECT_EQ(folderMenu.Name, "TreeLockedPopupMenu");
    EXPECT_EQ(folderMenu.Actions, (QStringList{"DownloadAllCharts", "UpdateCharts"}));
    EXPECT_EQ(unlockedMenu.Name, "ListPopupMenu");
    EXPECT_EQ(unlockedMenu.Actions.first(), "DeleteMapsAction");
    EXPECT_TRUE(unlockedMenu.Actions.contains("DownloadCharts"));
    // With no map selected, the list offers what concerns the folder's maps as a whole.
    EXPECT_EQ(noneSelectedMenu.Name, "ListPopupMenu");
    EXPECT_EQ(noneSelectedMenu.Actions, (QStringList{"DownloadAllCharts", "UpdateCharts"}));
}

TEST_F(Journey, AChartOfACardThatDoesNotOpenIsReportedOnceAndNotOfferedAgain) {
    if (!UseChartCardDouble()) GTEST_SKIP() << "the double of the chart-card library is not built";
    const QString good = WriteChartCard(HomePath("CARD/Selvaric/Charts/NQ001.SV2"));
    const QString bad = WriteChartCard(HomePath("CARD/Selvaric/Charts/NQ002.SV2"), {"refuse"});
    App().Get<TSv2Files>().SetVolumeSource([] { return std::vector<TVolume>{{HomePath("CARD/"), "CARD", true}}; });
    User.Accept("IndexSelvarinDialog");
    // The message lists each refused chart on a line of its own, indented by four spaces, with its
    // full path.
    User.Message("were not imported:\n    " + bad);
    Run("ScanChartCards");
    ASSERT_TRUE(WaitUntil([&] { return User.Finished(); }));
    auto& library = App().Get<TMapLibrary>();
    EXPECT_TRUE(library.FindMapByFilePath(good));
    EXPECT_FALSE(library.FindMapByFilePath(bad));

    // Offered again on the user's asking, the card's refused chart is skipped and not reported a second time.
    User.Accept("IndexSelvarinDialog");
    Run("ScanChartCards");
    // No message is queued for this second pass, just the dialog. The card is offered again
    // because its refused chart is still not in the library.
    ASSERT_TRUE(Scanned(App()));
    Settle();
    EXPECT_TRUE(User.Finished());
    EXPECT_FALSE(library.FindMapByFilePath(bad));
}

TEST_F(Journey, ChartsOfTwoCardsThatDoNotOpenAreReportedInOneMessageAtTheEndOfThePass) {
    if (!UseChartCardDouble()) GTEST_SKIP() << "the double of the chart-card library is not built";
    const QString first = WriteChartCard(HomePath("CARD-A/Selvaric/Charts/NQ003.SV2"), {"refuse"});
    const QString second = WriteChartCard(HomePath("CARD-B/Selvaric/Charts/NQ004.SV2"), {"refuse"});
    App().Get<TSv2Files>().SetVolumeSource([] {
        return std::vector<TVolume>{{HomePath("CARD-A/"), "CARD-A", true}, {HomePath("CARD-B/"), "CARD-B", true}};
    });
    // Each card has its own dialog, so two answers are queued, while the single message after them
    // covers both cards.
    User.Accept("IndexSelvarinDialog").Accept("IndexSelvarinDialog");
    // The charts are listed in the order of the volumes, CARD-A before CARD-B.
    User.Message("were not imported:\n    " + first + "\n    " + second);
    Run("ScanChartCards");
    ASSERT_TRUE(WaitUntil([&] { return User.Finished(); }));
    // The queue is used up when the first message is answered, so the event loop gets another turn
    // in which a second one could show.
    Settle();
    EXPECT_TRUE(User.Finished()) << "no second report";
}

TEST_F(Journey, AnEarlierCopyOfACardIsReplacedOnlyWhenTheUserSaysSo) {
    if (!UseChartCardDouble()) GTEST_SKIP() << "the double of the chart-card library is not built";
    UseHardDiskCache.Set(true);
    auto& files = App().Get<TSv2Files>();
    for (const auto answer : {QMessageBox::Yes, QMessageBox::No}) {
        // The value of the button serves as a number to keep the two rounds apart: Yes is 16384
        // and gives "CARD-16384/", No is 65536 and gives "CARD-65536/". The second card therefore
        // shares no path with the first.
        const TVolume card{HomePath(QString("CARD-%1/").arg(int(answer))), "CARD", true};
        const QString chart = WriteChartCard(card.Root + QString("Selvaric/Charts/NQ00%1.SV2").arg(int(answer)));
        // A chart with another name than the one on the card, so its presence shows whether the
        // old copy is still there.
        const QString copied = WriteChartCard(GetChartCardCacheFolder(ChartCardIdentity(card)) + "Selvaric/old.SV2");
        ASSERT_FALSE(copied.isEmpty());
        // The card is captured by value, because the scanner keeps this function after the round's
        // variables are gone.
        files.SetVolumeSource([card] { return std::vector<TVolume>{card}; });
        User.Accept("IndexSelvarinDialog");
        User.Message("A cache entry for this memory card already exists", answer);
        Run("ScanChartCards");
        ASSERT_TRUE(Scanned(App()));
        Settle();
        EXPECT_TRUE(User.Finished());
        // After Yes the old file is gone, after No it is still there.
        EXPECT_EQ(QFile::exists(copied), answer == QMessageBox::No);
        // The card is indexed either way.
        EXPECT_TRUE(App().Get<TMapLibrary>().FindMapByFilePath(chart));
    }
}

TEST_F(Journey, TheChartsOfARegisteredFolderAreIndexedWithTheUsersLeave) {
    if (!UseChartCardDouble()) GTEST_SKIP() << "the double of the chart-card library is not built";
    App().Get<TSv2Files>().SetVolumeSource([] { return std::vector<TVolume>{}; });
    const QString kept = WriteChartCard(HomePath("installed/NQ001.SV2"));
    // The folder is registered as the data of a named value; the names "Charts" here and "More"
    // below just keep the entries apart.
    AppSettings(R"(Selvarin\Folders)").WriteString("Charts", HomePath("installed"));
    auto& library = App().Get<TMapLibrary>();

    User.Message("Do you want to index the charts now?", QMessageBox::Yes);
    Run("ScanChartCards");
    ASSERT_TRUE(Scanned(App()));
    Settle();
    EXPECT_TRUE(User.Finished());
    const TCvnMapInfo* indexed = library.FindMapByFilePath(kept);
    ASSERT_TRUE(indexed);
    EXPECT_TRUE(library.GetLibraryPathOfMap(*indexed).startsWith("\\" + SelvarinFolderName()));

    // A chart declined once is not offered again in the run; one that the library has is not offered at all.
    const QString declined = WriteChartCard(HomePath("machine/NQ002.SV3"));
    // The same key is written for the whole machine this time, and the chart ends in SV3 instead
    // of SV2, so the pass has to read both scopes and accept both endings.
    Settings(AppSettings(R"(Selvarin\Folders)").Key(), SettingsScope::Machine).WriteString("More", HomePath("machine"));
    // Declined, it ends the pass: a card put in meanwhile is not offered in it.
    InsertCard(App());
    // No answer for the card's index dialog is queued, though InsertCard has just given the scan a
    // volume.
    User.Message("Do you want to index the charts now?", QMessageBox::No);
    Run("ScanChartCards");
    ASSERT_TRUE(Scanned(App()));
    Settle();
    EXPECT_TRUE(User.Finished());
    EXPECT_FALSE(library.FindMapByFilePath(declined));
    // The card is taken out again, so that the declined chart is all that is left and the pass has
    // nothing new to report.
    App().Get<TSv2Files>().SetVolumeSource([] { return std::vector<TVolume>{}; });
    User.Message("No new Selvarin");
    Run("ScanChartCards");
    ASSERT_TRUE(Scanned(App()));
    Settle();
    EXPECT_TRUE(User.Finished());

    // A double click on the free part of the library's tool bar offers what was declined again.
    Run("MapLibrary");
    User.Message("Do you want to index the charts now?", QMessageBox::Yes);
    // This way in forgets the earlier No, while the menu command in the step before kept to it.
    QTest::mouseDClick(&Child<QWidget>(App().Get<TCvnLibForm>(), "SpacerPanel"), Qt::LeftButton);
    ASSERT_TRUE(Scanned(App()));
    Settle();
    EXPECT_TRUE(User.Finished());
    EXPECT_TRUE(library.FindMapByFilePath(declined));
}
