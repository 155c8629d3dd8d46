#pragma once

#include <QHash>
#include <QSet>

#include "core/library/folder_tree.h"

/// A copy of a file under a name that the library neither reads nor purges, so that a later save of what could be read
/// of it does not take the only copy the user might recover from; one that an earlier load made of the same bytes
/// serves again. Gives the copy's path.
QString KeepCopyAside(const QString& path);

/// How one kind of item is kept in files.
struct TItemFiles {
    /// Such as ".TRK".
    QString Extension;
    /// Of a file's previous version, which is kept for 31 days, such as ".~RK".
    QString BackupExtension;
    /// Optional: of a file that an interrupted save left behind. It is read when the file itself is missing.
    QString InterruptedExtension = {};
    /// The message for a directory that cannot be made.
    QString CannotCreateDirectory;
    /// Optional: the first line of the message for a save that failed, such as "The routes could not be saved."
    QString NotSaved = {};
    /// Reads the file, adds the item to the folder and gives it. Throws, having added nothing, for a bad file.
    std::function<TItemId(TFolder& folder, const QString& name, const QString& path)> Read;
    /// The contents of the item's file.
    std::function<QByteArray(TItemId item)> Write;
    /// Optional: false spares the comparison of an item with the file that it came from.
    std::function<bool(TItemId item)> IsModified = {};
};

/// Keeps a top-level folder of a library as a tree of directories with one file an item. It remembers which files it
/// read or wrote, and retires no others. Whenever a save stops, each file is whole.
class TDirectoryStorage : public QObject {
public:
    /// `rootPath` is such as `\Tracks`.
    TDirectoryStorage(TFolderTree& tree, QString rootPath, TItemFiles files);

    /// Adds what the directory holds, passing over names that the library has, and drops the folders that are left
    /// empty. Gives the files that could not be read. A directory that is missing or has no name holds nothing.
    QStringList Load(const QString& directory);
    /// The same for files from elsewhere, such as an earlier version's library: an item whose name the folder has
    /// already comes in under the first numbered name that is free, instead of being passed over.
    QStringList Import(const QString& directory);
    /// Writes what differs from its file, keeping the previous version; then turns the files of items that were
    /// deleted, renamed or moved into backups and deletes old backups. An item that cannot be written does not stop the
    /// others: the first error is thrown afterwards, under `NotSaved`, and nothing is retired. Does nothing for an
    /// empty name.
    void Save(const QString& directory);
    /// What a move did beside copying the files.
    struct TMoveReport {
        /// "old name -> new name", library paths, of the items that took a free name because the new directory held
        /// another file under theirs.
        QStringList Renamed;
        /// The new directory's files that could not be read, and were left as they are.
        QStringList Unread;
        /// Why `from` does not hold the library as it was moved: the error of the save there. Empty when it does.
        QString OldNotSaved;
    };
    /// Keeps the library in `to` from now on, and leaves every file of `from` where it is. What was not saved yet is
    /// saved to `from` first; where that fails, as it does on a card that was pulled, the move goes on all the same,
    /// since `to` gets every item, and the report says why. The items that `to` holds already come in; a file there
    /// that differs from the library's item of its name is not written over, as that item takes the first name that
    /// is free in both. Throws, having changed nothing, when `to` cannot be written or lies inside `from` or holds it;
    /// a save to `to` that stops half-way takes back the names and items, and the files and directories it made there.
    TMoveReport MoveTo(const QString& from, const QString& to);
    /// Call it after emptying the library for a new load, so that a save in between retires nothing.
    void Forget() { known_.clear(); }

    /// True while `Import` reads: a file read then comes from elsewhere, and stays as it is.
    bool Importing() const { return numberNamesakes_; }
    /// Kept for the user by `Read` of a file that it could read only in part: a sentence or two a file.
    void NoteCutShort(QString notice) { cutShort_ << std::move(notice); }
    /// The notes of the last load, import or move.
    const QStringList& CutShortFiles() const { return cutShort_; }

private:
    struct TKnownFile {
        /// Null once the file is due for retirement.
        TItemId Item = nullptr;
        /// Where the item was when the file was read or written.
        QString LibraryPath;
    };
    /// What puts the library back as it was when a move stops.
    struct TMoveUndo {
        QHash<QString, TKnownFile> Known;
        QSet<const TFolder*> Folders;
        QSet<TItemId> Items;
        std::vector<std::pair<TItemId, QString>> Renamed;
        /// In the new directory, made by the move.
        QStringList NewFiles;
        QStringList NewDirectories;
    };
    struct TPlacement {
        TItemId Item;
        QString Path;
    };

    void LoadDirectory(TFolder& folder, const QString& directory, QStringList& unread);
    void LoadFile(TFolder& folder, const QString& path, QStringList& unread);
    /// Whether a file of the same directory whose name differs from this one's only in case was read or written.
    bool HasOtherSpellingRead(const QString& path) const;

    bool numberNamesakes_ = false;
    QHash<TItemId, QString> FilesInPlace(const QString& directory) const;
    /// Gives the items whose file name in `top` holds another item the first name that is free in both.
    void RenameNamesakesOf(const QString& top, TMoveReport& report, TMoveUndo& undo);
    /// Adds the items of `top` that the library does not have.
    void BringIn(const QString& top, TMoveReport& report);
    void Undo(const TMoveUndo& undo);
    void Place(const TFolder& folder, const QString& directory, const QHash<TItemId, QString>& inPlace,
               std::vector<TPlacement>& placements) const;
    void WriteAll(std::vector<TPlacement> pending);
    void Write(const TPlacement& placement);
    void RetireOthers(const QString& directory, const std::vector<TPlacement>& placements);
    void PurgeBackups(const QString& directory) const;

    TFolderTree& tree_;
    QString rootPath_;
    TItemFiles files_;
    /// By path.
    QHash<QString, TKnownFile> known_;
    QStringList cutShort_;
};
