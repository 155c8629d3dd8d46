#pragma once

#include <QByteArray>

/// A BMP of `width` x `height` pixels whose `hexCodes` are RLE8 for 8 bits, RLE4 for 4. Colour i is (i, 255 - i, i /
/// 2).
QByteArray RunLengthBmp(int bits, int width, int height, const QByteArray& hexCodes);
