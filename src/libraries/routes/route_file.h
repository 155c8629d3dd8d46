#pragma once

#include "libraries/routes/route.h"

class ByteReader;

// The .RTE files. Readers replace the route's points, and link them when they are given the waypoints. For a bad file
// they throw, having changed neither the route nor the waypoints. Writers keep the previous file as a backup.

/// The numbers are stored.
enum class RouteFileVersion { Short = 3, WithWaypoints = 4 };
inline const TSetting<RouteFileVersion> RouteFileVersionSetting{"Route", "FileVersion", RouteFileVersion::Short};

/// What a read found of the points that the file holds.
struct TRouteFileRead {
    /// The number that the file states; the oldest files state none, and count what they hold.
    std::size_t Stated = 0;
    std::size_t Read = 0;
    /// The end of the file cut a record short, or came before the stated points.
    bool CutShort = false;
};

/// Versions 3 and 4, with the look but not a name, or version 1, whose waypoints that the library lacks are added to
/// its current folder. A file cut short yields its whole points.
TRouteFileRead ReadAnyRouteFile(TCvnRoute& route, const QString& path, TWaypointLibrary* waypoints);

QByteArray RouteFileBytes(const TCvnBaseRoute& route, RouteFileVersion version);
void WriteRouteFile(const TCvnBaseRoute& route, const QString& path, RouteFileVersion version);
void WriteLegacyRouteFile(const TCvnBaseRoute& route, const QString& path);

/// Of the fixed part of a record of the older route and waypoint files, which differ in the tag of their records.
inline constexpr std::size_t LegacyRecordSize = 85;
/// Null when the record is damaged, or when the end of the file cuts it short, which sets `cutShort`.
std::shared_ptr<TCvnWP> ReadLegacyRecord(ByteReader& in, std::uint32_t tag, bool& cutShort);
