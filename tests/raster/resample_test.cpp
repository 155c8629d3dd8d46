#include "raster/resample.h"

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
            EXPECT_EQ(ReduceBitmap(Filled(colour, format), 4, DarkEmphasis::On).pixel(1, 1), emphasised);
            EXPECT_EQ(ReduceBitmap(Filled(colour, format), 4, DarkEmphasis::Off).pixel(1, 1), colour);
        }
        EXPECT_EQ(ResampleBitmap(Lined({8, 8}, format), {1, 1}, DarkEmphasis::On).pixel(0, 0), qRgb(198, 198, 198));
        EXPECT_EQ(ResampleBitmap(Lined({8, 8}, format), {1, 1}).pixel(0, 0), qRgb(223, 223, 223));
        EXPECT_EQ(ResampleBitmap(Lined({1003, 5}, format), {1, 1}).pixel(0, 0), qRgb(204, 204, 204));
    }
}

TEST(Resample, FillsEveryCellAndStretchesWhatIsTooSmall) {
    for (const QSize size : {QSize(999, 4), QSize(10, 40)}) {
        const QImage result = ResampleBitmap(Lined({1000, 4}, QImage::Format_Indexed8), size);
        ASSERT_EQ(result.size(), size);
        EXPECT_EQ(result.pixel(result.rect().topRight()), qRgb(0, 0, 0));
        EXPECT_EQ(result.pixel(result.rect().bottomRight()), qRgb(255, 255, 255));
    }
    EXPECT_THROW(ResampleBitmap(Lined({8, 8}, QImage::Format_Mono), {1, 1}), ECvnBitmap);
}
