#pragma once

#include <QIODevice>
#include <QImage>

#include <functional>

#include "raster/cx4/cx4_container.h"
#include "raster/cx4/cx4_layout.h"

/// What a CPB2 export holds besides its tiles.
struct TCpb2Layout {
    QSize ImageSize;
    QSize TileSize{512, 512};
    /// Empty for 24 bits.
    QList<QRgb> Palette;
    TCx4Compression Compression = TCx4Compression::Bzip2;
    /// 1 to 3, or 0 for a three-point fit.
    int PolynomialOrder = 1;
    /// Longitude and latitude to column and row, and pixel to latitude and longitude.
    TCx4Polynomial ToColumn, ToRow, ToLatitude, ToLongitude;
    /// Empty for none.
    QByteArray RecordText;
    /// 256 by 256 of the whole image, or null for none.
    QImage Overview;
    /// 1 to 100 for JPEG tiles; anything else is 90.
    int JpegQuality = 0;
};

/// Draws `area` of the image, which may reach past its edges, reduced to `size` in the layout's pixel format: Indexed8
/// with the palette, or RGB32.
using TCpb2Drawer = std::function<QImage(const QRect& area, const QSize& size)>;

/// Writes a CPB2 file, one tile in memory at a time. `progress` hears of each full tile. Throws ECx4 before the file
/// would pass what its 32-bit offsets can reach.
void WriteCpb2(QIODevice& out, const TCpb2Layout& layout, const TCpb2Drawer& draw,
               const std::function<void(int done, int total)>& progress = {});

/// A map whose side is longer than this does not open.
inline constexpr int LargestCpb2Side = Cx4Layout::LargestSide;
/// Whether quarter tiles are written: at least four tiles across and down.
bool HasQuarterTiles(const TCpb2Layout& layout);
