/*
 * Links route points to waypoints, decides what a move does to that link, and converts points to
 * and from two binary records. A point and its waypoint refer to each other, and `SetWaypoint`
 * keeps both sides in step. A move either goes through the waypoint, which then moves its linked
 * points, or changes this point alone and may cut the link.
 */
#include "core/objects/route_point.h"

#include <QApplication>

#include "core/objects/base_route.h"
#include "core/objects/base_waypoint.h"
#include "core/ui/route_move_dialog.h"
#include "platform/byte_stream.h"
#include "platform/stored_text.h"

namespace {

// 2 bytes of total length, 16 of location, 4 of speed and 2 of name length. The long header has 8
// bytes of lengths, 16 of location, 4 of speed and three lengths of 4.
constexpr qsizetype ShortHeaderSize = 24;
constexpr qsizetype LongHeaderSize = 40;

bool IsSamePlace(const TLatLong& first, const TLatLong& second) {
    // About 0.1 mm on the ground, so rounding does not cut a link.
    constexpr double Degrees = 1e-9;
    return std::abs(first.Latitude - second.Latitude) <= Degrees &&
           std::abs(first.Longitude - second.Longitude) <= Degrees;
}

}  // namespace

TCvnRoutePoint::~TCvnRoutePoint() {
    // Otherwise the waypoint would keep a pointer to a destroyed point.
    SetWaypoint(nullptr);
}

const QString& TCvnRoutePoint::DisplayName() const {
    return waypoint_ ? waypoint_->Name() : Name;
}

void TCvnRoutePoint::SetWaypoint(TCvnBaseWaypoint* waypoint) {
    // Removing first means that linking the same waypoint again does not list the point twice.
    if (waypoint_) std::erase(waypoint_->linkedPoints_, this);
    waypoint_ = waypoint;
    if (waypoint_) waypoint_->linkedPoints_.push_back(this);
}

bool TCvnRoutePoint::MovesAwayFromWaypoint(const TLatLong& location) const {
    return location != location_ && waypoint_ && !IsSamePlace(location, waypoint_->Location());
}

std::optional<bool> TCvnRoutePoint::WaypointGoesAlong(const TLatLong& location) const {
    if (!MovesAwayFromWaypoint(location) || waypoint_->Locked()) return false;
    const MoveWaypoints rule = RouteMoveWaypoints.Get();
    if (rule == MoveWaypoints::Always || rule == MoveWaypoints::Never) return rule == MoveWaypoints::Always;
    return TRouteWPMoveDlg(QApplication::activeWindow()).Ask();
}

void TCvnRoutePoint::SetLocation(const TLatLong& location, bool waypointGoesAlong) {
    if (location == location_) return;
    if (MovesAwayFromWaypoint(location)) {
        // The waypoint writes the location into this point too and tells the routes, so nothing is
        // left to do here.
        if (waypointGoesAlong && !waypoint_->Locked()) return waypoint_->SetLocation(location);
        SetWaypoint(nullptr);
    }
    location_ = location;
    if (route_) route_->PointsEdited();
}

bool TCvnRoutePoint::SetLocation(const TLatLong& location) {
    // The question may open a dialog, and while that is open the point may be deleted. The weak
    // pointer expires with the point, so no member may be touched before it is checked.
    const std::weak_ptr<const void> life = Lifetime();
    const std::optional<bool> goesAlong = WaypointGoesAlong(location);
    if (life.expired()) return false;
    // Without an answer nothing moves, yet the result is true: false means only that the point no
    // longer exists.
    if (goesAlong) SetLocation(location, *goesAlong);
    return true;
}

std::weak_ptr<const void> TCvnRoutePoint::Lifetime() const {
    // The point holds the one lasting shared pointer; callers get a weak one and cannot prolong
    // it.
    if (!life_) life_ = std::make_shared<const bool>(true);
    return life_;
}

void TCvnRoutePoint::Assign(const TCvnRoutePoint& other) {
    location_ = other.location_;
    Speed = other.Speed;
    SetWaypoint(other.waypoint_);
    if (route_) route_->PointsEdited();
}

QByteArray TCvnRoutePoint::SaveToString() const {
    // The limit of 65535 - 24 = 65511 bytes keeps the total length within its 16 bits.
    const QByteArray name =
        EncodeStoredText(DisplayName(), std::numeric_limits<std::uint16_t>::max() - ShortHeaderSize);
    ByteWriter out;
    out.U16(ShortHeaderSize + name.size()).F64(location_.Latitude).F64(location_.Longitude).F32(Speed);
    return out.U16(name.size()).Bytes(name).Data();
}

bool TCvnRoutePoint::LoadFromString(const QByteArray& record) {
    ByteReader in(record);
    if (record.size() < ShortHeaderSize || in.U16() != record.size()) return false;
    const TLatLong location{in.F64(), in.F64()};
    const float speed = in.F32();
    const std::size_t nameSize = in.U16();
    if (nameSize > in.Remaining()) return false;

    // Fields are set only after all checks, so a rejected record leaves the point as it was.
    // Neither the route nor a linked waypoint is told.
    location_ = location;
    Speed = speed;
    Name = DecodeStoredText(in.View(nameSize));
    return true;
}

QByteArray TCvnRoutePoint::SaveToStringEx() const {
    const QByteArray name = EncodeStoredText(DisplayName());
    const QByteArray waypoint = waypoint_ ? waypoint_->SaveToString() : QByteArray();
    ByteWriter out;
    out.I32(LongHeaderSize + name.size() + waypoint.size()).I32(LongHeaderSize);
    out.F64(location_.Latitude).F64(location_.Longitude).F32(Speed);
    out.I32(name.size()).I32(waypoint.size()).I32(0);
    return out.Bytes(name).Bytes(waypoint).Data();
}

bool TCvnRoutePoint::LoadFromStringEx(const QByteArray& record) {
    constexpr int LengthFieldsSize = 8;
    ByteReader in(record);
    if (record.size() < LongHeaderSize || in.I32() != record.size()) return false;
    // Fields past the stated end of the header read as zero; the texts start at the same place regardless.
    const qsizetype headerSize = std::min<qsizetype>(in.U32(), LongHeaderSize);
    if (headerSize < LengthFieldsSize) return false;
    // A stated header of 28 bytes still supplies location and speed; the padding makes all three
    // lengths 0, so both texts come out empty.
    ByteReader header(record.first(headerSize).leftJustified(LongHeaderSize, '\0'));
    header.Skip(LengthFieldsSize);
    const TLatLong location{header.F64(), header.F64()};
    const float speed = header.F32();
    const std::size_t nameSize = header.U32();
    const std::size_t waypointSize = header.U32();
    // The third length, written as 0 by `SaveToStringEx`, counts towards the size check, but its
    // bytes are not read.
    if (nameSize + waypointSize + header.U32() > in.Seek(LongHeaderSize).Remaining()) return false;

    location_ = location;
    Speed = speed;
    Name = DecodeStoredText(in.View(nameSize));
    // The waypoint's record is only kept here; no link is made from it.
    WaypointRecord = in.Bytes(waypointSize);
    return true;
}
