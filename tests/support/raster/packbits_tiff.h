#pragma once

#include <QImage>

/// Saves a picture as an 8-bit palette TIFF of PackBits rows, one a strip, as older scanning programs wrote them. More
/// than 256 colours are reduced to the colour cube.
void WritePackBitsTiff(const QImage& image, const QString& path);
