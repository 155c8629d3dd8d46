#pragma once

#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

#include "maplibrary/import/drg_import.h"
#include "maprecord/map_info.h"
#include "platform/errors.h"
#include "platform/volumes.h"

class TMapLibrary;
class TTreeUpdate;

/// A file that the installation wizard found.
struct TFoundMap {
    QString FileName;
    /// The upper-case extension with its dot; ".S63" for an ENC archive.
    QString Format;
    /// Ends in '/'.
    QString Folder;
    /// Below the library's top, with '\' between folders and none in front.
    QString LibraryFolder;
    /// The folder that single maps of sibling folders share; empty once used.
    QString GroupName;
    QString EncCollection;
    /// Ends in '/'.
    QString CopyDestination;
    bool CopyFlag = false;
    bool Checked = true;
    /// On a card, stick or disc, from which maps are worth copying.
    bool Removable = false;
    /// The kind of volume that the file lies on.
    TVolumeKind DriveType = TVolumeKind::Fixed;

    QString Path() const { return Folder + FileName; }
};

/// Whether selected rows can be shown with one "Copy To:" choice: same destination, kind of volume and copy choice.
bool ShareCopyChoice(const TFoundMap& a, const TFoundMap& b);

/// The columns of the wizard's install list.
enum class TFoundMapColumn { FileName, Format, LibraryFolder, Folder, EncCollection };

/// The order of the install list: by the column's text (format, library folder or disk folder, ignoring case), then
/// by file name, then by library folder. The other columns sort by the last two only.
bool FoundMapBefore(const TFoundMap& a, const TFoundMap& b, TFoundMapColumn column);

// The naming rules of the wizard. Paths are native, with '/' between folders.

/// ".S63" for a name ending ".ZIP.S63", else the upper-case extension.
QString FoundMapFormat(const QString& fileName);
/// The name of the file's folder, or by its kind for a file at the top of a volume.
QString LibraryFolderOfPath(const QString& path, const QStringList& volumeRoots = {});
/// The folder two above the file, or the one above that when it is named BSB_ROOT.
QString GrandparentName(const QString& path, const QStringList& volumeRoots = {});
/// The nearest folder of an ENC cell that is neither named after the cell nor ENC_ROOT; the volume that holds it (the
/// longest of `volumeRoots` that the path starts with, else "/") and the first folder on it never count.
QString EncCollectionNameOfPath(const QString& path, const QStringList& volumeRoots = {});
/// The pack title of an ENC archive, or the archive's name without ".ZIP.S63".
QString EncArchiveTitle(const QString& path);
/// Where a file of `sourceFolder` on the volume at `volumeRoot` is copied to below `copyRoot`, or below the program's
/// own import folder when `copyRoot` is no folder.
QString CopyDestinationOf(const QString& copyRoot, const QString& sourceFolder, const QString& volumeRoot);
/// Single maps of sibling folders move to the library folder named after their common parent.
void GroupFoundMaps(std::vector<TFoundMap>& maps);
/// What `row` brings along when it is copied: source and target of each file, the row's own file last. `doneFolders`
/// holds the folders whose shared files were listed already.
std::vector<std::pair<QString, QString>> CopyListOf(const TFoundMap& row, QStringList& doneFolders);

/// The user's Cancel in a question about one collection of ENC cells: nothing of it is added. The map installation
/// goes on with the next collection, a data pack's installation with its next item.
struct ECollectionCancelled : ECancelled {};

/// What becomes of the maps whose copies would write over files that the copy folder holds, or over each other.
enum class TCopyClash {
    Replace,
    /// The map and its companions of the same name are copied as "map (2)" and so on, and a file that cannot take a
    /// new name is left as it is there.
    NewName,
    /// The map is neither copied nor installed.
    LeaveOut,
};

/// Where the installation puts what is not a map of the library.
struct TInstallTargets {
    /// Asked once, before anything is copied, with the files there that would be written over; without it such maps
    /// take new names.
    std::function<TCopyClash(const QStringList& targets)> AskCopyClash;
    /// Makes one collection of ENC cells in a library folder. Throws ECollectionCancelled when the user cancels it.
    std::function<void(const QStringList& cells, const QString& name, const QString& libraryFolder)> AddEncCollection;
    /// Asks for the name of the collection that ENC cells are installed into; an empty name keeps theirs.
    std::function<QString(const QString& suggested)> AskCollectionName;
    std::function<void(const QString& file)> AddElevationFile;
    /// Lets go of an elevation file that is about to be copied over, so that adding it again reads the new one.
    std::function<void(const QString& file)> RemoveElevationFile;
    std::function<void(const QString& file)> OpenPlacesFile;
    /// Asks the grid of an image whose world file names none; without it such images are not placed.
    TAskGrid AskGrid;
};

/// Copies the checked rows and brings them into the library, one step at a time, so that the window stays alive
/// and can cancel. A row whose map file or one of its parts (a cell's updates, an engine map's tiles) did not copy is
/// not imported; every failure, that of a companion file too, is named in `Failures`.
class TMapInstaller {
public:
    TMapInstaller(TMapLibrary& library, TInstallTargets targets, std::vector<TFoundMap> rows);
    ~TMapInstaller();

    /// Where ENC archives are unpacked, a folder for each.
    QString ArchiveFolder;
    /// Shows a chart's notice once the copies are made; false installs nothing. Without it notices are taken.
    std::function<bool(const QString& notice)> AcceptNotice;

    int StepCount() const { return int(copies_.size() + rows_.size() + collections_.size()); }
    int StepsDone() const { return done_; }
    /// What the next step works on, and the headline above it.
    QString StepText() const;
    QString StepHeading() const;
    /// Does the next step; false when none is left.
    bool Step();
    bool Finished() const { return done_ >= StepCount(); }
    /// What is left is not done.
    void Cancel();
    /// Whether the installation ended before its last step, by `Cancel` or by a Cancel in one of its questions.
    bool Cancelled() const { return cancelled_; }

    const QStringList& Failures() const { return failures_; }
    /// Images of the map engine's kinds that it could not read, which have too little georeference and must be
    /// calibrated by hand.
    const QStringList& NeedCalibration() const { return needCalibration_; }

private:
    struct TCopy {
        QString Source;
        QString Target;
        int Row;
        /// The row's own map file or one of its parts, not a companion that it can do without.
        bool OfMap;
    };
    struct TCollection {
        QString Name;
        QString LibraryFolder;
        QStringList Cells;
    };
    void PlanCopies();
    /// The rows, by index, whose copies would write over a file there that differs, or over another row's copy.
    std::vector<int> ClashingRows(const std::vector<std::vector<TCopy>>& planned, QStringList& targets) const;
    /// False when the user declined one.
    bool AcceptNotices();
    void Copy(const TCopy& copy);
    void Import(TFoundMap& row);
    void ImportArchive(const TFoundMap& row);
    void AddCells(const QString& name, const QString& libraryFolder, const QStringList& cells);
    void AddCollection(const TCollection& collection);
    void Fail(const QString& file, const QString& why);

    TMapLibrary& library_;
    TInstallTargets targets_;
    std::vector<TFoundMap> rows_;
    std::vector<TCopy> copies_;
    std::vector<TCollection> collections_;
    std::vector<bool> copyFailed_;
    QStringList failures_;
    QStringList needCalibration_;
    int done_ = 0;
    bool cancelled_ = false;
    bool noticesAccepted_ = false;
    std::unique_ptr<TTreeUpdate> update_;
};
