#pragma once

#include "mapview/grid/grid_system.h"
#include "mapview/paint/map_projection.h"

struct TGridLine {
    /// Whether it is a line of one easting or longitude, and not of one northing or latitude.
    bool ConstantX = false;
    /// That coordinate, in grid units.
    double Value = 0;
    TLatLongArray Points;
};

struct TGridRequest {
    DisplayGrid Grid = DisplayGrid::LatLong;
    /// In grid units; 0 chooses one that keeps the lines about `MinSpacing` apart.
    double Interval = 0;
    /// In screen pixels, whatever the medium.
    double MinSpacing = 100;
    /// A grid that takes more lines than this gets none.
    int MaxLineCount = 10'000;
    /// Decides the zone, in place of the centre of the area.
    std::optional<TLatLong> Reference = {};
};

/// The lines of a grid over the part of a map that a projection shows, on screen or on paper.
class TGridLines {
public:
    /// Throws EGridLines when the grid does not reach the area, and ECorvane when the map has no positions there.
    TGridLines(const TMapProjection& projection, const TGridRequest& request);

    /// For names and labels.
    const TGridSystem& System() const { return system_; }
    double Interval() const { return interval_; }
    /// Those of constant X from west to east, then those of constant Y from south to north.
    const std::vector<TGridLine>& Lines() const { return lines_; }

    /// Draws them with the painter's pen.
    void Paint(QPainter& painter, const TMapProjection& projection) const;

private:
    void AddLines(bool constantX, const QRectF& extent);

    TGridSystem system_;
    double interval_ = 0;
    std::vector<TGridLine> lines_;
};

/// The round interval for lines that should be about `distance` grid units apart; 0 unless that is positive.
double ChooseGridInterval(double distance, bool latLong);
