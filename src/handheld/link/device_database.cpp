/*
 * Finds, creates, reads and changes waypoint and route databases on the handheld by running
 * functions of its own library through RapiInvoke. Call prepares a zeroed parameter block in the
 * layout of the generation, the caller fills in the fields it needs, and Run sends the block and
 * hands back the function's result. MountDeviceVolume has to succeed before the database
 * operations, because Call copies the mounted volume's identifier into every block it prepares.
 * Waypoint operations go through WithWaypoint, which opens, searches and closes around one piece
 * of work. Routes are one database each, with a header record ahead of the points.
 */
#include "handheld/link/device_database.h"

#include <cstring>

#include "handheld/link/desktop_link.h"
#include "handheld/link/handheld_text.h"
#include "platform/byte_stream.h"
#include "platform/files.h"

namespace {

/// Where the fields of one generation's parameter block lie; -1 where it has none. The volume is always at 0, the
/// database type (or the open flags) at 16 and the object identifier at 20.
struct TBlockLayout {
    int Size;
    int Handle;
    int Property;
    int Text;
    int Waypoint;
    int Route;
    int Description;
    int FirstMount;
    int SecondMount;
};

// Both generations carry records of the same width and differ only in where they lie: a waypoint
// takes 540 bytes (796 to 1336 here, 136 to 676 below) and a route record 96 (1336 to 1432 here,
// 676 to 772 below). Changing one offset means checking that its neighbours still do not overlap.
constexpr TBlockLayout Layout2002{1432, 688, 692, 696, 796, 1336, 568, -1, -1};
constexpr TBlockLayout LayoutWm5{776, 24, 32, 36, 136, 676, -1, 28, 772};
constexpr int TypeOffset = 16;
constexpr int ObjectOffset = 20;
/// Texts searched for and database names: 49 characters and the zero unit.
constexpr int TextFieldBytes = 100;

/// Property identifiers: the identifier in the high 16 bits, the value type in the low ones.
constexpr quint32 NameProperty = 0x0070001F;
constexpr quint32 IndexProperty = 0x00640013;
constexpr quint32 SortFlags = 8;
/// Name, type and sort orders are valid.
constexpr quint32 DescriptionFlags = 7;
constexpr quint32 DatabaseObject = 3;
// Goes into the slot at 16 when a Pocket PC 2002 database is opened; Windows Mobile 5 has the
// database type there instead.
constexpr quint32 AutoAdvance = 1;
// The record count at 104 is the last field read from the information block, so a usable answer
// has at least 104 + 4 bytes.
constexpr int DatabaseInfoSize = 108;
// With the zero unit this makes 32 units of two bytes, the 64 bytes of the name field in the
// description.
constexpr int MaxDatabaseName = 31;
constexpr int MaxCardNameBytes = 128;
// FindDatabase compares an answer only with the one just before it, so a longer cycle of repeating
// objects is ended by this limit.
constexpr int MaxDatabases = 100000;

// A parameter block of fixed size that starts as zeros, so a field that is not set reaches the
// handheld as 0. Put and U32 return the block itself, so that fields can be chained.
class TBlock {
public:
    explicit TBlock(int size) : bytes_(size, '\0') {}
    TBlock& Put(int offset, QByteArrayView data) {
        // A field that this generation does not have is dropped here, which lets callers set the
        // mount values without asking for the generation.
        if (offset < 0) return *this;
        // Data that would run past the end is cut: 120 bytes at 568 of 1432 fit whole, while at
        // 1400 only 32 would be copied. The offset itself must lie within the block.
        std::memcpy(bytes_.data() + offset, data.data(), std::min<qsizetype>(data.size(), bytes_.size() - offset));
        return *this;
    }
    TBlock& U32(int offset, quint32 value) { return Put(offset, QByteArrayView(reinterpret_cast<char*>(&value), 4)); }
    const QByteArray& Bytes() const { return bytes_; }

private:
    QByteArray bytes_;
};

// The property that a database is sorted by. Creating and opening both take it from here, so the
// order asked for at opening is the one the database was created with.
quint32 SortPropertyOf(quint32 type) {
    return type == WaypointDatabaseType ? NameProperty : IndexProperty;
}

// The record that describes a new Pocket PC 2002 database. It must come to 120 bytes, the room
// between Description at 568 and Handle at 688.
QByteArray DatabaseDescription(const QString& name, quint32 type) {
    ByteWriter out;
    out.U32(DescriptionFlags).Bytes(WidenTextToField(name.left(MaxDatabaseName), 64)).U32(type);
    const bool sorted = type == WaypointDatabaseType || type == RouteDatabaseType;
    // The second value is the number of sort orders and must agree with whether an entry follows
    // below.
    out.U16(0).U16(sorted ? 1 : 0).U32(0).U64(0);
    if (sorted) out.U32(SortPropertyOf(type)).U32(SortFlags);
    // The fields before this take 88 bytes, or 96 with a sort order, so 32 or 24 bytes are filled
    // in.
    out.Fill(120 - out.Size());
    return out.Data();
}

// Gives 0 when the four bytes are not all there, which looks the same as a stored 0; callers
// therefore check the size of the output first.
quint32 ReadU32(const QByteArray& bytes, int offset) {
    quint32 value = 0;
    if (offset + 4 <= bytes.size()) std::memcpy(&value, bytes.constData() + offset, 4);
    return value;
}

}  // namespace

// A block together with the layout it was made for, so that the offsets used to fill it are those
// of the right generation. The reference stays valid because both layouts are constants of this
// unit.
struct TDeviceDatabase::TCall {
    const TBlockLayout& Layout;
    TBlock Block;
};

TDeviceDatabase::TDeviceDatabase(DeviceGeneration generation, QString homeFolder)
    : generation_(generation), home_(std::move(homeFolder)) {}

// The name is appended as it is, so the home folder must come without a trailing backslash.
QString TDeviceDatabase::LibraryPath() const {
    return home_ + (generation_ == DeviceGeneration::PocketPc2002 ? "\\CvnRapi.dll" : "\\CvnRapiWM5.dll");
}

// The volume is copied at this moment: a block prepared before mounting would carry the old
// identifier.
TDeviceDatabase::TCall TDeviceDatabase::Call(const char* /*function*/) const {
    const TBlockLayout& layout = generation_ == DeviceGeneration::PocketPc2002 ? Layout2002 : LayoutWm5;
    TCall call{layout, TBlock(layout.Size)};
    call.Block.Put(0, QByteArrayView(reinterpret_cast<const char*>(mount_.Volume.data()), 16));
    return call;
}

// Keeps two kinds of failure apart: nothing means that the function could not be run at all, while
// a value is the function's own result, whose meaning differs by function. `output` is left
// untouched when nothing is returned.
std::optional<qint32> TDeviceDatabase::Run(const char* function, const QByteArray& block, QByteArray* output) const {
    qint32 result = 0;
    QByteArray returned;
    if (!RapiInvoke(LibraryPath(), function, block, result, returned)) return std::nullopt;
    if (output) *output = returned;
    return result;
}

bool TDeviceDatabase::MountDeviceVolume() {
    QByteArray output;
    const auto result = Run("MountCvnDBVol", {}, &output);
    const int expected = generation_ == DeviceGeneration::PocketPc2002 ? 16 : 24;
    // An empty result also compares unequal to 0, so a link failure ends here too. The mount
    // values change only after both checks, and a failed mount leaves them as they were.
    if (result != 0 || output.size() < expected) return false;
    std::memcpy(mount_.Volume.data(), output.constData(), 16);
    // The two mount values follow the 16 bytes of the identifier, which is why this generation
    // must return 24 bytes.
    if (generation_ == DeviceGeneration::WindowsMobile5) {
        mount_.FirstMount = ReadU32(output, 16);
        mount_.SecondMount = ReadU32(output, 20);
    }
    return true;
}

void TDeviceDatabase::UnmountDeviceVolume() {
    if (generation_ == DeviceGeneration::PocketPc2002) {
        QByteArray output;
        // This generation takes the bare 16 bytes of the identifier here and not a full parameter
        // block. An answer of exactly 16 bytes replaces the identifier that is kept.
        const QByteArray volume(reinterpret_cast<const char*>(mount_.Volume.data()), 16);
        Run("UnmountCvnDBVol", volume, &output);
        if (output.size() == 16) std::memcpy(mount_.Volume.data(), output.constData(), 16);
        return;
    }
    TCall call = Call("UnmountCvnDBVol");
    call.Block.U32(call.Layout.FirstMount, mount_.FirstMount).U32(call.Layout.SecondMount, mount_.SecondMount);
    Run("UnmountCvnDBVol", call.Block.Bytes());
    // The handle is closed only after the library has used it for unmounting. The old values stay
    // in `mount_` until the next successful mount replaces them.
    RapiCloseHandle(mount_.FirstMount);
}

std::optional<int> TDeviceDatabase::DumpDeviceWaypoints() {
    return Dump("WriteWpToFile");
}

std::optional<int> TDeviceDatabase::DumpDeviceRoutes() {
    return Dump("WriteRtesToFiles");
}

// Pocket PC 2002 gets an empty block, Windows Mobile 5 a full one with both mount values. A
// negative result is a failure, while 0 is a valid answer: nothing was there to write.
std::optional<int> TDeviceDatabase::Dump(const char* function) const {
    QByteArray block;
    if (generation_ == DeviceGeneration::WindowsMobile5) {
        TCall call = Call(function);
        call.Block.U32(call.Layout.FirstMount, mount_.FirstMount).U32(call.Layout.SecondMount, mount_.SecondMount);
        block = call.Block.Bytes();
    }
    const auto result = Run(function, block);
    if (!result || *result < 0) return std::nullopt;
    return *result;
}

int TDeviceDatabase::CountStorageCards() {
    // A call that could not run and a negative answer both count as no card.
    return std::max(0, Run("GetFlashCardName", {}).value_or(0));
}

std::vector<TStorageCard> TDeviceDatabase::ListStorageCards() {
    // The count comes from the function's result and not from the file, and it sets how many
    // entries are read below. Without a card the file is not fetched at all.
    const int count = CountStorageCards();
    if (count <= 0) return {};
    const QString local = PcExchangeFolder() + StorageListFile;
    if (!RapiCopyFromDevice(home_ + "\\Temp\\" + StorageListFile, local)) {
        throw EFileError(QString("The list of storage cards could not be fetched from the handheld"));
    }
    ByteReader in(ReadWholeFile(local));
    in.Skip(4);
    // A file of another type gives an empty list and no exception.
    if (in.U32() != StorageListType) return {};
    std::vector<TStorageCard> cards;
    for (int index = 0; index < count; ++index) {
        TStorageCard card;
        card.FirstValue = in.U32();
        card.FreeBytes = in.U32();
        const quint32 length = in.U32();
        // The stored length is viewed whole, but at most 128 bytes of it become the name: of 200
        // stored bytes, the last 72 are left out.
        card.Name = NarrowText(in.View(length).first(std::min<qsizetype>(length, MaxCardNameBytes)));
        cards.push_back(card);
    }
    return cards;
}

// Walks the databases of the given type on the volume and compares names. Only the first 31
// characters of `name` count, since a longer name is cut to that when a Pocket PC 2002 database is
// created. Nothing is returned both when the database is missing and when the search fails.
std::optional<quint32> TDeviceDatabase::FindDatabase(const QString& name, quint32 type) {
    const QString wanted = name.left(MaxDatabaseName);
    TCall first = Call("FindFirstCvnDB");
    first.Block.U32(TypeOffset, type);
    const auto search = Run("FindFirstCvnDB", first.Block.Bytes());
    if (!search || *search < 0) return std::nullopt;
    // A handheld that keeps answering the same object must not hold the program.
    std::optional<qint32> previous;
    for (int count = 0; count < MaxDatabases; ++count) {
        TCall next = Call("FindNextCvnDB");
        // The search result travels in the slot that otherwise holds a database handle.
        next.Block.U32(next.Layout.Handle, quint32(*search));
        const auto object = Run("FindNextCvnDB", next.Block.Bytes());
        if (!object || *object == 0 || object == previous) return std::nullopt;
        previous = object;
        // The link itself can describe an object on Pocket PC 2002; on Windows Mobile 5 the
        // handheld's library is asked, and its answer has the name in the first 96 bytes, the
        // object type at 100 and the record count at 104.
        if (generation_ == DeviceGeneration::PocketPc2002) {
            CeObjectInfo info{};
            if (RapiObjectInfo(mount_.Volume.data(), quint32(*object), info) && info.Type == DatabaseObject &&
                NarrowText(QByteArrayView(reinterpret_cast<const char*>(info.Name), sizeof info.Name)) == wanted) {
                return quint32(*object);
            }
        } else {
            TCall about = Call("GetCvnDBInfo");
            about.Block.U32(ObjectOffset, quint32(*object));
            QByteArray output;
            if (Run("GetCvnDBInfo", about.Block.Bytes(), &output) == 0 && output.size() >= DatabaseInfoSize &&
                ReadU32(output, 100) == DatabaseObject && NarrowText(QByteArrayView(output).first(96)) == wanted) {
                return quint32(*object);
            }
        }
    }
    return std::nullopt;
}

// Makes the database and gives its object identifier. Pocket PC 2002 returns the identifier as the
// result, with 0 for failure; Windows Mobile 5 returns 0 for success and puts the identifier into
// the output.
std::optional<quint32> TDeviceDatabase::CreateDatabase(const QString& name, quint32 type) {
    if (generation_ == DeviceGeneration::PocketPc2002) {
        TCall call = Call("CreateCvnDB");
        call.Block.Put(call.Layout.Description, DatabaseDescription(name, type));
        const auto object = Run("CreateCvnDB", call.Block.Bytes());
        if (!object || *object == 0) return std::nullopt;
        return quint32(*object);
    }
    // This one function looks for an existing database before it creates one, so on Windows Mobile
    // 5 this method may give back a database that was already there.
    TCall call = Call("FindOrCreateCvnDBByNameAndType");
    call.Block.U32(TypeOffset, type).Put(call.Layout.Text, WidenTextToField(name, TextFieldBytes));
    call.Block.U32(call.Layout.SecondMount, mount_.SecondMount);
    QByteArray output;
    if (Run("FindOrCreateCvnDBByNameAndType", call.Block.Bytes(), &output) != 0 || output.size() < 4) {
        return std::nullopt;
    }
    return ReadU32(output, 0);
}

// Only Pocket PC 2002 needs the separate search. DbOpen and DbRecordCount go through here, so they
// too create a database that is missing; a caller that only wants to ask must use DbExists first.
std::optional<quint32> TDeviceDatabase::DbFindOrCreate(const QString& name, quint32 type) {
    if (generation_ == DeviceGeneration::WindowsMobile5) return CreateDatabase(name, type);
    if (const auto found = FindDatabase(name, type)) return found;
    return CreateDatabase(name, type);
}

bool TDeviceDatabase::DbExists(const QString& name, quint32 type) {
    return FindDatabase(name, type).has_value();
}

std::optional<qint32> TDeviceDatabase::DbOpen(const QString& name, quint32 type, bool autoAdvance) {
    // Other types are refused before anything is looked up or created.
    if (type != WaypointDatabaseType && type != RouteDatabaseType) return std::nullopt;
    const auto object = DbFindOrCreate(name, type);
    if (!object) return std::nullopt;
    TCall call = Call("OpenCvnDB");
    call.Block.U32(ObjectOffset, *object);
    if (generation_ == DeviceGeneration::PocketPc2002) {
        // The slot at 16 holds the open flags here and the database type in the other branch, so
        // `autoAdvance` has no effect on Windows Mobile 5.
        call.Block.U32(TypeOffset, autoAdvance ? AutoAdvance : 0).U32(call.Layout.Property, SortPropertyOf(type));
    } else {
        call.Block.U32(TypeOffset, type).U32(call.Layout.FirstMount, mount_.FirstMount);
        call.Block.U32(call.Layout.SecondMount, mount_.SecondMount);
    }
    const auto handle = Run("OpenCvnDB", call.Block.Bytes());
    if (!handle || *handle == -1) return std::nullopt;
    return *handle;
}

void TDeviceDatabase::DbClose(qint32 handle) {
    if (handle == -1) return;
    TCall call = Call("CloseCvnDB");
    call.Block.U32(call.Layout.Handle, quint32(handle));
    Run("CloseCvnDB", call.Block.Bytes());
}

// Counts every record, for a route its header as well. A missing database is created and then
// counted.
std::optional<int> TDeviceDatabase::DbRecordCount(const QString& name, quint32 type) {
    const auto object = DbFindOrCreate(name, type);
    if (!object) return std::nullopt;
    if (generation_ == DeviceGeneration::PocketPc2002) {
        CeObjectInfo info{};
        if (!RapiObjectInfo(mount_.Volume.data(), *object, info) || info.Type != DatabaseObject) return std::nullopt;
        return int(info.RecordCount);
    }
    TCall about = Call("GetCvnDBInfo");
    about.Block.U32(ObjectOffset, *object);
    QByteArray output;
    if (Run("GetCvnDBInfo", about.Block.Bytes(), &output) != 0 || output.size() < DatabaseInfoSize ||
        ReadU32(output, 100) != DatabaseObject) {
        return std::nullopt;
    }
    return int(ReadU32(output, 104));
}

// Reads the record at which the handle stands, so the caller has to position it first. An answer
// shorter than a full record is refused before decoding.
std::optional<WayPointType> TDeviceDatabase::ReadWaypointRecord(qint32 handle) {
    TCall call = Call("ReadWPRecDB");
    call.Block.U32(call.Layout.Handle, quint32(handle)).U32(call.Layout.SecondMount, mount_.SecondMount);
    QByteArray output;
    if (Run("ReadWPRecDB", call.Block.Bytes(), &output) != 0 || output.size() < DeviceWaypointRecordSize) {
        return std::nullopt;
    }
    return DecodeWaypointRecord(output);
}

std::optional<RtePointType> TDeviceDatabase::ReadRouteRecord(qint32 handle) {
    TCall call = Call("ReadRTERecDB");
    call.Block.U32(call.Layout.Handle, quint32(handle));
    QByteArray output;
    if (Run("ReadRTERecDB", call.Block.Bytes(), &output) != 0 || output.size() < DeviceRouteRecordSize) {
        return std::nullopt;
    }
    return DecodeRouteRecord(output);
}

template <class Work>
auto TDeviceDatabase::WithWaypoint(const QString& name, Work work) -> decltype(work(qint32{}, quint32{})) {
    // Without automatic advance, the search leaves the handle on the record it found, and the work
    // can read that same record.
    const auto handle = DbOpen(WaypointDatabaseName, WaypointDatabaseType, false);
    // The empty value is that of the work's own return type: false for the changes, nothing for a
    // read.
    if (!handle) return {};
    TCall find = Call("FindCvnRecDB");
    find.Block.U32(find.Layout.Handle, quint32(*handle)).U32(find.Layout.Property, NameProperty);
    find.Block.Put(find.Layout.Text, WidenTextToField(name, TextFieldBytes));
    // A search that could not run gives 0 as well, so the work sees it as a name that is not
    // there.
    const quint32 found = quint32(Run("FindCvnRecDB", find.Block.Bytes()).value_or(0));
    auto result = work(*handle, found);
    DbClose(*handle);
    return result;
}

std::optional<WayPointType> TDeviceDatabase::ReadDeviceWaypoint(const QString& name) {
    return WithWaypoint(name, [this](qint32 handle, quint32 found) -> std::optional<WayPointType> {
        if (found == 0) return std::nullopt;
        return ReadWaypointRecord(handle);
    });
}

// `name` is only searched for; the record is written from `waypoint` as given. The caller has to
// keep the two names the same, or the check for an existing entry looks at another name.
bool TDeviceDatabase::AddDeviceWaypoint(const QString& name, const WayPointType& waypoint) {
    return WithWaypoint(name, [&](qint32 handle, quint32 found) {
        if (found != 0) return false;
        TCall write = Call("WriteWPRecDB");
        // Identifier 0 asks for a new record, whereas UpdateDeviceWaypoint passes the identifier
        // it found to overwrite that one.
        write.Block.U32(write.Layout.Handle, quint32(handle)).U32(ObjectOffset, 0);
        write.Block.Put(write.Layout.Waypoint, EncodeWaypointRecord(waypoint));
        return Run("WriteWPRecDB", write.Block.Bytes()) == 0;
    });
}

bool TDeviceDatabase::UpdateDeviceWaypoint(const QString& name, const WayPointType& waypoint) {
    return WithWaypoint(name, [&](qint32 handle, quint32 found) {
        if (found == 0) return false;
        TCall write = Call("WriteWPRecDB");
        write.Block.U32(write.Layout.Handle, quint32(handle)).U32(ObjectOffset, found);
        write.Block.Put(write.Layout.Waypoint, EncodeWaypointRecord(waypoint));
        return Run("WriteWPRecDB", write.Block.Bytes()) == 0;
    });
}

bool TDeviceDatabase::DeleteDeviceWaypoint(const QString& name, bool onlyIfDeleted) {
    return WithWaypoint(name, [&](qint32 handle, quint32 found) {
        if (found == 0) return false;
        // Relies on the search having made this record current. One that cannot be read is kept,
        // because its use count is unknown.
        const auto waypoint = ReadWaypointRecord(handle);
        if (!waypoint || waypoint->UseCount != 0) return false;
        if (onlyIfDeleted && waypoint->Status != std::int32_t(DeviceWaypointStatus::Deleted)) return false;
        TCall remove = Call("DeleteCvnRecDB");
        remove.Block.U32(remove.Layout.Handle, quint32(handle)).U32(ObjectOffset, found);
        return Run("DeleteCvnRecDB", remove.Block.Bytes()) == 0;
    });
}

// Reads and writes back in two separate openings of the database. Unlike ReleaseWaypointUse, it
// refuses a waypoint that is marked deleted.
bool TDeviceDatabase::AdjustWaypointUseCount(const QString& name, std::int16_t change) {
    auto waypoint = ReadDeviceWaypoint(name);
    if (!waypoint || waypoint->Status == std::int32_t(DeviceWaypointStatus::Deleted) || change == 0) return false;
    // The sum is formed as an int so that the limits can be tested before narrowing: 32767 + 1
    // gives 32768 and is refused, where 16 bits would have wrapped.
    const int count = waypoint->UseCount + change;
    if (count < 0 || count > std::numeric_limits<std::int16_t>::max()) return false;
    waypoint->Status = std::int32_t(DeviceWaypointStatus::Modified);
    waypoint->UseCount = std::int16_t(count);
    return UpdateDeviceWaypoint(name, *waypoint);
}

bool TDeviceDatabase::ReleaseWaypointUse(const QString& name) {
    auto waypoint = ReadDeviceWaypoint(name);
    if (!waypoint || waypoint->UseCount <= 0) return false;
    // The deleted mark must survive, since DeleteDeviceWaypoint with `onlyIfDeleted` looks for it
    // once the count has reached 0.
    if (waypoint->Status != std::int32_t(DeviceWaypointStatus::Deleted)) {
        waypoint->Status = std::int32_t(DeviceWaypointStatus::Modified);
    }
    --waypoint->UseCount;
    return UpdateDeviceWaypoint(name, *waypoint);
}

std::optional<TDeviceRouteInfo> TDeviceDatabase::GetDeviceRouteInfo(const QString& route) {
    // Asking after a route that is not there must not leave an empty database of its name behind.
    if (!DbExists(route, RouteDatabaseType)) return std::nullopt;
    const auto handle = DbOpen(route, RouteDatabaseType);
    if (!handle) return std::nullopt;
    // The first read on a fresh handle gives the header, whose status stands for the whole route.
    const auto header = ReadRouteRecord(*handle);
    DbClose(*handle);
    const auto records = DbRecordCount(route, RouteDatabaseType);
    if (!header || !records) return std::nullopt;
    // The header is not a point: 6 records make a route of 5 points.
    return TDeviceRouteInfo{header->Status, std::max(0, *records - 1)};
}

bool TDeviceDatabase::CreateDeviceRoute(const QString& route) {
    if (DbExists(route, RouteDatabaseType)) {
        const auto info = GetDeviceRouteInfo(route);
        // A route whose header cannot be read is damaged, and makes way like a deleted one.
        if (info && info->Status != 1) return false;
        if (info && !DeleteDeviceRoute(route, true)) return false;
        if (!info) {
            // DeleteDeviceRoute cannot be used here, as it needs a readable header itself. The
            // database is removed directly by its identifier.
            TCall remove = Call("DeleteCvnDB");
            if (const auto object = FindDatabase(route, RouteDatabaseType)) {
                remove.Block.U32(ObjectOffset, *object);
                if (Run("DeleteCvnDB", remove.Block.Bytes()) != 0) return false;
            }
        }
    }
    if (!DbFindOrCreate(route, RouteDatabaseType)) return false;
    const auto handle = DbOpen(route, RouteDatabaseType);
    if (!handle) return false;
    RtePointType header;
    header.Text = RouteHeaderText;
    TCall write = Call("WriteRteRecDB");
    // The header has to be the first record, before any point is added. If writing it fails, the
    // database stays behind without a readable header, and the next call for this name clears it
    // away as damaged.
    write.Block.U32(write.Layout.Handle, quint32(*handle)).U32(ObjectOffset, 0);
    write.Block.Put(write.Layout.Route, EncodeRouteRecord(header));
    const bool written = Run("WriteRteRecDB", write.Block.Bytes()) == 0;
    DbClose(*handle);
    return written;
}

bool TDeviceDatabase::AddDeviceRoutePoint(const QString& route, const WayPointType& waypoint) {
    const auto usage = ReadDeviceWaypoint(waypoint.Name);
    if (!usage) return false;
    // Reported as success although nothing is written, so the route simply goes without this
    // point.
    if (usage->Status == std::int32_t(DeviceWaypointStatus::Deleted)) return true;
    // Has to come before the count, which would otherwise create the missing route.
    if (!DbExists(route, RouteDatabaseType)) return false;
    const auto records = DbRecordCount(route, RouteDatabaseType);
    if (!records) return false;
    const auto handle = DbOpen(route, RouteDatabaseType);
    if (!handle) return false;
    RtePointType point;
    // The header makes the numbering start at 1: a new route has 1 record, so its first point gets
    // index 1 and the next one 2.
    point.Index = *records;
    point.Text = waypoint.Name;
    point.Values[2] = waypoint.Latitude;
    point.Values[3] = waypoint.Longitude;
    TCall write = Call("WriteRteRecDB");
    write.Block.U32(write.Layout.Handle, quint32(*handle)).U32(ObjectOffset, 0);
    write.Block.Put(write.Layout.Route, EncodeRouteRecord(point));
    const bool written = Run("WriteRteRecDB", write.Block.Bytes()) == 0;
    DbClose(*handle);
    // Only a point that is there uses the waypoint; else it could never be deleted.
    if (written) AdjustWaypointUseCount(waypoint.Name, 1);
    return written;
}

bool TDeviceDatabase::DeleteDeviceRoute(const QString& route, bool onlyIfDeleted) {
    // A route without a readable header gives no information and is therefore not deleted here,
    // even when `onlyIfDeleted` is false.
    const auto info = GetDeviceRouteInfo(route);
    if (!info || (onlyIfDeleted && info->Status != 1)) return false;
    const auto object = DbFindOrCreate(route, RouteDatabaseType);
    if (!object) return false;
    TCall remove = Call("DeleteCvnDB");
    remove.Block.U32(ObjectOffset, *object);
    return Run("DeleteCvnDB", remove.Block.Bytes()) == 0;
}
