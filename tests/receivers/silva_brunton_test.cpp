/*
 * The Brunton driver speaks a binary packet protocol with numbered records, and the tests hold it
 * against a simulated device whose waypoint slots, route records and track log they fill and read
 * directly. The first tests check how records and addresses are built, then how binary reports and
 * NMEA sentences on the same link merge into one position fix. The rest run transfers: waypoints
 * lie in numbered slots, and a route is a header plus blocks of slot numbers, so it depends on the
 * waypoints. Loss, damage, repetition and silence are set as switches on the device, and its list
 * of written packets shows what reached it.
 */
#include "receivers/silva_brunton/brunton.h"
#include "support/receivers/common/receiver_bench.h"
#include "support/receivers/silva_brunton/simulated_brunton.h"
#include "support/test_support.h"

using namespace std::chrono_literals;
using testing::HasSubstr;

namespace {

// The low byte comes first: 1000 is 0x03E8 and gives E8 03. A negative value has to be masked to
// 16 bits by the caller, as with -120 below.
QByteArray U16(int value) {
    return QByteArray(1, static_cast<char>(value & 0xFF)) + static_cast<char>(value >> 8);
}

/// A route record of the receiver: its header, or a block of eight slot numbers.
QByteArray Header(int points) {
    QByteArray header(16, '\0');
    header[0] = '\x80';
    header[10] = static_cast<char>(points);
    return header;
}

// The block is always full length: unused places hold 0, which is free for this because slots
// count from 1. Block(25, 6) is the slots 25 to 30 and two zeros.
QByteArray Block(int firstSlot, int count) {
    QByteArray block;
    for (int index = 0; index < 8; ++index) block += U16(index < count ? firstSlot + index : 0);
    return block;
}

class Brunton : public testing::Test {
protected:
    Brunton() : Driver(Bench.Use<TBrunton>(Device)) {
        // The user's route 2 is index 1 in the addresses, which count from 0.
        Driver.AskRouteNumber = [](auto&) { return 2; };
    }

    TransferState Run(const std::function<void(TCvnGPS&)>& start) { return Bench.Run(start, TBrunton::Tick, 120); }

    QStringList LibraryNames() const {
        QStringList names;
        for (const TCvnWP* waypoint : Bench.AllWaypoints()) names << waypoint->Name();
        return names;
    }

    TSimulatedBrunton Device;
    TReceiverBench Bench;
    TBrunton& Driver;
};

TEST(BruntonFields, RecordsAsTheReceiverKeepsThem) {
    // The number 43 is 0x2B, and with no data it appears twice, low byte first.
    EXPECT_EQ(TBrunton::BuildPacket(43, {}), QByteArray::fromHex("812b002b00"));
    TCvnWP waypoint;
    // The receiver keeps eight characters of a name, so this one is cut to MOUNTAIN.
    waypoint.SetName("MOUNTAINTOP");
    waypoint.SetLocation({47.5, -122.25});
    // Records count half metres: 123.4 m is 246.8 halves, rounded to 247.
    waypoint.Altitude = 123.4;
    TBrunton::TRecord record = TBrunton::MakeRecord(waypoint);
    const auto expected = TSimulatedBrunton::Waypoint(47.5, -122.25, "MOUNTAIN", 0, 247);
    // The device keeps a waypoint as two parts, while the driver builds one record. Bytes 1 to 15
    // are compared with the first part, and bytes 22 and 23 with the last two bytes of the second.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(&record[1]), 15), expected.first);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(&record[22]), 2), expected.second.right(2));
    EXPECT_EQ(record[7], 0xA0);

    waypoint.SetName("PEAK");
    // The minutes round up to 60.000 here. They have to carry into the degrees, so that 60 degrees
    // and 0 minutes are stored and not 59 degrees and 60 minutes.
    waypoint.SetLocation({59.9999999, 1});
    waypoint.Altitude = UnknownAltitude;
    record = TBrunton::MakeRecord(waypoint);
    EXPECT_EQ(record[1], 60);
    EXPECT_EQ(record[2] | record[3] << 8, 0);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(&record[8]), 5), QByteArray("PEAK\0", 5));
    // 0x8000 marks an unknown altitude, both in the records and in the height report below.
    EXPECT_EQ(record[22] | record[23] << 8, 0x8000);

    // A route's blocks lie in two areas. Up to block 2 they are in the one near 10000; from block
    // 3 on they start at 11062 with ten addresses for each route, so block 3 of route 3 is 11062 +
    // 3 * 10 = 11092. A route of 104 points fills 13 blocks: three in the first area and ten in
    // the second.
    EXPECT_EQ(TBrunton::RouteBlockAddress(0, 2), 10035);
    EXPECT_EQ(TBrunton::RouteBlockAddress(3, 3), 11092);
}

TEST_F(Brunton, ReportsTheFixFromItsPackets) {
    // 47 30.000 N, 122 15.000 W, valid
    Device.Report(32, TSimulatedBrunton::Waypoint(47.5, -122.25, "").first.left(6) + QByteArray("\xA0\x00", 2));
    Device.Report(22, QByteArray::fromHex("00800000"));
    // The speed counts hundredths of a knot: 1000 is 10 knots, or 18.52 km/h. The course divides
    // the circle into 65536 parts, so 16384 is 90 degrees.
    Device.Report(33, U16(1000) + U16(16384));
    // Speed comes in the last of the three packets, so once it is there the position and the
    // height have been handled as well.
    ASSERT_TRUE(WaitUntil([&] { return Driver.Fix().Speed > 0; }));
    EXPECT_TRUE(Driver.Fix().Valid);
    EXPECT_NEAR(Driver.Fix().Location.Latitude, 47.5, 1e-9);
    EXPECT_NEAR(Driver.Fix().Location.Longitude, -122.25, 1e-9);
    EXPECT_EQ(Driver.Fix().Altitude, UnknownAltitude);
    EXPECT_NEAR(Driver.Fix().Speed, 18.52, 1e-9);
    EXPECT_NEAR(Driver.Fix().Course, 90, 1e-9);

    // A height that stays the same is told each time, so that it stays current. The live report counts whole
    // metres, where the records count half metres.
    int heights = 0;
    QObject::connect(&Driver, &TFixSource::OnChange,
                     [&](FixChanges changes) { heights += changes.testFlag(FixChange::Altitude); });
    for (int packet = 0; packet < 2; ++packet) Device.Report(22, U16(1000) + U16(0));
    ASSERT_TRUE(WaitUntil([&] { return heights == 2; })) << heights;
    EXPECT_EQ(Driver.Fix().Altitude, 1000);
    // The mask turns -120 into 0xFF88, and the driver has to read the two bytes back as a signed
    // number.
    Device.Report(22, U16(-120 & 0xFFFF) + U16(0));
    ASSERT_TRUE(WaitUntil([&] { return heights == 3; })) << heights;
    EXPECT_EQ(Driver.Fix().Altitude, -120);
}

TEST_F(Brunton, ItsReportsAndItsSentencesAddToOneFix) {
    // On one link: what a sentence told stays until a report tells it anew.
    Device.Send(Checked("$GPGGA,123519,4730.000,N,12215.000,W,1,08,0.9,545.4,M,46.9,M,,"));
    ASSERT_TRUE(WaitUntil([&] { return Driver.Fix().Altitude == 545.4; }));
    const TDateTime time = Driver.Fix().Time;
    ASSERT_GT(time, 0);
    // This report carries speed and course alone. Height, time and position must still be those of
    // the sentence before it.
    Device.Report(33, U16(1000) + U16(16384));
    ASSERT_TRUE(WaitUntil([&] { return Driver.Fix().Speed > 0; }));
    EXPECT_EQ(Driver.Fix().Altitude, 545.4);
    EXPECT_EQ(Driver.Fix().Time, time);
    EXPECT_NEAR(Driver.Fix().Location.Latitude, 47.5, 1e-9);
    // Now the report replaces the height that came from the sentence, and leaves speed and time as
    // they were.
    Device.Report(22, U16(1000) + U16(0));
    ASSERT_TRUE(WaitUntil([&] { return Driver.Fix().Altitude == 1000; }));
    EXPECT_NEAR(Driver.Fix().Speed, 18.52, 1e-9);
    EXPECT_EQ(Driver.Fix().Time, time);
    // A sentence that tells no speed leaves the reported one.
    Device.Send(Checked("$GPGGA,123520,4730.000,N,12215.000,W,1,08,0.9,546.0,M,46.9,M,,"));
    ASSERT_TRUE(WaitUntil([&] { return Driver.Fix().Altitude == 546; }));
    EXPECT_NEAR(Driver.Fix().Speed, 18.52, 1e-9);
    EXPECT_NEAR(Driver.Fix().Course, 90, 1e-9);
}

TEST_F(Brunton, ADifferentialFixIsToldFromItsReportAndFromItsSentences) {
    int changes = 0;
    QObject::connect(&Driver, &TFixSource::OnChange, [&] { ++changes; });
    const QByteArray position = TSimulatedBrunton::Waypoint(47.5, -122.25, "").first.left(6);
    // The flag byte follows the six bytes of position. 0xA0 has bits 7 and 5 set, and 0xA4 has bit
    // 2 as well.
    const auto report = [&](char flags) { Device.Report(32, position + flags + '\0'); };
    const auto sentence = [&](char quality, const QByteArray& age = {}) {
        Device.Send(Checked(QByteArray("$GPGGA,123519,4730.000,N,12215.000,W,") + quality + ",08,0.9,545.4,M,46.9,M," +
                            age + ","));
    };
    // Status and Differential are kept apart: a report with bit 2 raises the status only, while a
    // GGA of quality 2 sets both and may bring the age of the correction.
    struct TCase {
        std::function<void()> Send;
        GpsFixStatus Status;
        bool Differential;
        const char* What;
        /// Of the correction, as the program's receiver has it: none where the receiver does not say.
        std::optional<double> Age = std::nullopt;
    };
    // The order of the cases matters, because they run one after another on the same fix. Each has
    // to clear what the one before left: the report after the first GGA must drop the age of 4.0,
    // and the later GGA without an age must not bring it back.
    const TCase cases[] = {
        {[&] { report('\xA4'); }, GpsFixStatus::Differential, false, "report with bit 2"},
        {[&] { report('\xA0'); }, GpsFixStatus::Fix, false, "report without bit 2"},
        {[&] { sentence('2', "4.0"); }, GpsFixStatus::Differential, true, "GGA of a differential fix", 4.0},
        {[&] { report('\xA4'); }, GpsFixStatus::Differential, false, "report with bit 2 after the GGA"},
        {[&] { sentence('1'); }, GpsFixStatus::Fix, false, "GGA of a plain fix"},
        {[&] { sentence('2'); }, GpsFixStatus::Differential, true, "GGA of a differential fix without its age"},
        {[&] { sentence('1'); }, GpsFixStatus::Fix, false, "GGA of a plain fix after a differential one"},
        {[&] { report('\x24'); }, GpsFixStatus::NoFix, false, "report without bit 7"},
        {[&] { report('\xA5'); }, GpsFixStatus::NoFix, false, "report with bit 0"},
    };
    for (const TCase& test : cases) {
        // The count is taken before sending, and the wait is for it to grow; otherwise the checks
        // could still see the fix of the previous case.
        const int before = changes;
        test.Send();
        ASSERT_TRUE(WaitUntil([&] { return changes > before; })) << test.What;
        EXPECT_EQ(Driver.Fix().Status, test.Status) << test.What;
        EXPECT_EQ(Driver.Fix().Differential, test.Differential) << test.What;
        EXPECT_EQ(Bench.Gps.Fix().Status, test.Status) << test.What << ", as the program's receiver has it";
        EXPECT_EQ(Bench.Gps.DifferentialAge(), test.Age) << test.What;
        // The lamp's state is compared only where there is a fix.
        if (test.Status != GpsFixStatus::NoFix) {
            EXPECT_EQ(Bench.Gps.State() == FixState::Differential, test.Status == GpsFixStatus::Differential)
                << test.What << ", as the GPS lamp shows it";
        }
    }
}

/// Follows the transfer's bar: it is never over its end, and it ends full.
class TProgressWatch {
public:
    explicit TProgressWatch(TGpsTransfer& transfer) : transfer_(transfer) {
        // guard_ is the context of the connection, which therefore ends with this object; the
        // lambda cannot run on a watch that is gone.
        QObject::connect(&transfer, &TGpsTransfer::OnChange, &guard_, [this] {
            overshoot_ = std::max(overshoot_, transfer_.GetProgress() - transfer_.GetMaximum());
        });
    }
    /// Clears what was seen, for the next transfer.
    void Reset() { overshoot_ = 0; }
    int Overshoot() const { return overshoot_; }
    // An unset bar, 0 of 0, must not pass as full, hence the test of the maximum.
    bool EndsFull() const { return transfer_.GetMaximum() > 0 && transfer_.GetProgress() == transfer_.GetMaximum(); }

private:
    TGpsTransfer& transfer_;
    QObject guard_;
    int overshoot_ = 0;
};

TEST_F(Brunton, DownloadsWaypointsRoutesAndTheTrackLog) {
    TProgressWatch progress(Bench.Transfer());
    // The 86400 seconds are one day and the 2000 half metres are 1000 m. The date expected below
    // is 2 January 1992, so the seconds count from the first of that month.
    Device.Waypoints[1] = TSimulatedBrunton::Waypoint(46, 7, "ALP", 86400, 2000);
    Device.Waypoints[2] = TSimulatedBrunton::Waypoint(46.01, 7.01, "LAKE");
    Bench.Transfer().Reset();
    // Routes are asked for before any waypoint download, and the user gets a message instead of a
    // route.
    Driver.DownloadRoutes();
    EXPECT_THAT(Bench.Messages.join("").toStdString(), HasSubstr("until the waypoints have been downloaded"));

    // This LAKE differs from the receiver's by 0.0005 degrees of latitude, so the downloaded one
    // is added under a numbered name.
    Bench.AddWaypoint("LAKE", {46.0105, 7.01});
    ASSERT_EQ(Run(&TCvnGPS::DownloadWaypoints), TransferState::Done);
    EXPECT_EQ(LibraryNames(), (QStringList{"LAKE", "ALP", "LAKE (001)"})) << "55 m away is another place";
    EXPECT_EQ(progress.Overshoot(), 0) << "a waypoint counts once, not for each of its two packets";
    EXPECT_TRUE(progress.EndsFull());
    const TCvnWP& alp = *Bench.AllWaypoints()[1];
    EXPECT_EQ(alp.Altitude, 1000);
    EXPECT_EQ(ToQDateTime(alp.Time).date(), QDate(1992, 1, 2));

    for (int slot = 3; slot <= 30; ++slot) {
        Device.Waypoints[slot] = TSimulatedBrunton::Waypoint(45 + slot * 0.01, 6, "P" + QByteArray::number(slot));
    }
    ASSERT_EQ(Run(&TCvnGPS::DownloadWaypoints), TransferState::Done);
    // Route 1 (the second) of 30 points: slots 1 to 30, the last six in the block at 11062 + 10.
    Device.RouteRecords[TBrunton::RouteHeaderAddress(1)] = Header(30);
    for (int block = 0; block < 4; ++block) {
        Device.RouteRecords[TBrunton::RouteBlockAddress(1, block)] = Block(1 + 8 * block, block < 3 ? 8 : 6);
    }
    // The watch keeps its largest overshoot, so it is cleared to judge the route download by
    // itself.
    progress.Reset();
    ASSERT_EQ(Run(&TCvnGPS::DownloadRoutes), TransferState::Done);
    EXPECT_EQ(progress.Overshoot(), 0);
    EXPECT_TRUE(progress.EndsFull()) << "the bar counts the route records read";
    ASSERT_EQ(Bench.AllRoutes().size(), 1u);
    const TCvnRoute& route = *Bench.AllRoutes().front();
    ASSERT_EQ(route.Count(), 30);
    // Point 1 is slot 2, the receiver's LAKE. It must lead to the waypoint downloaded from that
    // slot and not to the user's own of the same name.
    EXPECT_EQ(route.GetPoint(1).Waypoint()->Name(), "LAKE (001)");
    EXPECT_EQ(route.GetPoint(29).Waypoint()->Name(), "P30");

    // The 20 of the first record is 10 m. The second, with flag 0x01, is left out. The third, with
    // 0x14, starts a new segment and has no altitude, so its 0 must not be taken as a height.
    Device.TrackRecords = {TSimulatedBrunton::TrackRecord(45, 6, 0, 20),
                           TSimulatedBrunton::TrackRecord(45.1, 6, 0x01, 0),
                           TSimulatedBrunton::TrackRecord(45.2, -6, 0x14, 0)};
    ASSERT_EQ(Run(&TCvnGPS::DownloadTracks), TransferState::Done);
    ASSERT_EQ(Bench.AllTracks().size(), 1u);
    const TCvn3Track& track = *Bench.AllTracks().front();
    ASSERT_EQ(track.Count(), 2) << "a skipped point is left out";
    EXPECT_EQ(track.Points()[0].Altitude, 10);
    EXPECT_TRUE(track.Points()[0].StartsSegment());
    EXPECT_TRUE(track.Points()[1].StartsSegment());
    EXPECT_EQ(track.Points()[1].Altitude, UnknownAltitude);
    EXPECT_NEAR(track.Points()[1].Location.Longitude, -6, 1e-6);
}

TEST_F(Brunton, UploadsIntoFreeSlotsAndSaysWhatDidNotFit) {
    // Filling slots 1 to 997 leaves 998 and 999 free, one fewer than the three waypoints to send.
    for (int slot = 1; slot <= 997; ++slot)
        Device.Waypoints[slot] = TSimulatedBrunton::Waypoint(10, slot * 0.001, "OLD");
    std::vector<TCvnWP*> mine;
    for (const QString name : {"ONE", "TWO", "THREE"}) {
        // The size is read before the waypoint is added, so the longitudes are 20, 21 and 22, and
        // a slot can be told by its longitude.
        mine.push_back(&Bench.AddWaypoint(name, {20, 20.0 + static_cast<double>(mine.size())}));
    }
    EXPECT_EQ(Run([&](TCvnGPS& gps) { gps.UploadWaypoints({mine.begin(), mine.end()}); }), TransferState::Failed);
    EXPECT_THAT(Bench.Transfer().StatusText().toStdString(), HasSubstr("1 of the waypoints did not fit"));
    // A waypoint takes two packets, both written under its slot number plus 28. The two that fit
    // are written although the transfer ends as Failed.
    EXPECT_EQ(Device.Written, (QList<int>{998 + 28, 998 + 28, 999 + 28, 999 + 28}));
    // The name starts at byte 7 of the first part, one less than in the driver's record, which has
    // one byte more in front.
    EXPECT_EQ(Device.Waypoints[999].first.mid(7, 3), "TWO");
    EXPECT_NEAR(TSimulatedBrunton::LongitudeOf(Device.Waypoints[998].first), 20, 1e-4);
    EXPECT_EQ(Device.Waypoints[1].first.mid(7, 3), "OLD");

    Device.Written.clear();
    // The slots are full by now, so the points of this route cannot be stored. A route pointing at
    // missing waypoints must not be written at all.
    const TCvnRoute& route = Bench.AddRoute("R", {"A", "B"}, {30, 30});
    EXPECT_EQ(Run([&](TCvnGPS& gps) { gps.UploadRoute(route.Name, route); }), TransferState::Failed);
    EXPECT_THAT(Bench.Transfer().StatusText().toStdString(), HasSubstr("The route was not sent"));
    EXPECT_TRUE(Device.RouteRecords.empty());
}

TEST_F(Brunton, UploadsARouteAsHeaderAndBlocksOrRefusesALongOne) {
    QStringList names;
    for (int index = 0; index < 30; ++index) names << "W" + QString::number(index);
    const TCvnRoute& route = Bench.AddRoute("Thirty", names, {30, 30});
    ASSERT_EQ(Run([&](TCvnGPS& gps) { gps.UploadRoute(route.Name, route); }), TransferState::Done);
    ASSERT_EQ(Device.Waypoints.size(), 30u);
    EXPECT_EQ(Device.RouteRecords[TBrunton::RouteHeaderAddress(1)], Header(30));
    // The 30 waypoints went into slots 1 to 30, so the last block holds 25 to 30. Its address is
    // in the second area: 11062 + 10 for route index 1.
    EXPECT_EQ(Device.RouteRecords[11072], Block(25, 6)) << "points 24 to 29 in block 3";
    EXPECT_EQ(Device.RouteRecords[10038], Block(9, 8));
    // One header and four blocks, for 30 points at eight a block.
    EXPECT_EQ(Device.RouteRecords.size(), 5u);

    ASSERT_EQ(Run([&](TCvnGPS& gps) { gps.UploadRoute(route.Name, route); }), TransferState::Done);
    EXPECT_EQ(Device.Waypoints.size(), 30u) << "the waypoints on the receiver are not written twice";

    // An empty route, once its number is asked, writes its header of no points and a first block of none over what
    // the receiver held.
    int asked = 0;
    // The new answer also counts the questions, to show that an empty route still asks for its
    // number once.
    Driver.AskRouteNumber = [&](auto&) {
        ++asked;
        return 2;
    };
    const TCvnRoute& empty = Bench.AddRoute("Empty", {});
    // Without this the packets of the two uploads above would stand in the list compared below.
    Device.Written.clear();
    ASSERT_EQ(Run([&](TCvnGPS& gps) { gps.UploadRoute(empty.Name, empty); }), TransferState::Done);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(Device.Written, (QList<int>{TBrunton::RouteHeaderAddress(1), TBrunton::RouteBlockAddress(1, 0)}));
    EXPECT_EQ(Device.RouteRecords[TBrunton::RouteHeaderAddress(1)], Header(0));
    EXPECT_EQ(Device.RouteRecords[TBrunton::RouteBlockAddress(1, 0)], Block(0, 0));
    EXPECT_EQ(Device.RouteRecords[10038], Block(9, 8)) << "only the first block is written";

    // 105 points are one more than the 13 blocks of eight can hold. The upload is refused before
    // it starts, which leaves the state Idle and nothing written.
    for (int index = 30; index < 105; ++index) names << "W" + QString::number(index);
    const TCvnRoute& long_ = Bench.AddRoute("Long", names, {40, 40});
    Device.Written.clear();
    EXPECT_EQ(Run([&](TCvnGPS& gps) { gps.UploadRoute(long_.Name, long_); }), TransferState::Idle);
    EXPECT_THAT(Bench.Messages.join("").toStdString(), HasSubstr("at most 104 points"));
    Bench.Pass(TBrunton::Tick, 2);
    EXPECT_TRUE(Device.Written.isEmpty());
}

TEST_F(Brunton, LostCorruptRepeatedAndMisreadPacketsAreRepaired) {
    Device.Waypoints[5] = TSimulatedBrunton::Waypoint(1, 1, "FIVE");
    // The first thing sent to the receiver is lost, so the download can only finish if it is asked
    // for again.
    Device.LoseNext = 1;
    ASSERT_EQ(Run(&TCvnGPS::DownloadWaypoints), TransferState::Done);
    // SIX is put on the receiver after the waypoint download. The route names slots 5 and 6 and
    // still gets both points, so the route download brings in the waypoint the driver did not
    // have.
    Device.Waypoints[6] = TSimulatedBrunton::Waypoint(2, 2, "SIX");
    Device.RouteRecords[TBrunton::RouteHeaderAddress(0)] = Header(2);
    Device.RouteRecords[TBrunton::RouteBlockAddress(0, 0)] = Block(5, 2);
    Device.CorruptNext = true;
    ASSERT_EQ(Run(&TCvnGPS::DownloadRoutes), TransferState::Done);
    ASSERT_EQ(Bench.AllRoutes().size(), 1u);
    EXPECT_EQ(Bench.AllRoutes().front()->Count(), 2);

    TCvnWP& mine = Bench.AddWaypoint("MINE", {3, 3});
    // Two faults meet in one upload: a write is misread and a packet comes twice. The waypoint
    // must still end up whole in slot 1, the first free one.
    Device.MisreadNext = true;
    Device.RepeatNext = true;
    ASSERT_EQ(Run([&](TCvnGPS& gps) { gps.UploadWaypoints({&mine}); }), TransferState::Done);
    EXPECT_EQ(Device.Waypoints[1].first.mid(7, 4), "MINE");
    EXPECT_EQ(Device.Waypoints[1].second[0], '\x07');
    // The list holds each name once, so neither the repetitions nor the route download has doubled
    // a waypoint.
    EXPECT_EQ(LibraryNames(), (QStringList{"FIVE", "SIX", "MINE"}));
}

TEST_F(Brunton, ASilentReceiverIsAskedUntilTheUserCancelsAndAPulledCableEndsTheTransfer) {
    // A dump that never begins: its command goes out every three seconds for as long as the user waits, here 45.
    Device.LoseNext = 1000;
    EXPECT_EQ(Bench.Run(&TCvnGPS::DownloadWaypoints, TBrunton::Tick, 90), TransferState::Running);
    // Three seconds are six ticks, so 90 ticks give 15 repetitions after the first command, 16 in
    // all.
    EXPECT_EQ(1000 - Device.LoseNext, 1 + 90 / 6) << "the dump command and its repetitions";
    Bench.Transfer().Cancel();
    // Twelve ticks are long enough for two more repetitions, had the cancel not stopped them.
    Bench.Pass(TBrunton::Tick, 12);
    EXPECT_EQ(1000 - Device.LoseNext, 1 + 90 / 6) << "nothing is asked after Cancel";
    Device.LoseNext = 0;

    // Writes that are never answered: the first goes out again every second, here for 20.
    TCvnWP& mine = Bench.AddWaypoint("MINE", {3, 3});
    // Unlike LoseNext, this makes the device ignore one kind of packet and hear the others, so the
    // upload gets as far as its first write and hangs there.
    Device.DeafTo = 62;
    EXPECT_EQ(Bench.Run([&](TCvnGPS& gps) { gps.UploadWaypoints({&mine}); }, TBrunton::Tick, 40),
              TransferState::Running);
    // Forty ticks are 20 seconds, so about 21 writes are expected. The margin of one allows for
    // the ticks that pass before the first write goes out.
    EXPECT_NEAR(Device.Unheard, 1 + 40 / TBrunton::RepeatTicks, 1);
    Bench.Transfer().Cancel();
    const int unheard = Device.Unheard;
    Bench.Pass(TBrunton::Tick, 8);
    EXPECT_EQ(Device.Unheard, unheard) << "nothing is written after Cancel";
    EXPECT_TRUE(Device.Written.isEmpty());
    // The port and the driver are free for the next transfer.
    Device.DeafTo = -1;
    ASSERT_EQ(Run([&](TCvnGPS& gps) { gps.UploadWaypoints({&mine}); }), TransferState::Done);
    EXPECT_EQ(Device.Waypoints[1].first.mid(7, 4), "MINE");
    // Exactly the two packets of slot 1 were written, so nothing left over from the cancelled
    // upload was sent along.
    EXPECT_EQ(Device.Written, (QList<int>{1 + 28, 1 + 28}));

    Device.LoseNext = 0;
    Bench.Transfer().Reset();
    Driver.DownloadTracks();
    // Cancel comes right after the start, before any tick has passed. The ticks that follow show
    // that a late track log is not taken into the library.
    Bench.Transfer().Cancel();
    EXPECT_EQ(Bench.Transfer().State(), TransferState::Cancelled);
    Bench.Pass(TBrunton::Tick, 4);
    EXPECT_TRUE(Bench.AllTracks().empty());

    EXPECT_EQ(Bench.Run(
                  [&](TCvnGPS& gps) {
                      gps.DownloadWaypoints();
                      Device.Unplug();
                  },
                  TBrunton::Tick, 20),
              TransferState::Failed);
    Device.Plug();
}

}  // namespace
