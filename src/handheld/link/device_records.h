#pragma once

#include <QByteArray>
#include <QString>

#include <array>

// The records of waypoints and routes as the handheld's databases and dump files hold them, little-endian.

inline constexpr int DeviceWaypointRecordSize = 540;
inline constexpr int DeviceRouteRecordSize = 96;
inline constexpr int DeviceWaypointTextBytes = 100;
inline constexpr int DeviceRouteTextBytes = 64;
/// Characters of a waypoint name that a route point keeps, less its terminator.
inline constexpr int RoutePointNameLength = DeviceRouteTextBytes / 2 - 1;
inline constexpr std::uint32_t WaypointDatabaseType = 13456;
inline constexpr std::uint32_t RouteDatabaseType = 13458;
inline constexpr std::uint32_t StorageListType = 13459;
inline constexpr const char* WaypointDatabaseName = "WPoints";
inline constexpr const char* RouteHeaderText = "Rte_Desc";

enum class DeviceWaypointStatus : std::int32_t { Unchanged = 0, Deleted = 1, Modified = 2 };

/// One handheld waypoint: the 40-byte fixed part and five texts of at most 49 characters.
struct WayPointType {
    std::int16_t Reserved = 0;
    /// How many route points name it.
    std::int16_t UseCount = 0;
    /// 1e-7 degrees.
    std::int32_t Latitude = 0;
    std::int32_t Longitude = 0;
    /// Decimetres.
    std::int32_t Altitude = 0;
    /// Seconds from the handheld's epoch.
    std::uint32_t TimeStamp = 0;
    /// Decimetres.
    std::int32_t Proximity = 0;
    std::int32_t Attr1 = 0;
    std::int32_t Attr2 = 0;
    std::int16_t Attr3 = 0;
    std::int16_t Attr4 = 0;
    std::int32_t Status = 0;
    QString Name;
    QString Comment;
    QString Description;
    QString Text4;
    QString MediaFile;
};

/// One record of a route database: the header (index 0, text "Rte_Desc") or a point (text: the waypoint's name).
struct RtePointType {
    std::int32_t Index = 0;
    /// In the header, 1: deleted on the handheld.
    std::uint8_t Status = 0;
    std::uint8_t Flag = 0;
    /// Header: the length as the handheld keeps it and its point count; point: latitude and longitude in 1e-7 degrees.
    std::array<std::int32_t, 6> Values{};
    QString Text;
};

QByteArray EncodeWaypointRecord(const WayPointType& waypoint);
/// Throws EBadData when fewer than 540 bytes are given.
WayPointType DecodeWaypointRecord(QByteArrayView bytes);
QByteArray EncodeRouteRecord(const RtePointType& record);
/// Throws EBadData when fewer than 96 bytes are given.
RtePointType DecodeRouteRecord(QByteArrayView bytes);
