/*
 * Exercises the daily backup of the user's library files and the restore from such an archive,
 * with real files and, for the backups, a clock set by hand. A backup goes to Backup0.ZIP and the
 * older ones move up a number, as far as Backup3.ZIP. A restore has two steps, PrepareRestore with
 * the archive and the file kinds, then FinishRestore, and what it replaced goes to an archive of
 * its own.
 */
#include "app/backup/library_backup.h"

#include "core/profile/program_folders.h"
#include "platform/archive.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/user_folders.h"
#include "support/test_support.h"

namespace {

// An archive without the entry fails the test, as value() throws on an empty optional.
QByteArray WaypointsIn(const QString& backupName) {
    const TZipReader archive = TZipReader::Open(GetBackupFolder() + backupName);
    return archive.Read(archive.Find("Waypoints/CURRENT.WPT").value());
}

TEST(LibraryBackup, KeepsOneADayAndFourInAll) {
    TManualClock clock;
    // With no library file yet there is nothing to save, and no archive appears.
    BackupLibrariesDaily();
    EXPECT_TRUE(FindFiles(GetBackupFolder(), "*").isEmpty());

    for (const char* day : {"1", "2", "3", "4", "5"}) {
        SaveFile(GetWaypointsFolder() + "CURRENT.WPT", day);
        BackupLibrariesDaily();
        // The day's backup is already made, so this text must not reach the archive.
        SaveFile(GetWaypointsFolder() + "CURRENT.WPT", "later that day");
        BackupLibrariesDaily();
        clock.Advance(std::chrono::hours(24));
    }
    {
        // The clock stands on a sixth day, so a backup is due, and its failure must leave the four
        // archives as they were.
        const TFullDisk full;
        EXPECT_THROW(BackupLibrariesDaily(), EFileError);
    }
    EXPECT_EQ(FindFiles(GetBackupFolder(), "*").size(), 4);
    // The newest is in place 0: after days 1 to 5 the places 0 to 3 hold 5, 4, 3, 2, and day 1 is
    // gone.
    EXPECT_EQ(WaypointsIn("Backup0.ZIP") + WaypointsIn("Backup3.ZIP"), "52");
}

TEST(LibraryBackup, ABackupRedoneAfterOneThatStoppedMidwayKeepsEveryWholeOne) {
    TManualClock clock;
    for (const char* day : {"1", "2", "3", "4"}) {
        SaveFile(GetWaypointsFolder() + "CURRENT.WPT", day);
        BackupLibrariesDaily();
        clock.Advance(std::chrono::hours(24));
    }
    // What a kill leaves after the older backups moved up and before the new one took the first place.
    ReplaceFile(GetBackupFolder() + "Backup2.ZIP", GetBackupFolder() + "Backup3.ZIP");
    // The highest number moves first, so that none overwrites a backup still to be moved: places 1
    // to 3 end up with 4, 3, 2 and place 0 is free.
    ReplaceFile(GetBackupFolder() + "Backup1.ZIP", GetBackupFolder() + "Backup2.ZIP");
    ReplaceFile(GetBackupFolder() + "Backup0.ZIP", GetBackupFolder() + "Backup1.ZIP");

    SaveFile(GetWaypointsFolder() + "CURRENT.WPT", "5");
    BackupLibrariesDaily();
    QByteArray days;
    for (const char* name : {"Backup0.ZIP", "Backup1.ZIP", "Backup2.ZIP", "Backup3.ZIP"}) days += WaypointsIn(name);
    // Place 0 was free, so nothing had to move up; another shift would have pushed out day 2.
    EXPECT_EQ(days, "5432");
}

TEST(LibraryBackup, ARestoreReplacesTheChosenKindsAndCanBeUndone) {
    SaveFile(GetWaypointsFolder() + "CURRENT.WPT", "old");
    SaveFile(GetTracksFolder() + "Summer/Log.TRK", "old");
    BackupLibrariesDaily();
    SaveFile(GetWaypointsFolder() + "CURRENT.WPT", "new");
    SaveFile(GetTracksFolder() + "Summer/Log.TRK", "new");
    // Made after the backup, so the restore has to delete it and not only write over files.
    SaveFile(GetTracksFolder() + "Later.TRK", "new");

    PrepareRestore(GetBackupFolder() + "Backup0.ZIP", {".TRK"});
    FinishRestore();
    EXPECT_EQ(FindFiles(GetTracksFolder(), "*", Search::Recursive), QStringList{GetTracksFolder() + "Summer/Log.TRK"});
    EXPECT_EQ(ReadWholeFile(GetTracksFolder() + "Summer/Log.TRK"), "old");
    EXPECT_EQ(ReadWholeFile(GetWaypointsFolder() + "CURRENT.WPT"), "new");

    PrepareRestore(GetBackupFolder() + "BeforeRestore.ZIP", {".TRK"});
    FinishRestore();
    EXPECT_EQ(ReadWholeFile(GetTracksFolder() + "Later.TRK"), "new");
}

TEST(LibraryBackup, ARestoreOfTheWaypointsLeavesTheCopiesSetAsideForTheUserToImport) {
    const QString folder = GetWaypointsFolder();
    SaveFile(folder + "CURRENT.WPT", "old");
    SaveFile(folder + "Copy of CURRENT.WPT", "copy of an older run");
    BackupLibrariesDaily();
    SaveFile(folder + "CURRENT.WPT", "new");
    // The text differs from that at the time of the backup, so that bringing back the older copy
    // would show.
    SaveFile(folder + "Copy of CURRENT.WPT", "waypoints that could not be saved");
    SaveFile(folder + "CURRENT (unreadable 1).WPT", "waypoints that could not be read");

    PrepareRestore(GetBackupFolder() + "Backup0.ZIP", {".WPT"});
    FinishRestore();
    EXPECT_EQ(ReadWholeFile(folder + "CURRENT.WPT"), "old");
    EXPECT_EQ(ReadWholeFile(folder + "Copy of CURRENT.WPT"), "waypoints that could not be saved");
    EXPECT_EQ(ReadWholeFile(folder + "CURRENT (unreadable 1).WPT"), "waypoints that could not be read");
}

// The drawing's copy that could not be read may be the only one of it; what a restore replaced is kept from one restore
// to the next.
TEST(LibraryBackup, ARestoreOfTheDrawingLeavesItsCopiesSetAsideAndEachRestoreKeepsWhatItReplaced) {
    const QString folder = GetAppDataFolder() + "Corvane/";
    const auto drawingIn = [](const QString& backupName) {
        const TZipReader archive = TZipReader::Open(GetBackupFolder() + backupName);
        return archive.Read(archive.Find("Drawing/Current.cdr").value());
    };
    SaveFile(folder + "Current.cdr", "old");
    BackupLibrariesDaily();
    SaveFile(folder + "Current.cdr", "new");
    SaveFile(folder + "Current (unreadable 1).cdr", "a drawing that could not be read");

    PrepareRestore(GetBackupFolder() + "Backup0.ZIP", {".CDR"});
    FinishRestore();
    EXPECT_EQ(ReadWholeFile(folder + "Current.cdr"), "old");
    EXPECT_EQ(ReadWholeFile(folder + "Current (unreadable 1).cdr"), "a drawing that could not be read");

    SaveFile(folder + "Current.cdr", "newer");
    PrepareRestore(GetBackupFolder() + "Backup0.ZIP", {".CDR"});
    FinishRestore();
    EXPECT_EQ(drawingIn("BeforeRestore.ZIP"), "new") << "the second restore wrote over what the first replaced";
    EXPECT_EQ(drawingIn("BeforeRestore2.ZIP"), "newer");
}

TEST(LibraryBackup, AnArchiveThatIsNoBackupChangesNothing) {
    SaveFile(GetTracksFolder() + "Log.TRK", "mine");
    TZipWriter hostile;
    // The entry has the wanted extension, but its path climbs out of the Tracks folder.
    hostile.Add("Tracks/../Escape.TRK", "theirs");
    hostile.Save(HomePath("hostile.zip"));
    EXPECT_THROW(PrepareRestore(HomePath("hostile.zip"), {".TRK"}), EBadData);
    // The failed preparation must leave nothing for this step to carry out.
    FinishRestore();
    EXPECT_EQ(ReadWholeFile(GetTracksFolder() + "Log.TRK"), "mine");
}

}  // namespace
