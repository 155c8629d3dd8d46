#pragma once

#include <array>
#include <optional>

#include "libraries/formats/data_formats.h"
#include "platform/errors.h"

// Lowrance data files (.USR), little-endian:
//   int32 version; uint16 n, n x (uint16 number, waypoint); uint16 n, n x route; uint16 n, n x 12-byte icon;
//   uint16 n, n x track.
// A waypoint is int32 northing, easting (metres of a sphere's Mercator), int32 altitude (ft), text name, text comment,
// uint32 seconds since 2000-01-01 (local time), int32 symbol, uint8 flag, uint8 spare and, from version 3 on, a float
// depth (ft). A text is an int32 length and its bytes.

struct EUsr : ECorvane {
    using ECorvane::ECorvane;
};

struct TLowranceWP_V3 {
    double Latitude = 0;
    double Longitude = 0;
    /// Feet, as stored.
    std::int32_t Altitude = 0;
    /// As stored before the record; 0 for route points.
    std::int32_t Number = 0;
    /// Local time, as stored; 0 for none.
    TDateTime Time = 0;
    std::int32_t Symbol = 0;
    std::uint8_t Flag = 0;
    QString Name;
    QString Comment;
    /// Feet; `NoDepthFeet` in files before version 3.
    float Depth = 0;
};

struct TLowranceTrackPoint {
    double Latitude = 0;
    double Longitude = 0;
    bool Continues = false;
};

struct TLowranceRoute {
    QString Name;
    /// As stored.
    std::uint8_t Flag = 0;
    std::vector<TLowranceWP_V3> Points;
};

struct TLowranceTrack {
    QString Name;
    /// As stored.
    std::uint8_t Flag = 255;
    /// The header's second count, as stored; what it counts is the writer's own.
    std::uint16_t SecondCount = 0;
    std::vector<TLowranceTrackPoint> Points;
};

using TLowranceIcon = std::array<std::int32_t, 3>;

inline constexpr float NoDepthFeet = -32767.0f;
/// Feet and metres.
inline constexpr double FeetPerMetre = 3.2808398950131233596;
inline constexpr double MetresPerFootUsr = 0.3048;
/// The symbol of icon 1; icon n is symbol n + 9999.
inline constexpr int FirstUsrSymbol = 10000;

double LowranceYToLatitude(double y);
double LowranceXToLongitude(double x);
std::int32_t LatitudeToLowranceY(double latitude);
std::int32_t LongitudeToLowranceX(double longitude);

/// The contents of one file, as stored.
class TLowranceData {
public:
    std::int32_t Version = 0;
    /// Every route point is here too, once.
    std::vector<TLowranceWP_V3> Waypoints;
    /// How many of `Waypoints` the file's waypoint list held; the rest came from routes.
    std::size_t ListedWaypoints = 0;
    std::vector<TLowranceRoute> Routes;
    std::vector<TLowranceIcon> Icons;
    std::vector<TLowranceTrack> Tracks;

    /// Throws EFileError, or EUsr when the file is cut short or damaged.
    void LoadFromFile(const QString& path);
    void ReadFromBytes(const QByteArray& bytes);
    void Clear() { *this = {}; }

    /// Throws EUsr "Invalid index" outside the list.
    const TLowranceWP_V3& GetWaypoint(int index) const;
};

/// A waypoint's symbol, flag and number, as its file stored them.
struct TUsrStoredWaypoint {
    std::int32_t Symbol = FirstUsrSymbol;
    std::uint8_t Flag = 0;
    /// None for a route point that the file's waypoint list did not hold.
    std::optional<std::uint16_t> Number;
};

/// A track's flag and second count, as its file stored them.
struct TUsrStoredTrack {
    std::uint8_t Flag = 255;
    std::uint16_t SecondCount = 0;
};

/// What the file that the records came from stored of them beside their fields, by their `FileIndex`, so that what
/// goes back keeps it.
struct TUsrStored {
    std::vector<TUsrStoredWaypoint> Waypoints;
    std::vector<std::uint8_t> RouteFlags;
    std::vector<TUsrStoredTrack> Tracks;
};

/// What a file is made of on the way out: positions on WGS84, times in UTC, lengths in metres.
struct TUsrContents {
    std::vector<TCvnExchangeWaypoint> Waypoints;
    std::vector<TCvnExchangeRoute> Routes;
    std::vector<TCvnExchangeTrack> Tracks;
    std::vector<TLowranceIcon> Icons;
    TUsrStored Stored;
};

/// Times from local to UTC, feet to metres, the markers of "none" to unknown. Route points keep their places. Each
/// record's `FileIndex` is its place in its list of the file, and the file's symbols, flags, waypoint numbers and
/// track counts are kept in `Stored`.
TUsrContents ToUsrContents(const TLowranceData& file);

/// Throws EUsr, before anything is written, when a list is too long for its 16-bit count. A record that came from the
/// file keeps the symbol, flag, number and second track count stored there; others get symbol 10000 and above from
/// their icon, flags 0 for waypoints and routes and 255 for tracks, the lowest number that no other waypoint holds,
/// and their point count.
QByteArray WriteUsrFile(const TUsrContents& contents);

/// The depth that the file stores, 0 for none.
bool HasUsrDepth(const TCvnExchangeWaypoint& waypoint);

/// The import commands of the library windows open the Lowrance exchange window on the file; an export writes what
/// the user chose.
TDataFormat UsrFormat();
