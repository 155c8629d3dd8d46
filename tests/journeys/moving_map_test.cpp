/*
 * Drives the whole application with a simulated NMEA receiver and a hand-stepped clock, and checks
 * what the map view, the status panes, the track log, the alarms and the choice of chart make of
 * the boat's positions. A typical test opens a chart, runs commands by name, lets Device report
 * fixes while Clock advances, calls Settle, and then reads the map's file name, the place of a
 * position on the screen or the colours of a screenshot. Answers to dialogs are handed to User
 * before the step that opens the dialog. Tests that read sample charts or logs call
 * REQUIRE_SAMPLES before touching them; others draw blank charts and file them in the library.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QSet>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <QTreeWidget>

#include "app/maps/map_opener.h"
#include "app/new_map/blank_map.h"
#include "app/vessel/anchor_circle.h"
#include "app/vessel/vessel_follower.h"
#include "charts/ui/s57_map.h"
#include "core/geo/angles.h"
#include "core/geo/great_circle.h"
#include "core/profile/program_folders.h"
#include "geodesy/entry/location_edit.h"
#include "geodesy/text/location_text.h"
#include "geodesy/ui/plot_point_window.h"
#include "gps/navigation/anchor_watch.h"
#include "gps/navigation/navigator.h"
#include "gps/nmea/nmea_writer.h"
#include "gps/ui/anchor_window.h"
#include "gps/ui/gps_window.h"
#include "gps/ui/instruments/status_lamp.h"
#include "libraries/routes/route_library.h"
#include "libraries/routes/ui/routes_window.h"
#include "libraries/tracks/track_library.h"
#include "libraries/tracks/ui/track_explorer.h"
#include "libraries/tracks/ui/tracks_window.h"
#include "libraries/ui/point_grid.h"
#include "libraries/waypoints/proximity_watch.h"
#include "libraries/waypoints/ui/waypoints_window.h"
#include "libraries/waypoints/waypoint.h"
#include "libraries/waypoints/waypoint_file.h"
#include "libraries/waypoints/waypoint_library.h"
#include "maplibrary/map_library.h"
#include "mapview/map_view.h"
#include "places/ui/place_names_window.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "support/app/journey.h"
#include "support/gps/nmea_receiver.h"
#include "support/mapview/map_view_test.h"
#include "support/sound_log.h"

namespace {

using namespace std::chrono_literals;

// Clock and Device are members, so they exist before SetUp runs and stay alive through the test's
// body and TearDown. Each test gets a fixture of its own, and with it a clock and a receiver that
// no other test has moved.
class MovingMap : public Journey {
protected:
    void SetUp() override {
        Journey::SetUp();
        // Comes after the base set-up because it asks the application for its receiver. From here
        // on, what Device plays or reports reaches the program as sentences from a GPS would.
        Device.ConnectTo(App().Get<TGpsReceiver>());
    }

    TCvnMap& View() { return App().Get<TCvnMap>(); }
    QString Pane(const char* name) { return Child<QLabel>(Window(), name).text(); }

    // Being converted is not enough: LatLonToScreen may give no point at all, which counts as not
    // shown, and a point it does give must also lie inside the viewport of the current projection.
    bool Shows(const TLatLong& position) {
        const auto point = View().LatLonToScreen(position);
        return point && View().Projection().Viewport().contains(*point);
    }

    // Returns nothing because the ASSERT macros inside it need a void function. A failed ASSERT
    // there ends this helper alone and not the test that called it, so the callers make it their
    // last step.
    void SailOffTheChartAndBack(const QString& chart, const std::function<void()>& open, const char* name);
    /// As Maps > Open Map File does.
    void OpenMapFile(const QString& file) {
        // The file is named before the command runs, since the command asks for it while Run is
        // still under way.
        User.File(file);
        Run("OpenMapFile");
    }

    /// Pixels of that colour, give or take `tolerance` in each channel, in the whole map area as the user sees it.
    int PixelsOf(QRgb colour, int tolerance = 0) {
        // RGB32 holds one 32-bit value per pixel, which is what lets the scan lines below be read
        // as arrays of QRgb whatever format the screenshot came in.
        const QImage shown = Screenshot(View(), "").convertToFormat(QImage::Format_RGB32);
        const auto near = [&](QRgb pixel) {
            // Each channel is compared on its own and the alpha is ignored. For the ring colour
            // (230, 120, 0) with a tolerance of 40, red from 190 to 255, green from 80 to 160 and
            // blue from 0 to 40 all count, which takes in edges blended with the chart. With a
            // tolerance of 0 only the exact colour counts.
            return std::abs(qRed(pixel) - qRed(colour)) <= tolerance &&
                   std::abs(qGreen(pixel) - qGreen(colour)) <= tolerance &&
                   std::abs(qBlue(pixel) - qBlue(colour)) <= tolerance;
        };
        int count = 0;
        for (int y = 0; y < shown.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(shown.constScanLine(y));
            count += static_cast<int>(std::count_if(line, line + shown.width(), near));
        }
        return count;
    }
    // Counts exact matches only, so pixels blended at the symbol's edge are left out. The tests
    // therefore ask for more than 30 pixels and not for a certain size.
    int BoatPixels() { return PixelsOf(qRgb(225, 45, 35)); }
    /// Different colours in the whole map area: an even sea has a handful, a chart hundreds.
    int ColoursShown() {
        // The conversion also gives every pixel the same alpha, so that two pixels of one colour
        // are one entry in the set.
        const QImage shown = Screenshot(View(), "").convertToFormat(QImage::Format_RGB32);
        QSet<QRgb> colours;
        for (int y = 0; y < shown.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(shown.constScanLine(y));
            colours.unite(QSet<QRgb>(line, line + shown.width()));
        }
        return static_cast<int>(colours.size());
    }

    /// A plain chart of 0.1 degrees square, filed in the library.
    QString AddBlankChart(const QString& name, double west) {
        // The area is given as north, west, south, east. With west at 8.0 the chart covers 47.0 to
        // 47.1 N and 8.0 to 8.1 E, so a second chart made with west at 8.1 joins it without a gap.
        TBlankMap chart{.MapName = name, .Area = {47.1, west, 47.0, west + 0.1}};
        chart.FitHeight();
        // The picture is drawn and saved first, because the record is made from the saved file and
        // the library files that record. The name returned is the one that FindMapByFilePath looks
        // up and that GetMapFileName gives once the chart is open, so tests compare with it
        // directly.
        return App().Get<TMapLibrary>().AddMapToFolder("\\New", chart.MakeRecord(SaveBlankMap(chart.Draw())))->FileName;
    }

    // Tests step this clock by hand, so a fix can grow 7 seconds or 2 minutes old without the test
    // waiting that long.
    TManualClock Clock;
    TSimulatedNmeaReceiver Device;
};

/// "ddmm.mmm", as NMEA writes an eastern longitude.
QString FormatNmeaLongitude(double degrees) {
    // Takes degrees from 0 upwards. For 8.05 the whole part is 8, padded to "008", and the rest is
    // 0.05 * 60 = 3 minutes, written as "03.000" in six places, which gives "00803.000". Without
    // the zeros in front the degrees and minutes could not be told apart by position.
    const int whole = static_cast<int>(degrees);
    return QString("%1%2").arg(whole, 3, 10, QChar('0')).arg((degrees - whole) * 60, 6, 'f', 3, QChar('0'));
}

TEST_F(MovingMap, TheFirstStartShowsAWorldThatCanBeMoved) {
    ASSERT_TRUE(View().HostAs<TCvnS57Map>());
    Screenshot(Window(), "first_start");
    const TLatLong lesotho{-29.5, 28.3};
    const QPoint there = View().LatLonToScreen(lesotho)->toPoint();
    const double scale = View().GetVectorScale();
    // A wheel notch is 120 in Qt, so 480 is four notches. The pointer stands on the place itself
    // while the wheel turns, and the vector scale falls as the map is zoomed in.
    TurnWheel(View(), there, 480);
    EXPECT_LT(View().GetVectorScale(), scale / 2);
    Run("GrabMode");
    const QPointF before = *View().LatLonToScreen(lesotho);
    DragMouse(View(), {{300, 300}, {320, 310}, {340, 330}});
    // The ground goes with the pointer: the drag ends at (340, 330) after starting at (300, 300),
    // a shift of (40, 30). The starting point is read after the zoom, as the zoom may have moved
    // it, and 10 pixels of slack are allowed.
    EXPECT_LT(QLineF(*View().LatLonToScreen(lesotho), before + QPointF(40, 30)).length(), 10);

    Run("DistanceMode");
    DragMouse(View(), {{300, 300}, {400, 300}});
    EXPECT_TRUE(Pane("StatusPane").contains("km"));
    View().SetOrientation(CVN_OTHER_UP, 90);
    // Angles on the screen count from straight up. With 90 degrees turned to the top, south at 180
    // is drawn at 180 - 90 = 90, which is to the right.
    EXPECT_NEAR(View().BearingToScreenAngle(lesotho, 180), 90, 0.5);
}

TEST_F(MovingMap, TheBoatStaysInViewOnTheWorldMapAsItSailsAcross180Degrees) {
    ASSERT_TRUE(View().HostAs<TCvnS57Map>());
    // Makes the view about 4 degrees wide, at 111 km a degree. The scale is the ground's width
    // divided by the view's width in metres, which is pixels / dpi * 0.0254. A view of 800 pixels
    // at 96 dpi would give 555 m per pixel and a scale of about 1:2.1 million.
    View().SetVectorScale(4 * 111'000.0 / View().width() * TMapProjection::DefaultDpi / 0.0254);
    for (const double longitude : {179.5, -179.5, -179.0, -178.0, -177.0, -176.0, -175.0}) {
        Device.Report({-17, longitude}, 20, 90);
        Clock.Advance(4s);
        Settle();
        ASSERT_TRUE(Shows({-17, longitude})) << longitude;
    }
    // The last fix is at 175 W, so the centre must be a negative longitude near it. A centre left
    // behind at 179.5 E, or one written as 185, fails here even if the boat was found in view.
    EXPECT_LT(View().GetCenter().Longitude, -170);
    Screenshot(Window(), "boat_east_of_180");
}

// Recording switched off and on again: the first fix logged after the pause starts a segment, also when the fixes
// before it lay too near the last point to be logged, so that no line is drawn over the stretch that was not recorded.
TEST_F(MovingMap, AfterAPauseInRecordingTheFirstFixLoggedStartsASegment) {
    const TLatLong start{47, 8};
    Run("TrackRecord");
    Device.Report(start, 5, 0);
    Settle();
    // The pointer is taken once and used to the end, so the test also shows that recording goes on
    // in the same track after the pause and does not begin another.
    const TCvn3Track* track = App().Get<TTrackLibrary>().ActiveTrack();
    ASSERT_TRUE(track);
    ASSERT_EQ(track->Count(), 1);
    // The same command switches recording off again. The next fix, 2 km to the east, must leave no
    // point, which the count of 1 further down confirms.
    Run("TrackRecord");
    Device.Report(GreatCircleDestination(start, 2000, 90), 5, 90);
    Settle();
    Run("TrackRecord");
    // Back beside the last point logged: too near to be logged.
    Device.Report(GreatCircleDestination(start, 5, 0), 5, 0);
    Settle();
    ASSERT_EQ(track->Count(), 1);
    Device.Report(GreatCircleDestination(start, 100, 0), 5, 0);
    Settle();
    ASSERT_EQ(track->Count(), 2);
    EXPECT_TRUE(track->Points().back().StartsSegment());
    Device.Report(GreatCircleDestination(start, 200, 0), 5, 0);
    Settle();
    ASSERT_EQ(track->Count(), 3);
    EXPECT_FALSE(track->Points().back().StartsSegment()) << "only the first after the pause";
}

// The reduction of the track being logged is undone with the fixes logged since; once the track was edited otherwise,
// the undo would put back the old points alone, so it is no longer offered and every fix stays.
TEST_F(MovingMap, UndoReductionOfTheLoggingTrackIsWithdrawnByAnyOtherEditAndNoFixIsLost) {
    const TLatLong start{47, 8};
    // Steps are numbered from the start of the voyage, so a later call goes on where the last one
    // ended. sail(12, 3) reports steps 12 to 14, at 1200, 1300 and 1400 m north of the start, with
    // step 13 set 30 m to the east. Each fix comes 10 seconds after the one before.
    const auto sail = [&](int first, int count) {
        for (int step = first; step < first + count; ++step) {
            Clock.Advance(10s);
            // A zigzag, so that the reduction leaves points out.
            Device.Report(GreatCircleDestination(GreatCircleDestination(start, 100.0 * step, 0), step % 2 * 30.0, 90),
                          5, 0);
            Settle();
        }
    };
    Run("TrackRecord");
    sail(0, 12);
    TCvn3Track& log = *App().Get<TTrackLibrary>().ActiveTrack();
    ASSERT_EQ(log.Count(), 12);
    TTrackExplorer& explorer = App().Get<TGPSTrackForm>().ShowTrackExplorer(log);
    auto& undo = *explorer.findChild<QAction*>("UndoButton");
    // Both edits are tried on the same track, one after the other. The second round reduces what
    // the first round left, and so shows that the undo is offered afresh after it was withdrawn.
    const std::vector<std::pair<const char*, std::function<void()>>> edits = {
        {"Calculate Speed", [&] { Press(explorer, "RecalcButton"); }},
        {"Toggle Segment", [&] {
             auto& grid = explorer.Grid();
             // The signal stands in for a right click. The point lies one pixel below the top of
             // row 1, so it is on the second point and not on the border with the first.
             emit grid.customContextMenuRequested({5, grid.rowViewportPosition(1) + 1});
             Press(explorer, "ToggleSegment");
             Child<QMenu>(explorer, "GridPopupMenu").close();
             Settle();
         }}};
    int next = 12;
    for (const auto& [name, edit] : edits) {
        SCOPED_TRACE(name);
        User.Accept("TrackReduceDlg", [](QDialog& dialog) { Press(dialog, "ReduceButton"); });
        Press(explorer, "ReduceButton");
        // Tells that the reduction dialog did come up and was answered. Otherwise the checks on
        // the undo below would be about a reduction that never took place.
        ASSERT_TRUE(User.Finished());
        ASSERT_TRUE(undo.isEnabled());
        sail(next, 3);
        next += 3;
        EXPECT_TRUE(undo.isEnabled()) << "logging alone keeps the undo";
        // Taken after the three new fixes and before the edit. Neither edit adds or removes
        // points, so the count and the last position must be the same at the end of the round.
        const TLatLong lastFix = log.Points().back().Location;
        const int count = log.Count();
        edit();
        EXPECT_FALSE(undo.isEnabled()) << "the edit withdraws the undo";
        // QAction ignores trigger() while it is disabled, so this must change nothing. An undo
        // that still ran would put back the points from before the reduction and lose the three
        // fixes logged since.
        undo.trigger();
        Settle();
        EXPECT_EQ(log.Count(), count);
        EXPECT_EQ(log.Points().back().Location, lastFix) << "the fixes logged since the reduction are kept";
    }
}

TEST_F(MovingMap, ALogMovesTheBoatGrowsTheTrackAndRaisesBothAlarms) {
    REQUIRE_SAMPLES();
    const auto& receiver = App().Get<TGpsReceiver>();
    const QByteArray log = ReadWholeFile(SamplePath("nmea/taiohae_sailing.nmea"));
    // Looks from a tenth of the log onwards for a line that begins with "$" and cuts just after
    // the line break. Both parts then hold whole sentences; a cut in the middle would lose the one
    // it fell in.
    const qsizetype split = log.indexOf("\n$", log.size() / 10) + 1;
    View().SetVectorScale(5000);
    Run("TrackRecord");
    Device.Play(log.first(split));
    const TLatLong start = receiver.Fix().Location;
    ASSERT_TRUE(Shows(start));

    auto& anchor = App().Get<TAnchorWatch>();
    anchor.Arm(start);
    EXPECT_EQ(App().Get<TAnchorCircle>().Circle().Count(), 73);
    // The alarm distance is half the way from the start to this point. The boat is thus outside
    // the ring when the counter is connected, at twice its radius, and has to sail into it during
    // the second part of the log.
    const TLatLong whereItEnds{-8.91855, -140.10038};
    App()
        .Get<TWaypointLibrary>()
        .AddWaypointAt(whereItEnds)
        .SetProximity(SolveGeodesic(start, whereItEnds).Distance / 2);
    int proximityAlarms = 0;
    QObject::connect(&App().Get<TProximityWatch>(), &TProximityWatch::OnAlarm, &App(), [&] { ++proximityAlarms; });

    Device.Play(log.sliced(split));

    const TLatLong end = receiver.Fix().Location;
    EXPECT_TRUE(Shows(end));
    EXPECT_EQ(Pane("GpsLocationPane"), "GPS: " + FormatLocation(end));
    EXPECT_EQ(anchor.GetWatchState(), WatchState::Alarm);
    EXPECT_GE(proximityAlarms, 1);
    const TCvn3Track& track = *App().Get<TTrackLibrary>().ActiveTrack();
    // No path between two points is shorter than the straight one, so a complete track is at least
    // that long. The tenth allowed leaves room for fixes at the ends that were not logged.
    EXPECT_GT(track.GetLength(), SolveGeodesic(start, end).Distance * 0.9);
}

TEST_F(MovingMap, ARecordedDifferentialFixKeepsTheAgeOfItsCorrection) {
    // Before the first position there is nothing to mark, not even 0/0.
    App().Commands.Refresh();
    EXPECT_FALSE(App().Commands.Find("ManOverboard")->isEnabled());
    Run("TrackRecord");
    // Plays a GGA sentence, which carries the quality and the age of the correction, and an RMC
    // sentence with the same time and place, and returns a copy of the last point logged. The
    // latitudes used differ by half a minute, about 926 m, so that each fix lies far enough from
    // the last to become a point of its own.
    const auto fix = [this](const QByteArray& latitude, char quality, const QByteArray& age) {
        const QByteArray mode = quality == '2' ? "D" : "A";
        Device.Play(Sentence("$GPGGA,123519," + latitude + ",N,01131.000,E," + QByteArray(1, quality) +
                             ",08,0.9,545.4,M,46.9,M," + age + ",0120") +
                    Sentence("$GPRMC,123519,A," + latitude + ",N,01131.000,E,5.0,84.4,291226,,," + mode));
        const TCvn3Track& track = *App().Get<TTrackLibrary>().ActiveTrack();
        return track.GetPoint(track.Count() - 1);
    };
    const TCvnTrackPoint corrected = fix("4807.038", '2', "6.6");
    EXPECT_TRUE(corrected.IsDifferential());
    // The age of 6.6 seconds is kept as a whole number and rounded, not cut off, which would give
    // 6.
    EXPECT_EQ(corrected.DifferentialAge, 7);
    App().Commands.Refresh();
    EXPECT_TRUE(App().Commands.Find("ManOverboard")->isEnabled());
    const TCvnTrackPoint plain = fix("4807.538", '1', "");
    EXPECT_FALSE(plain.IsDifferential());
    EXPECT_EQ(plain.DifferentialAge, 0);
    // A correction of unknown age is stored as the log imports store it, not as a fresh one.
    const TCvnTrackPoint unknown = fix("4808.038", '2', "");
    EXPECT_TRUE(unknown.IsDifferential());
    EXPECT_EQ(unknown.DifferentialAge, 255);
}

TEST_F(MovingMap, AChartFollowsTheBoatAndComesBackAfterARestart) {
    REQUIRE_SAMPLES();
    const QString chart = SamplePath("bsb/SanDiego_2.KAP");
    Window().OpenFiles({chart});
    // The GPS and compass dashboards are shown from the first start.
    Run("TrackRecord");
    TLatLong position = View().GetCenter();
    // Thirty steps of 40 m with the course turning by 2 degrees each time, from 90 to 148, so the
    // boat leaves the middle of the view by 1200 m along a curve.
    for (int leg = 0; leg < 30; ++leg) {
        position = GreatCircleDestination(position, 40, 90 + leg * 2);
        Device.Report(position, 11, 90 + leg * 2);
        Clock.Advance(4s);
        ASSERT_TRUE(Shows(position));
    }
    Run("ManOverboard");
    auto& waypoints = App().Get<TWaypointLibrary>();
    const auto marked = waypoints.ItemsOf(*waypoints.FindFolder("\\Waypoints\\MOB"));
    EXPECT_LT(SolveGeodesic(marked.at(0)->Location(), position).Distance, 1);
    // Written at once: the file on the disk holds the mark and the track up to it.
    TWaypointLibrary stored;
    OpenWaypointFile(stored, GetWaypointsFolder() + "CURRENT.WPT");
    ASSERT_EQ(stored.ItemCount(), 1u);
    EXPECT_EQ(stored.AllItems().front()->Location(), marked.at(0)->Location());
    const TTrackLibrary& live = App().Get<TTrackLibrary>();
    const TCvn3Track* logged = live.ActiveTrack();
    TTrackLibrary tracks;
    tracks.LoadTrackLibrary(GetTracksFolder());
    // Kept in a named vector because find_if returns an iterator into it, which is used below and
    // would dangle if the list were a temporary.
    const std::vector<TCvn3Track*> kept = tracks.AllItems();
    // The library read from the disk has objects of its own, so the track is matched by its path
    // in the library and not by its address.
    const auto saved = std::ranges::find_if(
        kept, [&](const TCvn3Track* track) { return tracks.PathOf(track) == live.PathOf(logged); });
    ASSERT_NE(saved, kept.end());
    EXPECT_EQ((*saved)->Count(), logged->Count());
    Screenshot(Window(), "under_way");
    Run("Night");
    Screenshot(Window(), "under_way_night");

    // The command switches the following off, so the centre must stay exactly as it was although
    // the next fix is 2 km away.
    Run("CenterGps");
    const TLatLong centre = View().GetCenter();
    Device.Report(GreatCircleDestination(position, 2000, 0));
    EXPECT_EQ(View().GetCenter(), centre);
    EXPECT_FALSE(Child<QLabel>(Window(), "GpsLocationPane").autoFillBackground());
    // Right of the position, a light in the GPS window's colours tells at once what the receiver says of its fix.
    const auto mark = [&] {
        // A hidden pane gives a default QColor, which is invalid and equals no lamp's colour, so a
        // light that is not shown cannot pass for one that is. isVisibleTo asks whether the pane
        // is shown within the window, whether or not the window itself is on the screen.
        const auto& pane = Child<QLabel>(Window(), "GpsStatPane");
        return pane.isVisibleTo(&Window()) ? pane.palette().color(QPalette::WindowText) : QColor();
    };
    EXPECT_EQ(mark(), LampColor(Lamp::Good));
    Device.Play(BuildRmcSentence({.Valid = false, .Location = position, .Time = NowUtc()}));
    EXPECT_EQ(mark(), LampColor(Lamp::Off)) << "a no fix that the receiver reports shows before the position ages";
    EXPECT_TRUE(Pane("GpsLocationPane").startsWith("GPS: ")) << "the last position stays";
    Device.Report(GreatCircleDestination(position, 2000, 0));
    EXPECT_EQ(mark(), LampColor(Lamp::Good));
    Device.Unplug();
    Clock.Advance(7s);
    EXPECT_TRUE(Child<QLabel>(Window(), "GpsLocationPane").autoFillBackground()) << "An old fix is marked";
    // By night too the marked pane is read at a glance: its text stands out from its ground, an old fix's and a lost
    // one's, by at least the ratio of luminance that large text wants.
    const auto luminance = [](const QColor& colour) {
        const auto linear = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
        return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
    };
    const auto contrast = [&] {
        const QPalette palette = Child<QLabel>(Window(), "GpsLocationPane").palette();
        // The list form of std::minmax returns its two values as copies, so they outlive the
        // temporaries they came from; the form with two arguments returns references. Sorting them
        // lets the ratio serve for dark text on light and light on dark alike: black and white
        // give 1.05 / 0.05 = 21, two equal colours 1.
        const auto [dark, light] =
            std::minmax({luminance(palette.color(QPalette::Window)), luminance(palette.color(QPalette::WindowText))});
        return (light + 0.05) / (dark + 0.05);
    };
    EXPECT_GE(contrast(), 3.0) << "an old fix";
    Clock.Advance(60s);
    EXPECT_GE(contrast(), 3.0) << "a lost fix";
    Screenshot(Window(), "lost_fix_night");

    Restart();
    EXPECT_EQ(View().GetMapFileName(), chart);
    // A first start follows the GPS, so finding Nothing here shows that the choice made above was
    // stored and not just set to its default.
    EXPECT_EQ(App().Get<TVesselFollower>().Centring(), CentreOn::Nothing);
}

/// Opens the chart in the way given, and sails from its middle off its eastern edge and back.
void MovingMap::SailOffTheChartAndBack(const QString& chart, const std::function<void()>& open, const char* name) {
    open();
    ASSERT_EQ(View().GetMapFileName(), chart);
    // A zoom set by hand, so that the check at the end can tell a chart that came back as it was
    // left from one opened afresh.
    View().SetZoom(0.25);
    Run("TrackRecord");
    // Copied, because the map record of the view is another one as soon as the world map has taken
    // over, while the edges of this chart are still needed on the way back.
    const TCvnMapInfo record = *View().GetMapRecord();
    TLatLong position = View().GetCenter();
    const auto sail = [&](double course) {
        position = GreatCircleDestination(position, 300, course);
        Clock.Advance(4s);
        Device.Report(position, 11, course);
        Settle();
    };
    // Stops at the first fix beyond the edge. The limit of 200 fixes, 60 km, ends the loop even if
    // the chart never stops containing the position.
    for (int fix = 0; fix < 200 && record.ContainsLatLon(position); ++fix) sail(90);
    sail(90);
    EXPECT_GT(BoatPixels(), 30) << "the boat is drawn on the chart";
    sail(90);
    Screenshot(Window(), QString("off_the_chart_") + name);
    EXPECT_EQ(View().GetMapFileName(), WorldMapPath);
    EXPECT_TRUE(Shows(position));
    EXPECT_GT(BoatPixels(), 30) << "the boat is drawn off the chart";
    EXPECT_FALSE(Pane("GpsLocationPane").contains("off the map"));

    // The boat is at most 900 m beyond the edge by now: up to 300 m when the loop ended and 300 m
    // for each of the two fixes after it. Five fixes back make 1500 m, so it ends well inside the
    // chart.
    for (int fix = 0; fix < 5; ++fix) sail(270);
    ASSERT_TRUE(record.ContainsLatLon(position));
    Screenshot(Window(), QString("back_on_the_chart_") + name);
    EXPECT_EQ(View().GetMapFileName(), chart);
    EXPECT_EQ(View().GetZoom(), 0.25);
    EXPECT_TRUE(Shows(position));
    EXPECT_GT(BoatPixels(), 30);
}

TEST_F(MovingMap, WithAutoloadAChartOpenedFromItsFileGivesWayToTheWorldMapUntilItTakesTheBoatBackAsItWas) {
    REQUIRE_SAMPLES();
    Run("Autoload");
    // The command toggles the setting, so this makes sure that it was switched on and not off.
    ASSERT_TRUE(AutoloadMaps.Get());
    const QString chart = SamplePath("bsb/SanDiego_2.KAP");
    SailOffTheChartAndBack(
        chart, [&] { OpenMapFile(chart); }, "autoload_from_file");
}

TEST_F(MovingMap, FarNorthTheWorldMapTakesOverShowingTheGroundThatTheChartShowed) {
    // At 78 N the world map's own scale, which holds along the meridian, and the scale across the screen part by far.
    TBlankMap north{.MapName = "North", .Area = {78.1, 8.0, 78.0, 8.1}, .MapWidth = 800, .MapHeight = 800};
    auto& library = App().Get<TMapLibrary>();
    const QString chart = library.AddMapToFolder("\\New", north.MakeRecord(SaveBlankMap(north.Draw())))->FileName;
    View().OpenMapRecord(*library.FindMapByFilePath(chart));
    TLatLong position{78.05, 8.05};
    View().CenterOn(position);
    Run("Autoload");
    ASSERT_TRUE(AutoloadMaps.Get());
    const TCvnMapInfo record = *View().GetMapRecord();
    double onChart = 0;
    QString paneOnChart;
    // The scale and the pane's text are read before each move, so after the loop they hold the
    // last values seen while the chart was still open. From the middle to the edge is 0.05 degrees
    // of longitude, about 1.16 km at 78 N, so the boat is outside after four fixes, far below the
    // limit of 100.
    for (int fix = 0; fix < 100 && View().GetMapFileName() == chart; ++fix) {
        onChart = View().GetScreenScale();
        paneOnChart = Pane("MapScalePane");
        position = GreatCircleDestination(position, 300, 90);
        Clock.Advance(4s);
        Device.Report(position, 11, 90);
        Settle();
    }
    ASSERT_FALSE(record.ContainsLatLon(position));
    Screenshot(Window(), "off_the_chart_far_north");
    ASSERT_EQ(View().GetMapFileName(), WorldMapPath);
    // Also shows that the loop ran at least once, as the value starts at 0, and guards the
    // division below.
    ASSERT_GT(onChart, 0);
    // The scale across the screen is compared, not the vector scale. At 78 N a degree of longitude
    // covers only about a fifth of the ground of a degree of latitude, so matching the wrong one
    // would miss the 1 percent by far.
    EXPECT_NEAR(View().GetScreenScale() / onChart, 1, 0.01) << "the same ground across the screen";
    EXPECT_EQ(Pane("MapScalePane"), paneOnChart);
    EXPECT_TRUE(Shows(position));
}

TEST_F(MovingMap, AHarbourChartStaysWhileTheBoatIsOnTheScreenBesideItsBorder) {
    REQUIRE_SAMPLES();
    // Manele Bay: the chart's border runs along 20.73848 N, with about 130 m of the picture below it.
    const QString chart = SamplePath("bsb/19347_2.KAP");
    // Both rounds run in the same application. The first leaves the boat 3 km off, so each round
    // opens the chart and centres it anew. The round without the switch has to be first, since
    // Auto Scale stays on once its command has run.
    for (const bool autoScale : {false, true}) {
        SCOPED_TRACE(autoScale ? "Auto Scale" : "no automatic switch");
        if (autoScale) Run("AutoScale");
        OpenMapFile(chart);
        ASSERT_EQ(View().GetMapFileName(), chart);
        View().SetZoom(1);
        const TCvnMapInfo record = *View().GetMapRecord();
        TLatLong position{20.7400, -156.8830};
        View().CenterOn(position);
        // South at 6 knots, a fix every 4 s: across the border and 40 m beyond it.
        for (int fix = 0; fix < 40 && position.Latitude > 20.7381; ++fix) {
            // From 20.7400 down to 20.7381 is about 210 m, so the loop ends after some 18 steps of
            // 12 m. The limit of 40 only guards against a position that does not move.
            position = GreatCircleDestination(position, 12, 180);
            Clock.Advance(4s);
            Device.Report(position, 11, 180);
            Settle();
        }
        ASSERT_FALSE(record.ContainsLatLon(position));
        Screenshot(Window(), autoScale ? "beside_the_harbour_chart_auto_scale" : "beside_the_harbour_chart");
        EXPECT_EQ(View().GetMapFileName(), chart) << "the chart stays while it fills the screen";
        EXPECT_TRUE(Shows(position));
        // The file name alone does not tell whether the chart is drawn, so the picture itself is
        // checked as well.
        EXPECT_GT(ColoursShown(), 50) << "the map area shows the chart, not an even sea";
        EXPECT_GT(BoatPixels(), 30) << "the boat is drawn beside the chart";

        // Far off, the world map holds the boat with Auto Scale. Without a switch the chart stays, and the pane says
        // that the boat is not on it.
        position = GreatCircleDestination(position, 3000, 180);
        Clock.Advance(4s);
        Device.Report(position, 11, 180);
        Settle();
        Screenshot(Window(), autoScale ? "far_off_the_harbour_chart_auto_scale" : "far_off_the_harbour_chart");
        if (autoScale) {
            EXPECT_EQ(View().GetMapFileName(), WorldMapPath);
            EXPECT_TRUE(Shows(position));
        } else {
            EXPECT_EQ(View().GetMapFileName(), chart) << "no switch asks for another map";
            EXPECT_TRUE(Pane("GpsLocationPane").contains("off the map"));
        }
    }
}

TEST_F(MovingMap, WithAutoScaleAHarbourChartStaysOverTheCoarserChartOfCellsAroundIt) {
    REQUIRE_SAMPLES();
    const QString chart = SamplePath("bsb/19347_2.KAP");
    User.Files({chart, SamplePath("s57/maui/ENC_ROOT/US4HA23M/US4HA23M.000")});
    Run("AddMapFiles");
    ASSERT_TRUE(User.Finished());
    Run("AutoScale");
    OpenMapFile(chart);
    // At anchor in Manele Bay, which the cells hold too at 1:80 000.
    const TLatLong position{20.7420, -156.8870};
    // The boat lies still, but each fix gives Auto Scale another occasion to choose a chart, and
    // none of the five may bring the cells.
    for (int fix = 0; fix < 5; ++fix) {
        Clock.Advance(4s);
        Device.Report(position);
        Settle();
    }
    EXPECT_EQ(View().GetMapFileName(), chart) << "the chart of 1:10 000 gave way to the cells";
    EXPECT_TRUE(Shows(position));
}

TEST_F(MovingMap, WithAutoScaleAChartOpenedFromItsFileComesBackWhereTheLibraryHasNone) {
    REQUIRE_SAMPLES();
    Run("AutoScale");
    ASSERT_TRUE(AutoScaleMaps.Get());
    const QString chart = SamplePath("bsb/SanDiego_2.KAP");
    SailOffTheChartAndBack(
        chart, [&] { OpenMapFile(chart); }, "auto_scale");
}

TEST_F(MovingMap, WithAutoloadTheLibrarysChartComesBackAtTheZoomTheUserHad) {
    REQUIRE_SAMPLES();
    const QString chart = HomePath("charts/SanDiego_2.KAP");
    CopyFileSafely(SamplePath("bsb/SanDiego_2.KAP"), chart);
    User.Files({chart});
    Run("AddMapFiles");
    Run("Autoload");
    ASSERT_TRUE(AutoloadMaps.Get());
    // Opened through the library's record and not by way of the file dialog, which is what sets
    // this voyage apart from the two on a chart that the library does not hold.
    SailOffTheChartAndBack(
        chart, [&] { View().OpenMapRecord(*App().Get<TMapLibrary>().FindMapByFilePath(chart)); }, "library");
}

TEST_F(MovingMap, WithAutoScaleTheChartOnScreenIsNotOpenedAgainUnderItsNameInAnotherCase) {
    REQUIRE_SAMPLES();
    // A card or a share that is blind to case answers to both names; the library knows the chart by the other one.
    const QString chart = HomePath("charts/SanDiego_2.KAP");
    CopyFileSafely(SamplePath("bsb/SanDiego_2.KAP"), chart);
    const QString filed = HomePath("charts/SANDIEGO_2.KAP");
    // Makes the second name a link to the first, so one chart can be reached under two names that
    // differ only in case. The library is given the link, the view the file itself.
    ASSERT_TRUE(QFile::link(chart, filed));
    User.Files({filed});
    Run("AddMapFiles");
    ASSERT_NE(App().Get<TMapLibrary>().FindMapByFilePath(filed), nullptr);
    Run("AutoScale");
    OpenMapFile(chart);
    ASSERT_EQ(View().GetMapFileName(), chart);
    View().SetZoom(0.5);
    int opened = 0;
    // Connected after the chart was opened and zoomed, so the first opening is not counted and any
    // change of map from here on is one too many.
    QObject::connect(&View(), &TCvnMap::OnMapChange, &App(), [&] { ++opened; });
    TLatLong position = View().GetCenter();
    for (int fix = 0; fix < 5; ++fix) {
        position = GreatCircleDestination(position, 50, 90);
        Clock.Advance(4s);
        Device.Report(position, 11, 90);
        Settle();
    }
    EXPECT_EQ(View().GetMapFileName(), chart);
    EXPECT_EQ(opened, 0) << "the chart is not read again";
    EXPECT_EQ(View().GetZoom(), 0.5) << "the zoom stays as the user set it";
}

TEST_F(MovingMap, AnchorWatchIsOfferedFromTheFirstFixOnAndStaysOfferedWhenTheFixIsLost) {
    QAction& command = *App().Commands.Find("AnchorWatch");
    const auto offered = [&] {
        App().Commands.Refresh();
        const auto buttons = Window().findChildren<QToolButton*>();
        const bool buttonsEnabled = std::ranges::all_of(buttons, [&](const QToolButton* button) {
            return button->defaultAction() != &command || button->isEnabled();
        });
        // Without this, a window with no button for the command would pass, since all_of holds for
        // an empty set. It is an EXPECT because ASSERT cannot be used in a lambda that returns a
        // value.
        EXPECT_TRUE(std::ranges::any_of(
            buttons, [&](const QToolButton* button) { return button->defaultAction() == &command; }));
        return command.isEnabled() && buttonsEnabled;
    };
    EXPECT_FALSE(offered()) << "before the first fix there is no boat to anchor";
    Device.Report({47.05, 8.05});
    Settle();
    // Asked before offered() is called, because that refreshes the commands itself. Here the fix
    // alone must have enabled the command.
    EXPECT_TRUE(command.isEnabled()) << "at once";
    EXPECT_TRUE(offered());
    Device.Unplug();
    Clock.Advance(2min);
    Settle();
    ASSERT_FALSE(App().Get<TGpsReceiver>().IsFixValid());
    EXPECT_TRUE(offered()) << "an anchor dropped before the fix was lost is still watched";
    Run("AnchorWatch");
    EXPECT_TRUE(App().Get<TCvnAnchorForm>().isVisible());
}

TEST_F(MovingMap, AReplayedLogCrossesFromOneChartToTheNextCourseUpWhileTheTrackRecords) {
    // Two plain charts side by side, split at 8.1 E; the log sails due east across the seam.
    auto& library = App().Get<TMapLibrary>();
    const QString westChart = AddBlankChart("West", 8.0);
    const QString eastChart = AddBlankChart("East", 8.1);
    const TLatLong start{47.05, 8.05};
    View().OpenMapRecord(*library.FindMapByFilePath(westChart));
    View().CenterOn(start);
    for (const char* command : {"Autoload", "TrackRecord"}) Run(command);
    User.Accept("CvnOrientationDlg", [](QDialog& dialog) { Press(dialog, "CourseUpRadioButton"); });
    Run("Orientation");

    QByteArray log;
    TLatLong position = start;
    for (int second = 0; second < 60; ++second) {
        // Each second adds 100 m, which is the 194.4 knots in the sentence. The latitude 4703.000
        // is 47 degrees 3 minutes, or 47.05. At that latitude 0.05 degrees of longitude are about
        // 3.8 km, so the seam is crossed after some 38 of the 60 fixes.
        position = GreatCircleDestination(position, 100, 90);
        log += Sentence(QString("$GPRMC,1200%1,A,4703.000,N,%2,E,194.4,90.0,150325,,")
                            .arg(second, 2, 10, QChar('0'))
                            .arg(FormatNmeaLongitude(position.Longitude))
                            .toLatin1());
    }
    QStringList charts;
    for (const QByteArray& line : log.split('\n')) {
        if (line.isEmpty()) continue;
        Clock.Advance(1s);
        Device.Play(line + '\n');
        Settle();
        // Adds a name only when the map has changed since the last sentence. A view that went back
        // and forth at the seam would leave more than two entries, which a look at the final chart
        // alone would miss.
        if (charts.isEmpty() || charts.last() != View().GetMapFileName()) charts << View().GetMapFileName();
    }

    const TLatLong end = App().Get<TGpsReceiver>().Fix().Location;
    // The sentence gives minutes to three decimals, a step of about 0.000017 degrees, so the
    // rounding stays well within the tolerance.
    EXPECT_NEAR(end.Longitude, position.Longitude, 1e-4);
    EXPECT_EQ(charts, QStringList({westChart, eastChart}));
    EXPECT_TRUE(Window().windowTitle().endsWith(" - East")) << Window().windowTitle().toStdString();
    EXPECT_TRUE(Shows(end));
    EXPECT_LT(AngleBetween(View().BearingToScreenAngle(end, 90), 0), 2) << "the course points up";
    const TCvn3Track& track = *App().Get<TTrackLibrary>().ActiveTrack();
    EXPECT_GT(track.GetLength(), SolveGeodesic(start, end).Distance * 0.9);
    EXPECT_LT(track.Points().front().Location.Longitude, 8.1);
    EXPECT_GT(track.Points().back().Location.Longitude, 8.1);
    Screenshot(Window(), "crossed_charts");

    Run("CenterGps");
    ASSERT_EQ(App().Get<TVesselFollower>().Centring(), CentreOn::Nothing);
    for (int step = 0; step < 10; ++step) {
        Clock.Advance(4s);
        // The start lies on the West chart and Autoload is still on, so only the following that
        // was switched off above keeps East on the screen.
        Device.Report(start, 11, 270);
        Settle();
    }
    EXPECT_EQ(View().GetMapFileName(), eastChart) << "a boat that is not followed loads no chart";

    // The list of the track's points follows a change of the grid, as the panes do.
    auto& explorer = App().Get<TGPSTrackForm>().ShowTrackExplorer(*App().Get<TTrackLibrary>().ActiveTrack());
    const QAbstractItemModel& points = *Child<QAbstractItemView>(explorer, "TrackGrid").model();
    const auto writesMgrs = [&] {
        // Looks through all columns of the first point, so the test does not depend on where the
        // location stands. Positions near 47 N, 8 E lie in zone 32, band T, of the MGRS grid,
        // hence the prefix.
        for (int column = 0; column < points.columnCount(); ++column) {
            if (points.index(0, column).data().toString().startsWith("32T")) return true;
        }
        return false;
    };
    EXPECT_FALSE(writesMgrs());
    User.Accept("CvnPrefsDlg", [](QDialog& dialog) {
        auto& grids = Child<QComboBox>(dialog, "LocationComboBox");
        grids.setCurrentText("MGRS");
        // QComboBox emits activated only when the user picks an entry, not when the program sets
        // one, so the signal is sent by hand for the dialog to act on the choice.
        emit grids.activated(grids.currentIndex());
    });
    Run("Preferences");
    EXPECT_TRUE(writesMgrs());
    EXPECT_TRUE(Pane("GpsLocationPane").startsWith("GPS: 32T"));
    Screenshot(explorer, "track_points_in_mgrs");
}

TEST_F(MovingMap, APlaceShownOnItsOwnChartStaysInViewWhileTheBoatSailsOn) {
    const QString westChart = AddBlankChart("West", 8.0);
    const QString eastChart = AddBlankChart("East", 8.1);
    View().OpenMapRecord(*App().Get<TMapLibrary>().FindMapByFilePath(westChart));
    const TLatLong boat{47.05, 8.05};
    Device.Report(boat);
    Settle();
    ASSERT_EQ(App().Get<TVesselFollower>().Centring(), CentreOn::Gps);

    const TLatLong place{47.05, 8.15};
    emit App().Get<TPlaceNamesWindow>().ShowPlace({.Latitude = place.Latitude, .Longitude = place.Longitude});
    EXPECT_EQ(View().GetMapFileName(), eastChart);
    EXPECT_EQ(App().Get<TVesselFollower>().Centring(), CentreOn::Nothing);
    for (int step = 0; step < 3; ++step) {
        Clock.Advance(4s);
        // The fixes lie 0, 100 and 200 m west of the boat's first position, all on the West chart,
        // so a map that still followed the boat would have cause to leave the place.
        Device.Report(GreatCircleDestination(boat, 100.0 * step, 270));
        Settle();
    }
    EXPECT_EQ(View().GetMapFileName(), eastChart);
    EXPECT_TRUE(Shows(place));
}

TEST_F(MovingMap, APointPlottedOrPickedOffTheChartBringsTheLibrarysMapOfIt) {
    const QString westChart = AddBlankChart("West", 8.0);
    const QString eastChart = AddBlankChart("East", 8.1);
    View().OpenMapRecord(*App().Get<TMapLibrary>().FindMapByFilePath(westChart));
    Run("PlotPoint");
    auto& plot = App().Get<TPlotPtForm>();
    auto& location = Child<TLocationEdit>(plot, "LocationEdit");
    const TLatLong wreck{47.05, 8.17};
    location.SetPosition(wreck);
    Press(plot, "PlotButton");
    EXPECT_EQ(View().GetMapFileName(), eastChart);
    // An ASSERT, because the next check takes the value of LatLonToScreen without testing it, and
    // Shows holds only where there is one.
    ASSERT_TRUE(Shows(wreck));
    EXPECT_NE(View().MapObjects().ObjectAt(View().LatLonToScreen(wreck)->toPoint(), View().Projection()), nullptr)
        << "the marker is drawn where the point is";
    Screenshot(Window(), "plotted_off_the_chart");

    const TLatLong routePoint{47.05, 8.03};
    emit App().Get<TCvnRouteForm>().OnPointDblClick(routePoint);
    EXPECT_EQ(View().GetMapFileName(), westChart);
    EXPECT_TRUE(Shows(routePoint));

    // A waypoint chosen in the waypoints window, off the chart shown, likewise.
    TCvnWP& buoy = App().Get<TWaypointLibrary>().AddWaypointAt({47.05, 8.16});
    emit App().Get<TCvnWPForm>().OnWaypointDblClick(buoy);
    EXPECT_EQ(View().GetMapFileName(), eastChart);
    EXPECT_TRUE(Shows(buoy.Location()));

    // Where no chart is, the world map is offered, as it holds every position.
    location.SetPosition({10, 10});
    QStringList offered;
    User.Accept("MapSelectDlg", [&](QDialog& dialog) {
        auto& list = *dialog.findChild<QTreeWidget*>();
        for (int row = 0; row < list.topLevelItemCount(); ++row) offered << list.topLevelItem(row)->text(0);
        // With an empty list nothing is selected, and the comparison below then reports the
        // missing entry.
        if (!offered.isEmpty()) list.setCurrentItem(list.topLevelItem(0));
    });
    Press(plot, "FindMapButton");
    EXPECT_EQ(offered, QStringList{"World Map"});
    EXPECT_EQ(View().GetMapFileName(), WorldMapPath);
}

TEST_F(MovingMap, WithCenterRouteOrTrackTheMapFollowsThePointChosenInAnExplorer) {
    const QString westChart = AddBlankChart("West", 8.0);
    const QString eastChart = AddBlankChart("East", 8.1);
    // A fifth as wide at the same width in pixels: five times the detail.
    TBlankMap harbour{.MapName = "Harbour", .Area = {47.06, 8.14, 47.04, 8.16}};
    // Its area lies wholly within East and holds the point at 8.15 E, so that point is on two
    // charts. Which of them opens tells the nearest in detail from the most detailed.
    harbour.FitHeight();
    const QString harbourChart =
        App().Get<TMapLibrary>().AddMapToFolder("\\New", harbour.MakeRecord(SaveBlankMap(harbour.Draw())))->FileName;
    View().OpenMapRecord(*App().Get<TMapLibrary>().FindMapByFilePath(westChart));
    const TLatLong west{47.05, 8.05}, east{47.05, 8.15};
    TCvnRoute& route = App().Get<TRouteLibrary>().NewRouteInSelectedFolder("Passage");
    route.AddPoint(west);
    route.AddPoint(east);
    TCvn3Track& track = App().Get<TTrackLibrary>().NewTrackInSelectedFolder("Log");
    for (const TLatLong& position : {west, east})
        track.Add({.RecordSize = sizeof(TCvnTrackPoint), .Location = position});
    Run("Routes");
    Run("Tracks");
    TPointGrid& routePoints = App().Get<TCvnRouteForm>().ShowRouteExplorer(route).Grid();
    TPointGrid& trackPoints = App().Get<TGPSTrackForm>().ShowTrackExplorer(track).Grid();
    // Clicks a few pixels inside the first cell of the row, as a user would, so that the choice
    // goes through the grid's own handling of the mouse.
    const auto choose = [](TPointGrid& grid, int row) {
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {},
                          {grid.columnViewportPosition(0) + 5, grid.rowViewportPosition(row) + 3});
        Settle();
    };

    // Without the switch the map stays as it is.
    AutoloadMaps.Set(true);
    choose(routePoints, 1);
    EXPECT_EQ(View().GetMapFileName(), westChart);
    // Goes back to the first row, so that choosing the second one again below is a change of
    // selection.
    choose(routePoints, 0);

    // With it, a point off the open chart brings the library's chart of it that is nearest in detail to the one
    // shown, and the point is shown.
    Run("CenterRoute");
    choose(routePoints, 1);
    EXPECT_EQ(View().GetMapFileName(), eastChart);
    EXPECT_TRUE(Shows(east));
    Screenshot(Window(), "centred_on_route_point");
    choose(routePoints, 0);
    EXPECT_EQ(View().GetMapFileName(), westChart);
    EXPECT_TRUE(Shows(west));
    // A double click shows the point on the most detailed chart, and leaves the switch on.
    emit App().Get<TCvnRouteForm>().OnPointDblClick(east);
    EXPECT_EQ(View().GetMapFileName(), harbourChart);
    EXPECT_EQ(App().Get<TVesselFollower>().Centring(), CentreOn::Route);

    // A track's point is shown on the most detailed chart of it.
    Run("CenterTrack");
    choose(trackPoints, 0);
    EXPECT_EQ(View().GetMapFileName(), westChart);
    EXPECT_TRUE(Shows(west));
    choose(trackPoints, 1);
    EXPECT_EQ(View().GetMapFileName(), harbourChart);
    EXPECT_TRUE(Shows(east));
    Screenshot(Window(), "centred_on_track_point");
    AutoloadMaps.Set(false);
}

TEST_F(MovingMap, WhileARouteIsNavigatedALineLeadsFromTheBoatToItsWaypoint) {
    View().OpenMapRecord(*App().Get<TMapLibrary>().FindMapByFilePath(AddBlankChart("Bay", 8.0)));
    TCvnRoute& route = App().Get<TRouteLibrary>().NewRouteInSelectedFolder("Passage");
    route.AddPoint({47.06, 8.06});
    route.AddPoint({47.06, 8.09});
    const TLatLong boat{47.03, 8.03};
    Device.Report(boat, 10, 45);
    Settle();
    const QRgb steering = qRgb(200, 30, 200);
    // No pixel of the chart or the boat has this colour before the navigation starts, so whatever
    // is counted later belongs to the line.
    EXPECT_EQ(PixelsOf(steering), 0);

    Run("Routes");
    App().Get<TCvnRouteForm>().SelectRoute(route);
    Run("NavigateRoute");
    Clock.Advance(1s);
    Device.Report(boat, 10, 45);
    Settle();
    Screenshot(Window(), "steering_line");
    // The length of the line in pixels is taken from the screen positions of its two ends, so the
    // check holds at any zoom. Half of it is enough, as some of the line may be covered or blended
    // at its edges.
    const double length = QLineF(*View().LatLonToScreen(boat), *View().LatLonToScreen({47.06, 8.06})).length();
    EXPECT_GT(PixelsOf(steering), length / 2) << "a line from the boat to the first point";

    App().Get<TNavigator>().Stop();
    Settle();
    EXPECT_EQ(PixelsOf(steering), 0);
}

TEST_F(MovingMap, AWaypointWithAnAlarmHasItsRingOnTheMap) {
    View().OpenMapRecord(*App().Get<TMapLibrary>().FindMapByFilePath(AddBlankChart("Bay", 8.0)));
    const TLatLong buoy{47.05, 8.05};
    TCvnWP& waypoint = App().Get<TWaypointLibrary>().AddWaypointAt(buoy);
    const QRgb ring = qRgb(230, 120, 0);
    EXPECT_EQ(PixelsOf(ring, 40), 0);
    waypoint.SetProximity(500);
    Settle();
    Screenshot(Window(), "proximity_ring");
    // Half a kilometre out: the ring's length on the screen, of which the dashes draw about half.
    const double radius = QLineF(*View().LatLonToScreen(buoy), *View().LatLonToScreen({47.05 + 0.0045, 8.05})).length();
    // The whole circle is about 6.3 times the radius and the dashes cover roughly half of that,
    // 3.1 times, so twice the radius leaves a margin.
    EXPECT_GT(PixelsOf(ring, 40), radius * 2);
    waypoint.SetProximity(0);
    Settle();
    EXPECT_EQ(PixelsOf(ring, 40), 0);
}

TEST_F(MovingMap, CourseUpAndAnotherGridFollowTheBoat) {
    REQUIRE_SAMPLES();
    Window().OpenFiles({SamplePath("bsb/SanDiego_2.KAP")});
    User.Accept("CvnOrientationDlg", [](QDialog& dialog) { Press(dialog, "CourseUpRadioButton"); });
    Run("Orientation");
    TLatLong position = View().GetCenter();
    for (int leg = 0; leg < 12; ++leg) {
        position = GreatCircleDestination(position, 20, 135);
        Device.Report(position, 11, 135);
        Clock.Advance(3s);
    }
    EXPECT_LT(AngleBetween(View().BearingToScreenAngle(position, 135), 0), 2);
    EXPECT_TRUE(Shows(position));

    User.Accept("CvnPrefsDlg", [](QDialog& dialog) {
        auto& grids = Child<QComboBox>(dialog, "LocationComboBox");
        grids.setCurrentText("MGRS");
        emit grids.activated(grids.currentIndex());
    });
    Run("Preferences");
    EXPECT_TRUE(Pane("GpsLocationPane").startsWith("GPS: 11SMS"));
    DragMouse(View(), {{300, 300}, {302, 300}});
    EXPECT_TRUE(Pane("CursorPane").startsWith("CUR: 11SMS"));
}

TEST_F(MovingMap, WithLookAheadTheBoatComesIntoViewBehindTheCentre) {
    ASSERT_EQ(App().Get<TVesselFollower>().Centring(), CentreOn::Gps);
    View().SetVectorScale(100'000);
    Run("Gps");
    auto& gps = App().Get<TCvnGPSForm>();
    Child<QCheckBox>(gps, "VectorCheckBox").setChecked(false);
    Child<QCheckBox>(gps, "CourseAheadCheckBox").setChecked(true);
    Child<QTabWidget>(gps, "Pages").setCurrentWidget(&Child<QWidget>(gps, "DisplayPage"));
    Screenshot(gps, "gps_display_page");
    gps.hide();

    const QRectF view = View().Projection().Viewport();
    // The second value points from the centre to where the boat should be. Eastbound it is to the
    // left; northbound it is below, which is positive because y grows downwards on the screen.
    for (const auto& [course, side] : {std::pair(90.0, QPointF(-1, 0)), {0.0, QPointF(0, 1)}}) {
        // Two view widths to the right and two heights up, so the boat is far outside the view and
        // the map has to be moved to show it.
        const TLatLong far = View().ScreenToLatLon(view.center() + QPointF(view.width() * 2, -view.height() * 2));
        Device.Report(far, 10, course);
        // In a view of 800 by 600 this should be (-200, 0) on course 90 and (0, 150) on course 0,
        // give or take 2 pixels.
        const QPointF offset = *View().LatLonToScreen(far) - view.center();
        // A quarter of the view back from the centre, against the course.
        EXPECT_THAT(offset, IsNearPoint(QPointF(side.x() * view.width() / 4, side.y() * view.height() / 4), 2))
            << course;
    }
}

TEST_F(MovingMap, TheViewAndTheDashboardsComeBackAsTheyWereLeft) {
    const auto expectSameAfterRestart = [&] {
        const TLatLong centre = View().GetCenter();
        // Both values are copied before the restart, and the view is asked for again after it. The
        // scale may differ by 1 percent and the centre by the ground of 3 pixels, which allows for
        // rounding in what is stored.
        const double metresPerPixel = View().GetMetresPerPixel();
        Restart();
        EXPECT_NEAR(View().GetMetresPerPixel(), metresPerPixel, metresPerPixel / 100);
        EXPECT_LT(SolveGeodesic(View().GetCenter(), centre).Distance, 3 * metresPerPixel);
    };
    // Hides the GPS dashboard, which the first start shows beside the compass.
    Run("ShowGpsDashboard");
    View().SetVectorScale(2'000'000);
    View().CenterOn({57, 11});
    expectSameAfterRestart();
    EXPECT_TRUE(Child<QWidget>(Window(), "CompassDashboard").isVisible());
    EXPECT_FALSE(Child<QWidget>(Window(), "GpsDashboard").isVisible());

    // Placed here and not at the top, so that the part above, on the world map, needs no samples.
    REQUIRE_SAMPLES();
    Window().OpenFiles({SamplePath("bsb/SanDiego_2.KAP")});
    View().SetZoom(0.5);
    View().CenterOn({32.63, -117.12});
    expectSameAfterRestart();
    EXPECT_EQ(View().GetZoom(), 0.5);
}

TEST_F(MovingMap, ATypedWordStartsTheProtocolLog) {
    // The word is first typed with no file prepared. The name for the log is given only before
    // Ctrl+E and the second typing, and it has no ending: the log's own name gets ".log".
    QTest::keyClicks(&View().Host(), "log");
    User.File(HomePath("protocol"));
    QTest::keyClick(&View().Host(), Qt::Key_E, Qt::ControlModifier);
    QTest::keyClicks(&View().Host(), "log");
    EXPECT_EQ(App().Get<TGpsReceiver>().LogFileName(), HomePath("protocol.log"));
    // With its checksum and line end the sentence is 38 bytes long. At 16 bytes a row that makes
    // rows at offsets 0000, 0010 and 0020, the last with 6 bytes ending in 0D 0A, which is the
    // shape matched below.
    Device.Play(Sentence("$GPZDA,201530.00,04,07,2002,00,00"));
    App().Get<TGpsReceiver>().SetLogFileName({});
    // The bytes in lower-case hex, the offset in upper case.
    EXPECT_THAT(
        ReadWholeFile(HomePath("protocol.log")).toStdString(),
        testing::ContainsRegex("<< 0000 24 47 50 5A 44 41 2C [^\r]*\r\n<< 0010 [^\r]*\r\n<< 0020 [^\r]*0D 0A +:"));
}

}  // namespace

// Under way a tool window such as Navigation has the focus, and the status bar's note of a sound not heard is cut
// short: pointing at it still shows the whole of it.
TEST_F(MovingMap, TheWholeNoteOfASoundNotHeardShowsWhileAToolWindowHasTheFocus) {
    TSoundLog sounds;
    // Set before the tone is played, so that the alarm goes unheard and the pane has something to
    // say.
    sounds.Fails = true;
    auto& pane = Child<QLabel>(Window(), "UnheardSoundsPane");
    PlayTone(AlertTone::Alarm);
    ASSERT_TRUE(WaitUntil([&pane] { return pane.isVisible(); }));
    Run("Routes");
    auto& routes = App().Get<TCvnRouteForm>();
    routes.activateWindow();
    // Waits until the other window really is the active one. If the pointer moved while the main
    // window still was, the tool tip would show in any case and the test would prove nothing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&routes));
    QTest::mouseMove(&pane, pane.rect().center());
    // By default Qt shows tool tips only for widgets in the active window, so this needs the pane
    // to show its own regardless. The text is compared too, so that a tip of some other widget
    // does not count.
    EXPECT_TRUE(WaitUntil([&pane] { return QToolTip::isVisible() && QToolTip::text() == pane.toolTip(); }))
        << "no tool tip over " << pane.text().toStdString();
}
