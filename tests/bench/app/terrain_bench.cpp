#include "bench/bench.h"
#include "elevation/data/elevation_sources.h"
#include "elevation/data/height_query.h"
#include "elevation/view3d/map_drape.h"
#include "elevation/view3d/overview_terrain.h"
#include "mapview/map_kinds.h"
#include "mapview/map_view.h"
#include "platform/archive.h"
#include "support/test_support.h"
#include "vector/ui/img_map.h"

namespace {

/// The detail of the 3D view rebuilt over Monaco: the map drawn into the 2048 x 2048 drape and the terrain under
/// it sampled from the SRTM tile every 10 pixels, as a camera move out of the middle of the detail does.
const TBenchmark rebuild("Terrain/Rebuild", Kernels(110), [](benchmark::State& state) {
    const QString zipped = BenchSample(state, "elevation/N43E007.hgt.zip");
    const QString map = BenchSample(state, "img/monaco_6bit.img");
    if (zipped.isEmpty() || map.isEmpty()) return;
    const TZipReader zip = TZipReader::Open(zipped);
    const QString tile = WriteHomeFile("N43E007.hgt", zip.Read(zip.Entries().front(), 64 << 20));
    TElevHeadersList& sources = SharedSourceList();
    sources.Clear();
    sources.AddSource(tile, SourceKind::Bil);
    TMapKinds kinds;
    TCvnMap view(kinds);
    view.resize(FrameSize);
    view.OpenHost(std::make_unique<TGarminImgMap>(), {.Path = map});
    view.CenterOn({43.738, 7.422});
    view.SetVectorScale(24000);
    TTerrainScene scene;
    scene.OnRenderTexture = [&view](TDrapeTexture& texture, const TLatLong& centre) {
        return RenderMapDrape(view, texture, centre);
    };
    scene.SetMapTexture(true);
    const TLatLong centre = view.GetCenter();
    for (auto _ : state) benchmark::DoNotOptimize(scene.RebuildDetail(centre));
    state.counters["samples"] = scene.GridColumns() * scene.GridRows();
    sources.Clear();
});

/// The distant landscape of a raster map: its 640 x 480 reduced picture over the SRTM tile, each sample one height
/// query through the map's pixel placement, as when "Distance Landscape (Overview)" is first shown.
const TBenchmark overview("Terrain/Overview", Kernels(150), [](benchmark::State& state) {
    const QString zipped = BenchSample(state, "elevation/N43E007.hgt.zip");
    if (zipped.isEmpty()) return;
    const TZipReader zip = TZipReader::Open(zipped);
    const QString tile = WriteHomeFile("N43E007.hgt", zip.Read(zip.Entries().front(), 64 << 20));
    TElevHeadersList& sources = SharedSourceList();
    sources.Clear();
    sources.AddSource(tile, SourceKind::Bil);
    TLandscapeSource landscape;
    landscape.Picture = QImage(640, 480, QImage::Format_RGB32);
    landscape.MapSize = {6400, 4800};
    landscape.ToLatLon = [](const QPointF& pixel) {
        return std::optional(TLatLong{43.9 - pixel.y() / 6400, 7.05 + pixel.x() / 6400});
    };
    TOverviewTerrain terrain;
    for (auto _ : state) {
        terrain.Set(landscape, [](const TLatLong& position) -> std::optional<double> {
            const TElevationResult result = QueryElevationAt(position, true);
            return result.Height > -9999 ? std::optional(result.Height) : std::nullopt;
        });
    }
    state.counters["samples"] = terrain.Columns() * terrain.Rows();
    sources.Clear();
});

}  // namespace
