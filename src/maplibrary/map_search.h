#pragma once

#include <span>

#include "core/geo/lat_long_box.h"
#include "maplibrary/map_library.h"

/// In metres per pixel. A bound of 0 is none, and to want 0 is to want the finest.
struct TResolutionWish {
    double Finest = 0;
    double Coarsest = 0;
    double Wanted = 0;
};

/// Finds the library's maps by position. Folders that are not ticked take no part.
class TMapSearch : public QObject {
public:
    explicit TMapSearch(const TMapLibrary& library);

    /// The map that the edition names for the position, or else as for several.
    TCvnMapInfo* FindBestMapForPoint(const TLatLong& position, const TResolutionWish& wish = {});
    /// Of the maps that hold all positions and can be opened, the first of those nearest to the wanted resolution.
    TCvnMapInfo* FindBestMapForPoints(std::span<const TLatLong> positions, const TResolutionWish& wish,
                                      const TMapLibrary::TFilter& filter = {});
    /// Lost files too.
    std::vector<TCvnMapInfo*> ListMapsCoveringPoint(const TLatLong& position);
    /// Those whose surroundings touch the box.
    std::vector<TCvnMapInfo*> ListMapsNear(const TLatLongBox& box);

private:
    struct TEntry {
        /// Holds all of the map, and more.
        TLatLongBox Surroundings;
        TCvnMapInfo* Map;
    };

    const std::vector<TEntry>& Index();

    const TMapLibrary& library_;
    /// Made on demand.
    std::optional<std::vector<TEntry>> index_;
};

/// The border in positions, closed, with each edge cut into `steps`. Empty for a map without one.
TLatLongArray OutlineOf(const TCvnMapInfo& map, int steps);

/// Whether `candidate` is another CX4 sheet on the pixel grid of `reference`.
bool IsSameCx4Calibration(const TCvnMapInfo& reference, const TCvnMapInfo& candidate);
