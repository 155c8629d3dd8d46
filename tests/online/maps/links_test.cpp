/*
 * Checks how map links are read from an XML document, when the end of access is announced, and how
 * the return of a lost service is noticed. Days are whole numbers counted from 30 December 1899,
 * and the expiry tests pass in a day of their own instead of asking the clock. The watch test runs
 * TMarrowbyLink against a local server that is first stopped, then refuses with 403, then answers,
 * and it records each signal with its time.
 */
#include <QDate>
#include <QElapsedTimer>

#include "online/maps/map_links.h"
#include "platform/settings.h"
#include "support/online/https_server.h"
#include "support/test_support.h"

namespace {

// The day count that expiry days use: 1 January 1900 is day 2, and 30 June 2027 is day 46568.
int Day(int year, int month, int day) {
    return int(QDate(1899, 12, 30).daysTo(QDate(year, month, day)));
}

TEST(MapLinksTest, ReadsExpiryTexts) {
    // Fixed, so that the fallback of one year is exact: 2027-02-30, a day that does not exist,
    // gives 46000 + 365 = 46365.
    const int today = 46000;
    EXPECT_EQ(ReadExpiryText("2027-06-30", today), Day(2027, 6, 30));
    EXPECT_EQ(ReadExpiryText("30.06.2027", today), today + 365) << "eight digits, but read as year 3006";
    EXPECT_EQ(ReadExpiryText("20270630", today), today + 365);
    EXPECT_EQ(ReadExpiryText("2027-6-30", today), today + 365);
    EXPECT_EQ(ReadExpiryText("2027-02-30", today), today + 365);
    // A date with a time after it does not get the fallback year but 0.
    EXPECT_EQ(ReadExpiryText("2027-06-30T12:00", today), 0);
}

TEST(MapLinksTest, ReadsTheLinkDocument) {
    TMarrowbyLink links;
    EXPECT_EQ(links.GetLink("US").Pattern, "");
    // A wrong root element and XML that breaks off are both refused, and neither leaves a link
    // behind.
    EXPECT_FALSE(links.LoadLinks("1", "<other><map code='US'/></other>"));
    EXPECT_FALSE(links.LoadLinks("1", "<marrowby><map code='US'><links>"));
    EXPECT_FALSE(links.HasLinks("US"));
    ASSERT_TRUE(links.LoadLinks("1", R"(<marrowby>
        <map code="US" name="USA Topo Map"><description>Topographic maps</description>
          <links><source pattern="https://tiles.example/us/%S1/%X1/%Y1.png" encrypted="0" expires="2027-06-30"/>
                 <link pattern="https://other.example/%X1"/></links></map>
        <map code="CA"><links><link pattern="https://ca.example/%X1" expires="2027-01-02"/>
                              <link pattern="file:///etc/passwd"/></links></map>
        </marrowby>)"));
    EXPECT_TRUE(links.HasLinks("US") && links.HasLinks("CA"));
    EXPECT_EQ(links.Map("US")->Description, "Topographic maps");
    ASSERT_EQ(links.Map("US")->Links.size(), 1u) << "a source hides the links beside it";
    EXPECT_EQ(links.GetLink("US").ExpiryDay, Day(2027, 6, 30));
    ASSERT_EQ(links.Map("CA")->Links.size(), 1u) << "only http and https are followed";
    EXPECT_EQ(links.GetLink("CA").Pattern, "https://ca.example/%X1");
    EXPECT_TRUE(links.GetLink("DE").IsEmpty());
    // The address to ping keeps the scheme and host of a link and replaces its path. Here it is
    // the link of CA, though US comes first in the document.
    EXPECT_EQ(links.ReachabilityUrl().toString(), "https://ca.example/ping");
}

TEST(MapLinksTest, WarnsOfTheEndOfAccessWeeklyThenDaily) {
    TMarrowbyLink links;
    const int expiry = 50000;
    ASSERT_TRUE(links.LoadLinks("1", QString("<marrowby><map code='US'><links><source pattern='https://a.example/' "
                                             "expires='%1'/></links></map></marrowby>")
                                         .arg(QDate(1899, 12, 30).addDays(expiry).toString(Qt::ISODate))
                                         .toUtf8()));
    // The calls below share one object that remembers its last notice, so their order matters. The
    // days left are filled in even when no notice is due. With 33 days left a notice comes, at 30
    // only three days have passed since, and at 26 a week has; in the last days one day is enough.
    int daysLeft = 0;
    EXPECT_FALSE(links.NeedsExpiryNotice("US", daysLeft, expiry - 43));
    EXPECT_EQ(daysLeft, 43);
    EXPECT_TRUE(links.NeedsExpiryNotice("US", daysLeft, expiry - 33));
    EXPECT_FALSE(links.NeedsExpiryNotice("US", daysLeft, expiry - 30)) << "warned three days ago";
    EXPECT_TRUE(links.NeedsExpiryNotice("US", daysLeft, expiry - 26)) << "warned seven days ago";
    EXPECT_TRUE(links.NeedsExpiryNotice("US", daysLeft, expiry - 6));
    EXPECT_TRUE(links.NeedsExpiryNotice("US", daysLeft, expiry - 5)) << "warned yesterday";
    EXPECT_FALSE(links.NeedsExpiryNotice("US", daysLeft, expiry - 5)) << "not twice a day";
}

TEST(MapLinksTest, TheWatchReportsTheServiceBack) {
    THttpsServer::TrustInThisProcess();
    THttpsServer server;
    ASSERT_TRUE(server.Start());
    const quint16 port = server.Port();
    server.Stop();
    TMarrowbyLink links;
    // The server is stopped, but BaseUrl still names its port, so the link points to where the
    // server will return.
    ASSERT_TRUE(links.LoadLinks("1", ("<marrowby><map code='US'><links><source pattern='" + server.BaseUrl() +
                                      "/t/%X1'/></links></map></marrowby>")
                                         .toUtf8()));
    std::vector<bool> reports;
    std::vector<qint64> reportedAt;
    QElapsedTimer elapsed;
    elapsed.start();
    QObject::connect(&links, &TMarrowbyLink::ConnectionStateChanged, [&](bool offline) {
        reports.push_back(offline);
        reportedAt.push_back(elapsed.elapsed());
    });
    // The first report arrives during the call itself; the second call finds the watch running and
    // adds none.
    links.StartConnectionWatch();
    links.StartConnectionWatch();
    EXPECT_EQ(reports, std::vector<bool>{true}) << "one watch at a time";
    ASSERT_TRUE(WaitUntil([&] { return reports.size() >= 3; }));
    // Tries at 500 ms and then 1 s after the one before; a timer may fire up to 5 % early.
    EXPECT_GE(reportedAt[1] - reportedAt[0], 475);
    EXPECT_GE(reportedAt[2] - reportedAt[1], 950) << "the pause grows by half a second a try";
    // A server that is up but refuses the service (an error status) is not the service back: the watch goes on.
    server.SetHandler([](const THttpRequest&) { return THttpReply{.Status = 403}; });
    ASSERT_TRUE(server.Start(port));
    ASSERT_TRUE(WaitUntil([&] { return !server.Requests().empty(); }));
    // A report past this count follows a request that reached the server, so it judges the 403 and
    // not an earlier refused connection.
    const std::size_t refused = reports.size();
    ASSERT_TRUE(WaitUntil([&] { return reports.size() > refused; }));
    EXPECT_TRUE(reports.back()) << "a 403 keeps the map offline";
    server.SetHandler([](const THttpRequest&) { return THttpReply{}; });
    ASSERT_TRUE(WaitUntil([&] { return !reports.back(); }, std::chrono::seconds(10)));
    EXPECT_EQ(server.Requests().back().Path(), "/ping");
    const std::size_t told = reports.size();
    links.StartConnectionWatch();
    EXPECT_EQ(reports.size(), told + 1) << "the watch ended when the service answered, so a new one starts";
}

}  // namespace
