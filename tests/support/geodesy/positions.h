/*
 * Gives tests a distance between two near positions, a display datum that lasts as long as an
 * object, and one sample place for each listed grid entry. The distance and the table stand alone,
 * while the datum object changes a setting that the whole program shares.
 */
#pragma once

#include "geodesy/datums/display_datums.h"
#include "geodesy/text/display_grid.h"
#include "platform/numbers.h"
#include "support/test_support.h"

/// For places close together.
inline double MetresApart(const TLatLong& a, const TLatLong& b) {
    constexpr double metresPerDegree = 111200;
    // The remainder brings the difference into -180 to 180, so 179.9 and -179.9 lie 0.2 degrees
    // apart, not 359.8. The cosine shortens a degree of longitude: at latitude 60, 0.01 degrees
    // come to about 556 m instead of 1112 m.
    const double east = std::remainder(a.Longitude - b.Longitude, 360) * std::cos(DegToRad(a.Latitude));
    return std::hypot(a.Latitude - b.Latitude, east) * metresPerDegree;
}

// The end of the object sets null, not the datum that was set before it. Of two nested objects,
// the inner one therefore also ends the effect of the outer one.
class TScopedDisplayDatum {
public:
    explicit TScopedDisplayDatum(const TDatum& datum) { SetDisplayDatum(&datum); }
    ~TScopedDisplayDatum() { SetDisplayDatum(nullptr); }
};

/// A place in the homeland of each grid but the user's own.
inline std::vector<std::pair<DisplayGrid, TLatLong>> PlacesInGrids() {
    using enum DisplayGrid;
    // UtmWgs84 and UtmNad27 come twice; their second places, at 85 south and 86 north, lie beyond
    // the latitudes that the UTM zones cover.
    return {{Mgrs, {64.01, -21}},       {UtmUser, {-33.9, 18.4}},     {Swedish, {59.3, 18.1}},
            {UtmNad27, {40.7, -74.1}},  {UtmWgs84, {60.4, 5.3}},      {UtmWgs84, {-85, 100}},
            {UtmNad27, {86, -40}},      {Uk, {54.6, -5.9}},           {FinnishKkj, {60.2, 24.9}},
            {FinnishYkj, {65, 25.5}},   {Australian, {-33.9, 151.2}}, {NewZealand, {-41.3, 174.8}},
            {Canadian, {45.5, -73.6}},  {Irish, {54.2, -6.3}},        {Swiss, {47.4, 8.5}},
            {GaussKruger, {50.1, 8.7}}, {Austrian, {47.8, 13.1}},     {Israeli, {31.8, 35.2}},
            {Belgian, {51.2, 4.4}},     {Iceland, {64.1, -21.9}},     {French, {45.8, 4.8}},
            {Dutch, {52.4, 4.9}},       {Krovak, {50.1, 14.4}},       {IsraeliItm, {32.8, 35}},
            {Hungarian, {47.5, 19.1}},  {Argentine, {-49.5, -73.8}},  {IrishTm, {51.9, -8.5}},
            {Sweref99, {57.7, 12}},     {LambertNc, {-22.3, 166.5}}};
}
