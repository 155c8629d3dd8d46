/*
 * Checks and unpacks a bzip2 block of 16-bit heights, then answers lookups by the nearest cell.
 * The constructor rejects an empty or incomplete grid, so a lookup always has a cell to read.
 */
#include "raster/cx4/overview_elevation.h"

#include "platform/byte_stream.h"
#include "platform/compression.h"

namespace {

constexpr int HeaderSize = 36;
// 16 777 216 cells, so the unpacked heights take at most 32 MiB.
constexpr qint64 MostCells = 16 << 20;

}  // namespace

TCx4OverviewElevation::TCx4OverviewElevation(const QByteArray& block) {
    if (block.size() < HeaderSize) throw ECx4Elevation("Invalid encoded elevation data");
    ByteReader in(block);
    const bool marked = in.Bytes(4) == "Elev";
    step_ = std::max(in.Skip(4).I32(), 1);
    cells_ = QSize{in.I32(), in.I32()};
    size_ = QSize{in.I32(), in.I32()};
    const std::uint32_t packedSize = in.Skip(4).U32();
    if (!marked || packedSize != in.Remaining()) throw ECx4Elevation("Invalid elevation header");

    // Multiplied in 64 bits, as two 32-bit sides can overflow an int.
    const qint64 count = qint64{cells_.width()} * cells_.height();
    if (cells_.isEmpty() || size_.isEmpty() || count > MostCells) throw ECx4Elevation("Invalid elevation data");
    ByteReader heights(Bzip2Unpack(in.View(packedSize), count * 2));
    if (heights.Size() != count * 2) throw ECx4Elevation("Invalid elevation data");
    heights_.resize(count);
    std::ranges::generate(heights_, [&] { return heights.I16(); });
}

std::int16_t TCx4OverviewElevation::GetElevation(int x, int y) const {
    // Rounding can lead one past the last cell.
    const auto cellOf = [this](qint64 at, int extent, int cells) {
        // Rounds to the nearest cell: with a step of 10, 14 gives (14 + 5) / 10 = 1 and 15 gives
        // 2.
        return std::min<qint64>((std::clamp<qint64>(at, 0, extent - 1) + step_ / 2) / step_, cells - 1);
    };
    return heights_[cellOf(y, size_.height(), cells_.height()) * cells_.width() +
                    cellOf(x, size_.width(), cells_.width())];
}
