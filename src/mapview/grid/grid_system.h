#pragma once

#include "core/geo/lat_long_box.h"
#include "geodesy/projections/projection.h"
#include "geodesy/text/display_grid.h"

/// Grid lines follow the grid of location texts.
inline const TSetting<bool> GridFollowsLocation{"Preferences", "Grid Default", true};
inline const TSetting<DisplayGrid> ChosenLinesGrid{"Preferences", "Grid", DisplayGrid::LatLong};

/// The grid whose lines are drawn and printed.
DisplayGrid GridLinesGridCode();

/// On which side of a grid's band a coordinate lies.
enum class TBandClass { Below, Inside, Above };

/// One grid, in the zone of a reference position. Positions are on WGS84. Grid units are metres; for latitude and
/// longitude they are arc-seconds counted from -360 degrees, so that none is negative.
class TGridSystem {
public:
    static constexpr double SecondsPerDegree = 3600;

    /// Throws ECorvane where the grid has no zone, and for the user's grid when there is none.
    TGridSystem(DisplayGrid grid, const TLatLong& reference);

    bool IsLatLong() const { return !projection_; }
    /// Empty for a grid that is stood in for by UTM.
    QString GetGridName() const;

    /// A position outside the grid's band is first moved to its edge. Longitudes carry on past 180 degrees.
    TDoublePoint LatLonToGrid(const TLatLong& position) const;
    TLatLong GridToLatLon(const TDoublePoint& point) const;

    TBandClass LatitudeClass(double latitude) const;
    TBandClass LongitudeClass(double longitude) const;
    /// Whether labels of this grid make sense there.
    bool IsInGridArea(const TLatLong& position) const;

    QString FormatEastingLabel(double value) const;
    QString FormatNorthingLabel(double value) const;

private:
    double NearBand(double longitude) const;

    DisplayGrid grid_;
    /// Nothing for latitude and longitude, which are on `datum_`.
    std::optional<TProjection> projection_;
    TDatum datum_;
    /// The projection takes positions on `datum_` instead of its own.
    bool onDatum_ = false;
    /// Where the zone's formulas hold. West and East may lie beyond 180 degrees.
    TLatLongBox band_{90, -180, -90, 180};
    /// Where the grid is in use, which may take in its other zones.
    TLatLongBox area_ = band_;
};

/// Thrown for an area that lies wholly beside the grid.
struct EGridLines : ECorvane {
    EGridLines() : ECorvane(Translate("G06860", "Grid does not cover map area")) {}
};
