/*
 * Follows a map image from its georeference to the pixel of a location. The first tests parse
 * world and JPR files from text; the others build records from JPR, world file or GeoTIFF data and
 * compare pixels and borders with values worked out by hand or read from samples. Load writes its
 * text to one and the same file in the home folder, so each call replaces the file of the call
 * before.
 */
#include <QJsonArray>
#include <QJsonObject>

#include "geodesy/datums/grid_datums.h"
#include "maprecord/calibration_file.h"
#include "maprecord/tiff_georeference.h"
#include "support/test_support.h"

using testing::StrEq;
using testing::ThrowsMessage;

namespace {

TTiffTFW Load(const QByteArray& text) {
    TTiffTFW file;
    file.LoadFromJprFile(WriteHomeFile("sheet.jpr", text));
    return file;
}

const TDatum& Nad27() {
    return GridDatum(GridDatumId::Nad27);
}

/// The pixel of a location after the record has been stored and read.
TDoublePoint StoredPosition(const TCvnMapInfo& record, const TLatLong& location) {
    // Writing the record and reading it back shows that the placement survives storage, not just
    // that it was right in memory.
    TCvnMapInfo read;
    read.ReadRecord(record.WriteRecord());
    return read.LatLonToPixel(location);
}

QPoint StoredPixel(const TCvnMapInfo& record, const TLatLong& location) {
    return RoundToPixel(StoredPosition(record, location));
}

}  // namespace

TEST(CalibrationFile, ReadsTheSixNumbersOfAWorldFile) {
    // Comment and blank lines are skipped; a decimal comma, a bare leading point, an exponent and
    // mixed line ends are accepted. For pixel (10, 20), x is 0.5*10 - 2*20 + 450000 = 449965 and y
    // is 0.25*10 - 1*20 + 200.5 = 183.
    const TTiffTFW file = Load("// note\r\n\r\n0,5\r\n.25\r\n-2\n -1.0 \n4.5e+05\r+200.5");
    EXPECT_TRUE(file.Valid);
    EXPECT_EQ(file.ImageToWorld(10, 20), (TDoublePoint{449'965, 183}));
    EXPECT_FALSE(file.HasNamedHeader());
    // Six good numbers are there even without the x, so an unreadable line spoils the file instead
    // of being skipped. Bad content only leaves Valid false, while a missing file throws.
    EXPECT_FALSE(Load("1\n0\nx\n-1\n5\n6\n7").Valid);
    EXPECT_THROW(TTiffTFW().LoadFromJprFile(HomePath("none.jpr")), ECorvane);
}

TEST(CalibrationFile, ReadsKeysAndPoints) {
    const TTiffTFW file = Load(
        "rp1=10,20,1,2\nnm= Bay \nSC=24000\nPR=transverse mercator\nPP=9\nP2=0.9996\nP3=-7\nP4=500000\n NM=no\nCR=\n"
        "ST=0.001\nDM=WGS84\nET=31/02/2004\nDT=29/02/2004\nVG1=.5,10\nVP12=3,4\nRP2=11,21,5,6");
    EXPECT_TRUE(file.HasNamedHeader());
    EXPECT_EQ(file.MapName, "Bay");
    EXPECT_EQ(file.Scale, 24000);
    EXPECT_EQ(file.DateET, 0);
    EXPECT_EQ(file.DateDT, ToDateTime(QDate(2004, 2, 29)));
    ASSERT_EQ(file.RefPoints.size(), 2u);
    // ST is added to the latitude, 10 + 0.001, although it stands after RP1 in the file. The
    // polygon point below keeps its 0.5.
    EXPECT_DOUBLE_EQ(file.RefPoints[0].Lat, 10.001);
    EXPECT_EQ(file.PolygonLatLon, (TLatLongArray{{0.5, 10}}));
    // The 12 in VP12 is no index: the only point given becomes the first.
    EXPECT_EQ(file.PolygonPixels, (std::vector{QPoint(3, 4)}));
    // On the equator and the central meridian, 9 degrees, the projection itself yields zero, so
    // what is left is the false easting P4 and the false northing P3.
    EXPECT_EQ(RoundToPixel(file.CreateProjection()->LatLonToXY({0, 9})), QPoint(500'000, -7));
    EXPECT_FALSE(Load("PR=Swedish").Datum.IsWGS84());
    EXPECT_FALSE(Load("PR=Other").Valid);
}

TEST(CalibrationFile, ReadsZonesWithAndWithoutALetter) {
    // The letter is a latitude band, in either case: T lies north of the equator and G south of
    // it. Without a letter the zone is taken as northern.
    for (const auto& [text, zone, south] : {std::tuple{"33T", 33, false}, {"33g", 33, true}, {"17", 17, false}}) {
        const TProjectionParams params = Load(QByteArray("PR=UTM\nZN=") + text).CreateProjection()->Params();
        EXPECT_EQ(params.Zone, zone);
        EXPECT_EQ(params.South, south);
    }
}

TEST(CalibrationFile, RefusesDamagedPoints) {
    // Too many or unreadable numbers give the general message, too few name the kind of point. The
    // texts are compared exactly, capitals included.
    for (const auto& [line, message] : {std::pair{"RP1=1,2,3,4,5", "Invalid JPR File"},
                                        {"RP1=1,2,3", "Invalid Reference Point In JPR File"},
                                        {"VG1=1", "Invalid Polygon Point in JPR File"},
                                        {"VP1=1,x", "Invalid JPR File"}}) {
        EXPECT_THAT([line] { Load(line); }, ThrowsMessage<ECorvane>(StrEq(message)));
    }
}

TEST(ImageRecords, EveryLoaderHonoursRotationTermsAndTheDatum) {
    const QSize size(1000, 800);
    // The two reference points contradict the six numbers, which have to win. The S in 18S is a
    // northern band, not a mark for south, so the location below uses the plain zone 18.
    const TTiffTFW file = Load("2\n0.5\n0.5\n-2\n480000\n4400000\nPR=UTM\nZN=18S\nDM=NAD27\nRP1=1,1,0,0\nRP2=2,2,9,9");
    const TLatLong location = TProjUTM({.Zone = 18}, &Nad27()).XYToWgs84(file.ImageToWorld(700, 600));
    // Carries no datum, so the two loaders that get it must apply the NAD27 passed beside it, or
    // the location lands on another pixel.
    const TProjUTM withoutDatum({.Zone = 18});

    std::array<TCvnMapInfo, 3> records;
    records[0].LoadFromJpr("a.png", size, file);
    records[1].LoadFromJpegWorldFile("a.jpg", size, file, 24000, Nad27(), withoutDatum);
    records[2].LoadFromTfw("a.tif", size, file.FileName, 24000, Nad27(), withoutDatum);
    for (const TCvnMapInfo& record : records) {
        // The file places the centre of the pixel, half a pixel inside its outer corner.
        const TDoublePoint pixel = StoredPosition(record, location);
        EXPECT_NEAR(pixel.X, 700.5, 0.01);
        EXPECT_NEAR(pixel.Y, 600.5, 0.01);
        EXPECT_EQ(record.BorderPolygon.at(2).Pixel(), QPoint(1000, 800));
        // The length of one pixel step with the rotation term: the root of 2*2 + 0.5*0.5, about
        // 2.06.
        EXPECT_NEAR(record.MetresPerPixel, 2.06, 0.01);
    }
    EXPECT_THROW(records[0].LoadFromJpr("a.png", {}, file), ECorvane);
    // Valid numbers without a projection are not enough for this loader. The call also overwrites
    // the file that LoadFromTfw reads above, so it has to come last.
    EXPECT_THROW(records[0].LoadFromJpr("a.png", size, Load("1\n0\n0\n-1\n5\n6")), ECorvane);
}

TEST(ImageRecords, AJprFileBringsItsOwnPointsAndBorder) {
    // The points set 100 pixels to a degree from 10 north, 20 east. VG3 at 9.1, 20.5 therefore
    // falls on x 50, y 90, and VP3 at y 50 on latitude 9.5.
    const QByteArray points = "PR=Equirectangular\nRP1=10,20,0,0\nRP2=10,21,100,0\nRP3=9,20,0,100\n";
    TCvnMapInfo record;
    record.LoadFromJpr("a.png", {100, 100}, Load(points + "VG1=9.9,20.1\nVG2=9.9,20.9\nVG3=9.1,20.5"));
    EXPECT_EQ(record.BorderPolygon.at(2), (TPolyPt{9.1, 20.5, 50, 90}));
    record.LoadFromJpr("a.png", {100, 100}, Load(points + "VP1=0,0\nVP2=50,0\nVP3=0,50"));
    // The record is loaded for the second time, so three points show that the old ones were
    // replaced and not added to.
    EXPECT_EQ(record.RefPoints.size(), 3u);
    EXPECT_NEAR(record.BorderPolygon.at(2).Lat, 9.5, 1e-9);
}

TEST(ImageRecords, AGeoTiffIsPlacedByItsTiePointAndScale) {
    const TProjUTM utm({.Zone = 18}, &Nad27());
    TTiffGeoreference tiff;
    tiff.FileName = "/maps/quad.tif";
    tiff.Size = {1000, 800};
    tiff.Datum = Nad27();
    tiff.Projection = utm.Clone();
    tiff.TiePoints = {{.Pixel = {10, 20}, .Grid = {480'000, 4'400'000}, .Location = {}}};
    tiff.PixelScale = {2, 3};
    TCvnMapInfo record;
    record.LoadFromTiffFile(tiff);
    EXPECT_EQ(record.Name, "quad");
    // 1000 m east at 2 m a pixel is 500 columns, 1500 m south at 3 m is 500 rows; added to the tie
    // pixel (10, 20) this gives (510, 520).
    EXPECT_EQ(StoredPixel(record, utm.XYToWgs84({481'000, 4'398'500})), QPoint(510, 520));
    EXPECT_EQ(record.BorderPolygon.at(2).Pixel(), QPoint(999, 799));

    // Taken in the datum of the sheet, not in WGS84, and expected unchanged in the border. 200 m
    // east and 300 m south are 100 pixels each, so the corner is (110, 120).
    const TLatLong northWest = utm.XYToLatLon({480'200, 4'399'700});
    tiff.BoundingBox = {northWest.Latitude, northWest.Longitude, northWest.Latitude - 0.01, northWest.Longitude + 0.01};
    record.LoadFromTiffFile(tiff);
    EXPECT_EQ(record.BorderPolygon.at(0), (TPolyPt{northWest.Latitude, northWest.Longitude, 110, 120}));
}

TEST(ImageRecords, FindsTheNearestMetadataFile) {
    const QString tiff = WriteHomeFile("disc/data/quad.tif", "");
    EXPECT_FALSE(FindTiffMetadataFile(tiff));
    // Runs from the farthest place to the nearest while the earlier files stay, so each new file
    // has to win over those before it. Upper and lower case may differ from the image's name.
    for (const char* name : {"disc/metadata/QUAD.fgd", "disc/data/METADATA/quad.FGD", "disc/data/quad.fgd"}) {
        const QString written = WriteHomeFile(name, "");
        EXPECT_EQ(QFileInfo(FindTiffMetadataFile(tiff).value_or("")), QFileInfo(written)) << name;
    }
}

TEST(ImageRecords, RealWorldFilesPutTheCornersInPlace) {
    REQUIRE_SAMPLES();
    const QJsonDocument expected = ReadSampleJson("worldfile/expected.json");
    for (const auto& [image, worldFile] : {std::pair{"drg.png", "drg.pgw"}, {"o39075g2.tif", "o39075g2.tfw"}}) {
        const QJsonValue sheet = expected[image];
        TCvnMapInfo record;
        record.LoadFromTfw(image, {sheet["width"].toInt(), sheet["height"].toInt()},
                           SamplePath("worldfile/") + worldFile, 24000, Nad27(), TProjUTM({.Zone = 18}));
        // Without this check an empty list of corners would let the loop below pass without
        // comparing anything.
        ASSERT_FALSE(sheet["corners"].toArray().isEmpty());
        for (const QJsonValue corner : sheet["corners"].toArray()) {
            const TDoublePoint pixel =
                record.LatLonToPixel({corner["wgs84"][0].toDouble(), corner["wgs84"][1].toDouble()});
            EXPECT_NEAR(pixel.X, corner["x"].toDouble(), 0.05) << image;
            EXPECT_NEAR(pixel.Y, corner["y"].toDouble(), 0.05) << image;
        }
    }
}
