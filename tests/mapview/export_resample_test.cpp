#include "core/geo/great_circle.h"
#include "geodesy/projections/projection.h"
#include "mapview/export/area_export.h"
#include "mapview/export/area_resample.h"
#include "mapview/paint/map_projection.h"
#include "support/mapview/raster_view_test.h"

namespace {

/// Far north and off the middle of its UTM zone, where a UTM grid turns against one of latitude and longitude.
const TLatLongArray Marks{{60.15, 13.1}, {60.15, 14.1}, {59.85, 13.1}, {59.85, 14.1}, {60.0, 13.6}};

/// The centre of the marks' colour within a few pixels of a point; not a number when there is none.
QPointF MarkNear(const QImage& picture, const QPointF& point) {
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    QPointF sum;
    int count = 0;
    for (int y = int(point.y()) - 20; y <= int(point.y()) + 20; ++y) {
        for (int x = int(point.x()) - 20; x <= int(point.x()) + 20; ++x) {
            if (!rgb.rect().contains(x, y) || rgb.pixel(x, y) != TSyntheticChart::MarkColour) continue;
            sum += QPointF(x + 0.5, y + 0.5);
            ++count;
        }
    }
    return sum / count;
}

/// Where the box, which is the picture's outer edge, puts a position.
QPointF OnGrid(const QImage& picture, const TLatLonBox& box, const TLatLong& position) {
    return {(position.Longitude - box.West) / (box.East - box.West) * picture.width(),
            (box.North - position.Latitude) / (box.North - box.South) * picture.height()};
}

/// Pixels lighter than either colour of the chart, as where nothing was written.
int UnwrittenPixels(const QImage& picture) {
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int y = 0; y < rgb.height(); ++y) {
        for (int x = 0; x < rgb.width(); ++x) count += qGreen(rgb.pixel(x, y)) > 234 || qBlue(rgb.pixel(x, y)) > 234;
    }
    return count;
}

class ResampleTest : public RasterViewTest, public testing::WithParamInterface<bool> {
protected:
    void OpenChart() {
        Open({.Size = {900, 1200},
              .NorthWest = {60.2, 13.0},
              .SouthEast = {59.8, 14.2},
              .Marks = Marks,
              .TrueColour = GetParam()});
    }
};

}  // namespace

TEST_P(ResampleTest, APictureOnALatitudeLongitudeGridHasEveryMarkInPlaceAndNoSeams) {
    OpenChart();
    const TRasterResampleSource source(Map().Reader());
    TLatLonBox box;
    const QImage picture = BuildLatLonBitmap(source, QRectF(0, 0, 900, 1200), box);
    EXPECT_NEAR(box.North, 60.2, 1e-6);
    EXPECT_NEAR(box.East, 14.2, 1e-6);
    // Square on the ground, and about as many pixels as the chart.
    const double wide = SolveGeodesic({60, box.West}, {60, box.East}).Distance / picture.width();
    const double tall = SolveGeodesic({box.North, 13.6}, {box.South, 13.6}).Distance / picture.height();
    EXPECT_NEAR(wide / tall, 1, 0.01);
    EXPECT_NEAR(double(picture.width()) * picture.height() / (900 * 1200), 1, 0.05);
    for (const TLatLong& mark : Marks) {
        const QPointF expected = OnGrid(picture, box, mark);
        EXPECT_THAT(MarkNear(picture, expected), IsNearPoint(expected, 1.5)) << mark.Latitude << " " << mark.Longitude;
    }
    EXPECT_EQ(UnwrittenPixels(picture), 0);
}

TEST_P(ResampleTest, ATurnedSelectionForTheGlobeIsOnTheGridOfLatitudeAndLongitudeOfItsBox) {
    OpenChart();
    View.SetOrientation(CVN_OTHER_UP, 20);
    View.SetSelection({60.18, 13.05}, {59.82, 14.15});
    TLatLonBox box;
    const QImage picture = RenderSelectionToBitmap(View, box);
    ASSERT_FALSE(picture.isNull());
    // The globe lays the picture into its box: every mark must be where its latitude and longitude fall in the box,
    // though 13.1 E lies almost two degrees west of its zone's central meridian, where a UTM grid turns by about 1.5°.
    for (const TLatLong& mark : Marks) {
        const QPointF expected = OnGrid(picture, box, mark);
        EXPECT_THAT(MarkNear(picture, expected), IsNearPoint(expected, 1.5)) << mark.Latitude << " " << mark.Longitude;
    }
}

INSTANTIATE_TEST_SUITE_P(Colours, ResampleTest, testing::Values(false, true),
                         [](const auto& info) { return info.param ? "TrueColour" : "Paletted"; });

/// A picture from north to south on the equator, a thousandth of a degree a pixel each way.
class TStrip : public TResampleSource {
public:
    QSize ImageSize() const override { return {50, 400}; }
    TDoublePoint ToPixel(const TLatLong& position) const override {
        return {position.Longitude * 1000, (1 - position.Latitude) * 1000};
    }
    TLatLong ToLatLon(const TDoublePoint& pixel) const override { return {1 - pixel.Y / 1000, pixel.X / 1000}; }
    QImage Draw(const QRect& rect) const override {
        QImage part(rect.size(), QImage::Format_RGB32);
        part.fill(Qt::gray);
        return part;
    }
};

TEST(LatLonBitmap, OfANorthSouthStripIsNarrowAndTallWithAboutItsPixelCount) {
    TLatLonBox box;
    const QImage picture = BuildLatLonBitmap(TStrip(), QRectF(0, 0, 50, 400), box);
    EXPECT_LT(picture.width() * 4, picture.height());
    EXPECT_NEAR(double(picture.width()) * picture.height() / (50 * 400), 1, 0.05);
}

TEST(LatLonPicture, OfAViewAcross180DegreesKeepsItsBoxOnTheShortWayRound) {
    // Longitudes 170 to 190 over 200 pixels and latitudes 10 to -10 over 100, as the world map shows the Pacific.
    QTransform toWindow;
    toWindow.scale(10, -5);
    toWindow.translate(-170, -10);
    const TMapProjection flat(GeographicPlane(), toWindow, QRectF(0, 0, 200, 100));
    for (const TMapProjection& projection : {flat.RoundTheGlobe(), flat}) {
        QImage picture(200, 100, QImage::Format_RGB32);
        picture.fill(Qt::red);
        TLatLonBox box;
        const QImage sent = LatLonPictureOf(picture, projection, box);
        EXPECT_NEAR(box.West, 170, 1e-6);
        EXPECT_NEAR(box.East, 190, 1e-6);
        EXPECT_NEAR(box.North, 10, 1e-6);
        EXPECT_NEAR(box.South, -10, 1e-6);
        EXPECT_EQ(sent.size(), picture.size());
    }
    // A tall strip on a grid turned against north, whose top-left corner lies east of its bottom-right one.
    QTransform turned;
    turned.rotate(-5);
    turned.scale(100, -100);
    turned.translate(-10, -52);
    QImage strip(10, 200, QImage::Format_RGB32);
    strip.fill(Qt::red);
    TLatLonBox box;
    LatLonPictureOf(strip, TMapProjection(GeographicPlane(), turned, QRectF(0, 0, 10, 200)), box);
    EXPECT_LT(box.West, box.East);
    EXPECT_LT(box.East - box.West, 1);
}
