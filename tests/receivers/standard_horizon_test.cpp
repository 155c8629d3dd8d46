/*
 * Runs the Standard Horizon driver against a simulated receiver that sends and takes NMEA
 * sentences. Downloads go from the device through the driver into the bench's library, where the
 * tests count waypoints and routes; uploads go the other way and are read back from what the
 * device took. Each transfer starts with a Reset or through the bench's Run, and a download stays
 * open until it is cancelled or the port goes.
 */
#include "receivers/standard_horizon/standard_horizon.h"

#include "support/receivers/common/sentence_receiver.h"
#include "support/test_support.h"

using namespace std::chrono_literals;

namespace {

class StandardHorizon : public testing::Test {
protected:
    StandardHorizon() : Driver(Bench.Use<TStandardHorizon>(Device)) {}

    /// Opens the waiting window, has the unit send `bodies`, and closes the window when the driver has them all.
    void Receive(const QList<QByteArray>& bodies) {
        Bench.Transfer().Reset();
        Driver.DownloadRoutes();
        qsizetype read = 0;
        QObject scope;
        // The connection is made before the device sends, so that no byte goes uncounted. It ends
        // with `scope`, which is destroyed before `read`, so the lambda cannot write to a dead
        // local.
        QObject::connect(Driver.Comm(), &TCvnComm::OnData, &scope,
                         [&](const QByteArray& bytes) { read += bytes.size(); });
        qsizetype sent = 0;
        // The sum is over what Checked makes of a body, as that is what the port's byte count is
        // compared with.
        for (const QByteArray& body : bodies) sent += Checked(body).size();
        Device.Transmit(bodies);
        EXPECT_TRUE(WaitUntil([&] { return read >= sent; }, 5s));
        Settle();
        Bench.Transfer().Cancel();
    }

    // The order matters: Driver is initialised from both Bench and Device, so it has to stand
    // last.
    TSimulatedSentenceReceiver Device;
    TReceiverBench Bench;
    TStandardHorizon& Driver;
};

// Positions are degrees and minutes run together: 01001.000 is 10 degrees 1 minute east, so A, B
// and C lie one minute apart.
const QList<QByteArray> Abc{"$GPWPL,1000.000,N,01000.000,E,A", "$GPWPL,1000.000,N,01001.000,E,B",
                            "$GPWPL,1000.000,N,01002.000,E,C"};

// R2's second sentence comes before its first and is not used, so R2 keeps only A and B. R1
// arrives in order and has all three. The driver counts one received route although the library
// gets both.
TEST_F(StandardHorizon, TakesRoutesOnlyInTheirOrder) {
    Receive(Abc +
            QList<QByteArray>{"$GPRTE,2,2,c,R2,C", "$GPRTE,2,1,c,R2,A,B", "$GPRTE,2,1,c,R1,A,B", "$GPRTE,2,2,c,R1,C"});
    EXPECT_EQ(Driver.ReceivedWaypointCount(), 3);
    EXPECT_EQ(Driver.ReceivedRouteCount(), 1);
    std::map<QString, int> counts;
    for (const TCvnRoute* route : Bench.AllRoutes()) counts[route->Name] = route->Count();
    EXPECT_EQ(counts, (std::map<QString, int>{{"R1", 3}, {"R2", 2}}));

    Receive(Abc + QList<QByteArray>{"$GPRTE,2,1,c,R1,A,B", "$GPRTE,2,2,c,R1,C"});
    EXPECT_EQ(Bench.AllRoutes().size(), 2u) << "a route the library has is not taken again";
    EXPECT_EQ(Bench.AllWaypoints().size(), 3u);

    // Name and waypoints are those of R1, but the order of the points differs, which is enough to
    // make it another route.
    Receive(Abc + QList<QByteArray>{"$GPRTE,1,1,c,R1,C,B,A"});
    EXPECT_EQ(Bench.AllRoutes().size(), 3u) << "a changed route is taken in a later download";
}

TEST_F(StandardHorizon, AWaypointSentAgainKeepsItsLaterPosition) {
    // The names differ only in case and count as one waypoint. The second sentence wins: 01003.000
    // is 10 + 3/60 degrees.
    Receive({"$GPWPL,1000.000,N,01000.000,E,A", "$GPWPL,1000.000,N,01003.000,E,a"});
    EXPECT_EQ(Driver.ReceivedWaypointCount(), 1);
    ASSERT_EQ(Bench.AllWaypoints().size(), 1u);
    EXPECT_NEAR(Bench.AllWaypoints().front()->Location().Longitude, 10 + 3 / 60.0, 1e-9);
}

TEST_F(StandardHorizon, ARouteWithoutWaypointsDoesNotStopTheOthers) {
    // X is the name of no waypoint sent, so EMPTY has nothing to hold and is left out.
    Receive(Abc + QList<QByteArray>{"$GPRTE,2,1,c,EMPTY,X", "$GPRTE,1,1,c,R1,A,C"});
    ASSERT_EQ(Bench.AllRoutes().size(), 1u);
    EXPECT_EQ(Bench.AllRoutes().front()->Name, "R1");
}

TEST_F(StandardHorizon, AnUploadBringsBackNothingThatWasDeleted) {
    Receive(Abc);
    ASSERT_EQ(Bench.AllWaypoints().size(), 3u);
    Bench.Waypoints.DeleteWaypoint(*Bench.AllWaypoints().front());
    TCvnWP& mine = Bench.AddWaypoint("MINE", {5, 5});
    ASSERT_EQ(Bench.Run([&](TCvnGPS& gps) { gps.UploadWaypoints({&mine}); }, 500ms, 5), TransferState::Done);
    // Three received, one deleted and one added make 3. Storing the earlier download again would
    // make it 4.
    EXPECT_EQ(Bench.AllWaypoints().size(), 3u);
}

TEST_F(StandardHorizon, AWaypointDeletedAfterADownloadStaysDeletedInTheNext) {
    Receive(Abc);
    ASSERT_EQ(Bench.AllWaypoints().size(), 3u);
    Bench.Waypoints.DeleteWaypoint(*Bench.AllWaypoints().front());
    Receive({"$GPWPL,1000.000,N,01005.000,E,Z"});
    // The count starts afresh with each download: only Z counts here, though A, B and C came
    // before.
    EXPECT_EQ(Driver.ReceivedWaypointCount(), 1);
    QStringList names;
    for (const TCvnWP* waypoint : Bench.AllWaypoints()) names << waypoint->Name();
    names.sort();
    EXPECT_EQ(names, (QStringList{"B", "C", "Z"}));
}

TEST_F(StandardHorizon, ARouteMayNameTheWaypointsOfAnEarlierDownload) {
    Receive(Abc);
    Bench.Waypoints.DeleteWaypoint(*Bench.AllWaypoints().front());
    // Only a route is sent, so its names must be resolved from what the driver remembers of the
    // first download, A included.
    Receive({"$GPRTE,1,1,c,R1,A,B,C"});
    EXPECT_EQ(Driver.ReceivedWaypointCount(), 0);
    EXPECT_EQ(Driver.ReceivedRouteCount(), 1);
    ASSERT_EQ(Bench.AllRoutes().size(), 1u);
    EXPECT_EQ(Bench.AllRoutes().front()->Count(), 3);
    // The waypoint that the user deleted after the first download does not come back with the route.
    EXPECT_EQ(Bench.AllWaypoints().size(), 2u);
}

TEST_F(StandardHorizon, BadChecksumsAreLeftOut) {
    Bench.Transfer().Reset();
    Driver.DownloadWaypoints();
    Device.Transmit(Abc, 1);
    Bench.Pass(std::chrono::milliseconds(500), 3);
    Bench.Transfer().Cancel();
    // A sentence with a bad checksum costs only its own waypoint; the other two still arrive.
    EXPECT_EQ(Bench.AllWaypoints().size(), 2u);
}

TEST_F(StandardHorizon, UploadsARouteInGroupsThatFit) {
    const TCvnRoute& abc = Bench.AddRoute("R1", {"A", "B", "C"});
    ASSERT_EQ(Bench.Run([&](TCvnGPS& gps) { gps.UploadRoute("R1", abc); }, 500ms, 5), TransferState::Done);
    // Done is the driver's view; the device may still be reading, so the test waits for its three
    // waypoints and one route sentence.
    ASSERT_TRUE(WaitUntil([&] { return Device.Taken.size() == 4; }));
    EXPECT_EQ(Device.TakenOf("$GPWPL").size(), 3);
    EXPECT_EQ(Device.TakenOf("$GPRTE"), (QList<QList<QByteArray>>{{"1", "1", "c", "R1", "A", "B", "C"}}));

    Device.Taken.clear();
    QStringList names;
    for (int index = 0; index < 12; ++index) names << "LONGNAME" + QString::number(index);
    const TCvnRoute& long_ = Bench.AddRoute("Long, way", names, {20, 20});
    ASSERT_EQ(Bench.Run([&](TCvnGPS& gps) { gps.UploadRoute("Long, way", long_); }, 500ms, 5), TransferState::Done);
    // The number of route sentences is not known beforehand, so the wait asks for more than one
    // and a short pause then lets the rest come in.
    ASSERT_TRUE(
        WaitUntil([&] { return Device.TakenOf("$GPRTE").size() > 1 && Device.TakenOf("$GPWPL").size() == 12; }));
    (void)WaitUntil([] { return false; }, 100ms);
    const auto groups = Device.TakenOf("$GPRTE");
    QStringList sent;
    for (const auto& group : groups) {
        EXPECT_EQ(group[0], QByteArray::number(groups.size()));
        // A comma would split the name into two fields, so it goes out as a space, next to the one
        // already there.
        EXPECT_EQ(group[3], "Long  way");
        // The name's 9 characters and a comma make up the 10, which leaves RouteTextLength for the
        // waypoint names.
        EXPECT_LE(group.mid(3).join(',').size(), TStandardHorizon::RouteTextLength + 10);
        for (const QByteArray& name : group.mid(4)) sent << name;
    }
    EXPECT_EQ(sent, names);
}

TEST_F(StandardHorizon, APulledCableEndsTheDownloadWithWhatHadArrived) {
    // Receive is not used here: it would cancel the transfer, and the test needs the driver to end
    // it by itself.
    Bench.Transfer().Reset();
    Driver.DownloadWaypoints();
    Device.Transmit(Abc);
    // Unplugging any earlier would make the number of waypoints depend on timing.
    ASSERT_TRUE(WaitUntil([&] { return Driver.ReceivedWaypointCount() == 3; }));
    Device.Unplug();
    ASSERT_TRUE(WaitUntil([&] { return !Bench.Transfer().IsRunning(); }));
    EXPECT_EQ(Bench.Transfer().State(), TransferState::Failed);
    EXPECT_EQ(Bench.AllWaypoints().size(), 3u);
    Device.Plug();
}

TEST_F(StandardHorizon, UploadsNothingWithoutAPort) {
    TCvnWP& one = Bench.AddWaypoint("ONE", {1, 1});
    Device.Unplug();
    Bench.Pass(500ms, 2);
    Bench.Transfer().Reset();
    Driver.UploadWaypoints({&one});
    Settle();
    // The upload is turned down before it begins, so the state is still the one Reset left, and
    // the user gets a message instead.
    EXPECT_EQ(Bench.Transfer().State(), TransferState::Idle);
    EXPECT_THAT(Bench.Messages.join('\n').toStdString(), testing::HasSubstr("not open"));
    Device.Plug();
}

}  // namespace
