/*
 * Checks how the organiser's lists and the "Palm" folders of the waypoint, route and track
 * libraries are kept alike. The Sync calls bring the organiser's entries into the folder; after
 * Start, changes in the folder go to the organiser as they are made, and its own changes arrive
 * without a further Sync. An entry's status (pending, changed on the handheld, deleted, in step)
 * steers the exchange. Waypoints are synced before routes, as a route's points are looked up in
 * the waypoint folder. The Stored helpers open a second TPalmLib on the same folder, so they see
 * what was saved.
 */
#include "handheld/palm/palm_mirror.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include <functional>
#include <map>
#include <tuple>

#include "core/crypto/crc.h"
#include "handheld/palm/palm_library.h"
#include "libraries/routes/route.h"
#include "libraries/routes/route_library.h"
#include "libraries/tracks/track.h"
#include "libraries/tracks/track_library.h"
#include "libraries/waypoints/waypoint.h"
#include "libraries/waypoints/waypoint_library.h"
#include "platform/date_time.h"
#include "platform/files.h"
#include "support/test_support.h"

namespace {

QString Folder() {
    return HomePath("palm");
}

void AddPalmWaypoint(TPalmLib& palm, const QString& name, std::int32_t latitude) {
    TPalmWaypoint waypoint;
    waypoint.Name = name;
    waypoint.Latitude = latitude;
    waypoint.Longitude = 10000000;
    palm.AddWaypoint(waypoint);
}

TPalmRoute PalmRoute(const QString& name, const QStringList& waypoints, TPalmStatus status = TPalmStatus::Pending) {
    TPalmRoute route;
    route.Name = name;
    route.Status = status;
    for (const QString& waypoint : waypoints) route.AddWaypointName(waypoint);
    return route;
}

/// The status of the organiser's entry as its file holds it, or nothing.
std::optional<TPalmStatus> StoredRouteStatus(const QString& name) {
    // The route found belongs to the reader, which ends with this function, so its status is
    // copied out and no pointer leaves.
    TPalmLib reader(Folder());
    const TPalmRoute* route = reader.FindRoute(name);
    return route ? std::optional(route->Status) : std::nullopt;
}

std::optional<TPalmStatus> StoredTrackStatus(const QString& name) {
    TPalmLib reader(Folder());
    const int index = reader.IndexOfTrack(name);
    return index < 0 ? std::nullopt : std::optional(reader.GetTrack(index).Status);
}

std::optional<TPalmStatus> StoredWaypointStatus(const QString& name) {
    TPalmLib reader(Folder());
    const TPalmWaypoint* waypoint = reader.FindWaypoint(name);
    return waypoint ? std::optional(waypoint->Status) : std::nullopt;
}

/// The item of that name, ignoring case, that the library shows in the mirror's folder.
template <class Mirror, class Library>
auto* InHandheldFolder(const Mirror& mirror, const Library& library, const QString& name) {
    // The mirror may have no folder, which gives null just as an unknown name does.
    const TFolder* folder = mirror.HandheldFolder();
    return folder ? library.FindItem(*folder, name) : nullptr;
}

// The order of the members matters: the route library refers to the waypoint library and the
// mirrors to what stands above them, and they are destroyed in reverse. The fixture neither syncs
// nor starts the mirrors, so that tests can fill the organiser's lists first.
struct RouteMirrorTest : testing::Test {
    TWaypointLibrary waypoints;
    TRouteLibrary routes{waypoints};
    TPalmLib palm{Folder()};
    TPalmWaypointMirror waypointMirror{waypoints, palm};
    TPalmRouteMirror mirror{routes, waypointMirror, palm};

    void Sync() {
        waypointMirror.SyncPalmWaypoints();
        mirror.SyncPalmRoutes();
    }
};

TEST_F(RouteMirrorTest, FolderFollowsTheOrganisersRoutes) {
    AddPalmWaypoint(palm, "Quay", 500000000);
    AddPalmWaypoint(palm, "Buoy", 501000000);
    TPalmRoute trip = PalmRoute("Trip", {"Quay", "Nowhere", "Buoy"});
    palm.AddRoute(trip);
    TPalmRoute old = PalmRoute("Old", {"Quay"}, TPalmStatus::Deleted);
    palm.AddRoute(old);
    Sync();
    ASSERT_NE(mirror.HandheldFolder(), nullptr);
    EXPECT_EQ(routes.TopFolders().front().get(), &routes.RootFolder());
    EXPECT_EQ(InHandheldFolder(mirror, routes, "Old"), nullptr);
    TCvnRoute* mirrored = InHandheldFolder(mirror, routes, "trip");
    ASSERT_NE(mirrored, nullptr);
    // A name that the waypoint folder lacks leaves its point out.
    ASSERT_EQ(mirrored->Count(), 2);
    EXPECT_EQ(mirrored->GetPoint(0).Waypoint(), waypointMirror.FindHandheldWaypoint("Quay"));
    EXPECT_EQ(mirrored->GetPoint(1).Waypoint(), waypointMirror.FindHandheldWaypoint("Buoy"));
    EXPECT_DOUBLE_EQ(mirrored->GetPoint(1).Location().Latitude, 50.1);

    // Changed on the organiser: the same route takes the new points, and the entry is in step again, also on disk.
    TPalmRoute changed = PalmRoute("Trip", {"Buoy"}, TPalmStatus::ChangedOnHandheld);
    palm.AddRoute(changed);
    Sync();
    // The pointer must stay the same: the route is refilled, not replaced by a new object.
    EXPECT_EQ(InHandheldFolder(mirror, routes, "Trip"), mirrored);
    ASSERT_EQ(mirrored->Count(), 1);
    EXPECT_EQ(mirrored->GetPoint(0).Waypoint(), waypointMirror.FindHandheldWaypoint("Buoy"));
    EXPECT_EQ(StoredRouteStatus("Trip"), TPalmStatus::InStep);

    // The library's files never hold the folder.
    routes.SaveRouteLibrary(HomePath("routes"));
    TWaypointLibrary otherWaypoints;
    // Reads into libraries of its own, so a route could get here through the files and no other
    // way.
    TRouteLibrary reread(otherWaypoints);
    reread.LoadRouteLibrary(HomePath("routes"));
    EXPECT_EQ(reread.ItemCount(), 0u);

    // Gone from the organiser: gone from the folder.
    palm.DeleteRoute("Trip");
    Sync();
    EXPECT_EQ(InHandheldFolder(mirror, routes, "Trip"), nullptr);
}

TEST_F(RouteMirrorTest, ChangesInTheFolderReachTheOrganiser) {
    Sync();
    mirror.Start();
    waypointMirror.Start();
    TFolder& folder = *mirror.HandheldFolder();

    TCvnRoute& sail = routes.NewRouteInFolder(folder, "Sail");
    ASSERT_EQ(StoredRouteStatus("Sail"), TPalmStatus::Pending);
    sail.AddPoint({10, 10});
    // The point was linked to a waypoint, which went along, and came back into the waypoint folder.
    ASSERT_NE(palm.FindRoute("Sail"), nullptr);
    ASSERT_EQ(palm.FindRoute("Sail")->GetWaypointCount(), 1);
    const QString point = palm.FindRoute("Sail")->GetWaypointName(0);
    EXPECT_NE(waypointMirror.FindHandheldWaypoint(point), nullptr);
    EXPECT_EQ(InHandheldFolder(mirror, routes, "Sail"), &sail);

    // A rename reaches the organiser as two entries: the old name marked deleted and the new one
    // pending. Moving the route out of the folder then marks the new one deleted too.
    routes.RenameRoute(sail, "Dusk");
    EXPECT_EQ(StoredRouteStatus("Sail"), TPalmStatus::Deleted);
    EXPECT_EQ(StoredRouteStatus("Dusk"), TPalmStatus::Pending);
    routes.MoveRoute(sail, routes.RootFolder());
    EXPECT_EQ(StoredRouteStatus("Dusk"), TPalmStatus::Deleted);

    // Moved in under a name too long for the organiser: the route stays itself, under its own name.
    TCvnRoute& tour = routes.NewRouteInFolder(routes.RootFolder(), "Harbour tour");
    routes.MoveRoute(tour, folder);
    // Sail and Dusk are still listed as deleted, so the new entry is the third, at index 2.
    ASSERT_EQ(palm.GetRouteCount(), 3);
    const TPalmRoute& stored = palm.GetRoute(2);
    EXPECT_EQ(stored.FullName, "Harbour tour");
    EXPECT_EQ(stored.Status, TPalmStatus::Pending);
    EXPECT_EQ(InHandheldFolder(mirror, routes, "Harbour tour"), &tour);
    // Copied before the route is deleted, as the reference points into the list that the deletion
    // changes.
    const QString shortName = stored.Name;
    routes.DeleteRoute(&tour);
    EXPECT_EQ(StoredRouteStatus(shortName), TPalmStatus::Deleted);
    // Outside the folder nothing reaches the organiser.
    routes.NewRouteInFolder(routes.RootFolder(), "Home");
    EXPECT_EQ(palm.FindRoute("Home"), nullptr);
}

/// Hands out the same block of memory each time, as the heap may once what was there is freed.
template <class T>
struct TOneBlock {
    using value_type = T;
    std::byte* Block;
    explicit TOneBlock(std::byte* block) : Block(block) {}
    // allocate_shared rebinds the allocator to a type of its own that holds the object and its
    // counts, so it must convert and keep the same block.
    template <class U>
    TOneBlock(const TOneBlock<U>& other) : Block(other.Block) {}
    // Returns the start of the block whatever is in it, so at most one allocation may be alive at
    // a time. A request above 4096 bytes throws.
    T* allocate(std::size_t count) {
        if (sizeof(T) * count > BlockSize) throw std::bad_alloc();
        return reinterpret_cast<T*>(Block);
    }
    // Gives nothing back: the block stays where it is for the next object.
    void deallocate(T*, std::size_t) {}
    bool operator==(const TOneBlock& other) const { return Block == other.Block; }

    static constexpr std::size_t BlockSize = 4096;
};

// A mirror that remembered waypoints by address alone would take Buoy for Quay under a new name
// and delete Quay on the organiser. The test forces that case by building both at one address.
TEST_F(RouteMirrorTest, AWaypointDeletedOutsideTheFolderIsNotTakenForTheOneMadeWhereItWas) {
    Sync();
    waypointMirror.Start();
    mirror.Start();
    // It outlives the libraries, which free what is in it.
    alignas(std::max_align_t) static std::byte block[TOneBlock<char>::BlockSize];
    const auto waypoint = [&](const QString& name) {
        auto made = std::allocate_shared<TCvnWP>(TOneBlock<TCvnWP>(block));
        made->SetName(name);
        return made;
    };
    std::shared_ptr<TCvnWP> made = waypoint("Quay");
    std::weak_ptr<TCvnWP> lives = made;
    TCvnWP* quay = &waypoints.InsertWaypoint(std::move(made), *waypointMirror.HandheldFolder());
    ASSERT_EQ(StoredWaypointStatus("Quay"), TPalmStatus::Pending);

    // The folder is put aside under another name, and the waypoint deleted there: the organiser keeps it.
    waypoints.RenameFolder(*waypointMirror.HandheldFolder(), "Old");
    waypoints.DeleteWaypoint(*quay);
    ASSERT_TRUE(lives.expired());
    // Its shared count lies in the block too.
    lives.reset();
    // A new folder, and a new waypoint in it where the old one lay in memory.
    TCvnWP& buoy = waypoints.InsertWaypoint(waypoint("Buoy"), waypoints.FolderOfPath("Palm"));
    // Without equal addresses the checks below would pass without testing anything, so the test
    // stops here.
    ASSERT_EQ(&buoy, quay);
    EXPECT_EQ(StoredWaypointStatus("Buoy"), TPalmStatus::Pending);
    EXPECT_EQ(StoredWaypointStatus("Quay"), TPalmStatus::Pending) << "the organiser's waypoint was not deleted";
}

TEST_F(RouteMirrorTest, AWaypointMovedOnTheOrganiserMovesItsRouteWithoutGoingBack) {
    AddPalmWaypoint(palm, "Quay", 500000000);
    TPalmRoute trip = PalmRoute("Trip", {"Quay"}, TPalmStatus::InStep);
    palm.AddRoute(trip);
    Sync();
    waypointMirror.Start();
    mirror.Start();

    TPalmWaypoint moved = *palm.FindWaypoint("Quay");
    moved.Latitude = 520000000;
    moved.Status = TPalmStatus::ChangedOnHandheld;
    // Added after Start, so the mirrors take it over without a call to Sync.
    palm.AddWaypoint(moved);
    const TCvnRoute* route = InHandheldFolder(mirror, routes, "Trip");
    ASSERT_NE(route, nullptr);
    EXPECT_DOUBLE_EQ(route->GetPoint(0).Location().Latitude, 52);
    EXPECT_EQ(palm.FindWaypoint("Quay")->Status, TPalmStatus::InStep);
    // The route moved with its waypoint in the library, yet its entry is not pending: what came
    // from the organiser is not sent back as a change.
    EXPECT_EQ(palm.FindRoute("Trip")->Status, TPalmStatus::InStep);
}

TPalmTrackPoint PalmPoint(std::int32_t latitude, std::uint32_t seconds) {
    return {.Flags = 1,
            .Latitude = latitude,
            .Longitude = -1000000,
            .Altitude = 1234,
            .Time = static_cast<std::int32_t>(seconds),
            .Speed = 55,
            .Course = 900};
}

TPalmTrack PalmTrack(const QString& name, std::vector<TPalmTrackPoint> points,
                     TPalmStatus status = TPalmStatus::Pending) {
    TPalmTrack track;
    track.Name = name;
    track.Status = status;
    for (const TPalmTrackPoint& point : points) track.AddPoint(point);
    return track;
}

struct TrackMirrorTest : testing::Test {
    TTrackLibrary tracks;
    TPalmLib palm{Folder()};
    TPalmTrackMirror mirror{tracks, palm};
};

TEST_F(TrackMirrorTest, FolderFollowsTheOrganisersTracks) {
    // Seconds past 2^31 still count forwards from 1970.
    TPalmTrack walk = PalmTrack("Walk", {PalmPoint(515000000, 1000000000), PalmPoint(515100000, 0x90000000u)});
    palm.AddTrack(walk);
    TPalmTrack gone = PalmTrack("Gone", {PalmPoint(1, 1)}, TPalmStatus::Deleted);
    palm.AddTrack(gone);
    mirror.SyncPalmTracks();
    ASSERT_NE(mirror.HandheldFolder(), nullptr);
    EXPECT_EQ(InHandheldFolder(mirror, tracks, "Gone"), nullptr);
    TCvn3Track* mirrored = InHandheldFolder(mirror, tracks, "walk");
    ASSERT_NE(mirrored, nullptr);
    EXPECT_TRUE(mirror.IsInHandheldFolder(*mirrored));
    ASSERT_EQ(mirrored->Count(), 2);
    const TCvnTrackPoint first = mirrored->GetPoint(0);
    EXPECT_DOUBLE_EQ(first.Location.Latitude, 51.5);
    EXPECT_DOUBLE_EQ(first.Location.Longitude, -0.1);
    EXPECT_FLOAT_EQ(first.Altitude, 123.4f);
    EXPECT_FLOAT_EQ(first.Speed, 5.5f);
    EXPECT_FLOAT_EQ(first.Course, 90);
    EXPECT_TRUE(first.StartsSegment());
    EXPECT_NEAR(first.Time, FromUnixSeconds(1000000000), 1e-9);
    // The stored negative number has to be read as unsigned, 2415919104 seconds, or the point
    // would fall before 1970.
    EXPECT_NEAR(mirrored->GetPoint(1).Time, FromUnixSeconds(0x90000000u), 1e-9);

    TPalmTrack changed =
        PalmTrack("Walk", {PalmPoint(1, 5), PalmPoint(2, 6), PalmPoint(3, 7)}, TPalmStatus::ChangedOnHandheld);
    palm.AddTrack(changed);
    mirror.SyncPalmTracks();
    EXPECT_EQ(InHandheldFolder(mirror, tracks, "Walk"), mirrored);
    EXPECT_EQ(mirrored->Count(), 3);
    EXPECT_EQ(StoredTrackStatus("Walk"), TPalmStatus::InStep);

    palm.DeleteTrack("Walk");
    mirror.SyncPalmTracks();
    EXPECT_EQ(InHandheldFolder(mirror, tracks, "Walk"), nullptr);
    EXPECT_TRUE(mirror.HandheldFolder()->ItemIds().empty());
}

TEST_F(TrackMirrorTest, ATrackOfTheFolderThatTheOrganiserNeverHadIsSentWhileItHasNoneAndKeptOtherwise) {
    // Put into the folder before the mirror passes changes on; the organiser's list is read whole and empty.
    palm.SaveTracks();
    // An organiser's file that does not exist counts as not read, which is why the empty list was
    // saved first. The folder is made by hand here, ahead of the mirror.
    TFolder& folder = tracks.FolderOfPath(TPalmWaypointMirror::FolderName);
    TCvn3Track& ride = tracks.AddNamedTrack(folder, "Ride");
    mirror.SyncPalmTracks();
    EXPECT_EQ(InHandheldFolder(mirror, tracks, "Ride"), &ride);
    EXPECT_EQ(StoredTrackStatus("Ride"), TPalmStatus::Pending);

    // The organiser's one track is not replaced behind the user's back: the other goes to the library's own tracks.
    TCvn3Track& walk = tracks.AddNamedTrack(folder, "Walk");
    // Ride now fills the organiser's one place, so this second sync has to put Walk elsewhere: the
    // same object moves to the root folder and no entry is made for it.
    mirror.SyncPalmTracks();
    EXPECT_EQ(InHandheldFolder(mirror, tracks, "Ride"), &ride);
    EXPECT_EQ(tracks.FindTrackInFolder(&tracks.RootFolder(), "Walk"), &walk);
    EXPECT_EQ(StoredTrackStatus("Walk"), std::nullopt);
    EXPECT_EQ(StoredTrackStatus("Ride"), TPalmStatus::Pending);
}

TEST_F(TrackMirrorTest, ChangesInTheFolderReachTheOrganiserWhichKeepsOneTrack) {
    TPalmTrack walk = PalmTrack("Walk", {PalmPoint(515000000, 1000000000)});
    palm.AddTrack(walk);
    mirror.SyncPalmTracks();
    mirror.Start();
    TFolder& folder = *mirror.HandheldFolder();

    // A new track there replaces the organiser's one, and the folder then holds only the new one; the replaced one
    // goes to the library's own tracks, numbered beside a namesake there.
    const TCvn3Track* walkInFolder = InHandheldFolder(mirror, tracks, "Walk");
    // Takes the name Walk in the root folder in advance, so the replaced track has to become Walk
    // (001).
    TCvn3Track& namesake = tracks.AddNamedTrack(tracks.RootFolder(), "Walk");
    TCvn3Track& ride = tracks.AddNamedTrack(folder, "Ride");
    // Replaced means removed from the file altogether, unlike a track moved out of the folder,
    // which stays as a deleted entry.
    EXPECT_EQ(StoredTrackStatus("Walk"), std::nullopt);
    EXPECT_EQ(StoredTrackStatus("Ride"), TPalmStatus::Pending);
    EXPECT_EQ(InHandheldFolder(mirror, tracks, "Walk"), nullptr);
    EXPECT_EQ(InHandheldFolder(mirror, tracks, "Ride"), &ride);
    EXPECT_EQ(tracks.FindTrackInFolder(&tracks.RootFolder(), "Walk"), &namesake);
    const TCvn3Track* kept = tracks.FindTrackInFolder(&tracks.RootFolder(), "Walk (001)");
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept, walkInFolder);
    EXPECT_EQ(kept->Count(), 1);
    TCvnTrackPoint point;
    point.Location = {45, 7};
    point.Time = FromUnixSeconds(2000);
    // Changing the points is enough to send the track again: 45 degrees is stored as 450000000 and
    // the time as 2000 whole seconds.
    ride.SetPoints({point, point});
    {
        TPalmLib reader(Folder());
        ASSERT_EQ(reader.GetTrackCount(), 1);
        EXPECT_EQ(reader.GetTrack(0).GetPointCount(), 2);
        EXPECT_EQ(reader.GetTrack(0).GetPoint(1).Latitude, 450000000);
        EXPECT_EQ(reader.GetTrack(0).GetPoint(1).Time, 2000);
    }

    tracks.MoveItem(&ride, tracks.RootFolder());
    EXPECT_EQ(StoredTrackStatus("Ride"), TPalmStatus::Deleted);

    // Moved in under a name too long for the organiser: the track stays itself.
    TCvn3Track& long_ = tracks.AddNamedTrack(tracks.RootFolder(), "Morning along the coast");
    tracks.MoveItem(&long_, folder);
    EXPECT_EQ(InHandheldFolder(mirror, tracks, "Morning along the coast"), &long_);
    tracks.DeleteTrack(&long_);
    TPalmLib reader(Folder());
    // The deleted entry Ride is gone too: the new track took the one place.
    ASSERT_EQ(reader.GetTrackCount(), 1);
    EXPECT_EQ(reader.GetTrack(0).FullName, "Morning along the coast");
    EXPECT_EQ(reader.GetTrack(0).Status, TPalmStatus::Deleted);
    // The user's own tracks stay where they are.
    EXPECT_EQ(tracks.FindTrackInFolder(&tracks.RootFolder(), "Ride"), &ride);
}

}  // namespace

namespace {

/// Ways in which an organiser's file can fail to be read; each leaves the "Palm" folders as they were.
struct TUnreadFile {
    // Becomes the last part of the test's name, so it must be unique among the cases and made of
    // letters and digits.
    const char* Name;
    std::function<void(const QString& path)> Spoil;
    // Whether ReadProblems has to name the file. A file that does not exist is not reported, but
    // still counts as not read.
    bool Reported;
};

/// A header as this program writes it, claiming a version it does not know, with its check sum right.
void MakeNewer(const QString& path) {
    QByteArray bytes = ReadWholeFile(path);
    // The version follows the signature: six bytes and the list's name in capitals.
    qsizetype version = 6;
    while (version < bytes.size() && bytes[version] >= 'A' && bytes[version] <= 'Z') ++version;
    // Four bytes of version and four of check sum must follow. For PALMROUTE the version starts at
    // 6 + 9 = 15 and the sum at 19. The assertion leaves just this function, not the test that
    // calls it.
    ASSERT_LT(version + 8, bytes.size());
    // Changes the lowest byte, as the number is stored with its low byte first.
    bytes[version] = char(99);
    // Without a new sum the file would count as damaged, not as newer.
    const std::uint32_t crc = Crc32(QByteArrayView(bytes).first(version + 4));
    for (int i = 0; i < 4; ++i) bytes[version + 4 + i] = char((crc >> (8 * i)) & 0xFF);
    SaveFile(path, bytes);
}

class UnreadOrganiserFile : public testing::TestWithParam<TUnreadFile> {};

}  // namespace

TEST_P(UnreadOrganiserFile, LeavesTheLibrariesPalmFoldersWholeAndIsNotWrittenOver) {
    {
        TPalmLib palm(Folder());
        // Gathers the additions into one update. Declared after palm, so it ends first, while
        // there is still a library to write.
        const TPalmUpdate update(palm);
        AddPalmWaypoint(palm, "Quay", 500000000);
        AddPalmWaypoint(palm, "Buoy", 501000000);
        TPalmRoute trip = PalmRoute("Trip", {"Quay", "Buoy"});
        palm.AddRoute(trip);
        TPalmTrack walk = PalmTrack("Walk", {PalmPoint(515000000, 1000000000)});
        palm.AddTrack(walk);
    }
    TWaypointLibrary waypoints;
    TRouteLibrary routes{waypoints};
    TTrackLibrary tracks;
    // Acts as one start of the program: new mirrors over the given organiser's lists, but over the
    // same three libraries, whose folders carry over from call to call. Returns whether both
    // waypoints, the route and the track are in the folders.
    const auto start = [&](TPalmLib& palm) {
        TPalmWaypointMirror waypointMirror(waypoints, palm);
        TPalmRouteMirror routeMirror(routes, waypointMirror, palm);
        TPalmTrackMirror trackMirror(tracks, palm);
        waypointMirror.SyncPalmWaypoints();
        routeMirror.SyncPalmRoutes();
        trackMirror.SyncPalmTracks();
        return std::tuple{waypointMirror.FindHandheldWaypoint("Quay") && waypointMirror.FindHandheldWaypoint("Buoy"),
                          InHandheldFolder(routeMirror, routes, "Trip") != nullptr,
                          InHandheldFolder(trackMirror, tracks, "Walk") != nullptr};
    };
    {
        TPalmLib palm(Folder());
        // Fills the folders from good files, so that the later check can show that their contents
        // were kept.
        ASSERT_EQ(start(palm), std::tuple(true, true, true));
    }

    const QStringList files = {"Waypoints.PWP", "Routes.PRT", "Tracks.PTR"};
    std::map<QString, QByteArray> spoilt;
    for (const QString& file : files) {
        GetParam().Spoil(Folder() + '/' + file);
        // A removed file gets no entry, so with all three removed the check against overwriting is
        // skipped.
        if (QFileInfo::exists(Folder() + '/' + file)) spoilt[file] = ReadWholeFile(Folder() + '/' + file);
    }
    TPalmLib palm(Folder());
    // Not read is a different state from read and empty; an empty list would let the mirrors clear
    // the folders.
    EXPECT_FALSE(palm.WaypointsRead());
    EXPECT_FALSE(palm.RoutesRead());
    EXPECT_FALSE(palm.TracksRead());
    // Nothing is taken for gone from the organiser.
    EXPECT_EQ(start(palm), std::tuple(true, true, true));
    const QStringList problems = palm.ReadProblems();
    if (GetParam().Reported) {
        ASSERT_EQ(problems.size(), 3) << problems.join('\n').toStdString();
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(problems[i].contains(files[i])) << problems[i].toStdString();
    } else {
        EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
    }

    // A change on this side does not replace a file that could not be read.
    if (!spoilt.empty()) {
        EXPECT_THROW(AddPalmWaypoint(palm, "Pier", 502000000), EPalmException);
        for (const auto& [file, bytes] : spoilt)
            EXPECT_EQ(ReadWholeFile(Folder() + '/' + file), bytes) << file.toStdString();
    }
}

// CutShort takes 6 bytes off the end and leaves the header whole, while DamagedHeader changes the
// first signature byte. The removed file is the one case without a report.
INSTANTIATE_TEST_SUITE_P(Palm, UnreadOrganiserFile,
                         testing::Values(TUnreadFile{"CutShort",
                                                     [](const QString& path) {
                                                         const QByteArray bytes = ReadWholeFile(path);
                                                         SaveFile(path, bytes.left(bytes.size() - 6));
                                                     },
                                                     true},
                                         TUnreadFile{"DamagedHeader",
                                                     [](const QString& path) {
                                                         QByteArray bytes = ReadWholeFile(path);
                                                         bytes[0] = 'X';
                                                         SaveFile(path, bytes);
                                                     },
                                                     true},
                                         TUnreadFile{"Newer", MakeNewer, true},
                                         TUnreadFile{"Missing", [](const QString& path) { QFile::remove(path); },
                                                     false}),
                         [](const testing::TestParamInfo<TUnreadFile>& info) { return info.param.Name; });

TEST(PalmMapList, AMapWhoseDriveIsAwayIsNotListedButKeptInTheFile) {
    const QString away = HomePath("away/Harbour.cpb");
    const QString here = HomePath("Coast.cpb");
    SaveFile(away, "map");
    SaveFile(here, "map");
    {
        TPalmLib palm(Folder());
        TPalmMapRec harbour;
        harbour.Name = "Harbour";
        harbour.Path = away;
        palm.AddOrUpdateMap(harbour);
        TPalmMapRec coast;
        coast.Name = "Coast";
        coast.Path = here;
        palm.AddOrUpdateMap(coast);
        palm.SaveAll();
    }
    // Removing the folder looks to the library like a drive that is not connected.
    QDir(HomePath("away")).removeRecursively();
    {
        TPalmLib palm(Folder());
        ASSERT_EQ(palm.GetMapCount(), 1);
        // Changes the list so that the file is written again while Harbour is out of reach; its
        // record must survive that.
        palm.DeleteMap("Coast");
        palm.SaveAll();
    }
    SaveFile(away, "map");
    TPalmLib palm(Folder());
    ASSERT_NE(palm.FindMap("Harbour"), nullptr);
    EXPECT_EQ(palm.FindMap("Harbour")->Path, away);
}

TEST_F(RouteMirrorTest, AWaypointWhoseNameIsTooLongForTheOrganiserStaysItselfInTheFolder) {
    Sync();
    waypointMirror.Start();
    mirror.Start();
    TFolder& folder = *waypointMirror.HandheldFolder();
    TCvnWP& lighthouse = waypoints.AddWaypoint(&waypoints.MainFolder(), "Lighthouse North", {50.5, -4.2});
    lighthouse.SetComment("White tower");
    waypoints.MoveItem(&lighthouse, folder);
    ASSERT_GE(palm.IndexOfWaypoint("Lighthouse North"), 0);
    EXPECT_EQ(waypointMirror.FindHandheldWaypoint("Lighthouse North"), &lighthouse);
    // A second item would mean that the organiser's shortened entry had come back as a waypoint of
    // its own.
    EXPECT_EQ(TWaypointLibrary::ItemsOf(folder).size(), 1u);

    // At the next start the library's waypoint is known again by the organiser's whole name.
    TWaypointLibrary again;
    // Plays the library as loaded at the next start: the waypoint is in the folder before its new
    // mirror exists, while the organiser's file holds the entry sent above.
    TCvnWP& kept =
        again.AddWaypoint(&again.FolderOfPath(TPalmWaypointMirror::FolderName), "Lighthouse North", {50.5, -4.2});
    kept.SetComment("White tower");
    TPalmLib reread(Folder());
    TPalmWaypointMirror restarted(again, reread);
    restarted.SyncPalmWaypoints();
    // Matching by the short name alone would miss it and add a second waypoint beside it.
    EXPECT_EQ(restarted.FindHandheldWaypoint("Lighthouse North"), &kept);
    EXPECT_EQ(kept.Comment(), "White tower");
    EXPECT_EQ(TWaypointLibrary::ItemsOf(*restarted.HandheldFolder()).size(), 1u);
}
