#pragma once

#include <QImage>

/// Saves a picture as an 8-bit palette TIFF. More than 256 colours are reduced to the colour cube. Throws ECorvane.
void WriteTiffFile(const QImage& image, const QString& path);
