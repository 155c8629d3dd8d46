/*
 * Runs the tile loader against a local HTTPS server and checks what reaches the screen cells and
 * the cache. The fixture points the links of map code US at that server, and each loading test
 * lays out cells, calls LoadView and looks at the signals that come back. The pictures served
 * carry the address they were asked for, so a cell's tile tells which request filled it. The
 * recorded signals pile up over several loads, so a test empties completions before any later load
 * it waits for. The links are shared by the whole process and are cleared around each test.
 */
#include "online/maps/tile_requests.h"

#include <QCoreApplication>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSet>

#include "core/crypto/blowfish.h"
#include "support/online/https_server.h"
#include "support/test_support.h"

namespace {

// The digit after the letter picks a form of the value: with X = 1234, %X1 gives 1234, %X2 its
// upper half 12 and %X3 its lower half 34. %S1 takes the zoom, 13, while %S2 takes the text passed
// as the last argument. A percent sign that starts no known placeholder stays as it stands, so
// 100% and %Q1 come through unchanged.
TEST(TileUrlTest, ExpandsEveryPlaceholder) {
    const TTileAddress address{.Product = 1, .Layer = 1, .Zoom = 13, .Zone = 14, .X = 1234, .Y = 5678};
    struct TCase {
        const char* Pattern;
        const char* Url;
    };
    const TCase cases[] = {
        {"https://t/%X2/%X3/%Y2/%Y3", "https://t/12/34/56/78"},
        {"https://t/%S1?s=%S2&l=%T1&z=%Z1", "https://t/13?s=50000&l=1&z=14"},
        {"https://t/%X1/%X1-%Y1", "https://t/1234/1234-5678"},
        {"https://t/100%/%Q1/%X1%", "https://t/100%/%Q1/1234%"},
        {"", ""},
    };
    for (const TCase& c : cases) EXPECT_EQ(MakeTileUrl(c.Pattern, address, "50000"), c.Url) << c.Pattern;
    // A negative coordinate keeps its sign, and the fields left out of the address are zero.
    EXPECT_EQ(MakeTileUrl("https://t/%X1", {.X = -7}, ""), "https://t/-7");
}

class TileRequestsTest : public testing::Test {
protected:
    void SetUp() override {
        THttpsServer::TrustInThisProcess();
        ASSERT_TRUE(server.Start());
        // The loader is never handed this pointer, yet the tests see its tiles in Count(), so both
        // work on the same cache. The tests hold it to count what was kept.
        cache = AcquireTileCache(100'000'000, HomePath("cache"));
        TMarrowbyLink::Instance().Clear();
        // The pattern contains the server's address, so the server has to be started before the
        // links are loaded. Links left from an earlier test would name another server, hence the
        // Clear() before.
        ASSERT_TRUE(TMarrowbyLink::Instance().LoadLinks(
            "1", ("<marrowby><map code='US'><links><source pattern='" + server.BaseUrl() +
                  "/tiles/%S1/%Z1/%X1/%Y1.png' expires='2090-01-01'/></links></map></marrowby>")
                     .toUtf8()));
        QObject::connect(&list, &TReqTileArray::TileReady, [this](int index) { ready.push_back(index); });
        // Records how many tiles were ready when the view completed, so one vector shows both how
        // often and when: {3} means a single completion, after the third tile.
        QObject::connect(&list, &TReqTileArray::ViewComplete, [this] { completions.push_back(int(ready.size())); });
    }
    void TearDown() override {
        cache.reset();
        TMarrowbyLink::Instance().Clear();
    }

    // Cell i gets X = firstX + i, so the same firstX asks for the same tiles again and another one
    // for new tiles. LayOut(4) after LayOut(2) repeats 100 and 101, which may be cached, and adds
    // 102 and 103.
    void LayOut(int cells, int firstX = 100) {
        list.Requests.clear();
        for (int i = 0; i < cells; ++i) {
            list.Requests.push_back(TReqTileArray::MakeRequest(
                {.Product = 1, .Layer = 1, .Zoom = 13, .Zone = 14, .X = firstX + i, .Y = 50}, 10, {}, i * 200, 0));
        }
    }

    // Gives an empty text both for a cell without a tile and for one that holds the blank tile. A
    // test that must tell them apart looks at Tile itself.
    QByteArray AddressShown(int index) const {
        return THttpsServer::AddressOfTile(list.Requests[index].Tile.value_or(QByteArray()));
    }

    THttpsServer server;
    std::shared_ptr<TMarrowbyCache> cache;
    TReqTileArray list{[](int, int zoom) { return QString::number(zoom); }};
    std::vector<int> ready;
    std::vector<int> completions;
};

TEST_F(TileRequestsTest, DownloadsNewestFirstAndThenServesFromTheCache) {
    LayOut(3);
    list.LoadView();
    ASSERT_TRUE(WaitUntil([&] { return !completions.empty(); }));
    EXPECT_EQ(completions, std::vector<int>{3}) << "complete after the last tile, once";
    // The cell laid out last is fetched first, so the indexes come in falling order.
    EXPECT_EQ(ready, (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(AddressShown(0), "/tiles/13/14/100/50.png");
    EXPECT_EQ(cache->Count(), 3);

    server.ClearRequests();
    ready.clear();
    completions.clear();
    // No wait follows this call: the signals for cached tiles have to be emitted before LoadView
    // returns.
    list.LoadView();
    EXPECT_EQ(completions, std::vector<int>{3}) << "cached tiles come at once";
    EXPECT_EQ(server.RequestCount(), 0);
    EXPECT_EQ(AddressShown(2), "/tiles/13/14/102/50.png");
}

TEST_F(TileRequestsTest, AMissingTileIsTheEmptyTileAndTheOthersGoOn) {
    // The route covers X = 101 alone, so cells 0 and 2 still get their pictures from the server's
    // normal answer.
    server.Route("/tiles/13/14/101/", [](const THttpRequest&) { return THttpReply{404, "text/plain", "no"}; });
    LayOut(3);
    list.LoadView();
    ASSERT_TRUE(WaitUntil([&] { return !completions.empty(); }));
    EXPECT_FALSE(list.IsOffline()) << "a 404 is no lost connection";
    EXPECT_EQ(AddressShown(1), "");
    // A white pixel proves that the cell holds a real, drawable picture, which the empty address
    // above could not show.
    EXPECT_EQ(QImage::fromData(*list.Requests[1].Tile).pixel(5, 5), qRgb(255, 255, 255));
    EXPECT_EQ(AddressShown(0), "/tiles/13/14/100/50.png");
    EXPECT_EQ(cache->Count(), 3) << "the empty tile is kept for the missing one";
}

TEST_F(TileRequestsTest, AKilledServerCompletesTheViewOfflineAndTheCacheServes) {
    LayOut(2);
    list.LoadView();
    ASSERT_TRUE(WaitUntil([&] { return !completions.empty(); }));
    server.Stop();
    int lost = 0;
    QObject::connect(&list, &TReqTileArray::ConnectionLost, [&](TConnectionFault fault) {
        ++lost;
        EXPECT_EQ(fault, TConnectionFault::Unreachable);
    });
    completions.clear();
    LayOut(4);  // two cached, two not
    list.LoadView();
    ASSERT_TRUE(WaitUntil([&] { return !completions.empty(); }));
    // Cells 2 and 3 both lack a tile, but the loss is told once for the whole view, not once per
    // cell.
    EXPECT_EQ(lost, 1);
    EXPECT_TRUE(list.IsOffline());
    EXPECT_EQ(AddressShown(1), "/tiles/13/14/101/50.png");
    EXPECT_EQ(AddressShown(3), "");
    EXPECT_TRUE(list.Requests[3].Substitute);
    EXPECT_EQ(cache->Count(), 2) << "the stand-ins for a lost connection are not kept";

    Settle();
    const int asked = server.RequestCount();
    completions.clear();
    list.LoadView();
    EXPECT_EQ(completions.size(), 1u) << "offline, the view completes at once";
    Settle();
    EXPECT_EQ(server.RequestCount(), asked) << "offline, nothing is fetched";
}

TEST_F(TileRequestsTest, ACutReplyAndAnUntrustedServerLoseTheConnection) {
    std::vector<TConnectionFault> faults;
    QObject::connect(&list, &TReqTileArray::ConnectionLost, [&](TConnectionFault fault) { faults.push_back(fault); });
    // The first round cuts replies from a trusted server, the second sends whole replies from an
    // untrusted one, so each round has one cause and one expected fault.
    for (const bool cut : {true, false}) {
        server.SetCutReplies(cut);
        server.SetUntrusted(!cut);
        // The round before left the list offline, and an offline list fetches nothing; without
        // this the second round would complete without meeting its fault.
        list.SetOffline(false);
        completions.clear();
        LayOut(1, cut ? 10 : 20);
        list.LoadView();
        ASSERT_TRUE(WaitUntil([&] { return !completions.empty(); }));
        EXPECT_TRUE(list.IsOffline()) << cut;
        EXPECT_EQ(cache->Count(), 0) << "half a tile is never kept";
    }
    EXPECT_EQ(faults, (std::vector{TConnectionFault::CutShort, TConnectionFault::Untrusted}));
}

TEST_F(TileRequestsTest, AServerThatRefusesEveryTileLosesTheConnectionAndKeepsNoBlankTile) {
    std::vector<TConnectionFault> faults;
    QObject::connect(&list, &TReqTileArray::ConnectionLost, [&](TConnectionFault fault) { faults.push_back(fault); });
    for (const int status : {401, 403, 429}) {
        server.Route("/tiles/", [status](const THttpRequest&) { return THttpReply{status, "text/plain", "no"}; });
        list.SetOffline(false);
        completions.clear();
        // Integer division gives 40, 40 and 42, so 401 and 403 ask for the same two cells and 429
        // for the next two. Unlike a 404, none of these may leave a blank tile in the cache.
        LayOut(2, status / 10);
        list.LoadView();
        ASSERT_TRUE(WaitUntil([&] { return !completions.empty(); })) << status;
        EXPECT_TRUE(list.IsOffline()) << status;
        EXPECT_EQ(cache->Count(), 0) << status << ": a refusal is no tile to keep";
    }
    EXPECT_EQ(faults, std::vector(3, TConnectionFault::Refused));
    EXPECT_EQ(ConnectionFaultText(TConnectionFault::Refused), "The map server refused the request.");
}

/// Counts the network replies freed while they still emit finished(), which Qt forbids: the reply goes on after the
/// signal, as an abort does, which emits it from within.
class TReplyWatch : public QObject {
public:
    // A filter on the application object sees the events of the other objects in its thread, which
    // lets the watch find network managers it is given no pointer to.
    TReplyWatch() { QCoreApplication::instance()->installEventFilter(this); }
    ~TReplyWatch() override { QCoreApplication::instance()->removeEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        // A reply is made the child of its manager, which then hears of it first.
        auto* network = event->type() == QEvent::ChildAdded ? qobject_cast<QNetworkAccessManager*>(watched) : nullptr;
        // A manager gets a child for every reply, so the set keeps the watch from connecting twice
        // and counting one reply several times.
        if (network && !managers_.contains(network)) {
            managers_ << network;
            connect(network, &QNetworkAccessManager::finished, this, [this](QNetworkReply* reply) {
                finishing_ = reply;
                // The comparison adds 1 if the reply dies while it is still the finishing one,
                // else 0. Only the address is compared, so the dying object is not touched.
                connect(reply, &QObject::destroyed, this,
                        [this, reply] { FreedWhileFinishing += finishing_ == reply; });
                // The queued call runs once control is back in the event loop, after finished()
                // has been left. A reply freed by deleteLater() from a later slot is deleted after
                // this reset and so does not count.
                QMetaObject::invokeMethod(
                    this, [this] { finishing_ = nullptr; }, Qt::QueuedConnection);
            });
        }
        // False lets the event go on to its receiver; the watch only listens.
        return false;
    }

    int FreedWhileFinishing = 0;

private:
    QSet<QObject*> managers_;
    QObject* finishing_ = nullptr;
};

TEST_F(TileRequestsTest, AReplyFarLargerThanATileIsBrokenOffAndNeverKept) {
    // Has to exist before the first load, because it learns of a manager from the child added to
    // it.
    TReplyWatch watch;
    // Past the limit before the stall, after which the reply tells its progress again and is broken off.
    server.Route("/tiles/13/14/101/", [](const THttpRequest&) {
        return THttpReply{.ContentType = "image/png", .Body = QByteArray(20 * 1024 * 1024, 'x'), .StallMs = 300};
    });
    LayOut(3);
    list.LoadView();
    ASSERT_TRUE(WaitUntil([&] { return !completions.empty(); }));
    EXPECT_EQ(AddressShown(2), "/tiles/13/14/102/50.png");
    EXPECT_EQ(AddressShown(1), "");
    // Tile 102 comes first and is kept. Tile 101 is broken off, which takes the list offline, so
    // tile 100 is not kept either.
    EXPECT_EQ(cache->Count(), 1) << "only the tile that came whole is kept";
    Settle();
    EXPECT_EQ(watch.FreedWhileFinishing, 0);

    // Broken off, it counts as a lost connection; once that is over, tiles come again.
    list.SetOffline(false);
    completions.clear();
    LayOut(1, 30);
    list.LoadView();
    ASSERT_TRUE(WaitUntil([&] { return !completions.empty(); }));
    EXPECT_EQ(AddressShown(0), "/tiles/13/14/30/50.png") << "the downloads go on after the one broken off";
}

TEST_F(TileRequestsTest, ATileForAViewLeftBehindIsDropped) {
    server.SetDelay(200);
    LayOut(1, 10);
    list.LoadView();
    // Cancelling before the server has seen the request would only test a download that never
    // began.
    ASSERT_TRUE(WaitUntil([&] { return server.RequestCount() > 0; })) << "the tile is on its way";
    list.CancelView();
    LayOut(1, 30);
    server.SetDelay(0);
    completions.clear();
    list.LoadView();
    ASSERT_TRUE(WaitUntil([&] { return !completions.empty(); }));
    EXPECT_EQ(AddressShown(0), "/tiles/13/14/30/50.png");
    EXPECT_EQ(cache->Count(), 1) << "the stale tile did not reach the cache";
}

TEST_F(TileRequestsTest, EncipheredTilesCountAsMissingWithoutARequest) {
    TMarrowbyLink::Instance().Clear();
    ASSERT_TRUE(TMarrowbyLink::Instance().LoadLinks(
        "1", ("<marrowby><map code='US'><links><source pattern='" + server.BaseUrl() +
              "/tiles/%X1.png' encrypted='1'/></links></map></marrowby>")
                 .toUtf8()));
    LayOut(2);
    list.LoadView();
    ASSERT_TRUE(WaitUntil([&] { return !completions.empty(); }));
    EXPECT_EQ(server.RequestCount(), 0);
    EXPECT_FALSE(list.IsOffline());
    EXPECT_EQ(AddressShown(0), "");
    EXPECT_EQ(cache->Count(), 0) << "a tile that no key has read is not kept as the empty one";
}

TEST_F(TileRequestsTest, EncipheredTilesAreShownDecipheredWithTheKeyTextOfTheirMap) {
    const QByteArray key = "North-Quay-7";
    // The service enciphers each picture whole, from a zero chain, padded to whole blocks; one tile is cut short.
    server.Route("/sealed/", [key](const THttpRequest& request) {
        TBlowfishVector chain{};
        const QByteArray sealed = BlowfishEncrypt(THttpsServer::TilePicture(request.Path()), key, true, chain);
        // Blowfish works on blocks of 8 bytes, so a length shortened by 3 is no longer a multiple
        // of 8: 64 bytes would become 61.
        return THttpReply{200, "application/octet-stream",
                          request.Path().contains("/101.") ? sealed.chopped(3) : sealed};
    });
    struct TCase {
        const char* KeyText;
        const char* FirstShown;
    };
    // The wrong key first: what it could not read is not kept, so the right key that comes after reads it.
    for (const TCase c : {TCase{"South-Quay-7", ""}, TCase{"North-Quay-7", "/sealed/100.png"}}) {
        // The key text is part of the map's links, so another key means loading the links anew.
        TMarrowbyLink::Instance().Clear();
        ASSERT_TRUE(TMarrowbyLink::Instance().LoadLinks(
            "1", ("<marrowby><map code='US' key='" + QString(c.KeyText) + "'><links><source pattern='" +
                  server.BaseUrl() + "/sealed/%X1.png' encrypted='1'/></links></map></marrowby>")
                     .toUtf8()));
        completions.clear();
        LayOut(2);
        list.LoadView();
        ASSERT_TRUE(WaitUntil([&] { return !completions.empty(); })) << c.KeyText;
        EXPECT_EQ(AddressShown(0), c.FirstShown) << c.KeyText;
        EXPECT_EQ(AddressShown(1), "") << "whole blocks or none";
        EXPECT_FALSE(list.IsOffline());
    }
}

TEST_F(TileRequestsTest, BlankCellsCountWithoutAnyRequest) {
    LayOut(2);
    for (TTileReq& request : list.Requests) request.Blank = true;
    list.LoadView();
    // Blank cells are reported as ready too, both of them inside LoadView, so the count is 2
    // without a wait.
    EXPECT_EQ(completions, std::vector<int>{2});
    EXPECT_EQ(server.RequestCount(), 0);
    EXPECT_EQ(cache->Count(), 0);
}

}  // namespace
