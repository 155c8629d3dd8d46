/*
 * Feeds a map layer with the records read from a shared view, and closes the main window when that
 * view asks.
 */
#include "app/features/features.h"
#include "mapview/map_view.h"
#include "mapview/paths/shared_view_layer.h"

void AddSharedView(AppContext& app) {
    auto& layer = app.Own<TSharedViewLayer>();
    app.Get<TCvnMap>().Layers().Add(layer);

    auto& shared = app.Own<TMapView>();
    app.On(&AppContext::Started, [&] {
        shared.SetOnViewChanged([&] {
            // An empty read leaves the layer's last record in place.
            if (const auto record = shared.ReadChangedView()) layer.SetRecord(*record);
        });
        shared.SetOnCloseRequest([&app] { app.Window.close(); });
    });
    app.On(&AppContext::Closing, [&shared] { shared.IsClosing = [] { return true; }; });
}
