#include <QAbstractButton>
#include <QDirIterator>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QStatusBar>

#include "app/features/prompt_saves.h"
#include "core/library/folder_tree.h"
#include "core/profile/program_folders.h"
#include "libraries/routes/route_library.h"
#include "libraries/tracks/track_library.h"
#include "libraries/waypoints/waypoint.h"
#include "libraries/waypoints/waypoint_file.h"
#include "libraries/waypoints/waypoint_library.h"
#include "platform/clock.h"
#include "platform/date_time.h"
#include "platform/files.h"
#include "platform/user_folders.h"
#include "support/app/journey.h"
#include "support/mapview/map_view_test.h"

namespace {

/// The names of the waypoints in the file on disk.
QStringList WaypointsOnDisk() {
    TWaypointLibrary library;
    TWaypointStore(library, GetWaypointsFolder() + "CURRENT.WPT").Load();
    QStringList names;
    for (const TCvnWP* waypoint : library.AllItems()) names << waypoint->Name();
    return names;
}

/// The points of the track's file on disk; -1 without a file.
int PointsOnDisk(const TTrackLibrary& library, const TCvn3Track& track) {
    const QString path =
        GetTracksFolder() + library.PathOf(&track).mid(QString("\\Tracks\\").size()).replace('\\', '/');
    if (!QFileInfo::exists(path + ".TRK")) return -1;
    TCvn3Track read;
    read.LoadFromFile(path + ".TRK");
    return read.Count();
}

bool FileBelow(const QString& folder, const QString& name) {
    for (QDirIterator files(folder, {name}, QDir::Files, QDirIterator::Subdirectories); files.hasNext();) {
        files.next();
        return true;
    }
    return false;
}

class KeptFilesJourney : public Journey {
protected:
    TManualClock Clock;
};

}  // namespace

TEST_F(KeptFilesJourney, WhatTheUserMadeIsOnDiskWithinSecondsWithoutClosing) {
    using namespace std::chrono_literals;
    const QString gpx = WriteHomeFile("walk.gpx", R"(<?xml version="1.0"?>
<gpx version="1.1" creator="test" xmlns="http://www.topografix.com/GPX/1/1">
 <wpt lat="45.75" lon="14.33"><name>Izvir</name></wpt>
 <trk><name>Lake walk</name><trkseg><trkpt lat="45.75" lon="14.33"/><trkpt lat="45.76" lon="14.34"/></trkseg></trk>
</gpx>)");
    User.Files({gpx});
    Run("ImportData");
    auto& waypoints = App().Get<TWaypointLibrary>();
    auto& tracks = App().Get<TTrackLibrary>();
    auto& routes = App().Get<TRouteLibrary>();
    TCvnWP* spring = nullptr;
    for (TCvnWP* waypoint : waypoints.AllItems()) {
        if (waypoint->Name() == "Izvir") spring = waypoint;
    }
    ASSERT_TRUE(spring);
    waypoints.RenameItem(spring, "Izvir edited");
    routes.NewRouteInSelectedFolder("Ocean crossing");
    TCvn3Track* walk = nullptr;
    for (TCvn3Track* track : tracks.AllItems()) {
        if (track->Name == "Lake walk") walk = track;
    }
    ASSERT_TRUE(walk);

    // A change is written a few seconds after the last one, and nothing is closed for it.
    Clock.Advance(TPromptSave::Quiet + 1s);
    EXPECT_TRUE(WaypointsOnDisk().contains("Izvir edited"));
    EXPECT_EQ(PointsOnDisk(tracks, *walk), 2) << "the imported track";
    EXPECT_TRUE(FileBelow(GetRoutesFolder(), "Ocean crossing.RTE"));

    // A track that grows every second is written all the same, at least every 30 s.
    Run("TrackRecord");
    TCvnTrackPoint fix = TrackPointAt({45.7, 14.3});
    fix.Time = NowUtc();
    for (int second = 0; second < 61; ++second) {
        tracks.AddLiveFix(fix);
        fix.Location.Latitude += 0.001;
        fix.Time += 1.0 / SecondsPerDay;
        Clock.Advance(1s);
        ASSERT_TRUE(tracks.ActiveTrack());
        if (second >= 30) {
            EXPECT_GE(PointsOnDisk(tracks, *tracks.ActiveTrack()), tracks.ActiveTrack()->Count() - 30) << second;
        }
    }
    Clock.Advance(TPromptSave::Quiet + 1s);
    EXPECT_EQ(PointsOnDisk(tracks, *tracks.ActiveTrack()), tracks.ActiveTrack()->Count());
}

TEST_F(KeptFilesJourney, AfterADamagedWaypointFileTheNewWaypointsAreOnDiskWithinSeconds) {
    using namespace std::chrono_literals;
    Quit();
    SaveFile(GetWaypointsFolder() + "CURRENT.WPT", QByteArray(300, '\xff'));
    User.Message("Some waypoints may be missing");
    Start();
    EXPECT_TRUE(User.Finished());
    auto& waypoints = App().Get<TWaypointLibrary>();
    waypoints.AddWaypoint(&waypoints.MainFolder(), "Cove", {45.2, 14.2});
    Clock.Advance(TPromptSave::Quiet + 1s);
    EXPECT_TRUE(WaypointsOnDisk().contains("Cove"));
}

TEST_F(KeptFilesJourney, ATrackFileCutShortIsToldAtStartAndKeptAsItIsBesideWhatCouldBeRead) {
    constexpr int PointSize = sizeof(TCvnTrackPoint);
    TCvn3Track& walk = App().Get<TTrackLibrary>().NewTrackInSelectedFolder("Lake walk");
    for (int point = 0; point < 44; ++point) walk.Add(TrackPointAt({45.7 + point * 0.001, 14.3}));
    Quit();
    const QString file = GetTracksFolder() + "Lake walk.TRK";
    QByteArray cut = ReadWholeFile(file);
    // Cut from outside in the middle of the 21st point.
    cut.chop(24 * PointSize - PointSize / 2);
    SaveFile(file, cut);

    User.Message("Lake walk.TRK is damaged (cut short): the 20 points that could be read of it are in the library.");
    Start();
    ASSERT_TRUE(User.Finished()) << "the damage was not told";
    auto& tracks = App().Get<TTrackLibrary>();
    TCvn3Track* read = tracks.FindTrackInFolder(&tracks.RootFolder(), "Lake walk");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->Count(), 20);
    EXPECT_EQ(ReadWholeFile(file + ".kept"), cut);

    // A change writes the shorter track over its file; the damaged one stays where nothing retires or purges it.
    read->Add(TrackPointAt({46, 14.3}));
    Run("SaveLibraries");
    Restart();
    auto& next = App().Get<TTrackLibrary>();
    ASSERT_TRUE(next.FindTrackInFolder(&next.RootFolder(), "Lake walk"));
    EXPECT_EQ(next.FindTrackInFolder(&next.RootFolder(), "Lake walk")->Count(), 21);
    EXPECT_EQ(ReadWholeFile(file + ".kept"), cut);
}

TEST_F(KeptFilesJourney, AFullDiskIsToldOnceWhileItLastsAndAgainAfterTheUsersSaveSucceeded) {
    using namespace std::chrono_literals;
    auto& waypoints = App().Get<TWaypointLibrary>();
    TCvnWP& cove = waypoints.AddWaypoint(&waypoints.MainFolder(), "Cove", {45.2, 14.2});
    Clock.Advance(TPromptSave::Quiet + 1s);
    ASSERT_TRUE(WaypointsOnDisk().contains("Cove"));
    // The waypoint icons, which are installed after the start, are all in place before the disk fills.
    ASSERT_TRUE(WaitUntil([] { return QFile::exists(GetIconsFolder() + "Garmin/Garmin60C/16391.BMP"); }));
    {
        const TFullDisk full;
        User.Message("The waypoints could not be saved.");
        waypoints.RenameItem(&cove, "Cove 1");
        Clock.Advance(TPromptSave::Quiet + 1s);
        ASSERT_TRUE(User.Finished());
        // The same failure again is not told again.
        waypoints.RenameItem(&cove, "Cove 2");
        Clock.Advance(TPromptSave::Quiet + 1s);
    }
    // With room again, Ctrl+S saves.
    Run("SaveLibraries");
    EXPECT_TRUE(WaypointsOnDisk().contains("Cove 2"));

    const TFullDisk full;
    User.Message("The waypoints could not be saved.");
    waypoints.RenameItem(&cove, "Cove 3");
    Clock.Advance(TPromptSave::Quiet + 1s);
    EXPECT_TRUE(User.Finished()) << "a failure after a save that succeeded was not told";
}

// A folder that refuses the library keeps nothing from the user once it takes files again: the waypoint placed
// meanwhile reaches the file by itself, which a crash then finds. The failure is told once, with what to do about
// it, and the status bar says what is not saved for as long as it is not.
TEST_F(KeptFilesJourney, AWaypointThatTheFolderRefusedReachesItByItselfOnceTheFolderTakesFiles) {
    using namespace std::chrono_literals;
    auto& view = App().Get<TCvnMap>();
    const auto& unsaved = Child<QLabel>(*Window().statusBar(), "UnsavedPane");
    Run("WaypointMode");
    DoubleClickMouse(view, {100, 100});
    Clock.Advance(TPromptSave::Quiet + 1s);
    ASSERT_EQ(WaypointsOnDisk().size(), 1);
    EXPECT_FALSE(unsaved.isVisible());

    // The folder is replaced by a file, as an unmounted card or a mistaken move leaves it.
    const QString folder = GetWaypointsFolder().chopped(1);
    ASSERT_TRUE(QDir().rename(folder, folder + " aside"));
    SaveFile(folder, "not a folder");
    User.Message("choose another folder under Settings > Libraries");
    DoubleClickMouse(view, {200, 150});
    Clock.Advance(TPromptSave::Quiet + 1s);
    ASSERT_TRUE(User.Finished());
    EXPECT_TRUE(unsaved.isVisible());
    EXPECT_TRUE(unsaved.text().contains("waypoints")) << unsaved.text().toStdString();
    // The retries and the user's own save say nothing more while it lasts; the save still counts as failed, so that
    // closing the program asks first.
    Clock.Advance(TPromptSave::Retry + 1s);
    const int failed = App().FailedActions();
    Run("SaveLibraries");
    EXPECT_GT(App().FailedActions(), failed);
    Clock.Advance(TPromptSave::Retry + 1s);
    EXPECT_TRUE(unsaved.isVisible());

    ASSERT_TRUE(QFile::remove(folder));
    ASSERT_TRUE(QDir().rename(folder + " aside", folder));
    Clock.Advance(TPromptSave::Retry + 1s);
    EXPECT_EQ(WaypointsOnDisk().size(), 2) << "the waypoint placed meanwhile is not on disk";
    EXPECT_FALSE(unsaved.isVisible());
}

// The way out that the message advises: the libraries of a card that was pulled move, with all that was made since the
// card went, to the folder chosen under Settings > Libraries, which tells that the card is behind; the next start finds
// everything there.
TEST_F(KeptFilesJourney, LibrariesWhoseFolderIsGoneMoveWithAllTheirChangesToTheFolderThatTheUserChooses) {
    using namespace std::chrono_literals;
    auto& waypoints = App().Get<TWaypointLibrary>();
    auto& routes = App().Get<TRouteLibrary>();
    auto& tracks = App().Get<TTrackLibrary>();
    const auto& unsaved = Child<QLabel>(*Window().statusBar(), "UnsavedPane");
    waypoints.AddWaypoint(nullptr, "Buoy", {50, 1});
    TCvn3Track& log = tracks.NewTrackInSelectedFolder("Log");
    log.Add(TrackPointAt({50, 1}));
    Run("SaveLibraries");

    // The folders are replaced by files, as a card that was pulled leaves them.
    const QStringList card{GetWaypointsFolder(), GetRoutesFolder(), GetTracksFolder()};
    for (const QString& folder : card) {
        ASSERT_TRUE(QDir().rename(folder.chopped(1), folder.chopped(1) + " pulled"));
        SaveFile(folder.chopped(1), "not a folder");
    }
    waypoints.AddWaypoint(nullptr, "Pier", {50.02, 1.02});
    TCvnRoute& leg = routes.NewRouteInSelectedFolder("Leg");
    leg.AddPoint({50, 1});
    leg.AddPoint({50.01, 1.01});
    log.Add(TrackPointAt({50.02, 1.02}));
    User.MessageInAnyOrder("The waypoints could not be saved")
        .MessageInAnyOrder("The routes could not be saved")
        .MessageInAnyOrder("The tracks could not be saved");
    Clock.Advance(TPromptSave::Quiet + 1s);
    ASSERT_TRUE(User.Finished());
    ASSERT_TRUE(unsaved.isVisible());

    const QString disk = HomePath("disk/");
    QDir().mkpath(disk + "Routes");
    QDir().mkpath(disk + "Tracks");
    QString told;
    User.Accept("LibrariesDlg",
                [&](QDialog& dialog) {
                    Child<QLineEdit>(dialog, "WPFileEdit").setText(disk + "CURRENT.WPT");
                    Child<QLineEdit>(dialog, "RouteDirectoryEdit").setText(disk + "Routes");
                    Child<QLineEdit>(dialog, "TrackDirectoryEdit").setText(disk + "Tracks");
                })
        .Accept("MessageBox", [&](QDialog& box) {
            told = static_cast<QMessageBox&>(box).text();
            Screenshot(box, "libraries_moved_from_a_pulled_card");
        });
    Run("LibraryFolders");
    EXPECT_TRUE(User.Finished());
    for (const QString& old : {card[0] + "CURRENT.WPT", card[1], card[2]})
        EXPECT_TRUE(told.contains(old + " does not hold its latest state")) << told.toStdString();
    Clock.Advance(TPromptSave::Retry + 1s);
    EXPECT_FALSE(unsaved.isVisible()) << "the saves after the move still went to the card";

    Restart();
    EXPECT_EQ(GetWaypointsFolder(), disk);
    QStringList found;
    for (const TCvnWP* waypoint : App().Get<TWaypointLibrary>().AllItems()) found << waypoint->Name();
    for (const TCvnRoute* route : App().Get<TRouteLibrary>().AllItems())
        found << route->Name + '=' + QString::number(route->Count());
    for (const TCvn3Track* track : App().Get<TTrackLibrary>().AllItems()) {
        if (track->Count() > 0) found << track->Name + '=' + QString::number(track->Count());
    }
    EXPECT_THAT(found, testing::UnorderedElementsAre("Buoy", "Pier", "Leg=2", "Log=2"));
}

// The settings say where the libraries are. One that cannot be saved is told at the move, and closing asks about it
// as about a library; what the track logs while the question waits is saved once the user chooses to close.
TEST_F(KeptFilesJourney, SettingsThatCannotBeSavedAreToldAndAskedAboutAndTheTrackLoggedMeanwhileIsSaved) {
    auto& tracks = App().Get<TTrackLibrary>();
    TCvn3Track& log = tracks.NewTrackInSelectedFolder("Log");
    log.Add(TrackPointAt({50, 1}));
    Run("SaveLibraries");
    const QString disk = HomePath("disk/");
    QDir().mkpath(disk);
    {
        const TReadOnlyFolder locked(GetConfigFolder() + "Corvane");
        User.Accept("LibrariesDlg",
                    [&](QDialog& dialog) { Child<QLineEdit>(dialog, "TrackDirectoryEdit").setText(disk); })
            .Message("the settings could not be saved");
        Run("LibraryFolders");
        EXPECT_TRUE(User.Finished());
        EXPECT_EQ(GetTracksFolder(), disk);

        User.Message("Cannot write").Message("Close anyway?", QMessageBox::Cancel);
        Run("Exit");
        EXPECT_TRUE(User.Finished());
        EXPECT_TRUE(Window().isVisible()) << "the settings that could not be saved were not asked about";

        User.Message("Cannot write").Handle("MessageBox", [&](QDialog& dialog) {
            log.Add(TrackPointAt({50.01, 1.01}));
            static_cast<QMessageBox&>(dialog).button(QMessageBox::Close)->click();
        });
        // The elevation library writes its list into the settings as the program closes; its failure was told.
        Run("Exit");
        EXPECT_TRUE(User.Finished());
        EXPECT_FALSE(Window().isVisible());
    }
    TTrackLibrary saved;
    saved.LoadTrackLibrary(disk);
    const TCvn3Track* logged = saved.FindTrackInFolder(&saved.RootFolder(), "Log");
    ASSERT_TRUE(logged);
    EXPECT_EQ(logged->Count(), 2) << "the point logged during the question was not saved";
    Restart();
}
