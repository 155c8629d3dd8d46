/*
 * Checks uploads and trail transfers that stop to ask the user something, with the world changing
 * before the answer comes. The test's handler plays the user: it deletes the chosen items,
 * cancels, or pulls the cable, and then returns to the driver. One typed suite runs the same route
 * tests on several receivers; the Lowrance tests add the questions of that driver.
 */
#include "receivers/furuno/furuno.h"
#include "receivers/lowrance/lowrance.h"
#include "receivers/magellan/magellan.h"
#include "receivers/mlr/mlr.h"
#include "receivers/silva_brunton/brunton.h"
#include "support/receivers/common/sentence_receiver.h"
#include "support/receivers/lowrance/simulated_lowrance.h"
#include "support/receivers/magellan/simulated_magellan.h"
#include "support/receivers/silva_brunton/simulated_brunton.h"
#include "support/test_support.h"

namespace {

template <class TDriverType, class TDeviceType, int TickCount>
struct TReceiverKind {
    using TDriver = TDriverType;
    using TDevice = TDeviceType;
    // How many steps of the driver's Tick the bench is given to finish; receivers with a longer
    // exchange need more.
    static constexpr int Ticks = TickCount;
};

/// The question an upload asks before it starts runs the event loop: another window may delete what is uploaded
/// meanwhile, and the receiver is still to get it as it was when the user chose it.
template <class TKind>
class UploadQuestion : public testing::Test {
protected:
    using TDriver = typename TKind::TDriver;

    TransferState Run(const std::function<void(TCvnGPS&)>& start) {
        return Bench.Run(start, TDriver::Tick, TKind::Ticks);
    }

    // Device and Bench must come before Driver, whose initialiser uses both.
    typename TKind::TDevice Device;
    TReceiverBench Bench;
    TDriver& Driver{Bench.Use<TDriver>(Device)};
};

using TNumberedRouteReceivers =
    testing::Types<TReceiverKind<TMLR, TSimulatedSentenceReceiver, 40>,
                   TReceiverKind<TFuruno, TSimulatedSentenceReceiver, 40>,
                   TReceiverKind<TMagellan, TSimulatedMagellan, 80>, TReceiverKind<TBrunton, TSimulatedBrunton, 120>,
                   TReceiverKind<TLowrance, TSimulatedLowrance, 200>>;
TYPED_TEST_SUITE(UploadQuestion, TNumberedRouteReceivers);

TYPED_TEST(UploadQuestion, ARouteDeletedWhileItsNumberIsAskedIsSentAsItWas) {
    TCvnRoute& route = this->Bench.AddRoute("R", {"A", "B", "C"});
    // This runs inside UploadRoute. Once it has deleted the route and its waypoints, the
    // references the driver was called with are dead, so it can go on only from copies made before
    // asking.
    this->Driver.AskRouteNumber = [this, &route](const TRouteNumberRequest& request) {
        this->Bench.Routes.DeleteRoute(&route);
        for (TCvnWP* waypoint : this->Bench.AllWaypoints()) this->Bench.Waypoints.DeleteWaypoint(*waypoint);
        return std::optional(request.Number);
    };
    EXPECT_EQ(this->Run([&](TCvnGPS& gps) { gps.UploadRoute(route.Name, route); }), TransferState::Done);
    // The upload must not put its copy of the route back into the library.
    EXPECT_TRUE(this->Bench.AllRoutes().empty());
}

TYPED_TEST(UploadQuestion, ARouteCancelledAtItsNumberLeavesTheLibraryAsItWas) {
    // Points of their own, linked to no waypoint: going up, each would get a hidden route waypoint.
    TCvnRoute& route = this->Bench.Routes.NewRouteInSelectedFolder("Loose");
    route.AddPoint({52.5, 5.25}, "A");
    route.AddPoint({52.6, 5.3}, "B");
    // An empty optional is the user's cancel, as opposed to a number to upload under.
    this->Driver.AskRouteNumber = [](const TRouteNumberRequest&) { return std::optional<int>(); };
    this->Run([&](TCvnGPS& gps) { gps.UploadRoute(route.Name, route); });
    EXPECT_TRUE(this->Bench.AllWaypoints().empty());
    // The point must not stay linked to a waypoint made for an upload that never took place.
    EXPECT_EQ(route.GetPoint(0).Waypoint(), nullptr);
}

TEST(LowranceUploadQuestion, WaypointsDeletedWhileMergeOrReplaceIsAskedAreSentAsTheyWere) {
    TSimulatedLowrance device;
    TReceiverBench bench;
    auto& driver = bench.Use<TLowrance>(device);
    // The selection holds pointers to waypoints the library owns, and the handler below deletes
    // them before the driver sends anything.
    const TWaypointSelection chosen{&bench.AddWaypoint("DOCK", {52.4, 5.1}), &bench.AddWaypoint("BUOY", {52.5, 5.2})};
    driver.AskReplace = [&bench] {
        for (TCvnWP* waypoint : bench.AllWaypoints()) bench.Waypoints.DeleteWaypoint(*waypoint);
        return std::optional(true);
    };
    EXPECT_EQ(bench.Run([&](TCvnGPS& gps) { gps.UploadWaypoints(chosen); }, TLowrance::Tick, 200), TransferState::Done);
    QList<QByteArray> names;
    for (const auto& slot : device.Slots) {
        if (slot.Used) names << slot.Name;
    }
    // Names read from the device's own slots prove that the deleted waypoints arrived, and in the
    // order chosen.
    EXPECT_EQ(names, (QList<QByteArray>{"DOCK", "BUOY"}));
}

TEST(LowranceUploadQuestion, ATrailTransferThatTheCableEndsWhileTheTrailIsAskedSendsNothingMore) {
    struct TCase {
        const char* Name;
        // The request that would carry the transfer on after the question; the device's count of
        // it has to stay 0.
        std::uint16_t Request;
        bool Upload;
    };
    for (const TCase& each : {TCase{"download", 0x0312, false}, TCase{"upload", 0x0314, true}}) {
        SCOPED_TRACE(each.Name);
        TSimulatedLowrance device(10, 2, 2);
        TReceiverBench bench;
        auto& driver = bench.Use<TLowrance>(device);
        // Trails with points in them, so that there would be something to download if the driver
        // went on.
        for (auto& trail : device.Trails) trail.Steps = {{10, 10}, {20, 20}};
        const TCvn3Track& track = bench.AddTrack("T", 5);
        driver.AskRouteNumber = [&](const TRouteNumberRequest& request) {
            device.Unplug();
            EXPECT_TRUE(WaitUntil([&] { return !bench.Transfer().IsRunning(); }));
            device.Plug();
            // The port is opened again before the answer is given. Otherwise a driver that carried
            // on would fail for want of a port, and the test would prove nothing. Reopening
            // depends on the bench's clock, so it is moved on by hand.
            EXPECT_TRUE(WaitUntil([&] {
                bench.Clock.Advance(std::chrono::seconds(1));
                return bench.Driver().Comm()->IsOpen();
            }));
            return std::optional(request.Number);
        };
        const auto start = [&](TCvnGPS& gps) { each.Upload ? gps.UploadTrack("T", track) : gps.DownloadTracks(); };
        EXPECT_EQ(bench.Run(start, TLowrance::Tick, 200), TransferState::Failed);
        // More time passes after the failure so that a late request would still be caught.
        bench.Pass(TLowrance::Tick, 20);
        EXPECT_EQ(device.Requests[each.Request], 0);
        // Only the track the test added is there; the broken download stored nothing.
        EXPECT_EQ(bench.AllTracks().size(), 1u);
    }
}

}  // namespace
