#pragma once

#include "mapview/paint/drag_cache.h"
#include "mapview/paint/map_layer.h"
#include "marine/ais/nmea_vdm.h"

/// Draws the vessels over the map. Their reports show within three seconds.
class TAisLayer : public TMapLayer {
public:
    explicit TAisLayer(const TCvnNmeaVdm& traffic);

    void Paint(QPainter& painter, const TMapProjection& projection) override;

private:
    void RepaintSoon();
    void Repaint();

    const TCvnNmeaVdm& traffic_;
    TDragCache dragCache_;
    bool outOfDate_ = false;
    TClockTimer pause_{[this] {
        if (outOfDate_) Repaint();
    }};
};

/// The name and class, and for a dangerous vessel two more lines with its TCPA and CPA.
QString VesselLabel(const TNmeaVdmVessel& vessel);
/// In metres east (x) and north (y) of the vessel, which must have a speed and a course.
QPolygonF PredictedTrack(const TAisNavPoint& point, const TAisSettings& settings);
