/*
 * Checks the track and time formats of Pocket PC handhelds, and the sessions that keep waypoints,
 * routes, tracks and maps on them, against a simulated docked handheld. A session reads the
 * handheld's lists as it connects and changes both the lists and the handheld through its methods.
 * Many tests therefore connect a second time, to see what was really stored and not what the first
 * session remembers. Switches set on the simulated handheld make copies stop short, deletions fail
 * or the connection drop, and have to be set before the step they are meant to disturb. Most tests
 * run for both generations of the handheld's library.
 */
#include "handheld/pocketpc/pocketpc_device.h"

#include <QDir>

#include <algorithm>
#include <optional>

#include "handheld/link/desktop_link.h"
#include "handheld/link/handheld_text.h"
#include "support/handheld/docked_handheld.h"
#include "support/test_support.h"

namespace {

const QString Home = TDockedHandheld::Home;

TCEWaypoint Waypoint(const QString& name, double latitude = 50.5) {
    TCEWaypoint waypoint;
    waypoint.Name = name;
    waypoint.Latitude = latitude;
    waypoint.Longitude = -4.1;
    waypoint.Altitude = 12.3;
    waypoint.Proximity = 25;
    return waypoint;
}

// Builds a track of one segment, which starts at point 0. Points lie 0.001 degrees of latitude
// apart, so point 2 is at 50.002.
TCETrack Track(int points) {
    TCETrack track;
    for (int index = 0; index < points; ++index) {
        TCETrackPoint point;
        point.SegmentStart = index == 0;
        point.Latitude = 50 + index * 0.001;
        point.Longitude = -4;
        point.Altitude = 100.5;
        point.Speed = 4.2;
        point.Course = 271.5;
        point.Time = ToDateTime(QDate(2008, 6, 1), QTime(10, 0, index));
        track.Points.push_back(point);
    }
    return track;
}

/// The points of the listed track of that name; nothing when none is listed.
std::optional<std::size_t> TrackPoints(const TCEInfoBase& device, const QString& name) {
    const auto found = std::ranges::find(device.Tracks(), name, &TCETrack::Name);
    return found == device.Tracks().end() ? std::nullopt : std::optional(found->Points.size());
}

TEST(PocketPcRecords, ReadTheTrackFilesOfTheHandheld) {
    const TCETrack track = Track(3);
    const QByteArray file = WriteTrackFile(track);
    // A file has one record more than the track has points.
    ASSERT_EQ(file.size(), 4 * TrackRecordSize);
    const TCETrack back = ReadTrackFile(file);
    ASSERT_EQ(back.Points.size(), 3u);
    EXPECT_EQ(back.Points[0].SegmentStart, 1);
    EXPECT_DOUBLE_EQ(back.Points[2].Latitude, 50.002);
    EXPECT_DOUBLE_EQ(back.Points[1].Course, 271.5);
    EXPECT_EQ(back.Points[2].Time, track.Points[2].Time);
    // One point has no time and the other a date before 2000. Both must come back as 0.
    TCETrack undated = Track(2);
    undated.Points[0].Time = 0;
    undated.Points[1].Time = ToDateTime(QDate(1999, 12, 31));
    for (const TCETrackPoint& point : ReadTrackFile(WriteTrackFile(undated)).Points) {
        EXPECT_EQ(point.Time, 0) << "no time, rather than one a century off";
    }
    // Blocks of zeros of several lengths, the empty file among them, give a track without points
    // and no error.
    for (const int size : {0, 40, 68, 100}) {
        EXPECT_TRUE(ReadTrackFile(QByteArray(size, '\0')).Points.empty()) << size;
    }
}

// Zero stands for "no time" in both directions, so a date that cannot be expressed is also turned
// into 0.
TEST(PocketPcRecords, CountSecondsFromTheEpochOfTheHandheldsSystem) {
    const TDateTime time = ToDateTime(QDate(2007, 5, 1), QTime(12, 0, 0));
    for (const quint32 os : {4u, 5u}) {
        EXPECT_EQ(DateTimeOfDeviceSeconds(DeviceSecondsOf(time, os), os), time) << os;
        EXPECT_EQ(DeviceSecondsOf(0, os), 0u) << "no time";
    }
    // For version 4 the count starts with 1990: one second into that year gives 1, and the day
    // before it lies outside the range.
    EXPECT_EQ(DeviceSecondsOf(ToDateTime(QDate(1990, 1, 1), QTime(0, 0, 1)), 4), 1u);
    EXPECT_EQ(DeviceSecondsOf(ToDateTime(QDate(1989, 12, 31)), 4), 0u);
    // 32 bits of seconds cover about 136 years, so a date in 2200 does not fit and must not wrap
    // round to a wrong one.
    EXPECT_EQ(DeviceSecondsOf(ToDateTime(QDate(2200, 1, 1)), 5), 0u) << "past 32 bits";
    EXPECT_EQ(DateTimeOfDeviceSeconds(0, 5), 0);
}

// Runs each test with both libraries: true stands for the Windows Mobile 5 one and false for the
// older one.
class PocketPc : public testing::TestWithParam<bool> {
protected:
    // The library installed has to be the one that Connect() talks to, so both follow the same
    // parameter.
    PocketPc() { handheld.InstallLibrary(GetParam()); }
    // Each call opens a new session, which reads the lists afresh from the same simulated
    // handheld.
    std::unique_ptr<TCEInfoVariant> Connect() {
        if (GetParam()) return std::make_unique<TWM5Info>();
        return std::make_unique<TCEInfo>();
    }

    // Belongs to the fixture, so it outlives the sessions that the tests open.
    TDockedHandheld handheld;
};

TEST_P(PocketPc, KeepsTracksAsFilesOfPlainNames) {
    auto device = Connect();
    ASSERT_TRUE(device->Connected());
    ASSERT_TRUE(device->UploadTrack(Track(2), "Day 1.5"));
    // The slashes become underscores, so the name cannot lead out of the track folder.
    ASSERT_TRUE(device->UploadTrack(Track(3), "../../Windows/evil"));
    EXPECT_TRUE(handheld.Exists(Home + "\\Trks\\.._.._Windows_evil.TRK")) << "inside the track folder";
    ASSERT_TRUE(device->UploadTrack(Track(4), "Day 1.5"));
    // The second upload under this name replaces the first: four points instead of two, without
    // connecting again.
    EXPECT_EQ(TrackPoints(*device, "Day 1.5"), 4u) << "replaced at once";

    auto again = Connect();
    EXPECT_EQ(TrackPoints(*again, "Day 1.5"), 4u) << "only the extension is cut";
    EXPECT_TRUE(again->DeleteTrack("Day 1.5"));
    EXPECT_EQ(TrackPoints(*again, "Day 1.5"), std::nullopt);
    EXPECT_FALSE(handheld.Exists(Home + "\\Trks\\Day 1.5.TRK"));

    // A track that was written only in part is reported as failed and must not appear in the list.
    handheld.Switch("short-write");
    EXPECT_FALSE(again->UploadTrack(Track(200), "Short"));
    EXPECT_EQ(TrackPoints(*again, "Short"), std::nullopt);
}

TEST_P(PocketPc, KeepsWaypointsAndRoutesWithTheirUse) {
    auto device = Connect();
    for (const char* name : {"A", "B"}) ASSERT_TRUE(device->AddWaypoint(Waypoint(name)));
    EXPECT_FALSE(device->AddWaypoint(Waypoint("A"))) << "the handheld has it";
    // One missing waypoint refuses the route as a whole, and the list keeps no trace of it.
    EXPECT_FALSE(device->AddRoute({.Name = "Trip", .PointNames = {"A", "C"}})) << "C is not on the handheld";
    EXPECT_EQ(device->FindRoute("Trip"), -1);
    ASSERT_TRUE(device->AddRoute({.Name = "Trip", .PointNames = {"A", "B", "A"}}));
    EXPECT_FALSE(device->DeleteWaypoint("B")) << "used by the route";

    auto again = Connect();
    ASSERT_GE(again->FindRoute("Trip"), 0);
    EXPECT_EQ(again->GetRoute(again->FindRoute("Trip")).PointNames, (std::vector<QString>{"A", "B", "A"}));
    // Uses are counted by point and not by route: A occurs twice in the one route. Deleting the
    // route takes both off again.
    EXPECT_EQ(again->GetWaypoint(again->FindWaypoint("A")).UseCount, 2);
    EXPECT_DOUBLE_EQ(again->GetWaypoint(again->FindWaypoint("A")).Altitude, 12.3);
    ASSERT_TRUE(again->DeleteRoute("Trip"));
    EXPECT_EQ(again->GetWaypoint(again->FindWaypoint("A")).UseCount, 0);
    EXPECT_TRUE(again->DeleteWaypoint("B"));
    EXPECT_EQ(again->FindWaypoint("B"), -1);
}

// Status 1 marks a waypoint as deleted by the user of the handheld. While a route needs it,
// connecting must not remove it.
TEST_P(PocketPc, KeepsAWaypointDeletedOnTheHandheldWhileARouteUsesIt) {
    {
        auto device = Connect();
        for (const char* name : {"A", "B"}) ASSERT_TRUE(device->AddWaypoint(Waypoint(name)));
        ASSERT_TRUE(device->AddRoute({.Name = "Old", .PointNames = {"A"}}));
        // The user deletes the waypoint on the handheld.
        TDeviceDatabase& database = device->Database();
        // Changes the record directly in the handheld's database, past the lists of the session,
        // as a deletion on the handheld would. Only a new connection can notice it.
        WayPointType a = *database.ReadDeviceWaypoint("A");
        a.Status = 1;
        ASSERT_TRUE(database.UpdateDeviceWaypoint("A", a));
    }
    auto device = Connect();
    EXPECT_GE(device->FindRoute("Old"), 0);
    EXPECT_EQ(device->GetWaypoint(device->FindWaypoint("A")).Status, 1) << "still used by a route";
}

// A is used by both routes and marked as deleted, B is used by one and not marked. Each lost route
// lowers the counts, and a marked waypoint goes when its count reaches 0.
TEST_P(PocketPc, AWaypointDeletedOnTheHandheldGoesWithTheLastRouteThatUsedIt) {
    {
        auto device = Connect();
        for (const char* name : {"A", "B"}) ASSERT_TRUE(device->AddWaypoint(Waypoint(name)));
        ASSERT_TRUE(device->AddRoute({.Name = "Hand", .PointNames = {"A", "B"}}));
        ASSERT_TRUE(device->AddRoute({.Name = "Desk", .PointNames = {"A"}}));
        TDeviceDatabase& database = device->Database();
        WayPointType a = *database.ReadDeviceWaypoint("A");
        a.Status = 1;
        ASSERT_TRUE(database.UpdateDeviceWaypoint("A", a));
    }
    // The user deletes one route on the handheld, and the other from the PC.
    handheld.Switch("deleted-route Hand");
    auto device = Connect();
    EXPECT_EQ(device->FindRoute("Hand"), -1);
    ASSERT_GE(device->FindWaypoint("A"), 0) << "the other route still uses it";
    // The count was 2, and the route deleted on the handheld takes one off during the connection.
    EXPECT_EQ(device->GetWaypoint(device->FindWaypoint("A")).UseCount, 1);
    EXPECT_EQ(device->GetWaypoint(device->FindWaypoint("A")).Status, 1);
    EXPECT_EQ(device->GetWaypoint(device->FindWaypoint("B")).UseCount, 0);
    // B lost its only use and was changed by that, but without the mark of a deletion it stays.
    EXPECT_EQ(device->GetWaypoint(device->FindWaypoint("B")).Status, 2) << "a waypoint not deleted is modified";
    ASSERT_TRUE(device->DeleteRoute("Desk"));
    // Deleting the last route that used A removes A along with it, from the list and from the
    // database.
    EXPECT_EQ(device->FindWaypoint("A"), -1);
    EXPECT_FALSE(device->Database().ReadDeviceWaypoint("A")) << "gone from the handheld too";
    // B has a count of 0 as well, yet it remains, so an unused waypoint is not removed for that
    // alone.
    EXPECT_GE(device->FindWaypoint("B"), 0);
}

TEST_P(PocketPc, MatchesRoutePointsToWaypointsWithLongNames) {
    // A route point holds 31 characters of its waypoint's name.
    const QString light = "Lighthouse at the east breakwater end";
    const QString west = "Lighthouse at the east breakwater, west side";
    const QString bell = "Bell buoy off the harbour entrance, north";
    // Both names begin with "Lighthouse at the east breakwat", which is all that a route point
    // would keep of them.
    ASSERT_EQ(light.left(31), west.left(31));
    {
        auto device = Connect();
        for (const QString& name : {light, west, bell, QString("B")}) ASSERT_TRUE(device->AddWaypoint(Waypoint(name)));
        // Refused because of the second point only; the same long bell name is accepted in the
        // next route, as no other waypoint shares its beginning.
        EXPECT_FALSE(device->AddRoute({.Name = "Lights", .PointNames = {bell, light}}))
            << "its points could not be told apart";
        EXPECT_EQ(device->FindRoute("Lights"), -1);
        ASSERT_TRUE(device->AddRoute({.Name = "Bell", .PointNames = {"B", bell, bell}}));
    }
    auto device = Connect();
    // The refused route must not have left a database of its own on the handheld either.
    EXPECT_FALSE(device->Database().DbExists("Lights", 13458));
    ASSERT_GE(device->FindRoute("Bell"), 0);
    // The full names come back although the points hold only their beginnings: each is matched to
    // the one waypoint that starts that way.
    EXPECT_EQ(device->GetRoute(device->FindRoute("Bell")).PointNames, (std::vector<QString>{"B", bell, bell}));
    // The use count is kept for the waypoint with the full name, two for the two points, so the
    // match has to work here as well as in the route itself.
    EXPECT_EQ(device->GetWaypoint(device->FindWaypoint(bell)).UseCount, 2);
    EXPECT_EQ(device->GetWaypoint(device->FindWaypoint(light)).UseCount, 0);
    ASSERT_TRUE(device->DeleteRoute("Bell"));
    EXPECT_EQ(device->GetWaypoint(device->FindWaypoint(bell)).UseCount, 0);
    EXPECT_TRUE(device->DeleteWaypoint(bell)) << "no route uses it any more";
}

// The rule works from both sides. A route is refused while two waypoints could be meant by its
// point, and once the route exists, a waypoint that would make its point ambiguous is refused.
TEST_P(PocketPc, KeepsARoutesLongPointToldApartWhateverTheCaseOfTheNames) {
    const QString light = "Lighthouse at the east breakwater end";
    const QString west = "Lighthouse at the east breakwater, west side";
    {
        auto device = Connect();
        ASSERT_TRUE(device->AddWaypoint(Waypoint(light)));
        ASSERT_TRUE(device->AddWaypoint(Waypoint(west.toUpper())));
        EXPECT_FALSE(device->AddRoute({.Name = "Lights", .PointNames = {light}}))
            << "the handheld tells names apart whatever their case";
        // With the rival gone the same route is accepted.
        ASSERT_TRUE(device->DeleteWaypoint(west.toUpper()));
        ASSERT_TRUE(device->AddRoute({.Name = "Lights", .PointNames = {light}}));
        // Names the routes that a new waypoint would make ambiguous, so that they can be told
        // before it is added.
        EXPECT_EQ(device->RoutesConfusedBy(west), QStringList{"Lights"});
        EXPECT_TRUE(device->RoutesConfusedBy(light).isEmpty()) << "the point's own waypoint";
        for (const QString& name : {west, west.toLower()}) {
            EXPECT_FALSE(device->AddWaypoint(Waypoint(name))) << name.toStdString();
        }
        // Accepted although the long name begins with it: the comparison is of the first 31
        // characters, and this name is shorter and so differs.
        EXPECT_TRUE(device->AddWaypoint(Waypoint("Lighthouse")));
    }
    auto device = Connect();
    ASSERT_GE(device->FindRoute("Lights"), 0);
    EXPECT_EQ(device->GetRoute(device->FindRoute("Lights")).PointNames, std::vector<QString>{light});
    ASSERT_TRUE(device->DeleteRoute("Lights"));
    EXPECT_EQ(device->GetWaypoint(device->FindWaypoint(light)).UseCount, 0);
}

// The card and the map files are set up before connecting, since the list of maps is read then.
TEST_P(PocketPc, ListsMapsOfMemoryAndCards) {
    handheld.Switch("card SD 5000");
    handheld.Write(Home + "\\Maps\\World.CX4", "w");
    handheld.Write("\\SD\\Maps\\Coast.cx4", "cc");
    auto device = Connect();
    ASSERT_EQ(device->Maps().size(), 2u);
    // The map in memory comes first; the one on the card is told apart by its location.
    EXPECT_EQ(device->Maps()[1].Location, "X0");
    EXPECT_EQ(device->GetCardFreeSpace(0), 5000u);
    const QString map = WriteHomeFile("Harbour.cx4", "harbour");
    // Refused because it is not a map file, and the count below shows that it was not added: two
    // maps at the start and two uploads make four.
    EXPECT_FALSE(device->UploadMap(WriteHomeFile("Harbour.png", "png")));
    ASSERT_TRUE(device->UploadMap(map));
    ASSERT_TRUE(device->UploadMapToCard("\\SD", map));
    EXPECT_EQ(device->Maps().size(), 4u);
    EXPECT_TRUE(device->DeleteMap("\\SD\\Maps", "Coast.cx4"));
    EXPECT_EQ(device->Maps().size(), 3u);
    // A lost connection makes the upload return false, without an exception.
    handheld.Switch("lost");
    EXPECT_FALSE(device->UploadMap(map));
}

TEST_P(PocketPc, AnExchangeFolderThatCannotBeWrittenIsAnErrorNotAnEnd) {
    auto device = Connect();
    ASSERT_TRUE(device->AddWaypoint(Waypoint("A")));
    const QString map = WriteHomeFile("Harbour.cx4", "harbour");
    {
        // Reading the handheld's waypoints again after the upload writes their copy on the PC, which cannot be saved.
        QDir().mkpath(PcExchangeFolder());
        // The folder is read-only for as long as this object lives, and writable again at the end
        // of the scope.
        const TReadOnlyFolder locked(PcExchangeFolder());
        // A fault on the PC is thrown, unlike a failure of the handheld, which is returned as
        // false.
        EXPECT_THROW(device->UploadMap(map), EFileError);
    }
    EXPECT_TRUE(device->UploadMap(map)) << "the device goes on";
}

// Two kinds of failure are kept apart. If single items could not be copied, the list counts as
// read and their names are available. If the list itself did not arrive, it counts as not read,
// and its emptiness says nothing about the handheld.
TEST_P(PocketPc, KeepsTheNamesOfWhatCouldNotBeCopiedAndTellsAListThatWasNotRead) {
    {
        auto device = Connect();
        for (const char* name : {"A", "B", "C"}) ASSERT_TRUE(device->AddWaypoint(Waypoint(name)));
        TCERoute route{.Name = "Long"};
        // The points go round A, B and C, so that three waypoints are enough for a route of 40
        // points.
        for (int point = 0; point < 40; ++point) route.PointNames.push_back(QString(QChar('A' + point % 3)));
        ASSERT_TRUE(device->AddRoute(route));
        ASSERT_TRUE(device->AddRoute({.Name = "Short", .PointNames = {"A"}}));
        ASSERT_TRUE(device->UploadTrack(Track(40), "Day 1"));
        ASSERT_TRUE(device->UploadTrack(Track(2), "Day 2"));
    }
    // A copy of more than half a block stops short: the long route and the long track.
    handheld.Switch("short-read");
    {
        auto device = Connect();
        // All three lists were read, though two of them are not whole.
        for (const DeviceList list : {DeviceList::Waypoints, DeviceList::Routes, DeviceList::Tracks}) {
            EXPECT_TRUE(device->ListRead(list)) << int(list);
        }
        EXPECT_EQ(device->Waypoints().size(), 3u);
        EXPECT_TRUE(device->ListWhole(DeviceList::Waypoints));
        EXPECT_EQ(device->UnreadNames(DeviceList::Routes), QStringList{"Long"});
        EXPECT_GE(device->FindRoute("Short"), 0);
        EXPECT_EQ(device->UnreadNames(DeviceList::Tracks), QStringList{"Day 1"});
        EXPECT_EQ(TrackPoints(*device, "Day 2"), 2u);
        // Short enough to be copied even with the switch on. It replaces the track that could not
        // be read, so the name no longer has to be reported.
        ASSERT_TRUE(device->UploadTrack(Track(2), "Day 1"));
        EXPECT_TRUE(device->ListWhole(DeviceList::Tracks)) << "the track sent is the one there";
        // A fourth waypoint makes the dump too long to arrive: the list is not read at all.
        handheld.ClearSwitches();
        ASSERT_TRUE(device->AddWaypoint(Waypoint("D")));
    }
    handheld.Switch("short-read");
    auto device = Connect();
    EXPECT_FALSE(device->ListRead(DeviceList::Waypoints));
    // Empty because nothing arrived, while the handheld holds four waypoints; only ListRead tells
    // the difference.
    EXPECT_TRUE(device->Waypoints().empty());
}

// Connecting finishes what the user began on the handheld: the route's database is deleted and its
// waypoints lose their uses. If the database cannot be deleted, both steps are left for a later
// connection.
TEST_P(PocketPc, PurgesARouteDeletedOnTheHandheldOnce) {
    {
        auto device = Connect();
        for (const char* name : {"A", "B"}) ASSERT_TRUE(device->AddWaypoint(Waypoint(name)));
        ASSERT_TRUE(device->AddRoute({.Name = "Old", .PointNames = {"A", "B"}}));
        ASSERT_TRUE(device->AddRoute({.Name = "New", .PointNames = {"A"}}));
    }
    handheld.Switch("deleted-route Old");
    handheld.Switch("keep-databases");
    // Two attempts, because a count lowered in spite of the failure would drop a little further
    // with every connection.
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto device = Connect();
        EXPECT_GE(device->FindRoute("Old"), 0) << "its database could not be deleted";
        EXPECT_EQ(device->GetWaypoint(device->FindWaypoint("A")).UseCount, 2) << "a failed delete lowers no count";
    }
    handheld.ClearSwitches();
    // Set again because ClearSwitches removed both switches, and this time the deletion can
    // succeed.
    handheld.Switch("deleted-route Old");
    auto device = Connect();
    EXPECT_EQ(device->FindRoute("Old"), -1);
    EXPECT_GE(device->FindRoute("New"), 0);
    // Before, A was used by both routes and B only by the purged one, so the counts go from 2 to 1
    // and from 1 to 0.
    EXPECT_EQ(device->GetWaypoint(device->FindWaypoint("A")).UseCount, 1);
    EXPECT_EQ(device->GetWaypoint(device->FindWaypoint("B")).UseCount, 0);
}

TEST_P(PocketPc, TellsARouteThatArrivedWithoutItsPoints) {
    auto device = Connect();
    ASSERT_TRUE(device->AddWaypoint(Waypoint("A")));
    handheld.Switch("no-route-points");
    EXPECT_FALSE(device->AddRoute({.Name = "Trip", .PointNames = {"A"}}));
    // Read from the handheld's database and not from the session's list: the failed route must not
    // have left a raised count there.
    EXPECT_EQ(device->Database().ReadDeviceWaypoint("A")->UseCount, 0);
}

// Runs every test of the fixture once with false and once with true.
INSTANTIATE_TEST_SUITE_P(, PocketPc, testing::Bool());

TEST(PocketPcProbe, TellsTheGenerationAndItsFiles) {
    TDockedHandheld handheld(4);
    handheld.InstallLibrary(true);
    handheld.Write(Home + "\\CvnWM5.exe", "app");
    EXPECT_EQ(ProbePocketPc().OsMajorVersion, 4u);
    EXPECT_FALSE(ProbePocketPc().HasAppWM5) << "no flags below version 5";
    handheld.ClearSwitches();
    // The files written earlier are still there; only the version changes, and with it the flags
    // of the probe.
    handheld.Switch("os 5");
    const TDeviceProbe probe = ProbePocketPc();
    EXPECT_TRUE(probe.HasAppWM5);
    EXPECT_TRUE(probe.HasRapiLibWM5);
    EXPECT_FALSE(probe.HasAppPPC);
    // The class of the session is chosen from the probe, which found the Windows Mobile 5
    // application and library.
    EXPECT_NE(dynamic_cast<TWM5Info*>(ConnectPocketPc(probe).get()), nullptr);
    handheld.ClearSwitches();
    handheld.Switch("os 6");
    EXPECT_FALSE(InstallPocketPcApplication(HomePath("app"), HomePath("maps")));
}

TEST(PocketPcInstallation, CopiesTheApplicationOfTheHandheldsGeneration) {
    TDockedHandheld handheld(5);
    handheld.Switch("processor 1");
    for (const char* file : {"app/MIPS/zlibce.dll", "app/MIPS/CvnWM5.exe", "app/MIPS/CvnRapiWM5.dll",
                             "app/ipaqkeys.bmp", "app/ppckeys.bmp", "app/CvnPPC.htm", "maps/World.CX4"}) {
        // Each file contains its own path, so a copy on the handheld tells which source folder it
        // was taken from.
        WriteHomeFile(file, file);
    }
    WriteHomeFile("app/shrthlp.txt", "#\"\\Program Files\\Corvane\\Help\\CvnPPC.htm\"");
    ASSERT_TRUE(InstallPocketPcApplication(HomePath("app"), HomePath("maps")));
    EXPECT_EQ(handheld.Read(Home + "\\CvnWM5.exe"), "app/MIPS/CvnWM5.exe");
    EXPECT_EQ(handheld.Read(Home + "\\Maps\\World.CX4"), "maps/World.CX4");
    // The quotes are part of the target and so are counted in the length that is written before
    // the "#".
    const QString target = "\"" + Home + "\\CvnWM5.exe\"";
    EXPECT_EQ(QString::fromUtf8(handheld.Read("\\Windows\\Start Menu\\Programs\\CorvaneWM5.lnk")),
              QString::number(target.size()) + "#" + target)
        << "the double keeps the target's length before it";
    // The help shortcut is made from the target given in shrthlp.txt above.
    EXPECT_TRUE(handheld.Exists("\\Windows\\Help\\CvnPPC.lnk"));
}

// The older application stays until the new files have been copied. The session also survives the
// failed attempt, as the second conversion is made with the same one.
TEST(PocketPcConversion, KeepsThe2002ApplicationWhenACopyFails) {
    TDockedHandheld handheld(5);
    handheld.InstallLibrary(false);
    handheld.Write(Home + "\\CvnPPC.exe", "app");
    TCEInfo device;
    ASSERT_TRUE(device.AddWaypoint(Waypoint("A")));
    EXPECT_FALSE(device.ConvertToWM5(HomePath("missing"))) << "no Windows Mobile 5 files to copy";
    EXPECT_TRUE(handheld.Exists(Home + "\\CvnPPC.exe"));

    // No processor is set in this test, and the files are taken from the ARM folder.
    WriteHomeFile("app/ARM/CvnWM5.exe", "wm5");
    WriteHomeFile("app/ARM/CvnRapiWM5.dll", "wm5");
    ASSERT_TRUE(device.ConvertToWM5(HomePath("app")));
    EXPECT_TRUE(handheld.Exists(Home + "\\Resource1.bak"));
    // A new session of the other generation finds the waypoint that was added before, so the data
    // has survived the conversion.
    TWM5Info converted;
    EXPECT_GE(converted.FindWaypoint("A"), 0);
}

}  // namespace
