/*
 * Builds a fixed palette and a gamma table, and turns true-colour pictures into indexed ones.
 * `MapToPalette` sends each pixel through one `TNearestColor`, which answers from a small table of
 * recent results and searches the palette only on a miss.
 */
#include "core/graphics/palette.h"

#include <span>

#include "core/graphics/dib.h"
#include "platform/numbers.h"

namespace {

constexpr int RecentBits = 12;

int SquaredDistance(QRgb a, QRgb b) {
    const int red = qRed(a) - qRed(b);
    const int green = qGreen(a) - qGreen(b);
    const int blue = qBlue(a) - qBlue(b);
    return red * red + green * green + blue * blue;
}

std::uint32_t SearchEntry(const QList<QRgb>& palette, QRgb color) {
    const auto nearest =
        std::ranges::min_element(palette, {}, [=](QRgb entry) { return SquaredDistance(entry, color); });
    // The shift drops the alpha byte and leaves the low byte for the index, which fits because the
    // constructor keeps at most 256 entries.
    return color << 8 | static_cast<std::uint32_t>(nearest - palette.begin());
}

}  // namespace

QList<QRgb> CreateColorCubePalette() {
    constexpr int Step = 51;
    QList<QRgb> palette;
    for (int red = 0; red <= 255; red += Step) {
        for (int green = 0; green <= 255; green += Step) {
            for (int blue = 0; blue <= 255; blue += Step) palette << qRgb(red, green, blue);
        }
    }
    return palette;
}

// Filling each slot with the answer for black makes them all valid from the start, since any other
// colour fails the comparison in `IndexOf`.
TNearestColor::TNearestColor(QList<QRgb> palette)
    : palette_(palette.mid(0, 256)), recent_(1 << RecentBits, SearchEntry(palette_, 0)) {}

std::uint8_t TNearestColor::IndexOf(QRgb color) {
    constexpr std::uint32_t GoldenRatio = 0x9E3779B1;
    color &= RGB_MASK;
    // The top 12 bits of the product choose one of 4096 slots; a colour that lands on a taken slot
    // replaces what it held.
    std::uint32_t& slot = recent_[color * GoldenRatio >> (32 - RecentBits)];
    if (slot >> 8 != color) slot = SearchEntry(palette_, color);
    return slot & 0xFF;
}

QImage MapToPalette(const QImage& image, const QList<QRgb>& palette) {
    const TDib source(image.convertToFormat(QImage::Format_RGB32));
    TDib mapped(image.size(), PixelFormat::Indexed, palette);
    TNearestColor nearest(palette);
    for (int row = 0; row < image.height(); ++row) {
        std::ranges::transform(source.ColorRow(row), mapped.IndexRow(row).begin(),
                               [&](QRgb color) { return nearest.IndexOf(color); });
    }
    return mapped.Image();
}

std::array<std::uint8_t, 256> BuildGammaTable(double gamma) {
    std::array<std::uint8_t, 256> table{};
    for (int level = 0; level < 256; ++level) {
        table[level] = std::clamp(Round(255 * std::pow(level / 255.0, 1 / gamma)), 0, 255);
    }
    return table;
}
