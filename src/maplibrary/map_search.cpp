#include "maplibrary/map_search.h"

#include <QFile>

#include "core/profile/app_profile.h"
#include "platform/paths.h"

namespace {

constexpr TLatLongBox Everywhere{.North = 90, .West = -180, .South = -90, .East = 180};

TLatLongBox SurroundingsOf(const TCvnMapInfo& map) {
    // Edges bend between the points tried, by much less than this share of the map's size.
    constexpr double Margin = 0.25;
    const TLatLongArray outline = OutlineOf(map, 2);
    if (outline.empty()) return Everywhere;
    const auto [south, north] = std::ranges::minmax(outline, {}, &TLatLong::Latitude);
    const auto [west, east] = std::ranges::minmax(outline, {}, &TLatLong::Longitude);
    const double width = east.Longitude - west.Longitude, height = north.Latitude - south.Latitude;
    const TLatLongBox box{.North = north.Latitude + height * Margin,
                          .West = west.Longitude - width * Margin,
                          .South = south.Latitude - height * Margin,
                          .East = east.Longitude + width * Margin};
    // A wide one may span 180 degrees or hold a pole.
    return width > 90 || box.West < -180 || box.East > 180 ? Everywhere : box;
}

bool Fits(double resolution, const TResolutionWish& wish) {
    return (wish.Coarsest <= 0 || resolution <= wish.Coarsest) && (wish.Finest <= 0 || resolution >= wish.Finest);
}

double DistanceFromWish(double resolution, const TResolutionWish& wish) {
    return wish.Wanted > 0 ? std::abs(std::log2(resolution) - std::log2(wish.Wanted)) : resolution;
}

/// Metres a pixel on the screen. A chart of cells has no pixels of its own: it is as fine as its most detailed cell
/// shown at its scale on a screen of 96 dots an inch, so that a scanned chart of a larger scale goes before it.
double ResolutionOf(const TCvnMapInfo& map) {
    constexpr double MetresPerScreenPixel = 0.0254 / 96;
    if (map.MetresPerPixel > 0 || map.Scale <= 0 || !map.IsEncCellMap()) return map.MetresPerPixel;
    return map.Scale * MetresPerScreenPixel;
}

TLatLongBox BoxAt(const TLatLong& at) {
    return {.North = at.Latitude, .West = at.Longitude, .South = at.Latitude, .East = at.Longitude};
}

}  // namespace

TLatLongArray OutlineOf(const TCvnMapInfo& map, int steps) {
    TLatLongArray outline;
    const int corners = map.IsVectorMap ? 0 : map.GetPolyPointCount();
    try {
        for (int corner = 0; corner < corners; ++corner) {
            const TDoublePoint from = map.GetPolyPointXY(corner), to = map.GetPolyPointXY((corner + 1) % corners);
            for (int step = 0; step < steps; ++step) {
                const double share = double(step) / steps;
                outline.push_back(map.PixelXYToLatLon(std::lerp(from.X, to.X, share), std::lerp(from.Y, to.Y, share)));
            }
        }
    } catch (const ECorvane&) {
        return {};
    }
    if (outline.empty() || !std::ranges::all_of(outline, IsValidLatLong)) return {};
    outline.push_back(outline.front());
    return outline;
}

TMapSearch::TMapSearch(const TMapLibrary& library) : library_(library) {
    const auto forget = [this] { index_.reset(); };
    connect(&library, &TMapLibrary::OnLibraryChanged, this, forget);
    // At once, as a long change of the library, such as an installation, holds back the word that it changed.
    for (const auto signal :
         {&TFolderTree::ItemAdded, &TFolderTree::ItemRemoving, &TFolderTree::ItemChanged, &TFolderTree::ItemMoved}) {
        connect(&library, signal, this, forget);
    }
}

const std::vector<TMapSearch::TEntry>& TMapSearch::Index() {
    if (index_) return *index_;
    index_.emplace();
    for (const TFolder* folder : library_.Folders()) {
        if (!folder->Checked()) continue;
        for (TCvnMapInfo* map : TMapTree::ItemsOf(*folder)) index_->push_back({SurroundingsOf(*map), map});
    }
    return *index_;
}

std::vector<TCvnMapInfo*> TMapSearch::ListMapsNear(const TLatLongBox& box) {
    std::vector<TCvnMapInfo*> maps;
    for (const auto& [around, map] : Index()) {
        if (LatLongBoxesIntersect(around, box)) maps.push_back(map);
    }
    return maps;
}

std::vector<TCvnMapInfo*> TMapSearch::ListMapsCoveringPoint(const TLatLong& position) {
    auto maps = ListMapsNear(BoxAt(position));
    std::erase_if(maps, [&](const TCvnMapInfo* map) { return !map->ContainsLatLon(position); });
    return maps;
}

TCvnMapInfo* TMapSearch::FindBestMapForPoint(const TLatLong& position, const TResolutionWish& wish) {
    // The edition's own chart for the place, asked without a word: an edition's FindMapAt may ask the user, which a
    // search for a map under the boat or a plotted point must not.
    const QString named = GetAppProfile().FindNearestChartFile(position);
    TCvnMapInfo* map = named.isEmpty() ? nullptr : library_.FindMapByFileName(FileNameOf(named));
    // The nearest chart of the edition lies near the point, and goes first only where it covers it.
    if (map && map->ContainsLatLon(position)) return map;
    return FindBestMapForPoints({&position, 1}, wish);
}

TCvnMapInfo* TMapSearch::FindBestMapForPoints(std::span<const TLatLong> positions, const TResolutionWish& wish,
                                              const TMapLibrary::TFilter& filter) {
    if (positions.empty()) return nullptr;
    TCvnMapInfo* best = nullptr;
    for (TCvnMapInfo* map : ListMapsCoveringPoint(positions.front())) {
        if (!Fits(ResolutionOf(*map), wish) || IsSelvarinChartFile(ExtensionOf(map->FileName))) continue;
        if (best && DistanceFromWish(ResolutionOf(*map), wish) >= DistanceFromWish(ResolutionOf(*best), wish)) continue;
        if (!std::ranges::all_of(positions.subspan(1), [&](const TLatLong& at) { return map->ContainsLatLon(at); }))
            continue;
        if ((!filter || filter(*map)) && QFile::exists(map->FileName) && map->CanOpenMapFile(false)) best = map;
    }
    return best;
}

bool IsSameCx4Calibration(const TCvnMapInfo& reference, const TCvnMapInfo& candidate) {
    constexpr double Side = 3000, SameOrigin = 100;
    if (!HasExtension(candidate.FileName, ".cx4")) return false;
    try {
        const auto place = [&](double x, double y) { return reference.LatLonToPixel(candidate.PixelXYToLatLon(x, y)); };
        const TDoublePoint origin = place(0, 0);
        const auto liesRight = [&](double x, double y) {
            const TDoublePoint at = place(x, y);
            return std::abs(at.X - origin.X - x) <= 1 && std::abs(at.Y - origin.Y - y) <= 1;
        };
        return std::abs(origin.X) + std::abs(origin.Y) > SameOrigin && liesRight(Side, 0) && liesRight(0, Side) &&
               liesRight(Side, Side);
    } catch (const ECorvane&) {
        return false;
    }
}
