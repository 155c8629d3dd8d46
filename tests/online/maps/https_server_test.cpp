/*
 * Checks the local test server with real Qt network requests, over TLS and over plain HTTP. The
 * fixture makes the process trust the server's certificate and then starts the server; the tests
 * change one behaviour at a time, such as a route, the certificate or cut replies. Fetch turns one
 * request into a record of error, status and body for them to compare.
 */
#include "support/online/https_server.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

#include "support/test_support.h"

namespace {

struct TFetched {
    QNetworkReply::NetworkError Error = QNetworkReply::NoError;
    // Stays 0 when no HTTP answer came, since a missing status attribute converts to 0.
    int Status = 0;
    QByteArray Body;
};

TFetched Fetch(const QString& url) {
    // A new manager for each fetch keeps no connection from the one before, so a changed
    // certificate meets a new handshake. The reply is declared after it and so is destroyed first,
    // before the manager that is its parent.
    QNetworkAccessManager manager;
    std::unique_ptr<QNetworkReply> reply(manager.get(QNetworkRequest(QUrl(url))));
    EXPECT_TRUE(WaitUntil([&] { return reply->isFinished(); }));
    return {reply->error(), reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
}

class HttpsServerTest : public testing::Test {
protected:
    void SetUp() override {
        THttpsServer::TrustInThisProcess();
        ASSERT_TRUE(server.Start());
    }

    THttpsServer server;
};

TEST_F(HttpsServerTest, ServesTilesThatShowTheirOwnAddress) {
    const TFetched fetched = Fetch(server.BaseUrl() + "/tiles/13/5/8?layer=1");
    EXPECT_EQ(fetched.Error, QNetworkReply::NoError);
    EXPECT_EQ(fetched.Status, 200);
    EXPECT_EQ(THttpsServer::AddressOfTile(fetched.Body), "/tiles/13/5/8?layer=1");
    EXPECT_EQ(QImage::fromData(fetched.Body).size(), QSize(200, 200));
    ASSERT_EQ(server.RequestCount(), 1);
    // Path leaves out the query that the tile's own address keeps.
    EXPECT_EQ(server.Requests()[0].Path(), "/tiles/13/5/8");
}

TEST_F(HttpsServerTest, RoutesAnswerTheirPaths) {
    // The route matches as a prefix: /missing/1 gets the 404, while /present/1 still gets the
    // default reply.
    server.Route("/missing", [](const THttpRequest&) { return THttpReply{404, "text/plain", "none"}; });
    EXPECT_EQ(Fetch(server.BaseUrl() + "/missing/1").Status, 404);
    EXPECT_EQ(Fetch(server.BaseUrl() + "/present/1").Status, 200);
}

TEST_F(HttpsServerTest, AClientRefusesTheUntrustedCertificate) {
    server.SetUntrusted(true);
    EXPECT_EQ(Fetch(server.BaseUrl() + "/a").Error, QNetworkReply::SslHandshakeFailedError);
    server.SetUntrusted(false);
    EXPECT_EQ(Fetch(server.BaseUrl() + "/a").Error, QNetworkReply::NoError);
}

TEST_F(HttpsServerTest, ACutReplyFailsTheRequest) {
    server.SetCutReplies(true);
    const TFetched fetched = Fetch(server.BaseUrl() + "/a");
    EXPECT_NE(fetched.Error, QNetworkReply::NoError);
}

TEST_F(HttpsServerTest, StopsAndStartsAgainOnTheSamePort) {
    const quint16 port = server.Port();
    server.Stop();
    EXPECT_FALSE(server.IsRunning());
    // BaseUrl still names the old port after Stop.
    EXPECT_EQ(Fetch(server.BaseUrl() + "/a").Error, QNetworkReply::ConnectionRefusedError);
    ASSERT_TRUE(server.Start());
    EXPECT_EQ(server.Port(), port);
    EXPECT_EQ(Fetch(server.BaseUrl() + "/a").Error, QNetworkReply::NoError);
}

TEST(HttpServerTest, ServesPlainHttpToo) {
    THttpsServer server(THttpsServer::TScheme::Http);
    ASSERT_TRUE(server.Start());
    ASSERT_TRUE(server.BaseUrl().startsWith("http://"));
    const TFetched fetched = Fetch(server.BaseUrl() + "/b");
    EXPECT_EQ(fetched.Error, QNetworkReply::NoError);
    EXPECT_EQ(THttpsServer::AddressOfTile(fetched.Body), "/b");
}

}  // namespace
