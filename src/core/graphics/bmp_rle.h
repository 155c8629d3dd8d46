#pragma once

#include <QImage>

#include <cstdint>
#include <span>

class ByteReader;

/// Decodes one row of BMP RLE8 codes, which start at an even position of `codes`, into `row`, a byte a pixel. A row
/// that its codes end early keeps the rest of its pixels. Throws EPictureDamaged for a run that would pass the row's
/// end (nothing is written past it) or a delta code, EBadData for codes cut short.
void Rle8DecodeRow(ByteReader& codes, std::span<std::uint8_t> row);
/// The same for RLE4: two pixels a code byte, the first in the high nibble, still decoded a byte a pixel.
void Rle4DecodeRow(ByteReader& codes, std::span<std::uint8_t> row);

/// Whether the BMP's pixels are coded as RLE8 or RLE4.
bool IsRunLengthBmp(const QByteArray& bytes);
/// An indexed picture of a BMP whose pixels are RLE8 or RLE4 coded. Throws as the row decoders do, and EBadData for a
/// header or colour table that is cut short or does not fit its coding.
QImage DecodeRunLengthBmp(const QByteArray& bytes);
