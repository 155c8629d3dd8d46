#include <QBuffer>
#include <QFile>

#include "platform/byte_stream.h"
#include "platform/files.h"
#include "raster/band_writers.h"
#include "raster/cx4/cpb2_writer.h"
#include "raster/cx4/cx4_exports.h"
#include "support/test_support.h"

namespace {

/// A picture whose every pixel tells where it is.
QRgb ColourAt(int x, int y) {
    return qRgb(x % 251, y % 241, (x / 251 + 7 * (y / 241)) % 256);
}

QImage PictureOf(const QRect& area) {
    QImage picture(area.size(), QImage::Format_RGB32);
    for (int y = 0; y < area.height(); ++y) {
        for (int x = 0; x < area.width(); ++x) picture.setPixel(x, y, ColourAt(area.left() + x, area.top() + y));
    }
    return picture;
}

/// The picture's reds as indexes into the palette.
QImage IndexedByRed(const QImage& picture, const QList<QRgb>& palette) {
    QImage indexed(picture.size(), QImage::Format_Indexed8);
    indexed.setColorTable(palette);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) indexed.setPixel(x, y, qRed(picture.pixel(x, y)));
    }
    return indexed;
}

/// A linear georeference: longitude 10 + column / 1000, latitude 50 - row / 1000.
TCpb2Layout LayoutOf(QSize size, QSize tile) {
    TCpb2Layout layout{.ImageSize = size, .TileSize = tile, .Compression = TCx4Compression::Zlib};
    layout.ToLongitude.Terms[0] = 10;
    layout.ToLongitude.Terms[1] = 0.001;
    layout.ToLatitude.Terms[0] = 50;
    layout.ToLatitude.Terms[2] = -0.001;
    layout.ToColumn.Terms = {-10'000, 1000};
    layout.ToRow.Terms = {50'000, 0, -1000};
    return layout;
}

QString WriteContainer(const TCpb2Layout& layout, const QString& name = "area.cx4") {
    const QString path = HomePath(name);
    SaveFile(path, [&](QIODevice& out) {
        WriteCpb2(out, layout, [](const QRect& area, const QSize& size) {
            return PictureOf(area).scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        });
    });
    return path;
}

}  // namespace

TEST(Cpb2Writer, AContainerReadsBackWithItsTilesQuarterTilesAndGeoreference) {
    const QSize size(1100, 900);
    TCpb2Layout layout = LayoutOf(size, {128, 128});
    layout.Overview = PictureOf({0, 0, 256, 256});
    const TCx4Map map(WriteContainer(layout));
    EXPECT_EQ(map.ImageSize(), size);
    EXPECT_EQ(map.TileExtent(), QSize(128, 128));
    EXPECT_TRUE(map.HasQuarterTiles());
    EXPECT_EQ(map.GetOverviewBitmap().convertToFormat(QImage::Format_RGB32), layout.Overview);
    for (const QPoint tile : {QPoint(0, 0), QPoint(3, 2), QPoint(8, 7)}) {
        EXPECT_EQ(map.GetTile(tile.x(), tile.y()), PictureOf({tile * 128, QSize(128, 128)})) << tile.x();
    }
    EXPECT_EQ(map.GetTile(0, 0, TCx4Level::Quarter).size(), QSize(128, 128));
    const TLatLong position = map.PixelToLatLon({500, 300}, false);
    EXPECT_NEAR(position.Longitude, 10.5, 1e-12);
    EXPECT_NEAR(position.Latitude, 49.7, 1e-12);
    EXPECT_NEAR(map.LatLonToPixel({49.7, 10.5}, false).X, 500, 1e-9);
}

TEST(ExportWriters, APictureThatWouldPassItsFormatsLimitIsRefusedBeforeAnythingIsWritten) {
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    EXPECT_THROW(TBmpBandWriter(out, {70'000, 70'000}, {}), ECorvane);
    EXPECT_THROW(TTiffBandWriter(out, {70'000, 70'000}, {}, 16), ECorvane);
    EXPECT_EQ(out.size(), 0);
    EXPECT_THROW(WriteCpb2(out, LayoutOf({LargestCpb2Side + 1, 10}, {512, 512}), {}), ECx4);
    EXPECT_EQ(out.size(), 0);
    // Just inside the limit, both start.
    EXPECT_NO_THROW(TBmpBandWriter(out, {60'000, 23'000}, {qRgb(0, 0, 0)}));
}

TEST(ExportWriters, ATiffHasAPackedStripARowAndAnotherReaderSeesItsPaletteOrItsColourCube) {
    // A picture of one row keeps its strip's offset in the directory entry itself; one taller than 65535 rows needs a
    // long for its height.
    for (const QSize size : {QSize(300, 70), QSize(300, 1), QSize(2, 70'000)}) {
        for (const bool paletted : {true, false}) {
            SCOPED_TRACE(testing::Message() << size.width() << " x " << size.height() << (paletted ? " paletted" : ""));
            QList<QRgb> palette;
            for (int i = 0; paletted && i < 251; ++i) palette << qRgb(i, 255 - i, i / 2);
            const QString path = HomePath("bands.tif");
            const int bandRows = std::min(32, size.height());
            SaveFile(path, [&](QIODevice& out) {
                TTiffBandWriter tiff(out, size, palette, bandRows);
                for (int top = 0; top < size.height(); top += bandRows) {
                    const QImage band = PictureOf({0, top, size.width(), std::min(bandRows, size.height() - top)});
                    tiff.WriteBand(paletted ? IndexedByRed(band, palette) : band);
                }
                tiff.Finish();
            });
            const std::string info = RunTool("gdalinfo", {path}).toStdString();
            EXPECT_THAT(
                info, testing::HasSubstr(QString("Size is %1, %2").arg(size.width()).arg(size.height()).toStdString()));
            for (const char* expected :
                 {"Type=Byte, ColorInterp=Palette", "COMPRESSION=PACKBITS", "TIFFTAG_SOFTWARE=Corvane 3.0",
                  "TIFFTAG_XRESOLUTION=100", "TIFFTAG_RESOLUTIONUNIT=3 (pixels/cm)"}) {
                EXPECT_THAT(info, testing::HasSubstr(expected));
            }
            EXPECT_THAT(info, testing::HasSubstr(QString("Block=%1x1 ").arg(size.width()).toStdString()));
            // Entry 36 r + 6 g + b of the cube is (51 r, 51 g, 51 b).
            EXPECT_THAT(info, testing::HasSubstr(paletted ? "250: 250,5,125,255" : "137: 153,204,255,255"));
            const QPoint at(size.width() - 1, size.height() - 1);
            const QRgb colour = ColourAt(at.x(), at.y());
            const int index =
                paletted ? qRed(colour) : qRed(colour) / 43 * 36 + qGreen(colour) / 43 * 6 + qBlue(colour) / 43;
            EXPECT_EQ(RunTool("gdallocationinfo", {"-valonly", path, QString::number(at.x()), QString::number(at.y())})
                          .trimmed(),
                      QByteArray::number(index));
        }
    }
}

TEST(Cx4Exports, TheImageIsOneBmpWrittenInBandsFromTheBottom) {
    for (const int height : {300, 100}) {
        SCOPED_TRACE(height);
        const TCx4Map map(WriteContainer(LayoutOf({210, height}, {64, 64})));
        const QString bmp = HomePath("image.bmp");
        ExportImage(map, bmp);
        QFile file(bmp);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        ByteReader header(bytes);
        EXPECT_EQ(header.Seek(2).U32(), bytes.size());
        EXPECT_EQ(QImage(bmp).convertToFormat(QImage::Format_RGB32), PictureOf({0, 0, 210, height}));
    }
}

TEST(Cx4Exports, ATileThatCannotBeReadLeavesWhiteAndNotTheBandBelow) {
    const QString path = WriteContainer(LayoutOf({128, 256}, {64, 64}));
    // Tile (0, 1) ends the upper band; its bytes are spoilt.
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ByteReader table(file.read(376 + 4 * 9).mid(376));
        const std::uint32_t start = table.Seek(2 * 4).U32();
        file.seek(start);
        file.write(QByteArray(16, 'x'));
    }
    const TCx4Map map(path);
    const QString bmp = HomePath("image.bmp");
    ExportImage(map, bmp);
    const QImage image = QImage(bmp).convertToFormat(QImage::Format_RGB32);
    QImage white(64, 64, QImage::Format_RGB32);
    white.fill(Qt::white);
    EXPECT_EQ(image.copy(0, 64, 64, 64), white);
    EXPECT_EQ(image.copy(64, 64, 64, 64), PictureOf({64, 64, 64, 64}));
    EXPECT_EQ(image.copy(0, 128, 128, 128), PictureOf({0, 128, 128, 128}));
}

TEST(Cx4Exports, TheCalibrationTextHasNineReferencePointsOnTheGrid) {
    const TCx4Map map(WriteContainer(LayoutOf({1000, 600}, {256, 256})));
    const QStringList lines = QString::fromLatin1(PathAwayCalibration(map, {})).split("\r\n");
    EXPECT_THAT(lines, testing::Contains("vr=1.16"));
    EXPECT_THAT(lines, testing::Contains("nm="));
    EXPECT_FALSE(std::ranges::any_of(lines, [](const QString& line) { return line.startsWith("cr="); }));
    for (const auto& [number, x, y] : {std::tuple{1, 0, 0}, {2, 500, 0}, {4, 0, 300}, {5, 500, 300}, {9, 1000, 600}}) {
        const TLatLong position = map.PixelToLatLon({double(x), double(y)}, false);
        EXPECT_THAT(lines, testing::Contains(QString("rp%1=%2,%3,%4,%5")
                                                 .arg(number)
                                                 .arg(position.Latitude, 0, 'f', 6)
                                                 .arg(position.Longitude, 0, 'f', 6)
                                                 .arg(x)
                                                 .arg(y)));
    }
    EXPECT_TRUE(QString::fromLatin1(PathAwayCalibration(map, "Harbour")).contains("\r\nnm=Harbour\r\n"));
}
