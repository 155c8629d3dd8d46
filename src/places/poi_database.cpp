/*
 * Reads a points-of-interest file: its header, a root section with categories and groups, an
 * optional name index and a category tree. LoadFromFile takes in these tables but leaves the
 * places on disk, keeping file offsets to them. Places then arrive by three paths: CollectInBox
 * loads half-degree cells and keeps their places in the group, FindPois follows the offsets in the
 * tree, and SearchPoiNames goes through a block of names chosen by a three-character key. The last
 * two hand new objects to the caller. All three meet in TCvnPOI::LoadFromStream, which decodes one
 * record, and in BindPoi, which gives the place the database and group pointers that its text
 * lookups need.
 */
#include "places/poi_database.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <exception>

#include "core/translate.h"
#include "platform/archive.h"
#include "platform/byte_stream.h"
#include "platform/compression.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/stored_text.h"
#include "platform/user_folders.h"

namespace {

// The header fields that LoadFromFile uses end here: the last is the four-byte version at offset
// 69, and 69 + 4 = 73.
constexpr int HeaderSize = 73;
constexpr char CurrentMagic[] = "CvnPoi\n\r";
// Holds a zero byte in the middle, so both signatures are compared as views of exactly eight
// bytes; a comparison of zero-terminated strings would stop after the fifth.
constexpr char OldMagic[] = "POI\r\n\0\n\r";
/// No inflated block of a database is larger.
constexpr qsizetype InflateLimit = 512 * 1024 * 1024;
// Bounds the recursion of LoadTree, whose depth comes from the file. The queries go down three
// levels.
constexpr int MaximumTreeDepth = 8;

const char* const ReadError = "Error reading data from stream.";
const char* const CorruptFile = "Corrupt points of interest file.";
const char* const UnsupportedVersion = "Unsupported version";

// Takes 32 bytes, four doubles in the order north, west, south, east. ReadPoiFileTitle skips the
// same 32 bytes to reach the title, so the two must change together.
TLatLongBox ReadBox(ByteReader& in) {
    TLatLongBox box;
    box.North = in.F64();
    box.West = in.F64();
    box.South = in.F64();
    box.East = in.F64();
    return box;
}

void Widen(TLatLongBox& extent, const TLatLongBox& box) {
    extent.North = std::max(extent.North, box.North);
    extent.East = std::max(extent.East, box.East);
    extent.West = std::min(extent.West, box.West);
    extent.South = std::min(extent.South, box.South);
}

/// int64 length L, then L bytes.
ByteReader ReadSection(ByteReader& in) {
    // The length is checked against what is left before the slice is taken. The caller's reader
    // then stands behind the whole section, however much of the slice is read later.
    const std::int64_t length = in.I64();
    return in.Slice(in.CheckCount(length, 1));
}

/// int32 block length A; when A is not 0, int32 count and that many texts.
QStringList ReadStringList(ByteReader& in) {
    const std::int32_t length = in.I32();
    QStringList list;
    if (length == 0) return list;
    ByteReader block = in.Slice(in.CheckCount(length, 1));
    // A text takes at least the four bytes of its length, so a count that could not fit in the
    // block is refused before the list reserves room for it.
    const std::size_t count = block.CheckCount(block.I32(), 4);
    list.reserve(count);
    for (std::size_t i = 0; i < count; ++i) list.append(block.Text32());
    return list;
}

QImage ReadImage(ByteReader& in) {
    const std::size_t size = in.CheckCount(in.I32(), 1);
    if (size == 0) return {};
    // Bytes that do not decode as PNG give a null image rather than an error, so a damaged icon
    // does not stop the load of its group.
    return QImage::fromData(in.View(size), "PNG");
}

void CheckVersion(int version, int highest = 1) {
    if (version < 1 || version > highest) throw ECvnPOI(UnsupportedVersion);
}

// An empty selection, or one holding a single empty text, matches everything; otherwise one of the
// listed texts must equal the given one, ignoring case. CountPois turns empty selections away
// first, so in the queries the single empty text is the way to ask for everything.
bool Matches(const TPoiSelection& selection, const QString& text) {
    if (selection.isEmpty() || (selection.size() == 1 && selection.front().isEmpty())) return true;
    return selection.contains(text, Qt::CaseInsensitive);
}

// Changes a to z alone, by subtracting 32 ('a' is 97, 'A' is 65), whatever the language settings.
// Letters such as 'é' stay as they are, so lookups built on this treat 'é' and 'É' as different.
QString AsciiUpper(const QString& text) {
    QString upper = text;
    for (QChar& c : upper) {
        if (c >= 'a' && c <= 'z') c = QChar(c.unicode() - 32);
    }
    return upper;
}

}  // namespace

/// How the reads of an open database file fall.
enum class TPoiReads {
    /// In the order of the file, or whole sections: reads go through a buffer.
    InOrder,
    /// Small records far apart: each read takes only its own bytes, where a buffer would be filled with 16 KB that
    /// the next read, elsewhere, throws away.
    Scattered,
};

/// The open database file; every read is checked against its size, taken once at the opening.
class TPoiFile {
public:
    explicit TPoiFile(const QString& path, TPoiReads reads = TPoiReads::InOrder) : file_(path) {
        const QIODevice::OpenMode mode =
            reads == TPoiReads::Scattered ? QIODevice::ReadOnly | QIODevice::Unbuffered : QIODevice::ReadOnly;
        if (!file_.open(mode)) throw EFileError(QString("Cannot open %1").arg(path));
        size_ = file_.size();
    }
    qint64 Size() const { return size_; }
    ByteReader Read(qint64 offset, qint64 count) { return ByteReader(ReadBytes(offset, count)); }
    QByteArray ReadBytes(qint64 offset, qint64 count) {
        // Compares the count with the room left instead of adding it to the offset, since offsets
        // read from a file could make the sum overflow. With a size of 100 and an offset of 90, a
        // count of 20 fails because 20 is more than 10.
        if (offset < 0 || count < 0 || offset > Size() || count > Size() - offset) throw ECvnPOI(ReadError);
        if (!file_.seek(offset)) throw ECvnPOI(ReadError);
        QByteArray bytes = file_.read(count);
        if (bytes.size() != count) throw ECvnPOI(ReadError);
        return bytes;
    }
    /// int64 length L at the offset, then L bytes.
    ByteReader ReadSectionAt(qint64 offset) {
        // A negative or too large length is caught by the second read. The first has already shown
        // that the offset lies within the file, so adding 8 cannot overflow.
        const std::int64_t length = Read(offset, 8).I64();
        return Read(offset + 8, length);
    }

private:
    QFile file_;
    qint64 size_ = 0;
};

// --- Places ------------------------------------------------------------------------------------------------------

QString TCvnPOI::GetCategory(int field) const {
    // Fields count from 1 here, while Categories counts from 0. A category number outside the list
    // gives an empty text; GetCategoryChecked throws for it.
    if (!Database || field < 1 || field > 3) return {};
    return Database->GetCategoryText(field, Categories[field - 1]);
}

QString TCvnPOI::GetCategoryChecked(int field) const {
    // Here the field counts from 0, unlike in GetCategory: field 0 is the database's field 1,
    // hence the + 1 in the calls below.
    if (field < 0 || field > 2) throw ECvnPOI("Invalid category index");
    const int number = Categories[field];
    if (!Database || number < 0 || number >= Database->GetCategoryCount(field + 1)) {
        throw ECvnPOI("Error retrieving category string");
    }
    return Database->GetCategoryText(field + 1, number);
}

const TPoiAttributeInfo* TCvnPOI::Attribute(int index) const {
    if (!Group || index < 0 || index >= static_cast<int>(Group->Attributes.size())) return nullptr;
    return &Group->Attributes[index];
}

QString TCvnPOI::GetAttributeValue(int index) const {
    if (index < 0 || index >= AttributeCount()) return {};
    const int number = ValueNumbers[index];
    // The number -1 marks a value kept in the place itself, in OwnValues. Other numbers point into
    // the list of values that all places of the database share, and one outside that list gives an
    // empty text.
    if (number == -1) return index < static_cast<int>(OwnValues.size()) ? OwnValues[index] : QString();
    if (!Database) return {};
    return Database->attributeValues_.value(number);
}

QString TCvnPOI::GetAttributeDisplayValue(int index) const {
    const QString value = GetAttributeValue(index);
    const TPoiAttributeInfo* info = Attribute(index);
    // The raw value is shown unless the attribute has both a lookup table and a non-empty switch
    // text. The first entry that matches wins, and a value without an entry is shown as it is.
    if (!info || info->ValueLookup.empty() || info->ValueLookupSwitch.isEmpty()) return value;
    const QString key = AsciiUpper(value);
    for (const auto& [entry, shown] : info->ValueLookup) {
        if (AsciiUpper(entry) == key) return shown;
    }
    return value;
}

QImage TCvnPOI::GetAttributeImage(int index) const {
    if (index < 0 || index >= AttributeCount()) return {};
    const TPoiAttributeInfo* info = Attribute(index);
    if (!info || info->ImageLookup.empty() || info->ImageLookupSwitch.isEmpty()) return {};
    const QString key = AsciiUpper(GetAttributeValue(index));
    for (const auto& [entry, image] : info->ImageLookup) {
        if (AsciiUpper(entry) == key) return image;
    }
    return {};
}

QString TCvnPOI::GetAttributeLabel(int index) const {
    if (index < 0 || index >= AttributeCount()) return {};
    const TPoiAttributeInfo* info = Attribute(index);
    if (!info || !Database) return info ? info->DisplayLabel : QString();
    // The name attribute takes the database's name label, and one bound to category field 1, 2 or
    // 3 takes that field's label. Only the rest use the label stored with the attribute.
    if (info->IsName) return Database->NameLabel();
    if (info->CategoryBinding >= 1 && info->CategoryBinding <= 3) return Database->GetFieldLabel(info->CategoryBinding);
    return info->DisplayLabel;
}

bool TCvnPOI::IsAttributeShown(int index) const {
    if (index < 0 || index >= AttributeCount()) return false;
    const TPoiAttributeInfo* info = Attribute(index);
    return info && info->ShownInDetails;
}

std::unique_ptr<TCvnPOI> TCvnPOI::Clone() const {
    auto copy = std::make_unique<TCvnPOI>(*this);
    // OwnValues may be shorter than ValueNumbers, so it gets a slot for each attribute before the
    // resolved texts go in. The value numbers and the Database and Group pointers are copied
    // unchanged, so the copy still refers to both objects.
    copy->OwnValues.resize(ValueNumbers.size());
    for (int i = 0; i < AttributeCount(); ++i) copy->OwnValues[i] = GetAttributeValue(i);
    return copy;
}

void TCvnPOI::LoadFromStream(ByteReader& in) {
    if (in.Remaining() < 4) throw ECvnPOI(ReadError);
    const std::int32_t length = in.I32();
    // The smallest record is 12 bytes: two four-byte coordinates and four single bytes for the two
    // counts, the group and the flags. This check comes before the object is reset, so a bad
    // length leaves it untouched; an error further on leaves it partly filled.
    if (length < 12 || static_cast<std::size_t>(length) > in.Remaining()) throw ECvnPOI(ReadError);
    // Reading goes on in a slice of exactly the stated length. Bytes at the end of the record that
    // are not read here are thus passed over, and the caller's reader stands at the next record.
    ByteReader record = in.Slice(length);
    *this = TCvnPOI{};
    try {
        const std::int32_t longitude = record.I32();
        const std::int32_t latitude = record.I32();
        Location = {latitude * PoiCoordinateUnit, longitude * PoiCoordinateUnit};
        const int categoryCount = record.I8();
        const int attributeCount = record.I8();
        GroupIndex = record.I8();
        const std::uint8_t flags = record.U8();
        // The counts are signed bytes, so 127 is the highest and a stored 0xFF arrives as -1.
        // Refusing negative values here keeps them from reaching the resize of ValueNumbers.
        if (categoryCount < 0 || attributeCount < 0) throw ECvnPOI(ReadError);
        Name = record.Text32();
        for (int i = 0; i < categoryCount; ++i) {
            const std::int32_t number = record.I32();
            // The object keeps three; further numbers are read past.
            if (i < 3) Categories[i] = number;
        }
        ValueNumbers.resize(attributeCount);
        for (int& number : ValueNumbers) number = record.I32();
        // Bit 0 of the flags says that the four attachment fields follow. Without it they keep
        // their defaults, and nothing more is read from the record.
        if (flags & 1) {
            AttachmentSize = record.I32();
            AttachmentKind = record.U8();
            AttachmentOffset = record.I64();
            AttachmentFileName = record.Text32();
        }
    } catch (const EBadData&) {
        throw ECvnPOI(ReadError);
    }
}

QString PoiAttachmentFolder() {
    const QString folder = GetTempFolder() + "attachments/";
    ForceFolders(folder);
    // The rights are set at each call, not just when the folder is made, and leave it to the owner
    // alone. The returned path ends in a slash, so that a file name can be appended directly.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return folder;
}

namespace {

/// The last part of a stored name, with '\' and '/' both separating; empty for one that may not be a file name.
QString LastNamePart(const QString& name) {
    // "docs\maps/a.txt" gives "a.txt", while "docs/" gives an empty text because nothing follows
    // the last separator. Both separators count on every platform, as names stored in an archive
    // may use either.
    const QString last = name.section(QRegularExpression("[\\\\/]"), -1);
    if (last.isEmpty() || last == "." || last == "..") return {};
    return last;
}

}  // namespace

// Unpacks the attached zip archive into the attachment folder and returns the path of the entry
// that the place names. Folders inside the archive are dropped, so entries with the same last part
// share one file and the later one replaces the earlier. No attachment, or a database file that is
// gone, gives an empty text.
QString TCvnPOI::GetAttachmentFileName() const {
    if (AttachmentSize <= 0) return {};
    if (!Database || !QFileInfo::exists(Database->FileName())) return {};
    const QString wanted = LastNamePart(AttachmentFileName);
    if (wanted.isEmpty()) throw ECvnPOI(CorruptFile);
    TPoiFile file(Database->FileName());
    const TZipReader archive = TZipReader::FromBytes(file.ReadBytes(AttachmentOffset, AttachmentSize));
    const QString folder = PoiAttachmentFolder();
    QString found;
    for (const TZipEntry& entry : archive.Entries()) {
        const QString last = LastNamePart(entry.Name);
        if (last.isEmpty()) continue;
        const std::optional<QString> path = JoinInside(folder, last);
        if (!path) continue;
        SaveFile(*path, archive.Read(entry));
        // The match ignores case but the path keeps the spelling of the entry, the one under which
        // the file was saved. For a wanted "Map.pdf" and an entry "x/map.PDF" the result ends in
        // "map.PDF", which matters where file names are case-sensitive.
        if (last.compare(wanted, Qt::CaseInsensitive) == 0) found = *path;
    }
    if (found.isEmpty()) return folder + wanted;
    return found;
}

// --- Cells and groups --------------------------------------------------------------------------------------------

TLatLongBox TPoiGeoCell::Box() const {
    // Cells are numbered up each column from the south, and the columns run east from -180. The
    // integer division gives the column and the remainder the row: index 3 * PoiCellRows + 2 is
    // column 3, row 2, with its west edge at -178.5 and its south edge at -89.
    const double west = -180 + (Index / PoiCellRows) * 0.5;
    const double south = -90 + (Index % PoiCellRows) * 0.5;
    return {south + 0.5, west, south, west + 0.5};
}

namespace {

template <class Cells, class Visit>
void VisitColumns(Cells& cells, const TLatLongBox& box, int firstColumn, int lastColumn, int firstRow, int lastRow,
                  Visit visit) {
    // Needs cells sorted by index, which LoadCellTable provides. Each column is one run of
    // indices, and the search for the next column starts where the last one ended, so columns must
    // be visited in rising order. A last column below the first visits nothing.
    auto begin = cells.begin();
    for (int column = firstColumn; column <= lastColumn; ++column) {
        const int low = column * PoiCellRows + firstRow;
        const int high = column * PoiCellRows + lastRow;
        auto cell = std::lower_bound(begin, cells.end(), low, [](const auto& c, int index) { return c.Index < index; });
        for (; cell != cells.end() && cell->Index <= high; ++cell) {
            if (LatLongBoxesIntersect(cell->Box(), box)) visit(*cell);
        }
        begin = cell;
    }
}

/// Cells whose box touches the box, in index order.
template <class Cells, class Visit>
void ForCellsInBox(Cells& cells, const TLatLongBox& box, Visit visit) {
    if (box.North < box.South) return;
    // Boxes that touch intersect, so a cell edge on the box edge counts.
    const int firstColumn = std::clamp(static_cast<int>(std::ceil((box.West + 180) * 2)) - 1, 0, PoiCellColumns - 1);
    // An east edge of 10.5 gives (10.5 + 180) * 2 = 381, the column that begins at 10.5. A west
    // edge of 10.5 gives 381 - 1 = 380, the column that ends there. The clamp keeps edges at or
    // beyond the limits of the grid inside the table.
    const int lastColumn = std::clamp(static_cast<int>(std::floor((box.East + 180) * 2)), 0, PoiCellColumns - 1);
    const int firstRow = std::clamp(static_cast<int>(std::ceil((box.South + 90) * 2)) - 1, 0, PoiCellRows - 1);
    const int lastRow = std::clamp(static_cast<int>(std::floor((box.North + 90) * 2)), 0, PoiCellRows - 1);
    // A box across 180 degrees takes the columns from the first to its East, then those from its West to the last.
    const bool crossing = box.West > box.East;
    // Without a crossing the second span ends at -1 and is empty. A box from 170 to -170 gives
    // columns 0 to 20, then 699 to the last. The std::min keeps a column from being visited twice:
    // west 10.2 and east 10.1 both fall in column 380, so the first span stops at 379.
    const std::array<std::pair<int, int>, 2> spans{
        std::pair{crossing ? 0 : firstColumn, crossing ? std::min(lastColumn, firstColumn - 1) : lastColumn},
        std::pair{firstColumn, crossing ? PoiCellColumns - 1 : -1}};
    for (const auto& [first, last] : spans) VisitColumns(cells, box, first, last, firstRow, lastRow, visit);
}

}  // namespace

qint64 TCvnPoiGroup::CountInBox(const TLatLongBox& box) const {
    qint64 count = 0;
    // Adds up the counts from the cell table without opening the file. A cell that merely touches
    // the box counts in full, so the result can exceed the number of places inside the box.
    ForCellsInBox(cells_, box, [&](const TPoiGeoCell& cell) { count += cell.Count; });
    return count;
}

namespace {

TPoiFileStamp StampOf(const QString& path) {
    struct stat status {};
    // A file that cannot be examined gives a default stamp. The inode is part of the stamp so that
    // a file put in place of another shows as changed even with equal size and time. The time is
    // joined into one number: 5 s and 7 ns become 5000000007.
    if (::stat(QFile::encodeName(path).constData(), &status) != 0) return {};
    return {.Size = status.st_size,
            .ModifiedNs = qint64(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec,
            .Inode = quint64(status.st_ino)};
}

}  // namespace

// Appends the places of the cells that touch the box, without testing each place against it. The
// groups own the objects: the pointers go stale when the cells are freed, be it by a later call
// with TCellsOutside::Freed for another box or by clearing the database.
void TCvnPoiGroup::CollectInBox(const TLatLongBox& box, std::vector<const TCvnPOI*>& list, TCellsOutside outside) {
    if (!database_ || PoiCount == 0 || !QFileInfo::exists(database_->FileName())) return;
    std::vector<bool> wanted(cells_.size());
    // The visitor receives a reference to an element of cells_ itself, so subtracting the start of
    // the array gives its position. A copied cell would break this.
    ForCellsInBox(cells_, box, [&](const TPoiGeoCell& cell) { wanted[&cell - cells_.data()] = true; });
    std::unique_ptr<TPoiFile> file;
    std::optional<TPoiFileStamp> stamp;
    // Takes the stamp when it is first needed and then reuses it, so that one call examines the
    // file at most once and judges all its cells by the same state.
    const auto currentStamp = [&] { return stamp ? *stamp : *(stamp = StampOf(database_->FileName())); };
    std::exception_ptr failure;
    for (std::size_t i = 0; i < cells_.size(); ++i) {
        TPoiGeoCell& cell = cells_[i];
        if (!wanted[i]) {
            if (cell.Loaded && outside == TCellsOutside::Freed) {
                cell.Pois.clear();
                cell.Loaded = false;
            }
            continue;
        }
        if (!cell.Loaded) {
            // A cell that failed is passed over silently while the file's stamp stays the same.
            // The error is thus raised by the call that meets it first, not at each redraw or
            // query that follows.
            if (cell.FailedAt && *cell.FailedAt == currentStamp()) continue;
            // The file is opened for the first cell that needs reading; when all wanted cells are
            // loaded it stays closed. This stands outside the try block, so a file that cannot be
            // opened ends the call at once and marks no cell as failed.
            if (!file) file = std::make_unique<TPoiFile>(database_->FileName());
            try {
                LoadCell(cell, *file);
                cell.FailedAt.reset();
            } catch (const std::exception&) {
                cell.FailedAt = currentStamp();
                // Only the first error is kept, and it is thrown after the loop. The other cells
                // are still loaded and their places are already in the list when the caller gets
                // the exception.
                if (!failure) failure = std::current_exception();
                continue;
            }
        }
        for (const auto& poi : cell.Pois) list.push_back(poi.get());
    }
    if (failure) std::rethrow_exception(failure);
}

void TCvnPoiGroup::LoadCell(TPoiGeoCell& cell, TPoiFile& file) {
    cell.Pois.clear();
    cell.Loaded = false;
    // Marked read only once all its places are in: a cell that fails is read again once its file has changed, rather
    // than shown empty or in part from then on.
    cell.Pois = ReadCell(cell, file);
    cell.Loaded = true;
}

std::vector<std::unique_ptr<TCvnPOI>> TCvnPoiGroup::ReadCell(const TPoiGeoCell& cell, TPoiFile& file) {
    std::vector<std::unique_ptr<TCvnPOI>> pois;
    // A cell without a length or an offset yields no places and no error, and LoadCell then marks
    // it as loaded.
    if (cell.Length == 0 || cell.Offset == 0) return pois;
    ByteReader data = file.Read(cell.Offset, cell.Length);
    QByteArray inflated;
    ByteReader records{QByteArray()};
    if (database_->CellEncoding() == 0) {
        records = std::move(data);
    } else if (database_->CellEncoding() == 1) {
        try {
            const std::size_t packed = data.CheckCount(data.I64(), 1);
            records = ByteReader(Inflate(data.View(packed), InflateLimit));
        } catch (const EBadData&) {
            throw ECvnPOI(CorruptFile);
        }
        // The packed length and the packed bytes must fill the cell exactly: a cell of 108 bytes
        // has to state 100, the other 8 being the length itself.
        if (!data.AtEnd()) throw ECvnPOI(CorruptFile);
    } else {
        throw ECvnPOI(CorruptFile);
    }
    // A record takes at least 16 bytes, 4 for its length and 12 of content. With 1600 bytes left,
    // a count of a million reserves 100 places, so a damaged count cannot claim memory that its
    // data does not justify.
    pois.reserve(std::min<std::size_t>(cell.Count, records.Remaining() / 16));
    for (int i = 0; i < cell.Count; ++i) {
        auto poi = std::make_unique<TCvnPOI>();
        poi->RecordOffset = database_->CellEncoding() == 0 ? cell.Offset + static_cast<qint64>(records.Position()) : -1;
        poi->LoadFromStream(records);
        database_->BindPoi(*poi);
        // Replaces the group that BindPoi chose from the record's own group number: a place read
        // from a cell belongs to the group that holds the cell.
        poi->Group = this;
        pois.push_back(std::move(poi));
    }
    // Plain records must use up the cell to the last byte, so a count that does not fit the data
    // is noticed.
    if (database_->CellEncoding() == 0 && !records.AtEnd()) throw ECvnPOI(CorruptFile);
    return pois;
}

// The reads follow the layout of the file, so their order and widths must not change; values
// without a use are still read to move on. The caller has checked that the version is 1 or 2.
void TCvnPoiGroup::LoadFromStream(ByteReader& in, int version) {
    Extent = ReadBox(in);
    Name = in.Text32();
    Description = in.Text32();
    MinimumScale = in.F64();
    MaximumScale = in.F64();
    Number = in.I32();
    Date = in.F64();
    in.I32();
    const int count = in.U8();
    Attributes.clear();
    cells_.clear();
    for (int a = 0; a < count; ++a) {
        TPoiAttributeInfo info;
        info.Name = in.Text32();
        info.Kind = in.I32() & 0xFF;
        // Only the low byte of the 16 bits counts: a stored 0x0103 gives 3, which
        // GetAttributeLabel takes as category field 3.
        info.CategoryBinding = in.I16() & 0xFF;
        info.IsName = in.Bool();
        in.Skip(3);
        // Version 1 has no label of its own, so the name serves. Version 2 replaces it with a
        // stored label and adds the flag for the details view in front of it.
        info.DisplayLabel = info.Name;
        if (version == 2) {
            info.ShownInDetails = in.Bool();
            info.DisplayLabel = in.Text32();
        }
        info.ValueLookupSwitch = in.Text32();
        const std::size_t values = in.CheckCount(in.I32(), 8);
        for (std::size_t i = 0; i < values; ++i) {
            // The key is read in a statement of its own because C++ does not fix the order in
            // which call arguments are evaluated; two reads in one call could swap key and value.
            // The image table below does the same.
            QString key = in.Text32();
            info.ValueLookup.emplace_back(std::move(key), in.Text32());
        }
        info.ImageLookupSwitch = in.Text32();
        const std::size_t images = in.CheckCount(in.I32(), 8);
        for (std::size_t i = 0; i < images; ++i) {
            QString key = in.Text32();
            info.ImageLookup.emplace_back(std::move(key), ReadImage(in));
        }
        Attributes.push_back(std::move(info));
    }
    Icon = ReadImage(in);
    CircleRadius = in.I32();
    CirclePenWidth = in.I32();
    CircleColor = in.U32();
    FontName = in.Text32();
    FontSize = in.F32();
    FontStyle = in.I32();
    TextColor = in.U32();
    LabelPlacement = in.I32() & 0xFF;
    LabelStyle = in.I32() & 0xFF;
    HaloColor = in.U32();
    in.I32();
    ByteReader table = ReadSection(in);
    LoadCellTable(table);
}

// The table has a section for each cell of the grid, empty ones included, and the position of a
// section is the cell's index. Cells with places are appended as the index rises, which gives the
// sorted order that VisitColumns searches.
void TCvnPoiGroup::LoadCellTable(ByteReader& in) {
    CheckVersion(in.U8());
    PoiCount = in.I32();
    for (int index = 0; index < PoiCellColumns * PoiCellRows; ++index) {
        ByteReader header = ReadSection(in);
        CheckVersion(header.U8());
        const std::int32_t count = header.I32();
        // The rest of an empty cell's header can stay unread, since its section has already been
        // taken from the table.
        if (count <= 0) continue;
        TPoiGeoCell cell;
        cell.Index = index;
        cell.Count = count;
        cell.Length = header.I64();
        cell.Offset = header.I64();
        cells_.push_back(std::move(cell));
    }
}

// --- The database ------------------------------------------------------------------------------------------------

TCvnPointsOfInterest::TCvnPointsOfInterest() {
    Clear();
}

TCvnPointsOfInterest::~TCvnPointsOfInterest() = default;

// Destroys the groups and with them the places in their cells. Places from FindPois or
// SearchPoiNames belong to the caller and survive, but their Group pointers then lead to destroyed
// objects. The file name, file size and cell encoding are left as they are.
void TCvnPointsOfInterest::Clear() {
    extent_ = EmptyPoiBox;
    for (QStringList& list : categories_) list.clear();
    related_.clear();
    for (QString& label : fieldLabels_) label.clear();
    title_.clear();
    groups_.clear();
    attributeValues_.clear();
    nameLabel_.clear();
    nameKeys_.clear();
    tree_.clear();
}

TCvnPoiGroup* TCvnPointsOfInterest::GetGroup(int index) const {
    // A number outside the list gives null. BindPoi passes this on for a place with a bad group
    // number, and the attribute lookups of TCvnPOI test for it.
    return index >= 0 && index < GroupCount() ? groups_[index].get() : nullptr;
}

QString TCvnPointsOfInterest::GetFieldLabel(int field) const {
    return field >= 1 && field <= 3 ? fieldLabels_[field - 1] : QString();
}

int TCvnPointsOfInterest::GetCategoryCount(int field) const {
    return field >= 1 && field <= 3 ? static_cast<int>(categories_[field - 1].size()) : 0;
}

QString TCvnPointsOfInterest::GetCategoryText(int field, int index) const {
    if (field < 1 || field > 3) return {};
    return categories_[field - 1].value(index);
}

void TCvnPointsOfInterest::GetRelatedValues(int field1Index, int field, QStringList& target) const {
    if (field < 2 || field > 3 || field1Index < 0 || field1Index >= static_cast<int>(related_.size())) return;
    // Fields 2 and 3 use slots 0 and 1 of the row: field 3 takes its numbers from slot 1 and its
    // texts from categories_[2]. Numbers outside the category list are skipped, and the texts are
    // added to what the target already holds.
    for (const int number : related_[field1Index][field - 2]) {
        if (number >= 0 && number < categories_[field - 1].size()) target.append(categories_[field - 1][number]);
    }
}

void TCvnPointsOfInterest::BindPoi(TCvnPOI& poi) const {
    poi.Database = this;
    poi.Group = GetGroup(poi.GroupIndex);
}

std::unique_ptr<TCvnPOI> TCvnPointsOfInterest::ReadPoi(TPoiFile& file, qint64 offset) const {
    // A record is its length and that many bytes; most take less than this, so that one read brings them whole.
    constexpr qint64 UsualRecord = 256;
    QByteArray bytes = file.ReadBytes(offset, std::min(UsualRecord, file.Size() - offset));
    if (bytes.size() < 4) throw ECvnPOI(ReadError);
    const std::int32_t length = ByteReader(bytes).I32();
    if (length < 12) throw ECvnPOI(ReadError);
    // Computed in 64 bits, since a length near the 32-bit limit would overflow when 4 is added. A
    // length of 300 makes 304, more than the 256 bytes at hand, and so takes a second read; a
    // length of 100 cuts them to 104.
    const qint64 recordSize = 4 + static_cast<qint64>(length);
    if (recordSize > bytes.size()) {
        bytes = file.ReadBytes(offset, recordSize);
    } else {
        bytes.truncate(recordSize);
    }
    ByteReader in(bytes);
    auto poi = std::make_unique<TCvnPOI>();
    poi->LoadFromStream(in);
    // The offset and the binding are set after LoadFromStream, which begins by resetting the whole
    // object.
    poi->RecordOffset = offset;
    BindPoi(*poi);
    return poi;
}

// Returns the title without loading the database. Every failure, from a missing file to damaged
// data, ends as an empty text, so callers cannot tell it from an untitled file.
QString ReadPoiFileTitle(const QString& path) {
    try {
        TPoiFile file(path);
        ByteReader start = file.Read(0, 16);
        const QByteArrayView magic = start.View(8);
        if (magic != QByteArrayView(CurrentMagic, 8) && magic != QByteArrayView(OldMagic, 8)) return {};
        const std::int64_t headerLength = start.I64();
        ByteReader root = file.Read(headerLength, 8);
        const std::int64_t length = root.I64();
        if (length == 0) return {};
        // The title stands near the front of the root, behind the version byte and the 32 bytes of
        // the box, so the first 64 KB are read instead of the whole section.
        ByteReader content = file.Read(headerLength + 8, std::min<qint64>(length, 64 * 1024));
        if (content.U8() != 1) return {};
        content.Skip(32);
        return content.Text32();
    } catch (const std::exception&) {
        return {};
    }
}

void TCvnPointsOfInterest::LoadFromFile(const QString& path) {
    TPoiFile file(path);
    fileName_ = path;
    // The header: magic, header length, then the rest of a 73-byte record, zero where the length stops short.
    ByteReader start = [&] {
        try {
            return file.Read(0, 16);
        } catch (const ECvnPOI&) {
            throw ECvnPOI(ReadError);
        }
    }();
    const QByteArrayView magic = start.View(8);
    const bool old = magic == QByteArrayView(OldMagic, 8);
    if (!old && magic != QByteArrayView(CurrentMagic, 8)) throw ECvnPOI("Unrecognized points of interest file.");
    const std::int64_t headerLength = start.I64();
    if (headerLength < 16) throw ECvnPOI(ReadError);
    QByteArray header(HeaderSize, '\0');
    const QByteArray present = file.ReadBytes(0, std::min<std::int64_t>(headerLength, HeaderSize));
    header.replace(0, present.size(), present);
    ByteReader fields(header);
    // The fields lie at fixed offsets: file size at 16, cell encoding at 56, name index at 57 and
    // version at 69. The bytes between them are not looked at.
    fields.Seek(16);
    const std::int64_t storedSize = fields.I64();
    fields.Seek(56);
    cellEncoding_ = fields.U8();
    const std::int64_t nameIndexOffset = fields.I64();
    fields.Seek(69);
    // A file with the old signature counts as version 1 whatever its version field holds.
    const std::uint32_t version = old ? 1 : fields.U32();
    if (version > 1) throw ECvnPOI("File version too new.  Check for software updates.");
    fileSize_ = file.Size();
    // A file that was cut short or has grown is refused here, before offsets from it are followed.
    if (storedSize != fileSize_) throw ECvnPOI(CorruptFile);

    const std::int64_t rootLength = file.Read(headerLength, 8).I64();
    if (rootLength == 0) {
        Clear();
        return;
    }
    ByteReader root = file.Read(headerLength + 8, rootLength);
    try {
        if (root.U8() != 1) throw ECvnPOI(UnsupportedVersion);
        // Must come before LoadCategories and the group loop, which append to the lists instead of
        // replacing them.
        Clear();
        extent_ = ReadBox(root);
        title_ = root.Text32();
        const std::size_t packed = root.CheckCount(root.I64(), 1);
        LoadCategories(Inflate(root.View(packed), InflateLimit));
        root.Text32();
        root.I32();
        const std::size_t groupCount = root.CheckCount(root.I32(), 8);
        for (std::size_t g = 0; g < groupCount; ++g) {
            ByteReader section = ReadSection(root);
            auto group = std::make_unique<TCvnPoiGroup>();
            group->database_ = this;
            // An empty section still adds a group. Places refer to groups by position, so leaving
            // it out would shift the numbers of those behind it.
            if (section.Size() != 0) {
                const int groupVersion = section.U8();
                CheckVersion(groupVersion, 2);
                try {
                    group->LoadFromStream(section, groupVersion);
                } catch (const EBadData&) {
                    throw ECvnPOI(CorruptFile);
                }
                if (!section.AtEnd()) throw ECvnPOI(CorruptFile);
            }
            Widen(extent_, group->Extent);
            groups_.push_back(std::move(group));
        }
        // Without a name index the tree follows the root directly: with a header of 73 bytes and
        // 1000 bytes of root read it is looked for at 73 + 8 + 1000 = 1081. With an index it
        // follows the index section instead.
        std::int64_t treeOffset = headerLength + 8 + static_cast<std::int64_t>(root.Position());
        if (nameIndexOffset != -1) {
            ByteReader index = file.ReadSectionAt(nameIndexOffset);
            LoadNameIndex(index);
            treeOffset = nameIndexOffset + 8 + static_cast<std::int64_t>(index.Size());
            // The key table lies elsewhere in the file.
            index.Seek(0);
            if (index.Size() != 0) {
                index.U8();
                const std::size_t keys = static_cast<std::size_t>(std::max(index.I32(), 0));
                const std::int64_t tableOffset = index.I64();
                // An entry is 15 bytes: a length of 4, a key of 3 and an offset of 8. The division
                // bounds the count by the file size before the multiplication below.
                if (keys > static_cast<std::size_t>(fileSize_ / 15)) throw ECvnPOI(CorruptFile);
                ByteReader table = file.Read(tableOffset, static_cast<qint64>(keys) * 15);
                for (std::size_t k = 0; k < keys; ++k) {
                    if (table.I32() != 3) throw ECvnPOI(CorruptFile);
                    const QByteArray key = table.Bytes(3).toUpper();
                    nameKeys_[key] = table.I64();
                }
            }
        }
        // A file may end without a tree; tree_ then stays empty and the category queries find
        // nothing.
        if (treeOffset + 8 <= fileSize_) {
            ByteReader tree = file.ReadSectionAt(treeOffset);
            LoadTree(tree);
        }
    } catch (const EBadData&) {
        throw ECvnPOI(ReadError);
    }
}

void TCvnPointsOfInterest::LoadCategories(const QByteArray& block) {
    ByteReader in(block);
    const std::int32_t length = in.I32();
    if (length != 0) {
        ByteReader lists = in.Slice(in.CheckCount(length, 1));
        for (int field = 0; field < 3; ++field) {
            const std::size_t count = lists.CheckCount(lists.I32(), 8);
            for (std::size_t v = 0; v < count; ++v) {
                categories_[field].append(lists.Text32());
                std::array<std::vector<int>, 2> related;
                // A non-zero number announces further data for this value: two fields that are
                // passed over, up to two boxes, then lists of related category numbers for fields
                // 2 and 3, written as decimal texts. Texts that are not numbers are dropped.
                if (lists.I32() != 0) {
                    lists.I32();
                    lists.Text32();
                    const int boxes = lists.U8();
                    for (int b = 0; b < std::min(boxes, 2); ++b) ReadBox(lists);
                    for (auto& numbers : related) {
                        for (const QString& text : ReadStringList(lists)) {
                            bool ok = false;
                            const int number = text.toInt(&ok);
                            if (ok) numbers.push_back(number);
                        }
                    }
                }
                // The related lists are read for all three fields to keep the reader in step, but
                // kept for the first alone. Each value of field 1 adds a row, even an empty one,
                // so that related_ and categories_[0] share their index.
                if (field == 0) related_.push_back(std::move(related));
            }
        }
    }
    attributeValues_ = ReadStringList(in);
    nameLabel_ = in.Text32();
    for (QString& label : fieldLabels_) label = in.Text32();
}

void TCvnPointsOfInterest::LoadNameIndex(ByteReader& in) {
    nameKeys_.clear();
    if (in.Size() == 0) return;
    CheckVersion(in.U8());
}

void TCvnPointsOfInterest::LoadTree(ByteReader& in) {
    tree_.clear();
    if (in.Size() == 0) return;
    // Each node is a slice of its parent's bytes, so a damaged length cannot lead a child outside
    // its parent. A length of zero gives a default node.
    const std::function<TPoiTreeNode(ByteReader&, int)> readNode = [&](ByteReader& from, int depth) {
        if (depth > MaximumTreeDepth) throw ECvnPOI(CorruptFile);
        TPoiTreeNode node;
        const std::size_t length = from.CheckCount(from.I32(), 1);
        if (length == 0) return node;
        ByteReader body = from.Slice(length);
        node.Level = body.U8();
        node.Category = body.I32();
        node.PoiCount = body.I32();
        if (node.PoiCount != 0) {
            node.OffsetsPosition = body.I64();
            node.OffsetsLength = body.I32();
            // The packed offsets are skipped here and stay on disk; LoadOffsets reads them from
            // OffsetsPosition when a query needs them.
            body.Skip(body.CheckCount(node.OffsetsLength, 1));
        }
        const std::size_t children = body.CheckCount(body.I32(), 4);
        for (std::size_t c = 0; c < children; ++c) node.Children.push_back(readNode(body, depth + 1));
        return node;
    };
    const std::size_t count = in.CheckCount(in.I32(), 4);
    for (std::size_t n = 0; n < count; ++n) tree_.push_back(readNode(in, 1));
}

std::vector<qint64> TCvnPointsOfInterest::LoadOffsets(TPoiFile& file, const TPoiTreeNode& node) const {
    if (node.PoiCount <= 0) return {};
    // Eight bytes for each place: 100 places need 800 bytes. The same figure is the limit given to
    // Inflate, and fewer bytes than this are an error.
    const std::size_t wanted = static_cast<std::size_t>(node.PoiCount) * 8;
    ByteReader in(Inflate(file.ReadBytes(node.OffsetsPosition, node.OffsetsLength), static_cast<qsizetype>(wanted)));
    if (in.Size() < wanted) throw ECvnPOI(ReadError);
    std::vector<qint64> offsets(node.PoiCount);
    for (qint64& offset : offsets) offset = in.I64();
    return offsets;
}

namespace {

template <class Visit>
void ForMatchingNodes(const TCvnPointsOfInterest& database, const std::array<const TPoiSelection*, 3>& selections,
                      Visit visit) {
    // A node's text is found through its own level and category number. Places are taken from
    // nodes on the third level only, and CountPois and FindPois both come through here, so they
    // see the same nodes.
    const auto text = [&](const TPoiTreeNode& node) { return database.GetCategoryText(node.Level, node.Category); };
    for (const TPoiTreeNode& first : database.Tree()) {
        if (!Matches(*selections[0], text(first))) continue;
        for (const TPoiTreeNode& second : first.Children) {
            if (!Matches(*selections[1], text(second))) continue;
            for (const TPoiTreeNode& third : second.Children) {
                if (Matches(*selections[2], text(third))) visit(third);
            }
        }
    }
}

}  // namespace

qint64 TCvnPointsOfInterest::CountPois(const TPoiSelection& field1, const TPoiSelection& field2,
                                       const TPoiSelection& field3) const {
    // An empty selection means that nothing is chosen, so the count is zero. Without this line
    // Matches would take it as a choice of everything.
    if (field1.isEmpty() || field2.isEmpty() || field3.isEmpty()) return 0;
    qint64 count = 0;
    ForMatchingNodes(*this, {&field1, &field2, &field3}, [&](const TPoiTreeNode& node) { count += node.PoiCount; });
    return count;
}

std::vector<std::unique_ptr<TCvnPOI>> TCvnPointsOfInterest::FindPois(const TPoiSelection& field1,
                                                                     const TPoiSelection& field2,
                                                                     const TPoiSelection& field3) const {
    std::vector<std::unique_ptr<TCvnPOI>> results;
    const qint64 count = CountPois(field1, field2, field3);
    // The count comes from the tree in memory, so a query that is too large is refused before any
    // record is read.
    if (count > PoiQueryLimit) throw ECvnPOILoadLimit();
    if (count == 0) return results;
    TPoiFile file(fileName_);
    std::vector<qint64> offsets;
    offsets.reserve(count);
    ForMatchingNodes(*this, {&field1, &field2, &field3}, [&](const TPoiTreeNode& node) {
        const std::vector<qint64> some = LoadOffsets(file, node);
        // Checked before each insertion, so that the list cannot outgrow the count that passed the
        // limit. The comparison after the loop catches the opposite case, too few offsets.
        if (offsets.size() + some.size() > static_cast<std::size_t>(count)) throw ECvnPOI("FindPoints: Count error");
        offsets.insert(offsets.end(), some.begin(), some.end());
    });
    if (offsets.size() != static_cast<std::size_t>(count)) throw ECvnPOI("FindPoints: Count error");
    // Reading in rising order of offsets moves through the file in one direction, which suits the
    // buffered reads. The results therefore come in file order, not in the order of the tree.
    std::sort(offsets.begin(), offsets.end());
    results.reserve(offsets.size());
    for (const qint64 offset : offsets) {
        if (offset >= 0) results.push_back(ReadPoi(file, offset));
    }
    return results;
}

QByteArray PoiNameKey(const QString& text) {
    // The file's names, and so its keys, are Windows-1252.
    QByteArray key = ToAnsi(AsciiUpper(text.left(3)));
    // Pads short texts with zero bytes, so that "ab" becomes 'A', 'B', 0 and has the same
    // three-byte form as the keys in the file.
    key.resize(3, '\0');
    return key;
}

std::vector<std::unique_ptr<TCvnPOI>> TCvnPointsOfInterest::SearchPoiNames(const QString& text) const {
    std::vector<std::unique_ptr<TCvnPOI>> results;
    const auto cell = nameKeys_.find(PoiNameKey(text));
    // An offset of -1 marks a key without names. It gives an empty result, as an unknown key or a
    // missing file does.
    if (cell == nameKeys_.end() || cell->second == -1 || !QFileInfo::exists(fileName_)) return results;
    // The names are in the order of the alphabet, their records wherever the file has them.
    TPoiFile file(fileName_, TPoiReads::Scattered);
    ByteReader block = file.ReadSectionAt(cell->second);
    QStringList entries;
    try {
        CheckVersion(block.U8());
        const std::size_t count = block.CheckCount(block.I32(), 4);
        const QString wanted = AsciiUpper(text);
        for (std::size_t i = 0; i < count; ++i) {
            QString entry = block.Text32();
            // The key covers three characters at most, so the block can hold names that part ways
            // later; this test compares the whole search text.
            if (AsciiUpper(entry).startsWith(wanted)) entries.append(std::move(entry));
        }
    } catch (const EBadData&) {
        throw ECvnPOI(ReadError);
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    for (const QString& entry : entries) {
        // A name may itself hold "=": the offset follows the last one.
        bool ok = false;
        const qint64 offset = entry.mid(entry.lastIndexOf('=') + 1).toLongLong(&ok);
        // "Oak=Inn=4096" gives the offset 4096. An entry "4096" without "=" would also parse as a
        // number, because the whole text is then taken, so the last test is the one that drops it.
        if (!ok || offset < 0 || entry.lastIndexOf('=') < 0) continue;
        results.push_back(ReadPoi(file, offset));
    }
    if (!nameLabel_.isEmpty()) {
        if (OnProgress) OnProgress(Translate("Places.SortingBy", "Sorting by %1").arg(nameLabel_));
        // Sorts by the names in the records themselves, while the earlier sort used the index
        // entries. Being stable, it keeps the earlier order among equal names.
        std::stable_sort(results.begin(), results.end(), [](const auto& a, const auto& b) {
            return a->Name.compare(b->Name, Qt::CaseInsensitive) < 0;
        });
        if (OnProgress) OnProgress({});
    }
    return results;
}
