/*
 * Checks how routes are written to files and read back, and how a route library keeps its picks,
 * searches and waypoint links right while things change. The fixture holds a waypoint library with
 * one waypoint, a route library that links to it, and a helper that makes a route of two points.
 * File tests read results back into other libraries, so they see what is on disk and not what is
 * still in memory. Damaged and shortened files, a full disk and a killed process are all tried
 * against the rule that stored routes must survive.
 */
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>

#include <csignal>
#include <thread>

#include "libraries/routes/route_file.h"
#include "libraries/routes/route_library.h"
#include "libraries/waypoints/waypoint_library.h"
#include "platform/byte_stream.h"
#include "platform/files.h"
#include "support/dialog_script.h"
#include "support/test_support.h"

using namespace std::chrono_literals;

namespace {

// The waypoint library is declared before the waypoint and the route library that refer to it, so
// it is built first and destroyed last.
class Routes : public testing::Test {
protected:
    /// From a waypoint to a point of its own.
    TCvnRoute& Passage(const QString& name = "Passage") {
        // The library makes the name unique, so a second call with the same name gives "Passage
        // (001)".
        TCvnRoute& route = Library.NewRouteInSelectedFolder(name);
        // Point 0 is tied to Pier and follows it when it moves; point 1 keeps a position, name and
        // speed of its own.
        route.AddWaypoint(Pier);
        route.AddPoint({47.5, 8.5}, "Buoy").Speed = 9;
        return route;
    }

    QStringList Files() const { return QDir(Directory).entryList(QDir::Files, QDir::Name); }

    const QString Directory = HomePath("routes");
    TWaypointLibrary Waypoints;
    TCvnWP& Pier = Waypoints.AddWaypoint(nullptr, "Pier", {47, 8}, 406);
    TRouteLibrary Library{Waypoints};
};

TEST_F(Routes, ReadsAndWritesTheStatedBytes) {
    ByteWriter out;
    // The fields of this header add up to 38 bytes, the number in its second field. The file is
    // put together by hand, so that reader and writer cannot agree on a shared mistake.
    out.U32(3).U32(38).Bytes("CVNRTE\xFF\xFF").U32(1).U16(2).U16(5).U16(7).U32(0xFF00).U32(0x80).U32(0);
    // The record's 28 includes its own two length bytes: 2 + 8 + 8 + 4 + 2 + 4.
    out.U16(28).F64(47).F64(8).F32(12).U16(4).Bytes("Pier");
    TCvnRoute route;
    // The three bytes added announce another record of 28 bytes and then break off. The whole
    // record before them is still taken, and the cut is reported.
    EXPECT_TRUE(
        ReadAnyRouteFile(route, WriteHomeFile("cut.rte", out.Data() + QByteArray("\x1C\0\1", 3)), &Waypoints).CutShort);
    ASSERT_EQ(route.Count(), 1);
    EXPECT_FALSE(ReadAnyRouteFile(route, WriteHomeFile("whole.rte", out.Data()), &Waypoints).CutShort);
    EXPECT_EQ(route.GetPoint(0).Waypoint(), &Pier);
    EXPECT_EQ(route.Style(), (TStoredLineStyle{0xFF00, 0x80, 5, 7, true}));
    EXPECT_EQ(RouteFileBytes(route, RouteFileVersion::Short), out.Data());

    // In turn: one byte short of the header, bytes that are no route at all, and a whole file
    // followed by zeros, where a record of length 0 would begin. These are refused and not treated
    // as cut short.
    for (const QByteArray& bad : {out.Data().left(37), QByteArray(90, 'x'), out.Data() + QByteArray(4, '\0')}) {
        EXPECT_THROW(ReadAnyRouteFile(route, WriteHomeFile("bad.rte", bad), &Waypoints), EBadData);
        // A failed read leaves the route with the point it had.
        EXPECT_EQ(route.Count(), 1);
    }
}

TEST_F(Routes, OnlyTheLongFormBringsItsWaypointsAlong) {
    const QString path = HomePath("Trip.RTE");
    const TCvnRoute& written = Passage();
    WriteRouteFile(written, path, RouteFileVersion::Short);
    // The second write to the same path moves the first file aside as Trip.RT~, so both forms can
    // be read below.
    WriteRouteFile(written, path, RouteFileVersion::WithWaypoints);

    TWaypointLibrary elsewhere;
    TCvnRoute route;
    ReadAnyRouteFile(route, HomePath("Trip.RT~"), &elsewhere);
    // The short form brings the point's name, but this library has no waypoint to link it to.
    EXPECT_EQ(route.GetPoint(0).Waypoint(), nullptr);
    EXPECT_EQ(route.GetPoint(0).Name, "Pier");
    ReadAnyRouteFile(route, path, &elsewhere);
    // Read twice on purpose: the second time must find the waypoint the first one made and not add
    // another.
    ReadAnyRouteFile(route, path, &elsewhere);
    ASSERT_EQ(elsewhere.ItemCount(), 1);
    // Waypoints that come with a route are put in a folder named after the file.
    EXPECT_EQ(elsewhere.PathOf(elsewhere.Find(route.GetPoint(0).Waypoint())), "\\Waypoints\\Routes\\Trip\\Pier");
    EXPECT_EQ(route.GetPoint(1).Speed, 9);
    EXPECT_TRUE(HaveSamePoints(route, written));
}

TEST_F(Routes, TheOlderFileKeepsAltitudeAndIcon) {
    const QString path = HomePath("Long name.RTE");
    Pier.IconIndex = 17;
    WriteLegacyRouteFile(Passage(), path);
    const QByteArray bytes = ReadWholeFile(path);
    // A header of 64 bytes, 85 for each of the two points, and 14 for the variable part of the
    // first: 248 in all.
    EXPECT_EQ(bytes.size(), 64 + 85 + 14 + 85);

    TWaypointLibrary elsewhere;
    TCvnRoute route;
    // The garbage is as long as a record, so the size alone does not give it away. Nothing may
    // reach the waypoint library before the whole file has been accepted.
    EXPECT_THROW(ReadAnyRouteFile(route, WriteHomeFile("bad.rte", bytes + QByteArray(85, 'x')), &elsewhere), EBadData);
    EXPECT_EQ(elsewhere.ItemCount(), 0);
    // Cut in the last record, and in the variable part of the first: the whole records come, and the cut is told.
    for (const auto& [size, points] : {std::pair{bytes.size() - 10, 1}, {64 + 85 + 7, 0}}) {
        // At 238 bytes the first point is complete and the second is not; at 156 even the first
        // lacks half of its variable part, so no point is left.
        const TRouteFileRead read = ReadAnyRouteFile(route, WriteHomeFile("cut.rte", bytes.left(size)), &elsewhere);
        EXPECT_TRUE(read.CutShort) << size;
        EXPECT_EQ(route.Count(), points) << size;
    }
    EXPECT_FALSE(ReadAnyRouteFile(route, path, &elsewhere).CutShort);
    EXPECT_EQ(route.GetPoint(0).Waypoint()->Altitude, 406);
    EXPECT_EQ(route.GetPoint(0).Waypoint()->IconIndex, 17);
    // This form does not bring back the name Buoy. The point gets the first six characters of the
    // file's name, and its waypoint has no known altitude.
    EXPECT_EQ(route.GetPoint(1).DisplayName(), "Long n");
    EXPECT_EQ(route.GetPoint(1).Waypoint()->Altitude, UnknownAltitude);
    // Read into the library that already has Pier, the point links to it.
    ReadAnyRouteFile(route, path, &Waypoints);
    EXPECT_EQ(route.GetPoint(0).Waypoint(), &Pier);
}

TEST_F(Routes, ASaveLosesNothing) {
    WriteHomeFile("routes/Damaged.RTE", "not a route");
    EXPECT_EQ(Library.LoadRouteLibrary(Directory).size(), 1);
    // The slash cannot stand in a file name; on disk it becomes %2F, and loading turns it back.
    TCvnRoute& kept = Passage("A/B");
    TCvnRoute& unwanted = Passage("Old");
    Library.MoveRoute(Passage(), Library.FolderOfPath("Routes\\.."));
    Library.SaveRouteLibrary(Directory);

    kept.AddPoint({48, 9});
    Library.DeleteRoute(&unwanted);
    {
        // The disk counts as full while this object lives. The braces end that before the library
        // is loaded and saved again.
        const TFullDisk full;
        EXPECT_THROW(Library.SaveRouteLibrary(Directory), EFileError);
    }
    TRouteLibrary next(Waypoints);
    next.LoadRouteLibrary(Directory);
    // After the failed save the disk still holds the state of the first one: the deleted route is
    // there, and "A/B" has two points, not three.
    ASSERT_EQ(next.ItemCount(), 3);
    EXPECT_EQ(next.FindRouteInFolder("A/B", "Routes")->Count(), 2);
    EXPECT_NE(next.FindRouteInFolder("Passage", "Routes\\.."), nullptr);

    Library.SaveRouteLibrary(Directory);
    Library.ClearLibrary();
    // Saving an emptied library takes no files away: A%2FB.RTE stays. The route deleted on its own
    // before is left as the backup Old.~TE, and the damaged file keeps its name.
    Library.SaveRouteLibrary(Directory);
    EXPECT_THAT(Files(), testing::ElementsAre("A%2FB.RTE", "A%2FB.~TE", "Damaged.RTE", "Old.~TE"));
}

TEST_F(Routes, AFileCutShortBringsItsWholePointsAndIsKeptAsItWasAndTheUserIsTold) {
    TCvnRoute& passage = Passage();
    passage.AddPoint({47.6, 8.6}, "Cove");
    const QByteArray whole = RouteFileBytes(passage, RouteFileVersion::Short);
    // A record saved on its own is as long as it is in the file, so its size tells how much to cut
    // off for the second file.
    const QByteArray lastRecord = passage.GetPoint(2).SaveToString();
    // The last record broken, and the last record missing while the header still counts it.
    const QByteArray broken = whole.chopped(5);
    const QByteArray fewer = whole.chopped(lastRecord.size());
    WriteHomeFile("routes/Broken.RTE", broken);
    WriteHomeFile("routes/Fewer.RTE", fewer);
    WriteHomeFile("routes/Whole.RTE", whole);
    TRouteLibrary library(Waypoints);
    // Files cut short are not among the failures that loading returns; they are listed apart, each
    // with a message for the user.
    EXPECT_THAT(library.LoadRouteLibrary(Directory), testing::IsEmpty());
    ASSERT_EQ(library.CutShortFiles().size(), 2);
    EXPECT_THAT(library.CutShortFiles()[0].toStdString(),
                testing::AllOf(testing::HasSubstr("Broken.RTE is cut short: its first 2 points"),
                               testing::HasSubstr("kept as " + (Directory + "/Broken.RTE.kept").toStdString())));
    for (const char* name : {"Broken", "Fewer"}) EXPECT_EQ(library.FindRouteInFolder(name, "Routes")->Count(), 2);

    // A save writes the routes back shorter; the copies stay, and a load before it makes no second one.
    TRouteLibrary again(Waypoints);
    // Loads while the cut files are still in place, so they are reported again. The list of files
    // below shows that this made no further copies.
    again.LoadRouteLibrary(Directory);
    EXPECT_EQ(again.CutShortFiles().size(), 2);
    // The shortened routes are written anew and the cut originals become .~TE backups, next to the
    // copies already kept. Whole.RTE gets no backup.
    library.SaveRouteLibrary(Directory);
    EXPECT_EQ(ReadWholeFile(Directory + "/Broken.RTE.kept"), broken);
    EXPECT_EQ(ReadWholeFile(Directory + "/Fewer.RTE.kept"), fewer);
    EXPECT_THAT(Files(), testing::UnorderedElementsAre("Broken.RTE", "Broken.RTE.kept", "Broken.~TE", "Fewer.RTE",
                                                       "Fewer.RTE.kept", "Fewer.~TE", "Whole.RTE"));
    TRouteLibrary afterwards(Waypoints);
    afterwards.LoadRouteLibrary(Directory);
    EXPECT_THAT(afterwards.CutShortFiles(), testing::IsEmpty());

    // Imported from elsewhere, the file stays where it is, as it is.
    WriteHomeFile("older/Broken.RTE", broken);
    EXPECT_THAT(Library.ImportRouteLibrary(HomePath("older")), testing::IsEmpty());
    ASSERT_EQ(Library.CutShortFiles().size(), 1);
    EXPECT_THAT(Library.CutShortFiles()[0].toStdString(), testing::Not(testing::HasSubstr("kept")));
    EXPECT_EQ(QDir(HomePath("older")).entryList(QDir::Files), QStringList{"Broken.RTE"});
}

TEST_F(Routes, AKillDuringASaveLosesNothing) {
    // Many files make a save long enough to be struck in the middle. Each route has 32 points, 2
    // from the helper and 30 from here.
    for (int index = 0; index < 300; ++index) {
        TCvnRoute& route = Passage(QString("R%1").arg(index));
        for (int point = 0; point < 30; ++point) route.AddPoint({47 + point * 0.01, 8 + index * 0.01});
    }
    Library.SaveRouteLibrary(Directory);
    // Different delays let the kill fall at different moments of a save.
    for (const auto delay : {1ms, 4ms, 15ms, 40ms}) {
        const pid_t saver = fork();
        ASSERT_GE(saver, 0);
        // Only the child enters this loop, and it never leaves it by itself: it saves until it is
        // killed. Its changes to the library stay in its own copy of the memory.
        while (saver == 0) {
            // Reversing changes each route, so there is something new to write in every round,
            // while the number of points stays 32.
            for (TCvnRoute* route : Library.AllItems()) route->Reverse();
            Library.SaveRouteLibrary(Directory);
        }
        std::this_thread::sleep_for(delay);
        kill(saver, SIGKILL);
        // The child must be gone before the directory is loaded, and waiting also clears its
        // process entry.
        waitpid(saver, nullptr, 0);

        TRouteLibrary next(Waypoints);
        EXPECT_THAT(next.LoadRouteLibrary(Directory), testing::IsEmpty());
        ASSERT_EQ(next.ItemCount(), 300);
        for (const TCvnRoute* route : next.AllItems()) EXPECT_EQ(route->Count(), 32);
    }
}

TEST_F(Routes, APickEndsWithItsPointWhenTheRouteIsMadeAnew) {
    // The organiser's synchronisation rebuilds a changed route in place: new points, mostly where the old ones were.
    TCvnRoute& route = Passage();
    for (int i = 0; i < 5; ++i) route.AddPoint({47.1 + i * 0.1, 8.1});
    Library.Pick(TRoutePick{&route, 1});
    {
        const TUpdateLock lock(route);
        const int count = route.Count();
        route.Clear();
        for (int i = 0; i < count; ++i) route.AddPoint({46 + i * 0.1, 7});
    }
    // The route had seven points before and has seven now, so index 1 is still valid and the new
    // point may even lie at the old address. Neither may keep the pick alive.
    EXPECT_FALSE(Library.Picked());
}

TEST_F(Routes, SearchesFollowMovedAndHiddenRoutes) {
    TCvnRoute& route = Passage();
    EXPECT_EQ(Passage().Name, "Passage (001)");
    // Names that differ only in case count as the same, so the new name is already taken.
    EXPECT_THROW(Library.RenameRoute(route, "passage (001)"), ECorvane);
    Library.FindRouteInFolder("Passage (001)", "Routes")->SetHidden(true);
    const TLatLongBox south{11, 9, 9, 11};
    EXPECT_TRUE(Library.CollectRoutesInRect(south, true).empty());
    Pier.SetLocation({10, 10});
    // Both routes start at Pier, so moving it brings both into the box without either route being
    // touched. The last argument lets the hidden one count too.
    EXPECT_EQ(Library.CollectRoutesInRect(south, true).size(), 2);
    // At this latitude 0.001 degrees of longitude are about 110 metres, within the 200 allowed;
    // the 0.01 of the next search are about 1,100 and too far.
    EXPECT_THAT(Library.CollectRoutesNear({10, 10.001}, 200, false), testing::ElementsAre(&route));
    EXPECT_TRUE(Library.CollectRoutesNear({10, 10.01}, 200, true).empty());
    EXPECT_EQ(Library.FindNearestRoute({0, 0}, false)->Route, &route);

    Library.PickNearestRoutePoint({47, 8});
    route.Reverse();
    // Pier has moved away, so the pick fell on Buoy at index 1. Reversing puts Buoy at index 0,
    // and the pick goes with it.
    EXPECT_EQ(Library.Picked()->Index, 0);
    EXPECT_FALSE(Library.ContainsRoute(TCvnRoute(), nullptr, true));
    Library.DeletePickedPoint();
    EXPECT_FALSE(Library.Picked());
    Waypoints.DeleteWaypoint(Pier);
    // The point outlives its waypoint and keeps the name it had from it.
    EXPECT_EQ(route.GetPoint(0).DisplayName(), "Pier");
}

/// A route's point finds its waypoint by position while the library changes around it: moved, deleted, added,
/// renamed, and of two at the same place the one that comes first in the library.
TEST_F(Routes, APointFindsTheWaypointWhereItIsNow) {
    const TLatLong harbour{47.2, 8.2};
    EXPECT_EQ(FindWaypointAt(Waypoints, {47, 8}), &Pier);
    Pier.SetLocation(harbour);
    EXPECT_EQ(FindWaypointAt(Waypoints, {47, 8}), nullptr);
    EXPECT_EQ(FindWaypointAt(Waypoints, harbour, "pier"), &Pier);

    TCvnWP& later = Waypoints.AddWaypoint(&Waypoints.FolderOfPath(R"(\Waypoints\B)"), "Pier", harbour);
    TCvnWP& earlier = Waypoints.AddWaypoint(&Waypoints.FolderOfPath(R"(\Waypoints\A)"), "Pier", harbour);
    // Three waypoints now share the place; the one in the main folder comes before those in
    // subfolders.
    EXPECT_EQ(FindWaypointAt(Waypoints, harbour), &Pier);
    Waypoints.DeleteWaypoint(Pier);
    // The order is that of the folders, A before B, and not that in which the waypoints were
    // added.
    EXPECT_EQ(FindWaypointAt(Waypoints, harbour), &earlier);
    Waypoints.MoveWaypoint(later, Waypoints.MainFolder());
    EXPECT_EQ(FindWaypointAt(Waypoints, harbour), &later);
    later.SetName("Quay");
    // Asked for by name, the search passes over the first waypoint at the place when its name does
    // not match.
    EXPECT_EQ(FindWaypointAt(Waypoints, harbour, "Pier"), &earlier);
    // The position need not match to the last digit: 0.0000005 degrees are about five centimetres.
    EXPECT_EQ(FindWaypointAt(Waypoints, {47.2000005, 8.2}), &later);
    // NaN compares as unequal to every number, itself included. A waypoint placed there must not
    // hide the others, and must be found again once it has a real position.
    later.SetLocation({std::nan(""), 8.2});
    EXPECT_EQ(FindWaypointAt(Waypoints, harbour), &earlier);
    later.SetLocation(harbour);
    EXPECT_EQ(FindWaypointAt(Waypoints, harbour), &later);
}

/// Dragging a point on the map asks whether its waypoint goes along. While the question stands, the organiser's
/// synchronisation may rebuild the route, which frees its points, or delete it: the answer then moves nothing.
TEST_F(Routes, APickedPointThatGoesWhileTheWaypointQuestionStandsIsNotMoved) {
    const std::pair<const char*, std::function<void(TCvnRoute&)>> changes[] = {
        {"rebuilt",
         [](TCvnRoute& route) {
             const TUpdateLock lock(route);
             route.Clear();
             route.AddPoint({46, 7}, "Quay");
         }},
        {"deleted", [this](TCvnRoute& route) { Library.DeleteRoute(&route); }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        TCvnRoute& route = Passage();
        Library.Pick(TRoutePick{&route, 0});
        TDialogScript user;
        user.Handle("RouteWPMoveDlg", [&](QDialog& dialog) {
            // The route changes first and the Yes comes after it, so the answer concerns a point
            // that no longer exists.
            change(route);
            Press(dialog, "YesButton");
        });
        Library.MovePickedPoint({47.2, 8.2});
        EXPECT_TRUE(user.Finished());
        EXPECT_EQ(Pier.Location(), (TLatLong{47, 8}));
    }
    // The first round leaves its rebuilt route with one point at its new place; the second deletes
    // its own route.
    ASSERT_EQ(Library.ItemCount(), 1);
    EXPECT_EQ(Library.AllItems().front()->GetPoint(0).Location(), (TLatLong{46, 7}));
}

// A waypoint that goes along with a point dragged on the map takes the height there, unless its own was given.
TEST_F(Routes, AWaypointThatGoesAlongWithAMovedPointTakesTheHeightOfItsNewPlace) {
    Waypoints.QueryElevation = [](const TLatLong& position) { return position.Latitude * 10; };
    RouteMoveWaypoints.Set(MoveWaypoints::Always);
    // The elevation is 470 at the old place and 472 at the new one. An altitude equal to the old
    // height, or unknown, becomes 472; 406 differs from the terrain, so it counts as given and
    // stays.
    const std::pair<double, double> cases[] = {{470, 472}, {UnknownAltitude, 472}, {406, 406}};
    for (const auto& [altitude, expected] : cases) {
        SCOPED_TRACE(altitude);
        // The round before left Pier at 47.2 degrees with another altitude, so both are set back.
        Pier.SetLocation({47, 8});
        Pier.Altitude = altitude;
        TCvnRoute& route = Passage();
        Library.Pick(TRoutePick{&route, 0});
        Library.MovePickedPoint({47.2, 8.2});
        EXPECT_EQ(Pier.Location(), (TLatLong{47.2, 8.2}));
        EXPECT_DOUBLE_EQ(Pier.Altitude, expected);
        Library.DeleteRoute(&route);
    }
}

TEST_F(Routes, DrawnLinesAreThinnedAndPointsLinked) {
    TCvnRoute& route = Library.NewRouteInSelectedFolder();
    Library.SetDrawnRoute(&route);
    // The middle point is less than a metre off the straight line between its neighbours, so it is
    // dropped.
    Library.AddPolyline(TLatLongArray{{47, 8}, {47.01, 8.00001}, {47.02, 8}});
    // This repeats the last point and the next position is invalid; neither adds a point, which
    // leaves two.
    Library.AppendPointAt({47.02, 8});
    Library.AppendPointAt(InvalidLatLong);
    ASSERT_EQ(route.Count(), 2);

    // The waypoint made for a point has no altitude, even where the elevation data give a height.
    Waypoints.QueryElevation = [](const TLatLong& position) { return position.Latitude * 10; };
    route.LinkPointsToLibrary(Waypoints);
    // The first point lies where Pier is and links to it. The second finds no waypoint, so a
    // hidden one is made for it.
    EXPECT_EQ(route.GetPoint(0).Waypoint(), &Pier);
    EXPECT_EQ(route.GetPoint(1).DisplayName(), "R0001");
    EXPECT_TRUE(route.GetPoint(1).Waypoint()->Hidden());
    EXPECT_FALSE(IsKnownValue(route.GetPoint(1).Waypoint()->Altitude));
    Library.DeleteRoute(&route);
    // The library must let go of the drawn route when it is deleted, or later drawing would go to
    // a route that is gone.
    EXPECT_EQ(Library.DrawnRoute(), nullptr);
}

}  // namespace
