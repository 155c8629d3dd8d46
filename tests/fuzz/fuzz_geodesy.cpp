#include "fuzz/fuzz_target.h"
#include "geodesy/calibration/calibration.h"
#include "geodesy/datums/datum.h"
#include "geodesy/projections/projection.h"
#include "geodesy/text/grid_references.h"

// The stored forms of datums, projections and calibrations, as map records and shared files carry them, and grid
// references as imported files give them; split at "--8<--". Each is read, used once, and stored again.
CVN_FUZZ_TARGET(geodesy) {
    const QByteArrayList parts = FuzzParts(data, 5);
    const TLatLong somewhere{47.5, 8.5};
    FuzzRefusable([&] {
        TDatum datum;
        datum.LoadFromString(parts[0]);
        datum.FromWGS84(somewhere);
        TDatum again;
        again.LoadFromString(datum.SaveToString());
    });
    FuzzRefusable([&] {
        const auto projection = ProjectionFromString(parts[1]);
        const TDoublePoint point = projection->LatLonToXY(somewhere);
        projection->XYToLatLon(point);
        ProjectionFromString(projection->SaveToString());
    });
    FuzzRefusable([&] {
        TCalibration calibration;
        calibration.LoadFromString(parts[2]);
        // Without a fit a conversion is refused.
        FuzzRefusable([&] { calibration.XYToPixel(calibration.PixelToXY({10, 10})); });
        TCalibration again;
        again.LoadFromString(calibration.SaveToString());
    });
    FuzzRefusable([&] { MgrsToLatLong(QString::fromLatin1(parts[3])); });
    FuzzRefusable([&] { UkGridRefToLatLong(QString::fromLatin1(parts[4])); });
}

CVN_FUZZ_SEEDS(geodesy) {
    const QByteArray cut = "\n--8<--\n";
    TDatum datum;
    datum.SetLatLonShift({0.001, -0.002});
    const TProjection utm(ProjectionType::UTM);
    // Tie points of map coordinates and pixels: three for an exact fit, a grid of sixteen for a least-squares one.
    TCalibration threePoint;
    for (const TTiePoint& point :
         {TTiePoint{{1000, 5000}, {0, 0}}, TTiePoint{{1100, 5000}, {100, 0}}, TTiePoint{{1000, 4900}, {0, 100}}}) {
        threePoint.AddTiePoint(point);
    }
    threePoint.Calibrate();
    TCalibration grid;
    for (int i = 0; i < 16; ++i) {
        const double u = i % 4 / 3.0, v = i / 4 / 3.0;
        grid.AddTiePoint({{600'000 + 10'000 * u, 7'500'000 - 10'000 * v},
                          {4000 * u + 30 * v + 90 * u * v, 4000 * v - 30 * u + 120 * u * u}});
    }
    grid.Calibrate();
    const QByteArray rest = cut + "33UXP0450108110" + cut + "TQ1200034000";
    return {datum.SaveToString() + cut + utm.SaveToString() + cut + threePoint.SaveToString() + rest,
            cut + cut + grid.SaveToString() + rest};
}
