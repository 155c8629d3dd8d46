#pragma once

#include "mapview/paint/map_layer.h"

class TProximityWatch;

/// A ring round each shown waypoint that sounds an alarm, as far out as the boat must come for it.
class TProximityRings : public TMapLayer {
public:
    explicit TProximityRings(const TProximityWatch& watch);

    void Paint(QPainter& painter, const TMapProjection& projection) override;
    /// The alarm's reach is told on the screen only.
    bool InSnapshot() const override { return false; }

private:
    const TProximityWatch& watch_;
};
