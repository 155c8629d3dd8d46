/*
 * Tests the Garmin serial drivers at two levels. The GarminFrames and GarminLink tests need no
 * port: they hand frames to Receive, catch what the driver writes through OnTx, and move a manual
 * clock to reach its timeouts. The GarminSerial tests go the whole way from TGpsReceiver through a
 * port to a simulated receiver, then compare the receiver's contents with the libraries. Time
 * passes there through the manual clock while the bytes need the event loop, so the waiting loops
 * usually serve both.
 */
#include "receivers/garmin/garmin_serial.h"

#include "gps/gps_receiver.h"
#include "libraries/routes/route_library.h"
#include "libraries/tracks/track_library.h"
#include "libraries/waypoints/waypoint_icons.h"
#include "libraries/waypoints/waypoint_library.h"
#include "libraries/waypoints/waypoint_look.h"
#include "support/dialog_script.h"
#include "support/gps/nmea_receiver.h"
#include "support/receivers/garmin/garmin_receiver.h"
#include "support/scoped_locale.h"
#include "support/test_support.h"

using namespace std::chrono_literals;
using testing::HasSubstr;

namespace {

// These numbers tie the models that the fixture registers to the calls of ApplyModel: 1 makes a
// TGarmin, 2 a TGarBin, which also reads position records.
constexpr int GarminModel = 1;
constexpr int PvtModel = 2;

// The members build on one another in the order of their declaration: Routes needs Waypoints,
// Libraries refers to all three libraries, and Gps takes the pool. Since they are destroyed in
// reverse, Gps goes first, while the libraries that its driver works on still exist.
class GarminSerial : public testing::Test {
protected:
    GarminSerial() {
        // The factories run when a model is applied, not here, and reach the libraries through
        // `this`.
        Gps.Models.Add({GarminModel, "Garmin", [this] { return std::make_unique<TGarmin>(Libraries); }});
        Gps.Models.Add({PvtModel, "Garmin PVT", [this] { return std::make_unique<TGarBin>(Libraries); }});
        Gps.SetPortSettings({Device.PortName()});
        Gps.ApplyModel(GarminModel);
        Device.Waypoints = {{"HOME", "Jetty", 52.5, 5.25, 18}, {"BUOY 7", "Red", 52.75, 5.5, 8}};
        // HOME lies where the waypoint of that name does, while MARK and END exist in the route
        // alone. A download of waypoints and then routes therefore ends with four waypoints, not
        // five.
        Device.Routes = {
            {"OUT", {{"HOME", "", 52.5, 5.25, 18}, {"MARK", "", 52.6, 5.3, 8}, {"END", "", 52.7, 5.4, 8}}}};
        Device.Tracks = {{"MORNING",
                          11,
                          {{52.5, 5.25, 1086004800, 1, true},
                           {52.501, 5.251, 1086004860, 2, false},
                           {52.502, 5.252, 1086004920, 3, false}}}};
        // The driver learns the formats from the receiver by itself once the port is open. Waiting
        // for them here keeps that first exchange out of the packets that the tests count or
        // disturb.
        EXPECT_TRUE(WaitUntil([&] { return !Driver().Formats().Pvt.IsEmpty(); }));
        Settle();
    }

    // Looks the driver up at each call, because applying another model replaces it. The cast to a
    // reference throws when the current driver is not a Garmin one.
    TGarminDriver& Driver() { return dynamic_cast<TGarminDriver&>(Gps.Driver()); }

    /// Runs a transfer to its end; the clock moves on while the two sides talk.
    TransferState Run(const std::function<void(TCvnGPS&)>& start) {
        // Clears the end state of the transfer before, so that what is returned belongs to this
        // one.
        Gps.Driver().Transfer().Reset();
        start(Gps.Driver());
        EXPECT_TRUE(WaitUntil([&] {
            // Small steps leave the receiver time to answer: at 25 ms a poll, the two seconds
            // until the driver's first timeout take 80 polls.
            Clock.Advance(25ms);
            return !Gps.Driver().Transfer().IsRunning();
        }));
        // The last acknowledgement may still be on its way when the transfer ends; a test that
        // looks at the device needs it delivered.
        Settle();
        return Gps.Driver().Transfer().State();
    }

    std::vector<QString> WaypointNames() const {
        std::vector<QString> names;
        for (const TCvnWP* waypoint : Waypoints.AllItems()) names.push_back(waypoint->Name());
        return names;
    }

    TManualClock Clock;
    TWaypointLibrary Waypoints;
    TRouteLibrary Routes{Waypoints};
    TTrackLibrary Tracks;
    TLibraries Libraries{Waypoints, Routes, Tracks};
    TSimulatedGarmin Device;
    TCvnCommPool Pool;
    TGpsReceiver Gps{Pool};
};

TEST(GarminFrames, AreStuffedAndSummed) {
    // A frame is 10, id, size, data, checksum, 10 03. The checksum brings the sum of id, size and
    // data to zero in one byte: 1b + 02 + 05 + 00 = 22, and 22 + de = 100 hex.
    EXPECT_EQ(TGarmin::FramePacket(27, QByteArray::fromHex("0500")).toHex(' '), "10 1b 02 05 00 de 10 03");
    // Checksum 10 hex, and a data byte 10 hex.
    EXPECT_EQ(TGarmin::FramePacket(0xDE, QByteArray::fromHex("12")).toHex(' '), "10 de 01 12 0f 10 03");
    // ef + 01 + 00 = f0 gives the checksum 10. It is sent twice, for a single 10 followed by 03
    // would look like the end of the frame.
    EXPECT_EQ(TGarmin::FramePacket(0xEF, QByteArray::fromHex("00")).toHex(' '), "10 ef 01 00 10 10 10 03");
    // The data byte is doubled as well, but the size stays 01 and the sum counts it once: 0a + 01
    // + 10 = 1b, which gives e5.
    EXPECT_EQ(TGarmin::FramePacket(10, QByteArray::fromHex("10")).toHex(' '), "10 0a 01 10 10 e5 10 03");
    // The size has one byte, so 255 is the most a frame can carry. A longer packet gives no frame
    // at all instead of a cut one.
    EXPECT_TRUE(TGarmin::FramePacket(35, QByteArray(256, 'x')).isEmpty());
}

TEST(GarminLink, SendsEachPacketWhenTheOneBeforeIsAcknowledged) {
    TManualClock clock;
    TWaypointLibrary waypoints;
    TRouteLibrary routes{waypoints};
    TTrackLibrary tracks;
    TGarBin driver({waypoints, routes, tracks});
    QList<QByteArray> sent;
    driver.OnTx = [&](const QByteArray& bytes) { sent.append(bytes); };
    QStringList questions;
    driver.AskToRetry = [&](const QString& question) {
        questions << question;
        return true;
    };
    // The formats are not known yet, so a download begins by asking for the product (fe) and keeps
    // its own command for later.
    driver.DownloadWaypoints();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].toHex(' '), "10 fe 02 00 00 00 10 03");
    // An acknowledgement of another packet changes nothing; after two seconds the user is asked to set the receiver's
    // protocol, and the request goes again.
    driver.Receive(TGarmin::FramePacket(6, QByteArray::fromHex("0a00")));
    // Two steps of one second show that the timeout lies at two and not before. The
    // acknowledgement of packet 0a must not have stopped it, as fe is the one awaited.
    clock.Advance(1s);
    EXPECT_EQ(sent.size(), 1);
    clock.Advance(1s);
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(questions,
              QStringList("Garmin Initialization Timeout.\nPlease set your GPS to the GARMIN protocol and click OK"));
    // AskToRetry answered true, which keeps the transfer alive and repeats the same bytes.
    EXPECT_EQ(sent[1], sent[0]);
    driver.Receive(TGarmin::FramePacket(6, QByteArray::fromHex("fe00")));
    // Product data that the table knows, with A100 and D108 added: the download command goes out, acknowledged.
    driver.Receive(TGarmin::FramePacket(255, QByteArray::fromHex("0d00c800") + "Old one"));
    // First the acknowledgement of the product data (ff), then command 7, which asks for
    // waypoints. The product is number 13 (0d00) in version 200 (c800), known from the table, so
    // no protocol array is waited for.
    EXPECT_EQ(sent.mid(2).join().toHex(' '), "10 06 02 ff 00 f9 10 03 10 0a 02 07 00 ed 10 03");
    // Announces how many records follow: one.
    driver.Receive(TGarmin::FramePacket(27, QByteArray::fromHex("0100")));
    // Six bytes of name, twelve for position and unused bytes, forty of comment: the 58 bytes of a
    // D100 record.
    QByteArray d100 = QByteArray("WPT1  ") + QByteArray(12, '\0') + QByteArray(40, ' ');
    // A corrupt frame is dropped without an answer; the good one after it is taken.
    QByteArray corrupt = TGarmin::FramePacket(35, d100);
    // The third byte from the end is the checksum, in front of the closing 10 03.
    corrupt[corrupt.size() - 3] = static_cast<char>(corrupt[corrupt.size() - 3] + 1);
    const qsizetype before = sent.size();
    driver.Receive(corrupt);
    EXPECT_EQ(sent.size(), before);
    // Two frames in one piece, which the driver must take apart. Packet 12 names the command that
    // is complete, here 7, and ends the transfer.
    driver.Receive(TGarmin::FramePacket(35, d100) + TGarmin::FramePacket(12, QByteArray::fromHex("0700")));
    EXPECT_EQ(driver.Transfer().State(), TransferState::Done);
    ASSERT_EQ(waypoints.AllItems().size(), 1U);
    EXPECT_EQ(waypoints.AllItems().front()->Name(), "WPT1");
    // Two acknowledgements, and no more: what was still queued ended with the transfer.
    clock.Advance(30s);
    // The two are for the record and for the completion. Half a minute more would bring out any
    // repeat that was still pending.
    EXPECT_EQ(sent.size(), before + 2);
}

/// A PVT driver whose packets go nowhere, and the libraries it downloads into.
struct TLinkBench {
    // Tests unpack this struct by position, as clock, waypoints, routes, tracks and driver. A
    // member added or moved has to be followed there, and Driver must come after the libraries it
    // refers to.
    TManualClock Clock;
    TWaypointLibrary Waypoints;
    TRouteLibrary Routes{Waypoints};
    TTrackLibrary Tracks;
    TGarBin Driver{{Waypoints, Routes, Tracks}};
    TLinkBench() {
        Driver.OnTx = [](const QByteArray&) {};
    }
};

TEST(GarminLink, CancelAtTheTimeoutEndsTheTransferAndTheReceiverIsStillAskedFor) {
    TManualClock clock;
    TWaypointLibrary waypoints;
    TRouteLibrary routes{waypoints};
    TTrackLibrary tracks;
    TGarBin driver({waypoints, routes, tracks});
    QList<QByteArray> sent;
    driver.OnTx = [&](const QByteArray& bytes) { sent.append(bytes); };
    // Declining the retry ends the transfer at the two-second timeout, yet the search for the
    // receiver goes on outside any transfer.
    driver.AskToRetry = [](const QString&) { return false; };
    driver.DownloadWaypoints();
    ASSERT_EQ(sent.size(), 1);
    clock.Advance(2s);
    EXPECT_FALSE(driver.Transfer().IsRunning());
    // The product request goes again, and again while nothing answers.
    const qsizetype before = sent.size();
    // Five seconds are the interval at which an unanswered packet is repeated, so at least one
    // more request falls into them.
    clock.Advance(5s);
    ASSERT_GT(sent.size(), before);
    EXPECT_EQ(sent.back().mid(0, 2).toHex(' '), "10 fe") << "a product request";
}

/// A driver whose packets go nowhere, with the tick at which each packet but an acknowledgement was written.
struct TTimedLink {
    TManualClock Clock;
    TWaypointLibrary Waypoints;
    TRouteLibrary Routes{Waypoints};
    TTrackLibrary Tracks;
    TGarmin Driver{{Waypoints, Routes, Tracks}};
    int Tick = 0;
    // The tick and the packet id of each write, in the order of writing. Several writes in one
    // tick stay separate entries, which is how the refusals further down are counted.
    std::vector<std::pair<int, int>> Writes;

    TTimedLink() {
        Driver.OnTx = [this](const QByteArray& bytes) {
            // The id follows the leading 10. It is converted to an unsigned byte because char may
            // be signed, and 254 would then be stored as -2 and never found. Acknowledgements, id
            // 6, are left out.
            if (bytes.size() > 1 && bytes[1] != 6) Writes.emplace_back(Tick, static_cast<std::uint8_t>(bytes[1]));
        };
    }
    void Pass(int ticks) {
        for (int i = 0; i < ticks; ++i) {
            // The tick is counted before the clock moves, so a packet sent by that second bears
            // its number. What is written before the first pass has tick 0.
            ++Tick;
            Clock.Advance(1s);
        }
    }
    std::vector<int> TicksOf(int id) const {
        std::vector<int> ticks;
        for (const auto& [tick, written] : Writes)
            if (written == id) ticks.push_back(tick);
        return ticks;
    }
};

TEST(GarminLink, AnUnansweredPacketGoesAgainEveryFiveTicksUntilTheUserCancels) {
    {
        SCOPED_TRACE("a product request outside a transfer");
        TTimedLink link;
        link.Driver.RequestProductInfo();
        link.Pass(17);
        // The first repeat comes after two ticks and later ones after five: 0, 2, 7, 12, 17.
        EXPECT_EQ(link.TicksOf(254), (std::vector<int>{0, 2, 7, 12, 17}));
    }
    {
        SCOPED_TRACE("a product request during a transfer");
        TTimedLink link;
        link.Driver.DownloadWaypoints();
        link.Pass(2);
        // This link sets no AskToRetry, and the timeout at tick 2 then counts as a cancel.
        EXPECT_EQ(link.Driver.Transfer().State(), TransferState::Cancelled);
        link.Pass(10);
        EXPECT_EQ(link.TicksOf(254), (std::vector<int>{0, 2, 7, 12})) << "the receiver is still asked for";
        // Half a frame is forgotten when the request goes again, so that the answer after it is heard.
        link.Driver.Receive(QByteArray::fromHex("10ff05"));
        link.Pass(5);
        link.Driver.Receive(TGarmin::FramePacket(6, QByteArray::fromHex("fe00")));
        link.Pass(10);
        EXPECT_EQ(link.TicksOf(254), (std::vector<int>{0, 2, 7, 12, 17}));
    }
    {
        SCOPED_TRACE("a command that the receiver never acknowledges, and its refusals");
        TTimedLink link;
        link.Driver.DownloadWaypoints();
        link.Driver.Receive(TGarmin::FramePacket(6, QByteArray::fromHex("fe00")));
        link.Driver.Receive(TGarmin::FramePacket(255, QByteArray::fromHex("0d00c800") + "Old one"));
        // Acknowledging the request and sending the product data takes no tick, so the command is
        // first written at tick 0.
        ASSERT_EQ(link.TicksOf(10), std::vector<int>{0});
        link.Pass(60);
        std::vector<int> expected;
        for (int tick = 0; tick <= 60; tick += 5) expected.push_back(tick);
        EXPECT_EQ(link.TicksOf(10), expected);
        EXPECT_TRUE(link.Driver.Transfer().IsRunning()) << "no limit on the repeats";
        for (int nak = 0; nak < 10; ++nak) {
            // Packet 21 refuses a packet, here command 0a. The clock stands still meanwhile, which
            // puts all ten repeats at tick 60.
            link.Driver.Receive(TGarmin::FramePacket(21, QByteArray::fromHex("0a00")));
            expected.push_back(60);
        }
        link.Pass(5);
        expected.push_back(65);
        // The regular repeat at 65 still comes after the refusals: they neither stop it nor use up
        // a number of attempts.
        EXPECT_EQ(link.TicksOf(10), expected) << "each refusal has the packet sent again at once";
        EXPECT_TRUE(link.Driver.Transfer().IsRunning());
        link.Driver.Transfer().Cancel();
        link.Pass(20);
        // The list would also show a command written by the cancel itself, as that has id 10 too.
        // None is sent.
        EXPECT_EQ(link.TicksOf(10), expected) << "nothing goes after a cancel";
    }
}

TEST(GarminLink, RecordsOfAnEndedDownloadThatArriveLateGoToNoOtherTransfer) {
    // A receiver goes on sending what a cancelled download asked for; those packets reach the next transfer before
    // it has asked for anything.
    const QByteArray d100 = QByteArray("LATE  ") + QByteArray(12, '\0') + QByteArray(40, ' ');
    // The fixed part of 48 bytes, with symbol 18 (12 hex) at offset 4, then the name with its
    // zero.
    const QByteArray d108 = QByteArray(4, '\0') + QByteArray::fromHex("1200") + QByteArray(42, '\0') + "LATE" + '\0';
    // A D310 header: a display byte, colour 11 and the name.
    const QByteArray header = QByteArray::fromHex("010b") + "LATE" + '\0';
    const QByteArray d301(21, '\0');
    // A100 D108, A201 D202 D108 D210, A301 D310 D301.
    const QByteArray protocols = QByteArray::fromHex("416400446c0041c90044ca00446c0044d200412d01443601442d01");
    // Each case holds the packets of a complete download: an announcement or header, a record and
    // the completion with the number of its own command. Taken at face value they would fill a
    // library and end the transfer as done.
    const struct {
        const char* Kind;
        void (TCvnGPS::*Start)();
        std::vector<std::pair<int, QByteArray>> Late;
    } cases[] = {
        {"waypoints",
         &TCvnGPS::DownloadWaypoints,
         {{27, QByteArray::fromHex("0200")}, {35, d100}, {12, QByteArray::fromHex("0700")}}},
        {"tracks", &TCvnGPS::DownloadTracks, {{99, header}, {34, d301}, {12, QByteArray::fromHex("0600")}}},
        {"routes",
         &TCvnGPS::DownloadRoutes,
         {{29, QByteArray("LATE") + '\0'}, {30, d108}, {12, QByteArray::fromHex("0400")}}},
    };
    for (const auto& [kind, start, late] : cases) {
        SCOPED_TRACE(kind);
        TLinkBench bench;
        // Names the members in the order in which TLinkBench declares them, as references, so the
        // checks see the libraries of the bench itself.
        auto& [clock, waypoints, routes, tracks, driver] = bench;
        // The download that is cancelled once the receiver has told its formats.
        (driver.*start)();
        driver.Receive(TGarmin::FramePacket(6, QByteArray::fromHex("fe00")));
        driver.Receive(TGarmin::FramePacket(255, QByteArray::fromHex("e803c800") + "New one"));
        driver.Receive(TGarmin::FramePacket(253, protocols));
        // The formats are known at this point, so the first download has sent its command and a
        // real receiver would be answering. The reset lets the same driver start once more.
        driver.Transfer().Cancel();
        driver.Transfer().Reset();
        (driver.*start)();
        for (const auto& [id, data] : late) driver.Receive(TGarmin::FramePacket(id, data));
        EXPECT_TRUE(driver.Transfer().IsRunning()) << "a late transfer-complete packet does not end it";
        // Progress must stay at 0 too: a late record that were counted but not stored would still
        // spoil the bar of the new transfer.
        EXPECT_EQ(driver.Transfer().GetProgress(), 0);
        EXPECT_TRUE(waypoints.AllItems().empty());
        EXPECT_TRUE(routes.AllItems().empty());
        EXPECT_TRUE(tracks.AllItems().empty());
        driver.Transfer().Cancel();
        EXPECT_TRUE(waypoints.AllItems().empty()) << "nor does the cancel add what came late";
    }
}

TEST(GarminLink, ARecordThatCannotBeReadIsLeftOutAndTheDownloadGoesOn) {
    const auto d100 = [](const char* name) { return QByteArray(name) + QByteArray(12, '\0') + QByteArray(40, ' '); };
    QByteArray d108(48, '\0');
    d108[4] = 18;
    // The length is given because a plain string would end at the first zero. The five bytes are
    // the name "WPT" with its zero and an empty comment.
    d108 += QByteArray("WPT\0\0", 5);
    const struct {
        // Protocols stays empty for a receiver from the product table. Told is part of the message
        // expected for the bad record, or null where none is checked.
        QByteArray Product, Protocols, Good, Bad;
        const char* Told;
    } cases[] = {
        // An older receiver of the product table, with waypoints of 58 bytes: a short one is named.
        {QByteArray::fromHex("0d00c800") + "Old one", {}, d100("WPT   "), "WPT2  ", "Short Packet"},
        // A newer one whose records have a fixed part: one without it tells no position and adds nothing.
        {QByteArray::fromHex("3412c800") + "New one", QByteArray::fromHex("416400446c00"), d108, QByteArray(47, '\0'),
         nullptr},
    };
    for (const auto& [product, protocols, good, bad, told] : cases) {
        SCOPED_TRACE(product.mid(4).toStdString());
        TLinkBench bench;
        auto& [clock, waypoints, routes, tracks, driver] = bench;
        QStringList messages;
        QObject::connect(&driver, &TCvnGPS::OnMessage, [&](const QString& text, MessageKind) { messages << text; });
        driver.DownloadWaypoints();
        driver.Receive(TGarmin::FramePacket(6, QByteArray::fromHex("fe00")));
        driver.Receive(TGarmin::FramePacket(255, product));
        // The newer product needs the array before the driver knows its waypoint format, so the
        // records have to come after it.
        if (!protocols.isEmpty()) driver.Receive(TGarmin::FramePacket(253, protocols));
        // The bad record stands between two good ones, which proves that the download goes on
        // after it. Both good ones are added, the second under a numbered name, since it brings
        // the same name again.
        for (const QByteArray& record : {good, bad, good}) driver.Receive(TGarmin::FramePacket(35, record));
        driver.Receive(TGarmin::FramePacket(12, QByteArray::fromHex("0700")));
        EXPECT_EQ(driver.Transfer().State(), TransferState::Done);
        QStringList names;
        for (const TCvnWP* waypoint : waypoints.AllItems()) names << waypoint->Name();
        EXPECT_EQ(names, (QStringList{"WPT", "WPT (001)"}));
        if (told) {
            ASSERT_EQ(messages.size(), 1);
            EXPECT_THAT(messages[0].toStdString(), HasSubstr("1 of the records"));
            EXPECT_THAT(messages[0].toStdString(), HasSubstr(told));
        }
    }
}

TEST_F(GarminSerial, DownloadsIntoTheLibraries) {
    ASSERT_EQ(Run(&TCvnGPS::DownloadWaypoints), TransferState::Done);
    EXPECT_THAT(WaypointNames(), testing::UnorderedElementsAre("HOME", "BUOY 7"));
    // Searched by place and name, because the order in which the library lists its waypoints is
    // not part of the test.
    const TCvnWP* home = Waypoints.FindNearestWaypoint({52.5, 5.25}, "HOME")->Waypoint;
    ASSERT_TRUE(home);
    EXPECT_EQ(home->Comment(), "Jetty");
    EXPECT_EQ(home->IconIndex, 18);
    EXPECT_NEAR(home->Location().Latitude, 52.5, 1e-6);

    ASSERT_EQ(Run(&TCvnGPS::DownloadRoutes), TransferState::Done);
    const std::vector<TCvnRoute*> routes = Routes.AllItems();
    ASSERT_EQ(routes.size(), 1U);
    EXPECT_EQ(routes.front()->Name, "OUT");
    // An update left open would show here; the driver has to close it when the transfer ends. The
    // same goes for the track below.
    EXPECT_FALSE(routes.front()->IsUpdating());
    ASSERT_EQ(routes.front()->Count(), 3);
    // The route's first point is the waypoint that came before; the others are new.
    EXPECT_EQ(routes.front()->GetPoint(0).Waypoint(), home);
    EXPECT_EQ(Waypoints.AllItems().size(), 4U);

    ASSERT_EQ(Run(&TCvnGPS::DownloadTracks), TransferState::Done);
    const std::vector<TCvn3Track*> tracks = Tracks.AllItems();
    ASSERT_EQ(tracks.size(), 1U);
    EXPECT_EQ(tracks.front()->Name, "MORNING");
    // Colour 11 of the simulated track is yellow.
    EXPECT_EQ(tracks.front()->LineColor(), QColor(Qt::yellow));
    ASSERT_EQ(tracks.front()->Count(), 3);
    EXPECT_NEAR(tracks.front()->GetPoint(2).Location.Longitude, 5.252, 1e-6);
    EXPECT_EQ(tracks.front()->GetPoint(1).Altitude, 2.F);
    EXPECT_FALSE(tracks.front()->IsUpdating());
}

// The receiver ends its name with a zero byte, and may add other texts after it: the name is what comes before.
TEST_F(GarminSerial, TheReceiversNameEndsAtItsZeroByte) {
    // The text must end with the name itself: nothing from behind the zero byte may follow it, nor
    // the zero byte.
    EXPECT_TRUE(Driver().InfoText().endsWith("Name: Simulated receiver")) << Driver().InfoText().toStdString();
    EXPECT_FALSE(Driver().InfoText().contains(QChar(0)));
}

TEST_F(GarminSerial, RouteDownloadsReuseTheLibrarysWaypointsAsTheyAre) {
    for (TWaypointIconInstaller icons; icons.Step();) {
    }
    DeviceIconSubfolder.Set(R"(Garmin\Garmin\)");
    // The user's own waypoint, with the picture chosen for it, where the receiver has HOME and START.
    TCvnWP& home = Waypoints.AddWaypoint(nullptr, "Home", {52.5, 5.25});
    // Set to the icon number that the receiver has for HOME, so that a download which reset the
    // picture from the number would show up as a changed file.
    home.IconIndex = 18;
    home.SetIconFile(R"(Garmin\IIPlus\00004.BMP)");
    // Confirms that the picture was accepted. Otherwise the same check after the downloads would
    // say nothing about what they did.
    ASSERT_EQ(home.IconFile(), R"(Garmin\IIPlus\00004.BMP)");
    // START lies exactly at HOME but has another name, so it must become a waypoint of its own.
    // "HOME" on the other hand has to match the user's "Home" in spite of the capitals.
    Device.Routes = {{"OUT", {{"HOME", "", 52.5, 5.25, 18}, {"START", "", 52.5, 5.25, 8}, {"MARK", "", 52.6, 5.3, 8}}}};

    ASSERT_EQ(Run(&TCvnGPS::DownloadRoutes), TransferState::Done);
    EXPECT_THAT(WaypointNames(), testing::UnorderedElementsAre("Home", "START", "MARK"));
    const std::vector<TCvnWP*> first = Waypoints.AllItems();
    ASSERT_EQ(Run(&TCvnGPS::DownloadRoutes), TransferState::Done);
    EXPECT_EQ(Waypoints.AllItems(), first) << "the second download adds nothing";
    EXPECT_EQ(home.IconFile(), R"(Garmin\IIPlus\00004.BMP)");
    const std::vector<TCvnRoute*> routes = Routes.AllItems();
    // Waypoints are reused, but the route itself is added again by the second download.
    ASSERT_EQ(routes.size(), 2U);
    for (const TCvnRoute* route : routes) {
        ASSERT_EQ(route->Count(), 3);
        EXPECT_EQ(route->GetPoint(0).Waypoint(), &home);
        // START was new in the first download; the second route must point to that same object and
        // not to the nearer choice by position, Home.
        EXPECT_EQ(route->GetPoint(1).Waypoint(), routes.front()->GetPoint(1).Waypoint());
        EXPECT_EQ(route->GetPoint(1).DisplayName(), "START");
    }
}

TEST_F(GarminSerial, TracksOfAReceiverWithoutTrackNamesGetTheDefaultName) {
    // D311 takes the place of D310 as track header and carries no name. The constructor has
    // already learned other formats, so the driver must ask the receiver again when the transfer
    // starts for this list to count.
    Device.Protocols = {{'P', 0},   {'L', 1},   {'A', 10},  {'A', 100}, {'D', 108}, {'A', 201}, {'D', 202},
                        {'D', 108}, {'D', 210}, {'A', 301}, {'D', 311}, {'D', 301}, {'A', 800}, {'D', 800}};
    ASSERT_EQ(Run(&TCvnGPS::DownloadTracks), TransferState::Done);
    ASSERT_TRUE(Driver().Formats().Tracks.Has(TGarminFormat::GF_D311));
    const std::vector<TCvn3Track*> tracks = Tracks.AllItems();
    ASSERT_EQ(tracks.size(), 1U);
    EXPECT_EQ(tracks.front()->Name, "New Track");
    EXPECT_EQ(tracks.front()->Count(), 3);
}

TEST_F(GarminSerial, UploadsFromTheLibraries) {
    TCvnWP& near = Waypoints.AddWaypoint(nullptr, "Near", {51, 4});
    near.SetComment("first");
    TCvnWP& far = Waypoints.AddWaypoint(nullptr, QString(300, 'F'), {-33.5, 151.25});
    far.SetComment(QString(300, 'c'));
    // The selection holds pointers to waypoints that the library owns.
    const TWaypointSelection chosen{&near, &far};
    ASSERT_EQ(Run([&](TCvnGPS& driver) { driver.UploadWaypoints(chosen); }), TransferState::Done);
    // The receiver had two before, and uploads are added behind them.
    ASSERT_EQ(Device.Waypoints.size(), 4U);
    EXPECT_EQ(Device.Waypoints[2].Name, "Near");
    EXPECT_EQ(Device.Waypoints[2].Comment, "first");
    // Too long for a frame: the comment goes first.
    EXPECT_EQ(Device.Waypoints[3].Name, QByteArray(201, 'F'));
    // In D108, 48 fixed bytes, 201 letters with their zero, an empty comment of one byte and four
    // empty strings make 48 + 202 + 1 + 4 = 255, the most a frame holds. The name is cut only
    // after the whole comment has gone.
    EXPECT_TRUE(Device.Waypoints[3].Comment.isEmpty());
    EXPECT_NEAR(Device.Waypoints[3].Longitude, 151.25, 1e-6);
    // The bar goes to the number of items and one for the end of the transfer.
    const auto bar = [&] {
        return std::pair(Gps.Driver().Transfer().GetProgress(), Gps.Driver().Transfer().GetMaximum());
    };
    EXPECT_EQ(bar(), std::pair(3, 3));

    // Points drawn on the map have no name and no waypoint: each goes up as a waypoint of its own.
    TCvnRoute& route = Routes.NewRouteInSelectedFolder("Across");
    // One point of the route is a library waypoint and two are bare positions, so both ways of
    // naming a point are covered.
    route.AddWaypoint(near);
    route.AddPoint({51.5, 4.5});
    route.AddPoint({51.6, 4.5});
    ASSERT_EQ(Run([&](TCvnGPS& driver) { driver.UploadRoute("Across", route); }), TransferState::Done);
    ASSERT_EQ(Device.Routes.size(), 2U);
    EXPECT_EQ(Device.Routes[1].Name, "ACROSS");
    ASSERT_EQ(Device.Routes[1].Points.size(), 3U);
    EXPECT_EQ(Device.Routes[1].Points[0].Name, "Near");
    EXPECT_EQ(Device.Routes[1].Points[1].Name, "R0001");
    EXPECT_EQ(Device.Routes[1].Points[2].Name, "R0002");
    // The waypoints made for bare points stay in the library in a folder for routes, hidden, so
    // that they do not show among the user's own.
    const TCvnWP* made = Waypoints.FindWaypointInFolder(Waypoints.FindFolder(R"(\Waypoints\Routes)"), "R0002");
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->Hidden());
    // 3 + 2 + 1 packets, and one step for the end of the transfer.
    EXPECT_EQ(bar(), std::pair(7, 7)) << "three points, two links and their header";

    TCvn3Track& track = Tracks.NewTrackInSelectedFolder("Evening");
    for (int index = 0; index < 10; ++index) track.Add(TrackPointAt({50 + index * 0.01, 3}));
    ASSERT_EQ(Run([&](TCvnGPS& driver) { driver.UploadTrack("Evening", track); }), TransferState::Done);
    ASSERT_EQ(Device.Tracks.size(), 2U);
    EXPECT_EQ(Device.Tracks[1].Name, "Evening");
    ASSERT_EQ(Device.Tracks[1].Points.size(), 10U);
    EXPECT_NEAR(Device.Tracks[1].Points[9].Latitude, 50.09, 1e-6);
    // Ten points, the track header and the end.
    EXPECT_EQ(bar(), std::pair(12, 12));
    // An undated point goes up as "no time".
    EXPECT_EQ(Device.Tracks[1].Points[9].Time, 0U);
}

TEST_F(GarminSerial, LostCorruptAndRepeatedPacketsAreTakenOnce) {
    struct TCase {
        // A pointer to the member of the simulated receiver that counts down one kind of fault, so
        // that one loop can serve the three kinds.
        int TSimulatedGarmin::*Fault;
        int Count;
    };
    for (const auto& [fault, count] : std::vector<TCase>{{&TSimulatedGarmin::LoseNext, 3},
                                                         {&TSimulatedGarmin::CorruptNext, 3},
                                                         {&TSimulatedGarmin::RepeatNext, 8}}) {
        // Emptied for every fault, or the records of the round before could stand in for those
        // that went missing.
        Waypoints.ClearLibrary();
        Tracks.ClearLibrary();
        Device.*fault = count;
        ASSERT_EQ(Run(&TCvnGPS::DownloadWaypoints), TransferState::Done);
        EXPECT_THAT(WaypointNames(), testing::UnorderedElementsAre("HOME", "BUOY 7"));
        // Set again, because the waypoint download may have used the faults up.
        Device.*fault = count;
        ASSERT_EQ(Run(&TCvnGPS::DownloadTracks), TransferState::Done);
        ASSERT_EQ(Tracks.AllItems().size(), 1U);
        // A repeated point that was taken twice would make this more than 3, a lost one that was
        // not sent again fewer.
        EXPECT_EQ(Tracks.AllItems().front()->Count(), 3);
    }
}

TEST_F(GarminSerial, AReceiverThatCannotTakeMoreIsAskedAgainUntilTheUserCancels) {
    // Two waypoints are there already, so there is room for one more.
    Device.Capacity = 3;
    std::vector<TCvnWP*> added;
    for (int index = 0; index < 3; ++index) added.push_back(&Waypoints.AddWaypoint(nullptr, {}, {50, index * 0.1}));
    const TWaypointSelection chosen(added.begin(), added.end());
    // Counts the waypoint packets (35) that the receiver heard, refused ones and repeats included.
    // Heard keeps pairs of packet id and data.
    const auto offered = [&] { return std::ranges::count(Device.Heard, 35, &std::pair<int, QByteArray>::first); };
    Gps.Driver().Transfer().Reset();
    Gps.Driver().UploadWaypoints(chosen);
    // The receiver refuses the second waypoint, which goes again at each refusal.
    ASSERT_TRUE(WaitUntil([&] {
        Clock.Advance(25ms);
        // Three waypoints would need three packets; more than twenty can only come from repeats.
        return offered() > 20;
    }));
    EXPECT_TRUE(Gps.Driver().Transfer().IsRunning());
    Gps.Driver().Transfer().Cancel();
    Settle();
    const auto before = offered();
    Clock.Advance(10s);
    Settle();
    EXPECT_EQ(offered(), before) << "nothing goes after a cancel";
    EXPECT_EQ(Gps.Driver().Transfer().State(), TransferState::Cancelled);
    // The two it had and the first of the upload. The refused one must not be stored.
    EXPECT_EQ(Device.Waypoints.size(), 3U);
    EXPECT_EQ(Waypoints.AllItems().size(), 3U);
}

TEST_F(GarminSerial, AReceiverInNmeaModeEndsTheTransferAsCancelledAndIsFoundOnceItSpeaksGarmin) {
    Device.Deaf = true;
    // Nobody answers the question whether to try again, and the timeout then counts as a cancel,
    // not a failure.
    ASSERT_EQ(Run(&TCvnGPS::DownloadWaypoints), TransferState::Cancelled);
    EXPECT_TRUE(Waypoints.AllItems().empty());
    Clock.Advance(30s);
    Settle();
    // Forgets what was heard earlier, so that a product request (254) counted below was sent after
    // the receiver began to listen.
    Device.Heard.clear();
    Device.Deaf = false;
    EXPECT_TRUE(WaitUntil([&] {
        Clock.Advance(100ms);
        return std::ranges::count(Device.Heard, 254, &std::pair<int, QByteArray>::first) > 0;
    }));
}

TEST_F(GarminSerial, CancelPulledCableAndSilenceEndTheTransferAndKeepWhatHadArrived) {
    enum class Ending { Cancel, Pull, Silence };
    // Six more make eight waypoints, enough for a transfer to be caught after two with others
    // still to come.
    for (int number = 0; number < 6; ++number)
        Device.Waypoints.push_back({"MARK " + QByteArray::number(number), {}, 52, 4 + number * 0.01});
    for (const bool waypoints : {false, true}) {
        for (const Ending ending : {Ending::Cancel, Ending::Pull, Ending::Silence}) {
            SCOPED_TRACE(testing::Message() << (waypoints ? "waypoints, ending " : "tracks, ending ") << int(ending));
            // The round before leaves most of its 1000 losses unused, and they would keep this
            // transfer from starting.
            Device.LoseNext = 0;
            Gps.Driver().Transfer().Reset();
            // Earlier rounds leave their tracks and waypoints in the libraries, so progress has to
            // be measured against what is there now.
            const std::size_t tracksBefore = Tracks.AllItems().size();
            const std::size_t waypointsBefore = Waypoints.AllItems().size();
            waypoints ? Gps.Driver().DownloadWaypoints() : Gps.Driver().DownloadTracks();
            // Two waypoints, or the first point of a track.
            ASSERT_TRUE(WaitUntil([&] {
                Clock.Advance(20ms);
                if (waypoints) return Gps.Driver().Transfer().GetProgress() >= 2;
                return Tracks.AllItems().size() > tracksBefore && Tracks.AllItems().back()->Count() > 0;
            }));
            // The rest stays on the line.
            Device.LoseNext = 1000;
            // The third ending needs no action: with the packets lost, silence is left to run
            // until the driver gives up.
            if (ending == Ending::Cancel) Gps.Driver().Transfer().Cancel();
            if (ending == Ending::Pull) Device.Unplug();
            ASSERT_TRUE(WaitUntil([&] {
                // Larger steps than before, as nothing more is expected from the receiver and the
                // wait for the silence limit should be short.
                Clock.Advance(500ms);
                return !Gps.Driver().Transfer().IsRunning();
            }));
            EXPECT_EQ(Gps.Driver().Transfer().State(),
                      ending == Ending::Cancel ? TransferState::Cancelled : TransferState::Failed);
            if (ending == Ending::Silence) {
                EXPECT_THAT(Gps.Driver().Transfer().StatusText().toStdString(), HasSubstr("stopped answering"));
            }
            // A track broken off in the middle keeps its points, but its update must be closed
            // whatever the ending.
            for (const TCvn3Track* track : Tracks.AllItems()) EXPECT_FALSE(track->IsUpdating());
            if (waypoints) {
                EXPECT_GE(Waypoints.AllItems().size(), waypointsBefore + 2) << "those that had come stay";
            }
            const std::size_t tracks = Tracks.AllItems().size();
            const std::size_t kept = Waypoints.AllItems().size();
            // Ten more seconds give late packets and repeats the chance to change the libraries
            // after the end, which they must not do.
            Clock.Advance(10s);
            Settle();
            EXPECT_EQ(Tracks.AllItems().size(), tracks);
            EXPECT_EQ(Waypoints.AllItems().size(), kept);
            if (ending == Ending::Pull) {
                Device.Plug();
                // The port is opened again some time after the cable is back; the next round needs
                // it open.
                Clock.Advance(2s);
                ASSERT_TRUE(WaitUntil([&] { return Gps.Driver().Comm()->IsOpen(); }));
            }
        }
    }
    Device.LoseNext = 0;
    // After all six endings the same driver must still complete a normal download.
    EXPECT_EQ(Run(&TCvnGPS::DownloadTracks), TransferState::Done);
}

TEST_F(GarminSerial, AnOlderReceiverIsKnownByItsProductNumber) {
    // Without a protocol array the driver has to find product 13 in its table.
    Device.Protocols.clear();
    Device.ProductId = 13;
    ASSERT_EQ(Run(&TCvnGPS::DownloadWaypoints), TransferState::Done);
    EXPECT_THAT(WaypointNames(), testing::UnorderedElementsAre("HOME", "BUOY 7"));
    ASSERT_EQ(Run(&TCvnGPS::DownloadRoutes), TransferState::Done);
    ASSERT_EQ(Routes.AllItems().size(), 1U);
    EXPECT_EQ(Routes.AllItems().front()->Count(), 3);
    ASSERT_EQ(Run(&TCvnGPS::DownloadTracks), TransferState::Done);
    ASSERT_EQ(Tracks.AllItems().size(), 1U);
    EXPECT_EQ(Tracks.AllItems().front()->Count(), 3);
    EXPECT_TRUE(Tracks.AllItems().front()->GetPoint(0).StartsSegment());

    TCvnWP& waypoint = Waypoints.AddWaypoint(nullptr, "lighthouse", {53, 6});
    waypoint.SetComment("white flash");
    ASSERT_EQ(Run([&](TCvnGPS& driver) { driver.UploadWaypoints({&waypoint}); }), TransferState::Done);
    // These formats have six capitals for a name, while the comment has room for its full text.
    EXPECT_EQ(Device.Waypoints.back().Name, "LIGHTH");
    EXPECT_EQ(Device.Waypoints.back().Comment, "WHITE FLASH");
    ASSERT_EQ(Run([&](TCvnGPS& driver) { driver.UploadRoute("Any", *Routes.AllItems().front()); }),
              TransferState::Done);
    ASSERT_EQ(Device.Routes.size(), 2U);
    // The name "Any" is not what arrives: this receiver knows the route by a number.
    EXPECT_EQ(Device.Routes.back().Name, "ROUTE 0");
    EXPECT_EQ(Device.Routes.back().Points.size(), 3U);
    ASSERT_EQ(Run([&](TCvnGPS& driver) { driver.UploadTrack("Any", *Tracks.AllItems().front()); }),
              TransferState::Done);
    ASSERT_EQ(Device.Tracks.size(), 2U);
    EXPECT_EQ(Device.Tracks.back().Points.size(), 3U);
    EXPECT_NEAR(Device.Tracks.back().Points[2].Longitude, 5.252, 1e-6);
}

TEST_F(GarminSerial, NumberedRoutesAskForTheirNumber) {
    // With D201 as route header, a route goes up under a number that the user is asked for.
    Device.Protocols = {{'A', 100}, {'D', 108}, {'A', 201}, {'D', 201}, {'D', 108}, {'A', 301}, {'D', 310}, {'D', 301}};
    ASSERT_EQ(Run(&TCvnGPS::DownloadRoutes), TransferState::Done);
    ASSERT_EQ(Routes.AllItems().size(), 1U);
    EXPECT_EQ(Routes.AllItems().front()->Name, "OUT");

    TCvnRoute& route = *Routes.AllItems().front();
    std::vector<TRouteNumberRequest> asked;
    // The first round answers 7, the second gives no answer, as a user who cancels would.
    for (const std::optional<int> answer : {std::optional(7), std::optional<int>()}) {
        Gps.Driver().AskRouteNumber = [&](const TRouteNumberRequest& request) {
            asked.push_back(request);
            return answer;
        };
        Device.Heard.clear();
        EXPECT_EQ(Run([&](TCvnGPS& driver) { driver.UploadRoute("Home again", route); }),
                  answer ? TransferState::Done : TransferState::Cancelled);
        // Packet 29 is the route header. After a cancelled question it must not have been sent at
        // all.
        const auto header = std::ranges::find(Device.Heard, 29, &std::pair<int, QByteArray>::first);
        ASSERT_EQ(header != Device.Heard.end(), answer.has_value());
        if (answer) {
            // The header is the number in one byte and a text of 20 characters: "HOME AGAIN" in 10
            // and 10 spaces.
            EXPECT_EQ(header->second.toHex(' '), "07 " + QByteArray("HOME AGAIN          ").toHex(' '));
        }
    }
    EXPECT_EQ(asked.size(), 2U);
    // The downloaded route and the one with an answer; the cancelled upload adds none.
    EXPECT_EQ(Device.Routes.size(), 2U);
    EXPECT_EQ(Device.Routes.back().Name, "HOME AGAIN");
}

TEST_F(GarminSerial, ANumberedRouteCancelledAtItsNumberLeavesTheLibraryAsItWas) {
    Device.Protocols = {{'A', 100}, {'D', 108}, {'A', 201}, {'D', 201}, {'D', 108}, {'A', 301}, {'D', 310}, {'D', 301}};
    // Points of their own: going up, each gets a hidden route waypoint.
    TCvnRoute& route = Routes.NewRouteInSelectedFolder("Loose");
    route.AddPoint({52.5, 5.25}, "A");
    route.AddPoint({52.6, 5.3}, "B");
    // The cancelled round has to come first: an upload that succeeds leaves two waypoints behind
    // and would hide any that the cancel had left.
    for (const std::optional<int> answer : {std::optional<int>(), std::optional(3)}) {
        Gps.Driver().AskRouteNumber = [answer](const TRouteNumberRequest&) { return answer; };
        EXPECT_EQ(Run([&](TCvnGPS& driver) { driver.UploadRoute("Loose", route); }),
                  answer ? TransferState::Done : TransferState::Cancelled);
        // Waypoints for the bare points may be made after the number is known and not before, or a
        // cancel would leave them in the library.
        EXPECT_EQ(Waypoints.AllItems().size(), answer ? 2U : 0U);
    }
    EXPECT_EQ(Device.Routes.size(), 2U);
}

/// The route number is asked while the transfer runs: the receiver waits for the upload meanwhile, so a user who takes
/// long over it meets the watchdog, or pulls the cable, and the number that comes after that sends nothing.
TEST_F(GarminSerial, ARouteUploadThatEndsWhileItsNumberIsAskedSendsNothingMore) {
    Device.Protocols = {{'A', 100}, {'D', 108}, {'A', 201}, {'D', 201}, {'D', 108}, {'A', 301}, {'D', 310}, {'D', 301}};
    TCvnRoute& route = Routes.NewRouteInSelectedFolder("Ebb");
    route.AddPoint({52.5, 5.25}, "A");
    route.AddPoint({52.6, 5.3}, "B");
    for (const bool pull : {false, true}) {
        SCOPED_TRACE(pull ? "pulled cable" : "silence");
        Gps.Driver().AskRouteNumber = [&](const TRouteNumberRequest& request) {
            // The pull happens inside the callback, while the upload waits for its number.
            if (pull) Device.Unplug();
            // Runs the event loop and the clock within the question until the transfer has ended,
            // as an open dialog would. In the round without a pull, silence ends it.
            EXPECT_TRUE(WaitUntil([&] {
                Clock.Advance(1s);
                return !Gps.Driver().Transfer().IsRunning();
            }));
            // A valid number is given although the transfer is over. The driver must look at the
            // state of the transfer again after the question and drop the answer.
            return std::optional(request.Number);
        };
        Device.Heard.clear();
        EXPECT_EQ(Run([&](TCvnGPS& driver) { driver.UploadRoute("Ebb", route); }), TransferState::Failed);
        // No route header went out, so the receiver still has its single route.
        EXPECT_EQ(std::ranges::count(Device.Heard, 29, &std::pair<int, QByteArray>::first), 0);
        EXPECT_EQ(Device.Routes.size(), 1U);
        if (pull) {
            Device.Plug();
            Clock.Advance(2s);
            ASSERT_TRUE(WaitUntil([&] { return Gps.Driver().Comm()->IsOpen(); }));
        }
    }
}

TEST_F(GarminSerial, ATrackUploadWithoutAPointFormatSendsNothing) {
    // Tracks are announced with the header format D310 but with none for the points, so an upload
    // could send a name and nothing else.
    Device.Protocols = {{'A', 100}, {'D', 108}, {'A', 301}, {'D', 310}};
    TCvn3Track& track = Tracks.NewTrackInSelectedFolder("Short");
    track.Add(TrackPointAt({50, 3}));
    Device.Heard.clear();
    const TransferState state = Run([&](TCvnGPS& driver) { driver.UploadTrack("Short", track); });
    ASSERT_EQ(state, TransferState::Failed);
    EXPECT_THAT(Gps.Driver().Transfer().StatusText().toStdString(), HasSubstr("Track Upload not supported"));
    // Packet 27 would announce records. The missing format must be noticed before it, or the
    // receiver would be left waiting for them.
    EXPECT_EQ(std::ranges::count(Device.Heard, 27, &std::pair<int, QByteArray>::first), 0);
    EXPECT_EQ(Device.Tracks.size(), 1U);
}

TEST_F(GarminSerial, TheProtocolTestSaysWhetherTheReceiverSpeaksGarmin) {
    // Moves the clock from within the event loop, because the waiting below does not do so itself.
    // Every tick of about a millisecond stands for 100 ms.
    QTimer ticking;
    QObject::connect(&ticking, &QTimer::timeout, [&] { Clock.Advance(100ms); });
    ticking.start(1);
    // StartProtocolTest is called on TGarmin itself, hence the cast to that type.
    auto& driver = dynamic_cast<TGarmin&>(Gps.Driver());
    const auto test = [&] {
        driver.Transfer().Reset();
        EXPECT_TRUE(driver.StartProtocolTest());
        // Checked right after the start, before any answer can have come in.
        EXPECT_TRUE(driver.Transfer().IsRunning()) << "the test runs as a transfer that the window shows";
        EXPECT_TRUE(WaitUntil([&] { return !driver.Transfer().IsRunning(); }));
        return driver.Transfer().State();
    };
    EXPECT_EQ(test(), TransferState::Done);
    // The receiver hears the last acknowledgement before it stops hearing.
    Settle();
    Device.Deaf = true;
    EXPECT_EQ(test(), TransferState::Failed);

    // With the port closed there is no test to run: the driver says so and the window must not call it an answer.
    Device.Deaf = false;
    driver.Comm()->Close();
    driver.Transfer().Reset();
    // A false return means that no test was begun, which differs from a test that failed: the
    // transfer must not be left running without anything to end it.
    EXPECT_FALSE(driver.StartProtocolTest());
    EXPECT_FALSE(driver.Transfer().IsRunning());
}

TEST_F(GarminSerial, NmeaSentencesOnTheSameLineGiveTheFix) {
    // Sent as a plain line without a Garmin frame around it. 5230.000 is 52 degrees and 30
    // minutes, or 52.5.
    Device.Send(Sentence("$GPRMC,120000,A,5230.000,N,00515.000,E,0.0,0.0,010624,,"));
    ASSERT_TRUE(WaitUntil([&] { return Gps.IsFixValid(); }));
    EXPECT_NEAR(Gps.Fix().Location.Latitude, 52.5, 1e-9);
}

TEST_F(GarminSerial, AReceiverSwitchedToGarminLongAfterThePortOpenedIsFoundAndGivesItsPosition) {
    // Made deaf before the model is applied, so that the first requests of the new driver already
    // go unheard.
    Device.Deaf = true;
    Gps.ApplyModel(PvtModel);
    for (int second = 0; second < 60; ++second) {
        Clock.Advance(1s);
        // Settling after each second lets the repeats of that second reach the device, instead of
        // a minute's worth piling up.
        Settle();
    }
    EXPECT_FALSE(Device.PvtOn);
    // The user sets the receiver to the GARMIN protocol a minute later: the product request still comes.
    Device.Deaf = false;
    EXPECT_TRUE(WaitUntil([&] {
        Clock.Advance(100ms);
        return Device.PvtOn;
    }));
}

TEST_F(GarminSerial, PvtRecordsMoveTheFix) {
    // The sentence made of each record has '.' for decimals whatever the user's language.
    const TScopedLocale german(QLocale(QLocale::German));
    Gps.ApplyModel(PvtModel);
    // The receiver sends positions after the driver has asked for them; a record sent earlier
    // could be missed.
    ASSERT_TRUE(WaitUntil([&] {
        Clock.Advance(100ms);
        return Device.PvtOn;
    }));
    QList<QByteArray> sentences;
    QObject::connect(&Gps.Driver(), &TCvnGPS::OnRecReceived,
                     [&](const QByteArray& sentence) { sentences.append(sentence); });
    Device.SendPvt(52.25, 4.75, 3, 0, 10);
    // The fix starts at latitude 0, so any other value shows that the record has arrived.
    ASSERT_TRUE(WaitUntil([&] { return Gps.Fix().Location.Latitude != 0; }));
    EXPECT_NEAR(Gps.Fix().Location.Latitude, 52.25, 1e-9);
    EXPECT_NEAR(Gps.Fix().Location.Longitude, 4.75, 1e-9);
    // The last two numbers of the record are speeds to the east and north in metres a second: 10
    // m/s is 36 km/h.
    EXPECT_NEAR(Gps.Fix().Speed, 36, 1e-4);
    EXPECT_NEAR(Gps.Fix().Altitude, -37, 1e-4);
    EXPECT_TRUE(Gps.IsFixValid());
    Clock.Advance(4s);
    Device.SendPvt(52.3, 4.8, 3, 10, 0);
    ASSERT_TRUE(WaitUntil([&] { return Gps.Fix().Location.Latitude > 52.29; }));
    // This time the 10 m/s go east, which is a course of 90 degrees.
    EXPECT_NEAR(Gps.Fix().Course, 90, 1e-9);
    Clock.Advance(4s);
    EXPECT_EQ(Gps.Altitude(), -37.0) << "each record tells the height anew, though it stays the same";
    // The third number is the kind of fix. With 1 the position must not count as valid, though it
    // is the same as before.
    Device.SendPvt(52.3, 4.8, 1, 0, 0);
    // One sentence for each of the three records.
    ASSERT_TRUE(WaitUntil([&] { return sentences.size() == 3; }));
    EXPECT_FALSE(Gps.Driver().Fix().Valid);
    EXPECT_THAT(sentences[1].toStdString(), testing::StartsWith("$GPRMC,"));
    // 52.3 degrees are 52 degrees 18 minutes, and 4.8 are 4 degrees 48 minutes.
    EXPECT_THAT(sentences[1].toStdString(), HasSubstr(",A,5218.000,N,00448.000,E,"));
    EXPECT_THAT(sentences[2].toStdString(), HasSubstr(",V,"));
    // 10 m/s are 19.44 knots. A decimal comma from the German locale would break the sentence into
    // wrong fields.
    EXPECT_THAT(sentences[1].toStdString(), HasSubstr(",19.44,90.0,"));
}

TEST_F(GarminSerial, AReceiverAtRestThatRepeatsItsPositionKeepsItsFix) {
    Gps.ApplyModel(PvtModel);
    ASSERT_TRUE(WaitUntil([&] {
        Clock.Advance(100ms);
        return Device.PvtOn;
    }));
    int records = 0;
    QObject::connect(&Gps.Driver(), &TCvnGPS::OnRecReceived, [&](const QByteArray&) { ++records; });
    for (int second = 0; second < 45; ++second) {
        Device.SendPvt(52.25, 4.75, 3, 0, 0);
        // Waits for record number `second` + 1 before the clock moves, so that no record is
        // stamped with a later second than its own.
        ASSERT_TRUE(WaitUntil([&] { return records > second; }));
        Clock.Advance(1s);
    }
    EXPECT_TRUE(Gps.IsFixValid()) << "the same position, heard every second, is no lost fix";
    EXPECT_EQ(Gps.State(), FixState::Fix);
    // The clock moved one second after the last record, so the age is 1 s if that record renewed
    // the fix. If an unchanged position did not count, it would be near 45 s.
    EXPECT_LT(*Gps.FixAge(), 2s);
}

}  // namespace
