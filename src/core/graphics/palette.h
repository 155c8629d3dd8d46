#pragma once

#include <QImage>

#include <array>
#include <vector>

/// The 216 colours whose channels are multiples of 51; blue varies fastest.
QList<QRgb> CreateColorCubePalette();

/// Finds the nearest entry of a palette, the first of equals, and remembers its recent answers.
class TNearestColor {
public:
    explicit TNearestColor(QList<QRgb> palette);

    std::uint8_t IndexOf(QRgb color);

private:
    QList<QRgb> palette_;
    /// Each slot holds a colour in its upper three bytes and the answer in the lowest.
    std::vector<std::uint32_t> recent_;
};

/// An indexed picture in the nearest colours of `palette`, without dithering.
QImage MapToPalette(const QImage& image, const QList<QRgb>& palette);

/// Entry i is 255 (i / 255) ^ (1 / gamma).
std::array<std::uint8_t, 256> BuildGammaTable(double gamma);
