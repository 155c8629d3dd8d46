#pragma once

#include <QStringList>

#include "core/objects/base_waypoint.h"
#include "core/text/font_text.h"

/// A waypoint of the user's library. The setters tell the library, and through it the map and the lists; after
/// changing a public field of a waypoint that is in the library, call `Changed`.
class TCvnWP : public TCvnBaseWaypoint {
public:
    TCvnWP() { IconIndex = -1; }
    TCvnWP(const TCvnWP& other) : TCvnBaseWaypoint() { TCvnWP::Assign(other); }
    TCvnWP& operator=(const TCvnWP&) = delete;

    /// Of the caption.
    TCvnFont Font;
    /// The number that a device gave it; not stored.
    std::uint32_t DeviceNumber = 0;

    void SetName(const QString& name) override;
    void SetComment(const QString& comment) override;
    /// A name that is not in the icons folder changes nothing.
    void SetIconFile(const QString& iconFile) override;
    void SetLocked(bool locked) override;
    void SetHidden(bool hidden) override;
    void SetLocation(const TLatLong& location) override;
    /// From another `TCvnWP` it also takes the device number, and adds its links.
    void Assign(const TCvnBaseWaypoint& other) override;

    /// Linked files and web addresses, each once whatever its case.
    const QStringList& Links() const { return links_; }
    void AddWaypointLink(const QString& link);
    void AddLinks(const QStringList& links);
    void RemoveLink(const QString& link);
    void ReplaceLink(const QString& link, const QString& replacement);

    /// The stored record, with its length word.
    QByteArray SaveToString() const override;
    /// Throws EBadData, and changes nothing, when the length word is wrong. Links are added to those it has.
    void LoadFromString(const QByteArray& record);

    void Changed() const;
    /// The library's own; others listen to its `ItemChanged`.
    std::function<void()> OnChange;

private:
    QStringList links_;
};

/// Equal in name, comment, description, altitude, radius and position: how a file's or receiver's waypoint is
/// recognised as one that the library has.
bool IsSameWaypoint(const TCvnBaseWaypoint& first, const TCvnBaseWaypoint& second);
/// Equal in name, comment, description, icon, altitude and position: how a route finds its waypoint again.
bool WaypointsMatch(const TCvnBaseWaypoint& first, const TCvnBaseWaypoint& second);

/// `StringToFont`, but waypoints in a row that name one font share it.
TCvnFont SharedFont(const QString& text);

/// A UTC time as local date and time, or "n/a" for one before 1950 or after 3000.
QString FormatDateTimeOrNA(TDateTime utc);
