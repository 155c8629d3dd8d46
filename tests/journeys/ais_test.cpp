/*
 * Drives the AIS features through the main window: live traffic from a simulated serial receiver,
 * test files, silent vessels, saved options and drawing over a chart. Sentences enter by the port,
 * by a file or straight through ProcessText, and the tests then read the outcome from the traffic
 * object, the list, the dashboard or the pixels of the map. Answers to dialogs and messages are
 * scripted on User before the command that raises them. Tests that depend on elapsed time move a
 * manual clock instead of waiting.
 */
#include <QComboBox>
#include <QHeaderView>
#include <QListWidget>
#include <QMenu>
#include <QSpinBox>
#include <QTreeView>

#include "core/text/nmea_fields.h"
#include "mapview/map_modes.h"
#include "mapview/map_view.h"
#include "marine/ais/ais_input.h"
#include "marine/ais/ui/ais_dashboard.h"
#include "marine/ais/vessel_columns.h"
#include "platform/byte_stream.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "support/app/journey.h"
#include "support/marine/ais_sentences.h"
#include "support/pty_peer.h"

TEST_F(Journey, SanFranciscoBayShowsOnTheMapAndInTheList) {
    REQUIRE_SAMPLES();
    const QString log = SamplePath("ais/san_francisco_bay.nmea");
    auto& view = App().Get<TCvnMap>();
    auto& traffic = App().Get<TCvnNmeaVdm>();
    Run("WorldMap");
    view.CenterOn({37.81, -122.39});
    view.SetVectorScale(60'000);
    // Taken before any traffic arrives, as the picture that the map with vessels must differ from.
    const QImage empty = view.grab().toImage();

    TPtyPeer receiver;
    User.Accept("CommSettingsDlg",
                [&](QDialog& dialog) { dialog.findChild<QComboBox*>()->setCurrentText(receiver.PortName()); });
    Run("AisPort");
    const TLatLong crossing{37.83, -122.45};
    // The extra vessel comes last, so finding it shows that the log before it has been read too.
    // The newline keeps its sentence apart from a last log line that has no line end.
    receiver.Send(ReadWholeFile(log) + '\n' + AisSentence({1, crossing, 12, 90, 90}).c_str());
    ASSERT_TRUE(WaitUntil([&] { return traffic.FindVessel(1); }));
    // The extra vessel is not in the log, so it is subtracted before the count is compared with
    // what the probe finds in the same file.
    EXPECT_EQ(traffic.GetVesselCount() - 1, Probe({"ais", log}).size());
    EXPECT_NE(view.grab().toImage(), empty);
    App().Get<TGpsReceiver>().Simulate({37.82, -122.42}, 0, 11);
    EXPECT_TRUE(traffic.FindVessel(1)->Danger);

    // Kept to show further down that picking a vessel by a query leaves the map where it was.
    const TLatLong centre = view.GetCenter();
    auto& list = Child<QTreeView>(Window(), "VesselList");
    QMenu menu;
    // Ashore, with no vessel within a search window of a few pixels: nothing happens.
    TAisSettings settings = traffic.GetSettings();
    settings.SearchPixels = 10;
    traffic.SetSettings(settings);
    const bool shown = list.isVisible();
    // The query command takes no position itself, so the menu is first filled for the screen point
    // that is meant.
    App().Get<TMapModes>().FillMenu(menu, view.LatLonToScreen({37.76, -122.44})->toPoint(), nullptr);
    Run("QueryAisTargets");
    Settle();
    EXPECT_EQ(list.isVisible(), shown);
    EXPECT_FALSE(traffic.SelectedMmsi());
    App().Get<TMapModes>().FillMenu(menu, view.LatLonToScreen(crossing)->toPoint(), nullptr);
    Run("QueryAisTargets");
    Settle();
    // Reads the MMSI from column 2 of the current row; with no current row the result is 0, which
    // matches no vessel used here.
    const auto currentMmsi = [&] { return list.currentIndex().siblingAtColumn(2).data().toInt(); };
    EXPECT_TRUE(list.isVisible());
    EXPECT_GT(list.model()->rowCount(), 150);
    EXPECT_EQ(currentMmsi(), 1);
    EXPECT_NEAR(view.GetCenter().Longitude, centre.Longitude, 1e-4);
    // Emits the signal of a click on the CPA heading. The current row must still be vessel 1
    // afterwards, whatever row it then stands in.
    emit list.header()->sectionClicked(static_cast<int>(VesselColumn::Cpa));
    EXPECT_EQ(currentMmsi(), 1);
    Screenshot(Window(), "ais_day");
    Run("Night");
    Screenshot(Window(), "ais_night");
    Run("Day");

    // Unlike the query, making a row current in the list brings the map to that vessel's last
    // position.
    list.setCurrentIndex(list.model()->index(5, 0));
    EXPECT_NEAR(view.GetCenter().Latitude, traffic.FindVessel(currentMmsi())->GetLastNavPoint().Position.Latitude,
                1e-3);
    // Goes through pages 1 to 4; page 0 is left out.
    for (int page = 1; page < 5; ++page) {
        Child<QListWidget>(App().Get<TAISDashFrame>(), "PageList").setCurrentRow(page);
        Settle();
        Screenshot(App().Get<TAISDashFrame>(), QString("ais_page%1").arg(page));
    }
    User.Message("erase all vessels");
    Press(Window(), "ClearData");
    EXPECT_EQ(list.model()->rowCount(), 0);
}

TEST_F(Journey, AnAisTestFileThatHoldsNoMessageIsRefusedByName) {
    // A line of a message of no known type, with its checksum, and a recording that breaks off in its first record.
    const QByteArray noise = AppendNmeaChecksum(QByteArray("!AIVDM,1,1,,A,") + QByteArray(3000, '0') + ",0");
    const QByteArray cut = ByteWriter().F64(45000).Text32(AisSentence({1, {1, 1}}).c_str()).Data().chopped(10);
    QByteArray traffic;
    // Four vessels in a valid recording, so that something is playing when the refused file is
    // opened.
    for (int mmsi = 1; mmsi <= 4; ++mmsi) traffic += AisSentence({mmsi, {1, 1}}).c_str();
    TManualClock clock;
    // The test files are opened on the receiver page of the dashboard.
    Run("Ais");
    // Both kinds of bad file go through the same steps: a good file is opened first, then the bad
    // one, whose refusal must give its name.
    for (const QString& file : {WriteHomeFile("noise.txt", noise), WriteHomeFile("cut.cal", cut)}) {
        User.Message("open a disk file to test").File(WriteHomeFile("traffic.txt", traffic));
        Press(Window(), "OpenTestFile");
        User.Message("open a disk file to test")
            .File(file)
            .Message(file +
                     " holds no AIS message that can be decoded; it is damaged or no AIS log, and was not played.");
        Press(Window(), "OpenTestFile");
        // Holds when the scripted answers have been used up, so a refusal that was never shown
        // fails here.
        EXPECT_TRUE(User.Finished());
        // What played before the refused file has ended with it.
        clock.Advance(std::chrono::seconds(5));
        EXPECT_EQ(App().Get<TCvnNmeaVdm>().GetVesselCount(), 0) << file.toStdString();
    }
}

TEST_F(Journey, AVesselThatFallsSilentLeavesAlsoWhileTheDashboardWasNeverOpened) {
    TManualClock clock;
    auto& traffic = App().Get<TCvnNmeaVdm>();
    // Hands the sentence over directly, with no port and no dashboard involved.
    traffic.ProcessText(AisSentence({3, {37.8, -122.4}, 8, 45, 45}) + "\r\n");
    ASSERT_TRUE(traffic.FindVessel(3));
    // One minute past the limit: with a limit of 10 the clock moves 11 minutes.
    clock.Advance(std::chrono::minutes(traffic.GetSettings().MinsForNotDisplay + 1));
    EXPECT_FALSE(traffic.FindVessel(3));
    // Confirms that the vessel's removal did not bring the dashboard into being.
    EXPECT_FALSE(App().Made<TAISDashFrame>());
}

TEST_F(Journey, AisOptionsLastAndCanBeReset) {
    Run("AisSettings");
    Child<QSpinBox>(Window(), "TCPAToShowDangerousEdit").setValue(12);
    Press(Window(), "PredictionChkBox");
    EXPECT_FALSE(Child<QWidget>(Window(), "ROT_PredictionCheckBox").isEnabled());
    App().Get<TAISDashFrame>().SetCollapsed(true);

    Restart();
    // Fetched after the restart, so the values are those of the new run and not what the earlier
    // one held in memory.
    const TAisSettings& settings = App().Get<TCvnNmeaVdm>().GetSettings();
    EXPECT_EQ(settings.MinsForTCPA, 12);
    // Not touched above, so it shows that saving one option leaves another as it was.
    EXPECT_EQ(settings.MetersForCPA, 900);
    EXPECT_TRUE(App().Get<TAISDashFrame>().isVisible() && App().Get<TAISDashFrame>().IsCollapsed());
    Run("Ais");
    Press(App().Get<TAISDashFrame>(), "DefaultSettings");
    // Back from the 12 set before the restart, which shows that the reset reaches the edit field
    // as well.
    EXPECT_EQ(Child<QSpinBox>(Window(), "TCPAToShowDangerousEdit").value(), 30);
}

TEST_F(Journey, VesselsShowOverAScannedChartAlsoWhenTurned) {
    REQUIRE_SAMPLES();
    auto& view = App().Get<TCvnMap>();
    auto& traffic = App().Get<TCvnNmeaVdm>();
    Window().OpenFiles({SamplePath("bsb/SanDiego_2.KAP")});
    // Derived from the view, 40 pixels left of and 30 above its middle, so the vessel is in sight
    // wherever the chart lies. In a view of 800 by 600 that is the point (360, 270).
    const TLatLong vessel = view.ScreenToLatLon(QPointF(view.width() / 2 - 40, view.height() / 2 - 30));
    const QImage empty = view.grab().toImage();

    TPtyPeer receiver;
    User.Accept("CommSettingsDlg",
                [&](QDialog& dialog) { dialog.findChild<QComboBox*>()->setCurrentText(receiver.PortName()); });
    Run("AisPort");
    receiver.Send(AisSentence({2, vessel, 8, 45, 45}).c_str());
    ASSERT_TRUE(WaitUntil([&] { return traffic.FindVessel(2); }));
    Settle();
    // Counts the pixels that differ between the map now and an earlier picture in a square of 13
    // by 13, 169 in all, around the vessel. The screen point is worked out anew at each call, so
    // it follows a turned map; the earlier picture must have the same centre, scale and
    // orientation.
    const auto changedAround = [&](const QImage& other) {
        const QImage now = view.grab().toImage();
        const QPoint at = view.LatLonToScreen(vessel)->toPoint();
        int changed = 0;
        for (int dy = -6; dy <= 6; ++dy) {
            for (int dx = -6; dx <= 6; ++dx)
                changed += now.pixel(at + QPoint(dx, dy)) != other.pixel(at + QPoint(dx, dy));
        }
        return changed;
    };
    EXPECT_GT(changedAround(empty), 10) << "the vessel is drawn where it is";
    Screenshot(Window(), "ais_over_chart");

    view.SetOrientation(CVN_OTHER_UP, 30);
    Settle();
    // Here the comparison runs the other way round: this picture has the vessel, and erasing it
    // must change the pixels at its place. The picture taken before the turn could not serve,
    // since the whole chart has moved.
    const QImage turned = view.grab().toImage();
    Screenshot(Window(), "ais_over_turned_chart");
    User.Message("erase all vessels");
    Press(Window(), "ClearData");
    Settle();
    EXPECT_GT(changedAround(turned), 10) << "the vessel is drawn where it is on the turned chart";
}
