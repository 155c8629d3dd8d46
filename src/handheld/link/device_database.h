#pragma once

#include <QString>

#include <array>
#include <optional>
#include <vector>

#include "handheld/link/device_records.h"

// The handheld's waypoint and route databases, reached through the program's own library on the handheld, which the
// desktop link runs function by function with one fixed-size parameter block. Two generations of that library exist;
// they differ only in the library's name and the layout of the block.

enum class DeviceGeneration { PocketPc2002, WindowsMobile5 };

/// The volume that the handheld library mounted: its identifier and, on Windows Mobile 5, two mount values.
struct TMountContext {
    std::array<quint8, 16> Volume{};
    quint32 FirstMount = 0;
    quint32 SecondMount = 0;
};

struct TStorageCard {
    QString Name;
    quint32 FirstValue = 0;
    /// The card's free space in bytes.
    quint32 FreeBytes = 0;
};

struct TDeviceRouteInfo {
    std::uint8_t Status = 0;
    int PointCount = 0;
};

/// One generation's library in the handheld's home folder, on the volume it mounted.
class TDeviceDatabase {
public:
    TDeviceDatabase(DeviceGeneration generation, QString homeFolder);

    DeviceGeneration Generation() const { return generation_; }
    /// "\...\CvnRapi.dll" or "\...\CvnRapiWM5.dll".
    QString LibraryPath() const;

    bool MountDeviceVolume();
    void UnmountDeviceVolume();
    /// The number of waypoints written to "WPoints.wff" in the handheld's exchange folder.
    std::optional<int> DumpDeviceWaypoints();
    /// The number of routes written, one "*.rff" file each.
    std::optional<int> DumpDeviceRoutes();
    int CountStorageCards();
    /// Fetches the card list that the handheld wrote; nothing when there is no card. Throws EFileError or EBadData when
    /// the list cannot be fetched or is cut short.
    std::vector<TStorageCard> ListStorageCards();

    std::optional<quint32> DbFindOrCreate(const QString& name, quint32 type);
    bool DbExists(const QString& name, quint32 type);
    /// An open handle, or nothing.
    std::optional<qint32> DbOpen(const QString& name, quint32 type, bool autoAdvance = true);
    void DbClose(qint32 handle);
    std::optional<int> DbRecordCount(const QString& name, quint32 type);
    std::optional<WayPointType> ReadWaypointRecord(qint32 handle);
    std::optional<RtePointType> ReadRouteRecord(qint32 handle);

    std::optional<WayPointType> ReadDeviceWaypoint(const QString& name);
    /// False when the name is there already.
    bool AddDeviceWaypoint(const QString& name, const WayPointType& waypoint);
    /// False when the name is not there.
    bool UpdateDeviceWaypoint(const QString& name, const WayPointType& waypoint);
    /// False when it is missing, still used by a route, or (with `onlyIfDeleted`) not deleted on the handheld.
    bool DeleteDeviceWaypoint(const QString& name, bool onlyIfDeleted);
    /// Never takes the count below 0; a change of 0 is refused.
    bool AdjustWaypointUseCount(const QString& name, std::int16_t change);
    /// A point of a route that is gone no longer uses its waypoint: the count falls by one, also for a waypoint that
    /// the user deleted on the handheld, which stays marked so and goes once no route uses it.
    bool ReleaseWaypointUse(const QString& name);
    std::optional<TDeviceRouteInfo> GetDeviceRouteInfo(const QString& route);
    /// False when an active route of that name exists.
    bool CreateDeviceRoute(const QString& route);
    /// Raises the waypoint's use count once the point is written.
    bool AddDeviceRoutePoint(const QString& route, const WayPointType& waypoint);
    /// Leaves the use counts of its waypoints as they are.
    bool DeleteDeviceRoute(const QString& route, bool onlyIfDeleted);

private:
    struct TCall;

    TCall Call(const char* function) const;
    std::optional<qint32> Run(const char* function, const QByteArray& block, QByteArray* output = nullptr) const;
    /// Has the handheld write one of its lists to its exchange file; the number of records written.
    std::optional<int> Dump(const char* function) const;
    std::optional<quint32> FindDatabase(const QString& name, quint32 type);
    std::optional<quint32> CreateDatabase(const QString& name, quint32 type);
    /// Runs `work` with the waypoint database open and the named record current; `found` is its identifier or 0.
    template <class Work>
    auto WithWaypoint(const QString& name, Work work) -> decltype(work(qint32{}, quint32{}));

    DeviceGeneration generation_;
    QString home_;
    TMountContext mount_;
};
