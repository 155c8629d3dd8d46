#include "app/features/features.h"
#include "app/maps/map_opener.h"
#include "maplibrary/map_library.h"
#include "mapview/map_view.h"
#include "platform/settings.h"

namespace {

const TSetting<QString> ViewedMap{"Last View", "Map", {}};
const TSetting<double> ViewedLatitude{"Last View", "Latitude", InvalidLatLong.Latitude};
const TSetting<double> ViewedLongitude{"Last View", "Longitude", InvalidLatLong.Longitude};
/// A raster map's zoom, or the denominator of a vector map's scale.
const TSetting<double> ViewedSize{"Last View", "Size", 0};

void StoreView(const TCvnMap& view) {
    const TLatLong centre = view.GetCenter();
    ViewedMap.Set(view.GetMapFileName());
    ViewedLatitude.Set(centre.Latitude);
    ViewedLongitude.Set(centre.Longitude);
    ViewedSize.Set(view.MapKind() == TMapKind::Vector ? view.GetVectorScale() : view.GetZoom());
}

/// Whether the view shows the map of the last view. A setting from before a map of the Swiss server was shown by its
/// pseudo path names the file of its disc, which stands for the same entry of the library.
bool ShowsViewedMap(const TMapLibrary& library, const TCvnMap& view) {
    const QString shown = view.GetMapFileName();
    const QString viewed = ViewedMap.Get();
    if (shown == viewed) return true;
    const TCvnMapInfo* entry = viewed.isEmpty() ? nullptr : FindLibraryMapShownAs(library, viewed);
    return entry && entry == FindLibraryMapShownAs(library, shown);
}

void RestoreView(const TMapLibrary& library, TCvnMap& view) {
    if (!view.HasMap() || !ShowsViewedMap(library, view)) return;
    // Kept in the form of today from now on.
    ViewedMap.Set(view.GetMapFileName());
    if (const double size = ViewedSize.Get(); size > 0) {
        view.MapKind() == TMapKind::Vector ? view.SetVectorScale(size) : view.SetZoom(size);
    }
    if (const TLatLong centre{ViewedLatitude.Get(), ViewedLongitude.Get()}; IsValidLatLong(centre))
        view.CenterOn(centre);
}

}  // namespace

/// Comes after whatever opens the first map: when that is the one of the last run, it is shown as it was left.
void AddLastView(AppContext& app) {
    auto& view = app.Get<TCvnMap>();
    const auto& library = app.Get<TMapLibrary>();
    app.On(&AppContext::Started, [&library, &view] { RestoreView(library, view); });
    app.On(&AppContext::Closing, [&view] { StoreView(view); });
}
