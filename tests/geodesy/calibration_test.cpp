/*
 * Fits calibrations to made-up tie points whose true pixel positions are known, then checks points
 * that were not used in the fit. WithPoints leaves the fit to the caller, while ScannedGrid
 * returns a fitted calibration. Several tests pass the result through SaveToString and
 * LoadFromString, so that the stored coefficients are what gets measured. The last two tests add a
 * projection, which is set before the tie points or the stored bytes are given.
 */
#include "geodesy/calibration/calibration.h"

#include "geodesy/datums/grid_datums.h"
#include "geodesy/projections/projection.h"
#include "geodesy/projections/shared_grids.h"
#include "platform/byte_stream.h"
#include "support/test_support.h"

using testing::StrEq;
using testing::ThrowsMessage;

namespace {

double Distance(const TDoublePoint& a, const TDoublePoint& b) {
    return std::hypot(a.X - b.X, a.Y - b.Y);
}

// The points are not fitted yet, so a test can expect Calibrate to throw.
TCalibration WithPoints(const std::vector<TTiePoint>& points) {
    TCalibration calibration;
    for (const TTiePoint& point : points) calibration.AddTiePoint(point);
    return calibration;
}

// One map unit is one pixel, and Y falls as the pixel row grows: map (1050, 4950) is pixel (50,
// 50).
const std::vector<TTiePoint> Corner{{{1000, 5000}, {0, 0}}, {{1100, 5000}, {100, 0}}, {{1000, 4900}, {0, 100}}};

/// A sheet of 10 km, far from the grid's origin, scanned with a distortion of this order.
TTiePoint Scanned(double u, double v, int order) {
    // u and v run from 0 to 1 across the sheet. The first order is a scale with a slight turn; the
    // second adds up to 90 and 120 pixels, the third up to 60 and 80 more, which a fit of too low
    // an order cannot follow.
    TDoublePoint pixel{4000 * u + 30 * v, 4000 * v - 30 * u};
    if (order > 1) pixel = {pixel.X + 90 * u * v, pixel.Y + 120 * u * u};
    if (order > 2) pixel = {pixel.X + 60 * v * v * v, pixel.Y + 80 * u * u * v};
    return {{600'000 + 10'000 * u, 7'500'000 - 10'000 * v}, pixel};
}

TCalibration ScannedGrid(int columns, int rows, int order) {
    TCalibration calibration;
    for (int i = 0; i < columns * rows; ++i) {
        // Points go row by row: in a 5 by 5 grid, i = 7 is column 2 of row 1, so u = 0.5 and v =
        // 0.25. Both counts must be at least 2, or the division is by zero.
        calibration.AddTiePoint(Scanned(i % columns / (columns - 1.0), i / columns / (rows - 1.0), order));
    }
    calibration.Calibrate();
    return calibration;
}

}  // namespace

TEST(Calibration, ThreePointsAreFittedExactlyAndStoredAsAffineSets) {
    TCalibration calibration = WithPoints(Corner);
    calibration.Calibrate();
    EXPECT_EQ(calibration.Method, TCalibrationMethod::ThreePoint);
    EXPECT_EQ(calibration.XYToPixel({1050, 4950}), (TDoublePoint{50, 50}));

    ByteReader in(calibration.SaveToString());
    // One byte for the method and 12 numbers of 8 bytes make 97.
    EXPECT_EQ(in.Size(), 97u);
    EXPECT_EQ(in.U8(), 1);
    // The first six turn a pixel into map coordinates, X = x + 1000 and Y = -y + 5000; the other
    // six are the way back, x = X - 1000 and y = -Y + 5000.
    for (const double expected : {1, 0, 1000, 0, -1, 5000, 1, 0, -1000, 0, -1, 5000})
        EXPECT_NEAR(in.F64(), expected, 1e-9);
}

TEST(Calibration, TheMethodStaysAndUsesTheWidestTriangle) {
    TCalibration calibration = WithPoints(Corner);
    calibration.Calibrate();
    // The first three points alone would put this one at pixel (1010, 1000), so the four cannot
    // all be met. The widest triangle is made of the new point with (100, 0) and (0, 100), which
    // leaves (0, 0) as the one that is missed.
    calibration.AddTiePoint({{2010, 4000}, {1000, 1000}});
    calibration.Calibrate();
    EXPECT_EQ(calibration.Method, TCalibrationMethod::ThreePoint);
    EXPECT_LT(Distance(calibration.XYToPixel({2010, 4000}), {1000, 1000}), 1e-6);
    EXPECT_GT(Distance(calibration.XYToPixel({1000, 5000}), {0, 0}), 0.1);
}

TEST(Calibration, RepeatedPointsAreIgnored) {
    // Nearness on either side makes a repeat: the second point is 0.05 pixels from the first in x
    // and y, the third has almost the same map position though its pixel is far off. The fourth,
    // 0.2 pixels away in y, is kept.
    const TCalibration calibration =
        WithPoints({{{1, 1}, {0, 0}}, {{2, 2}, {0.05, 0.05}}, {{1.000001, 1}, {9, 9}}, {{3, 3}, {0.05, 0.2}}});
    EXPECT_EQ(calibration.TiePointCount(), 2);
}

TEST(Calibration, TheOrderFollowsThePointsAndTheDistortion) {
    struct TCase {
        int Columns, Rows, Distortion, Order;
    };
    // The order depends on the layout as well as the distortion. 15 by 15 points get the third
    // order even for a plain sheet. Three columns cannot tell a cubic in u from lower powers, so 3
    // by 8 stops at 2, and the two rows tested after the loop allow no square of v.
    for (const auto& [columns, rows, distortion, order] :
         {TCase{5, 5, 3, 3}, {5, 5, 2, 2}, {5, 5, 1, 1}, {4, 3, 2, 2}, {2, 2, 1, 1}, {15, 15, 1, 3}, {3, 8, 2, 2}}) {
        SCOPED_TRACE(testing::Message() << columns << 'x' << rows << ", distortion " << distortion);
        const TCalibration fitted = ScannedGrid(columns, rows, distortion);
        EXPECT_EQ(fitted.PolynomialOrder(), order);
        // The higher orders share one size: the method byte and 42 numbers of 8 bytes make 337.
        EXPECT_EQ(fitted.SaveToString().size(), order == 1 ? 97 : 337);

        TCalibration loaded;
        loaded.LoadFromString(fitted.SaveToString());
        const TTiePoint between = Scanned(0.37, 0.81, distortion);
        EXPECT_LT(Distance(loaded.XYToPixel(between.Map), between.Pixel), 0.001);
        // The inverse of a polynomial is in general not a polynomial, so the way there and back is
        // held to one pixel, not to 0.001.
        EXPECT_LT(Distance(loaded.XYToPixel(loaded.PixelFToXY({0, 4000})), {0, 4000}), 1);
    }
    EXPECT_EQ(ScannedGrid(5, 2, 2).PolynomialOrder(), 1);
}

TEST(Calibration, UnusablePointsAndBytesAreRefused) {
    const auto refused = [](const char* message) { return ThrowsMessage<ECalibration>(StrEq(message)); };
    // The points are copied into the inner lambda, which runs when the matcher calls it.
    const auto calibrating = [](std::vector<TTiePoint> points) { return [=] { WithPoints(points).Calibrate(); }; };
    EXPECT_THAT(calibrating({Corner[0], Corner[1]}), refused("At least three points are required for calibration"));
    // Points on one line on either side are enough for a refusal: the pixels in the first and last
    // set, the map positions in the other two. The third set lies on Y = 3X in decimals that
    // binary numbers hold inexactly, so its area may not come out as exactly 0.
    for (const auto& points : std::vector<std::vector<TTiePoint>>{
             {Corner[0], Corner[1], {{7, 7}, {50, 0}}},
             {Corner[0], Corner[1], {{1050, 5000}, {0, 50}}},
             {{{0.1, 0.3}, {0, 0}}, {{0.2, 0.6}, {9, 0}}, {{0.3, 0.9}, {0, 9}}, {{0.7, 2.1}, {9, 9}}},
             {Corner[0], Corner[1], {{1000, 4900}, {30, 0}}, {{1100, 4900}, {60, 0}}}}) {
        EXPECT_THAT(calibrating(points), refused("All points are colinear"));
    }

    const auto loading = [](QByteArray bytes) { return [=] { TCalibration().LoadFromString(bytes); }; };
    EXPECT_THAT(loading({}), refused("Invalid Calibration Data"));
    EXPECT_THAT(loading(QByteArray(337, 1)), refused("Invalid Calibration Data"));
    // 97 is a length that loads, so what is refused here is the method byte 3.
    EXPECT_THAT(loading(QByteArray(97, 3)), refused("Unknown Calibration Method"));
    // The fit itself succeeds; a latitude and longitude need a projection on top of it.
    EXPECT_THAT([] { ScannedGrid(2, 2, 1).PixelToLatLon({}); }, refused("Projection not available"));
}

TEST(Calibration, LocationsAreShiftedToTheDatumOfTheProjection) {
    const TDatum& nad27 = GridDatum(GridDatumId::Nad27);
    const TProjUTM utm({.Zone = 10}, &nad27);
    TCalibration calibration;
    calibration.SetProjection(&utm);
    for (const TDoublePoint pixel : {TDoublePoint{0, 0}, {1000, 0}, {0, 1000}}) {
        calibration.AddTiePoint({{500'000 + pixel.X, 5'300'000 - pixel.Y}, pixel});
    }
    calibration.Calibrate();
    // Once a projection is set, setting one again is refused, even the same one; null, as below,
    // is taken.
    EXPECT_THROW(calibration.SetProjection(&utm), ECalibration);

    // The grid gives a NAD27 location, which is moved to WGS84 before it is handed over. It lies
    // 400 m east and 300 m south of the origin at one metre a pixel, so the pixel must be (400,
    // 300).
    const TLatLong location = nad27.ToWGS84(utm.XYToLatLon({500'400, 5'299'700}));
    EXPECT_EQ(calibration.LatLonToPixel(location), QPoint(400, 300));
    EXPECT_NEAR(calibration.PixelToLatLon({400, 300}).Longitude, location.Longitude, 1e-8);

    calibration.SetProjection(nullptr);
    // With the projection gone the map coordinates are degrees, longitude as X, and the fit must
    // still lead to the same pixel.
    EXPECT_LT(Distance(calibration.XYToPixel({location.Longitude, location.Latitude}), {400, 300}), 0.1);
    EXPECT_EQ(calibration.Projection(), nullptr);
}

TEST(Calibration, AMapInAnAutomaticZoneKeepsItsGridNumbersAndCornersWhenReadBack) {
    struct TCase {
        TProjection Grid;
        TLatLong NorthWest;
        TProjTM Strip;
    };
    // West of 12° east the automatic Gauss-Krüger zone lies on 12° with easting 2 500 000; the automatic Argentine
    // zone is zone 1 as far west as the grid reaches.
    const TCase cases[] = {
        {GaussKrugerGridProjection().With({.Zone = 0}),
         {50.3, 10.2},
         TProjTM({.CentralMeridian = 12, .ScaleFactor = 1, .FalseEasting = 2'500'000},
                 &GaussKrugerGridProjection().GetDatum())},
        {ArgentineGridProjection().With({.Zone = 0}),
         {-40, -80},
         TProjTM({.CentralMeridian = -72, .ScaleFactor = 1, .FalseEasting = 1'500'000, .FalseNorthing = 10'002'288.299},
                 &ArgentineGridProjection().GetDatum())}};
    // Grid leaves the zone open with 0, and Strip is the zone it should settle on, written out as
    // a plain transverse Mercator that supplies the expected numbers.
    for (const TCase& test : cases) {
        SCOPED_TRACE(GetProjectionName(test.Grid.GetTypeCode()).toStdString());
        // A sheet of 20 km a side at 20 m a pixel, its corners on whole kilometres of the grid.
        const TDoublePoint origin = test.Strip.Wgs84ToXY(test.NorthWest);
        const TDoublePoint northWest{std::round(origin.X / 1000) * 1000, std::round(origin.Y / 1000) * 1000};
        const auto gridAt = [&](const TDoublePoint& pixel) {
            return TDoublePoint{northWest.X + 20 * pixel.X, northWest.Y - 20 * pixel.Y};
        };
        // The projection too goes through its stored form, so that the automatic zone has to
        // survive it.
        const auto stored = ProjectionFromString(test.Grid.SaveToString());
        TCalibration calibration;
        calibration.SetProjection(stored.get());
        for (const TDoublePoint pixel : {TDoublePoint{0, 0}, {1000, 0}, {0, 1000}}) {
            calibration.AddRefPoint({test.Strip.XYToWgs84(gridAt(pixel)), pixel});
        }
        calibration.Calibrate();
        TCalibration loaded;
        // The saved bytes hold the method and coefficients alone, so the projection is given
        // separately.
        loaded.SetProjection(calibration.Projection());
        loaded.LoadFromString(calibration.SaveToString());

        // No tie point lies on this corner; it follows from the other three.
        const TDoublePoint southEast{1000, 1000};
        // Far from the zone's meridian the formulas there and back part by some centimetres.
        EXPECT_LT(Distance(loaded.PixelFToXY(southEast), gridAt(southEast)), 1);
        const TLatLong corner = test.Strip.XYToWgs84(gridAt(southEast));
        const TLatLong placed = loaded.PixelFToLatLon(southEast);
        // 1e-5 degrees of latitude is about 1.1 m on the ground.
        EXPECT_NEAR(placed.Latitude, corner.Latitude, 1e-5);
        EXPECT_NEAR(placed.Longitude, corner.Longitude, 1e-5);
    }
}
