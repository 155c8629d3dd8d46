#include <QComboBox>
#include <QDir>

#include "gps/devices/card_devices.h"
#include "gps/ui/gps_window.h"
#include "libraries/tracks/track_library.h"
#include "libraries/tracks/ui/tracks_window.h"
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

}  // namespace
