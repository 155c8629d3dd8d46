/*
 * Tests the elevation profile of tracks and routes, first in the point list that computes it and
 * then in the window that draws it. Most tests build a track running due east from one point and
 * pass a height function in place of real elevation data, so expected distances and heights can be
 * worked out by hand. The list loads a trail, takes altitudes from the track, the model or both,
 * and derives climb, descent and extremes. The window tests read labels, chart axes and sliders,
 * and let Qt handle pending events before they measure the plot.
 */
#include "elevation/profile/trail_profile.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QSlider>
#include <QTest>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QValueAxis>

#include <cmath>

#include "core/geo/great_circle.h"
#include "core/objects/base_route.h"
#include "core/objects/base_track.h"
#include "elevation/data/elevation_sources.h"
#include "elevation/profile/ui/profile_window.h"
#include "platform/settings.h"
#include "support/elevation/elevation_samples.h"
#include "support/test_support.h"

namespace {

constexpr TLatLong Start{45, 6};

/// Heights that rise one metre for every metre east of `Start`.
TElevationResult Ramp(const TLatLong& position) {
    // The distance is taken along the latitude of `Start`, so a small drift of the point to the
    // north or south does not change the height. It has no sign: points to the west would rise as
    // well.
    return {.Height = GreatCircleDistanceBearing(Start, {Start.Latitude, position.Longitude}).Distance};
}

// Stands for an elevation source that covers no place, so any height in a profile built with it
// must come from the track.
TElevationResult Nothing(const TLatLong&) {
    return {.Height = UnknownHeight};
}

/// A track going east from `Start` with a point every `metres`; altitudes as given, none where NoTrackAltitude.
std::unique_ptr<TCvnBaseTrack> TrackEast(const std::vector<float>& altitudes, double metres = 100,
                                         std::set<int> segmentStarts = {}) {
    auto track = std::make_unique<TCvnBaseTrack>();
    std::vector<TCvnTrackPoint> points;
    for (std::size_t i = 0; i < altitudes.size(); ++i) {
        // Each point is placed from `Start` itself, not from the point before it, so rounding
        // errors do not add up along the track.
        TCvnTrackPoint point{.Altitude = altitudes[i], .Location = GreatCircleDestination(Start, i * metres, 90)};
        // The first point opens a segment whatever `segmentStarts` says; the set only names
        // further ones.
        point.SetStartsSegment(i == 0 || segmentStarts.contains(static_cast<int>(i)));
        points.push_back(point);
    }
    track->SetPoints(std::move(points));
    return track;
}

constexpr float None = -10'000'000;
// One numbering serves altitudes and distances alike. In the window's unit box the same numbers
// are the positions of the entries, with 0 for Default.
constexpr int Metres = 2, Kilometres = 3, Feet = 1, Miles = 4;

// The pairs that count are 100 to 150 (up 50), 150 to 120 (down 30) and 200 to 180 (down 20).
// Joining 120 to 200 across the missing point would raise the ascent to 130. The missing point
// still counts in the distance: five legs of 100 m make 0.5 km.
TEST(TrailProfile, SumsClimbAndDescentAndSkipsMissingAltitudes) {
    const auto track = TrackEast({100, 150, 120, None, 200, 180});
    TCrvTrailList list(Metres, Kilometres, Nothing);
    ASSERT_TRUE(list.LoadTrack(track.get(), "walk"));
    list.ChooseInitialDataSource();
    EXPECT_EQ(list.DataSource(), TrailDataSource::Track);
    EXPECT_DOUBLE_EQ(list.TotalAscent, 50);
    EXPECT_DOUBLE_EQ(list.TotalDescent, 30 + 20) << "no pair across the missing point";
    EXPECT_EQ(list.MaxAltitude, 200);
    EXPECT_EQ(list.MinAltitude, 100);
    EXPECT_NEAR(list.MaxDistance, 0.5, 1e-3);
    EXPECT_EQ(list.Count(), 6) << "a track shown by its own altitudes gets no inserted points";
}

TEST(TrailProfile, TakesBothExtremesFromThePointsThatHaveAnAltitude) {
    // With all altitudes below zero, a maximum that started its search at 0 would come out as 0
    // instead of -10.
    const auto below = TrackEast({-40, -10, -25});
    TCrvTrailList list(Metres, Kilometres, Nothing);
    list.LoadTrack(below.get(), "below the sea");
    list.ChooseInitialDataSource();
    EXPECT_EQ(list.MaxAltitude, -10);
    EXPECT_EQ(list.MinAltitude, -40);

    const auto none = TrackEast({None, None});
    // The same list is loaded again, so the extremes of the first track must be cleared and not
    // carried over.
    list.LoadTrack(none.get(), "no altitudes");
    list.ChooseInitialDataSource();
    EXPECT_EQ(list.DataSource(), TrailDataSource::Dem) << "a track without altitudes opens with DEM";
    EXPECT_FALSE(list.MaxAltitude);
    EXPECT_FALSE(list.MinAltitude);
}

// A missing height is a special number. Once scaled by a unit's factor it would no longer be
// recognised and would pass for a real, very low altitude; in metres alone that would not show.
TEST(TrailProfile, KeepsTheQueryWithoutAnswerMissingInEveryUnit) {
    const auto track = TrackEast({None, None, None});
    for (const int unit : {Metres, Kilometres, Feet, Miles}) {
        TCrvTrailList list(unit, unit, Nothing);
        list.LoadTrack(track.get(), "dark");
        list.SetDataSource(TrailDataSource::Dem);
        for (int i = 0; i < list.Count(); ++i) EXPECT_FALSE(list.GetPoint(i)->HasAltitude()) << "unit " << unit;
        EXPECT_FALSE(list.MinAltitude) << "unit " << unit;
    }
}

TEST(TrailProfile, CutsLongLegsIntoStepsOfThirtyMetres) {
    struct Case {
        double Leg;
        std::vector<double> Inserted;
    };
    // Points go in at multiples of 30 m that fall short of the leg's end. 100 m leaves a last step
    // of 10 m, 30 m needs no point because the first one would fall on the end, and 61 m leaves a
    // last step of 1 m.
    for (const Case& row : {Case{100, {30, 60, 90}}, Case{30, {}}, Case{61, {30, 60}}}) {
        const auto track = TrackEast({0, 0}, row.Leg);
        TCrvTrailList list(Metres, Metres, Ramp);
        list.ScreenWidth = 1280;
        list.LoadTrack(track.get(), "leg");
        list.SetDataSource(TrailDataSource::Dem);
        std::vector<double> inserted;
        for (int i = 0; i < list.Count(); ++i) {
            const TTrailPoint& point = *list.GetPoint(i);
            if (!point.Inserted) continue;
            inserted.push_back(point.Distance);
            // The track runs east from `Start`, so on the ramp the height in metres equals the
            // distance.
            EXPECT_NEAR(point.Altitude, point.Distance, 0.5) << "an inserted point takes its model height";
        }
        ASSERT_EQ(inserted.size(), row.Inserted.size()) << "leg " << row.Leg;
        for (std::size_t i = 0; i < inserted.size(); ++i) EXPECT_NEAR(inserted[i], row.Inserted[i], 0.01);
        list.SetDataSource(TrailDataSource::Track);
        EXPECT_EQ(list.Count(), 2) << "inserted points go with the Track source";
    }
}

TEST(TrailProfile, CountsTheGapBetweenSegmentsButNeverFillsIt) {
    // The third point opens a new segment, which makes the stretch from 300 to 600 m a gap. It
    // adds to the distance of the last point, but the model heights under it are not sampled.
    auto track = TrackEast({0, 0, 0}, 300, {2});
    TCrvTrailList list(Metres, Metres, Ramp);
    list.LoadTrack(track.get(), "two segments");
    list.SetDataSource(TrailDataSource::Dem);
    const TTrailPoint* last = list.GetPoint(list.Count() - 1);
    EXPECT_NEAR(last->Distance, 600, 0.5);
    for (int i = 0; i < list.Count(); ++i) {
        EXPECT_FALSE(list.GetPoint(i)->Inserted && list.GetPoint(i)->Distance > 300) << "nothing in the gap";
    }
}

TEST(TrailProfile, MixesTrackAltitudesWithModelHeightsAndConvertsUnits) {
    // Legs of 20 m are shorter than the 30 m step, so nothing is inserted and the indexes 0 to 2
    // are the track's own points.
    const auto track = TrackEast({50, None, 70}, 20);
    TCrvTrailList list(Metres, Metres, Ramp);
    list.LoadTrack(track.get(), "mixed");
    list.SetDataSource(TrailDataSource::Mixed);
    EXPECT_DOUBLE_EQ(list.GetPoint(0)->Altitude, 50);
    EXPECT_NEAR(list.GetPoint(1)->Altitude, 20, 0.5) << "the model height where the track has none";
    EXPECT_DOUBLE_EQ(list.GetPoint(2)->Altitude, 70);
    list.SetAltUnits(Feet);
    list.SetDataSource(TrailDataSource::Track);
    // 50 m are 164.04 feet. The altitude is worked out from the track's metres, not from a value
    // already converted.
    EXPECT_NEAR(list.GetPoint(0)->Altitude, 50 / 0.3048, 1e-9);
    EXPECT_FALSE(list.GetPoint(1)->HasAltitude());
    EXPECT_EQ(TrailUnitWord(Miles), "miles");
}

TEST(TrailProfile, NamesTheNearestBasePointOfAnInsertedOne) {
    const auto track = TrackEast({0, 0}, 90);
    TCrvTrailList list(Metres, Metres, Ramp);
    list.LoadTrack(track.get(), "equal");
    list.SetDataSource(TrailDataSource::Dem);
    ASSERT_EQ(list.Count(), 4);  // 0, 30, 60, 90
    EXPECT_EQ(list.NearestBasePoint(1), 0);
    // The point at 60 m is 60 m from the start and 30 m from the end. The answer is an index into
    // the list, where the end is 3, and not into the track, where it is 1.
    EXPECT_EQ(list.NearestBasePoint(2), 3);
    EXPECT_EQ(list.NearestBasePoint(0), 0);
}

/// A route from Monaco's harbour up to the ridge above it and back down to the shore at Cap-d'Ail.
TEST(TrailProfile, ShowsTheClimbAndDescentOfARouteOverMonaco) {
    const QString tile = ElevationSample("N43E007.hgt.zip");
    TElevHeadersList& sources = SharedSourceList();
    // The source list is shared by the whole process. It is emptied first so that only this tile
    // answers, and again at the end so that later tests do not find the tile.
    sources.Clear();
    ASSERT_TRUE(sources.AddSource(tile, SourceKind::Bil));
    TCvnBaseRoute route;
    route.AddPoint({43.7350, 7.4250}, "Port Hercule");
    route.AddPoint({43.7530, 7.4130}, "Moyenne Corniche");
    route.AddPoint({43.7420, 7.4010}, "Tête de Chien");
    route.AddPoint({43.7270, 7.4040}, "Cap-d'Ail");
    // No height function is passed here, unlike in the tests above; the heights come from the
    // shared sources.
    TCrvTrailList list(Metres, Kilometres);
    ASSERT_TRUE(list.LoadRoute(&route, "Monaco"));
    EXPECT_EQ(list.DataSource(), TrailDataSource::Dem);
    // The three legs add up to about 5.5 km, which gives some 180 points at 30 m.
    EXPECT_GT(list.Count(), 100) << "legs of kilometres are filled every 30 m";
    EXPECT_GT(list.TotalAscent, 350);
    EXPECT_GT(list.TotalDescent, 350);
    ASSERT_TRUE(list.MaxAltitude);
    EXPECT_GT(*list.MaxAltitude, 400);
    EXPECT_LT(*list.MinAltitude, 60);
    EXPECT_EQ(list.GetPoint(1)->Name, "") << "a point without a linked waypoint has no name";
    sources.Clear();
}

TEST(ProfileWindow, ShowsStatisticsAndNoValueForAProfileWithoutHeights) {
    const auto track = TrackEast({None, None, None});
    // Created without a parent, the window has no Qt owner, so the unique_ptr has to delete it.
    std::unique_ptr<TCvnProfiler> window(
        TCvnProfiler::CreateForTracks(nullptr, track.get(), "dark", Metres, Kilometres, {}, Nothing));
    window->show();
    ASSERT_TRUE(window->PointList());
    EXPECT_EQ(window->findChild<QLabel*>("lblMaxAlt")->text(), "n/a");
    EXPECT_EQ(window->findChild<QLabel*>("lblMinAlt")->text(), "n/a");
    // Two legs of 100 m: the distance does not depend on any height being known.
    EXPECT_EQ(window->findChild<QLabel*>("lblDistance")->text(), "0.20 km");

    const auto walk = TrackEast({100, 300, 200}, 1000);
    // The window is given another track while open, so the labels must change from "n/a" to
    // values.
    window->ShowTrackProfile(walk.get(), "walk");
    window->SetDataSource(TrailDataSource::Track);
    EXPECT_EQ(window->findChild<QLabel*>("lblAscent")->text(), "200.00 m");
    EXPECT_EQ(window->findChild<QLabel*>("lblDescent")->text(), "100.00 m");
    EXPECT_EQ(window->findChild<QLabel*>("lblMaxAlt")->text(), "300.00 m");
}

/// The largest value that the axis writes beside a tick.
double LastLabel(const QValueAxis& axis) {
    // Fixed ticks divide the range evenly and put the last one on the maximum. Dynamic ticks sit
    // at the anchor plus whole intervals, so the last may fall short: with anchor 0, interval 10
    // and maximum 84.9 it is 80.
    if (axis.tickType() == QValueAxis::TicksFixed) return axis.max();
    return axis.tickAnchor() + std::floor((axis.max() - axis.tickAnchor()) / axis.tickInterval()) * axis.tickInterval();
}

TEST(ProfileWindow, LabelsRoundValuesAndNoDistanceBeyondTheLine) {
    // Two legs of 41.22 km make 82.44 km, and the 3 % margin takes the axis to about 84.91. A
    // label in that margin would name a distance the track does not reach.
    const auto walk = TrackEast({12, 611.5, 200}, 41'220);
    std::unique_ptr<TCvnProfiler> window(
        TCvnProfiler::CreateForTracks(nullptr, walk.get(), "long", Metres, Kilometres, {}, Nothing));
    window->resize(800, 600);
    window->show();
    window->SetDataSource(TrailDataSource::Track);
    // The chart gets its size and sets its axes while events run; read earlier, they could still
    // be those of another size.
    QApplication::processEvents();
    EXPECT_EQ(window->findChild<QLabel*>("lblDistance")->text(), "82.44 km");
    QChart& chart = *window->findChild<QChartView*>("chrTrail")->chart();
    const auto& distance = *qobject_cast<QValueAxis*>(chart.axes(Qt::Horizontal).at(0));
    EXPECT_NEAR(distance.max(), 1.03 * 82.44, 0.01) << "the margin stays";
    EXPECT_LE(LastLabel(distance), 82.44);
    EXPECT_EQ(std::fmod(LastLabel(distance), 10), 0);
    for (QAbstractAxis* axis : chart.axes(Qt::Vertical)) {
        const auto& height = *qobject_cast<QValueAxis*>(axis);
        EXPECT_LT(LastLabel(height), height.max());
        EXPECT_EQ(std::fmod(LastLabel(height), 100), 0);
    }
}

TEST(ProfileWindow, KeepsTheTrueExaggerationAboveTen) {
    const auto walk = TrackEast({100, 110, 105}, 5000);
    std::unique_ptr<TCvnProfiler> window(
        TCvnProfiler::CreateForTracks(nullptr, walk.get(), "flat", Metres, Kilometres, {}, Nothing));
    window->resize(800, 600);
    window->show();
    QApplication::processEvents();
    // 25 and 400 lie beyond ten, where a limit in the box or the window would show. Going back to
    // 2.5 checks that a large value leaves nothing behind. ScaleRatio is the inverse of the
    // exaggeration, hence the 1 / below.
    for (const double wanted : {25.0, 400.0, 2.5}) {
        window->SetVerticalExaggeration(wanted);
        QApplication::processEvents();
        // New axis labels may take a few pixels from the plot.
        EXPECT_NEAR(1 / window->ScaleRatio(), wanted, wanted * 0.05);
        EXPECT_NEAR(window->findChild<QDoubleSpinBox*>("SE_ScaleEdt")->value(), wanted, wanted * 0.05 + 0.1);
    }
}

}  // namespace

namespace {

TEST(ProfileWindow, StoresThePickedUnitsAndForgetsThemForDefault) {
    const QString key = "Software\\Corvane\\Test\\TrailProfile";
    const auto walk = TrackEast({100, 300}, 1000);
    {
        std::unique_ptr<TCvnProfiler> window(
            TCvnProfiler::CreateForTracks(nullptr, walk.get(), "walk", 0, 0, key, Nothing));
        auto& units = *window->findChild<QComboBox*>("AltUnitsComboBox");
        units.setCurrentIndex(Feet);
        // Qt sends `activated` only for a choice made by the user, not for setCurrentIndex, so the
        // test has to send it itself.
        emit units.activated(Feet);
        EXPECT_EQ(window->PointList()->AltUnits(), Feet);
        EXPECT_EQ(window->findChild<QLabel*>("lblMaxAlt")->text(), QString::number(300 / 0.3048, 'f', 2) + " feet");
    }
    EXPECT_EQ(Settings(key).Sub("Altitude").ReadInt("Units", 0), Feet);
    {
        std::unique_ptr<TCvnProfiler> window(
            TCvnProfiler::CreateForTracks(nullptr, walk.get(), "walk", 0, 0, key, Nothing));
        EXPECT_EQ(window->PointList()->AltUnits(), Feet) << "the stored unit comes back";
        auto& units = *window->findChild<QComboBox*>("AltUnitsComboBox");
        units.setCurrentIndex(0);
        emit units.activated(0);
    }
    // Find tells a deleted value from a stored 0, which ReadInt with a default of 0 could not.
    EXPECT_FALSE(Settings(key).Sub("Altitude").Find("Units")) << "Default deletes it";
}

}  // namespace

namespace {

double AltitudeSpan(TCvnProfiler& window) {
    const auto axes = window.findChild<QChartView*>()->chart()->axes(Qt::Vertical);
    // A chart can have more than one vertical axis; the first one is enough to compare spans with
    // each other.
    const auto* axis = qobject_cast<QValueAxis*>(axes.front());
    return axis->max() - axis->min();
}

/// The plot's ground scale up over across, from what it shows; proportional to `ScaleRatio`.
double DrawnRatio(TCvnProfiler& window) {
    const QChart& chart = *window.findChild<QChartView*>()->chart();
    const auto* across = qobject_cast<QValueAxis*>(chart.axes(Qt::Horizontal).front());
    // Altitude per pixel upwards, divided by distance per pixel across. With metres up and
    // kilometres across the result is off by a constant factor, so it is fit only for comparison
    // with an earlier value of the same window.
    return AltitudeSpan(window) / chart.plotArea().height() /
           ((across->max() - across->min()) / chart.plotArea().width());
}

// The spin buttons apply at each step; a resize sets the axes up again; Lock keeps the exaggeration while one side
// is stretched.
TEST(ProfileWindow, AppliesTheExaggerationAtEachStepAndKeepsItWhenLocked) {
    const auto walk = TrackEast({100, 180, 140, 260}, 400);
    std::unique_ptr<TCvnProfiler> window(
        TCvnProfiler::CreateForTracks(nullptr, walk.get(), "hills", Metres, Kilometres, {}, Nothing));
    window->resize(800, 600);
    window->show();
    QApplication::processEvents();
    const double fitted = AltitudeSpan(*window);
    auto& edit = *window->findChild<QDoubleSpinBox*>("SE_ScaleEdt");
    const double before = edit.value();
    // The key goes through the spin box as a user's would, and no Enter follows: the step alone
    // must redraw the plot.
    QTest::keyClick(&edit, Qt::Key_Up);
    QApplication::processEvents();
    EXPECT_NEAR(1 / window->ScaleRatio(), before + 0.1, 0.05) << "one step of the spin buttons";
    EXPECT_NE(AltitudeSpan(*window), fitted);

    window->SetVerticalExaggeration(25);
    // Without a span that really differs from the fitted one, the check after the resize would
    // prove nothing.
    ASSERT_NE(AltitudeSpan(*window), fitted);
    window->resize(900, 650);
    QApplication::processEvents();
    EXPECT_DOUBLE_EQ(AltitudeSpan(*window), fitted) << "a resize sets the axes up again";

    window->findChild<QCheckBox*>("Cb_Lock")->setChecked(true);
    // Measured from the axes and the plot area, not from ScaleRatio, so the check rests on what is
    // drawn.
    const double drawn = DrawnRatio(*window);
    auto& vertical = *window->findChild<QSlider*>("Trb_Vert");
    auto& horizontal = *window->findChild<QSlider*>("Trb_Horiz");
    // With the lock on, moving one slider must bring the other along. Both directions are tried,
    // first from the vertical slider and then from the horizontal one, against the same starting
    // ratio.
    vertical.setValue(60);
    QApplication::processEvents();
    EXPECT_GT(horizontal.value(), 0);
    EXPECT_NEAR(DrawnRatio(*window), drawn, drawn * 0.03);
    horizontal.setValue(10);
    QApplication::processEvents();
    EXPECT_NEAR(DrawnRatio(*window), drawn, drawn * 0.03);
}

}  // namespace
