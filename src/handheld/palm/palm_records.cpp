/*
 * Turns the organiser's waypoints, routes, tracks and maps into byte records and back, and
 * converts the PC's times, degrees and measures into the integers those records hold. A record
 * starts with its encoding number, followed by fixed fields and the lengths of the variable parts,
 * then by the parts themselves in the same order. Saving writes encoding 2, or 1 for tracks;
 * loading takes encoding 1 of the other records too. Each loader checks that the lengths add up to
 * the record's size before it reads a text, because the later reads rely on it. A change to a
 * saver needs the same change in its loader and in the header sizes.
 */
#include "handheld/palm/palm_records.h"

#include <cmath>
#include <limits>

#include "core/geo/great_circle.h"
#include "platform/byte_stream.h"
#include "platform/clock.h"
#include "platform/stored_text.h"

namespace {

constexpr std::int32_t WaypointEncoding1 = 1;
constexpr std::int32_t WaypointEncoding2 = 2;
// Bytes before the texts: 4 for the encoding, 2 flags, 7 integers of 4, 2 reserved bytes, 6
// lengths of 4 and the status byte make 61. Encoding 2 adds the length of the full name, hence 65.
constexpr std::size_t WaypointFixed1 = 61;
constexpr std::size_t WaypointFixed2 = 65;
constexpr std::size_t RouteHeader1 = 16;
constexpr std::size_t RouteHeader2 = 20;
constexpr std::size_t TrackHeader = 28;
// Encoding 1 has four integers: encoding, status and two lengths. Encoding 2 adds the size, two
// single bytes and the zoom count: 16 + 4 + 2 + 4 = 26.
constexpr std::size_t MapHeader1 = 16;
constexpr std::size_t MapHeader2 = 26;
constexpr int LowestZoom = 1;
constexpr int HighestZoom = 800;
constexpr int ListGrowth = 16;

std::int32_t Length(const QByteArray& bytes) {
    return static_cast<std::int32_t>(bytes.size());
}

/// The lengths must be whole and add up to exactly what follows the fixed part.
bool LengthsFit(std::size_t recordSize, std::size_t fixedSize, std::initializer_list<std::int64_t> lengths,
                std::int64_t extra = 0) {
    // Summed in 64 bits, as large int32 lengths in a damaged record could overflow 32 bits and
    // seem to fit. A route of encoding 2 with lengths 4, 10 and 4 needs 20 + 18 = 38 bytes; 37 or
    // 39 are refused.
    std::int64_t total = static_cast<std::int64_t>(fixedSize) + extra;
    for (const std::int64_t length : lengths) {
        if (length < 0) return false;
        total += length;
    }
    return extra >= 0 && total == static_cast<std::int64_t>(recordSize);
}

// Moves the reader on, so texts must be read in the order in which they are stored, and only after
// `LengthsFit` has accepted their lengths.
QString Text(ByteReader& in, std::int32_t length) {
    return FromAnsi(in.View(length));
}

// Makes room for 16 more only when the list is full, so a capacity reserved beforehand is used up
// first.
void Grow(auto& list) {
    if (list.size() == list.capacity()) list.reserve(list.size() + ListGrowth);
}

/// Takes the other's contents as its stored record gives them back. The copy is saved, as saving fills the full name.
template <class Record>
void AssignByRecord(Record& record, Record other) {
    // Going through the record, texts come out as the record's character set can hold them, and an
    // empty full name comes out as the name. As `other` is a copy, the caller's object keeps its
    // empty full name, and an object can be assigned to itself.
    record.LoadFromString(other.SaveToString());
}

std::int32_t ToInt32(double value) {
    constexpr double low = std::numeric_limits<std::int32_t>::min();
    constexpr double high = std::numeric_limits<std::int32_t>::max();
    // NaN and the infinities become 0 before the clamp, which cannot order a NaN. Finite values
    // beyond the range stop at its ends, because casting them unclamped would be undefined: 3e9
    // gives 2147483647.
    if (!std::isfinite(value)) return 0;
    return static_cast<std::int32_t>(std::clamp(std::nearbyint(value), low, high));
}

}  // namespace

std::int32_t PalmSeconds(double dateTime) {
    const double seconds = std::nearbyint(ToUnixSeconds(dateTime));
    // Unlike `ToInt32`, this gives 0 for a value out of range and not the nearest end: a date in
    // 2040 lies beyond the int32 limit in January 2038 and becomes 0.
    if (!std::isfinite(seconds) || seconds < std::numeric_limits<std::int32_t>::min() ||
        seconds > std::numeric_limits<std::int32_t>::max()) {
        return 0;
    }
    return static_cast<std::int32_t>(seconds);
}

std::int32_t PalmDegrees(double degrees) {
    // 47.5 degrees become 475000000. The largest longitude, 180, gives 1800000000 and still fits
    // an int32.
    return ToInt32(degrees * PalmDegreeScale);
}

std::int32_t PalmTenths(double value) {
    // 12.34 metres become 123.
    return ToInt32(value * 10);
}

// ---------------------------------------------------------------------------------------------------------------------

TPalmWaypoint::TPalmWaypoint() {
    Clear();
}

// Assigns from the private constructor, because the default one calls `Clear` and the two would
// call each other without end.
void TPalmWaypoint::Clear() {
    *this = TPalmWaypoint(0);
    Time = PalmSeconds(NowLocal());
}

TPalmWaypoint::TPalmWaypoint(int) {}

QByteArray TPalmWaypoint::SaveToString() {
    if (FullName.isEmpty()) FullName = Name;
    // The texts are encoded before anything is written, because their lengths come first in the
    // record and count encoded bytes.
    const QByteArray name = ToAnsi(Name), comment = ToAnsi(Comment), description = ToAnsi(Description);
    const QByteArray text4 = ToAnsi(Text4), text5 = ToAnsi(Text5), fullName = ToAnsi(FullName);
    // A const reference, so that its address has the same type as those of the const texts; the
    // braced lists below need one common type.
    const QByteArray& pcRecord = PcRecord;
    ByteWriter out;
    out.I32(WaypointEncoding2).U8(FlagA).U8(FlagB);
    out.I32(Latitude).I32(Longitude).I32(Altitude).I32(Time).I32(Proximity).I32(Reserved1).I32(Reserved2);
    out.U8(Reserved3).U8(Reserved4);
    for (const QByteArray* text : {&name, &comment, &description, &text4, &text5, &pcRecord}) out.I32(Length(*text));
    // The status byte stands between the sixth length and the seventh, which keeps the first 61
    // bytes laid out as in encoding 1.
    out.U8(static_cast<std::uint8_t>(Status)).I32(Length(fullName));
    for (const QByteArray* text : {&name, &comment, &description, &text4, &text5, &pcRecord, &fullName}) {
        out.Bytes(*text);
    }
    return out.Data();
}

void TPalmWaypoint::LoadFromString(const QByteArray& record) {
    Clear();
    if (record.size() < 4) throw EPalmException("Invalid waypoint encoding");
    ByteReader in(record);
    const std::int32_t encoding = in.I32();
    if (encoding != WaypointEncoding1 && encoding != WaypointEncoding2) {
        throw EPalmException("Unrecognized waypoint encoding");
    }
    const std::size_t fixed = encoding == WaypointEncoding1 ? WaypointFixed1 : WaypointFixed2;
    // Checked before the fixed fields are read, so that none of those reads runs past the end of a
    // short record.
    if (in.Size() < fixed) throw EPalmException("Invalid waypoint data");
    FlagA = in.U8();
    FlagB = in.U8();
    Latitude = in.I32();
    Longitude = in.I32();
    Altitude = in.I32();
    Time = in.I32();
    Proximity = in.I32();
    Reserved1 = in.I32();
    Reserved2 = in.I32();
    Reserved3 = in.U8();
    Reserved4 = in.U8();
    // In encoding 1 the seventh length is not read and stays 0, so the same sum in `LengthsFit`
    // serves both encodings.
    std::array<std::int32_t, 7> lengths{};
    for (int i = 0; i < 6; ++i) lengths[i] = in.I32();
    Status = static_cast<TPalmStatus>(in.U8());
    if (encoding == WaypointEncoding2) lengths[6] = in.I32();
    if (!LengthsFit(record.size(), fixed,
                    {lengths[0], lengths[1], lengths[2], lengths[3], lengths[4], lengths[5], lengths[6]})) {
        throw EPalmException("Invalid waypoint data");
    }
    Name = Text(in, lengths[0]);
    Comment = Text(in, lengths[1]);
    Description = Text(in, lengths[2]);
    Text4 = Text(in, lengths[3]);
    Text5 = Text(in, lengths[4]);
    PcRecord = in.Bytes(lengths[5]);
    // Encoding 1 holds no full name, so the short name stands in for it.
    FullName = encoding == WaypointEncoding2 ? Text(in, lengths[6]) : Name;
}

void TPalmWaypoint::Assign(const TPalmWaypoint& other) {
    AssignByRecord(*this, other);
}

TLatLong TPalmWaypoint::GetLatLon() const {
    return {Latitude / PalmDegreeScale, Longitude / PalmDegreeScale};
}

// ---------------------------------------------------------------------------------------------------------------------

QByteArray TPalmRoute::SaveToString() {
    if (FullName.isEmpty()) FullName = Name;
    const QByteArray name = ToAnsi(Name), fullName = ToAnsi(FullName);
    QByteArray block;
    // Each name ends with a zero byte, the last one too: "HOME" and "LAKE" make a block of 10
    // bytes.
    for (const QString& waypoint : waypointNames_) block += ToAnsi(waypoint) + '\0';
    ByteWriter out;
    out.I32(2).I32(static_cast<std::int32_t>(Status)).I32(Length(name)).I32(Length(block)).I32(Length(fullName));
    out.Bytes(name).Bytes(block).Bytes(fullName);
    return out.Data();
}

void TPalmRoute::LoadFromString(const QByteArray& record) {
    const auto invalid = [] { return ECorvane("Invalid Palm Route"); };
    if (record.size() < 4) throw invalid();
    ByteReader in(record);
    const std::int32_t encoding = in.I32();
    if (encoding != 1 && encoding != 2) throw invalid();
    // Each encoding by its own header: an older route of 16 to 19 bytes (no points, a short name) is valid.
    if (record.size() < static_cast<qsizetype>(encoding == 2 ? RouteHeader2 : RouteHeader1)) throw invalid();
    Status = static_cast<TPalmStatus>(in.I32());
    const std::int32_t nameLength = in.I32();
    const std::int32_t blockLength = in.I32();
    const std::int32_t fullLength = encoding == 2 ? in.I32() : 0;
    const std::size_t header = encoding == 2 ? RouteHeader2 : RouteHeader1;
    if (!LengthsFit(record.size(), header, {nameLength, blockLength, fullLength})) throw invalid();
    Name = Text(in, nameLength);
    const QByteArray block = in.Bytes(blockLength);
    FullName = encoding == 2 ? Text(in, fullLength) : Name;
    waypointNames_.clear();
    qsizetype start = 0;
    // Takes a name up to each zero byte. For "HOME" and "LAKE" the zeros are found at 4 and 9, and
    // the search from 10 ends the loop. Two zeros in a row give an empty name, so positions in the
    // route are kept; bytes after the last zero are ignored.
    for (qsizetype end = block.indexOf('\0'); end >= 0; end = block.indexOf('\0', start)) {
        waypointNames_.push_back(FromAnsi(QByteArrayView(block).sliced(start, end - start)));
        start = end + 1;
    }
}

void TPalmRoute::Assign(const TPalmRoute& other) {
    AssignByRecord(*this, other);
}

void TPalmRoute::SetCapacity(int capacity) {
    if (capacity < GetWaypointCount()) throw ECorvane("Invalid waypoint capacity");
    waypointNames_.reserve(capacity);
}

void TPalmRoute::AddWaypointName(const QString& name) {
    Grow(waypointNames_);
    waypointNames_.push_back(name);
}

// The reference points into the list, so it must not be kept across `AddWaypointName`,
// `SetCapacity` or a load.
const QString& TPalmRoute::GetWaypointName(int index) const {
    if (index < 0 || index >= GetWaypointCount()) throw ECorvane("Invalid waypoint index");
    return waypointNames_[index];
}

// ---------------------------------------------------------------------------------------------------------------------

QByteArray TPalmTrack::SaveToString() {
    if (FullName.isEmpty()) FullName = Name;
    const QByteArray name = ToAnsi(Name), fullName = ToAnsi(FullName);
    ByteWriter out;
    // The final size is known beforehand, so a long track is written without repeated growth of
    // the buffer.
    out.Reserve(TrackHeader + name.size() + fullName.size() + points_.size() * sizeof(TPalmTrackPoint));
    out.I32(1).I32(Reserved).I32(static_cast<std::int32_t>(Status)).I32(Length(name)).I32(Length(fullName));
    out.I32(sizeof(TPalmTrackPoint)).I32(GetPointCount());
    out.Bytes(name).Bytes(fullName);
    for (const TPalmTrackPoint& point : points_) {
        // One byte of flags, three of zeros and six integers make the 28 bytes announced in the
        // header. The zeros are written whatever the point's `Zero` and `Reserved` hold.
        out.U8(point.Flags).U8(0).U16(0);
        out.I32(point.Latitude).I32(point.Longitude).I32(point.Altitude).I32(point.Time).I32(point.Speed);
        out.I32(point.Course);
    }
    return out.Data();
}

void TPalmTrack::LoadFromString(const QByteArray& record) {
    const auto invalid = [] { return ECorvane("Invalid Palm Track"); };
    if (record.size() < static_cast<qsizetype>(TrackHeader)) throw invalid();
    ByteReader in(record);
    if (in.I32() != 1) throw invalid();
    Reserved = in.I32();
    Status = static_cast<TPalmStatus>(in.I32());
    const std::int32_t nameLength = in.I32();
    const std::int32_t fullLength = in.I32();
    const std::int32_t pointSize = in.I32();
    const std::int32_t count = in.I32();
    // The count is tested before any points are allocated: as the sum must match, a damaged count
    // cannot ask for more points than the record holds. Three points with two names of 4 bytes
    // need 28 + 8 + 84 = 120 bytes. The product is taken in 64 bits for the same reason as the
    // sum.
    if (pointSize != static_cast<std::int32_t>(sizeof(TPalmTrackPoint)) || count < 0 ||
        !LengthsFit(record.size(), TrackHeader, {nameLength, fullLength},
                    std::int64_t{count} * static_cast<std::int64_t>(sizeof(TPalmTrackPoint)))) {
        throw invalid();
    }
    Name = Text(in, nameLength);
    FullName = Text(in, fullLength);
    points_.assign(count, {});
    for (TPalmTrackPoint& point : points_) {
        point.Flags = in.U8();
        point.Zero = in.U8();
        point.Reserved = in.U16();
        point.Latitude = in.I32();
        point.Longitude = in.I32();
        point.Altitude = in.I32();
        point.Time = in.I32();
        point.Speed = in.I32();
        point.Course = in.I32();
    }
}

void TPalmTrack::Assign(const TPalmTrack& other) {
    AssignByRecord(*this, other);
}

void TPalmTrack::SetCapacity(int capacity) {
    if (capacity < GetPointCount()) throw ECorvane("Invalid track capacity");
    points_.reserve(capacity);
}

void TPalmTrack::AddPoint(const TPalmTrackPoint& point) {
    Grow(points_);
    points_.push_back(point);
}

TPalmTrackPoint TPalmTrack::GetPoint(int index) const {
    if (index < 0 || index >= GetPointCount()) throw ECorvane("Invalid trackpoint index");
    return points_[index];
}

double TPalmTrack::GetDistance() const {
    const auto position = [](const TPalmTrackPoint& point) {
        return TLatLong{point.Latitude / PalmDegreeScale, point.Longitude / PalmDegreeScale};
    };
    double total = 0;
    // Starts at the second point, so a track of no points or one has length 0.
    for (std::size_t i = 1; i < points_.size(); ++i) {
        // With points A, B, C and D, where C starts a segment, the result is AB + CD. Only a flag
        // byte of exactly 1 breaks the line.
        if (points_[i].Flags == TPalmTrackPoint::SegmentStartFlag) continue;
        total += SolveGeodesic(position(points_[i - 1]), position(points_[i])).Distance;
    }
    return total;
}

// ---------------------------------------------------------------------------------------------------------------------

QByteArray TPalmMapRec::SaveToString() const {
    // The path has an encoding of its own, which `DecodeStoredText` undoes when loading; it must
    // not be read with `Text` like the name.
    const QByteArray name = ToAnsi(Name), path = EncodeStoredText(Path);
    ByteWriter out;
    out.I32(2).I32(static_cast<std::int32_t>(Status)).I32(Size).U8(Compression).U8(PixelFormat);
    out.I32(Length(name)).I32(Length(path)).I32(static_cast<std::int32_t>(zoomLevels_.size()));
    out.Bytes(name).Bytes(path);
    for (const int zoom : zoomLevels_) out.I32(zoom);
    return out.Data();
}

void TPalmMapRec::LoadFromString(const QByteArray& record) {
    if (record.size() < 4) throw EPalmException("Invalid map encoding");
    ByteReader in(record);
    const std::int32_t encoding = in.I32();
    if (encoding != 1 && encoding != 2) throw EPalmException("Unrecognized map encoding");
    const std::size_t header = encoding == 2 ? MapHeader2 : MapHeader1;
    if (in.Size() < header) throw EPalmException("Invalid map data");
    // The fields are read into locals and stored only after the lengths have been checked, so a
    // refused record leaves the object as it was. The locals start with the present values, which
    // is how encoding 1 leaves them unchanged.
    const TPalmStatus status = static_cast<TPalmStatus>(in.I32());
    std::int32_t size = Size;
    std::uint8_t compression = Compression, pixelFormat = PixelFormat;
    if (encoding == 2) {
        size = in.I32();
        compression = in.U8();
        pixelFormat = in.U8();
    }
    const std::int32_t nameLength = in.I32();
    const std::int32_t pathLength = in.I32();
    const std::int32_t zoomCount = encoding == 2 ? in.I32() : 0;
    // Each zoom level takes 4 bytes: a name of 5, a path of 20 and two levels need 26 + 25 + 8 =
    // 59 bytes.
    if (zoomCount < 0 || !LengthsFit(record.size(), header, {nameLength, pathLength}, std::int64_t{zoomCount} * 4)) {
        throw EPalmException("Invalid map data");
    }
    Status = status;
    Size = size;
    Compression = compression;
    PixelFormat = pixelFormat;
    Name = Text(in, nameLength);
    Path = DecodeStoredText(in.View(pathLength));
    if (encoding == 2) {
        zoomLevels_.clear();
        // The value is read even when `AddZoomLevel` then drops it, so the reader stays in step. A
        // stored list can therefore come back shorter than its count.
        for (std::int32_t i = 0; i < zoomCount; ++i) AddZoomLevel(in.I32());
    }
}

// Path, size, compression, pixel format and zoom levels stay as they are.
void TPalmMapRec::Clear() {
    Status = TPalmStatus::InStep;
    Name.clear();
}

void TPalmMapRec::AddZoomLevel(int percent) {
    if (percent < LowestZoom || percent > HighestZoom) return;
    if (std::ranges::find(zoomLevels_, percent) != zoomLevels_.end()) return;
    zoomLevels_.push_back(percent);
}

void TPalmMapRec::SetZoomLevels(const std::vector<int>& percents) {
    // `percents` must not be this record's own `ZoomLevels()`, which would be emptied here before
    // the loop reads it. If no value is accepted, the list stays empty and stands for 100.
    zoomLevels_.clear();
    for (const int percent : percents) AddZoomLevel(percent);
}

int TPalmMapRec::GetZoomLevelCount() const {
    // Agrees with `GetZoomLevel`, which answers 100 for index 0 of an empty list, so a loop over
    // the count needs no special case.
    return zoomLevels_.empty() ? 1 : static_cast<int>(zoomLevels_.size());
}

int TPalmMapRec::GetZoomLevel(int index) const {
    if (zoomLevels_.empty() && index == 0) return 100;
    if (index < 0 || index >= static_cast<int>(zoomLevels_.size())) throw EPalm("Invalid index");
    return zoomLevels_[index];
}

QString TPalmMapRec::GetZoomLevelsText() const {
    if (zoomLevels_.empty()) return "100%";
    QStringList parts;
    for (const int zoom : zoomLevels_) parts << QString::number(zoom) + '%';
    return parts.join(", ");
}
