/*
 * Exports areas of raster and vector maps, opens the results again and compares them with the
 * source in size, position and colour. The fixtures open a map in a view and select on it by
 * position, as a user would; ExportRect then tells which pixels the export should hold, and the
 * exported file is measured against that. Headers are also read byte by byte, and two outside
 * tools confirm that an exported picture is a TIFF others can read. Refusals are checked by their
 * wording and by the absence of a file or data. The sample maps are needed by some tests only,
 * which begin with REQUIRE_SAMPLES().
 */
#include <QBuffer>
#include <QFileInfo>
#include <QTest>

#include "core/crypto/crc.h"
#include "geodesy/entry/location_edit.h"
#include "mapview/export/area_export.h"
#include "mapview/export/area_selection.h"
#include "mapview/export/ui/area_selection_window.h"
#include "mapview/export/ui/map_exporter.h"
#include "platform/byte_stream.h"
#include "raster/band_writers.h"
#include "raster/bsb/bsb_map.h"
#include "raster/cx4/cpb2_writer.h"
#include "raster/cx4/cx4_map.h"
#include "raster/picture/bitmap_map.h"
#include "raster/raster_readers.h"
#include "raster/tiff/big_tiff.h"
#include "support/dialog_script.h"
#include "support/mapview/raster_view_test.h"

using testing::HasSubstr;

namespace {

/// The bytes of a file.
QByteArray Contents(const QString& path) {
    QFile file(path);
    // A file that cannot be opened reads as empty, so a missing export shows up as a failed
    // comparison of its contents.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void RegisterReaders() {
    // The registry outlives a single test while the fixture is built anew for each, so the static
    // makes sure that the readers are added once in a process.
    static const bool registered = [] {
        auto& readers = RasterReaders().Files;
        readers.Add({".kap"}, [] { return std::make_unique<TBSBMap>(); });
        readers.Add({".tif"}, [] { return std::make_unique<TBigTiff>(); });
        readers.Add({".jpg"}, [] { return std::make_unique<TBitmapMap>(); });
        readers.Add({".cx4"}, [] { return std::make_unique<TCp2Map>(TCp2Map::TSheetFinder{}); });
        return true;
    }();
    (void)registered;
}

struct TExportCase {
    const char* Sample;
    /// Fractions of the image; none for the whole.
    std::optional<QRectF> Selection;
    /// The view turned so that this bearing is at the top; none for the map as it is drawn.
    std::optional<double> UpDirection;
};

// The test framework finds this by its name and argument and prints a failing case in words;
// without it the case would appear as raw bytes.
void PrintTo(const TExportCase& c, std::ostream* out) {
    *out << c.Sample << (c.Selection ? " selection" : " whole") << (c.UpDirection ? " turned" : "");
}

class ExportTest : public RasterViewTest, public testing::WithParamInterface<TExportCase> {
protected:
    ExportTest() { RegisterReaders(); }

    TCvnBaseMap& Reader() { return Map().Reader(); }

    /// Selects the fraction of the image, as the user would on the view.
    void Select(const QRectF& fraction) {
        // The fractions become pixels and then positions, because the view is selected by latitude
        // and longitude. A rectangle of (0.3, 0.2, 0.25, 0.3) runs from 0.3 to 0.55 across and
        // from 0.2 to 0.5 down.
        const QSizeF image = Reader().ImageSize();
        const QPointF first(fraction.left() * image.width(), fraction.top() * image.height());
        const QPointF second(fraction.right() * image.width(), fraction.bottom() * image.height());
        View.SetSelection(Reader().PixelToLatLon({first.x(), first.y()}),
                          Reader().PixelToLatLon({second.x(), second.y()}));
    }

    /// The worst distance in source pixels between where the export puts a pixel and where the source has it.
    double WorstMisplacement(const std::function<TLatLong(const TDoublePoint&)>& exported, const QRect& rect) {
        double worst = 0;
        for (int i = 0; i <= 8; ++i) {
            for (int j = 0; j <= 8; ++j) {
                // Steps of an eighth give 9 by 9 points with the edges and corners among them,
                // where a wrong calibration shows most. Dividing by 8.0 keeps the fractions that
                // whole numbers would lose.
                const TDoublePoint pixel{rect.width() * j / 8.0, rect.height() * i / 8.0};
                // The position goes back through the source map, so a faultless export yields the
                // same pixel moved by the rectangle's top left corner, which is then taken off.
                const TDoublePoint back = Reader().LatLonToPixel(exported(pixel));
                worst = std::max(
                    {worst, std::abs(back.X - pixel.X - rect.left()), std::abs(back.Y - pixel.Y - rect.top())});
            }
        }
        return worst;
    }
};

}  // namespace

TEST_P(ExportTest, AnExportedAreaReopensInPlaceWithTheSamePixels) {
    REQUIRE_SAMPLES();
    const TExportCase& c = GetParam();
    if (c.UpDirection) View.SetOrientation(CVN_OTHER_UP, *c.UpDirection);
    View.OpenFile(SamplePath(c.Sample));
    if (c.Selection) Select(*c.Selection);
    // The sizes, pixels and misplacements below are all measured from this rectangle, so it stands
    // for what both exports should hold.
    const QRect rect = ExportRect(View, true);
    if (c.Selection) {
        const QSize image = Reader().ImageSize();
        EXPECT_LT(rect.width(), image.width());
        EXPECT_LT(rect.height(), image.height());
    }

    const QString cpb2 = HomePath("area.cx4");
    ExportRasterArea(View, cpb2, {});
    const TCx4Map container(cpb2);
    ASSERT_EQ(container.ImageSize(), rect.size());
    ASSERT_TRUE(container.Record);
    // The exported image starts at its own corner, so its calibration has to fit without a
    // leftover shift from the source.
    EXPECT_TRUE(container.Record->PixelOffset.isNull());
    // The container can place a pixel with its record or, by the false in the next check, without
    // it; both answers must lie within one source pixel.
    EXPECT_LT(WorstMisplacement([&](const TDoublePoint& p) { return container.PixelToLatLon(p); }, rect), 1);
    EXPECT_LT(WorstMisplacement([&](const TDoublePoint& p) { return container.PixelToLatLon(p, false); }, rect), 1);
    const QImage tile = container.GetTile(0, 0);
    const QImage source = Reader().Draw(QRect(rect.topLeft(), tile.size()));
    EXPECT_EQ(tile.convertToFormat(QImage::Format_RGB32), source.convertToFormat(QImage::Format_RGB32));

    // "file" is an ordinary file and cannot serve as a folder, so the writer fails to create its
    // output and has to say so.
    EXPECT_THAT([&] { ExportRasterAreaAsTiff(View, WriteHomeFile("file", "") + "/area.cx3", true); },
                ThrowsMessage<ECorvane>(HasSubstr("Error writing export file.\n\n")));
    const QString cx3 = HomePath("area.cx3");
    ExportRasterAreaAsTiff(View, cx3, true);
    // The trailer's check sum covers all before it, the header as it was finished included.
    const QByteArray bytes = Contents(cx3);
    EXPECT_EQ(ByteReader(bytes).Seek(bytes.size() - 12).U32(), Crc32(bytes.left(bytes.size() - 12)));
    const std::unique_ptr<TCvnBaseMap> reopened = OpenRasterMap(cx3);
    ASSERT_EQ(reopened->ImageSize(), rect.size());
    EXPECT_LT(WorstMisplacement([&](const TDoublePoint& p) { return reopened->PixelToLatLon(p); }, rect), 1);
    const QPoint middle(rect.width() / 2, rect.height() / 2);
    // The same pixel is fetched twice: counted from the export's own corner here, and from the
    // source's corner, with the rectangle's offset added, on the other side.
    EXPECT_EQ(reopened->DrawRect({middle, QSize(1, 1)}).pixel(0, 0),
              Reader().DrawRect({rect.topLeft() + middle, QSize(1, 1)}).pixel(0, 0));

    // Another reader of TIFF finds the same picture in the file.
    const std::string info = RunTool("gdalinfo", {cx3}).toStdString();
    EXPECT_THAT(info, HasSubstr(QString("Size is %1, %2").arg(rect.width()).arg(rect.height()).toStdString()));
    // The file's own pixel: a palette index, or the three colours.
    const QImage pixel = Reader().Draw({rect.topLeft() + middle, QSize(1, 1)});
    const QRgb colour = pixel.pixel(0, 0);
    const QStringList expected = pixel.format() == QImage::Format_Indexed8
                                     ? QStringList{QString::number(pixel.pixelIndex(0, 0))}
                                     : QStringList{QString::number(qRed(colour)), QString::number(qGreen(colour)),
                                                   QString::number(qBlue(colour))};
    // With -valonly the tool prints one number a line for each band, so a paletted file gives one
    // line and a true colour one gives three.
    const QString values =
        RunTool("gdallocationinfo", {"-valonly", cx3, QString::number(middle.x()), QString::number(middle.y())});
    EXPECT_EQ(values.split('\n', Qt::SkipEmptyParts), expected);
}

// The rectangles give left, top, width and height. A bearing of 0 is not the same as none: it
// still sets the view's orientation before the map is opened, while none leaves the view alone.
INSTANTIATE_TEST_SUITE_P(Maps, ExportTest,
                         testing::Values(TExportCase{"bsb/12205_1.KAP", QRectF(0.3, 0.2, 0.25, 0.3)},
                                         TExportCase{"bsb/14988_2.KAP", {}}, TExportCase{"bsb/12205_1.KAP", {}},
                                         TExportCase{"bsb/12205_1.KAP", QRectF(0.1, 0.4, 0.2, 0.2), 0},
                                         TExportCase{"geotiff/drg_palette_packbits.tif", QRectF(0.2, 0.1, 0.5, 0.6)},
                                         TExportCase{"bsb/SanDiego_2.KAP", QRectF(0.5, 0.5, 0.3, 0.2), 30}));

namespace {

class SnapshotTest : public RasterViewTest, public testing::WithParamInterface<bool> {};

}  // namespace

TEST_P(SnapshotTest, ASelectionIsSavedAsABmpWithTheObjectsOnIt) {
    const bool trueColour = GetParam();
    Open({.Size = {700, 500}, .TrueColour = trueColour});
    const QRect selected(120, 80, 300, 200);
    View.SetSelection(Map().Reader().PixelToLatLon({120, 80}), Map().Reader().PixelToLatLon({420, 280}));
    ASSERT_EQ(ExportRect(View, true), selected);
    // The half puts the marker in the middle of pixel (250, 150). In the picture that is (250 -
    // 120, 150 - 80), or (130, 70), where red is looked for below.
    const TLatLong onIt = Map().Reader().PixelToLatLon({250.5, 150.5});
    AddMarker(onIt, Qt::red);

    QBuffer out;
    out.open(QIODevice::WriteOnly);
    SaveRasterAreaImage(View, out, true);
    ByteReader header(out.data());
    // Byte 10 of a BMP holds the offset of the pixels: 14 bytes of file header and 40 of picture
    // header make 54, and a palette of 256 colours at 4 bytes adds 1024.
    EXPECT_EQ(header.Seek(10).U32(), trueColour ? 54 : 54 + 1024);
    EXPECT_EQ(header.Seek(2).U32(), out.size());
    const QImage picture = QImage::fromData(out.data(), "BMP").convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(picture.size(), selected.size());
    EXPECT_EQ(picture.pixel(130, 70), qRgb(255, 0, 0));
    const QImage chart = Map().Reader().DrawRect(selected);
    // Two corners well away from the marker must equal the chart exactly, which shows that the
    // objects are drawn over it without disturbing the rest.
    EXPECT_EQ(picture.copy(0, 0, 50, 50), chart.copy(0, 0, 50, 50));
    EXPECT_EQ(picture.copy(200, 150, 100, 50), chart.copy(200, 150, 100, 50));

    // A selection that reaches past the chart's edge is saved as large as it was drawn, the chart in its place.
    View.SetSelection(Map().Reader().PixelToLatLon({600, 400}), Map().Reader().PixelToLatLon({800, 550}));
    QBuffer past;
    past.open(QIODevice::WriteOnly);
    SaveRasterAreaImage(View, past, true);
    const QImage edge = QImage::fromData(past.data(), "BMP").convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(edge.size(), QSize(200, 150));
    EXPECT_EQ(edge.copy(0, 0, 100, 100), Map().Reader().DrawRect({600, 400, 100, 100}));

    // A selection beside the chart is refused, as the copy refuses it, and saves nothing.
    View.SetSelection(Map().Reader().PixelToLatLon({800, 80}), Map().Reader().PixelToLatLon({900, 280}));
    QBuffer beside;
    beside.open(QIODevice::WriteOnly);
    EXPECT_THAT([&] { SaveRasterAreaImage(View, beside, true); },
                testing::ThrowsMessage<ECorvane>(HasSubstr("holds no part of the map")));
    EXPECT_TRUE(beside.data().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Colours, SnapshotTest, testing::Values(false, true));

TEST_F(RasterViewTest, AHandheldExportHasSmallPackedTilesOfItsDepth) {
    for (const bool trueColour : {false, true}) {
        Open({.Size = {600, 500}, .TrueColour = trueColour});
        const QString path = HomePath("handheld.cx4");
        ExportRasterArea(View, path, {.UseSelection = false, .ForHandheld = true});
        const TCx4Map map(path);
        EXPECT_EQ(map.TileExtent(), trueColour ? QSize(144, 144) : QSize(252, 252));
        EXPECT_EQ(map.Palette().isEmpty(), trueColour);
        // The word at byte 48 is the coding of the tiles, which the test of tile codings below
        // compares with TCx4Compression. It is the same for both depths here.
        EXPECT_EQ(ByteReader(Contents(path)).Seek(48).I32(), 2);
        // The next round writes to the same path and opens another chart, so the view lets go of
        // this one first.
        View.CloseMap();
    }
}

TEST_F(MapViewTest, AVectorMapsSelectionIsExportedOnAGridOfLatitudeAndLongitude) {
    const TLatLong north{47.02, 7.97};
    const TLatLong south{46.985, 8.03};
    View.SetSelection(north, south);
    const QString path = HomePath("island.cx4");
    ExportVectorArea(View, path);
    const TCx4Map map(path);
    ASSERT_TRUE(map.Record);
    const QSize size = map.ImageSize();
    for (const bool record : {true, false}) {
        const TDoublePoint island = map.LatLonToPixel(TTestMap::Island, record);
        // On a plain grid of degrees the island's place is a matter of proportion. The selection
        // is 0.06 degrees wide and the island 0.03 from its western edge, half the width; it is
        // 0.035 high and the island 0.02 below the top, four sevenths of the height.
        EXPECT_NEAR(island.X, size.width() * (8 - 7.97) / 0.06, 0.5);
        EXPECT_NEAR(island.Y, size.height() * (47.02 - 47) / 0.035, 0.5);
    }
    // Dividing this pixel by the tile size gives the tile's column and row, and the remainder
    // gives the pixel within that tile.
    const TDoublePoint centre = map.LatLonToPixel(TTestMap::Island);
    const QImage tile =
        map.GetTile(int(centre.X) / map.TileExtent().width(), int(centre.Y) / map.TileExtent().height());
    // In the nearest colour of the export's fixed palette, which its 8-bit tiles of 252 pixels use.
    const QColor land = tile.pixel(int(centre.X) % map.TileExtent().width(), int(centre.Y) % map.TileExtent().height());
    // The three differences are added up, so 60 is the limit for all channels together. An exact
    // match cannot be asked of a fixed palette.
    EXPECT_LT(std::abs(land.red() - qRed(TTestMap::LandColor)) + std::abs(land.green() - qGreen(TTestMap::LandColor)) +
                  std::abs(land.blue() - qBlue(TTestMap::LandColor)),
              60);
    EXPECT_EQ(tile.format(), QImage::Format_Indexed8);
    EXPECT_EQ(map.TileExtent(), QSize(252, 252));
    ASSERT_EQ(map.Palette().size(), 256);
    EXPECT_EQ(map.Palette()[1], qRgb(239, 223, 206));
    EXPECT_EQ(map.Palette()[13], qRgb(255, 128, 0));
    EXPECT_EQ(map.Palette()[14], qRgb(0, 0, 51));
    EXPECT_EQ(map.Palette()[227], qRgb(255, 255, 204));
    EXPECT_EQ(map.Palette()[255], qRgb(255, 255, 255));
    EXPECT_EQ(map.Record->Scale, View.GetVectorScale());
}

TEST_F(MapViewTest, AVectorMapDrawnInTrueColourIsExportedInTrueColour) {
    // This flag on the map is what separates the test from the one before: the same selection now
    // gives tiles of 144 pixels and no palette.
    View.HostAs<TTestMap>()->TrueColour = true;
    View.SetSelection({47.02, 7.97}, {46.985, 8.03});
    const QString path = HomePath("relief.cx4");
    ExportVectorArea(View, path);
    const TCx4Map map(path);
    EXPECT_EQ(map.TileExtent(), QSize(144, 144));
    EXPECT_TRUE(map.Palette().isEmpty());
    const TDoublePoint centre = map.LatLonToPixel(TTestMap::Island);
    const QImage tile =
        map.GetTile(int(centre.X) / map.TileExtent().width(), int(centre.Y) / map.TileExtent().height());
    EXPECT_NE(tile.format(), QImage::Format_Indexed8);
    // The land keeps its very colour, which the export palette does not have.
    EXPECT_EQ(tile.pixel(int(centre.X) % 144, int(centre.Y) % 144) & RGB_MASK, TTestMap::LandColor & RGB_MASK);
}

TEST_F(MapViewTest, AVectorMapRefusesAPictureExportAndSaysSo) {
    TMapExporter exporter(View);
    const QString tiff = HomePath("island.cx3");
    EXPECT_THAT([&] { exporter.ExportArea(tiff, true); },
                testing::ThrowsMessage<ECorvane>(HasSubstr("cannot be exported so")));
    // The same refusal seen from the user's side: a file is chosen, a message appears, and an
    // empty path comes back where the direct call threw. Finished() at the end shows that both
    // steps of the script were used.
    TDialogScript user;
    user.File(tiff).Message("cannot be exported so");
    EXPECT_EQ(exporter.ExportSelection(), QString());
    EXPECT_FALSE(QFile::exists(tiff));
    EXPECT_TRUE(user.Finished());
}

TEST_F(RasterViewTest, ACopyOfAMapThatDoesNotSayWhereItLiesIsRefusedAloud) {
    Open({.Size = {300, 200}, .Referenced = false});
    const QString copy = HomePath("copy.cx3");
    EXPECT_THAT([&] { TMapExporter(View).ExportMapFile(copy); },
                testing::ThrowsMessage<ECorvane>(HasSubstr("does not say where it lies")));
    // The refusal has to come before the file is created, or an unusable copy would stay behind.
    EXPECT_FALSE(QFile::exists(copy));
}

TEST_F(RasterViewTest, AnAreaForThe3DViewIsBlackBeyondTheChartAndCarriesItsObjects) {
    Open({.Size = {400, 300}});
    AddMarker(Map().Reader().PixelToLatLon({350.5, 100.5}), Qt::green);
    // The chart is 400 wide, so this rectangle from 300 to 500 has its left half on the chart.
    // Picture pixel 150 is chart pixel 450, past the edge and black, while 50 is 350, where the
    // marker stands.
    QRect rect(300, 50, 200, 100);
    const QImage picture = GetAreaBitmap(View, false, rect);
    ASSERT_EQ(picture.size(), rect.size());
    EXPECT_EQ(picture.pixel(150, 50), qRgb(0, 0, 0));
    EXPECT_EQ(picture.pixel(50, 50), qRgb(0, 255, 0));
    EXPECT_EQ(picture.copy(0, 0, 20, 100), Map().Reader().DrawRect({300, 50, 20, 100}));
    // With the selection in use the rectangle passed in is overwritten: it comes back as the
    // selected area, 100 by 50 from (10, 20), whatever it held before.
    View.SetSelection(Map().Reader().PixelToLatLon({10, 20}), Map().Reader().PixelToLatLon({110, 70}));
    EXPECT_EQ(GetAreaBitmap(View, true, rect).size(), QSize(100, 50));
    EXPECT_EQ(rect, QRect(10, 20, 100, 50));
}

TEST(AreaSelection, RefusesPositionsOffTheGlobeAndListsThePointsOfTheMouse) {
    TAreaSelection selection;
    int changes = 0;
    QObject::connect(&selection, &TAreaSelection::Changed, [&] { ++changes; });
    EXPECT_THAT([&] { selection.SetFirstCorner({91, 0}); }, testing::ThrowsMessage<ECorvane>(HasSubstr("latitude")));
    EXPECT_THAT(
        [&] {
            selection.SetSecondCorner({0, -181});
        },
        testing::ThrowsMessage<ECorvane>(HasSubstr("longitude")));
    EXPECT_FALSE(IsValidLatLong(selection.FirstCorner()));
    selection.SetFirstCorner({48, -123});
    // Neither the refused corners nor a first corner alone is announced. The signal begins when
    // both corners are there, so the second corner makes the count 1 and the mouse point makes it
    // 2.
    EXPECT_EQ(changes, 0);
    selection.SetSecondCorner({47.9, -122.9});
    selection.AddMousePoint({47.95, -122.95});
    EXPECT_EQ(changes, 2);
    ASSERT_EQ(selection.rowCount(), 1);
    EXPECT_TRUE(selection.data(selection.index(0), Qt::DisplayRole).toString().startsWith("MOUSE"));
    selection.Clear();
    EXPECT_EQ(selection.rowCount(), 0);
    EXPECT_FALSE(IsValidLatLong(selection.SecondCorner()));
}

TEST_F(ExportTest, ATileCodingSuitsTheMapsOwnFile) {
    REQUIRE_SAMPLES();
    QImage photo(700, 600, QImage::Format_RGB32);
    photo.fill(qRgb(40, 120, 200));
    const QString jpeg = HomePath("photo.jpg");
    ASSERT_TRUE(photo.save(jpeg, "JPEG"));
    // A photo is kept as JPEG without a palette, and a paletted map is packed without loss and
    // keeps the palette of its source.
    const std::tuple<QString, TCx4Compression, bool> cases[] = {
        {jpeg, TCx4Compression::Jpeg, false},
        {SamplePath("geotiff/drg_palette_packbits.tif"), TCx4Compression::Bzip2, true},
    };
    for (const auto& [file, compression, paletted] : cases) {
        SCOPED_TRACE(file.toStdString());
        View.OpenFile(file);
        const QString path = HomePath("coded.cx4");
        ExportRasterArea(View, path, {.UseSelection = false});
        EXPECT_EQ(ByteReader(Contents(path)).Seek(48).I32(), static_cast<int>(compression));
        const TCx4Map map(path);
        EXPECT_EQ(map.Palette(), paletted ? Reader().Palette() : QList<QRgb>());
        const QRgb corner = map.GetTile(0, 0).pixel(5, 5);
        const QRgb expected = Reader().DrawRect({5, 5, 1, 1}).pixel(0, 0);
        // JPEG does not give back exact colours, so the blue and red differences together may
        // reach 12. The limit is shared with the paletted case.
        EXPECT_LE(std::abs(qBlue(corner) - qBlue(expected)) + std::abs(qRed(corner) - qRed(expected)), 12);
    }
}

TEST(AreaSelection, TheWindowSelectsTheCornersThatAreTypedAndClosesOnEscape) {
    TAreaSelection selection;
    TAreaSelectionWindow window(selection);
    window.show();
    window.activateWindow();
    // Key presses reach a window reliably once it is active, so the test waits for that before it
    // types.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    Child<TLocationEdit>(window, "FirstCorner").SetPosition({48, -123});
    Child<TLocationEdit>(window, "SecondCorner").SetPosition({47.9, -122.9});
    // The typed corners are taken over into the selection by Return, which is why they are checked
    // after it.
    QTest::keyClick(&window, Qt::Key_Return);
    EXPECT_NEAR(selection.FirstCorner().Latitude, 48, 1e-6);
    EXPECT_NEAR(selection.SecondCorner().Longitude, -122.9, 1e-6);
    selection.AddMousePoint({47.95, -122.95});
    Press(window, "ClearButton");
    EXPECT_EQ(selection.GetPointCount(), 0);
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
}

TEST_F(RasterViewTest, TheAreaIsTheSelectionCutToTheImageOrAsSelectedOrTheWholeImage) {
    Open({.Size = {1000, 800}});
    const auto select = [&](QPointF first, QPointF second) {
        View.SetSelection(Map().Reader().PixelToLatLon({first.x(), first.y()}),
                          Map().Reader().PixelToLatLon({second.x(), second.y()}));
    };
    // On an image of 1000 by 800 this selection keeps 1000 - 900 = 100 columns and 800 - 700 = 100
    // rows when cut, but stays 300 by 200 as selected.
    select({900, 700}, {1200, 900});
    EXPECT_EQ(ExportRect(View, true), QRect(900, 700, 100, 100));
    EXPECT_EQ(ExportRect(View, true, ExportArea::AsSelected), QRect(900, 700, 300, 200));
    select({1100, 100}, {1300, 300});
    EXPECT_THAT([&] { ExportRect(View, true); }, testing::ThrowsMessage<ECorvane>(HasSubstr("holds no part")));
    EXPECT_EQ(ExportRect(View, false), QRect(0, 0, 1000, 800));
    // A container of a selection beside the image is of the whole image.
    EXPECT_EQ(ExportRect(View, true, ExportArea::CutToImageOrWhole), QRect(0, 0, 1000, 800));
    const QString path = HomePath("beside.cx4");
    // The default options use the selection, which still lies beside the image, so the container
    // has to fall back to the whole image where a BMP is refused.
    ExportRasterArea(View, path, {});
    EXPECT_EQ(TCx4Map(path).ImageSize(), QSize(1000, 800));
}

TEST_F(RasterViewTest, AnOverviewAndQuarterTilesComeWithLargeAreasOnly) {
    // Content flags: 0x20 an overview, 0x40 quarter tiles.
    const std::tuple<QSize, bool, bool> cases[] = {
        {{1023, 1024}, false, false}, {{1024, 1024}, true, false}, {{2048, 1537}, true, true}};
    // The first size misses 1024 by one pixel in width and gets no overview although its height
    // reaches it; the second reaches it both ways. Quarter tiles come with 2048 by 1537 and not
    // yet with 1024 by 1024.
    for (const auto& [size, overview, quarter] : cases) {
        SCOPED_TRACE(size.width());
        Open({.Size = size, .TrueColour = true});
        const QString path = HomePath("sized.cx4");
        ExportRasterArea(View, path, {.UseSelection = false});
        const std::uint32_t content = ByteReader(Contents(path)).Seek(12).U32();
        EXPECT_EQ((content & 0x20) != 0, overview);
        EXPECT_EQ((content & 0x40) != 0, quarter);
        const QImage picture = TCx4Map(path).GetOverviewBitmap();
        EXPECT_EQ(picture.isNull(), !overview);
        // The whole area is squeezed into the overview on each axis, so a wide one leaves none of it white.
        int white = 0;
        // Where there is no overview the picture is null and has no rows, so the loop does not run
        // and the count stays 0.
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) white += picture.pixel(x, y) == qRgb(255, 255, 255);
        }
        EXPECT_EQ(white, 0);
        View.CloseMap();
    }
}
