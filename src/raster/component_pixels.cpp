/*
 * Sets the alpha bits of colours and pixels to full and leaves red, green and blue untouched.
 */
#include "raster/component_pixels.h"

#include <algorithm>

QList<QRgb> OpaqueColours(const std::uint32_t* colours, int count) {
    QList<QRgb> palette;
    // A negative count gives an empty palette.
    for (int i = 0; i < std::clamp(count, 0, 256); ++i) palette << (colours[i] | 0xFF000000u);
    return palette;
}

void MakeOpaque(QImage& picture) {
    for (int y = 0; y < picture.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) line[x] |= 0xFF000000u;
    }
}
