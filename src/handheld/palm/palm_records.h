#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

#include "core/types.h"

// The records of the Palm organiser's data folder. Each turns itself into a byte string and back; the same strings
// are the records of the folder's four files, which the organiser's desktop synchronisation reads and writes too.
// Integers are little-endian, texts Windows-1252 without terminator, lengths in bytes.

/// Base of the errors of the Palm data folder.
struct EPalm : ECorvane {
    using ECorvane::ECorvane;
};
struct EPalmException : EPalm {
    using EPalm::EPalm;
};
struct EPalmLockTimeout : EPalm {
    using EPalm::EPalm;
};

/// Stored as a byte in waypoints and as an int32 in the other records. Other values are kept as they are.
enum class TPalmStatus : std::int32_t {
    /// In step with the organiser.
    InStep = 0,
    /// Deleted on this side, awaiting removal.
    Deleted = 1,
    /// Added, changed or undeleted on this side, awaiting transfer.
    Pending = 2,
    /// Changed on the organiser.
    ChangedOnHandheld = 3,
};

/// Positions are degrees x 10^7 on WGS84.
inline constexpr double PalmDegreeScale = 1e7;

/// The organiser's names are at most this long when this side makes them.
inline constexpr int PalmShortNameLength = 8;

class TPalmWaypoint {
public:
    /// Cleared, with the time of the local clock.
    TPalmWaypoint();

    void Clear();
    /// Encoding 2. An empty full name becomes the name first.
    QByteArray SaveToString();
    /// Clears, then reads encoding 1 or 2. Throws EPalmException; the object is then partly filled.
    void LoadFromString(const QByteArray& record);
    void Assign(const TPalmWaypoint& other);
    TLatLong GetLatLon() const;

    /// Kept and written unchanged; 0 when made here.
    std::uint8_t FlagA = 0, FlagB = 0;
    std::int32_t Latitude = 0, Longitude = 0;
    /// Metres x 10.
    std::int32_t Altitude = 0;
    /// Seconds since 1970-01-01 00:00 of the clock face, without a shift of zone.
    std::int32_t Time = 0;
    /// Whole metres.
    std::int32_t Proximity = 0;
    std::int32_t Reserved1 = 0, Reserved2 = 0;
    std::uint8_t Reserved3 = 0, Reserved4 = 0;
    TPalmStatus Status = TPalmStatus::InStep;
    /// The organiser's name.
    QString Name;
    QString Comment, Description;
    /// Kept and written unchanged.
    QString Text4, Text5;
    /// The waypoint's name on the PC, unshortened.
    QString FullName;
    /// The PC waypoint's own record; may hold zero bytes.
    QByteArray PcRecord;

private:
    /// All zero, without a look at the clock.
    explicit TPalmWaypoint(int);
};

class TPalmRoute {
public:
    QByteArray SaveToString();
    /// Throws ECorvane "Invalid Palm Route".
    void LoadFromString(const QByteArray& record);
    void Assign(const TPalmRoute& other);

    /// Throws ECorvane below the waypoint count.
    void SetCapacity(int capacity);
    void AddWaypointName(const QString& name);
    /// Throws ECorvane outside the list.
    const QString& GetWaypointName(int index) const;
    int GetWaypointCount() const { return static_cast<int>(waypointNames_.size()); }

    TPalmStatus Status = TPalmStatus::InStep;
    QString Name;
    QString FullName;

private:
    std::vector<QString> waypointNames_;
};

/// 28 bytes, in memory and in the record.
struct TPalmTrackPoint {
    static constexpr std::uint8_t SegmentStartFlag = 1;

    /// 1 marks the first point of a segment.
    std::uint8_t Flags = 0;
    std::uint8_t Zero = 0;
    std::uint16_t Reserved = 0;
    std::int32_t Latitude = 0, Longitude = 0;
    /// Metres x 10.
    std::int32_t Altitude = 0;
    /// Seconds since 1970-01-01 00:00.
    std::int32_t Time = 0;
    /// km/h x 10.
    std::int32_t Speed = 0;
    /// Degrees x 10.
    std::int32_t Course = 0;

    bool operator==(const TPalmTrackPoint&) const = default;
};

static_assert(sizeof(TPalmTrackPoint) == 28);

class TPalmTrack {
public:
    QByteArray SaveToString();
    /// Throws ECorvane "Invalid Palm Track".
    void LoadFromString(const QByteArray& record);
    void Assign(const TPalmTrack& other);

    /// Throws ECorvane below the point count.
    void SetCapacity(int capacity);
    void AddPoint(const TPalmTrackPoint& point);
    /// Throws ECorvane outside the points.
    TPalmTrackPoint GetPoint(int index) const;
    int GetPointCount() const { return static_cast<int>(points_.size()); }
    /// Metres along the points; the leg into a point that starts a segment does not count.
    double GetDistance() const;

    TPalmStatus Status = TPalmStatus::InStep;
    /// Kept and written unchanged; 0 when made here.
    std::int32_t Reserved = 0;
    QString Name;
    QString FullName;

private:
    std::vector<TPalmTrackPoint> points_;
};

/// A map prepared for the organiser: its CPB file and the settings its database is built with.
class TPalmMapRec {
public:
    QByteArray SaveToString() const;
    /// Encoding 1 leaves the fields that it lacks as they were. Throws EPalmException.
    void LoadFromString(const QByteArray& record);
    void Assign(const TPalmMapRec& other) { *this = other; }
    /// Status 0 and no name.
    void Clear();

    /// Ignores values below 1, above 800 and those already there; appends the rest.
    void AddZoomLevel(int percent);
    void SetZoomLevels(const std::vector<int>& percents);
    const std::vector<int>& ZoomLevels() const { return zoomLevels_; }
    /// At least 1: an empty list stands for 100.
    int GetZoomLevelCount() const;
    /// Throws EPalm "Invalid index" outside the list, except for index 0 of an empty one.
    int GetZoomLevel(int index) const;
    /// "50%, 75%, 100%"; "100%" for an empty list.
    QString GetZoomLevelsText() const;

    /// The map's name on the organiser.
    QString Name;
    /// The full path of the CPB file.
    QString Path;
    TPalmStatus Status = TPalmStatus::InStep;
    std::uint8_t Compression = 0;
    std::uint8_t PixelFormat = 0;
    /// Bytes of the map database that the organiser receives.
    std::int32_t Size = 0;

private:
    std::vector<int> zoomLevels_;
};

/// The seconds since 1970 of a date-time, to the nearest second; 0 when they do not fit an int32.
std::int32_t PalmSeconds(double dateTime);
/// Degrees x 10^7, and metres, km/h or degrees x 10, to the nearest integer and kept inside an int32.
std::int32_t PalmDegrees(double degrees);
std::int32_t PalmTenths(double value);
