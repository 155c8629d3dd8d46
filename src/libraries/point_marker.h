#pragma once

#include <functional>

#include "core/types.h"

class TCvnMap;
class TCvnMapObject;
class TMapModes;

/// The one marker of the route or track point that is being edited. It can be dragged in every mouse mode.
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
