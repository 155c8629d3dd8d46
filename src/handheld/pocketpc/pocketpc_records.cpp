/*
 * Translates between the handheld's binary files and the program's records, keeping no state
 * between calls. Tracks are both written and read, as fixed 68-byte records, while waypoint and
 * route dumps are only read. Both dump readers expect an 8-byte prefix whose second half names the
 * database type, then records of one size. Input that is too short or of another type yields an
 * empty result or, for a route, just its name. A waypoint's time stays in raw device seconds,
 * because turning it into a date needs the OS version, which selects the epoch.
 */
#include "handheld/pocketpc/pocketpc_records.h"

#include <cmath>

#include "handheld/link/device_records.h"
#include "handheld/link/handheld_text.h"
#include "platform/byte_stream.h"

namespace {

constexpr double Degrees = 1e7;
constexpr double Tenths = 10;
constexpr int TextBytes = 20;

// Rounds to the nearest step and clamps to 32 bits, since converting an out-of-range double to an
// integer is undefined. With `Tenths`, 12.34 becomes 123; with `Degrees`, 180 becomes 1800000000,
// which still fits. NaN and infinities give 0 instead of a limit.
std::int32_t Fixed(double value, double scale) {
    const double scaled = std::round(value * scale);
    if (!std::isfinite(scaled)) return 0;
    return std::int32_t(std::clamp(scaled, double(INT32_MIN), double(INT32_MAX)));
}

TDateTime EpochOf(quint32 osMajorVersion) {
    return osMajorVersion <= 4 ? ToDateTime(QDate(1990, 1, 1)) : 0;
}

TCEWaypoint WaypointOf(const WayPointType& record) {
    TCEWaypoint waypoint;
    waypoint.UseCount = record.UseCount;
    waypoint.Latitude = record.Latitude / Degrees;
    waypoint.Longitude = record.Longitude / Degrees;
    waypoint.Altitude = record.Altitude / Tenths;
    waypoint.TimeStamp = record.TimeStamp;
    // The record keeps decimetres whichever side wrote it, so a waypoint comes back with the radius it went with.
    waypoint.Proximity = std::int32_t(std::lround(record.Proximity / Tenths));
    waypoint.Attr1 = record.Attr1;
    waypoint.Attr2 = record.Attr2;
    waypoint.Attr3 = record.Attr3;
    waypoint.Attr4 = record.Attr4;
    waypoint.Status = record.Status;
    waypoint.Name = record.Name;
    waypoint.Comment = record.Comment;
    waypoint.Description = record.Description;
    waypoint.Text4 = record.Text4;
    waypoint.MediaFile = record.MediaFile;
    return waypoint;
}

}  // namespace

QByteArray WriteTrackFile(const TCETrack& track) {
    ByteWriter out;
    out.Fill(TrackRecordSize);
    for (const TCETrackPoint& point : track.Points) {
        // The file's two-digit years are those of 2000 to 2099; another time is written as none rather than wrong.
        const int year = ToQDateTime(point.Time).date().year();
        const bool dated = point.Time >= 1 && year >= 2000 && year <= 2099;
        const TDeviceDateText text = dated ? DateTimeToDeviceText(point.Time) : TDeviceDateText{};
        // The index and `Extra` go out as zero, so a track read back has 0 in both. The fields add
        // up to 8 + 20 + 40 = 68 bytes; a change here must keep that sum and match the order in
        // `ReadTrackFile`.
        out.I32(0).U16(point.SegmentStart ? 1 : 0).U16(0);
        out.I32(Fixed(point.Speed, Tenths)).I32(Fixed(point.Course, Tenths)).I32(Fixed(point.Altitude, Tenths));
        out.I32(Fixed(point.Latitude, Degrees)).I32(Fixed(point.Longitude, Degrees));
        out.Bytes(WidenTextToField(text.Time, TextBytes)).Bytes(WidenTextToField(text.Date, TextBytes));
    }
    return out.Data();
}

TCETrack ReadTrackFile(const QByteArray& bytes) {
    TCETrack track;
    if (bytes.size() < TrackRecordSize) return track;
    track.Flag = std::uint8_t(bytes[24]);
    ByteReader in(bytes);
    in.Skip(TrackRecordSize);
    while (in.Remaining() >= std::size_t(TrackRecordSize)) {
        TCETrackPoint point;
        point.Index = in.I32();
        point.SegmentStart = in.U8();
        in.Skip(1);
        point.Extra = in.U8();
        in.Skip(1);
        point.Speed = in.I32() / Tenths;
        point.Course = in.I32() / Tenths;
        point.Altitude = in.I32() / Tenths;
        point.Latitude = in.I32() / Degrees;
        point.Longitude = in.I32() / Degrees;
        const QString time = NarrowText(in.View(TextBytes));
        const QString date = NarrowText(in.View(TextBytes));
        // Caught per point, so that one unreadable time does not lose the rest of the track.
        try {
            point.Time = DeviceTextToDateTime(date, time);
        } catch (const EDeviceText&) {
            point.Time = 0;
        }
        track.Points.push_back(point);
    }
    return track;
}

std::vector<TCEWaypoint> ReadWaypointDump(const QByteArray& bytes) {
    std::vector<TCEWaypoint> waypoints;
    // The prefix is checked before it is read; a dump of exactly 8 bytes passes and gives no
    // waypoints.
    if (bytes.size() < 8) return waypoints;
    ByteReader in(bytes);
    in.Skip(4);
    if (in.U32() != WaypointDatabaseType) return waypoints;
    while (in.Remaining() >= std::size_t(DeviceWaypointRecordSize)) {
        waypoints.push_back(WaypointOf(DecodeWaypointRecord(in.View(DeviceWaypointRecordSize))));
    }
    return waypoints;
}

TCERoute ReadRouteDump(const QByteArray& bytes, const QString& name) {
    TCERoute route;
    route.Name = name;
    if (bytes.size() < 8 + DeviceRouteRecordSize) return route;
    ByteReader in(bytes);
    in.Skip(4);
    if (in.U32() != RouteDatabaseType) return route;
    const RtePointType header = DecodeRouteRecord(in.View(DeviceRouteRecordSize));
    if (header.Text != RouteHeaderText) return route;
    route.Status = header.Status;
    route.Length = header.Values[0] / 10000.0;
    // A negative count is taken as none, so the loop below stops at once.
    route.PointCount = std::max(0, header.Values[1]);
    while (in.Remaining() >= std::size_t(DeviceRouteRecordSize) && int(route.PointNames.size()) < route.PointCount) {
        route.PointNames.push_back(DecodeRouteRecord(in.View(DeviceRouteRecordSize)).Text);
    }
    // The count follows what was really read: a header that announces 12 points in a file holding
    // 9 ends as 9.
    route.PointCount = int(route.PointNames.size());
    return route;
}

quint32 DeviceSecondsOf(TDateTime time, quint32 osMajorVersion) {
    const TDateTime epoch = EpochOf(osMajorVersion);
    // After version 4 the two days between the epoch and 1 January 1900 also count as no time, so
    // a bare time of day such as 0.5 gives 0 and not 43200.
    const TDateTime earliest = osMajorVersion <= 4 ? epoch : ToDateTime(QDate(1900, 1, 1));
    const double seconds = std::round((time - epoch) * SecondsPerDay);
    if (!std::isfinite(seconds) || time < earliest || seconds > double(UINT32_MAX)) return 0;
    return quint32(seconds);
}

TDateTime DateTimeOfDeviceSeconds(quint32 seconds, quint32 osMajorVersion) {
    // Zero means no time here, so it must not come out as the epoch's own date.
    if (seconds == 0) return 0;
    return EpochOf(osMajorVersion) + seconds / SecondsPerDay;
}
