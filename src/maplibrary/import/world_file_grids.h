#pragma once

#include <memory>
#include <span>

#include "core/translate.h"
#include "geodesy/projections/projection.h"

/// How a grid of the world-file question takes its zone.
enum class TGridZone { None, Zone, ZoneAndHemisphere, FrenchZone };

/// The display grid code of a user grid.
inline constexpr int UserGridCode = 31;

/// A grid that a plain world file may be drawn in.
struct TWorldFileGrid {
    TText Caption;
    /// The display grid code.
    int Code;
    TGridZone Zone;
    /// Looked up in the datum registry when the grid is chosen; null for WGS84.
    const char* DefaultDatum;
};

/// In the order offered; the user's grids follow them.
std::span<const TWorldFileGrid> WorldFileGrids();
const TWorldFileGrid* FindWorldFileGrid(int code);

/// The answer to the world-file question: the grid, its datum, the scale and whether it serves the whole folder.
struct TGridAnswer {
    std::shared_ptr<const TProjection> Projection;
    TDatum Datum;
    int Scale = 0;
    bool UseForAll = false;
};

/// Makes the projection of a grid. `zone` is the zone number, or the French zone 0 to 4; a user grid is found by its
/// name. The projection takes `datum`. Throws ECorvane for a code or user grid that is not there.
TProjection MakeWorldFileProjection(int code, int zone, bool south, const TDatum& datum,
                                    const QString& userGridName = {});
/// The grid that a projection is drawn in, as its code; UTM (WGS84) when none fits.
int WorldFileGridOf(const TProjection& projection);
/// The datum that choosing the grid sets, when the registry has it.
std::optional<TDatum> DefaultDatumOfGrid(const TWorldFileGrid& grid);
