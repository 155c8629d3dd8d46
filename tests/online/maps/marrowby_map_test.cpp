/*
 * Drives the online map inside a real map view against a local tile server, through opening,
 * panning, zooming, losing the service and getting it back. The fixture starts the server first,
 * because the link document loaded into the shared TMarrowbyLink instance contains its address;
 * then it registers the products as map kinds and shows the view. Tests open or move the view,
 * wait until it no longer loads, and compare pixels with positions, tile requests or the server's
 * count. Scale 25000 is zoom 12 with 4 metres a pixel, on which the comparison with cs2cs rests.
 */
#include "online/maps/ui/marrowby_map.h"

#include <QScopeGuard>

#include "mapview/display_settings.h"
#include "mapview/map_kinds.h"
#include "mapview/map_view.h"
#include "online/maps/map_links.h"
#include "online/maps/online_products.h"
#include "online/maps/tile_cache.h"
#include "platform/settings.h"
#include "support/dialog_script.h"
#include "support/online/https_server.h"
#include "support/test_support.h"

namespace {

/// UTM in `zone` on the US product's NAD83, as PROJ computes it.
QPointF Cs2csUtm(int zone, const TLatLong& p) {
    const QByteArray output =
        RunTool("cs2cs",
                {"-f", "%.4f", "+proj=longlat", "+datum=WGS84", "+to", "+proj=utm", "+zone=" + QString::number(zone),
                 "+ellps=GRS80", "+towgs84=-0.9889,1.9074,0.5029,0.025916,0.009428,0.011595,0.000935"},
                QByteArray::number(p.Longitude, 'f', 9) + ' ' + QByteArray::number(p.Latitude, 'f', 9) + '\n');
    const QList<QByteArray> fields = output.simplified().split(' ');
    return {fields.value(0).toDouble(), fields.value(1).toDouble()};
}

class MarrowbyMapTest : public testing::Test {
protected:
    void SetUp() override {
        THttpsServer::TrustInThisProcess();
        ASSERT_TRUE(server.Start());
        // The instance is shared by the whole process, so links of an earlier test must go before
        // new ones load; TearDown clears them again.
        TMarrowbyLink::Instance().Clear();
        ASSERT_TRUE(TMarrowbyLink::Instance().LoadLinks(
            "1", ("<marrowby><map code='US'><links><source pattern='" + server.BaseUrl() +
                  "/us/%S1/%Z1/%X1/%Y1.png' expires='2090-01-01'/></links></map></marrowby>")
                     .toUtf8()));
        for (int product = 1; product <= 4; ++product) {
            kinds.AddPseudoPath(ProductMapId(product), MakeHost<TMarrowbyMap>);
        }
        view.resize(800, 600);
        view.show();
    }
    void TearDown() override { TMarrowbyLink::Instance().Clear(); }

    TMarrowbyMap& Map() { return *view.HostAs<TMarrowbyMap>(); }

    void Open(const TLatLong& centre) {
        view.OpenMap({.Path = "MARROWBY:US", .Position = centre, .TargetScale = 25000});
        ASSERT_TRUE(view.HostAs<TMarrowbyMap>());
        WaitForView();
    }

    void WaitForView() {
        // IsLoading is also false before a load has begun, so pending work is let run first;
        // without that the wait could end at once.
        Settle();
        ASSERT_TRUE(WaitUntil([&] { return !Map().IsLoading(); }));
        Settle();
    }

    /// The address that the tile under a window pixel shows.
    QByteArray AddressAt(const QPoint& pixel) {
        // The right and lower bounds are exclusive, so a pixel on the border of two tiles belongs
        // to one of them. The text is built from the cell's address in the order of the link
        // pattern, not read from the picture, and is empty when no cell lies there.
        const auto& requests = Map().Reader().Requests().Requests;
        const auto cell = std::ranges::find_if(requests, [&](const TTileReq& r) {
            return r.Left <= pixel.x() && pixel.x() < r.Left + r.Width && r.Top <= pixel.y() && pixel.y() < r.Top + 200;
        });
        if (cell == requests.end()) return {};
        const TTileAddress& a = cell->Address;
        return QString("/us/%1/%2/%3/%4.png").arg(a.Zoom).arg(a.Zone).arg(a.X).arg(a.Y).toUtf8();
    }

    THttpsServer server;
    // Declared before the view, which is constructed with it and is therefore destroyed first.
    TMapKinds kinds;
    TCvnMap view{kinds};
};

TEST_F(MarrowbyMapTest, PansOverAZoneEdgeWithPositionsWithinTwoPixelsOfCs2cs) {
    Open({40.0, -96.08});
    EXPECT_EQ(Map().GetMapName(), "USA Topo Map");
    EXPECT_EQ(Map().GetScale(), 25000);
    EXPECT_EQ(Map().Reader().Requests().Requests.front().Address.Zone, 14);
    const int fetched = server.RequestCount();
    EXPECT_GT(fetched, 0);
    EXPECT_TRUE(THttpsServer::AddressOfTile(server.Requests().front().Target).isEmpty());

    // Drag east over 96° W, in steps as the mouse gives them.
    for (int step = 0; step < 10; ++step) {
        // Ten drags of 200 pixels at 4 metres make 8 km, while 96° W is about 6.8 km east of the
        // start, so the centre ends roughly a kilometre beyond the edge.
        view.Host().BeginDragPan({400, 300});
        view.Host().DragPan({200, 0});
        view.Host().EndDragPan();
        WaitForView();
    }
    const TLatLong centre = view.GetCenter();
    ASSERT_GT(centre.Longitude, -96);
    EXPECT_EQ(Map().Reader().Geometry().CentreGrid.Zone, 15);
    const QPointF origin = Cs2csUtm(15, centre);
    for (const TLatLong probe : {TLatLong{40.02, -95.9}, TLatLong{39.98, -95.7}, TLatLong{40.01, -95.99}}) {
        const QPointF utm = Cs2csUtm(15, probe);
        const QPointF expected = QPointF(400, 300) + QPointF(utm.x() - origin.x(), origin.y() - utm.y()) / 4;
        const auto pixel = view.LatLonToScreen(probe);
        ASSERT_TRUE(pixel);
        EXPECT_LE(std::abs(pixel->x() - expected.x()), 2) << probe.Longitude;
        EXPECT_LE(std::abs(pixel->y() - expected.y()), 2) << probe.Longitude;
    }
    const QImage shown = view.grab().toImage();
    EXPECT_NE(shown.pixel(400, 300), qRgb(255, 255, 255)) << "tiles are drawn";
}

TEST_F(MarrowbyMapTest, AKilledServerLeavesTheCacheAndTheMapRecoversWhenItIsBack) {
    Open({40.0, -100.0});
    const TLatLong home = view.GetCenter();
    // Kept so that the server can return at the address that the loaded links still name.
    const quint16 port = server.Port();
    server.Stop();
    {
        TDialogScript script;
        script.Message("unable to connect");
        view.Host().PanBy({1600, 0});  // where nothing is cached
        WaitForView();
        ASSERT_TRUE(WaitUntil([&] { return script.Finished(); }));
    }
    EXPECT_TRUE(Map().IsOffline());
    EXPECT_FALSE(Map().IsLoading()) << "the view completes with empty tiles";

    // Back where the tiles were fetched: the cache serves them.
    view.CenterOn(home);
    WaitForView();
    const auto& requests = Map().Reader().Requests().Requests;
    // A cell marked Substitute does not show its own tile, so the others are those that the cache
    // could serve.
    const int cached = int(std::ranges::count_if(requests, [](const TTileReq& r) { return !r.Substitute; }));
    EXPECT_GT(cached, int(requests.size()) / 2);

    server.ClearRequests();
    ASSERT_TRUE(server.Start(port));
    // The link's watch waits half a second longer after each failed try, so the return may be
    // noticed late; hence the long limit.
    ASSERT_TRUE(WaitUntil([&] { return !Map().IsOffline(); }, std::chrono::seconds(20)));
    WaitForView();
    view.Host().PanBy({1600, 0});
    WaitForView();
    ASSERT_TRUE(WaitUntil([&] { return server.RequestCount() > 2; }));
    EXPECT_TRUE(
        std::ranges::none_of(Map().Reader().Requests().Requests, [](const TTileReq& r) { return r.Substitute; }));
}

TEST_F(MarrowbyMapTest, EveryViewStartsBeforeItsTilesAndCountsTheCachedOnesAsDrawn) {
    Open({40.0, -100.0});
    // Per view: the cells announced and the drawn ones counted after it, as the status bar counts them.
    std::vector<std::pair<int, int>> views;
    // Counts cells drawn before their view was announced. Each step clears views first, so
    // progress that arrives ahead of the next OnLoadStart lands here.
    int early = 0;
    QObject::connect(&Map(), &TMarrowbyMap::OnLoadStart, [&](int cells) { views.emplace_back(cells, 0); });
    QObject::connect(&Map(), &TMarrowbyMap::OnLoadProgress, [&](int cells) {
        if (views.empty()) return void(early += cells);
        views.back().second += cells;
    });
    struct TStep {
        const char* What;
        std::function<void()> Do;
    };
    const TLatLong home = view.GetCenter();
    // The order matters: the first step moves half a view away from the tiles already fetched, the
    // second returns to them, and the last pans while offline, when the server is no longer asked.
    for (const TStep& step : std::initializer_list<TStep>{{"half of it cached",
                                                           [&] {
                                                               view.Host().PanBy({400, 0});
                                                           }},
                                                          {"all of it cached", [&] { view.CenterOn(home); }},
                                                          {"offline from the cache", [&] {
                                                               Map().SetOffline(true);
                                                               view.Host().PanBy({-200, 0});
                                                           }}}) {
        views.clear();
        step.Do();
        WaitForView();
        ASSERT_EQ(views.size(), 1u) << step.What;
        EXPECT_EQ(early, 0) << step.What;
        EXPECT_EQ(views.back().second, views.back().first) << step.What;
    }
}

TEST_F(MarrowbyMapTest, TheRecordOfTheViewConvertsItsPixelsAsTheViewDoes) {
    // The second size is smaller than a single tile of 200 pixels, which checks that the record
    // follows the window and not the tiles.
    for (const QSize size : {QSize(800, 600), QSize(40, 30)}) {
        view.resize(size);
        Open({40.0, -96.5});
        const TCvnMapInfo* record = Map().GetMapRecord();
        ASSERT_TRUE(record) << size.width();
        EXPECT_EQ(record->FileName, "MARROWBY:US");
        for (const QPointF pixel : {QPointF(3, 2), QPointF(size.width() / 2.0, size.height() / 2.0),
                                    QPointF(size.width() - 4, size.height() - 3)}) {
            const TLatLong shown = view.ScreenToLatLon(pixel);
            const TDoublePoint back = record->LatLonToPixel(shown);
            EXPECT_NEAR(back.X, pixel.x(), 0.5) << size.width() << " at " << pixel.x();
            EXPECT_NEAR(back.Y, pixel.y(), 0.5) << size.width() << " at " << pixel.y();
        }
        ASSERT_EQ(record->BorderPolygon.size(), 4u);
        // Entry 2 of the border is the lower right corner, taken at the last pixel and not one
        // past it: (799, 599) for the large view.
        const TLatLong corner = view.ScreenToLatLon(QPointF(size.width() - 1, size.height() - 1));
        EXPECT_NEAR(record->BorderPolygon[2].Lat, corner.Latitude, 1e-9);
        EXPECT_NEAR(record->BorderPolygon[2].Lon, corner.Longitude, 1e-9);
    }
    // Another view gets another record.
    const TCvnMapInfo first = *Map().GetMapRecord();
    view.CenterOn({40.01, -96.5});
    WaitForView();
    // first is a copy, so the comparison holds even if the map reuses the record that the pointer
    // names.
    EXPECT_NE(Map().GetMapRecord()->BorderPolygon[0].Lat, first.BorderPolygon[0].Lat);
}

// A followed position that leaves the view comes back to its middle: the online map does not look ahead.
TEST_F(MarrowbyMapTest, BringsAFollowedPositionBackToTheMiddleWithoutLookingAhead) {
    CourseAhead.Set(true);
    // Puts the shared setting back on each way out, also when an ASSERT returns early.
    const auto restore = qScopeGuard([] { CourseAhead.Set(false); });
    Open({40.0, -96.5});
    // Still inside the window, 20 pixels from its top and right edges: being that near to the rim
    // is enough to bring the position back.
    const TLatLong far = view.ScreenToLatLon(QPointF(780, 20));
    view.Host().KeepPositionInView(far, 90);
    const auto shown = view.LatLonToScreen(far);
    ASSERT_TRUE(shown);
    EXPECT_NEAR(shown->x(), 400, 2);
    EXPECT_NEAR(shown->y(), 300, 2);
}

// A followed position far from the view, in another UTM zone or beyond the product, takes the view with it, in
// the zone that the position lies in.
TEST_F(MarrowbyMapTest, AFollowedPositionFarFromTheViewIsInTheMiddleOfTheNextView) {
    Open({40.0, -96.5});
    // Zones are six degrees wide, counted from 180° W: Ottawa gives (180 - 75.69) / 6 = 17.4, so
    // zone 18, and Paris 182.35 / 6 = 30.4, so zone 31. The cases build on each other, each
    // leaving from the place before.
    const struct {
        const char* Place;
        TLatLong Position;
        int Zone;
    } cases[] = {{"Ottawa", {45.42, -75.69}, 18}, {"Paris", {48.85, 2.35}, 31}, {"back in Kansas", {40.0, -96.5}, 14}};
    for (const auto& place : cases) {
        SCOPED_TRACE(place.Place);
        view.KeepPositionInView(place.Position);
        WaitForView();
        const auto shown = view.LatLonToScreen(place.Position);
        ASSERT_TRUE(shown);
        EXPECT_NEAR(shown->x(), 400, 2);
        EXPECT_NEAR(shown->y(), 300, 2);
        EXPECT_THAT(AddressAt({400, 300}).toStdString(),
                    testing::StartsWith("/us/12/" + std::to_string(place.Zone) + "/"));
    }
}

TEST_F(MarrowbyMapTest, WhileAFarViewLoadsNoOldPictureStandsWhereTheBoatIsDrawn) {
    Open({40.0, -96.5});
    QImage& picture = Map().Reader().Picture();
    picture.fill(Qt::red);
    Map().CenterOn({48.85, 2.35});
    // Read straight after CenterOn, without waiting: the old picture must be gone before the new
    // tiles arrive, not once they do.
    EXPECT_NE(picture.pixelColor(picture.rect().center()), QColor(Qt::red)) << "the plains of Kansas under Paris";
    WaitForView();
}

TEST_F(MarrowbyMapTest, ZoomStepsStopAtTheProductsLevels) {
    Open({40.0, -100.0});
    int refused = 0;
    QObject::connect(&Map(), &TMarrowbyMap::OnZoomInAllowed, [&](bool allowed) { refused += !allowed; });
    Map().SetScale(12500);
    WaitForView();
    EXPECT_EQ(Map().GetScale(), 12500);
    // Taken before the refused step, to show that it asks the server for nothing.
    const int requests = server.RequestCount();
    Map().ZoomIn();
    EXPECT_EQ(Map().GetScale(), 12500) << "the finest level of the topographic layer";
    EXPECT_GE(refused, 1);
    EXPECT_FALSE(Map().IsLoading());
    EXPECT_EQ(server.RequestCount(), requests);

    // An area an eighth of the view's height lies three levels finer.
    Map().SetScale(400000);
    WaitForView();
    // The area is 337 - 263 = 74 pixels high, and 600 / 74 is about 8.1. Three halvings of the
    // scale fit, 400000 / 8 = 50000, while a fourth would make the area higher than the view.
    const TLatLong top = view.ScreenToLatLon({400, 263});
    const TLatLong bottom = view.ScreenToLatLon({400, 337});
    view.ZoomToArea(top, bottom);
    WaitForView();
    EXPECT_EQ(Map().GetScale(), 50000);
    EXPECT_NEAR(Map().GetMetresPerPixel(), 8, 0.2) << "the distance over ten pixels, divided by ten";
}

// A point, or a line from west to east, has no height to fit the view to: the view moves there and keeps its scale.
TEST_F(MarrowbyMapTest, AnAreaWithoutHeightIsOnlyCentred) {
    Open({40.0, -100.0});
    Map().SetScale(400000);
    WaitForView();
    int zooms = 0;
    // Connected after SetScale, so that only zooms caused by the areas are counted.
    QObject::connect(&Map(), &TMarrowbyMap::OnZoom, [&] { ++zooms; });
    // The last case shows why longitudes cannot be averaged plainly: (179.8 - 179.9) / 2 lies near
    // Greenwich. Counted on across the meridian, -179.9 is 180.1, and the middle is 179.95.
    const struct {
        const char* Area;
        TLatLong Corner1, Corner2, Middle;
    } cases[] = {
        {"a point", {40.05, -99.9}, {40.05, -99.9}, {40.05, -99.9}},
        {"a line from west to east", {39.95, -100.2}, {39.95, -100.0}, {39.95, -100.1}},
        {"a line across the 180th meridian", {52.0, 179.8}, {52.0, -179.9}, {52.0, 179.95}},
    };
    for (const auto& area : cases) {
        SCOPED_TRACE(area.Area);
        view.ZoomToArea(area.Corner1, area.Corner2);
        WaitForView();
        EXPECT_EQ(Map().GetScale(), 400000);
        const auto middle = view.LatLonToScreen(area.Middle);
        ASSERT_TRUE(middle);
        EXPECT_NEAR(middle->x(), 400, 2);
        EXPECT_NEAR(middle->y(), 300, 2);
    }
    EXPECT_EQ(zooms, 0);
}

TEST_F(MarrowbyMapTest, AnUntrustedCertificateAndACutReplyAreNamed) {
    // Held, so that the link's watch does not find the service again before the message is read, however slow.
    TManualClock clock;
    struct TCase {
        bool Untrusted;
        const char* Said;
    };
    for (const TCase c : {TCase{true, "certificate is not trusted"}, TCase{false, "reply was cut short"}}) {
        server.SetUntrusted(c.Untrusted);
        // Exactly one of the two settings is on in each case, so the message can have one cause
        // and the setting of the case before is undone.
        server.SetCutReplies(!c.Untrusted);
        // Taken while the message is open: once the service answers the link's watch again, the map goes back online.
        bool offlineWhenSaid = false;
        TDialogScript script;
        script.Handle("MessageBox", [&](QDialog& box) {
            EXPECT_THAT(static_cast<QMessageBox&>(box).text().toStdString(), testing::HasSubstr(c.Said));
            offlineWhenSaid = Map().IsOffline();
            box.done(QMessageBox::Ok);
        });
        // The second case opens at another latitude, so it needs tiles of its own rather than
        // those of the first view.
        view.OpenMap({.Path = "MARROWBY:US", .Position = TLatLong{c.Untrusted ? 40.0 : 45.0, -100.0}});
        WaitForView();
        ASSERT_TRUE(WaitUntil([&] { return script.Finished(); })) << c.Said;
        EXPECT_TRUE(offlineWhenSaid) << c.Said;
        EXPECT_EQ(SharedTileCache()->Count(), 0) << "nothing of it is kept";
    }
}

TEST_F(MarrowbyMapTest, ADamagedCacheKeepsWhatCanBeReadAndSaysSo) {
    {
        // The inner block ends the life of this cache before its file is cut below.
        TMarrowbyCache cache(100'000'000);
        cache.Open(MarrowbyCacheFolder());
        for (int x = 0; x < 3; ++x)
            cache.AddTile({.Zoom = 12, .Zone = 14, .X = x, .Y = 5}, 80000, QByteArray(500, 'x'));
    }
    // Leaves 1143 bytes: after the first 56 come two whole tiles of 540 bytes each, 500 of them
    // data, and the third breaks off after seven bytes.
    QFile::resize(MarrowbyCacheFolder() + "/Marrowby.cache", 56 + 2 * 540 + 7);
    TDialogScript script;
    script.Message("The 2 tiles before the damage were kept");
    Open({40.0, -100.0});
    EXPECT_TRUE(script.Finished());
    EXPECT_FALSE(Map().IsOffline());
}

}  // namespace
