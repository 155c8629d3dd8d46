#include "raster/bsb/bsb_map.h"

#include "core/graphics/display_mode.h"
#include "core/translate.h"
#include "platform/format.h"
#include "raster/bsb/chart_records.h"
#include "raster/map_files.h"

namespace {

/// Runs left of a block are passed over far faster than they are filled, so a block need not span the chart.
constexpr QSize BlockSize{4 * TileSize, TileSize};
/// A few bytes can claim a row of any length; no real chart comes near this.
constexpr int WidestChart = 1 << 18;

/// What is wrong with a chart whose header gives no rows that can be decoded.
QString DamageOf(const TBSBKappHeader& header) {
    if (header.Width <= 0 || header.Height <= 0 || header.Width > WidestChart) {
        return Format(Translate("Chart.BadSize", ": The chart declares %d x %d pixels; it is damaged."), header.Width,
                      header.Height);
    }
    if (header.BitsPerPixel < 1 || header.BitsPerPixel > 7) {
        return Format(Translate("Chart.BadDepth",
                                ": The chart declares a colour depth of %d bits a pixel; only depths "
                                "of 1 to 7 bits can be read."),
                      header.BitsPerPixel);
    }
    return Translate("Chart.Damaged", ": The chart is damaged or incomplete");
}

}  // namespace

TRasterLayout TBSBMap::OpenFile(const QString& fileName) {
    header_.LoadFromFile(RequireMapFile(fileName));
    if (header_.ColorTable.isEmpty()) throw UnrecognizedMapFile(fileName);
    if (header_.Width > WidestChart || !header_.HasRows()) throw ECvnMapError(fileName + DamageOf(header_));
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
