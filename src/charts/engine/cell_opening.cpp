#include "charts/engine/cell_opening.h"

#include <QDir>
#include <QRegularExpression>
#include <QScopeGuard>

#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "core/crypto/md5.h"
#include "platform/files.h"
#include "platform/format.h"
#include "platform/paths.h"
#include "platform/user_folders.h"

namespace {

/// The third character of a cell's name is its navigational purpose.
constexpr int PurposeAt = 2;
constexpr int CellNameLength = 8;
constexpr int LastUpdateNumber = 999;

bool SameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

/// Some producers write the purposes 1 to 6 as the letters I to N.
QString WithOtherPurposeSpelling(QString name) {
    static const QString spellings = "123456IJKLMN";
    const qsizetype index = name.size() > PurposeAt + 1 ? spellings.indexOf(name[PurposeAt].toUpper()) : -1;
    if (index >= 0) name[PurposeAt] = spellings[(index + spellings.size() / 2) % spellings.size()];
    return name;
}

QString NameWithoutPurpose(const QString& path) {
    QString name = BaseNameOf(path).toUpper();
    if (name.size() == CellNameLength && name[PurposeAt] >= '1' && name[PurposeAt] <= '9') name[PurposeAt] = '/';
    return name;
}

bool BelongsToCell(const QString& name, const QString& cellName) {
    const QString base = BaseNameOf(name);
    const QString cellBase = BaseNameOf(cellName);
    return name.size() == cellName.size() &&
           (SameName(base, cellBase) || SameName(base, WithOtherPurposeSpelling(cellBase)));
}

/// The update files of a cell by their names in upper case, so that one file stands for each update. Every file is
/// read where it lies: copies would only be written, read once and deleted again.
using TUpdateFiles = std::map<QString, QString>;

/// Adds the updates of the cell that lie beside `path`. A name that is there already keeps its file.
void GatherUpdatesOfCell(const QString& path, TUpdateFiles& updates) {
    const QDir folder = QFileInfo(path).absoluteDir();
    for (const QString& name : folder.entryList(QDir::Files)) {
        if (!BelongsToCell(name, FileNameOf(path)) || HasExtension(name, ".000")) continue;
        const QString source = folder.filePath(name);
        if (!updates.contains(name.toUpper()) && IsPlainS57File(source)) updates.emplace(name.toUpper(), source);
    }
}

/// The path of update `number` of the cell named `cellName`, under its name or the other spelling of its purpose;
/// empty when there is none.
QString GatheredUpdate(const TUpdateFiles& updates, const QString& cellName, int number) {
    const QString name = ChangeExtension(cellName.toUpper(), FormatInvariant(".%3.3d", number));
    for (const QString& spelling : {name, WithOtherPurposeSpelling(name)})
        if (const auto found = updates.find(spelling); found != updates.end()) return found->second;
    return {};
}

/// The folder that holds the exchange set, or else the cell's own.
QString UpdateSearchRoot(const QString& cellPath) {
    const QString folder = WithTrailingSlash(QFileInfo(cellPath).absolutePath());
    const qsizetype exchangeSet = folder.lastIndexOf("/ENC_ROOT/", -1, Qt::CaseInsensitive);
    return exchangeSet >= 0 ? folder.left(exchangeSet + 1) : folder;
}

QStringList SearchUpdates(const QString& cellPath) {
    static std::mutex lock;
    static TS57UpdateList list;
    const std::lock_guard guard(lock);
    list.SetRoot(UpdateSearchRoot(cellPath));
    return list.FindUpdates(cellPath);
}

/// Settings that cannot be saved are no reason to show no chart.
void FlushSettings() {
    try {
        Settings::Flush();
    } catch (const EFileError& error) {
        qWarning("%s", error.what());
    }
}

void ForgetOpening() {
    EncSettingsKey().DeleteValue("Opening");
    FlushSettings();
}

bool LoadCachedCell(const QString& cacheFile, const QString& cellPath, TS57File& cell) {
    if (!QFile::exists(cacheFile)) return false;
    const TS57Info base = TS57Info::LoadFromFile(cellPath);
    try {
        // The cache is this program's own, and is only ever replaced whole: its 8 MB need not be copied.
        cell.LoadFromFile(cacheFile, TIso8211::TAccess::Mapped);
        if (cell.Info.DataSetName == base.DataSetName && cell.Info.Edition == base.Edition &&
            cell.Info.UpdateNumber >= base.UpdateNumber) {
            return true;
        }
    } catch (const ECorvane& error) {
        qWarning("%s: %s", qUtf8Printable(cacheFile), error.what());
    }
    QFile::remove(cacheFile);
    return false;
}

/// Without a cache file the cell is only merged again the next time.
void StoreCachedCell(const QString& cacheFile, const std::function<QByteArray()>& contents) {
    try {
        SaveFile(cacheFile, contents());
    } catch (const EFileError& error) {
        qWarning("%s", error.what());
    }
}

/// The cell at `cellPath`, or its copy in the cache, with the updates that are not in it yet, of those gathered.
/// `loaded` is called once the cell's records are read, before any update is merged.
TS57File MergeUpdates(const QString& cellPath, const TUpdateFiles& gathered, const QString& cacheFile, bool& changed,
                      const std::function<void()>& loaded) {
    TS57File cell;
    if (!LoadCachedCell(cacheFile, cellPath, cell)) cell.LoadFromFile(cellPath);
    loaded();
    const int loadedNumber = cell.Info.UpdateNumber;
    QStringList updates;
    for (int number = std::clamp(loadedNumber, 0, LastUpdateNumber) + 1; number <= LastUpdateNumber; ++number) {
        const QString update = GatheredUpdate(gathered, FileNameOf(cellPath), number);
        if (update.isEmpty()) break;
        updates += update;
    }
    QStringList misfits;
    cell.ApplyNewerUpdateFiles(updates, &misfits);
    changed = cell.Info.UpdateNumber != loadedNumber;
    return cell;
}

/// Hands the cell to `open` while a helper writes it to the cache, which takes as long as a good part of building
/// the chart. Both only read the cell. An exception of either passes on once both have ended.
void OpenWhileCaching(const TS57File& cell, const QString& cacheFile,
                      const std::function<void(const TS57File&)>& open) {
    std::exception_ptr failure;
    std::jthread writer([&] {
        try {
            StoreCachedCell(cacheFile, [&] { return cell.WriteRecords(); });
        } catch (...) {
            failure = std::current_exception();
        }
    });
    open(cell);
    writer.join();
    if (failure) std::rethrow_exception(failure);
}

}  // namespace

Settings EncSettingsKey() {
    return AppSettings("ENC");
}

Settings EncErrorFilesKey() {
    return EncSettingsKey().Sub("Error Files\\4.5.0");
}

bool IsErrorFile(const QString& fileName) {
    const Settings key = EncErrorFilesKey();
    return std::ranges::any_of(key.ValueNames(),
                               [&](const QString& name) { return SameName(key.ReadString(name), fileName); });
}

void AddErrorFile(const QString& fileName) {
    if (IsErrorFile(fileName)) return;
    const Settings key = EncErrorFilesKey();
    int number = 0;
    while (key.Find(QString::number(number))) ++number;
    key.WriteString(QString::number(number), fileName);
}

QString EncCacheFolder() {
    return GetMyDocumentsFolder() + "Corvane/Maps/ENC Cache/";
}

QString EncCacheFileName(const QString& cellPath) {
    const QString digest = Md5HexOfString(cellPath);
    return EncCacheFolder() + digest.left(2) + '/' + digest.mid(2, 2) + '/' + digest.mid(4);
}

void ClearEncCache() {
    constexpr int FolderDigits = 2;
    constexpr int FileDigits = 28;
    const auto entries = [](const QDir& folder, int digits, QDir::Filter kind) {
        return folder.entryList({QString("[0-9A-F]").repeated(digits)}, kind | QDir::CaseSensitive | QDir::NoSymLinks);
    };
    const QDir cache(EncCacheFolder());
    for (const QString& first : entries(cache, FolderDigits, QDir::Dirs)) {
        const QDir outer(cache.filePath(first));
        for (const QString& second : entries(outer, FolderDigits, QDir::Dirs)) {
            QDir inner(outer.filePath(second));
            for (const QString& file : entries(inner, FileDigits, QDir::Files)) inner.remove(file);
            outer.rmdir(second);
        }
        cache.rmdir(first);
    }
}

bool IsPlainS57File(const QString& fileName) {
    static const QRegularExpression leader(R"(^\d{5}3LE1 09\d{5}...[1-9][1-9]04)",
                                           QRegularExpression::DotMatchesEverythingOption);
    return leader.match(QString::fromLatin1(TInputFile(fileName).ReadUpTo(0, Iso8211LeaderSize))).hasMatch();
}

void OpenMergedCell(const QString& fileName, bool searchUpdateFiles, const std::function<void(const TS57File&)>& open,
                    bool noteOpening) {
    if (!IsPlainS57File(fileName) || IsErrorFile(fileName)) return;
    // Joined once the tidying up below is done.
    std::jthread freeing;
    const auto tidyUp = qScopeGuard([noteOpening] {
        if (noteOpening) ForgetOpening();
    });
    // The files beside the cell come first: those found elsewhere may belong to another edition.
    TUpdateFiles updates;
    GatherUpdatesOfCell(fileName, updates);
    if (searchUpdateFiles) {
        // The updates of one name in one folder give the same files: the folder is looked through once.
        const auto place = [](const QString& path) { return FolderOf(path) + BaseNameOf(path).toUpper(); };
        QSet<QString> gathered{place(fileName)};
        for (const QString& update : SearchUpdates(fileName)) {
            if (!gathered.contains(place(update))) GatherUpdatesOfCell(update, updates);
            gathered.insert(place(update));
        }
    }
    // The marker goes to the disk on another core while the cell's bytes are read and split into records, which two
    // syncs of the settings file can take longer than on a busy disk. It is there before any update is merged and
    // any feature built.
    std::jthread noting;
    if (noteOpening) {
        EncSettingsKey().WriteString("Opening", fileName);
        noting = std::jthread(FlushSettings);
    }
    const QString cacheFile = EncCacheFileName(fileName);
    bool changed = false;
    TS57File cell = MergeUpdates(fileName, updates, cacheFile, changed, [&] {
        if (noting.joinable()) noting.join();
    });
    if (changed) {
        cell.StoreUpdateNumber();
        OpenWhileCaching(cell, cacheFile, open);
    } else {
        open(cell);
    }
    // Another core frees the cell's 100,000 fields while the settings are saved and the work folder is emptied.
    freeing = std::jthread([doomed = std::make_unique<TS57File>(std::move(cell))]() mutable { doomed.reset(); });
}

void TS57UpdateList::SetRoot(const QString& folder) {
    if (folder != root_) files_.reset();
    root_ = folder;
}

QStringList TS57UpdateList::FindUpdates(const QString& cellFileName) {
    static const QRegularExpression updateExtension(R"(\.(?!000)\d{3}$)");
    if (!files_) files_ = FindFiles(root_, "*.???", Search::Recursive).filter(updateExtension);
    const QString wanted = NameWithoutPurpose(cellFileName);
    QStringList updates;
    for (const QString& path : *files_) {
        if (NameWithoutPurpose(path) == wanted) updates += path;
    }
    return updates;
}
