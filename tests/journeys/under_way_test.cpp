#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>

#include "app/maps/map_opener.h"
#include "core/geo/great_circle.h"
#include "gps/gps_receiver.h"
#include "gps/nmea/nmea_writer.h"
#include "gps/ui/gps_window.h"
#include "gps/ui/instruments/readout.h"
#include "gps/ui/instruments/status_lamp.h"
#include "libraries/tracks/track_library.h"
#include "libraries/waypoints/waypoint_library.h"
#include "maplibrary/map_library.h"
#include "mapview/map_view.h"
#include "platform/files.h"
#include "support/app/journey.h"
#include "support/gps/nmea_receiver.h"
#include "support/sound_log.h"

namespace {

using namespace std::chrono_literals;

/// Six knots, in km/h.
constexpr double SixKnots = 6 * 1.852;
/// How far the boat sails between two fixes ten seconds apart, in metres.
constexpr double TenSecondsAtSixKnots = SixKnots / 3.6 * 10;

/// A day on the water: a receiver on a pseudo-terminal sails the boat at six knots with every switch a skipper uses.
class UnderWay : public Journey {
protected:
    void SetUp() override {
        Journey::SetUp();
        Device.ConnectTo(App().Get<TGpsReceiver>());
    }

    TCvnMap& View() { return App().Get<TCvnMap>(); }
    QString Pane(const char* name) { return Child<QLabel>(Window(), name).text(); }
    bool Shows(const TLatLong& position) {
        const auto point = View().LatLonToScreen(position);
        return point && View().Projection().Viewport().contains(*point);
    }

    /// Sails from `from` on the course for so many fixes, ten seconds apart, and gives where the boat ends.
    TLatLong Sail(TLatLong from, double course, int fixes) {
        for (int fix = 0; fix < fixes; ++fix) {
            from = GreatCircleDestination(from, TenSecondsAtSixKnots, course);
            Clock.Advance(10s);
            Device.Report(from, SixKnots, course);
            Settle();
        }
        return from;
    }

    /// Sails from 300 m south-west of the mark, at a fix every ten seconds, through it and on past it.
    void SailThrough(const TLatLong& mark) {
        const TLatLong away = GreatCircleDestination(mark, 300, 225);
        Clock.Advance(10s);
        Device.Report(away, SixKnots, 45);
        Sail(away, 45, 20);
        Settle();
    }

    /// Adds the San Diego chart to the library, with track recording on and, unless told otherwise, the chart
    /// autoload, and gives its path.
    QString AddSanDiegoChart(bool autoload = true) {
        const QString chart = HomePath("charts/SanDiego_2.KAP");
        CopyFileSafely(SamplePath("bsb/SanDiego_2.KAP"), chart);
        User.Files({chart});
        Run("AddMapFiles");
        if (autoload) Run("Autoload");
        Run("TrackRecord");
        return chart;
    }

    QString Readout(const char* name) {
        auto& gps = App().Get<TCvnGPSForm>();
        Run("Gps");
        Settle();
        return Child<TReadout>(gps, name).Text();
    }

    TManualClock Clock;
    TSimulatedNmeaReceiver Device;
};

TEST_F(UnderWay, TheBoatThatSailsOffItsChartGoesOnOnTheWorldMap) {
    REQUIRE_SAMPLES();
    const QString chart = AddSanDiegoChart();
    const TCvnMapInfo& record = *App().Get<TMapLibrary>().FindMapByFilePath(chart);

    // Some 330 m below the chart's top edge, heading north across it.
    const TLatLong start{32.650, -117.123};
    ASSERT_TRUE(record.ContainsLatLon(start));
    Clock.Advance(10s);
    Device.Report(start, SixKnots, 0);
    ASSERT_TRUE(WaitUntil([&] { return View().GetMapFileName() == chart; }));
    const double chartScale = View().GetScreenScale();
    EXPECT_FALSE(Pane("GpsLocationPane").contains("off the map"));

    const TLatLong end = Sail(start, 0, 40);
    ASSERT_FALSE(record.ContainsLatLon(end));
    EXPECT_EQ(View().GetMapFileName(), WorldMapPath) << "only the world map holds the boat now";
    EXPECT_NEAR(View().GetVectorScale(), chartScale, chartScale * 0.05) << "the view keeps its scale on the screen";
    EXPECT_TRUE(Shows(end));
    EXPECT_FALSE(Pane("GpsLocationPane").contains("off the map"));
    const TCvn3Track& track = *App().Get<TTrackLibrary>().ActiveTrack();
    EXPECT_GT(track.Points().back().Location.Latitude, 32.655) << "the track goes on past the chart's edge";
    Screenshot(Window(), "off_the_chart");
    Sail(end, 180, 40);
    EXPECT_EQ(View().GetMapFileName(), chart) << "the chart comes back with the boat";

    // A boat that the view does not follow leaves it on its chart, which says that the boat is not on it.
    View().OpenMapRecord(record);
    Run("CenterGps");
    ASSERT_FALSE(App().Commands.Find("CenterGps")->isChecked());
    const TLatLong finland{60.15, 24.95};
    Clock.Advance(10s);
    Device.Report(finland, SixKnots, 90);
    Settle();
    EXPECT_EQ(View().GetMapFileName(), chart);
    EXPECT_TRUE(Pane("GpsLocationPane").contains("off the map")) << Pane("GpsLocationPane").toStdString();
    Screenshot(Window(), "off_the_map");
}

TEST_F(UnderWay, WithoutEitherAutomaticSwitchTheChartOnScreenStaysAsTheBoatSailsOffIt) {
    REQUIRE_SAMPLES();
    const QString chart = AddSanDiegoChart(false);
    ASSERT_FALSE(AutoloadMaps.Get() || AutoScaleMaps.Get());
    const TCvnMapInfo& record = *App().Get<TMapLibrary>().FindMapByFilePath(chart);
    const TLatLong start{32.650, -117.123};
    Clock.Advance(10s);
    Device.Report(start, SixKnots, 0);
    Settle();
    EXPECT_EQ(View().GetMapFileName(), WorldMapPath) << "the library's chart of the boat waits for the user";

    View().OpenMapRecord(record);
    const TLatLong end = Sail(start, 0, 40);
    ASSERT_FALSE(record.ContainsLatLon(end));
    Screenshot(Window(), "off_the_chart_without_switches");
    EXPECT_EQ(View().GetMapFileName(), chart) << "neither the world map nor another chart takes its place";
    EXPECT_TRUE(Pane("GpsLocationPane").contains("off the map")) << Pane("GpsLocationPane").toStdString();
    const TCvn3Track& track = *App().Get<TTrackLibrary>().ActiveTrack();
    EXPECT_GT(track.Points().back().Location.Latitude, 32.655) << "the track goes on past the chart's edge";
    Sail(end, 180, 40);
    EXPECT_EQ(View().GetMapFileName(), chart);
    EXPECT_TRUE(Shows(start)) << "the boat is back on the chart";
}

TEST_F(UnderWay, TheCourseLineAheadIsDrawnOnlyWithCourseProjectionTicked) {
    REQUIRE_SAMPLES();
    const QString chart = AddSanDiegoChart();
    const TLatLong boat{32.640, -117.130};
    Clock.Advance(10s);
    Device.Report(boat, SixKnots, 270);
    ASSERT_TRUE(WaitUntil([&] { return View().GetMapFileName() == chart; }));
    // Two minutes at six knots: some 370 m to the west.
    const TLatLong ahead = GreatCircleDestination(boat, SixKnots / 3.6 * 120, 270);
    Clock.Advance(10s);
    Device.Report(boat, SixKnots, 270);
    Settle();
    ASSERT_TRUE(Shows(boat) && Shows(ahead));
    const QPointF from = *View().LatLonToScreen(boat);
    const QPointF to = *View().LatLonToScreen(ahead);
    ASSERT_GT(from.x() - to.x(), 40) << "the vector is long enough to be seen";
    // Counts the red pixels at 21 points from `share` of the way along the vector, a fiftieth of it apart.
    const auto redOnTheLine = [&](double share = 0.3) {
        const QImage image = View().grab().toImage();
        const double ratio = image.devicePixelRatio();
        int red = 0;
        for (int step = 0; step <= 20; ++step) {
            const QPointF point = from + (to - from) * (share + step * 0.02);
            const QColor colour = image.pixelColor((point * ratio).toPoint());
            red += colour.red() > 200 && colour.green() < 60 && colour.blue() < 60;
        }
        return red;
    };

    Run("Gps");
    auto& gps = App().Get<TCvnGPSForm>();
    ASSERT_TRUE(Child<QCheckBox>(gps, "VectorCheckBox").isChecked());
    ASSERT_FALSE(Child<QCheckBox>(gps, "ProjectionCheckBox").isChecked());
    gps.hide();
    Settle();
    Screenshot(Window(), "course_vector_only");
    EXPECT_EQ(redOnTheLine(), 0) << "the course vector alone steers the view and draws nothing";

    Run("Gps");
    Child<QCheckBox>(gps, "ProjectionCheckBox").setChecked(true);
    gps.hide();
    Clock.Advance(10s);
    Device.Report(boat, SixKnots, 270);
    Settle();
    Screenshot(Window(), "course_projection");
    EXPECT_EQ(redOnTheLine(), 21) << "the course projection is drawn ahead of the vessel";
    EXPECT_EQ(redOnTheLine(1.05), 0) << "and ends where the vessel will be in two minutes";
}

TEST_F(UnderWay, AWaypointWithoutLinksSoundsTheAlarmAndSaysSoEveryTimeTheBoatComesNear) {
    TSoundLog sounds;
    const TLatLong buoy{32.62, -117.12};
    App().Get<TWaypointLibrary>().AddWaypointAt(buoy).SetProximity(100);
    // Three passes from the south-west through the middle of its 100 m circle, each from 300 m away.
    for (int pass = 0; pass < 3; ++pass) {
        SailThrough(buoy);
        auto* notice = Window().findChild<QMessageBox*>("ProximityNotice");
        ASSERT_TRUE(notice && notice->isVisible()) << "pass " << pass;
        EXPECT_TRUE(notice->text().contains("near")) << notice->text().toStdString();
        if (pass == 0) Screenshot(*notice, "proximity_notice");
        delete notice;
    }
    EXPECT_EQ(sounds.Played, QStringList({"alarm", "alarm", "alarm"}));
}

TEST_F(UnderWay, AnAlarmThatCannotBeHeardIsShownAndTheStatusBarNamesEachUnheardSoundOnce) {
    TSoundLog sounds;
    sounds.Fails = true;
    const QString horn = WriteHomeFile("sounds/horn.wav", "RIFF");
    auto& waypoints = App().Get<TWaypointLibrary>();
    const TLatLong buoy{32.62, -117.12};
    waypoints.AddWaypointAt(buoy).SetProximity(100);
    const TLatLong beacon = GreatCircleDestination(buoy, 2000, 45);
    TCvnWP& linked = waypoints.AddWaypointAt(beacon);
    linked.SetProximity(100);
    linked.AddWaypointLink(horn);
    auto& pane = Child<QLabel>(Window(), "UnheardSoundsPane");
    EXPECT_FALSE(pane.isVisible());

    // Through the buoy twice, then through the beacon whose own sound fails too.
    QStringList said;
    for (const TLatLong& mark : {buoy, buoy, beacon}) {
        SailThrough(mark);
        auto* notice = Window().findChild<QMessageBox*>("ProximityNotice");
        ASSERT_TRUE(notice && notice->isVisible()) << "an alarm not heard is shown, near " << said.size();
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "nothing stands in front of the chart";
        said << pane.toolTip();
        // At the window's usual width: as much as fits, plainly cut short, or the whole text.
        const QString shown = pane.text();
        EXPECT_TRUE(shown == said.back() || (shown.endsWith(u'…') && said.back().startsWith(shown.chopped(1))))
            << shown.toStdString();
        EXPECT_LE(pane.fontMetrics().horizontalAdvance(shown), pane.contentsRect().width()) << shown.toStdString();
        if (mark == beacon) Screenshot(Window(), "unheard_alarm");
        delete notice;
    }
    EXPECT_TRUE(pane.isVisible());
    EXPECT_EQ(said[0], "Alarms are shown, but not heard: alarm.wav could not be played.");
    EXPECT_EQ(said[1], said[0]) << "each sound is named once";
    EXPECT_EQ(said[2], "Alarms are shown, but not heard: alarm.wav, horn.wav could not be played.");
    EXPECT_EQ(sounds.Played, QStringList({"alarm", "alarm", "horn", "alarm"}));
    // In a window of 1000 pixels the notice gives way: the position, the datum and the time are not cut.
    Window().resize(1000, 700);
    Settle();
    for (const char* name : {"GpsLocationPane", "DatumStatusPane", "TimeStatusPane", "TzStatusPane"}) {
        const auto& other = Child<QLabel>(Window(), name);
        EXPECT_GE(other.width(), other.sizeHint().width()) << name;
    }
}

TEST_F(UnderWay, TheSounderShowsTheDepthAndValuesThatNoSentenceRefreshesGoUnknown) {
    REQUIRE_SAMPLES();
    // A plotter under way on the IJsselmeer: GGA at -4 m with 12 satellites and HDOP 0.6; DBT ends at 6.1 m.
    const QByteArray plotter = ReadWholeFile(SamplePath("nmea/bundg_zeus_9.log"));
    const auto& receiver = App().Get<TGpsReceiver>();
    const TCvn3Track* track = nullptr;
    /// Another receiver that gives only RMC, for ten minutes.
    const auto sailOnRmcAlone = [&] {
        TLatLong position = receiver.Fix().Location;
        for (int fix = 0; fix < 60; ++fix) {
            position = GreatCircleDestination(position, TenSecondsAtSixKnots, 90);
            Clock.Advance(10s);
            Device.Play(BuildRmcSentence(
                {.Valid = true, .Location = position, .Time = NowUtc(), .Speed = SixKnots, .Course = 90}));
        }
        track = App().Get<TTrackLibrary>().ActiveTrack();
        return track ? track->Points().back().Altitude : 0;
    };
    Device.Play(plotter);
    EXPECT_EQ(Readout("AltitudeReadout"), "-4.0 m");
    EXPECT_EQ(Readout("DilutionReadout"), "0.6");
    EXPECT_TRUE(Child<TStatusLamp>(App().Get<TCvnGPSForm>(), "FixStatus").text().endsWith("12 satellites"));
    EXPECT_EQ(Readout("DepthReadout"), "off") << "the depth sentences are not read until they are chosen";

    Run("TrackRecord");
    EXPECT_EQ(sailOnRmcAlone(), UnknownAltitude) << "the plotter's altitude is not logged ten minutes on";
    for (const char* readout : {"AltitudeReadout", "DilutionReadout"}) EXPECT_EQ(Readout(readout), "") << readout;
    EXPECT_FALSE(Child<TStatusLamp>(App().Get<TCvnGPSForm>(), "FixStatus").text().contains("satellites"));

    // The advanced preferences choose DBT: the sounder's depth shows and is logged in place of the altitude.
    User.Accept("AdvancedWarningDlg").Accept("AdvancedPrefsDlg", [](QDialog& dialog) { Press(dialog, "DBTCheckBox"); });
    Run("AdvancedPreferences");
    Device.Play(plotter);
    EXPECT_EQ(Readout("DepthReadout"), "6.1 m");
    EXPECT_NEAR(track->Points().back().Altitude, -6.1, 0.15);
    Screenshot(App().Get<TCvnGPSForm>(), "gps_window_with_depth");
    Run("BriefGps");
    auto& brief = Child<QWidget>(Window(), "BriefGPSForm");
    Settle();
    EXPECT_EQ(Child<TReadout>(brief, "DepthReadout").Text(), "6.1 m") << "the brief window shows the depth too";
    Screenshot(brief, "brief_gps_with_depth");
    EXPECT_EQ(sailOnRmcAlone(), UnknownAltitude);
    EXPECT_EQ(Readout("DepthReadout"), "");
}

}  // namespace
