/*
 * Keeps one map object per waypoint of a library in step with it. The library's signals add,
 * refresh and remove objects, while drags go back to the library and clicks go out as signals. The
 * table from waypoint address to object ties the two sides together, so a waypoint must keep its
 * address for as long as it is listed.
 */
#include "libraries/waypoints/waypoint_markers.h"

#include "libraries/waypoints/photos/photo_import.h"
#include "mapview/map_view.h"

void SetCaptionLook(TCvnObject& object, const TWaypointLook& look) {
    // The numbers come from files.
    const auto style = std::min(static_cast<TCaptionStyle>(look.CaptionStyle), TCaptionStyle::Outlined);
    // A style past the last one falls back to Outlined, a position past Below to Right.
    const auto position = static_cast<TCaptionPosition>(look.CaptionPosition);
    object.SetFont(look.CaptionFont.Font, look.CaptionFont.Color);
    object.SetCaptionColor(look.CaptionColor);
    object.SetCaptionStyle(style);
    object.SetCaptionPosition(position <= TCaptionPosition::Below ? position : TCaptionPosition::Right);
}

TWaypointMarkers::TWaypointMarkers(TWaypointLibrary& library, TCvnMap& view) : library_(library), view_(view) {
    library.On(&TFolderTree::ItemAdded, this, [this](TCvnWP& waypoint) { Create(waypoint); });
    library.On(&TFolderTree::ItemChanged, this, [this](TCvnWP& waypoint) { Update(waypoint); });
    library.On(&TFolderTree::ItemRemoving, this, [this](TCvnWP& waypoint) { Delete(waypoint); });
    for (TCvnWP* waypoint : library.AllItems()) Create(*waypoint);
}

// The objects' handlers hold this pointer, so the objects must not outlive the markers.
TWaypointMarkers::~TWaypointMarkers() {
    for (const auto& [waypoint, object] : objects_) view_.DeleteMapObject(object);
}

TCvnMapObject* TWaypointMarkers::MapObjectOf(const TCvnWP& waypoint) const {
    const auto found = objects_.find(&waypoint);
    return found == objects_.end() ? nullptr : found->second;
}

TCvnWP* TWaypointMarkers::WaypointOf(const TCvnMapObject* object) {
    // The pointer form of any_cast gives null for any other stored type, so Create must store
    // exactly a TCvnWP*.
    TCvnWP* const* waypoint = object ? std::any_cast<TCvnWP*>(&object->LinkedObject) : nullptr;
    return waypoint ? *waypoint : nullptr;
}

void TWaypointMarkers::ShowOnlyPhotos(bool only) {
    if (std::exchange(onlyPhotos_, only) == only) return;
    for (const auto& [waypoint, object] : objects_) Update(*waypoint);
}

void TWaypointMarkers::RefreshIcons() {
    for (const auto& [waypoint, object] : objects_) Update(*waypoint);
}

void TWaypointMarkers::Create(TCvnWP& waypoint) {
    TCvnMapObject& object = view_.AddMapObject(WaypointLayer);
    objects_[&waypoint] = &object;
    object.LinkedObject = &waypoint;
    object.OnDragged = [this, &waypoint, &object] { library_.Relocate(waypoint, TLatLong(object.Position())); };
    object.OnClick = [this, &waypoint] { emit OnClick(waypoint); };
    object.OnDblClick = [this, &waypoint] { emit OnDblClick(waypoint); };
    // Comes after the entry in objects_, since Update looks the object up there and does nothing
    // without it.
    Update(waypoint);
}

void TWaypointMarkers::Update(const TCvnWP& waypoint) {
    TCvnMapObject* object = MapObjectOf(waypoint);
    if (!object) return;
    object->SetIcon(pictures_.Of(waypoint));
    SetCaptionLook(*object, LookOf(waypoint));
    object->SetCaption(waypoint.Name());
    object->SetHint(waypoint.Comment());
    object->SetDraggable(!waypoint.Locked());
    if (object->Position() != waypoint.Location()) object->SetPosition(waypoint.Location());
    // The waypoint's own hidden state wins; with only photos shown, one photo among its links
    // keeps it visible.
    object->SetHidden(waypoint.Hidden() || (onlyPhotos_ && std::ranges::none_of(waypoint.Links(), IsPhoto)));
}

void TWaypointMarkers::Delete(const TCvnWP& waypoint) {
    // For a waypoint without an entry the extracted handle is empty and nothing is deleted.
    if (const auto entry = objects_.extract(&waypoint)) view_.DeleteMapObject(entry.mapped());
}
