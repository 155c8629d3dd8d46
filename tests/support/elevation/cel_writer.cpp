/*
 * Writes CEL files for tests from plain descriptions. WriteCelFile turns each area into bytes
 * first, because the table of positions ahead of the areas needs their sizes. Areas repeat the
 * pattern inside: header, projection texts, a table of tile offsets, then the tiles. Coverage
 * polygons are written separately by WritePolygon and handed in as ready bytes.
 */
#include "support/elevation/cel_writer.h"

#include "platform/byte_stream.h"
#include "platform/compression.h"

namespace {

// Must match what WriteArea writes ahead of the metadata: 8 bytes of signature, 24 in six words,
// 16 in four tile numbers, 56 in seven doubles and 2 flags.
constexpr int AreaHeaderSize = 106;

QByteArray TextBlock(const std::vector<std::pair<QByteArray, QByteArray>>& entries) {
    ByteWriter out;
    for (const auto& [code, text] : entries) out.Bytes(code.left(2)).U32(text.size()).Bytes(text);
    return out.Data();
}

QByteArray WriteArea(const TCelAreaSpec& area) {
    // Rounds up so that a part tile counts: 5 columns in tiles of 2 give (5 + 2 - 1) / 2 = 3.
    const int tilesAcross = (area.Columns + area.TileWidth - 1) / area.TileWidth;
    const int tilesDown = (area.Rows + area.TileHeight - 1) / area.TileHeight;
    const std::uint32_t headerSize = AreaHeaderSize + area.MetaData.size() + area.Coverage.size();
    const bool extras = !area.MetaData.isEmpty() || !area.Coverage.isEmpty();
    ByteWriter out;
    out.Bytes("CVN_Area").U32(headerSize).U32(0x10000).U32(0);
    out.U32(extras ? AreaHeaderSize : 0).U32(area.MetaData.size()).U32(area.Bathymetric ? 1 : 0);
    out.I32(tilesAcross).I32(tilesDown).I32(area.TileWidth).I32(area.TileHeight);
    out.F64(area.Left).F64(area.Top);
    // Rows run south from the top, so the bottom edge is found by subtraction.
    out.F64(area.Left + area.Columns * area.CellWidth).F64(area.Top - area.Rows * area.CellHeight);
    out.F64(area.CellWidth).F64(area.CellHeight).F64(area.Scale);
    out.U8(area.Compressed ? 1 : 0).U8(0);
    out.Bytes(area.MetaData).Bytes(area.Coverage);

    const QByteArray projection = area.Projection.SaveToString();
    const QByteArray datum = area.Projection.GetDatum().SaveToString();
    out.U32(projection.size()).Bytes(projection).U32(datum.size()).Bytes(datum);

    std::vector<QByteArray> tiles;
    for (int tileRow = 0; tileRow < tilesDown; ++tileRow) {
        for (int tileColumn = 0; tileColumn < tilesAcross; ++tileColumn) {
            const int index = tileColumn + tileRow * tilesAcross;
            if (std::ranges::find(area.EmptyTiles, index) != area.EmptyTiles.end()) {
                // An empty tile takes no bytes, not even when the area is compressed, and shows as
                // two equal offsets.
                tiles.emplace_back();
                continue;
            }
            ByteWriter tile;
            for (int r = 0; r < area.TileHeight; ++r) {
                for (int c = 0; c < area.TileWidth; ++c) {
                    const int column = tileColumn * area.TileWidth + c;
                    const int row = tileRow * area.TileHeight + r;
                    const std::size_t at = static_cast<std::size_t>(row) * area.Columns + column;
                    // Tiles at the right and bottom edges keep their full size, so cells beyond
                    // the grid are written as 0, as are cells that Values is too short to cover.
                    const bool inside = column < area.Columns && row < area.Rows && at < area.Values.size();
                    tile.I16(inside ? area.Values[at] : 0);
                }
            }
            tiles.push_back(area.Compressed ? Bzip2Pack(tile.Data()) : tile.Data());
        }
    }
    std::int64_t offset = 0;
    for (const QByteArray& tile : tiles) {
        // Offsets count from the first tile, with one more at the end, so a tile's length is the
        // difference of two neighbours. Three plain tiles of 2 x 2 values, the second empty, give
        // 0, 8, 8, 16.
        out.I64(offset);
        offset += tile.size();
    }
    out.I64(offset);
    for (const QByteArray& tile : tiles) out.Bytes(tile);
    return out.Data();
}

}  // namespace

QByteArray WritePolygon(const TPolygonSpec& polygon) {
    ByteWriter out;
    out.I32(65537).F64(polygon.North).F64(polygon.West).F64(polygon.South).F64(polygon.East).F64(0);
    out.I32(static_cast<std::int32_t>(polygon.Points.size())).I32(static_cast<std::int32_t>(polygon.Children.size()));
    out.Fill(16);
    for (const auto& [x, y] : polygon.Points) out.U32(x).U32(y);
    // Holes follow the ring in the same full form, and may have children of their own.
    for (const TPolygonSpec& child : polygon.Children) out.Bytes(WritePolygon(child));
    return out.Data();
}

QByteArray WriteCelFile(const TCelFileSpec& layout) {
    const QByteArray description = TextBlock(layout.Description);
    const QByteArray warning = TextBlock(layout.Warning);
    std::vector<QByteArray> areas;
    for (const TCelAreaSpec& area : layout.Areas) areas.push_back(WriteArea(area));

    ByteWriter out;
    ByteWriter header;
    header.Bytes("CVN_File").U32(layout.HeaderSize).U32(0x20000).I32(static_cast<std::int32_t>(areas.size()));
    header.U32((layout.Bathymetric ? 1 : 0) | (layout.DepthData ? 8 : 0)).U32(description.size()).U32(warning.size());
    // The fields fill 32 bytes. A smaller HeaderSize cuts them short and a larger one is padded
    // below, while the size field states the asked value either way.
    out.Bytes(header.Data().left(layout.HeaderSize));
    if (layout.HeaderSize > 32) out.Fill(layout.HeaderSize - 32);
    // The table is absolute: areas follow the table and both text blocks.
    std::int64_t position = out.Size() + 8 * (areas.size() + 1) + description.size() + warning.size();
    for (const QByteArray& area : areas) {
        // With a 32-byte header, two areas and no texts, the first area starts at 32 + 3 * 8 = 56.
        out.I64(position);
        position += area.size();
    }
    // The last entry is the end of the file, which bounds the last area.
    out.I64(position);
    out.Bytes(description).Bytes(warning);
    for (const QByteArray& area : areas) out.Bytes(area);
    return out.Data();
}
