/*
 * Runs the Lowrance driver against a simulated receiver held in memory and checks both ends: what
 * reaches the program's library and what is left in the device's slots, routes and trails. A test
 * fills the device or the library, starts a transfer through the bench, then compares the end
 * state, the status text and the device's request counters. The device also loses, corrupts,
 * repeats or echoes packets on demand, so the same transfers are checked on a bad line. Device,
 * bench and driver last for one test, so several runs within a test build on each other's results.
 * The last test covers the dialog that asks whether to merge or replace.
 */
#include "receivers/lowrance/lowrance.h"

#include "core/geo/great_circle.h"
#include "support/receivers/common/receiver_bench.h"
#include "support/receivers/lowrance/simulated_lowrance.h"
#include "support/test_support.h"

using namespace std::chrono_literals;
using testing::HasSubstr;

namespace {

using TDeviceSlot = TSimulatedLowrance::TSlot;

// Fills the slot by position, so the order of the fields matters: latitude becomes Y and comes
// before longitude as X. The slot is marked as used and dated 86400 * 365 = 31,536,000 seconds,
// which keeps it apart from the undated case.
TDeviceSlot DeviceSlot(const QByteArray& name, double latitude, double longitude, std::uint8_t icon = 0) {
    return {true, icon, TSimulatedLowrance::Y(latitude), TSimulatedLowrance::X(longitude), name, 86400 * 365};
}

class Lowrance : public testing::Test {
protected:
    Lowrance() : Lowrance(6) {}
    // Route numbers count from 1 while the device's array counts from 0, so the answer 1 given
    // here lands in Device.Routes[0].
    explicit Lowrance(int slotCount) : Device(slotCount), Driver(Bench.Use<TLowrance>(Device)) {
        Driver.AskRouteNumber = [](auto&) { return 1; };
    }

    TransferState Run(const std::function<void(TCvnGPS&)>& start) { return Bench.Run(start, TLowrance::Tick, 200); }

    QStringList LibraryNames() const {
        QStringList names;
        for (const TCvnWP* waypoint : Bench.AllWaypoints()) names << waypoint->Name();
        return names;
    }

    // The order of these three members matters: they are built from top to bottom, and Driver
    // comes from a call on Bench that is handed Device. Moving Driver up would use the other two
    // before they exist.
    TSimulatedLowrance Device;
    TReceiverBench Bench;
    TLowrance& Driver;
};

TEST(LowranceFields, PacketsAndCoordinates) {
    // An empty packet still has its full frame. The command 0x000D goes low byte first, as 0d 00.
    EXPECT_EQ(TLowrance::BuildPacket(0x000D, {}), QByteArray::fromHex("5581"
                                                                      "0d00"
                                                                      "0000"
                                                                      "00"
                                                                      "1d"));
    EXPECT_EQ(TLowrance::BuildPacket(0x0303, QByteArray::fromHex("0100")),
              TSimulatedLowrance::Packet(0x0303, QByteArray::fromHex("0100")));
    EXPECT_EQ(TLowrance::ToMercatorY(0), 0);
    EXPECT_EQ(TLowrance::FromMercatorY(0), 0);
    EXPECT_EQ(TLowrance::ToMercatorX(1), 110946);
    for (const double latitude : {-60.5, 12.25, 47.75, 71.0}) {
        EXPECT_EQ(TLowrance::ToMercatorY(latitude), TSimulatedLowrance::Y(latitude));
        // Mercator units are whole numbers, and a degree of longitude is 110946 of them, so one
        // unit is about 0.000009 degrees. A position therefore comes back only to within such a
        // step, hence the tolerance.
        EXPECT_NEAR(TLowrance::FromMercatorY(TSimulatedLowrance::Y(latitude)), latitude, 1e-5);
    }
    EXPECT_EQ(TLowrance::ProductName(6), "Eagle Explorer");
    EXPECT_EQ(TLowrance::ProductName(13), "Unknown");
}

TEST_F(Lowrance, DownloadsTheWaypointTableRoutesAndAPlotTrail) {
    Device.Slots[0] = DeviceSlot("HOME", 51.5, -0.5, 3);
    // The name has 15 characters and arrives as the first 13, "MOUNTAINTOPVI".
    Device.Slots[2] = DeviceSlot("MOUNTAINTOPVIEW", 52, 1);
    Device.Slots[4] = DeviceSlot("PIER", 52.5, 1.5);
    // Slot 3 was never filled, so four entries give three points: PIER from slot 4, the long name
    // from slot 2, then HOME from slot 0.
    Device.Routes[1] = {"COAST", {4, 2, 3, 0}};
    Device.Trails[0].Y = TSimulatedLowrance::Y(45);
    Device.Trails[0].X = TSimulatedLowrance::X(-3);
    // Steps are offsets from the point before. Fifty pairs of -10 and +30 add 50 * 20 = 1000 to Y,
    // and a hundred times 20 adds 2000 to X; the last point is checked against these sums.
    for (int index = 0; index < 100; ++index) Device.Trails[0].Steps.emplace_back(index % 2 ? 30 : -10, 20);

    ASSERT_EQ(Run(&TCvnGPS::DownloadWaypoints), TransferState::Done);
    EXPECT_EQ(LibraryNames(), (QStringList{"HOME", "MOUNTAINTOPVI", "PIER"}));
    const TCvnWP& home = *Bench.AllWaypoints().front();
    EXPECT_NEAR(home.Location().Latitude, 51.5, 1e-5);
    EXPECT_NEAR(home.Location().Longitude, -0.5, 1e-5);
    EXPECT_EQ(home.IconIndex, 3);
    EXPECT_TRUE(home.Locked());
    EXPECT_THAT(Driver.InfoText().toStdString(), HasSubstr("Eagle Explorer"));

    ASSERT_EQ(Run(&TCvnGPS::DownloadRoutes), TransferState::Done);
    EXPECT_EQ(Bench.AllWaypoints().size(), 3u) << "the table read again adds nothing twice";
    ASSERT_EQ(Bench.AllRoutes().size(), 1u);
    const TCvnRoute& route = *Bench.AllRoutes().front();
    EXPECT_EQ(route.Name, "COAST");
    ASSERT_EQ(route.Count(), 3) << "the free slot 3 is left out";
    EXPECT_EQ(route.GetPoint(0).DisplayName(), "PIER");
    // Compares addresses, not names: the route must point at the waypoint already in the library,
    // not at a second copy of it.
    EXPECT_EQ(route.GetPoint(2).Waypoint(), &home);

    const TDateTime before = NowUtc();
    ASSERT_EQ(Run(&TCvnGPS::DownloadTracks), TransferState::Done);
    // A hundred steps are asked for in blocks of at most 40, the last one holding the remaining
    // 20. With the origin they make 101 points.
    EXPECT_EQ(Device.PointRequests, (std::vector<int>{40, 40, 20}));
    ASSERT_EQ(Bench.AllTracks().size(), 1u);
    const TCvn3Track& track = *Bench.AllTracks().front();
    ASSERT_EQ(track.Count(), 101);
    EXPECT_NEAR(track.Points()[0].Location.Latitude, 45, 1e-5);
    EXPECT_NEAR(track.Points()[100].Location.Latitude, TSimulatedLowrance::Latitude(Device.Trails[0].Y + 50 * 20),
                1e-7);
    EXPECT_NEAR(track.Points()[100].Location.Longitude, TSimulatedLowrance::Longitude(Device.Trails[0].X + 2000), 1e-7);
    EXPECT_EQ(track.Points()[50].Time, before) << "stamped in UTC by the program's clock";
    EXPECT_GT(track.Points()[50].LegDistance, 0);
}

TEST_F(Lowrance, ATrailWhoseTrackLosesItsPointsMeanwhileStillTakesTheRest) {
    Device.Trails[0].Y = TSimulatedLowrance::Y(45);
    Device.Trails[0].X = TSimulatedLowrance::X(-3);
    for (int index = 0; index < 50; ++index) Device.Trails[0].Steps.emplace_back(100, 0);

    // As when the organiser's copy of the track, in the folder that it mirrors, replaces its points with none.
    Bench.Transfer().Reset();
    // Started directly and not through Run, so that the test can step in while the transfer is
    // still going on.
    Driver.DownloadTracks();
    ASSERT_TRUE(WaitUntil([&] { return !Bench.AllTracks().empty() && Bench.AllTracks().front()->Count() > 0; }));
    TCvn3Track& track = *Bench.AllTracks().front();
    ASSERT_EQ(track.Count(), 1) << "the origin alone";
    // Takes the origin away before any step is added. The 50 steps of 100 must still end at Y +
    // 5000, so the running position cannot depend on the track's last point.
    track.Clear();
    ASSERT_TRUE(WaitUntil([&] { return !Bench.Transfer().IsRunning(); }));
    EXPECT_EQ(Bench.Transfer().State(), TransferState::Done);
    ASSERT_EQ(track.Count(), 50);
    EXPECT_NEAR(track.Points()[49].Location.Latitude, TSimulatedLowrance::Latitude(Device.Trails[0].Y + 5000), 1e-7)
        << "every step that came";
}

// Two waypoints share a position but not a name, and both must be kept. Later runs must find these
// same objects again, which is why the pointers are compared.
TEST_F(Lowrance, WaypointsAtOneSpotAreTakenOnceHoweverOftenTheTableIsRead) {
    Device.Slots[0] = DeviceSlot("HOME", 51.5, -0.5);
    Device.Slots[1] = DeviceSlot("START", 51.5, -0.5);
    Device.Routes[0] = {"LOOP", {1, 0}};
    ASSERT_EQ(Run(&TCvnGPS::DownloadWaypoints), TransferState::Done);
    EXPECT_EQ(LibraryNames(), (QStringList{"HOME", "START"}));
    const std::vector<TCvnWP*> first = Bench.AllWaypoints();

    ASSERT_EQ(Run(&TCvnGPS::DownloadWaypoints), TransferState::Done);
    ASSERT_EQ(Run(&TCvnGPS::DownloadRoutes), TransferState::Done);
    EXPECT_EQ(Bench.AllWaypoints(), first);
    ASSERT_EQ(Bench.AllRoutes().size(), 1u);
    const TCvnRoute& route = *Bench.AllRoutes().front();
    ASSERT_EQ(route.Count(), 2);
    EXPECT_EQ(route.GetPoint(0).Waypoint(), first[1]);
    EXPECT_EQ(route.GetPoint(1).Waypoint(), first[0]);
}

TEST_F(Lowrance, MergesWithWhatWasMadeOnTheReceiverAndSaysWhatDidNotFit) {
    // Reads the table while it is still empty. The two slots filled next are thus unknown to the
    // library, and the upload must notice them on the device itself.
    ASSERT_EQ(Run(&TCvnGPS::DownloadWaypoints), TransferState::Done);
    Device.Slots[0] = DeviceSlot("MADEONGPS", 10, 10);
    Device.Slots[3] = DeviceSlot("ALSO", 11, 11);
    std::vector<TCvnWP*> mine;
    for (int index = 0; index < 5; ++index) {
        TCvnWP& waypoint = Bench.AddWaypoint("MINE" + QString::number(index), {20 + index * 0.5, 20});
        waypoint.Time = 0;
        mine.push_back(&waypoint);
    }
    // Slots 1, 2, 4 and 5 are free, so four of the five waypoints are written and MINE4 is left
    // over. The transfer counts as failed although those four stay on the device.
    const TransferState state = Run([&](TCvnGPS& gps) { gps.UploadWaypoints({mine.begin(), mine.end()}); });
    EXPECT_EQ(state, TransferState::Failed);
    EXPECT_THAT(Bench.Transfer().StatusText().toStdString(), HasSubstr("1 of the waypoints did not fit"));
    QList<QByteArray> names;
    for (const TDeviceSlot& slot : Device.Slots) names << slot.Name;
    EXPECT_EQ(names, (QList<QByteArray>{"MADEONGPS", "MINE0", "MINE1", "ALSO", "MINE2", "MINE3"}));
    EXPECT_EQ(Device.Slots[1].Seconds, 1u) << "an undated waypoint";
    EXPECT_EQ(Device.Slots[1].Y, TSimulatedLowrance::Y(20));

    // Answering true drops the old table: MINE4 takes slot 0 and the slots after it are freed.
    Driver.AskReplace = [] { return std::optional(true); };
    ASSERT_EQ(Run([&](TCvnGPS& gps) { gps.UploadWaypoints({mine[4]}); }), TransferState::Done);
    EXPECT_EQ(Device.Slots[0].Name, "MINE4");
    EXPECT_FALSE(Device.Slots[1].Used);
}

TEST_F(Lowrance, UploadsARouteIntoFreeSlotsOrRefusesItWhole) {
    Device.Slots[2] = DeviceSlot("ONE", 50, 1);
    const TCvnRoute& route = Bench.AddRoute("A rather long route name", {"ONE", "TWO", "THREE"});
    ASSERT_EQ(Run([&](TCvnGPS& gps) { gps.UploadRoute(route.Name, route); }), TransferState::Done);
    EXPECT_EQ(Device.Routes[0].Name, "A rather long");
    EXPECT_EQ(Device.Routes[0].Slots, (std::vector<std::uint16_t>{2, 1, 3})) << "ONE is there; slot 0 is never used";
    EXPECT_EQ(Device.Slots[3].Name, "THREE");
    EXPECT_FALSE(Device.Slots[0].Used);

    for (TDeviceSlot& slot : Device.Slots) slot = DeviceSlot("FULL", -10, -10);
    // Empties the second route first, so that finding it empty afterwards shows that the refused
    // upload wrote nothing there.
    Device.Routes[1] = {};
    const TCvnRoute& other = Bench.AddRoute("Other", {"X", "Y"}, {60, 5});
    Driver.AskRouteNumber = [](auto&) { return 2; };
    EXPECT_EQ(Run([&](TCvnGPS& gps) { gps.UploadRoute(other.Name, other); }), TransferState::Failed);
    EXPECT_THAT(Bench.Transfer().StatusText().toStdString(), HasSubstr("no free waypoint slot"));
    EXPECT_TRUE(Device.Routes[1].Slots.empty());
    for (const TDeviceSlot& slot : Device.Slots) EXPECT_EQ(slot.Name, "FULL");
}

TEST_F(Lowrance, UploadsAPlotTrailWithLongStepsCutToFit) {
    TCvn3Track& track = Bench.AddTrack("Walk", 81);
    // The 81 points become an origin and 80 steps, which take two 0x0315 requests.
    ASSERT_EQ(Run([&](TCvnGPS& gps) { gps.UploadTrack(track.Name, track); }), TransferState::Done);
    EXPECT_EQ(Device.Requests[0x0315], 2);
    EXPECT_EQ(Device.OriginsWritten.back().second, 80);
    EXPECT_EQ(Device.Trails[0].Steps.size(), 80u);

    TCvn3Track& leap = Bench.Tracks.NewTrackInSelectedFolder("Leap");
    // The first leg spans half a degree of longitude, about 55473 units, and a whole degree of
    // latitude. That is too long for one step, so more than two steps must come out of three
    // points.
    for (const TLatLong position : {TLatLong{45, 0}, TLatLong{46, 0.5}, TLatLong{46.001, 0.5}}) {
        TCvnTrackPoint point;
        point.Location = position;
        leap.Add(point);
    }
    ASSERT_EQ(Run([&](TCvnGPS& gps) { gps.UploadTrack(leap.Name, leap); }), TransferState::Done);
    const TSimulatedLowrance::TTrail& written = Device.Trails[0];
    EXPECT_GT(written.Steps.size(), 2u);
    EXPECT_EQ(Device.OriginsWritten.back().second, static_cast<int>(written.Steps.size()));
    std::int64_t y = written.Y;
    std::int64_t x = written.X;
    for (const auto& [dy, dx] : written.Steps) {
        y += dy;
        x += dx;
        // Finds the last step but one by its address, which works only because the loop binds by
        // reference. The final leg is short enough for a single step, so the position before it
        // must be the middle point.
        if (&dy == &written.Steps[written.Steps.size() - 2].first) {
            EXPECT_NEAR(TSimulatedLowrance::Latitude(static_cast<std::int32_t>(y)), 46, 1e-4);
            EXPECT_NEAR(TSimulatedLowrance::Longitude(static_cast<std::int32_t>(x)), 0.5, 1e-4);
        }
    }
    EXPECT_NEAR(TSimulatedLowrance::Latitude(static_cast<std::int32_t>(y)), 46.001, 1e-4);
}

TEST_F(Lowrance, LostCorruptRepeatedAndEchoedPacketsLeaveNoGapsOrDoubles) {
    Device.Slots[1] = DeviceSlot("ONE", 1, 1);
    Device.Slots[3] = DeviceSlot("TWO", 2, 2);
    Device.Echoes = true;
    Device.LoseNext = 2;
    ASSERT_EQ(Run(&TCvnGPS::DownloadWaypoints), TransferState::Done);
    EXPECT_EQ(LibraryNames(), (QStringList{"ONE", "TWO"}));

    // Without emptying the library, the names from the run before would satisfy the next check
    // even if nothing was read.
    Bench.Waypoints.ClearLibrary();
    Device.Echoes = false;
    Device.CorruptNext = true;
    ASSERT_EQ(Run(&TCvnGPS::DownloadWaypoints), TransferState::Done);
    EXPECT_EQ(LibraryNames(), (QStringList{"ONE", "TWO"}));

    Bench.Waypoints.ClearLibrary();
    Device.Routes[0] = {"R", {1, 3}};
    Device.RepeatNext = true;
    ASSERT_EQ(Run(&TCvnGPS::DownloadRoutes), TransferState::Done);
    EXPECT_EQ(LibraryNames(), (QStringList{"ONE", "TWO"}));
    EXPECT_EQ(Bench.AllRoutes().size(), 1u);
}

TEST_F(Lowrance, NmeaBetweenThePacketsStillGivesTheFix) {
    Device.Slots[1] = DeviceSlot("ONE", 1, 1);
    // Losing the first packet makes the driver repeat its request, with the two halves of the
    // sentence arriving in the meantime.
    Device.LoseNext = 1;
    const QByteArray sentence = Checked("$GPRMC,120000,A,4807.038,N,01131.000,E,0.0,0.0,010624,,");
    const auto start = [&](TCvnGPS& gps) {
        gps.DownloadWaypoints();
        Device.Send(sentence.left(10));
        Device.Send(sentence.mid(10));
    };
    ASSERT_EQ(Bench.Run(start, TLowrance::Tick, 40), TransferState::Done);
    EXPECT_EQ(LibraryNames(), QStringList{"ONE"});
    EXPECT_TRUE(Driver.Fix().Valid);
    EXPECT_NEAR(Driver.Fix().Location.Latitude, 48 + 7.038 / 60, 1e-6);
}

TEST_F(Lowrance, SilenceCancelAndAPulledCableEndTheTransfer) {
    Device.LoseNext = 1000;
    EXPECT_EQ(Run(&TCvnGPS::DownloadWaypoints), TransferState::Failed);
    EXPECT_THAT(Bench.Transfer().StatusText().toStdString(), HasSubstr("does not answer"));
    // The first request plus the allowed repeats, and then the driver gives up.
    EXPECT_EQ(Device.Requests[0x000D], 1 + TLowrance::Repeats.Tries);

    Device.LoseNext = 0;
    Bench.Transfer().Reset();
    Driver.DownloadWaypoints();
    // Waits for a second 0x0303 request, so the cancel falls in the middle of reading and not
    // before it.
    ASSERT_TRUE(WaitUntil([&] { return Device.Requests[0x0303] >= 2; }));
    Bench.Transfer().Cancel();
    const int asked = Device.Requests[0x0303];
    Bench.Pass(TLowrance::Tick, 10);
    EXPECT_EQ(Device.Requests[0x0303], asked) << "nothing more after a cancel";

    const TransferState state = Bench.Run(
        [&](TCvnGPS& gps) {
            gps.DownloadWaypoints();
            Device.Unplug();
        },
        TLowrance::Tick, 20);
    EXPECT_EQ(state, TransferState::Failed);
    Device.Plug();
}

}  // namespace

#include <QPushButton>

#include "receivers/lowrance/ui/merge_dialog.h"
#include "support/dialog_script.h"

namespace {

// The three handlers answer the three calls in order. Merge gives an optional that holds false,
// while closing the dialog gives an empty one, so a caller must test for a value before reading
// the answer.
TEST(LowranceMergeDialog, AnswersMergeReplaceOrNothing) {
    TDialogScript user;
    user.Handle("LowMergeDlg", [](QDialog& dialog) { Press(dialog, "ReplaceButton"); })
        .Handle("LowMergeDlg", [](QDialog& dialog) { Press(dialog, "MergeButton"); })
        .Reject("LowMergeDlg");
    EXPECT_EQ(TLowMergeDlg::AskReplace(), std::optional(true));
    EXPECT_EQ(TLowMergeDlg::AskReplace(), std::optional(false));
    EXPECT_EQ(TLowMergeDlg::AskReplace(), std::nullopt);
}

}  // namespace
