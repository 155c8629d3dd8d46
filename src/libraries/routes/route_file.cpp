/*
 * Reads and writes routes in two binary forms, which `ReadAnyRouteFile` tells apart by their first
 * bytes. Both readers decode every record before they clear the route, so a file refused for its
 * header or a record leaves the route as it was. A file that merely ends too early still delivers
 * the points before the cut, with `CutShort` set. When a library is given, the points are then
 * linked to its waypoints. The writers build the whole file in memory before the old one is backed
 * up and replaced.
 */
#include "libraries/routes/route_file.h"

#include <QFileInfo>

#include "core/geo/great_circle.h"
#include "core/time/local_time.h"
#include "core/tools/file_tools.h"
#include "core/translate.h"
#include "libraries/waypoints/waypoint_library.h"
#include "mapview/objects/map_icon.h"
#include "platform/byte_stream.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/stored_text.h"

namespace {

// Version 4, header size 4, magic 8, point count 4, flags, line width and marker size 2 each, two
// colours and the name length 4 each: 38 bytes. `ReadCurrentForm` and `RouteFileBytes` must keep
// to the same order.
constexpr std::size_t HeaderSize = 38;
const QByteArray Magic("CVNRTE\xFF\xFF");
constexpr std::uint16_t HiddenFlag = 2;

/// Version 1, and "rte" with its zero.
const QByteArray LegacyMagic("\1\0\0\0rte\0", 8);
// The magic of 8 bytes, the name field of 55 and a zero.
constexpr std::size_t LegacyHeaderSize = 64;
constexpr std::uint32_t LegacyRecordTag = 0xDAE6DCBA;
constexpr int LegacyRouteNameSize = 55;
constexpr int LegacyNameSize = 6;
constexpr int LegacyCommentSize = 40;
/// A trailer is a zero, the icon number, the display byte, the altitude and its own length; older ones lack the
/// altitude.
constexpr int ShortTrailerSize = 6;
// 1 + 2 + 1 + 8 + 2 bytes; without the altitude's 8 it is the short one.
constexpr int TrailerSize = 14;
/// From 1 January 0001, where the older files start counting, to 30 December 1899.
constexpr double LegacyEpochDays = 693594;

[[noreturn]] void RefuseHeader(const QString& path) {
    throw EBadData(Translate("G04630", "Invalid Route File Header") + '\n' + path);
}

[[noreturn]] void RefuseRecord(const QString& path) {
    throw EBadData(Translate("G04640", "Corrupt Route File") + '\n' + path);
}

void CheckLocation(const TLatLong& location, const QString& path) {
    if (!std::isfinite(location.Latitude) || !std::isfinite(location.Longitude)) RefuseRecord(path);
}

QString BaseName(const QString& path) {
    return QFileInfo(path).completeBaseName();
}

void SaveWithBackup(const QString& path, const QByteArray& contents) {
    // The copy has to come first, since the save replaces the file it is made from.
    if (QFileInfo(path).isFile()) CopyFileSafely(path, MakeBackupFileName(path));
    SaveFile(path, contents);
}

/// The length that the record at the reader states, which stays where it was; nothing when the end cuts it short.
std::optional<std::size_t> StatedLength(ByteReader& in, bool longForm) {
    const std::size_t start = in.Position();
    if (in.Remaining() < (longForm ? sizeof(std::uint32_t) : sizeof(std::uint16_t))) return std::nullopt;
    const std::size_t size = longForm ? in.U32() : in.U16();
    // The length is part of the record, so the caller takes the record from its very start.
    in.Seek(start);
    return size;
}

/// Each record begins with its own length. One that the end of the file cuts short is left out, and `cutShort` set.
std::vector<std::unique_ptr<TCvnRoutePoint>> ReadPoints(ByteReader& in, bool longForm, const QString& path,
                                                        bool& cutShort) {
    std::vector<std::unique_ptr<TCvnRoutePoint>> points;
    while (!in.AtEnd()) {
        const std::optional<std::size_t> size = StatedLength(in, longForm);
        // With 30 bytes left, a record that states 40 ends the reading, and the points before it
        // are kept.
        cutShort = !size || *size > in.Remaining();
        if (cutShort) break;
        const QByteArray record = in.Bytes(*size);
        TCvnRoutePoint& point = *points.emplace_back(std::make_unique<TCvnRoutePoint>());
        if (!(longForm ? point.LoadFromStringEx(record) : point.LoadFromString(record))) RefuseRecord(path);
        CheckLocation(point.Location(), path);
    }
    return points;
}

TCvnWP* WaypointOfRecord(const QByteArray& record, const QString& routeName, TWaypointLibrary& waypoints) try {
    return &waypoints.LinkRouteWaypoint(routeName, record);
} catch (const EBadData&) {
    // The point itself is sound.
    return nullptr;
}

// Tries the waypoint of the point's own record first, but only if it lies within
// `RouteLinkDistance`; then one of the same name at the place, then one of any name there. With an
// empty name the second search has already covered the third. The point stays unlinked if all
// fail, and its record is taken out of it in any case.
void LinkPoint(TCvnRoutePoint& point, const QString& routeName, TWaypointLibrary& waypoints) {
    const QByteArray record = std::exchange(point.WaypointRecord, {});
    TCvnWP* waypoint = record.isEmpty() ? nullptr : WaypointOfRecord(record, routeName, waypoints);
    if (!waypoint || !(SolveGeodesic(point.Location(), waypoint->Location()).Distance < RouteLinkDistance)) {
        waypoint = FindWaypointAt(waypoints, point.Location(), point.Name);
    }
    if (!waypoint && !point.Name.isEmpty()) waypoint = FindWaypointAt(waypoints, point.Location());
    point.SetWaypoint(waypoint);
}

TRouteFileRead ReadCurrentForm(TCvnRoute& route, const QByteArray& bytes, const QString& path,
                               TWaypointLibrary* waypoints) {
    ByteReader in(bytes);
    if (in.Size() < HeaderSize) RefuseHeader(path);
    const auto version = static_cast<RouteFileVersion>(in.I32());
    const bool longForm = version == RouteFileVersion::WithWaypoints;
    if ((!longForm && version != RouteFileVersion::Short) || in.Skip(4).Bytes(Magic.size()) != Magic)
        RefuseHeader(path);

    TRouteFileRead read{.Stated = in.U32()};
    TStoredLineStyle style{.Hidden = (in.U16() & HiddenFlag) != 0};
    style.LineWidth = in.U16();
    style.MarkerSize = in.U16();
    style.LineColor = in.U32();
    style.FillColor = in.U32();
    // The length is read in both forms, which brings the reader to the end of the header, but only
    // the long form has a name to skip.
    if (const std::size_t nameSize = in.U32(); longForm) {
        if (nameSize > in.Remaining()) RefuseHeader(path);
        in.Skip(nameSize);
    }
    auto points = ReadPoints(in, longForm, path, read.CutShort);
    read.Read = points.size();
    // Catches a file that ends exactly between two records: 10 stated and 7 read is cut short,
    // while more points than stated are accepted.
    read.CutShort = read.CutShort || read.Read < read.Stated;

    const TUpdateLock lock(route);
    route.Clear();
    route.SetStyle(style);
    for (auto& point : points) {
        if (waypoints) LinkPoint(*point, BaseName(path), *waypoints);
        route.AddPoint(std::move(point));
    }
    return read;
}

/// A length byte and a field of `size` bytes.
QString ReadCountedText(ByteReader& in, int size) {
    // A stated length of 9 in a field of 6 is taken as 6. The whole field is consumed whatever the
    // length, so the next one is read from its proper place.
    const int length = std::min<int>(in.U8(), size);
    return DecodeStoredText(in.View(size).first(length));
}

void WriteCountedText(ByteWriter& out, const QString& text, int size) {
    const QByteArray bytes = EncodeStoredText(text, size);
    out.U8(bytes.size()).Bytes(bytes).Fill(size - bytes.size());
}

/// The description, then perhaps a trailer.
void ReadVariablePart(const QByteArray& part, TCvnWP& waypoint) {
    ByteReader in(part);
    waypoint.Description = in.FixedText(part.size());
    waypoint.IconIndex = 0;
    waypoint.Altitude = UnknownAltitude;
    if (part.size() <= ShortTrailerSize) return;
    // The trailer is found from the back. In a part of 20 bytes whose last two say 14, it starts
    // at byte 6, which must be zero. If anything does not fit, the defaults set above remain.
    const int size = in.Seek(part.size() - sizeof(std::uint16_t)).U16();
    if (size < ShortTrailerSize || size > part.size() || in.Seek(part.size() - size).U8() != 0) return;
    waypoint.IconIndex = in.U16();
    waypoint.DeviceDisplay = in.U8();
    if (size >= TrailerSize) waypoint.Altitude = in.F64();
}

TRouteFileRead ReadLegacyForm(TCvnRoute& route, const QByteArray& bytes, const QString& path,
                              TWaypointLibrary* waypoints) {
    ByteReader in(bytes);
    if (in.Size() < LegacyHeaderSize || !bytes.startsWith(LegacyMagic)) RefuseHeader(path);
    std::vector<std::shared_ptr<TCvnWP>> records;
    bool cutShort = false;
    for (in.Skip(LegacyHeaderSize); !in.AtEnd() && !cutShort;) {
        // Null means two things: with `cutShort` set the loop ends and keeps what it has, without
        // it the record is damaged and the file refused.
        if (auto record = ReadLegacyRecord(in, LegacyRecordTag, cutShort)) {
            records.push_back(std::move(record));
        } else if (!cutShort) {
            RefuseRecord(path);
        }
    }

    const TUpdateLock lock(route);
    route.Clear();
    for (const auto& record : records) {
        TCvnRoutePoint& point = route.AddPoint(record->Location(), record->Name());
        if (!waypoints) continue;
        // A waypoint of the same name at the place is reused, so that reading a file again need
        // not add its waypoints twice.
        TCvnWP* known = FindWaypointAt(*waypoints, record->Location(), record->Name());
        point.SetWaypoint(known ? known : &waypoints->InsertWaypoint(record));
    }
    // This form states no count, so both numbers are those read and only `CutShort` tells of a
    // loss.
    return {.Stated = records.size(), .Read = records.size(), .CutShort = cutShort};
}

QByteArray VariablePartOf(const TCvnBaseWaypoint& waypoint) {
    ByteWriter out;
    // At most 65521 bytes of text, so that with the trailer the length still fits the 16 bits it
    // is written in.
    out.Bytes(EncodeStoredText(waypoint.Description, std::numeric_limits<std::uint16_t>::max() - TrailerSize));
    out.U8(0).U16(waypoint.IconIndex).U8(waypoint.DeviceDisplay).F64(waypoint.Altitude).U16(TrailerSize);
    return out.Data();
}

// A linked point is written with the data of its waypoint, including the location. An unlinked one
// gets the route's name as name and comment, the present time and no variable part.
void WriteLegacyRecord(ByteWriter& out, const TCvnRoutePoint& point, const QString& routeName) {
    const TCvnBaseWaypoint* waypoint = point.Waypoint();
    const TLatLong& location = waypoint ? waypoint->Location() : point.Location();
    WriteCountedText(out, waypoint ? waypoint->Name() : routeName, LegacyNameSize);
    out.F64(location.Latitude).F64(location.Longitude);
    out.F64(UtcToLocalTime(waypoint ? waypoint->Time : NowUtc()) + LegacyEpochDays);
    WriteCountedText(out, waypoint ? waypoint->Comment() : routeName, LegacyCommentSize);
    // The flags are stored inverted, and `ReadLegacyRecord` turns them back. The three false
    // values of an unlinked point therefore come back as hidden, locked and `Flag` set.
    out.Bool(waypoint && !waypoint->Hidden()).Bool(waypoint && !waypoint->Locked()).Bool(waypoint && !waypoint->Flag);
    const QByteArray variable = waypoint ? VariablePartOf(*waypoint) : QByteArray();
    out.U32(LegacyRecordTag).U16(variable.size()).U32(0).Bytes(variable);
}

}  // namespace

// Checks the length twice, for the fixed part and then for the variable part, whose size is known
// only after the fixed one is read. Null with `cutShort` false means a wrong tag or a location
// that is not finite.
std::shared_ptr<TCvnWP> ReadLegacyRecord(ByteReader& in, std::uint32_t tag, bool& cutShort) {
    cutShort = in.Remaining() < LegacyRecordSize;
    if (cutShort) return nullptr;
    auto waypoint = std::make_shared<TCvnWP>();
    waypoint->SetName(ReadCountedText(in, LegacyNameSize));
    // Braces guarantee that the latitude is read before the longitude; arguments in parentheses
    // would have no fixed order.
    const TLatLong location{in.F64(), in.F64()};
    const double localTime = in.F64();
    waypoint->SetComment(ReadCountedText(in, LegacyCommentSize));
    waypoint->SetHidden(!in.Bool());
    waypoint->SetLocked(!in.Bool());
    waypoint->Flag = !in.Bool();
    if (in.U32() != tag || !std::isfinite(location.Latitude) || !std::isfinite(location.Longitude)) return nullptr;
    const std::size_t variableSize = in.U16();
    cutShort = in.Skip(4).Remaining() < variableSize;
    if (cutShort) return nullptr;
    ReadVariablePart(in.Bytes(variableSize), *waypoint);
    waypoint->SetLocation(location);
    // Undoes the writer's steps in reverse: a stored 693594.5 becomes local time 0.5, then UTC.
    waypoint->Time = LocalTimeToUtc(localTime - LegacyEpochDays);
    // The record holds nothing about the caption, so it gets a fixed look.
    waypoint->CaptionColor = Qt::white;
    waypoint->CaptionStyle = WaypointCaptionStyle::Outlined;
    waypoint->CaptionPosition = static_cast<std::uint8_t>(TCaptionPosition::Right);
    return waypoint;
}

TRouteFileRead ReadAnyRouteFile(TCvnRoute& route, const QString& path, TWaypointLibrary* waypoints) {
    const QByteArray bytes = ReadWholeFile(path);
    // Whatever lacks the older magic goes to `ReadCurrentForm`, which refuses it if it is no route
    // file at all.
    return (bytes.startsWith(LegacyMagic) ? ReadLegacyForm : ReadCurrentForm)(route, bytes, path, waypoints);
}

QByteArray RouteFileBytes(const TCvnBaseRoute& route, RouteFileVersion version) {
    const bool longForm = version == RouteFileVersion::WithWaypoints;
    const TStoredLineStyle& style = route.Style();
    ByteWriter out;
    // Any version other than `WithWaypoints` is written as `Short`, to agree with the records
    // below.
    out.I32(static_cast<int>(longForm ? version : RouteFileVersion::Short)).U32(HeaderSize).Bytes(Magic);
    out.I32(route.Count()).U16(style.Hidden ? HiddenFlag : 0).U16(style.LineWidth).U16(style.MarkerSize);
    // The last zero is the name length: no name follows, and the points start right after the
    // header.
    out.U32(style.LineColor).U32(style.FillColor).U32(0);
    for (const TCvnRoutePoint& point : route.Points())
        out.Bytes(longForm ? point.SaveToStringEx() : point.SaveToString());
    return out.Data();
}

void WriteRouteFile(const TCvnBaseRoute& route, const QString& path, RouteFileVersion version) {
    SaveWithBackup(path, RouteFileBytes(route, version));
}

// The route's name is that of the file, without folder and last suffix. Line style and point count
// have no place in this form and are not written.
void WriteLegacyRouteFile(const TCvnBaseRoute& route, const QString& path) {
    ByteWriter out;
    out.Bytes(LegacyMagic).FixedText(BaseName(path), LegacyRouteNameSize).U8(0);
    for (const TCvnRoutePoint& point : route.Points()) WriteLegacyRecord(out, point, BaseName(path));
    SaveWithBackup(path, out.Data());
}
