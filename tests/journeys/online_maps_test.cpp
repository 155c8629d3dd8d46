#include <QComboBox>

#include "mapview/map_view.h"
#include "online/maps/map_links.h"
#include "online/maps/ui/marrowby_map.h"
#include "platform/settings.h"
#include "support/app/journey.h"
#include "support/online/https_server.h"

namespace {

class OnlineMaps : public Journey {
protected:
    void SetUp() override {
        THttpsServer::TrustInThisProcess();
        ASSERT_TRUE(server.Start());
        server.Route("/links.xml", [this](const THttpRequest&) {
            return THttpReply{
                200, "application/xml",
                ("<marrowby><map code='US' name='USA Topo Map'><links><source pattern='" + server.BaseUrl() +
                 "/us/%S2/%Z1/%X1/%Y1.png' expires='2090-01-01'/></links></map>"
                 "</marrowby>")
                    .toUtf8()};
        });
        AppSettings("Marrowby").WriteString("Link_Document", server.BaseUrl() + "/links.xml");
        TMarrowbyLink::Instance().Clear();
        Start();
        ASSERT_TRUE(WaitUntil([] { return TMarrowbyLink::Instance().HasLinks("US"); }));
    }
    void TearDown() override {
        Journey::TearDown();
        TMarrowbyLink::Instance().Clear();
    }

    TCvnMap& View() { return App().Get<TCvnMap>(); }

    THttpsServer server;
};

TEST_F(OnlineMaps, TheUserOpensTheUsMapFromTheMapsMenuAndPansIt) {
    User.Accept("OnlineProductDialog",
                [](QDialog& dialog) { Child<QComboBox>(dialog, "OnlineProductBox").setCurrentIndex(0); });
    Run("OnlineMaps");
    auto* map = View().HostAs<TMarrowbyMap>();
    ASSERT_NE(map, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return !map->IsLoading(); }));
    Settle();
    EXPECT_EQ(View().GetMapFileName(), "MARROWBY:US");
    EXPECT_GT(server.RequestCount(), 1);
    EXPECT_TRUE(server.Requests().back().Target.startsWith("/us/50000/14/")) << "round the home position in Kansas";
    Screenshot(Window(), "online_us_map");

    View().Pan(TPanDirection::East, TPanStep::Page);
    Settle();
    ASSERT_TRUE(WaitUntil([&] { return !map->IsLoading(); }));
    Settle();
    const QImage panned = Screenshot(Window(), "online_us_map_panned");
    const QPoint right = View().mapTo(&Window(), QPoint(View().width() - 20, View().height() / 2));
    EXPECT_NE(panned.pixel(right * panned.devicePixelRatio()), qRgb(255, 255, 255)) << "the new side is drawn";

    Run("OnlineOffline");
    EXPECT_TRUE(map->IsOffline());
    Run("OnlineOffline");
    EXPECT_FALSE(map->IsOffline());
}

}  // namespace
