/*
 * These tests check ComputeMapScale with invented maps instead of real charts. It is given a
 * device, a view rectangle and a function from pixel to position, so a QImage with a set
 * resolution serves as the device and a lambda as the map. The expected scale is ground distance
 * over the same distance on the device, taken across eight pixels at the centre of the view.
 */
#include "core/geo/map_scale.h"

#include <QImage>

#include "core/geo/great_circle.h"
#include "support/test_support.h"

namespace {

// QImage keeps its resolution in whole dots per metre, so 96 pixels per inch is stored as 3780
// rather than 3779.53.
QImage DeviceAt(int pixelsPerInch) {
    QImage device(16, 16, QImage::Format_RGB32);
    device.setDotsPerMeterX(qRound(pixelsPerInch / 0.0254));
    device.setDotsPerMeterY(qRound(pixelsPerInch / 0.0254));
    return device;
}

/// A map on the equator of `eastMetres` a pixel across and `northMetres` a pixel down, centred on (0, 0).
TPixelToLatLong EquatorMap(double eastMetres, double northMetres, QPoint centre) {
    // The arguments are captured by value because the returned function outlives this call. Pixel
    // rows grow downwards and latitude upwards, hence the swapped subtraction; a degree of
    // latitude at the equator is taken as 110574 m.
    return [=](const QPoint& pixel) {
        const TLatLong across = GreatCircleDestination({0, 0}, (pixel.x() - centre.x()) * eastMetres, 90);
        return TLatLong{(centre.y() - pixel.y()) * northMetres / 110574.0, across.Longitude};
    };
}

}  // namespace

TEST(MapScale, MeasuresEightPixelsAcrossTheCentreAtTheDevicesResolution) {
    const QRect view(0, 0, 800, 600);
    const QPoint centre(400, 300);
    struct TCase {
        int Ppi;
        double EastMetres;
        double NorthMetres;
        int Scale;
    };
    // 96 / 0.0254 is 3779.53 pixels a metre. At 2.5 m a pixel that gives 9448.8, so 9449, where
    // the rounded 3780 would give 9450. Doubling the metres north changes nothing, as the
    // measurement runs from west to east.
    const TCase cases[] = {
        {96, 1, 1, 3780},
        {192, 1, 1, 7559},
        {96, 1, 2, 3780},
        {96, 2.5, 1, 9449},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(ComputeMapScale(DeviceAt(c.Ppi), view, EquatorMap(c.EastMetres, c.NorthMetres, centre)), c.Scale)
            << c.Ppi << " ppi, " << c.EastMetres << " m east and " << c.NorthMetres << " m north a pixel";
    }
}

TEST(MapScale, AsksForThePixelsOnEitherSideOfTheRectanglesCentre) {
    std::vector<QPoint> asked;
    const auto map = [&](const QPoint& pixel) {
        asked.push_back(pixel);
        return TLatLong{0, pixel.x() * 1e-5};
    };
    EXPECT_GT(ComputeMapScale(DeviceAt(96), QRect(10, 20, 100, 51), map), 0);
    // The centre is left plus half the width, 10 + 50 = 60, and 20 + 25 = 45 down; the pixels lie
    // four to either side. QRect::center() would give 59 across.
    EXPECT_EQ(asked, (std::vector<QPoint>{{56, 45}, {64, 45}}));
}

TEST(MapScale, IsZeroWhereThereIsNoDistanceToMeasure) {
    const QRect view(0, 0, 800, 600);
    const TPixelToLatLong offTheMap = [](const QPoint& pixel) {
        return pixel.x() < 400 ? InvalidLatLong : TLatLong{0, 0};
    };
    // The view is measured from pixel 396 to 404, which land on 90 W and 90 E. Between antipodal
    // points no single shortest line exists, and the result is zero like that for an invalid
    // position or an empty function.
    const TPixelToLatLong halfTheWorldAPixel = [](const QPoint& pixel) {
        return TLatLong{0, pixel.x() < 400 ? -90.0 : 90.0};
    };
    EXPECT_EQ(ComputeMapScale(DeviceAt(96), view, offTheMap), 0);
    EXPECT_EQ(ComputeMapScale(DeviceAt(96), view, halfTheWorldAPixel), 0) << "antipodal points";
    EXPECT_EQ(ComputeMapScale(DeviceAt(96), view, {}), 0);
}
