#pragma once

#include "core/types.h"

class TCvnMap;
class TCvnMapObject;

/// The one marker that points out a position: one that was typed in, or the result of a search.
class TPlotMarker {
public:
    explicit TPlotMarker(TCvnMap& view) : view_(view) {}

    /// Moves the marker there, in front of all others. `goTo` keeps the position in view.
    void Plot(const TLatLong& position, const QString& caption, bool goTo);
    void Hide();
    /// Brings the position into view as `Plot` does, without marking it.
    void GoTo(const TLatLong& position);

    /// Called first by `Plot` and `GoTo`, to stop following the boat and to open a map that has the position.
    std::vector<std::function<void(const TLatLong&)>> BeforePlot;

private:
    TCvnMap& view_;
    TCvnMapObject* marker_ = nullptr;
};
