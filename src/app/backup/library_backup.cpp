#include "app/backup/library_backup.h"

#include "core/profile/program_folders.h"
#include "core/translate.h"
#include "platform/archive.h"
#include "platform/clock.h"
#include "platform/format.h"
#include "platform/paths.h"
#include "platform/settings.h"
#include "platform/user_folders.h"

namespace {

constexpr int OldestBackup = 3;
/// The entry of a prepared restore that lists its kinds, which may well have no files.
const QString KindsEntry = "Kinds";

const TSetting<int> LastBackupDay{"Backup", "Day", 0};

struct TLibraryKind {
    QString Extension;
    /// In the archive.
    QString Prefix;
    QString Folder;
    Search Depth;
    /// The one file of the kind that the library itself keeps, when the others beside it are not the library's: the
    /// waypoint copies set aside after a failed load or save are for the user to import, and the drawing's that could
    /// not be read may be the only copy of it; a restore leaves them.
    QString OwnFile = {};

    QStringList Files() const { return FindFiles(Folder, '*' + Extension, Depth); }
    bool IsOwn(const QString& path) const {
        return OwnFile.isEmpty() || FileNameOf(path).compare(OwnFile, Qt::CaseInsensitive) == 0;
    }

    /// Where the entry belongs, when it is one of this kind.
    std::optional<QString> PathOf(const TZipEntry& entry) const {
        if (!entry.Name.startsWith(Prefix) || !HasExtension(entry.Name, Extension)) return std::nullopt;
        return JoinInside(Folder, entry.Name.sliced(Prefix.size()));
    }
};

std::vector<TLibraryKind> LibraryKinds() {
    return {{".CVN", "Maps/", GetMapLibraryFolder(), Search::Flat},
            {".RTE", "Routes/", GetRoutesFolder(), Search::Recursive},
            {".TRK", "Tracks/", GetTracksFolder(), Search::Recursive},
            {".WPT", "Waypoints/", GetWaypointsFolder(), Search::Flat, "CURRENT.WPT"},
            {".CDR", "Drawing/", GetAppDataFolder() + "Corvane/", Search::Flat, "Current.cdr"}};
}

QString BackupPath(int number) {
    return GetBackupFolder() + FormatInvariant("Backup%d.ZIP", number);
}

/// "BeforeRestore.ZIP", then "BeforeRestore2.ZIP" and so on: a later restore keeps what an earlier one replaced.
QString FreeBeforeRestorePath() {
    QString path = GetBackupFolder() + "BeforeRestore.ZIP";
    for (int number = 2; QFileInfo::exists(path); ++number)
        path = GetBackupFolder() + FormatInvariant("BeforeRestore%d.ZIP", number);
    return path;
}

QString PreparedRestorePath() {
    return GetBackupFolder() + "Restore.pending";
}

/// Nothing when there is no file to keep.
std::optional<QByteArray> PackLibraries() {
    TZipWriter archive;
    bool empty = true;
    for (const TLibraryKind& kind : LibraryKinds()) {
        for (const QString& path : kind.Files()) {
            if (!QFileInfo(path).isReadable()) continue;
            archive.AddFile(kind.Prefix + QDir(kind.Folder).relativeFilePath(path), path);
            empty = false;
        }
    }
    if (empty) return std::nullopt;
    return archive.ToBytes();
}

void Restore(const TLibraryKind& kind, const TZipReader& archive) {
    QStringList others = kind.Files();
    others.removeIf([&](const QString& path) { return !kind.IsOwn(path); });
    for (const TZipEntry& entry : archive.Entries()) {
        const auto path = kind.PathOf(entry);
        if (!path || !kind.IsOwn(*path)) continue;
        SaveFile(*path, archive.Read(entry));
        others.removeOne(*path);
    }
    // A file that cannot be read is in no backup, so it stays.
    for (const QString& path : others) {
        if (QFileInfo(path).isReadable()) QFile::remove(path);
    }
}

}  // namespace

QString GetBackupFolder() {
    return GetAppDataFolder() + "Corvane/Backup/";
}

void BackupLibrariesDaily() {
    const int today = static_cast<int>(NowLocal());
    if (LastBackupDay.Get() == today) return;
    const auto packed = PackLibraries();
    if (!packed) return;
    // Written first, so that a full disk costs none of the older ones.
    const QString fresh = GetBackupFolder() + "Backup.new";
    SaveFile(fresh, *packed);
    // Only the backups before the first gap move up, so that a gap left by a backup that stopped midway is filled
    // and none that was whole is pushed out by the backup that is redone.
    int gap = 0;
    while (gap < OldestBackup && QFile::exists(BackupPath(gap))) ++gap;
    for (int number = gap; number > 0; --number) ReplaceFile(BackupPath(number - 1), BackupPath(number));
    ReplaceFile(fresh, BackupPath(0));
    LastBackupDay.Set(today);
}

void PrepareRestore(const QString& archive, const QStringList& extensions) {
    const TZipReader backup = TZipReader::Open(archive);
    TZipWriter prepared;
    prepared.Add(KindsEntry, extensions.join(' ').toUtf8());
    bool isBackup = false;
    for (const TLibraryKind& kind : LibraryKinds()) {
        for (const TZipEntry& entry : backup.Entries()) {
            if (!kind.PathOf(entry)) continue;
            isBackup = true;
            if (extensions.contains(kind.Extension)) prepared.Add(entry.Name, backup.Read(entry));
        }
    }
    if (!isBackup) throw EBadData(Format(Translate("Backup.NotOne", "%s is not a backup of the libraries."), archive));
    if (const auto present = PackLibraries()) SaveFile(FreeBeforeRestorePath(), *present);
    prepared.Save(PreparedRestorePath());
}

void CancelRestore() {
    QFile::remove(PreparedRestorePath());
}

void FinishRestore() {
    if (!QFile::exists(PreparedRestorePath())) return;
    // After a failure that the user is told of, the libraries live on and must not be replaced at some later start.
    const auto done = qScopeGuard([] { QFile::remove(PreparedRestorePath()); });
    const TZipReader archive = TZipReader::Open(PreparedRestorePath());
    const QString extensions = archive.Read(archive.Find(KindsEntry).value());
    for (const TLibraryKind& kind : LibraryKinds()) {
        if (extensions.contains(kind.Extension)) Restore(kind, archive);
    }
}
