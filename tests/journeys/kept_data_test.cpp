#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QMessageBox>
#include <QTimer>

#include <csignal>

#include "app/backup/library_backup.h"
#include "core/profile/program_folders.h"
#include "core/ui/library_browser.h"
#include "exchange/gpx/gpx.h"
#include "exchange/usr/usr_file.h"
#include "libraries/waypoints/ui/waypoints_window.h"
#include "libraries/waypoints/waypoint_file.h"
#include "libraries/waypoints/waypoint_library.h"
#include "places/poi_lookup.h"
#include "platform/component_library.h"
#include "platform/files.h"
#include "platform/termination.h"
#include "support/app/journey.h"
#include "support/places/poi_loads.h"
#include "support/places/poi_writer.h"

namespace {

using namespace std::chrono_literals;
using KeptData = Journey;

/// The library's waypoints go to the exchange window's file side.
void UploadAllWaypoints(QDialog& window) {
    for (auto* browser : window.findChildren<TLibraryBrowser*>()) {
        if (browser->isVisible()) browser->ItemView().selectAll();
    }
    Press(window, window.objectName() == "ExchangeDialog" ? "UploadAllWaypointButton" : "UploadWaypointsButton");
}

TEST_F(KeptData, AnEndingSignalWhileAnExchangeWindowHoldsChangesAsksAndCancelKeepsTheProgramAndTheChanges) {
    struct TWindow {
        QString Command;
        QString Name;
        QString File;
        QString Question;
        /// The answer that lets the program end, and whether the file then holds the waypoint.
        QMessageBox::StandardButton End;
        bool Saved;
    };
    const std::vector<TWindow> windows = {
        {"GpxExchange", "ExchangeDialog", "Harbours.gpx", "Save Changes?", QMessageBox::Yes, true},
        {"LowranceExchange", "LowranceExchangeForm", "Harbours.usr", "has been modified", QMessageBox::Ok, false},
    };
    for (const TWindow& tried : windows) {
        SCOPED_TRACE(tried.Name.toStdString());
        App().Get<TWaypointLibrary>().AddWaypointAt({47.05, 8.05});
        const QString file = HomePath(tried.File);
        const TTerminationWatcher termination([this] { Window().EndOnRequest(); });
        User.File(file).Handle(tried.Name, [&](QDialog& window) {
            UploadAllWaypoints(window);
            // The terminal that ran the program is closed; the user is asked, and keeps the program.
            User.Message(tried.Question, QMessageBox::Cancel);
            std::raise(SIGHUP);
            EXPECT_TRUE(WaitUntil([&] { return User.Finished(); }));
            Settle();
            EXPECT_TRUE(Window().isVisible());
            EXPECT_TRUE(window.isVisible());
            EXPECT_TRUE(window.isWindowModified()) << "the changes are still there";
            if (tried.Name == "ExchangeDialog") Screenshot(window, "exchange_kept_at_signal");

            // The session ends; this time the user answers so that the program may end.
            User.Message(tried.Question, tried.End);
            std::raise(SIGTERM);
            EXPECT_TRUE(WaitUntil([&] { return !Window().isVisible(); }));
            EXPECT_FALSE(window.isVisible());
        });
        // In the program's own loop, which the end of the program ends.
        QTimer::singleShot(0, &Window(), [&] { Run(tried.Command); });
        QTimer::singleShot(60s, qApp, [] { QCoreApplication::exit(1); });
        EXPECT_EQ(QCoreApplication::exec(), 0);
        EXPECT_TRUE(User.Finished());
        EXPECT_EQ(QFile::exists(file), tried.Saved);
        if (tried.Saved) {
            TGpx saved;
            saved.LoadFromFile(file);
            EXPECT_EQ(saved.Data.Waypoints.size(), 1u);
        }
        Restart();
    }
}

TEST_F(KeptData, RestoringTheWaypointsLeavesTheCopyThatTheUserWasToldToImport) {
    auto& waypoints = App().Get<TWaypointLibrary>();
    waypoints.AddWaypointAt({47.05, 8.05});
    Run("SaveLibraries");
    // The next start keeps the day's backup, of one waypoint.
    Restart();
    App().Get<TWaypointLibrary>().AddWaypointAt({47.06, 8.06});
    Run("SaveLibraries");
    // What a save that failed leaves beside the library, the only copy of the second waypoint.
    const QString copy = GetWaypointsFolder() + "Copy of CURRENT.WPT";
    CopyFileSafely(GetWaypointsFolder() + "CURRENT.WPT", copy);

    User.File(GetBackupFolder() + "Backup0.ZIP").Accept("RestoreDlg", [](QDialog& dialog) {
        for (const char* other : {"MapCheckBox", "RouteCheckBox", "TrackCheckBox", "DrawCheckBox"})
            Child<QCheckBox>(dialog, other).setChecked(false);
    });
    Run("RestoreLibraries");
    EXPECT_TRUE(User.Finished());
    ASSERT_TRUE(Window().RestartRequested());
    Restart();
    EXPECT_EQ(App().Get<TWaypointLibrary>().ItemCount(), 1u) << "the backup's waypoints";
    ASSERT_TRUE(QFile::exists(copy));
    TWaypointLibrary kept;
    OpenWaypointFile(kept, copy);
    EXPECT_EQ(kept.ItemCount(), 2u);
}

TEST_F(KeptData, APhotoImportedWithItsSoundLeavesTheCamerasVoiceMemoBesideItAsItWas) {
    AddComponentFolder(QCoreApplication::applicationDirPath() + "/doubles");
    if (!TComponentLibrary::IsAvailable("ImageIO")) GTEST_SKIP() << "the double of the camera's component is not built";
    // The camera's position text, and one sound, as its maker's component reads them.
    const QString photo = WriteHomeFile("DCIM/IMG_0001.JPG", "<gps>@260101120000N4703000E00803000<sound>");
    const QString memo = WriteHomeFile("DCIM/IMG_0001.WAV", "the skipper's voice memo");
    Run("Waypoints");
    User.Files({photo});
    Press(App().Get<TCvnWPForm>(), "ImportButton");
    EXPECT_TRUE(User.Finished());
    const auto made = App().Get<TWaypointLibrary>().AllItems();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_THAT(made.front()->Links(), testing::ElementsAre(photo, HomePath("DCIM/IMG_0001 (2).WAV")));
    EXPECT_EQ(ReadWholeFile(memo), "the skipper's voice memo");
}

TEST_F(KeptData, APlacesFileThatIsMissingOrUnreadableAtOneStartComesBackWithItsPlotModeAtTheNext) {
    TTestPoiDatabase database;
    database.Title = "Harbours";
    database.Categories = {QStringList{"Any"}, QStringList{"Any"}, QStringList{"Any"}};
    database.Pois = {{.Name = "Harbour Office", .Location = {47.05, 8.05}, .Categories = {0, 0, 0}}};
    const QString path = SaveTestPoiDatabase(database, "harbours.cpi");
    const QByteArray bytes = ReadWholeFile(path);
    Run("PoiLookup");
    User.File(path);
    Press(Child<QWidget>(Window(), "PoiLookupWindow"), "OpenPlacesButton");
    WaitForPoiLoads(App().Get<TPoiLookup>());
    App().Get<TPoiLookup>().SetPlotMode(0, TPoiPlotMode::All);

    // A drive that is not mounted, a file that is no database for a moment, one cut short.
    for (const QByteArray& meanwhile : {QByteArray(), QByteArray("not a places file"), bytes.left(200)}) {
        SCOPED_TRACE(meanwhile.toStdString());
        meanwhile.isNull() ? void(QFile::remove(path)) : SaveFile(path, meanwhile);
        Restart();
        WaitForPoiLoads(App().Get<TPoiLookup>());
        EXPECT_EQ(App().Get<TPoiLookup>().DatabaseCount(), 0);
        SaveFile(path, bytes);
        Restart();
        auto& lookup = App().Get<TPoiLookup>();
        WaitForPoiLoads(lookup);
        ASSERT_EQ(lookup.DatabaseCount(), 1);
        EXPECT_EQ(lookup.PlotMode(0), TPoiPlotMode::All);
    }

    // The user's own removal is what drops it.
    App().Get<TPoiLookup>().RemoveDatabase(0);
    Restart();
    WaitForPoiLoads(App().Get<TPoiLookup>());
    EXPECT_EQ(App().Get<TPoiLookup>().DatabaseCount(), 0);
}

}  // namespace
