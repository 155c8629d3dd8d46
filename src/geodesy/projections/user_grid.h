#pragma once

#include "geodesy/projections/projection.h"

class Settings;

/// A transverse Mercator grid that the user defined. A value; its conversions take and give WGS84 positions.
class TUserGrid {
public:
    QString Name;

    /// On WGS84, with a scale factor of 1 and all else 0.
    TUserGrid() = default;
    TUserGrid(QString name, const TProjectionParams& params, const TDatum& datum);

    const TProjection& Projection() const { return projection_; }
    const TProjectionParams& Params() const { return projection_.Params(); }
    const TDatum& Datum() const { return projection_.GetDatum(); }
    double GetCentralMeridian() const { return Params().CentralMeridian; }

    TDoublePoint LatLonToXY(const TLatLong& position) const { return projection_.Wgs84ToXY(position); }
    TLatLong XYToLatLon(const TDoublePoint& point) const { return projection_.XYToWgs84(point); }
    TLatLong EastNorthToLatLon(double easting, double northing) const { return XYToLatLon({easting, northing}); }
    /// Easting and northing in whole metres, with a blank or a comma between them.
    QString FormatXY(const TLatLong& position) const;
    QString FormatXYComma(const TLatLong& position) const;

    void SaveToRegistry(const Settings& key) const;
    /// Nothing when the stored values are incomplete or unreadable.
    static std::optional<TUserGrid> LoadFromRegistry(const Settings& key);

private:
    TProjection projection_{ProjectionType::TM, {.ScaleFactor = 1}, &DefaultDatum()};
};

/// The user's grids, one of which may be the default: the one in which positions are shown.
class TUserGridList {
public:
    const std::vector<TUserGrid>& Grids() const { return grids_; }
    /// Case-blind, as names are unique that way.
    std::optional<std::size_t> IndexOf(const QString& name) const;

    /// Null when there is none. Valid until the list changes.
    const TUserGrid* Default() const;
    void SetDefault(const QString& name) { defaultName_ = name; }

    void Add(const TUserGrid& grid) { grids_.push_back(grid); }
    /// The default grid stays the default under its new name.
    void Replace(std::size_t index, const TUserGrid& grid);
    /// Refuses to remove the default grid.
    bool Remove(std::size_t index);

    void Load(const Settings& key);
    void Save(const Settings& key) const;

private:
    std::vector<TUserGrid> grids_;
    QString defaultName_;
};

/// The program's list, read from the settings on first use. For the interface thread; workers take a copy of a grid.
TUserGridList& UserGridList();
void LoadUserGrids();
/// Writes the list through to the disk. Throws EFileError.
void SaveUserGrids();

inline const TUserGrid* DefaultUserGrid() {
    return UserGridList().Default();
}

/// The grid of exactly that name. Throws ECorvane when there is none.
const TUserGrid& FindUserGrid(const QString& name);
