/*
 * The receiver is driven through a simulated device on a pseudo-terminal, from opening and sharing
 * its port to losing, finding and testing it, with the port pool and the driver of the chosen
 * model in between. Clock moves the timeouts, while WaitUntil lets real events from the terminal
 * or a local socket arrive. Dialogs are answered by a script that has to be filled before the call
 * that opens them. TCountingDriver stands in for a real transfer protocol, because its transfer
 * ends after two bytes that a test can send one at a time.
 */
#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QTcpServer>

#include "gps/ui/dgps_dialog.h"
#include "gps/ui/gps_window.h"
#include "libraries/waypoints/waypoint_look.h"
#include "platform/files.h"
#include "support/dialog_script.h"
#include "support/gps/nmea_receiver.h"
#include "support/test_support.h"

using namespace std::chrono_literals;
using testing::HasSubstr;

namespace {

/// Asks for two records, each one byte.
class TCountingDriver : public TCvnGPS {
public:
    // Without a connection it leaves before Begin, so no transfer is started and none has to be
    // ended.
    void DownloadTracks() override {
        if (!CheckConnection()) return;
        Transfer().Begin();
        Transfer().SetMaximum(2);
        Send("GET");
    }

    // The progress doubles as the byte counter, so the transfer finishes by itself once two bytes
    // are in, whether they come together or apart.
    void ProcessInput(const QByteArray& bytes) override {
        Transfer().SetProgress(Transfer().GetProgress() + bytes.size());
        if (Transfer().GetProgress() == 2) Transfer().Finish();
    }
};

class Receiver : public testing::Test {
protected:
    Receiver() { Device.ConnectTo(Gps); }

    TManualClock Clock;
    TSimulatedNmeaReceiver Device;
    TCvnCommPool Pool;
    TGpsReceiver Gps{Pool};
};

TEST(CommSettings, SurviveAsText) {
    // The path in the last text contains a comma itself, so the port name cannot simply end at the
    // first one; the settings have to be told apart from the end.
    for (const QString text :
         {"None,4800,N,8,1,N", "ttyUSB0,38400,E,7,2,H", "/dev/serial/by-id/usb-Acme,_Inc,9600,N,8,1,X"}) {
        EXPECT_EQ(CommSettingsToString(StringToCommSettings(text)), text);
    }
    // Values that make no sense or are missing fall back one by one: -5 to 4800 baud, Q to N and
    // 99 to 8, while the port name is kept.
    EXPECT_EQ(CommSettingsToString(StringToCommSettings("ttyS0,-5,Q,99")), "ttyS0,4800,N,8,1,N");
}

TEST_F(Receiver, PortIsSharedAndSaysWhyItCannotOpen) {
    QByteArray heard;
    {
        QObject other;
        // Names the same port by its resolved path, so the pool has to recognise it as the one Gps
        // already uses and share it rather than open it twice.
        Pool.OpenPort(other, {QFileInfo(Device.PortName()).canonicalFilePath()},
                      [&](const QByteArray& bytes) { heard += bytes; });
        Device.Play("one");
        // A failed opening throws, and the same owner can still open a working port after it.
        EXPECT_THROW(Pool.OpenPort(other, {HomePath("absent")}), ECvnComm);
        Pool.OpenPort(other, {Device.PortName()}, [&](const QByteArray& bytes) { heard += bytes; });
    }
    // The owner went out of scope above and its subscription with it, so this is not heard.
    Device.Play("two");
    EXPECT_EQ(heard, "one");

    EXPECT_EQ(TCvnComm({WriteHomeFile("plain", "x")}).Status(), CommStatus::Unusable);
    // This port object is made outside the pool, so it competes with Gps for the device instead of
    // sharing it.
    TCvnComm rival({Device.PortName()});
    EXPECT_EQ(rival.Status(), CommStatus::Busy);
    // Locking gives up the port and may not be repeated. The rival then gets it by trying again
    // within the second advanced below.
    Gps.LockGps();
    EXPECT_THROW(Gps.LockGps(), ECvnGps);
    Clock.Advance(1s);
    EXPECT_TRUE(rival.IsOpen());
    // The rival has to let go first, or unlocking could not open the port again.
    rival.Close();
    Gps.UnlockGps();
    EXPECT_TRUE(Gps.Driver().Comm()->IsOpen());
}

TEST_F(Receiver, PulledCableAgesTheFixUntilTheReceiverIsBack) {
    Device.Report({52, 5});
    EXPECT_EQ(Gps.State(), FixState::Fix);
    const QByteArray cutShort = Sentence("$GPGLL,1000.0,N,01000.0,E,120000,A");
    // Leaves half a sentence in the parser when the cable is pulled. The other half comes after
    // plugging in and must not be joined to it, or a position from before the break would appear
    // as new.
    Device.Play(cutShort.left(20));
    Device.Unplug();
    ASSERT_TRUE(WaitUntil([&] { return Gps.State() == FixState::Old; }));
    // Pulling the cable makes the fix old at once; after 31 more seconds it is lost and no longer
    // valid.
    Clock.Advance(31s);
    EXPECT_THAT(Gps.ConnectionText().toStdString(), HasSubstr("unplugged"));
    EXPECT_EQ(Gps.State(), FixState::Lost);
    EXPECT_FALSE(Gps.IsFixValid());

    Device.Plug();
    Clock.Advance(1s);
    // The VTG is a whole sentence, but it has only course and speed and so cannot bring the
    // position back.
    Device.Play(cutShort.mid(20) + Sentence("$GPVTG,10,T,,M,1,N,,K"));
    EXPECT_FALSE(Gps.IsFixValid());
    Device.Report({53, 6});
    EXPECT_EQ(Gps.State(), FixState::Fix);
    EXPECT_EQ(Gps.Fix().Location, (TLatLong{53, 6}));
    Clock.Advance(5s);
    EXPECT_EQ(Gps.State(), FixState::Old);
}

TEST_F(Receiver, AutoDetectionTellsAReceiverFromAis) {
    TPtyPeer ais;
    TPtyPeer other;
    QString aisPort;
    QObject::connect(&Gps, &TGpsReceiver::OnAisDetected,
                     [&](const TCommSettings& settings) { aisPort = settings.Port; });
    // Replaces the list of ports, so the scan sees these two terminals and not the machine's own.
    Gps.Scanner().ListPorts = [&] { return QStringList{ais.PortName(), other.PortName()}; };
    GpsAutoDetect.Set(true);
    ASSERT_TRUE(WaitUntil([&] {
        // Both ports talk in each round, because the scan listens at times of its own and would
        // miss something sent only once. The test ends when the position is valid and the AIS port
        // has been reported, in whichever order that happens.
        Clock.Advance(500ms);
        ais.Send("!AIVDM,1,1,,A,15RTgt0PAso;90TKcjM8h6g208CQ,0*4A\r\n");
        other.Send(Sentence("$GPGLL,1000.0,N,01000.0,E,120000,A"));
        return Gps.IsFixValid() && !aisPort.isEmpty();
    }));
    EXPECT_EQ(aisPort, ais.PortName());
    EXPECT_EQ(StringToCommSettings(GpsPortSettings.Get()).Port, other.PortName());
    EXPECT_FALSE(Gps.Scanner().IsRunning());
}

TEST_F(Receiver, AutoDetectionAsksAtTheGarminRateAndChoosesGarminPvtForAReceiverThatAnswers) {
    Gps.Models.Add({.Number = GarminPvtModel,
                    .Name = "Garmin PVT",
                    .CreateDriver = [] { return std::make_unique<TCvnGPS>(); },
                    .IconSubfolder = "Garmin\\Garmin\\"});
    TPtyPeer garmin;
    TPtyPeer silent;
    // Answers a product request as a receiver in its own protocol does: the acknowledgement of packet 254.
    garmin.OnReceived = [&garmin] {
        // The lengths of 6 and 8 are given because both packets contain zero bytes, at which plain
        // text would end.
        if (garmin.TakeReceived().contains(QByteArray("\x10\xFE\x00\x02\x10\x03", 6)))
            garmin.Send(QByteArray("\x10\x06\x02\xFE\x00\xFA\x10\x03", 8));
    };
    Gps.Scanner().ListPorts = [&] { return QStringList{silent.PortName(), garmin.PortName()}; };
    GpsAutoDetect.Set(true);
    ASSERT_TRUE(WaitUntil([&] {
        Clock.Advance(500ms);
        return Gps.Model().Number == GarminPvtModel;
    }));
    const TCommSettings chosen = StringToCommSettings(GpsPortSettings.Get());
    EXPECT_EQ(chosen.Port, garmin.PortName());
    // The rate of the answering port is stored along with its name, and the icon folder comes from
    // the model added above.
    EXPECT_EQ(chosen.BaudRate, 9600);
    EXPECT_EQ(DeviceIconSubfolder.Get(), "Garmin\\Garmin\\");
    // The silent port may not have been asked at all, if the answer from the other came first.
    EXPECT_TRUE(silent.Received().isEmpty() || silent.Received() == QByteArray("\x10\xFE\x00\x02\x10\x03", 6))
        << "one product request is all that another port hears";
    GpsAutoDetect.Set(false);
}

TEST_F(Receiver, PositionsAreShiftedFromTheGpsDatumAndTakenFromAisOnlyOnRequest) {
    TDatum datum;
    // The shift is taken off the reported latitude: 52 - 0.25 = 51.75. The AIS position given
    // after the report changes nothing while its use is switched off.
    datum.SetLatLonShift({0.25, 0});
    SetGpsDatum(datum);
    Gps.ApplySettings();
    Device.Report({52, 5});
    Gps.SetAisOwnShipFix({1, 2}, 90, 10);
    EXPECT_EQ(Gps.Fix().Location, (TLatLong{51.75, 5}));

    GpsUseAisLocation.Set(true);
    Gps.SetAisOwnShipFix({1, 2}, 90, 10);
    // In AIS, latitude 91 and longitude 181 mean that no position is available, so the one before
    // stays.
    Gps.SetAisOwnShipFix({91, 181}, 90, 10);
    EXPECT_EQ(Gps.Fix().Location, (TLatLong{1, 2}));
    Gps.HandleAisLocation(Sentence("$GPGLL,1000.0,N,01000.0,E,120000,A"));
    // Neither AIS position is shifted: the sentence's 10 degrees stay 10 and do not become 9.75.
    EXPECT_EQ(Gps.Fix().Location, (TLatLong{10, 10}));
}

TEST_F(Receiver, CorrectionsReachThePortExceptDuringATransfer) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    // No host is set yet, so this fails at once rather than starting to call.
    EXPECT_THROW(Gps.Dgps().Connect(), ECorvane);
    EXPECT_EQ(Gps.Dgps().StatusText(), "Not connected.");
    DgpsHost.Set("127.0.0.1");
    // The server was not told a port, so the system chose a free one, which has to be asked for.
    DgpsPort.Set(server.serverPort());
    Gps.Dgps().Connect();
    EXPECT_EQ(Gps.Dgps().StatusText(), "Calling 127.0.0.1...");
    ASSERT_TRUE(WaitUntil([&] { return server.hasPendingConnections(); }));
    QTcpSocket* link = server.nextPendingConnection();
    ASSERT_TRUE(WaitUntil([&] { return Gps.Dgps().StatusText() == "Connected to 127.0.0.1."; }));

    Gps.Driver().Transfer().Begin();
    // Corrections that come during the transfer are dropped, not kept for later: the device ends
    // up with only the second. This handler ends the transfer before the second is sent. It must
    // run just once, or each arrival would write another.
    QObject::connect(
        &Gps.Dgps(), &TDgpsClient::OnCorrections, link,
        [&] {
            Gps.Driver().Transfer().Finish();
            link->write("second");
        },
        Qt::SingleShotConnection);
    link->write("first");
    ASSERT_TRUE(WaitUntil([&] { return Device.Received().endsWith("second"); }));
    EXPECT_EQ(Device.Received(), "second");
    link->disconnectFromHost();
    EXPECT_TRUE(WaitUntil([&] { return Gps.Dgps().StatusText().endsWith("closed the connection. Trying again."); }))
        << Gps.Dgps().StatusText().toStdString();
}

TEST_F(Receiver, TransferIsShownCompletedCancelledOrFailed) {
    TCvnGPSForm window(Gps, nullptr);
    TDialogScript user;
    const auto download = [&] { return window.RunTransfer(&TCvnGPS::DownloadTracks); };
    // The plain driver cannot download tracks, so the script expects a message and the transfer
    // reports failure.
    user.Message("not supported");
    EXPECT_FALSE(download());
    Settle();

    Gps.Models.Add({99, "Counter", [] { return std::make_unique<TCountingDriver>(); }});
    Gps.SetLogFileName(HomePath("gps.log"));
    Gps.ApplyModel(99);
    user.Handle("XferStatDlg", [&](QDialog& dialog) {
        // The first byte is counted before the dialog is looked at, and the second completes the
        // transfer and with it the dialog.
        Device.Play("a");
        EXPECT_EQ(Child<QProgressBar>(dialog, "ProgressBar").value(), 1);
        Screenshot(dialog, "transfer");
        Device.Send("b");
    });
    EXPECT_TRUE(download());
    Gps.SetLogFileName({});
    // The three bytes sent are GET. The two received came separately but share one line of the
    // log.
    EXPECT_THAT(ReadWholeFile(HomePath("gps.log")).toStdString(),
                testing::MatchesRegex(">> 0000 47 45 54 +:GET *\r\n<< 0000 61 62 +:ab *\r\n"));

    user.Reject("XferStatDlg");
    EXPECT_FALSE(download());
    EXPECT_EQ(Gps.Driver().Transfer().State(), TransferState::Cancelled);

    // The first download fails while it is running, because the cable is pulled; the second fails
    // in CheckConnection before it begins. The messages are expected in that order.
    user.Handle("XferStatDlg", [&](QDialog&) { Device.Unplug(); }).Message("unplugged").Message("is not open");
    EXPECT_FALSE(download());
    EXPECT_FALSE(download());
    Settle();
}

TEST_F(Receiver, AModelOfTwoRatesTakesTheOtherWhileSilent) {
    TReceiverModel model{97, "Two rates", [] { return std::make_unique<TCvnGPS>(); }};
    model.SilentBaudRates = {4800, 19200};
    Gps.Models.Add(model);
    Gps.ApplyModel(97);
    const auto rate = [&] { return Gps.Driver().Comm()->GetSettings().BaudRate; };
    ASSERT_EQ(rate(), 4800);
    // Records a rate only when it differs from the last, so four entries in 20 silent seconds mean
    // three switches between the two rates.
    std::vector<int> rates;
    for (int second = 0; second < 20; ++second) {
        Clock.Advance(1s);
        if (rates.empty() || rates.back() != rate()) rates.push_back(rate());
    }
    EXPECT_EQ(rates, (std::vector{4800, 19200, 4800, 19200}));
    // Once data arrives the switching stops, and the rate in use at that moment stays.
    Device.Report({52, 5});
    for (int second = 0; second < 4; ++second) {
        Clock.Advance(1s);
        Device.Report({52, 5});
    }
    EXPECT_EQ(rate(), 19200);
    EXPECT_TRUE(Gps.IsFixValid());
}

TEST_F(Receiver, TestSaysWhetherTheReceiverAnswers) {
    // Starts a test transfer and never finishes it, so the dialog stays open until the script
    // rejects it.
    struct TMute : TCvnGPS {
        bool StartProtocolTest() override {
            Transfer().Begin();
            return true;
        }
    };
    TCvnGPSForm window(Gps, nullptr);
    TDialogScript user;
    // Nothing has been reported so far, so the test has only silence to judge by.
    Clock.Advance(6s);
    user.Message("Nothing has been received");
    Press(window, "TestButton");
    Device.Report({52, 5});
    user.Message("The receiver answers.");
    Press(window, "TestButton");
    // A port that closed since is no answer, however lately the data came.
    Device.Report({52, 5});
    Gps.Driver().Comm()->Close();
    user.Message("No ");
    Press(window, "TestButton");
    EXPECT_TRUE(user.Finished());
    Gps.Models.Add({98, "Mute", [] { return std::make_unique<TMute>(); }});
    Gps.ApplyModel(98);
    // A test that gets no answer runs until the user ends it, and says no more.
    user.Reject("XferStatDlg");
    Press(window, "TestButton");
    EXPECT_TRUE(user.Finished());
}

TEST(DgpsDialog, RecognisesTheListedStations) {
    // The host differs from the station server only in case and still counts as the same. Port
    // 2103 selects entry 1; 2102 belongs to none of the listed stations, so entry 3 is selected
    // and the host can be edited.
    DgpsStationServer.Set("dgps.example");
    DgpsHost.Set("DGPS.example");
    for (const auto& [port, source] : {std::pair{2103, 1}, {2102, 3}}) {
        // Set anew in each round, because accepting the dialog with entry 2 stores port 2104.
        DgpsPort.Set(port);
        TDGPSDlg dialog(nullptr);
        EXPECT_EQ(Child<QComboBox>(dialog, "SourceComboBox").currentIndex(), source);
        EXPECT_EQ(Child<QLineEdit>(dialog, "HostEdit").isEnabled(), source == 3);
        Child<QComboBox>(dialog, "SourceComboBox").setCurrentIndex(2);
        Screenshot(dialog, "dgps");
        dialog.accept();
        EXPECT_EQ(DgpsPort.Get(), 2104);
    }
}

}  // namespace
