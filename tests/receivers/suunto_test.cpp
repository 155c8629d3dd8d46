/*
 * Tests the Suunto X9 driver with a double of the watch's kit, found in the "doubles" folder. A
 * test writes the watch's contents to a text file in the home folder and calls the driver, which
 * hands back routes, tracks, waypoints and statuses through callbacks that the fixture records.
 * What an upload sends is read back from a second file.
 */
#include <QCoreApplication>

#include "core/units/units.h"
#include "libraries/routes/route.h"
#include "libraries/tracks/track.h"
#include "libraries/waypoints/waypoint.h"
#include "platform/component_library.h"
#include "platform/files.h"
#include "receivers/suunto/suunto_x9.h"
#include "support/test_support.h"

using testing::ContainsRegex;
using testing::HasSubstr;

namespace {

/// A watch of the kit's double, a line a record.
void Watch(const QStringList& lines) {
    WriteHomeFile("x9_watch.txt", lines.join('\n').toUtf8());
}

class SuuntoX9 : public testing::Test {
protected:
    SuuntoX9() {
        AddComponentFolder(QCoreApplication::applicationDirPath() + "/doubles");
        // Returning true asks the driver to stop. That happens at the status whose number is
        // StopAt; the default of -1 equals no size, so nothing is stopped.
        Logger.OnStatus = [this](const QString& text) {
            Statuses << text;
            return Statuses.size() == StopAt;
        };
        Logger.OnRoute = [this](const TCvnBaseRoute& route, const QString& folder, const QString& name) {
            Routes.emplace_back(name, route.Count());
            EXPECT_EQ(folder, TSuuntoX9::RouteFolder);
            return false;
        };
        Logger.OnTrack = [this](const TCvnBaseTrack& track, const QString& folder) {
            // Assigning replaces the points, so after several tracks only the last is kept, while
            // Routes and Waypoints grow with each call.
            Tracks.assign(track.Points().begin(), track.Points().end());
            TrackName = track.Name;
            EXPECT_EQ(folder, TSuuntoX9::TrackFolder);
            return false;
        };
        Logger.OnWaypoints = [this](const TWaypointSelection& waypoints, const QString& folder) {
            for (const TCvnBaseWaypoint* waypoint : waypoints) Waypoints << waypoint->Name();
            EXPECT_EQ(folder, TSuuntoX9::WaypointFolder);
            return 0;
        };
    }

    TSuuntoX9 Logger;
    QStringList Statuses;
    int StopAt = -1;
    std::vector<std::pair<QString, int>> Routes;
    std::vector<TCvnTrackPoint> Tracks;
    QString TrackName;
    QStringList Waypoints;
};

TEST_F(SuuntoX9, DownloadsRoutesAsRoutesAndWaypoints) {
    // Coordinates are in ten-millionths of a degree: 465000000 is 46.5. BROKEN cannot be read and
    // is not handed on, yet it counts in "3 of 3".
    Watch({"route\tmypoints\t0", "point\tHUT\t465000000\t75000000\t2100", "route\tMY WALK*1\t2",
           "point\tA\t465000000\t75000000\t0", "point\tB\t465100000\t75100000\t0", "route\tBROKEN\t0", "badroute"});
    Logger.DownloadRoutes();
    // The space is dropped and the '*' becomes '_', so "MY WALK*1" arrives as "MYWALK_1".
    EXPECT_EQ(Routes, (std::vector<std::pair<QString, int>>{{"MYWALK_1", 2}})) << "the first, mypoints, is the list";
    EXPECT_EQ(Waypoints, (QStringList{"HUT", "A", "B"}));
    EXPECT_THAT(Statuses.join('|').toStdString(), HasSubstr("Downloading Route 3 of 3"));

    Routes.clear();
    // A first route with another name than mypoints is an ordinary route and must not be swallowed
    // as the waypoint list.
    Watch({"route\tFIRST\t0", "point\tA\t465000000\t75000000\t0"});
    Logger.DownloadRoutes();
    EXPECT_EQ(Routes.size(), 1u);
}

TEST_F(SuuntoX9, TracksGetUtcTimesAndTheWatchsNameForThem) {
    Watch({"settings\t8", "track\t2024\t6\t1\t14\t0\t0",
           "tp\t2024\t6\t1\t14\t0\t0\t465000000\t75000000\t1200\t250\t900",
           "tp\t2024\t6\t1\t14\t1\t0\t465010000\t75000000\t1210\t250\t900"});
    Logger.DownloadTracks();
    ASSERT_EQ(Tracks.size(), 2u);
    // With this settings line the watch's 14:00 is 12:00 UTC, while the track's name keeps the
    // clock time.
    EXPECT_EQ(ToQDateTime(Tracks[0].Time), QDateTime(QDate(2024, 6, 1), QTime(12, 0), Qt::UTC));
    // The watch's clock time, with no time zone after it: the zone would be the computer's, not the watch's.
    EXPECT_THAT(TrackName.toStdString(), ContainsRegex("(14|2)[:.]00[:.]00( ?[AP]M)?$"));
    EXPECT_NEAR(Tracks[1].Location.Latitude, 46.501, 1e-9);
    EXPECT_FLOAT_EQ(Tracks[1].Altitude, 1210);
    // The raw 250 comes out as 9, which is 2.5 times 3.6, and the raw 900 as a course of 90.
    EXPECT_FLOAT_EQ(Tracks[0].Speed, 9);
    EXPECT_FLOAT_EQ(Tracks[0].Course, 90);
    EXPECT_TRUE(Tracks[0].StartsSegment());
    EXPECT_FALSE(Tracks[1].StartsSegment());
    // The points are 0.001 degree of latitude apart, about 111 metres.
    EXPECT_GT(Tracks[1].LegDistance, 100);
}

TEST_F(SuuntoX9, DownloadAllGoesOnToTheTracksWithoutRoutes) {
    Watch({"track\t2024\t6\t1\t14\t0\t0", "tp\t2024\t6\t1\t14\t0\t0\t465000000\t75000000\t1200\t0\t0"});
    // With no routes on the watch, the separate route and waypoint downloads throw; DownloadAll
    // has to get past that and still deliver the track.
    Logger.DownloadAll();
    EXPECT_EQ(Tracks.size(), 1u);
    EXPECT_THROW(Logger.DownloadRoutes(), ESuunto);
    EXPECT_THROW(Logger.DownloadWaypoints(), ESuunto);
}

TEST_F(SuuntoX9, UploadsARouteWithAltitudesAndNamesForUnlinkedPoints) {
    Watch({"put\t0"});
    TCvnWP hut;
    hut.SetName("A hut with a very long name");
    hut.SetLocation({46.5, 7.5});
    hut.Altitude = 2100.7;
    TCvnWP low;
    low.SetName("LOW");
    low.Altitude = UnknownAltitude;
    TCvnRoute route;
    route.Name = "Tour";
    route.AddWaypoint(hut);
    route.AddPoint({46.6, -7.25});
    route.AddWaypoint(low);
    Logger.UploadRoute("LONGROUTENAME", route);
    const QStringList written = QString::fromUtf8(ReadWholeFile(HomePath("x9_put.txt"))).split('\n');
    ASSERT_GE(written.size(), 4);
    // The first line has the route's own name and its number of points; the name passed to
    // UploadRoute serves the status and the unlinked points.
    EXPECT_EQ(written[0], "Tour\t3");
    // The waypoint name is cut to 19 characters and the altitude loses its fraction: 2100.7
    // becomes 2100, not 2101.
    EXPECT_EQ(written[1], "A hut with a very l\t465000000\t75000000\t2100");
    // An unlinked point is named after the route and its place in it, counted from 1, so the
    // second point ends in 002.
    EXPECT_EQ(written[2], "LONGROUTENAME002\t466000000\t-72500000\t0");
    // An unknown altitude is written as 0 rather than as the marker value.
    EXPECT_EQ(written[3].section('\t', 3), "0");
    EXPECT_TRUE(Statuses.contains("Uploading Route LONGROUTENAME"));

    Logger.UploadRoute("A name of twenty chs", route);
    // The route name is shortened to 15 characters before the number is added, so the number
    // survives and points stay distinct.
    EXPECT_TRUE(QString::fromUtf8(ReadWholeFile(HomePath("x9_put.txt"))).contains("A name of twent002"));

    // The double's answer to the upload: 0 was accepted above, and 5 must surface as an exception.
    Watch({"put\t5"});
    EXPECT_THROW(Logger.UploadRoute("R", route), ESuunto);
}

TEST_F(SuuntoX9, SaysWhatIsMissingAndStopsWhenAsked) {
    // Watch has not been called yet, so there is no watch to find.
    EXPECT_THROW(Logger.DownloadTracks(), ESuunto) << "no kit";
    EXPECT_THROW(Logger.CheckDevice(), ECorvaneGps);
    Watch({"search\t0"});
    try {
        Logger.DownloadTracks();
        ADD_FAILURE();
    } catch (const ESuunto& error) {
        EXPECT_EQ(error.Message(), "No Suunto X9 device found.");
    }
    EXPECT_THROW(Logger.CheckDevice(), ECorvaneGps);

    Watch({"route\tR\t0", "point\tA\t1\t1\t0", "route\tS\t0", "point\tB\t1\t1\t0"});
    Logger.CheckDevice();
    // StopAt compares with the number of statuses, so those of the earlier calls must go first.
    // The fourth is then the first route's, and stopping there comes before OnRoute.
    Statuses.clear();
    StopAt = 4;
    Logger.DownloadRoutes();
    EXPECT_EQ(Routes.size(), 0u) << "stopped at the first route's status";
    EXPECT_EQ(Statuses.last(), "Downloading Route 1 of 2");
}

TEST(SuuntoX9Names, CleanRouteNames) {
    EXPECT_EQ(TSuuntoX9::CleanRouteName("MY WALK"), "MYWALK");
    // Most forbidden characters become '_', but the quote is dropped without a trace, hence "ij"
    // at the end.
    EXPECT_EQ(TSuuntoX9::CleanRouteName("a*b/c:d<e>f?g\\h|i\"j"), "a_b_c_d_e_f_g_h_ij");
}

}  // namespace

namespace {

TEST(SuuntoX9Pictures, FiveDifferentPicturesOfTheWatchTakeTurns) {
    const std::vector<QImage> pictures = TSuuntoX9().GetImages();
    ASSERT_EQ(pictures.size(), 5U);
    for (std::size_t index = 0; index < pictures.size(); ++index) {
        EXPECT_EQ(pictures[index].size(), QSize(70, 70));
        if (index > 0) {
            // Neighbours are compared, so the picture visibly changes from one to the next.
            EXPECT_NE(pictures[index], pictures[index - 1]) << index;
        }
    }
}

}  // namespace
