#include <QCoreApplication>
#include <QImageReader>

#include <future>

#include "core/graphics/pictures.h"
#include "platform/byte_stream.h"
#include "platform/component_library.h"
#include "platform/files.h"
#include "raster/ecw/ecw_map.h"
#include "raster/engine/ecw_renderer.h"
#include "raster/picture/bitmap_map.h"
#include "raster/picture/pack_bits.h"
#include "support/raster/run_length_bmp.h"
#include "support/test_support.h"

namespace {

using testing::AllOf;
using testing::HasSubstr;
using testing::ThrowsMessage;

TEST(BitmapMap, OpensPicturesOfEveryDepth) {
    QImage source(300, 20, QImage::Format_RGB32);
    source.fill(Qt::white);
    for (int x = 256; x < 272; ++x) {
        for (int y = 0; y < 16; ++y) source.setPixel(x, y, qRgb(0, 0, 0));
    }
    const std::pair<QString, QImage::Format> cases[] = {
        {"a.bmp", QImage::Format_Mono},  {"b.png", QImage::Format_Grayscale8}, {"c.png", QImage::Format_ARGB32},
        {"d.jpg", QImage::Format_RGB32}, {"e.tif", QImage::Format_RGB32},      {"f.png", QImage::Format_Indexed8}};
    for (const auto& [name, format] : cases) {
        ASSERT_TRUE(source.convertToFormat(format).save(HomePath(name), nullptr, 100));
        TBitmapMap map;
        map.Open(HomePath(name));
        EXPECT_EQ(map.DrawRect(source.rect()), source) << qPrintable(name);
        EXPECT_EQ(GetImageFileInfo(HomePath(name)), source.size());
        EXPECT_FALSE(map.IsReferenced());
    }
}

// Rows are listed from the top, though the codes give the bottom row first; pixels that no code reaches are colour 0.
TEST(BitmapMap, ReadsRunLengthBitmapsAndRefusesDeltasAndRunsPastTheRow) {
    struct TCase {
        int Bits;
        QSize Size;
        QByteArray Codes;
        std::vector<std::vector<int>> Rows;
        const char* Refusal = nullptr;
    };
    const TCase cases[] = {
        {8, {3, 2}, "0341 0000 0003 010203 00 0000 0001", {{1, 2, 3}, {0x41, 0x41, 0x41}}},
        {8, {3, 2}, "0141 0000 0242 0001", {{0x42, 0x42, 0}, {0x41, 0, 0}}},
        {8, {3, 3}, "0341 0001", {{0, 0, 0}, {0, 0, 0}, {0x41, 0x41, 0x41}}},
        // Without an end of line after each full row, nor an end of the bitmap.
        {8, {2, 2}, "0105 0106 0000 0207", {{7, 7}, {5, 6}}},
        {4, {3, 2}, "0312 0000 0003 1230 0001", {{1, 2, 3}, {1, 2, 1}}},
        {4, {5, 1}, "0005 1234 5000 0001", {{1, 2, 3, 4, 5}}},
        {8, {3, 2}, "0002 0101 0341 0001", {}, "runs.bmp: Unsupported BMP file"},
        {4, {3, 2}, "0341 0000 0002 0100 0001", {}, "runs.bmp: Unsupported BMP file"},
        {8, {3, 1}, "0541 0001", {}, "runs.bmp: RLE Error"},
        {4, {3, 1}, "0004 1234 0001", {}, "runs.bmp: RLE Error"},
        {8, {3, 2}, "0341 0000 0003 01", {}, "runs.bmp: The picture is damaged or incomplete"},
        {4, {3, 2}, "0312 0000", {}, "runs.bmp: The picture is damaged or incomplete"},
    };
    for (const auto& [bits, size, codes, rows, refusal] : cases) {
        const QString path = WriteHomeFile("runs.bmp", RunLengthBmp(bits, size.width(), size.height(), codes));
        TBitmapMap map;
        if (refusal) {
            EXPECT_THAT([&] { map.Open(path); }, ThrowsMessage<ECvnMapError>(HasSubstr(refusal))) << codes.data();
            EXPECT_THAT([&] { ReadPicture(path); }, ThrowsMessage<EBadData>(HasSubstr(refusal))) << codes.data();
            continue;
        }
        map.Open(path);
        const QImage image = map.DrawRect({{0, 0}, size});
        std::vector<std::vector<int>> shown(size.height());
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x) shown[y].push_back(qRed(image.pixel(x, y)));
        }
        EXPECT_EQ(shown, rows) << codes.data();
        EXPECT_EQ(image.pixel(0, 0), qRgb(rows[0][0], 255 - rows[0][0], rows[0][0] / 2)) << codes.data();
    }
}

TEST(BitmapMap, FindsThePaletteOfAPcxThatLeadsAnExport) {
    ByteWriter file;
    file.U8(10).U8(5).U8(1).U8(8).U32(0).U16(1).U16(0).Fill(53).U8(1).U16(2).Fill(60).U8(0).U8(1);
    file.U8(12).Fill(3).U8(9).U8(8).U8(7).Fill(762);
    const std::uint32_t pictureSize = file.Size();
    file.Fill(100, 'x').U32(pictureSize);
    TBitmapMap map;
    map.TypeExtension = ".PCX";
    map.Open(WriteHomeFile("export.cx3", file.Data()));
    EXPECT_EQ(map.DrawRect({1, 0, 1, 1}).pixel(0, 0), qRgb(9, 8, 7));
}

TEST(BitmapMap, IsPlacedByItsJprFileAndOpensDespiteABadOne) {
    QImage picture(100, 100, QImage::Format_RGB32);
    picture.fill(Qt::white);
    picture.save(HomePath("sheet.png"));
    WriteHomeFile("SHEET.JPR", "pr=Mercator\nrp1=50,10,0,0\nrp2=50,11,100,0\nrp3=49,10,0,100\n");
    TBitmapMap map;
    map.Open(HomePath("sheet.png"));
    EXPECT_NEAR(map.PixelToLatLon({50, 0}).Longitude, 10.5, 1e-6);

    WriteHomeFile("SHEET.JPR", "nonsense");
    map.Open(HomePath("sheet.png"));
    EXPECT_FALSE(map.IsReferenced());
    EXPECT_THROW(LoadPictureRecord(HomePath("sheet.png")), ECorvane);
}

TEST(BitmapMap, ADamagedPictureIsNotOpened) {
    const QString path = WriteHomeFile("bad.png", "\x89PNG\r\n\x1A\n and no more");
    EXPECT_THAT([&] { TBitmapMap().Open(path); },
                ThrowsMessage<ECvnMapError>(HasSubstr("bad.png: The picture's header gives no size; it is damaged.")));
    EXPECT_TRUE(GetImageFileInfo(path).isEmpty());
}

TEST(BitmapMap, APictureThatDeclaresMoreThanItsBytesHoldIsRefusedByNameAndSize) {
    // 166 bytes of a 24-bit BMP that declares 16384 x 16384 pixels, a gigabyte once decoded; its rows may run
    // top-down, a negative height, and its sides may be so long that their product overflows.
    for (const auto& [width, height, declared] : {std::tuple{16384, 16384, "16384 x 16384"},
                                                  {16384, -16384, "16384 x 16384"},
                                                  {0x7FFFFFFF, 0x7FFFFFFF, "2147483647 x 2147483647"}}) {
        ByteWriter bmp(ByteOrder::Little);
        bmp.Bytes("BM").U32(166).U32(0).U32(54);
        bmp.U32(40).I32(width).I32(height).U16(1).U16(24).U32(0).U32(0).U32(0).U32(0).U32(0).U32(0).Fill(112);
        const QString huge = WriteHomeFile("huge.bmp", bmp.Data());
        EXPECT_THAT(
            [&] { TBitmapMap().Open(huge); },
            ThrowsMessage<ECvnMapError>(AllOf(HasSubstr("huge.bmp: The picture declares"), HasSubstr(declared))))
            << height;
    }

    // A real picture of one colour, though its file is small for its pixels, is no such file.
    QImage plain(3000, 2000, QImage::Format_RGB32);
    plain.fill(Qt::white);
    plain.save(HomePath("plain.png"));
    TBitmapMap map;
    map.Open(HomePath("plain.png"));
    EXPECT_EQ(map.ImageSize(), QSize(3000, 2000));
}

// Each says what is wrong, not only that the file is no picture.
TEST(BitmapMap, AHostileOrCutPictureIsRefusedByNameAndWhatIsWrongWithIt) {
    QImage picture(300, 200, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    picture.save(HomePath("whole.tif"), "TIFF");
    const QByteArray tiff = ReadWholeFile(HomePath("whole.tif"));
    // The header and no more of a PCX that declares 65536 x 65536 pixels.
    ByteWriter pcx(ByteOrder::Little);
    pcx.U8(10).U8(5).U8(1).U8(8).U16(0).U16(0).U16(65535).U16(65535).Fill(53).U8(1).U16(65535).Fill(60).Fill(833);
    // A BigTIFF of 2 x 2 grey pixels in one strip, whose strip offsets and sizes are counted 2^60 times.
    ByteWriter bigTiff(ByteOrder::Little);
    bigTiff.Bytes("II+").U8(0).U16(8).U16(0).U64(16).U64(9);
    constexpr std::uint16_t Short = 3, Long8 = 16;
    constexpr std::uint64_t Endless = std::uint64_t{1} << 60;
    for (const auto& [tag, type, count, value] :
         {std::tuple<std::uint16_t, std::uint16_t, std::uint64_t, std::uint64_t>{256, Long8, 1, 2},
          {257, Long8, 1, 2},
          {258, Short, 1, 8},
          {259, Short, 1, 1},
          {262, Short, 1, 1},
          {273, Long8, Endless, 212},
          {277, Short, 1, 1},
          {278, Long8, 1, 2},
          {279, Long8, Endless, 4}}) {
        bigTiff.U16(tag).U16(type).U64(count).U64(value);
    }
    bigTiff.U64(0).Bytes(QByteArray::fromHex("004080FF"));
    for (const auto& [name, bytes, message] :
         {std::tuple{"cut.tif", tiff.left(tiff.size() / 2), "cut.tif: The picture is damaged or incomplete"},
          {"count.tif", bigTiff.Data(), "count.tif: The picture is damaged or incomplete"},
          {"huge.pcx", pcx.Data(), "huge.pcx: The picture declares 65536 x 65536 pixels"}}) {
        const QString path = WriteHomeFile(name, bytes);
        EXPECT_THAT([&] { TBitmapMap().Open(path); }, ThrowsMessage<ECvnMapError>(HasSubstr(message))) << name;
    }
}

// A picture of more than 64 MB decoded is read band by band; its pixels are those that Qt's reader gives.
TEST(BitmapMap, ALargePngIsReadBandByBandWithThePixelsOfAWholeDecoding) {
    // Qt's own limit would refuse the whole decoding that the bands are compared with.
    QImageReader::setAllocationLimit(1024);
    QImage colour(4500, 4000, QImage::Format_RGB32);
    for (int y = 0; y < colour.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(colour.scanLine(y));
        for (int x = 0; x < colour.width(); ++x) row[x] = qRgb(x * 7 % 256, (x ^ y) % 256, (x * y) % 253);
    }
    QImage palette = colour.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
    palette = palette.copy(0, 0, 4500, 4000).scaled(9000, 8000);
    for (const auto& [name, picture] : {std::pair{"colour.png", colour}, {"palette.png", palette}}) {
        picture.save(HomePath(name));
        const QImage whole(HomePath(name));
        TBitmapMap map;
        map.Open(HomePath(name));
        ASSERT_EQ(map.ImageSize(), picture.size()) << name;
        for (const QRect& rect : {QRect(0, 0, 300, 200), QRect(4000, 3700, 499, 299), QRect(1234, 130, 777, 900)}) {
            EXPECT_EQ(map.DrawRect(rect).convertToFormat(QImage::Format_RGB32),
                      whole.copy(rect).convertToFormat(QImage::Format_RGB32))
                << name;
        }
    }
}

TEST(PackBits, FillsPaddedRowsAndNoMore) {
    const auto unpack = [](const QByteArray& hex) { return UnpackBitsRows(QByteArray::fromHex(hex), 2, 2).toHex(); };
    EXPECT_EQ(unpack("02414243"), "4142000043");
    EXPECT_EQ(unpack("80 8155"), "5555000055550000");
    EXPECT_THROW(unpack("0541"), EBadData);
}

TEST(EcwMap, NamesTheMissingRendererAndDrawsThroughIt) {
    const QString path = WriteHomeFile("photo.ecw", "1000 800 800");
    TEcwMap map;
    if (!TComponentLibrary::IsAvailable("NCSECWLib")) {
        EXPECT_THAT([&] { map.Open(path); }, ThrowsMessage<EMissingComponent>(HasSubstr("NCSECWLib")));
    }
    AddComponentFolder(QCoreApplication::applicationDirPath() + "/doubles");
    map.Open(path);
    EXPECT_EQ(map.DrawRect({900, 400, 1, 1}).pixel(0, 0), qRgb(225, 100, 0));
    map.OverviewSize = {250, 200};
    EXPECT_EQ(map.GetBitmap().pixel(225, 100), qRgb(225, 100, 255));

    map.Open(WriteHomeFile("photo.ecw", "1000 800 300"));
    EXPECT_THROW(map.DrawRect({0, 400, 1, 1}), ECvnMapError);
    EXPECT_THROW(map.Open(WriteHomeFile("photo.ecw", "damaged")), ECvnMapError);
}

TEST(EcwMap, DrawsOnlyWhileTheChartEngineDoesNotDrawThroughTheSameRenderer) {
    AddComponentFolder(QCoreApplication::applicationDirPath() + "/doubles");
    TEcwMap map;
    map.Open(WriteHomeFile("photo.ecw", "1000 800 800"));
    // The chart engine holds the renderer while it draws an image of its own.
    std::unique_lock engineDraws(EcwLock());
    auto drawn = std::async(std::launch::async, [&] { return map.DrawRect({900, 400, 1, 1}).pixel(0, 0); });
    EXPECT_EQ(drawn.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
    engineDraws.unlock();
    EXPECT_EQ(drawn.get(), qRgb(225, 100, 0));
}

}  // namespace
