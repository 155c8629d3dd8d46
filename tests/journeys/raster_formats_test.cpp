#include <QJsonObject>

#include "core/geo/great_circle.h"
#include "core/graphics/display_mode.h"
#include "geodesy/datums/grid_datums.h"
#include "geodesy/projections/projection.h"
#include "mapview/map_view.h"
#include "mapview/raster/map_scroll_box.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "support/app/journey.h"
#include "support/raster/matrix_tiff.h"

namespace {

class RasterFormatsJourney : public Journey {
protected:
    TCvnMap& View() { return App().Get<TCvnMap>(); }
    TCvnBaseMap& Reader() { return View().HostAs<TMapScrollBox>()->Reader(); }

    void OpenSample(const QString& name) {
        User.File(SamplePath(name));
        Run("OpenMapFile");
    }

    /// A world file does not name its grid, so the user has to.
    void PlaceByWorldFile(const QString& image) {
        const QString worldFile = ChangeExtension(image, HasExtension(image, ".png") ? ".pgw" : ".tfw");
        TCvnMapInfo record;
        record.LoadFromTfw(image, Reader().ImageSize(), worldFile, 24000, GridDatum(GridDatumId::Nad27),
                           TProjUTM({.Zone = 18}));
        View().OpenMapRecord(record);
    }

    void ExpectPixels(const QJsonArray& pixels) {
        for (const QJsonValue& pixel : pixels) {
            const QJsonValue rgb = pixel["rgb"];
            EXPECT_EQ(Reader().DrawRect({pixel["x"].toInt(), pixel["y"].toInt(), 1, 1}).pixel(0, 0),
                      qRgb(rgb[0].toInt(), rgb[1].toInt(), rgb[2].toInt()));
        }
    }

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
        ASSERT_FALSE(samples.isEmpty());
        for (const QString& name : samples.keys()) {
            const QJsonValue expected = samples[name];
            if (!expected["decodes"].toBool(true)) continue;
            SCOPED_TRACE(name.toStdString());
            const QString path = SamplePath(folder + name);
            OpenSample(folder + name);
            ASSERT_EQ(View().GetMapFileName(), path);
            if (folder == "worldfile/") PlaceByWorldFile(path);
            EXPECT_EQ(Reader().ImageSize(), QSize(expected["width"].toInt(), expected["height"].toInt()));
            ExpectPixels(expected["pixels"].toArray());
            ExpectCorners(expected["corners"].toArray());
            EXPECT_EQ(Probe({"map", path}).at(0)["rgb_crc32"].toString(), expected["rgb_crc32"].toString());
        }
    }
}

TEST_F(RasterFormatsJourney, ACutChartIsRefusedAndTheOpenOneStays) {
    REQUIRE_SAMPLES();
    OpenSample("bsb/14988_2.KAP");
    User.File(SamplePath("bsb/rgbsmall_truncated.kap")).Message("rgbsmall_truncated.kap: The chart is damaged");
    Run("OpenMapFile");
    EXPECT_EQ(View().GetMapFileName(), SamplePath("bsb/14988_2.KAP"));
    // A colour GeoTIFF cut short is called so. (One of a palette opens with the rows that it holds.)
    const QByteArray whole = ReadWholeFile(SamplePath("geotiff/rgb_lzw.tif"));
    User.File(WriteHomeFile("half.tif", whole.left(whole.size() / 2)))
        .Message("half.tif: The picture is damaged or incomplete");
    Run("OpenMapFile");
    EXPECT_TRUE(User.Finished());
    EXPECT_EQ(View().GetMapFileName(), SamplePath("bsb/14988_2.KAP"));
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
    const QPointF north =
        View().LatLonToScreen({37, capeHenry.Longitude}).value() - View().LatLonToScreen(capeHenry).value();
    EXPECT_NEAR(north.x(), 0, 1);
    EXPECT_LT(north.y(), 0);

    const auto brightness = [this](const QString& name) {
        return qGray(
            Screenshot(View(), name).scaled(1, 1, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).pixel(0, 0));
    };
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
    WriteMatrixGeoTiff(picture, {5000, 0, 0, -9'000'000, 0, -5000, 0, 4'000'000, 0, 0, 0, 0, 0, 0, 0, 1}, path);
    TCvnMap& view = App().Get<TCvnMap>();
    view.OpenMap({.Path = path});
    Settle();
    ASSERT_EQ(view.MapKind(), TMapKind::Raster);
    EXPECT_THAT(Window().windowTitle().toStdString(), testing::Not(testing::HasSubstr("no position")));
    const TLatLong centre = view.MapXYToLatLon({300, 300});
    EXPECT_NEAR(centre.Latitude, 22 + 2 / 60.0 + 14.93 / 3600, 1e-5);
    EXPECT_NEAR(centre.Longitude, -(147 + 22 / 60.0 + 25.13 / 3600), 1e-5);
}
