#include "bench/bench.h"
#include "places/poi_layer.h"
#include "places/poi_lookup.h"
#include "support/mapview/test_maps.h"
#include "support/places/poi_loads.h"
#include "support/places/poi_writer.h"

namespace {

/// 500,000 places over ten degrees square around the test map's island, which the view shows a part of.
QString BigDatabase() {
    static const QString path = [] {
        TTestPoiDatabase database = RandomPoiDatabase(500'000, 52, 3, 42, 13, 11);
        database.Groups[0].LabelPlacement = 2;
        return SaveTestPoiDatabase(database, "big.cpi");
    }();
    return path;
}

/// The view moves by a pixel each frame, so the layer draws anew every time.
const TBenchmark frame("Places/Frame500k", Kernels(16), [](benchmark::State& state) {
    const QString path = BigDatabase();
    TMapKinds kinds;
    AddTestKinds(kinds);
    TCvnMap view(kinds);
    view.resize(FrameSize);
    view.OpenFile(TTestMap::Path);
    TPoiLookup lookup;
    lookup.OpenPoiFile(path);
    WaitForPoiLoads(lookup);
    lookup.SetPlotMode(0, TPoiPlotMode::All);
    TPoiLayer layer(lookup);
    view.Layers().Add(layer);
    QImage image(FrameSize, QImage::Format_RGB32);
    const TLatLong centre = view.GetCenter();
    bool moved = false;
    for (auto _ : state) {
        moved = !moved;
        view.CenterOn({centre.Latitude, centre.Longitude + (moved ? 0.001 : 0)});
        view.render(&image, {}, {}, QWidget::DrawChildren);
    }
    // The frames of both views, whatever the last one was, so that runs of two builds can be compared.
    for (const bool other : {false, true}) {
        view.CenterOn({centre.Latitude, centre.Longitude + (other ? 0.001 : 0)});
        view.render(&image, {}, {}, QWidget::DrawChildren);
        state.counters[other ? "frame_moved" : "frame_centred"] = FrameDigest(image);
    }
    // Every place listed for the mouse lies within the frame's diagonal of its corner.
    state.counters["places_listed"] = static_cast<double>(layer.PoisNear({0, 0}, 2300).size());
});

const TBenchmark search("Places/Search500k", Kernels(37), [](benchmark::State& state) {
    TCvnPointsOfInterest database;
    database.LoadFromFile(BigDatabase());
    std::size_t found = 0;
    for (auto _ : state) found = database.SearchPoiNames("Baker").size();
    state.counters["found"] = static_cast<double>(found);
});

}  // namespace
