#pragma once

#include <QColor>

#include <functional>
#include <vector>

#include "core/types.h"
#include "platform/date_time.h"

class TCvnBaseRoute;
class TCvnRoutePoint;

/// The numbers are stored.
enum class WaypointCaptionStyle : std::uint8_t { Plain, Boxed, Outlined };

/// Those attributes of a waypoint that nothing has to follow when they change.
struct TWaypointAttributes {
    QString Description;
    /// Metres; -10,000,000 when unknown.
    double Altitude = 0;
    /// When it was made, in UTC.
    TDateTime Time = 0;
    int IconIndex = 0;
    /// How a receiver shows it; only the drivers read it.
    int DeviceDisplay = 0;
    /// Stored and copied only.
    bool Flag = false;
    WaypointCaptionStyle CaptionStyle = WaypointCaptionStyle::Plain;
    QColor CaptionColor = Qt::black;
    /// Where the caption stands beside the icon, in the numbers of the map's objects.
    std::uint8_t CaptionPosition = 0;
};

/// A named position. It knows the route points that are linked to it: they move with it, and when it is destroyed
/// they stay where they are, unlinked and under its name. A copy has neither links nor callbacks.
class TCvnBaseWaypoint : public TWaypointAttributes {
public:
    TCvnBaseWaypoint() = default;
    TCvnBaseWaypoint(const TCvnBaseWaypoint& other);
    TCvnBaseWaypoint& operator=(const TCvnBaseWaypoint& other);
    virtual ~TCvnBaseWaypoint();

    const QString& Name() const { return values_.Name; }
    const QString& Comment() const { return values_.Comment; }
    const QString& IconFile() const { return values_.IconFile; }
    const TLatLong& Location() const { return values_.Location; }
    /// The alarm radius in metres; 0 for none.
    double Proximity() const { return values_.Proximity; }
    /// It may not be dragged on the map.
    bool Locked() const { return values_.Locked; }
    bool Hidden() const { return values_.Hidden; }

    virtual void SetName(const QString& name) { values_.Name = name; }
    virtual void SetComment(const QString& comment) { values_.Comment = comment; }
    virtual void SetIconFile(const QString& iconFile) { values_.IconFile = iconFile; }
    virtual void SetLocked(bool locked) { values_.Locked = locked; }
    virtual void SetHidden(bool hidden) { values_.Hidden = hidden; }
    /// When it differs: moves the linked route points too, then calls `OnLocationChange`.
    virtual void SetLocation(const TLatLong& location);
    void SetProximity(double metres);

    /// Copies everything but links and callbacks. Of the setters only those of location and proximity run.
    virtual void Assign(const TCvnBaseWaypoint& other);
    /// The record that route files carry of a linked waypoint. Only the library's waypoints have one.
    virtual QByteArray SaveToString() const { return {}; }

    /// The routes that have a point linked to this waypoint, each once.
    std::vector<TCvnBaseRoute*> RouteUses() const;

    std::function<void()> OnLocationChange;
    std::function<void()> OnProximityChange;

private:
    friend class TCvnRoutePoint;

    struct TValues {
        QString Name;
        QString Comment;
        QString IconFile;
        TLatLong Location;
        double Proximity = 0;
        bool Locked = false;
        bool Hidden = false;
    };

    TValues values_;
    std::vector<TCvnRoutePoint*> linkedPoints_;
};
