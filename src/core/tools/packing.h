#pragma once

#include <QByteArray>

std::uint8_t ReverseByteBits(std::uint8_t byte);
/// Reverses the bits of each byte and the order of the bytes; doing it twice gives the bytes back.
QByteArray ScrambleTextBytes(QByteArray bytes);

/// Reads the form in which map containers hold names: a zlib stream, scrambled inside and out. Throws EBadData.
QByteArray UnpackText(const QByteArray& packed);

/// Run-length coding as in TIFF and PCL.
QByteArray PackBitsEncode(QByteArrayView bytes);
