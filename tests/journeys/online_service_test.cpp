/*
 * Drives the program's own windows against a local exchange service, to check how an account's
 * files, products and map links reach the waypoints, the map library and the map. A journey first
 * gives the service its files, products or routes, then queues with User the answers to the
 * dialogs it expects, in order, and starts a command with Run. The dialogs come up while that
 * command runs, so their handlers do much of the checking, and User.Finished() afterwards tells
 * whether the queued answers were used. What the service received is then read from its list of
 * requests and its files. Links, product notices and settings outlive a single window, so the
 * journeys reset them where a result depends on them.
 */
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "core/ui/library_browser.h"
#include "libraries/waypoints/ui/waypoints_window.h"
#include "libraries/waypoints/waypoint_library.h"
#include "maplibrary/map_library.h"
#include "maplibrary/ui/library_panel.h"
#include "maplibrary/ui/library_window.h"
#include "mapview/map_view.h"
#include "online/maps/map_links.h"
#include "online/maps/marrowby_reader.h"
#include "online/maps/online_products.h"
#include "online/maps/ui/marrowby_map.h"
#include "online/service/map_products.h"
#include "online/service/products/chart_products.h"
#include "online/service/products/product_info.h"
#include "online/service/quenlink_protocol.h"
#include "online/service/remembered_login.h"
#include "platform/archive.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/settings.h"
#include "support/app/journey.h"
#include "support/charts/chart_card_fixture.h"
#include "support/exchange/foreign_files.h"
#include "support/maplibrary/library_maps.h"
#include "support/maplibrary/map_pick.h"
#include "support/online/exchange_service.h"
#include "support/online/kept_secrets.h"

namespace {

// Base of the journeys: each starts with a service of its own, the program's server setting
// pointing at it, and the login stored. A journey that needs the user to be asked for the account
// has to take the login away first with SetRememberLogin(false, false).
class OnlineService : public Journey {
protected:
    void SetUp() override {
        // The products that an earlier test's account gave, with links to its own server, are not this one's.
        ClearMarrowbyMapInfos();
        Journey::SetUp();
        // The address is known only when the service member exists, which holds here because the
        // fixture is constructed before SetUp runs.
        Settings(R"(Software\Corvane)").WriteString("Quen-Link Server", service.BaseUrl());
        SetRememberLogin(true, true);
        // StoreLogin answers with an error text, empty on success. A failed ASSERT in SetUp makes
        // the framework skip the test body, so no journey goes on without its login.
        ASSERT_EQ(StoreLogin(service.Email, service.Password), "");
    }

    // Members are built in the order they are declared and destroyed in reverse, so this one is in
    // place before the service starts and goes after it.
    TKeptSecrets secrets;
    TExchangeService service;
};

// Follows one file both ways: downloaded through the services dialog and the exchange window into
// the library, then uploaded from the waypoints window's menu as a share. The three handlers
// queued first form a chain, each dialog opening the next by what its handler does.
TEST_F(OnlineService, TheUserLogsInAndTakesAnOnlineFileIntoTheLibrary) {
    service.AddFile(
        "Harbours.gpx",
        "<?xml version=\"1.0\"?><gpx version=\"1.1\" creator=\"x\" xmlns=\"http://www.topografix.com/GPX/1/1\">"
        "<wpt lat=\"57.7\" lon=\"11.9\"><name>Harbour</name></wpt><wpt lat=\"57.6\" lon=\"11.8\">"
        "<name>Light</name></wpt></gpx>",
        "application/gpx+xml", "Two harbours");
    service.Products = "<product name=\"USA Topo Maps\" kind=\"Marrowby\" expiry=\"2027-03-01\"/>";
    User.Handle("MarrowbyInfoDialog",
                [](QDialog& dialog) {
                    // The panel's position is waited for, so that the list is read and the picture
                    // taken once the panel stands at the left edge.
                    ASSERT_TRUE(WaitUntil([&] { return Child<QWidget>(dialog, "MapsPanel").pos().x() == 0; }));
                    EXPECT_GE(Child<QTreeWidget>(dialog, "ProductListView").topLevelItemCount(), 1);
                    Screenshot(dialog, "online_services");
                    // Emitting the label's signal stands for a click on its link. It brings up the
                    // file list that the next handler answers.
                    emit Child<QLabel>(dialog, "Label21").linkActivated("go");
                })
        .Handle("QuenlinkDialog",
                [](QDialog& dialog) {
                    auto& list = Child<QTreeWidget>(dialog, "ListView");
                    ASSERT_EQ(list.topLevelItemCount(), 1);
                    list.setCurrentItem(list.topLevelItem(0));
                    Screenshot(dialog, "online_exchange_window");
                    dialog.accept();
                })
        .Handle("ExchangeDialog", [](QDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle(), "Quen-Link Exchange");
            Press(dialog, "DownloadAllWaypointButton");
            Screenshot(dialog, "online_exchange");
            dialog.reject();
        });
    Run("ManageOnlineServices");
    EXPECT_TRUE(User.Finished());
    auto& library = App().Get<TWaypointLibrary>();
    // The file holds two wpt elements, Harbour and Light, and the library had to end with just
    // those two items.
    ASSERT_EQ(library.ItemCount(), 2);

    // And back from the waypoints window, shared as a KMZ.
    Run("Waypoints");
    auto& window = App().Get<TCvnWPForm>();
    // The browser selects by item id, and a waypoint's pointer serves as its id here.
    std::vector<TItemId> all;
    for (TCvnWP* waypoint : library.AllItems()) all.push_back(waypoint);
    window.Browser().Select(all);
    // The list's menu shares them, with a comment.
    User.Accept("EditStringDlg",
                [](QDialog& dialog) {
                    EXPECT_EQ(dialog.windowTitle(), "Add Facebook Comment");
                    EXPECT_EQ(Child<QLabel>(dialog, "PromptLabel").text(), "Enter Comment:");
                    Child<QLineEdit>(dialog, "TextEdit").setText("Two harbours of Gothenburg");
                })
        .Accept("QuenlinkLoginDialog")
        .Message("Successfully shared on Facebook!");
    // Queued before the menu is asked for, because the lambda needs an open popup: it runs when
    // the event loop next turns, with the menu as the active popup. The dialogs that the share
    // brings up are already queued with User by then.
    QTimer::singleShot(0, [] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_TRUE(menu);
        EXPECT_TRUE(Child<QAction>(*menu, "SendtoQuenlink1").isEnabled());
        Child<QAction>(*menu, "ShareonFacebook1").trigger();
        menu->close();
    });
    emit window.Browser().ItemMenuRequested(window.mapToGlobal(QPoint(40, 40)));
    Settle();
    EXPECT_TRUE(User.Finished());
    // The name ends in .kml, but the content must be a KMZ, which is a ZIP archive and so begins
    // with the letters PK.
    const QByteArray shared = service.Files().value("Corvane Facebook.kml");
    EXPECT_TRUE(shared.startsWith("PK"));
    // The share is the latest thing sent, so its form fields are in the last request. The mimetype
    // field has to agree with the packed content, not with the file's name.
    const QList<THttpRequest> requests = service.Server.Requests();
    const auto upload = TExchangeService::Fields(requests.back().Body);
    EXPECT_EQ(upload.value("facebook"), "1");
    EXPECT_EQ(upload.value("mimetype"), "application/vnd.google-earth.kmz");
    EXPECT_EQ(upload.value("description"), "Two harbours of Gothenburg");
    EXPECT_TRUE(App().Commands.Find("WaypointsQuenlinkExchange")) << "the window's own button opens the exchange";

    // With nothing selected the folder can still be sent, but nothing shared.
    window.Browser().Select({});
    // The same queued look at the menu as before, now only reading which actions are enabled.
    // Closing the menu lets the journey go on.
    QTimer::singleShot(0, [] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_TRUE(menu);
        EXPECT_TRUE(Child<QAction>(*menu, "SendtoQuenlink1").isEnabled());
        EXPECT_FALSE(Child<QAction>(*menu, "ShareonFacebook1").isEnabled());
        menu->close();
    });
    emit window.Browser().ItemMenuRequested(window.mapToGlobal(QPoint(40, 40)));
    Settle();
}

// The product carries its links inside its own XML, so a double click in the product list is
// enough to open the map and fetch tiles from the service.
TEST_F(OnlineService, AnOnlineMapOfTheAccountOpensFromTheProductList) {
    // The links sit in one instance shared by the whole process. They are cleared here and again
    // at the end, so that links to this journey's server do not reach another journey.
    TMarrowbyLink::Instance().Clear();
    // A request whose path begins with /us/ gets a picture made from that path, so whatever tile
    // the map asks for is answered.
    service.Server.Route("/us/", [](const THttpRequest& request) {
        return THttpReply{200, "image/png", THttpsServer::TilePicture(request.Target)};
    });
    // The link document is XML within XML, wrapped in CDATA so that the outer parser takes it as
    // plain text. Its source pattern begins with this service's own address followed by us/, which
    // is why the tile requests arrive at the /us/ route.
    service.Products =
        "<product name=\"USA Topo Maps\" kind=\"Marrowby\" expiry=\"2027-03-01\"><link_document><![CDATA["
        "<marrowby><map code=\"US\" name=\"USA Topo Map\"><links><source pattern=\"" +
        service.BaseUrl().toUtf8() +
        "us/%S2/%Z1/%X1/%Y1.png\" encrypted=\"0\" expires=\"2099-06-30\"/></links></map>"
        "</marrowby>]]></link_document></product>";
    User.Handle("MarrowbyInfoDialog", [](QDialog& dialog) {
        auto& list = Child<QTreeWidget>(dialog, "ProductListView");
        // The list fills after the dialog has opened, so the rows are waited for before one is
        // looked up.
        ASSERT_TRUE(WaitUntil([&] { return list.topLevelItemCount() > 0; }));
        const QList<QTreeWidgetItem*> rows = list.findItems("USA Topo Maps", Qt::MatchExactly);
        ASSERT_FALSE(rows.isEmpty());
        emit list.itemDoubleClicked(rows.front(), 0);
    });
    Run("ManageOnlineServices");
    EXPECT_TRUE(User.Finished());
    // The name of the open map is built from the code attribute of the map element, US, and not
    // from the product's title.
    EXPECT_EQ(App().Get<TCvnMap>().GetMapFileName(), "MARROWBY:US");
    auto* map = App().Get<TCvnMap>().HostAs<TMarrowbyMap>();
    ASSERT_NE(map, nullptr);
    // Tiles arrive in the background. Only when loading is over is the last request sure to be
    // settled and the picture worth taking.
    ASSERT_TRUE(WaitUntil([&] { return !map->IsLoading(); }));
    Settle();
    EXPECT_TRUE(service.Server.Requests().back().Target.startsWith("/us/"));
    Screenshot(Window(), "online_map_from_account");
    TMarrowbyLink::Instance().Clear();
}

// Opens the same map four ways in one run: with the login remembered, without it, again after the
// user declined, and after a spell offline. The phases build on each other, so their order
// matters: the third depends on the refusal in the second.
TEST_F(OnlineService, AnOnlineMapOpenedWithoutLinksTakesThemFromTheAccount) {
    TMarrowbyLink::Instance().Clear();
    service.Server.Route("/us/", [](const THttpRequest& request) {
        return THttpReply{200, "image/png", THttpsServer::TilePicture(request.Target)};
    });
    service.Products =
        "<product name=\"USA Topo Maps\" kind=\"Marrowby\" expiry=\"2027-03-01\"><link_document><![CDATA["
        "<marrowby><map code=\"US\" name=\"USA Topo Map\"><links><source pattern=\"" +
        service.BaseUrl().toUtf8() +
        "us/%S2/%Z1/%X1/%Y1.png\" encrypted=\"0\" expires=\"2099-06-30\"/></links></map>"
        "</marrowby>]]></link_document></product>";
    // `then` plays the user after the choice of the map.
    const auto openUsMap = [this](const std::function<void()>& then = {}) {
        // The choice of the map is queued before whatever `then` adds, because User expects the
        // dialogs in the order they come up: first the product box, then any notice or services
        // dialog that follows it.
        User.Accept("OnlineProductDialog",
                    [](QDialog& dialog) { Child<QComboBox>(dialog, "OnlineProductBox").setCurrentIndex(0); });
        if (then) then();
        Run("OnlineMaps");
        Settle();
    };
    // Counts the tile requests so far, leaving out those for the login or the product list. The
    // phases compare two counts, since the service keeps its requests for the whole journey.
    const auto tilesAsked = [this] {
        return std::ranges::count_if(service.Server.Requests(),
                                     [](const THttpRequest& request) { return request.Target.startsWith("/us/"); });
    };

    // With the login remembered, no window comes up.
    openUsMap();
    auto* map = App().Get<TCvnMap>().HostAs<TMarrowbyMap>();
    ASSERT_NE(map, nullptr);
    // Two things have to come about by themselves: the links from the account, and then at least
    // one tile fetched with them.
    ASSERT_TRUE(WaitUntil([&] { return TMarrowbyLink::Instance().HasLinks("US") && tilesAsked() > 0; }));
    ASSERT_TRUE(WaitUntil([&] { return !map->IsLoading(); }));
    Settle();
    EXPECT_TRUE(User.Finished());

    // Without it, in a run that has heard nothing from the account, the notice tells of the map and the services
    // dialog asks; closed, nothing is fetched.
    App().Get<TCvnMap>().CloseMap();
    // Both stores have to go to imitate a fresh run. With the links left the map would need no
    // account, and with the product notices left the program would already know of the map.
    TMarrowbyLink::Instance().Clear();
    ClearMarrowbyMapInfos();
    SetRememberLogin(false, false);
    // Taken after the map is closed and before it is opened again, so that an equal count later
    // means the refusal kept the map from fetching a single tile.
    const auto asked = tilesAsked();
    openUsMap([this] {
        User.Accept("MarrowbyAvailableDialog");
        User.Reject("MarrowbyInfoDialog");
    });
    ASSERT_TRUE(WaitUntil([&] { return User.Finished(); }));
    Settle();
    EXPECT_FALSE(TMarrowbyLink::Instance().HasLinks("US"));
    EXPECT_EQ(tilesAsked(), asked);

    // Once a product and run: the same map opened again asks nothing.
    App().Get<TCvnMap>().CloseMap();
    // Only the choice of the map is queued this time, so the notice and the services dialog have
    // no answer waiting. The links stay absent, as nobody logged in.
    openUsMap();
    EXPECT_TRUE(User.Finished());
    EXPECT_FALSE(TMarrowbyLink::Instance().HasLinks("US"));

    // Back from the offline mode, the account is asked again.
    SetRememberLogin(true, true);
    // The login was taken away for the phases before, so it has to be stored again, not just
    // marked as remembered.
    ASSERT_EQ(StoreLogin(service.Email, service.Password), "");
    // The command is a switch: the first run takes the map offline, the second brings it back, and
    // it is the second that makes the program ask the account.
    Run("OnlineOffline");
    // The map was closed and opened since the pointer was last taken, so it is fetched anew
    // instead of using the old one.
    map = App().Get<TCvnMap>().HostAs<TMarrowbyMap>();
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(map->IsOffline());
    Run("OnlineOffline");
    ASSERT_TRUE(WaitUntil([] { return TMarrowbyLink::Instance().HasLinks("US"); }));
    EXPECT_TRUE(User.Finished());
    TMarrowbyLink::Instance().Clear();
}

// Covers three situations after the offline box is cleared: the dialog would be held back by a
// setting or an earlier offer, the links are already known, and there is no service address. The
// dialog has to come up in the first two and stay away in the third.
TEST_F(OnlineService, TurningWorkOfflineOffInTheMapSettingsShowsTheServicesDialogWhereItWouldNotComeUpByItself) {
    service.Server.Route("/us/", [](const THttpRequest& request) {
        return THttpReply{200, "image/png", THttpsServer::TilePicture(request.Target)};
    });
    service.Products =
        "<product name=\"USA Topo Maps\" kind=\"Marrowby\" expiry=\"2027-03-01\"><link_document><![CDATA["
        "<marrowby><map code=\"US\" name=\"USA Topo Map\"><links><source pattern=\"" +
        service.BaseUrl().toUtf8() +
        "us/%S2/%Z1/%X1/%Y1.png\" encrypted=\"0\" expires=\"2099-06-30\"/></links></map>"
        "</marrowby>]]></link_document></product>";
    const auto tilesAsked = [this] {
        return std::ranges::count_if(service.Server.Requests(),
                                     [](const THttpRequest& request) { return request.Target.startsWith("/us/"); });
    };
    // One reason for the dialog not to appear by itself: Arrange brings it about, and Why names it
    // in the failure messages, as the loop would otherwise not tell which case broke.
    struct TCase {
        const char* Why;
        std::function<void()> Arrange;
    };
    // Arrange runs inside the loop, after the common reset, so that the reset cannot undo it. The
    // second case calls WasShownForProduct only for the mark it leaves.
    const TCase cases[] = {
        {"\"Display Dialog\" is off", [] { AppSettings("Quen-Link").WriteBool("Display Dialog", false); }},
        {"the product was offered already", [] { WasShownForProduct("USA Topo Map"); }},
    };
    for (const TCase& c : cases) {
        // The online map that goes stores its settings as it goes, before they are set for the next.
        App().Get<TCvnMap>().OpenFile("WORLDMAP:");
        Settle();
        // So that the tiles come from the service, not from what the case before stored.
        QFile::remove(MarrowbyCacheFolder() + "/Marrowby.cache");
        TMarrowbyLink::Instance().Clear();
        TMarrowbyLink::Instance().SetOfflineConfirmed(true);
        ClearMarrowbyMapInfos();
        SetRememberLogin(false, false);
        // Makes the map open offline, which is asserted before the real step. Without that,
        // clearing the box later would change nothing and the case would prove nothing.
        AppSettings("Marrowby").WriteBool("Cache_Only", true);
        c.Arrange();
        User.Accept("OnlineProductDialog",
                    [](QDialog& dialog) { Child<QComboBox>(dialog, "OnlineProductBox").setCurrentIndex(0); });
        Run("OnlineMaps");
        auto* map = App().Get<TCvnMap>().HostAs<TMarrowbyMap>();
        ASSERT_NE(map, nullptr) << c.Why;
        ASSERT_TRUE(map->IsOffline()) << c.Why;
        Settle();
        ASSERT_TRUE(User.Finished()) << c.Why;
        // The starting count for this pass. The service is the same in both passes, so the second
        // begins with the first one's tiles already counted, and only a higher number shows that
        // new ones were fetched.
        const auto asked = tilesAsked();

        // Set from inside the dialog's handler, which captures it by reference. It must therefore
        // stay alive until the queued answers are used, which the wait below sees to.
        bool shown = false;
        User.Accept("MarrowbySetupDialog",
                    [](QDialog& dialog) { Child<QCheckBox>(dialog, "CacheOnlyCheckBox").setChecked(false); });
        User.Handle("MarrowbyInfoDialog", [&](QDialog& dialog) {
            shown = true;
            Screenshot(dialog, "online_services_after_going_online");
            // The edits and the button are looked up within the login frame and not in the whole
            // dialog, so that the login's own OKButton is the one pressed.
            auto& frame = Child<QWidget>(dialog, "QuenlinkLoginFrame");
            Child<QLineEdit>(frame, "EmailEdit").setText(service.Email);
            Child<QLineEdit>(frame, "PasswordEdit").setText(service.Password);
            Press(frame, "OKButton");
        });
        Run("OnlineMapSettings");
        ASSERT_TRUE(WaitUntil([&] { return User.Finished(); })) << c.Why;
        EXPECT_TRUE(shown) << c.Why;
        EXPECT_FALSE(map->IsOffline()) << c.Why;
        EXPECT_TRUE(TMarrowbyLink::Instance().HasLinks("US")) << c.Why;
        // Two conditions in one wait: a tile asked for since the count was taken, and loading
        // over. Loading alone could be over before the first request goes out.
        EXPECT_TRUE(WaitUntil([&] { return tilesAsked() > asked && !map->IsLoading(); })) << c.Why;
        Settle();
        if (shown) Screenshot(Window(), "online_map_after_going_online");
        // Undoes what the first case wrote, so that the second is held back by its own reason only
        // and the steps after the loop start from the setting switched on.
        AppSettings("Quen-Link").WriteBool("Display Dialog", true);
    }
    // With the product's links known, the user's own switch still brings the dialog up, as the settings ask.
    auto* map = App().Get<TCvnMap>().HostAs<TMarrowbyMap>();
    ASSERT_NE(map, nullptr);
    // The map is online after the loop, so it first has to be put offline through the same dialog
    // to have something to turn off again.
    User.Accept("MarrowbySetupDialog",
                [](QDialog& dialog) { Child<QCheckBox>(dialog, "CacheOnlyCheckBox").setChecked(true); });
    Run("OnlineMapSettings");
    ASSERT_TRUE(WaitUntil([&] { return User.Finished(); }));
    ASSERT_TRUE(map->IsOffline());
    bool shownAgain = false;
    User.Accept("MarrowbySetupDialog",
                [](QDialog& dialog) { Child<QCheckBox>(dialog, "CacheOnlyCheckBox").setChecked(false); });
    // The dialog is rejected this time. The map must still end up online, since it already has the
    // links from the last pass.
    User.Reject("MarrowbyInfoDialog", [&](QDialog&) { shownAgain = true; });
    Run("OnlineMapSettings");
    ASSERT_TRUE(WaitUntil([&] { return User.Finished(); }));
    EXPECT_TRUE(shownAgain);
    EXPECT_FALSE(map->IsOffline());

    // Without an address of the service there is no account to ask: the map goes on with the links it has.
    const QString address = QuenlinkServerSetting.Get();
    QuenlinkServerSetting.Set({});
    // Goes offline and then back online. Only the settings dialog is queued in each pass. The last
    // pass clears the box, which is why the map is expected online afterwards.
    for (const bool offline : {true, false}) {
        User.Accept("MarrowbySetupDialog",
                    [offline](QDialog& dialog) { Child<QCheckBox>(dialog, "CacheOnlyCheckBox").setChecked(offline); });
        Run("OnlineMapSettings");
        ASSERT_TRUE(WaitUntil([&] { return User.Finished(); }));
        Settle();
        EXPECT_TRUE(User.Finished()) << "no services dialog";
    }
    EXPECT_FALSE(map->IsOffline());
    QuenlinkServerSetting.Set(address);
    TMarrowbyLink::Instance().Clear();
}

// The product's folder in the library is found by its name, so the folder made here carries the
// same name as the product that the service reports.
TEST_F(OnlineService, ViewMapsOfAProductPicksAMapInTheOpenMapDialogAtItsFolder) {
    service.Products = "<product name=\"Fishing Charts\" kind=\"Kapp\" expiry=\"2027-03-01\"/>";
    auto& library = App().Get<TMapLibrary>();
    const QString folder = "\\" + OnlineFolderName() + "\\Fishing Charts";
    ASSERT_TRUE(library.AddMapToFolder(folder, SquareMap("Bay", {57.5, 11.25}, 0.1)));
    User.Handle("MarrowbyInfoDialog", [](QDialog& dialog) {
        auto& list = Child<QTreeWidget>(dialog, "ProductListView");
        ASSERT_TRUE(WaitUntil([&] { return !list.findItems("Fishing Charts", Qt::MatchExactly).isEmpty(); }));
        QTreeWidgetItem* row = list.findItems("Fishing Charts", Qt::MatchExactly).front();
        // Set before the menu is requested, for it has to find the popup open. The action is
        // looked up by its visible text, then the menu is closed before the action is triggered,
        // as happens with a click, so that the dialog it opens is not met with a popup still up.
        QTimer::singleShot(0, [] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            const QList<QAction*> actions = menu->actions();
            const auto view = std::ranges::find(actions, QString("&View Maps..."), &QAction::text);
            menu->close();
            if (view != actions.end()) (*view)->trigger();
        });
        // The signal carries a position in the list's viewport, the same coordinates that
        // visualItemRect gives, so the centre of the row hits that row.
        emit list.customContextMenuRequested(list.visualItemRect(row).center());
    });
    QString shown;
    bool locked = false;
    // The pick is cancelled when the callback is done, so what it shows is copied into the locals
    // while it is still open.
    CancelMapPick(User, [&](QWidget& pick) {
        shown = library.CurrentFolder() ? library.CurrentFolder()->Path() : QString();
        locked = pick.findChild<TMapLibraryPanel*>()->Locked();
        Screenshot(pick, "open_map_at_product_folder");
    });
    // Starts in a different folder, so that finding the product's folder later can only be the
    // work of the menu action.
    library.SetCurrentFolder(*library.FindFolder("\\Maps"));
    Run("ManageOnlineServices");
    EXPECT_TRUE(User.Finished());
    EXPECT_EQ(shown, folder);
    EXPECT_TRUE(locked);
    EXPECT_EQ(library.CurrentFolder()->Path(), folder) << "the pick is the library window, which stays where it showed";
}

namespace {

/// An entry of the product FISH for a chart that the service at `baseUrl` sells in the archive "nq.zip".
TCvnMapInfo ChartOfArchive(const QString& chart, const QString& baseUrl) {
    TMarrowbyKappInfoX info;
    info.ProductCode = "FISH";
    // The base ends in a slash, so appending charts gives a path that the /charts/ route of
    // ServeCharts can answer.
    info.ProductBaseUrl = baseUrl + "charts";
    info.BzbName = "nq.zip";
    info.ArchiveFormat = "ZIP";
    info.PanelFileName = chart + ".SV2";
    TCvnMapInfo entry;
    entry.Name = chart;
    entry.IsVectorMap = true;
    // The entry has no file yet. Its file name holds the prefix followed by the order as XML, and
    // IsDownloadEntry tells such an entry from a downloaded chart. For NQ005 the XML names the
    // panel file NQ005.SV2 within nq.zip.
    entry.FileName = DownloadEntryPrefix + info.SaveToXml();
    return entry;
}

/// Serves the charts of the product FISH, all in one archive.
void ServeCharts(TExchangeService& service, const QStringList& charts) {
    // Each chart becomes one member of the archive under the name that ChartOfArchive asks for,
    // chart plus .SV2. A chart left out of the list is thus an entry that can be ordered but not
    // found.
    TZipWriter archive;
    for (const QString& chart : charts) {
        const QString file = chart + ".SV2";
        archive.Add(file, ReadWholeFile(WriteChartCard(HomePath("made/" + file))));
    }
    // The bytes are captured by value, because the writer is gone when this function returns while
    // the route goes on answering. The path under /charts/ is not looked at: each request gets the
    // whole archive.
    service.Server.Route("/charts/", [zip = archive.ToBytes()](const THttpRequest&) {
        return THttpReply{200, "application/zip", zip};
    });
}

}  // namespace

// Opening one of several charts selected in the library window downloads all of them. A chart that does not come
// keeps the Open Map dialog open, with the chart chosen.
TEST_F(OnlineService, OpeningOneOfTheChartsSelectedDownloadsThemAllAndOneThatFailsKeepsTheChoiceOpen) {
    if (!UseChartCardDouble()) GTEST_SKIP() << "the double of the chart-card library is not built";
    // Three charts are packed, while four entries are made below. NQ009 is left out on purpose, to
    // be the one whose download fails.
    ServeCharts(service, {"NQ005", "NQ006", "NQ007"});
    auto& library = App().Get<TMapLibrary>();
    const QString folder = "\\" + OnlineFolderName() + R"(\Fishing Charts)";
    // The library's own entries, kept by position: 0 to 3 are NQ005, NQ006, NQ007 and NQ009. A
    // download changes an entry in place, so these pointers show its state afterwards.
    std::vector<TCvnMapInfo*> entries;
    for (const char* chart : {"NQ005", "NQ006", "NQ007", "NQ009"}) {
        entries.push_back(library.AddMapToFolder(folder, ChartOfArchive(chart, service.BaseUrl())));
        ASSERT_TRUE(entries.back());
    }
    Run("MapLibrary");
    TMapLibraryPanel& window = App().Get<TCvnLibForm>().Panel();
    window.Browser().Select({entries[0], entries[1]});
    User.Accept("SelvarinWarningDlg");
    // Activates one of the two selected charts. NQ006 becomes the open map, NQ005 comes along
    // because it was selected, and NQ007 stays an order.
    emit window.Browser().ItemActivated(entries[1]);
    Settle();
    EXPECT_TRUE(User.Finished());
    EXPECT_EQ(App().Get<TCvnMap>().GetMapFileName(), ProductCacheFolder("FISH") + "NQ006.SV2");
    EXPECT_FALSE(IsDownloadEntry(*entries[0])) << "downloaded with the chart opened";
    EXPECT_TRUE(IsDownloadEntry(*entries[2])) << "not selected";

    // The first half left a map open. It is closed so that HasMap() at the end can tell whether
    // the failed chart opened anything.
    App().Get<TCvnMap>().CloseMap();
    bool stayed = false;
    const TCvnMapInfo* chosen = nullptr;
    CancelMapPick(User, [&](QWidget& pick) {
        TMapLibraryPanel& panel = *pick.findChild<TMapLibraryPanel*>();
        library.SetCurrentFolder(*library.FindFolder(folder));
        Settle();
        panel.Browser().Select({entries[3]});
        // A real click on OK, so the dialog itself decides whether to close. The failure message
        // comes up during this click, and its answer is queued before the command is run.
        QTest::mouseClick(&Child<QPushButton>(pick, "OKButton"), Qt::LeftButton);
        Settle();
        // Read before the callback returns, since the pick is cancelled right after it and would
        // be hidden in either case.
        stayed = pick.isVisible();
        chosen = panel.SelectedMap();
    });
    User.Message("Cannot open");
    Run("OpenMap");
    EXPECT_TRUE(User.Finished());
    EXPECT_TRUE(stayed) << "NQ009 is not in the archive";
    EXPECT_EQ(chosen, entries[3]);
    EXPECT_FALSE(App().Get<TCvnMap>().HasMap());
}

// Only one waypoint's name is changed, so anything else that differs in the saved archive is a
// loss on the way through the exchange window.
TEST_F(OnlineService, AKmzOfTheAccountWithoutItsExtensionOpensAndSavedBackKeepsItsPhotosAndAllElse) {
    // Returns the text of the KML document packed into the file, which is the measure for what
    // comes back at the end.
    const QString document = WriteForeignKmz(HomePath("korita.kmz"));
    // Stored as Korita without .kmz, so the name gives no hint of the format.
    service.AddFile("Korita", ReadWholeFile(HomePath("korita.kmz")), "application/vnd.google-earth.kmz");
    User.Handle("QuenlinkDialog",
                [](QDialog& dialog) {
                    auto& list = Child<QTreeWidget>(dialog, "ListView");
                    ASSERT_EQ(list.topLevelItemCount(), 1);
                    list.setCurrentItem(list.topLevelItem(0));
                    dialog.accept();
                })
        .Handle("ExchangeDialog", [&](QDialog& dialog) {
            TFolderTree& tree = Child<TLibraryBrowser>(dialog, "WaypointDeviceBrowser").Tree();
            std::optional<TItemId> lookout;
            // The browser has no lookup by name here, so the folders are walked and the last item
            // called Lookout is taken.
            for (const TFolder* folder : tree.Folders()) {
                for (TItemId item : folder->ItemIds()) {
                    if (tree.NameOf(item) == "Lookout") lookout = item;
                }
            }
            if (!lookout) {
                // Reports and rejects instead of asserting, because an ASSERT would return with
                // the dialog still open, while the command waits for it to close.
                ADD_FAILURE() << "the file's waypoints are not listed";
                return dialog.reject();
            }
            Child<TLibraryBrowser>(dialog, "WaypointDeviceBrowser").RenameItem(*lookout, "View");
            // Queued before the press, since the message comes up while the button's click is
            // still being handled.
            User.Message("Successfully sent to Quen-Link!");
            Press(dialog, "SaveButton");
            dialog.reject();
        });
    Run("QuenlinkExchange");
    EXPECT_TRUE(User.Finished());

    const TZipReader archive = TZipReader::FromBytes(service.Files().value("Korita"));
    QStringList names;
    for (const TZipEntry& entry : archive.Entries()) names << entry.Name;
    // Compares the list as a whole, so a lost picture, an added entry and a changed order would
    // each fail.
    EXPECT_EQ(names, (QStringList{"doc.kml", "images/harbour.jpg", "images/chart.png"}));
    const QString saved = QString::fromUtf8(archive.Read(*archive.Find("doc.kml")));
    // The saved document must equal the original text with the one name replaced, character for
    // character, so rewriting or reformatting the rest would show.
    EXPECT_EQ(saved, QString(document).replace("<name>Lookout</name>", "<name>View</name>"));
}

// The press on Cancel may or may not be taken, depending on whether the progress window already
// blocks it. Either is allowed; what must not happen is that Cancel closes the file window and the
// exchange opens all the same.
TEST_F(OnlineService, CancelPressedWhileTheChosenFileBeginsToDownloadOpensNoExchange) {
    service.AddFile("Coast.gpx", "<gpx>coast</gpx>", "application/gpx+xml");
    // Holds the answer back for 700 ms. The click at 50 ms and the look at the progress window at
    // 500 ms both fall within that time.
    service.Server.Route("/GetData", [](const THttpRequest&) {
        return THttpReply{.ContentType = "application/xml", .Body = "<gpx>coast</gpx>", .StallMs = 700};
    });
    bool cancelTaken = false;
    bool progressShown = false;
    bool exchangeShown = false;
    User.Handle("QuenlinkDialog",
                [&](QDialog& dialog) {
                    auto& list = Child<QTreeWidget>(dialog, "ListView");
                    list.setCurrentItem(list.topLevelItem(0));
                    QObject::connect(&dialog, &QDialog::rejected, [&] { cancelTaken = true; });
                    auto& buttons = Child<QDialogButtonBox>(dialog, {});
                    QPushButton* cancel = buttons.button(QDialogButtonBox::Cancel);
                    // Before the progress window shows, then while it is up.
                    QTimer::singleShot(50, cancel, [cancel] { QTest::mouseClick(cancel, Qt::LeftButton); });
                    // The dialog is the timer's context object, so the lambda, which uses the
                    // dialog, is dropped if the dialog is destroyed first.
                    QTimer::singleShot(500, &dialog, [&] {
                        auto* progress = dialog.findChild<QWidget*>("RequestProgress");
                        progressShown = progress && progress->isVisible();
                        if (progressShown) Screenshot(*progress, "online_download_progress");
                    });
                    // Last in the handler, as the download starts with this click and both timers
                    // have to be running by then.
                    buttons.button(QDialogButtonBox::Ok)->click();
                })
        .Handle("ExchangeDialog", [&](QDialog& dialog) {
            exchangeShown = true;
            dialog.reject();
        });
    // User.Finished() is not checked here: when Cancel is taken, the answer for the exchange
    // window rightly stays unused.
    Run("QuenlinkExchange");
    EXPECT_TRUE(progressShown);
    EXPECT_FALSE(cancelTaken && exchangeShown) << "Cancel closed the file window, yet the exchange opened";
}

TEST_F(OnlineService, TheFilesDescriptionShowsInTheExchangeAndSaveSendsTheUsersChange) {
    service.AddFile("Harbours.gpx",
                    "<?xml version=\"1.0\"?><gpx version=\"1.1\" creator=\"x\" "
                    "xmlns=\"http://www.topografix.com/GPX/1/1\"><wpt lat=\"57.7\" lon=\"11.9\"><name>Harbour</name>"
                    "</wpt></gpx>",
                    "application/gpx+xml", "Two harbours");
    // A starting value that no description has, so a dialog that did not come up can be told from
    // one that offered an empty text.
    QString offered = "not asked";
    User.Handle("QuenlinkDialog",
                [](QDialog& dialog) {
                    auto& list = Child<QTreeWidget>(dialog, "ListView");
                    ASSERT_EQ(list.topLevelItemCount(), 1);
                    list.setCurrentItem(list.topLevelItem(0));
                    dialog.accept();
                })
        .Handle("ExchangeDialog", [&](QDialog& dialog) {
            auto& memo = Child<QPlainTextEdit>(dialog, "DescriptionMemo");
            EXPECT_TRUE(memo.isVisible());
            const QString host = Child<QLabel>(dialog, "WaypointStatusLabel").text();
            // The emptiness check is needed, because contains() is true for an empty string and a
            // blank label would pass.
            EXPECT_TRUE(!host.isEmpty() && service.BaseUrl().contains(host)) << host.toStdString();
            EXPECT_EQ(Child<QLabel>(dialog, "WaypointStatusFileLabel").text(), "Harbours.gpx");
            EXPECT_EQ(memo.toPlainText(), "Two harbours");
            EXPECT_FALSE(Child<QPushButton>(dialog, "SaveButton").isEnabled());
            memo.setFocus();
            // The cursor is moved to the end first, so that the typed text follows the old one and
            // gives \"Two harbours and a light\". Real key presses are used, since it is the
            // user's edit that must enable Save.
            memo.moveCursor(QTextCursor::End);
            QTest::keyClicks(&memo, " and a light");
            Screenshot(dialog, "online_exchange_description");
            User.Message("Successfully sent to Quen-Link!");
            Press(dialog, "SaveButton");
            // Read right after the save and before Save As, while the save is still the last
            // request.
            const auto saved = TExchangeService::Fields(service.Server.Requests().back().Body);
            EXPECT_EQ(saved.value("description"), "Two harbours and a light");
            EXPECT_EQ(saved.value("mimetype"), "application/gpx+xml");
            EXPECT_NE(saved.value("facebook"), "1");
            EXPECT_FALSE(Child<QPushButton>(dialog, "SaveButton").isEnabled()) << "all is saved";

            // Queued inside the handler, for these dialogs belong to the press of Save As that
            // follows. The offered text is copied before it is replaced, to be compared once the
            // command is over.
            User.Accept("QuenlinkNewDialog",
                        [&](QDialog& name) {
                            auto& description = Child<QPlainTextEdit>(name, "DescriptionMemo");
                            offered = description.toPlainText();
                            Child<QLineEdit>(name, "FileNameEdit").setText("Harbours 2.gpx");
                            description.setPlainText("The copy");
                        })
                .Message("Successfully sent to Quen-Link!");
            Press(dialog, "SaveAsButton");
            // After Save As the window goes on with the copy: it takes over both the new
            // description and the new file name.
            EXPECT_EQ(memo.toPlainText(), "The copy");
            EXPECT_EQ(Child<QLabel>(dialog, "WaypointStatusFileLabel").text(), "Harbours 2.gpx");
            dialog.reject();
        });
    Run("QuenlinkExchange");
    EXPECT_TRUE(User.Finished());
    EXPECT_EQ(offered, "Two harbours and a light") << "Save As offers the description that was saved";
    const auto copy = TExchangeService::Fields(service.Server.Requests().back().Body);
    EXPECT_EQ(copy.value("description"), "The copy");
    EXPECT_TRUE(service.Files().contains("Harbours 2.gpx"));
}

// Pressing Share puts the window into a sharing state that the cancelled comment does not undo.
// The journey checks that state by its buttons and then leaves it by a plain Save.
TEST_F(OnlineService, AShareCancelledAtItsCommentStillLeavesTheWindowSharing) {
    WriteForeignKmz(HomePath("korita.kmz"));
    service.AddFile("Korita.kmz", ReadWholeFile(HomePath("korita.kmz")), "application/vnd.google-earth.kmz");
    int requests = 0;
    User.Handle("QuenlinkDialog",
                [](QDialog& dialog) {
                    auto& list = Child<QTreeWidget>(dialog, "ListView");
                    ASSERT_EQ(list.topLevelItemCount(), 1);
                    list.setCurrentItem(list.topLevelItem(0));
                    dialog.accept();
                })
        .Handle("ExchangeDialog", [&](QDialog& dialog) {
            // The listing and the download are already counted here, so only what the window sends
            // from now on makes a difference: with 4 requests at this point, the end must show 5.
            requests = service.Server.RequestCount();
            User.Reject("EditStringDlg");
            Press(dialog, "ShareButton");
            for (const char* name : {"OpenButton", "SaveAsButton", "SaveButton"})
                EXPECT_FALSE(Child<QPushButton>(dialog, name).isEnabled()) << name << " while sharing";
            EXPECT_TRUE(Child<QPushButton>(dialog, "ShareButton").isEnabled());
            // A plain Save of a change leads out of it.
            auto& memo = Child<QPlainTextEdit>(dialog, "DescriptionMemo");
            // In the sharing state Save is disabled until something changes, so the description is
            // edited to enable it.
            memo.setPlainText("Korita again");
            ASSERT_TRUE(Child<QPushButton>(dialog, "SaveButton").isEnabled());
            User.Handle("MessageBox", [](QDialog& box) { box.accept(); });
            Press(dialog, "SaveButton");
            EXPECT_TRUE(Child<QPushButton>(dialog, "OpenButton").isEnabled()) << "after a plain Save";
            dialog.reject();
        });
    Run("QuenlinkExchange");
    EXPECT_TRUE(User.Finished());
    EXPECT_EQ(service.Server.RequestCount(), requests + 1) << "the cancelled share sent nothing, the plain Save once";
}

// The comment and the file's description travel in the same field of the upload, so the journey
// checks that the comment goes out while the window keeps the description it had.
TEST_F(OnlineService, AShareCommentGoesWithTheShareAndLeavesTheFilesOwnDescription) {
    WriteForeignKmz(HomePath("korita.kmz"));
    service.AddFile("Korita.kmz", ReadWholeFile(HomePath("korita.kmz")), "application/vnd.google-earth.kmz",
                    "Photos of Korita");
    User.Handle("QuenlinkDialog",
                [](QDialog& dialog) {
                    auto& list = Child<QTreeWidget>(dialog, "ListView");
                    ASSERT_EQ(list.topLevelItemCount(), 1);
                    list.setCurrentItem(list.topLevelItem(0));
                    dialog.accept();
                })
        .Handle("ExchangeDialog", [&](QDialog& dialog) {
            User.Accept("EditStringDlg",
                        [](QDialog& comment) { Child<QLineEdit>(comment, "TextEdit").setText("Great day"); })
                .Message("Successfully shared on Facebook!");
            Press(dialog, "ShareButton");
            const auto shared = TExchangeService::Fields(service.Server.Requests().back().Body);
            EXPECT_EQ(shared.value("description"), "Great day");
            EXPECT_EQ(shared.value("facebook"), "1");
            EXPECT_EQ(shared.value("mimetype"), "application/vnd.google-earth.kmz");
            // The memo must still show the file's description, although the upload just carried
            // Great day in its place.
            EXPECT_EQ(Child<QPlainTextEdit>(dialog, "DescriptionMemo").toPlainText(), "Photos of Korita");
            // The window stays sharing: no other file, and no plain save.
            for (const char* name : {"OpenButton", "SaveAsButton"})
                EXPECT_FALSE(Child<QPushButton>(dialog, name).isEnabled()) << name << " after a share";
            Screenshot(dialog, "online_exchange_sharing");
            dialog.reject();
        });
    Run("QuenlinkExchange");
    EXPECT_TRUE(User.Finished());
}

/// New in the exchange window with the name of a file of the account, in another case: the user is asked, and No
/// goes back to the name and leaves the file on the service as it was.
TEST_F(OnlineService, ANewFileUnderTheNameOfOneOfTheAccountAsksBeforeItWouldReplaceIt) {
    // Kept in a variable because the same bytes are compared with the service's file at the end.
    const QByteArray harbours =
        "<?xml version=\"1.0\"?><gpx version=\"1.1\" creator=\"x\" xmlns=\"http://www.topografix.com/GPX/1/1\">"
        "<wpt lat=\"57.7\" lon=\"11.9\"><name>Harbour</name></wpt></gpx>";
    service.AddFile("Harbours.gpx", harbours, "application/gpx+xml", "Two harbours");
    User.Handle("QuenlinkDialog",
                [](QDialog& dialog) {
                    ASSERT_EQ(Child<QTreeWidget>(dialog, "ListView").topLevelItemCount(), 1);
                    // The name dialog and the question run inside this press, so the file list is
                    // rejected only after the user has given up on the new name.
                    Press(dialog, "BtnNew");
                    dialog.reject();
                })
        .Accept("QuenlinkNewDialog",
                [](QDialog& dialog) { Child<QLineEdit>(dialog, "FileNameEdit").setText("harbours"); })
        .Handle("MessageBox",
                [](QDialog& box) {
                    // The box answers to the name MessageBox and is handed over as a plain dialog;
                    // the cast gives access to its text and buttons.
                    auto& question = static_cast<QMessageBox&>(box);
                    // The typed name harbours has got its extension, and harbours.gpx is matched
                    // with Harbours.gpx without regard to case.
                    EXPECT_EQ(question.text(), "harbours.gpx already exists on Quen-Link. Replace it?");
                    ASSERT_TRUE(question.button(QMessageBox::Yes));
                    Screenshot(box, "online_new_name_taken");
                    question.button(QMessageBox::No)->click();
                })
        .Reject("QuenlinkNewDialog", [](QDialog& dialog) {
            EXPECT_EQ(Child<QLineEdit>(dialog, "FileNameEdit").text(), "harbours.gpx") << "the name is offered again";
        });
    Run("QuenlinkExchange");
    EXPECT_TRUE(User.Finished());
    // Checked in two ways: the old file has the same bytes, and the count of 1 rules out a second
    // file whose name differs only in case.
    EXPECT_EQ(service.Files().value("Harbours.gpx"), harbours);
    EXPECT_EQ(service.Files().size(), 1);
    // Requests as such are expected, since the file list had to be fetched. Only an upload would
    // be wrong, so the paths are searched for that one.
    EXPECT_FALSE(std::ranges::any_of(service.Server.Requests(), [](const THttpRequest& request) {
        return request.Path().endsWith("/PutData.xml");
    })) << "nothing was sent";
}

// Rejecting the login must end the command before anything goes out, which the request count of 0
// shows. SetUp stored a login, so it has to be dropped first.
TEST_F(OnlineService, WithoutARememberedAccountTheExchangeAsksForTheLogin) {
    SetRememberLogin(false, false);
    User.Reject("QuenlinkLoginDialog", [](QDialog& dialog) { Screenshot(dialog, "online_login"); });
    Run("QuenlinkExchange");
    EXPECT_TRUE(User.Finished());
    EXPECT_EQ(service.Server.RequestCount(), 0);
}

}  // namespace
