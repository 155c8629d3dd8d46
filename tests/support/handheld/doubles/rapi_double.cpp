// Stands in for the desktop link to a docked handheld. The handheld is the folder that CVN_HANDHELD_DEVICE names;
// without it no handheld is docked. Its file ".link" switches the answers, one a line: "silent" (the start ends
// unanswered, as the link ends it once the handheld has kept silent too long), "refuse" (the start fails), "lost" (the
// link has gone: every call fails), "short-write" and "short-read" (a file takes or gives only half of each block),
// "drop-after BYTES" (the link goes once a file has taken that many bytes, as when the cradle loses contact, and "lost"
// is switched on), "no-route-points" (a route takes no point), "deleted-route NAME" (the user deleted that route on the
// handheld), "keep-databases" (no database can be deleted), "os N", "processor N", "free BYTES" and "card NAME FREE".
// The registry lives in ".registry". It also runs the program's libraries on the handheld, CvnRapi.dll and
// CvnRapiWM5.dll, when their files are in place: their databases live in ".cvndb" and
// ".cvndbwm5".

#include <fcntl.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <QByteArray>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "handheld/link/link_api.h"

#define CVN_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

QString Root() {
    return QString::fromLocal8Bit(qgetenv("CVN_HANDHELD_DEVICE"));
}

// The file is read again for each question, so a switch added between two calls, even in the
// middle of a file transfer, works from the next call on.
QStringList Switches() {
    QFile file(Root() + "/.link");
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

// The whole trimmed line has to match, so a switch with a value is found only together with that
// value, as in "deleted-route Loop".
bool Has(const QString& word) {
    return std::ranges::any_of(Switches(), [&](const QString& line) { return line.trimmed() == word; });
}

// Takes lines of exactly two words, and the first match wins: with "os 5" before "os 7" the answer
// is 5. A second word that is no number gives 0, not nothing, so the caller's default is not used
// then.
std::optional<qint64> Number(const QString& word) {
    for (const QString& line : Switches()) {
        const QStringList parts = line.simplified().split(' ');
        if (parts.size() == 2 && parts[0] == word) return parts[1].toLongLong();
    }
    return std::nullopt;
}

// A missing variable, a missing folder and the "lost" switch all count as undocked. As this is
// asked on each call, the link can go at any moment.
bool Docked() {
    return !Root().isEmpty() && QFileInfo(Root()).isDir() && !Has("lost");
}

// The text is a row of 16-bit units that a zero must end. Null gives an empty string.
QString FromWide(const CeChar* text) {
    if (!text) return {};
    std::size_t length = 0;
    while (text[length]) ++length;
    return QString(reinterpret_cast<const QChar*>(text), qsizetype(length));
}

// `units` counts 16-bit units, the closing zero included, and the field must have room for all of
// them. The field is cleared first and one unit is kept back, so the text stays terminated: with
// 32 units a name of 40 characters is cut to 31.
void ToWide(const QString& text, CeChar* field, std::size_t units) {
    std::memset(field, 0, units * 2);
    std::memcpy(field, text.utf16(), std::min<std::size_t>(text.size(), units - 1) * 2);
}

/// The PC path of a handheld path; nothing for one that would leave the handheld.
std::optional<QString> Local(const QString& devicePath) {
    // Empty parts drop out, so leading, doubled and trailing backslashes make no difference and an
    // empty path is the handheld's root. A slash within a part is refused because it would
    // separate folders on the PC.
    QStringList parts = devicePath.split('\\', Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        if (part == "." || part == ".." || part.contains('/')) return std::nullopt;
    }
    return Root() + "/" + parts.join('/');
}

// Owns the open file; erasing its entry in Files destroys the QFile, which closes it.
struct TOpenFile {
    std::unique_ptr<QFile> File;
};
std::map<int, TOpenFile> Files;
// The hits of a search, and the index of the one to give next.
std::map<int, std::pair<std::vector<CeFindData>, std::size_t>> Searches;
std::map<quint32, QString> Keys;
// Files, searches, registry keys and databases draw their handles from this one counter, so a
// handle passed to a call of another kind is not found there.
int NextHandle = 100;

CeFindData Describe(const QFileInfo& info) {
    CeFindData data{};
    data.Attributes = info.isDir() ? CE_ATTRIBUTE_FOLDER : 0x20;
    data.SizeLow = quint32(info.size());
    ToWide(info.fileName(), data.Name, 260);
    return data;
}

// Splits at the last backslash: "\Maps\*.map" searches the folder "\Maps" with the mask "*.map". A
// pattern without a backslash searches the root; one that ends in a backslash has no mask and
// finds nothing.
std::vector<CeFindData> Find(const QString& pattern) {
    const int cut = pattern.lastIndexOf('\\');
    const auto folder = Local(pattern.left(std::max(cut, 0)));
    const QString mask = pattern.mid(cut + 1);
    std::vector<CeFindData> found;
    if (!folder || mask.isEmpty()) return found;
    const QDir dir(*folder);
    for (const QFileInfo& info : dir.entryInfoList(
             {mask}, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name | QDir::IgnoreCase)) {
        // Names with a leading dot are left out, because the double keeps its own files, such as
        // ".link" and ".registry", in the same root.
        if (!info.fileName().startsWith('.')) found.push_back(Describe(info));
    }
    return found;
}

// The registry: "key|name|type|hex" lines; a key of its own is a line with an empty name.
struct TValue {
    QString Key, Name;
    quint32 Type = 0;
    QByteArray Data;
};

// Lines without exactly four fields are skipped, so neither a key nor a name may contain "|" or a
// line break. A key without values is stored as "Software\X||0|", whose empty fields still count.
std::vector<TValue> Registry() {
    std::vector<TValue> values;
    QFile file(Root() + "/.registry");
    if (!file.open(QIODevice::ReadOnly)) return values;
    for (const QString& line : QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts)) {
        const QStringList fields = line.split('|');
        if (fields.size() != 4) continue;
        values.push_back({fields[0], fields[1], fields[2].toUInt(), QByteArray::fromHex(fields[3].toLatin1())});
    }
    return values;
}

// Rewrites the whole file. The hex form keeps zero bytes and line breaks in the data out of the
// line structure, and the single arg call with all four texts leaves a "%1" inside a value as it
// is.
void SaveRegistry(const std::vector<TValue>& values) {
    QFile file(Root() + "/.registry");
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
    for (const TValue& value : values) {
        file.write(QString("%1|%2|%3|%4\n")
                       .arg(value.Key, value.Name, QString::number(value.Type), QString(value.Data.toHex()))
                       .toUtf8());
    }
}

// A key exists as soon as a line bears it, be it the marker with an empty name or a value. Case is
// ignored.
bool KeyExists(const QString& key) {
    const auto values = Registry();
    return std::ranges::any_of(values,
                               [&](const TValue& value) { return value.Key.compare(key, Qt::CaseInsensitive) == 0; });
}

// The databases of the handheld library.
struct TRecord {
    // Given on the first write and kept when the record is replaced, so a caller can hold on to it
    // although sorting moves the record.
    quint32 Id = 0;
    QByteArray Bytes;
};
struct TDatabase {
    quint32 Id = 0;
    quint32 Type = 0;
    QString Name;
    std::vector<TRecord> Records;
};
struct TStore {
    // One counter numbers databases and records alike. It is saved with the store, so a deleted
    // number isn't given out again.
    quint32 NextId = 1000;
    std::vector<TDatabase> Databases;
};

// The two generations keep separate stores; a database made through one library is not seen
// through the other.
QString StorePath(bool wm5) {
    return Root() + (wm5 ? "/.cvndbwm5" : "/.cvndb");
}

// A missing file gives an empty store whose numbers start at 1000. The reading order has to match
// SaveStore field for field, as the file has no tags.
TStore LoadStore(bool wm5) {
    TStore store;
    QFile file(StorePath(wm5));
    if (!file.open(QIODevice::ReadOnly)) return store;
    QDataStream in(&file);
    quint32 count = 0;
    in >> store.NextId >> count;
    // The status is checked beside the count, so a file that ends too soon stops the loop instead
    // of running it to a count that its data cannot fill.
    for (quint32 index = 0; index < count && in.status() == QDataStream::Ok; ++index) {
        TDatabase database;
        quint32 records = 0;
        in >> database.Id >> database.Type >> database.Name >> records;
        for (quint32 record = 0; record < records && in.status() == QDataStream::Ok; ++record) {
            TRecord item;
            in >> item.Id >> item.Bytes;
            database.Records.push_back(item);
        }
        store.Databases.push_back(std::move(database));
    }
    return store;
}

void SaveStore(const TStore& store, bool wm5) {
    QFile file(StorePath(wm5));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
    QDataStream out(&file);
    out << store.NextId << quint32(store.Databases.size());
    for (const TDatabase& database : store.Databases) {
        out << database.Id << database.Type << database.Name << quint32(database.Records.size());
        for (const TRecord& record : database.Records) out << record.Id << record.Bytes;
    }
}

// Offset and size are in bytes, two for each character, low byte first. Reading stops at a zero
// unit or at the end of the field: 41 00 42 00 00 00 gives "AB". If the bytes don't reach the end
// of the field, the result is empty.
QString RecordText(const QByteArray& bytes, int offset, int size) {
    if (bytes.size() < offset + size) return {};
    QString text;
    for (int at = offset; at + 1 < offset + size; at += 2) {
        const char16_t unit = quint8(bytes[at]) | quint8(bytes[at + 1]) << 8;
        if (!unit) break;
        text.append(QChar(unit));
    }
    return text;
}

// Reads in the byte order of the machine, as PutU32 writes. An offset outside the bytes gives 0,
// which a caller cannot tell from a stored 0.
quint32 U32(const QByteArray& bytes, int offset) {
    quint32 value = 0;
    if (offset >= 0 && offset + 4 <= bytes.size()) std::memcpy(&value, bytes.constData() + offset, 4);
    return value;
}

void PutU32(QByteArray& bytes, quint32 value) {
    bytes.append(reinterpret_cast<const char*>(&value), 4);
}

/// Waypoints sort by name, route points by their index.
void Sort(TDatabase& database) {
    // Type 13456 holds waypoints, with a name of up to 50 characters at byte 40; other records
    // start with their index, compared as a signed number. Equal keys keep their order, so
    // waypoints of the same name stay as they were.
    std::ranges::stable_sort(database.Records, [&](const TRecord& a, const TRecord& b) {
        if (database.Type == 13456) return RecordText(a.Bytes, 40, 100) < RecordText(b.Bytes, 40, 100);
        return qint32(U32(a.Bytes, 0)) < qint32(U32(b.Bytes, 0));
    });
}

// Holds the number of the database and not a pointer, because the store is loaded anew on each
// call and a pointer would not outlive the call.
struct TOpenDatabase {
    quint32 Id = 0;
    std::size_t Current = 0;
    bool AutoAdvance = false;
};
std::map<int, TOpenDatabase> OpenDatabases;
// The wanted type, and the index in the store at which the search goes on.
std::map<int, std::pair<quint32, std::size_t>> DatabaseSearches;

// The pointer leads into the store's vector and holds only until a database is added or removed.
TDatabase* FindById(TStore& store, quint32 id) {
    for (TDatabase& database : store.Databases) {
        if (database.Id == id) return &database;
    }
    return nullptr;
}

// Copies the answer into a block from malloc, which the caller releases through CeRapiFreeBuffer.
// At least one byte is asked for, so that an empty answer has a block too.
uint8_t* Hand(const QByteArray& bytes, uint32_t* outSize, uint8_t** out) {
    *outSize = bytes.size();
    *out = static_cast<uint8_t*>(std::malloc(std::max<qsizetype>(bytes.size(), 1)));
    std::memcpy(*out, bytes.constData(), bytes.size());
    return *out;
}

// The folder must already exist; it is not created. A file taken only in part counts as a failure.
bool WriteDeviceFile(const QString& devicePath, const QByteArray& bytes) {
    const auto path = Local(devicePath);
    if (!path || !QFileInfo(QFileInfo(*path).path()).isDir()) return false;
    QFile file(*path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

/// One call of the handheld library. The block's fields are those of its generation's layout.
int32_t RunLibrary(bool wm5, const QString& home, const QString& function, const QByteArray& block, uint32_t* outSize,
                   uint8_t** out) {
    // Where the fields of the block lie. The ends fit together: the text takes 100 bytes, the
    // waypoint 540 and the route record 96. For WM5 that is 36 + 100 = 136, 136 + 540 = 676 and
    // 676 + 96 = 772, with a last number up to 776; for the older layout it is 696, 796, 1336 and
    // 1432.
    const int handleAt = wm5 ? 24 : 688;
    const int propertyAt = wm5 ? 32 : 692;
    const int textAt = wm5 ? 36 : 696;
    const int waypointAt = wm5 ? 136 : 796;
    const int routeAt = wm5 ? 676 : 1336;
    const QByteArray volume = wm5 ? QByteArray("CVN-WM5-VOLUME..") : QByteArray("CVN-2002-VOLUME.");
    // Functions that take no block at all. The two dump functions belong here only in the older
    // generation; the WM5 ones want the full block.
    const bool plain = function == "MountCvnDBVol" || function == "GetFlashCardName" ||
                       (!wm5 && (function == "WriteWpToFile" || function == "WriteRtesToFiles"));
    const bool unmount2002 = !wm5 && function == "UnmountCvnDBVol";
    // The length must match exactly: nothing for the plain functions, 16 bytes for the older
    // unmount, otherwise 776 or 1432. A caller that mixes up the layouts is thus turned away
    // before a field is read.
    if (plain ? !block.isEmpty() : unmount2002 ? block.size() != 16 : block.size() != (wm5 ? 776 : 1432)) return -1;
    // The block begins with the 16 bytes that MountCvnDBVol gave out, so a call without a mount
    // before it fails.
    if (!plain && block.left(16) != volume) return -1;
    // The functions listed work without the second number from the mount. The remaining WM5 ones,
    // such as OpenCvnDB and ReadWPRecDB, must carry it in the last four bytes.
    if (wm5 && !plain && function != "FindFirstCvnDB" && function != "FindNextCvnDB" && function != "CloseCvnDB" &&
        function != "DeleteCvnDB" && function != "GetCvnDBInfo" && function != "FindCvnRecDB" &&
        function != "DeleteCvnRecDB" && function != "ReadRTERecDB" && function != "WriteWPRecDB" &&
        function != "WriteRteRecDB" && U32(block, 772) != 0xC0FFEE) {
        return -1;
    }
    // A fresh copy for this call alone. A branch that changes it must call SaveStore, or the
    // change is gone on return.
    TStore store = LoadStore(wm5);
    // Finds the open handle and its database. The database can be null beside a valid handle, when
    // it was deleted while open, so the callers test the database; an unknown handle gives null
    // for both.
    const auto open = [&]() -> std::pair<TOpenDatabase*, TDatabase*> {
        const auto found = OpenDatabases.find(int(U32(block, handleAt)));
        if (found == OpenDatabases.end()) return {nullptr, nullptr};
        return {&found->second, FindById(store, found->second.Id)};
    };
    if (function == "MountCvnDBVol") {
        QByteArray output = volume;
        // The WM5 answer has 24 bytes: the volume, then 77 and 0xC0FFEE. OpenCvnDB wants the 77
        // back at byte 28, and the check above wants the other at byte 772.
        if (wm5) {
            PutU32(output, 77);
            PutU32(output, 0xC0FFEE);
        }
        Hand(output, outSize, out);
        return 0;
    }
    if (function == "UnmountCvnDBVol") return 0;
    if (function == "FindFirstCvnDB") {
        // Starts a search for the type at byte 16 and returns its handle, even if no database
        // matches; only FindNextCvnDB looks.
        const int handle = NextHandle++;
        DatabaseSearches[handle] = {U32(block, 16), 0};
        return handle;
    }
    if (function == "FindNextCvnDB") {
        auto found = DatabaseSearches.find(int(U32(block, handleAt)));
        if (found == DatabaseSearches.end()) return 0;
        auto& [type, next] = found->second;
        // The index counts databases of other types too and is advanced before the comparison, so
        // the next call goes on behind the hit. Finish the search before deleting: removing an
        // earlier database moves the rest up, and one would be passed over. The answer 0 means
        // there are no more.
        while (next < store.Databases.size()) {
            const TDatabase& database = store.Databases[next++];
            if (database.Type == type) return int32_t(database.Id);
        }
        return 0;
    }
    if (function == "CreateCvnDB" && !wm5) {
        // The description of the new database starts at byte 568: its name at 572, 64 bytes long,
        // and its type at 636. An empty name gives 0, where a new database gives its number. A
        // name already in use is not looked for, so a second database of that name can arise.
        const QString name = RecordText(block, 568 + 4, 64);
        if (name.isEmpty()) return 0;
        store.Databases.push_back({store.NextId++, U32(block, 568 + 68), name, {}});
        SaveStore(store, wm5);
        return int32_t(store.Databases.back().Id);
    }
    if (function == "FindOrCreateCvnDBByNameAndType" && wm5) {
        const QString name = RecordText(block, textAt, 100);
        const quint32 type = U32(block, 16);
        // Type and name must both match, case included, so calling again with the same pair gives
        // the same number. The number goes out in the answer block, and the return value only
        // tells success.
        auto found = std::ranges::find_if(
            store.Databases, [&](const TDatabase& database) { return database.Type == type && database.Name == name; });
        if (name.isEmpty()) return -1;
        if (found == store.Databases.end()) {
            store.Databases.push_back({store.NextId++, type, name, {}});
            SaveStore(store, wm5);
            // Adding may move the vector and leaves the old iterator invalid, so it is set again
            // to the new last element.
            found = store.Databases.end() - 1;
        }
        QByteArray output;
        PutU32(output, found->Id);
        Hand(output, outSize, out);
        return 0;
    }
    if (function == "GetCvnDBInfo" && wm5) {
        const TDatabase* database = FindById(store, U32(block, 20));
        if (!database) return -1;
        // The answer has 108 bytes: 96 for the name, cut to 47 characters so that a zero follows,
        // then 0, 3 and the number of records at byte 104.
        QByteArray output(96, '\0');
        std::memcpy(output.data(), database->Name.utf16(), std::min<qsizetype>(database->Name.size(), 47) * 2);
        PutU32(output, 0);
        PutU32(output, 3);
        PutU32(output, quint32(database->Records.size()));
        Hand(output, outSize, out);
        return 0;
    }
    if (function == "DeleteCvnDB") {
        if (Has("keep-databases")) return -1;
        const auto before = store.Databases.size();
        std::erase_if(store.Databases, [&](const TDatabase& database) { return database.Id == U32(block, 20); });
        // Nothing was removed, so the number was unknown: a failure, and the store needs no
        // saving.
        if (before == store.Databases.size()) return -1;
        SaveStore(store, wm5);
        return 0;
    }
    if (function == "OpenCvnDB") {
        TDatabase* database = FindById(store, U32(block, 20));
        if (!database) return -1;
        // WM5 checks the type at byte 16 and the mount's 77 at byte 28. In the older layout byte
        // 16 holds the wish to move on after each read instead, which the entry below keeps.
        if (wm5 && (U32(block, 16) != database->Type || U32(block, 28) != 77)) return -1;
        const int handle = NextHandle++;
        // Each opening starts at the first record and has its own position, so two handles on one
        // database don't disturb each other's reading.
        OpenDatabases[handle] = {database->Id, 0, !wm5 && U32(block, 16) == 1};
        return handle;
    }
    if (function == "CloseCvnDB") return OpenDatabases.erase(int(U32(block, handleAt))) ? 0 : -1;
    if (function == "FindCvnRecDB") {
        auto [handle, database] = open();
        // Only a search by this one property is answered; another finds nothing.
        if (!database || U32(block, propertyAt) != 0x0070001F) return 0;
        const QString wanted = RecordText(block, textAt, 100);
        for (std::size_t index = 0; index < database->Records.size(); ++index) {
            if (RecordText(database->Records[index].Bytes, 40, 100) == wanted) {
                // Moves the handle's position to the hit, so the next read gives this record.
                // Without a hit the position stays and the answer is 0. Among equal names the
                // first one wins.
                handle->Current = index;
                return int32_t(database->Records[index].Id);
            }
        }
        return 0;
    }
    if (function == "DeleteCvnRecDB") {
        auto [handle, database] = open();
        if (!database || !std::erase_if(database->Records, [&](const TRecord& r) { return r.Id == U32(block, 20); })) {
            return -1;
        }
        SaveStore(store, wm5);
        return 0;
    }
    if (function == "ReadWPRecDB" || function == "ReadRTERecDB") {
        auto [handle, database] = open();
        // A position behind the last record fails, which is how a caller that reads on and on
        // learns that it has reached the end.
        if (!database || handle->Current >= database->Records.size()) return -1;
        Hand(database->Records[handle->Current].Bytes, outSize, out);
        // Without this, repeated reads give the same record until FindCvnRecDB moves the position.
        // WM5 handles are opened without it.
        if (handle->AutoAdvance) ++handle->Current;
        return 0;
    }
    if (function == "WriteWPRecDB" || function == "WriteRteRecDB") {
        auto [handle, database] = open();
        if (!database) return -1;
        const bool isWaypoint = function == "WriteWPRecDB";
        // Cuts the record out of the block, 540 bytes for a waypoint or 96 for a route record. The
        // block has room for both kinds, and the function name decides which part counts.
        const QByteArray record = block.mid(isWaypoint ? waypointAt : routeAt, isWaypoint ? 540 : 96);
        // The record with index 0 stands for the route itself, so with this switch the route is
        // still created and only its points are refused.
        if (!isWaypoint && U32(record, 0) > 0 && Has("no-route-points")) return -1;
        // A number at byte 20 replaces that record and fails if it doesn't exist; 0 adds a new
        // record.
        if (const quint32 id = U32(block, 20)) {
            auto target = std::ranges::find_if(database->Records, [&](const TRecord& r) { return r.Id == id; });
            if (target == database->Records.end()) return -1;
            target->Bytes = record;
        } else {
            database->Records.push_back({store.NextId++, record});
        }
        // Keeps the records in the order in which reading by position must give them, even when
        // route points are written out of turn. An open handle keeps its index, so after a write
        // it may stand on another record.
        Sort(*database);
        SaveStore(store, wm5);
        return 0;
    }
    if (function == "WriteWpToFile") {
        // The file starts with two numbers, 0 and the type, and the bare records follow: three
        // waypoints make 8 + 3 * 540 = 1628 bytes.
        QByteArray dump;
        PutU32(dump, 0);
        PutU32(dump, 13456);
        int count = 0;
        for (const TDatabase& database : store.Databases) {
            if (database.Type != 13456 || database.Name != "WPoints") continue;
            for (const TRecord& record : database.Records) {
                dump += record.Bytes;
                ++count;
            }
        }
        // Returns the number of waypoints, so 0 is a success with a file of 8 bytes. It fails if
        // the "Temp" folder is missing.
        return WriteDeviceFile(home + "\\Temp\\WPoints.wff", dump) ? count : -1;
    }
    if (function == "WriteRtesToFiles") {
        int count = 0;
        for (const TDatabase& database : store.Databases) {
            if (database.Type != 13458) continue;
            QByteArray dump;
            PutU32(dump, 0);
            PutU32(dump, 13458);
            // The dump carries the point count as the handheld's application keeps it.
            for (const TRecord& record : database.Records) {
                // Works on a copy, so the count and the deletion mark reach the dump but not the
                // store.
                QByteArray bytes = record.Bytes;
                if (U32(bytes, 0) == 0 && bytes.size() >= 80) {
                    // The record with index 0 is not a point: a route of five records gets the
                    // count 4, written at byte 76.
                    const quint32 points = quint32(database.Records.size() - 1);
                    std::memcpy(bytes.data() + 76, &points, 4);
                    if (Has("deleted-route " + database.Name)) bytes[4] = 1;
                }
                dump += bytes;
            }
            QString name = database.Name;
            // A route's name may hold characters that would separate folders, so they become "_":
            // "A/B" is written to "A_B.rff".
            name.replace('\\', '_').replace('/', '_');
            // The first file that cannot be written ends the dump; those already written stay.
            if (!WriteDeviceFile(home + "\\Temp\\" + name + ".rff", dump)) return -1;
            ++count;
        }
        return count;
    }
    if (function == "GetFlashCardName") {
        QByteArray list;
        PutU32(list, 0);
        PutU32(list, 13459);
        int count = 0;
        for (const QString& line : Switches()) {
            const QStringList parts = line.simplified().split(' ');
            // Needs exactly three words, so a card's name cannot contain a blank here.
            if (parts.size() != 3 || parts[0] != "card") continue;
            const QString name = "\\" + parts[1];
            PutU32(list, 1);
            PutU32(list, parts[2].toUInt());
            // The length is in bytes and includes the closing zero. "card SD 5000" gives the name
            // "\SD" and the numbers 1, 5000 and (3 + 1) * 2 = 8, followed by 6 bytes of text and 2
            // zero bytes.
            PutU32(list, quint32(name.size() + 1) * 2);
            list.append(reinterpret_cast<const char*>(name.utf16()), name.size() * 2).append(2, '\0');
            ++count;
        }
        // Without a card no file is written, and one from an earlier call stays as it is; the
        // returned count tells the caller whether to read it.
        if (count > 0) WriteDeviceFile(home + "\\Temp\\Storage.sff", list);
        return count;
    }
    // An unknown function, or one that the other generation alone has, such as CreateCvnDB for
    // WM5.
    return -1;
}

}  // namespace

CVN_EXPORT int32_t CeRapiInitEx(CeRapiStart* start) {
    // The caller must fill in the size beforehand; it shows that both sides mean the same
    // structure.
    if (!start || start->Size != sizeof(CeRapiStart)) return -1;
    // The outcome goes into the structure, not the return value: with no handheld docked the call
    // itself still succeeds, and the caller learns of the failure from Result after the event.
    start->Result = Docked() && !Has("refuse") ? 0 : -2147467259;
    if (Has("silent")) {
        // The far end hangs up before a word arrives.
        int ends[2];
        // With its writing end closed, the pipe reports a hang-up on the reading end and no data.
        // A waiting caller wakes at once and can tell this from an answer.
        if (pipe2(ends, O_CLOEXEC) != 0) return -1;
        close(ends[1]);
        start->Event = ends[0];
        return 0;
    }
    // A counter of one makes the descriptor readable straight away, which stands for the answer
    // having come. The caller has to close it, as nothing here does.
    start->Event = eventfd(0, EFD_CLOEXEC);
    const uint64_t one = 1;
    return write(start->Event, &one, sizeof one) == sizeof one ? 0 : -1;
}

// Clearing the table closes files still open. The handle counter runs on, so a file, search or
// database handle from before is not taken for a new one.
CVN_EXPORT int32_t CeRapiUninit(void) {
    Files.clear();
    Searches.clear();
    OpenDatabases.clear();
    return 0;
}

CVN_EXPORT int32_t CeRegCreateKeyEx(uint32_t root, const CeChar* subKey, uint32_t* key, uint32_t* disposition) {
    if (!Docked() || root != CE_ROOT_LOCAL_MACHINE) return 5;
    const QString path = FromWide(subKey);
    *disposition = KeyExists(path) ? CE_KEY_OPENED : CE_KEY_CREATED;
    if (*disposition == CE_KEY_CREATED) {
        auto values = Registry();
        // The marker line with an empty name lets a key without values exist, so opening it later
        // succeeds.
        values.push_back({path, {}, 0, {}});
        SaveRegistry(values);
    }
    *key = NextHandle++;
    Keys[*key] = path;
    return 0;
}

CVN_EXPORT int32_t CeRegOpenKeyEx(uint32_t root, const CeChar* subKey, uint32_t* key) {
    // Unlike the create call, this one never adds a key; an unknown one gives 2.
    if (!Docked() || root != CE_ROOT_LOCAL_MACHINE || !KeyExists(FromWide(subKey))) return 2;
    *key = NextHandle++;
    Keys[*key] = FromWide(subKey);
    return 0;
}

CVN_EXPORT int32_t CeRegCloseKey(uint32_t key) {
    return Keys.erase(key) ? 0 : 6;
}

CVN_EXPORT int32_t CeRegQueryValueEx(uint32_t key, const CeChar* name, uint32_t* type, uint8_t* data, uint32_t* size) {
    if (!Docked() || !Keys.contains(key)) return 6;
    for (const TValue& value : Registry()) {
        // The key is compared without regard to case, the name exactly. Marker lines are passed
        // over, so asking for an empty name finds nothing.
        if (value.Key.compare(Keys[key], Qt::CaseInsensitive) != 0 || value.Name != FromWide(name) ||
            value.Name.isEmpty()) {
            continue;
        }
        // On entry `size` is the room in the buffer, on success the length of the data. If 20
        // bytes are stored and there is room for 10, the answer is 234, and the buffer, `type` and
        // `size` stay unchanged.
        if (quint32(value.Data.size()) > *size) return 234;
        *type = value.Type;
        *size = value.Data.size();
        std::memcpy(data, value.Data.constData(), value.Data.size());
        return 0;
    }
    return 2;
}

CVN_EXPORT int32_t CeRegSetValueEx(uint32_t key, const CeChar* name, uint32_t type, const uint8_t* data,
                                   uint32_t size) {
    if (!Docked() || !Keys.contains(key)) return 6;
    auto values = Registry();
    // The old value is taken out before the new one is added, so setting a value again replaces it
    // instead of leaving two lines.
    std::erase_if(values, [&](const TValue& value) { return value.Key == Keys[key] && value.Name == FromWide(name); });
    values.push_back({Keys[key], FromWide(name), type, QByteArray(reinterpret_cast<const char*>(data), size)});
    SaveRegistry(values);
    return 0;
}

CVN_EXPORT int32_t CeGetSpecialFolderPath(uint32_t folder, uint32_t room, CeChar* path) {
    // Knows the one folder number 2 and wants room for at least 64 characters. The result is the
    // length without the closing zero, here 28, so 0 is free to mean failure.
    if (!Docked() || folder != 2 || room < 64) return 0;
    const QString programs = "\\Windows\\Start Menu\\Programs";
    ToWide(programs, path, room);
    return programs.size();
}

CVN_EXPORT CeHandle CeFindFirstFile(const CeChar* pattern, CeFindData* data) {
    if (!Docked()) return CE_INVALID_HANDLE;
    auto found = Find(FromWide(pattern));
    if (found.empty()) return CE_INVALID_HANDLE;
    *data = found.front();
    const int handle = NextHandle++;
    // The first hit has been given already, so the search goes on at index 1. The list is fixed at
    // this moment: files that come or go later don't change it.
    Searches[handle] = {std::move(found), 1};
    return handle;
}

CVN_EXPORT int32_t CeFindNextFile(CeHandle search, CeFindData* data) {
    auto found = Searches.find(search);
    // An unknown search, a lost link and the end of the list all give 0.
    if (!Docked() || found == Searches.end() || found->second.second >= found->second.first.size()) return 0;
    *data = found->second.first[found->second.second++];
    return 1;
}

CVN_EXPORT int32_t CeFindClose(CeHandle search) {
    return Searches.erase(search) ? 1 : 0;
}

CVN_EXPORT int32_t CeFindAllFiles(const CeChar* pattern, uint32_t flags, uint32_t* count, CeFindData** entries) {
    // Wants exactly these three flags together; fewer or more are refused.
    if (!Docked() || flags != (CE_FIND_ATTRIBUTES | CE_FIND_SIZE_LOW | CE_FIND_NAME)) return 0;
    // No hit is still a success, with a count of 0 and a block that must be released through
    // CeRapiFreeBuffer all the same. CeFindFirstFile, in contrast, fails when nothing matches.
    const auto found = Find(FromWide(pattern));
    *count = found.size();
    *entries = static_cast<CeFindData*>(std::malloc(std::max<std::size_t>(found.size(), 1) * sizeof(CeFindData)));
    std::ranges::copy(found, *entries);
    return 1;
}

CVN_EXPORT void CeRapiFreeBuffer(void* buffer) {
    std::free(buffer);
}

// Opening for writing empties an existing file or makes a new one, but not its folder. With
// CE_OPEN_EXISTING the file must be there even for writing. The sharing mode is ignored.
CVN_EXPORT CeHandle CeCreateFile(const CeChar* path, uint32_t access, uint32_t /*share*/, uint32_t disposition) {
    const auto local = Local(FromWide(path));
    if (!Docked() || !local || QFileInfo(*local).isDir()) return CE_INVALID_HANDLE;
    auto file = std::make_unique<QFile>(*local);
    if (disposition == CE_OPEN_EXISTING && !file->exists()) return CE_INVALID_HANDLE;
    const bool writing = access & CE_WRITE;
    if (writing && !QFileInfo(QFileInfo(*local).path()).isDir()) return CE_INVALID_HANDLE;
    if (!file->open(writing ? QIODevice::WriteOnly | QIODevice::Truncate : QIODevice::ReadOnly))
        return CE_INVALID_HANDLE;
    const int handle = NextHandle++;
    Files[handle] = {std::move(file)};
    return handle;
}

CVN_EXPORT int32_t CeWriteFile(CeHandle file, const void* data, uint32_t count, uint32_t* written) {
    auto found = Files.find(file);
    if (!Docked() || found == Files.end()) return 0;
    // The call reports success although fewer bytes were taken, so a caller has to compare
    // `written` with what it sent.
    uint32_t taken = Has("short-write") ? count / 2 : count;
    const auto dropAfter = Number("drop-after");
    // Takes only what is left up to the limit. With "drop-after 1000", a file of 800 bytes and a
    // block of 512, 200 bytes are taken; a file already at the limit takes 0.
    if (dropAfter) taken = uint32_t(std::clamp<qint64>(*dropAfter - found->second.File->size(), 0, taken));
    *written = uint32_t(std::max<qint64>(0, found->second.File->write(static_cast<const char*>(data), taken)));
    if (dropAfter && found->second.File->size() >= *dropAfter) {
        // This call still succeeds, and the calls that check the link fail from the next one on.
        // The line break in front keeps "lost" on a line of its own even if the file doesn't end
        // with one.
        QFile link(Root() + "/.link");
        if (link.open(QIODevice::Append)) link.write("\nlost\n");
    }
    return 1;
}

CVN_EXPORT int32_t CeReadFile(CeHandle file, void* data, uint32_t count, uint32_t* read) {
    auto found = Files.find(file);
    if (!Docked() || found == Files.end()) return 0;
    // The file moves on only by what was read, so a caller that goes on reading still gets all of
    // it. At the end of the file the call succeeds with 0 bytes.
    const uint32_t asked = Has("short-read") ? count / 2 : count;
    *read = uint32_t(std::max<qint64>(0, found->second.File->read(static_cast<char*>(data), asked)));
    return 1;
}

// Closes files only; searches, registry keys and databases have closing calls of their own.
CVN_EXPORT int32_t CeCloseHandle(CeHandle handle) {
    return Files.erase(handle) ? 1 : 0;
}

CVN_EXPORT uint32_t CeGetFileSize(CeHandle file, uint32_t* high) {
    auto found = Files.find(file);
    if (high) *high = 0;
    // The largest 32-bit number marks failure, since 0 is a valid size.
    return !Docked() || found == Files.end() ? 0xFFFFFFFF : uint32_t(found->second.File->size());
}

CVN_EXPORT int32_t CeDeleteFile(const CeChar* path) {
    const auto local = Local(FromWide(path));
    // Removes files only; the path of a folder gives 0 and leaves it in place.
    return Docked() && local && QFileInfo(*local).isFile() && QFile::remove(*local);
}

CVN_EXPORT int32_t CeMoveFile(const CeChar* existing, const CeChar* target) {
    const auto from = Local(FromWide(existing));
    const auto to = Local(FromWide(target));
    // An existing target is left alone and the move fails, so a caller that wants to replace a
    // file must delete it first.
    return Docked() && from && to && !QFileInfo::exists(*to) && QFile::rename(*from, *to);
}

CVN_EXPORT int32_t CeCreateDirectory(const CeChar* path) {
    const auto local = Local(FromWide(path));
    // Makes one level only: the parent must exist, and a folder that is already there counts as a
    // failure.
    return Docked() && local && !QFileInfo::exists(*local) && QDir().mkdir(*local);
}

CVN_EXPORT int32_t CeSHCreateShortcut(const CeChar* shortcut, const CeChar* target) {
    // The text is the length of the target, "#" and the target: "\Windows\a.exe" becomes
    // "14#\Windows\a.exe". Quotes, if the caller passes them, count as characters.
    const QString text = QString::number(FromWide(target).size()) + "#" + FromWide(target);
    return Docked() && WriteDeviceFile(FromWide(shortcut), text.toUtf8());
}

CVN_EXPORT int32_t CeGetStoreInformation(CeStoreInformation* store) {
    if (!Docked()) return 0;
    store->StoreSize = 128u << 20;
    // Without a "free" switch 64 MB are free, half of the fixed size of 128 MB.
    store->FreeSize = uint32_t(Number("free").value_or(64 << 20));
    return 1;
}

CVN_EXPORT void CeGetSystemInfo(CeSystemInfo* info) {
    *info = {};
    // This call has no way to report a failure, so it doesn't ask for the link and fills in its
    // values even when that is lost.
    info->ProcessorArchitecture = uint16_t(Number("processor").value_or(5));
    info->PageSize = 4096;
    info->ProcessorCount = 1;
}

CVN_EXPORT int32_t CeGetVersionEx(CeVersionInfo* info) {
    // As with the start of the link, the caller must set the size first. Only the major version
    // can be switched; the minor one is always 1.
    if (!Docked() || info->Size != sizeof(CeVersionInfo)) return 0;
    info->MajorVersion = uint32_t(Number("os").value_or(5));
    info->MinorVersion = 1;
    return 1;
}

CVN_EXPORT int32_t CeOidGetInfoEx(const uint8_t* volume, uint32_t object, CeObjectInfo* info) {
    // Serves the older generation alone: it compares the 16 bytes of that volume and looks in that
    // store. For WM5 the same facts come from GetCvnDBInfo.
    if (!Docked() || std::memcmp(volume, "CVN-2002-VOLUME.", 16) != 0) return 0;
    TStore store = LoadStore(false);
    const TDatabase* database = FindById(store, object);
    if (!database) return 0;
    *info = {};
    info->Type = 3;
    // The field holds 32 units, so a longer name is cut to 31 characters.
    ToWide(database->Name, info->Name, 32);
    info->DatabaseType = database->Type;
    info->RecordCount = uint32_t(database->Records.size());
    return 1;
}

CVN_EXPORT int32_t CeRapiInvoke(const CeChar* library, const CeChar* function, uint32_t inSize, const uint8_t* in,
                                uint32_t* outSize, uint8_t** out, void* stream, uint32_t reserved) {
    *outSize = 0;
    *out = nullptr;
    const QString path = FromWide(library);
    const auto local = Local(path);
    // The answer and its size were cleared before this check, so a caller finds no block to
    // release after a failure. The library must lie at the given path as a file, which a test
    // arranges with InstallLibrary; its contents are not looked at.
    if (!Docked() || stream || reserved || !local || !QFileInfo(*local).isFile()) return -2147024770;
    const bool wm5 = path.endsWith("\\CvnRapiWM5.dll", Qt::CaseInsensitive);
    if (!wm5 && !path.endsWith("\\CvnRapi.dll", Qt::CaseInsensitive)) return -2147024770;
    // The library's own folder is the home of the program: from "\Program
    // Files\Corvane\CvnRapi.dll" it is "\Program Files\Corvane", and the dumps go into its "Temp"
    // folder.
    const QString home = path.left(path.lastIndexOf('\\'));
    // The function's own result is passed on unchanged, be it a number, a count, a handle or -1,
    // so its meaning depends on the function called.
    return RunLibrary(wm5, home, FromWide(function), QByteArray(reinterpret_cast<const char*>(in), inSize), outSize,
                      out);
}
