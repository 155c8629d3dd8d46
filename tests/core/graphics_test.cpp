/*
 * Covers bitmaps, picture decoding, the colours of the display modes and the point in polygon
 * test. Files are built byte by byte or written to the home folder by the tests themselves, so
 * each expected pixel can be traced to its bytes. The display mode is shared state set through
 * SetDisplayMode, whereas TransformColor and DrawnInk take the mode as an argument.
 */
#include "core/graphics/dib.h"
#include "core/graphics/display_mode.h"
#include "core/graphics/palette.h"
#include "core/graphics/pictures.h"
#include "core/graphics/plane_geometry.h"
#include "platform/byte_stream.h"
#include "platform/files.h"
#include "support/test_support.h"

using testing::ElementsAre;

namespace {

constexpr QRgb Red = 0xFFFF0000, Green = 0xFF00FF00, Blue = 0xFF0000FF, White = 0xFFFFFFFF, Black = 0xFF000000;

// Start and end come from two calls of IndexRow, which works because both refer to the same stored
// row.
std::vector<int> Indexes(const TDib& dib, int row) {
    return {dib.IndexRow(row).begin(), dib.IndexRow(row).end()};
}

// Builds a PCX file: a 128-byte header, then the rows as given. The fillers of 53 and 60 bytes put
// the plane count at byte 65 and the bytes per plane row at 66. The size is stored as the last
// column and row, hence the minus one.
QByteArray Pcx(int bits, int planes, QSize size, int planeSize, const char* hexRows) {
    ByteWriter out;
    out.U8(0x0A).U8(5).U8(1).U8(bits).U32(0).U16(size.width() - 1).U16(size.height() - 1).Fill(53);
    return out.U8(planes).U16(planeSize).Fill(60).Bytes(QByteArray::fromHex(hexRows)).Data();
}

}  // namespace

TEST(Dib, CopiesAnOddRectangleOfAFourBitBitmap) {
    // A BMP file: its 14-byte header, a 40-byte information header, four colours, then two rows of 4 bytes.
    ByteWriter file;
    file.U8('B').U8('M').U32(78).U32(0).U32(70);
    file.U32(40).I32(4).I32(2).U16(1).U16(4).Fill(16).U32(4).U32(0).U32(0).U32(0xFF0000).U32(0xFF00).U32(0xFF);
    TDib whole;
    // BMP rows run from the bottom up and hold two pixels a byte, so 32 10 is the lower row 3 2 1
    // 0 and 01 23 the upper row 0 1 2 3.
    whole.LoadFromFile(WriteHomeFile("four.bmp", file.Bytes(QByteArray::fromHex("32100000 01230000")).Data()));
    TDib part;
    // Starting at column 1 with a width of 3, the copy begins and ends in the middle of source
    // bytes, and the half bytes have to be shifted.
    part.AssignBitmap(whole.Image().copy(1, 0, 3, 2));
    EXPECT_THAT(Indexes(part, 0), ElementsAre(1, 2, 3));
    EXPECT_THAT(Indexes(part, 1), ElementsAre(2, 1, 0));
    EXPECT_EQ(part.Image().pixel(0, 0), Red);
    EXPECT_THROW(part.IndexRow(2), EDibError);
    EXPECT_THROW(part.SetColor(0, 0, Red), EDibError);
    // 58 bytes end after the first of the four colours.
    EXPECT_THROW(part.LoadFromFile(WriteHomeFile("short.bmp", file.Data().left(58))), ECorvane);
}

TEST(Dib, CopiesIndexesExactlyAndColoursToTheNearestEntry) {
    TDib target({4, 1}, PixelFormat::Indexed, {Black, Red, Red, Blue});
    TDib indexed({3, 1}, PixelFormat::Indexed);
    indexed.SetColorIndex(1, 0, 2);
    // Column -1 lies outside the picture; the call is ignored and doesn't throw.
    indexed.SetColorIndex(-1, 0, 9);
    // The rectangle starts one column left of the target, so source column 0 is cut off and column
    // 1 lands on column 0. Index 2 arrives as 2, although entry 1 is the same red: indexes are
    // copied without looking at colours.
    target.CopyRectTo({-1, 0, 9, 9}, indexed);
    TDib colours({2, 1}, PixelFormat::Rgb);
    colours.SetColor(1, 0, qRgb(20, 30, 200));
    // The source is read from column 1, and (20, 30, 200) is nearest to entry 3, blue. Columns
    // beyond the target's width are dropped.
    target.CopyRectTo({3, 0, 5, 1}, colours, {1, 0});
    EXPECT_THAT(Indexes(target, 0), ElementsAre(2, 0, 0, 3));

    target.SaveToFile(HomePath("a.PNG"));
    EXPECT_TRUE(ReadWholeFile(HomePath("a.PNG")).startsWith("\x89PNG"));
    // The suffix chose the PNG format in spite of its capitals. Loading replaces the three-pixel
    // picture by the four-pixel one, with the two equal reds still apart.
    indexed.LoadFromFile(HomePath("a.PNG"));
    EXPECT_EQ(Indexes(indexed, 0), Indexes(target, 0));
}

TEST(Pictures, DecodesPcxAndRefusesDamagedOnes) {
    // A byte from C0 up is a run whose low six bits are the count. The data unpacks to FF 00, 00
    // FF, 00 00, the red, green and blue rows; the first run of two zeros passes from the red row
    // into the green one.
    const QImage colours = DecodePicture(Pcx(8, 3, {2, 1}, 2, "c1ff c200 c1ff c200"));
    EXPECT_EQ(colours.pixel(0, 0), Red);
    EXPECT_EQ(colours.pixel(1, 0), Green);
    // Each plane gives one bit of the index, the first plane the lowest. The leftmost pixel is set
    // in planes 0 and 3, so 1 + 8 = 9; the others give 2 and 4 + 8 = 12.
    EXPECT_THAT(Indexes(TDib(DecodePicture(Pcx(1, 4, {3, 1}, 1, "80 40 20 a0"))), 0), ElementsAre(9, 2, 12));
    // The header claims 3.6 billion pixels and two bytes follow. The next case has nine pixels a
    // row but two bytes to hold them.
    EXPECT_THROW(DecodePicture(Pcx(8, 1, {60000, 60000}, 60000, "ff00")), EBadData);
    EXPECT_THROW(DecodePicture(Pcx(8, 1, {9, 1}, 2, "c900")), EBadData);
}

TEST(Pictures, LoadsPlainAndScrambledIcons) {
    TDib({2, 2}, PixelFormat::Indexed, {Blue}).SaveToFile(HomePath("plain.bmp"));
    QByteArray bytes = ReadWholeFile(HomePath("plain.bmp"));
    // Each byte is combined with the next one while that is still plain, and the last with 0x5A.
    // Undoing it therefore has to start at the end of the file.
    for (int i = 0; i < bytes.size(); ++i) bytes[i] ^= i + 1 < bytes.size() ? bytes[i + 1] : 0x5A;
    EXPECT_EQ(LoadGraphicFile(WriteHomeFile("scrambled.bmp", bytes)).pixel(1, 1), Blue);
    EXPECT_EQ(LoadGraphicFile(HomePath("plain.bmp")).pixel(1, 1), Blue);
    // A missing file gives a null image, while an unreadable one throws.
    EXPECT_TRUE(LoadGraphicFile(HomePath("missing.bmp")).isNull());
    EXPECT_THROW(LoadGraphicFile(WriteHomeFile("bad.bmp", "x")), EBadData);
}

TEST(DisplayMode, TransformsColoursAndPicturesAlike) {
    EXPECT_EQ(TransformColor(White, DisplayMode::Night), qRgb(84, 64, 77));
    EXPECT_EQ(TransformColor(White, DisplayMode::Dusk), qRgb(102, 101, 101));
    EXPECT_EQ(TransformColor(Blue, DisplayMode::Night), qRgb(0, 0, 23));
    EXPECT_EQ(AdaptColorToDisplayMode(QColor(1, 2, 3, 4)), QColor(1, 2, 3, 4));

    SetDisplayMode(DisplayMode::Night);
    // 206, 132 and 66 are the five-bit values 25, 16 and 8 widened to eight bits, so a table with
    // five bits a channel loses nothing and the results can be compared exactly.
    const QRgb exactInFiveBits = qRgb(206, 132, 66);
    const TDib day({11, 1}, PixelFormat::Indexed, {exactInFiveBits});
    for (const auto format : {QImage::Format_Indexed8, QImage::Format_RGB32, QImage::Format_RGB888}) {
        QImage picture = day.Image().convertToFormat(format);
        ApplyColorLookupTable(picture);
        // Eleven pixels leave padding at the end of a row, 33 bytes of 36 in RGB888. Column 10 is
        // the last before it.
        for (const int x : {0, 7, 10}) EXPECT_EQ(picture.pixel(x, 0), TransformColor(exactInFiveBits));
    }
    QImage glass(11, 1, QImage::Format_ARGB32);
    glass.fill(qRgba(qRed(exactInFiveBits), qGreen(exactInFiveBits), qBlue(exactInFiveBits), 77));
    ApplyColorLookupTable(glass);
    EXPECT_EQ(qAlpha(glass.pixel(0, 0)), 77);
}

// What is drawn over the map by night and at dusk: the tracks' blue, the names' white, the grid's navy, the query's
// magenta, the routes' red and black, in every role.
TEST(DisplayMode, DrawnInksStayDarkWarmAndLegibleAndApartByRole) {
    // Relative luminance as used for contrast ratios: each channel is made linear before it is
    // weighted. The simpler luma below works on the stored values and limits brightness.
    const auto luminance = [](const QColor& color) {
        const auto linear = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
        return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) + 0.0722 * linear(color.blueF());
    };
    const auto luma = [](const QColor& c) { return 0.299 * c.red() + 0.587 * c.green() + 0.114 * c.blue(); };
    const QColor days[] = {QColor(0, 0, 192), QColor(Qt::white), QColor(0, 0, 128, 128), QColor(255, 5, 248, 190),
                           QColor(Qt::red),   QColor(Qt::black), QColor(0x2380D8)};
    const TInkRole roles[] = {TInkRole::Route,  TInkRole::Track,   TInkRole::Grid, TInkRole::Name,
                              TInkRole::Symbol, TInkRole::Outline, TInkRole::Fill};
    const struct {
        DisplayMode Mode;
        QColor Ground, Text;
    } modes[] = {{DisplayMode::Night, QColor(7, 7, 7), QColor(184, 100, 74)},
                 {DisplayMode::Dusk, QColor(34, 42, 42), QColor(180, 192, 203)}};
    for (const auto& [mode, ground, text] : modes) {
        for (const QColor& day : days) {
            for (const TInkRole role : roles) {
                const QColor ink = DrawnInk(day, role, mode);
                const auto where = [&] {
                    return day.name(QColor::HexArgb).toStdString() + " role " + std::to_string(static_cast<int>(role)) +
                           " mode " + std::to_string(static_cast<int>(mode));
                };
                // No ink may outshine the text of its mode; the 1 allows for rounding to whole
                // channel values.
                EXPECT_LE(luma(ink), luma(text) + 1) << where();
                if (role == TInkRole::Fill) {
                    EXPECT_LE(ink.alpha(), 40) << where() << ": a fill is faint";
                    continue;
                }
                // Lines and names come out opaque even where the day colour is translucent, such
                // as the grid's navy with alpha 128.
                EXPECT_EQ(ink.alpha(), 255) << where();
                // The contrast with the ground must reach 3 to 1, or 2 to 1 for the grid.
                const double least = role == TInkRole::Grid ? 2 : 3;
                EXPECT_GE((luminance(ink) + 0.05) / (luminance(ground) + 0.05), least) << where();
                if (mode != DisplayMode::Night) continue;
                EXPECT_LE(ink.hsvSaturationF(), 0.66) << where();
                // Warm is the arc of hues from 330 through 0 to 60. Qt gives a grey the hue -1,
                // which passes too.
                EXPECT_TRUE(ink.hsvHue() <= 60 || ink.hsvHue() >= 330) << where() << ": warm by night";
            }
        }
        // A white route, track, grid and name are told apart.
        const TInkRole apart[] = {TInkRole::Route, TInkRole::Track, TInkRole::Grid, TInkRole::Name};
        for (const TInkRole one : apart) {
            for (const TInkRole other : apart) {
                if (one == other) continue;
                const QColor a = DrawnInk(Qt::white, one, mode), b = DrawnInk(Qt::white, other, mode);
                const int distance =
                    std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
                EXPECT_GE(distance, 30) << static_cast<int>(one) << " and " << static_cast<int>(other);
            }
        }
    }
    // A legible day colour keeps the transform's hue, and the day keeps every colour as it is.
    EXPECT_NEAR(DrawnInk(Qt::red, TInkRole::Route, DisplayMode::Night).hsvHue(),
                QColor(TransformColor(Red, DisplayMode::Night)).hsvHue(), 1);
    for (const QColor& day : days) EXPECT_EQ(DrawnInk(day, TInkRole::Fill, DisplayMode::Day), day);
}

TEST(PlaneGeometry, FindsPointsLevelWithVertices) {
    const TDoublePoint closedDiamond[] = {{0, 1}, {1, 0}, {2, 1}, {1, 2}, {0, 1}};
    // A horizontal line from this point meets the diamond exactly at the vertex (2, 1), which must
    // count as one crossing and not as two or none.
    EXPECT_TRUE(PointInPolygon({1.5, 1}, closedDiamond));
    EXPECT_FALSE(PointInPolygon({2.5, 1}, closedDiamond));
    const TDoublePoint square[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // The outline may be left open, as here. A point on the upper edge counts as inside.
    EXPECT_TRUE(PointInPolygon({0.5, 1}, square));
    EXPECT_FALSE(PointInPolygon({1.5, 0}, square));
}
