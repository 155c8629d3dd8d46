#pragma once

#include "geodesy/text/display_grid.h"
#include "geodesy/text/grid_area.h"

/// What the grid page of a location edit is like for one grid.
struct TGridPage {
    DisplayGrid Grid;
    TText Caption;
    int Decimals = 0;
    /// Offered in place of a position outside the area.
    TLatLong DefaultPosition = {};
    TGridArea Area = {};

    /// The caption, with the name of the user's own datum or grid.
    QString Title() const;
    int EntryDecimals() const;
    bool Covers(const TLatLong& position) const;
};

/// Latitude and longitude, and any number that is no grid, have the page of UTM on NAD27.
const TGridPage& GridPageOf(DisplayGrid grid);
