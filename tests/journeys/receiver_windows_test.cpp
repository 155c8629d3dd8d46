/*
 * Drives the GPS, waypoint, route and track windows against simulated receivers on
 * pseudo-terminals, card folders and scripted components, and checks what reaches the libraries
 * and the device. A test fills its simulated device, picks port and model with Choose, and then
 * starts a transfer with a button. The answers to the dialogs are registered with User before that
 * press, and User.Finished afterwards tells whether all of them were used. Transfer and RunUntil
 * move the shared manual clock in 50 ms steps while they poll, so the program's timers run on
 * during a transfer. The parameterised tests at the end run the same bodies for a table of
 * sentence protocols, whose flags choose the path through each test.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

#include "gps/devices/card_devices.h"
#include "gps/gps_receiver.h"
#include "gps/ui/gps_window.h"
#include "gps/ui/instruments/readout.h"
#include "libraries/routes/ui/routes_window.h"
#include "libraries/tracks/ui/tracks_window.h"
#include "libraries/waypoints/ui/waypoints_window.h"
#include "marine/ais/ais_input.h"
#include "marine/ais/nmea_vdm.h"
#include "platform/component_library.h"
#include "platform/files.h"
#include "receivers/suunto/suunto_x9.h"
#include "support/app/journey.h"
#include "support/marine/ais_sentences.h"
#include "support/pty_peer.h"
#include "support/receivers/asset_tracking/simulated_unit.h"
#include "support/receivers/common/sentence_receiver.h"
#include "support/receivers/lowrance/simulated_lowrance.h"
#include "support/receivers/magellan/simulated_magellan.h"
#include "support/receivers/silva_brunton/simulated_brunton.h"

using namespace std::chrono_literals;

namespace {

/// How long a receiver that is done only when the user closes its window is given to send, also on a loaded machine.
constexpr auto ReceiverDone = std::chrono::milliseconds(1500);

/// Drives the receivers of other makers than Garmin through the GPS window and the three library windows.
class ReceiverWindows : public Journey {
protected:
    /// Chooses the port of `device` and the model of that name in the GPS window.
    void Choose(const QString& model, TPtyPeer& device) {
        auto& gps = App().Get<TCvnGPSForm>();
        Run("GpsSettings");
        // The answer to the settings dialog is registered here, but the dialog comes up only with
        // the press of ChangePortButton below. The lambda refers to the device, which must live
        // until then.
        User.Accept("CommSettingsDlg", [&](QDialog& dialog) {
            Child<QComboBox>(dialog, "PortComboBox").setCurrentText(device.PortName());
        });
        Press(gps, "ChangePortButton");
        SelectModel(gps, model);
    }

    /// Chooses a model that needs no port.
    void Choose(const QString& model) {
        Run("GpsSettings");
        SelectModel(App().Get<TCvnGPSForm>(), model);
    }

    // Both Choose overloads end here. The GPS window must have been opened before, since its combo
    // box is looked up in it, and it is hidden again at the end.
    void SelectModel(TCvnGPSForm& gps, const QString& model) {
        auto& models = Child<QComboBox>(gps, "ModelComboBox");
        const int index = models.findText(model);
        // A fatal assertion in a helper leaves only the helper. When the model is not in the list,
        // the test itself goes on with the model chosen before and with the GPS window still
        // shown.
        ASSERT_GE(index, 0) << model.toStdString();
        models.setCurrentIndex(index);
        // Qt emits activated only when a user picks an entry, not when the index is set by code,
        // so the signal is sent by hand. Without it a slot connected to activated would not learn
        // of the new model.
        emit models.activated(index);
        Settle();
        gps.hide();
    }

    /// Presses the button and gives what the data logger's status window says when its job has ended.
    QString LoggerJob(QWidget& window, const QString& button) {
        // The handler fills this variable by reference while the status window is open. It stays
        // empty if the window does not come up, so the comparisons in the tests fail as well as
        // the check of User.Finished.
        QString summary;
        User.Handle("DataLoggerStatusForm", [&](QDialog& dialog) {
            const auto& status = Child<QLabel>(dialog, "StatusLabel");
            const auto& picture = Child<QLabel>(dialog, "DevicePicture");
            EXPECT_FALSE(picture.pixmap().isNull()) << "the device's picture";
            // This wait polls without moving the manual clock, unlike Transfer, and gives the job
            // up to 10 seconds.
            EXPECT_TRUE(WaitUntil([&] { return status.text().startsWith("Transfer finished."); }, 10s));
            // The text is copied before the window is closed, because the label belongs to the
            // dialog.
            summary = status.text();
            Press(dialog, "CancelButton");
        });
        Press(window, button);
        Settle();
        EXPECT_TRUE(User.Finished());
        return summary;
    }

    /// Presses the button; `during` plays the user and the receiver while the transfer window is open, and
    /// returns true when the window is to be closed with its Cancel button. Then the clock runs until it closes.
    void Transfer(QWidget& window, const QString& button, const std::function<bool()>& during = {},
                  const QString& shot = {}, const QString& dialogName = "XferStatDlg") {
        // The callback and the screenshot name are captured by value, so the registered handler
        // holds its own copies. The optional screenshot is taken first, before the callback can
        // change what the window shows.
        User.Handle(dialogName, [this, during, shot](QDialog& dialog) {
            if (!shot.isEmpty()) Screenshot(dialog, shot);
            if (during && during()) {
                auto* buttons = dialog.findChild<QDialogButtonBox*>();
                // QDialogButtonBox::button gives null when the box lacks that button. A window
                // that offers Close in place of Cancel is therefore ended with Close.
                QPushButton* end = buttons->button(QDialogButtonBox::Cancel);
                (end ? end : buttons->button(QDialogButtonBox::Close))->click();
                return;
            }
            // This part is reached without a callback or when it returned false. The window then
            // has to close by itself, and the manual clock must move on for that, 50 ms with each
            // poll.
            EXPECT_TRUE(WaitUntil(
                [&] {
                    Clock.Advance(50ms);
                    return !dialog.isVisible();
                },
                10s));
        });
        Press(window, button);
        Settle();
        // Holds only if every registered dialog has come. A transfer whose window did not open, or
        // an upload that left out its question, is caught here.
        EXPECT_TRUE(User.Finished());
    }

    /// Lets the clock run until `done` holds.
    bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s) {
        // The clock moves before the condition is tested, so at least one step of 50 ms passes
        // even when the condition holds already. With a condition that is constantly false the
        // call is a plain pause with a running clock, and its result is then cast to void.
        return WaitUntil(
            [&] {
                Clock.Advance(50ms);
                return done();
            },
            limit);
    }

    /// From the tracks window, with `selected` chosen there, sends every track of the library to the chosen card.
    void UploadAllTracks(TCvn3Track& selected) {
        auto& tracks = Tracks();
        tracks.SelectTrack(selected);
        // Two dialogs come one after the other: the choice of the device and the exchange window.
        // The tracks are put on the card's list first and written with Save, and only then is the
        // window rejected, which must not undo what was saved.
        User.Accept("SelectDeviceDialog").Handle("ExchangeDialog", [](QDialog& dialog) {
            Press(dialog, "UploadAllTrackButton");
            Press(dialog, "SaveButton");
            dialog.reject();
        });
        Press(tracks, "UploadButton");
        EXPECT_TRUE(User.Finished());
    }

    /// Chooses the new waypoint alone in the waypoints window, and answers that only the chosen go.
    void ChooseAlone(TCvnWPForm& window, TCvnWP& waypoint) {
        // The selection decides what the question in the next line is about. The registered answer
        // is used up by the next upload, so the call belongs directly before the press of the
        // upload button.
        window.SelectWaypoint(waypoint);
        User.Message("Upload selected waypoints?");
    }

    /// The next upload of a route asks for its number on the receiver.
    void AnswerRouteNumber() { User.Accept("GarRouteNoDlg"); }

    TCvnWPForm& Waypoints() {
        Run("Waypoints");
        return App().Get<TCvnWPForm>();
    }
    TCvnRouteForm& Routes() {
        Run("Routes");
        return App().Get<TCvnRouteForm>();
    }
    TGPSTrackForm& Tracks() {
        Run("Tracks");
        return App().Get<TGPSTrackForm>();
    }
    TWaypointLibrary& WaypointLibrary() { return App().Get<TWaypointLibrary>(); }
    TRouteLibrary& RouteLibrary() { return App().Get<TRouteLibrary>(); }
    TTrackLibrary& TrackLibrary() { return App().Get<TTrackLibrary>(); }
    // Gives the transfer of the driver in use at the moment of the call. The reference should not
    // be kept over a change of the model.
    const TGpsTransfer& LastTransfer() { return App().Get<TGpsReceiver>().Driver().Transfer(); }

    QStringList WaypointNames() {
        QStringList names;
        for (const TCvnWP* waypoint : WaypointLibrary().AllItems()) names << waypoint->Name();
        return names;
    }

    /// A route through new library waypoints, 0.01 degrees apart to the north-east.
    /// The AIS receiver on `ais`, with GPS Auto Detect on, so that a receiver of positions heard there is offered to
    /// the GPS.
    void ListenOnAisPort(TPtyPeer& ais) {
        User.Accept("CommSettingsDlg",
                    [&](QDialog& dialog) { dialog.findChild<QComboBox*>()->setCurrentText(ais.PortName()); });
        Run("AisPort");
        // The scanner is given an empty list of ports before auto detection is switched on.
        // Otherwise it could find real ports of the machine, and only the sentence heard on the
        // AIS port is to bring a new receiver.
        App().Get<TGpsReceiver>().Scanner().ListPorts = [] { return QStringList(); };
        GpsAutoDetect.Set(true);
    }

    /// A receiver of positions speaks on the AIS port while the GPS is silent, with a vessel after its sentence to tell
    /// when it was heard.
    bool SpeakOnAisPort(TPtyPeer& ais, int mmsi) {
        // The GPS has to be silent for a while before a receiver heard elsewhere may take its
        // place, so the clock jumps 11 seconds ahead before the sentence is sent.
        Clock.Advance(11s);
        // The vessel report is sent in the same write and after the position, so once the vessel
        // is known the position sentence has been read too. Both tell the same place, 50 north and
        // 4 west.
        ais.Send(QByteArray("$GPGLL,5000.00,N,00400.00,W,120000,A*3A\r\n") + AisSentence({mmsi, {50, -4}}).c_str());
        // The wait ends as soon as the vessel is known, so each call within a test needs an mmsi
        // not used before. With an old number it would return at once, before the new sentence was
        // read.
        return WaitUntil([&] { return App().Get<TCvnNmeaVdm>().FindVessel(mmsi) != nullptr; });
    }

    // Adds the named waypoints to the library and to a new route in the selected folder. With the
    // start {50, 1} and the names B1, B2 and B3 the points lie at 50/1, 50.01/1.01 and 50.02/1.02.
    // An empty list of names gives a route without points.
    TCvnRoute& AddRoute(const QString& name, const QStringList& points, const TLatLong& start) {
        TCvnRoute& route = RouteLibrary().NewRouteInSelectedFolder(name);
        // The lock is held until the function returns, so all points are added under one lock.
        const TUpdateLock lock(route);
        for (int index = 0; index < points.size(); ++index) {
            const TLatLong position{start.Latitude + 0.01 * index, start.Longitude + 0.01 * index};
            route.AddWaypoint(WaypointLibrary().AddWaypoint(nullptr, points[index], position));
        }
        return route;
    }

    // Tests move this clock by hand: in steps of 50 ms in the polling helpers and by 11 seconds at
    // once in SpeakOnAisPort.
    TManualClock Clock;
};

using TSlot = TSimulatedLowrance::TSlot;

// Builds a used slot from degrees, with the latitude converted to the device's Y and the longitude
// to its X. The last value is 86400 * 365 = 31,536,000, the seconds of 365 days.
TSlot LowranceSlot(const QByteArray& name, double latitude, double longitude) {
    return {true, 0, TSimulatedLowrance::Y(latitude), TSimulatedLowrance::X(longitude), name, 86400 * 365};
}

TEST_F(ReceiverWindows, LowranceTakesAndGivesWaypointsRoutesAndPlotTrails) {
    TSimulatedLowrance device(6, 2, 1);
    device.Slots[0] = LowranceSlot("HOME", 51.5, -0.5);
    // Slot 1 stays free between HOME and PIER, so that the upload below has a gap to fill.
    device.Slots[2] = LowranceSlot("PIER", 52.5, 1.5);
    // The route holds slot indexes in the order of travel: 2 is PIER and 0 is HOME. That is why
    // PIER is expected as the first point after the download.
    device.Routes[0] = {"COAST", {2, 0}};
    device.Trails[0].Y = TSimulatedLowrance::Y(45);
    device.Trails[0].X = TSimulatedLowrance::X(-3);
    // The trail is an origin and 20 steps from it, which makes 21 points when it is downloaded and
    // 20 steps again when it is written back.
    for (int index = 0; index < 20; ++index) device.Trails[0].Steps.emplace_back(30, 20);
    Choose("Lowrance", device);

    auto& waypoints = Waypoints();
    Transfer(waypoints, "DownloadAction", {}, "lowrance_transfer");
    EXPECT_EQ(WaypointNames(), (QStringList{"HOME", "PIER"}));
    ChooseAlone(waypoints, WaypointLibrary().AddWaypoint(nullptr, "MOORING", {52.4, 5.1}));
    // Merge is chosen so that the upload adds to what the receiver holds. HOME and PIER must still
    // be there afterwards.
    User.Handle("LowMergeDlg", [](QDialog& dialog) { Press(dialog, "MergeButton"); });
    Transfer(waypoints, "UploadAction");
    QList<QByteArray> names;
    for (const TSlot& slot : device.Slots) {
        if (slot.Used) names << slot.Name;
    }
    // The names are gathered in slot order, so MOORING between the other two shows that it went
    // into the free slot 1 and that no used slot was overwritten.
    EXPECT_EQ(names, (QList<QByteArray>{"HOME", "MOORING", "PIER"})) << names.join(',').toStdString();

    auto& routes = Routes();
    Transfer(routes, "DownloadButton");
    ASSERT_EQ(RouteLibrary().AllItems().size(), 1U);
    TCvnRoute& route = *RouteLibrary().AllItems().front();
    EXPECT_EQ(route.Name, "COAST");
    ASSERT_EQ(route.Count(), 2);
    EXPECT_EQ(route.GetPoint(0).DisplayName(), "PIER");
    TCvnRoute& mine = AddRoute("BAY", {"B1", "B2", "B3"}, {50, 1});
    routes.SelectRoute(mine);
    AnswerRouteNumber();
    Transfer(routes, "UploadButton");
    // Route numbers count from 1 and the simulated table from 0, so the answer 1 replaces COAST at
    // index 0. The size is asserted because the next line reads the third entry.
    ASSERT_EQ(device.Routes[0].Slots.size(), 3U) << "the route goes to the number answered, 1";
    // The route stores slot indexes, so the name of its last point is found by way of the slot
    // table. This checks the waypoint written and the reference to it together.
    EXPECT_EQ(device.Slots[device.Routes[0].Slots[2]].Name, "B3");

    auto& tracks = Tracks();
    const std::size_t tracksBefore = TrackLibrary().AllItems().size();
    Transfer(tracks, "DownloadButton");
    ASSERT_EQ(TrackLibrary().AllItems().size(), tracksBefore + 1);
    TCvn3Track& trail = *TrackLibrary().AllItems().back();
    EXPECT_EQ(trail.Count(), 21);
    // The position was converted to the receiver's own units and back, so it is compared with a
    // tolerance and not for equality.
    EXPECT_NEAR(trail.Points().front().Location.Latitude, 45, 1e-4);
    tracks.SelectTrack(trail);
    Transfer(tracks, "UploadButton");
    // The trail already had 20 steps before the upload, so the count in the next line would hold
    // even if nothing had been written. The recorded origin proves that a write took place.
    ASSERT_FALSE(device.OriginsWritten.empty());
    EXPECT_EQ(device.Trails[0].Steps.size(), 20U);
}

// Two names share one position here, so neither may be dropped as a double of the other, and
// repeated downloads must find both again.
TEST_F(ReceiverWindows, LowranceWaypointsAtOneSpotAreListedOnceHoweverOftenTheyAreDownloaded) {
    TSimulatedLowrance device(6, 2, 1);
    device.Slots[0] = LowranceSlot("HOME", 51.5, -0.5);
    device.Slots[1] = LowranceSlot("START", 51.5, -0.5);
    // The route runs from slot 1 to slot 0, so START comes before HOME, the reverse of their order
    // in the library.
    device.Routes[0] = {"LOOP", {1, 0}};
    Choose("Lowrance", device);

    auto& waypoints = Waypoints();
    Transfer(waypoints, "DownloadAction");
    EXPECT_EQ(WaypointNames(), (QStringList{"HOME", "START"}));
    const std::vector<TCvnWP*> first = WaypointLibrary().AllItems();
    Transfer(waypoints, "DownloadAction");
    // The vectors hold pointers, so equality means the same objects in the same order. Waypoints
    // that were deleted and made anew with equal names would fail.
    EXPECT_EQ(WaypointLibrary().AllItems(), first);
    Screenshot(waypoints, "lowrance_waypoints_again");
    Transfer(Routes(), "DownloadButton");
    EXPECT_EQ(WaypointLibrary().AllItems(), first) << WaypointNames().join(',').toStdString();
    ASSERT_EQ(RouteLibrary().AllItems().size(), 1U);
    const TCvnRoute& route = *RouteLibrary().AllItems().front();
    ASSERT_EQ(route.Count(), 2);
    // Compares addresses: the route must use the library's own waypoints. As both lie at one spot,
    // a match by position alone could confuse START with HOME.
    EXPECT_EQ(route.GetPoint(0).Waypoint(), first[1]);
    EXPECT_EQ(route.GetPoint(1).Waypoint(), first[0]);
}

TEST_F(ReceiverWindows, ALowranceOfTwoPlotTrailsAsksWhichTrailInItsOwnWords) {
    TSimulatedLowrance device(6, 2, 2);
    for (TSimulatedLowrance::TTrail& trail : device.Trails) {
        trail.Y = TSimulatedLowrance::Y(45);
        trail.X = TSimulatedLowrance::X(-3);
    }
    // Only the second trail gets steps. Its origin and 4 steps make the 5 points expected below,
    // while the first trail has its origin alone, so the count tells which trail was read.
    for (int index = 0; index < 4; ++index) device.Trails[1].Steps.emplace_back(30, 20);
    Choose("Lowrance", device);
    const auto answer = [this](const QString& label) {
        // The label is captured by value, because this inner handler runs after the helper has
        // returned and its parameter is gone.
        User.Accept("GarRouteNoDlg", [label](QDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle(), "Lowrance Track Number");
            QStringList labels;
            for (const QLabel* shown : dialog.findChildren<QLabel*>()) labels << shown->text();
            EXPECT_TRUE(labels.contains(label)) << labels.join('|').toStdString();
            // The number is set to 2 before the dialog is accepted, so the answer differs from
            // that of a dialog accepted as it stands, and the choice itself is tested.
            Child<QSpinBox>(dialog, "RouteNumberSpinEdit").setValue(2);
        });
    };
    // The question comes once the receiver has told its trails, in the transfer window.
    auto& tracks = Tracks();
    Transfer(tracks, "DownloadButton", [&] {
        answer("Download Track Number:");
        // False leaves the transfer window open and lets Transfer run the clock on, so that the
        // receiver can answer and the question can appear.
        return false;
    });
    ASSERT_FALSE(TrackLibrary().AllItems().empty());
    TCvn3Track& trail = *TrackLibrary().AllItems().back();
    EXPECT_EQ(trail.Count(), 5) << "the second trail";
    tracks.SelectTrack(trail);
    Transfer(tracks, "UploadButton", [&] {
        answer("Upload to Track Number:");
        return false;
    });
}

TEST_F(ReceiverWindows, MagellanTakesAndGivesWaypointsRoutesAndTracks) {
    TSimulatedMagellan device;
    device.Waypoints = {TSimulatedMagellan::Waypoint("5130.000,N", "00010.000,W", "328", "HOME", "DOOR", "a"),
                        TSimulatedMagellan::Waypoint("5140.000,N", "00020.000,W", "5", "FAR", "", "")};
    // The route names its points, and the names match the two waypoints above. The download of the
    // route can thus be checked against waypoints already in the library.
    device.Routes = {"$PMGNRTE,1,1,c,1,HOME,FAR"};
    device.TrackPoints = {"$PMGNTRK,4500.000,N,00300.000,W,00120,M,101500.00,A,ACTIVE LOG",
                          "$PMGNTRK,4500.100,N,00300.000,W,00130,M,101600.00,A,"};
    Choose("Magellan", device);

    auto& waypoints = Waypoints();
    Transfer(waypoints, "DownloadAction");
    EXPECT_EQ(WaypointNames(), (QStringList{"HOME", "FAR"}));
    EXPECT_EQ(WaypointLibrary().AllItems().front()->Comment(), "DOOR");
    // What the download made the receiver take is forgotten, so the search below sees only
    // sentences of the upload.
    device.Taken.clear();
    ChooseAlone(waypoints, WaypointLibrary().AddWaypoint(nullptr, "MOORING", {52.4, 5.1}));
    Transfer(waypoints, "UploadAction");
    bool sent = false;
    for (const QByteArray& taken : device.Taken) sent |= taken.startsWith("$PMGNWPL") && taken.contains("MOORING");
    EXPECT_TRUE(sent);

    auto& routes = Routes();
    Transfer(routes, "DownloadButton");
    ASSERT_EQ(RouteLibrary().AllItems().size(), 1U);
    TCvnRoute& route = *RouteLibrary().AllItems().front();
    ASSERT_EQ(route.Count(), 2);
    // Pointer equality shows that the route point is the waypoint downloaded earlier and not a
    // second one named HOME.
    EXPECT_EQ(route.GetPoint(0).Waypoint(), WaypointLibrary().AllItems().front()) << "HOME is not taken twice";
    device.Taken.clear();
    routes.SelectRoute(route);
    AnswerRouteNumber();
    Transfer(routes, "UploadButton");
    int routeSentences = 0;
    // The bool counts as 0 or 1, so the sum is the number of route sentences. At least one is
    // required and not an exact number, as a route may be split over several sentences.
    for (const QByteArray& taken : device.Taken) routeSentences += taken.startsWith("$PMGNRTE");
    EXPECT_GE(routeSentences, 1);

    auto& tracks = Tracks();
    const std::size_t tracksBefore = TrackLibrary().AllItems().size();
    Transfer(tracks, "DownloadButton");
    ASSERT_EQ(TrackLibrary().AllItems().size(), tracksBefore + 1);
    TCvn3Track& track = *TrackLibrary().AllItems().back();
    // The name comes from the last field of the first track sentence; the second sentence leaves
    // that field empty.
    EXPECT_EQ(track.Name, "ACTIVE LOG");
    EXPECT_EQ(track.Count(), 2);
    device.Taken.clear();
    tracks.SelectTrack(track);
    Transfer(tracks, "UploadButton");
    int trackSentences = 0;
    for (const QByteArray& taken : device.Taken) trackSentences += taken.startsWith("$PMGNTRK");
    // One sentence is expected for each of the two track points.
    EXPECT_EQ(trackSentences, 2);
}

TEST_F(ReceiverWindows, AWaypointDeletedWhileTheUploadAsksWhichGoesIsNotSent) {
    TSimulatedMagellan device;
    Choose("Magellan", device);
    auto& waypoints = Waypoints();
    WaypointLibrary().AddWaypoint(nullptr, "HOME", {51.5, -0.1});
    WaypointLibrary().AddWaypoint(nullptr, "FAR", {51.6, -0.3});
    TCvnWP& mooring = WaypointLibrary().AddWaypoint(nullptr, "MOORING", {52.4, 5.1});
    // Whichever answer comes, the waypoint that went while the question was open stays behind.
    for (const auto answer : {QMessageBox::YesToAll, QMessageBox::Ok}) {
        SCOPED_TRACE(answer == QMessageBox::Ok ? "the selected" : "all");
        // In the second round a new waypoint is made, and the reference to the deleted one is not
        // touched.
        TCvnWP& gone =
            answer == QMessageBox::Ok ? WaypointLibrary().AddWaypoint(nullptr, "BUOY", {52.5, 5.2}) : mooring;
        waypoints.SelectWaypoint(gone);
        device.Taken.clear();
        // The waypoint is deleted while the question is open, before the button is clicked. The
        // upload must therefore settle what it sends after the answer, or drop what has gone in
        // the meantime.
        User.Handle("MessageBox", [&, answer](QDialog& box) {
            WaypointLibrary().DeleteWaypoint(gone);
            static_cast<QMessageBox&>(box).button(answer)->click();
        });
        // With Ok only the selected waypoint would go, and it is deleted, so nothing is left to
        // send and no transfer window opens. Transfer would wait in vain for that window, hence
        // the plain press.
        if (answer == QMessageBox::Ok) {
            Press(waypoints, "UploadAction");
            Settle();
            EXPECT_TRUE(User.Finished());
        } else {
            Transfer(waypoints, "UploadAction");
        }
        QStringList sent;
        for (const QByteArray& taken : device.Taken) {
            // Field 7 is the name: in $PMGNWPL,5130.000,N,00010.000,W,12,M,HOME the head is 0, the
            // altitude unit M is 6 and HOME is 7. A shorter sentence gives an empty name and does
            // not read past the end.
            if (taken.startsWith("$PMGNWPL")) sent << QString::fromLatin1(taken.split(',').value(7));
        }
        sent.sort();
        // FAR and HOME go in the first round, in the sorted order of the line above. The second
        // round must send nothing, though both are still in the library.
        EXPECT_EQ(sent, answer == QMessageBox::Ok ? QStringList{} : (QStringList{"FAR", "HOME"}))
            << sent.join(',').toStdString();
    }
}

TEST_F(ReceiverWindows, AnExploristTradesRoutesAndTracksThroughTheCardInIt) {
    WriteHomeFile("CARD/Routes/Out.rte",
                  "$PMGNWPL,5130.000,N,00010.000,W,12,M,HOME,,a*7C\r\n"
                  "$PMGNWPL,5131.500,N,00011.250,W,0,M,PIER,,c*4E\r\n"
                  "$PMGNRTE,1,1,c,1,HOME,PIER*04\r\n");
    WriteHomeFile("CARD/Waypoints/Harbour.upt", "$PMGNWPL,5131.500,N,00011.250,W,0,M,PIER,,c*4E\r\n");
    // No track file is written beforehand, so the folder is made by hand and starts empty.
    QDir().mkpath(HomePath("CARD/Tracks"));
    // The list of volumes is replaced, so the CARD folder below the test's home is the only card
    // the program can find.
    App().Get<TCardDevices>().Volumes = [] { return std::vector<TVolume>{{HomePath("CARD/"), "EXPLORIST", true}}; };
    Choose("Magellan eXplorist");
    TCvn3Track& walk = TrackLibrary().NewTrackInSelectedFolder("Walk");
    for (const TLatLong& position : {TLatLong{51.5, -0.1}, TLatLong{51.51, -0.11}}) walk.Add(TrackPointAt(position));

    User.Accept("SelectDeviceDialog").Handle("ExchangeDialog", [](QDialog& dialog) {
        // The exchange window was opened from the routes window, so it must come up on page 1,
        // with the routes.
        EXPECT_EQ(Child<QTabWidget>(dialog, "PageControl").currentIndex(), 1);
        Press(dialog, "DownloadAllRouteButton");
        dialog.reject();
    });
    Press(Routes(), "DownloadButton");
    EXPECT_TRUE(User.Finished());
    ASSERT_EQ(RouteLibrary().AllItems().size(), 1U);
    const TCvnRoute& out = *RouteLibrary().AllItems().front();
    EXPECT_EQ(out.Name, "Out");
    ASSERT_EQ(out.Count(), 2);
    EXPECT_EQ(out.GetPoint(1).DisplayName(), "PIER");
    // The card says 00011.250,W, which is 11.25 / 60 = 0.1875 degrees, negative for west.
    EXPECT_NEAR(out.GetPoint(1).Location().Longitude, -0.1875, 1e-9);

    UploadAllTracks(walk);
    // The first point of the walk at 51.5 and -0.1 becomes 51 degrees 30.000 minutes north and 0
    // degrees 6.000 minutes west, as 0.1 * 60 = 6.
    EXPECT_TRUE(ReadWholeFile(HomePath("CARD/Tracks/Walk.log")).startsWith("$PMGNTRK,5130.000,N,00006.000,W,"));
    // The library now also holds waypoints and a route taken from the card. Saving tracks must not
    // write those back, so both other folders keep exactly the file they had.
    EXPECT_EQ(QDir(HomePath("CARD/Waypoints")).entryList(QDir::Files), QStringList{"Harbour.upt"});
    EXPECT_EQ(QDir(HomePath("CARD/Routes")).entryList(QDir::Files), QStringList{"Out.rte"});
}

TEST_F(ReceiverWindows, AnExploristUploadLeavesTheCardsOwnRoutesAndWhatWasCopiedOntoItMeanwhile) {
    // Routes as the receiver writes them, with its decimals and its own numbers.
    const QByteArray out =
        "$PMGNWPL,5130.00012,N,00010.00000,W,12,M,HOME,home port,a*49\r\n"
        "$PMGNWPL,5131.500,N,00011.250,W,0,M,PIER,,c*4E\r\n"
        "$PMGNRTE,1,1,c,4,HOME,PIER*01\r\n";
    const QByteArray back =
        "$PMGNWPL,5132.000,N,00012.000,W,0,M,BUOY,,a*41\r\n"
        "$PMGNWPL,5130.000,N,00010.000,W,12,M,HOME,,a*7C\r\n"
        "$PMGNRTE,1,1,c,2,BUOY,HOME*08\r\n";
    const QByteArray copied = "$PMGNTRK,5130.000,N,00010.000,W,15,M,081500.00,A,,170508*57\r\n";
    // The two routes carry the numbers 4 and 2, so 1 is the lowest number free for the new route.
    // The extra decimals in the first file would be lost if the program read it and wrote it anew.
    WriteHomeFile("CARD/Routes/Out.rte", out);
    WriteHomeFile("CARD/Routes/Back.rte", back);
    WriteHomeFile("CARD/Waypoints/Harbour.upt", "$PMGNWPL,5131.500,N,00011.250,W,0,M,PIER,,c*4E\r\n");
    QDir().mkpath(HomePath("CARD/Tracks"));
    App().Get<TCardDevices>().Volumes = [] { return std::vector<TVolume>{{HomePath("CARD/"), "EXPLORIST", true}}; };
    Choose("Magellan eXplorist");
    auto& routes = Routes();
    routes.SelectRoute(AddRoute("TOUR", {"T1", "T2"}, {44, 5}));

    User.Accept("SelectDeviceDialog").Handle("ExchangeDialog", [&](QDialog& dialog) {
        // The route is put on the list before the other files arrive and saved after it. A save
        // that makes the folders match what was read when the window opened would remove those
        // files, and the test would notice.
        Press(dialog, "UploadAllRouteButton");
        // The user copies files onto the card with a file manager while the window is open.
        WriteHomeFile("CARD/Tracks/Copied.log", copied);
        WriteHomeFile("CARD/Routes/Copied.rte", back);
        Press(dialog, "SaveButton");
        Screenshot(dialog, "explorist-routes-uploaded");
        dialog.reject();
    });
    Press(routes, "UploadButton");
    EXPECT_TRUE(User.Finished());

    // Whole files are compared byte by byte, so even a rewrite with the same meaning counts as a
    // change.
    EXPECT_EQ(ReadWholeFile(HomePath("CARD/Routes/Out.rte")), out);
    EXPECT_EQ(ReadWholeFile(HomePath("CARD/Routes/Back.rte")), back);
    const QByteArray tour = ReadWholeFile(HomePath("CARD/Routes/TOUR.rte"));
    // The asterisk directly after T2 shows that the route ends there, while the checksum behind it
    // is left open.
    EXPECT_THAT(tour.toStdString(), testing::HasSubstr("$PMGNRTE,1,1,c,1,T1,T2*")) << "the lowest free number";
    EXPECT_EQ(ReadWholeFile(HomePath("CARD/Tracks/Copied.log")), copied);
    EXPECT_EQ(ReadWholeFile(HomePath("CARD/Routes/Copied.rte")), back);
}

TEST_F(ReceiverWindows, AnExploristCardKeepsItsFilesNamedInCapitalsWhenATrackIsUploaded) {
    // As the receiver names them on its card, which tells no case apart.
    const QByteArray group = "$PMGNWPL,5131.500,N,00011.250,W,0,M,PIER,,c*4E\r\n";
    const QByteArray morning =
        "$PMGNTRK,5130.000,N,00010.000,W,15,M,081500.00,A,,170508*57\r\n"
        "$PMGNTRK,5130.100,N,00010.200,W,16,M,081530.00,A,,170508*54\r\n";
    WriteHomeFile("CARD/Waypoints/HARBOUR.UPT", group);
    WriteHomeFile("CARD/Tracks/TRACK1.LOG", morning);
    App().Get<TCardDevices>().Volumes = [] { return std::vector<TVolume>{{HomePath("CARD/"), "EXPLORIST", true}}; };
    Choose("Magellan eXplorist");
    TCvn3Track& walk = TrackLibrary().NewTrackInSelectedFolder("Walk");
    walk.Add(TrackPointAt({51.5, -0.1}));

    UploadAllTracks(walk);
    // The upload adds Default.log and Walk.log. The file in capitals must be listed once and under
    // its old name, neither renamed nor joined by a copy with a small extension.
    EXPECT_EQ(QDir(HomePath("CARD/Tracks")).entryList(QDir::Files),
              (QStringList{"Default.log", "TRACK1.LOG", "Walk.log"}));
    EXPECT_EQ(ReadWholeFile(HomePath("CARD/Tracks/TRACK1.LOG")), morning);
    // The waypoint file is not part of a track upload, yet its capital extension must not lead to
    // its removal or to a second file.
    EXPECT_EQ(QDir(HomePath("CARD/Waypoints")).entryList(QDir::Files), QStringList{"HARBOUR.UPT"});
    EXPECT_EQ(ReadWholeFile(HomePath("CARD/Waypoints/HARBOUR.UPT")), group);
}

TEST_F(ReceiverWindows, SilvaBruntonTakesAndGivesWaypointsRoutesAndItsTrackLog) {
    TSimulatedBrunton device;
    // The simulated waypoints are keyed by slot and start at 1 here; the upload below adds to the
    // same map.
    device.Waypoints[1] = TSimulatedBrunton::Waypoint(46, 7, "ALP", 86400, 2000);
    device.Waypoints[2] = TSimulatedBrunton::Waypoint(46.01, 7.01, "LAKE");
    device.TrackRecords = {TSimulatedBrunton::TrackRecord(45, 6, 0, 20),
                           TSimulatedBrunton::TrackRecord(45.1, 6, 0x14, 0)};
    Choose("Silva / Brunton", device);

    auto& waypoints = Waypoints();
    Transfer(waypoints, "DownloadAction");
    EXPECT_EQ(WaypointNames(), (QStringList{"ALP", "LAKE"}));
    // Its live report of the height counts whole metres.
    Run("Gps");
    const auto& altitude = Child<TReadout>(App().Get<TCvnGPSForm>(), "AltitudeReadout");
    // The length 2 is given because the second byte is zero, and a plain C string would end before
    // it. The position is cut from a ready waypoint record, of which it takes the first 6 bytes.
    device.Report(32, TSimulatedBrunton::Waypoint(46, 7, "").first.left(6) + QByteArray("\xE0\x00", 2));
    // The four bytes are a number with its lowest byte first: e8 03 00 00 is 0x3E8, or 1000, and
    // the readout must show 1,000 m.
    device.Report(22, QByteArray::fromHex("e8030000"));
    EXPECT_TRUE(WaitUntil([&] { return altitude.Text() == "1,000 m"; })) << altitude.Text().toStdString();
    App().Get<TCvnGPSForm>().hide();
    waypoints.show();
    ChooseAlone(waypoints, WaypointLibrary().AddWaypoint(nullptr, "MINE", {45.5, 6.5}));
    Transfer(waypoints, "UploadAction");
    QList<QByteArray> names;
    for (const auto& [slot, record] : device.Waypoints)
        names << QByteArray(record.first.mid(7, 8).constData()).trimmed();
    EXPECT_TRUE(names.contains("MINE")) << names.join(',').toStdString();

    auto& routes = Routes();
    TCvnRoute& mine = AddRoute("TOUR", {"T1", "T2"}, {44, 5});
    routes.SelectRoute(mine);
    AnswerRouteNumber();
    Transfer(routes, "UploadButton");
    EXPECT_FALSE(device.RouteRecords.empty());
    // This count already includes TOUR, which was made for the upload, so the download must add
    // one more route beside it.
    const std::size_t routesBefore = RouteLibrary().AllItems().size();
    Transfer(waypoints, "DownloadAction");
    Transfer(routes, "DownloadButton");
    EXPECT_EQ(RouteLibrary().AllItems().size(), routesBefore + 1) << "the route given comes back";

    auto& tracks = Tracks();
    const std::size_t tracksBefore = TrackLibrary().AllItems().size();
    Transfer(tracks, "DownloadButton");
    ASSERT_EQ(TrackLibrary().AllItems().size(), tracksBefore + 1);
    EXPECT_EQ(TrackLibrary().AllItems().back()->Count(), 2);
}

TEST_F(ReceiverWindows, APulledCableEndsADownloadWithAMessageAndTheLibraryWhole) {
    // All three devices are made before the loop and outlive it, so none vanishes while the
    // program may still have its port chosen.
    TSimulatedLowrance lowrance(6, 2, 1);
    lowrance.Slots[0] = LowranceSlot("HOME", 51.5, -0.5);
    TSimulatedMagellan magellan;
    magellan.Waypoints = {TSimulatedMagellan::Waypoint("5130.000,N", "00010.000,W", "328", "HOME", "", "")};
    TSimulatedBrunton brunton;
    brunton.Waypoints[1] = TSimulatedBrunton::Waypoint(46, 7, "HOME");
    for (const auto& [model, device] : std::vector<std::pair<QString, TPtyPeer*>>{
             {"Lowrance", &lowrance}, {"Magellan", &magellan}, {"Silva / Brunton", &brunton}}) {
        SCOPED_TRACE(model.toStdString());
        Choose(model, *device);
        auto& waypoints = Waypoints();
        const QStringList before = WaypointNames();
        User.Handle("XferStatDlg",
                    [&](QDialog& dialog) {
                        // The cable goes while the transfer window is open. The window then has to
                        // close by itself as the clock runs on, and the message follows it, so the
                        // two handlers are chained in that order.
                        device->Unplug();
                        EXPECT_TRUE(WaitUntil(
                            [&] {
                                Clock.Advance(50ms);
                                return !dialog.isVisible();
                            },
                            10s));
                    })
            .Message("");
        Press(waypoints, "DownloadAction");
        Settle();
        EXPECT_TRUE(User.Finished());
        // The failure must be recorded in the transfer with a text, besides being told to the
        // user.
        EXPECT_EQ(LastTransfer().State(), TransferState::Failed);
        EXPECT_FALSE(LastTransfer().StatusText().isEmpty());
        EXPECT_EQ(WaypointNames(), before);
        // The device is plugged in again before the next model is chosen, so each round leaves its
        // port working.
        device->Plug();
    }
}

TEST_F(ReceiverWindows, CancelEndsADownloadThatGetsNoAnswerAndLeavesTheLibraryWhole) {
    TSimulatedLowrance lowrance(6, 2, 1);
    // Far more losses than a short download can use up, so the receiver stays silent until the
    // cancel. Each of the three devices is set up in the same way.
    lowrance.LoseNext = 1000;
    TSimulatedMagellan magellan;
    magellan.LoseNext = 1000;
    TSimulatedBrunton brunton;
    brunton.LoseNext = 1000;
    for (const auto& [model, device] : std::vector<std::pair<QString, TPtyPeer*>>{
             {"Lowrance", &lowrance}, {"Magellan", &magellan}, {"Silva / Brunton", &brunton}}) {
        SCOPED_TRACE(model.toStdString());
        Choose(model, *device);
        auto& waypoints = Waypoints();
        const QStringList before = WaypointNames();
        // The clock runs 300 ms so that the download gets under way, and then true makes Transfer
        // click Cancel.
        Transfer(waypoints, "DownloadAction", [&] {
            (void)RunUntil([] { return false; }, 300ms);
            return true;
        });
        EXPECT_EQ(LastTransfer().State(), TransferState::Cancelled);
        EXPECT_EQ(WaypointNames(), before);
    }
}

TEST_F(ReceiverWindows, VarnockDownloadCallsATrackingUnitByModemIntoANewTrack) {
    AddComponentFolder(QCoreApplication::applicationDirPath() + "/doubles");
    TSimulatedModemUnit unit;
    unit.Log = {{.Latitude = 48, .Longitude = 11},
                {.Latitude = 48.01, .Longitude = 11.01},
                {.Latitude = 48.02, .Longitude = 11.02}};
    const std::size_t tracksBefore = TrackLibrary().AllItems().size();
    User.Handle("PdiDownloadDlg", [&](QDialog& dialog) {
        ChooseModemCall(dialog, User, unit, "0049 89 1234");
        Child<QCheckBox>(dialog, "LogCheckBox").setChecked(true);
        Press(dialog, "DownloadButton");
        // The dialog has to close on its own once the call is over. The limit is longer than the
        // usual 10 seconds because dialling and the reading of the log both fall into it.
        EXPECT_TRUE(RunUntil([&] { return !dialog.isVisible(); }, 30s));
    });
    Run("VarnockDownload");
    Settle();
    EXPECT_TRUE(User.Finished());
    // The number is typed with blanks, and the dial command must carry the digits without them.
    EXPECT_TRUE(unit.Commands.contains("ATDT0049891234")) << unit.Commands.join(' ').toStdString();
    ASSERT_EQ(TrackLibrary().AllItems().size(), tracksBefore + 1);
    const TCvn3Track& track = *TrackLibrary().AllItems().back();
    EXPECT_EQ(track.Name, "Trovista");
    ASSERT_EQ(track.Count(), 3);
    EXPECT_NEAR(track.Points()[2].Location.Longitude, 11.02, 1e-6);
}

TEST_F(ReceiverWindows, AVarnockCallToAUnitThatCutsItsLogRecordsShortEndsAsAfterAFailedRecord) {
    AddComponentFolder(QCoreApplication::applicationDirPath() + "/doubles");
    TSimulatedModemUnit unit;
    unit.Log = {{.Latitude = 48, .Longitude = 11}, {.Latitude = 48.01, .Longitude = 11.01}};
    // The records are cut to 40 bytes, the number that the log window must report below.
    unit.RecordLength = 40;
    // Counts the requests of the unit at the moment of the call, so it can be polled during the
    // connection and used for exact counts after it.
    const auto asked = [&](std::pair<int, int> request) { return std::ranges::count(unit.Requests, request); };
    User.Handle("PdiDownloadDlg", [&](QDialog& dialog) {
        ChooseModemCall(dialog, User, unit, "0049 89 1234");
        Child<QCheckBox>(dialog, "LogCheckBox").setChecked(true);
        Press(dialog, "DownloadButton");
        // The reading of the log ends at the first record: the current fix is asked for, and then the end of the call.
        EXPECT_TRUE(RunUntil([&] { return asked({0x44, 0x00}) > 0; }, 20s)) << "the call waits for nothing";
        Screenshot(dialog, "varnock_records_cut_short");
        // The dialog stays open after the short record, so its log can be read here before the
        // dialog is rejected.
        EXPECT_TRUE(Child<QPlainTextEdit>(dialog, "LogMemo").toPlainText().contains("Short Queue Record: 40 bytes"));
        dialog.reject();
    });
    Run("VarnockDownload");
    Settle();
    EXPECT_TRUE(User.Finished());
    // Both requests must have gone out exactly once by the end. A higher count would mean that the
    // call asked again after the short record, and zero that it broke off without its closing
    // steps.
    EXPECT_EQ(asked({0x5B, 0x93}), 1);
    EXPECT_EQ(asked({0x41, 0x90}), 1);
}

TEST_F(ReceiverWindows, ACancelledVarnockDownloadTakesItsTrackAwayAndLeavesTheLogOnTheUnit) {
    AddComponentFolder(QCoreApplication::applicationDirPath() + "/doubles");
    TSimulatedModemUnit unit;
    // Twenty fixes are enough that the download is still under way when the first two have
    // arrived.
    for (int index = 0; index < 20; ++index) unit.Log.push_back({.Latitude = 48 + index * 0.01, .Longitude = 11});
    const std::size_t tracksBefore = TrackLibrary().AllItems().size();
    User.Handle("PdiDownloadDlg", [&](QDialog& dialog) {
        ChooseModemCall(dialog, User, unit, "0049 89 1234");
        Press(dialog, "DownloadButton");
        // The size is tested first, because until the new track is there the last entry is another
        // track or does not exist. If the wait fails, the assertion leaves only the handler, and
        // the dialog is not rejected by it.
        ASSERT_TRUE(RunUntil(
            [&] {
                return TrackLibrary().AllItems().size() > tracksBefore &&
                       TrackLibrary().AllItems().back()->Count() >= 2;
            },
            30s));
        EXPECT_EQ(TrackLibrary().AllItems().back()->Name, "Trovista");
        // The unit falls silent just before the cancel, so the dialog must end without further
        // answers from it.
        unit.LoseNext = 1000;
        dialog.reject();
    });
    Run("VarnockDownload");
    Settle();
    EXPECT_TRUE(User.Finished());
    EXPECT_EQ(TrackLibrary().AllItems().size(), tracksBefore) << "the fixes read so far go with the cancel";

    // The dialog is closed before any call is made, so a track created merely by opening it would
    // show up here.
    User.Handle("PdiDownloadDlg", [&](QDialog& dialog) { dialog.reject(); });
    Run("VarnockDownload");
    Settle();
    EXPECT_TRUE(User.Finished());
    EXPECT_EQ(TrackLibrary().AllItems().size(), tracksBefore) << "a call that brought nothing leaves no track";
}

TEST_F(ReceiverWindows, SuuntoX9TakesTracksAndRoutesFromTheLibraryWindowsThroughItsStatusWindow) {
    AddComponentFolder(QCoreApplication::applicationDirPath() + "/doubles");
    // The script for the watch component. It lists two routes, of which myppoints has no points,
    // so only WALK with its 2 points counts in the summaries below.
    WriteHomeFile("x9_watch.txt",
                  "track\t2024\t6\t1\t14\t0\t0\n"
                  "tp\t2024\t6\t1\t14\t0\t0\t465000000\t75000000\t1200\t250\t900\n"
                  "tp\t2024\t6\t1\t14\t1\t0\t465010000\t75000000\t1210\t250\t900\n"
                  "route\tmypoints\t0\n"
                  "route\tWALK\t2\n"
                  "point\tA\t465000000\t75000000\t0\n"
                  "point\tB\t465100000\t75100000\t0\n"
                  "put\t0\n");
    Choose("Suunto X9");

    auto& tracks = Tracks();
    const std::size_t tracksBefore = TrackLibrary().AllItems().size();
    EXPECT_EQ(LoggerJob(tracks, "DownloadButton"), "Transfer finished.\r\n\r\n1 Track Downloaded");
    ASSERT_EQ(TrackLibrary().AllItems().size(), tracksBefore + 1);
    const TCvn3Track& track = *TrackLibrary().AllItems().back();
    EXPECT_EQ(track.Count(), 2);
    // The folder is compared by address, so the track must lie in the one folder that the path
    // names in the library.
    EXPECT_EQ(TrackLibrary().FolderOf(&track), &TrackLibrary().FolderOfPath(TSuuntoX9::TrackFolder));
    // The track counts as downloaded and as already existing, so the first figure is what the
    // watch gave, not what was added.
    EXPECT_EQ(LoggerJob(tracks, "DownloadButton"),
              "Transfer finished.\r\n\r\n1 Track Downloaded\r\n    1 Track Already Exists");
    EXPECT_EQ(TrackLibrary().AllItems().size(), tracksBefore + 1) << "the same track is not taken twice";

    auto& routes = Routes();
    EXPECT_EQ(LoggerJob(routes, "DownloadButton"),
              "Transfer finished.\r\n\r\n1 Route Downloaded\r\n\r\n2 Waypoints Downloaded");
    EXPECT_EQ(WaypointNames(), (QStringList{"A", "B"}));
    ASSERT_EQ(RouteLibrary().AllItems().size(), 1U);
    TCvnRoute& route = *RouteLibrary().AllItems().front();
    EXPECT_EQ(route.Name, "WALK");
    EXPECT_EQ(route.Count(), 2);
    routes.SelectRoute(route);
    EXPECT_EQ(LoggerJob(routes, "UploadButton"), "Transfer finished.");
    // The component writes down what it was given; the route arrives with its name and its number
    // of points, 2.
    EXPECT_TRUE(QString::fromUtf8(ReadWholeFile(HomePath("x9_put.txt"))).startsWith("WALK\t2"));

    // What the user filed elsewhere meanwhile is still there already.
    TrackLibrary().MoveItem(TrackLibrary().AllItems().back(), TrackLibrary().RootFolder());
    // Track, route and waypoint are each moved out of the place where the download put them. The
    // comparison for doubles must therefore cover the whole library and not only the watch's own
    // folders.
    RouteLibrary().MoveItem(&route, RouteLibrary().FolderOfPath("\\Routes\\Walks"));
    TCvnWP& a = *App().Get<TWaypointLibrary>().AllItems().front();
    App().Get<TWaypointLibrary>().MoveItem(&a, App().Get<TWaypointLibrary>().FolderOfPath("\\Waypoints\\Kept"));
    const std::size_t waypointsBefore = App().Get<TWaypointLibrary>().AllItems().size();
    Run("GpsSettings");
    // One press brings all three kinds, and each is found again: 1 track, 1 route and 2 waypoints.
    // The library counts below must not change.
    EXPECT_EQ(LoggerJob(App().Get<TCvnGPSForm>(), "DownloadAllButton"),
              "Transfer finished.\r\n\r\n1 Track Downloaded\r\n    1 Track Already Exists"
              "\r\n\r\n1 Route Downloaded\r\n    1 Route Already Exists"
              "\r\n\r\n2 Waypoints Downloaded\r\n    2 Waypoints Already Exists");
    EXPECT_EQ(TrackLibrary().AllItems().size(), tracksBefore + 1);
    EXPECT_EQ(RouteLibrary().AllItems().size(), 1U);
    EXPECT_EQ(App().Get<TWaypointLibrary>().AllItems().size(), waypointsBefore);

    // The model page's test asks the kit for the watch, not the port for sentences.
    User.Message("The receiver answers.");
    Press(App().Get<TCvnGPSForm>(), "TestButton");
    EXPECT_TRUE(User.Finished());
    // The same button gives three answers, depending on this file: the watch is found, the search
    // finds none, or the file is missing and the component fails to load.
    WriteHomeFile("x9_watch.txt", "search\t0\n");
    User.Message("Suunto X9 Device Not Found");
    Press(App().Get<TCvnGPSForm>(), "TestButton");
    EXPECT_TRUE(User.Finished());
    QFile::remove(HomePath("x9_watch.txt"));
    User.Message("Error Loading Suunto Support Library");
    Press(App().Get<TCvnGPSForm>(), "TestButton");
    EXPECT_TRUE(User.Finished());
}

TEST_F(ReceiverWindows, TheTestOfAReceiverThatIsNotThereSaysThatNoneWasFound) {
    for (const QString model : {"Garmin USB", "Magellan eXplorist"}) {
        Choose(model);
        // The expected text is built from the model's name, so both models must name themselves in
        // the message. Neither has a port, so the test button has to ask for the device itself.
        User.Message("No " + model + " was found.");
        Press(App().Get<TCvnGPSForm>(), "TestButton");
        EXPECT_TRUE(User.Finished()) << qPrintable(model);
    }
}

TEST_F(ReceiverWindows, AReceiverHeardOnTheAisPortWaitsUntilTheSuuntoX9HasEndedItsDownload) {
    AddComponentFolder(QCoreApplication::applicationDirPath() + "/doubles");
    // The watch answers the search only when the journey lets it.
    WriteHomeFile("x9_watch.txt",
                  "hold\tx9_answer.txt\n"
                  "track\t2024\t6\t1\t14\t0\t0\n"
                  "tp\t2024\t6\t1\t14\t0\t0\t465000000\t75000000\t1200\t250\t900\n"
                  "tp\t2024\t6\t1\t14\t1\t0\t465010000\t75000000\t1210\t250\t900\n");
    Choose("Suunto X9");
    auto& receiver = App().Get<TGpsReceiver>();
    TPtyPeer ais;
    ListenOnAisPort(ais);
    const auto speak = [&](int mmsi) { return SpeakOnAisPort(ais, mmsi); };

    const std::size_t tracksBefore = TrackLibrary().AllItems().size();
    QString summary;
    User.Handle("DataLoggerStatusForm", [&](QDialog& dialog) {
        // The download is held here, as the answer file does not exist yet. The vessel proves that
        // the position was heard, so an unchanged model in the next line means that the change was
        // put off and not that nothing arrived.
        EXPECT_TRUE(speak(1));
        EXPECT_EQ(receiver.Model().Number, TSuuntoX9::Model) << "the watch keeps the receiver while it works";
        // Creating the file lets the watch answer. It must come after the check above, or the
        // download could be over before the model is looked at.
        WriteHomeFile("x9_answer.txt", {});
        const auto& status = Child<QLabel>(dialog, "StatusLabel");
        EXPECT_TRUE(WaitUntil([&] { return status.text().startsWith("Transfer finished."); }, 10s));
        summary = status.text();
        Press(dialog, "CancelButton");
    });
    Run("GpsSettings");
    Press(App().Get<TCvnGPSForm>(), "DownloadAllButton");
    Settle();
    EXPECT_TRUE(User.Finished());
    EXPECT_EQ(summary, "Transfer finished.\r\n\r\n1 Track Downloaded");
    EXPECT_EQ(TrackLibrary().AllItems().size(), tracksBefore + 1);

    // A second sentence with a new vessel number is sent once the download has ended. Now the same
    // event must switch the receiver.
    ASSERT_TRUE(speak(2));
    EXPECT_EQ(receiver.Model().Number, NmeaModel) << "once the watch is done, the receiver heard is taken";
    // The change reaches the stored settings too: the GPS port is now the one on which the AIS
    // input heard the receiver.
    EXPECT_EQ(StringToCommSettings(GpsPortSettings.Get()).Port, ais.PortName());
}

TEST_F(ReceiverWindows, AReceiverHeardOnTheAisPortWaitsWhileARouteUploadAsksForTheRouteNumber) {
    TSimulatedBrunton device;
    Choose("Silva / Brunton", device);
    auto& receiver = App().Get<TGpsReceiver>();
    TPtyPeer ais;
    ListenOnAisPort(ais);
    auto& routes = Routes();
    routes.SelectRoute(AddRoute("TOUR", {"T1", "T2"}, {44, 5}));
    // While the question for the number is open nothing is being sent yet. The upload must already
    // count as busy, or the receiver heard would replace the driver it is about to use.
    User.Accept("GarRouteNoDlg", [&](QDialog&) {
        EXPECT_TRUE(SpeakOnAisPort(ais, 1));
        EXPECT_EQ(receiver.Model().Name, "Silva / Brunton") << "the upload keeps its receiver";
    });
    Transfer(routes, "UploadButton");
    // The route has reached the device chosen at the start, so the sentence heard in between did
    // not divert the upload.
    EXPECT_FALSE(device.RouteRecords.empty());

    ASSERT_TRUE(SpeakOnAisPort(ais, 2));
    EXPECT_EQ(receiver.Model().Number, NmeaModel) << "after the upload, the receiver heard is taken";
}

TEST_F(ReceiverWindows, AReceiverHeardOnTheAisPortWaitsWhileAPulledCableIsToldAfterAWaitingDownload) {
    TPtyPeer ais;
    ListenOnAisPort(ais);
    auto& receiver = App().Get<TGpsReceiver>();
    auto& waypoints = Waypoints();
    // Counted up before each use, so the two rounds speak with the vessels 1 to 4 and no wait is
    // met by an earlier vessel.
    int mmsi = 0;
    for (const auto& [model, window] : {std::pair<QString, QString>{"MLR", "MLRDownloadDialog"},
                                        {"Standard Horizon", "StandardHorizonDownloadDlg"}}) {
        TSimulatedSentenceReceiver device;
        // After the first round the receiver heard on the AIS port is in use, so each round has to
        // choose its own model again.
        Choose(model, device);
        User.Handle(window,
                    [&](QDialog& dialog) {
                        device.Unplug();
                        EXPECT_TRUE(RunUntil([&] { return !dialog.isVisible(); }));
                    })
            .Handle("MessageBox", [&](QDialog& box) {
                EXPECT_TRUE(SpeakOnAisPort(ais, ++mmsi));
                EXPECT_EQ(receiver.Model().Name, model) << "the download keeps its receiver while it tells why";
                box.accept();
            });
        Press(waypoints, "DownloadAction");
        Settle();
        EXPECT_TRUE(User.Finished()) << qPrintable(model);
        EXPECT_EQ(LastTransfer().State(), TransferState::Failed);

        ASSERT_TRUE(SpeakOnAisPort(ais, ++mmsi));
        EXPECT_EQ(receiver.Model().Number, NmeaModel) << "after the download, the receiver heard is taken";
    }
}

TEST_F(ReceiverWindows, ARouteDeletedWhileItsUploadAsksForTheRouteNumberReachesTheReceiverAsItWas) {
    TSimulatedBrunton device;
    Choose("Silva / Brunton", device);
    auto& routes = Routes();
    TCvnRoute& route = AddRoute("TOUR", {"T1", "T2"}, {44, 5});
    routes.SelectRoute(route);
    User.Accept("GarRouteNoDlg", [&](QDialog&) {
        // Route and waypoints are all deleted while the upload waits for its number. The upload
        // must have its own copy of the points by then, since nothing in the library is left to
        // read.
        RouteLibrary().DeleteRoute(&route);
        for (TCvnWP* waypoint : WaypointLibrary().AllItems()) WaypointLibrary().DeleteWaypoint(*waypoint);
    });
    Transfer(routes, "UploadButton");
    // The empty library alone would not show that anything was sent, so the transfer must be done
    // and the device must hold route records.
    EXPECT_EQ(LastTransfer().State(), TransferState::Done);
    EXPECT_FALSE(device.RouteRecords.empty());
    EXPECT_TRUE(RouteLibrary().AllItems().empty());
}

/// A receiver that speaks sentences and does not answer them.
struct TSentenceProtocol {
    // The name under which the model is listed in the GPS window; its first word also names the
    // test case. The table at the end fills these fields by position, so a new field belongs at
    // the end or needs a change in each entry.
    QString Model;
    /// What it sends when it is asked for waypoints, and for routes; it ends each with `End` if it has one.
    QList<QByteArray> WaypointSentences;
    // The route must be the last sentence, as the test of the cut-off route takes it from the end
    // and treats the rest as waypoints.
    QList<QByteArray> RouteSentences;
    QByteArray End;
    /// It sends of its own accord, without a download window.
    bool SendsAnyTime = false;
    /// The head of the sentences with which it takes waypoints and routes, and the field of the name.
    QByteArray WaypointHead;
    // Counted from the field after the head: latitude, N, longitude, E and name give 4 for $GPWPL.
    // With $PFEC the word GPwpl comes first, so the name is field 5.
    int NameField = 0;
    QByteArray RouteHead;
    bool AsksRouteNumber = false;
    /// It takes what is given as fast as it is written, so that no transfer window is needed.
    bool TakesAtOnce = false;
    /// It puts what it heard into the libraries only when the download window closes.
    bool TakesAtClose = false;
    /// The window of its downloads, and the state in which it ends when the user closes it.
    QString DownloadWindow = "XferStatDlg";
    // Closing the window cancels the download for some models and is the regular way to finish it
    // for others, which then expect Done.
    TransferState Closed = TransferState::Cancelled;
};

class SentenceReceiverWindows : public ReceiverWindows, public testing::WithParamInterface<TSentenceProtocol> {};

TEST_P(SentenceReceiverWindows, TakeAndGiveWaypointsAndRoutes) {
    const TSentenceProtocol& protocol = GetParam();
    TSimulatedSentenceReceiver device;
    Choose(protocol.Model, device);

    // Receives in one of three ways: without a window, in a window that the end sentence closes,
    // or in a window that the user closes. The condition passed in tells when the sentences have
    // reached the library.
    const auto receive = [&](QWidget& window, const QString& button, const QList<QByteArray>& sentences,
                             const std::function<bool()>& taken) {
        if (protocol.SendsAnyTime) {
            device.Transmit(sentences);
            EXPECT_TRUE(RunUntil(taken));
            return;
        }
        Transfer(
            window, button,
            [&] {
                device.Transmit(protocol.End.isEmpty() ? sentences : sentences + QList<QByteArray>{protocol.End});
                if (!protocol.End.isEmpty()) return false;
                // Here nothing enters the library while the window is open, so waiting for the
                // condition would run into the time limit. A fixed pause gives the sentences time
                // to arrive before the window is closed.
                if (protocol.TakesAtClose) {
                    (void)RunUntil([] { return false; }, ReceiverDone);
                } else {
                    EXPECT_TRUE(RunUntil(taken));
                }
                return true;
            },
            {}, protocol.DownloadWindow);
    };

    const auto upload = [&](QWidget& window, const QString& button) {
        // A receiver that takes the upload at once shows no transfer window, so Transfer with its
        // handler for that window would fail.
        if (!protocol.TakesAtOnce) return Transfer(window, button);
        Press(window, button);
        Settle();
        EXPECT_TRUE(User.Finished());
    };

    auto& waypoints = Waypoints();
    receive(waypoints, "DownloadAction", protocol.WaypointSentences,
            [&] { return WaypointLibrary().AllItems().size() == 2; });
    EXPECT_EQ(WaypointNames(), (QStringList{"ONE", "TWO"}));

    ChooseAlone(waypoints, WaypointLibrary().AddWaypoint(nullptr, "DOCK", {52.4, 5.1}));
    upload(waypoints, "UploadAction");
    const auto names = [&] {
        QList<QByteArray> names;
        for (const auto& fields : device.TakenOf(protocol.WaypointHead)) {
            // Heads such as $PFEC also begin shorter sentences that carry no waypoint. Those have
            // too few fields and are left out.
            if (fields.size() > protocol.NameField) names << fields[protocol.NameField].trimmed();
        }
        return names;
    };
    // The upload may return before the device has read the sentence, so the arrival is polled and
    // only then is the exact number checked.
    EXPECT_TRUE(RunUntil([&] { return !names().isEmpty(); }));
    ASSERT_EQ(names().size(), 1);
    EXPECT_TRUE(names().front().startsWith("DOCK")) << names().front().toStdString();
    EXPECT_EQ(device.Corrupt, 0);

    auto& routes = Routes();
    receive(routes, "DownloadButton", protocol.RouteSentences, [&] { return !RouteLibrary().AllItems().empty(); });
    ASSERT_EQ(RouteLibrary().AllItems().size(), 1U);
    TCvnRoute& route = *RouteLibrary().AllItems().front();
    EXPECT_EQ(route.Name, "HARBOUR");
    EXPECT_EQ(route.Count(), 2);
    // ONE, TWO and the DOCK added for the upload make 3.
    EXPECT_EQ(WaypointLibrary().AllItems().size(), 3U) << "ONE and TWO are not taken twice";

    routes.SelectRoute(route);
    if (protocol.AsksRouteNumber) AnswerRouteNumber();
    upload(routes, "UploadButton");
    ASSERT_TRUE(RunUntil([&] { return !device.TakenOf(protocol.RouteHead).empty(); }));
    const QList<QByteArray> sent = device.TakenOf(protocol.RouteHead).front();
    // Protocols may pad the name with blanks in front or behind, so the padded spellings count as
    // well.
    EXPECT_TRUE(sent.contains("ONE") || sent.contains("    ONE") || sent.contains("ONE   "))
        << QByteArrayList(sent).join(',').toStdString();
}

TEST_P(SentenceReceiverWindows, ACancelAndAPulledCableEndTransfersWithTheLibrariesWhole) {
    const TSentenceProtocol& protocol = GetParam();
    TSimulatedSentenceReceiver device;
    Choose(protocol.Model, device);
    auto& waypoints = Waypoints();
    // Looks up the driver and its port anew with each poll, so the answer follows the state in
    // which the program sees the connection, not the moment at which the test pulled the cable.
    const auto cableIsOut = [&] { return !App().Get<TGpsReceiver>().Driver().Comm()->IsOpen(); };

    // A download that the user ends, and one that the cable ends: what arrived before stays, and nothing is hidden.
    const auto receiveOne = [&](const QString& name) {
        // These receivers show nothing in the library until the window closes, so the name cannot
        // be waited for.
        if (protocol.TakesAtClose) return (void)RunUntil([] { return false; }, ReceiverDone);
        EXPECT_TRUE(RunUntil([&] { return WaypointNames().contains(name); })) << name.toStdString();
    };
    // Without a download window there is nothing to cancel. The two waypoints are simply taken, so
    // that the upload part below starts from the same library as for the other protocols.
    if (protocol.SendsAnyTime) {
        device.Transmit(protocol.WaypointSentences);
        EXPECT_TRUE(RunUntil([&] { return WaypointLibrary().AllItems().size() == 2; }));
    } else {
        Transfer(
            waypoints, "DownloadAction",
            [&] {
                device.Transmit({protocol.WaypointSentences[0]});
                receiveOne("ONE");
                if (protocol.TakesAtClose) {
                    // The callback of Transfer is not given the dialog, so the open window is
                    // found as the active modal one. Its counter must show the sentence although
                    // the library does not have it yet.
                    QWidget& window = *QApplication::activeModalWidget();
                    EXPECT_EQ(Child<QLabel>(window, "WaypointCountLabel").text(), "Waypoints Received: 1");
                    EXPECT_EQ(Child<QLabel>(window, "RouteCountLabel").text(), "Routes Received: 0");
                }
                return true;
            },
            "waiting_" + protocol.Model.section(' ', 0, 0), protocol.DownloadWindow);
        EXPECT_EQ(LastTransfer().State(), protocol.Closed);
        EXPECT_EQ(WaypointNames(), QStringList{"ONE"});

        User.Handle(protocol.DownloadWindow,
                    [&](QDialog& dialog) {
                        device.Transmit({protocol.WaypointSentences[1]});
                        receiveOne("TWO");
                        device.Unplug();
                        EXPECT_TRUE(RunUntil([&] { return !dialog.isVisible(); }));
                    })
            .Message("");
        Press(waypoints, "DownloadAction");
        Settle();
        EXPECT_TRUE(User.Finished());
        EXPECT_EQ(LastTransfer().State(), TransferState::Failed);
        EXPECT_FALSE(LastTransfer().StatusText().isEmpty());
        device.Plug();
        // The program needs a moment to open the port again, and the uploads below rely on it.
        EXPECT_TRUE(RunUntil([&] { return !cableIsOut(); }));
    }
    ASSERT_EQ(WaypointNames(), (QStringList{"ONE", "TWO"}));
    for (const TCvnWP* waypoint : WaypointLibrary().AllItems()) EXPECT_FALSE(waypoint->Hidden());

    // Uploads of six waypoints: a cancel or a pulled cable stops what was not written yet.
    for (int index = 0; index < 4; ++index) {
        WaypointLibrary().AddWaypoint(nullptr, "W" + QString::number(index), {50.0 + index, 4});
    }
    // Counts what the device has taken since its list was last cleared, by the head of the
    // waypoint sentences.
    const auto written = [&] { return device.TakenOf(protocol.WaypointHead).size(); };
    // One waypoint is selected only so that the question appears, and Yes to All then sends all
    // six: ONE, TWO and W0 to W3.
    const auto uploadAll = [&] {
        waypoints.SelectWaypoint(*WaypointLibrary().AllItems().front());
        User.Message("Upload selected waypoints?", QMessageBox::YesToAll);
    };
    const QStringList names = WaypointNames();
    if (protocol.TakesAtOnce) {
        device.Unplug();
        // Waits until the program itself has noticed the loss. If the button were pressed before,
        // the upload could be written to a port still thought open, and the message would not
        // come.
        ASSERT_TRUE(RunUntil(cableIsOut));
        uploadAll();
        User.Message("not open");
        Press(waypoints, "UploadAction");
        Settle();
        EXPECT_TRUE(User.Finished());
        device.Plug();
        EXPECT_TRUE(RunUntil([&] { return !cableIsOut(); }));
        (void)RunUntil([] { return false; }, 1s);
        // After the cable is back and a second has passed nothing may have arrived: an upload that
        // was refused must not be kept and sent later.
        EXPECT_EQ(written(), 0);
    } else {
        uploadAll();
        Transfer(waypoints, "UploadAction", [&] {
            // The cancel comes once the first sentence is written, so the upload is certainly
            // under way.
            EXPECT_TRUE(RunUntil([&] { return written() >= 1; }));
            return true;
        });
        EXPECT_EQ(LastTransfer().State(), TransferState::Cancelled);
        (void)RunUntil([] { return false; }, 2s);
        // Fewer than six after a pause of 2 seconds shows that the remaining sentences were
        // dropped and not merely delayed.
        EXPECT_LT(written(), 6) << "nothing goes after the cancel";
        // The sentences of the cancelled upload are cleared, or the wait for the first one of the
        // next upload would end at once.
        device.Taken.clear();

        uploadAll();
        User.Handle("XferStatDlg",
                    [&](QDialog& dialog) {
                        EXPECT_TRUE(RunUntil([&] { return written() >= 1; }));
                        device.Unplug();
                        EXPECT_TRUE(RunUntil([&] { return !dialog.isVisible(); }));
                    })
            .Message("");
        Press(waypoints, "UploadAction");
        Settle();
        EXPECT_TRUE(User.Finished());
        EXPECT_EQ(LastTransfer().State(), TransferState::Failed);
        EXPECT_FALSE(LastTransfer().StatusText().isEmpty());
        device.Plug();
        EXPECT_TRUE(RunUntil([&] { return !cableIsOut(); }));
        // Taken after the reconnection; the pause that follows would reveal sentences still
        // waiting in a queue.
        const auto before = written();
        (void)RunUntil([] { return false; }, 2s);
        EXPECT_EQ(written(), before) << "the sentences left are not written when the cable is back";
        EXPECT_LT(written(), 6);
    }
    EXPECT_EQ(WaypointNames(), names);
    EXPECT_EQ(device.Corrupt, 0);
}

TEST_P(SentenceReceiverWindows, ARouteTransferThatIsCutOffLeavesNoHalfRoute) {
    const TSentenceProtocol& protocol = GetParam();
    TSimulatedSentenceReceiver device;
    Choose(protocol.Model, device);
    auto& routes = Routes();
    const auto cableIsOut = [&] { return !App().Get<TGpsReceiver>().Driver().Comm()->IsOpen(); };

    if (!protocol.TakesAtOnce) {
        TCvnRoute& bay = AddRoute("BAY", {"B1", "B2", "B3"}, {50, 1});
        routes.SelectRoute(bay);
        if (protocol.AsksRouteNumber) AnswerRouteNumber();
        Transfer(routes, "UploadButton", [&] {
            // The waypoints go before the route that refers to them, so the first waypoint
            // sentence marks a point at which the route has not been sent.
            EXPECT_TRUE(RunUntil([&] { return !device.TakenOf(protocol.WaypointHead).isEmpty(); }));
            return true;
        });
        EXPECT_EQ(LastTransfer().State(), TransferState::Cancelled);
        (void)RunUntil([] { return false; }, 3s);
        EXPECT_TRUE(device.TakenOf(protocol.RouteHead).isEmpty()) << "no route names slots that were not written";
        // BAY is removed so that the checks for an empty route library below hold. Its waypoints
        // stay, which is why the later counts start from waypointsBefore.
        RouteLibrary().DeleteRoute(&bay);
    }
    // The rest needs a download window in which sentences are taken as they arrive. Receivers that
    // send at any time have no such window, and the others take nothing until it closes.
    if (protocol.SendsAnyTime || protocol.TakesAtClose) return;

    // The route in two sentences, of which the cable lets only the first through.
    const QList<QByteArray> fields = protocol.RouteSentences.back().split(',');
    // In $GPRTE,1,1,c,HARBOUR,ONE,TWO the fields 0 to 4 are the head, the two sentence numbers,
    // the letter and the name, so the points start at 5.
    const QList<QByteArray> routeNames = fields.mid(5);
    const QByteArray names = routeNames.join(',');
    const QByteArray reversed = QList<QByteArray>{routeNames.rbegin(), routeNames.rend()}.join(',');
    const QByteArray first = fields[0] + ",2,1,c,HARBOUR," + names;
    // The pair reads 2,1 with ONE,TWO and 2,2 with TWO,ONE. The whole route therefore has 4
    // points, and half of it would have 2.
    const QByteArray second = fields[0] + ",2,2,c,HARBOUR," + reversed;
    QList<QByteArray> waypointSentences = protocol.RouteSentences;
    waypointSentences.removeLast();
    const auto ended = [&](const QList<QByteArray>& sentences) {
        return protocol.End.isEmpty() ? sentences : sentences + QList<QByteArray>{protocol.End};
    };

    const std::size_t waypointsBefore = WaypointLibrary().AllItems().size();
    User.Handle(protocol.DownloadWindow,
                [&](QDialog& dialog) {
                    // Only the first half goes out, and without an end sentence, so the window
                    // stays open until the cable is pulled.
                    device.Transmit(waypointSentences + QList<QByteArray>{first});
                    EXPECT_TRUE(RunUntil([&] { return WaypointLibrary().AllItems().size() == waypointsBefore + 2; }));
                    device.Unplug();
                    EXPECT_TRUE(RunUntil([&] { return !dialog.isVisible(); }));
                })
        .Message("");
    Press(routes, "DownloadButton");
    Settle();
    EXPECT_TRUE(User.Finished());
    EXPECT_EQ(LastTransfer().State(), TransferState::Failed);
    EXPECT_TRUE(RouteLibrary().AllItems().empty());
    device.Plug();
    ASSERT_TRUE(RunUntil([&] { return !cableIsOut(); }));

    Transfer(
        routes, "DownloadButton",
        [&] {
            // Now only the second half is sent. If the program still kept the first half from the
            // failed download, the two would make a complete route here.
            device.Transmit(ended(waypointSentences + QList<QByteArray>{second}));
            if (!protocol.End.isEmpty()) return false;
            (void)RunUntil([] { return false; }, 1s);
            return true;
        },
        {}, protocol.DownloadWindow);
    EXPECT_TRUE(RouteLibrary().AllItems().empty()) << "the half route of the download before is forgotten";

    Transfer(
        routes, "DownloadButton",
        [&] {
            // Both halves in one download must give the route. This shows that the empty library
            // before was due to the missing half and not to sentences that are unreadable to the
            // program.
            device.Transmit(ended(waypointSentences + QList<QByteArray>{first, second}));
            if (!protocol.End.isEmpty()) return false;
            EXPECT_TRUE(RunUntil([&] { return !RouteLibrary().AllItems().empty(); }));
            return true;
        },
        {}, protocol.DownloadWindow);
    ASSERT_EQ(RouteLibrary().AllItems().size(), 1U);
    EXPECT_EQ(RouteLibrary().AllItems().front()->Count(), 4);
    EXPECT_EQ(WaypointLibrary().AllItems().size(), waypointsBefore + 2) << "ONE and TWO are not taken twice";
}

// The two positions lie 1 minute of longitude apart, at 10 degrees north. The protocols share
// these texts, so each must bring the same two waypoints.
const QByteArray One = "1000.000,N,01000.000,E,ONE";
const QByteArray Two = "1000.000,N,01001.000,E,TWO";

// Four protocols run through three tests each, which makes 12 cases. Between them they cover an
// end sentence, a window that the user closes, sending at any time, and taking at once; fields
// left out at the end of an entry keep their defaults.
INSTANTIATE_TEST_SUITE_P(
    Protocols, SentenceReceiverWindows,
    testing::Values(TSentenceProtocol{"Furuno",
                                      {"$PFEC,GPwpl," + One + ",,@q,A,,,,", "$PFEC,GPwpl," + Two + ",,@q,A,,,,"},
                                      {"$PFEC,GPwpl," + One + ",,@q,A,,,,", "$PFEC,GPwpl," + Two + ",,@q,A,,,,",
                                       "$GPRTE,1,1,c,HARBOUR, ONE, TWO"},
                                      "$PFEC,GPxfr,CTL,E",
                                      false,
                                      "$PFEC",
                                      5,
                                      "$GPRTE",
                                      true},
                    TSentenceProtocol{"MLR",
                                      {"$GPWPL," + One, "$GPWPL," + Two},
                                      {"$GPWPL," + One, "$GPWPL," + Two, "$GPRTE,1,1,c,HARBOUR,ONE,TWO"},
                                      {},
                                      false,
                                      "$GPWPL",
                                      4,
                                      "$GPRTE",
                                      true,
                                      false,
                                      false,
                                      "MLRDownloadDialog",
                                      TransferState::Done},
                    TSentenceProtocol{"Raymarine Serial Data Transfer",
                                      {"$GPWPL," + One, "$GPWPL," + Two},
                                      {"$GPRTE,1,1,c,HARBOUR,ONE,TWO"},
                                      {},
                                      true,
                                      "$ECWPL",
                                      4,
                                      "$ECRTE",
                                      false},
                    TSentenceProtocol{"Standard Horizon",
                                      {"$GPWPL," + One, "$GPWPL," + Two},
                                      {"$GPWPL," + One, "$GPWPL," + Two, "$GPRTE,1,1,c,HARBOUR,ONE,TWO"},
                                      {},
                                      false,
                                      "$GPWPL",
                                      4,
                                      "$GPRTE",
                                      false,
                                      true,
                                      true,
                                      "StandardHorizonDownloadDlg",
                                      TransferState::Done}),
    [](const auto& info) {
        // GoogleTest allows no blanks in the name of a case, so only the first word of the model
        // is used. The first words must therefore differ between the entries.
        QString name = info.param.Model.section(' ', 0, 0);
        return name.toStdString();
    });

}  // namespace
