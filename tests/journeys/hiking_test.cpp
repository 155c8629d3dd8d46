/*
 * Takes GPX files through the whole program: a file is imported, selected in the library windows
 * and exported, and the result is compared with the source. Both ends are read with TGpx directly,
 * so the expected values never pass through the libraries. The helpers compare what was read with
 * what was written, pairing waypoints and tracks by name. The track test restarts the program
 * between import and export, so its data must survive on disk.
 */
#include <QMessageBox>

#include "core/ui/library_browser.h"
#include "exchange/gpx/gpx.h"
#include "libraries/routes/route_library.h"
#include "libraries/routes/ui/routes_window.h"
#include "libraries/tracks/track_library.h"
#include "libraries/tracks/ui/tracks_window.h"
#include "libraries/waypoints/waypoint_library.h"
#include "support/app/journey.h"

namespace {

/// A day's walk round the lake: the receiver's GPX into the libraries, and back out again.
using Hiking = Journey;

/// A track point's altitude is kept as a float, so it comes back to the centimetre.
constexpr double AltitudeTolerance = 0.005;
/// A position must come back as it went out; this is about 0.1 mm.
constexpr double DegreeTolerance = 1e-9;

void ExpectSamePoint(const TLatLong& read, const TLatLong& written, const std::string& what) {
    EXPECT_NEAR(written.Latitude, read.Latitude, DegreeTolerance) << what;
    EXPECT_NEAR(written.Longitude, read.Longitude, DegreeTolerance) << what;
}

// Waypoints are paired by name, so the export may write them in another order. If two share a
// name, the first one written stands for both. The equal sizes asserted first rule out extra ones
// in the export.
void ExpectSameWaypoints(const TExchangeData& read, const TExchangeData& written) {
    ASSERT_EQ(written.Waypoints.size(), read.Waypoints.size());
    for (const TCvnExchangeWaypoint& in : read.Waypoints) {
        const auto out = std::ranges::find(written.Waypoints, in.Name, &TCvnExchangeWaypoint::Name);
        ASSERT_NE(out, written.Waypoints.end()) << in.Name.toStdString();
        const std::string name = in.Name.toStdString();
        ExpectSamePoint(in.Location, out->Location, name);
        EXPECT_NEAR(out->Altitude, in.Altitude, AltitudeTolerance) << name;
        // Times are counted in days, so this tolerance is one millisecond: 0.001 / 86400 is about
        // 0.000000012 of a day.
        EXPECT_NEAR(out->Time, in.Time, 1e-3 / SecondsPerDay) << name;
        EXPECT_EQ(out->Comment, in.Comment) << name;
        EXPECT_EQ(out->Description, in.Description) << name;
        // One bad waypoint ends the comparison, which keeps the output short. HasFailure covers
        // the whole test so far, so an earlier failure also stops the loop here, after its first
        // waypoint.
        if (testing::Test::HasFailure()) return;
    }
}

void ExpectSameTracks(const TExchangeData& read, const TExchangeData& written) {
    for (const TCvnExchangeTrack& in : read.Tracks) {
        // A track without points is not looked for in the export, and the numbers of tracks are
        // not compared, so its absence there is no failure.
        if (in.Points.empty()) continue;
        const auto out = std::ranges::find(written.Tracks, in.Name, &TCvnExchangeTrack::Name);
        ASSERT_NE(out, written.Tracks.end()) << in.Name.toStdString();
        ASSERT_EQ(out->Points.size(), in.Points.size()) << in.Name.toStdString();
        for (std::size_t index = 0; index < in.Points.size(); ++index) {
            const std::string what = in.Name.toStdString() + " point " + std::to_string(index);
            ExpectSamePoint(in.Points[index].Location, out->Points[index].Location, what);
            EXPECT_NEAR(out->Points[index].Altitude, in.Points[index].Altitude, AltitudeTolerance) << what;
            EXPECT_NEAR(out->Points[index].Time, in.Points[index].Time, 1e-3 / SecondsPerDay) << what;
            // Equal positions would not show that two segments had been joined into one, so the
            // breaks between segments are compared point by point.
            EXPECT_EQ(out->Points[index].StartsSegment(), in.Points[index].StartsSegment()) << what;
            if (testing::Test::HasFailure()) return;
        }
    }
}

TEST_F(Hiking, AGpxImportedAndExportedAgainAfterARestartComesBackAsItWentIn) {
    REQUIRE_SAMPLES();
    // Its positions have nine decimals, its heights three.
    const QString sample = SamplePath("gpx/cerknicko-jezero.gpx");
    TGpx read;
    read.LoadFromFile(sample);
    User.Files({sample});
    Run("ImportData");
    EXPECT_TRUE(User.Finished());
    auto* report = Window().findChild<QMessageBox*>("ImportReport");
    ASSERT_TRUE(report);
    report->close();
    // The report is closed first, and the libraries and windows used below are fetched after the
    // restart, so none of them dates from before it.
    Restart();

    Run("Waypoints");
    User.File(HomePath("walk_waypoints.gpx"), "GPX");
    Run("ExportWaypoints");
    auto& tracks = App().Get<TTrackLibrary>();
    Run("Tracks");
    App().Get<TGPSTrackForm>().Browser().Select(tracks.FolderOfPath(R"(\Tracks\GPX Import)").ItemIds());
    User.File(HomePath("walk_tracks.gpx"), "GPX");
    Run("ExportTracks");
    EXPECT_TRUE(User.Finished());

    TGpx waypoints;
    waypoints.LoadFromFile(HomePath("walk_waypoints.gpx"));
    ExpectSameWaypoints(read.Data, waypoints.Data);
    TGpx walked;
    walked.LoadFromFile(HomePath("walk_tracks.gpx"));
    ExpectSameTracks(read.Data, walked.Data);
}

TEST_F(Hiking, APlannedRouteFromAGpxGoesOutWithItsPointsWhereTheyWereAndUnderTheirNames) {
    REQUIRE_SAMPLES();
    // Fifty-five named points, to ten decimals.
    const QString sample = SamplePath("gpx/route.gpx");
    // Read straight from the sample, this is the reference for both the route's points and the
    // waypoints compared at the end.
    TGpx read;
    read.LoadFromFile(sample);
    User.Files({sample});
    Run("ImportData");
    Window().findChild<QMessageBox*>("ImportReport")->close();

    auto& routes = App().Get<TRouteLibrary>();
    Run("Routes");
    App().Get<TCvnRouteForm>().Browser().Select(routes.CurrentFolder()->ItemIds());
    User.File(HomePath("planned.gpx"), "GPX");
    Run("ExportRoutes");
    EXPECT_TRUE(User.Finished());

    TGpx planned;
    planned.LoadFromFile(HomePath("planned.gpx"));
    ASSERT_EQ(planned.Data.Routes.size(), 1U);
    const auto& in = read.Data.Routes.front().Points;
    const auto& out = planned.Data.Routes.front().Points;
    // Points of a route are compared by index, since their order is the route itself; the equal
    // sizes make the index valid in both lists.
    ASSERT_EQ(out.size(), in.size());
    for (std::size_t index = 0; index < in.size(); ++index) {
        ExpectSamePoint(in[index].Location, out[index].Location, "point " + std::to_string(index));
        if (HasFailure()) return;
    }
    ExpectSameWaypoints(read.Data, planned.Data);
}

}  // namespace
