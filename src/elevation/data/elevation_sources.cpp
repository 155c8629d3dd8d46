/*
 * Keeps the library of elevation sources and answers height queries from it. A header object for
 * each source knows its outline, datum and projection and how its reader is opened; the list owns
 * the headers, stores them in a tagged binary file and asks them for heights. SDTS archives are
 * converted by a worker thread and join the list through calls queued to the list's own thread,
 * while the other kinds join at once. A change waits for a running query, but a query that meets a
 * change or another query gives up without data. Windows and queries share one list.
 */
#include "elevation/data/elevation_sources.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMetaObject>
#include <QPointer>
#include <QScopeGuard>
#include <QThread>

#include <cmath>
#include <functional>
#include <optional>
#include <utility>

#include "core/graphics/plane_geometry.h"
#include "core/translate.h"
#include "core/ui/cursor_stack.h"
#include "elevation/data/elevation_units.h"
#include "elevation/data/height_query.h"
#include "elevation/data/reader_libraries.h"
#include "geodesy/projections/zones.h"
#include "geodesy/text/location_text.h"
#include "platform/byte_stream.h"
#include "platform/files.h"
#include "platform/format.h"
#include "platform/numbers.h"
#include "platform/paths.h"
#include "platform/user_folders.h"

namespace {

// Empty until SetElevationFolder runs, at the latest from the first ElevationFolder call. After
// that it ends with a slash, so file names are appended to it directly.
QString LibraryFolder;

// Tags of the list file's values.
enum Tag : std::uint8_t {
    TagInt8 = 2,
    TagInt16 = 3,
    TagInt32 = 4,
    TagExtended = 5,
    TagString = 6,
    TagLongString = 12,
    TagDate = 17,
    TagWideString = 18,
    TagInt64 = 19,
    TagUtf8String = 20,
};
// A count above this is treated as damage instead of being believed.
constexpr qint64 MaxListSources = 1000000;
constexpr std::uint32_t MaxStringLength = 1 << 20;

// Writes the shortest form that holds the value: with the tag, 127 takes two bytes, 200 three and
// 40000 five. ReadInt accepts all three forms, so the width itself carries no meaning.
void WriteInt(ByteWriter& out, std::int32_t value) {
    if (value >= -128 && value <= 127)
        out.U8(TagInt8).I8(static_cast<std::int8_t>(value));
    else if (value >= -32768 && value <= 32767)
        out.U8(TagInt16).I16(static_cast<std::int16_t>(value));
    else
        out.U8(TagInt32).I32(value);
}

void WriteFloat(ByteWriter& out, double value) {
    out.U8(TagExtended).F80(value);
}

// The length written is the number of bytes after encoding, not of characters: a lone "é" is
// stored with length 2. Pure ASCII has a one-byte length up to 255 characters and a four-byte one
// above.
void WriteString(ByteWriter& out, const QString& text) {
    const bool ascii = std::ranges::all_of(text, [](QChar c) { return c.unicode() < 128; });
    if (!ascii) {
        const QByteArray utf8 = text.toUtf8();
        out.U8(TagUtf8String).U32(utf8.size()).Bytes(utf8);
    } else if (text.size() <= 255) {
        out.U8(TagString).U8(text.size()).Bytes(text.toLatin1());
    } else {
        out.U8(TagLongString).U32(text.size()).Bytes(text.toLatin1());
    }
}

std::int32_t ReadInt(ByteReader& in) {
    switch (in.U8()) {
        case TagInt8: return in.I8();
        case TagInt16: return in.I16();
        case TagInt32: return in.I32();
        default: throw EBadData("Invalid property value");
    }
}

// Takes whole numbers as well as the extended form that WriteFloat produces, so a coordinate
// stored as an integer still loads.
double ReadFloat(ByteReader& in) {
    switch (in.U8()) {
        case TagInt8: return in.I8();
        case TagInt16: return in.I16();
        case TagInt32: return in.I32();
        case TagInt64: return static_cast<double>(in.I64());
        case TagExtended: return static_cast<double>(in.F80());
        default: throw EBadData("Invalid property value");
    }
}

QString ReadString(ByteReader& in) {
    switch (in.U8()) {
        case TagString: return QString::fromLatin1(in.Bytes(in.U8()));
        case TagLongString: {
            const std::uint32_t length = in.U32();
            return QString::fromLatin1(in.Bytes(in.CheckCount(length, 1)));
        }
        case TagUtf8String: {
            const std::uint32_t length = in.U32();
            return QString::fromUtf8(in.Bytes(in.CheckCount(length, 1)));
        }
        case TagWideString: {
            // The count is of 16-bit units, so 3 units take 6 bytes.
            const std::uint32_t count = in.U32();
            const QByteArray bytes = in.Bytes(in.CheckCount(count, 2) * 2);
            return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), count);
        }
        default: throw EBadData("Invalid property value");
    }
}

// Reads the date only to bring the reader to the next entry. The value is dropped, and SaveToBytes
// writes the current day for each source.
void ReadDate(ByteReader& in) {
    const std::uint8_t tag = in.U8();
    if (tag == TagDate)
        in.F64();
    else if (tag == TagInt8)
        in.I8();
    else if (tag == TagInt16)
        in.I16();
    else if (tag == TagInt32)
        in.I32();
    else
        throw EBadData("Invalid property value");
}

// These ids are stored in list files, so changing one would make existing entries load as another
// kind. KindOfTypeId is the inverse; the -3 for no kind comes back as None, which ReadSources
// refuses.
int TypeIdOf(SourceKind kind) {
    switch (kind) {
        case SourceKind::Sdts: return -1;
        case SourceKind::Dted: return -2;
        case SourceKind::Dem: return -4;
        case SourceKind::Bil: return -5;
        case SourceKind::None: break;
    }
    return -3;
}

SourceKind KindOfTypeId(int id) {
    switch (id) {
        case -1: return SourceKind::Sdts;
        case -2: return SourceKind::Dted;
        case -4: return SourceKind::Dem;
        case -5: return SourceKind::Bil;
        default: return SourceKind::None;
    }
}

QString CText(const char* text) {
    return QString::fromLatin1(text).trimmed();
}

QString InfoLine(const TText& caption, const QString& value) {
    return Translate(caption) + ' ' + value;
}

/// The corner lines of a source's information, from the text of each corner by its index (0 NW, 1 NE, 2 SW, 3 SE).
QStringList CornerLines(const std::function<QString(int)>& corner) {
    return {InfoLine(TText{"F0300780", "NE Corner:"}, corner(1)), InfoLine(TText{"F0300790", "NW Corner:"}, corner(0)),
            InfoLine(TText{"F0300800", "SE Corner:"}, corner(3)), InfoLine(TText{"F0300810", "SW Corner:"}, corner(2))};
}

/// The corner lines of a source whose corners are latitudes and longitudes.
QStringList GeographicCornerLines(const std::array<TDoublePoint, 4>& corners) {
    return CornerLines([&corners](int index) { return FormatLatLong({corners[index].X, corners[index].Y}); });
}

/// Fills what SDTS and DEM readers share.
void TakeModelInfo(TElevHeader& header, const CvnElevModelInfo& info) {
    std::array<TDoublePoint, 4> corners;
    for (int i = 0; i < 4; ++i) corners[i] = {info.Corners[i][0], info.Corners[i][1]};
    header.SetCorners(corners);
    header.SouthEast = {info.SouthEastLatitude, info.SouthEastLongitude};
    header.MinElevation = info.MinElevation;
    header.MaxElevation = info.MaxElevation;
    header.VertDatum = info.VerticalDatum;
    header.Units = info.ElevationUnits;
    header.UnitsName = ReaderUnitName(info.ElevationUnits);
    header.QuadName = CText(info.QuadName);
    header.HorzDatumText = CText(info.HorizontalDatumText);
    header.VertDatumText = CText(info.VerticalDatumText);
    header.Comment = CText(info.Comment);
}

/// The rest of an entry of the list file, after its type id: the kinds share its layout.
void ReadEntry(ByteReader& in, TElevHeader& header) {
    // The values carry no names, so this order must match the one in SaveToBytes exactly. The file
    // name is stored in the header before anything else is read, which lets NamesOfEntries report
    // an entry that breaks off later.
    header.FileName = ReadString(in);
    header.Resolution = ReadInt(in);
    std::array<TDoublePoint, 4> corners;
    for (TDoublePoint& corner : corners) {
        corner.X = ReadFloat(in);
        corner.Y = ReadFloat(in);
    }
    header.SouthEast.Latitude = ReadFloat(in);
    header.SouthEast.Longitude = ReadFloat(in);
    header.MinElevation = ReadFloat(in);
    header.MaxElevation = ReadFloat(in);
    const int zone = ReadInt(in);
    const int datum = ReadInt(in);
    header.VertDatum = ReadInt(in);
    header.Units = ReadInt(in);
    header.HorzDatumText = ReadString(in);
    header.VertDatumText = ReadString(in);
    header.Comment = ReadString(in);
    header.QuadName = ReadString(in);
    header.UnitsName = ReadString(in);
    ReadDate(in);
    header.SetCorners(corners);
    // Set ahead of the zone, since SetZone builds its projection on Datum(), which looks up this
    // code.
    header.SetDatumCode(datum);
    // DTED and grid sources keep latitude and longitude; their projection is only for the info.
    if (header.Kind == SourceKind::Bil || header.Kind == SourceKind::Dted) {
        header.Zone = zone;
    } else {
        header.SetZone(zone);
    }
    // IsUTM has no value of its own in the entry. ReadHeader gives a model in arc-seconds the zone
    // -1, so any other zone means UTM.
    if (auto* dem = dynamic_cast<TDemElevHeader*>(&header)) dem->IsUTM = zone != -1;
}

/// The names of at most `count` entries from the reader's position on (all of them for -1), as far as they can be
/// made out. An entry of a kind that this version does not know has its name where the others do.
QStringList NamesOfEntries(ByteReader& in, std::int64_t count) {
    QStringList names;
    TBilElevHeader entry;
    try {
        // A count of -1 moves away from 0, so the loop then runs until the data ends or a value
        // cannot be read.
        for (; count != 0 && in.Remaining() > 0; --count) {
            // One header object serves for each entry in turn. Without the clearing, an entry that
            // breaks off before its name would repeat the name of the one before.
            entry.FileName.clear();
            ReadInt(in);
            ReadEntry(in, entry);
            names << entry.FileName;
        }
    } catch (const EBadData&) {
        // One cut short may still have its name.
        if (!entry.FileName.isEmpty()) names << entry.FileName;
    }
    return names;
}

/// Copies the file to `path`.damaged, or to the first of `path`.damaged-2, -3 ... that is free, and gives the copy's
/// name. A copy that holds the same bytes already is taken for it.
QString KeepDamagedCopy(const QString& path) {
    const QByteArray contents = ReadWholeFile(path);
    // Ends at the first free name or at a copy with equal contents, so repeated saves do not pile
    // up copies. A failure to read the list or to write the copy leaves the function as an
    // exception, which SaveToFile turns into a refusal to save.
    for (int number = 1;; ++number) {
        const QString copy = path + ".damaged" + (number == 1 ? QString() : FormatInvariant("-%d", number));
        if (!QFileInfo::exists(copy)) {
            SaveFile(copy, contents);
            return copy;
        }
        try {
            // The sizes are compared first, so a file of another length is not read at all.
            if (QFileInfo(copy).size() == contents.size() && ReadWholeFile(copy) == contents) return copy;
        } catch (const EFileError&) {
            // Someone else's; the next name is tried.
        }
    }
}

// Lock guards both the pointer and the count. Uses counts the calls of AcquireSourceList less
// those of ReleaseSourceList; a list made by SharedSourceList alone exists with a count of 0.
struct TSharedList {
    std::mutex Lock;
    std::unique_ptr<TElevHeadersList> List;
    int Uses = 0;
};

TSharedList& Shared() {
    static TSharedList shared;
    return shared;
}

}  // namespace

// Headers.

TElevHeader::~TElevHeader() = default;

const TDatum& TElevHeader::Datum() const {
    return DatumOfUsgsCode(HorzDatumCode);
}

// The projection is told the datum separately, so an existing one has to be updated along with the
// code.
void TElevHeader::SetDatumCode(int code) {
    HorzDatumCode = code;
    if (projection_) projection_->SetDatum(Datum());
}

// The last step of a successful Open, which passes the true on as its own result.
bool TElevHeader::TakeHandle(int handle) {
    Handle = handle;
    LastUsed = QDateTime::currentDateTime();
    return true;
}

// -1 is the mark of a closed source.
void TElevHeader::ForgetHandle() {
    Handle = -1;
    LastUsed = {};
}

// Zone -1 stands for arc-seconds and keeps a projection that is of that type already; other values
// build a new UTM projection. The datum is set at the end so that a projection that was kept gets
// it too.
void TElevHeader::SetZone(int zone) {
    Zone = zone;
    if (zone == -1) {
        if (!projection_ || projection_->GetTypeCode() != ProjectionType::ArcSeconds) {
            projection_ = std::make_unique<TProjArcSeconds>();
        }
    } else {
        projection_ = std::make_unique<TProjUTM>(TProjectionParams{.Zone = zone}, &Datum());
    }
    projection_->SetDatum(Datum());
}

// The position is shifted from WGS84 to the source's datum before it is projected;
// SourceXYToLatLong takes the same two steps backwards. Without a projection both give a default
// value, not an error.
TDoublePoint TElevHeader::ToSourceXY(const TLatLong& position) const {
    return projection_ ? projection_->LatLonToXY(Datum().FromWGS84(position)) : TDoublePoint{};
}

TLatLong TElevHeader::SourceXYToLatLong(const TDoublePoint& point) const {
    return projection_ ? Datum().ToWGS84(projection_->XYToLatLon(point)) : TLatLong{};
}

bool TElevHeader::DataPresent() const {
    return QFileInfo::exists(DataPath());
}

qint64 TElevHeader::GetSize() const {
    const QFileInfo info(DataPath());
    return info.isFile() ? info.size() : 0;
}

bool TElevHeader::Contains(const TLatLong& position) const {
    return OutlineContains(position);
}

bool TElevHeader::OutlineContains(const TLatLong& position) const {
    if (!projection_) return false;
    const TLatLong local = Datum().FromWGS84(position);
    // UTM coordinates repeat from zone to zone, so a position in another zone could fall into the
    // ring by its numbers alone. Positions south of the equator are turned away for a source with
    // a zone.
    if (Zone >= 0 && (local.Latitude < 0 || UtmZoneFromLatLon(local) != Zone)) return false;
    // The corners are stored as north-west, north-east, south-west, south-east. A ring in that
    // order would cross itself like a bow tie, so index 3 goes before index 2.
    const TDoublePoint xy = projection_->LatLonToXY(local);
    // North-west, north-east, south-east, south-west.
    const std::vector<TDoublePoint> ring{Corners[0], Corners[1], Corners[3], Corners[2]};
    return PointInPolygon(xy, ring);
}

// For sources whose corners hold latitude in X and longitude in Y. The position is compared as it
// comes, without datum or projection, and the edges count as inside.
bool TElevHeader::BoxContains(const TLatLong& position) const {
    const double north = Corners[0].X;
    const double west = Corners[0].Y;
    const double east = Corners[1].Y;
    const double south = Corners[2].X;
    return south <= position.Latitude && position.Latitude <= north && west <= position.Longitude &&
           position.Longitude <= east;
}

QStringList TElevHeader::GetInfo() const {
    const auto corner = [this](int index) { return FormatLatLong(SourceXYToLatLong(Corners[index])); };
    return QStringList{InfoLine(TText{"F0300750", "Quad Name:"}, QuadName),
                       InfoLine(TText{"F0300760", "File Name:"}, FileName),
                       InfoLine(TText{"F0300770", "Resolution:"}, QString::number(Resolution) + " m")} +
           CornerLines(corner) +
           QStringList{InfoLine(TText{"F0300820", "Min Elevation:"}, QString::number(MinElevation, 'g', 15)),
                       InfoLine(TText{"F0300830", "Max Elevation:"}, QString::number(MaxElevation, 'g', 15)),
                       InfoLine(TText{"F0300840", "Zone:"}, QString::number(Zone)),
                       InfoLine(TText{"F0300850", "Horz. Datum:"}, Datum().Name),
                       InfoLine(TText{"F0300860", "Vert. Datum:"}, VerticalDatumName(VertDatum)),
                       InfoLine(TText{"F0300870", "Source Units:"}, UnitName(Units))};
}

// SDTS.

QString TSdtsElevHeader::DataPath() const {
    // A listed source is known by its archive's name while its data lies in the converted copy:
    // "hills.tar.gz" is read from "hills.ced" in the elevation folder.
    return ElevationFolder() + LibraryNameOf(FileNameOf(FileName));
}

bool TSdtsElevHeader::Open() {
    if (!QFileInfo::exists(DataPath())) return false;
    const int handle = SDTSOpenElevFile(DataPath());
    if (handle <= 0) return false;
    return TakeHandle(handle);
}

void TSdtsElevHeader::Close() {
    if (Handle > 0) SDTSClose(Handle);
    ForgetHandle();
}

bool TSdtsElevHeader::ReadHeader(const QString& path) {
    const QString lower = path.toLower();
    // A converted file and an archive are opened by different calls. CopyFileDone comes here with
    // a converted file.
    const int handle = lower.endsWith(".ced") ? SDTSOpenElevFile(path) : SDTSOpen(path);
    if (handle <= 0) return false;
    // Closes the reader on each way out, exceptions included. Handle is not touched, so reading a
    // header does not open the source.
    const auto closer = qScopeGuard([handle] { SDTSClose(handle); });
    const CvnElevModelInfo info = SDTSGetInfo(handle);
    FileName = path;
    // The number of rows decides the resolution: 466 rows give 30 m, 501 give 10 m.
    Resolution = info.Rows <= 500 ? 30 : 10;
    SetDatumCode(info.HorizontalDatum);
    SetZone(info.ReferenceSystem == 0 ? -1 : info.Zone);
    TakeModelInfo(*this, info);
    return true;
}

// Needs a source that Open has opened. The reader expects the source's own coordinates, hence the
// conversion first.
double TSdtsElevHeader::GetElevation(const TLatLong& position) {
    const TDoublePoint xy = ToSourceXY(position);
    return SDTSGetElev(Handle, xy.X, xy.Y);
}

// DEM.

bool TDemElevHeader::Open() {
    // A large model takes a while to read. The cursor belongs to the interface thread; queries from workers go
    // without it.
    std::optional<THourglass> busy;
    // Without a graphical application the cast gives null and the thread is not compared. The
    // hourglass lasts until the function returns, whichever way it does.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) &&
        QThread::currentThread() == QCoreApplication::instance()->thread()) {
        busy.emplace();
    }
    if (!QFileInfo::exists(FileName)) return false;
    const int handle = DEMOpen(FileName);
    if (handle <= 0) return false;
    IsUTM = DEMGetRefSys(handle) != 0;
    return TakeHandle(handle);
}

void TDemElevHeader::Close() {
    if (Handle > 0) DEMClose(Handle);
    ForgetHandle();
}

bool TDemElevHeader::ReadHeader(const QString& path) {
    const int handle = DEMOpen(path);
    if (handle <= 0) return false;
    const auto closer = qScopeGuard([handle] { DEMClose(handle); });
    const CvnElevModelInfo info = DEMGetInfo(handle);
    IsUTM = info.ReferenceSystem != 0;
    // Dropped so that SetZone builds a new projection for this model.
    projection_.reset();
    FileName = path;
    RowCount = info.Rows;
    ColumnCount = info.Columns;
    ResolutionX = info.ResolutionX;
    // In metres for a UTM model, otherwise in arc-seconds. One arc-second comes to about 30.92 m
    // below, so a spacing of 3 gives 92.77 and a Resolution of 93.
    ResolutionY = info.ResolutionY;
    // Arc-seconds to metres on the equator: 2 pi 6378137 / 1296000.
    Resolution = IsUTM ? Round(ResolutionX) : Round(ResolutionY * 40075016.685578486 / 1296000);
    SetDatumCode(info.HorizontalDatum);
    SetZone(IsUTM ? info.Zone : -1);
    TakeModelInfo(*this, info);
    return true;
}

double TDemElevHeader::GetElevation(const TLatLong& position) {
    const TDoublePoint xy = ToSourceXY(position);
    return DEMGetElev(Handle, xy.X, xy.Y);
}

// DTED.

bool TDtedElevHeader::SetFromDtedInfo(const TDtedGroupInfo& group) {
    FileName = group.Path;
    // In arc-seconds, unlike the metres of SDTS and DEM; GetInfo shows it with "sec".
    Resolution = group.Level == '1' ? 3 : group.Level == '2' ? 1 : 30;
    Corners = {TDoublePoint{group.North, group.West}, TDoublePoint{group.North, group.East},
               TDoublePoint{group.South, group.West}, TDoublePoint{group.South, group.East}};
    MinElevation = MaxElevation = 0;
    SetZone(0);
    SetDatumCode(3);
    Units = 2;
    UnitsName = UnitName(2);
    // An entry of the list file has no field for the size, so the total travels as text in
    // Comment, and GetSize turns it back into a number. Other text put there would make the size
    // 0.
    Comment = QString::number(group.Size);
    // QuadName carries the level in the same way: Open hands it to the reader as a number.
    QuadName = group.Level;
    return true;
}

qint64 TDtedElevHeader::GetSize() const {
    return Comment.toLongLong();
}

bool TDtedElevHeader::Open() {
    const int handle = DTEDOpen(FileName, QuadName.toInt());
    if (handle <= 0) return false;
    DTEDSetInterp(handle, 2);
    return TakeHandle(handle);
}

void TDtedElevHeader::Close() {
    if (Handle > 0) DTEDClose(Handle);
    ForgetHandle();
}

double TDtedElevHeader::GetElevation(const TLatLong& position) {
    // The position goes to the reader as latitude and longitude, with no projection between.
    return DTEDGetElev(Handle, position.Latitude, position.Longitude);
}

QStringList TDtedElevHeader::GetInfo() const {
    return QStringList{InfoLine(TText{"F0300880", "Level:"}, QuadName),
                       InfoLine(TText{"F0300760", "File Name:"}, FileName),
                       InfoLine(TText{"F0300770", "Resolution:"}, QString::number(Resolution) + " sec")} +
           GeographicCornerLines(Corners) +
           QStringList{InfoLine(TText{"F0300850", "Horz. Datum:"}, Datum().Name),
                       InfoLine(TText{"F0300860", "Vert. Datum:"}, VerticalDatumName(VertDatum)),
                       InfoLine(TText{"F0300870", "Source Units:"}, UnitName(Units)),
                       InfoLine(TText{"F0300890", "Size:"}, QString::number(GetSize()))};
}

// Grids.

bool TBilElevHeader::Open() {
    grid_ = TGridElevation::Open(FileName, true);
    if (!grid_) return false;
    grid_->SetInterpolation(GridInterpolation::Bilinear);
    // The open grid is held in grid_ and has no handle number. The 0 only has to differ from the
    // -1 that ForgetHandle sets.
    return TakeHandle(0);
}

void TBilElevHeader::Close() {
    grid_.reset();
    ForgetHandle();
}

bool TBilElevHeader::ReadHeader(const QString& path) {
    const auto grid = TGridElevation::Open(path, false);
    if (!grid) return false;
    projection_.reset();
    FileName = path;
    projection_ = std::make_unique<TProjArcSeconds>();
    const double rowSpacing = grid->RowSpacing();
    const double columnSpacing = grid->ColumnSpacing();
    // The spacing is in degrees: 1/1200 degree x 3600 is 3 arc-seconds.
    Resolution = Round(rowSpacing * 3600);
    const TLatLong northWest = grid->UpperLeft();
    const TLatLong southEast = grid->LowerRight();
    // The outline reaches half a spacing beyond the grid's outermost positions. With rows 1/1200
    // degree apart and the first at 46, the north edge is 46 + 1/2400, about 46.000417.
    const double north = northWest.Latitude + rowSpacing / 2;
    const double west = northWest.Longitude - columnSpacing / 2;
    const double south = southEast.Latitude - rowSpacing / 2;
    const double east = southEast.Longitude + columnSpacing / 2;
    Corners = {TDoublePoint{north, west}, TDoublePoint{north, east}, TDoublePoint{south, west},
               TDoublePoint{south, east}};
    MinElevation = MaxElevation = 0;
    // Assigned directly, because SetZone(0) would replace the arc-second projection made above
    // with a UTM one.
    Zone = 0;
    // Comes after the projection exists, so that the projection receives the datum too.
    SetDatumCode(3);
    Units = 2;
    UnitsName = UnitName(2);
    return true;
}

double TBilElevHeader::GetElevation(const TLatLong& position) {
    const double height = grid_ ? grid_->GetElevation(position.Latitude, position.Longitude) : GridNoData;
    // A closed grid ends up as no data here, and so does a height that is not a number, since the
    // comparison is false for it.
    return height > GridNoData ? height : SourcesNoData;
}

QStringList TBilElevHeader::GetInfo() const {
    return QStringList{InfoLine(TText{"F0300760", "File Name:"}, FileName),
                       InfoLine(TText{"F0300770", "Resolution:"}, QString::number(Resolution) + " sec")} +
           GeographicCornerLines(Corners) +
           QStringList{InfoLine(TText{"F0300850", "Horz. Datum:"}, Datum().Name),
                       InfoLine(TText{"F0300870", "Source Units:"}, UnitName(Units))};
}

std::unique_ptr<TElevHeader> CreateElevHeader(SourceKind kind) {
    switch (kind) {
        case SourceKind::Sdts: return std::make_unique<TSdtsElevHeader>();
        case SourceKind::Dted: return std::make_unique<TDtedElevHeader>();
        case SourceKind::Dem: return std::make_unique<TDemElevHeader>();
        case SourceKind::Bil: return std::make_unique<TBilElevHeader>();
        case SourceKind::None: break;
    }
    return nullptr;
}

// Both seven-character archive endings give way to ".ced", and "1107CATD.DDF" becomes
// "1107CATD.ced"; other names stay as they are. Different archives can share a result, as
// "a.tar.gz" and "a_tar.gz" both give "a.ced", which is why AddSource compares destinations.
QString LibraryNameOf(const QString& archiveName) {
    const QString tail = archiveName.right(7).toLower();
    if (tail == ".tar.gz" || tail == "_tar.gz") return archiveName.chopped(7) + ".ced";
    if (archiveName.toUpper().endsWith("CATD.DDF")) return archiveName.chopped(4) + ".ced";
    return archiveName;
}

void SetElevationFolder(const QString& folder) {
    LibraryFolder =
        folder.isEmpty() ? WithTrailingSlash(GetAppDataFolder()) + "Elevations/" : WithTrailingSlash(folder);
}

QString ElevationFolder() {
    if (LibraryFolder.isEmpty()) SetElevationFolder({});
    return LibraryFolder;
}

// The list.

/// Waits for a query that is inside; queries that come meanwhile get no data.
class TElevHeadersList::TChangeLock {
public:
    explicit TChangeLock(TElevHeadersList& list) : list_(list) {
        {
            // The count is raised before the wait, so new queries give up at once and cannot keep
            // a change waiting. busyLock_ is released again before queryLock_ is taken, because a
            // query that ends needs it in Unlock.
            const std::scoped_lock lock(list_.busyLock_);
            ++list_.busyCount_;
        }
        // One thread can hold this several times over: GetElevation calls LoadFromFile, which
        // calls ReadSources. queryLock_ therefore has to be a lock that its holder may take again.
        list_.queryLock_.lock();
    }
    ~TChangeLock() { list_.Unlock(); }
    TChangeLock(const TChangeLock&) = delete;
    TChangeLock& operator=(const TChangeLock&) = delete;

private:
    TElevHeadersList& list_;
};

// Only the path is settled here. The sources are loaded by AcquireSourceList or by the first
// query.
TElevHeadersList::TElevHeadersList() : listFile_(ElevationFolder() + "Corvane.ell") {}

TElevHeadersList::~TElevHeadersList() {
    {
        const std::scoped_lock lock(copyLock_);
        copies_.resize(copyCurrent_ + (copyRunning_ ? 1 : 0));
    }
    // The worker uses this object's members, so it has to end before they go. copyLock_ is free
    // again by now, since the worker needs it to finish and the join would otherwise never return.
    if (copyThread_.joinable()) copyThread_.join();
    // Closes the sources through their readers, so it precedes the unloading of those readers.
    Clear();
    UnloadDemReader();
    UnloadDtedReader();
}

void TElevHeadersList::Clear() {
    const TChangeLock change(*this);
    for (const auto& source : sources_) {
        if (source->IsOpen()) source->Close();
    }
    // The slots point at headers that sources_ owns, so they are emptied before the headers are
    // destroyed.
    openTable_.clear();
    openCount_ = 0;
    sources_.clear();
}

void TElevHeadersList::LoadFromFile() {
    const TChangeLock change(*this);
    unread_ = {};
    problemToTell_.clear();
    // A missing list file is no error: the library is simply empty.
    if (listFile_.isEmpty() || !QFileInfo(listFile_).isFile()) return;
    bool unreadable = false;
    try {
        // ReadSources adds to sources_ without emptying it, so loading over a filled list would
        // double its entries. AcquireSourceList and GetElevation load only while the list has
        // none.
        unread_ = ReadSources(ReadWholeFile(listFile_));
    } catch (const EFileError& error) {
        // An Unnamed of -1 says that even the number of missing sources is unknown.
        unread_ = {.Reason = error.Message(), .Unnamed = -1};
        unreadable = true;
    }
    if (unread_.Reason.isEmpty()) return;
    problemToTell_ = Format(Translate("Elev.ListUnread", "The elevation source list %s could not be read in full: %s"),
                            QDir::toNativeSeparators(listFile_), unread_.Reason) +
                     MissingText() + "\n\n" +
                     Translate("Elev.ListKeptLater",
                               "The file stays as it is. Before the library is next changed, it is kept under "
                               "another name.");
    // By now unread_ and problemToTell_ are set, so a caller may drop the exception and the window
    // can still fetch the message through TakeLoadProblem.
    if (unreadable) throw EFileError(problemToTell_);
    throw EBadData(problemToTell_);
}

// Leaves unread_ as it was, so damage found here does not make SaveToFile keep a copy of the list
// file.
void TElevHeadersList::LoadFromBytes(const QByteArray& bytes) {
    const TUnread unread = ReadSources(bytes);
    if (!unread.Reason.isEmpty()) throw EBadData(unread.Reason);
}

TElevHeadersList::TUnread TElevHeadersList::ReadSources(const QByteArray& bytes) {
    const TChangeLock change(*this);
    ByteReader in(bytes);
    std::int32_t count = 0;
    std::int32_t read = 0;
    bool counted = false;
    std::size_t entry = 0;
    try {
        count = ReadInt(in);
        entry = in.Position();
        if (count < 0 || count > MaxListSources) throw EBadData("Invalid elevation source count");
        counted = true;
        for (; read < count; ++read) {
            entry = in.Position();
            auto header = CreateElevHeader(KindOfTypeId(ReadInt(in)));
            if (!header) throw EBadData("Unknown elevation source kind");
            ReadEntry(in, *header);
            // Entries are added one by one, so those ahead of the damage stay in the list.
            sources_.push_back(std::move(header));
        }
    } catch (const EBadData& error) {
        TUnread unread{.Reason = error.Message(), .Unnamed = -1};
        // A position still at 0 means that the count itself could not be read, and then there is
        // no telling where entries begin.
        if (entry == 0) return unread;
        // Goes back to the start of the entry that failed, so that its name can be collected as
        // well.
        in.Seek(entry);
        unread.Names = NamesOfEntries(in, counted ? count - read : -1);
        // With 5 sources declared and 2 read, 3 are missing. If only the name of the third can be
        // made out, Names holds 1 and Unnamed becomes 2, and MissingText adds them up to 3 again.
        if (counted) unread.Unnamed = std::max<int>(0, count - read - static_cast<int>(unread.Names.size()));
        return unread;
    }
    return {};
}

QString TElevHeadersList::MissingText() const {
    constexpr int MaxNamesShown = 30;
    QString text = "\n\n";
    // Three cases: the number is known, only some names are known, or neither. The last returns
    // early, as there are no names to list.
    if (unread_.Unnamed >= 0) {
        text += Format(Translate("Elev.ListMissingCount", "Sources missing from the library: %d"),
                       static_cast<int>(unread_.Names.size()) + unread_.Unnamed);
    } else if (!unread_.Names.isEmpty()) {
        text += Translate("Elev.ListMissingNames", "Sources missing from the library, as far as they could be read:");
    } else {
        return text + Translate("Elev.ListMissingUnknown",
                                "Which sources are missing from the library could not be made out.");
    }
    for (const QString& name : unread_.Names.mid(0, MaxNamesShown)) text += "\n    " + QDir::toNativeSeparators(name);
    if (unread_.Names.size() > MaxNamesShown) text += "\n    ...";
    return text;
}

QString TElevHeadersList::TakeLoadProblem() {
    const TChangeLock change(*this);
    // Hands the message over once; a second call gets an empty text.
    return std::exchange(problemToTell_, {});
}

QByteArray TElevHeadersList::SaveToBytes() const {
    ByteWriter out;
    WriteInt(out, static_cast<std::int32_t>(sources_.size()));
    // Days since 30 December 1899.
    const double today = QDate(1899, 12, 30).daysTo(QDate::currentDate());
    for (const auto& source : sources_) {
        WriteInt(out, TypeIdOf(source->Kind));
        WriteString(out, source->FileName);
        WriteInt(out, source->Resolution);
        for (const TDoublePoint& corner : source->Corners) {
            WriteFloat(out, corner.X);
            WriteFloat(out, corner.Y);
        }
        WriteFloat(out, source->SouthEast.Latitude);
        WriteFloat(out, source->SouthEast.Longitude);
        WriteFloat(out, source->MinElevation);
        WriteFloat(out, source->MaxElevation);
        WriteInt(out, source->Zone);
        WriteInt(out, source->HorzDatumCode);
        WriteInt(out, source->VertDatum);
        WriteInt(out, source->Units);
        // These five texts keep the order in which ReadEntry takes them.
        for (const QString* text : {&source->HorzDatumText, &source->VertDatumText, &source->Comment, &source->QuadName,
                                    &source->UnitsName}) {
            WriteString(out, *text);
        }
        out.U8(TagDate).F64(today);
    }
    return out.Data();
}

QString TElevHeadersList::SaveToFile(const QString& path) {
    QString notice;
    // Matters only when the last load was incomplete and its own file is about to be overwritten.
    // Saving elsewhere destroys nothing and needs no copy.
    const bool replacesUnread = !unread_.Reason.isEmpty() && QFileInfo::exists(path) &&
                                QFileInfo(path).absoluteFilePath() == QFileInfo(listFile_).absoluteFilePath();
    if (replacesUnread) {
        QString kept;
        try {
            // The copy is made before anything is written. If it fails, the exception leaves the
            // list file untouched.
            kept = KeepDamagedCopy(path);
        } catch (const EFileError& error) {
            throw EFileError(Format(Translate("Elev.ListNotReplaced",
                                              "The elevation source list %s could not be read and has not been "
                                              "replaced: %s"),
                                    QDir::toNativeSeparators(path), error.Message()));
        }
        notice = Format(Translate("Elev.ListKept",
                                  "The elevation source list %s could not be read in full. It is kept as %s, and "
                                  "the sources that were read, with the changes, are saved in its place."),
                        QDir::toNativeSeparators(path), QDir::toNativeSeparators(kept)) +
                 MissingText();
    }
    ForceFolders(FolderOf(path));
    SaveFile(path, SaveToBytes());
    // Cleared only after the new file is written. If saving throws, the next attempt still knows
    // of the damage and finds the copy made by this one.
    if (replacesUnread) {
        unread_ = {};
        problemToTell_.clear();
    }
    return notice;
}

std::unique_ptr<TElevHeader> ReadSourceHeader(const QString& path, SourceKind kind, const TDtedGroupInfo* group) {
    // SDTS gives no header here, since such an archive must be converted first and gets its header
    // in CopyFileDone.
    std::unique_ptr<TElevHeader> header = kind == SourceKind::Sdts ? nullptr : CreateElevHeader(kind);
    if (!header) return nullptr;
    if (kind == SourceKind::Dted) {
        if (!group) return nullptr;
        static_cast<TDtedElevHeader&>(*header).SetFromDtedInfo(*group);
    } else if (kind == SourceKind::Dem && !ExtensionOf(path).isEmpty() && !HasExtension(path, ".DEM")) {
        // Another extension is refused without opening the file. A name with no extension goes on
        // to ReadHeader, which decides by the contents.
        return nullptr;
    } else if (!header->ReadHeader(path)) {
        return nullptr;
    }
    return header;
}

QString TElevHeadersList::SdtsCopyRefusal(const QString& path) const {
    const QString name = FileNameOf(path);
    const QFileInfo destination(ElevationFolder() + LibraryNameOf(name));
    // Canonical paths resolve links, so two spellings of one file compare as equal. The path is
    // empty when the destination does not exist.
    const QString existing = destination.canonicalFilePath();
    if (!existing.isEmpty() && existing == QFileInfo(path).canonicalFilePath()) {
        return Format(Translate("Elev.CopyIsArchive",
                                "%s was not imported: its library copy would be written over the archive "
                                "itself."),
                      name);
    }
    // A listed source's copy is that source's to replace; anything else of the name there is the user's.
    if ((destination.exists() || destination.isSymLink()) && !UsesDataFile(destination.filePath())) {
        // The link is asked for separately because exists() follows it and answers no for one
        // whose target is gone.
        return Format(Translate("Elev.CopyTaken",
                                "%s was not imported: the elevation folder holds a file of that "
                                "name already, which its library copy would replace."),
                      name);
    }
    return {};
}

bool TElevHeadersList::AddSource(const QString& path, SourceKind kind, const TDtedGroupInfo* group) {
    if (kind == SourceKind::Sdts) {
        // For SDTS a result of true means that the conversion is queued, not that the source is
        // listed. The outcome arrives later with the SourceAdded signal.
        if (!SdtsCopyRefusal(path).isEmpty()) return false;
        const QString destination = ElevationFolder() + LibraryNameOf(FileNameOf(path));
        ForceFolders(ElevationFolder());
        const std::scoped_lock lock(copyLock_);
        // Two transfers whose names give one library name would share, and lose, one converted file.
        if (UsesDataFile(destination) ||
            std::ranges::any_of(
                copies_.begin() + static_cast<std::ptrdiff_t>(copyCurrent_), copies_.end(),
                [&](const TCopyJob& job) { return job.Destination.compare(destination, Qt::CaseInsensitive) == 0; })) {
            return false;
        }
        // Finished jobs stay in copies_ and copyCurrent_ moves past them, so the numbers in the
        // progress signals run over all the jobs queued so far.
        copies_.push_back({path, destination});
        if (!copyRunning_) {
            // A worker that has finished must still be joined, since assigning over a joinable
            // thread ends the program. Waiting with copyLock_ held cannot block, because the
            // worker no longer takes that lock once it has set copyRunning_ to false.
            if (copyThread_.joinable()) copyThread_.join();
            copyRunning_ = true;
            copyThread_ = std::thread([this] { RunCopies(); });
        }
        return true;
    }
    // Read before the change lock is taken, so queries go on while a slow file is examined.
    std::unique_ptr<TElevHeader> header = ReadSourceHeader(path, kind, group);
    if (!header) return false;
    const TChangeLock change(*this);
    sources_.push_back(std::move(header));
    return true;
}

void TElevHeadersList::RemoveSource(TElevHeader* source) {
    const TChangeLock change(*this);
    // The slot goes first, as it would otherwise point at a destroyed header. A source that is not
    // in the list is ignored after that.
    ForgetSlot(source);
    const auto found = std::ranges::find_if(sources_, [source](const auto& held) { return held.get() == source; });
    if (found == sources_.end()) return;
    if (source->IsOpen()) source->Close();
    // The path is worked out while the source still exists; the erase below destroys it.
    const QString converted = source->Kind == SourceKind::Sdts ? source->DataPath() : QString();
    sources_.erase(found);
    // Asked after the erase, so that only other sources count as users of the converted file.
    if (!converted.isEmpty() && !UsesDataFile(converted)) QFile::remove(converted);
}

// Only SDTS sources own a converted file. Case is ignored, so names that differ in case alone
// count as the same file.
bool TElevHeadersList::UsesDataFile(const QString& path) const {
    return std::ranges::any_of(sources_, [&](const auto& held) {
        return held->Kind == SourceKind::Sdts && held->DataPath().compare(path, Qt::CaseInsensitive) == 0;
    });
}

// Turns false when the worker finds no more jobs. The last SourceAdded and the saving of the list
// may still be waiting in the event queue then.
bool TElevHeadersList::Converting() const {
    const std::scoped_lock lock(copyLock_);
    return copyRunning_;
}

void TElevHeadersList::RunCopies() {
    const QPointer<TElevHeadersList> self = this;
    for (;;) {
        TCopyJob job;
        int count = 0;
        int index = 0;
        {
            const std::scoped_lock lock(copyLock_);
            // The check for more jobs and the clearing of the flag share one lock. AddSource
            // therefore either sees a running worker that will reach its job or starts a new one.
            if (copyCurrent_ >= copies_.size()) {
                copyRunning_ = false;
                break;
            }
            // Copied out under the lock, since AddSource may enlarge the vector and move its
            // elements meanwhile.
            job = copies_[copyCurrent_];
            count = static_cast<int>(copies_.size());
            index = static_cast<int>(copyCurrent_);
        }
        // Signals are sent from the list's own thread, so the worker queues a call with copies of
        // the values instead of emitting directly.
        QMetaObject::invokeMethod(
            this, [this, job, count, index] { emit CopyProgress(count, index, job.Source, job.Destination); },
            Qt::QueuedConnection);
        try {
            const int handle = SDTSOpen(job.Source);
            if (handle > 0) {
                // Written whole beside it first, so that a conversion cut short leaves no half file under its name.
                const QString part = job.Destination + ".part";
                // A part file left by an earlier run must not pass for the result of this one in
                // the test below.
                QFile::remove(part);
                SDTSSaveElevFile(handle, part);
                SDTSClose(handle);
                if (QFileInfo::exists(part)) ReplaceFile(part, job.Destination);
            }
        } catch (const ECorvane&) {
            // The missing reader shows as the source that does not arrive.
        }
        {
            const std::scoped_lock lock(copyLock_);
            ++copyCurrent_;
            index = static_cast<int>(copyCurrent_);
            count = static_cast<int>(copies_.size());
        }
        QMetaObject::invokeMethod(
            this, [this, job, count, index] { CopyFileDone(job, count, index); }, Qt::QueuedConnection);
    }
    // Queued behind the CopyFileDone calls of this run, so the converted sources are in the list
    // by the time it is saved. The notice carries either the message of SaveToFile or the reason
    // it failed.
    QMetaObject::invokeMethod(
        this,
        [this] {
            QString notice;
            try {
                notice = SaveToFile(ElevationFolder() + "Corvane.ell");
            } catch (const ECorvane& error) {
                notice = error.Message();
            }
            emit CopyDone(notice);
        },
        Qt::QueuedConnection);
}

void TElevHeadersList::CopyFileDone(const TCopyJob& job, int count, int done) {
    auto header = std::make_unique<TSdtsElevHeader>();
    bool read = false;
    try {
        // AddSource turned the job down if the destination existed already, so a file there now is
        // taken as the finished conversion.
        read = QFileInfo::exists(job.Destination) && header->ReadHeader(job.Destination);
    } catch (const ECorvane&) {
        read = false;
    }
    if (!read) {
        // A null source tells the receivers that this archive failed; the counts still advance.
        emit SourceAdded(nullptr, count, done, job.Source, job.Destination);
        return;
    }
    // ReadHeader has stored the path of the converted file. The archive's name takes its place,
    // and DataPath derives the same converted file from it.
    header->FileName = FileNameOf(job.Source);
    // The pointer is taken before the move, for the signal below. The list owns the header from
    // then on.
    TElevHeader* added = header.get();
    {
        const TChangeLock change(*this);
        sources_.push_back(std::move(header));
    }
    emit SourceAdded(added, count, done, job.Source, job.Destination);
}

bool TElevHeadersList::TryLock() {
    const std::scoped_lock lock(busyLock_);
    // While the count is 0 nobody holds the list, so this never has to wait; waiting here, under busyLock_, would take
    // the two locks in the order opposite to that of a change.
    if (busyCount_ != 0 || !queryLock_.try_lock()) return false;
    // Raised under busyLock_, so a second query that comes now gives up: one query runs at a time.
    ++busyCount_;
    return true;
}

void TElevHeadersList::Unlock() {
    // Released before the count goes down, which keeps the rule that a count of 0 means nobody
    // holds the list.
    queryLock_.unlock();
    const std::scoped_lock lock(busyLock_);
    --busyCount_;
}

void TElevHeadersList::ForgetSlot(TElevHeader* source) {
    std::erase_if(openTable_, [source](const TSlot& slot) { return slot.Source == source; });
}

bool TElevHeadersList::OpenSource(TElevHeader& source) {
    // A model too large for memory fails its open as any other does, and the sources beneath it are asked.
    bool opened = false;
    try {
        opened = source.Open();
    } catch (const ECorvane&) {
    }
    if (!opened) {
        // A failed Open may have left something in the handle, so the source is marked as closed
        // again.
        source.Handle = -1;
        return false;
    }
    ++openCount_;
    if (openCount_ > MaxOpenSources && !openTable_.empty()) {
        // The slot with the lowest access number was used longest ago. It is closed before the new
        // slot is added, so the source just opened cannot be the one chosen.
        const auto oldest = std::ranges::min_element(openTable_, {}, &TSlot::LastAccess);
        oldest->Source->Close();
        openTable_.erase(oldest);
    }
    openTable_.push_back({&source, ++accessCount_});
    return true;
}

// Looks among the open sources only, which saves opening another, and renews the access number of
// the one found so that it is closed later than the others.
TElevHeader* TElevHeadersList::FindOpenAt(const TLatLong& position) {
    for (TSlot& slot : openTable_) {
        if (slot.Source->IsOpen() && slot.Source->Contains(position)) {
            slot.LastAccess = ++accessCount_;
            return slot.Source;
        }
    }
    return nullptr;
}

double TElevHeadersList::GetElevation(const TLatLong& position, int unitCode) {
    if (!TryLock()) return SourcesNoData;
    // Releases the list on each return below and also when a reader throws.
    struct TUnlocker {
        TElevHeadersList* List;
        ~TUnlocker() { List->Unlock(); }
    } unlocker{this};
    // A list file that could not be read is not read again at each query; the library window tells why.
    if (sources_.empty() && unread_.Reason.isEmpty()) {
        // Runs with the query's lock held, so LoadFromFile takes the same lock a second time on
        // this thread.
        try {
            LoadFromFile();
        } catch (const ECorvane&) {
            // Kept for the window.
        }
    }
    const auto convert = [unitCode](const TElevHeader& source, double value) {
        // Heights below -31999 count as no data and are returned as that mark without conversion,
        // because a unit factor would turn the mark into a seemingly real height.
        return value < -31999 ? SourcesNoData : value * UnitConversionFactor(source.Units, unitCode);
    };
    // An open source that covers the position answers even when a later one in the list covers it
    // too. The order of the list decides only when no open source does.
    if (TElevHeader* open = FindOpenAt(position)) return convert(*open, open->GetElevation(position));
    double result = SourcesNoData;
    // Backwards, so the source added last has precedence over the earlier ones beneath it.
    for (auto source = sources_.rbegin(); source != sources_.rend(); ++source) {
        TElevHeader& header = **source;
        if (!header.Contains(position)) continue;
        if (!header.IsOpen() && !OpenSource(header)) {
            // Remembered while the search goes on. It becomes the result only if no source further
            // down covers the position and opens.
            result = SourceOpenFailed;
            continue;
        }
        // The first source that opens settles the answer, even when it has no data at this
        // position.
        return convert(header, header.GetElevation(position));
    }
    return result;
}

TElevHeadersList& AcquireSourceList() {
    TSharedList& shared = Shared();
    const std::scoped_lock lock(shared.Lock);
    if (!shared.List) shared.List = std::make_unique<TElevHeadersList>();
    // A list that a query made first is loaded now, so that the window shows it.
    if (shared.List->Sources().empty()) {
        try {
            shared.List->LoadFromFile();
        } catch (const ECorvane&) {
            // What was read before the damage stays, and the message with the list, for the window to tell.
        }
    }
    // Each call needs its own ReleaseSourceList, or the list is never destroyed.
    ++shared.Uses;
    return *shared.List;
}

void ReleaseSourceList() {
    TSharedList& shared = Shared();
    const std::scoped_lock lock(shared.Lock);
    if (!shared.List) return;
    // Surplus releases stop at 0. Destroying the list waits for a conversion in progress, so the
    // last release can take a while.
    shared.Uses = std::max(0, shared.Uses - 1);
    if (shared.Uses == 0) shared.List.reset();
}

// Does not raise the count, so the reference is valid only until a ReleaseSourceList brings the
// count to 0.
TElevHeadersList& SharedSourceList() {
    TSharedList& shared = Shared();
    // Queries of other threads may be the first to ask.
    const std::scoped_lock lock(shared.Lock);
    if (!shared.List) shared.List = std::make_unique<TElevHeadersList>();
    return *shared.List;
}

bool ListFileHoldsSources(const QString& path) {
    const QFileInfo file(path);
    // A missing file or one of 0 bytes holds nothing. A folder of that name goes on to the reading
    // below.
    if (!file.exists() || (file.isFile() && file.size() == 0)) return false;
    try {
        ByteReader in(ReadWholeFile(path));
        // Only the count at the start is read, not the entries.
        return ReadInt(in) != 0;
    } catch (const ECorvane&) {
        // What cannot be read is reported as holding sources, so a caller does not take a damaged
        // list for an empty one.
        return true;
    }
}
