#pragma once

#include <QByteArrayView>
#include <QSize>

#include <cstdint>

// What the reader of CX4 and CPB2 files and the writer of CPB2 files both know of their layout.

namespace Cx4Layout {

inline constexpr QByteArrayView Cx4Magic{"CX4\0\n\n\r\r", 8};
inline constexpr QByteArrayView Cpb2Magic{"CPB2\n\n\r\r", 8};
/// Bytes of the CPB2 header: magic, version, content, reserved word, geometry and four polynomials of ten terms.
inline constexpr int Cpb2HeaderSize = 376;
/// Set in the header's pixel flags for an image of 8-bit indexes into a palette.
inline constexpr std::uint32_t PaletteFlag = 0x10;
/// Pixels a side of the largest image.
inline constexpr int LargestSide = 1 << 20;
/// A quarter tile covers so many tiles across and down, reduced to the size of one.
inline constexpr int QuarterSpan = 4;

/// The header's content word: which sections follow the tiles.
namespace Content {
inline constexpr std::uint32_t Record = 0x10;
inline constexpr std::uint32_t Overview = 0x20;
inline constexpr std::uint32_t QuarterTiles = 0x40;
inline constexpr std::uint32_t FirstAuxiliary = 0x20000;
inline constexpr std::uint32_t SecondAuxiliary = 0x40000;
inline constexpr std::uint32_t Elevation = 0x200000;
}  // namespace Content

/// Tiles across and down that cover an image, the last ones cut by its edges.
inline QSize TilesFor(QSize image, QSize tile) {
    return {(image.width() + tile.width() - 1) / tile.width(), (image.height() + tile.height() - 1) / tile.height()};
}

}  // namespace Cx4Layout
