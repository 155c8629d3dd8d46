/*
 * Puts a BMP file header, an info header and a colour table before run-length codes given as hex
 * text.
 */
#include "support/raster/run_length_bmp.h"

#include "platform/byte_stream.h"

QByteArray RunLengthBmp(int bits, int width, int height, const QByteArray& hexCodes) {
    const QByteArray codes = QByteArray::fromHex(hexCodes);
    const int colours = 1 << bits;
    const int pixelsAt = 14 + 40 + 4 * colours;
    ByteWriter bmp;
    bmp.Bytes("BM").U32(pixelsAt + codes.size()).U32(0).U32(pixelsAt);
    // 8 / bits is the compression code: 1, RLE8, for 8 bits and 2, RLE4, for 4.
    bmp.U32(40).I32(width).I32(height).U16(1).U16(bits).U32(8 / bits).U32(codes.size()).Fill(8).U32(0).U32(0);
    for (int i = 0; i < colours; ++i) bmp.U8(i / 2).U8(255 - i).U8(i).U8(0);
    return bmp.Bytes(codes).Data();
}
