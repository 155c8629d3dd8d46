/*
 * Checks the organiser's lists on disk byte by byte and through TPalmLib objects that share one
 * folder. The helpers build files by hand, a header followed by groups of length-prefixed records,
 * so that reading and writing are tested against a layout written down here and not just against
 * each other. Adding a waypoint or route outside BeginUpdate and EndUpdate writes at once. Entries
 * are passed by reference and may come back with a shortened name, so the tests make a fresh entry
 * where they compare bytes.
 */
#include "handheld/palm/palm_library.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>

#include "platform/files.h"
#include "support/handheld/palm_fixtures.h"
#include "support/test_support.h"

namespace {

using namespace PalmFixtures;

QString Folder() {
    return HomePath("palm");
}

/// The header of the layout table: the six signature bytes and the name, version 1, and zlib's CRC of both.
QByteArray FileHeader(const QByteArray& name, std::int32_t version = 1) {
    // The sum covers what precedes it: for PALMROUTE 6 + 9 + 4 = 19 bytes, so the whole header
    // takes 23.
    QByteArray header = QByteArray("\x0C\x4F\x52\x56\x0A\x4E") + name + I32(version);
    const auto crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(header.constData()), static_cast<uInt>(header.size())));
    return header + I32(static_cast<std::int32_t>(crc));
}

// A group is its name closed by a zero byte, the number of records, then each record behind its
// length. The name needs its explicit size of 2, or the literal would end at the zero byte.
// Without records the group is 2 + 4 = 6 bytes.
QByteArray OneGroup(const QList<QByteArray>& records) {
    QByteArray group = QByteArray(".\0", 2) + I32(records.size());
    for (const QByteArray& record : records) group += I32(record.size()) + record;
    return group;
}

QByteArray FileBytes(const QString& name) {
    return ReadWholeFile(Folder() + '/' + name);
}

// The time is pinned to zero so that two waypoints made separately under one name save to equal
// bytes.
TPalmWaypoint Waypoint(const QString& name) {
    TPalmWaypoint waypoint;
    waypoint.Name = name;
    waypoint.Time = 0;
    return waypoint;
}

TPalmRoute Route(const QString& name, const QStringList& waypoints = {}) {
    TPalmRoute route;
    route.Name = name;
    for (const QString& waypoint : waypoints) route.AddWaypointName(waypoint);
    return route;
}

TEST(PalmLibrary, FirstUpdateWritesOnlyTheChangedFileAsTheLayoutSays) {
    TPalmLib library(Folder());
    EXPECT_EQ(library.GetWaypointCount() + library.GetRouteCount() + library.GetTrackCount() + library.GetMapCount(),
              0);
    library.BeginUpdate();
    TPalmWaypoint waypoint = Waypoint("Buoy");
    library.AddWaypoint(waypoint);
    library.EndUpdate();

    // Made anew, since AddWaypoint may have changed the one it was given.
    TPalmWaypoint expected = Waypoint("Buoy");
    EXPECT_EQ(FileBytes("Waypoints.PWP"), FileHeader("PALMWAYPOINT") + OneGroup({expected.SaveToString()}));
    for (const char* other : {"Routes.PRT", "Tracks.PTR", "Maps.PML"}) {
        EXPECT_FALSE(QFileInfo::exists(Folder() + '/' + other)) << other;
    }
}

TEST(PalmLibrary, ReadsHandMadeFilesOfEveryList) {
    ForceFolders(Folder());
    // This map's file exists and that of the map Gone does not, which is why one map is listed
    // although the file holds two.
    const QString mapFile = WriteHomeFile("palm/lake.cpb", "x");
    TPalmWaypoint waypoint = Waypoint("Buoy");
    TPalmRoute route = Route("Home", {"Buoy"});
    TPalmTrack track;
    track.Name = "Walk";
    TPalmMapRec map;
    map.Name = "Lake";
    map.Path = mapFile;
    TPalmMapRec gone;
    gone.Name = "Gone";
    gone.Path = Folder() + "/gone.cpb";
    // Two groups, and a record that cannot be read, which is dropped.
    const QByteArray waypoints = FileHeader("PALMWAYPOINT") + OneGroup({waypoint.SaveToString(), "bad!"}) +
                                 QByteArray("sub\0", 4) + I32(1) + I32(4) + "bad!";
    const QString waypointFile = WriteHomeFile("palm/Waypoints.PWP", waypoints);
    WriteHomeFile("palm/Routes.PRT", FileHeader("PALMROUTE") + OneGroup({route.SaveToString()}));
    WriteHomeFile("palm/Tracks.PTR", FileHeader("PALMTRACK") + OneGroup({track.SaveToString()}));
    WriteHomeFile("palm/Maps.PML", FileHeader("PALMMAP") + OneGroup({map.SaveToString(), gone.SaveToString()}));

    TPalmLib library(Folder());
    ASSERT_EQ(library.GetWaypointCount(), 1);
    EXPECT_EQ(library.GetWaypoint(0).Name, "Buoy");
    ASSERT_EQ(library.GetRouteCount(), 1);
    EXPECT_TRUE(library.IsWaypointInRoute("BUOY"));
    EXPECT_EQ(library.GetTrackCount(), 1);
    ASSERT_EQ(library.GetMapCount(), 1);
    EXPECT_EQ(library.GetMap(0).Name, "Lake");
    EXPECT_THROW(library.GetMap(1), EPalmException);

    // Writing the list again keeps a copy of the file with the records it could not read.
    TPalmWaypoint added = Waypoint("Quay");
    // Added outside an update, so the file is rewritten at once, and the copy must hold the old
    // bytes unchanged.
    library.AddWaypoint(added);
    EXPECT_EQ(ReadWholeFile(waypointFile + ".damaged"), waypoints);
}

TEST(PalmLibrary, DamagedFilesAreReportedAndNotWrittenOver) {
    struct TCase {
        QByteArray Bytes;
        const char* Message;
    };
    const QByteArray header = FileHeader("PALMROUTE");
    QByteArray badCrc = header;
    // One bit of the stored sum is turned, so signature, name and version still match and just the
    // check sum fails.
    badCrc[badCrc.size() - 1] = static_cast<char>(badCrc.back() ^ 1);
    // The cases fail at different depths: 10 of the header's 23 bytes; a whole header of another
    // list; a wrong sum; a group name without its closing zero byte; 4 of an empty group's 6
    // bytes, in the middle of the count; and a complete record of two bytes that is no route. That
    // last one refuses the whole file, while the waypoint list above drops the record it cannot
    // read.
    const std::vector<TCase> cases = {
        {header.first(10), "Short Read"},
        {FileHeader("PALMTRACK") + OneGroup({}), "Invalid File Header"},
        {badCrc, "Invalid File Header CRC"},
        {header + "no end", "Premature end of file"},
        {header + OneGroup({}).first(4), "Invalid route file - Short read"},
        {header + QByteArray(".\0", 2) + I32(1) + I32(2) + "ab", "Invalid route file"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Message);
        const QString path = WriteHomeFile("palm/Routes.PRT", c.Bytes);
        TPalmLib library(Folder());
        try {
            library.LoadRoutes();
            ADD_FAILURE() << "accepted";
        } catch (const ECorvane& error) {
            EXPECT_EQ(error.Message(), c.Message);
        }
        ASSERT_EQ(library.ReadProblems().size(), 1);
        EXPECT_TRUE(library.ReadProblems()[0].contains("Routes.PRT"));
        EXPECT_TRUE(library.ReadProblems()[0].contains(c.Message));
        EXPECT_FALSE(library.RoutesRead());
        // A file that could not be read is not written over: what it held may be all the organiser has.
        TPalmRoute route = Route("New");
        EXPECT_THROW(library.AddRoute(route), EPalmException);
        EXPECT_EQ(ReadWholeFile(path), c.Bytes);
        // Once the user has taken it away, the list is written.
        QFile::remove(path);
        TPalmRoute again = Route("New");
        library.AddRoute(again);
        EXPECT_EQ(FileBytes("Routes.PRT"), header + OneGroup({Route("New").SaveToString()}));
    }
}

TEST(PalmLibrary, NewerFileIsNeitherReadNorReplaced) {
    TPalmRoute route = Route("Home");
    // The check sum is right for version 2, so the version alone keeps the file from being read.
    const QByteArray newer = FileHeader("PALMROUTE", 2) + OneGroup({route.SaveToString()});
    WriteHomeFile("palm/Routes.PRT", newer);
    TPalmLib library(Folder());
    EXPECT_EQ(library.GetRouteCount(), 0);
    TPalmRoute added = Route("Other");
    EXPECT_THROW(library.AddRoute(added), EPalmException);
    EXPECT_EQ(FileBytes("Routes.PRT"), newer);
}

TEST(PalmLibrary, LongNamesGetUniqueShortOnesThatReplacementsKeep) {
    TPalmLib library(Folder());
    TPalmWaypoint north = Waypoint("Lighthouse North");
    north.Comment = "first";
    library.AddWaypoint(north);
    // AddWaypoint writes the short name back into its argument: the first 8 characters, if no
    // other waypoint has them. The next long name begins with the same 8, so a number takes the
    // place of the last one: Lightho1.
    EXPECT_EQ(north.Name, "Lighthou");
    TPalmWaypoint south = Waypoint("Lighthouse South");
    library.AddWaypoint(south);
    EXPECT_EQ(south.Name, "Lightho1");
    ASSERT_EQ(library.GetWaypointCount(), 2);
    EXPECT_EQ(library.GetWaypoint(1).FullName, "Lighthouse South");

    TPalmRoute route = Route("Coast", {"Lighthou"});
    library.AddRoute(route);
    TPalmWaypoint again = Waypoint("Lighthouse North");
    again.Comment = "second";
    // The entry is found by its full name, so it takes the new comment but keeps the short name by
    // which the route Coast refers to it.
    library.AddWaypoint(again);
    ASSERT_EQ(library.GetWaypointCount(), 2);
    EXPECT_EQ(again.Name, "Lighthou");
    EXPECT_EQ(library.GetWaypoint(0).Name, "Lighthou");
    EXPECT_EQ(library.GetWaypoint(0).Comment, "second");
    EXPECT_TRUE(library.IsWaypointInRoute(library.GetWaypoint(0).Name));

    // Uses up Lightho2 to Lightho9. The next number has two digits, so one more letter gives way
    // and the name stays at 8 characters.
    for (int n = 2; n <= 9; ++n) {
        TPalmWaypoint more = Waypoint(QString("Lighthouse %1x").arg(n));
        library.AddWaypoint(more);
    }
    TPalmWaypoint tenth = Waypoint("Lighthouse Tenth");
    library.AddWaypoint(tenth);
    EXPECT_EQ(tenth.Name, "Lighth10");
}

TEST(PalmLibrary, DeletedEntriesStayUntilCleaned) {
    TPalmLib library(Folder());
    TPalmRoute first = Route("First"), second = Route("Second");
    library.AddRoute(first);
    library.AddRoute(second);
    // Deleting marks the entry and leaves it in the list and the file; the name is matched without
    // regard to case.
    library.DeleteRoute("first");
    EXPECT_EQ(library.GetRoute(0).Status, TPalmStatus::Deleted);
    TPalmLib reader(Folder());
    ASSERT_EQ(reader.GetRouteCount(), 2);
    EXPECT_EQ(reader.GetRoute(0).Status, TPalmStatus::Deleted);

    library.MarkRoutePendingByName("FIRST");
    EXPECT_EQ(library.GetRoute(0).Status, TPalmStatus::Pending);
    // Marked again, as the entry went back to pending above and Clean drops the ones marked
    // deleted.
    library.DeleteRoute("First");
    library.Clean();
    ASSERT_EQ(library.GetRouteCount(), 1);
    EXPECT_EQ(library.GetRoute(0).Name, "Second");
    EXPECT_EQ(library.GetRoute(0).Status, TPalmStatus::InStep);
    EXPECT_EQ(TPalmLib(Folder()).GetRouteCount(), 1);
}

TEST(PalmLibrary, OneUpdateAnnouncesOnceAndOthersReload) {
    TPalmLib library(Folder());
    TPalmLib other(Folder());
    QSignalSpy own(&library, &TPalmLib::Changed);
    QSignalSpy theirs(&other, &TPalmLib::Changed);
    library.BeginUpdate();
    TPalmWaypoint waypoint = Waypoint("Buoy");
    library.AddWaypoint(waypoint);
    TPalmRoute route = Route("Home", {"Buoy"});
    library.AddRoute(route);
    TPalmTrack track;
    track.Name = "Walk";
    library.AddTrack(track);
    // A name that is not in the list is no error and does not upset the update.
    library.DeleteWaypoint("Nothing");
    EXPECT_FALSE(QFileInfo::exists(Folder() + "/Waypoints.PWP"));
    library.EndUpdate();
    EXPECT_EQ(own.count(), 1);
    ASSERT_TRUE(WaitUntil([&] { return other.GetTrackCount() == 1; }));
    EXPECT_EQ(other.GetWaypointCount(), 1);
    EXPECT_EQ(other.GetRouteCount(), 1);
    // Gives a late notice time to arrive; without the wait the count below would prove little.
    Settle();
    // Its own note does not make the writer read again.
    EXPECT_EQ(own.count(), 1);
    EXPECT_GE(theirs.count(), 1);
}

TEST(PalmLibrary, AListWhoseWriteFailedStaysChangedUntilItIsWritten) {
    TPalmLib library(Folder());
    TPalmLib other(Folder());
    // Something in the way of the waypoint file, as a full or locked disk would be.
    QDir().mkpath(Folder() + "/Waypoints.PWP");
    TPalmWaypoint buoy = Waypoint("Buoy");
    EXPECT_THROW(library.AddWaypoint(buoy), EPalmException);
    EXPECT_TRUE(library.HasUnsavedChanges());

    // Another copy's change makes it read the files again, which does not undo its own.
    TPalmRoute home = Route("Home");
    other.AddRoute(home);
    ASSERT_TRUE(WaitUntil([&] { return library.GetRouteCount() == 1; }));
    EXPECT_EQ(library.GetWaypointCount(), 1);

    // Each save tries again, that of another change too, until it is written; the user was told once, and is told
    // again when the libraries are saved.
    TPalmRoute out = Route("Out");
    // The waypoint list fails once more here, but quietly, and stays marked as unsaved.
    EXPECT_NO_THROW(library.AddRoute(out));
    EXPECT_TRUE(library.HasUnsavedChanges());
    EXPECT_THROW(library.SaveChanges(), EPalmException);
    QDir().rmdir(Folder() + "/Waypoints.PWP");
    TPalmRoute away = Route("Away");
    // Adding a route also writes the waypoint list left over, now that its path is free.
    library.AddRoute(away);
    EXPECT_FALSE(library.HasUnsavedChanges());
    EXPECT_EQ(TPalmLib(Folder()).GetWaypointCount(), 1);
}

TEST(PalmLibrary, SettingsAreKeptForTheNextRun) {
    {
        // Closed before the second library opens, so what that one returns comes from the store
        // and not from this object.
        TPalmLib library(Folder());
        EXPECT_EQ(library.ZoomLevels(), (std::vector<int>{50, 75, 100}));
        EXPECT_EQ(library.Compression(), 1);
        library.SetZoomLevels({40, 100});
        library.SetCompression(2);
        library.SetPixelFormat(8);
        library.SetUserName("Skipper");
        library.SetSyncMethod(4);
        library.SetUpdateAllMaps(true);
        EXPECT_THROW(library.GetZoomLevel(2), EPalmException);
    }
    TPalmLib library(Folder());
    EXPECT_EQ(library.ZoomLevels(), (std::vector<int>{40, 100}));
    EXPECT_EQ(library.Compression(), 2);
    EXPECT_EQ(library.PixelFormat(), 8);
    EXPECT_EQ(library.UserName(), "Skipper");
    EXPECT_EQ(library.SyncMethod(), 4);
    EXPECT_TRUE(library.UpdateAllMaps());
    library.ClearZoomLevels();
    // A cleared list is kept as empty and does not fall back to 50, 75 and 100.
    EXPECT_EQ(TPalmLib(Folder()).GetZoomLevelCount(), 0);
}

TEST(PalmLibrary, OneTrackReplacesTheOthers) {
    TPalmLib library(Folder());
    for (const char* name : {"Monday", "Tuesday"}) {
        library.BeginUpdate();
        // Deleting may leave marked entries behind, so the purge follows; Monday must not be
        // counted beside Tuesday.
        library.DeleteAllTracks();
        library.PurgeDeletedTracks();
        TPalmTrack track;
        track.Name = name;
        library.AddTrack(track);
        library.EndUpdate();
    }
    TPalmLib reader(Folder());
    ASSERT_EQ(reader.GetTrackCount(), 1);
    EXPECT_EQ(reader.GetTrack(0).Name, "Tuesday");
}

}  // namespace
