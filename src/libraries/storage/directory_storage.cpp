/*
 * Mirrors one top-level folder of the library's tree in a directory tree with one file an item.
 * Loading walks the directories, hands each matching file to `files_.Read` and enters its path,
 * item and library path in `known_`. Saving works out a path for every item, writes what differs,
 * retires the known files that no item uses and lastly purges old backups. `known_` links the two:
 * it tells a file that may be backed up and replaced from a stranger that must be set aside.
 * `MoveTo` runs a save, a load and another save, and undoes its steps if one throws.
 */
#include "libraries/storage/directory_storage.h"

#include <QDirIterator>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryFile>

#include <cmath>
#include <filesystem>

#include "core/text/encodings.h"
#include "core/tools/file_tools.h"
#include "core/translate.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/format.h"
#include "platform/paths.h"

namespace {

constexpr double BackupSeconds = 31 * SecondsPerDay;
/// As the route and track libraries number a name that is taken.
constexpr char ItemNumbering[] = "%s (%3.3d)";

// The trailing slash lets `startsWith` serve as a test for lying inside: "/a/Tracks2/" does not
// start with "/a/Tracks/", though it would without the slash.
QString CleanDirectory(const QString& directory) {
    return WithTrailingSlash(QDir(directory).absolutePath());
}

/// Directories that begin with a dot are not the library's.
QString DirectoryName(const TFolder& folder) {
    const QString name = UrlEncode(folder.Name());
    // The listing in `LoadDirectory` does not ask for hidden directories, so on Unix a folder
    // saved as ".old" would be missing from the next load. It is saved as "%2Eold", which
    // `UrlDecode` turns back.
    return name.startsWith('.') ? "%2E" + name.mid(1) : name;
}

QString WithoutExtension(const QString& path) {
    return path.left(path.lastIndexOf('.'));
}

/// A backup's age counts from when it became one.
void StampBackup(const QString& path) {
    // A renamed file keeps its old modification time, so without the stamp a file last edited 40
    // days ago would be purged by the very save that retired it.
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) file.setFileTime(ToQDateTime(NowUtc()), QFileDevice::FileModificationTime);
}

/// Renames a file that was never read, and whose name is needed, to a name that nothing purges.
void SetAside(const QString& path) {
    // Tries "A.TRK.kept", then "A.TRK.kept2", "A.TRK.kept3" and so on. Such a name no longer ends
    // in the item extension, so `LoadDirectory` passes it over.
    QString kept = path + ".kept";
    for (int number = 2; QFileInfo::exists(kept); ++number) kept = path + ".kept" + QString::number(number);
    ReplaceFile(path, kept);
}

bool Holds(const QString& path, const QByteArray& contents) {
    QFile file(path);
    // The size is compared first to spare reading a file that cannot match. A missing file has
    // size 0, so it is the failed open that makes it differ from empty contents.
    return file.size() == contents.size() && file.open(QIODevice::ReadOnly) && file.readAll() == contents;
}

bool IsSameFile(const QString& first, const QString& second) {
    std::error_code ignored;
    // With an error code, `equivalent` gives false instead of throwing, so a missing file counts
    // as a different one.
    return std::filesystem::equivalent(QFileInfo(first).filesystemFilePath(), QFileInfo(second).filesystemFilePath(),
                                       ignored);
}

}  // namespace

QString KeepCopyAside(const QString& path) {
    const QByteArray bytes = ReadWholeFile(path);
    QString kept = path + ".kept";
    // Stops at the first name that is free or already holds these bytes. Loading the same damaged
    // file ten times thus leaves one copy, while changed contents get the next number.
    for (int number = 2; QFileInfo::exists(kept) && ReadWholeFile(kept) != bytes; ++number) {
        kept = path + ".kept" + QString::number(number);
    }
    if (!QFileInfo::exists(kept)) SaveFile(kept, bytes);
    return kept;
}

TDirectoryStorage::TDirectoryStorage(TFolderTree& tree, QString rootPath, TItemFiles files)
    : tree_(tree), rootPath_(std::move(rootPath)), files_(std::move(files)) {
    // The entry stays, with a null item, when its item goes: `RetireOthers` needs the path to turn
    // the file into a backup at the next save. Erasing the entry would leave the file in place,
    // and the next load would bring the deleted item back.
    connect(&tree_, &TFolderTree::ItemRemoving, this, [this](TItemId item) {
        for (TKnownFile& file : known_) {
            if (file.Item == item) file.Item = nullptr;
        }
    });
}

QStringList TDirectoryStorage::Load(const QString& directory) {
    cutShort_.clear();
    QStringList unread;
    if (directory.isEmpty() || !QFileInfo(directory).isDir()) return unread;
    const TTreeUpdate update(tree_);
    TFolder& root = tree_.FolderOfPath(rootPath_);
    LoadDirectory(root, CleanDirectory(directory), unread);
    tree_.DeleteEmptyFolders(root);
    tree_.SetCurrentFolder(root);
    return unread;
}

QStringList TDirectoryStorage::Import(const QString& directory) {
    const bool before = std::exchange(numberNamesakes_, true);
    // Puts the flag back on an exception too; otherwise later loads would number namesakes instead
    // of passing them over.
    const auto restore = qScopeGuard([&] { numberNamesakes_ = before; });
    return Load(directory);
}

TDirectoryStorage::TMoveReport TDirectoryStorage::MoveTo(const QString& from, const QString& to) {
    cutShort_.clear();
    const QString top = CleanDirectory(to);
    const QString old = CleanDirectory(from);
    if (top == old) return {};
    // Either would read the library's own files again as a second copy of it.
    if (top.startsWith(old) || old.startsWith(top)) {
        throw EFileError(
            Format(Translate("Library.Nested", "The folders %s and %s lie one inside the other."), old, top));
    }
    // Asked before `mkpath`, since afterwards the answer would be yes in either case and `Undo`
    // would not know to remove the directory.
    const bool topExisted = QFileInfo(top).isDir();
    // `mkpath` also succeeds for an existing directory that is read-only, so a temporary file is
    // opened as a trial. It is deleted again as soon as the condition has been evaluated.
    if (!QDir().mkpath(top) || !QTemporaryFile(top + "XXXXXX.tmp").open()) {
        throw EFileError(files_.CannotCreateDirectory + '\n' + top);
    }
    TMoveReport report;
    try {
        Save(from);
    } catch (const ECorvane& error) {
        report.OldNotSaved = error.Message();
    }
    // Whatever stops the move, the library is put back as it was, and so is the new directory.
    TMoveUndo undo{known_, {}, {}, {}, {}, topExisted ? QStringList() : QStringList{top}};
    if (TFolder* root = tree_.FindFolder(rootPath_)) {
        for (const TFolder* folder : tree_.Folders(root)) {
            undo.Folders.insert(folder);
            for (TItemId item : folder->ItemIds()) undo.Items.insert(item);
        }
    }
    try {
        // The renaming has to come before the reading. Once the library's own item has given up
        // the name, `LoadFile` finds it free and takes in the directory's file; the other way
        // round, that file would be passed over as a namesake.
        RenameNamesakesOf(top, report, undo);
        BringIn(top, report);
        if (const TFolder* root = tree_.FindFolder(rootPath_)) {
            std::vector<TPlacement> placements;
            // Works out the same paths as the save below, while the disk still shows which of them
            // are new. Files that exist already are not listed, so `Undo` cannot delete them.
            Place(*root, top, FilesInPlace(top), placements);
            for (const TPlacement& placement : placements) {
                if (!QFileInfo::exists(placement.Path)) undo.NewFiles << placement.Path;
                // Climbs from the file's directory to the first one that exists, which is `top` at
                // the latest, and notes each missing level on the way.
                for (QString directory = QFileInfo(placement.Path).path(); !QFileInfo::exists(directory);
                     directory = QFileInfo(directory).path()) {
                    if (!undo.NewDirectories.contains(directory)) undo.NewDirectories << directory;
                }
            }
        }
        // Entries of `from` are still in `known_`, but `RetireOthers` touches only paths below the
        // directory being saved, so the old files stay.
        Save(top);
        return report;
    } catch (...) {
        Undo(undo);
        throw;
    }
}

void TDirectoryStorage::RenameNamesakesOf(const QString& top, TMoveReport& report, TMoveUndo& undo) {
    const TFolder* root = tree_.FindFolder(rootPath_);
    if (!root) return;
    std::vector<TPlacement> placements;
    // Without files in place, every path follows from the item's name alone, which is what can
    // clash with the files in `top`.
    Place(*root, top, {}, placements);
    for (const auto& [item, path] : placements) {
        // A file with the same bytes is the same item: no rename is needed, and `Write` will
        // simply adopt the file.
        if (!QFileInfo(path).isFile() || Holds(path, files_.Write(item))) continue;
        const TFolder& folder = *tree_.FolderOf(item);
        const QString directory = path.left(path.lastIndexOf('/') + 1);
        const QString name = tree_.NameOf(item);
        QString free;
        // `free` starts out empty, so the body runs at least once. If `top` has a different
        // "A.TRK", item "A" becomes "A (002)", or "A (003)" if the folder or `top` has that one
        // too.
        for (int number = 2; free.isEmpty() || folder.HasItemNamed(free) ||
                             QFileInfo::exists(directory + UrlEncode(free) + files_.Extension);
             ++number) {
            free = FormatInvariant(ItemNumbering, name, number);
        }
        // Noted before the rename, so that `Undo` also covers a rename that throws.
        undo.Renamed.push_back({item, name});
        tree_.RenameItem(item, free);
        report.Renamed << folder.Path() + '\\' + name + " -> " + free;
    }
}

void TDirectoryStorage::BringIn(const QString& top, TMoveReport& report) {
    // Of the folders left empty, only those that the directories brought in go: the user's own stay, and so does the
    // one that is open.
    const TTreeUpdate update(tree_);
    TFolder& rootFolder = tree_.FolderOfPath(rootPath_);
    const std::vector<TFolder*> before = tree_.Folders(&rootFolder);
    LoadDirectory(rootFolder, top, report.Unread);
    const std::vector<TFolder*> after = tree_.Folders(&rootFolder);
    // Goes backwards and stops at the root folder, counting on `Folders` to list a folder ahead of
    // those inside it. A brought-in folder that held nothing but an empty one is then empty itself
    // when its turn comes, and goes too.
    for (auto below = after.rbegin(); *below != &rootFolder; ++below) {
        const bool brought = std::ranges::find(before, *below) == before.end();
        if (brought && (*below)->ItemIds().empty() && (*below)->Children().empty()) tree_.RemoveFolder(**below);
    }
}

void TDirectoryStorage::Undo(const TMoveUndo& undo) {
    // Files go first, because `rmdir` removes only empty directories.
    for (const QString& path : undo.NewFiles) QFile::remove(path);
    // Deepest first; a directory that holds anything else stays.
    QStringList directories = undo.NewDirectories;
    // A path sorts after its own beginning, so descending order puts "/t/a/b" ahead of "/t/a".
    std::ranges::sort(directories, std::greater<>());
    for (const QString& directory : directories) QDir().rmdir(directory);
    {
        const TTreeUpdate update(tree_);
        if (TFolder* root = tree_.FindFolder(rootPath_)) {
            const std::vector<TFolder*> folders = tree_.Folders(root);
            for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder) {
                if (!undo.Folders.contains(*folder)) {
                    tree_.RemoveFolder(**folder);
                    continue;
                }
                // A copy, since removing items changes the folder's own list.
                const std::vector<TItemId> items = (*folder)->ItemIds();
                for (TItemId item : items) {
                    if (!undo.Items.contains(item)) tree_.RemoveItem(item);
                }
            }
        }
        // The old names come back after the brought-in items have gone, since those may be holding
        // them: "A (002)" can be "A" again once the other "A" is removed.
        for (auto renamed = undo.Renamed.rbegin(); renamed != undo.Renamed.rend(); ++renamed) {
            tree_.RenameItem(renamed->first, renamed->second);
        }
    }
    // Forgets what was read or written in the new directory, so that no later save retires files
    // there on the strength of the abandoned move.
    known_ = undo.Known;
}

void TDirectoryStorage::LoadDirectory(TFolder& folder, const QString& directory, QStringList& unread) {
    const QDir listing(directory);
    // Sorted by name, so that the same files give the same result each time, including which of
    // several namesakes comes first.
    const QStringList names = listing.entryList(QDir::Files | QDir::Hidden, QDir::Name);
    QSet<QString> bases;
    for (const QString& name : names) {
        if (!name.endsWith(files_.Extension, Qt::CaseInsensitive)) continue;
        bases.insert(WithoutExtension(name));
        LoadFile(folder, directory + name, unread);
    }
    // Leftovers of interrupted saves come second, when it is known which files exist. One without
    // its file is read in its place. One whose file exists but gave no item is neither read nor
    // recorded, so it stays on the disk for recovery.
    for (const QString& name : files_.InterruptedExtension.isEmpty() ? QStringList() : names) {
        if (!name.endsWith(files_.InterruptedExtension, Qt::CaseInsensitive)) continue;
        const QString base = WithoutExtension(name);
        if (!bases.contains(base)) {
            LoadFile(folder, directory + name, unread);
        } else if (folder.HasItemNamed(UrlDecode(base))) {
            // The item was read, so the leftover is superseded. An entry without an item makes the
            // next save turn it into a backup.
            known_[directory + name] = {};
        }
    }
    for (const QFileInfo& child : listing.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        // A link to this directory or one above it would make the recursion endless. In "/a/b/", a
        // link to "/a" is skipped because "/a/b/" starts with "/a/"; links to elsewhere are
        // followed.
        const bool leadsBack =
            child.isSymLink() &&
            WithTrailingSlash(listing.canonicalPath()).startsWith(WithTrailingSlash(child.canonicalFilePath()));
        if (leadsBack) continue;
        TFolder& below = tree_.FolderOfPath(folder.Path() + '\\' + UrlDecode(child.fileName()));
        LoadDirectory(below, directory + child.fileName() + '/', unread);
    }
}

void TDirectoryStorage::LoadFile(TFolder& folder, const QString& path, QStringList& unread) {
    QString name = UrlDecode(WithoutExtension(path.mid(path.lastIndexOf('/') + 1)));
    if (folder.HasItemNamed(name)) {
        if (!numberNamesakes_) {
            // On a disk that tells case apart, a file whose name differs from one read here before only in case holds
            // an item of its own, which the library cannot take beside the other: the user is told that it was not
            // read.
            if (HasOtherSpellingRead(path)) unread << path;
            return;
        }
        name = tree_.UniqueItemName(folder, name);
    }
    // If the read fails, the path must not count as known: `RetireOthers` then leaves the file
    // alone, and `Write` sets it aside instead of treating it as a former version of an item.
    known_.remove(path);
    try {
        const TItemId item = files_.Read(folder, name, path);
        known_[path] = {item, tree_.PathOf(item)};
    } catch (const std::exception&) {
        unread << path;
    }
}

bool TDirectoryStorage::HasOtherSpellingRead(const QString& path) const {
    // What an interrupted save left of an item that was read is no item of its own, whatever its case.
    if (!files_.InterruptedExtension.isEmpty() && path.endsWith(files_.InterruptedExtension, Qt::CaseInsensitive))
        return false;
    const qsizetype slash = path.lastIndexOf('/');
    const QString base = WithoutExtension(path);
    // The same last slash and the same text before it mean the same directory; only the file names
    // are compared without case. The path itself does not count, so loading a directory twice
    // reports nothing.
    return std::ranges::any_of(known_.keys(), [&](const QString& known) {
        return known != path && known.lastIndexOf('/') == slash && known.startsWith(path.left(slash + 1)) &&
               WithoutExtension(known).compare(base, Qt::CaseInsensitive) == 0;
    });
}

void TDirectoryStorage::Save(const QString& directory) {
    const TFolder* root = tree_.FindFolder(rootPath_);
    if (directory.isEmpty() || !root) return;
    const QString top = CleanDirectory(directory);
    try {
        if (!QDir().mkpath(top)) throw EFileError(files_.CannotCreateDirectory + '\n' + top);
        std::vector<TPlacement> placements;
        Place(*root, top, FilesInPlace(top), placements);
        // Retiring comes after all the writing. A renamed item's old file may be its only copy
        // until the new one is written, and an exception here skips the two steps that follow.
        WriteAll(placements);
        RetireOthers(top, placements);
        PurgeBackups(top);
    } catch (const EFileError& error) {
        // A refused file alone does not tell the user that their items were not saved.
        if (files_.NotSaved.isEmpty()) throw;
        throw EFileError(files_.NotSaved + "\n\n" + error.Message());
    }
}

/// An item that has kept its name and folder keeps its file, however that is spelt.
QHash<TItemId, QString> TDirectoryStorage::FilesInPlace(const QString& directory) const {
    QHash<TItemId, QString> inPlace;
    for (auto file = known_.begin(); file != known_.end(); ++file) {
        // A library path that no longer matches means that the item was renamed or moved, so it
        // gets a new file. An item read from an interrupted save's leftover fails the extension
        // test, is written under the proper extension, and has its leftover retired. "route.trk"
        // passes and is not respelt "route.TRK".
        if (tree_.FolderOf(file->Item) && file->LibraryPath == tree_.PathOf(file->Item) &&
            file.key().startsWith(directory) && file.key().endsWith(files_.Extension, Qt::CaseInsensitive)) {
            inPlace[file->Item] = file.key();
        }
    }
    return inPlace;
}

void TDirectoryStorage::Place(const TFolder& folder, const QString& directory, const QHash<TItemId, QString>& inPlace,
                              std::vector<TPlacement>& placements) const {
    for (TItemId item : folder.ItemIds()) {
        // Item "A" in the folder "North" goes to "North/A.TRK" below `directory`, unless it has a
        // file in place.
        placements.push_back({item, inPlace.value(item, directory + UrlEncode(tree_.NameOf(item)) + files_.Extension)});
    }
    for (const auto& child : folder.Children())
        Place(*child, directory + DirectoryName(*child) + '/', inPlace, placements);
}

/// A file that holds the only copy of an item with a new name is replaced after that item has been written.
void TDirectoryStorage::WriteAll(std::vector<TPlacement> pending) {
    QSet<TItemId> unwritten;
    for (const TPlacement& placement : pending) unwritten.insert(placement.Item);
    std::exception_ptr firstError;
    bool inCircle = false;
    // Each pass writes what it can and puts off a placement whose file still belongs to an
    // unwritten item. If "A" and "B" have swapped names, both wait in the first pass. `inCircle`
    // then lets one through in the second, and the other follows in that same pass, as its file's
    // holder is now written.
    while (!pending.empty()) {
        std::vector<TPlacement> waiting;
        for (const TPlacement& placement : pending) {
            const TItemId holder = known_.value(placement.Path).Item;
            if (holder != placement.Item && unwritten.contains(holder) && !std::exchange(inCircle, false)) {
                waiting.push_back(placement);
                continue;
            }
            try {
                Write(placement);
                unwritten.remove(placement.Item);
            } catch (const std::exception&) {
                // The item stays in `unwritten`, so no other placement replaces the file that may
                // hold its only copy.
                if (!firstError) firstError = std::current_exception();
            }
        }
        inCircle = waiting.size() == pending.size();
        // What still waits may be waiting for an item that failed. Forcing a way through, as for a
        // circle, could overwrite that item's last copy.
        if (inCircle && firstError) break;
        pending = std::move(waiting);
    }
    if (firstError) std::rethrow_exception(firstError);
}

void TDirectoryStorage::Write(const TPlacement& placement) {
    const auto& [item, path] = placement;
    const bool exists = QFileInfo(path).isFile();
    // An unmodified item is skipped only if this very path held it at the last read or write;
    // after a rename it has to be written whatever `IsModified` says.
    if (exists && known_.value(path).Item == item && files_.IsModified && !files_.IsModified(item)) return;

    const QByteArray contents = files_.Write(item);
    // Equal contents leave the file and its backup alone. Rewriting them would replace the
    // previous version in the backup with a copy of the current one.
    if (!exists || !Holds(path, contents)) {
        if (exists && known_.contains(path)) {
            const QString backup = WithoutExtension(path) + files_.BackupExtension;
            // Copied, not renamed, so that `path` still has its old contents until `SaveFile`
            // replaces them.
            CopyFileSafely(path, backup);
            StampBackup(backup);
        } else if (exists) {
            SetAside(path);
        } else if (const QString directory = QFileInfo(path).path(); !QDir().mkpath(directory)) {
            throw EFileError(files_.CannotCreateDirectory + '\n' + directory);
        }
        SaveFile(path, contents);
    }
    // Reached only when nothing threw, so a failed write leaves the former entry as it was.
    known_[path] = {item, tree_.PathOf(item)};
}

void TDirectoryStorage::RetireOthers(const QString& directory, const std::vector<TPlacement>& placements) {
    QMultiHash<QString, QString> inUse;
    for (const TPlacement& placement : placements) inUse.insert(placement.Path.toCaseFolded(), placement.Path);
    // `keys()` gives a list of its own, which makes it possible to remove entries inside the loop.
    for (const QString& path : known_.keys()) {
        const QStringList alike = inUse.values(path.toCaseFolded());
        if (!path.startsWith(directory) || alike.contains(path)) continue;
        // On a memory card, two spellings name one file.
        const bool used = std::ranges::any_of(alike, [&](const QString& other) { return IsSameFile(path, other); });
        if (!used && QFileInfo::exists(path)) {
            const QString backup = WithoutExtension(path) + files_.BackupExtension;
            StampBackup(path);
            ReplaceFile(path, backup);
        }
        known_.remove(path);
    }
}

void TDirectoryStorage::PurgeBackups(const QString& directory) const {
    QDirIterator backups(directory, {'*' + files_.BackupExtension}, QDir::Files | QDir::Hidden,
                         QDirIterator::Subdirectories);
    while (backups.hasNext()) {
        const QString path = backups.next();
        // The difference is in days and is rounded to whole seconds, so that floating-point noise
        // does not decide: a backup of exactly 31 days stays, and one a second older goes. Files
        // are found by extension alone, whether or not they are in `known_`.
        if (std::round((NowUtc() - GetFileDateTime(path)) * SecondsPerDay) > BackupSeconds) QFile::remove(path);
    }
}
