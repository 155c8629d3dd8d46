#pragma once

#include "core/objects/base_route.h"
#include "libraries/ui/point_grid.h"

/// The points of a route with their legs. It takes drops of waypoints, of a route or a track, and of their points.
class TCvnRouteGrid : public TPointGrid {
public:
    TCvnRouteGrid(TCvnBaseRoute& route, QWidget* parent);

    void Drop(const QMimeData& data, int index) override;
    std::unique_ptr<QMimeData> DragOf(TRun run) const override;

    /// Whether the route now takes no drops, as one that another program keeps in step.
    std::function<bool()> RefusesDrops;

protected:
    bool CanDrop(const QMimeData& data) const override;

private:
    TCvnBaseRoute& route_;
};
