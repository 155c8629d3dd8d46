/*
 * Describes the entry page of each grid in one constant table: caption, decimals, a position to
 * offer and the area the page takes. GridPageOf hands out references into that table, so a page
 * can be held for as long as the program runs. The methods answer from the row, except where a
 * grid has to be asked at run time: the title of a user grid or user datum, the decimals of SWEREF
 * 99 and the area of the French grid.
 */
#include "geodesy/entry/grid_pages.h"

#include "geodesy/datums/display_datums.h"
#include "geodesy/projections/user_grid.h"
#include "geodesy/text/national_grids.h"

namespace {

// Digits after the decimal point. Whole and Fine are also the bounds within which EntryDecimals
// holds the user's resolution.
constexpr int Whole = 0;
constexpr int Tenths = 1;
constexpr int Fine = 6;

/// Takes the limit itself out of an area.
constexpr double Hair = 1e-12;

// A limit that is not named keeps the default of TGridArea. North leaves out the equator itself by
// the width of Hair, while FromEquator takes latitude 0.
constexpr TGridArea FromEquator{.South = 0};
constexpr TGridArea North{.South = Hair};
constexpr TGridArea South{.North = 0};
constexpr TGridArea Switzerland{.South = Hair, .West = 4 + Hair, .East = 12 - Hair};
// Without names the limits go in the order south, north, west, east: here latitudes -80 to 0 and
// longitudes -74 to -52.
constexpr TGridArea Argentina{-80 + Hair, -Hair, -74, -52 - Hair};
constexpr TGridArea Ireland{.South = Hair, .West = -20, .East = -Hair};
constexpr TGridArea Canada{.South = Hair, .West = -143.5, .East = -51.5};

constexpr TLatLong Bergslagen{60, 15.8082777777777};
constexpr TLatLong Helsinki{60.25, 25.05};
constexpr TLatLong Dublin{53.35, -6.25};
constexpr TLatLong TelAviv{32.06666666666667, 34.8};
constexpr TLatLong Sydney{-33.55883333333333, 151.16666666666666};
constexpr TLatLong Auckland{-36.86666666666667, 174.76666666666668};
constexpr TLatLong Matterhorn{45.96666666666667, 7.65};
constexpr TLatLong Berlin{52.5, 13.416666666666666};
constexpr TLatLong Budapest{47.14439372222222, 19.048571777777777};

using enum DisplayGrid;

// The first row doubles as the answer for a grid that is not listed, so it has to stay first; the
// order of the others is free. Rows that end early keep the default position and area.
constexpr TGridPage Pages[] = {
    {UtmNad27, TText{"G05640", "UTM (NAD27)"}},
    {Mgrs, TText{"G05660", "MGRS"}},
    {Swedish, TText{"G05670", "Swedish Grid"}, Whole, Bergslagen, FromEquator},
    {FinnishKkj, TText{"G05690", "Finland KKJ"}, Fine, Helsinki, FromEquator},
    {FinnishYkj, TText{"G05700", "Finland YKJ"}, Fine, Helsinki, FromEquator},
    {Uk, TText{"G05790", "UK Ordnance Survey"}, Whole, {51.46666666666667, 0}, North},
    {Australian, TText{"G05710", "Australian Grid"}, Fine, Sydney, South},
    {NewZealand, TText{"G05730", "New Zealand Grid"}, Whole, Auckland, South},
    {Canadian, TText{"G05680", "Canada 3 degree"}, Fine, {43.64267, -79.38744}, Canada},
    {Irish, TText{"G05740", "Irish Map Grid"}, Whole, Dublin, Ireland},
    {Swiss, TText{"G05750", "Swiss Grid"}, Tenths, Matterhorn, Switzerland},
    {GaussKruger, TText{"G05780", "Gauß Krüger"}, Fine, Berlin, {.South = Hair, .West = Hair}},
    {Austrian, TText{"G05720", "Austrian Grid"}, Fine, {48.2, 16.366666666666667}, North},
    {Israeli, TText{"G05760", "Israeli Grid (old)"}, Whole, TelAviv, North},
    {UtmWgs84, TText{"G05650", "UTM (WGS84)"}},
    {Belgian, TText{"G05770", "Belgian Grid"}, Whole, {50.85, 4.35}, {45, 55, 0, 10}},
    {Iceland, TText{"G05771", "Iceland Grid (ISN93)"}, Whole, {65, -19}, {55, 75, -29, -9}},
    {French, TText{"G01432", "French Grid (NTF)"}, Fine, {48.9, 2.3372291666666665}},
    {UtmUser, TText{"G05635", "UTM (User)"}},
    {Dutch, TText{"G01195", "Dutch RD Grid"}, Fine},
    {Krovak, TText{"G01197", "Krovak Grid"}, Fine},
    {User, TText{"G03087", "User Grid"}, Tenths},
    {IsraeliItm, TText{"G05761", "Israeli ITM Grid"}, Whole, TelAviv, North},
    {Hungarian, TText{"G01439", "Hungary EOV"}, Fine, Budapest, {40, 55, 10, 30}},
    {Argentine, TText{"G05792", "Argentine Grid"}, Fine, {-34.6, -58.4}, Argentina},
    {IrishTm, TText{"G05741", "Irish Transverse Mercator WGS84"}, Whole, Dublin, Ireland},
    {Sweref99, TText{"G05671", "Sweden SWEREF 99"}, Whole, Bergslagen, FromEquator},
    {LambertNc, TText{"G01422", "Lambert NC"}, Fine, {-21.5, 166}},
};

}  // namespace

QString TGridPage::Title() const {
    if (Grid == UtmUser && UserUtmDatum()) return "UTM (" + UserUtmDatum()->GetName() + ')';
    if (Grid == User && DefaultUserGrid()) return DefaultUserGrid()->Name;
    return Translate(Caption);
}

int TGridPage::EntryDecimals() const {
    // The setting is clamped, so 9 gives 6 decimals and -1 gives 0.
    return Grid == Sweref99 ? std::clamp(GridResolution.Get(), Whole, Fine) : Decimals;
}

bool TGridPage::Covers(const TLatLong& position) const {
    // The French area is bounded on the grid's own datum.
    return Grid == French ? LatLongToGrid(Grid, position).has_value() : Area.Contains(position);
}

const TGridPage& GridPageOf(DisplayGrid grid) {
    // An unlisted grid gets the first row, whose Grid differs from the one asked for. Callers that
    // go on working with the grid should therefore take it from the page, as
    // TLocationEdit::SetGridKind does.
    const auto* page = std::ranges::find(Pages, grid, &TGridPage::Grid);
    return page == std::end(Pages) ? Pages[0] : *page;
}
