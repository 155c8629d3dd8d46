#pragma once

#include <bitset>
#include <cstdint>

#include "core/objects/base_waypoint.h"
#include "core/objects/track_point.h"
#include "gps/drivers/transfer_types.h"

// The records that all Garmin links carry. Numbers are little-endian and texts single-byte.

namespace GarminId {
inline constexpr int Ack = 6;
inline constexpr int Command = 10;
inline constexpr int TransferComplete = 12;
inline constexpr int Nak = 21;
inline constexpr int Records = 27;
inline constexpr int RouteHeader = 29;
inline constexpr int RouteWaypoint = 30;
inline constexpr int TrackPoint = 34;
inline constexpr int Waypoint = 35;
inline constexpr int Pvt = 51;
inline constexpr int RouteLink = 98;
inline constexpr int TrackHeader = 99;
inline constexpr int Satellites = 114;
inline constexpr int ProtocolArray = 253;
inline constexpr int ProductRequest = 254;
inline constexpr int ProductData = 255;
inline constexpr int CourseLimits = 1066;
}  // namespace GarminId

namespace GarminCommand {
inline constexpr std::uint16_t TransferRoutes = 4;
inline constexpr std::uint16_t TransferTracks = 6;
inline constexpr std::uint16_t TransferWaypoints = 7;
inline constexpr std::uint16_t StartPvt = 49;
inline constexpr std::uint16_t StopPvt = 50;
}  // namespace GarminCommand

struct EGarmin : ECorvaneGps {
    using ECorvaneGps::ECorvaneGps;
};
struct EGarminAbort : EGarmin {
    using EGarmin::EGarmin;
};
struct EGarminUSB : EGarmin {
    using EGarmin::EGarmin;
};

/// The protocols and data types that a receiver speaks, in the order of their numbers.
enum class TGarminFormat : std::uint8_t {
    GF_UNKNOWN,
    GF_A000,
    GF_A001,
    GF_A010,
    GF_A011,
    GF_A100,
    GF_A200,
    GF_A201,
    GF_A300,
    GF_A301,
    GF_A302,
    GF_A400,
    GF_A500,
    GF_A600,
    GF_A650,
    GF_A700,
    GF_A800,
    GF_A906,
    GF_A1000,
    GF_A1002,
    GF_A1004,
    GF_A1005,
    GF_A1006,
    GF_A1009,
    GF_D100,
    GF_D101,
    GF_D102,
    GF_D103,
    GF_D104,
    GF_D105,
    GF_D106,
    GF_D107,
    GF_D108,
    GF_D109,
    GF_D110,
    GF_D120,
    GF_D150,
    GF_D151,
    GF_D152,
    GF_D154,
    GF_D155,
    GF_D200,
    GF_D201,
    GF_D202,
    GF_D210,
    GF_D300,
    GF_D301,
    GF_D302,
    GF_D303,
    GF_D304,
    GF_D310,
    GF_D311,
    GF_D312,
    GF_D400,
    GF_D403,
    GF_D450,
    GF_D500,
    GF_D501,
    GF_D550,
    GF_D551,
    GF_D600,
    GF_D650,
    GF_D700,
    GF_D800,
    GF_D906,
    GF_D1000,
    GF_D1001,
    GF_D1002,
    GF_D1003,
    GF_D1004,
    GF_D1005,
    GF_D1006,
    GF_D1007,
    GF_D1008,
    GF_D1009,
    GF_D1010,
    GF_D1011,
    GF_D1012,
    GF_D1013,
    Count
};

class TGarminFormatSet {
public:
    TGarminFormatSet() = default;
    TGarminFormatSet(std::initializer_list<TGarminFormat> members) {
        for (const TGarminFormat member : members) Add(member);
    }
    void Add(TGarminFormat member) { bits_.set(static_cast<std::size_t>(member)); }
    void Add(const TGarminFormatSet& other) { bits_ |= other.bits_; }
    void Remove(TGarminFormat member) { bits_.reset(static_cast<std::size_t>(member)); }
    bool Has(TGarminFormat member) const { return bits_.test(static_cast<std::size_t>(member)); }
    bool IsEmpty() const { return bits_.none(); }
    void Clear() { bits_.reset(); }
    bool operator==(const TGarminFormatSet&) const = default;

private:
    std::bitset<static_cast<std::size_t>(TGarminFormat::Count)> bits_;
};

/// The eight families of the serial link, and of the USB link beside its own.
struct TGarminCapabilities {
    TGarminFormatSet Waypoints, Routes, Tracks, Proximity, Almanac, DateTime, Position, Pvt;
    void Clear() { *this = {}; }
    bool IsEmpty() const {
        return Waypoints.IsEmpty() && Routes.IsEmpty() && Tracks.IsEmpty() && Proximity.IsEmpty() &&
               Almanac.IsEmpty() && DateTime.IsEmpty() && Position.IsEmpty() && Pvt.IsEmpty();
    }
};

/// A waypoint as a receiver's record gives it. A decoder sets only what its format carries.
struct TGarminWaypoint {
    QString Name;
    QString Comment;
    TLatLong Position;
    /// UTC; 0 for none.
    TDateTime Time = 0;
    /// Metres; -1e7 for none.
    float Altitude = -1e7F;
    /// Metres; 0 for none.
    float Proximity = 0;
    /// -1 for none.
    std::int32_t Symbol = -1;
    /// 0 symbol and name, 1 symbol only, 2 symbol and comment.
    std::int32_t Display = 0;
};

/// "PID_RECORDS", or "Unknown (2A / 42)".
QString GarminPacketName(int id);

/// A colour 0x00BBGGRR to the receiver's index, 255 for its default.
std::uint8_t ColorToGarminColor(std::uint32_t color);
std::uint32_t GarminColorToColor(std::uint8_t index);

std::pair<std::int32_t, std::int32_t> LatLongToSemicircles(const TLatLong& location);
TLatLong SemicirclesToLatLong(std::int32_t latitude, std::int32_t longitude);
/// Seconds since 1989-12-31; a moment at or before then gives 0, which reads back as no time.
std::uint32_t DateTimeToGarminTime(TDateTime time);
/// 0 for a value that is not above 0 as a signed number.
TDateTime GarminTimeToDateTime(std::uint32_t value);

/// Throws ECorvane "Short Packet" or "Unsupported waypoint format".
void DecodeGarminWaypoint(const QByteArray& record, const TGarminFormatSet& formats, TGarminWaypoint& waypoint);
QByteArray EncodeGarminWaypoint(const TCvnBaseWaypoint& waypoint, const TGarminFormatSet& formats);
/// The waypoint format that the set selects, or GF_UNKNOWN.
TGarminFormat WaypointFormatOf(const TGarminFormatSet& formats);
/// For the serial link, whose size byte holds at most 255: shortens the comment, then the name, until the record fits.
QByteArray EncodeGarminWaypointToFit(const TCvnBaseWaypoint& waypoint, const TGarminFormatSet& formats,
                                     qsizetype maxSize);

/// Gives false, and leaves the point cleared, for a set without a known track point format. Throws "Short Packet".
bool DecodeGarminTrackPoint(const QByteArray& record, const TGarminFormatSet& formats, TCvnTrackPoint& point);
/// Empty for a set without D300 to D304.
/// `d303Tail` ends a D303 point: the serial link sends 0, the USB link 72.
QByteArray EncodeGarminTrackPoint(const TCvnTrackPoint& point, const TGarminFormatSet& formats,
                                  std::uint32_t d303Tail = 0);
std::array<std::uint32_t, 4> DecodeCourseLimits(const QByteArray& record, const TGarminFormatSet& formats);

TGarminFormatSet DataTypeToFormatSet(int number);
TGarminFormatSet ProtocolToFormatSet(int number);

/// Fills the sets of a receiver that announces no protocol array; an unknown product leaves them empty.
void FillFromProductTable(int productId, int version, TGarminCapabilities& sets);
/// Adds what a protocol array announces; the sets are not cleared first.
void AddProtocolArray(const QByteArray& data, TGarminCapabilities& sets);
