#include "app/features/features.h"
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

void RestoreView(TCvnMap& view) {
    if (!view.HasMap() || view.GetMapFileName() != ViewedMap.Get()) return;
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
    app.On(&AppContext::Started, [&view] { RestoreView(view); });
    app.On(&AppContext::Closing, [&view] { StoreView(view); });
}
