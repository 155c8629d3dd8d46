/*
 * Builds small charts byte by byte, writes them to the test's home folder and reads them back as a
 * header, as a picture or as a map record. ChartFile lays out the text, the rows and the index;
 * HeaderOf loads such a file without rows, and RecordOf adds reference points and turns the header
 * into a record. HeaderOf writes to the same chart.kap whenever it is called, so a later call
 * replaces the chart that an earlier record came from. The thresholds of the calibration dialog
 * are shared as well and are reset after use.
 */
#include <QPainter>
#include <QSpinBox>

#include <random>

#include "geodesy/projections/projection.h"
#include "platform/byte_stream.h"
#include "platform/files.h"
#include "raster/bsb/bsb_map.h"
#include "raster/bsb/chart_records.h"
#include "raster/bsb/ui/bsb_windows.h"
#include "raster/resample.h"
#include "support/dialog_script.h"
#include "support/scoped_locale.h"
#include "support/test_support.h"

namespace {

using testing::HasSubstr;
using testing::ThrowsMessage;

// Index 1 is red and 2 is blue. Some cases replace or remove the IFM line by its exact text.
const QByteArray Colours = "IFM/4\nRGB/1,255,0,0\nRGB/2,0,0,255\n";
// A square of 1000 pixels over 0.1 degrees, with 48.1, -91.6 at pixel (0, 0). The border is the
// triangle of three of its corners, without the south-west one.
const QByteArray Points =
    "REF/1,0,0,48.1,-91.6\nREF/2,1000,0,48.1,-91.5\nREF/3,0,1000,48.0,-91.6\nREF/4,1000,1000,48.0,-91.5\n"
    "PLY/1,48.1,-91.6\nPLY/2,48.1,-91.5\nPLY/3,48.0,-91.5\n";

/// The rows are given in hexadecimal.
QByteArray ChartFile(const QByteArray& text, const QByteArrayList& rows = {}) {
    ByteWriter out(ByteOrder::Big);
    // The text ends with byte 26 and a zero; the byte after them repeats the depth of four bits.
    out.Bytes(text).U8(26).U8(0).U8(4);
    std::vector<std::uint32_t> offsets;
    for (const QByteArray& row : rows) {
        offsets.push_back(out.Size());
        out.Bytes(QByteArray::fromHex(row));
    }
    // One offset more than there are rows: it marks the end of the last row and the start of the
    // index itself. Two rows thus give three offsets, 12 bytes.
    offsets.push_back(out.Size());
    for (const std::uint32_t offset : offsets) out.U32(offset);
    return out.Data();
}

/// A row's bytes at four bits a pixel: its number, seven bits a byte, then each run's index and its length less one,
/// the highest bits of the length in the first byte beside the index and seven bits a byte after it.
QByteArray RowOfRuns(int number, const std::vector<std::pair<int, int>>& runs) {
    QByteArray row;
    // Built from the lowest seven bits upwards, so the byte made first stands last and is the one
    // without the high bit. 300 = 2 * 128 + 44 becomes 82 2C.
    for (int rest = number;; rest >>= 7) {
        row.prepend(static_cast<char>((rest & 0x7F) | (row.isEmpty() ? 0 : 0x80)));
        if (rest < 0x80) break;
    }
    for (const auto& [index, length] : runs) {
        // A run has at least one pixel, so its length less one is stored. Index 1 with length 300
        // stores 299 = 2 * 128 + 43: one extra byte is needed, the first byte is 80 | 08 | 02 = 8A
        // and the second is 2B.
        const int count = length - 1;
        int extra = 0;
        while (count >> (3 + 7 * extra)) ++extra;
        row += static_cast<char>(index << 3 | count >> (7 * extra) | (extra ? 0x80 : 0));
        // The high bit says that another byte follows, so the last one goes without it.
        for (int k = extra - 1; k >= 0; --k) row += static_cast<char>((count >> (7 * k) & 0x7F) | (k ? 0x80 : 0));
    }
    // A zero byte ends the row.
    return row + '\0';
}

TBSBKappHeader HeaderOf(const QByteArray& text) {
    TBSBKappHeader header;
    header.LoadFromFile(WriteHomeFile("chart.kap", ChartFile(text)));
    return header;
}

TCvnMapInfo RecordOf(const QByteArray& text) {
    return MakeChartRecord(HeaderOf(text + '\n' + Points)).value();
}

TEST(KappHeader, JoinsLinesAndSplitsItems) {
    // The text mixes the three kinds of line end, and a line that begins with spaces continues the
    // one before. The comma in the chart's name starts no new item, because no key with an equals
    // sign follows it.
    TBSBKappHeader header = HeaderOf(
        "!\r\n!Rights\r\n!file-notice-start\r\n!Not for use\r\n!FILE-NOTICE-END\r\n!Other\r\n"
        "BSB/NA=Harbour, North\r\n    Entrance, NU=123\r\n    RA=30 20\r"
        "KNP/SC=,GD=NAD83\n    PR=MERCATOR,PI=UNKNOWN,PP=39.5,P7=2,\nCED/ED=07/04/99\nWPX/2,1,\n    2\n"
        "RGB/5,255,0,0\nRGB/300,1,1,1\nRGB/9,x,1,1\nREF/1,5,6,10,20\nREF/2,bad\nDTM/1,1\nDTM/36,-72\nPLY/1,30,40");
    EXPECT_EQ(header.Comment, "Rights");
    EXPECT_EQ(header.NoticeLines, QStringList{"Not for use"});
    EXPECT_EQ(header.ChartName, "Harbour, North Entrance");
    EXPECT_EQ(header.ChartNumber, "123");
    EXPECT_EQ(QSize(header.Width, header.Height), QSize(30, 20));
    EXPECT_EQ(header.DatumName + header.ProjectionName, "NAD83MERCATOR");
    EXPECT_EQ(header.ProjectionParameter, 39.5);
    EXPECT_EQ(header.ProjectionParams[7], 2);
    // The month comes first, and the two-digit year 99 is 1999.
    EXPECT_EQ(header.EditionDate, ToDateTime(QDate(1999, 7, 4)));
    // The leading 2 of the WPX line is not among the coefficients.
    EXPECT_EQ(header.WpxCoefficients, "1,2");
    // Index 300 and the entry with a letter for a number are dropped, so the table ends at index
    // 5.
    EXPECT_EQ(header.ColorTable.mid(5), QList<QRgb>{qRgb(255, 0, 0)});
    // The last DTM line counts, in seconds: 36 / 3600 = 0.01 and -72 / 3600 = -0.02 degrees are
    // added to the points and to the border. The malformed second point is left out.
    EXPECT_EQ(header.RefPoints, (std::vector<TRefPoint>{{{10 + 0.01, 20 - 0.02}, {5, 6}}}));
    EXPECT_EQ(header.PolyPoints, (TLatLongArray{{30 + 0.01, 40 - 0.02}}));
    EXPECT_FALSE(header.HasRows());

    // Loading again into the same object must clear what the first file left. There is no month
    // 13, so the date becomes -1.
    header.LoadFromFile(WriteHomeFile("second.kap", "CED/ED=13/45/2000\nBSB/NU=7"));
    EXPECT_EQ(header.EditionDate, -1);
    EXPECT_EQ(header.ChartNumber, "7");
    EXPECT_TRUE(header.RefPoints.empty() && header.ColorTable.isEmpty() && header.NoticeLines.isEmpty());
    EXPECT_THAT([] { HeaderOf("BSB/RA=1,x"); }, ThrowsMessage<EBadData>(HasSubstr("chart.kap")));
}

TEST(BsbMap, DecodesRunsWithinTheirRows) {
    // Row 1: 16,385 red, then blue past the end. Row 300: three blue and no more. Row 3: a count without end.
    const QByteArrayList rows{"01 898000 97ff7f 00", "822c 12", "03 8fffffffffffffffffffffff"};
    TBSBMap map;
    // In 89 80 00 the first byte holds index 1 and a count of 1, and two bytes of seven zero bits
    // follow: 1 << 14 = 16,384, one less than the run's length. The second row calls itself 300
    // and is still drawn second, so its place counts and not its number.
    map.Open(WriteHomeFile("chart.kap", ChartFile("BSB/RA=17000,3\n" + Colours, rows)));
    const QImage image = map.Draw({0, 0, 17000, 3});
    // Pixels that no run reaches have index 0, while the row whose count never ends is filled with
    // its colour.
    const std::pair<QPoint, int> expected[] = {{{16384, 0}, 1}, {{16385, 0}, 2}, {{16999, 0}, 2}, {{2, 1}, 2},
                                               {{3, 1}, 0},     {{5000, 1}, 0},  {{16999, 2}, 1}};
    for (const auto& [pixel, index] : expected) EXPECT_EQ(image.pixelIndex(pixel), index) << pixel.x();
    EXPECT_FALSE(map.IsReferenced());
}

TEST(BsbMap, AReducedChartIsTheAverageOfItsPixels) {
    // Runs of random colours and lengths, a few colours nearly black, on a chart whose sides are no multiple of any
    // reduction; one row falls short of the width, one runs past it and one has a stray zero.
    std::mt19937 random(56);
    QByteArray text = "BSB/RA=1301,903\nIFM/4\n";
    for (int index = 1; index < 16; ++index) {
        // Indices 4, 8 and 12 stay below 32 in all channels, so dark emphasis has dark pixels to
        // work on.
        const unsigned top = index % 4 == 0 ? 32 : 256;
        text += QString("RGB/%1,%2,%3,%4\n")
                    .arg(index)
                    .arg(random() % top)
                    .arg(random() % top)
                    .arg(random() % top)
                    .toLatin1();
    }
    QByteArrayList rows;
    for (int y = 0; y < 903; ++y) {
        std::vector<std::pair<int, int>> runs;
        // The last run may pass these widths by up to 19 pixels in the two odd rows, so row 100
        // ends before column 720 and column 900 is surely uncovered.
        const int width = y == 100 ? 700 : y == 200 ? 1400 : 1301;
        for (int x = 0; x < width;) {
            // One row in seven has runs of up to 300 pixels, the others of up to 20, so both long
            // and short runs meet the edges of reduced pixels.
            const int length = 1 + static_cast<int>(random() % (y % 7 == 0 ? 300 : 20));
            runs.emplace_back(1 + static_cast<int>(random() % 15), length);
            x += length;
        }
        QByteArray row = RowOfRuns(y + 1, runs);
        if (y == 300) row.insert(row.size() / 2, '\0');
        rows << row.toHex();
    }
    const QString path = WriteHomeFile("chart.kap", ChartFile(text, rows));
    TBSBMap decoded;
    decoded.Open(path);
    const QImage whole = decoded.Draw({0, 0, 1301, 903});
    EXPECT_EQ(whole.pixelIndex(900, 100), 0) << "short of the width";
    for (const int factor : {2, 4, 16, 64}) {
        // Each on a map of its own, whose reductions are not made from finer ones.
        TBSBMap map;
        map.Open(path);
        // Made from the full-size picture, so the painted reduction must match it exactly,
        // whichever way it was read from the runs.
        const QImage expected = ReduceBitmap(whole, factor, DarkEmphasis::On);
        QImage painted(expected.size(), QImage::Format_RGB32);
        QPainter painter(&painted);
        painter.setWorldTransform(QTransform::fromScale(1.0 / factor, 1.0 / factor));
        map.Paint(painter, painted.rect());
        painter.end();
        int different = 0;
        for (int y = 0; y < expected.height(); ++y) {
            for (int x = 0; x < expected.width(); ++x) different += painted.pixel(x, y) != expected.pixel(x, y);
        }
        EXPECT_EQ(different, 0) << factor;
    }
}

TEST(BsbMap, RefusesWhatCannotBeDrawn) {
    const auto open = [](const QByteArray& bytes) { TBSBMap().Open(WriteHomeFile("chart.kap", bytes)); };
    const QByteArray whole = ChartFile("BSB/RA=3,2\n" + Colours, {"01 0a 00", "02 12 00"});
    open(whole);
    // Cut short, a chart is refused while a row is missing; with all its rows it reads, its index whole or not.
    const qsizetype rowsEnd = whole.size() - 3 * 4;
    // It has a file of its own, because open writes chart.kap anew at each call.
    TBSBMap complete;
    complete.Open(WriteHomeFile("complete.kap", whole));
    const QImage picture = complete.Draw({0, 0, 3, 2});
    // Goes through each possible length, so the cut falls once in every part of the text, the rows
    // and the index.
    for (qsizetype size = 0; size < whole.size(); ++size) {
        if (size < rowsEnd) {
            EXPECT_THROW(open(whole.left(size)), ECorvane) << size;
            continue;
        }
        TBSBMap map;
        map.Open(WriteHomeFile("chart.kap", whole.left(size)));
        EXPECT_EQ(map.Draw({0, 0, 3, 2}), picture) << size;
    }
    EXPECT_THROW(open(QByteArray(whole).replace("IFM/4", "IFM/9")), ECvnMapError);
    // A hostile header is refused with the size that it declares.
    for (const auto& [from, to, said] :
         {std::tuple{QByteArray("RA=3,2"), QByteArray("RA=-5,-5"), "The chart declares -5 x -5 pixels; it is damaged."},
          {"RA=3,2", "RA=1048576,2", "The chart declares 1048576 x 2 pixels; it is damaged."}}) {
        EXPECT_THAT([&] { open(QByteArray(whole).replace(from, to)); },
                    ThrowsMessage<ECvnMapError>(HasSubstr(std::string("chart.kap: ") + said)))
            << to.constData();
    }
    // A depth given only after the text is a byte: 200 is said as such, with the depths that are read.
    QByteArray deep = QByteArray(whole).replace("IFM/4\n", "");
    // The depth is two bytes after the byte 26 that ends the text. The IFM line is removed first,
    // since the depth in the text would otherwise be there to use. As a signed byte 200 would be
    // -56, so the message also shows that it is read as unsigned.
    deep[deep.indexOf('\x1a') + 2] = char(200);
    EXPECT_THAT([&] { open(deep); },
                ThrowsMessage<ECvnMapError>(HasSubstr("chart.kap: The chart declares a colour depth of 200 bits a "
                                                      "pixel; only depths of 1 to 7 bits can be read.")));
    EXPECT_THAT([] { TBSBMap().Open(HomePath("none.kap")); },
                ThrowsMessage<ECvnMapError>(HasSubstr("none.kap: File not found")));
}

TEST(BsbMap, AChartWithoutItsIndexAndWithAStrayZeroInARowIsThePictureItWas) {
    REQUIRE_SAMPLES();
    const QByteArray original = ReadWholeFile(SamplePath("bsb/rgbsmall_index.kap"));
    TBSBMap indexed;
    indexed.Open(SamplePath("bsb/rgbsmall_index.kap"));
    const int height = indexed.ImageHeight();
    ASSERT_EQ(height, 50);
    // The index is the last height + 1 offsets; the bytes of a row's runs lie between its offset and the next.
    ByteReader index(original.right((height + 1) * 4), ByteOrder::Big);
    std::vector<std::uint32_t> offsets(std::size_t(height) + 1);
    std::ranges::generate(offsets, [&] { return index.U32(); });
    const qsizetype rowsEnd = original.size() - (height + 1) * 4;
    ASSERT_EQ(offsets.back(), rowsEnd);
    for (const int row : {0, 17, height - 1}) {
        SCOPED_TRACE(row);
        // The index is left off, because the inserted byte moves the later rows and its offsets
        // would no longer fit.
        QByteArray damaged = original.left(rowsEnd);
        const qsizetype middle = (offsets[std::size_t(row)] + offsets[std::size_t(row) + 1]) / 2;
        // A byte with the high bit is continued by the next, where a zero would be part of the
        // count and not a stray one.
        ASSERT_NE(damaged[middle - 1] & 0x80, 0x80) << "not inside a run's count";
        damaged.insert(middle, '\0');
        TBSBMap map;
        map.Open(WriteHomeFile("stray.kap", damaged));
        EXPECT_EQ(map.DrawRect({0, 0, 50, height}), indexed.DrawRect({0, 0, 50, height}));
    }
    // Rows cut short cannot be read.
    EXPECT_THROW(TBSBMap().Open(WriteHomeFile("cut.kap", original.left(offsets[30] + 3))), ECvnMapError);
}

TEST(BsbMap, BesideTheChartIsColourZero) {
    TBSBMap map;
    map.Open(WriteHomeFile("chart.kap", ChartFile("BSB/RA=3,2\nRGB/0,1,2,3\n" + Colours, {"01 0a 00", "02 12 00"})));
    // The rectangle starts one column left of the chart, so chart column 0 is column 1 of the
    // image, and (4, 2) is past both the right and the lower edge.
    const QImage own = map.Draw({-1, 0, 5, 3});
    EXPECT_EQ(own.pixelIndex(0, 0), 0);
    EXPECT_EQ(own.pixelIndex(4, 2), 0);
    EXPECT_EQ(own.pixelIndex(1, 0), 1);
    // The pixel is (4, 2) on the chart. Colour zero, which this chart defines, shows there.
    EXPECT_EQ(map.DrawRect({2, 1, 3, 2}).pixel(2, 1), qRgb(1, 2, 3));
    EXPECT_EQ(map.ShownColourBesideMap(), qRgb(1, 2, 3));
}

TEST(ChartRecord, TakesTheProjectionFromTheHeader) {
    const auto params = [](const QByteArray& text) { return RecordOf(text).Projection()->Params(); };
    // The UTM zone follows from the central meridian: (-123 + 183) / 6 = 10, and -75 gives 18.
    EXPECT_EQ(params("VER/3.0\nKNP/PR=UTM,PP=-123").Zone, 10);
    EXPECT_EQ(params("VER/3.0\nKNP/PR=utm,PP=-75").Zone, 18);
    // The positive meridians here and below are taken as west: 117 becomes -117, which is zone 11.
    EXPECT_EQ(params("VER/1.0\nKNP/PR=UTM,PP=117").Zone, 11);
    EXPECT_EQ(params("VER/3.0\nKNP/PR=POLYCONIC,PP=91").CentralMeridian, -91);
    EXPECT_EQ(params("KNP/PR=LAMBERT CONFORMAL CONIC\nKNQ/P1=UNKNOWN,P2=47,P3=49").SecondParallel, 49);
    // The parallels of the KNP line win over those of the KNQ line; the case above uses KNQ
    // because KNP gives none.
    EXPECT_EQ(params("KNP/PR=LAMBERT CONFORMAL CONIC,P5=33,P6=45\nKNQ/P2=47,P3=49").SecondParallel, 45);
    const TProjectionParams transverse = params("!Falk-Verlag\nVER/2.0\nKNP/PR=TRANSVERSE MERCATOR,PP=93");
    EXPECT_EQ(transverse.CentralMeridian, -93);
    EXPECT_EQ(transverse.ScaleFactor, 1);
}

TEST(ChartRecord, CarriesTheDatumShiftOnceAndReloadsWithoutDoubling) {
    TCvnMapInfo record = RecordOf("KNP/PR=MERCATOR,SC=20000,GD=NAD27\nDTM/36,0");
    EXPECT_EQ(record.Name, "chart");
    EXPECT_EQ(record.Scale, 20000);
    // The shift of 36 seconds is 0.01 degrees, so the corner at 48.1 lies at 48.11 in WGS84, and
    // the datum leads back from there to 48.1.
    EXPECT_NEAR(record.PixelXYToLatLon(0, 0).Latitude, 48.11, 1e-6);
    EXPECT_NEAR(record.Datum.FromWGS84({48.11, 0}).Latitude, 48.1, 1e-9);
    EXPECT_TRUE(record.ContainsLatLon({48.09, -91.51}));

    // Replaces the file behind the record by one without a shift, with a scale that does not fit a
    // signed 32-bit number.
    HeaderOf("KNP/PR=MERCATOR,SC=3000000000\n" + Points);
    ReloadChartRecord(record);
    // Reloading replaces the points instead of adding to them: four and not eight. The unusable
    // scale leaves the old one, and the shift is gone from the corner.
    EXPECT_EQ(record.RefPoints.size(), 4);
    EXPECT_EQ(record.BorderPolygon.size(), 3);
    EXPECT_EQ(record.Scale, 20000);
    EXPECT_NEAR(record.PixelXYToLatLon(0, 0).Latitude, 48.1, 1e-6);
}

TEST(ChartRecord, AsksBeforeTakingAnUnknownProjection) {
    // With its own coefficients the chart needs no question about the projection; no answers are
    // scripted yet.
    RecordOf("KNP/PR=ODD\nWPX/1,1\nWPY/1,1\nPWX/1,1\nPWY/1,1");
    TDialogScript user;
    // The first answer accepts the projection used instead, and the second cancels, which makes
    // the next call throw.
    user.Message("Unrecognized projection: ODD").Message("ODD", QMessageBox::Cancel);
    EXPECT_EQ(RecordOf("KNP/PR=ODD").Projection()->GetTypeCode(), ProjectionType::EquidistantCylindrical);
    EXPECT_THAT([] { RecordOf("KNP/PR=ODD"); }, ThrowsMessage<ECorvane>(HasSubstr("Invalid Projection")));
}

TEST(ChartRecord, UsesTheThresholdsOfTheDialog) {
    TDialogScript user;
    user.Accept("KappCalibrationSetupDlg", [](QDialog& dialog) {
        Screenshot(dialog, "kapp_calibration");
        EXPECT_EQ(Child<QSpinBox>(dialog, "QuadraticEdit").value(), 11);
        Child<QSpinBox>(dialog, "CubicEdit").setValue(22);
    });
    TKappCalibrationSetupDlg().Execute();
    // A record made after the dialog carries the new threshold.
    EXPECT_EQ(RecordOf("KNP/PR=MERCATOR").Calibration.CubicMinPoints, 22);
    // The thresholds outlive this case, so they go back to their defaults.
    KappThresholds() = {};

    TBSBProgressForm progress;
    progress.SetFileName("12205_1.KAP");
    progress.show();
    Screenshot(progress, "bsb_progress");
}

TEST(NosChart, OpensAcrossTheDateLineWhateverTheLocale) {
    // German writes a decimal comma, yet the file's points must be read as decimal points.
    const TScopedLocale german(QLocale::German);
    WriteHomeFile("reef.nos",
                  ChartFile("!Rights\nNOS/NA=Reef,\n    RA=0,0,3,1\n" + Colours + "RGB/16,1,1,1", {"01 09 10 00"}));
    // The bitmap is named in capitals although the file is not. The name before the first section,
    // the point with three numbers and the vertex without a number are not taken.
    const QString path = WriteHomeFile(
        "reef.geo",
        "Name=Early\n[Chart]\nBitmap=REEF.NOS\nname = Reef\nScale=1:20000\nOrder=x\nUL Latitude=x\nUL Longitude=170.5\n"
        "LR Longitude=-170.5\nPoint1=170.5  10.5 0 0\nPoint2=-170.5 10.5 0 190\nPoint3=170.5 0.5 100 0\nPoint4=1 2 3\n"
        "Vertex1=10.5 170.5\nVertex2=10.5 -170.5\nVertex3=0.5 -170.5\nVertexA=1 1\n[Inset]\nBitmap=../reef.nos");
    TBSBMap map;
    map.Open(path);
    // Index 16 does not fit into four bits, so the table ends at index 2.
    EXPECT_EQ(map.Palette().size(), 3);
    EXPECT_EQ(map.DrawRect({0, 0, 3, 1}).pixel(2, 0), qRgb(0, 0, 255));
    ASSERT_TRUE(map.MapInfo());
    EXPECT_EQ(map.MapInfo()->Name + map.MapInfo()->RightsNotice, "ReefRights");
    EXPECT_EQ(map.MapInfo()->BorderPolygon.size(), 3);
    // The chart spans 19 degrees in 190 pixels, from 170.5 east across the date line. -179 is 181
    // east, and (181 - 170.5) * 10 = 105.
    EXPECT_NEAR(map.LatLonToPixel({5.5, -179}).X, 105, 1e-6);

    TSoftChartGeo geo;
    geo.LoadFromFile(path);
    // A value that is no number gives -1 for the order and -181, outside any latitude, for the
    // corner.
    EXPECT_EQ(geo.FirstSection()->Order, -1);
    EXPECT_EQ(geo.FirstSection()->ULLatitude, -181);
    // A bitmap path that leads out of the chart's folder is left empty.
    EXPECT_EQ(geo.Sections.at(1).BitmapFile, "");
}

}  // namespace
