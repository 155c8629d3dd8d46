/*
 * Keeps the user's maps as a tree of named folders in memory and mirrors that tree in one library
 * file. A load reads the file into the tree, adds the world map where the profile has one, and
 * leaves in place what could be read of a damaged file. Edits go through the tree, whose signals
 * all end in Changed, which marks the library unsaved and announces it, once at the end where an
 * update is open. A save writes the whole tree again after putting the old file aside. The flags
 * for unsaved, failed and partly read states link loading, saving and reloading, so their order of
 * setting and clearing matters.
 */
#include "maplibrary/map_library.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/profile/app_profile.h"
#include "core/tools/file_tools.h"
#include "core/translate.h"
#include "maprecord/record_loaders.h"
#include "platform/files.h"
#include "platform/format.h"
#include "platform/paths.h"
#include "platform/user_folders.h"

namespace {

ECorvane NameTaken() {
    return ECorvane(Translate("G09680", "A map with this name already exists"));
}

// Visits the tree depth first: with map A in a folder and map B in its child, B is collected
// before A. FindFirst takes the front of this order, so changing it changes which of several
// matching maps is found. The pointers belong to the tree.
void CollectChildrenFirst(const TFolder& folder, const TMapLibrary::TFilter& filter, std::vector<TCvnMapInfo*>& maps) {
    for (const auto& child : folder.Children()) CollectChildrenFirst(*child, filter, maps);
    for (TCvnMapInfo* map : TMapTree::ItemsOf(folder)) {
        if (filter(*map)) maps.push_back(map);
    }
}

// An empty result means that the kind has no folder of its own, and AddMapToFolder then takes the
// current folder. The name for CX4 is translated, so it depends on the program's language.
QString FolderOfKind(const QString& file) {
    if (HasExtension(file, ".cx4")) return Translate("F0306950", "Corvane CX4");
    if (HasExtension(file, ".000")) return TMapLibrary::EncFolder;
    if (HasExtension(file, ".img")) return TMapLibrary::GarminFolder;
    if (HasExtension(file, ".cp2")) return "Corvane Portable";
    if (HasExtension(file, ".gmf")) return TMapLibrary::GmfFolder;
    return HasExtension(file, ".cx3") ? "Corvane Export" : "";
}

/// A world file is named after its picture: .TFW beside .TIF, .JGW beside .JPG, or the extension with a W added.
bool HasWorldFile(const QString& image) {
    // Without its dot, "tif" gives first ".tfw", from its first and last letters, and then
    // ".tifw". Extensions shorter than three letters are not tried.
    const QString extension = ExtensionOf(image).mid(1);
    if (extension.size() < 3) return false;
    return FindCompanion(image, '.' + extension.front() + extension.back() + 'w') ||
           FindCompanion(image, '.' + extension + 'w');
}

/// A picture with a world file is refused here since it does not say its grid and datum: the user is told which
/// imports ask for them.
ECorvane NotPlaced(const QString& file) {
    if (HasWorldFile(file)) {
        return ECorvane(Format(Translate("MapLibrary.WorldFileOnly",
                                         "%s has a world file, which does not say its grid and datum. Import it with "
                                         "Maps > Install Maps and Data... or Maps > Import Maps > Import DRG, "
                                         "ChartTiff and JPR Charts...: they ask for the grid and datum."),
                               file));
    }
    return ECorvane(Format(Translate("MapLibrary.NotCalibrated", "%s is not a map that says where it lies."), file));
}

}  // namespace

// The tree reads and sets the names of its items through these two members.
TMapLibrary::TMapLibrary() : TMapTree(&TCvnMapInfo::Name, &TCvnMapInfo::SetName) {
    SetCheckable(true);
    // The user names and arranges the top-level folders as any other.
    SetTopFoldersEditable(true);
    // In name order at every level, as the tree sorts its nodes by their text.
    SetTopFoldersAscending();
    // Called for its effect of making the root folder. It comes before the connections below, so a
    // new library does not start out as unsaved.
    FolderOfPath(RootFolder);
    for (const auto signal :
         {&TFolderTree::ItemAdded, &TFolderTree::ItemRemoving, &TFolderTree::ItemChanged, &TFolderTree::ItemMoved}) {
        connect(this, signal, this, &TMapLibrary::Changed);
    }
    connect(this, &TFolderTree::FoldersChanged, this, &TMapLibrary::Changed);
    // Before the views list the folder: its maps' files may have come or gone since it was last shown.
    connect(this, &TFolderTree::CurrentFolderChanged, this, &TMapLibrary::CheckCurrentFolderFiles);
    // An answer of All to the replace question ends with the update, so it does not reach into a
    // later import. The announce flag is cleared before the signal goes out, so a slot that starts
    // another update does not find it still set.
    connect(this, &TFolderTree::UpdateEnded, this, [this] {
        replaceAll_ = false;
        if (std::exchange(announce_, false)) emit OnLibraryChanged();
    });
}

void TMapLibrary::CheckCurrentFolderFiles() const {
    if (const TFolder* folder = CurrentFolder()) CheckMapFiles(ItemsOf(*folder));
}

// Runs for loads as well as for edits, since both change the tree through the same signals. That
// is why LoadLibrary clears the unsaved flag itself once it has filled the tree.
void TMapLibrary::Changed() {
    unsaved_ = true;
    if (IsUpdating()) {
        announce_ = true;
    } else {
        emit OnLibraryChanged();
    }
}

// The update stays open until the function is left, by return or by throw, so emptying and
// refilling the tree is announced once. An EBadData from here is a report rather than a failed
// load: the tree is filled and usable by then.
void TMapLibrary::LoadLibrary(const QString& path) {
    const TTreeUpdate update(*this);
    // A library whose file is out of reach for a while (a share, a stick, another program) keeps what it holds: an
    // empty tree read in its place would be saved over the file with the next change.
    if (!file_.isEmpty() && path == file_ && !QFile::exists(path) && !QFile::exists(LeftOverFile())) {
        // The unsaved flag and the remembered file time stay untouched on this path, so changes
        // already held remain due for saving.
        AddStandardEntries();
        emit Loaded();
        return;
    }
    file_ = path;
    unread_ = false;
    Clear();
    // A load starts in the root folder. ReloadLibrary returns to the former folder afterwards, by
    // its path.
    SetCurrentFolder(FolderOfPath(RootFolder));
    QString failure;
    try {
        ReadFile();
    } catch (const ECorvane& error) {
        failure = error.Message();
        // From here on a save has to copy the file before writing over it, as the tree lacks part
        // of what the file holds.
        unread_ = true;
    }
    AddStandardEntries();
    // Cleared after the standard entries and before the signal. Entries that a slot of Loaded adds
    // count as a change again, and SaveLibrary finds out by comparing contents whether the file
    // needs writing.
    unsaved_ = false;
    emit Loaded();
    if (!unread_) return;

    QString message =
        Format(Translate("MapLibrary.Damaged", "The map library %s could not be read in full: %s"), path, failure);
    try {
        message += "\n\n" + Format(Translate("MapLibrary.Kept", "A copy of it is kept as %s."), KeepUnreadFile());
    } catch (const EFileError&) {
        // Saving tries again, and is refused until there is a copy.
    }
    throw EBadData(message);
}

QString TMapLibrary::LeftOverFile() const {
    // The leading :: picks the free function that takes a path, as the tree has a FolderOf of its
    // own that takes a map.
    return ::FolderOf(file_) + ChangeExtension(GetAppProfile().MapIndexFileName, ".~Cvn");
}

void TMapLibrary::ReadFile() {
    const QString leftOver = LeftOverFile();
    // The left-over file is used only when the library file is missing; where both are there, the
    // library file wins.
    if (!QFile::exists(file_) && QFile::exists(leftOver)) ReplaceFile(leftOver, file_);
    // Taken before the contents are read: if another program writes in between, the remembered
    // time is the older one and the next check sees a difference.
    fileTime_ = GetFileDateTime(file_);
    // A missing file is an empty library, not an error.
    if (!QFile::exists(file_)) return;
    // Entries passed over become an exception only after all the others were added, so LoadLibrary
    // can mark the file as partly read.
    if (const int passedOver = ReadMapLibrary(ReadWholeFile(file_), *this, ::FolderOf(file_))) {
        throw EBadData(Format(Translate("MapLibrary.PassedOver", "Damaged entries: %d"), passedOver));
    }
}

void TMapLibrary::AddStandardEntries() {
    TFolder& root = FolderOfPath(RootFolder);
    // The check by name lets both paths of LoadLibrary call this without adding a second world
    // map.
    if (!GetAppProfile().HasWorldMap() || root.HasItemNamed("World Map")) return;
    auto world = std::make_shared<TCvnMapInfo>();
    world->FileName = WorldMapPath;
    world->Name = "World Map";
    world->InfoText = "World Map.";
    world->IsVectorMap = true;
    Add(root, std::move(world));
}

namespace {

/// Writes `contents` to the first of `name`-1, `name`-2 ... that is free, or gives the one that already holds them.
QString KeepCopy(const QString& name, const QByteArray& contents) {
    // If number 1 holds other contents and number 2 is free, number 2 is written, read back and
    // returned. Contents that were kept before are found again instead of being copied twice.
    // Reading back also checks a fresh copy, and one that differs sends the loop on to the next
    // number. A failure to write or read leaves the loop as an exception.
    for (int number = 1;; ++number) {
        const QString copy = FormatInvariant("%s-%d", name, number);
        if (!QFile::exists(copy)) SaveFile(copy, contents);
        if (ReadWholeFile(copy) == contents) return copy;
    }
}

}  // namespace

QString TMapLibrary::KeepUnreadFile() {
    const QString copy = KeepCopy(file_ + ".damaged", ReadWholeFile(file_));
    // Cleared only once the copy exists. If copying throws, the flag stays set and SaveLibrary
    // tries again before it touches the file.
    unread_ = false;
    return copy;
}

// Tries the least intrusive way first: a normal save, then the finding that the file already holds
// the same contents, then a copy beside the library, then one among the documents. It has to run
// before the tree is emptied, as it writes what the tree holds now.
QString TMapLibrary::KeepHeldChanges() {
    if (!unsaved_ || GetAppProfile().IsReadOnlyLibrary()) return {};
    // A file that another run wrote since the load holds its changes, which a save would put out of sight.
    if (GetFileDateTime(file_) == fileTime_) {
        try {
            SaveLibrary();
            return {};
        } catch (const EFileError&) {
            // The message below tells where the changes went instead.
        }
    }
    const QByteArray contents = WriteMapLibrary(*this);
    try {
        // Another run may have written the very same contents, and then reading the file again
        // loses nothing. If the file cannot be read for the comparison, the changes go to a copy.
        if (QFile::exists(file_) && ReadWholeFile(file_) == contents) return {};
    } catch (const EFileError&) {
    }
    // Beside the library where its folder can be written to, else among the user's documents.
    for (const QString& folder : {::FolderOf(file_), GetMyDocumentsFolder()}) {
        try {
            return KeepCopy(folder + FileNameOf(file_) + ".unsaved", contents);
        } catch (const EFileError&) {
        }
    }
    throw EFileError(Format(Translate("MapLibrary.NotReloaded",
                                      "The map library %s was not read again from its file: its changes could be "
                                      "neither saved nor kept in another file. They are kept until it can be saved."),
                            file_));
}

void TMapLibrary::LoadLibraryIfChanged(const QString& path) {
    // Any difference in time counts, so a file put back from an older backup is read too.
    // SaveLibrary remembers the time of its own write, so that does not cause a load. Saving held
    // changes first is the part of ReloadLibrary.
    if (path != file_ || GetFileDateTime(path) != fileTime_) LoadLibrary(path);
}

void TMapLibrary::ReloadLibrary() {
    if (file_.isEmpty()) return;
    // A file out of reach is not read: what the library holds stays, unsaved changes included, and nothing is put
    // aside.
    if (!QFile::exists(file_) && !QFile::exists(LeftOverFile())) return LoadLibrary(file_);
    // Has to come before the load, which empties the tree. If it throws, the load is not reached
    // and the library stays as it is.
    const QString kept = KeepHeldChanges();
    // Kept as text, since the folder objects do not outlive the load. If the file no longer has
    // this folder, the root stays current.
    const QString current = CurrentFolder() ? CurrentFolder()->Path() : QString();
    QString damage;
    try {
        LoadLibrary(file_);
    } catch (const EBadData& error) {
        // With nothing put aside, the damage is the only news and goes on as it is. Otherwise it
        // is added to the message below, so that the user learns of both in one error.
        if (kept.isEmpty()) throw;
        damage = "\n\n" + error.Message();
    }
    if (TFolder* folder = FindFolder(current)) SetCurrentFolder(*folder);
    if (kept.isEmpty()) return;
    throw EFileError(Format(Translate("MapLibrary.KeptAside",
                                      "The map library %s was read again from its file, without the changes that "
                                      "could not be saved: they are kept in %s."),
                            file_, kept) +
                     damage);
}

// The library's own file and its state flags for reading stay as they are; the added maps reach
// that file with the next save. A map whose name its folder already has is passed over by the
// reading, so existing maps win. Stored names that are relative to the library file are resolved
// against the folder of the merged file.
void TMapLibrary::MergeLibraryFile(const QString& path) {
    if (!QFile::exists(path)) return;
    if (const int passedOver = ReadMapLibrary(ReadWholeFile(path), *this, ::FolderOf(path))) {
        throw EBadData(Format(Translate("MapLibrary.Damaged", "The map library %s could not be read in full: %s"), path,
                              Format(Translate("MapLibrary.PassedOver", "Damaged entries: %d"), passedOver)));
    }
}

void TMapLibrary::SaveLibrary() {
    // The path is empty until the first load, and there is nowhere to save to before that.
    if (!unsaved_ || file_.isEmpty() || GetAppProfile().IsReadOnlyLibrary()) return;
    const QByteArray contents = WriteMapLibrary(*this);
    // The generated entries are made again at each start and are not stored: the file often stays as it was.
    if (!unread_ && QFileInfo(file_).size() == contents.size() && ReadWholeFile(file_) == contents) {
        unsaved_ = false;
        saveFailed_ = false;
        return;
    }
    // Set before the first step that can throw and cleared only at the end, so a failure at any
    // step below leaves it set for RetrySave.
    saveFailed_ = true;
    try {
        // The order protects the old contents: first the copy of a partly read file, then the
        // backup, then the new contents. If a copy throws, the library file has not been written
        // to.
        if (QFile::exists(file_)) {
            if (unread_) KeepUnreadFile();
            CopyFileSafely(file_, MakeBackupFileName(file_));
        }
        SaveFile(file_, contents);
    } catch (const EFileError& error) {
        throw EFileError(Format(Translate("MapLibrary.NotSaved",
                                          "The map library %s could not be saved; its changes are kept until it can "
                                          "be.\n\n%s"),
                                file_, error.Message()));
    }
    // Without this, LoadLibraryIfChanged and KeepHeldChanges would take the library's own write
    // for that of another run.
    fileTime_ = GetFileDateTime(file_);
    unsaved_ = false;
    saveFailed_ = false;
}

void TMapLibrary::RetrySave() {
    // A first failure goes through to the caller; only repeats of it are held back below.
    if (!saveFailed_) return SaveLibrary();
    try {
        SaveLibrary();
    } catch (const EFileError&) {
        // The user has been told of this failure already; the changes stay unsaved for the next try.
    }
}

QString ECancelImport::Text() {
    return Translate("G09650", "Cancel Import");
}

// An earlier All or the profile's setting decides before the caller's wishes are looked at, even
// where those would cancel. Without questions the result is All or Cancel, and without a handler
// to ask it is Cancel. Cancel leaves as an exception, so a false result means only that the user
// answered No to this map.
bool TMapLibrary::ShouldReplace(const QString& name, TOnNamesake onNamesake) {
    if (replaceAll_ || GetAppProfile().ReplaceMapsSilently) return true;
    const Replace answer = onNamesake.NoQuestions ? (onNamesake.Replace ? Replace::All : Replace::Cancel)
                           : AskToReplace         ? AskToReplace(name)
                                                  : Replace::Cancel;
    if (answer == Replace::Cancel) throw ECancelImport();
    replaceAll_ = answer == Replace::All;
    return answer != Replace::No;
}

TCvnMapInfo* TMapLibrary::AddMapToFolder(const QString& folderPath, const TCvnMapInfo& map, TOnNamesake onNamesake) {
    const TTreeUpdate update(*this);
    // Held as a path and not as a folder reference, so that it can be looked up again after the
    // question.
    const QString path = !folderPath.isEmpty() ? folderPath : CurrentFolder() ? CurrentFolder()->Path() : RootFolder;
    if (FolderOfPath(path).HasItemNamed(map.Name) && !ShouldReplace(map.Name, onNamesake)) return nullptr;
    // Looked up only now, since the library may have been loaded again during the question.
    TFolder& folder = FolderOfPath(path);
    // The existing record is overwritten in place rather than exchanged, so pointers to it stay
    // valid and it keeps its place in the tree.
    if (TCvnMapInfo* namesake = FindItem(folder, map.Name)) {
        namesake->Assign(map);
        NotifyItemChanged(namesake);
        return namesake;
    }
    auto copy = std::make_shared<TCvnMapInfo>();
    copy->Assign(map);
    return &Add(folder, std::move(copy));
}

TCvnMapInfo* TMapLibrary::ImportMapFile(const QString& file, const QString& folderPath, TOnNamesake onNamesake) {
    // A .cx3 file has a reader of its own; all other kinds go through the common loader, which
    // gives null for a file without a position.
    auto map = HasExtension(file, ".cx3") ? ReadExportRecord(file) : LoadMapRecord(file);
    if (!map) throw NotPlaced(file);
    // Whatever file the record names, the entry points at the file that was imported.
    map->FileName = file;
    if (map->Name.trimmed().isEmpty()) map->Name = BaseNameOf(file);
    const QString folder = folderPath.trimmed();
    // A given folder comes first, then that of the kind, then the current one: without a folder,
    // an .img file goes to the Garmin folder, while a .tif file goes to the current folder.
    return AddMapToFolder(folder.isEmpty() ? FolderOfKind(file) : folder, *map, onNamesake);
}

void TMapLibrary::RenameMap(TCvnMapInfo& map, const QString& name) {
    if (name.trimmed().isEmpty() || name == map.Name) return;
    // The map has to be one of this library, as its folder is used without a check.
    const TCvnMapInfo* namesake = FindItem(*FolderOf(&map), name);
    // The lookup may give the map itself where it does not tell the old and new names apart, and
    // that is no clash.
    if (namesake && namesake != &map) throw NameTaken();
    RenameItem(&map, name);
}

void TMapLibrary::MoveMaps(const std::vector<TCvnMapInfo*>& maps, TFolder& target) {
    // All names are checked before the first map moves, so a clash leaves every map where it was.
    // Maps that are already in the target are not counted as clashes with themselves.
    for (const TCvnMapInfo* map : maps) {
        if (FolderOf(map) != &target && target.HasItemNamed(map->Name)) throw NameTaken();
    }
    const TTreeUpdate update(*this);
    for (TCvnMapInfo* map : maps) MoveItem(map, target);
}

void TMapLibrary::RemoveMapFile(const QString& file) {
    const TTreeUpdate update(*this);
    // The matches are gathered in a list of their own first, so removing them does not disturb a
    // walk over the tree. Paths are compared exactly, including case.
    for (TCvnMapInfo* map : ListMaps([&](const TCvnMapInfo& map) { return map.FileName == file; })) RemoveItem(map);
}

void TMapLibrary::RelocateMapFile(const QString& oldFile, const QString& newFile, bool wholeFolder) {
    // Copies, since the names may be those of a record that changes here.
    const QString from = oldFile, to = newFile, oldFolder = ::FolderOf(from);
    // Gives the new path of a record, or nothing where it stays. If /a/old/x.kap moves to
    // /b/new/x.kap, a lost /a/old/sub/y.kap becomes /b/new/sub/y.kap, provided that file is found.
    // Records whose files still exist keep their paths, and only the file named by the caller is
    // taken over without looking at the disk.
    const auto newPlaceOf = [&](const QString& file) -> std::optional<QString> {
        if (file == from) return to;
        if (!wholeFolder || oldFolder.isEmpty() || !file.startsWith(oldFolder, Qt::CaseInsensitive)) return {};
        return QFile::exists(file) ? std::nullopt : FindPath(::FolderOf(to) + file.sliced(oldFolder.size()));
    };
    const TTreeUpdate update(*this);
    for (TCvnMapInfo* map : AllItems()) {
        if (const auto place = newPlaceOf(map->FileName)) {
            map->FileName = *place;
            NotifyItemChanged(map);
        }
    }
}

std::vector<TCvnMapInfo*> TMapLibrary::ListMaps(const TFilter& filter) const {
    std::vector<TCvnMapInfo*> maps;
    for (const auto& folder : TopFolders()) CollectChildrenFirst(*folder, filter, maps);
    return maps;
}

TCvnMapInfo* TMapLibrary::FindFirst(const TFilter& filter) const {
    const auto maps = ListMaps(filter);
    return maps.empty() ? nullptr : maps.front();
}

TCvnMapInfo* TMapLibrary::FindMapByPath(const QString& libraryPath) const {
    const qsizetype split = libraryPath.lastIndexOf('\\');
    // For `\Maps\Charts\Harbour` the last backslash is at 12, which gives the folder
    // `\Maps\Charts` and the name Harbour. A path without a backslash, or with one only at its
    // start, names no folder and finds nothing.
    const TFolder* folder = split > 0 ? FindFolder(libraryPath.first(split)) : nullptr;
    return folder ? FindItem(*folder, libraryPath.sliced(split + 1)) : nullptr;
}

TCvnMapInfo* TMapLibrary::FindMapByFileName(const QString& nameWithoutFolder) const {
    return FindFirst([&](const TCvnMapInfo& map) {
        return FileNameOf(map.FileName).compare(nameWithoutFolder, Qt::CaseInsensitive) == 0;
    });
}

TCvnMapInfo* TMapLibrary::FindMapByFilePath(const QString& file) const {
    // Compares the whole path with its case, unlike FindMapByFileName, which ignores both folder
    // and case.
    return FindFirst([&](const TCvnMapInfo& map) { return map.FileName == file; });
}

QString TMapLibrary::GetLibraryPathOfMap(const TCvnMapInfo& map) const {
    const TCvnMapInfo* own = FindFirst([&](const TCvnMapInfo& other) {
        // The GUID is compared first, which spares writing out the records of maps that cannot
        // match. The full records must be equal too, so a copy that was changed since it was taken
        // is not found.
        return other.GetGuid() == map.GetGuid() && other.WriteRecord() == map.WriteRecord();
    });
    return own ? PathOf(own) : QString();
}

TCvnMapInfo* TMapLibrary::FindFirstMapByExtension(const QString& extension) const {
    return FindFirst([&](const TCvnMapInfo& map) { return HasExtension(map.FileName, extension); });
}

std::vector<TCvnMapInfo*> TMapLibrary::ListMapsByExtension(const QString& extension) const {
    return ListMaps([&](const TCvnMapInfo& map) { return HasExtension(map.FileName, extension); });
}

std::vector<TCvnMapInfo*> TMapLibrary::ListExistingMapFiles(const QString& extension) const {
    return ListMaps([&](const TCvnMapInfo& map) { return HasExtension(map.FileName, extension) && map.FileExists(); });
}

std::vector<TCvnMapInfo*> TMapLibrary::ListImgMapsInFolder(const QString& folderPath) const {
    std::vector<TCvnMapInfo*> maps;
    if (const TFolder* folder = FindFolder(folderPath)) {
        std::ranges::copy_if(ItemsOf(*folder), std::back_inserter(maps),
                             [](const TCvnMapInfo* map) { return HasExtension(map->FileName, ".img"); });
    }
    return maps;
}

QStringList TMapLibrary::ListMarineFacilityFiles() const {
    QStringList files;
    QSet<QString> seen;
    for (const TCvnMapInfo* map : AllItems()) {
        if (!HasExtension(map->FileName, ".kap") && !HasExtension(map->FileName, ".cap")) continue;
        // The result depends only on the chart's folder, so the first chart of a folder answers
        // for the rest, also when it finds no file. Folding the case makes two spellings of one
        // folder count once.
        const QString folder = ::FolderOf(map->FileName).toCaseFolded();
        if (seen.contains(folder)) continue;
        seen.insert(folder);
        if (const QString file = FindMarineFacilitiesFile(map->FileName); !file.isEmpty()) files << file;
    }
    return files;
}

QString FindMarineFacilitiesFile(const QString& chartFile) {
    // For /disc/charts/x.kap this starts at /disc/charts, goes up to /disc and looks for
    // /disc/MARINE. A chart at the root of the file system has no folder above it and gives an
    // empty result.
    QDir folder = QFileInfo(chartFile).absoluteDir();
    if (!folder.cdUp()) return {};
    const auto marine = FindPath(WithTrailingSlash(folder.path()) + "MARINE");
    if (!marine) return {};
    // QDir matches the pattern without regard to case, and the sorting ignores case too, so the
    // first file does not depend on how the names are spelled.
    const QFileInfoList found = QDir(*marine).entryInfoList({"*.mff"}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    return found.isEmpty() ? QString() : found.front().filePath();
}

bool IsNewerThanLibraryCopies(const TMapLibrary& library, const QString& chartFile) {
    const QFileInfo file(chartFile);
    const QString name = file.fileName();
    // A single copy can settle the answer as false, so all of the same name are looked at: with
    // copies of 10:00 and 12:00, a file of 11:00 is not newer, while one of 13:00 is. Equal times
    // count as not newer, and copies whose files are gone are ignored. A name the library does not
    // list gives true, without a look at whether the file exists.
    for (const TCvnMapInfo* map : library.AllItems()) {
        if (FileNameOf(map->FileName).compare(name, Qt::CaseInsensitive) != 0) continue;
        if (!file.exists()) return false;
        const QFileInfo copy(map->FileName);
        if (copy.exists() && copy.lastModified() >= file.lastModified()) return false;
    }
    return true;
}
