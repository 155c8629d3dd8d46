/*
 * Builds the older library's fixed-size binary records in memory and checks what TCvn2Map and
 * TCvn2Lib make of them. TLegacyRecord starts as a valid north-up map of 1000 by 800 pixels, one
 * degree each way, so a test changes only the fields it is about and takes its expected numbers
 * from the rest. The fixture keeps its files in a temporary folder and tells a map where the
 * polygon file is before the record is decoded. A test that needs polygon points must therefore
 * write that file before it calls Read. The last test hands such maps to the selection dialog and
 * drives it through its child widgets.
 */
#include "maplibrary/legacy/legacy_library.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <cmath>

#include "maplibrary/legacy/ui/select_legacy_map.h"
#include "platform/byte_stream.h"
#include "support/dialog_script.h"
#include "support/test_support.h"

namespace {

/// A record of "index.cvn" as the older library wrote it.
struct TLegacyRecord {
    QByteArray FileName = "C:\\Maps\\chart.tif";
    QByteArray Name = "Harbour";
    int Projection = 1;
    // Row by row, not round the image: top left, top right, bottom left, bottom right. The border
    // test expects the last two to come back the other way round, or the polygon would cross
    // itself.
    std::array<QPoint, 4> Corners{QPoint(0, 0), QPoint(1000, 0), QPoint(0, 800), QPoint(1000, 800)};
    /// Counted from the image bottom.
    std::array<QPointF, 3> Pixels{QPointF(0, 800), QPointF(1000, 800), QPointF(0, 0)};
    // Paired with Pixels by index: (0, 800) from the bottom is the top left corner at 10 north, 0
    // east. Across, 1000 pixels make one degree of longitude; down, 800 make one of latitude.
    std::array<TLatLong, 3> Locations{TLatLong{10, 0}, TLatLong{10, 1}, TLatLong{9, 0}};
    int Width = 1000, Height = 800;
    QByteArray SingleParameter = QByteArray(6, 0);
    int PolygonCount = 0;
    int PolygonOffset = 0;

    // Lays the fields at fixed offsets over zeros. Each write must replace exactly as many bytes
    // as it puts in, since replacing with another length would shift whatever follows.
    QByteArray Bytes() const {
        QByteArray record(LegacyRecordSize, 0);
        const auto text = [&](int at, const QByteArray& value) {
            // One length byte, then the characters with no terminator: "Harbour" puts 7 at 131 and
            // its letters at 132 to 138. No length is checked here, and a FileName of more than
            // 128 characters would run into the name at 131.
            record[at] = char(value.size());
            record.replace(at + 1, value.size(), value);
        };
        const auto put = [&](int at, const ByteWriter& out) { record.replace(at, out.Size(), out.Data()); };
        text(2, FileName);
        text(131, Name);
        text(196, "Description");
        put(294, ByteWriter().I16(Projection));
        ByteWriter corners;
        for (const QPoint& corner : Corners) corners.I16(corner.x()).I16(corner.y());
        put(296, corners);
        text(312, "WGS 84");
        for (int i = 0; i < 3; ++i) {
            // Each pixel takes 17 bytes, a leading byte and two doubles of 8, so three of them end
            // at 494 + 51 = 545, where the positions begin.
            put(494 + 17 * i, ByteWriter().U8(0).F64(Pixels[i].x()).F64(Pixels[i].y()));
            put(545 + 16 * i, ByteWriter().F64(Locations[i].Latitude).F64(Locations[i].Longitude));
        }
        // SingleParameter must stay six bytes long. Another length would change the size of the
        // record, and with it the start of every record joined on after it.
        record.replace(653, 6, SingleParameter);
        put(723, ByteWriter().I32(Width).I32(Height));
        put(812, ByteWriter().I16(PolygonCount));
        put(814, ByteWriter().I32(PolygonOffset));
        return record;
    }
};

class LegacyLibrary : public ::testing::Test {
protected:
    // The file closes when the function returns, so its bytes are on the disk before a caller
    // opens the path.
    QString Write(const QString& name, const QByteArray& bytes) {
        const QString path = folder_.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // ReadRecord is given bytes alone, so the polygon file's path has to be set first. The file
    // itself may be absent for a map without polygon points.
    TCvn2Map Read(const TLegacyRecord& record) {
        TCvn2Map map;
        map.PolyFileName = folder_.filePath("Poly.Cvn");
        map.ReadRecord(record.Bytes());
        return map;
    }

    QTemporaryDir folder_;
};

TEST_F(LegacyLibrary, ReadsWholeRecordsInUseAndDropsThoseThatCannotBeGeoreferenced) {
    TLegacyRecord unused;
    unused.Name.clear();
    TLegacyRecord unknownProjection;
    unknownProjection.Projection = 29;
    TLegacyRecord colinear;
    // Three points on one line leave the direction across it undetermined, so no calibration can
    // be solved from them.
    colinear.Pixels = {QPointF(0, 0), QPointF(100, 100), QPointF(200, 200)};
    TLegacyRecord second;
    second.Name = "Second";
    // Five whole records and ten stray bytes. Only the first and the fifth are usable, and the
    // incomplete tail must be neither read as a map nor reported as an error.
    const QByteArray bytes = TLegacyRecord().Bytes() + unused.Bytes() + unknownProjection.Bytes() + colinear.Bytes() +
                             second.Bytes() + QByteArray(10, 'x');
    TCvn2Lib library;
    library.LoadFromFile(Write("index.cvn", bytes));
    ASSERT_EQ(library.GetCount(), 2);
    EXPECT_EQ(library.GetMap(0)->Name, "Harbour");
    EXPECT_EQ(library.GetMap(0)->UpperName, "HARBOUR");
    EXPECT_EQ(library.GetMap(1)->Name, "Second");
    EXPECT_EQ(library.GetMap(2), nullptr);

    TCvn2Lib missing;
    missing.LoadFromFile(folder_.filePath("none.cvn"));
    EXPECT_EQ(missing.GetCount(), 0);
}

TEST_F(LegacyLibrary, ChartsTakeTheirBorderFromThePolygonFileAndOtherMapsTheirCorners) {
    ByteWriter polygon;
    polygon.I32(0x7FFF7FFF);  // another chart's point before this one's
    for (const QPoint& point : {QPoint(10, 20), QPoint(900, 20), QPoint(950, 400), QPoint(900, 780), QPoint(10, 780)})
        polygon.I16(point.x()).I16(point.y());
    Write("Poly.Cvn", polygon.Data());
    TLegacyRecord chart;
    chart.FileName = "C:\\Charts\\chart.KAP";
    chart.PolygonCount = 5;
    // Skips the four bytes of the foreign point; an offset of 0 would make that the first of the
    // five.
    chart.PolygonOffset = 4;
    const TCvn2Map kap = Read(chart);
    ASSERT_EQ(kap.GetPolyPointCount(), 5);
    // The file counts y from the bottom: the stored (10, 20) becomes 800 - 20 = 780.
    EXPECT_EQ(kap.GetPolyPoint(0), (TDoublePoint{10, 780}));
    EXPECT_EQ(kap.GetPolyPoint(2), (TDoublePoint{950, 400}));
    EXPECT_THROW(kap.GetPolyPoint(5), ECorvane);

    const TCvn2Map tif = Read(TLegacyRecord());
    ASSERT_EQ(tif.GetPolyPointCount(), 4);
    EXPECT_EQ(tif.GetPolyPoint(1), (TDoublePoint{1000, 0}));
    EXPECT_EQ(tif.GetPolyPoint(2), (TDoublePoint{1000, 800}));
    EXPECT_EQ(tif.GetPolyPoint(3), (TDoublePoint{0, 800}));
}

TEST_F(LegacyLibrary, CalibrationTiesItsPixelsToItsPositions) {
    const TCvn2Map map = Read(TLegacyRecord());
    // The calibration pixels are counted from the top once read.
    EXPECT_EQ(map.RefPixels[2].Y, 800);
    for (int i = 0; i < 3; ++i) {
        const TLatLong location = map.PixelToLatLon(map.RefPixels[i]);
        EXPECT_NEAR(location.Latitude, map.RefLatLons[i].Latitude, 1e-9);
        EXPECT_NEAR(location.Longitude, map.RefLatLons[i].Longitude, 1e-9);
        const TDoublePoint pixel = map.LatLonToPixel(map.RefLatLons[i]);
        EXPECT_NEAR(pixel.X, map.RefPixels[i].X, 1e-6);
        EXPECT_NEAR(pixel.Y, map.RefPixels[i].Y, 1e-6);
    }
    // A degree of longitude at 9.5 degrees north is about 110 km over 1000 pixels.
    EXPECT_NEAR(map.MetresPerPixel, 110, 2);
    // The image spans 0 to 1 degree east, so 0.5 lies inside and 1.5 half a degree beyond its
    // right edge.
    EXPECT_TRUE(map.ContainsLatLon({9.5, 0.5}));
    EXPECT_FALSE(map.ContainsLatLon({9.5, 1.5}));
    EXPECT_NEAR(map.NorthAngleAt(500, 400), 0, 1e-3);

    const QByteArray stored = map.Calibration.SaveToString();
    EXPECT_EQ(stored.size(), 97);
    EXPECT_EQ(stored[0], 1);
}

TEST_F(LegacyLibrary, NorthAngleFollowsTheImage) {
    TLegacyRecord turned;
    // North lies to the image's right: x grows with latitude, y (from the bottom) with longitude.
    turned.Pixels = {QPointF(0, 0), QPointF(1000, 0), QPointF(0, 800)};
    // Longitude falls to -0.8 on the way up, so west is at the top and north a quarter turn
    // clockwise from it: 90 and not -90.
    turned.Locations = {TLatLong{9, 0}, TLatLong{10, 0}, TLatLong{9, -0.8}};
    const TCvn2Map map = Read(turned);
    EXPECT_NEAR(map.NorthAngleAt(500, 400), 90, 0.5);
}

TEST_F(LegacyLibrary, RescalingToTheStoredSizeChangesNothingAndToHalfHalvesEveryPixel) {
    TCvn2Map same = Read(TLegacyRecord());
    const TCvn2Map original = Read(TLegacyRecord());
    same.ScaleToImageSize(1000, 800);
    // Compared exactly, not nearly: a factor of 1 must not disturb the numbers at all.
    EXPECT_EQ(same.RefPixels, original.RefPixels);
    EXPECT_EQ(same.Polygon, original.Polygon);
    EXPECT_DOUBLE_EQ(same.MetresPerPixel, original.MetresPerPixel);

    TCvn2Map half = Read(TLegacyRecord());
    half.ScaleToImageSize(500, 400);
    EXPECT_EQ(half.GetPolyPoint(2), (TDoublePoint{500, 400}));
    EXPECT_EQ(half.RefPixels[1], (TDoublePoint{500, 0}));
    EXPECT_EQ(half.RefPixels[2], (TDoublePoint{0, 400}));
    // Half as many pixels cover the same ground, so each covers twice as much, about 220 metres in
    // place of 110.
    EXPECT_NEAR(half.MetresPerPixel, 2 * original.MetresPerPixel, 0.5);
    const TLatLong corner = half.PixelXYToLatLon(500, 400);
    EXPECT_NEAR(corner.Latitude, 9, 1e-9);
    EXPECT_NEAR(corner.Longitude, 1, 1e-9);
}

TEST_F(LegacyLibrary, BorderTestHoldsOnEdgesAndOutside) {
    const TCvn2Map map = Read(TLegacyRecord());
    const struct {
        double x, y;
        bool inside;
    } cases[] = {
        {500, 400, true}, {500, 0, true}, {500, 800, true}, {-1, 400, false}, {1001, 400, false}, {500, 801, false},
    };
    // The border belongs to the map: y = 0 and y = 800 count as inside, while one pixel beyond,
    // 801 or -1, is outside.
    for (const auto& c : cases) EXPECT_EQ(map.PointInBorder(c.x, c.y), c.inside) << c.x << ", " << c.y;
    EXPECT_EQ(map.GetCenterPixel(), QPoint(500, 400));
}

TEST_F(LegacyLibrary, SinusoidalTakesItsSixByteParameter) {
    TLegacyRecord sinusoidal;
    sinusoidal.Projection = 5;
    // 15 = 1.875 * 2^3, and negated: the sign is the top bit of the last byte.
    sinusoidal.SingleParameter = QByteArray::fromHex("840000000070");
    EXPECT_DOUBLE_EQ(Read(sinusoidal).Projection->Params().CentralMeridian, 15);
    // 0xF0 is 0x70 with 0x80 added, which changes the sign and leaves the magnitude at 15.
    sinusoidal.SingleParameter = QByteArray::fromHex("8400000000F0");
    EXPECT_DOUBLE_EQ(Read(sinusoidal).Projection->Params().CentralMeridian, -15);
}

TEST_F(LegacyLibrary, MapRecordConvertsLikeTheLegacyMap) {
    const TCvn2Map map = Read(TLegacyRecord());
    const TCvnMapInfo record = LegacyMapRecord(map);
    EXPECT_EQ(record.Name, "Harbour");
    EXPECT_EQ(record.FileName, map.FileName);
    EXPECT_EQ(record.RefPoints.size(), 3u);
    EXPECT_EQ(record.BorderPolygon.size(), 4u);
    // A point away from the three calibration pixels, so that agreement rests on the whole
    // conversion and not on stored positions.
    const TLatLong location = record.PixelXYToLatLon(250, 200);
    const TLatLong expected = map.PixelXYToLatLon(250, 200);
    EXPECT_NEAR(location.Latitude, expected.Latitude, 1e-9);
    EXPECT_NEAR(location.Longitude, expected.Longitude, 1e-9);
}

TEST_F(LegacyLibrary, SelectionListsMissingImagesLastAndFindsByName) {
    // An empty file is enough, since the list asks only whether the image is there. The map named
    // Alpha keeps the default path, which is not.
    const QString image = Write("present.tif", "");
    TLegacyRecord present;
    present.FileName = image.toUtf8();
    present.Name = "Zeta";
    TLegacyRecord missing;
    missing.Name = "Alpha";
    TLegacyRecord other;
    other.Name = "Beta Bay";
    other.FileName = image.toUtf8();
    std::vector<TCvn2Map> maps;
    for (const TLegacyRecord& record : {present, missing, other}) maps.push_back(Read(record));
    std::vector<TCvn2Map*> list;
    // The pointers are taken after the last push_back, because a growing vector moves its maps and
    // would leave earlier pointers dangling.
    for (TCvn2Map& map : maps) list.push_back(&map);

    TSelectCvn2Dlg dialog;
    dialog.SetMapList(list);
    dialog.SortByColumn(0);
    const auto& mapList = Child<QTreeWidget>(dialog, "MapListView");
    const auto names = [&] {
        QStringList shown;
        for (int row = 0; row < mapList.topLevelItemCount(); ++row) shown << mapList.topLevelItem(row)->text(0);
        return shown;
    };
    // Alpha would be first by name but its image is missing, and that outranks the sort. The
    // second call turns the direction for the other two and still leaves it last.
    EXPECT_EQ(names(), (QStringList{"Beta Bay", "Zeta", "Alpha"}));
    dialog.SortByColumn(0);
    EXPECT_EQ(names(), (QStringList{"Zeta", "Beta Bay", "Alpha"}));
    Child<QLineEdit>(dialog, "FindEdit").setText("bay");
    // The text is found inside the name and in any letter case; clearing the field brings back all
    // three.
    EXPECT_EQ(names(), QStringList{"Beta Bay"});
    Child<QLineEdit>(dialog, "FindEdit").clear();
    EXPECT_EQ(names().size(), 3);
    // Maps of one scale stay in the library's order, whichever way the column sorts.
    for (int pass = 0; pass < 2; ++pass) {
        dialog.SortByColumn(2);
        EXPECT_EQ(names(), (QStringList{"Zeta", "Beta Bay", "Alpha"})) << pass;
    }

    // OK with nothing selected asks, and Retry keeps the dialog open.
    dialog.show();
    {
        TDialogScript user;
        // The answer is queued before accept(), which does not return until its message box has
        // been answered.
        user.Message("No map selected", QMessageBox::Retry);
        dialog.accept();
    }
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.ChosenMap(), nullptr);
}

}  // namespace
