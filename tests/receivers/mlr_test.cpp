/*
 * These tests drive the MLR driver against a simulated device that takes and sends plain NMEA
 * sentences. Uploads are judged by the fields the device took. Downloads work the other way round
 * from a request: the test opens the waiting window, the device sends of its own accord, and the
 * window stays open until it is cancelled. Name, icon letter and comment share one packed field,
 * which is checked in both directions and also by calling the parser directly.
 */
#include "receivers/mlr/mlr.h"

#include <QDir>

#include "core/profile/program_folders.h"
#include "libraries/waypoints/waypoint_look.h"
#include "platform/files.h"
#include "support/receivers/common/sentence_receiver.h"
#include "support/test_support.h"

using namespace std::chrono_literals;

namespace {

// Device and Bench come before Driver, which is a reference made from both in the constructor.
class Mlr : public testing::Test {
protected:
    Mlr() : Driver(Bench.Use<TMLR>(Device)) {
        Driver.AskRouteNumber = [](auto&) { return 3; };
    }

    TransferState Run(const std::function<void(TCvnGPS&)>& start) { return Bench.Run(start, TMLR::Tick, 40); }

    /// Opens the waiting window, has the receiver send `bodies`, and closes the window when `done` holds.
    void Receive(void (TCvnGPS::*download)(), const QList<QByteArray>& bodies, const std::function<bool()>& done,
                 int corrupt = -1) {
        // The window has to be open before the device sends, since sentences outside a download
        // are ignored. It is still open on return, so the caller can check what holds during the
        // download and then ends it with Cancel.
        Bench.Transfer().Reset();
        (Driver.*download)();
        // corrupt is the index of the body to spoil, and -1 spoils none.
        Device.Transmit(bodies, corrupt);
        EXPECT_TRUE(WaitUntil(done, 5s));
        Settle();
    }

    TSimulatedSentenceReceiver Device;
    TReceiverBench Bench;
    TMLR& Driver;
};

TEST_F(Mlr, UploadsWaypointsWithNameIconAndCommentInOneField) {
    TCvnWP& lake = Bench.AddWaypoint(QString::fromUtf8("Lac-Léman"), {46.5, 6.5});
    lake.SetComment("Night-stop");
    lake.IconIndex = 11;
    TCvnWP& short_ = Bench.AddWaypoint("A1", {46, -6.25});
    short_.IconIndex = 20;
    ASSERT_EQ(Run([&](TCvnGPS& gps) { gps.UploadWaypoints({&lake, &short_}); }), TransferState::Done);
    const auto waypoints = Device.TakenOf("$GPWPL");
    ASSERT_EQ(waypoints.size(), 2);
    // The packed field is six characters of name, one icon letter and the comment, in capitals:
    // "LAC LE", "B" for icon 11, then "NIGHT-STOP". The hyphen becomes a space in the name but
    // stays in the comment.
    EXPECT_EQ(waypoints[0], (QList<QByteArray>{"4630.000", "N", "00630.000", "E", "LAC LEBNIGHT-STOP"}));
    // A short name is filled up to six characters, because the icon letter is found by its
    // position: "A1", four spaces, "E".
    EXPECT_EQ(waypoints[1][4], "A1    E");
}

TEST_F(Mlr, UploadsARouteFiveNamesASentence) {
    const TCvnRoute& route = Bench.AddRoute("R", {"a", "b", "c", "d", "e", "f"});
    ASSERT_EQ(Run([&](TCvnGPS& gps) { gps.UploadRoute(route.Name, route); }), TransferState::Done);
    EXPECT_EQ(Device.TakenOf("$GPWPL").size(), 6);
    // Five names fit in a sentence, so six points need two. The route number 3 is written with two
    // digits, and the names are filled up to six characters as in the waypoints.
    EXPECT_EQ(Device.TakenOf("$GPRTE"),
              (QList<QList<QByteArray>>{{"2", "1", "C", "03", "A     ", "B     ", "C     ", "D     ", "E     "},
                                        {"2", "2", "C", "03", "F     "}}));
}

TEST_F(Mlr, TakesWaypointsAndRoutesWhileTheWindowIsOpen) {
    // The name is longer than the six characters the receiver holds, so the waypoint has to be
    // recognised by "WPT001" and by its place.
    TCvnWP& known = Bench.AddWaypoint("WPT001 harbour", {10, 10}, 25);
    known.SetProximity(30);
    // The receiver's picture of symbol 11 ("B") is there.
    DeviceIconSubfolder.Set("MLR\\MLR\\");
    QDir().mkpath(GetIconsFolder() + "MLR/MLR");
    SaveFile(GetIconsFolder() + "MLR/MLR/00011.BMP", "BM");
    // 0.00054 minutes of latitude is about 1 m (0.00054 * 1852), near enough to count as the same
    // place.
    const QByteArray nearKnown = "$GPWPL,1000.00054,N,01000.000,E,WPT001";
    // "NEW   BLIGHT" unpacks to the name NEW, the letter B for icon 11 and the comment LIGHT. The
    // last sentence is too short to hold a waypoint and must be passed over without ending the
    // download.
    Receive(&TCvnGPS::DownloadWaypoints, {nearKnown, "$GPWPL,1100.000,N,01100.000,E,NEW   BLIGHT", "$GPWPL,1,N"},
            [&] { return Bench.AllWaypoints().size() == 2; });
    EXPECT_TRUE(known.Hidden()) << "while the download lasts";
    // Cancel is the ordinary end of such a download: what was taken stays, and the hidden waypoint
    // is shown again.
    Bench.Transfer().Cancel();
    EXPECT_FALSE(known.Hidden());
    EXPECT_EQ(known.Altitude, 25) << "what the sentence does not carry stays";
    EXPECT_EQ(known.Proximity(), 30);
    // The field ends after the six characters of the name, so there is no letter to change the
    // icon with.
    EXPECT_EQ(known.IconIndex, -1);
    EXPECT_EQ(known.IconFile(), DefaultIconFile);
    const TCvnWP& added = *Bench.AllWaypoints()[1];
    EXPECT_EQ(added.Name(), "NEW");
    EXPECT_EQ(added.IconIndex, 11);
    EXPECT_EQ(added.IconFile(), "MLR\\MLR\\00011.BMP");
    EXPECT_EQ(added.Comment(), "LIGHT");
    EXPECT_FALSE(added.Hidden());

    // The same route is sent in two downloads, and the library must still hold one. The "------"
    // is a filler and not a point, which leaves ONE and TWO from the two sentences.
    for (int twice = 0; twice < 2; ++twice) {
        Receive(&TCvnGPS::DownloadRoutes,
                {"$GPWPL,1200.000,N,01200.000,E,ONE", "$GPWPL,1200.000,N,01210.000,E,TWO",
                 "$GPRTE,2,1,c,TOUR,ONE,------", "$GPRTE,2,2,c,TOUR,TWO"},
                [&] { return !Bench.AllRoutes().empty(); });
        Bench.Transfer().Cancel();
    }
    ASSERT_EQ(Bench.AllRoutes().size(), 1u);
    const TCvnRoute& route = *Bench.AllRoutes().front();
    EXPECT_EQ(route.Count(), 2);
    EXPECT_TRUE(Bench.Routes.FindRouteInFolder("TOUR", TMLR::RouteFolder));
}

TEST_F(Mlr, OutsideADownloadAndWithABadChecksumNothingIsTaken) {
    Device.Transmit({"$GPWPL,1000.000,N,01000.000,E,IDLE"});
    // The ticks let the first sentence go by while no download is open; otherwise it might still
    // be waiting when the window opens.
    Bench.Pass(TMLR::Tick, 2);
    Receive(
        &TCvnGPS::DownloadWaypoints, {"$GPWPL,1000.000,N,01000.000,E,BROKEN", "$GPWPL,1100.000,N,01100.000,E,FINE"},
        [&] { return !Bench.AllWaypoints().empty(); }, 0);
    Bench.Pass(TMLR::Tick, 2);
    Bench.Transfer().Cancel();
    ASSERT_EQ(Bench.AllWaypoints().size(), 1u);
    EXPECT_EQ(Bench.AllWaypoints().front()->Name(), "FINE");
}

TEST_F(Mlr, PulledCableEndsTheUploadWithAnError) {
    const TCvnRoute& route = Bench.AddRoute("R", {"a", "b", "c", "d", "e", "f"});
    const TransferState state = Bench.Run(
        [&](TCvnGPS& gps) {
            gps.UploadRoute(route.Name, route);
            // The cable is pulled as soon as the upload has been started, so the driver meets the
            // closed port in the middle of its work.
            Device.Unplug();
        },
        TMLR::Tick, 20);
    EXPECT_EQ(state, TransferState::Failed);
    EXPECT_FALSE(Bench.Transfer().StatusText().isEmpty());
    Device.Plug();
}

TEST(MlrFields, ReadsThePackedField) {
    const auto read = [](const QByteArray& field) {
        return TMLR::ParseWaypoint(("$GPWPL,1000.000,N,01000.000,E," + field).split(','));
    };
    // Exactly six characters leave neither letter nor comment, which reads as icon -1 and an empty
    // comment.
    EXPECT_EQ(read("WPT001").Icon, -1);
    EXPECT_EQ(read("WPT001").Comment, "");
    EXPECT_EQ(read("LAC LEBNIGHT-STOP").Name, "LAC LE");
    // E reads back as 14, though the upload above writes icon 20 as E too, so an icon need not
    // survive the way out and back. A small letter is no icon.
    EXPECT_EQ(read("A1    E").Icon, 14);
    EXPECT_EQ(read("A1    e").Icon, -1);
    // The split gives five parts, and the packed field would be the sixth. A sentence without it
    // throws, where an empty waypoint would go unnoticed.
    EXPECT_THROW(TMLR::ParseWaypoint(QByteArray("$GPWPL,1000.000,N,01000.000,E").split(',')), EBadData);
}

}  // namespace
