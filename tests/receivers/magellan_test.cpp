/*
 * Uploads and downloads run here against a simulated receiver that keeps the sentences and
 * commands it takes, on a bench that supplies the libraries, the transfer state and the passing of
 * timer ticks. For an upload the tests compare the fields the device took; for a download they
 * preload the device's sentences and then look into the libraries. Faults are set on the device as
 * switches, and these together with its lists of sentences and commands are shared by the steps of
 * a test, so the tests clear them between transfers. The icon letters are checked as plain
 * functions, and a second driver is held to opening a card exchange while the port stays silent.
 */
#include "receivers/magellan/magellan.h"

#include <QDir>

#include "core/profile/program_folders.h"
#include "libraries/waypoints/waypoint_look.h"
#include "platform/files.h"
#include "support/receivers/magellan/simulated_magellan.h"
#include "support/test_support.h"

using namespace std::chrono_literals;

namespace {

// The order of the members matters: Driver is a reference obtained from Bench and bound to Device,
// so both have to be declared before it.
class Magellan : public testing::Test {
protected:
    Magellan() : Driver(Bench.Use<TMagellan>(Device)) {
        // The lambda reads RouteNumber when the driver asks, so a test can change the answer after
        // construction; an empty optional stands for a user who cancels.
        Driver.AskRouteNumber = [this](auto&) { return RouteNumber; };
    }

    TransferState Run(const std::function<void(TCvnGPS&)>& start) { return Bench.Run(start, TMagellan::Tick, 80); }

    /// The fields of the sentences taken of one type, such as "$PMGNWPL".
    QList<QList<QByteArray>> TakenOf(const QByteArray& type) const {
        QList<QList<QByteArray>> taken;
        for (const QByteArray& body : Device.Taken) {
            // The comma added to the type keeps a longer type with the same beginning from
            // matching. mid(1) drops the type itself, so "$PMGNRTE,2,1,c,7,ONE" gives the fields
            // 2, 1, c, 7, ONE and index 0 is the first field after the type.
            if (body.startsWith(type + ',')) taken << body.split(',').mid(1);
        }
        return taken;
    }

    TSimulatedMagellan Device;
    TReceiverBench Bench;
    TMagellan& Driver;
    std::optional<int> RouteNumber = 7;
};

TEST_F(Magellan, UploadsWaypointsRoutesAndTracksInTheReceiversFields) {
    // The name goes out as plain ASCII: ö becomes o, ß becomes ss and the hyphen a space, which
    // gives "Grosse 1". The position turns into degrees and minutes with a letter for the sign:
    // 47.5 is 47 degrees 30 minutes N, -122.25 is 122 degrees 15 minutes W.
    TCvnWP& peak = Bench.AddWaypoint(QString::fromUtf8("Größe-1"), {47.5, -122.25}, 17500);
    // A comma, star, dollar sign or line end inside a field would break the sentence apart. Each
    // is replaced by one space, so the six characters between the two words arrive as six spaces.
    peak.SetComment("north, *$\r\nside");
    // 675 is the last index that gets two letters here: 25 * 26 + 25 is "yz". The next one, 676 on
    // the second waypoint, falls back to "a".
    peak.IconIndex = 675;
    TCvnWP& low = Bench.AddWaypoint("Low", {-33.9, 18.4}, -250);
    low.IconIndex = 676;
    ASSERT_EQ(Run([&](TCvnGPS& gps) { gps.UploadWaypoints({&peak, &low}); }), TransferState::Done);
    const auto waypoints = TakenOf("$PMGNWPL");
    ASSERT_EQ(waypoints.size(), 2);
    // latitude, N/S, longitude, E/W, altitude, unit, name, comment, icon, and the empty field after it
    EXPECT_EQ(waypoints[0], (QList<QByteArray>{"4730.000", "N", "12215.000", "W", "17500", "M", "Grosse 1",
                                               "north      side", "yz", ""}));
    // mid(4, 5) starts at the altitude. The -250 m of this waypoint goes out as 0, and a missing
    // comment keeps its place as an empty field.
    EXPECT_EQ(waypoints[1].mid(4, 5), (QList<QByteArray>{"0", "M", "Low", "", "a"}));
    EXPECT_EQ(Device.Commands.first(), "VERSION");

    // Taken grows over the transfers, so it is emptied before the next upload; otherwise the two
    // waypoints above would be counted among the three of the route.
    Device.Taken.clear();
    const TCvnRoute& tour = Bench.AddRoute("Tour", {"ONE", "TWO", "THREE"});
    ASSERT_EQ(Run([&](TCvnGPS& gps) { gps.UploadRoute("Tour", tour); }), TransferState::Done);
    EXPECT_EQ(TakenOf("$PMGNWPL").size(), 3);
    // Two names fit in a sentence, so three points need two sentences. The fields are the number
    // of sentences, the position of this one, "c", the route number from RouteNumber, and the
    // names; the waypoints themselves went out as sentences of their own.
    EXPECT_EQ(TakenOf("$PMGNRTE"),
              (QList<QList<QByteArray>>{{"2", "1", "c", "7", "ONE", "TWO"}, {"2", "2", "c", "7", "THREE"}}));

    Device.Taken.clear();
    const TCvn3Track& track = Bench.AddTrack("Größe-1, with $", 3);
    ASSERT_EQ(Run([&](TCvnGPS& gps) { gps.UploadTrack(track.Name, track); }), TransferState::Done);
    const auto points = TakenOf("$PMGNTRK");
    ASSERT_EQ(points.size(), 3);
    EXPECT_EQ(points[0].mid(4, 2), (QList<QByteArray>{"10", "M"}));
    // The name is cleaned character by character: the hyphen becomes one space, the comma with the
    // space after it two, and the last space with the dollar sign two more.
    EXPECT_EQ(points[0].value(8), "Grosse 1  with  ");
    // The name is not repeated on the last point. value() yields an empty array past the end, so
    // this holds for an empty field as well as for one left out.
    EXPECT_EQ(points[2].value(8), "");
    // The time field is the point's time of day as six digits.
    EXPECT_EQ(points[1].value(6), ToQDateTime(track.Points()[1].Time).toString("HHmmss").toLatin1());
}

TEST_F(Magellan, CancelledRouteNumberSendsNothing) {
    RouteNumber.reset();
    Bench.AddRoute("Tour", {"ONE"});
    // With no number given the upload must stop before the transfer starts, so the state stays
    // Idle rather than Cancelled or Failed.
    EXPECT_EQ(Run([&](TCvnGPS& gps) { gps.UploadRoute("Tour", *Bench.AllRoutes().front()); }), TransferState::Idle);
    // Ticks are passed before the check, so that a command sent late from the timer would be
    // caught too.
    Bench.Pass(TMagellan::Tick, 3);
    EXPECT_TRUE(Device.Commands.isEmpty());
}

TEST_F(Magellan, DownloadsWaypointsRoutesAndTracksIntoTheLibraries) {
    // The icon of symbol 52 is there, that of 0 is not.
    DeviceIconSubfolder.Set("Magellan\\MeridianGPS\\");
    QDir().mkpath(GetIconsFolder() + "Magellan/MeridianGPS");
    // Two bytes are enough, because the test depends only on a file of this name being there. "ba"
    // is (1 + 1) * 26 + 0 = 52, and the file name pads that to five digits.
    SaveFile(GetIconsFolder() + "Magellan/MeridianGPS/00052.BMP", "BM");
    Device.Waypoints = {TSimulatedMagellan::Waypoint("5130.000,N", "00010.000,W", "328", "HOME", "DOOR", "ba"),
                        TSimulatedMagellan::Waypoint("5131.000,N", "00011.000,W", "", "NOALT", "", ""),
                        "$PMGNWPL,5132.000,N,00012.000,W,100,F,FEET,,a"};
    ASSERT_EQ(Run(&TCvnGPS::DownloadWaypoints), TransferState::Done);
    const auto waypoints = Bench.AllWaypoints();
    ASSERT_EQ(waypoints.size(), 3);
    EXPECT_EQ(waypoints[0]->Name(), "HOME");
    EXPECT_EQ(waypoints[0]->Comment(), "DOOR");
    EXPECT_NEAR(waypoints[0]->Location().Latitude, 51.5, 1e-9);
    EXPECT_NEAR(waypoints[0]->Location().Longitude, -10 / 60.0, 1e-9);
    EXPECT_EQ(waypoints[0]->Altitude, 328);
    EXPECT_EQ(waypoints[0]->IconIndex, 52);
    EXPECT_EQ(waypoints[0]->IconFile(), "Magellan\\MeridianGPS\\00052.BMP");
    EXPECT_EQ(waypoints[2]->IconIndex, 0);
    EXPECT_EQ(waypoints[2]->IconFile(), DefaultIconFile);
    EXPECT_TRUE(waypoints[0]->Locked());
    // An empty altitude field must not be read as 0 m, which would be a real height.
    EXPECT_EQ(waypoints[1]->Altitude, UnknownAltitude);
    EXPECT_NEAR(waypoints[2]->Altitude, 30.48, 1e-9);

    Device.Waypoints = {TSimulatedMagellan::Waypoint("5130.000,N", "00010.000,W", "328", "HOME", "DOOR", "ba"),
                        TSimulatedMagellan::Waypoint("5140.000,N", "00020.000,W", "5", "FAR", "", "")};
    // The commands of the first download are dropped, so that the list compared below is that of
    // the route download alone.
    Device.Commands.clear();
    // The second route names only a waypoint that did not come: it is made all the same, empty.
    Device.Routes = {"$PMGNRTE,2,1,c,1,HOME,FAR", "$PMGNRTE,2,2,c,1,UNKNOWN,a", "$PMGNRTE,1,1,c,2,GONE,a"};
    ASSERT_EQ(Run(&TCvnGPS::DownloadRoutes), TransferState::Done);
    ASSERT_EQ(Bench.AllRoutes().size(), 2u);
    EXPECT_EQ(Bench.AllRoutes()[1]->Name, "2");
    EXPECT_EQ(Bench.AllRoutes()[1]->Count(), 0);
    const TCvnRoute& route = *Bench.AllRoutes().front();
    ASSERT_EQ(route.Count(), 2);
    // Pointers are compared, so an equal copy of HOME would not pass. FAR is the one new waypoint,
    // which takes the library from three to four.
    EXPECT_EQ(route.GetPoint(0).Waypoint(), waypoints[0]) << "the library's HOME at the same place is reused";
    EXPECT_EQ(route.GetPoint(1).DisplayName(), "FAR");
    EXPECT_EQ(Bench.AllWaypoints().size(), 4u);
    // The order is part of the check: route sentences carry names without positions, so the
    // waypoints have to be fetched before the routes.
    EXPECT_EQ(Device.Commands, (QStringList{"VERSION", "HANDON", "WAYPOINT", "ROUTE"}));

    // The name stands on the first point, and the empty name on the second continues the same
    // track. The second altitude is in feet: 400 * 0.3048 is 121.92 m, compared as a float because
    // the point stores it as one.
    Device.TrackPoints = {"$PMGNTRK,4500.000,N,00300.000,W,00120,M,101500.00,A,ACTIVE LOG",
                          "$PMGNTRK,4500.100,N,00300.000,W,00400,F,101600.00,A,"};
    ASSERT_EQ(Run(&TCvnGPS::DownloadTracks), TransferState::Done);
    ASSERT_EQ(Bench.AllTracks().size(), 1u);
    const TCvn3Track& track = *Bench.AllTracks().front();
    EXPECT_EQ(track.Name, "ACTIVE LOG");
    ASSERT_EQ(track.Count(), 2);
    EXPECT_FLOAT_EQ(track.Points()[0].Altitude, 120);
    EXPECT_FLOAT_EQ(track.Points()[1].Altitude, static_cast<float>(400 * 0.3048));
    EXPECT_EQ(ToQDateTime(track.Points()[1].Time).toString("HHmmss"), "101600");
}

TEST_F(Magellan, LostCorruptAndRepeatedSentencesAreRepairedWithoutDoubles) {
    TCvnWP& one = Bench.AddWaypoint("ONE", {1, 1});
    TCvnWP& two = Bench.AddWaypoint("TWO", {2, 2});
    // Sentences lost after the handshake.
    ASSERT_EQ(Run([&](TCvnGPS& gps) {
                  // The loss is switched on only once HANDON has been heard. Set earlier, it would
                  // swallow the handshake and the test would exercise something else.
                  gps.UploadWaypoints({&one, &two});
                  (void)WaitUntil([&] { return Device.Commands.contains("HANDON"); }, 2s);
                  Device.LoseNext = 3;
              }),
              TransferState::Done);
    // Taken holds what got through, so a count of two shows both that the lost sentences were sent
    // again and that none was taken twice.
    EXPECT_EQ(TakenOf("$PMGNWPL").size(), 2);

    Bench.Waypoints.ClearLibrary();
    Device.Waypoints = {TSimulatedMagellan::Waypoint("0100.000,N", "00100.000,E", "1", "A", "", ""),
                        TSimulatedMagellan::Waypoint("0200.000,N", "00200.000,E", "2", "B", "", ""),
                        TSimulatedMagellan::Waypoint("0300.000,N", "00300.000,E", "3", "C", "", "")};
    // One sentence arrives damaged. Three waypoints in the library mean that it was obtained again
    // rather than skipped.
    Device.CorruptNext = true;
    ASSERT_EQ(Run(&TCvnGPS::DownloadWaypoints), TransferState::Done);
    EXPECT_EQ(Bench.AllWaypoints().size(), 3u);

    Bench.Waypoints.ClearLibrary();
    Device.RepeatNext = true;
    ASSERT_EQ(Run(&TCvnGPS::DownloadWaypoints), TransferState::Done);
    QStringList names;
    for (const TCvnWP* waypoint : Bench.AllWaypoints()) names << waypoint->Name();
    // The full list is compared, so a doubled entry, a missing one or a changed order would show.
    EXPECT_EQ(names, (QStringList{"A", "B", "C"}));
}

TEST_F(Magellan, CancelAndPulledCableEndTheTransferAndLeaveTheLibrariesWhole) {
    // 1000 is more than the test can use up, so 1000 - LoseNext is the number of sentences lost so
    // far.
    Device.LoseNext = 1000;
    QStringList log;
    QObject::connect(&Driver, &TCvnGPS::OnRecLog, [&](const QString& line) { log << line; });
    // The driver is started directly instead of through Run, so that the test can look at the
    // transfer while it is running and cancel it halfway.
    Bench.Transfer().Reset();
    Driver.DownloadRoutes();
    Bench.Pass(TMagellan::Tick, 30);
    EXPECT_TRUE(Bench.Transfer().IsRunning()) << "the window waits for the user";
    // The receiver lost what it heard: the handshake's two sentences, and nothing after them.
    EXPECT_EQ(1000 - Device.LoseNext, 2);
    // The countdown runs from 4 to 1 and then stops. The transfer is still running after it, so
    // using up the repetitions does not fail the transfer.
    EXPECT_EQ(log.filter("++ Timeout").join('|'), "++ Timeout - 4|++ Timeout - 3|++ Timeout - 2|++ Timeout - 1");
    Bench.Transfer().Cancel();
    EXPECT_EQ(Bench.Transfer().State(), TransferState::Cancelled);
    // What arrived before the cancel is taken out here; anything found after the eight ticks must
    // then have been sent after it.
    Device.TakeReceived();
    Bench.Pass(TMagellan::Tick, 8);
    EXPECT_TRUE(Device.Received().isEmpty()) << "nothing is repeated after a cancel";

    // Most of the 1000 losses are still pending and would swallow the next handshake.
    Device.LoseNext = 0;
    Device.Waypoints = {TSimulatedMagellan::Waypoint("0100.000,N", "00100.000,E", "1", "A", "", "")};
    // The sentence calls itself the first of two, and the second never comes, so the route is
    // still incomplete when the cable goes.
    Device.Routes = {"$PMGNRTE,2,1,c,1,A"};
    const TransferState state = Bench.Run(
        [&](TCvnGPS& gps) {
            gps.DownloadRoutes();
            (void)WaitUntil([&] { return Device.Commands.contains("ROUTE"); }, 2s);
            Device.Unplug();
        },
        TMagellan::Tick);
    EXPECT_EQ(state, TransferState::Failed);
    EXPECT_TRUE(Bench.AllRoutes().empty()) << "half a route is not taken";
    Device.Plug();
}

TEST_F(Magellan, ReceiversThatMixInNmeaHaveItSwitchedOffForTheTransfer) {
    // The id decides: 33 has NMEA switched off and back on around the transfer, while 32, tried
    // below, gets neither command.
    Device.Id = 33;
    ASSERT_EQ(Run(&TCvnGPS::DownloadWaypoints), TransferState::Done);
    // The closing command may go out after the transfer is Done, so some ticks pass before the
    // last command is looked at.
    Bench.Pass(TMagellan::Tick, 3);
    EXPECT_TRUE(Device.Commands.contains("NMEAOFF"));
    EXPECT_EQ(Device.Commands.last(), "NMEAON");

    Device.Commands.clear();
    Device.Id = 32;
    ASSERT_EQ(Run(&TCvnGPS::DownloadWaypoints), TransferState::Done);
    Bench.Pass(TMagellan::Tick, 3);
    EXPECT_FALSE(Device.Commands.contains("NMEAOFF"));
    EXPECT_FALSE(Device.Commands.contains("NMEAON"));
}

TEST_F(Magellan, AReceiverThatGivesNoNameInItsVersionStillTransfers) {
    Device.Name.clear();
    Device.Waypoints = {TSimulatedMagellan::Waypoint("5130.000,N", "00010.000,W", "328", "HOME", "", "a")};
    ASSERT_EQ(Run(&TCvnGPS::DownloadWaypoints), TransferState::Done);
    EXPECT_EQ(Bench.AllWaypoints().size(), 1u);
}

TEST(MagellanFields, IconLettersBothWays) {
    // With two letters the first counts from 1 and the second from 0: 26 is 1 * 26 + 0, "aa". An
    // index below 0 or as high as 700 is written as "a", the same letters as symbol 0.
    for (const auto& [icon, letters] : {std::pair{-1, "a"}, {0, "a"}, {25, "z"}, {26, "aa"}, {675, "yz"}, {700, "a"}}) {
        EXPECT_EQ(TMagellan::IconLetters(icon), letters) << icon;
    }
    // Reading reaches further than writing: "zz" is 26 * 26 + 25 = 701, though 700 is not written
    // as letters. Empty letters give -1, which would be written as "a" and read back as 0, so that
    // value does not survive both ways.
    for (const auto& [letters, icon] : {std::pair{"a", 0}, {"z", 25}, {"aa", 26}, {"ba", 52}, {"zz", 701}, {"", -1}}) {
        EXPECT_EQ(TMagellan::IconFromLetters(letters), icon) << letters;
    }
}

}  // namespace

namespace {

// Port and exchange are watched together: the hook records what the driver asks to open, and the
// device shows whether anything reached the port.
TEST(MagellanExplorist, NeverWritesToThePortForATransfer) {
    TSimulatedMagellan device;
    TReceiverBench bench;
    auto& driver = bench.Use<TMagellanExplorist>(device);
    EXPECT_TRUE(driver.UsesDeviceFiles);
    std::vector<TMagellanExplorist::DataKind> opened;
    driver.OpenCardExchange = [&](TMagellanExplorist::DataKind kind) { opened.push_back(kind); };
    const TCvnRoute& route = bench.AddRoute("R", {"A"});
    const TCvn3Track& track = bench.AddTrack("T", 2);
    driver.DownloadWaypoints();
    driver.UploadRoute(route.Name, route);
    driver.UploadTrack(track.Name, track);
    driver.ExchangeTrackFile();
    using Kind = TMagellanExplorist::DataKind;
    // The kind tells what data is meant and not the direction: a download and an upload go through
    // the same hook, and ExchangeTrackFile asks for tracks just as UploadTrack does.
    EXPECT_EQ(opened, (std::vector<Kind>{Kind::Waypoints, Kind::Routes, Kind::Tracks, Kind::Tracks}));
    bench.Pass(TMagellan::Tick, 2);
    EXPECT_TRUE(device.Commands.isEmpty());
    EXPECT_EQ(bench.Transfer().State(), TransferState::Idle);

    // Without a hook the driver has nothing to open, and the user is told by a message instead.
    driver.OpenCardExchange = nullptr;
    driver.DownloadRoutes();
    Settle();
    EXPECT_THAT(bench.Messages.join("").toStdString(), testing::HasSubstr("eXplorist"));
}

}  // namespace
