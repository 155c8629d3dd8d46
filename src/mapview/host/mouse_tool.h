#pragma once

#include "mapview/paint/map_layer.h"

/// What a drag with the left button does or shows.
enum class TMouseTool { None, RubberLine, RubberRect, Path, RangeCircle, Grab };

struct TMouseToolSettings {
    TMouseTool Tool = TMouseTool::None;
    /// The greatest radius of the range circle in metres; 0 for none.
    double RangeLimit = 0;
};

/// One drag with a tool. It keeps positions, so its figure stays on the ground while the view moves.
class TToolGesture {
public:
    TToolGesture(const TMouseToolSettings& settings, const TLatLong& start) : settings_(settings), points_{start} {}

    TMouseTool Tool() const { return settings_.Tool; }
    /// Every point of a path; start and end for the other tools.
    const TLatLongArray& Points() const { return points_; }

    /// The range circle's end stops at its limit.
    void MoveTo(const TLatLong& position);
    void Paint(QPainter& painter, const TMapProjection& projection) const;

private:
    TMouseToolSettings settings_;
    TLatLongArray points_;
};
