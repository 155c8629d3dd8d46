#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QMessageBox>

#include "core/profile/handheld_settings.h"
#include "gps/devices/card_devices.h"
#include "gps/ui/exchange_dialog.h"
#include "gps/ui/gps_window.h"
#include "handheld/palm/palm_library.h"
#include "handheld/ui/palm_library_window.h"
#include "libraries/tracks/track_library.h"
#include "libraries/tracks/ui/tracks_window.h"
#include "libraries/waypoints/waypoint_library.h"
#include "platform/component_library.h"
#include "platform/files.h"
#include "support/app/journey.h"

// What a device holds and the program could not take whole, or names in a case of its own, stays on the device when
// the user sends other things to it.

namespace {

TEST_F(Journey, AnExploristCardKeepsItsFilesNamedInCapitalsWhenATrackIsUploaded) {
    // As the receiver names them on its card, which tells no case apart.
    const QByteArray group = "$PMGNWPL,5131.500,N,00011.250,W,0,M,PIER,,c*4E\r\n";
    const QByteArray morning =
        "$PMGNTRK,5130.000,N,00010.000,W,15,M,081500.00,A,,170508*57\r\n"
        "$PMGNTRK,5130.100,N,00010.200,W,16,M,081530.00,A,,170508*54\r\n";
    WriteHomeFile("CARD/Waypoints/HARBOUR.UPT", group);
    WriteHomeFile("CARD/Tracks/TRACK1.LOG", morning);
    App().Get<TCardDevices>().Volumes = [] { return std::vector<TVolume>{{HomePath("CARD/"), "EXPLORIST", true}}; };
    Run("GpsSettings");
    auto& gps = App().Get<TCvnGPSForm>();
    auto& models = Child<QComboBox>(gps, "ModelComboBox");
    const int model = models.findText("Magellan eXplorist");
    ASSERT_GE(model, 0);
    models.setCurrentIndex(model);
    emit models.activated(model);
    Settle();
    gps.hide();
    TCvn3Track& walk = App().Get<TTrackLibrary>().NewTrackInSelectedFolder("Walk");
    for (const TLatLong& position : {TLatLong{51.5, -0.1}, TLatLong{51.51, -0.11}}) walk.Add(TrackPointAt(position));

    Run("Tracks");
    auto& tracks = App().Get<TGPSTrackForm>();
    tracks.SelectTrack(walk);
    User.Accept("SelectDeviceDialog").Handle("ExchangeDialog", [](QDialog& dialog) {
        Press(dialog, "UploadAllTrackButton");
        Press(dialog, "SaveButton");
        dialog.reject();
    });
    Press(tracks, "UploadButton");
    EXPECT_TRUE(User.Finished());
    EXPECT_EQ(QDir(HomePath("CARD/Tracks")).entryList(QDir::Files),
              (QStringList{"Default.log", "TRACK1.LOG", "Walk.log"}));
    EXPECT_EQ(ReadWholeFile(HomePath("CARD/Tracks/TRACK1.LOG")), morning);
    EXPECT_EQ(QDir(HomePath("CARD/Waypoints")).entryList(QDir::Files), QStringList{"HARBOUR.UPT"});
    EXPECT_EQ(ReadWholeFile(HomePath("CARD/Waypoints/HARBOUR.UPT")), group);
}

TEST_F(Journey, APathAwayRouteThatCannotBeReadIsNamedAndGoesBackWhenOthersAreSent) {
    const QString device = HomePath("pathaway");
    const QByteArray damaged = "46.1,14.1,0,,A,,\"\",\r\n4x.2,14.2,0,,B,,\"\",\r\n";
    SaveFile(device + "/Main/Pass.PWRTE", damaged);
    SaveFile(device + "/Main/Valley.PWRTE", "46.1,14.1,0,,A,,\"\",\r\n46.2,14.2,0,,B,,\"\",\r\n");
    qputenv("CVN_PATHAWAY_DEVICE", device.toLocal8Bit());
    AddComponentFolder(QCoreApplication::applicationDirPath() + "/doubles");
    Restart();
    auto& waypoints = App().Get<TWaypointLibrary>();
    waypoints.AddWaypoint(&waypoints.MainFolder(), "Col", {46.41, 13.87}, 1611);
    User.Handle(
            "MessageBox",
            [](QDialog& box) {
                const QString text = static_cast<QMessageBox&>(box).text();
                EXPECT_TRUE(text.startsWith("Some points of these routes and tracks on the PDA could not be read."));
                EXPECT_TRUE(text.endsWith(":\nMain\\Pass.PWRTE")) << text.toStdString();
                Screenshot(box, "pathaway_route_not_read");
                box.accept();
            })
        .Handle("ExchangeDialog", [&](QDialog& window) {
            auto& dialog = static_cast<TCvn4ExchangeDlg&>(window);
            dialog.CopyToDevice(ExchangePage::Waypoints, true);
            // A handheld that keeps of the routes only those that are sent.
            QFile::remove(device + "/Main/Pass.PWRTE");
            EXPECT_TRUE(dialog.Save());
            window.reject();
        });
    Run("PathAwayExchange");
    qunsetenv("CVN_PATHAWAY_DEVICE");
    EXPECT_TRUE(User.Finished());
    EXPECT_EQ(ReadWholeFile(device + "/Main/Pass.PWRTE"), damaged);
    EXPECT_TRUE(ReadWholeFile(device + "/Main/My Points.PWPTS").contains(",Col,"));
}

/// A program whose user serves a Palm organiser: the setting is on and the organiser's application is installed.
class PalmJourney : public Journey {
protected:
    void SetUp() override {
        qputenv("XDG_DATA_DIRS", HomePath("shared").toLocal8Bit());
        WriteHomeFile("shared/Corvane/Palm/App/CvnPalm.prc", "prc");
        PalmSupport.Set(true);
        Journey::SetUp();
    }
    void TearDown() override {
        Journey::TearDown();
        qputenv("XDG_DATA_DIRS", folders_);
    }

    TPalmLib& Palm() { return App().Get<TCvnPalmLibForm>().Library(); }

private:
    QByteArray folders_ = qgetenv("XDG_DATA_DIRS");
};

TEST_F(PalmJourney, ClosingAsksWhileAPalmListCouldNotBeWrittenAndTheNextSaveWritesIt) {
    // Something in the way of the organiser's waypoint file, as a full or locked disk would be.
    const QString blocked = Palm().DataFolder() + "/Waypoints.PWP";
    QDir().mkpath(blocked);
    TPalmWaypoint jetty;
    jetty.Name = "Jetty";
    EXPECT_THROW(Palm().AddWaypoint(jetty), EPalmException);

    User.Message("Waypoints.PWP").Message("Some of your data could not be saved", QMessageBox::Cancel);
    Window().close();
    EXPECT_TRUE(User.Finished());
    EXPECT_TRUE(Window().isVisible());

    QDir().rmdir(blocked);
    Restart();
    EXPECT_EQ(Palm().GetWaypointCount(), 1);
}

}  // namespace
