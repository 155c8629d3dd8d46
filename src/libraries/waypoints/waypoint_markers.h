#pragma once

#include "libraries/waypoints/waypoint_icons.h"
#include "libraries/waypoints/waypoint_library.h"
#include "libraries/waypoints/waypoint_look.h"

class TCvnMap;
class TCvnMapObject;
class TCvnObject;

/// The layer bit of the waypoints' map objects.
inline constexpr std::uint32_t WaypointLayer = 2;

/// Writes an icon's caption as the look says.
void SetCaptionLook(TCvnObject& object, const TWaypointLook& look);

/// Gives each waypoint of a library its object on the map, and keeps the two in step.
class TWaypointMarkers : public QObject {
    Q_OBJECT
public:
    TWaypointMarkers(TWaypointLibrary& library, TCvnMap& view);
    ~TWaypointMarkers() override;

    /// Null for a waypoint that is not in the library.
    TCvnMapObject* MapObjectOf(const TCvnWP& waypoint) const;
    /// Null for none, and for any other object.
    static TCvnWP* WaypointOf(const TCvnMapObject* object);

    /// Hides, or shows again, the waypoints that have no photo.
    void ShowOnlyPhotos(bool only);
    /// Takes the icons again, after more have been installed.
    void RefreshIcons();

signals:
    void OnClick(TCvnWP& waypoint);
    void OnDblClick(TCvnWP& waypoint);

private:
    void Create(TCvnWP& waypoint);
    void Update(const TCvnWP& waypoint);
    void Delete(const TCvnWP& waypoint);

    TWaypointLibrary& library_;
    TCvnMap& view_;
    std::unordered_map<const TCvnWP*, TCvnMapObject*> objects_;
    TWaypointPictures pictures_;
    bool onlyPhotos_ = false;
};
