/*
 * Checks that shrinking an indexed picture gives the truncated average of the pixels under each
 * cell, with nearly black pixels weighing double when the emphasis is on. Small pictures with
 * known answers come first, then random ones compared with sums worked out in the test. Last, the
 * same pixels go in as runs, row by row, and must give what the whole picture gives.
 */
#include "raster/resample.h"

#include <cstring>
#include <random>

#include "support/test_support.h"

namespace {

/// White, with a black first row.
QImage Lined(const QSize& size, QImage::Format format) {
    QImage image(size, QImage::Format_Indexed8);
    image.setColorTable({0xFFFFFFFF, 0xFF000000});
    image.fill(0u);
    std::fill_n(image.scanLine(0), size.width(), 1);
    return image.convertToFormat(format);
}

QImage Filled(QRgb colour, QImage::Format format) {
    QImage image(8, 8, QImage::Format_Indexed8);
    image.setColorTable({colour});
    image.fill(0u);
    return image.convertToFormat(format);
}

}  // namespace

TEST(Resample, AveragesWithAndWithoutEmphasis) {
    for (const auto format : {QImage::Format_Indexed8, QImage::Format_RGB32, QImage::Format_RGB888}) {
        // A cell of one colour keeps it, unless the emphasis darkens it.
        for (const auto& [colour, emphasised] :
             {std::pair{qRgb(20, 30, 10), qRgb(10, 15, 5)}, {qRgb(200, 30, 10), qRgb(200, 30, 10)}}) {
            // At factor 4 the 8 x 8 picture gives 2 x 2 cells, and (1, 1) is the last of them. In
            // the first colour each channel is below 32, so each pixel weighs two and 20 becomes
            // 10. In the second the red of 200 keeps the pixels from counting as dark.
            EXPECT_EQ(ReduceBitmap(Filled(colour, format), 4, DarkEmphasis::On).pixel(1, 1), emphasised);
            EXPECT_EQ(ReduceBitmap(Filled(colour, format), 4, DarkEmphasis::Off).pixel(1, 1), colour);
        }
        // One row of eight is black, so a channel adds up to 56 * 255 = 14280. With emphasis the
        // weight is 56 + 2 * 8 = 72, which gives 198; without it 14280 / 64 gives 223. With one
        // black row in five, 255 * 4 / 5 is 204.
        EXPECT_EQ(ResampleBitmap(Lined({8, 8}, format), {1, 1}, DarkEmphasis::On).pixel(0, 0), qRgb(198, 198, 198));
        EXPECT_EQ(ResampleBitmap(Lined({8, 8}, format), {1, 1}).pixel(0, 0), qRgb(223, 223, 223));
        EXPECT_EQ(ResampleBitmap(Lined({1003, 5}, format), {1, 1}).pixel(0, 0), qRgb(204, 204, 204));
    }
}

TEST(Resample, FillsEveryCellAndStretchesWhatIsTooSmall) {
    // One size drops a single column of the thousand; the other narrows a hundredfold and
    // stretches 4 rows to 40. The right-hand corners show that the last column is filled.
    for (const QSize size : {QSize(999, 4), QSize(10, 40)}) {
        const QImage result = ResampleBitmap(Lined({1000, 4}, QImage::Format_Indexed8), size);
        ASSERT_EQ(result.size(), size);
        EXPECT_EQ(result.pixel(result.rect().topRight()), qRgb(0, 0, 0));
        EXPECT_EQ(result.pixel(result.rect().bottomRight()), qRgb(255, 255, 255));
    }
    EXPECT_THROW(ResampleBitmap(Lined({8, 8}, QImage::Format_Mono), {1, 1}), ECvnBitmap);
}

TEST(Resample, ReducesAsThePlainAverageOfEachCell) {
    // Random indexes over a palette of bright and nearly black colours, at sizes that leave narrower cells at the right
    // and bottom edges; each cell against the sum of its pixels divided by their weight.
    std::mt19937 random(54);
    QList<QRgb> palette;
    for (int i = 0; i < 256; ++i) {
        // The order of the three random calls below is not fixed by the language. That does no
        // harm, because the expected sums read this same palette.
        const int top = i % 3 == 0 ? 32 : 256;
        palette << qRgb(random() % top, random() % top, random() % top);
    }
    QImage source(43, 29, QImage::Format_Indexed8);
    source.setColorTable(palette);
    for (int y = 0; y < source.height(); ++y) {
        // Runs of one index, as charts are mostly made of, beside noise.
        for (int x = 0; x < source.width(); ++x) source.scanLine(y)[x] = y % 5 == 0 ? x / 9 : random() % 256;
    }
    for (const int factor : {2, 4, 8}) {
        for (const auto emphasis : {DarkEmphasis::Off, DarkEmphasis::On}) {
            const QImage reduced = ReduceBitmap(source, factor, emphasis);
            for (int y = 0; y < reduced.height(); ++y) {
                for (int x = 0; x < reduced.width(); ++x) {
                    int red = 0, green = 0, blue = 0, weight = 0;
                    for (int v = y * factor; v < std::min((y + 1) * factor, source.height()); ++v) {
                        for (int u = x * factor; u < std::min((x + 1) * factor, source.width()); ++u) {
                            const QRgb colour = palette[source.pixelIndex(u, v)];
                            const bool dark = qRed(colour) < 32 && qGreen(colour) < 32 && qBlue(colour) < 32;
                            red += qRed(colour);
                            green += qGreen(colour);
                            blue += qBlue(colour);
                            // A dark pixel adds its colour once but weighs two, which pulls the
                            // cell towards black: three white pixels and a black one give 765 / 5
                            // = 153 instead of 191.
                            weight += emphasis == DarkEmphasis::On && dark ? 2 : 1;
                        }
                    }
                    ASSERT_EQ(reduced.pixel(x, y), qRgb(red / weight, green / weight, blue / weight))
                        << factor << ' ' << x << ',' << y;
                }
            }
        }
    }
}

TEST(Resample, RunsAverageAsThePixelsThatTheyMake) {
    // Runs of random lengths and indexes, a few nearly black, at sizes that leave narrower cells at the right and
    // bottom edges, for cells that a packed sum holds and larger ones; the last run of each row reaches beyond it.
    std::mt19937 random(55);
    QList<QRgb> palette;
    for (int i = 0; i < 256; ++i) {
        const int top = i % 4 == 0 ? 32 : 256;
        palette << qRgb(random() % top, random() % top, random() % top);
    }
    const QSize size(301, 75);
    QImage pixels(size, QImage::Format_Indexed8);
    pixels.setColorTable(palette);
    std::vector<std::vector<TIndexRun>> rows(size.height());
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width();) {
            const int longest = y % 3 == 0 ? 200 : 12;
            const TIndexRun run{static_cast<int>(random() % 256), 1 + static_cast<int>(random() % longest)};
            // The pixels stop at the right edge while the run keeps its full length, so AddRow has
            // to clip the last run itself. A run is at least one pixel long, which is what ends
            // this loop.
            std::fill_n(pixels.scanLine(y) + x, std::min(run.Count, size.width() - x), run.Index);
            rows[y].push_back(run);
            x += run.Count;
        }
    }
    for (const int factor : {1, 2, 4, 16, 32, 128}) {
        for (const auto emphasis : {DarkEmphasis::Off, DarkEmphasis::On}) {
            SCOPED_TRACE(testing::Message() << factor << (emphasis == DarkEmphasis::On ? " with emphasis" : ""));
            const QImage expected = ReduceBitmap(pixels, factor, emphasis);
            QImage reduced(expected.size(), QImage::Format_RGB32);
            reduced.fill(0u);
            int given = 0;
            TRunReduction reduction(palette, factor, emphasis, size, [&](int firstRow, const QImage& cells) {
                ASSERT_EQ(firstRow, given) << "rows in order, each once";
                ASSERT_EQ(cells.width(), reduced.width());
                for (int y = 0; y < cells.height(); ++y) {
                    std::memcpy(reduced.scanLine(firstRow + y), cells.constScanLine(y), 4 * cells.width());
                }
                given += cells.height();
            });
            for (const auto& runs : rows) reduction.AddRow(runs);
            // Checked while the reduction still exists: the last cells have to come out with the
            // 75th AddRow, without a closing call. At factor 16 they are the fifth row of cells,
            // made of only 11 pixel rows.
            EXPECT_EQ(given, expected.height());
            for (int y = 0; y < expected.height(); ++y) {
                for (int x = 0; x < expected.width(); ++x)
                    ASSERT_EQ(reduced.pixel(x, y), expected.pixel(x, y)) << x << ',' << y;
            }
        }
    }
}
