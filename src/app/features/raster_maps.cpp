#include "app/features/features.h"
#include "mapview/map_kinds.h"
#include "mapview/raster/map_scroll_box.h"
#include "raster/raster_readers.h"

void AddRasterMaps(AppContext& app) {
    app.Get<TMapKinds>().SetFallback(MakeHost<TMapScrollBox>, [] { return RasterReaders().Files.Filters(); });
}
