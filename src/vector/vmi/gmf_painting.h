#pragma once

#include <QColor>

#include <optional>

#include "mapview/paint/map_projection.h"

class QPainter;
class TVMI;

struct TGmfPaintOptions {
    /// 0 measures the scale from the area.
    int GivenScale = 0;
    double DetailSize = 1.0;
    double DetailFactor = 2.0;
    /// Drawn as an overlay: only the map's features, over what is there.
    bool Overlay = false;
};

/// The engine's rectangle of what a projection shows.
struct VmiWorldRect VmiRectOf(const TLatLongBox& box);

/// Draws the engine's map over the projection's viewport, on any medium, and gives the scale denominator of the
/// drawing. Positions reach the engine through the projection, so the map lies where every other layer does.
int PaintGmf(TVMI& engine, QPainter& painter, const TMapProjection& projection, const TGmfPaintOptions& options);
