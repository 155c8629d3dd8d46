#pragma once

#include <functional>

#include "core/types.h"

class TCvnMap;
class TCvnMapObject;
class TMapModes;

/// The one marker of the route or track point that is being edited. It answers the mouse only in the modes that edit
/// routes and tracks: in any other, a drag that starts on it moves the view, or does what the mode does.
class TPointMarker {
public:
    TPointMarker(TCvnMap& view, TMapModes& modes);

    /// `owner` is any address by which the caller knows itself again.
    void Show(const void* owner, const TLatLong& position, std::function<void(const TLatLong&)> onDragged,
              std::function<void()> onDblClick);
    /// Does nothing when another has taken the marker since.
    void Hide(const void* owner);

private:
    TCvnMap& view_;
    TCvnMapObject* marker_ = nullptr;
    const void* owner_ = nullptr;
};
