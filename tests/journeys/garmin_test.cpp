/*
 * Plays a user who works with a GPS receiver: the journeys choose a model, press the buttons of
 * the GPS, library and map windows, and check what arrived in the libraries and in the simulated
 * device. The fixture supplies a serial receiver on a simulated port and a USB receiver that lives
 * inside its driver. Answers to dialogs are scripted on User before the press that opens them, and
 * User.Finished() then tells whether they were used up. Timeouts follow a manual clock, so the
 * waits that depend on one advance it at each poll.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include "core/ui/library_browser.h"
#include "gps/gps_settings.h"
#include "gps/ports/comm_settings.h"
#include "gps/ui/gps_window.h"
#include "libraries/routes/ui/routes_window.h"
#include "libraries/tracks/ui/tracks_window.h"
#include "libraries/waypoints/ui/waypoints_window.h"
#include "maplibrary/map_library.h"
#include "maplibrary/ui/library_window.h"
#include "marine/ais/nmea_vdm.h"
#include "platform/component_library.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "receivers/garmin/garmin_usb.h"
#include "receivers/garmin/ui/transfer_complete_form.h"
#include "support/app/journey.h"
#include "support/marine/ais_sentences.h"
#include "support/pty_peer.h"
#include "support/receivers/garmin/garmin_receiver.h"
#include "support/receivers/garmin/garmin_usb_device.h"

using namespace std::chrono_literals;

namespace {

// Holds two simulated receivers and the clock. The serial one comes into use through ChooseGarmin
// or the search for receivers, the USB one through ChooseSimulatedUsb; UsbDevice is null until
// that method has had a driver made.
class GarminJourney : public Journey {
protected:
    // Follows the user's path: the port first, through the dialog that ChangePortButton opens,
    // then the model. It waits until the receiver has heard a first message, so the next step
    // meets a driver that already talks to Device.
    void ChooseGarmin(const QString& model = "Garmin") {
        auto& gps = App().Get<TCvnGPSForm>();
        Run("GpsSettings");
        User.Accept("CommSettingsDlg", [&](QDialog& dialog) {
            Child<QComboBox>(dialog, "PortComboBox").setCurrentText(Device.PortName());
        });
        Press(gps, "ChangePortButton");
        auto& models = Child<QComboBox>(gps, "ModelComboBox");
        models.setCurrentIndex(models.findText(model));
        // Setting the index from code does not make Qt send this signal, which stands for a choice
        // by the user, so it is sent by hand.
        emit models.activated(models.currentIndex());
        ASSERT_TRUE(WaitUntil([&] { return !Device.Heard.empty(); }));
        gps.hide();
    }

    /// Presses the button, and lets the transfer window run until it closes by itself.
    void Transfer(QWidget& window, const QString& button, bool shoot = false) {
        // The window runs during the press below, so its script has to be in place first. Each
        // poll moves the clock by 25 ms, which lets the transfer's timers go on.
        User.Handle("XferStatDlg", [this, shoot](QDialog& dialog) {
            if (shoot) Screenshot(dialog, "garmin_transfer");
            EXPECT_TRUE(WaitUntil([&] {
                Clock.Advance(25ms);
                return !dialog.isVisible();
            }));
        });
        Press(window, button);
        Settle();
        // A step left over here means that the transfer window never opened.
        EXPECT_TRUE(User.Finished());
    }

    /// The program's own USB model, with the simulated receiver in place of libusb, chosen. `setUp` makes the receiver
    /// what the journey needs; one that answers at once is known before the journey goes on.
    void ChooseSimulatedUsb(const std::function<void(TSimulatedGarminUsb&)>& setUp = {}) {
        // The added model and the ApplyModel call below must carry the same number, as that is how
        // the model is picked.
        constexpr int SimulatedUsbModel = 90;
        auto& receiver = App().Get<TGpsReceiver>();
        // A copy, because the lambda that makes the driver is stored with the model and can run
        // after this method has returned; setUp is captured by value for the same reason.
        const TLibraries libraries = App().Get<TLibraries>();
        receiver.Models.Add({.Number = SimulatedUsbModel,
                             .Name = "Garmin USB",
                             .CreateDriver =
                                 [this, libraries, setUp] {
                                     auto device = std::make_unique<TSimulatedGarminUsb>();
                                     // The pointer is taken before the device is moved into the
                                     // driver. It is valid only as long as that driver lives, and
                                     // a driver made later replaces it.
                                     UsbDevice = device.get();
                                     // The default track comes before setUp, so a journey can
                                     // replace it, and both come before the driver is made, so the
                                     // driver never meets a half prepared receiver.
                                     device->Tracks = {{"NOON", 2, {{52.5, 5.25, 1086004800, 1, true}}}};
                                     if (setUp) setUp(*device);
                                     auto driver = std::make_unique<TGarminUSB>(libraries, std::move(device));
                                     QObject::connect(driver.get(), &TGarminUSB::OnTransferComplete, &Window(), [this] {
                                         TTransferCompleteForm::ShowTransferComplete(&Window());
                                     });
                                     return driver;
                                 },
                             .UsesSerialPort = false});
        receiver.ApplyModel(SimulatedUsbModel);
        // UsbDevice is used without a null check, so ApplyModel must have made the driver by now.
        // A receiver told to ignore product requests gives no information text yet, and waiting
        // for it here would fail.
        if (UsbDevice->UnansweredProductRequests > 0) return;
        ASSERT_TRUE(WaitUntil([&] { return !receiver.Driver().InfoText().isEmpty(); }));
    }

    TManualClock Clock;
    TSimulatedGarmin Device;
    /// That of the simulated USB model, owned by its driver.
    TSimulatedGarminUsb* UsbDevice = nullptr;
};

TEST_F(GarminJourney, TakesAndGivesWaypointsRoutesAndTracksThroughTheLibraryWindows) {
    Device.Waypoints = {{"HOME", "Jetty", 52.5, 5.25, 18}};
    Device.Routes = {{"OUT", {{"HOME", "", 52.5, 5.25, 18}, {"MARK", "", 52.6, 5.3, 8}}}};
    Device.Tracks = {{"MORNING", 11, {{52.5, 5.25, 1086004800, 1, true}, {52.501, 5.251, 1086004860, 2, false}}}};
    ChooseGarmin();

    Run("Waypoints");
    auto& waypoints = App().Get<TCvnWPForm>();
    // The transfers go both ways for each library: a download fills an empty library from the
    // receiver, and an upload is then looked for at the back of the receiver's own list.
    Transfer(waypoints, "DownloadAction", true);
    ASSERT_EQ(waypoints.ListedWaypoints().size(), 1U);
    EXPECT_EQ(waypoints.ListedWaypoints().front()->Name(), "HOME");
    Screenshot(waypoints, "garmin_waypoints");
    App().Get<TWaypointLibrary>().AddWaypoint(nullptr, "Mooring", {52.4, 5.1});
    Transfer(waypoints, "UploadAction");
    ASSERT_EQ(Device.Waypoints.size(), 2U);
    EXPECT_EQ(Device.Waypoints.back().Name, "Mooring");

    Run("Routes");
    auto& routes = App().Get<TCvnRouteForm>();
    Transfer(routes, "DownloadButton");
    auto& routeLibrary = App().Get<TRouteLibrary>();
    ASSERT_EQ(routeLibrary.AllItems().size(), 1U);
    TCvnRoute& route = *routeLibrary.AllItems().front();
    EXPECT_EQ(route.Name, "OUT");
    EXPECT_EQ(route.Count(), 2);
    routes.SelectRoute(route);
    Transfer(routes, "UploadButton");
    // The upload does not replace the route it was downloaded from: the one "OUT" already there
    // and the one sent make two.
    ASSERT_EQ(Device.Routes.size(), 2U);
    EXPECT_EQ(Device.Routes.back().Points.size(), 2U);

    Run("Tracks");
    auto& tracks = App().Get<TGPSTrackForm>();
    Transfer(tracks, "DownloadButton");
    auto& trackLibrary = App().Get<TTrackLibrary>();
    TCvn3Track* track = trackLibrary.FindItem(trackLibrary.RootFolder(), "MORNING");
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->Count(), 2);
    tracks.SelectTrack(*track);
    Screenshot(tracks, "garmin_tracks");
    Transfer(tracks, "UploadButton");
    ASSERT_EQ(Device.Tracks.size(), 2U);
    EXPECT_EQ(Device.Tracks.back().Name, "MORNING");

    // A receiver that does not answer the product request, as one in another mode, has the transfer window close as
    // cancelled after two seconds, with no message.
    const std::size_t before = trackLibrary.AllItems().size();
    Device.Deaf = true;
    std::chrono::milliseconds waited{0};
    // Transfer would do the same, but the simulated time has to be summed here.
    User.Handle("XferStatDlg", [&](QDialog& dialog) {
        EXPECT_TRUE(WaitUntil([&] {
            Clock.Advance(25ms);
            waited += 25ms;
            return !dialog.isVisible();
        }));
    });
    Press(tracks, "DownloadButton");
    Settle();
    EXPECT_TRUE(User.Finished());
    // Two seconds are 80 polls of 25 ms; the limit of 2500 ms leaves room for 20 more.
    EXPECT_LE(waited, 2500ms);
    EXPECT_EQ(trackLibrary.AllItems().size(), before);
}

TEST_F(GarminJourney, APvtReceiverThatDoesNotAnswerIsAskedAgainOnceTheUserHasSetItsProtocol) {
    Device.Waypoints = {{"HOME", "Jetty", 52.5, 5.25, 18}};
    ChooseGarmin("Garmin PVT");
    Run("Waypoints");
    auto& waypoints = App().Get<TCvnWPForm>();
    const auto download = [&](QMessageBox::StandardButton answer) {
        // The receiver is in NMEA mode until the user has answered the question with OK; after Cancel it stays so.
        User.Handle("XferStatDlg",
                    [this, answer](QDialog& dialog) {
                        EXPECT_TRUE(WaitUntil([&] {
                            Clock.Advance(25ms);
                            // The question is the last scripted step, so Finished() turns true
                            // once it has been answered. Hearing comes back only then, and only
                            // after OK, so it is the repeated request that gets the answer; after
                            // Cancel the receiver stays deaf.
                            if (User.Finished() && answer == QMessageBox::Ok) Device.Deaf = false;
                            return !dialog.isVisible();
                        }));
                    })
            .Message("Please set your GPS to the GARMIN protocol and click OK", answer);
        Device.Deaf = true;
        Press(waypoints, "DownloadAction");
        Settle();
        EXPECT_TRUE(User.Finished());
    };
    // Cancel ends the transfer, and nothing more is said.
    download(QMessageBox::Cancel);
    EXPECT_TRUE(waypoints.ListedWaypoints().empty());
    // The receiver is still asked for, and so found once the user has set it to its protocol.
    Device.Heard.clear();
    // Cleared together with the list of heard messages, so that what is seen next must come from a
    // new request and not from the time before the Cancel.
    Device.PvtOn = false;
    Device.Deaf = false;
    EXPECT_TRUE(WaitUntil([&] {
        Clock.Advance(25ms);
        return Device.PvtOn;
    }));
    ASSERT_FALSE(Device.Heard.empty());
    EXPECT_EQ(Device.Heard.front().first, 254) << "a product request";
    Settle();
    // OK asks the receiver again, which now answers.
    download(QMessageBox::Ok);
    ASSERT_EQ(waypoints.ListedWaypoints().size(), 1U);
    EXPECT_EQ(waypoints.ListedWaypoints().front()->Name(), "HOME");
}

TEST_F(GarminJourney, TheTestRunsInTheTransferWindowAndSaysWhetherTheReceiverAnswers) {
    ChooseGarmin();
    auto& gps = App().Get<TCvnGPSForm>();
    // ChooseGarmin hid this window when it was done, so it is opened again for its TestButton.
    Run("GpsSettings");
    // The window lets the user wait for the answer, or end the test, and keeps the model from being changed meanwhile.
    const auto test = [&](const QString& answer) {
        User.Handle("XferStatDlg",
                    [this](QDialog& dialog) {
                        EXPECT_TRUE(dialog.isModal());
                        EXPECT_TRUE(WaitUntil([&] {
                            Clock.Advance(100ms);
                            return !dialog.isVisible();
                        }));
                    })
            .Message(answer);
        Press(gps, "TestButton");
        Settle();
    };
    test("The receiver answers.");
    EXPECT_TRUE(User.Finished());
    // Its last acknowledgement reaches the receiver before it stops hearing.
    (void)WaitUntil(
        [&] {
            // The condition never comes true on purpose: the wait uses up its whole second and
            // only keeps the clock and the events going, which is why its result is dropped.
            Clock.Advance(100ms);
            return false;
        },
        1s);
    Device.Deaf = true;
    test("GARMIN protocol");
    EXPECT_TRUE(User.Finished());
    // No message is scripted after the rejection, so one that appeared would fail the journey.
    User.Reject("XferStatDlg");
    Press(gps, "TestButton");
    Settle();
    EXPECT_TRUE(User.Finished()) << "a test that the user ends needs no word";
}

TEST_F(GarminJourney, TheSelectedMapsOfAGarminFolderGoToTheReceiverFromTheLibrarysToolBar) {
    REQUIRE_SAMPLES();
    AddComponentFolder(QCoreApplication::applicationDirPath() + "/doubles");
    // Set before the upload window opens and removed at the end, since the environment belongs to
    // the whole process and would reach the journeys that follow.
    qputenv("SENDG_MEMORY", "100000000");
    User.Files({SamplePath("img/monaco_6bit.img"), SamplePath("img/helsinki_latin1.img")});
    Run("AddImgMaps");
    ChooseGarmin();
    auto& library = App().Get<TMapLibrary>();
    auto& form = App().Get<TCvnLibForm>();
    Run("MapLibrary");
    QAction& upload = Child<QAction>(form, "ToolButtonUploadGarmin");
    // Two rules are checked apart: the current folder decides whether the action is shown, and the
    // selection decides whether it can be used.
    library.SetCurrentFolder(*library.FindFolder("\\Maps"));
    Settle();
    EXPECT_FALSE(upload.isVisible()) << "a folder of other maps";
    library.SetCurrentFolder(*library.FindFolder(TMapLibrary::GarminFolder));
    Settle();
    EXPECT_TRUE(upload.isVisible());
    EXPECT_FALSE(upload.isEnabled()) << "nothing is selected";
    TLibraryBrowser& browser = form.Panel().Browser();
    browser.ItemView().selectAll();
    Screenshot(form, "library_garmin_upload");
    QStringList sent;
    User.Reject("GarminMapUpload", [&](QDialog& dialog) {
        // The list is read while the dialog is open, which is then rejected, so nothing is sent.
        // Column 1 holds the file path that is compared below.
        auto& list = Child<QTreeWidget>(dialog, "UploadList");
        for (int row = 0; row < list.topLevelItemCount(); ++row) sent << list.topLevelItem(row)->text(1);
    });
    upload.trigger();
    Settle();
    qunsetenv("SENDG_MEMORY");
    EXPECT_TRUE(User.Finished());
    QStringList listed;
    // By the whole path, as two folders may hold maps of one name.
    for (TItemId map : browser.SelectedIds()) listed << QDir::toNativeSeparators(TMapLibrary::ItemOf(map).FileName);
    // Two files were added, so two must be listed; without this check two empty lists would pass
    // as equal.
    ASSERT_EQ(listed.size(), 2);
    EXPECT_EQ(sent, listed) << "every selected map, in the order of the list";
}

TEST_F(GarminJourney, AMapUploadNamesTheWholePortAndASecondOkStartsNoOther) {
    REQUIRE_SAMPLES();
    AddComponentFolder(QCoreApplication::applicationDirPath() + "/doubles");
    const QString log = HomePath("sendg.log");
    qputenv("SENDG_LOG", log.toUtf8());
    qputenv("SENDG_MEMORY", "100000000");
    User.Files({SamplePath("img/monaco_6bit.img")});
    Run("AddImgMaps");
    ChooseGarmin();
    User.Handle("GarminMapUpload", [](QDialog& dialog) {
        Child<QCheckBox>(dialog, "EraseFirstBox").setChecked(false);
        QPushButton* ok = Child<QDialogButtonBox>(dialog, "Buttons").button(QDialogButtonBox::Ok);
        // Pressed again while the upload lets the window's events run.
        QTimer::singleShot(0, &dialog, [ok] {
            // This runs from the events that the upload handles inside the click below. The first
            // press must have disabled the button by then, and Qt ignores a click on a disabled
            // button, so the log may show one upload only.
            EXPECT_FALSE(ok->isEnabled());
            ok->click();
        });
        ok->click();
        // Ends the dialog if the upload left it open, so that the journey goes on to the checks
        // below.
        if (dialog.isVisible()) dialog.reject();
    });
    User.Message("IMG Map(s) Uploaded.");
    auto& library = App().Get<TMapLibrary>();
    auto& form = App().Get<TCvnLibForm>();
    Run("MapLibrary");
    library.SetCurrentFolder(*library.FindFolder(TMapLibrary::GarminFolder));
    Settle();
    form.Panel().Browser().ItemView().selectAll();
    Child<QAction>(form, "ToolButtonUploadGarmin").trigger();
    Settle();
    qunsetenv("SENDG_LOG");
    qunsetenv("SENDG_MEMORY");
    EXPECT_TRUE(User.Finished());
    const QString calls = QString::fromUtf8(ReadWholeFile(log));
    // The log must begin with the connection, and with the device name made from the chosen port,
    // not a shortened form of it.
    EXPECT_TRUE(calls.startsWith("se_connect 0 " + CommPortDeviceName(Device.PortName()))) << calls.toStdString();
    EXPECT_EQ(calls.count("se_upload"), 1);
}

}  // namespace

// Uses the plain fixture, as no receiver is simulated: the search for the device has to come to
// nothing.
TEST_F(Journey, AnExploristOffersTheCardsOfItsKindAndFindsNone) {
    auto& gps = App().Get<TCvnGPSForm>();
    Run("GpsSettings");
    auto& models = Child<QComboBox>(gps, "ModelComboBox");
    models.setCurrentIndex(models.findText("Magellan eXplorist"));
    emit models.activated(models.currentIndex());
    gps.hide();

    Run("Routes");
    // Scripted only now, after the model was chosen, because the choice itself must raise no
    // message.
    User.Message("No Magellan eXplorist was found.");
    Press(App().Get<TCvnRouteForm>(), "DownloadButton");
    EXPECT_TRUE(User.Finished());
}

TEST_F(GarminJourney, TheSearchForAReceiverFindsAGarminInItsOwnProtocolAndChoosesGarminPvt) {
    auto& receiver = App().Get<TGpsReceiver>();
    // The search sees the simulated port alone, so the ports of the machine that runs the test
    // play no part.
    receiver.Scanner().ListPorts = [this] { return QStringList{Device.PortName()}; };
    auto& gps = App().Get<TCvnGPSForm>();
    Run("GpsSettings");
    Child<QCheckBox>(gps, "AutoDetectCheckBox").click();
    ASSERT_TRUE(WaitUntil([&] {
        Clock.Advance(500ms);
        return receiver.Model().Number == GarminPvtModel;
    }));
    Settle();
    EXPECT_EQ(Child<QComboBox>(gps, "ModelComboBox").currentText(), "Garmin PVT");
    // The port found must also be stored in the settings, not just shown in the window.
    EXPECT_EQ(StringToCommSettings(GpsPortSettings.Get()).Port, Device.PortName());
    Screenshot(gps, "garmin_pvt_found");
    gps.hide();
}

TEST_F(GarminJourney, AUsbDownloadGoesOnWithoutTheTransferWindowAndEndsWithTheNotice) {
    ChooseSimulatedUsb();
    auto& receiver = App().Get<TGpsReceiver>();
    Run("Tracks");
    auto& tracks = App().Get<TGPSTrackForm>();
    // No step is scripted: the transfer window would fail the journey.
    Press(tracks, "DownloadButton");
    // Checked straight after the press: the press has returned while the transfer still runs, so
    // the window is not held up by it.
    EXPECT_TRUE(receiver.Driver().Transfer().IsRunning()) << "the user goes on working meanwhile";
    ASSERT_TRUE(
        WaitUntil([&] { return TTransferCompleteForm::Current() && TTransferCompleteForm::Current()->isVisible(); }));
    auto& library = App().Get<TTrackLibrary>();
    EXPECT_NE(library.FindItem(library.RootFolder(), "NOON"), nullptr);
    Screenshot(*TTransferCompleteForm::Current(), "garmin_usb_notice");
    TTransferCompleteForm::Current()->close();
}

TEST_F(GarminJourney, AnotherModelWaitsForTheEndOfAUsbDownload) {
    ChooseSimulatedUsb();
    auto& receiver = App().Get<TGpsReceiver>();
    const int usb = receiver.Model().Number;
    // The receiver takes the request and keeps the download waiting.
    UsbDevice->Mute = true;
    Run("Tracks");
    Press(App().Get<TGPSTrackForm>(), "DownloadButton");
    ASSERT_TRUE(receiver.Driver().Transfer().IsRunning());
    auto& gps = App().Get<TCvnGPSForm>();
    Run("GpsSettings");
    auto& models = Child<QComboBox>(gps, "ModelComboBox");
    const auto choose = [&](const QString& model) {
        // The list shows the new model as soon as it is set, even if the program then refuses it;
        // the program has to put the old one back, which the journey checks through currentText().
        models.setCurrentIndex(models.findText(model));
        emit models.activated(models.currentIndex());
        Settle();
    };
    User.Message("The receiver is busy with a transfer. Choose again when it has ended.");
    choose("Garmin PVT");
    EXPECT_TRUE(User.Finished());
    EXPECT_EQ(receiver.Model().Number, usb);
    EXPECT_EQ(models.currentText(), "Garmin USB") << "the list shows the model in use";
    ASSERT_TRUE(receiver.Driver().Transfer().IsRunning()) << "the download is not cut off";

    User.Message("The connection to the GPS was lost.");
    UsbDevice->Unplug();
    ASSERT_TRUE(WaitUntil([&] { return !receiver.Driver().Transfer().IsRunning(); }));
    Settle();
    EXPECT_TRUE(User.Finished());
    // The same choice as before, now without a scripted message: with the transfer over it must be
    // accepted in silence.
    choose("Garmin PVT");
    EXPECT_EQ(receiver.Model().Number, GarminPvtModel);
    gps.hide();
}

TEST_F(GarminJourney, AReceiverHeardOnTheAisPortWaitsWhileAUsbRouteUploadAsksForTheRouteNumberLate) {
    // An AIS receiver on a port of its own, with GPS Auto Detect on: a receiver of positions heard there is offered to
    // the GPS once the GPS has been silent for a while.
    TPtyPeer ais;
    User.Accept("CommSettingsDlg",
                [&](QDialog& dialog) { dialog.findChild<QComboBox*>()->setCurrentText(ais.PortName()); });
    Run("AisPort");
    auto& receiver = App().Get<TGpsReceiver>();
    // With no ports to search, the receiver heard on the AIS port is the only one that can be
    // offered.
    receiver.Scanner().ListPorts = [] { return QStringList(); };
    GpsAutoDetect.Set(true);
    // Each call takes the next number, 1 and then 2, so the vessel waited for cannot be one left
    // from an earlier call.
    int mmsi = 0;
    const auto speakOnAisPort = [&] {
        Clock.Advance(11s);
        // The position goes out before the AIS sentence, so once the vessel is known the position
        // ahead of it has been read as well.
        ais.Send(QByteArray("$GPGLL,5000.00,N,00400.00,W,120000,A*3A\r\n") + AisSentence({++mmsi, {50, -4}}).c_str());
        return WaitUntil([&] { return App().Get<TCvnNmeaVdm>().FindVessel(mmsi) != nullptr; });
    };

    // A receiver that numbers its routes and is still waking up: it tells its protocols only after the upload began.
    ChooseSimulatedUsb([](TSimulatedGarminUsb& device) {
        // More than zero, so ChooseSimulatedUsb returns without waiting for the receiver's
        // information, and the upload starts before the protocols are known.
        device.UnansweredProductRequests = 2;
        for (auto& [tag, number] : device.Protocols) {
            // D202 names a route by text, D201 by number, so this change is what makes the program
            // ask for a route number. The loop binds by reference and alters the device's own
            // list.
            if (tag == 'D' && number == 202) number = 201;
        }
    });
    const QString usb = receiver.Model().Name;
    TCvnRoute& route = App().Get<TRouteLibrary>().NewRouteInSelectedFolder("BACK");
    route.AddPoint({51.5, 4.5}, "A");
    route.AddPoint({51.6, 4.6}, "B");
    Run("Routes");
    auto& routes = App().Get<TCvnRouteForm>();
    routes.SelectRoute(route);
    User.Handle("GarRouteNoDlg",
                [&](QDialog& dialog) {
                    // The device goes while the question is open, so the transfer ends beneath it.
                    // The receiver heard next must not take over yet, as the question still
                    // belongs to the USB model.
                    UsbDevice->Unplug();
                    EXPECT_TRUE(WaitUntil([&] { return !receiver.Driver().Transfer().IsRunning(); }));
                    EXPECT_TRUE(speakOnAisPort());
                    EXPECT_EQ(receiver.Model().Name, usb) << "the question keeps its receiver";
                    dialog.accept();
                })
        .MessageInAnyOrder("The connection to the GPS was lost.");
    Press(routes, "UploadButton");
    // The question comes only after the receiver has let two product requests pass, so the clock
    // is moved until the question and the message about the lost connection have both been dealt
    // with.
    EXPECT_TRUE(WaitUntil([&] {
        Clock.Advance(500ms);
        return User.Finished();
    }));
    Settle();

    ASSERT_TRUE(speakOnAisPort());
    EXPECT_EQ(receiver.Model().Number, NmeaModel) << "after the question, the receiver heard is taken";
}
