/*
 * Drives the running program through the Journey fixture and judges what it draws by its
 * screenshots. NightCeiling gives the highest value that a channel may have by night, and
 * BrightPixels answers with an empty string when no pixel goes over it. The first test also checks
 * the boxes of the vessel labels against one another and against the own ship. The last test
 * leaves the night aside and compares the heights that the docked dashboards get.
 */
#include <QComboBox>
#include <QDockWidget>
#include <QFileDialog>
#include <QListWidget>
#include <QScrollArea>
#include <QScrollBar>

#include "gps/gps_receiver.h"
#include "journeys/night_pixels.h"
#include "mapview/map_view.h"
#include "marine/ais/ais_layer.h"
#include "marine/ais/ui/ais_dashboard.h"
#include "marine/grib/ui/grib_panel.h"
#include "platform/files.h"
#include "support/app/journey.h"
#include "support/marine/ais_sentences.h"
#include "support/pty_peer.h"

TEST_F(Journey, AisByNightKeepsTheFiguresOfDangerReadableAndTheSwatchesDim) {
    REQUIRE_SAMPLES();
    auto& view = App().Get<TCvnMap>();
    auto& traffic = App().Get<TCvnNmeaVdm>();
    Run("WorldMap");
    view.CenterOn({37.81, -122.39});
    view.SetVectorScale(60'000);
    TPtyPeer receiver;
    User.Accept("CommSettingsDlg",
                [&](QDialog& dialog) { dialog.findChild<QComboBox*>()->setCurrentText(receiver.PortName()); });
    Run("AisPort");
    // The newline keeps the added sentence apart from the last one of the sample. Vessel 1 is sent
    // last, so once it is found the sample before it has been read too.
    receiver.Send(ReadWholeFile(SamplePath("ais/san_francisco_bay.nmea")) + '\n' +
                  AisSentence({1, {37.83, -122.45}, 12, 90, 90}).c_str());
    ASSERT_TRUE(WaitUntil([&] { return traffic.FindVessel(1); }));
    // LatLonToScreen is dereferenced below without a check, so this point has to stay in view. It
    // lies about 2.6 km west and 1.1 km north of the centre, which at 1:60,000 is 4.4 cm and 1.9
    // cm.
    const TLatLong ownShip{37.82, -122.42};
    App().Get<TGpsReceiver>().Simulate(ownShip, 0, 11);
    // The vessel colours, which the display page shows on swatches.
    if (Child<QDockWidget>(Window(), "AisDashboard").isHidden()) Run("ShowAisDashboard");
    Child<QListWidget>(App().Get<TAISDashFrame>(), "PageList").setCurrentRow(3);
    Run("Night");
    const QImage night = Screenshot(Window(), "night-ais");

    EXPECT_EQ(BrightPixels(night, NightCeiling(view.Projection())), "");
    const auto& labels = App().Get<TAisLayer>().Labels();
    int dangerous = 0;
    for (const TAisLabel& label : labels) {
        if (!traffic.FindVessel(label.Mmsi)->Danger) continue;
        ++dangerous;
        EXPECT_TRUE(label.Text.contains("CPA=")) << label.Mmsi;
        // The own ship's symbol is drawn over the traffic.
        EXPECT_FALSE(label.Box.contains(*view.LatLonToScreen(ownShip))) << qPrintable(label.Text);
        for (const TAisLabel& other : labels) {
            // A label is told from the others by its address, so both loops must go by reference
            // over the same list.
            EXPECT_TRUE(&other == &label || !other.Box.intersects(label.Box))
                << qPrintable(other.Text) << " covers " << qPrintable(label.Text);
        }
    }
    // Without a vessel in danger the loop above would check nothing and pass.
    EXPECT_GE(dangerous, 2);
}

TEST_F(Journey, TheWeatherOptionsByNightShowTheLineColourDimmed) {
    REQUIRE_SAMPLES();
    Run("WorldMap");
    Window().OpenFiles({SamplePath("grib/gfs_north_atlantic_20230312.grb")});
    Settle();
    auto& panel = App().Get<TGribInfoFrame>();
    Run("Night");
    Settle();
    ASSERT_TRUE(Child<QWidget>(panel, "GribOptions").isVisible());
    EXPECT_EQ(BrightPixels(Screenshot(Window(), "night-grib"), NightCeiling(App().Get<TCvnMap>().Projection())), "");
}

TEST_F(Journey, FileDialogByNightShowsNoBrightIcon) {
    Run("Night");
    const QRgb ceiling = NightCeiling(App().Get<TCvnMap>().Projection());
    // The checks in the handler run only if the dialog comes up, which this flag proves.
    bool seen = false;
    User.Reject("FileDialog", [&](QDialog& dialog) {
        seen = true;
        // With the caret in the name field.
        Child<QWidget>(dialog, "fileNameEdit").setFocus();
        EXPECT_EQ(BrightPixels(Screenshot(dialog, "night-filedialog"), ceiling), "");
    });
    Run("OpenMapFile");
    EXPECT_TRUE(seen);
}

TEST_F(Journey, DashboardsBesideTheMapShareTheHeightByWhatTheyShow) {
    Window().resize(1280, 800);
    for (const char* dashboard : {"GpsDashboard", "NavigationDashboard", "CompassDashboard"}) {
        if (Child<QDockWidget>(Window(), dashboard).isHidden()) Run(QString("Show") + dashboard);
    }
    Screenshot(Window(), "dashboards");
    // A panel with room to spare beside another that scrolls has taken the other's height.
    int spare = 0;
    QString scrolled;
    for (const char* dashboard : {"GpsDashboard", "NavigationDashboard", "CompassDashboard"}) {
        auto& area = Child<QScrollArea>(Window(), QString(dashboard) + "Area");
        spare = std::max(spare, area.viewport()->height() - area.widget()->sizeHint().height());
        if (area.verticalScrollBar()->isVisible()) scrolled += QString(dashboard) + " ";
    }
    EXPECT_TRUE(scrolled.isEmpty() || spare < 20) << "spare " << spare << " while " << qPrintable(scrolled) << "scroll";
}
