/*
 * Opens raster charts and pictures through the application's open command and compares the
 * reader's pixels and coordinates, and the frame drawn in the window, with recorded values or with
 * what GDAL's tools answer. The answers a command will need, such as a file, an accepted dialog or
 * a message, are given to User first, because the command asks for them while it runs. Map calls
 * go to the view, while pixels and calibration come from the reader that belongs to the view's
 * scroll box. Most of the tests read sample files and so begin with REQUIRE_SAMPLES; the sea
 * temperature picture is built in code instead.
 */
#include <QFileInfo>
#include <QJsonObject>
#include <QLabel>
#include <QSet>

#include "core/geo/great_circle.h"
#include "core/graphics/display_mode.h"
#include "geodesy/datums/grid_datums.h"
#include "geodesy/projections/projection.h"
#include "maplibrary/import/ui/world_file_grid_dialog.h"
#include "mapview/display_settings.h"
#include "mapview/map_view.h"
#include "mapview/raster/map_scroll_box.h"
#include "platform/byte_stream.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "support/app/journey.h"
#include "support/mapview/map_view_test.h"
#include "support/raster/matrix_tiff.h"

namespace {

class RasterFormatsJourney : public Journey {
protected:
    // Both accessors look their object up again on each call, so the helpers follow whatever map
    // is open now. The host pointer is used without a test, so Reader() needs a raster map in the
    // view.
    TCvnMap& View() { return App().Get<TCvnMap>(); }
    TCvnBaseMap& Reader() { return View().HostAs<TMapScrollBox>()->Reader(); }

    // Checks nothing itself: a test that depends on the sample being open has to compare
    // GetMapFileName afterwards.
    void OpenSample(const QString& name) {
        User.File(SamplePath(name));
        Run("OpenMapFile");
    }

    // The positions are image pixels, not window ones: the reader draws a rectangle of one pixel
    // at each, so zoom and panning have no influence. qRgb gives full opacity, so the drawn pixel
    // must be opaque too.
    void ExpectPixels(const QJsonArray& pixels) {
        for (const QJsonValue& pixel : pixels) {
            const QJsonValue rgb = pixel["rgb"];
            EXPECT_EQ(Reader().DrawRect({pixel["x"].toInt(), pixel["y"].toInt(), 1, 1}).pixel(0, 0),
                      qRgb(rgb[0].toInt(), rgb[1].toInt(), rgb[2].toInt()));
        }
    }

    // Checks the calibration in both directions. Forward, the error on the ground must stay below
    // two pixels, which is 40 m at 20 m a pixel; backward, it is measured in pixels. An empty list
    // asks nothing, not even that the map is referenced, so samples without corners pass through
    // here.
    void ExpectCorners(const QJsonArray& corners) {
        for (const QJsonValue& corner : corners) {
            ASSERT_TRUE(Reader().IsReferenced());
            const TLatLong expected{corner["wgs84"][0].toDouble(), corner["wgs84"][1].toDouble()};
            const TDoublePoint pixel{corner["x"].toDouble(), corner["y"].toDouble()};
            EXPECT_LT(GreatCircleDistanceBearing(Reader().PixelToLatLon(pixel), expected).Distance,
                      2 * Reader().MapInfo()->MetresPerPixel);
            const TDoublePoint found = Reader().LatLonToPixel(expected);
            EXPECT_LT(std::hypot(found.X - pixel.X, found.Y - pixel.Y), 2) << pixel.X << ' ' << pixel.Y;
        }
    }
};

TEST_F(RasterFormatsJourney, EverySampleOpensWithItsPixelsAndInItsPlace) {
    REQUIRE_SAMPLES();
    for (const QString folder : {"bsb/", "geotiff/", "worldfile/"}) {
        const QJsonObject samples = ReadSampleJson(folder + "expected.json").object();
        // With a missing or empty list the loop below would run zero times and the test would pass
        // without opening a file.
        ASSERT_FALSE(samples.isEmpty());
        for (const QString& name : samples.keys()) {
            const QJsonValue expected = samples[name];
            // An entry without the "decodes" key counts as one that decodes; it takes an explicit
            // false to skip a sample.
            if (!expected["decodes"].toBool(true)) continue;
            SCOPED_TRACE(name.toStdString());
            const QString path = SamplePath(folder + name);
            User.File(path);
            // A world file does not name its grid, so the user does; a chart with no calibration is said to be so.
            if (folder == "worldfile/") {
                // The cast is unchecked and relies on the dialog of this name being a
                // TTFWInfoForm.
                User.Accept("TFWInfoForm", [](QDialog& form) {
                    auto& grid = static_cast<TTFWInfoForm&>(form);
                    grid.SelectGrid(4);  // UTM (NAD27)
                    grid.SetZone(18, false);
                });
            }
            // The presence of the key decides, not its content: an entry with an empty "corners"
            // list would be taken as calibrated here.
            if (!expected.toObject().contains("corners")) User.Message("cannot be placed");
            Run("OpenMapFile");
            EXPECT_TRUE(User.Finished());
            // Fatal, because the checks below read from whatever map is open and would otherwise
            // judge the previous sample's picture.
            ASSERT_EQ(View().GetMapFileName(), path);
            EXPECT_EQ(Reader().ImageSize(), QSize(expected["width"].toInt(), expected["height"].toInt()));
            ExpectPixels(expected["pixels"].toArray());
            ExpectCorners(expected["corners"].toArray());
            EXPECT_EQ(Probe({"map", path}).at(0)["rgb_crc32"].toString(), expected["rgb_crc32"].toString());
        }
    }
}

TEST_F(RasterFormatsJourney, ACutChartIsRefusedAndTheOpenOneStays) {
    REQUIRE_SAMPLES();
    // A good chart goes first, so that there is a map which a refused file could wrongly replace.
    OpenSample("bsb/14988_2.KAP");
    User.File(SamplePath("bsb/rgbsmall_truncated.kap")).Message("rgbsmall_truncated.kap: The chart is damaged");
    Run("OpenMapFile");
    EXPECT_EQ(View().GetMapFileName(), SamplePath("bsb/14988_2.KAP"));
    // A GeoTIFF cut short is called so at once, in colour and of a palette, in strips and in tiles, though the
    // directory of the last ones comes first and the rows that they hold could be read.
    for (const char* sample : {"rgb_lzw.tif", "drg_palette_packbits.tif", "drg_palette_deflate_tiled.tif"}) {
        const QByteArray whole = ReadWholeFile(SamplePath(QString("geotiff/") + sample));
        // The half is written under a name of its own, so the message has to name that copy:
        // "half-rgb_lzw.tif", for one.
        User.File(WriteHomeFile(QString("half-") + sample, whole.left(whole.size() / 2)))
            .Message(QString("half-") + sample + ": The picture is damaged or incomplete");
        Run("OpenMapFile");
        // The file name below would also be unchanged if the command had done nothing at all,
        // hence the look at User as well.
        EXPECT_TRUE(User.Finished()) << sample;
        EXPECT_EQ(View().GetMapFileName(), SamplePath("bsb/14988_2.KAP")) << sample;
    }
}

TEST_F(RasterFormatsJourney, SmallPicturesOpenInTheMiddleOfTheWindow) {
    REQUIRE_SAMPLES();
    for (const QString name : {"geotiff/utm.tif", "geotiff/world.rgb.tif"}) {
        SCOPED_TRACE(name.toStdString());
        OpenSample(name);
        ASSERT_EQ(View().GetMapFileName(), SamplePath(name));
        EXPECT_EQ(View().GetZoom(), 1);
        const TMapProjection shown = View().HostAs<TMapScrollBox>()->Projection();
        // The centre is taken in floating point: an image of 101 by 60 pixels has its middle at
        // 50.5, 30.
        const QPointF middle = QRectF({}, Reader().ImageSize()).center();
        // The Manhattan length adds both axes, so half a pixel of rounding on each, 0.5 + 0.5, is
        // still accepted.
        EXPECT_LE((shown.PlaneToDevice().map(middle) - shown.Viewport().center()).manhattanLength(), 1);
        // The window's own colour on all four sides.
        Screenshot(Window(), QFileInfo(name).baseName() + "_opened");
        const QImage frame = View().HostAs<TMapScrollBox>()->grab().toImage();
        const QRgb window = View().palette().window().color().rgb();
        // Four points near the middles of the window's sides. They show the background only while
        // the picture is smaller than the window, which is why this test keeps to small samples.
        for (const QPoint& side : {QPoint(5, frame.height() / 2), QPoint(frame.width() - 30, frame.height() / 2),
                                   QPoint(frame.width() / 2, 5), QPoint(frame.width() / 2, frame.height() - 30)})
            EXPECT_EQ(frame.pixel(side), window) << side.x() << ' ' << side.y();
    }
}

TEST_F(RasterFormatsJourney, ZoomAllGoesBelowTheFurthestZoomOutToShowTheWholeChartCentred) {
    REQUIRE_SAMPLES();
    // The setting counts in hundredths: 15 here is the zoom of 0.15 that ZoomAll has to go below.
    MaxRasterZoomOut.Set(15);
    OpenSample("bsb/SanDiego_2.KAP");
    View().SetZoom(1);
    // Pushes the chart far off first, so that a centred result must come from ZoomAll and not from
    // how the chart opened.
    View().Host().PanBy({-1e9, -1e9});
    Run("ZoomAll");
    EXPECT_LT(View().GetZoom(), 0.15);
    const TMapProjection shown = View().HostAs<TMapScrollBox>()->Projection();
    const QRectF image({}, Reader().ImageSize());
    // Half a pixel of slack on each side, since the edges of the fitted chart may fall between
    // whole pixels.
    const QRectF window = shown.Viewport().adjusted(-0.5, -0.5, 0.5, 0.5);
    EXPECT_TRUE(window.contains(shown.PlaneToDevice().mapRect(image)));
    // Placed by whole pixels along each side.
    EXPECT_LE((shown.PlaneToDevice().map(image.center()) - shown.Viewport().center()).manhattanLength(), 2);
    Screenshot(Window(), "zoom_all_below_the_limit");
}

TEST_F(RasterFormatsJourney, AChartWithoutItsIndexAndWithAStrayZeroInARowOpensAsItWas) {
    REQUIRE_SAMPLES();
    // The small sample chart with its index taken away and a 0 byte put into the runs of its twentieth row.
    const QByteArray original = ReadWholeFile(SamplePath("bsb/rgbsmall_index.kap"));
    const int height = 50;
    // The index closes the file with entries of 4 bytes: 50 row starts and one more, 51 * 4 = 204
    // bytes in total. Cutting there leaves the rows and takes the whole index away.
    const qsizetype rowsEnd = original.size() - (height + 1) * 4;
    // Entry 19, counted from zero, is the twentieth row. Eight bytes hold its start and the start
    // of the next row, which marks where it ends.
    ByteReader index(original.mid(rowsEnd + 19 * 4, 8), ByteOrder::Big);
    const std::uint32_t rowStart = index.U32();
    QByteArray damaged = original.left(rowsEnd);
    // The second read gives the next row's start, so the insertion falls halfway through the row:
    // starts of 1000 and 1040 would put the byte at 1020. The offsets still fit because nothing
    // ahead of the row was changed.
    damaged.insert((rowStart + index.U32()) / 2, '\0');
    const QString path = WriteHomeFile("charts/stray_zero.kap", damaged);

    // The sample has no calibration, which the user is told.
    User.File(path).Message("cannot be placed");
    Run("OpenMapFile");
    EXPECT_TRUE(User.Finished());
    ASSERT_EQ(View().GetMapFileName(), path);
    // The expected values are those of the undamaged sample, so the rows after the stray byte must
    // come out unshifted as well.
    const QJsonValue expected = ReadSampleJson("bsb/expected.json")["rgbsmall_index.kap"];
    EXPECT_EQ(Probe({"map", path}).at(0)["rgb_crc32"].toString(), expected["rgb_crc32"].toString());
    ExpectPixels(expected["pixels"].toArray());
    // Zoomed in, its pixels are blocks of their own colours.
    View().SetZoom(8);
    const QImage frame = Screenshot(Window(), "stray_zero_chart_at_800");
    const QImage chart = Reader().DrawRect({0, 0, 50, 50});
    QSet<QRgb> colours;
    for (int y = 0; y < 50; ++y) {
        for (int x = 0; x < 50; ++x) colours.insert(chart.pixel(x, y));
    }
    const TMapProjection shown = View().HostAs<TMapScrollBox>()->Projection();
    // The aligned rectangle rounds outward, so its border may be covered by the chart in part. One
    // pixel is trimmed from each side to count nothing but full chart pixels.
    const QRect drawn = shown.PlaneToDevice().mapRect(QRectF(0, 0, 50, 50)).toAlignedRect() - QMargins(1, 1, 1, 1);
    const QImage view = View().HostAs<TMapScrollBox>()->grab().toImage();
    int blended = 0;
    for (int y = drawn.top(); y <= drawn.bottom(); ++y) {
        // Smoothing between two neighbours would make colours that the chart does not contain. The
        // set is taken from the reader's own drawing, so a pixel found in it counts as unblended.
        for (int x = drawn.left(); x <= drawn.right(); ++x) blended += !colours.contains(view.pixel(x, y));
    }
    EXPECT_EQ(blended, 0);
}

TEST_F(RasterFormatsJourney, ATurnedChartLiesInABoxOfItsColourZero) {
    REQUIRE_SAMPLES();
    OpenSample("bsb/14988_2.KAP");
    View().SetZoom(0.5);
    View().SetOrientation(CVN_OTHER_UP, 30);
    Screenshot(Window(), "chart_turned");
    const QImage turned = View().HostAs<TMapScrollBox>()->grab().toImage();
    const QTransform toWindow = View().HostAs<TMapScrollBox>()->Projection().PlaneToDevice();
    const QRgb zero = Reader().Palette().value(0);
    ASSERT_EQ(Reader().ShownColourBesideMap(), zero);
    // Left of the chart's left edge: inside the turned box, then beyond it.
    EXPECT_EQ(turned.pixel(toWindow.map(QPointF(-10, 332)).toPoint()), zero);
    EXPECT_EQ(turned.pixel(toWindow.map(QPointF(-400, 332)).toPoint()), View().palette().window().color().rgb());
}

TEST_F(RasterFormatsJourney, ASkewedChartZoomsTurnsAndDims) {
    REQUIRE_SAMPLES();
    OpenSample("bsb/12205_1.KAP");
    Screenshot(Window(), "chart_first");
    View().ShowWholeMap();
    Screenshot(Window(), "chart_whole");
    const TLatLong capeHenry{36.926, -76.007};
    View().SetZoom(1);
    View().CenterOn(capeHenry);
    Screenshot(Window(), "chart_full_size");

    View().SetOrientation(CVN_NORTH_UP);
    View().SetZoom(0.3);
    // The vector between two points on one meridian. Screen y grows downward, so north up means x
    // near zero and a negative y, even though the chart itself is skewed. value() throws if either
    // point has no place on the screen.
    const QPointF north =
        View().LatLonToScreen({37, capeHenry.Longitude}).value() - View().LatLonToScreen(capeHenry).value();
    EXPECT_NEAR(north.x(), 0, 1);
    EXPECT_LT(north.y(), 0);

    const auto brightness = [this](const QString& name) {
        // Scaling the picture smoothly down to a single pixel averages it, and the grey of that
        // pixel stands for the brightness of the whole view.
        return qGray(
            Screenshot(View(), name).scaled(1, 1, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).pixel(0, 0));
    };
    // Has to be measured before the mode changes, as the lambda grabs the view as it is at the
    // moment of the call.
    const int byDay = brightness("chart_north_up");
    SetDisplayMode(DisplayMode::Night);
    EXPECT_LT(brightness("chart_night"), byDay / 2);
}

}  // namespace

TEST_F(Journey, ASeaTemperaturePictureOpensWhereItsMatrixPlacesIt) {
    // 5 km a pixel on Mercator from 9000 km west of 80 W and 4000 km north of the equator; gdalinfo puts the centre
    // of its 600 by 600 pixels at 147°22'25.13" W, 22°02'14.93" N.
    QImage picture(600, 600, QImage::Format_Indexed8);
    for (int i = 0; i < 256; ++i) picture.setColor(i, qRgb(i, 255 - i, 128));
    picture.fill(40);
    const QString path = HomePath("sst.tif");
    // The matrix is written row by row: X = 5000 * column - 9,000,000 and Y = 4,000,000 - 5000 *
    // row. Pixel 300, 300 therefore lies at X = -7,500,000 and Y = 2,500,000 metres.
    WriteMatrixGeoTiff(picture, {5000, 0, 0, -9'000'000, 0, -5000, 0, 4'000'000, 0, 0, 0, 0, 0, 0, 0, 1}, path);
    TCvnMap& view = App().Get<TCvnMap>();
    view.OpenMap({.Path = path});
    // The map is opened on the view directly and not by a command, so the test lets the window
    // settle before it reads the title.
    Settle();
    ASSERT_EQ(view.MapKind(), TMapKind::Raster);
    EXPECT_THAT(Window().windowTitle().toStdString(), testing::Not(testing::HasSubstr("no position")));
    const TLatLong centre = view.MapXYToLatLon({300, 300});
    // Degrees, minutes and seconds become decimal degrees, here about 22.03748. The tolerance of
    // 1e-5 degrees is about a metre on the ground, far less than a pixel.
    EXPECT_NEAR(centre.Latitude, 22 + 2 / 60.0 + 14.93 / 3600, 1e-5);
    EXPECT_NEAR(centre.Longitude, -(147 + 22 / 60.0 + 25.13 / 3600), 1e-5);
}

/// The sample's colours at 400 x 300, with the system and the corners (west north east south) that GDAL writes.
static QString GdalGeoTiff(const QString& system, const QString& corners, const QString& name) {
    const QString path = HomePath(name);
    // -a_srs and -a_ullr label the picture without resampling it to the new system, so one sample
    // serves for every projection. The corners are split at single spaces and must give exactly
    // four numbers.
    RunTool("gdal_translate", QStringList{"-q", "-outsize", "400", "300", "-a_srs", system, "-a_ullr"} +
                                  corners.split(' ') + QStringList{SamplePath("geotiff/rgb_lzw.tif"), path});
    return path;
}

TEST_F(RasterFormatsJourney, AGeoTiffThatDefinesItsProjectionOpensWhereGdalPutsIt) {
    REQUIRE_SAMPLES();
    // An ellipsoid alone, or parameters that match no code, make GDAL write the projection out in its own keys.
    const std::pair<QString, QString> cases[] = {
        {"+proj=utm +zone=18 +ellps=WGS84", "300000 2830000 312000 2821000"},
        {"+proj=tmerc +lat_0=40 +lon_0=-74.5 +k=0.9999 +x_0=150000 +y_0=10000 +datum=WGS84",
         "90000 320000 102000 311000"},
        {"+proj=lcc +lat_1=33 +lat_2=45 +lat_0=23 +lon_0=-96 +x_0=100000 +y_0=-5000 +datum=WGS84",
         "1500000 500000 1512000 491000"},
        {"+proj=lcc +lat_1=45 +lat_0=45 +lon_0=10 +k_0=0.9995 +x_0=500000 +y_0=200000 +datum=WGS84",
         "480000 300000 492000 291000"},
        {"+proj=merc +lon_0=-80 +k=1 +x_0=1000 +y_0=-500 +datum=WGS84", "100000 2800000 112000 2791000"},
        {"+proj=longlat +datum=WGS84", "-180 90 180 -90"}};
    int number = 0;
    for (const auto& [system, corners] : cases) {
        const QString path = GdalGeoTiff(system, corners, QString("defined%1.tif").arg(++number));
        User.File(path);
        Run("OpenMapFile");
        Settle();
        ASSERT_EQ(FileNameOf(View().GetMapFileName()), FileNameOf(path));
        EXPECT_THAT(Window().windowTitle().toStdString(), testing::Not(testing::HasSubstr("no position")))
            << qPrintable(system);
        // Given a file, gdaltransform takes pixel and line on its input and answers a line for
        // each point, longitude before latitude. The five points must stay in the same order as
        // the array below.
        const QStringList where =
            QString(RunTool("gdaltransform", {"-t_srs", "EPSG:4326", path}, "0 0\n400 0\n400 300\n0 300\n250 100\n"))
                .split('\n', Qt::SkipEmptyParts);
        const QPoint pixels[] = {{0, 0}, {400, 0}, {400, 300}, {0, 300}, {250, 100}};
        for (int i = 0; i < 5; ++i) {
            const QStringList words = where[i].split(' ');
            const TLatLong expected{words[1].toDouble(), words[0].toDouble()};
            const TLatLong found = Reader().PixelToLatLon(PointToDoublePoint(pixels[i]));
            EXPECT_NEAR(found.Latitude, expected.Latitude, 1e-6) << qPrintable(system) << " pixel " << i;
            EXPECT_NEAR(found.Longitude, expected.Longitude, 1e-6) << qPrintable(system) << " pixel " << i;
        }
        const QPoint inside = View().LatLonToScreen(Reader().PixelToLatLon({250, 100})).value_or(QPointF()).toPoint();
        // A short drag over the chart gives the view mouse moves to report, so the cursor pane
        // shows that the position also gets through to the window.
        DragMouse(View(), {inside, inside + QPoint(2, 0)});
        EXPECT_TRUE(Child<QLabel>(Window(), "CursorPane").text().startsWith("CUR: ")) << qPrintable(system);
        Screenshot(Window(), QString("defined_geotiff_%1").arg(number));
    }
}
