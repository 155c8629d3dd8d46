#include "raster/bsb/bsb_map.h"

#include "core/translate.h"
#include "raster/bsb/chart_records.h"
#include "raster/map_files.h"

namespace {

/// Runs left of a block are passed over far faster than they are filled, so a block need not span the chart.
constexpr QSize BlockSize{4 * TileSize, TileSize};
/// A few bytes can claim a row of any length; no real chart comes near this.
constexpr int WidestChart = 1 << 18;

}  // namespace

TRasterLayout TBSBMap::OpenFile(const QString& fileName) {
    header_.LoadFromFile(RequireMapFile(fileName));
    if (header_.ColorTable.isEmpty() || header_.Width > WidestChart) throw UnrecognizedMapFile(fileName);
    if (!header_.HasRows()) {
        throw ECvnMapError(fileName + Translate("Chart.Damaged", ": The chart is damaged or incomplete"));
    }
    // Whether to trust a doubtful projection is asked when the chart is installed, not each time that it opens.
    if (!HasDoubtfulProjection(header_)) TakeOwnRecord(*this, [this] { return MakeChartRecord(header_); });
    return {.Size{header_.Width, header_.Height},
            .Palette = header_.ColorTable,
            .BlockSize = BlockSize,
            .Concurrent = true};
}
