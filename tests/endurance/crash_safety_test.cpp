#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>

#include <csignal>
#include <random>

#include "app/backup/library_backup.h"
#include "app/new_map/blank_map.h"
#include "core/profile/program_folders.h"
#include "libraries/line_defaults.h"
#include "libraries/routes/route_library.h"
#include "libraries/tracks/track_library.h"
#include "libraries/waypoints/waypoint_icons.h"
#include "libraries/waypoints/waypoint_library.h"
#include "maplibrary/map_library.h"
#include "mapview/map_view.h"
#include "online/maps/tile_cache.h"
#include "platform/archive.h"
#include "platform/files.h"
#include "platform/settings.h"
#include "platform/termination.h"
#include "platform/user_folders.h"
#include "support/app/journey.h"

// A program that saves every library over and over is killed at random moments. After each kill the program starts on
// what is left, and each library must hold one round's contents whole: the one that was last saved, or the next.
// CVN_KILLS sets the number of kills.

namespace {

constexpr int WaypointsARound = 20;
constexpr int LogPointsARound = 25;
/// Set once, so that a settings file that was cut short shows.
constexpr double SteadyProximity = 33;
const QString ChartFolder = "\\New";

/// What each round leaves, numbered by its generation `g`: the waypoints "W<g>-<i>", the route "R<g>" of 2 + g % 5
/// points, the track "T<g>", one more stretch of the track "Log", the one chart renamed "Chart <g>", the cross-track
/// setting g, and a new backup.
class TSavingRounds : public Journey {
protected:
    static TLatLong RoutePoint(int generation, int index) { return {(generation % 1000) * 0.001, index * 0.01}; }
    static int RoutePoints(int generation) { return 2 + generation % 5; }
    static TCvnTrackPoint LogPoint(int index) {
        return {.RecordSize = sizeof(TCvnTrackPoint), .Altitude = float(index), .Location = {10, 0.0001 * index}};
    }

    void Change(int generation) {
        const QString g = QString::number(generation);
        auto& waypoints = App().Get<TWaypointLibrary>();
        waypoints.ClearLibrary();
        // Far from the route's points, which a click onto a waypoint's marker would join to it.
        for (int i = 0; i < WaypointsARound; ++i)
            waypoints.AddWaypoint(nullptr, QString("W%1-%2").arg(g).arg(i), {40 + generation * 1e-4, 60 + i * 1e-3});

        auto& routes = App().Get<TRouteLibrary>();
        for (TCvnRoute* route : routes.ItemsOf(routes.RootFolder())) routes.DeleteRoute(route);
        routes.SetDrawnRoute(&routes.NewRouteInFolder(routes.RootFolder(), "R" + g));
        for (int i = 0; i < RoutePoints(generation); ++i) routes.AppendPointAt(RoutePoint(generation, i));
        routes.SetDrawnRoute(nullptr);

        auto& tracks = App().Get<TTrackLibrary>();
        for (TCvn3Track* track : tracks.ItemsOf(tracks.RootFolder())) {
            if (track->Name != "Log") tracks.DeleteTrack(track);
        }
        TCvn3Track& round = tracks.AddNamedTrack(tracks.RootFolder(), "T" + g);
        for (int i = 0; i < generation % 50 + 1; ++i) round.Add(LogPoint(i));
        TCvn3Track* log = tracks.FindTrackInFolder(&tracks.RootFolder(), "Log");
        if (!log) log = &tracks.AddNamedTrack(tracks.RootFolder(), "Log");
        for (int i = 0; i < LogPointsARound; ++i) log->Add(LogPoint(log->Count()));

        auto& maps = App().Get<TMapLibrary>();
        const auto charts = ChartsOf(maps);
        if (charts.empty()) {
            TBlankMap chart{.MapName = "Chart " + g, .Area = {47.1, 8, 47.0, 8.1}};
            chart.FitHeight();
            maps.AddMapToFolder(ChartFolder, chart.MakeRecord(SaveBlankMap(chart.Draw())));
        } else {
            maps.RenameMap(*charts.front(), "Chart " + g);
        }

        TrackDefaults::CrossTrackError.Set(generation);
        RouteDefaults::Proximity.Set(SteadyProximity);
    }

    void Save() {
        emit App().SaveLibraries();
        Settings::Flush();
        // As though a day had passed, so that every round makes a backup.
        TSetting<int>{"Backup", "Day", 0}.Set(0);
        BackupLibrariesDaily();
    }

    static std::vector<TCvnMapInfo*> ChartsOf(const TMapLibrary& maps) {
        return maps.ListMaps([](const TCvnMapInfo& map) { return map.Name.startsWith("Chart "); });
    }

    /// Checks that what the program loaded is the whole of one round, `last` or the one after, and gives that round.
    int ExpectOneRound(int last) {
        const auto generationOf = [](const QString& name, const QString& pattern) {
            const auto match = QRegularExpression(pattern).match(name);
            return match.hasMatch() ? match.captured(1).toInt() : -1;
        };
        const auto isLastOrNext = [&](int generation) { return generation == last || generation == last + 1; };

        const auto waypoints = App().Get<TWaypointLibrary>().ItemsOf(App().Get<TWaypointLibrary>().MainFolder());
        EXPECT_EQ(waypoints.size(), WaypointsARound);
        const int round = waypoints.empty() ? -1 : generationOf(waypoints.front()->Name(), "^W(\\d+)-");
        EXPECT_TRUE(isLastOrNext(round)) << round << " after " << last;
        for (const TCvnWP* waypoint : waypoints)
            EXPECT_EQ(generationOf(waypoint->Name(), "^W(\\d+)-"), round) << "one file holds one round";

        auto& routeLibrary = App().Get<TRouteLibrary>();
        const auto routes = routeLibrary.ItemsOf(routeLibrary.RootFolder());
        EXPECT_GE(routes.size(), 1);
        for (const TCvnRoute* route : routes) {
            const int generation = generationOf(route->Name, "^R(\\d+)$");
            EXPECT_TRUE(isLastOrNext(generation)) << qPrintable(route->Name);
            EXPECT_EQ(route->Count(), RoutePoints(generation)) << qPrintable(route->Name);
            for (int i = 0; i < std::min(route->Count(), RoutePoints(generation)); ++i) {
                EXPECT_NEAR(route->GetPoint(i).Location().Latitude, RoutePoint(generation, i).Latitude, 1e-7);
                EXPECT_NEAR(route->GetPoint(i).Location().Longitude, RoutePoint(generation, i).Longitude, 1e-7);
            }
        }

        auto& tracks = App().Get<TTrackLibrary>();
        const TCvn3Track* log = tracks.FindTrackInFolder(&tracks.RootFolder(), "Log");
        EXPECT_TRUE(log);
        if (log) {
            EXPECT_EQ(log->Count() % LogPointsARound, 0);
            const auto isInPlace = [i = 0](const TCvnTrackPoint& point) mutable { return point.Altitude == i++; };
            EXPECT_TRUE(std::ranges::all_of(log->Points(), isInPlace)) << "the log is whole";
        }
        for (const TCvn3Track* track : tracks.ItemsOf(tracks.RootFolder())) {
            // The program keeps a track of its own for the log of fixes.
            const int generation = generationOf(track->Name, "^T(\\d+)$");
            if (generation < 0) continue;
            EXPECT_TRUE(isLastOrNext(generation)) << qPrintable(track->Name);
            EXPECT_EQ(track->Count(), generation % 50 + 1) << qPrintable(track->Name);
        }

        const auto charts = ChartsOf(App().Get<TMapLibrary>());
        EXPECT_EQ(charts.size(), 1);
        const QString chart = charts.empty() ? QString() : charts.front()->Name;
        EXPECT_TRUE(isLastOrNext(generationOf(chart, "^Chart (\\d+)$"))) << qPrintable(chart);

        EXPECT_TRUE(isLastOrNext(static_cast<int>(TrackDefaults::CrossTrackError.Get())));
        EXPECT_EQ(RouteDefaults::Proximity.Get(), SteadyProximity);

        const QStringList backups = QDir(GetBackupFolder()).entryList({"Backup?.ZIP"}, QDir::Files);
        EXPECT_FALSE(backups.isEmpty());
        for (const QString& name : backups) {
            EXPECT_NO_THROW(EXPECT_FALSE(TZipReader::Open(GetBackupFolder() + name).Entries().empty()))
                << qPrintable(name);
        }
        return round;
    }
};

/// The child that the kills are aimed at. It saves from the round that CVN_SAVING_ROUND names on, without end, and
/// prints "saved <round>" after each.
class SavingChild : public TSavingRounds {
protected:
    void SetUp() override {
        const QByteArray home = qgetenv("CVN_SAVING_HOME");
        ASSERT_FALSE(home.isEmpty());
        qputenv("HOME", home);
        qputenv("XDG_RUNTIME_DIR", home);
        Settings::Reload();
        ForgetProgramFolders();
        Start();
    }
};

/// The downloaded tiles: a few each round, of a size and with bytes that tell the round and the tile.
constexpr int TilesARound = 5;
constexpr qint64 TileCacheLimit = 1 << 20;

QString TileCacheFolder() {
    return GetCacheFolder() + "Tiles/";
}

TTileAddress TileOf(int round, int index) {
    return {.Zoom = 14, .X = round, .Y = index};
}

QByteArray TileBytes(int round, int index) {
    QByteArray bytes(1000 + (round * TilesARound + index) % 20'000, Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) bytes[i] = char(round * 31 + index * 7 + i);
    return bytes;
}

TEST_F(SavingChild, DISABLED_SavesEveryLibraryWithoutEnd) {
    TMarrowbyCache tiles(TileCacheLimit);
    tiles.Open(TileCacheFolder());
    for (int round = qEnvironmentVariableIntValue("CVN_SAVING_ROUND");; ++round) {
        Change(round);
        Save();
        for (int i = 0; i < TilesARound; ++i) tiles.AddTile(TileOf(round, i), 50'000, TileBytes(round, i));
        if (round % 10 == 0) tiles.Trim();
        if (HasFailure()) return;
        std::printf("saved %d\n", round);
        std::fflush(stdout);
    }
}

class CrashSafety : public TSavingRounds {
protected:
    void SetUp() override {}

    /// Starts the child and waits for its first save; it then goes on saving until it is killed.
    void StartSaving(QProcess& child, int round) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("CVN_SAVING_HOME", QDir::homePath());
        environment.insert("CVN_SAVING_ROUND", QString::number(round));
        // A killed child cannot remove its temporary folder; under the test's home it goes with the home.
        environment.insert("TMPDIR", QDir::homePath());
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_also_run_disabled_tests", "--gtest_filter=SavingChild.*"});
        ASSERT_TRUE(child.waitForStarted());
        while (!output_.contains("saved ")) {
            ASSERT_TRUE(child.waitForReadyRead(60'000)) << output_.data();
            output_ += child.readAllStandardOutput();
        }
    }

    /// The round that the child saved last.
    int KillAfter(QProcess& child, std::chrono::milliseconds delay) {
        QByteArray output = std::exchange(output_, {});
        const auto until = std::chrono::steady_clock::now() + delay;
        while (std::chrono::steady_clock::now() < until) {
            child.waitForReadyRead(5);
            output += child.readAllStandardOutput();
        }
        kill(static_cast<pid_t>(child.processId()), SIGKILL);
        child.waitForFinished();
        output += child.readAllStandardOutput();
        const auto saved = QRegularExpression("saved (\\d+)\n").globalMatch(output);
        int last = -1;
        for (auto match = saved; match.hasNext();) last = match.next().captured(1).toInt();
        return last;
    }

private:
    QByteArray output_;
};

/// A cut-short cache keeps the tiles before the cut; a tile that is found is the one that was stored.
void ExpectWholeTiles(int last) {
    TMarrowbyCache tiles(TileCacheLimit);
    tiles.Open(TileCacheFolder());
    EXPECT_NE(tiles.LastOpening(), TCacheOpening::SetAside);
    int found = 0;
    for (int round = std::max(last - 20, 1); round <= last + 1; ++round) {
        for (int i = 0; i < TilesARound; ++i) {
            const auto bytes = tiles.FindTile(TileOf(round, i));
            if (!bytes) continue;
            ++found;
            EXPECT_EQ(*bytes, TileBytes(round, i)) << "tile " << i << " of round " << round;
        }
    }
    EXPECT_GT(found, 0) << "a kill in the compaction at the start loses no tile";
}

TEST_F(CrashSafety, EveryLibraryHoldsOneWholeRoundAfterEachKill) {
    const int kills = qEnvironmentVariableIsSet("CVN_KILLS") ? qEnvironmentVariableIntValue("CVN_KILLS") : 20;
    // Each kill falls somewhere in the next few saves.
    std::mt19937 random(200);
    std::uniform_int_distribution<int> delay(0, 1500);
    int round = 1;
    for (int kill = 0; kill < kills; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        QProcess child;
        StartSaving(child, round);
        ASSERT_FALSE(HasFatalFailure());
        const int last = KillAfter(child, std::chrono::milliseconds(delay(random)));
        ASSERT_GE(last, round);
        Settings::Reload();
        Start();
        round = ExpectOneRound(last) + 1;
        Quit();
        ExpectWholeTiles(last);
        if (HasFailure()) break;
    }
}

/// The files that hold the user's data, each with its bytes.
QMap<QString, QByteArray> FilesOfLibraries() {
    QMap<QString, QByteArray> files;
    for (const QString& folder : {GetWaypointsFolder(), GetRoutesFolder(), GetTracksFolder(), GetMapLibraryFolder(),
                                  GetConfigFolder() + "Corvane/"}) {
        QDirIterator entries(folder, QDir::Files, QDirIterator::Subdirectories);
        while (entries.hasNext()) {
            const QString path = entries.next();
            files[path] = ReadWholeFile(path);
        }
    }
    return files;
}

class FullDisk : public TSavingRounds {
protected:
    /// With the icons in place already, the program writes nothing of its own accord while the disk is full.
    void SetUp() override {
        for (TWaypointIconInstaller icons; icons.Step();) {
        }
        Start();
    }
};

TEST_F(FullDisk, EverySaveThatFailsIsReportedAndLeavesTheFilesThatWereThere) {
    REQUIRE_SAMPLES();
    // A chart collection keeps its view in the map library.
    const QString chart = SamplePath("s57/tacoma/US5WA22M/US5WA22M.000");
    User.File(chart);
    Run("OpenMapFile");
    ASSERT_EQ(App().Get<TCvnMap>().GetMapFileName(), chart);
    User.Accept("S57EditDialog", [](QDialog& dialog) { Press(dialog, "AddCharts"); })
        .Files({SamplePath("s57/maui/ENC_ROOT/US4HA23M/US4HA23M.000")})
        .Accept("S57NameDialog", [](QDialog& dialog) { Child<QLineEdit>(dialog, "NameEdit").setText("Sound"); });
    Run("EditEncCollection");
    Change(1);
    Save();
    const auto before = FilesOfLibraries();
    ASSERT_FALSE(before.isEmpty());

    Change(2);
    App().Get<TCvnMap>().SetVectorScale(App().Get<TCvnMap>().GetVectorScale() * 2);
    {
        const TFullDisk full(16);
        // The map library is tried by the command, by its own timer while the message shows, and for the view of the
        // chart collection: one failure, said once, with the system's reason.
        User.Message("MapIndex.Cv~\": " + qt_error_string(EFBIG))
            .Message("Tracks")
            .Message("The waypoints could not be saved")
            .Message("Routes");
        Run("SaveLibraries");
        EXPECT_TRUE(User.Finished());
        EXPECT_THROW(Settings::Flush(), EFileError);
        EXPECT_EQ(FilesOfLibraries(), before) << "no file is lost or cut short";
    }

    Run("SaveLibraries");
    Restart();
    EXPECT_EQ(ExpectOneRound(1), 2) << "what could not be saved at first was saved later";
}

TEST_F(FullDisk, ARestoreIsNotPreparedWhileTheLibrariesCannotBeSaved) {
    Change(1);
    Save();
    Restart();
    ASSERT_TRUE(QFile::exists(GetBackupFolder() + "Backup0.ZIP"));
    Change(2);
    {
        const TFullDisk full(16);
        User.MessageInAnyOrder("MapIndex")
            .MessageInAnyOrder("MapIndex")
            .File(GetBackupFolder() + "Backup0.ZIP")
            .Accept("RestoreDlg")
            .Message("Tracks")
            .Message("The waypoints could not be saved")
            .Message("Routes")
            .Message("so they were not replaced by the backup");
        Run("RestoreLibraries");
        EXPECT_TRUE(User.Finished());
    }
    EXPECT_FALSE(Window().RestartRequested());
    EXPECT_FALSE(QFile::exists(GetBackupFolder() + "Restore.pending"));
    Run("SaveLibraries");
    Restart();
    EXPECT_EQ(ExpectOneRound(2), 2) << "the work since the backup stays";
}

TEST_F(FullDisk, ExitAfterAFailedSaveAsksAndCancelKeepsTheProgramAndItsNewData) {
    Change(1);
    Save();
    Change(2);
    {
        const TFullDisk full(16);
        User.Message("MapIndex")
            .Message("Tracks")
            .Message("The waypoints could not be saved")
            .Message("Routes")
            .Message("user.conf")
            .Handle("MessageBox", [](QDialog& dialog) {
                auto& box = static_cast<QMessageBox&>(dialog);
                EXPECT_THAT(box.text().toStdString(), testing::HasSubstr("Close anyway?"));
                EXPECT_EQ(box.defaultButton(), box.button(QMessageBox::Cancel));
                box.button(QMessageBox::Cancel)->click();
            });
        Run("Exit");
        EXPECT_TRUE(User.Finished());
        EXPECT_TRUE(Window().isVisible()) << "Cancel keeps the program open";
    }
    Run("Exit");
    EXPECT_FALSE(Window().isVisible());
    Restart();
    EXPECT_EQ(ExpectOneRound(2), 2) << "the new data were saved at the second try";
}

// Close chosen after the question tells no failure that was told before it.
TEST_F(FullDisk, CloseAfterAFailedSaveTellsEachFailureOnce) {
    Change(1);
    Save();
    Change(2);
    {
        const TFullDisk full(16);
        User.Message("MapIndex")
            .Message("Tracks")
            .Message("The waypoints could not be saved")
            .Message("Routes")
            .Message("user.conf")
            .Message("Close anyway?", QMessageBox::Close);
        Run("Exit");
        EXPECT_TRUE(User.Finished());
        EXPECT_FALSE(Window().isVisible());
    }
}

TEST_F(FullDisk, AnEndingSignalAfterAFailedSaveAsksAndCancelKeepsTheProgramRunning) {
    Change(1);
    Save();
    Change(2);
    {
        const TFullDisk full(16);
        User.MessageInAnyOrder("MapIndex")
            .MessageInAnyOrder("MapIndex")
            .Message("Tracks")
            .Message("The waypoints could not be saved")
            .Message("Routes")
            .Message("user.conf")
            .Message("Close anyway?", QMessageBox::Cancel);
        const TTerminationWatcher termination([this] { Window().EndOnRequest(); });
        // The loop ends with 0 when the program is told to end, and with 1 once the user has answered and the
        // events after the answer have run.
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (!User.Finished()) return;
            poll.stop();
            QTimer::singleShot(200, &loop, [&] { loop.exit(1); });
        });
        poll.start(50);
        QTimer::singleShot(0, &loop, [] { std::raise(SIGTERM); });
        EXPECT_EQ(loop.exec(), 1) << "Cancel keeps the program running";
        EXPECT_TRUE(User.Finished());
        EXPECT_TRUE(Window().isVisible());
    }
    Run("Exit");
    EXPECT_FALSE(Window().isVisible());
    Restart();
    EXPECT_EQ(ExpectOneRound(2), 2) << "the new data were saved at the second try";
}

TEST_F(FullDisk, AStartThatChangesNothingSaysNothingAndOpensTheLastMap) {
    Change(1);
    Save();
    const QString chart = App().Get<TCvnMap>().GetMapFileName();
    Restart();
    ASSERT_EQ(App().Get<TCvnMap>().GetMapFileName(), chart);
    Quit();
    {
        const TFullDisk full(16);
        // The map library's generated entries are made again, and its file stays as it was.
        Start();
        EXPECT_FALSE(WaitUntil([] { return false; }, std::chrono::milliseconds(1500)));
        EXPECT_EQ(App().Get<TCvnMap>().GetMapFileName(), chart);
    }
}

class FirstStartOnAFullDisk : public Journey {
protected:
    void SetUp() override {}
};

TEST_F(FirstStartOnAFullDisk, TheIconsThatCannotBeWrittenAreSaidOnceAndComeAtTheNextStart) {
    {
        const TFullDisk full(16);
        // The map library is saved by its own timer, once its generated entries are made, and the icons are written
        // by a thread of their own.
        User.MessageInAnyOrder("Icons").MessageInAnyOrder("MapIndex").Message("applications");
        Start();
        ASSERT_TRUE(WaitUntil([&] { return User.Finished(); }));
        Settle();
    }
    Restart();
    EXPECT_TRUE(WaitUntil([] { return QDir(GetIconsFolder()).count() > 10; }));
}

}  // namespace
