/*
 * Checks the track library against real files: tracks are built in memory and saved, and mostly
 * judged by what a freshly loaded library then finds in the folder, so that a result cannot come
 * from memory. The tests vary what happens in between: awkward names, shortened files, a full or
 * locked disk, a killed process, a moved folder. The number of points serves as a track's
 * fingerprint and tells whose data ended up under which name. The later tests work on single
 * tracks and on functions that reduce, invert, average and interpolate points.
 */
#include "libraries/tracks/track_library.h"

#include <sys/wait.h>
#include <unistd.h>

#include <QDirIterator>
#include <QtEndian>

#include <csignal>
#include <thread>

#include "core/time/local_time.h"
#include "libraries/line_defaults.h"
#include "libraries/tracks/track_tools.h"
#include "mapview/tracks/map_track.h"
#include "platform/byte_stream.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "support/test_support.h"

using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::FloatNear;

namespace {

/// Metres from 0 N 0 E.
TLatLong At(double east, double north) {
    // The divisors are metres per degree at the equator, so the result holds near 0 N 0 E: At(100,
    // 0) is longitude 0.000898.
    return {north / 110'574.3, east / 111'319.5};
}

class TrackLibrary : public testing::Test {
protected:
    // Points lie 100 m apart on the equator. The track belongs to Library, so the reference ends
    // with it.
    TCvn3Track& Add(const QString& name, int points, const QString& folder = "\\Tracks") {
        TCvn3Track& track = Library.NewTrackInFolderPath(name, folder);
        for (int index = 0; index < points; ++index) track.Add(TrackPointAt(At(index * 100, 0)));
        return track;
    }

    void Save() { Library.SaveTrackLibrary(Folder); }

    /// "path=points" of what the next run would find.
    QStringList Stored() const {
        TTrackLibrary next;
        next.LoadTrackLibrary(Folder);
        QStringList found;
        // PathOf begins with "\Tracks\", eight characters, which mid(8) cuts off: a Sail of 3
        // points in Trips becomes "Trips\Sail=3".
        for (const TCvn3Track* track : next.AllItems())
            found << next.PathOf(track).mid(8) + '=' + QString::number(track->Count());
        found.sort();
        return found;
    }

    QStringList Files() const {
        QStringList names;
        // Hidden files count too, so that a leftover with a leading dot cannot go unnoticed.
        for (QDirIterator file(Folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); file.hasNext();) {
            names << file.next().mid(Folder.size());
        }
        names.sort();
        return names;
    }

    // The closing slash matters: Files cuts off Folder.size() characters to get relative names,
    // and tests append file names directly.
    const QString Folder = HomePath("tracks/");
    TTrackLibrary Library;
};

// Names that a file system would read as paths must be stored as plain names. The folder ".." has
// to stay within the library, and "A" and "a" clash once case is ignored, so the second comes back
// numbered with its own 3 points.
TEST_F(TrackLibrary, AwkwardNamesComeBackAndStayInside) {
    Add("x/y", 1);
    Add("A", 2, "\\Tracks\\..");
    Add("a", 3, "\\Tracks\\..");
    Add(".b", 4, "\\Tracks\\.hidden");
    Save();
    EXPECT_THAT(Stored(), ElementsAre("..\\A=2", "..\\a (001)=3", ".hidden\\.b=4", "x/y=1"));
    EXPECT_TRUE(Files().contains("x%2Fy.TRK"));
}

TEST_F(TrackLibrary, AnImportedTrackWhoseNameIsTakenComesInNumbered) {
    Add("Default", 5);
    Save();
    TTrackLibrary current;
    // One point against the five of the stored track: the counts show that the newcomer gets the
    // number and the track already there keeps its name.
    current.NewTrackInFolderPath("Default", "\\Tracks").Add(TrackPointAt(At(0, 0)));
    EXPECT_TRUE(current.ImportTrackLibrary(Folder).isEmpty());
    QStringList found;
    for (const TCvn3Track* track : current.AllItems())
        found << current.PathOf(track) + '=' + QString::number(track->Count());
    found.sort();
    EXPECT_THAT(found, ElementsAre("\\Tracks\\Default (1)=5", "\\Tracks\\Default=1"));
}

TEST_F(TrackLibrary, AMoveThatCannotWriteTheNewFolderLeavesTheLibraryAndBothFoldersAsTheyWere) {
    Add("Walk", 500);
    Add("Sail", 3, "\\Tracks\\Trips");
    Save();
    const QString moved = HomePath("moved/");
    {
        // The target holds a Walk of its own, so the move meets a name clash and files that it
        // must not harm before it fails.
        TTrackLibrary other;
        other.NewTrackInFolderPath("Hike", "\\Tracks\\Hills").Add(TrackPointAt(At(0, 0)));
        other.NewTrackInFolderPath("Walk", "\\Tracks").Add(TrackPointAt(At(0, 0)));
        other.SaveTrackLibrary(moved);
    }
    // Folders are listed with a slash and files with their size, so that an empty folder left
    // behind or a file cut short shows as a difference.
    const auto contents = [](const QString& folder) {
        QStringList entries;
        for (QDirIterator entry(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                                QDirIterator::Subdirectories);
             entry.hasNext();) {
            const QString name = entry.next().mid(folder.size());
            entries << (entry.fileInfo().isDir() ? name + '/' : name + '=' + QString::number(entry.fileInfo().size()));
        }
        entries.sort();
        return entries;
    };
    const QStringList oldFolder = contents(Folder);
    const QStringList newFolder = contents(moved);
    {
        // Room for the small track only: the move stops half-way through writing the new folder.
        const TFullDisk full(2000);
        EXPECT_THROW(Library.MoveTrackLibrary(Folder, moved), ECorvane);
    }
    QStringList paths;
    for (const TCvn3Track* track : Library.AllItems()) paths << Library.PathOf(track);
    paths.sort();
    EXPECT_THAT(paths, ElementsAre("\\Tracks\\Trips\\Sail", "\\Tracks\\Walk"))
        << "the refused move renamed a track or brought the new folder's tracks in";
    EXPECT_EQ(contents(moved), newFolder) << "the refused move left files in the new folder";
    // Saving again must reproduce the same names and sizes; a numbered name left in memory by the
    // half-done move would show here.
    Save();
    EXPECT_EQ(contents(Folder), oldFolder);
    EXPECT_THAT(Stored(), ElementsAre("Trips\\Sail=3", "Walk=500"));
}

// A card that was pulled leaves the library nowhere to be saved but a new folder: the move takes every track there,
// also those never saved, and says that the old folder is behind.
TEST_F(TrackLibrary, AMoveFromAFolderThatCannotBeWrittenTakesEveryTrackAndSaysTheOldFolderIsBehind) {
    Add("Walk", 2);
    Save();
    // The folder is moved away and a plain file takes its name, so it can neither be written to
    // nor created anew. chopped(1) drops the closing slash, which a file name cannot have.
    ASSERT_TRUE(QDir().rename(Folder, HomePath("pulled")));
    SaveFile(Folder.chopped(1), "not a folder");
    Add("Sail", 3, "\\Tracks\\Trips");
    // The third point of Walk exists in memory alone, like the whole of Sail, so the old files
    // could not supply either.
    Library.FindTrackInFolder(&Library.RootFolder(), "Walk")->Add(TrackPointAt(At(500, 0)));
    ASSERT_THROW(Save(), ECorvane);

    const QString disk = HomePath("disk/");
    // The failed save of the old folder comes back in the report instead of as an exception, so
    // the move goes through.
    const auto report = Library.MoveTrackLibrary(Folder, disk);
    EXPECT_THAT(report.OldNotSaved.toStdString(), testing::HasSubstr("The tracks could not be saved"));
    TTrackLibrary moved;
    EXPECT_TRUE(moved.LoadTrackLibrary(disk).isEmpty());
    QStringList found;
    for (const TCvn3Track* track : moved.AllItems())
        found << moved.PathOf(track).mid(8) + '=' + QString::number(track->Count());
    found.sort();
    EXPECT_THAT(found, ElementsAre("Trips\\Sail=3", "Walk=3"));
    EXPECT_NO_THROW(Library.SaveTrackLibrary(disk));
}

TEST_F(TrackLibrary, AMoveIntoAFolderWithinItsOwnOrAroundItChangesNothing) {
    Add("Walk", 2);
    Save();
    // One target lies inside the library's folder, the other contains it.
    for (const QString& folder : {Folder + "Walks/", HomePath()}) {
        EXPECT_THAT([&] { Library.MoveTrackLibrary(Folder, folder); },
                    testing::ThrowsMessage<EFileError>(testing::HasSubstr("lie one inside the other")))
            << folder.toStdString();
    }
    EXPECT_EQ(Library.AllItems().size(), 1u);
    EXPECT_THAT(Files(), ElementsAre("Walk.TRK"));
    EXPECT_FALSE(QFileInfo::exists(Folder + "Walks"));
}

TEST_F(TrackLibrary, AnUnmodifiedTrackThatTakesAnothersNameIsWritten) {
    Add("a", 1);
    Add("b", 2);
    Add("c", 3);
    Save();
    // Clearing forgets the tracks without deleting their files: the save that follows leaves all
    // three in place. The load then gives tracks with no changes pending.
    Library.ClearLibrary();
    Save();
    Library.LoadTrackLibrary(Folder);
    Save();
    EXPECT_THAT(Files(), ElementsAre("a.TRK", "b.TRK", "c.TRK"));

    // Looks the name up at each call, since the renames below change which track answers to it.
    const auto find = [&](const char* name) { return Library.FindItem(Library.RootFolder(), name); };
    // The file a.TRK must now hold the 2 points of b. A save that skipped b because its points are
    // unmodified would lose them or leave the single point of the old a.
    Library.DeleteTrack(find("a"));
    Library.RenameTrack(*find("b"), "a");
    Save();
    EXPECT_THAT(Stored(), ElementsAre("a=2", "c=3"));

    // Swaps two names through a spare one that no save sees: both files have to be rewritten
    // although no point changed.
    Library.RenameTrack(*find("a"), "spare");
    Library.RenameTrack(*find("c"), "a");
    Library.RenameTrack(*find("spare"), "c");
    Save();
    EXPECT_THAT(Stored(), ElementsAre("a=3", "c=2"));
}

TEST_F(TrackLibrary, UnreadFilesSurviveAndBackupsLast31DaysFromRetirement) {
    TManualClock clock;
    Add("old", 2);
    Save();
    Library.ClearLibrary();
    const QByteArray text = QByteArray("This is somebody's note, not a track. ").repeated(3);
    WriteHomeFile("tracks/note.TRK", text);
    WriteHomeFile("tracks/short.TRK", "CVNTRK\xFF\xFF" + QByteArray(22, 0));
    // The track is left under its .TBK name alone. The load still has to find it, hence 1 track
    // beside 2 unread files.
    ReplaceFile(Folder + "old.TRK", Folder + "old.TBK");
    EXPECT_EQ(Library.LoadTrackLibrary(Folder).size(), 2);
    EXPECT_EQ(Library.ItemCount(), 1);

    clock.Advance(24h * 100);
    // The new track wants note.TRK, which the unread text occupies. The save has to put the text
    // aside as note.TRK.kept, byte for byte.
    Add("note", 1);
    Library.SaveTrackLibrary({});
    Save();
    // Exactly 31 days after the save that retired it, old.~RK is still there, although 131 days
    // have passed since the track was first saved. One second more and it goes.
    clock.Advance(24h * 31);
    Save();
    EXPECT_THAT(Files(), ElementsAre("note.TRK", "note.TRK.kept", "old.TRK", "old.~RK", "short.TRK"));
    EXPECT_EQ(ReadWholeFile(Folder + "note.TRK.kept"), text);
    clock.Advance(1s);
    Save();
    EXPECT_THAT(Files(), ElementsAre("note.TRK", "note.TRK.kept", "old.TRK", "short.TRK"));
}

// On a disk that tells case apart, a folder cannot hold both: the second is told as unread, and stays as it is.
TEST_F(TrackLibrary, AFileNamedAsAnotherButForCaseIsToldUnread) {
    Add("Trip", 2);
    Save();
    // This copy differs in the case of the name, the next in the case of the extension; both clash
    // with Trip.TRK once case is ignored.
    CopyFileSafely(Folder + "Trip.TRK", Folder + "trip.TRK");
    CopyFileSafely(Folder + "Trip.TRK", Folder + "Trip.trk");
    // What an interrupted save of an older run left is no track of its own, whatever its case.
    CopyFileSafely(Folder + "Trip.TRK", Folder + "TRIP.TBK");
    TTrackLibrary next;
    EXPECT_THAT(next.LoadTrackLibrary(Folder), testing::UnorderedElementsAre(Folder + "trip.TRK", Folder + "Trip.trk"));
    EXPECT_EQ(next.ItemCount(), 1);
    next.SaveTrackLibrary(Folder);
    // A superset, because what becomes of the .TBK file is left open; the save must remove none of
    // these three.
    EXPECT_THAT(Files(), testing::IsSupersetOf({"Trip.TRK", "Trip.trk", "trip.TRK"}));
}

TEST_F(TrackLibrary, ATrackCutShortInAFolderThatCannotBeWrittenKeepsWhatCouldBeReadAndSaysSo) {
    Add("walk", 10);
    Save();
    Library.ClearLibrary();
    QByteArray cut = ReadWholeFile(Folder + "walk.TRK");
    // Points are records of fixed size at the end of the file, so chopping three leaves 7 of 10
    // whole.
    cut.chop(3 * sizeof(TCvnTrackPoint));
    SaveFile(Folder + "walk.TRK", cut);
    {
        // Locked during the load, so that no copy of the shortened file can be put aside. The lock
        // ends with the block.
        const TReadOnlyFolder locked(Folder);
        // A shortened file does not count as unread, since part of it came in; CutShortFiles tells
        // of it instead.
        EXPECT_TRUE(Library.LoadTrackLibrary(Folder).isEmpty());
    }
    ASSERT_EQ(Library.ItemCount(), 1);
    EXPECT_EQ(Library.AllItems().front()->Count(), 7);
    ASSERT_EQ(Library.CutShortFiles().size(), 1);
    EXPECT_THAT(Library.CutShortFiles().front().toStdString(), testing::HasSubstr("No copy of it could be kept aside"));
}

TEST_F(TrackLibrary, AFullDiskLosesNothingThatWasSaved) {
    TCvn3Track& grown = Add("grown", 2);
    TCvn3Track& renamed = Add("renamed", 100);
    Save();
    for (int index = 0; index < 100; ++index) grown.Add(TrackPointAt(At(0, index)));
    Library.RenameTrack(renamed, "other");
    // On disk the 100 points exist under this name alone. Writing the new track over them before
    // "other" is complete would lose them when the disk fills up.
    Add("renamed", 1);
    for (const int room : {0, 1000}) {
        const TFullDisk full(room);
        EXPECT_THROW(Save(), EFileError);
        EXPECT_THAT(Stored(), ElementsAre("grown=2", "renamed=100"));
    }
    // With room again all three changes are written, so the failed saves must not have marked them
    // as done.
    Save();
    EXPECT_THAT(Stored(), ElementsAre("grown=102", "other=100", "renamed=1"));
}

TEST_F(TrackLibrary, AKillDuringASaveLosesNothing) {
    for (const char* name : {"a", "b", "c"}) Add(name, 500);
    Save();
    for (const auto delay : {1ms, 4ms, 15ms}) {
        // The child gets its own copy of the library and saves in an endless loop, while the
        // parent's tracks stay unchanged.
        const pid_t saver = fork();
        ASSERT_GE(saver, 0);
        while (saver == 0) {
            // Inverting changes the points of all three tracks, so there is something to write,
            // yet the count stays 500 whichever save was the last to finish.
            for (TCvn3Track* track : Library.AllItems()) track->SetPoints(InvertedPoints(track->Points()));
            Save();
        }
        // Differing delays let the kill strike at different stages of a save. SIGKILL cannot be
        // caught, so the child does no cleanup.
        std::this_thread::sleep_for(delay);
        kill(saver, SIGKILL);
        // Waits until the child is gone, so that it cannot write while Stored reads.
        waitpid(saver, nullptr, 0);
        EXPECT_THAT(Stored(), ElementsAre("a=500", "b=500", "c=500"));
    }
}

TEST_F(TrackLibrary, AWrongStoredLegIsMeasuredAgain) {
    Add("a", 2);
    Save();
    QByteArray bytes = ReadWholeFile(Folder + "a.TRK");
    // The last point is the last record, so it starts one record before the end of the file; the
    // field's offset leads to its leg.
    const qsizetype leg = bytes.size() - sizeof(TCvnTrackPoint) + offsetof(TCvnTrackPoint, LegDistance);
    // The two points are 100 m apart. Taking the stored 100.1 as it is would miss by far more than
    // the 0.001 allowed.
    qToLittleEndian(100.1F, bytes.data() + leg);
    TCvn3Track track;
    track.LoadFromFile(WriteHomeFile("a.trk", bytes));
    EXPECT_NEAR(track.GetLength(), 100, 0.001);
}

TEST_F(TrackLibrary, LogsFixesByDistanceAndTime) {
    const auto offer = [&](double east, double seconds) {
        TCvnTrackPoint fix = TrackPointAt(At(east, 0));
        fix.Time = 45000 + seconds / SecondsPerDay;
        Library.AddLiveFix(fix);
        return Library.ActiveTrack() ? Library.ActiveTrack()->Count() : 0;
    };
    EXPECT_EQ(offer(0, 0), 0);
    TrackDefaults::Record.Set(true);
    EXPECT_EQ(offer(0, 0), 1);
    // From the first point, 12 m in 10 s is not enough, nor is 5 m in 100 s. 25 m count after 1 s
    // already, and 12 m further count 15 s later.
    EXPECT_EQ(offer(12, 10), 1);
    EXPECT_EQ(offer(5, 100), 1);
    EXPECT_EQ(offer(25, 1), 2);
    EXPECT_EQ(offer(37, 16), 3);
    // The library must let go of its active track too, so that the next fix starts a new one
    // instead of reaching a deleted track.
    Library.DeleteTrack(Library.ActiveTrack());
    EXPECT_EQ(offer(0, 20), 1);
}

TEST_F(TrackLibrary, BoundsAndMapLineFollowLoadsAndEdits) {
    Add("a", 3);
    Save();
    TCvn3Track track;
    // Taken before the load and read at the end: the line has to follow the track under the same
    // reference.
    const TMapTrack& line = track.MapLine();
    track.LoadFromFile(Folder + "a.TRK");
    EXPECT_FALSE(track.Modified());
    track.RecalcLegsAndSpeeds();
    EXPECT_TRUE(track.Modified());
    // Longitude 190 becomes -170. The bounds run eastward from there to 0.0018, some 170 degrees,
    // not the longer way round.
    track.Add(TrackPointAt({1, 190}));
    EXPECT_EQ(track.Bounds(), (TLatLongBox{1, -170, 0, At(200, 0).Longitude}));
    track.SetPoint(1, TrackPointAt({-5, 9}, true));
    EXPECT_EQ(track.Bounds(), (TLatLongBox{1, -170, -5, 9}));
    ASSERT_EQ(line.Count(), 4);
    EXPECT_TRUE(line.GetPoint(1).SegmentStart);
    EXPECT_EQ(line.GetPoint(3).Location, (TLatLong{1, -170}));
}

TEST_F(TrackLibrary, AViewAcrossTheDateLineFindsTheTracksNearIt) {
    const auto addTrack = [this](const QString& name, std::initializer_list<double> longitudes) {
        TCvn3Track& track = Library.NewTrackInFolderPath(name, "\\Tracks");
        for (double longitude : longitudes) track.Add(TrackPointAt({-17, longitude}));
    };
    addTrack("west of it", {175, 178});
    addTrack("east of it", {-178, -175});
    addTrack("over it", {179.5, -179.5, 179.8});
    addTrack("far away", {10, 11});
    QStringList found;
    // The order is north, west, south, east: from 170 to -170 is 20 degrees across the date line,
    // with the west edge the greater number. Comparing west < longitude < east would find nothing.
    for (const TCvn3Track* track : Library.CollectTracksInRect({-10, 170, -20, -170})) found << track->Name;
    found.sort();
    EXPECT_THAT(found, ElementsAre("east of it", "over it", "west of it"));
}

TEST_F(TrackLibrary, ReadsTheOlderFileAndRefusesNonsense) {
    const auto file = [](double latitude) {
        ByteWriter out;
        // Three doubles, an integer and a byte make one record. The 7 after the second record
        // begins no complete third and must not add a point.
        out.F64(0).F64(0).F64(738594).I32(120).U8(0);
        out.F64(latitude).F64(At(10'000, 0).Longitude).F64(738594 + 1.0 / 24).I32(130).U8(0).U8(7);
        return WriteHomeFile("old.trk", out.Data());
    };
    TCvn3Track track;
    track.LoadLegacyFile(file(0));
    // The count of 2 checked next comes from the first load, so a refused file leaves the track's
    // points alone.
    for (const double bad : {91.0, std::nan("")}) EXPECT_THROW(track.LoadLegacyFile(file(bad)), EBadData);
    ASSERT_EQ(track.Count(), 2);
    // 10,000 m in a twenty-fourth of a day is 10 km in an hour.
    EXPECT_NEAR(track.GetPoint(1).Speed, 10, 0.01);
    // The older file kept local time, days since the year 1; the track keeps UTC from 1899-12-30.
    EXPECT_NEAR(track.GetPoint(0).Time, LocalTimeToUtc(45000), 1e-6);
    EXPECT_NEAR(track.GetPoint(1).Time, LocalTimeToUtc(45000 + 1.0 / 24), 1e-6);
}

TEST(TrackTools, ReductionAndInversionKeepSegments) {
    const TTrackPoints points{TrackPointAt(At(0, 0), true), TrackPointAt(At(100, 0), true), TrackPointAt(At(200, 0)),
                              TrackPointAt(At(300, 0)),     TrackPointAt(At(400, 0), true), TrackPointAt(At(500, 50)),
                              TrackPointAt(At(600, 50)),    TrackPointAt(At(700, 50))};
    // The points at 200 and 600 m lie on straight lines between kept neighbours and go. (500, 50)
    // stays, about 33 m off the line from (400, 0) to (700, 50). The first point is a segment of
    // its own and stays.
    EXPECT_THAT(ReducedPoints(points, 1),
                ElementsAre(points[0], points[1], points[3], points[4], points[5], points[7]));
    EXPECT_EQ(ReducedPoints(points, 0), points);

    TCvn3Track track;
    track.SetPoints(points);
    const double length = track.GetLength();
    // Reversed, the segments begin at 700, 300 and 0 m instead of at 0, 100 and 400 m.
    track.SetPoints(InvertedPoints(points));
    EXPECT_EQ(track.GetPoint(0).Location, points.back().Location);
    EXPECT_NEAR(track.GetLength(), length, 0.01);
    EXPECT_EQ(InvertedPoints(InvertedPoints(points)), points);
}

TEST(TrackTools, InterpolatesAltitudesWithinSegments) {
    TCvn3Track track;
    const auto add = [&](double east, float altitude, bool starts = false) {
        TCvnTrackPoint point = TrackPointAt(At(east, 0), starts);
        point.Altitude = altitude;
        track.Add(point);
    };
    const float none = NoTrackAltitude;
    // Altitudes follow the distance: 10 of 30 m between 100 and 130 gives 110. The gap at 30 m has
    // no length to divide by and takes the earlier 130. The point at 40 m opens a segment with
    // nothing before it, so it stays without altitude.
    add(0, 100), add(10, none), add(20, none), add(30, 130), add(30, none), add(30, 200), add(40, none, true),
        add(50, 9);
    InterpolateAltitudes(track);
    std::vector<float> altitudes;
    for (const TCvnTrackPoint& point : track.Points()) altitudes.push_back(point.Altitude);
    EXPECT_THAT(altitudes, ElementsAre(100, FloatNear(110, 0.01), FloatNear(120, 0.01), 130, 130, 200, none, 9));
}

TEST(TrackTools, AveragesAcrossTheDateLine) {
    // -177 is 183 counted on eastward; the mean of 179 and 183 is 181, that is -179. A plain mean
    // would give 1.
    EXPECT_EQ(AveragePosition(TTrackPoints{TrackPointAt({10, 179}), TrackPointAt({20, -177})}), (TLatLong{15, -179}));
}

TEST(TrackTools, ThinsADrawnLine) {
    const auto drawn = [](const TLatLongArray& line) {
        TCvn3Track track;
        AddPolyline(track, line, false);
        return PositionsOf(track.Points());
    };
    EXPECT_THAT(drawn({At(0, 0), At(0, 0)}), ElementsAre(At(0, 0)));
    EXPECT_THAT(drawn({At(0, 0), At(5, 0)}), ElementsAre(At(0, 0), At(5, 0)));
    // (100, 20) is about 6 m off the line from (0, 0) to (110, 15) and goes; (110, 15) is 15 m off
    // the line between the ends and stays.
    EXPECT_THAT(drawn({At(0, 0), At(100, 20), At(110, 15), At(300, 0)}),
                ElementsAre(At(0, 0), At(110, 15), At(300, 0)));
}

}  // namespace
