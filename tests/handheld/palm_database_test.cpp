/*
 * Checks the records that TPalmBmp produces for the organiser's database, and the preview that
 * GetZoomBitmap decodes from the same settings. Record 0 is a general header, record 1 the
 * palette, and then comes one record for each zoom level that gives the number of its section's
 * first record. Each section is a header followed by one record for each row of pixels. The tests
 * build a small picture with Map, then change format, compression or zoom levels and look at
 * single records.
 */
#include <gtest/gtest.h>

#include "handheld/palm/palm_bitmap.h"
#include "platform/byte_stream.h"
#include "support/handheld/palm_fixtures.h"

namespace {

using namespace PalmFixtures;

QImage Filled(int width, int height, QRgb colour) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

TPalmBmp Map(const QImage& image, std::uint8_t format, std::uint8_t compression, const std::vector<int>& zooms = {}) {
    TPalmBmp bmp;
    bmp.SetImage(image);
    bmp.SetBounds({10, 20}, {9.98, 20.04});
    bmp.SetPixelFormat(format);
    bmp.SetCompression(compression);
    bmp.SetZoomLevels(zooms);
    return bmp;
}

std::uint32_t BigAt(const QByteArray& record, int offset) {
    ByteReader in(record, ByteOrder::Big);
    in.Seek(offset);
    return in.U32();
}

/// What a 64-bit integer keeps in its low 32 bits, as the section header stores coefficients.
QByteArray Low32(std::int64_t value) {
    // Going through the unsigned type keeps the low bits by definition: -20000000000 becomes
    // 1474836480, that is, itself plus five times 2^32.
    return BigI32(static_cast<std::int32_t>(static_cast<std::uint32_t>(value)));
}

TEST(PalmDatabase, SectionHeaderMatchesItsLayout) {
    TPalmBmp bmp = Map(Filled(5, 3, qRgb(255, 255, 255)), PalmPixelFormat::Grey4, PalmCompression::None);
    // Three leading records, one section header and three rows.
    ASSERT_EQ(bmp.GetPdbRecordCount(), 3 + 1 + 3);
    EXPECT_EQ(bmp.GetPdbRecord(0), BigU16(1) + BigU16(0) + "0102" + U8(0));
    // Greys need no palette, but its record stays in place, empty, so that the numbers of the
    // later ones do not shift.
    EXPECT_EQ(bmp.GetPdbRecord(1), QByteArray());
    EXPECT_EQ(bmp.GetPdbRecord(2), BigU16(100) + BigI32(3));
    // Pixel (0, 0) at 10 N 20 E, one pixel 0.01 degrees each way; the bottom right corner lies one pixel beyond.
    const QByteArray expected =
        BigI32(100000000) + BigI32(200000000) + BigI32(99700000) + BigI32(200500000) + Low32(-20000000000) +
        Low32(1000000000) + BigI32(0) + Low32(10000000000) + BigI32(0) + Low32(-1000000000) + BigI32(200000000) +
        BigI32(100000) + BigI32(0) + BigI32(100000000) + BigI32(0) + BigI32(-100000) + BigI32(3) + BigI32(2) +
        BigI32(150000) + BigI32(125000) + BigU16(5) + BigU16(400) + BigU16(400) + U8(2) + U8(4) + U8(0) + U8(0);
    ASSERT_EQ(expected.size(), 90);
    EXPECT_EQ(bmp.GetPdbRecord(3), expected);
    // Five white pixels of 2 bits are 10 bits, so the row takes 2 bytes.
    EXPECT_EQ(bmp.GetPdbRecord(4), QByteArray(2, '\0'));
    EXPECT_THROW(bmp.GetPdbRecord(7), ECorvane);
    std::int32_t total = 0;
    for (int i = 0; i < bmp.GetPdbRecordCount(); ++i) total += bmp.GetPdbRecord(i).size();
    // The size is the sum of the records' contents alone.
    EXPECT_EQ(bmp.GetPdbSize(), total);
}

TEST(PalmDatabase, SectionsFollowTheZoomLevels) {
    TPalmBmp bmp = Map(Filled(200, 100, qRgb(0, 0, 0)), PalmPixelFormat::Grey4, PalmCompression::PackBits, {50, 100});
    // Four records come first, since there are two zoom levels. The section at 100 percent is a
    // header and 100 rows, the one at 50 percent a header and 50 rows; the second thus starts at 4
    // + 101 = 105.
    EXPECT_EQ(bmp.GetPdbRecordCount(), 4 + 101 + 51);
    // The levels were given as 50, 100 and come out largest first.
    EXPECT_EQ(bmp.GetPdbRecord(2), BigU16(100) + BigI32(4));
    EXPECT_EQ(bmp.GetPdbRecord(3), BigU16(50) + BigI32(105));
    // Sixteen fields of 4 bytes come before the row count in a section header, which puts it at
    // offset 64.
    EXPECT_EQ(BigAt(bmp.GetPdbRecord(4), 64), 100u);
    EXPECT_EQ(BigAt(bmp.GetPdbRecord(105), 64), 50u);
    EXPECT_EQ(bmp.GetZoomBitmap(1, 1).size(), QSize(100, 50));
    try {
        bmp.GetZoomBitmap(2, 1);
        ADD_FAILURE();
    } catch (const EPalmException& error) {
        EXPECT_EQ(error.Message(), "Invalid PDB zoom level");
    }
}

TEST(PalmDatabase, GreysAreInvertedForTheOrganiser) {
    for (const auto& [colour, byte] :
         std::vector<std::pair<QRgb, char>>{{qRgb(0, 0, 0), '\xFF'}, {qRgb(255, 255, 255), '\0'}}) {
        TPalmBmp bmp = Map(Filled(8, 2, colour), PalmPixelFormat::Grey4, PalmCompression::None);
        EXPECT_EQ(bmp.GetPdbRecord(4), QByteArray(2, byte));
        // Records have already been read in the old format, so a change of format must not leave
        // any of them in use. The 8 pixels now take 8 bytes instead of 2.
        bmp.SetPixelFormat(PalmPixelFormat::Grey256);
        EXPECT_EQ(bmp.GetPdbRecord(4), QByteArray(8, byte));
    }
}

TEST(PalmDatabase, ColoursTakeTheOrganisersPalette) {
    struct TCase {
        QRgb Colour;
        int Index;
        /// The organiser's entry 215 is its darkest grey, not black.
        QRgb Shown;
    };
    for (const TCase& c : std::vector<TCase>{{qRgb(255, 255, 255), 0, qRgb(255, 255, 255)},
                                             {qRgb(0, 0, 0), 215, qRgb(0x11, 0x11, 0x11)},
                                             {qRgb(255, 0, 0), 125, qRgb(255, 0, 0)},
                                             {qRgb(0, 255, 0), 210, qRgb(0, 255, 0)},
                                             {qRgb(0, 0, 255), 95, qRgb(0, 0, 255)}}) {
        TPalmBmp bmp = Map(Filled(4, 2, c.Colour), PalmPixelFormat::Colours256, PalmCompression::None);
        EXPECT_EQ(bmp.GetPdbRecord(4), QByteArray(4, static_cast<char>(c.Index)));
        const QImage shown = bmp.GetZoomBitmap(0, 1);
        EXPECT_EQ(shown.pixel(1, 1), c.Shown);
    }
}

TEST(PalmDatabase, DoubleZoomRepeatsEachPixelAndLeavesEveryOtherRowEmpty) {
    QImage image(4, 4, QImage::Format_RGB32);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) image.setPixel(x, y, x % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    }
    TPalmBmp bmp = Map(image, PalmPixelFormat::Grey256, PalmCompression::None, {200});
    ASSERT_EQ(bmp.GetPdbRecordCount(), 4 + 8);
    for (int row = 0; row < 8; ++row) {
        // Columns alternate black and white, and each appears twice: ff ff for black, then 00 00
        // for white.
        const QByteArray expected = row % 2 ? QByteArray() : QByteArray::fromHex("ffff0000ffff0000");
        EXPECT_EQ(bmp.GetPdbRecord(4 + row), expected) << row;
    }
    // An empty row shows the one above it.
    const QImage shown = bmp.GetZoomBitmap(0, 1);
    EXPECT_EQ(shown.pixel(0, 1), qRgb(0, 0, 0));
    // Row 3 is empty and shows row 2; column 2 comes from the picture's column 1, which is white.
    EXPECT_EQ(shown.pixel(2, 3), qRgb(255, 255, 255));
}

TEST(PalmDatabase, PreviewShowsThePictureInEveryCompression) {
    QImage image(30, 12, QImage::Format_RGB32);
    image.fill(qRgb(255, 255, 255));
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 10; ++x) image.setPixel(x, y, qRgb(0, 0, 0));
    }
    for (const std::uint8_t compression : {PalmCompression::None, PalmCompression::PackBits, PalmCompression::Zlib}) {
        for (const std::uint8_t format : {PalmPixelFormat::Grey4, PalmPixelFormat::Grey16, PalmPixelFormat::Grey256}) {
            // Both codes in one number tell which pair failed; the arithmetic makes it an int, so
            // it is printed as a number and not as a character.
            SCOPED_TRACE(compression * 10 + format);
            TPalmBmp bmp = Map(image, format, compression);
            const QImage shown = bmp.GetZoomBitmap(0, 1);
            ASSERT_EQ(shown.size(), image.size());
            EXPECT_EQ(shown.pixel(3, 5), qRgb(0, 0, 0));
            EXPECT_EQ(shown.pixel(20, 5), qRgb(255, 255, 255));
        }
    }
}

TEST(PalmDatabase, SixteenColoursAreReducedByTheProgramItself) {
    QImage image(40, 20, QImage::Format_RGB32);
    const std::vector<QRgb> colours = {qRgb(200, 30, 30), qRgb(30, 160, 40), qRgb(20, 40, 220), qRgb(250, 250, 240)};
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 40; ++x) image.setPixel(x, y, colours[x / 10]);
    }
    TPalmBmp bmp = Map(image, PalmPixelFormat::Colours16, PalmCompression::PackBits, {100, 50});
    const QByteArray palette = bmp.GetPdbRecord(1);
    // A palette entry takes 4 bytes: the four colours need at least 16, and sixteen entries make
    // 64.
    ASSERT_GE(palette.size(), 16);
    EXPECT_LE(palette.size(), 64);
    for (const int section : {0, 1}) {
        const QImage shown = bmp.GetZoomBitmap(section, 1);
        // The second section is at half size, so its coordinates are halved as well.
        const int scale = section == 0 ? 1 : 2;
        for (int band = 0; band < 4; ++band) {
            // Samples come from the middle of each band, columns 5, 15, 25 and 35, or 2, 7, 12 and
            // 17 at half size, away from edges where scaling may mix two colours.
            const QRgb got = shown.pixel((band * 10 + 5) / scale, 4 / scale);
            EXPECT_NEAR(qRed(got), qRed(colours[band]), 8) << band;
            EXPECT_NEAR(qGreen(got), qGreen(colours[band]), 8) << band;
            EXPECT_NEAR(qBlue(got), qBlue(colours[band]), 8) << band;
        }
    }
    // A picture of more colours keeps at most sixteen.
    QImage many(64, 64, QImage::Format_RGB32);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) many.setPixel(x, y, qRgb(x * 4, y * 4, (x + y) * 2));
    }
    // The format and zoom levels stay, but the palette read earlier belongs to the old picture and
    // must be worked out again.
    bmp.SetImage(many);
    EXPECT_LE(bmp.ReduceTo16Colours().colorCount(), 16);
    EXPECT_EQ(bmp.GetPdbRecord(1).size(), 64);
}

}  // namespace
