/*
 * The chart plotter driver sends routes and waypoints as NMEA sentences and listens for them the
 * whole time, without a download being opened. The tests therefore either start an upload and
 * compare what the device took, or let the device send and wait for the libraries to change. After
 * such a wait some more ticks pass, so that sentences which should be refused have had their
 * chance to be taken.
 */
#include "receivers/raymarine/raymarine.h"

#include "support/receivers/common/sentence_receiver.h"
#include "support/test_support.h"

using namespace std::chrono_literals;

namespace {

class Raymarine : public testing::Test {
protected:
    Raymarine() : Driver(Bench.Use<TRayChart>(Device)) {}

    /// The plotter sends `bodies` of its own accord; `done` says when they have been taken.
    void Hear(const QList<QByteArray>& bodies, const std::function<bool()>& done) {
        Device.Transmit(bodies);
        EXPECT_TRUE(WaitUntil(done, 5s));
        Settle();
    }

    TSimulatedSentenceReceiver Device;
    TReceiverBench Bench;
    TRayChart& Driver;
};

TEST_F(Raymarine, UploadsARouteFourNamesASentenceWithItsNameMadeSafe) {
    QStringList names;
    for (int index = 1; index <= 9; ++index) names << "P" + QString::number(index);
    const TCvnRoute& route = Bench.AddRoute("Harbour", names);
    // The name given to UploadRoute is the one sent, not the route's own. The comma, star, dollar
    // sign and line end in it become four spaces, as they would break the sentence.
    ASSERT_EQ(Bench.Run([&](TCvnGPS& gps) { gps.UploadRoute("Harbour,*$\nX", route); }, TRayChart::Tick, 40),
              TransferState::Done);
    ASSERT_EQ(Device.TakenOf("$ECWPL").size(), 9);
    EXPECT_EQ(Device.TakenOf("$ECWPL")[0], (QList<QByteArray>{"5000.000", "N", "00100.000", "E", "P1"}));
    const auto routes = Device.TakenOf("$ECRTE");
    // Four names fit in a sentence, so nine points make three, with four, four and one.
    ASSERT_EQ(routes.size(), 3);
    EXPECT_EQ(routes[0], (QList<QByteArray>{"3", "1", "c", "Harbour    X", "P1", "P2", "P3", "P4"}));
    EXPECT_EQ(routes[2], (QList<QByteArray>{"3", "3", "c", "Harbour    X", "P9"}));
    EXPECT_EQ(Device.Corrupt, 0);
}

TEST_F(Raymarine, TakesAnyTalkersWaypointsAndRoutesAtAnyTime) {
    TCvnWP& known = Bench.AddWaypoint("buoy", {10, 10}, 25);
    known.SetComment("Red can");
    known.IconIndex = 4;
    // The two talkers besides GP are accepted, but WPLX is another sentence. 0.00054 minutes of
    // latitude is about 1 m, so the first BUOY is the known waypoint in spite of its capitals;
    // 0.00081 minutes is about 1.5 m and gives a new one. That makes four: the known one, TWO,
    // THREE and the second BUOY.
    Hear({"$GPWPL,1000.00054,N,01000.000,E,BUOY", "$IIWPL,1100.000,N,01100.000,E,TWO",
          "$ECWPL,1200.000,N,01200.000,E,THREE", "$GPWPLX,1300.000,N,01300.000,E,FOUR",
          "$GPWPL,1000.00081,N,01000.000,E,BUOY"},
         [&] { return Bench.AllWaypoints().size() == 4; });
    Bench.Pass(TRayChart::Tick, 2);
    QStringList names;
    for (const TCvnWP* waypoint : Bench.AllWaypoints()) names << waypoint->Name();
    EXPECT_EQ(names, (QStringList{"buoy", "TWO", "THREE", "BUOY (001)"})) << "at 1.5 m the second BUOY is new";
    EXPECT_EQ(known.Comment(), "Red can") << "the sentence has only a name and a position";
    EXPECT_EQ(known.Altitude, 25);
    EXPECT_EQ(known.IconIndex, 4);

    // The second route has the name of the first and must not replace it or shorten it to one
    // point. The third, of type "w" and without a name, adds nothing.
    Hear({"$GPRTE,1,1,c,Harbour,TWO,THREE", "$GPRTE,1,1,c,Harbour,THREE", "$GPRTE,1,1,w,,TWO"},
         [&] { return !Bench.AllRoutes().empty(); });
    // The wait ends with the first route, so the ticks give the other two sentences time to do
    // harm before the count.
    Bench.Pass(TRayChart::Tick, 2);
    ASSERT_EQ(Bench.AllRoutes().size(), 1u);
    EXPECT_EQ(Bench.AllRoutes().front()->Count(), 2);
    EXPECT_TRUE(Bench.Routes.FindRouteInFolder("Harbour", TRayChart::RouteFolder));
}

TEST_F(Raymarine, ASentenceHitByNoiseIsLeftOut) {
    // The 0 spoils the first sentence. The second shows that listening goes on after it.
    Device.Transmit({"$GPWPL,1000.000,N,01000.000,E,BROKEN", "$GPWPL,1100.000,N,01100.000,E,FINE"}, 0);
    ASSERT_TRUE(WaitUntil([&] { return !Bench.AllWaypoints().empty(); }));
    Bench.Pass(TRayChart::Tick, 2);
    ASSERT_EQ(Bench.AllWaypoints().size(), 1u);
    EXPECT_EQ(Bench.AllWaypoints().front()->Name(), "FINE");
}

TEST_F(Raymarine, CancelDropsTheRestAndAPulledCableFails) {
    TCvnWP& one = Bench.AddWaypoint("ONE", {1, 1});
    TCvnWP& two = Bench.AddWaypoint("TWO", {2, 2});
    Bench.Transfer().Reset();
    Driver.UploadWaypoints({&one, &two});
    // Cancelling after exactly one sentence catches the upload with ONE sent and TWO still to
    // come.
    ASSERT_TRUE(WaitUntil([&] { return Device.Taken.size() == 1; }));
    Bench.Transfer().Cancel();
    Bench.Pass(TRayChart::Tick, 4);
    EXPECT_EQ(Device.Taken.size(), 1);
    // The same driver is used again after the cancel, so this also shows that a cancelled upload
    // does not block the next.
    EXPECT_EQ(Bench.Run(
                  [&](TCvnGPS& gps) {
                      gps.UploadWaypoints({&one, &two});
                      Device.Unplug();
                  },
                  TRayChart::Tick, 10),
              TransferState::Failed);
    Device.Plug();
}

}  // namespace
