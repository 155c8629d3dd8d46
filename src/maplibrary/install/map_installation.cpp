/*
 * Decides where found maps belong in the library and which files each needs beside it, then copies
 * and imports them step by step. The free functions derive formats, library folders, collection
 * names and copy lists from paths. TMapInstaller drops unchecked rows and settles its whole copy
 * plan, clashes included, on construction. Step then works through copies, rows and ENC
 * collections in that order: copied rows are imported from their copies, and collections are
 * gathered while rows are imported. A failure is noted and the run goes on, whereas a cancel ends
 * it.
 */
#include "maplibrary/install/map_installation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <map>
#include <optional>

#include "core/library/folder_tree.h"
#include "core/translate.h"
#include "maplibrary/map_library.h"
#include "platform/archive.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/format.h"
#include "platform/paths.h"
#include "platform/user_folders.h"
#include "raster/bsb/kapp_header.h"

namespace {

const QString ArchiveSuffix = ".ZIP.S63";

/// The library folder of a file that lies at the top of a volume, by its extension.
QString FolderOfExtension(const QString& extension) {
    static const std::vector<std::pair<QStringList, QString>> table = {
        {{".KAP", ".CAP", ".GEO"}, "BSB"},
        {{".000"}, "ENC"},
        {{".TIFF", ".TIF", ".JPG", ".PNG", ".BMP", ".GIF"}, "DRG"},
        {{".CX4", ".CX3"}, "Corvane Export"},
        {{".RIK"}, "SWEDISH"},
        {{".GMF"}, "GMF Vector Maps"},
        {{".ECW"}, "ECW"},
    };
    for (const auto& [extensions, folder] : table) {
        // The first row that holds the extension wins, whatever its case: ".cap" gives BSB. An
        // extension in no row falls through to "Maps".
        if (extensions.contains(extension, Qt::CaseInsensitive)) return folder;
    }
    return "Maps";
}

/// The folders of a path below the volume that holds it, outermost first, without the file's own name.
QStringList FolderParts(const QString& path, const QStringList& volumeRoots = {}) {
    QString inside = QDir::cleanPath(path);
    qsizetype longest = 0;
    // The longest matching root wins, so that with roots "/" and "/Volumes/CD" the path
    // "/Volumes/CD/A/B/x.kap" leaves A and B. The trailing slash keeps "/Volumes/CD2" from
    // matching "/Volumes/CD". When no root matches, the folders are counted from the start of the
    // path.
    for (const QString& root : volumeRoots) {
        const QString clean = WithTrailingSlash(QDir::cleanPath(root));
        if (inside.startsWith(clean) && clean.size() > longest) longest = clean.size();
    }
    QStringList parts = inside.sliced(longest).split('/', Qt::SkipEmptyParts);
    if (!parts.isEmpty()) parts.removeLast();
    return parts;
}

/// Whether the map engine makes the row's record from the georeference inside the image or its set.
bool IsCalibratedByEngine(const TFoundMap& row) {
    const QString name = row.FileName.toUpper();
    return row.Format == ".ECW" || row.Format == ".GVG" || name == "NORM.INI" || name == "IK3D.INI";
}

// Any three digits pass, so a base cell's ".000" and the catalogue's ".031" do too; callers that
// must tell them apart test for them separately.
bool IsUpdateExtension(const QString& extension) {
    static const QRegularExpression digits(R"(^\.\d\d\d$)");
    return digits.match(extension).hasMatch();
}

/// The ordinary files of a folder, in name order.
QStringList FilesOf(const QString& folder) {
    QStringList files;
    for (const QFileInfo& entry : QDir(folder).entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase)) {
        if (!entry.fileName().startsWith('.')) files << entry.fileName();
    }
    return files;
}

/// The cell's name in an archive: a digit from 1 to 9 as the third character, as producers number them.
bool IsArchiveCell(const QString& storedName) {
    // "US5AB12M.000" passes by its 5. An update such as "US5AB12M.001" does not, so an archive's
    // collection lists base cells only.
    const QString name = FileNameOf(storedName);
    return HasExtension(name, ".000") && name.size() > 2 && name[2] >= '1' && name[2] <= '9';
}

}  // namespace

// Gives the extension in upper case with its dot. Later tests such as row.Format == ".KAP" are
// case-sensitive and depend on that spelling.
QString FoundMapFormat(const QString& fileName) {
    if (fileName.size() > ArchiveSuffix.size() && fileName.endsWith(ArchiveSuffix, Qt::CaseInsensitive)) return ".S63";
    return ExtensionOf(fileName).toUpper();
}

bool ShareCopyChoice(const TFoundMap& a, const TFoundMap& b) {
    return a.CopyDestination == b.CopyDestination && a.DriveType == b.DriveType && a.Removable == b.Removable &&
           a.CopyFlag == b.CopyFlag;
}

bool FoundMapBefore(const TFoundMap& a, const TFoundMap& b, TFoundMapColumn column) {
    const auto key = [column](const TFoundMap& map) {
        switch (column) {
            case TFoundMapColumn::Format: return map.Format;
            case TFoundMapColumn::LibraryFolder: return map.LibraryFolder;
            case TFoundMapColumn::Folder: return map.Folder;
            // An empty key on both sides compares equal, so for the other columns the file name
            // decides first and the library folder next.
            default: return QString();
        }
    };
    for (const auto& [left, right] :
         {std::pair(key(a), key(b)), std::pair(a.FileName, b.FileName), std::pair(a.LibraryFolder, b.LibraryFolder)}) {
        // Only a difference ends the loop. Rows equal in all three keys give false both ways
        // round, as a sort's ordering must.
        if (const int order = left.compare(right, Qt::CaseInsensitive)) return order < 0;
    }
    return false;
}

QString LibraryFolderOfPath(const QString& path, const QStringList& volumeRoots) {
    if (HasExtension(path, ".sv2") || HasExtension(path, ".sv3")) return QStringLiteral("Selvarin\u00ae");
    const QStringList parts = FolderParts(path, volumeRoots);
    // A file directly on the volume has no folder to lend its name: below the root "/Volumes/CD",
    // "/Volumes/CD/12345_1.KAP" goes to "BSB", while "/Volumes/CD/BSB_ROOT/12345/12345_1.KAP" goes
    // to "12345".
    if (parts.isEmpty()) return FolderOfExtension(ExtensionOf(path));
    return parts.last();
}

QString GrandparentName(const QString& path, const QStringList& volumeRoots) {
    const QStringList parts = FolderParts(path, volumeRoots);
    if (parts.size() < 2) return {};
    const QString name = parts[parts.size() - 2];
    // BSB_ROOT says nothing about the maps, so the folder above it is taken: "Region
    // 1/BSB_ROOT/12345/x.KAP" gives "Region 1". With nothing above it the name is empty, which
    // GroupFoundMaps reads as no group.
    if (name.compare("BSB_ROOT", Qt::CaseInsensitive) != 0) return name;
    return parts.size() >= 3 ? parts[parts.size() - 3] : QString();
}

QString EncCollectionNameOfPath(const QString& path, const QStringList& volumeRoots) {
    const QStringList parts = FolderParts(path, volumeRoots);
    const QString cell = BaseNameOf(path);
    // The volume is never taken, nor the first folder on it.
    for (qsizetype i = parts.size() - 1; i >= 1; --i) {
        const QString name = BaseNameOf(parts[i]);
        if (name.compare(cell, Qt::CaseInsensitive) == 0 || name.compare("ENC_ROOT", Qt::CaseInsensitive) == 0) {
            continue;
        }
        return parts[i];
    }
    return "ENC Import";
}

QString EncArchiveTitle(const QString& path) {
    const QString name = FileNameOf(path);
    // Expects a name that ends in ArchiveSuffix; its eight characters are cut by length and not
    // checked here.
    const QString fallback = name.left(name.size() - ArchiveSuffix.size());
    try {
        const TZipReader archive = TZipReader::Open(path);
        const auto info = archive.Find("INFO/INFO.XML");
        if (!info) return fallback;
        const QByteArray text = archive.Read(*info, 1 << 20);
        const qsizetype start = text.indexOf("<PACKTITLE>");
        const qsizetype end = text.indexOf("</PACKTITLE>");
        if (start < 0 || end < start) return fallback;
        // 11 is the length of "<PACKTITLE>", so the text between the two tags remains.
        QString title = QString::fromLatin1(text.mid(start + 11, end - start - 11)).trimmed();
        if (title.endsWith(')')) {
            // Drops a closing remark in brackets together with the blank before it: in "Harbour
            // Pack (12 charts)" the bracket is at 13 and the blank at 12, leaving "Harbour Pack".
            // A title that is nothing but a bracket is kept, since open is then 0.
            const qsizetype open = title.lastIndexOf('(');
            const qsizetype blank = open > 0 ? title.lastIndexOf(' ', open) : -1;
            if (blank > 0) title = title.left(blank).trimmed();
        }
        return title.isEmpty() ? fallback : title;
    } catch (const ECorvane&) {
        return fallback;
    }
}

// Rebuilds the source's folders below the copy root: "/Volumes/CD/BSB_ROOT/12345" on the volume
// "/Volumes/CD" becomes "BSB_ROOT/12345/" under it. A source that is the volume itself yields the
// root. A copy root that is empty or no existing folder is replaced by the import folder in the
// application data.
QString CopyDestinationOf(const QString& copyRoot, const QString& sourceFolder, const QString& volumeRoot) {
    const bool usable = !copyRoot.isEmpty() && QFileInfo(copyRoot).isDir();
    const QString root = usable ? WithTrailingSlash(QDir::cleanPath(copyRoot)) : GetAppDataFolder() + "Corvane/IMPORT/";
    QString part = QDir::cleanPath(sourceFolder);
    const QString volume = QDir::cleanPath(volumeRoot);
    if (!volume.isEmpty() && part.startsWith(volume)) part = part.sliced(volume.size());
    while (part.startsWith('/')) part.remove(0, 1);
    return part.isEmpty() ? root : WithTrailingSlash(root + part);
}

// Brings maps that each lie alone in a folder together under a common library folder. Three
// folders with one map apiece and the group "Region 1" give that group a count of 3, so their
// library folder becomes "Region 1". A group counted once changes nothing. Names are compared in
// lower case.
void GroupFoundMaps(std::vector<TFoundMap>& maps) {
    std::map<QString, int> perFolder;
    // The folder counts must be complete before the next loop can tell which maps are alone.
    for (const TFoundMap& map : maps) ++perFolder[map.Folder.toLower()];
    std::map<QString, int> perGroup;
    for (const TFoundMap& map : maps) {
        if (perFolder[map.Folder.toLower()] == 1 && !map.GroupName.isEmpty()) ++perGroup[map.GroupName.toLower()];
    }
    for (TFoundMap& map : maps) {
        if (map.GroupName.isEmpty()) continue;
        if (perGroup[map.GroupName.toLower()] > 1) map.LibraryFolder = map.GroupName;
        // Cleared whether or not it was used, so a second call leaves the library folders as they
        // are.
        map.GroupName.clear();
    }
}

namespace {

/// The index of a tiled engine's maps, which names its whole folder.
bool IsEngineIndex(const QString& fileName) {
    return fileName.compare("NORM.INI", Qt::CaseInsensitive) == 0 ||
           fileName.compare("IK3D.INI", Qt::CaseInsensitive) == 0;
}

/// Whether the map cannot be read right without this file of its copy list, `relative` to the row's folder: a cell's
/// updates, the tiles of an engine map below its index, the same-named parts of a vector map. What the maps of a
/// folder share, notes and pictures beside them, are not.
bool IsPartOfMap(const TFoundMap& row, const QString& relative) {
    const QString fileName = FileNameOf(relative);
    const bool sameName =
        !relative.contains('/') && BaseNameOf(fileName).compare(BaseNameOf(row.FileName), Qt::CaseInsensitive) == 0;
    // For "US5AB12M.000", "US5AB12M.001" is such a part; a text file in the folder is not, and its
    // failed copy does not stop the import.
    if (row.Format == ".000") return sameName && IsUpdateExtension(ExtensionOf(fileName));
    if (IsEngineIndex(row.FileName)) return relative.contains('/');
    if (row.Format == ".GMF" || row.Format == ".IMG" || row.Format == ".VDB") return sameName;
    return false;
}

/// Whether the map can be copied under another name, its companions renamed alike: its file names no other.
bool TakesNewName(const TFoundMap& row) {
    static const QStringList alone{".TIF", ".TIFF", ".JPG", ".JPEG", ".PNG", ".BMP",
                                   ".GIF", ".PCX",  ".ECW", ".KAP",  ".IMG"};
    return !IsEngineIndex(row.FileName) && alone.contains(row.Format);
}

/// Whether two files hold the same bytes, read a piece at a time, as maps can be large.
bool SameContents(const QString& first, const QString& second) {
    QFile a(first);
    QFile b(second);
    // A file that cannot be opened counts as different, so a target that cannot be read is treated
    // as a clash and not as an equal file.
    if (a.size() != b.size() || !a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly)) return false;
    constexpr qint64 Piece = 1 << 20;
    while (!a.atEnd()) {
        if (a.read(Piece) != b.read(Piece)) return false;
    }
    return true;
}

/// The key under which a target is claimed: names that differ only in case are one file to the maps' readers.
QString TargetKey(const QString& target) {
    return QDir::cleanPath(target).toLower();
}

/// A file of the row's folder that bears the map's name, with `base` in place of it: the companions that find the map
/// by its name keep finding it.
std::optional<QString> RenamedAlike(const TFoundMap& row, const QString& relative, const QString& base) {
    // With the base "Chart (2)", the companion "chart.tfw" of "Chart.TIF" becomes "Chart (2).tfw".
    // A file in a sub-folder or of another name gives nothing and keeps its name.
    if (relative.contains('/') || BaseNameOf(relative).compare(BaseNameOf(row.FileName), Qt::CaseInsensitive) != 0) {
        return std::nullopt;
    }
    return base + ExtensionOf(relative);
}

}  // namespace

// Lists source and target pairs for one row, companions first and the map's own file last;
// PlanCopies recognises that file by its place. Names may carry sub-folders relative to the row's
// folder. doneFolders must be carried from row to row, so that files shared by a folder's maps are
// listed with the first of them.
std::vector<std::pair<QString, QString>> CopyListOf(const TFoundMap& row, QStringList& doneFolders) {
    std::vector<std::pair<QString, QString>> list;
    const auto add = [&](const QString& name) { list.emplace_back(row.Folder + name, row.CopyDestination + name); };
    // The key joins folder and format, so charts and images in one folder each have their own
    // first row.
    const bool firstOfFolder = !doneFolders.contains(row.Folder + row.Format, Qt::CaseInsensitive);
    const QStringList files = FilesOf(row.Folder);
    const QString base = BaseNameOf(row.FileName);
    const QString format = row.Format;
    if (format == ".KAP" || format == ".CAP") {
        if (firstOfFolder) {
            for (const QString& file : files) {
                // Other charts of the folder are skipped because they are found maps themselves
                // and come with their own rows if chosen.
                if (!HasExtension(file, ".kap") && !HasExtension(file, ".cap")) add(file);
            }
        }
    } else if (format == ".000") {
        // The updates of every cell; what the cells of a folder share only once.
        for (const QString& file : files) {
            if (BaseNameOf(file).compare(base, Qt::CaseInsensitive) == 0 && IsUpdateExtension(ExtensionOf(file)) &&
                !HasExtension(file, ".000")) {
                add(file);
            }
        }
        if (firstOfFolder) {
            for (const QString& file : files) {
                // "CATALOG.031" looks like an update by its extension and has to be named to be
                // included.
                if (!IsUpdateExtension(ExtensionOf(file)) || file.compare("CATALOG.031", Qt::CaseInsensitive) == 0) {
                    add(file);
                }
            }
        }
    } else if (format == ".GEO") {
        if (const auto nos = FindCompanion(row.Path(), ".nos")) add(FileNameOf(*nos));
    } else if (QStringList{".TIF", ".TIFF", ".BMP", ".GIF", ".JPG", ".JPEG", ".PNG"}.contains(format)) {
        static const std::map<QString, QStringList> worldFiles = {{".BMP", {".bpw", ".bmpw"}},
                                                                  {".GIF", {".gfw", ".gifw"}},
                                                                  {".JPG", {".jgw", ".jpgw"}},
                                                                  {".JPEG", {".jgw", ".jpgw"}},
                                                                  {".PNG", {".pgw", ".pngw"}}};
        QStringList companions{".jpr", ".tfw"};
        if (const auto more = worldFiles.find(format); more != worldFiles.end()) companions << more->second;
        for (const QString& extension : companions) {
            if (const auto companion = FindCompanion(row.Path(), extension)) add(FileNameOf(*companion));
        }
    } else if (format == ".GVG") {
        if (firstOfFolder) {
            for (const QString& file : files) {
                if (!HasExtension(file, ".gvg")) add(file);
            }
        }
    } else if (IsEngineIndex(row.FileName)) {
        // The engine's tiles lie in the folders below its index.
        if (firstOfFolder) {
            for (const QString& file : FindFiles(row.Folder, "*", Search::Recursive)) {
                const QString relative = QDir(row.Folder).relativeFilePath(file);
                // The index is left for the end of the list. A path starting with ".." lies
                // outside the row's folder and, joined to the copy destination, would climb out of
                // it.
                if (relative.compare(row.FileName, Qt::CaseInsensitive) != 0 && !relative.startsWith("..")) {
                    add(relative);
                }
            }
        }
    } else if (format == ".GMF") {
        for (const QString& file : files) {
            const bool sameName = BaseNameOf(file).compare(base, Qt::CaseInsensitive) == 0 && file != row.FileName;
            // Text files are listed again for each overlay of the folder. Source and target are
            // then the same pair, which ClashingRows does not take for a clash.
            if (sameName || HasExtension(file, ".txt")) add(file);
        }
        // What the overlay is drawn with.
        for (const char* folder : {"Config", "Icons", "Overlay"}) {
            const QString below = FindPath(row.Folder + folder).value_or(QString());
            if (below.isEmpty() || !QFileInfo(below).isDir()) continue;
            for (const QString& file : FindFiles(below, "*", Search::Recursive)) {
                const QString relative = QDir(row.Folder).relativeFilePath(file);
                if (!relative.startsWith("..")) add(relative);
            }
        }
    } else if (format == ".IMG" || format == ".VDB") {
        for (const QString& file : files) {
            if (BaseNameOf(file).compare(base, Qt::CaseInsensitive) == 0 && file != row.FileName) add(file);
        }
    }
    doneFolders << row.Folder + row.Format;
    add(row.FileName);
    return list;
}

TMapInstaller::TMapInstaller(TMapLibrary& library, TInstallTargets targets, std::vector<TFoundMap> rows)
    : library_(library), targets_(std::move(targets)) {
    std::erase_if(rows, [](const TFoundMap& row) { return !row.Checked; });
    rows_ = std::move(rows);
    // Needs rows_ filtered and in place, as it both reads and rewrites them. It may ask the user a
    // question, and update_ is made only after that.
    PlanCopies();
    update_ = std::make_unique<TTreeUpdate>(library_);
}

TMapInstaller::~TMapInstaller() = default;

// Builds copies_ in three passes: list the files of each row, settle clashes by the user's answer,
// then renumber the rows that remain. Nothing is written to disk here. On return each row's folder
// and name say where its import will find the map.
void TMapInstaller::PlanCopies() {
    QStringList doneFolders;
    std::vector<std::vector<TCopy>> planned(rows_.size());
    for (int i = 0; i < int(rows_.size()); ++i) {
        const TFoundMap& row = rows_[i];
        // Such a row keeps an empty plan, and with it its original folder, so it is read where it
        // lies.
        if (!row.Removable || !row.CopyFlag || row.CopyDestination.isEmpty()) continue;
        const auto list = CopyListOf(row, doneFolders);
        for (const auto& [source, target] : list) {
            const QString relative = source.mid(row.Folder.size());
            // The addresses are compared, not the names: list.back() is the map's own file. It and
            // the parts the map needs are marked OfMap, so that a failed copy of one stops the
            // row's import.
            planned[i].push_back({source, target, i, &source == &list.back().first || IsPartOfMap(row, relative)});
        }
    }
    // Nothing is copied before the user has said what becomes of the files there.
    QStringList clashTargets;
    const std::vector<int> clashing = ClashingRows(planned, clashTargets);
    // Without a clash the plan stands as it is. With one the callback decides, and where no
    // callback is set new names are given, which overwrites nothing of other content.
    const TCopyClash answer = clashing.empty()        ? TCopyClash::Replace
                              : targets_.AskCopyClash ? targets_.AskCopyClash(clashTargets)
                                                      : TCopyClash::NewName;
    std::vector<bool> leftOut(rows_.size(), false);
    if (answer == TCopyClash::LeaveOut) {
        for (const int i : clashing) leftOut[i] = true;
    } else if (answer == TCopyClash::NewName) {
        // Claims the targets of all rows beforehand, so that a new name cannot land on a file that
        // a later row is going to write.
        QSet<QString> claimed;
        for (const auto& copies : planned) {
            for (const TCopy& copy : copies) claimed.insert(TargetKey(copy.Target));
        }
        for (const int i : clashing) {
            TFoundMap& row = rows_[i];
            // Only a map whose file stands alone, its companions named after it, can take a new name: an engine's
            // index is known by its name, a chart's header names its picture, cells and overlays share their folder's
            // files. Such a map is left out when one of its own files clashes; a file that the maps of the folder
            // share keeps the copy there.
            if (!TakesNewName(row)) {
                // A file counts as the map's own if it is marked OfMap or bears the map's base
                // name. The map's file is always marked, so a clash on it leaves the map out.
                const auto ofItsOwn = [&](const TCopy& copy) {
                    const bool named =
                        BaseNameOf(copy.Target).compare(BaseNameOf(row.FileName), Qt::CaseInsensitive) == 0;
                    return clashTargets.contains(copy.Target) && (copy.OfMap || named);
                };
                const auto part = std::ranges::find_if(planned[i], ofItsOwn);
                if (part != planned[i].end()) {
                    leftOut[i] = true;
                    Fail(row.Folder + row.FileName,
                         Format(Translate("Install.KeepsItsName",
                                          "%s keeps its name, and a file of that name is in the "
                                          "copy folder already: it was not copied."),
                                QDir::toNativeSeparators(part->Target)));
                } else {
                    // Only shared files clash here. Their copies are dropped and the map itself is
                    // still copied.
                    std::erase_if(planned[i], [&](const TCopy& copy) { return clashTargets.contains(copy.Target); });
                }
                continue;
            }
            const QString base = BaseNameOf(row.FileName);
            const auto targetOf = [&](const TCopy& copy, const QString& newBase) {
                const auto renamed = RenamedAlike(row, copy.Source.mid(row.Folder.size()), newBase);
                return renamed ? FolderOf(copy.Target) + *renamed : copy.Target;
            };
            QString free;
            // Tries "Harbour (2)", "Harbour (3)" and so on until no renamed file of the row meets
            // one on disk or a claimed target. Numbering the whole set alike keeps image and world
            // file together.
            for (int number = 2; free.isEmpty(); ++number) {
                const QString candidate = FormatInvariant("%s (%d)", base, number);
                if (std::ranges::none_of(planned[i], [&](const TCopy& copy) {
                        const QString target = targetOf(copy, candidate);
                        // A file that keeps its name is not tested, since no number could ever
                        // free it and the loop would not end.
                        return target != copy.Target &&
                               (QFileInfo::exists(target) || claimed.contains(TargetKey(target)));
                    })) {
                    free = candidate;
                }
            }
            std::vector<TCopy> renamed;
            for (TCopy copy : planned[i]) {
                const QString target = targetOf(copy, free);
                // A file shared by the maps of the folder keeps its name; the one there stays as it is.
                if (target == copy.Target && QFileInfo(target).isFile() && !SameContents(copy.Source, target)) continue;
                copy.Target = target;
                // Claimed at once, so the next clashing row with the same base moves on to a
                // higher number.
                claimed.insert(TargetKey(target));
                renamed.push_back(copy);
            }
            planned[i] = std::move(renamed);
            // Has to follow the loop above, because targetOf finds companions by comparing them
            // with the old row.FileName.
            row.FileName = free + ExtensionOf(row.FileName);
        }
    }
    std::vector<TFoundMap> kept;
    for (int i = 0; i < int(rows_.size()); ++i) {
        if (leftOut[i]) continue;
        TFoundMap& row = rows_[i];
        for (TCopy copy : planned[i]) {
            // Rows left out shift the later ones: if row 1 of 0 to 2 goes, the copies of row 2
            // must point to 1, or a failed copy would block the wrong import.
            copy.Row = int(kept.size());
            copies_.push_back(std::move(copy));
        }
        // From here on Path() names the copy, which exists only once the copy steps have run.
        if (!planned[i].empty()) row.Folder = row.CopyDestination;
        kept.push_back(std::move(row));
    }
    rows_ = std::move(kept);
    copyFailed_.assign(rows_.size(), false);
}

// Returns the indices of rows with at least one clash, in rising order and each once, and collects
// the targets concerned for the question to the user. A target clashes when another source was
// planned for it earlier, or when a file of different content is already there. An identical file
// there is no clash.
std::vector<int> TMapInstaller::ClashingRows(const std::vector<std::vector<TCopy>>& planned,
                                             QStringList& targets) const {
    std::vector<int> rows;
    QHash<QString, QString> sourceOf;
    for (int i = 0; i < int(planned.size()); ++i) {
        bool clashes = false;
        for (const TCopy& copy : planned[i]) {
            const QString key = TargetKey(copy.Target);
            const auto earlier = sourceOf.constFind(key);
            // "A/chart.tif" and "B/chart.tif" sent to one target clash at the second, so the first
            // row may keep the name.
            const bool overEarlier = earlier != sourceOf.cend() && *earlier != copy.Source;
            // What cannot be written over, such as a folder of the name, fails the copy and is named then.
            const bool overThere = earlier == sourceOf.cend() && QFileInfo(copy.Target).isFile() &&
                                   !SameContents(copy.Source, copy.Target);
            if (overEarlier || overThere) {
                clashes = true;
                if (!targets.contains(copy.Target)) targets << copy.Target;
            }
            sourceOf.insert(key, copy.Source);
        }
        if (clashes) rows.push_back(i);
    }
    return rows;
}

// Describes the step about to run, as done_ counts the steps begun. Below copies_.size() it
// indexes copies_, then rows_, and after that collections_.
QString TMapInstaller::StepHeading() const {
    if (done_ < int(copies_.size())) return Translate("INS01000", "Copying files to hard drive.");
    if (done_ < int(copies_.size() + rows_.size())) return rows_[done_ - copies_.size()].Path();
    return Translate("Install.Collections", "Adding ENC chart collections.");
}

QString TMapInstaller::StepText() const {
    if (done_ < int(copies_.size())) {
        return Format("%s (%d of %d)", FileNameOf(copies_[done_].Source), done_ + 1, int(copies_.size()));
    }
    const int row = done_ - int(copies_.size());
    if (row < int(rows_.size())) return Format(Translate("Install.OfCount", "%d of %d"), row + 1, int(rows_.size()));
    const int collection = row - int(rows_.size());
    return collection < int(collections_.size()) ? collections_[collection].Name : QString();
}

// Performs one step and tells whether more remain, so the caller can show progress in between. A
// failed file does not end the run; refused notices and a cancel do.
bool TMapInstaller::Step() {
    if (Finished()) return false;
    // Advanced before the work, so that a Cancel from within can set done_ to the end and have it
    // stay there.
    const int step = done_++;
    if (step < int(copies_.size())) {
        Copy(copies_[step]);
    } else if (step < int(copies_.size() + rows_.size())) {
        // Asked at the first row, once the copies are made, because the charts' headers are read
        // from where the rows now point. The answer is remembered for the later rows.
        if (!noticesAccepted_ && !(noticesAccepted_ = AcceptNotices())) {
            Cancel();
            return false;
        }
        const int row = step - int(copies_.size());
        if (!copyFailed_[row]) Import(rows_[row]);
    } else {
        AddCollection(collections_[step - copies_.size() - rows_.size()]);
    }
    // Tested afresh after the work, as an import may have added a collection or cancelled the run.
    if (Finished()) update_.reset();
    return !Finished();
}

// Gathers the notices from the headers of BSB charts and puts each different text to the user
// once. The first refusal ends the questions and gives false. With no callback set, or no notices
// found, the answer is true.
bool TMapInstaller::AcceptNotices() {
    QStringList notices;
    for (const TFoundMap& row : rows_) {
        if (row.Format != ".KAP" && row.Format != ".CAP" && row.Format != ".GEO") continue;
        try {
            TBSBKappHeader header;
            header.LoadFromFile(row.Path());
            const QString text = header.NoticeLines.join("\r\n");
            if (!text.isEmpty() && !notices.contains(text, Qt::CaseInsensitive)) notices << text;
        } catch (const ECorvane&) {
            // Its import names the fault.
        }
    }
    return !AcceptNotice || std::ranges::all_of(notices, AcceptNotice);
}

void TMapInstaller::Cancel() {
    cancelled_ = true;
    // Moves past all remaining steps, so that the next Step returns false at once.
    done_ = StepCount();
    update_.reset();
}

void TMapInstaller::Fail(const QString& file, const QString& why) {
    // Avoids naming the file twice: a message that already contains its name stands alone, and
    // others become "path: message".
    failures_ << (why.contains(FileNameOf(file)) ? why : file + ": " + why);
}

void TMapInstaller::Copy(const TCopy& copy) {
    try {
        if (!QDir().mkpath(FolderOf(copy.Target))) {
            throw ECorvane(
                Format(Translate("Install.NoFolder", "The folder %s cannot be made."), FolderOf(copy.Target)));
        }
        CopyFileSafely(copy.Source, copy.Target);
    } catch (const ECorvane& error) {
        Fail(copy.Source, error.Message());
        // A companion that the map can do without leaves the map to its import; its own parts do not.
        if (copy.OfMap) copyFailed_[copy.Row] = true;
    }
}

// Sends a row to the handler for its format. ENC cells are only gathered here and handed over in
// the collection steps. Errors are recorded against the file and the next row goes on, but
// ECancelled from any handler ends the whole installation.
void TMapInstaller::Import(TFoundMap& row) {
    const QString path = row.Path();
    try {
        if (row.Format == ".000") {
            AddCells(row.EncCollection, row.LibraryFolder, {path});
        } else if (row.Format == ".S63") {
            ImportArchive(row);
        } else if (row.Format == ".CEL") {
            // Without a callback for it, the row passes with neither an import nor a failure; the
            // same holds for ".CPI" below.
            if (targets_.AddElevationFile) targets_.AddElevationFile(path);
        } else if (row.Format == ".CPI") {
            if (targets_.OpenPlacesFile) targets_.OpenPlacesFile(path);
        } else if (targets_.AskGrid && HasPlainWorldFile(path)) {
            // An image whose grid the user does not give is left out, without a word. Each image's question starts
            // from the standard grid, not from the answer for the one before.
            TGridAnswer grid = TDrgScanner::InitialGrid();
            if (const auto placed = PlaceWorldFileImage(path, grid, targets_.AskGrid))
                library_.AddMapToFolder('\\' + row.LibraryFolder, *placed);
        } else {
            library_.ImportMapFile(path, '\\' + row.LibraryFolder);
        }
    } catch (const ECancelled&) {
        Cancel();
    } catch (const ECorvane& error) {
        Fail(path, error.Message());
        // Noted in addition to the failure, so that maps the engine calibrates from their own data
        // can be listed apart.
        if (IsCalibratedByEngine(row)) needCalibration_ << path;
    }
}

// Unpacks a cell archive into a folder of its own name below ArchiveFolder and gathers its base
// cells for a collection. A name that JoinInside refuses ends the import of this archive before
// anything is made.
void TMapInstaller::ImportArchive(const TFoundMap& row) {
    const QString name = row.FileName.left(row.FileName.size() - ArchiveSuffix.size());
    const auto target = JoinInside(ArchiveFolder, name);
    if (!target) throw ECorvane(Translate("Install.BadArchiveName", "The archive's name cannot be a folder."));
    QDir().mkpath(*target);
    const TZipReader archive = TZipReader::Open(row.Path());
    // Checked for all entries before the first is extracted, so that a lack of room shows before
    // files are written.
    archive.CheckRoom(archive.Entries(), *target);
    QStringList cells;
    TSaveBatch batch;
    for (const TZipEntry& entry : archive.Entries()) {
        const auto file = archive.Extract(entry, *target, batch);
        if (!file) {
            // Such a member is reported and skipped, and the remaining members are still
            // extracted.
            Fail(row.Path(),
                 Format(Translate("Install.MemberOutside", "The member %s would leave its folder."), entry.Name));
            continue;
        }
        if (IsArchiveCell(entry.Name)) cells << *file;
    }
    // Must precede AddCells: the cells' paths are used later, in the collection step, and have to
    // be in place by then.
    batch.Commit();
    AddCells(row.EncCollection, row.LibraryFolder, cells);
}

// Merges cells that share collection name and library folder, whatever the case, so that ten rows
// of one pack become one call to AddEncCollection. An archive without base cells adds no empty
// collection.
void TMapInstaller::AddCells(const QString& name, const QString& libraryFolder, const QStringList& cells) {
    if (cells.isEmpty()) return;
    const auto same = std::ranges::find_if(collections_, [&](const TCollection& c) {
        return c.Name.compare(name, Qt::CaseInsensitive) == 0 &&
               c.LibraryFolder.compare(libraryFolder, Qt::CaseInsensitive) == 0;
    });
    if (same != collections_.end()) {
        same->Cells << cells;
    } else {
        collections_.push_back({name, libraryFolder, cells});
    }
}

void TMapInstaller::AddCollection(const TCollection& collection) {
    if (!targets_.AddEncCollection) {
        // Each cell gets its own failure, so the user sees which charts are missing.
        for (const QString& cell : collection.Cells) {
            Fail(cell, Translate("Install.NoEnc", "ENC charts are not supported in this edition."));
        }
        return;
    }
    try {
        targets_.AddEncCollection(collection.Cells, collection.Name, '\\' + collection.LibraryFolder);
    } catch (const ECollectionCancelled&) {
        // Cancelling one collection counts as its failure and the next still runs, while the
        // general ECancelled below stops everything. Handlers are tried from the top, so this
        // order decides which applies.
        Fail(collection.Name, Translate("Install.EncCancelled", "Cancelled; none of its charts were added."));
    } catch (const ECancelled&) {
        Cancel();
    } catch (const ECorvane& error) {
        Fail(collection.Name, error.Message());
    }
}
