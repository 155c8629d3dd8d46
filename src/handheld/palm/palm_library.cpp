/*
 * Keeps waypoints, routes, tracks and maps in memory and mirrors each list in its own file, in a
 * folder that several library objects may share through a lock file. A change runs between
 * BeginUpdate and EndUpdate; the outermost EndUpdate writes the lists flagged as changed, leaves a
 * note file, emits Changed and releases the lock. Other libraries see the note through their
 * watcher and call Reload, which passes over lists with unsaved changes. The state kept from each
 * read decides whether a later save may replace the file, so reading has to come before saving.
 */
#include "handheld/palm/palm_library.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QLockFile>
#include <QUuid>

#include "core/crypto/crc.h"
#include "core/translate.h"
#include "platform/byte_stream.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/settings.h"
#include "platform/user_folders.h"

namespace {

constexpr std::int32_t FileVersion = 1;
constexpr int ListGrowth = 50;
/// A lock held longer than this by a live process is taken for a hang.
constexpr int LockWaitMs = 60'000;
constexpr char GroupFolder[] = ".";
constexpr char NotePattern[] = "Palm-*.change";
/// Notes of libraries that have ended are tidied away after this many days.
constexpr int NoteDays = 7;

// What sets the four list files apart: the name, the text after the common signature bytes, and
// the messages for a file that ends early or holds an impossible record length.
struct TFileKind {
    const char* FileName;
    const char* Signature;
    const char* ShortRead;
    const char* Invalid;
};

constexpr TFileKind WaypointFile{"Waypoints.PWP", "PALMWAYPOINT", "Invalid waypoint file - Short read",
                                 "Invalid waypoint file"};
constexpr TFileKind RouteFile{"Routes.PRT", "PALMROUTE", "Invalid route file - Short read", "Invalid route file"};
constexpr TFileKind TrackFile{"Tracks.PTR", "PALMTRACK", "Invalid track file - Short read", "Invalid track file"};
constexpr TFileKind MapFile{"Maps.PML", "PALMMAP", "Invalid map file - Short read", "Invalid map file"};

Settings PalmSettings(const QString& section) {
    return Settings("Software\\Corvane\\Palm").Sub(section);
}

QByteArray SignatureOf(const TFileKind& kind) {
    return QByteArray("\x0C\x4F\x52\x56\x0A\x4E") + kind.Signature;
}

// Signature, version and a CRC over both. For waypoints that is 6 + 12 + 4 + 4 = 26 bytes, the
// size that HeaderSize skips.
QByteArray MakePalmFileHeader(const TFileKind& kind) {
    ByteWriter out;
    out.Bytes(SignatureOf(kind)).I32(FileVersion);
    out.U32(Crc32(out.Data()));
    return out.Data();
}

/// Checks the header at the start of the file's bytes. True when this program's version is at least the file's,
/// compared unsigned.
bool ReadPalmFileHeader(const QByteArray& bytes, const TFileKind& kind) {
    const QByteArray signature = SignatureOf(kind);
    const qsizetype size = signature.size() + 4;
    if (bytes.size() < size + 4) throw EPalmException("Short Read");
    if (!bytes.startsWith(signature)) throw EPalmException("Invalid File Header");
    ByteReader in(bytes);
    in.Seek(signature.size());
    const std::uint32_t version = in.U32();
    // The checksum covers the header alone, up to and including the version; damage among the
    // records shows only when they are read.
    if (Crc32(QByteArrayView(bytes).first(size)) != in.U32()) throw EPalmException("Invalid File Header CRC");
    return static_cast<std::uint32_t>(FileVersion) >= version;
}

std::size_t HeaderSize(const TFileKind& kind) {
    return SignatureOf(kind).size() + 8;
}

/// The folder text of a group; empty at the end of the file.
QByteArray ReadFolderText(ByteReader& in) {
    if (in.AtEnd()) return {};
    const std::size_t start = in.Position();
    const QByteArrayView rest = in.View(in.Remaining());
    // The view serves to find the closing zero, so the position is put back before the text itself
    // is taken.
    in.Seek(start);
    const qsizetype end = rest.indexOf('\0');
    if (end < 0) throw ECorvane("Premature end of file");
    const QByteArray text = in.Bytes(end);
    in.Skip(1);
    // An empty folder text is returned as ".", since an empty result tells ReadRecords that the
    // file has ended.
    return text.isEmpty() ? QByteArray(GroupFolder) : text;
}

/// The records that can be read; `unreadable`, when given, counts those that cannot.
template <class Record>
std::vector<Record> ReadRecords(ByteReader& in, const TFileKind& kind, auto&& error, int* unreadable = nullptr,
                                std::vector<Record>* absent = nullptr) {
    // All groups are flattened into one list, and their folder texts are dropped. WriteRecords
    // later puts everything under a single group.
    std::vector<Record> records;
    while (!ReadFolderText(in).isEmpty()) {
        try {
            const std::int32_t count = in.I32();
            for (std::int32_t i = 0; i < count; ++i) {
                const std::int32_t length = in.I32();
                // A length below 4, negative ones included, condemns the whole file, because the
                // place of the next record is then in doubt.
                if (length < 4) throw error(kind.Invalid);
                const QByteArray bytes = in.Bytes(length);
                Record record;
                try {
                    // The record's bytes have been taken in full by now, so after a failure the
                    // reader already stands at the next record and the loop can go on.
                    record.LoadFromString(bytes);
                } catch (const ECorvane&) {
                    if (unreadable) ++*unreadable;
                    continue;
                }
                if constexpr (std::is_same_v<Record, TPalmMapRec>) {
                    // Not offered while its drive is away, and written back so that it is listed again later.
                    if (!QFileInfo::exists(record.Path)) {
                        if (absent) absent->push_back(std::move(record));
                        continue;
                    }
                }
                if (records.size() == records.capacity()) records.reserve(records.size() + ListGrowth);
                records.push_back(std::move(record));
            }
        } catch (const EBadData&) {
            throw error(kind.ShortRead);
        }
    }
    return records;
}

QByteArray WriteRecords(const TFileKind& kind, auto& records) {
    ByteWriter out;
    // The two bytes are the dot and its terminating zero, which ReadFolderText looks for.
    out.Bytes(MakePalmFileHeader(kind)).Bytes(QByteArray(GroupFolder, 2));
    out.I32(static_cast<std::int32_t>(records.size()));
    for (auto& record : records) {
        const QByteArray bytes = record.SaveToString();
        out.I32(static_cast<std::int32_t>(bytes.size())).Bytes(bytes);
    }
    return out.Data();
}

/// A copy beside a file that could not be read, under a name not yet taken.
void KeepDamagedCopy(const QString& path) {
    QString copy = path + ".damaged";
    // A taken name gets a number from 2 up, so earlier copies survive: ".damaged", ".damaged2",
    // ".damaged3".
    for (int n = 2; QFileInfo::exists(copy); ++n) copy = path + ".damaged" + QString::number(n);
    CopyFileSafely(path, copy);
}

bool SameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

template <class Record>
int IndexByName(const std::vector<Record>& list, const QString& name, bool fullNamesFirst) {
    const auto find = [&](auto field) {
        const auto it = std::ranges::find_if(list, [&](const Record& r) { return SameName(r.*field, name); });
        return it == list.end() ? -1 : static_cast<int>(it - list.begin());
    };
    if constexpr (requires { &Record::FullName; }) {
        // The whole list is searched by one field before the other is tried, so a late match on
        // the preferred field beats an early match on the other. Record types without a FullName
        // are sought by Name alone.
        const int first = fullNamesFirst ? find(&Record::FullName) : find(&Record::Name);
        return first >= 0 ? first : fullNamesFirst ? find(&Record::Name) : find(&Record::FullName);
    } else {
        return find(&Record::Name);
    }
}

/// A name of at most eight characters that `taken` does not answer to.
QString MakeUniqueName(const QString& name, const std::function<bool(const QString&)>& taken, const char* failure) {
    if (!taken(name.left(PalmShortNameLength))) return name.left(PalmShortNameLength);
    int digits = 1;
    // The number replaces the end of the name: when "Lighthou" is taken, "Lightho1" to "Lightho9"
    // are tried, then "Lighth10" and so on up to four digits. A short name simply grows, as "Home"
    // to "Home1". After 9999 attempts it gives up with `failure`.
    for (int limit = 10; digits <= 4; ++digits, limit *= 10) {
        for (int n = limit / 10; n < limit; ++n) {
            const QString candidate = name.left(PalmShortNameLength - digits) + QString::number(n);
            if (!taken(candidate)) return candidate;
        }
    }
    throw EPalmException(failure);
}

}  // namespace

QString TPalmLib::DefaultDataFolder() {
    QString folder = PalmSettings("Directory").ReadString("Base");
    if (folder.isEmpty()) folder = GetAppDataFolder() + "Corvane/Palm/Data";
    return QDir::cleanPath(folder);
}

bool TPalmLib::DebugWanted() {
    return Settings("Software\\Corvane\\Palm").ReadBool("Debug");
}

TPalmLib::TPalmLib(const QString& dataFolder, QObject* parent)
    : QObject(parent), dataFolder_(QDir::cleanPath(dataFolder)) {
    ForceFolders(dataFolder_);
    lockFile_ = std::make_unique<QLockFile>(dataFolder_ + "/Palm.lock");
    // With a stale time of 0, age alone does not make a lock stale, so a slow but living holder is
    // not robbed of it; those who wait give up after LockWaitMs.
    lockFile_->setStaleLockTime(0);
    // Each library object writes its note under a name of its own, which lets CheckChangeNotes
    // pass over the changes it made itself.
    noteName_ = QString("Palm-%1.change").arg(QUuid::createUuid().toString(QUuid::WithoutBraces));
    // The four files are read under one lock, so another library cannot save a list between two of
    // them. A timeout here leaves the constructor with EPalmLockTimeout.
    Lock();
    for (const auto load :
         {&TPalmLib::LoadWaypoints, &TPalmLib::LoadRoutes, &TPalmLib::LoadTracks, &TPalmLib::LoadMaps}) {
        try {
            (this->*load)();
        } catch (const ECorvane&) {
            // The list stays empty, the file is not replaced, and `ReadProblems` says why.
        }
    }
    ReadSettings(true);
    RemoveOldNotes();
    Unlock();
    // The first look just records the notes that are present. There is nothing to compare them
    // with yet, so no reload follows.
    CheckChangeNotes();
    watcher_ = new QFileSystemWatcher({dataFolder_}, this);
    connect(watcher_, &QFileSystemWatcher::directoryChanged, this, [this] {
        try {
            CheckChangeNotes();
        } catch (const ECorvane&) {
            // A reload that fails leaves the lists as they are until the next change.
        }
    });
}

TPalmLib::~TPalmLib() {
    // The note stays, so that a library that has not yet looked still learns of the last change.
    delete watcher_;
    // A lock left by an update that was not ended is given back at once, whatever its depth.
    if (lockCount_ > 0) lockFile_->unlock();
}

// Settings ------------------------------------------------------------------------------------------------------------

template <class Value, class Store>
void TPalmLib::ChangeSetting(Value& field, const Value& value, Store store) {
    // Setting the value already held takes no lock, writes nothing and sends no signal.
    if (value == field) return;
    BeginUpdate();
    field = value;
    anythingChanged_ = true;
    store();
    EndUpdate();
}

void TPalmLib::SetUserName(const QString& name) {
    ChangeSetting(userName_, name, [&] { PalmSettings("Palm").WriteString("UserName", name); });
}

void TPalmLib::SetSyncMethod(std::uint8_t method) {
    ChangeSetting(syncMethod_, method, [&] { PalmSettings("Sync").WriteInt("Method", method); });
}

void TPalmLib::SetCompression(std::uint8_t code) {
    ChangeSetting(compression_, code, [&] { PalmSettings("Map").WriteInt("Compression", code); });
}

void TPalmLib::SetPixelFormat(std::uint8_t code) {
    ChangeSetting(pixelFormat_, code, [&] { PalmSettings("Map").WriteInt("PixelFormat", code); });
}

void TPalmLib::SetUpdateAllMaps(bool update) {
    ChangeSetting(updateAllMaps_, update, [&] { PalmSettings("Map").WriteBool("Update All", update); });
}

int TPalmLib::GetZoomLevel(int index) const {
    if (index < 0 || index >= GetZoomLevelCount()) throw EPalmException("Invalid Zoom Level Index");
    return zoomLevels_[index];
}

void TPalmLib::ClearZoomLevels() {
    zoomLevels_.clear();
    PalmSettings("Map").WriteInt("Scale Count", 0);
}

void TPalmLib::SetZoomLevels(const std::vector<int>& percents) {
    if (percents.empty()) {
        ClearZoomLevels();
        return;
    }
    zoomLevels_ = percents;
    WriteZoomLevels();
    anythingChanged_ = true;
}

void TPalmLib::WriteZoomLevels() const {
    const Settings map = PalmSettings("Map");
    for (std::size_t i = 0; i < zoomLevels_.size(); ++i) map.WriteInt(QString("Scale %1").arg(i), zoomLevels_[i]);
    // The count goes last, so while the list grows a reader does not meet a count that reaches
    // past the levels written so far. Levels of a longer earlier list stay in the settings but are
    // not read.
    map.WriteInt("Scale Count", static_cast<int>(zoomLevels_.size()));
}

void TPalmLib::ReadSettings(bool fromCreation) {
    userName_ = PalmSettings("Palm").ReadString("UserName", userName_);
    const Settings map = PalmSettings("Map");
    compression_ = static_cast<std::uint8_t>(map.ReadInt("Compression", compression_));
    pixelFormat_ = static_cast<std::uint8_t>(map.ReadInt("PixelFormat", pixelFormat_));
    updateAllMaps_ = map.ReadBool("Update All", updateAllMaps_);
    syncMethod_ = static_cast<std::uint8_t>(PalmSettings("Sync").ReadInt("Method", syncMethod_));
    // At creation a missing count falls back to the levels the object starts with, later to none.
    // The clamp bounds the loop against a senseless stored value: 5000 is read as 100 and -3 as 0.
    const int count = std::clamp(map.ReadInt("Scale Count", fromCreation ? GetZoomLevelCount() : 0), 0, 100);
    std::vector<int> levels;
    for (int i = 0; i < count; ++i) {
        // On a reload a level missing within the count is taken as 100 percent.
        const int fallback = !fromCreation ? 100 : i < GetZoomLevelCount() ? zoomLevels_[i] : 0;
        levels.push_back(map.ReadInt(QString("Scale %1").arg(i), fallback));
    }
    if (levels.empty()) {
        ClearZoomLevels();
    } else {
        zoomLevels_ = std::move(levels);
    }
}

// Updates and locking -------------------------------------------------------------------------------------------------

void TPalmLib::Lock() {
    // Only the outermost call touches the lock file; nested calls just count. After a timeout the
    // count is unchanged, so no Unlock is owed.
    if (lockCount_ == 0 && !lockFile_->tryLock(LockWaitMs)) throw EPalmLockTimeout("Error locking palm directory");
    ++lockCount_;
}

void TPalmLib::Unlock() {
    if (lockCount_ <= 0) return;
    if (--lockCount_ == 0) lockFile_->unlock();
}

void TPalmLib::BeginUpdate() {
    // The lock comes before the count, so a timeout leaves no open update behind.
    if (updateCount_ == 0) Lock();
    ++updateCount_;
}

void TPalmLib::EndUpdate() {
    // An end without a beginning is ignored. Of nested ends only the last one writes, which turns
    // many changes into one save.
    if (updateCount_ <= 0) return;
    if (--updateCount_ > 0) return;
    WriteAndUnlock();
}

void TPalmLib::WriteAndUnlock(bool tellAgain) {
    std::optional<ECorvane> failure;
    try {
        WriteChanged(tellAgain);
    } catch (const ECorvane& error) {
        // Held back until the note, the signal and the unlock are done, so that a failed write
        // still releases the folder and listeners still learn of the change in memory.
        failure = error;
    }
    if (anythingChanged_) {
        LeaveChangeNote();
        // Cleared before the signal, so that an update begun by a receiver does not announce this
        // change a second time. The lock is still held at that point, and a receiver's own update
        // nests in it.
        anythingChanged_ = false;
        emit Changed();
    }
    Unlock();
    if (failure) throw EPalmException(failure->Message());
}

void TPalmLib::WriteChanged(bool tellAgain) {
    std::optional<ECorvane> failure;
    // A list stays changed until it is written, so that each later write tries it again. Of a failure that the user
    // has been told, only a save of the libraries tells again.
    const auto write = [&](List list, void (TPalmLib::*save)()) {
        // Each list is tried even when an earlier one has failed; the first failure worth telling
        // is thrown once all four are through.
        bool& changed = ChangedFlag(list);
        if (!changed) return;
        QString& told = failuresTold_[static_cast<int>(list)];
        try {
            (this->*save)();
            changed = false;
            told.clear();
        } catch (const ECorvane& error) {
            // If the disk stays full, the first write reports it and later ones keep quiet while
            // the message is the same. A different message is told, and so is the same one after a
            // success, which clears the remembered text.
            if (!failure && (tellAgain || error.Message() != told)) failure = error;
            told = error.Message();
        }
    };
    write(List::Waypoints, &TPalmLib::SaveWaypoints);
    write(List::Routes, &TPalmLib::SaveRoutes);
    write(List::Tracks, &TPalmLib::SaveTracks);
    write(List::Maps, &TPalmLib::SaveMaps);
    if (failure) throw *failure;
}

void TPalmLib::SaveAll() {
    Lock();
    // Flags every list, so all four files are rewritten even when nothing has changed.
    waypointsChanged_ = routesChanged_ = tracksChanged_ = mapsChanged_ = anythingChanged_ = true;
    WriteAndUnlock(true);
}

void TPalmLib::SaveChanges() {
    if (!HasUnsavedChanges()) return;
    Lock();
    WriteAndUnlock(true);
}

bool TPalmLib::HasUnsavedChanges() const {
    return waypointsChanged_ || routesChanged_ || tracksChanged_ || mapsChanged_;
}

void TPalmLib::Reload() {
    Lock();
    // One unreadable file does not keep the others from being read. The first error is thrown at
    // the end, after the lock is released and Changed has been sent.
    std::optional<ECorvane> failure;
    for (const auto& [list, load] : {std::pair{List::Waypoints, &TPalmLib::LoadWaypoints},
                                     {List::Routes, &TPalmLib::LoadRoutes},
                                     {List::Tracks, &TPalmLib::LoadTracks},
                                     {List::Maps, &TPalmLib::LoadMaps}}) {
        // A change that is not yet in its file is not undone by the file.
        if (ChangedFlag(list)) continue;
        try {
            (this->*load)();
        } catch (const ECorvane& error) {
            if (!failure) failure = error;
        }
    }
    ReadSettings(false);
    Unlock();
    emit Changed();
    if (failure) throw *failure;
}

void TPalmLib::LeaveChangeNote() {
    // The number makes each note differ from the one before, and the content is what
    // CheckChangeNotes compares. Library objects in one process share the counter, but their notes
    // have different names.
    static std::uint64_t serial = 0;
    try {
        SaveFile(dataFolder_ + '/' + noteName_, QByteArray::number(++serial));
    } catch (const EFileError&) {
        // The others then learn of the change at their next reload.
    }
}

void TPalmLib::RemoveOldNotes() {
    const QDateTime oldest = QDateTime::currentDateTimeUtc().addDays(-NoteDays);
    for (const QFileInfo& note : QDir(dataFolder_).entryInfoList({NotePattern}, QDir::Files)) {
        // Removing a note also alters what other running libraries see in the folder, which costs
        // them one reload.
        if (note.lastModified().toUTC() < oldest) QFile::remove(note.filePath());
    }
}

void TPalmLib::CheckChangeNotes() {
    // Collects name and content of every note but its own. Sorting by name makes the same notes
    // give the same bytes, and a new, altered or removed note all show as a difference.
    QByteArray seen;
    const QDir folder(dataFolder_);
    for (const QFileInfo& note : folder.entryInfoList({NotePattern}, QDir::Files, QDir::Name)) {
        if (note.fileName() == noteName_) continue;
        QFile file(note.filePath());
        seen += note.fileName().toUtf8() + ':' + (file.open(QIODevice::ReadOnly) ? file.read(64) : QByteArray()) + ';';
    }
    // A null `noteSeen_` means that no look has been taken yet. Having looked and found nothing is
    // stored as an empty but non-null array, so the first note to appear later does cause a
    // reload.
    const bool changed = seen != noteSeen_ && !noteSeen_.isNull();
    noteSeen_ = seen.isNull() ? QByteArray("") : seen;
    // What was seen is stored before reloading, so a reload that fails is not repeated for the
    // same notes.
    if (changed) Reload();
}

// Files ---------------------------------------------------------------------------------------------------------------

namespace {

/// The reader after the header, or none when the file is missing or newer. Throws EPalmException when the header
/// is damaged.
std::optional<ByteReader> OpenPalmFile(const QString& path, const TFileKind& kind) {
    if (!QFileInfo::exists(path)) return std::nullopt;
    const QByteArray bytes = ReadWholeFile(path);
    if (!ReadPalmFileHeader(bytes, kind)) return std::nullopt;
    ByteReader in(bytes);
    in.Seek(HeaderSize(kind));
    return in;
}

QString NativePath(const QString& folder, const TFileKind& kind) {
    return QDir::toNativeSeparators(folder + '/' + kind.FileName);
}

/// Replaces `list` with the file's records; a file that is missing or newer leaves it as it was. Throws `error`
/// when the file is damaged.
template <class Record>
TPalmLib::TReadState LoadList(const QString& folder, const TFileKind& kind, std::vector<Record>& list, auto&& error,
                              std::vector<Record>* absent = nullptr) {
    auto in = OpenPalmFile(folder + '/' + kind.FileName, kind);
    if (!in) {
        // A missing file gives the default state, neither whole nor refused, so a later save may
        // create it. A newer file is refused, and SaveListFile will not write over it.
        if (!QFileInfo::exists(folder + '/' + kind.FileName)) return {};
        return {.Refused = true,
                .Problem = Translate("Palm.NewerRead", "\"%1\" was written by a newer version and could not be read.")
                               .arg(NativePath(folder, kind))};
    }
    int unreadable = 0;
    std::vector<Record> absentNow;
    // The records are read completely before `list` is assigned, so a damaged file that throws
    // leaves both `list` and `absent` as they were.
    list = ReadRecords<Record>(*in, kind, error, &unreadable, &absentNow);
    if (absent) *absent = std::move(absentNow);
    if (unreadable == 0) return {.Whole = true};
    // Some entries were skipped, but the file is not refused: a later save goes ahead, and
    // SaveList first puts a copy of the file aside.
    return {.Problem = Translate("Palm.RecordsUnread", "%1 entries of \"%2\" could not be read.")
                           .arg(unreadable)
                           .arg(NativePath(folder, kind))};
}

template <class Record>
void SaveList(const QString& folder, const TFileKind& kind, std::vector<Record>& list) {
    // The file is judged as it stands now, not as it was at the last load.
    const QString path = folder + '/' + kind.FileName;
    if (QFileInfo::exists(path)) {
        bool newer = false;
        int unreadable = 0;
        try {
            const QByteArray bytes = ReadWholeFile(path);
            newer = !ReadPalmFileHeader(bytes, kind);
            ByteReader in(bytes);
            in.Seek(HeaderSize(kind));
            if (!newer) {
                (void)ReadRecords<Record>(
                    in, kind, [](const char* text) { return ECorvane(text); }, &unreadable);
            }
            // Records this program cannot read are not in the list, so writing it would lose them.
            if (unreadable > 0) KeepDamagedCopy(path);
        } catch (const ECorvane&) {
            KeepDamagedCopy(path);
        }
        // Thrown outside the try block; inside it, the handler would take the newer file for a
        // damaged one, copy it and let it be replaced.
        if (newer) {
            throw EPalmException(
                Translate("Palm.NewerFile", "\"%1\" was written by a newer version and has not been replaced.")
                    .arg(QDir::toNativeSeparators(path)));
        }
    }
    SaveFile(path, WriteRecords(kind, list));
}

ECorvane CorvaneError(const char* text) {
    return ECorvane(text);
}

EPalmException PalmError(const char* text) {
    return EPalmException(text);
}

}  // namespace

// Notes how the reading of one list went. A read that throws marks the file as refused, which
// later blocks saving over it, and the error goes on to the constructor or to Reload.
void TPalmLib::Load(List list, const std::function<TReadState()>& read) {
    TReadState& state = readState_[static_cast<int>(list)];
    try {
        state = read();
    } catch (const ECorvane& error) {
        const TFileKind& kind = list == List::Waypoints ? WaypointFile
                                : list == List::Routes  ? RouteFile
                                : list == List::Tracks  ? TrackFile
                                                        : MapFile;
        state = {.Whole = false,
                 .Refused = true,
                 .Problem = Translate("Palm.FileUnread", "\"%1\" could not be read: %2")
                                .arg(NativePath(dataFolder_, kind), error.Message())};
        throw;
    }
}

namespace {

template <class Record>
auto ReadInto(const QString& folder, const TFileKind& kind, std::vector<Record>& list, auto&& error,
              std::vector<Record>* absent = nullptr) {
    // Folder, kind and list are captured by reference. Load runs the function before it returns,
    // and it must not be kept beyond that.
    return [&folder, &kind, &list, error, absent] { return LoadList(folder, kind, list, error, absent); };
}

}  // namespace

void TPalmLib::LoadWaypoints() {
    Load(List::Waypoints, ReadInto(dataFolder_, WaypointFile, waypoints_, CorvaneError));
}

void TPalmLib::LoadRoutes() {
    Load(List::Routes, ReadInto(dataFolder_, RouteFile, routes_, CorvaneError));
}

void TPalmLib::LoadTracks() {
    Load(List::Tracks, ReadInto(dataFolder_, TrackFile, tracks_, CorvaneError));
}

void TPalmLib::LoadMaps() {
    // This list reports damage as EPalmException, where the other three use a plain ECorvane.
    Load(List::Maps, ReadInto(dataFolder_, MapFile, maps_, PalmError, &absentMaps_));
}

QStringList TPalmLib::ReadProblems() const {
    QStringList problems;
    for (const TReadState& state : readState_) {
        if (!state.Problem.isEmpty()) problems << state.Problem;
    }
    return problems;
}

void TPalmLib::RefuseToReplaceUnread(List list, const QString& path) const {
    const TReadState& state = readState_[static_cast<int>(list)];
    // Once the unread file has been moved away or deleted, nothing is left to protect and the save
    // may create a new one.
    if (!state.Refused || !QFileInfo::exists(path)) return;
    throw EPalmException(Translate("Palm.UnreadNotReplaced", "\"%1\" could not be read and has not been replaced.")
                             .arg(QDir::toNativeSeparators(path)));
}

void TPalmLib::SaveListFile(List list, const char* fileName, const std::function<void()>& save) {
    RefuseToReplaceUnread(list, dataFolder_ + '/' + fileName);
    save();
    // Reached only when the save went through; it lifts the refusal and drops the problem text
    // that ReadProblems would list. After a failed save the old state stands.
    readState_[static_cast<int>(list)] = {.Whole = true};
}

void TPalmLib::SaveWaypoints() {
    SaveListFile(List::Waypoints, WaypointFile.FileName, [this] { SaveList(dataFolder_, WaypointFile, waypoints_); });
}

void TPalmLib::SaveRoutes() {
    SaveListFile(List::Routes, RouteFile.FileName, [this] { SaveList(dataFolder_, RouteFile, routes_); });
}

void TPalmLib::SaveTracks() {
    SaveListFile(List::Tracks, TrackFile.FileName, [this] { SaveList(dataFolder_, TrackFile, tracks_); });
}

void TPalmLib::SaveMaps() {
    SaveListFile(List::Maps, MapFile.FileName, [this] {
        std::vector<TPalmMapRec> all = maps_;
        for (const TPalmMapRec& absent : absentMaps_) {
            // A map added again under the name of an absent one takes its place; without this test
            // the file would hold both entries.
            if (IndexByName(maps_, absent.Name, false) < 0) all.push_back(absent);
        }
        SaveList(dataFolder_, MapFile, all);
    });
}

// Lists ---------------------------------------------------------------------------------------------------------------

namespace {

/// Throws EPalmException with `message` outside the list.
template <class Record>
Record& RecordAt(std::vector<Record>& list, int index, const char* message) {
    if (index < 0 || index >= static_cast<int>(list.size())) throw EPalmException(message);
    return list[index];
}

/// The first record of that short name, or null.
template <class Record>
Record* FindByName(std::vector<Record>& list, const QString& name) {
    const auto it = std::ranges::find_if(list, [&](const Record& record) { return SameName(record.Name, name); });
    return it == list.end() ? nullptr : &*it;
}

}  // namespace

// The reference points into the vector, so adding an entry, purging or reloading can leave it
// dangling. A change made through it raises no flag, so it is not written by itself.
TPalmWaypoint& TPalmLib::GetWaypoint(int index) {
    return RecordAt(waypoints_, index, "Invalid Waypoint Index");
}

TPalmRoute& TPalmLib::GetRoute(int index) {
    return RecordAt(routes_, index, "Invalid Route Index");
}

TPalmTrack& TPalmLib::GetTrack(int index) {
    return RecordAt(tracks_, index, "Invalid Track Index");
}

TPalmMapRec& TPalmLib::GetMap(int index) {
    return RecordAt(maps_, index, "Invalid Map Index");
}

// Goes by the short name alone, while IndexOfWaypoint tries full names first. For a waypoint
// "Lighthou" with the full name "Lighthouse", a search for "Lighthouse" gives null here and an
// index there.
TPalmWaypoint* TPalmLib::FindWaypoint(const QString& name) {
    return FindByName(waypoints_, name);
}

TPalmRoute* TPalmLib::FindRoute(const QString& name) {
    return FindByName(routes_, name);
}

TPalmMapRec* TPalmLib::FindMap(const QString& name) {
    return FindByName(maps_, name);
}

int TPalmLib::IndexOfWaypoint(const QString& name) const {
    return IndexByName(waypoints_, name, true);
}

int TPalmLib::IndexOfRoute(const QString& name) const {
    return IndexByName(routes_, name, false);
}

int TPalmLib::IndexOfTrack(const QString& name) const {
    return IndexByName(tracks_, name, false);
}

int TPalmLib::IndexOfMap(const QString& name) const {
    return IndexByName(maps_, name, false);
}

QString TPalmLib::MakeUniqueWaypointName(const QString& name) const {
    // The index looks at full names as well, so a candidate that equals the full name of another
    // waypoint counts as taken.
    return MakeUniqueName(
        name, [this](const QString& n) { return IndexOfWaypoint(n) >= 0; }, "Cannot create unique palm waypoint name");
}

QString TPalmLib::MakeUniqueRouteName(const QString& name) const {
    return MakeUniqueName(
        name, [this](const QString& n) { return IndexOfRoute(n) >= 0; }, "Cannot create unique palm route name");
}

QString TPalmLib::MakeUniqueTrackName(const QString& name) const {
    return MakeUniqueName(
        name, [this](const QString& n) { return IndexOfTrack(n) >= 0; }, "Cannot create unique palm track name");
}

namespace {

/// Holds the library's lock for one change, also when the change throws.
class TPalmLock {
public:
    // Must be constructed before the change begins. If the lock times out the constructor throws,
    // the destructor does not run, and the count stays balanced.
    explicit TPalmLock(TPalmLib& palm) : palm_(palm) { palm_.Lock(); }
    ~TPalmLock() { palm_.Unlock(); }
    TPalmLock(const TPalmLock&) = delete;
    TPalmLock& operator=(const TPalmLock&) = delete;

private:
    TPalmLib& palm_;
};

/// Adds or replaces by name, as `TPalmLib::AddWaypoint` says.
template <class Record>
void AddOrReplace(std::vector<Record>& list, Record& record, int found, const std::function<QString()>& shortName) {
    // This and the short name below are written to the caller's record too, so after the call the
    // caller knows the name under which the entry is stored.
    if (record.FullName.isEmpty()) record.FullName = record.Name;
    if (found < 0) {
        // Adding "Lighthouse" to an empty list stores the name "Lighthou" with the full name
        // "Lighthouse". Adding "Lighthouse" again finds that entry by its full name and replaces
        // it instead of making a second one.
        if (record.Name.size() > PalmShortNameLength) record.Name = shortName();
        if (list.size() == list.capacity()) list.reserve(list.size() + ListGrowth);
        list.emplace_back();
        found = static_cast<int>(list.size()) - 1;
    } else {
        // Routes on the organiser list the short name, so a replacement keeps it.
        record.Name = list[found].Name;
    }
    list[found].Assign(record);
}

}  // namespace

void TPalmLib::AddWaypoint(TPalmWaypoint& waypoint) {
    // Spans the lookup, the change and the save. The lock that Announce asks for only adds to the
    // count.
    const TPalmLock lock(*this);
    AddOrReplace(waypoints_, waypoint, IndexOfWaypoint(waypoint.Name),
                 [&] { return MakeUniqueWaypointName(waypoint.Name); });
    Announce(List::Waypoints);
}

void TPalmLib::AddRoute(TPalmRoute& route) {
    const TPalmLock lock(*this);
    AddOrReplace(routes_, route, IndexOfRoute(route.Name), [&] { return MakeUniqueRouteName(route.Name); });
    Announce(List::Routes);
}

void TPalmLib::AddTrack(TPalmTrack& track) {
    const TPalmLock lock(*this);
    AddOrReplace(tracks_, track, IndexOfTrack(track.Name), [&] { return MakeUniqueTrackName(track.Name); });
    Announce(List::Tracks);
}

void TPalmLib::AddOrUpdateMap(const TPalmMapRec& map) {
    const TPalmLock lock(*this);
    int found = IndexOfMap(map.Name);
    if (found < 0) {
        maps_.emplace_back();
        found = GetMapCount() - 1;
    }
    maps_[found].Assign(map);
    // Set after Assign, so that the map counts as pending whatever status came with `map`.
    maps_[found].Status = TPalmStatus::Pending;
    Announce(List::Maps);
}

bool& TPalmLib::ChangedFlag(List list) {
    switch (list) {
        case List::Waypoints: return waypointsChanged_;
        case List::Routes: return routesChanged_;
        case List::Tracks: return tracksChanged_;
        case List::Maps: return mapsChanged_;
    }
    // Not reached with the values handled above; it gives the function a return on every path.
    return mapsChanged_;
}

void TPalmLib::Announce(List list) {
    // Written at once outside an update, and the others are told too, so that their next write keeps this change.
    BeginUpdate();
    // Within an outer update the EndUpdate below merely counts down, and the write waits for the
    // outer one.
    ChangedFlag(list) = true;
    anythingChanged_ = true;
    EndUpdate();
}

template <class Record>
void TPalmLib::MarkWhere(std::vector<Record>& records, List list, TPalmStatus status,
                         const std::function<bool(const Record&)>& matches) {
    // The outer update delays the write until all matches are marked, and Announce inside it
    // cannot fail on a save. Every match is marked, not just the first. A deleted entry stays in
    // the list until it is purged, and without a match the list is not flagged.
    BeginUpdate();
    bool marked = false;
    for (Record& record : records) {
        if (!matches(record)) continue;
        record.Status = status;
        marked = true;
    }
    if (marked) Announce(list);
    EndUpdate();
}

void TPalmLib::DeleteWaypoint(const QString& name) {
    // Waypoints are matched by the short name alone; routes and tracks below answer to their full
    // name as well.
    MarkWhere<TPalmWaypoint>(waypoints_, List::Waypoints, TPalmStatus::Deleted,
                             [&](const auto& w) { return SameName(w.Name, name); });
}

void TPalmLib::DeleteRoute(const QString& name) {
    MarkWhere<TPalmRoute>(routes_, List::Routes, TPalmStatus::Deleted,
                          [&](const auto& r) { return SameName(r.Name, name) || SameName(r.FullName, name); });
}

void TPalmLib::DeleteTrack(const QString& name) {
    MarkWhere<TPalmTrack>(tracks_, List::Tracks, TPalmStatus::Deleted,
                          [&](const auto& t) { return SameName(t.Name, name) || SameName(t.FullName, name); });
}

void TPalmLib::DeleteMap(const QString& name) {
    MarkWhere<TPalmMapRec>(maps_, List::Maps, TPalmStatus::Deleted,
                           [&](const auto& m) { return SameName(m.Name, name); });
}

void TPalmLib::DeleteAllTracks() {
    if (tracks_.empty()) return;
    // The tracks are only marked; PurgeDeletedTracks or Clean takes them out of the list.
    MarkWhere<TPalmTrack>(tracks_, List::Tracks, TPalmStatus::Deleted, [](const auto&) { return true; });
}

void TPalmLib::MarkWaypointPending(const QString& name) {
    MarkWhere<TPalmWaypoint>(waypoints_, List::Waypoints, TPalmStatus::Pending,
                             [&](const auto& w) { return SameName(w.Name, name); });
}

void TPalmLib::MarkRoutePending(int index) {
    BeginUpdate();
    try {
        TPalmRoute& route = GetRoute(index);
        route.Status = TPalmStatus::Pending;
        // Marked within the same update, so the route and its waypoints are saved in one round. A
        // listed name without a waypoint matches nothing and is passed over.
        for (int i = 0; i < route.GetWaypointCount(); ++i) MarkWaypointPending(route.GetWaypointName(i));
        Announce(List::Routes);
    } catch (...) {
        // GetRoute throws on a bad index. Without this call the update count would stay raised,
        // the lock would stay held, and later changes would not be written.
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TPalmLib::MarkRoutePendingByName(const QString& name) {
    BeginUpdate();
    for (int i = 0; i < GetRouteCount(); ++i) {
        // Every route of that name is marked, and the update around the loop joins their saves
        // into one.
        if (SameName(routes_[i].Name, name)) MarkRoutePending(i);
    }
    EndUpdate();
}

void TPalmLib::MarkMapPending(const QString& name) {
    MarkWhere<TPalmMapRec>(maps_, List::Maps, TPalmStatus::Pending,
                           [&](const auto& m) { return SameName(m.Name, name); });
}

bool TPalmLib::IsWaypointInRoute(const QString& name) const {
    return std::ranges::any_of(routes_, [&](const TPalmRoute& route) {
        // A route marked as deleted is still in the list but no longer counts as using its
        // waypoints.
        if (route.Status == TPalmStatus::Deleted) return false;
        for (int i = 0; i < route.GetWaypointCount(); ++i) {
            if (SameName(route.GetWaypointName(i), name)) return true;
        }
        return false;
    });
}

namespace {

/// Drops the deleted entries; with `settle` the others are then in step. True when any went.
template <class Record>
bool Purge(std::vector<Record>& list, bool settle) {
    const auto removed = std::erase_if(list, [](const Record& r) { return r.Status == TPalmStatus::Deleted; });
    if (settle) {
        // Has to follow the erase; done earlier, it would overwrite the Deleted marks and nothing
        // would be dropped.
        for (Record& record : list) record.Status = TPalmStatus::InStep;
    }
    return removed > 0;
}

}  // namespace

void TPalmLib::PurgeDeletedTracks() {
    if (tracks_.empty()) return;
    BeginUpdate();
    // The tracks that remain keep their status, unlike in Clean.
    if (Purge(tracks_, false)) tracksChanged_ = anythingChanged_ = true;
    EndUpdate();
}

void TPalmLib::Clean() {
    if (waypoints_.empty() && routes_.empty() && tracks_.empty() && maps_.empty()) return;
    // A single update around the four lists gives one note and one Changed signal, however many of
    // them lost entries.
    BeginUpdate();
    if (Purge(waypoints_, true)) waypointsChanged_ = anythingChanged_ = true;
    if (Purge(routes_, true)) routesChanged_ = anythingChanged_ = true;
    if (Purge(tracks_, true)) tracksChanged_ = anythingChanged_ = true;
    if (Purge(maps_, true)) mapsChanged_ = anythingChanged_ = true;
    EndUpdate();
}

// Ends the update when the scope is left. EndUpdate throws when a file cannot be written, hence
// noexcept(false): destructors are noexcept by default, and the exception would end the program.
// While another exception is unwinding, a second one leaving the destructor would do the same, so
// in that case it is caught here.
TPalmUpdate::~TPalmUpdate() noexcept(false) {
    if (std::uncaught_exceptions() == 0) {
        palm_.EndUpdate();
        return;
    }
    try {
        palm_.EndUpdate();
    } catch (const ECorvane&) {
        // The error that is unwinding is the one to report.
    }
}
