/*
 * Drives the Garmin USB driver through a whole receiver object against a simulated device and
 * checks both ends: what lands in the libraries and what the device heard. The fixture registers a
 * model whose factory builds the device, keeps a bare pointer to it and hands ownership to the
 * driver. Tests change the device through that pointer, start a transfer, and pump events until a
 * condition holds. Timeouts run on a manual clock, so a test that needs one must advance it while
 * waiting.
 */
#include "receivers/garmin/garmin_usb.h"

#include <QDialogButtonBox>
#include <QPushButton>

#include <cmath>

#include "core/profile/icon_files.h"
#include "gps/gps_receiver.h"
#include "gps/ui/gps_window.h"
#include "libraries/routes/route_library.h"
#include "libraries/tracks/track_library.h"
#include "libraries/waypoints/waypoint_library.h"
#include "platform/files.h"
#include "receivers/garmin/ui/transfer_complete_form.h"
#include "support/dialog_script.h"
#include "support/receivers/garmin/garmin_usb_device.h"
#include "support/test_support.h"

using namespace std::chrono_literals;
using testing::HasSubstr;

namespace {

constexpr int UsbModel = 9;

class GarminUsb : public testing::Test {
protected:
    // Registers the model, applies it and then waits until the device has been told to send
    // position records, so a test body starts with a link that is already set up. The wait reads
    // the device pointer afresh at each poll, which matters because the factory is what sets it.
    GarminUsb() {
        Gps.Models.Add(
            {.Number = UsbModel,
             .Name = "Garmin USB",
             .CreateDriver =
                 [this] {
                     // The bare pointer has to be taken before the move below, since the
                     // unique_ptr is empty afterwards. It is replaced whenever the factory runs
                     // again, so a pointer copied from it earlier would go stale.
                     auto device = std::make_unique<TSimulatedGarminUsb>();
                     Device = device.get();
                     // The 40-character name and the 26-character comment come to 66 bytes, more
                     // than one 64-byte piece can carry, so the driver must join pieces to read
                     // this waypoint.
                     Device->Waypoints = {{QByteArray(40, 'W'), "Long enough for two pieces", 52.5, 5.25, 18}};
                     Device->Tracks = {{"NOON", 2, {{52.5, 5.25, 1086004800, 1, true}, {52.6, 5.3, 0, 2, false}}}};
                     // Read just when a device is made: a test that sets it has to apply the model
                     // again before it has any effect.
                     if (DeviceProtocols) Device->Protocols = *DeviceProtocols;
                     return std::make_unique<TGarminUSB>(Libraries, std::move(device));
                 },
             .UsesSerialPort = false});
        Gps.ApplyModel(UsbModel);
        EXPECT_TRUE(WaitUntil([&] { return Device->PvtOn; }));
    }

    // Runs one transfer to its end and returns its outcome. The reset comes first so that the
    // state read at the end belongs to this transfer and not to the one before. If the wait runs
    // out, the expectation fails but the current state is still returned.
    TransferState Run(const std::function<void(TCvnGPS&)>& start) {
        Gps.Driver().Transfer().Reset();
        start(Gps.Driver());
        EXPECT_TRUE(WaitUntil([&] { return !Gps.Driver().Transfer().IsRunning(); }));
        return Gps.Driver().Transfer().State();
    }

    // Declaration order matters from here on. Members are built top down and destroyed bottom up,
    // so the receiver, declared last, goes first, while the libraries and the pool that it and its
    // driver were given still exist.
    TManualClock Clock;
    TWaypointLibrary Waypoints;
    TRouteLibrary Routes{Waypoints};
    TTrackLibrary Tracks;
    TLibraries Libraries{Waypoints, Routes, Tracks};
    // Not owned: the driver made with the device owns it. Null until the factory has run.
    TSimulatedGarminUsb* Device = nullptr;
    /// In place of the device's own protocol array, for the next device made.
    std::optional<std::vector<std::pair<char, std::uint16_t>>> DeviceProtocols;
    TCvnCommPool Pool;
    TGpsReceiver Gps{Pool};
};

TEST(GarminUsbPackets, HaveTheirHeader) {
    // Numbers are little-endian. Type 20 gives 14, three zero bytes follow, id 10 gives 0a 00, two
    // more zero bytes follow, and the data length 2 takes four bytes. That is a 12-byte header,
    // then the data 07 00 unchanged.
    EXPECT_EQ(TGarminUSB::UsbPacket(20, 10, QByteArray::fromHex("0700")).toHex(' '),
              "14 00 00 00 0a 00 00 00 02 00 00 00 07 00");
}

TEST_F(GarminUsb, TakesAndGivesWaypointsRoutesAndTracks) {
    // In pieces of 64 bytes, and then all in one.
    for (const bool bulk : {false, true}) {
        // Emptied on both passes, so that the one waypoint found afterwards must have come from
        // this pass.
        Waypoints.ClearLibrary();
        Device->Bulk = bulk;
        ASSERT_EQ(Run(&TCvnGPS::DownloadWaypoints), TransferState::Done);
        ASSERT_EQ(Waypoints.AllItems().size(), 1U);
        EXPECT_EQ(Waypoints.AllItems().front()->Name(), QString(40, 'W'));
        EXPECT_EQ(Waypoints.AllItems().front()->Comment(), "Long enough for two pieces");
    }

    ASSERT_EQ(Run(&TCvnGPS::DownloadTracks), TransferState::Done);
    ASSERT_EQ(Tracks.AllItems().size(), 1U);
    EXPECT_EQ(Tracks.AllItems().front()->Name, "NOON");
    EXPECT_EQ(Tracks.AllItems().front()->Count(), 2);
    // A track still marked as updating after the transfer would mean that its end was not handled.
    EXPECT_FALSE(Tracks.AllItems().front()->IsUpdating());

    TCvnRoute& route = Routes.NewRouteInSelectedFolder("Back");
    route.AddPoint({51.5, 4.5}, "A");
    route.AddPoint({51.6, 4.6}, "B");
    ASSERT_EQ(Run([&](TCvnGPS& driver) { driver.UploadRoute("Back", route); }), TransferState::Done);
    ASSERT_EQ(Device->Routes.size(), 1U);
    // The route name goes up in capitals, "Back" as "BACK", while the track name "Copy" below
    // keeps its case.
    EXPECT_EQ(Device->Routes[0].Name, "BACK");
    EXPECT_EQ(Device->Routes[0].Points.size(), 2U);

    // Written at once, packet after packet: the wait cursor shows meanwhile.
    Device->WritesUnderHourglass = 0;
    ASSERT_EQ(Run([&](TCvnGPS& driver) { driver.UploadTrack("Copy", *Tracks.AllItems().front()); }),
              TransferState::Done);
    EXPECT_GE(Device->WritesUnderHourglass, 4) << "the records, the header and the two points";
    // The device began with the track NOON, so the uploaded one is the second, at index 1. It
    // began with no routes, which is why the route above is at index 0.
    ASSERT_EQ(Device->Tracks.size(), 2U);
    EXPECT_EQ(Device->Tracks[1].Name, "Copy");
    EXPECT_EQ(Device->Tracks[1].Points.size(), 2U);
}

TEST_F(GarminUsb, ATrackGoesUpInTheUsbLinksOwnRecordsAndTheMonitorListsTheProtocols) {
    // A D entry belongs to the A entry before it. Here A301 is followed by D311 for the track
    // header and D303 for its points, and the upload has to use these two.
    DeviceProtocols = {{'P', 0},   {'L', 1},   {'A', 10},  {'A', 100}, {'D', 108},
                       {'A', 301}, {'D', 311}, {'D', 303}, {'A', 800}, {'D', 800}};
    QStringList monitor;
    QObject::connect(&Gps, &TGpsReceiver::OnRecLog, [&](const QString& line) { monitor << line; });
    // Applying the same model again makes a new driver and device, which picks up the protocols
    // set above. The monitor is connected beforehand so that it misses no line of the list.
    Gps.ApplyModel(UsbModel);
    ASSERT_TRUE(WaitUntil([&] { return monitor.contains("  A301"); })) << monitor.join('|').toStdString();
    const qsizetype start = monitor.indexOf("Protocols:\r\n");
    ASSERT_GE(start, 0);
    // Nine lines are the heading and eight entries. D311 and D303 share a line because both belong
    // to A301; what follows A800 is not compared.
    EXPECT_EQ(monitor.mid(start, 9), (QStringList{"Protocols:\r\n", "  P000", "  L001", "  A010", "  A100", "    D108",
                                                  "  A301", "    D311, D303", "  A800"}));

    TCvn3Track& track = Tracks.NewTrackInSelectedFolder("Walk");
    track.Add(TrackPointAt({52.5, 5.25}));
    // Forgets the packets of the link's start, so that the header and point found below come from
    // the upload. The loop keeps the last packet of each id, which is enough for a track of one
    // point.
    Device->Heard.clear();
    ASSERT_EQ(Run([&](TCvnGPS& driver) { driver.UploadTrack("Walk", track); }), TransferState::Done);
    QByteArray header, point;
    for (const auto& [id, data] : Device->Heard) {
        if (id == 99) header = data;
        if (id == 34) point = data;
    }
    EXPECT_EQ(header.toHex(' '), "01 00 00 00");
    // Asserted before the tail is compared, as the last four bytes mean something only at the
    // right length. 72 is 48 in hexadecimal, low byte first.
    ASSERT_EQ(point.size(), 20);
    EXPECT_EQ(point.right(4).toHex(' '), "48 00 00 00") << "a D303 point ends with 72";

    // A track of D311 headers, which carry no name, is named by the local time of its first point.
    ASSERT_EQ(Run(&TCvnGPS::DownloadTracks), TransferState::Done);
    // Device times count seconds from the start of 31 December 1989 UTC. 1086004800 seconds later
    // is 12:00 UTC on 30 May 2024, so with local time equal to UTC the name would be
    // 240530-120000. The expectation converts to local time itself and so holds in any time zone.
    const QDateTime first = QDateTime(QDate(1989, 12, 31), QTime(0, 0), Qt::UTC).addSecs(1086004800);
    QStringList names;
    for (const TCvn3Track* each : Tracks.AllItems()) names << each->Name;
    EXPECT_TRUE(names.contains(first.toLocalTime().toString("yyMMdd-HHmmss"))) << names.join('|').toStdString();
}

TEST_F(GarminUsb, WithoutTheSettingNoPvtRecordsAreAskedForAndNoneAreStopped) {
    // Set before the model is applied again, because the fixture's constructor has already started
    // one link with the records switched on. The new device has an empty list of heard packets.
    GarminUsbPvt.Set(false);
    QStringList monitor;
    QObject::connect(&Gps, &TGpsReceiver::OnRecLog, [&](const QString& line) { monitor << line; });
    Gps.ApplyModel(UsbModel);
    // The usual wait for position records would never end here, so the end of the protocol list
    // serves as the sign that the link is up. Settling afterwards gives a late command the chance
    // to show itself.
    ASSERT_TRUE(WaitUntil([&] { return monitor.contains("  A800"); }));
    Settle();
    const auto commands = std::ranges::count_if(Device->Heard, [](const auto& packet) { return packet.first == 10; });
    EXPECT_EQ(commands, 0) << "neither 49 nor 50";
    EXPECT_FALSE(Device->PvtOn);
    // The setting lives outside the fixture and would otherwise carry over into later tests.
    GarminUsbPvt.Set(true);
}

TEST_F(GarminUsb, TheLogNamesEachPacketAndShowsItsData) {
    Gps.SetLogFileName(HomePath("usb.log"));
    ASSERT_TRUE(WaitUntil([&] { return ReadWholeFile(HomePath("usb.log")).contains("PID_PROTOCOL_ARRAY"); }));
    ASSERT_EQ(Run(&TCvnGPS::DownloadWaypoints), TransferState::Done);
    Gps.SetLogFileName({});
    const std::string log = ReadWholeFile(HomePath("usb.log")).toStdString();
    // The link was already up when the log file was named, yet the log opens with the product
    // request: naming the file makes the driver ask again. The request has no data, so no dump
    // line stands between it and the answer.
    EXPECT_THAT(log, testing::StartsWith(">> PID_PRODUCT_RQST\r\n<< PID_PRODUCT_DATA\r\n<< 0000 "));
    // The dump shows the command number low byte first: 07 00 is command 7, which asks for the
    // waypoints. The completion packet below repeats the same number, and 01 00 in the records
    // packet announces one waypoint.
    EXPECT_THAT(log, HasSubstr(">> PID_COMMAND_DATA\r\n>> 0000 07 00 "));
    EXPECT_THAT(log, HasSubstr("<< PID_RECORDS\r\n<< 0000 01 00 "));
    EXPECT_THAT(log, HasSubstr("<< PID_WPT_DATA\r\n<< 0000 "));
    EXPECT_THAT(log, HasSubstr("<< PID_XFER_CMPLT\r\n<< 0000 07 00 "));
    // The protocol array's dump is followed by its entries, a line each.
    EXPECT_THAT(log, testing::ContainsRegex("<< PID_PROTOCOL_ARRAY\r\n(<< [0-9A-F]{4} [^\r]*\r\n)+P000\r\nL001\r\n"
                                            "A010\r\nA100\r\n   D108\r\nA201\r\n"));
}

TEST_F(GarminUsb, WithDebugIconsAWaypointShowsItsSymbolNumber) {
    DebugIcons.Set(true);
    // Switching to another model and back destroys the first driver and its device, so the device
    // pointer is usable again only once the second call has run the factory.
    Gps.ApplyModel(NmeaModel);
    Gps.ApplyModel(UsbModel);
    ASSERT_TRUE(WaitUntil([&] { return Device->PvtOn; }));
    ASSERT_EQ(Run(&TCvnGPS::DownloadWaypoints), TransferState::Done);
    ASSERT_EQ(Waypoints.AllItems().size(), 1U);
    // The device's symbol number 18 is padded to five digits to make the file name.
    EXPECT_EQ(Waypoints.AllItems().front()->IconFile(), "Debug\\00018.bmp");
    EXPECT_TRUE(FindIconFile("Debug\\00018.bmp"));

    // A route point that is a waypoint of the library already shows the picture of that waypoint's own symbol.
    TCvnWP& known = Waypoints.AddWaypoint(nullptr, "PIER", {52.25, 5.125});
    // The library's waypoint has symbol 7 and the device sends the same name and place with symbol
    // 30. The file name 00007 below shows that the library's symbol wins.
    known.IconIndex = 7;
    Device->Routes = {{"OUT", {{"PIER", "", 52.25, 5.125, 30}}}};
    ASSERT_EQ(Run(&TCvnGPS::DownloadRoutes), TransferState::Done);
    ASSERT_EQ(Routes.AllItems().size(), 1U);
    // Compared by address: the route point must refer to the library's own waypoint, not to a
    // second one with the same name.
    EXPECT_EQ(Routes.AllItems().front()->GetPoint(0).Waypoint(), &known);
    EXPECT_EQ(known.IconFile(), "Debug\\00007.bmp");
}

TEST_F(GarminUsb, WhatTheUserSendsFromTheReceiverComesIntoTheLibrary) {
    auto& driver = dynamic_cast<TGarminUSB&>(Gps.Driver());
    int ends = 0;
    QObject::connect(&driver, &TGarminUSB::OnTransferComplete, [&] { ++ends; });
    // No transfer has been asked for, so what arrives next is started by the device alone.
    ASSERT_FALSE(Gps.IsBusy());
    Device->SendWaypoints();
    Device->SendTracks();
    ASSERT_TRUE(WaitUntil([&] { return ends == 2; }));
    ASSERT_EQ(Waypoints.AllItems().size(), 1U) << "the notice says the transfer is complete";
    EXPECT_EQ(Waypoints.AllItems().front()->Comment(), "Long enough for two pieces");
    ASSERT_EQ(Tracks.AllItems().size(), 1U);
    EXPECT_EQ(Tracks.AllItems().front()->Count(), 2);
    // The same waypoint sent again and again, after the user deleted it here, comes each time.
    for (const int end : {3, 4}) {
        Waypoints.ClearLibrary();
        Device->SendWaypoints();
        ASSERT_TRUE(WaitUntil([&] { return ends == end; }));
        EXPECT_EQ(Waypoints.AllItems().size(), 1U) << end;
    }
}

TEST_F(GarminUsb, EachEndOfATransferShowsTheOneNotice) {
    auto& driver = dynamic_cast<TGarminUSB&>(Gps.Driver());
    int ends = 0;
    QObject::connect(&driver, &TGarminUSB::OnTransferComplete, [&] {
        ++ends;
        TTransferCompleteForm::ShowTransferComplete(nullptr);
    });
    ASSERT_EQ(Run(&TCvnGPS::DownloadWaypoints), TransferState::Done);
    TTransferCompleteForm* first = TTransferCompleteForm::Current();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_FALSE(first->isModal());
    EXPECT_EQ(first->windowTitle(), "Garmin USB Notice");
    Screenshot(*first, "garmin_usb_notice");
    ASSERT_EQ(Run(&TCvnGPS::DownloadTracks), TransferState::Done);
    // The same object as before: a notice that is still open is used again instead of a second one
    // being stacked on it.
    EXPECT_EQ(TTransferCompleteForm::Current(), first);
    EXPECT_EQ(ends, 2);

    first->findChild<QDialogButtonBox*>()->buttons().front()->click();
    // Lets pending events run after the click, so that the closed notice is gone before it is
    // looked for.
    Settle();
    EXPECT_FALSE(TTransferCompleteForm::Current());
    TCvnRoute& route = Routes.NewRouteInSelectedFolder("Back");
    route.AddPoint({51.5, 4.5}, "A");
    ASSERT_EQ(Run([&](TCvnGPS& gps) { gps.UploadRoute("Back", route); }), TransferState::Done);
    EXPECT_EQ(ends, 3);
    ASSERT_TRUE(TTransferCompleteForm::Current());
    EXPECT_TRUE(TTransferCompleteForm::Current()->isVisible());
    // The notice was shown without a parent, so no other widget will delete it.
    delete TTransferCompleteForm::Current();
}

TEST_F(GarminUsb, TransfersRunWithoutTheTransferWindowAndAFailureIsToldWhenItComes) {
    TCvnGPSForm window(Gps, nullptr);
    // The script fails at any modal window that is not expected, the transfer window among them.
    TDialogScript user;
    ASSERT_TRUE(window.RunTransfer([](TCvnGPS& driver) { driver.DownloadTracks(); }));
    EXPECT_TRUE(Gps.Driver().Transfer().IsRunning()) << "the download goes on while the user works";
    ASSERT_TRUE(WaitUntil([&] { return !Gps.Driver().Transfer().IsRunning(); }));
    EXPECT_EQ(Gps.Driver().Transfer().State(), TransferState::Done);
    EXPECT_EQ(Tracks.AllItems().size(), 1U);

    ASSERT_TRUE(window.RunTransfer([](TCvnGPS& driver) { driver.DownloadWaypoints(); }));
    // The expected message must be scripted before the failure is raised, because an unexpected
    // modal window fails the test.
    user.Message("Cable");
    Gps.Driver().Transfer().Fail("Cable pulled");
    Settle();
    EXPECT_TRUE(user.Finished());
}

TEST_F(GarminUsb, PvtAndSatelliteRecordsMoveTheFix) {
    // The last two numbers are the speeds east and north: -10 east and 0 north is a move due west,
    // a course of 270.
    Device->SendPvt(-33.75, 151.125, 3, -10, 0);
    ASSERT_TRUE(WaitUntil([&] { return Gps.IsFixValid(); }));
    EXPECT_NEAR(Gps.Fix().Location.Latitude, -33.75, 1e-9);
    EXPECT_NEAR(Gps.Fix().Course, 270, 1e-9);
    // A record of a place that cannot be is garbled, and passed over: the fix stays where it was.
    Device->SendPvt(100, 151.125, 3, 0, 10);
    Device->SendPvt(std::nan(""), 151.125, 3, 0, 10);
    // Nothing is expected to change, so there is no condition to wait for; settling gives the
    // records time to arrive and be passed over.
    Settle();
    EXPECT_NEAR(Gps.Fix().Location.Latitude, -33.75, 1e-9);
    EXPECT_NEAR(Gps.Fix().Course, 270, 1e-9);

    int changes = 0;
    QObject::connect(&Gps, &TFixSource::OnChange,
                     [&](FixChanges kinds) { changes += kinds.testFlag(FixChange::Satellites); });
    // The last number holds flags. Satellite 20 has neither flag and is left out despite its
    // signal, satellite 12 has flag 1 and is listed, and satellite 5 has flag 4 as well and counts
    // as used. Signals come in hundredths: 4400 becomes 44.
    Device->SendSatellites({{5, 4400, 77, 132, 1 | 4}, {12, 0, 46, 186, 1}, {20, 3500, 48, 49, 0}});
    ASSERT_TRUE(WaitUntil([&] { return changes == 1; }));
    const std::vector<TSatellite> satellites = Gps.Driver().GetSatellites();
    ASSERT_EQ(satellites.size(), 2U);
    EXPECT_EQ(satellites[0].Number, 5);
    EXPECT_EQ(satellites[0].Signal, 44);
    EXPECT_EQ(satellites[0].Azimuth, 132);
    EXPECT_TRUE(satellites[0].Used);
    EXPECT_EQ(satellites[1].Signal, 0);
    EXPECT_EQ(Gps.Driver().GetSatellitesUsed(), 1);
}

TEST_F(GarminUsb, APulledCableOrARefusedWriteEndsTheTransferWithAnError) {
    // Opening a link that is already open must not open the device a second time.
    Gps.Driver().Open();
    EXPECT_EQ(Device->Opens, 1);

    Device->RefusesWrites = true;
    TCvnWP& waypoint = Waypoints.AddWaypoint(nullptr, "Up", {1, 2});
    ASSERT_EQ(Run([&](TCvnGPS& driver) { driver.UploadWaypoints({&waypoint}); }), TransferState::Failed);
    EXPECT_THAT(Gps.Driver().Transfer().StatusText().toStdString(), HasSubstr("could not be written"));
    EXPECT_TRUE(Device->Waypoints.size() == 1);
    Device->RefusesWrites = false;

    Gps.Driver().Transfer().Reset();
    Gps.Driver().DownloadTracks();
    Device->Unplug();
    ASSERT_TRUE(WaitUntil([&] { return !Gps.Driver().Transfer().IsRunning(); }));
    EXPECT_EQ(Gps.Driver().Transfer().State(), TransferState::Failed);
    EXPECT_FALSE(Device->IsOpen());
    // The cable may be pulled before or after the track was created, so both outcomes are allowed,
    // but a track that exists must not stay marked as updating.
    EXPECT_TRUE(Tracks.AllItems().empty() || !Tracks.AllItems().front()->IsUpdating());

    Device->Present = true;
    Gps.DevicesChanged();
    // Checked without waiting: the device must be opened again within the call that reports the
    // change.
    EXPECT_EQ(Device->Opens, 2);
    ASSERT_TRUE(
        WaitUntil([&] { return Device->PvtOn && !dynamic_cast<TGarminDriver&>(Gps.Driver()).Formats().IsEmpty(); }));
    EXPECT_EQ(Run(&TCvnGPS::DownloadWaypoints), TransferState::Done);
}

TEST_F(GarminUsb, AReceiverThatFallsSilentEndsTheTransfer) {
    Device->Mute = true;
    // Closing and opening starts the exchange over, this time with a device that says nothing.
    Gps.Driver().Close();
    Gps.Driver().Open();
    Gps.Driver().DownloadWaypoints();
    ASSERT_TRUE(WaitUntil([&] {
        // Moves the manual clock half a second at each poll, so the driver's time limit is reached
        // without waiting for it in real time.
        Clock.Advance(500ms);
        return !Gps.Driver().Transfer().IsRunning();
    }));
    EXPECT_EQ(Gps.Driver().Transfer().State(), TransferState::Failed);
    EXPECT_THAT(Gps.Driver().Transfer().StatusText().toStdString(), HasSubstr("does not answer"));
    EXPECT_TRUE(Waypoints.AllItems().empty());
}

TEST_F(GarminUsb, AReceiverThatAnswersTheProductLateIsStillAskedAndServesTheNextDownload) {
    const auto ticksUntil = [&](const std::function<bool()>& done) {
        return WaitUntil([&] {
            Clock.Advance(500ms);
            return done();
        });
    };
    Device->UnansweredProductRequests = 1000;
    // Cleared by hand, so that finding it set later proves that the driver started the records
    // anew after the device woke up.
    Device->PvtOn = false;
    Gps.Driver().Close();
    Gps.Driver().Open();
    Gps.Driver().Transfer().Reset();
    Gps.Driver().DownloadWaypoints();
    ASSERT_TRUE(ticksUntil([&] { return !Gps.Driver().Transfer().IsRunning(); }));
    EXPECT_EQ(Gps.Driver().Transfer().State(), TransferState::Failed);
    EXPECT_THAT(Gps.Driver().Transfer().StatusText().toStdString(), HasSubstr("does not answer"));

    // It wakes up: the requests that go on find it, and its fix starts with no download asked for.
    Device->UnansweredProductRequests = 0;
    ASSERT_TRUE(ticksUntil([&] { return Device->PvtOn; }));
    EXPECT_EQ(Run(&TCvnGPS::DownloadWaypoints), TransferState::Done);
    EXPECT_EQ(Waypoints.AllItems().size(), 1U);
}

}  // namespace

TEST_F(GarminUsb, AReceiverThatTellsNoCapabilitiesFailsTheTransferAndTheNextIsTaken) {
    // A model that the product table does not know, and no protocol array.
    Device->ProductId = 9999;
    Device->Protocols.clear();
    Gps.Driver().Close();
    Gps.Driver().Open();
    TCvnGPSForm window(Gps, nullptr);
    TDialogScript user;
    user.Message("did not tell which data");
    ASSERT_TRUE(window.RunTransfer([](TCvnGPS& driver) { driver.DownloadWaypoints(); }));
    ASSERT_TRUE(WaitUntil([&] {
        Clock.Advance(500ms);
        return !Gps.Driver().Transfer().IsRunning();
    }));
    EXPECT_EQ(Gps.Driver().Transfer().State(), TransferState::Failed);
    EXPECT_THAT(Gps.Driver().Transfer().StatusText().toStdString(), HasSubstr("did not tell which data"));
    Settle();
    EXPECT_TRUE(user.Finished());

    // The window takes the next transfer, which tells the same at once.
    user.Message("did not tell which data");
    // The clock is not advanced this time: the failure must come without a new time limit running
    // out.
    window.RunTransfer([](TCvnGPS& driver) { driver.DownloadTracks(); });
    Settle();
    EXPECT_TRUE(user.Finished());
    EXPECT_FALSE(Gps.Driver().Transfer().IsRunning());
    EXPECT_TRUE(Waypoints.AllItems().empty());
}
