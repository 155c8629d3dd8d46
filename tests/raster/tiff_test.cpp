/*
 * Checks the reading of TIFF maps against files made on the spot: pixels against a computed
 * pattern, positions against what GDAL's own tools answer. The first tests cover decoding,
 * refusals and damaged headers, the later ones the way from geographic keys, matrices, metadata
 * and world files to a placed map. The helpers write to fixed names in the test's home folder, so
 * a second call replaces the file of the first, and a path is good only until its helper runs
 * again.
 */
#include <QtEndian>

#include "core/geo/great_circle.h"
#include "geodesy/datums/grid_datums.h"
#include "geodesy/projections/projection.h"
#include "platform/files.h"
#include "raster/tiff/big_tiff.h"
#include "raster/tiff/geo_keys.h"
#include "support/raster/matrix_tiff.h"
#include "support/raster/packbits_tiff.h"
#include "support/test_support.h"

namespace {

using testing::HasSubstr;
using testing::ThrowsMessage;

QImage GreyPattern(int width, int height) {
    QImage image(width, height, QImage::Format_Indexed8);
    for (int i = 0; i < 256; ++i) image.setColor(i, qRgb(i, i, i));
    for (int y = 0; y < height; ++y) {
        // The sum is cut to eight bits: column 520 of row 530 gives 173 * 7 + 530 + 2 = 1743,
        // stored as 207. The last term makes rows that lie 256 apart differ by one, so that taking
        // one for the other shows.
        for (int x = 0; x < width; ++x) image.scanLine(y)[x] = x / 3 * 7 + y + y / 256;
    }
    return image;
}

/// The pattern at 600 x 600, as GDAL writes it with these options.
QString GdalTiff(const QStringList& options) {
    WritePackBitsTiff(GreyPattern(600, 600), HomePath("source.tif"));
    RunTool("gdal_translate", options + QStringList{"-q", HomePath("source.tif"), HomePath("map.tif")});
    return HomePath("map.tif");
}

/// The pattern at 600 x 600, placed by a transformation matrix alone.
QString MatrixTiff(const std::vector<double>& matrix) {
    WriteMatrixGeoTiff(GreyPattern(600, 600), matrix, HomePath("matrix.tif"));
    return HomePath("matrix.tif");
}

QStringList Placed(const QString& system, const QString& corners) {
    // The system stays one argument although it contains blanks, while the corners must become
    // four: left, top, right, bottom. Spread over 600 pixels, a width of 6000 m makes 10 m a
    // pixel.
    return QStringList{"-a_srs", system, "-a_ullr"} + corners.split(' ');
}

TEST(BigTiff, ReadsEveryLayoutInAnyOrder) {
    const QImage expected = GreyPattern(600, 600).convertToFormat(QImage::Format_RGB32);
    for (const QString options : {"-co ENDIANNESS=BIG", "-co COMPRESS=LZW -co PREDICTOR=2 -co BLOCKYSIZE=100",
                                  "-co COMPRESS=PACKBITS -co BLOCKYSIZE=600", "-expand gray -co COMPRESS=LZW",
                                  "-co TILED=YES -co BLOCKXSIZE=48 -co BLOCKYSIZE=80 -co COMPRESS=DEFLATE",
                                  "-co BIGTIFF=YES -co COMPRESS=LZW -co PREDICTOR=2"}) {
        TBigTiff map;
        map.Open(GdalTiff(options.split(' ')));
        // The bottom right corner is drawn before the whole, so the reader must reach late rows
        // without having read the early ones. With tiles of 48 x 80 it also takes in the edge
        // tiles, of which only half lies inside the map, as 600 / 48 is 12.5 and 600 / 80 is 7.5.
        const QRect corner(520, 530, 80, 70);
        EXPECT_EQ(map.DrawRect(corner), expected.copy(corner)) << qPrintable(options);
        EXPECT_EQ(map.DrawRect(expected.rect()), expected) << qPrintable(options);
    }
}

TEST(BigTiff, RefusesWhatItCannotDecode) {
    // The outer call runs at once and the inner one when the matcher asks for it, so a failure to
    // make the file is not taken for the expected refusal.
    const auto open = [](const QString& path) { return [path] { TBigTiff().Open(path); }; };
    EXPECT_THAT(open(GdalTiff({"-b", "1", "-b", "mask"})), ThrowsMessage<TiffError>(HasSubstr("Only 8 bit")));
    EXPECT_THAT(open(GdalTiff({"-expand", "gray", "-co", "COMPRESS=JPEG"})),
                ThrowsMessage<TiffError>(HasSubstr("Only backbits")));
    // The file is still the JPEG one from the check above: in this mode the size can be read
    // though the pixels cannot be decoded.
    EXPECT_EQ(TTiffFile(HomePath("map.tif"), TiffMode::HeaderOnly).Size(), QSize(600, 600));
    EXPECT_THAT(open(WriteHomeFile("text.tif", "some text")),
                ThrowsMessage<TiffError>(HasSubstr("Invalid TIFF Header")));
    QDir(HomePath()).mkdir("folder.tif");
    EXPECT_THAT(open(HomePath("folder.tif")), ThrowsMessage<TiffError>(testing::AllOf(
                                                  HasSubstr("folder.tif"), HasSubstr(": Error opening Tiff file"))));

    // A file cut short is refused at once, though its directory comes first and its first rows could be read.
    const QByteArray whole = ReadWholeFile(GdalTiff({"-co", "COMPRESS=LZW"}));
    // FF takes the place of the two byte order letters. The complete file with the same mark is
    // read further down, so it is the missing quarter that gets this one refused.
    EXPECT_THAT(open(WriteHomeFile("cut.tif", "FF" + whole.mid(2, whole.size() * 3 / 4))),
                ThrowsMessage<TiffError>(testing::AllOf(HasSubstr("cut.tif"), HasSubstr("Error reading TIFF file"))));
    TBigTiff marked;
    marked.Open(WriteHomeFile("marked.tif", "FF" + whole.mid(2)));
    // Column 3 of row 0 holds 3 / 3 * 7 = 7 in the pattern.
    EXPECT_EQ(marked.Draw({3, 0, 1, 1}).pixelIndex(0, 0), 7);
}

/// A header that libtiff would refuse without saying why is named for what it is: a wrong number or field type as an
/// invalid header, a directory that the file does not hold as a read error.
TEST(BigTiff, NamesWhatIsWrongWithTheHeaderAndTheFirstDirectory) {
    const QByteArray whole = ReadWholeFile(GdalTiff({}));
    const auto little = [](std::uint32_t value) {
        QByteArray bytes(4, '\0');
        qToLittleEndian(value, bytes.data());
        return bytes;
    };
    // The offset of the first directory stands at byte 4 of the header. The patches below write
    // little-endian numbers and so need a file in that order, which GDAL writes by default on a
    // little-endian machine. A directory is a two-byte count followed by entries of twelve bytes:
    // tag, type, count and value.
    const std::uint32_t directory = qFromLittleEndian<std::uint32_t>(whole.constData() + 4);
    const auto withType = [&](std::uint16_t type) {
        QByteArray bytes = whole;
        qToLittleEndian(type, bytes.data() + directory + 2 + 2);
        return bytes;
    };
    const auto withPredictor = [&](std::uint16_t predictor) {
        // The last entry below 317 (PlanarConfiguration, whose default is the same) becomes the predictor, so that
        // the tags stay in order.
        QByteArray bytes = whole;
        // The walk looks one entry ahead and has no other stop, so the directory must hold a tag
        // of 317 or more after its first entry. The entry is then rewritten whole, as one 16 bit
        // number; written as a little-endian 32 bit value, the predictor has its low half first,
        // where a short value is read.
        char* entry = bytes.data() + directory + 2;
        while (qFromLittleEndian<std::uint16_t>(entry + 12) < 317) entry += 12;
        qToLittleEndian<std::uint16_t>(317, entry);
        qToLittleEndian<std::uint16_t>(3, entry + 2);
        qToLittleEndian<std::uint32_t>(1, entry + 4);
        qToLittleEndian<std::uint32_t>(predictor, entry + 8);
        return bytes;
    };
    // Each case spoils one thing and leaves the rest as GDAL wrote it. The cut directory keeps its
    // count, two whole entries and 4 bytes of the third, as 2 + 2 * 12 + 4 is 30; the cut header
    // ends in the middle of the directory's offset.
    const struct {
        const char* Name;
        QByteArray Bytes;
        const char* Says;
    } cases[] = {
        {"number", whole.left(2) + QByteArray("\x2C\0", 2) + whole.mid(4), "Invalid TIFF Header"},
        {"field type", withType(19), "Invalid TIFF Header"},
        {"no type", withType(0), "Invalid TIFF Header"},
        {"directory past the end", whole.left(4) + little(whole.size() + 100) + whole.mid(8),
         "Error reading TIFF file"},
        {"directory cut", whole.left(directory + 30), "Error reading TIFF file"},
        {"header cut", whole.left(6), "Error reading TIFF file"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.Name);
        const QString path = WriteHomeFile("bad.tif", each.Bytes);
        for (const TiffMode mode : {TiffMode::Strict, TiffMode::HeaderOnly}) {
            EXPECT_THAT([&] { TTiffFile(path, mode); },
                        ThrowsMessage<TiffError>(testing::AllOf(HasSubstr("bad.tif"), HasSubstr(each.Says))));
        }
    }
    // A predictor that is not the standard's is refused in either mode; the two of the standard stay readable.
    const QString predicted = WriteHomeFile("three.tif", withPredictor(3));
    for (const TiffMode mode : {TiffMode::Strict, TiffMode::HeaderOnly}) {
        EXPECT_THAT([&] { TTiffFile(predicted, mode); }, ThrowsMessage<TiffError>(HasSubstr("Unsupported TIFF file")));
    }
    // The pixels were not written with this predictor, so only the size is compared.
    EXPECT_EQ(TTiffFile(WriteHomeFile("two.tif", withPredictor(2)), TiffMode::HeaderOnly).Size(), QSize(600, 600));
}

TEST(BigTiff, ReadsOneRowAndMoreThanSixteenBitsOfRows) {
    for (const QImage& image : {GreyPattern(301, 1), GreyPattern(2, 70'000)}) {
        WritePackBitsTiff(image, HomePath("out.tif"));
        TBigTiff map;
        map.Open(HomePath("out.tif"));
        EXPECT_EQ(map.ImageSize(), image.size());
        EXPECT_EQ(map.Draw(image.rect()), image);
    }
}

TEST(GeoTiff, AgreesWithGdalOnWherePixelsLie) {
    const std::pair<QString, QString> cases[] = {
        {"+proj=merc +lon_0=15 +lat_ts=54 +x_0=500000 +y_0=-100000 +datum=WGS84", "510000 4200000 516000 4194000"},
        {"+proj=merc +lon_0=110 +k=0.997 +x_0=3900000 +y_0=900000 +datum=WGS84", "4000000 500000 4006000 494000"},
        {"EPSG:32733", "500000 7000000 506000 6994000"},
        {"EPSG:4326", "179 -16 181 -18"},
        // Systems that the file defines by their parameters, in feet too, on a datum of a code or an ellipsoid.
        {"+proj=tmerc +lat_0=31 +lon_0=-81 +k=0.9999 +x_0=200000 +y_0=0 +datum=WGS84 +units=us-ft",
         "600000 400000 620000 380000"},
        {"+proj=utm +zone=18 +south +ellps=WGS84", "500000 7000000 506000 6994000"},
        {"+proj=lcc +lat_1=49 +lat_2=77 +lat_0=49 +lon_0=-95 +x_0=0 +y_0=0 +datum=WGS84", "-10000 50000 -4000 44000"},
        {"+proj=lcc +lat_1=46.8 +lat_0=46.8 +lon_0=2.337229166667 +k_0=0.99987742 +x_0=600000 +y_0=2200000 "
         "+datum=WGS84",
         "600000 2200000 606000 2194000"}};
    for (const auto& [system, corners] : cases) {
        const QString path = GdalTiff(Placed(system, corners) << "-co"
                                                              << "ENDIANNESS=BIG");
        // The tool answers with longitude before latitude, while LatLonToPixel takes latitude
        // first. The remainder brings the longitude into -180 to 180: on the map from 179 to 181
        // degrees, column 450 lies at 180.5, which becomes -179.5.
        const auto words = RunTool("gdaltransform", {"-t_srs", "EPSG:4326", path}, "450 200\n").split(' ');
        const auto record = LoadTiffRecord(path);
        ASSERT_TRUE(record) << qPrintable(system);
        const TDoublePoint pixel =
            record->LatLonToPixel({words[1].toDouble(), std::remainder(words[0].toDouble(), 360)});
        EXPECT_LT(std::hypot(pixel.X - 450, pixel.Y - 200), 0.05) << qPrintable(system);
    }
}

TEST(GeoTiff, AMatrixWithoutRotationPlacesTheMapAsGdalDoes) {
    // 5 km a pixel from 9000 km west of 80 W and 4000 km north of the equator.
    const std::vector<double> northUp{5000, 0, 0, -9'000'000, 0, -5000, 0, 4'000'000, 0, 0, 0, 0, 0, 0, 0, 1};
    const QString path = MatrixTiff(northUp);
    const auto words = RunTool("gdaltransform", {"-t_srs", "EPSG:4326", path}, "450 200\n").split(' ');
    const auto record = LoadTiffRecord(path);
    ASSERT_TRUE(record);
    const TDoublePoint pixel = record->LatLonToPixel({words[1].toDouble(), words[0].toDouble()});
    EXPECT_LT(std::hypot(pixel.X - 450, pixel.Y - 200), 0.05) << pixel.X << " " << pixel.Y;

    // Element 1 is the share of the row in X, so 100 slants the map; a positive element 5 makes
    // the rows run north. Either one leaves the file without a record, rather than with a map in
    // the wrong place.
    std::vector<double> turned = northUp;
    turned[1] = 100;
    EXPECT_FALSE(LoadTiffRecord(MatrixTiff(turned)));
    std::vector<double> upsideDown = northUp;
    upsideDown[5] = 5000;
    EXPECT_FALSE(LoadTiffRecord(MatrixTiff(upsideDown)));
}

TEST(GeoTiff, UnsupportedProjectionsAreNotGeoreferenced) {
    // The last system is a UTM zone, a projection that is read elsewhere in these tests; here its
    // unit of kilometres is what rules it out.
    for (const char* system :
         {"+proj=aea +lat_1=29.5 +lat_2=45.5 +lon_0=-96 +datum=WGS84",
          "+proj=stere +lat_0=90 +lat_ts=70 +lon_0=-45 +datum=WGS84", "+proj=utm +zone=18 +datum=WGS84 +units=km"}) {
        EXPECT_FALSE(LoadTiffRecord(GdalTiff(Placed(system, "5000 9000 6000 8000")))) << system;
    }
}

TEST(GeoTiff, ASystemOfItsOwnLiesOnTheDatumOrEllipsoidThatItNames) {
    const QString british = "+proj=tmerc +lat_0=49 +lon_0=-2 +k=0.9996012717 +x_0=400000 +y_0=-100000 ";
    const auto named = LoadTiffRecord(GdalTiff(Placed(british + "+datum=OSGB36", "500000 200000 506000 194000")));
    ASSERT_TRUE(named);
    EXPECT_EQ(named->Datum.Name, GridDatum(GridDatumId::Osgb36).Name);
    // The same shift written out: the map lies where the named datum puts it, within a few centimetres.
    const auto shifted = LoadTiffRecord(
        GdalTiff(Placed(british + "+ellps=airy +towgs84=446.448,-125.157,542.06,0.1502,0.247,0.8421,-20.4894",
                        "500000 200000 506000 194000")));
    ASSERT_TRUE(shifted);
    const TLatLong corner = named->PixelToLatLon({0, 0});
    EXPECT_LT(GreatCircleDistanceBearing(shifted->PixelToLatLon({0, 0}), corner).Distance, 0.05);
    const auto hayford =
        LoadTiffRecord(GdalTiff(Placed("+proj=utm +zone=18 +south +ellps=intl", "500000 7000000 506000 6994000")));
    ASSERT_TRUE(hayford);
    EXPECT_EQ(hayford->Datum.Ellipsoid().SemiMajorAxis, 6378388);
    EXPECT_EQ(hayford->Projection()->Params().Zone, 18);
}

TEST(GeoTiff, TheMetadataFileGivesTheBorder) {
    // The map covers 6 degrees with 600 pixels, 100 to the degree. West 11 is thus column 100, and
    // north 45.25 is row (46 - 45.25) * 100 = 75. The text mixes case, line ends, tabs and missing
    // blanks on purpose, since the values must be found in spite of them.
    const QString path = GdalTiff(Placed("EPSG:4326", "10 46 16 40"));
    WriteHomeFile("metadata/map.fgd",
                  " 1.5.1.1\tWest Bounding Coordinate:  11\r\n1.5.1.2 EAST BOUNDING COORDINATE: 15\n"
                  "1.5.1.3 NORTH BOUNDING COORDINATE:45.25\n1.5.1.4 SOUTH BOUNDING COORDINATE: 41\n");
    EXPECT_EQ(LoadTiffRecord(path).value().BorderPolygon.at(0).Pixel(), QPoint(100, 75));
}

TEST(GeoTiff, ReadsChartKeysAndSurvivesBadOnes) {
    // After a header of four numbers, whose last is the count of keys, each key takes four: its
    // number, where the value lies, how many values, and the value or its index. Location 0 means
    // that the value stands in the key itself, 34736 that it lies in DoubleParams. The last key
    // thus takes twelve numbers from index 1, three points of column, row, longitude and latitude.
    // The first two lie half a pixel apart, and two points remain.
    TGeoTiffTags tags{.KeyDirectory{1, 1,    0,     6, 1024, 0, 1,     2,     2048, 0, 1,     4326,  2054, 0,
                                    1, 9103, 47009, 0, 1,    1, 47018, 34736, 1,    0, 47023, 34736, 12,   1},
                      .DoubleParams{80000.2, 0, 0, 10, 50, 0.5, 0, 11, 50, 99, 0, 12, 50},
                      .TiePoints{0,   0,    0, 600, 3000, 0, 9,   0,    0, 660, 3000, 0, 9, 9, 0,
                                 660, 2940, 0, 0,   9,    0, 600, 2940, 0, 0,   9,    0, 1, 1, 0}};
    // Reads the tags as they stand at the time of the call into a new map, so that nothing from an
    // earlier reading can hide a failure.
    const auto read = [&tags] {
        TTiffGeoreference map;
        ReadGeoKeys(tags, map);
        return map;
    };
    const TTiffGeoreference chart = read();
    EXPECT_EQ(chart.DepthUnits, "Fathoms");
    EXPECT_EQ(chart.Scale, 80000);
    ASSERT_EQ(chart.TiePoints.size(), 2);
    EXPECT_EQ(chart.TiePoints[1].Location, (TLatLong{50, 12}));
    ASSERT_EQ(chart.BorderPoints.size(), 4);
    // The tie points are in minutes of arc, and 2940 / 60 is 49 degrees. The fifth tie point
    // repeats the pixel of the fourth and adds no corner.
    EXPECT_NEAR(chart.BorderPoints[2].Location.Latitude, 49, 1e-9);

    // The last key needs the indexes 1 to 12, and now the list ends at 11.
    tags.DoubleParams.pop_back();
    EXPECT_FALSE(read().Projection);
    tags.KeyDirectory[3] = 500;
    EXPECT_FALSE(read().Projection);
}

TEST(GeoTiff, FourModelTiePointsGiveBorderPointsAtWholePixels) {
    // Each tie point is six numbers: column, row, height, then longitude, latitude, height. The
    // pixels are rounded to the nearest whole one, so 0.3, 0.6 becomes 0, 1 and 599.8, 399.6
    // becomes 600, 400.
    TGeoTiffTags tags{.KeyDirectory{1, 1, 0, 3, 1024, 0, 1, 2, 2048, 0, 1, 4326, 2054, 0, 1, 9102},
                      .TiePoints{0.3,   0.6,   0, 10, 50, 0, 599.7, 0.2,   0, 11, 50, 0,
                                 599.8, 399.6, 0, 11, 49, 0, 0.4,   399.3, 0, 10, 49, 0}};
    TTiffGeoreference map;
    ReadGeoKeys(tags, map);
    ASSERT_EQ(map.BorderPoints.size(), 4);
    std::vector<TDoublePoint> pixels;
    for (const TRefPoint& point : map.BorderPoints) pixels.push_back(point.Pixel);
    EXPECT_EQ(pixels, (std::vector<TDoublePoint>{{0, 1}, {600, 0}, {600, 400}, {0, 399}}));
    EXPECT_EQ(map.BorderPoints[2].Location, (TLatLong{49, 11}));
}

TEST(GeoTiff, AUtmCodeKeepsItsZoneWhenTheFileAlsoNamesTheTransverseMercator) {
    // Projected, the code of UTM zone 33 north, and the projection method 1 beside it.
    TGeoTiffTags tags{.KeyDirectory{1, 1, 0, 3, 1024, 0, 1, 1, 3072, 0, 1, 32633, 3075, 0, 1, 1},
                      .TiePoints{0, 0, 0, 500000, 6000000, 0},
                      .PixelScale{10, 10, 0}};
    TTiffGeoreference map;
    map.Size = {1000, 1000};
    ReadGeoKeys(tags, map);
    ASSERT_TRUE(map.Projection);
    EXPECT_EQ(map.Projection->Params().Zone, 33);
    // An easting of 500000 is the middle of a UTM zone, and zone 33 has its meridian at 33 * 6 -
    // 183 = 15 degrees. A plain transverse Mercator without a zone would not give this.
    const TLatLong corner = map.Projection->XYToWgs84({500000, 6000000});
    EXPECT_NEAR(corner.Longitude, 15, 1e-6) << "on the zone's meridian";
    EXPECT_NEAR(corner.Latitude, 54.148, 0.001);
}

TEST(GeoTiff, APlainTiffIsPlacedByTheUtmZoneThatItsWorldFileNames) {
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    const QString path = HomePath("bay.tif");
    ASSERT_TRUE(picture.save(path));
    // 10 m a pixel from 500 km east and 4500 km north in zone 18, with the map's name after the six numbers.
    WriteHomeFile("bay.tfw", "10\n0\n0\n-10\n500000\n4500000\nPR=UTM\nZN=18T\nDM=WGS84\nNM=Bay\nSC=24000\n");
    const auto record = LoadTiffRecord(path);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->Name, "Bay");
    EXPECT_EQ(record->Scale, 24000);
    // 500 km east is the zone's central meridian, 75 W.
    const TLatLong corner = record->PixelToLatLon({0, 0});
    // A thousandth of a degree is about 84 m here, more than eight pixels, so it does not matter
    // whether the position means the corner of the first pixel or its centre.
    EXPECT_NEAR(corner.Longitude, -75, 1e-3);
    EXPECT_NEAR(corner.Latitude, 40.65, 0.01);
}

}  // namespace
