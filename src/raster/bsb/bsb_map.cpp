#include "raster/bsb/bsb_map.h"

#include "core/graphics/display_mode.h"
#include "core/translate.h"
#include "platform/format.h"
#include "raster/bsb/chart_records.h"
#include "raster/map_files.h"

namespace {

/// Runs left of a block are passed over far faster than they are filled, so a block need not span the chart.
constexpr QSize BlockSize{4 * TileSize, TileSize};

}  // namespace

TRasterLayout TBSBMap::OpenFile(const QString& fileName) {
    header_.LoadFromFile(RequireMapFile(fileName));
    if (header_.ColorTable.isEmpty()) throw UnrecognizedMapFile(fileName);
    if (const auto damage = ChartDamage(header_)) throw ECvnMapError(fileName + *damage);
    // Whether to trust a doubtful projection is asked when the chart is installed, not each time that it opens.
    if (!HasDoubtfulProjection(header_)) TakeOwnRecord(*this, [this] { return MakeChartRecord(header_); });
    return {.Size{header_.Width, header_.Height},
            .Palette = header_.ColorTable,
            .BlockSize = BlockSize,
            .Concurrent = true,
            .DecodesAnyRect = true};
}

QList<QRgb> TBSBMap::DisplayPalette() const {
    QList<QRgb> colours = TCvnBaseMap::DisplayPalette();
    const DisplayMode mode = GetDisplayMode();
    if (mode == DisplayMode::Day) return colours;
    const QList<QRgb>& own = mode == DisplayMode::Night ? header_.NightTable : header_.DuskTable;
    for (qsizetype i = 0; i < std::min(own.size(), colours.size()); ++i) {
        if (own[i] != TBSBKappHeader::NoColour) colours[i] = own[i];
    }
    return colours;
}
