/*
 * Runs the TFuruno driver against a simulated sentence receiver and compares what crossed the line
 * with what the libraries hold. Run takes the action that starts a transfer, while Receive starts
 * a download and then lets the device transmit; both return the state that Bench.Run reports.
 * Tests that look into the middle of a transfer reset it and step the ticks themselves. The last
 * test calls the name and comment cleaners directly.
 */
#include "receivers/furuno/furuno.h"

#include "support/receivers/common/sentence_receiver.h"
#include "support/test_support.h"

using namespace std::chrono_literals;

namespace {

// Device and Bench must stay declared before Driver, because the constructor obtains Driver from
// Bench with Device as argument. Driver is a reference and owns nothing.
class Furuno : public testing::Test {
protected:
    Furuno() : Driver(Bench.Use<TFuruno>(Device)) {
        Driver.AskRouteNumber = [](auto&) { return 1; };
    }

    TransferState Run(const std::function<void(TCvnGPS&)>& start) { return Bench.Run(start, TFuruno::Tick, 40); }

    /// Starts a download, has the receiver send `bodies`, and waits for the end of its transfer.
    TransferState Receive(void (TCvnGPS::*download)(), const QList<QByteArray>& bodies, int corrupt = -1) {
        return Bench.Run(
            [&](TCvnGPS& gps) {
                (gps.*download)();
                // The sentences go out after the download has started, so the driver already
                // expects them. `corrupt` is an index into `bodies` that counts from 0; the
                // default of -1 matches none.
                Device.Transmit(bodies, corrupt);
            },
            TFuruno::Tick, 20);
    }

    TSimulatedSentenceReceiver Device;
    TReceiverBench Bench;
    TFuruno& Driver;
};

TEST_F(Furuno, UploadsARouteAsWaypointsRouteSentencesCommentAndEnd) {
    QStringList names{QString::fromUtf8("Zürich 2"), "AB"};
    for (int index = 3; index <= 9; ++index) names << "P" + QString::number(index);
    TCvnRoute& route = Bench.AddRoute("Dock #3, north", names);
    Bench.Waypoints.AllItems().front()->SetComment("Dock #3, north");
    int maximum = 0;
    QObject::connect(&Bench.Transfer(), &TGpsTransfer::OnChange, [&] { maximum = Bench.Transfer().GetMaximum(); });
    ASSERT_EQ(Run([&](TCvnGPS& gps) { gps.UploadRoute(route.Name, route); }), TransferState::Done);
    // Nine waypoints, two route sentences, the route comment and the end: 9 + 2 + 1 + 1 = 13. The
    // route sentences are not $PFEC ones, which leaves 11 of those.
    EXPECT_EQ(maximum, 13);

    const auto own = Device.TakenOf("$PFEC");
    ASSERT_EQ(own.size(), 11);
    // GPwpl, latitude, N/S, longitude, E/W, name, empty, "@q" and comment, A, four empty fields
    EXPECT_EQ(own[0], (QList<QByteArray>{"GPwpl", "5000.000", "N", "00100.000", "E", "Zurich", "", "@qDOCK__3__NORTH",
                                         "A", "", "", "", ""}));
    EXPECT_EQ(own[1][5], "    AB");
    EXPECT_EQ(own[9], (QList<QByteArray>{"GPrtc", "001", "DOCK__3__NORTH"}));
    EXPECT_EQ(own[10], (QList<QByteArray>{"GPxfr", "CTL", "E"}));
    const auto routes = Device.TakenOf("$GPRTE");
    ASSERT_EQ(routes.size(), 2);
    // A route sentence puts a space before the six-character name, so "AB" has five spaces here
    // and four in its waypoint sentence. Eight names fill a sentence and the ninth needs another.
    EXPECT_EQ(routes[0].mid(0, 6), (QList<QByteArray>{"2", "1", "C", "001", " Zurich", "     AB"}));
    EXPECT_EQ(routes[0].size(), 4 + 8);
    EXPECT_EQ(routes[1], (QList<QByteArray>{"2", "2", "C", "001", "     P9"}));
    EXPECT_EQ(Device.Taken.last(), "$PFEC,GPxfr,CTL,E") << "the end comes last";
}

TEST_F(Furuno, TakesWaypointsAndRoutesUntilTheReceiversEnd) {
    TCvnWP& known = Bench.AddWaypoint("Buoy", {50.5, -1.5}, 12);
    known.IconIndex = 7;
    known.SetProximity(50);
    Bench.Clock.Advance(1h);
    // 0.00054 minutes of latitude, at 1852 m a minute, lie 1 m north of the known waypoint.
    const QByteArray nearKnown = "$PFEC,GPwpl,5030.00054,N,00130.000,W,BUOY,,@qRED,A,,,,";
    // SHORT has 10 fields where the other waypoints have 14. Neither it nor the noise may stop the
    // transfer, which ends at the GPxfr sentence.
    ASSERT_EQ(Receive(&TCvnGPS::DownloadWaypoints,
                      {nearKnown, "$PFEC,GPwpl,5031.000,N,00131.000,W,FAR,,@qFAR COMMENT,A,,,,", "$GPRMC,noise",
                       "$PFEC,GPwpl,5032.000,N,00132.000,W,SHORT,,@q,A", "$PFEC,GPxfr,CTL,E"}),
              TransferState::Done);
    const auto waypoints = Bench.AllWaypoints();
    ASSERT_EQ(waypoints.size(), 2u) << "a sentence of fewer than 12 fields is left out";
    EXPECT_EQ(waypoints[0], &known) << "1 m away and of the same name";
    EXPECT_EQ(known.Comment(), "RED");
    EXPECT_EQ(known.Altitude, 12) << "what the sentence does not carry stays";
    EXPECT_EQ(known.IconIndex, 7);
    EXPECT_EQ(known.Proximity(), 50);
    EXPECT_TRUE(known.Locked()) << "locked against dragging, as a new one is";
    EXPECT_EQ(known.Time, NowUtc()) << "the time of the transfer";
    EXPECT_EQ(waypoints[1]->Name(), "FAR");
    EXPECT_EQ(waypoints[1]->Comment(), "FAR COMMENT");
    EXPECT_EQ(waypoints[1]->Altitude, UnknownAltitude);

    // GONE names no waypoint and the last name is blank, so the route joined from two sentences
    // keeps ONE and TWO. The route marked 'w' does not arrive.
    ASSERT_EQ(Receive(&TCvnGPS::DownloadRoutes,
                      {"$PFEC,GPwpl,5100.000,N,00100.000,W,ONE,,@q,A,,,,",
                       "$PFEC,GPwpl,5100.000,N,00110.000,W,TWO,,@q,A,,,,", "$GPRTE,2,1,c,Harbour, ONE, GONE",
                       "$GPRTE,2,2,c,Harbour, TWO, ", "$GPRTE,1,1,w,Other, ONE", "$PFEC,GPxfr,CTL,E"}),
              TransferState::Done);
    const auto routes = Bench.AllRoutes();
    ASSERT_EQ(routes.size(), 1u);
    EXPECT_EQ(routes[0]->Name, "Harbour");
    ASSERT_EQ(routes[0]->Count(), 2);
    EXPECT_EQ(routes[0]->GetPoint(1).DisplayName(), "TWO");
}

TEST_F(Furuno, WaypointsAtOneSpotAreTakenOnceHoweverOftenTheyAreDownloaded) {
    const QList<QByteArray> both{"$PFEC,GPwpl,5100.000,N,00100.000,W,HOME,,@q,A,,,,",
                                 "$PFEC,GPwpl,5100.000,N,00100.000,W,START,,@q,A,,,,", "$PFEC,GPxfr,CTL,E"};
    ASSERT_EQ(Receive(&TCvnGPS::DownloadWaypoints, both), TransferState::Done);
    const std::vector<TCvnWP*> first = Bench.AllWaypoints();
    ASSERT_EQ(first.size(), 2u);
    // HOME and START share a position, so the second download has to match by name as well.
    // Comparing pointers shows that the same objects are still there, not equal copies.
    ASSERT_EQ(Receive(&TCvnGPS::DownloadWaypoints, both), TransferState::Done);
    EXPECT_EQ(Bench.AllWaypoints(), first);
}

TEST_F(Furuno, CorruptAndRepeatedSentencesLeaveNoWrongOrDoubleWaypoints) {
    const QByteArray one = "$PFEC,GPwpl,5100.000,N,00100.000,W,ONE,,@q,A,,,,";
    ASSERT_EQ(Receive(&TCvnGPS::DownloadWaypoints,
                      {one, "$PFEC,GPwpl,5200.000,N,00100.000,W,TWO,,@q,A,,,,", one, "$PFEC,GPxfr,CTL,E"}, 1),
              TransferState::Done);
    QStringList names;
    for (const TCvnWP* waypoint : Bench.AllWaypoints()) names << waypoint->Name();
    EXPECT_EQ(names, QStringList{"ONE"});
}

TEST_F(Furuno, JoinsLinesSplitOverTwoReadsAndSkipsNoiseBeforeThem) {
    Bench.Transfer().Reset();
    Driver.DownloadWaypoints();
    const QByteArray line = Checked("$PFEC,GPwpl,5100.000,N,00100.000,W,SPLIT,,@q,A,,,,");
    // The 20 characters end right after the last digit of the latitude, so neither half is a
    // sentence by itself. The pass in between has the first half read alone.
    Device.Send("\x07noise" + line.left(20));
    Bench.Pass(TFuruno::Tick, 1);
    Device.Send(line.mid(20) + Checked("$PFEC,GPxfr,CTL,E"));
    ASSERT_TRUE(WaitUntil([&] { return !Bench.Transfer().IsRunning(); }));
    EXPECT_EQ(Bench.Transfer().State(), TransferState::Done);
    ASSERT_EQ(Bench.AllWaypoints().size(), 1u);
    EXPECT_EQ(Bench.AllWaypoints().front()->Name(), "SPLIT");
}

TEST_F(Furuno, CancelDropsWhatWasNotSentAndAPulledCableFails) {
    TCvnWP& one = Bench.AddWaypoint("ONE", {1, 1});
    TCvnWP& two = Bench.AddWaypoint("TWO", {2, 2});
    Bench.Transfer().Reset();
    Driver.UploadWaypoints({&one, &two});
    // One sentence is out and the other still waits, so the cancel has something to drop. The four
    // passes after it would let that sentence show up if it were still queued.
    ASSERT_TRUE(WaitUntil([&] { return Device.Taken.size() == 1; }));
    Bench.Transfer().Cancel();
    Bench.Pass(TFuruno::Tick, 4);
    EXPECT_EQ(Device.Taken.size(), 1);

    const TransferState state = Bench.Run(
        [&](TCvnGPS& gps) {
            gps.DownloadWaypoints();
            Device.Unplug();
        },
        TFuruno::Tick, 10);
    EXPECT_EQ(state, TransferState::Failed);
    Device.Plug();
}

TEST(FurunoFields, NamesAndComments) {
    // Names come out six characters long: accents dropped, longer ones cut, shorter ones filled
    // with spaces on the left.
    EXPECT_EQ(TFuruno::CleanName(QString::fromUtf8("Zürich 2")), "Zurich");
    EXPECT_EQ(TFuruno::CleanName("AB"), "    AB");
    // The 'ß' becomes two letters and the space an underscore, while brackets, plus and question
    // mark stay. Comments end after 16 characters.
    EXPECT_EQ(TFuruno::CleanComment(QString::fromUtf8("Straße (B+1)?")), "STRASSE_(B+1)?");
    EXPECT_EQ(TFuruno::CleanComment("abcdefghijklmnopqrst"), "ABCDEFGHIJKLMNOP");
}

}  // namespace
