#pragma once

#include "maplibrary/library_file.h"

/// The user's Cancel to the question about a map of the same name. It ends a batch import as any cancel does; the
/// command that began the import then says "Cancel Import".
struct ECancelImport : ECancelled {
    static QString Text();
};

/// Whether a map whose name its folder already has is asked about, or met without a question: replaced, as if the user
/// had answered All, or else the import cancelled.
struct TOnNamesake {
    bool NoQuestions = false;
    bool Replace = false;
};

/// The catalogue of installed maps, and its file. No two maps of a folder share a name.
class TMapLibrary : public TMapTree {
    Q_OBJECT
public:
    static constexpr const char* RootFolder = "\\Maps";
    static constexpr const char* EncFolder = "ENC";
    static constexpr const char* GarminFolder = "Garmin";
    static constexpr const char* GmfFolder = "GMF Vector Maps";
    enum class Replace { Yes, No, All, Cancel };
    using TFilter = std::function<bool(const TCvnMapInfo&)>;

    TMapLibrary();

    /// Asked about a map whose name its folder already has. Without it the import is cancelled.
    std::function<Replace(const QString& name)> AskToReplace;

    /// Asks the disk anew which of the current folder's maps have their files; done whenever the folder is made
    /// current, and by the views each time they are shown, as files may have come or gone meanwhile.
    void CheckCurrentFolderFiles() const;

    // The file. A load that throws keeps what could be read, and a copy of the file under a name of its own.

    void LoadLibrary(const QString& path);
    void LoadLibraryIfChanged(const QString& path);
    /// Stays in the current folder. Changes that could not be saved are saved first, or else written to a copy of the
    /// library, whose name the EFileError thrown after the reload gives; where no copy can be written either, the
    /// library is not read again and EFileError says so.
    void ReloadLibrary();
    /// Adds another library file's folders and maps. Throws EBadData when some of it could not be read, after adding
    /// the rest.
    void MergeLibraryFile(const QString& path);
    /// Does nothing while nothing has changed. The old file becomes the backup.
    void SaveLibrary();
    /// A save that the program retries of its own accord: once a failure has been thrown to the user, the same save
    /// failing again until one succeeds is kept quiet, as it is one failure, said once.
    void RetrySave();

    // Changes

    /// Adds a copy; an empty path is the current folder. Gives null when the user kept a map of the same name; throws
    /// ECancelImport when the import is cancelled.
    TCvnMapInfo* AddMapToFolder(const QString& folderPath, const TCvnMapInfo& map, TOnNamesake onNamesake = {});
    /// Adds a calibrated file of any kind, a CX4 map among them. Without a path it goes to the folder of its kind, or
    /// else the current one.
    TCvnMapInfo* ImportMapFile(const QString& file, const QString& folderPath = {}, TOnNamesake onNamesake = {});
    /// A blank name changes nothing. Throws when the name is taken.
    void RenameMap(TCvnMapInfo& map, const QString& name);
    /// Throws, and moves none, when a name is taken.
    void MoveMaps(const std::vector<TCvnMapInfo*>& maps, TFolder& target);
    void RemoveMapFile(const QString& file);
    /// With `wholeFolder`, other lost maps of the old folder follow where their files are found.
    void RelocateMapFile(const QString& oldFile, const QString& newFile, bool wholeFolder);

    // Queries. Where several maps match, those of sub-folders come before their folder's own.

    /// For a path such as `\Maps\Charts\Harbour`.
    TCvnMapInfo* FindMapByPath(const QString& libraryPath) const;
    TCvnMapInfo* FindMapByFileName(const QString& nameWithoutFolder) const;
    TCvnMapInfo* FindMapByFilePath(const QString& file) const;
    std::vector<TCvnMapInfo*> ListMaps(const TFilter& filter) const;
    /// `extension` has its point, and compares as a file name does.
    TCvnMapInfo* FindFirstMapByExtension(const QString& extension) const;
    std::vector<TCvnMapInfo*> ListMapsByExtension(const QString& extension) const;
    /// Those of the extension whose files are there.
    std::vector<TCvnMapInfo*> ListExistingMapFiles(const QString& extension) const;
    /// Of that folder only, not of its sub-folders. None for a folder that is not there.
    std::vector<TCvnMapInfo*> ListImgMapsInFolder(const QString& folderPath) const;
    /// One file for each folder of BSB charts that has one beside it, in library order.
    QStringList ListMarineFacilityFiles() const;
    /// Of the library's own map that `map` is a copy of; empty when there is none.
    QString GetLibraryPathOfMap(const TCvnMapInfo& map) const;

signals:
    /// Once for each update, and also after a load.
    void OnLibraryChanged();
    /// After each load of the file, also one that could not read all of it, for the entries that are made anew.
    void Loaded();

private:
    void Changed();
    void ReadFile();
    /// Where a save that was cut short left the library file.
    QString LeftOverFile() const;
    void AddStandardEntries();
    QString KeepUnreadFile();
    /// Before a reload: saves the changes, or else writes them to a copy and gives its name; empty when nothing is lost
    /// by reading the file again. Throws EFileError when they can be kept nowhere else.
    QString KeepHeldChanges();
    bool ShouldReplace(const QString& name, TOnNamesake onNamesake);
    TCvnMapInfo* FindFirst(const TFilter& filter) const;

    QString file_;
    TDateTime fileTime_ = 0;
    bool unsaved_ = false;
    /// A save failed and the failure was thrown; cleared by the next save that succeeds.
    bool saveFailed_ = false;
    bool announce_ = false;
    bool replaceAll_ = false;
    /// The file holds more than was read, and has not been copied yet.
    bool unread_ = false;
};

/// The marine facilities file of a chart: the first `*.MFF` of the folder `MARINE` beside the chart's folder. Empty
/// when there is none.
QString FindMarineFacilitiesFile(const QString& chartFile);

/// Whether a chart file is newer than the library's copies of it: those of the same file name, in any folder. False
/// when one of them is there and not older, or when the file itself is missing while the library lists its name.
bool IsNewerThanLibraryCopies(const TMapLibrary& library, const QString& chartFile);
