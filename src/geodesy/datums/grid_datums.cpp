/*
 * Supplies a fixed table of datums, indexed by the enumerators of GridDatumId, and one further
 * datum for UPS projections. Both are built on the first call and then live to the end of the
 * program, so references to them can be kept. Nothing here asks the registry.
 */
#include "geodesy/datums/grid_datums.h"

std::span<const TDatum> GridDatums() {
    // The two numbers after a name are the WGS84 semi-major axis and flattening less those of the
    // local ellipsoid. With -251 the local axis is 6378137 + 251 = 6378388 metres; with 739.845 it
    // is 6377397.155. The position in the list is the enumerator's value, so a new datum goes in
    // at the same place in both.
    static const std::array datums{
        TDatum::ThreeParameter("Belgium 72", -251, -1.4192702e-05, {-125.8, 79.9, -100.5}),
        TDatum::ThreeParameter("IGN (France)", -112.2, -5.47388388e-05, {-168, -60, 320}),
        TDatum::SevenParameter("Australian AGD84", -23, -8.1204e-08, {117.763, 51.51, -139.061}, {0.292, 0.443, 0.277},
                               0.191),
        TDatum::SevenParameter("Austria MGI 7 parameter", 739.845, 1.0037483e-05, {-577.33, -90.13, -463.92},
                               {5.136588, 1.4742, 5.297073}, -2.423),
        TDatum::ThreeParameter("North American 1927 (Canada Mean)", -69.4, -3.7264639e-05, {-10, 158, 187}),
        TDatum::SevenParameter("RD/ND Bessel (Netherlands)", 739.845, 1.0037483e-05, {-565.036, -49.914, -465.839},
                               {-0.4094, 0.3597, -1.8685}, -4.0772),
        TDatum::SevenParameter("Finland 7 Parameter", -251, -1.4192702e-05, {93.477, 103.453, 123.431},
                               {-0.246, 0.109, 0.068}, -2.062),
        TDatum::ThreeParameter("Potsdam (Germany)", 739.845, 1.0037482572674841e-05, {587, 16, 393}),
        TDatum::ThreeParameter("Camp Inchauspe (Argentina)", -251, -1.4192702e-05, {-148, 136, 90}),
        TDatum::SevenParameter("Ireland 1975 7 param", 796.811, 1.1960023e-05, {-482.53, 130.596, -564.557},
                               {-1.042, -0.214, -0.631}, 8.15),
        TDatum::ThreeParameter("Israel CS Grid", -163.789, -5.4739085e-05, {-235, -85, 264}),
        TDatum::ThreeParameter("North American 1927 (Mean Con US)", -69.4, -3.7264639e-05, {-8, 160, 176}),
        TDatum::ThreeParameter("GRS 1980", 0, -1.6e-11, {0, 0, 0}),
        TDatum::SevenParameter("North American 1983", 0, -1.6e-11, {0.9889, -1.9074, -0.5029},
                               {0.025916, 0.009428, 0.011595}, -0.000935),
        TDatum::SevenParameter("Geodetic Datum 1949 7 Parameter (New Zealand)", -251, -1.4192702e-05,
                               {-59.4703393736, 5.039891312968463, -187.440844749},
                               {0.4700004964434, -0.099997666687, 1.02400022785989}, 4.5993211537087),
        TDatum::SevenParameter("RT90", 739.845, 1.0037483e-05, {-419.375, -99.352, -591.349},
                               {0.850458, 1.817245, -7.862245}, 0.99496),
        TDatum::SevenParameter("Krovak (Czech Republic)", 739.845, 1.0037483e-05, {-570.828, -85.677, -462.842},
                               {4.998404, 1.586716, 5.261078}, -3.56231),
        TDatum::SevenParameter("Hungary EOV", -23, -1.1306247e-07, {-39.019, 123.106, -20.936},
                               {-2.3377, 0.7558, -0.007}, -1.26956877744),
        TDatum::ThreeParameter("Old Hawaiian (Mean)", -69.4, -3.7264639e-05, {61, -285, -181}),
        TDatum::ThreeParameter("Puerto Rico (P.R. and Virgin Islands)", -69.4, -3.7264639e-05, {11, 72, -101}),
        TDatum::ThreeParameter("Israel New ITM, GRS80", 0, -1.6e-11, {-48, 55, 52}),
        TDatum::SevenParameter("CH1903 7 Parameter (Switzerland)", 739.845, 1.0037483e-05,
                               {-660.077, -13.551, -369.344}, {-0.804816, -0.577692, -0.952236}, -5.66),
        TDatum::SevenParameter("Ord Surv of Gr Britain 1936 7 param", 573.604, 1.1960023e-05,
                               {-446.448, 125.157, -542.06}, {0.1502, 0.247, 0.8421}, 20.4894),
        TDatum::ThreeParameter("WGS72", 2, 3.1211e-08, {0, 0, 4.5}),
        DefaultDatum(),
    };
    // The array takes its length from its initializers, here 25, and Wgs84 must stay the last
    // enumerator, now 24. The check catches an entry added on one side alone, but not two entries
    // that have changed places: that order has to be kept by hand.
    static_assert(datums.size() == static_cast<std::size_t>(GridDatumId::Wgs84) + 1);
    return datums;
}

// The index is not checked, so the id must be one of the enumerators and not a number cast from
// elsewhere.
const TDatum& GridDatum(GridDatumId id) {
    return GridDatums()[static_cast<std::size_t>(id)];
}

const TDatum& UpsDatum() {
    // The lambda lets the setters work on a local datum before the result becomes constant. It
    // runs once, on the first call.
    static const TDatum datum = [] {
        TDatum international;
        // The same axis and flattening differences as in the Belgium 72 entry, but with no shift
        // set beside them.
        international.SetDeltaA(-251);
        international.SetDeltaF(-1.4192702e-05);
        return international;
    }();
    return datum;
}
