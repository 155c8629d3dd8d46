#pragma once

#include <array>
#include <memory>

#include "core/types.h"

class TDatum;
class TProjection;

/// The latitude bands from 80° S to 84° N.
inline constexpr QLatin1String UtmBands("CDEFGHJKLMNPQRSTUVWX");

/// A point of UTM, or of UPS near the poles.
struct TUtmPoint {
    TDoublePoint Point;
    /// 0 near the poles.
    int Zone = 0;
    /// The latitude band; A or B near the south pole, Y or Z near the north pole.
    char Row = 'N';
    bool South = false;

    bool IsPolar() const { return Row < 'C' || Row > 'X'; }
};

/// UTM together with the UPS that takes over near the poles. Locations are on WGS84 and shifted to UTM's datum. A grid
/// keeps the projection of each zone that it has used, and so serves one thread at a time.
class TUtmGrid {
public:
    /// Both projections must outlive the grid.
    TUtmGrid(const TProjection& utm, const TProjection& ups);
    ~TUtmGrid();

    /// Throws ECorvaneConvert for what is no location.
    TUtmPoint FromLatLong(const TLatLong& location) const;
    /// Of the row, only whether it is polar and at which pole counts.
    TLatLong ToLatLong(const TUtmPoint& point) const;

private:
    static constexpr int Zones = 60;

    const TProjection& ZoneProjection(int zone, bool south) const;

    const TProjection& utm_;
    const TProjection& ups_;
    /// Made when first wanted: the northern half of each zone by its number - 1, the southern after them.
    mutable std::array<std::unique_ptr<const TProjection>, 2 * Zones> zones_;
    /// The last of a number that is no zone.
    mutable std::unique_ptr<const TProjection> otherZone_;
};

/// "31U", or the letter of a polar zone. The location is taken as it is, without a shift of datum.
QString FormatUtmZone(const TLatLong& location);

// "448252  5411955  31U". These throw ECorvaneConvert for what is no location.
QString FormatUtmWith(const TLatLong& location, const TProjection& utm, const TProjection& ups);
QString FormatUtmUserDatum(const TLatLong& location);
QString FormatUtmNad27(const TLatLong& location);
QString FormatUtmWgs84(const TLatLong& location);
