/*
 * Checks the CPB file that holds a handheld map: its header byte by byte, the older versions,
 * refusal of damaged files, and the small tables for pixel formats and brightness. Expected
 * headers are put together from CpbStart and Transforms, independently of TPalmBmp, so a change in
 * what it writes shows up as a difference in bytes. Two readers are compared throughout:
 * LoadFromFile or LoadFromBytes takes in the whole map, while ReadPalmBmpHeader gives a summary
 * and reports failure through Valid instead of throwing.
 */
#include "handheld/palm/palm_bitmap.h"

#include <gtest/gtest.h>

#include <QBuffer>

#include "platform/files.h"
#include "support/handheld/palm_fixtures.h"
#include "support/test_support.h"

namespace {

using namespace PalmFixtures;

QImage Filled(int width, int height, QRgb colour) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

QByteArray Saved(TPalmBmp& bmp) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    bmp.SaveToStream(buffer);
    return bytes;
}

QByteArray BmpOf(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

/// The fixed part of a CPB file of `version`, field by field from its layout, up to but without the zoom levels.
QByteArray CpbStart(std::uint8_t version, std::int32_t dataOffset, const QByteArray& transforms) {
    // The hex escape ends at V, so the mark is one byte 0x0C and six letters. The version follows
    // at offset 7, the data offset at 12 and the transforms at 16.
    return QByteArray("\x0CVNPALM", 7) + U8(version) + U16(0) + U16(0) + I32(dataOffset) + transforms;
}

QByteArray Transforms() {
    QByteArray bytes;
    // The first six values turn pixels into degrees, the last six turn them back. For 3 by 5
    // pixels between 10 N 20 E and 9 N 21 E, a column is 1 / 2 = 0.5 and a row -1 / 4 = -0.25,
    // since the bounds belong to the corner pixels themselves. Back again, 21 E gives 2 * 21 - 40
    // = column 2.
    for (const double v : {0.5, 0.0, 20.0, 0.0, -0.25, 10.0, 2.0, 0.0, -40.0, 0.0, -4.0, 40.0}) bytes += F64(v);
    return bytes;
}

TEST(PalmBitmap, SavesItsHeaderAsTheLayoutSays) {
    TPalmBmp bmp;
    bmp.SetImage(Filled(3, 5, qRgb(10, 20, 30)));
    bmp.SetBounds({10, 20}, {9, 21});
    // The transforms end at 112; the fixed fields take 35 bytes more and the single zoom level 4,
    // which makes 151. The picture starts there, so the data offset moves with the number of zoom
    // levels.
    QByteArray expected =
        CpbStart(3, 151, Transforms()) + U8(1) + U8(1) + I32(1) + F64(1) + F64(1) + F64(0) + I32(0) + U8(0) + I32(100);
    ASSERT_EQ(expected.size(), 151);
    const QByteArray bytes = Saved(bmp);
    EXPECT_EQ(bytes.first(151), expected);
    EXPECT_TRUE(bytes.sliced(151).startsWith("BM"));

    // The zoom levels stay in descending order, and the database size is kept once known.
    for (const int zoom : {50, 100, 75, 100, 900, 0}) bmp.AddZoomLevel(zoom);
    // The second 100 adds nothing, and 900 and 0 are refused without an error.
    EXPECT_EQ(bmp.ZoomLevels(), (std::vector<int>{100, 75, 50}));
    bmp.SetPixelFormat(PalmPixelFormat::Colours256);
    bmp.SetCompression(PalmCompression::Zlib);
    bmp.SetGamma(2);
    // Asking for the size also stores it in the object, so this must come before the save: the
    // header then holds the size and a flag of 1 in place of the two zeros above.
    const std::int32_t size = bmp.GetPdbSize();
    expected = CpbStart(3, 159, Transforms()) + U8(4) + U8(2) + I32(3) + F64(2) + F64(1) + F64(0) + I32(size) + U8(1) +
               I32(100) + I32(75) + I32(50);
    EXPECT_EQ(Saved(bmp).first(159), expected);

    const QString path = HomePath("map.cpb");
    bmp.SaveToFile(path);
    TPalmBmp read;
    read.LoadFromFile(path);
    EXPECT_EQ(read.ZoomLevels(), bmp.ZoomLevels());
    EXPECT_EQ(read.Forward(), bmp.Forward());
    EXPECT_EQ(read.Image().pixel(2, 4), qRgb(10, 20, 30));
    EXPECT_EQ(read.GetPdbSize(), size);
    const TPalmBmpInfo info = ReadPalmBmpHeader(path);
    EXPECT_TRUE(info.Valid);
    EXPECT_TRUE(info.SizeKnown);
    EXPECT_EQ(info.DatabaseSize, size);
    EXPECT_EQ(info.PixelFormat, 4);
    EXPECT_EQ(info.ZoomLevels, (std::vector<int>{100, 75, 50}));
}

TEST(PalmBitmap, ReadsTheOlderVersions) {
    const QByteArray picture = BmpOf(Filled(2, 2, qRgb(1, 2, 3)));
    // Version 2 has neither database size nor flag, so its fixed part ends at 142 and one zoom
    // level brings it to 146.
    const QByteArray v2 =
        CpbStart(2, 146, Transforms()) + U8(2) + U8(0) + I32(1) + F64(1.5) + F64(0.5) + F64(0.25) + I32(60) + picture;
    const QString path = WriteHomeFile("v2.cpb", v2);
    TPalmBmp bmp;
    bmp.LoadFromFile(path);
    EXPECT_EQ(bmp.PixelFormat(), 2);
    EXPECT_EQ(bmp.Compression(), 0);
    EXPECT_EQ(bmp.Gamma(), 1.5);
    EXPECT_EQ(bmp.Brightness(), 0.25);
    EXPECT_EQ(bmp.ZoomLevels(), std::vector<int>{60});
    const TPalmBmpInfo info = ReadPalmBmpHeader(path);
    EXPECT_TRUE(info.Valid);
    EXPECT_FALSE(info.SizeKnown);
    EXPECT_EQ(info.Gamma, 1.5);

    // Version 0 resets the adjustment and keeps the zoom levels that the object had.
    const QByteArray v0 = CpbStart(0, 112, Transforms()) + picture;
    // The same object is used again on purpose: it still holds the gamma of 1.5 and the zoom level
    // 60 from the version 2 file.
    bmp.LoadFromBytes(v0);
    EXPECT_EQ(bmp.Gamma(), 1);
    EXPECT_EQ(bmp.Contrast(), 1);
    EXPECT_EQ(bmp.Brightness(), 0);
    EXPECT_EQ(bmp.ZoomLevels(), std::vector<int>{60});
    EXPECT_EQ(bmp.Inverse().C, -40.0);
    // The full reader accepts version 0, but the header summary does not.
    EXPECT_FALSE(ReadPalmBmpHeader(WriteHomeFile("v0.cpb", v0)).Valid);
}

TEST(PalmBitmap, RefusesWhatIsNoHandheldMap) {
    const QByteArray good = CpbStart(2, 146, Transforms()) + U8(2) + U8(0) + I32(1) + F64(1) + F64(1) + F64(0) +
                            I32(60) + BmpOf(Filled(2, 2, 0));
    QByteArray words = good;
    // Each copy has one thing wrong: a word that must be zero, a data offset at the very end of
    // the file, a version above 3, and a zoom count at 114 that the file has no room for.
    words[9] = 1;
    QByteArray offset = good;
    offset.replace(12, 4, I32(good.size()));
    QByteArray version = good;
    version[7] = 4;
    QByteArray zooms = good;
    zooms.replace(114, 4, I32(100000));
    for (const QByteArray& bytes : {words, offset, version, zooms}) {
        TPalmBmp bmp;
        EXPECT_THROW(bmp.LoadFromBytes(bytes), ECorvane);
        EXPECT_FALSE(ReadPalmBmpHeader(WriteHomeFile("bad.cpb", bytes)).Valid);
    }
    // The header alone does not vouch for the picture behind it.
    TPalmBmp bmp;
    // 150 bytes hold the whole header of 146 and 4 bytes of the picture, so the failure comes from
    // the picture; 100 bytes end within the transforms.
    EXPECT_THROW(bmp.LoadFromBytes(good.first(150)), ECorvane);
    try {
        bmp.LoadFromBytes(good.first(100));
        ADD_FAILURE();
    } catch (const ECorvane& error) {
        EXPECT_EQ(error.Message(), "Short read");
    }
    EXPECT_FALSE(ReadPalmBmpHeader(HomePath("missing.cpb")).Valid);
}

TEST(PalmBitmap, AdjustmentTableFollowsGammaContrastAndBrightness) {
    TPalmBmp bmp;
    for (int i = 0; i < 256; ++i) EXPECT_EQ(bmp.GetAdjusted(i), i);
    bmp.SetBrightness(1);
    for (int i = 0; i < 256; ++i) EXPECT_EQ(bmp.GetAdjusted(i), 255);
    bmp.SetBrightness(0);
    bmp.SetContrast(0);
    // No contrast puts each level at the middle of the range, 127.5 rounded up.
    EXPECT_EQ(bmp.GetAdjusted(0), 128);
    bmp.SetContrast(1);
    bmp.SetGamma(2);
    // Gamma works as the exponent 1 / gamma: 255 * sqrt(64 / 255) is 127.7, which rounds to 128.
    EXPECT_EQ(bmp.GetAdjusted(64), 128);
    EXPECT_THROW(bmp.GetAdjusted(256), EPalmException);
}

TEST(PalmBitmap, NamesAndSizesOfThePixelFormats) {
    struct TCase {
        std::uint8_t Code;
        int Bits;
        const char* Name;
        int RowBytesOf9;
    };
    // A row is filled up to whole bytes: 9 pixels of 4 bits are 36 bits and take 5. An unknown
    // code has no bits and hence no row bytes.
    for (const TCase& c : std::vector<TCase>{{0, 1, "2 Shades of Grey", 2},
                                             {1, 2, "4 Shades of Grey", 3},
                                             {0x82, 4, "16 Shades of Grey", 5},
                                             {4, 8, "256 Colors", 9},
                                             {6, 24, "24 bit Color", 27},
                                             {8, 4, "16 Colors", 5},
                                             {9, 0, "Unknown", 0}}) {
        EXPECT_EQ(BitsPerPixel(c.Code), c.Bits);
        EXPECT_EQ(PixelFormatName(c.Code), c.Name);
        EXPECT_EQ(RowBytes(9, c.Code), c.RowBytesOf9);
    }
    EXPECT_EQ(CompressionName(2), "zLib Compressed");
    EXPECT_EQ(CompressionName(3), "Unknown");
}

}  // namespace
