/*
 * Checks the way from the PC's libraries to the organiser and back. The first group copies
 * waypoints, routes and tracks into a TPalmLib, then covers map names, zoom boxes and the list of
 * archived maps. The second group ties a TPalmLib to one folder of a TWaypointLibrary through
 * TPalmWaypointMirror, where SyncPalmWaypoints brings both sides in line and Start lets later
 * library changes pass on at once. The tests share one directory path, and several open a second
 * TPalmLib on it to see what was really written to disk.
 */
#include "handheld/palm/palm_transfer.h"

#include <gtest/gtest.h>

#include <QFile>

#include "core/time/local_time.h"
#include "handheld/palm/palm_bitmap.h"
#include "handheld/palm/palm_mirror.h"
#include "libraries/routes/route.h"
#include "libraries/tracks/track.h"
#include "libraries/waypoints/waypoint.h"
#include "libraries/waypoints/waypoint_library.h"
#include "platform/date_time.h"
#include "platform/files.h"
#include "support/test_support.h"

namespace {

// Tests address entries by index from 0, so they count on this directory holding no records when
// they start.
QString Folder() {
    return HomePath("palm");
}

// The waypoint is returned by value and belongs to no library or folder.
TCvnWP PcWaypoint(const QString& name, const TLatLong& position = {51.5, -0.25}) {
    TCvnWP waypoint;
    waypoint.SetName(name);
    waypoint.SetLocation(position);
    return waypoint;
}

TEST(PalmTransfer, PcWaypointBecomesAHandheldOne) {
    TCvnWP waypoint = PcWaypoint("Lighthouse North", {-33.8688197, 151.2092955});
    waypoint.SetComment("white");
    waypoint.Description = "tall";
    waypoint.Altitude = 12.34;
    waypoint.SetProximity(150.4);
    waypoint.Time = FromUnixSeconds(1000000000);
    // Units change on the way: degrees become ten-millionths, the altitude 12.34 becomes 123
    // tenths, and the proximity 150.4 is rounded to 150.
    const TPalmWaypoint palm = PalmWaypointOf(waypoint);
    EXPECT_EQ(palm.Status, TPalmStatus::Pending);
    EXPECT_EQ(palm.Latitude, -338688197);
    EXPECT_EQ(palm.Longitude, 1512092955);
    EXPECT_EQ(palm.Altitude, 123);
    EXPECT_EQ(palm.Proximity, 150);
    EXPECT_EQ(palm.Time, 1000000000);
    EXPECT_EQ(palm.FullName, "Lighthouse North");
    EXPECT_EQ(palm.Description, "tall");
    // The complete saved form of the PC waypoint travels along beside the rounded values.
    EXPECT_EQ(palm.PcRecord, waypoint.SaveToString());

    // Without a time, and with one beyond 2038, no time is stored rather than a wrong one.
    waypoint.Time = 0;
    EXPECT_EQ(PalmWaypointOf(waypoint).Time, 0);
    // 3000000000 seconds exceed 2147483647, the largest signed 32-bit number.
    waypoint.Time = FromUnixSeconds(3e9);
    EXPECT_EQ(PalmWaypointOf(waypoint).Time, 0);
}

TEST(PalmTransfer, ACopiedWaypointNeverReplacesAnotherWhoseNameWasShortenedToItsOwn) {
    TPalmLib palm(Folder());
    TPalmWaypoint recorded;
    recorded.Name = "WPT000123";
    recorded.Latitude = 100;
    palm.AddWaypoint(recorded);
    // Short names hold eight characters, so "WPT000123" loses its last digit and now looks like a
    // name the user may have chosen elsewhere.
    ASSERT_EQ(palm.GetWaypoint(0).Name, "WPT00012");
    TPalmWaypoint buoy;
    buoy.Name = "Buoy";
    palm.AddWaypoint(buoy);

    // The user's own "wpt00012" is another waypoint: it is refused, and so is a route through it, whole.
    TCvnWP own = PcWaypoint("wpt00012", {45, 7}), other = PcWaypoint("Jetty", {44, 7});
    try {
        CopyPcWaypoint(palm, own);
        ADD_FAILURE() << "copied";
    } catch (const ECorvane& error) {
        EXPECT_TRUE(error.Message().contains("\"WPT000123\"")) << error.Message().toStdString();
    }
    TCvnRoute route;
    route.Name = "Loop";
    route.AddWaypoint(other);
    route.AddWaypoint(own);
    // The callback decides how a clash of names is taken: true for a waypoint leads to the refusal
    // here, while false further down lets the same route overwrite the entry.
    EXPECT_THROW(AddPcRoute(palm, route, [](const TCvnBaseWaypoint&) { return true; }), ECorvane);
    EXPECT_EQ(palm.GetRouteCount(), 0);
    // "Jetty" comes first in the route and clashes with nothing, yet it was not left behind by the
    // refused copy.
    ASSERT_EQ(palm.GetWaypointCount(), 2);
    EXPECT_EQ(palm.GetWaypoint(0).FullName, "WPT000123");
    EXPECT_EQ(palm.GetWaypoint(0).Latitude, 100);

    // One under its whole name, or under a short name that is its own, is replaced; so are the organiser's own.
    EXPECT_EQ(CopyPcWaypoint(palm, PcWaypoint("WPT000123", {46, 7})), "WPT00012");
    // Names match without regard to case, and the returned name is the stored spelling, which a
    // route has to use.
    EXPECT_EQ(CopyPcWaypoint(palm, PcWaypoint("BUOY", {47, 7})), "Buoy");
    EXPECT_EQ(AddPcRoute(palm, route, [](const TCvnBaseWaypoint&) { return false; }), "Loop");
    // Only "Jetty" is new. The route's other waypoint went into entry 0, whose latitude changes
    // from 46 to 45 degrees.
    ASSERT_EQ(palm.GetWaypointCount(), 3);
    EXPECT_EQ(palm.GetWaypoint(0).Latitude, 450000000) << "the organiser's own, under its short name";
    EXPECT_EQ(palm.GetWaypoint(1).Latitude, 470000000);
}

TEST(PalmTransfer, RouteTakesItsLinkedWaypointsUnderTheirShortNames) {
    TPalmLib palm(Folder());
    TCvnWP first = PcWaypoint("Harbour Entrance"), second = PcWaypoint("Buoy");
    TCvnRoute route;
    route.Name = "Evening sail";
    route.AddWaypoint(first);
    // A loose point has no waypoint behind it. Palm routes list waypoint names only, so it is left
    // out and two of the three points remain.
    route.AddPoint(TLatLong{51, 0}, "loose");
    route.AddWaypoint(second);
    AddPcRoute(palm, route);
    ASSERT_EQ(palm.GetRouteCount(), 1);
    const TPalmRoute& stored = palm.GetRoute(0);
    // The cut falls after eight characters, even when the last one is a space.
    EXPECT_EQ(stored.Name, "Evening ");
    EXPECT_EQ(stored.FullName, "Evening sail");
    ASSERT_EQ(stored.GetWaypointCount(), 2);
    EXPECT_EQ(stored.GetWaypointName(0), "Harbour ");
    EXPECT_EQ(stored.GetWaypointName(1), "Buoy");
    EXPECT_EQ(palm.GetWaypointCount(), 2);

    // A waypoint that a route uses is not deleted; the message names it.
    try {
        DeletePalmWaypoint(palm, "buoy");
        ADD_FAILURE();
    } catch (const ECorvane& error) {
        // The message begins with the name as the caller typed it, not as it is stored.
        EXPECT_TRUE(error.Message().startsWith("buoy: "));
    }
    EXPECT_NE(palm.FindWaypoint("Buoy")->Status, TPalmStatus::Deleted);

    // A route without a linked waypoint is still accepted and arrives with an empty list of names.
    TCvnRoute bare;
    bare.Name = "Bare";
    bare.AddPoint(TLatLong{51, 0});
    AddPcRoute(palm, bare);
    EXPECT_EQ(palm.FindRoute("Bare")->GetWaypointCount(), 0);
}

TEST(PalmTransfer, OneTrackStaysOnTheOrganiser) {
    TPalmLib palm(Folder());
    // The second pass replaces the track of the first, so "Tuesday" alone is left.
    for (const char* name : {"Monday", "Tuesday"}) {
        TCvn3Track track;
        track.Name = name;
        TCvnTrackPoint point;
        point.Flags = 1;
        point.Location = {50, 8};
        point.Altitude = 300.06f;
        point.Speed = 5.26f;
        point.Course = 270.04f;
        point.Time = FromUnixSeconds(86400);
        track.Add(point);
        point.Flags = 0;
        point.Location = {50.001, 8};
        point.Time = 0;
        track.Add(point);
        AddPcTrack(palm, track);
    }
    const TPalmLib reader(Folder());
    ASSERT_EQ(palm.GetTrackCount(), 1);
    const TPalmTrack& track = palm.GetTrack(0);
    EXPECT_EQ(track.Name, "Tuesday");
    const TPalmTrackPoint first = track.GetPoint(0);
    EXPECT_EQ(first.Flags, 1);
    EXPECT_EQ(first.Latitude, 500000000);
    // Altitude, speed and course are stored as rounded tenths: 300.06 gives 3001, 5.26 gives 53
    // and 270.04 gives 2700.
    EXPECT_EQ(first.Altitude, 3001);
    EXPECT_EQ(first.Speed, 53);
    EXPECT_EQ(first.Course, 2700);
    EXPECT_EQ(first.Time, 86400);
    EXPECT_EQ(track.GetPoint(1).Time, 0);
}

TEST(PalmTransfer, MapNamesAndScaleBoxes) {
    // Map names hold 16 characters. The cut name "Lake Louise Trai" is taken, apart from case, so
    // its last letter makes room for the digit.
    EXPECT_EQ(MakeUniqueMapName("Lake Louise Trail Map", {"lake louise trai"}), "Lake Louise Tra1");
    EXPECT_EQ(MakeUniqueMapName("Lake", {"Other"}), "Lake");
    QStringList taken{"Lake"};
    for (int n = 1; n <= 9; ++n) taken << QString("Lake%1").arg(n);
    // A short name has room to spare, so the number is appended, and the count goes on to two
    // digits.
    EXPECT_EQ(MakeUniqueMapName("Lake", taken), "Lake10");

    struct TCase {
        std::vector<int> Levels;
        std::array<bool, 3> Options;
        std::array<int, 3> OptionPercents;
        std::array<bool, 3> Preview;
        std::array<int, 3> PreviewPercents;
    };
    // Unused boxes keep 50, 75 or 100, and the percentages rise from left to right whatever the
    // order of the levels. The two placements differ: a lone 55 takes the second options box but
    // the first preview box. With no level, the options tick 100 and the preview ticks nothing. Of
    // four levels the smallest, 10, finds no box.
    const std::vector<TCase> cases = {
        {{}, {false, false, true}, {50, 75, 100}, {false, false, false}, {50, 75, 100}},
        {{40}, {true, false, false}, {40, 75, 100}, {true, false, false}, {40, 75, 100}},
        {{55}, {false, true, false}, {50, 55, 100}, {true, false, false}, {55, 75, 100}},
        {{150, 75}, {false, true, true}, {50, 75, 150}, {false, true, true}, {50, 75, 150}},
        {{100, 50}, {true, false, true}, {50, 75, 100}, {true, false, true}, {50, 75, 100}},
        {{80, 60}, {false, true, true}, {50, 60, 80}, {true, true, false}, {60, 80, 100}},
        {{200, 100, 25, 10}, {true, true, true}, {25, 100, 200}, {true, true, true}, {25, 100, 200}},
    };
    for (const TCase& c : cases) {
        const TScaleBoxes options = PlaceOptionLevels(c.Levels);
        EXPECT_EQ(options.Ticked, c.Options);
        EXPECT_EQ(options.Percent, c.OptionPercents);
        const TScaleBoxes preview = PlacePreviewLevels(c.Levels);
        EXPECT_EQ(preview.Ticked, c.Preview);
        EXPECT_EQ(preview.Percent, c.PreviewPercents);
    }
    EXPECT_EQ(TScaleBoxes{}.ZoomLevels(), std::vector<int>{100});
}

TEST(PalmTransfer, ArchiveListsTheMapsThatAreNotActive) {
    TPalmLib palm(Folder());
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::gray);
    for (const char* name : {"Lake Louise Trail Map", "active"}) {
        TPalmBmp bmp;
        bmp.SetImage(image);
        bmp.SetBounds({1, 1}, {0, 2});
        bmp.SetZoomLevels({50});
        bmp.SaveToFile(Folder() + '/' + name + ".cpb");
    }
    QFile::copy(Folder() + "/active.cpb", Folder() + "/broken.cpb");
    QFile broken(Folder() + "/broken.cpb");
    // ReadWrite keeps the contents and starts at the beginning, so only the first two bytes are
    // overwritten and the rest stays a proper map.
    ASSERT_TRUE(broken.open(QIODevice::ReadWrite));
    broken.write("XX");
    broken.close();

    // Three files are in the directory. The active one is recognised although its path is in
    // capitals, the damaged one is passed over without an error, and the last gets a new name
    // because its short one is taken.
    const auto archive = FindArchivedMaps(palm, {Folder() + "/ACTIVE.CPB"}, {"Lake Louise Trai"});
    ASSERT_EQ(archive.size(), 1u);
    EXPECT_EQ(archive[0].Name, "Lake Louise Tra1");
    EXPECT_EQ(archive[0].Status, TPalmStatus::Pending);
    EXPECT_EQ(archive[0].ZoomLevels(), std::vector<int>{50});

    palm.AddOrUpdateMap(archive[0]);
    palm.SetCompression(PalmCompression::Zlib);
    palm.SetPixelFormat(PalmPixelFormat::Grey16);
    palm.SetZoomLevels({100, 25});
    // The map must be in the library and the three settings made before this call, which rewrites
    // the map's file with them.
    ReencodeAllMaps(palm);
    const TPalmBmpInfo info = ReadPalmBmpHeader(archive[0].Path);
    EXPECT_EQ(info.Compression, PalmCompression::Zlib);
    EXPECT_EQ(info.PixelFormat, PalmPixelFormat::Grey16);
    EXPECT_EQ(info.ZoomLevels, (std::vector<int>{100, 25}));
    EXPECT_TRUE(info.SizeKnown);
    // The library's entry has to follow the file, whose size changed with the new encoding.
    EXPECT_EQ(palm.GetMap(0).Size, info.DatabaseSize);
}

// The waypoint library's folder "Palm" -----------------------------------------------------------------------------

TEST(PalmMirror, FolderFollowsTheOrganiser) {
    TWaypointLibrary library;
    TPalmLib palm(Folder());
    TPalmWaypointMirror mirror(library, palm);
    // The folder is made by the first sync even when the organiser has no waypoints.
    mirror.SyncPalmWaypoints();
    ASSERT_NE(mirror.HandheldFolder(), nullptr);
    EXPECT_TRUE(mirror.HandheldFolder()->ItemIds().empty());

    TPalmWaypoint kept;
    kept.Name = "Kept";
    kept.Latitude = 515000000;
    kept.Altitude = 1234;
    kept.Time = 0;
    kept.Proximity = 30;
    kept.Comment = "old";
    palm.AddWaypoint(kept);
    TPalmWaypoint gone = kept;
    gone.Name = "Gone";
    palm.AddWaypoint(gone);
    mirror.SyncPalmWaypoints();
    TCvnWP* mirrored = mirror.FindHandheldWaypoint("kept");
    ASSERT_NE(mirrored, nullptr);
    EXPECT_DOUBLE_EQ(mirrored->Altitude, 123.4);
    EXPECT_DOUBLE_EQ(mirrored->Proximity(), 30);
    EXPECT_EQ(mirrored->Comment(), "old");
    EXPECT_DOUBLE_EQ(mirrored->Location().Latitude, 51.5);
    // Zero seconds are read as the epoch on the local clock and converted to UTC, so the expected
    // time depends on the time zone.
    EXPECT_NEAR(mirrored->Time, LocalTimeToUtc(UnixEpoch), 1e-9);

    // Changed on the organiser: the same waypoint takes the change, and the entry is in step again.
    palm.GetWaypoint(0).Status = TPalmStatus::ChangedOnHandheld;
    palm.GetWaypoint(0).Comment = "new";
    palm.GetWaypoint(1).Status = TPalmStatus::Deleted;
    mirror.SyncPalmWaypoints();
    // The pointer is compared, not just the name: the waypoint is updated in place, so references
    // held elsewhere stay valid.
    EXPECT_EQ(mirror.FindHandheldWaypoint("Kept"), mirrored);
    EXPECT_EQ(mirrored->Comment(), "new");
    EXPECT_EQ(palm.GetWaypoint(0).Status, TPalmStatus::InStep);
    EXPECT_EQ(mirror.FindHandheldWaypoint("Gone"), nullptr);
    // A library opened afresh reads the files, which shows that the sync also saved the new
    // status.
    EXPECT_EQ(TPalmLib(Folder()).GetWaypoint(0).Status, TPalmStatus::InStep);
}

TEST(PalmMirror, ChangesInTheFolderReachTheOrganiser) {
    TWaypointLibrary library;
    TPalmLib palm(Folder());
    TPalmWaypointMirror mirror(library, palm);
    mirror.SyncPalmWaypoints();
    // From here on the test calls no sync; each change in the folder has to reach the organiser by
    // itself.
    mirror.Start();
    TFolder& folder = *mirror.HandheldFolder();

    TCvnWP& added = library.AddWaypoint(&folder, "A", {10, 10});
    ASSERT_NE(palm.FindWaypoint("A"), nullptr);
    library.RenameItem(&added, "B");
    // A rename becomes a deletion and an addition. The old entry is not removed but stays, marked
    // Deleted, beside the new one.
    EXPECT_EQ(palm.FindWaypoint("A")->Status, TPalmStatus::Deleted);
    ASSERT_NE(palm.FindWaypoint("B"), nullptr);
    EXPECT_EQ(palm.FindWaypoint("B")->Status, TPalmStatus::Pending);

    TCvnWP& elsewhere = library.AddWaypoint(&library.MainFolder(), "Far", {1, 1});
    EXPECT_EQ(palm.FindWaypoint("Far"), nullptr);
    // Moving into the folder counts as adding, and moving out, below, as deleting; a waypoint in
    // another folder is not sent.
    library.MoveWaypoint(elsewhere, folder);
    ASSERT_NE(palm.FindWaypoint("Far"), nullptr);
    library.MoveWaypoint(*mirror.FindHandheldWaypoint("Far"), library.MainFolder());
    EXPECT_EQ(palm.FindWaypoint("Far")->Status, TPalmStatus::Deleted);

    {
        // While this object lives, changes reach the organiser's entries in memory at once, but
        // its files are written only when the block ends.
        const TTreeUpdate update(library);
        library.AddWaypoint(&folder, "Cove", {2, 2});
        library.DeleteWaypoint(*mirror.FindHandheldWaypoint("B"));
        // One update of the library is one write of the organiser's files.
        EXPECT_EQ(palm.FindWaypoint("Cove")->Status, TPalmStatus::Pending);
        EXPECT_FALSE(ReadWholeFile(Folder() + "/Waypoints.PWP").contains("Cove"));
    }
    // Opened after the block, so it reads the finished files; the deleted "B" is still among the
    // entries, with its mark.
    TPalmLib reader(Folder());
    EXPECT_EQ(reader.FindWaypoint("B")->Status, TPalmStatus::Deleted);
    EXPECT_NE(reader.FindWaypoint("Cove"), nullptr);
}

// The folder of a library that the organiser has not been in step with, as after its file was restored: the one
// deleted on the organiser goes, the one kept there under a short name is known by its whole one, and the one that the
// organiser never had is sent to it.
TEST(PalmMirror, AtTheFirstSyncWhatTheOrganiserNeverHadIsSentAndWhatItDeletedGoes) {
    TPalmLib palm(Folder());
    {
        // Groups the additions and the deletion into one update, which ends before the mirror is
        // set up.
        const TPalmUpdate update(palm);
        for (const QString name : {"Kept", "Gone", "Marker100"}) {
            TPalmWaypoint waypoint;
            waypoint.Name = name;
            waypoint.Latitude = 515000000;
            palm.AddWaypoint(waypoint);
        }
        palm.DeleteWaypoint("Gone");
    }
    TWaypointLibrary library;
    // The folder is filled before the mirror exists, so the mirror has seen none of these
    // waypoints being added.
    TFolder& folder = library.FolderOfPath(TPalmWaypointMirror::FolderName);
    for (const QString name : {"Kept", "Gone", "Marker100", "Fresh"}) library.AddWaypoint(&folder, name, {50, 1});
    TPalmWaypointMirror mirror(library, palm);
    mirror.SyncPalmWaypoints();

    QStringList names;
    for (const TCvnWP* waypoint : TWaypointLibrary::ItemsOf(*mirror.HandheldFolder())) names << waypoint->Name();
    EXPECT_EQ(names.join(','), "Kept,Marker100,Fresh");
    // Kept, Marker100 and Fresh, and Gone as well, since a deleted entry keeps its place.
    EXPECT_EQ(palm.GetWaypointCount(), 4);
    EXPECT_EQ(palm.FindWaypoint("Gone")->Status, TPalmStatus::Deleted);
    // "Marker10" is the eight-character short name. Had the sync compared short names only,
    // Marker100 would have seemed unknown and been sent again.
    EXPECT_EQ(palm.FindWaypoint("Marker10")->FullName, "Marker100");
    ASSERT_NE(TPalmLib(Folder()).FindWaypoint("Fresh"), nullptr);
    EXPECT_EQ(TPalmLib(Folder()).FindWaypoint("Fresh")->Status, TPalmStatus::Pending);
}

}  // namespace
