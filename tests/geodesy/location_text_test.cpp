/*
 * Checks the text forms of positions in both directions: a place is written as a grid reference or
 * as columns of figures, read back, and compared in metres with where it started. MGRS is also
 * held against the GeoConvert tool, while the other grids are held against fixed texts, patterns
 * and their own round trips. The formatters take the grid, spacing, precision and datum from
 * shared settings such as LocationGrid, so a test sets these before it formats. Bad references
 * must raise an error whose message names the problem.
 */
#include "geodesy/text/location_text.h"

#include <QRegularExpression>

#include "geodesy/datums/display_datums.h"
#include "geodesy/datums/grid_datums.h"
#include "geodesy/projections/shared_grids.h"
#include "geodesy/text/grid_references.h"
#include "geodesy/text/national_grids.h"
#include "geodesy/text/utm_text.h"
#include "platform/format.h"
#include "support/geodesy/positions.h"
#include "support/scoped_locale.h"

namespace {

constexpr TLatLong EiffelTower{48.8582, 2.2945};

/// Just north and south of every band's edge, at the middle and the sides of zones, the irregular ones among them.
TLatLongArray BandEdges() {
    // This makes 21 edges × 2 sides × 9 longitudes = 378 places. There is no edge at 80 because
    // the northernmost band runs from 72 to 84. An offset of 0.00002° is about 2 m of latitude.
    TLatLongArray places;
    for (const int edge : {-80, -72, -64, -56, -48, -40, -32, -24, -16, -8, 0, 8, 16, 24, 32, 40, 48, 56, 64, 72, 84}) {
        for (const double side : {-0.00002, 0.00002}) {
            for (const double longitude : {-179.99, -21.01, -72.01, 3.01, 8.99, 20.99, 33.01, 100.5, 179.99}) {
                places.push_back({edge + side, longitude});
            }
        }
    }
    return places;
}

QString ErrorOf(const std::function<void()>& action) {
    // If nothing is thrown the result is empty and contains none of the expected words, so a
    // reference accepted by mistake fails the test too.
    try {
        action();
    } catch (const ECorvane& error) {
        return error.Message();
    }
    return {};
}

}  // namespace

TEST(Mgrs, AgreesWithGeoConvertAndReadsBackAtEveryBandEdge) {
    TLatLongArray places = BandEdges();
    for (int longitude = -175; longitude < 180; longitude += 25) {
        // Adds 15 × 4 = 60 places near the poles, where references begin with a letter instead of
        // a zone number.
        for (const double latitude : {-89.5, -85.0, 86.0, 89.5}) places.push_back({latitude, longitude + 0.5});
    }
    QString input;
    // Five decimals are the fewest that keep the 0.00002° offsets; with four, 84.00002 would land
    // on the edge itself.
    for (const TLatLong& place : places) input += FormatInvariant("%.5f %.5f\n", place.Latitude, place.Longitude);
    // To the centimetre, so that it can tell which side of a metre's edge is a matter of rounding.
    const QStringList expected = QString(RunTool("GeoConvert", {"-m", "-p", "2"}, input.toLatin1())).split('\n');
    // The output is matched to the places by line number, so it must have at least as many lines;
    // the final newline adds an empty one.
    ASSERT_GE(expected.size(), std::ssize(places));

    for (std::size_t index = 0; index < places.size(); ++index) {
        const QString ours = FormatMgrs(places[index]);
        // The tool pads the zone to two digits, as in 04Q, and FormatMgrs does not.
        const QString theirs = QString(expected[index]).remove(QRegularExpression("^0"));
        SCOPED_TRACE((ours + " against " + theirs).toStdString());
        // What remains are the zone, band and square letters: ours ends in 5 + 5 digits of metres,
        // theirs in 7 + 7 digits of centimetres.
        EXPECT_EQ(ours.chopped(10), theirs.chopped(14));
        // Polar references name the nearest metre, the others the metre that holds the place.
        const double toMiddle = ours[0].isDigit() ? 0.5 : 0;
        // Ours of 48251 stands for 48251.5 and so accepts theirs from 48250.99 to 48252.01: half a
        // metre, plus a little for rounding to centimetres.
        EXPECT_NEAR(ours.right(10).left(5).toInt() + toMiddle, theirs.right(14).left(7).toInt() / 100.0, 0.515);
        EXPECT_NEAR(ours.right(5).toInt() + toMiddle, theirs.right(7).toInt() / 100.0, 0.515);
        // The middle of a metre square is at most 0.71 m from any place in it. Reading back its
        // corner instead could be 1.41 m off and would fail.
        EXPECT_LT(MetresApart(MgrsToLatLong(ours), places[index]), 0.75);
    }
    // The place is 98 km up its square but only some 1.1 km north of 64°, where band W starts. The
    // square's south edge therefore lies outside the band, and the reader must not refuse the
    // reference for that.
    EXPECT_LT(MetresApart(MgrsToLatLong("27WWL0000098128"), {64.01, -21}), 1);
}

TEST(Mgrs, FollowsTheStyleAndTheDatum) {
    // The .9 tells cutting from rounding: 12345.9 must give 12345, and with four digits 1234, not
    // 1235.
    const TLatLong place = UtmWgs84Projection().With({.Zone = 4}).XYToLatLon({612345.9, 2356785.9});
    EXPECT_EQ(FormatMgrs(place), "4QFJ1234556785");
    MgrsSpacing.Set(true);
    MgrsPrecision.Set(4);
    EXPECT_EQ(FormatMgrs(place), "4Q FJ 1234 5678");
    // Small letters, spaces and a hyphen are accepted. Four digits name a 10 m square, read at its
    // middle: 1234 covers 12340 to 12350 and gives 12345.
    EXPECT_EQ(FormatUtmWgs84(MgrsToLatLong("4q fj 1234-5678")), "612345  2356785  04Q");

    const TScopedDisplayDatum datum(GridDatum(GridDatumId::Nad27));
    EXPECT_NE(FormatMgrs(place), "4Q FJ 1234 5678");
    // From the middle of a 10 m square to its corner is 7.07 m, hence the limit of 8.
    EXPECT_LT(MetresApart(MgrsToLatLong(FormatMgrs(place)), place), 8);
    LocationGrid.Set(DisplayGrid::Mgrs);
    // NAD 27 is still on show here, but with a datum passed in the text is the one from before the
    // change.
    EXPECT_EQ(FormatLocationWithDatum(place, &GridDatum(GridDatumId::Wgs72)), "4Q FJ 1234 5678");
}

TEST(Mgrs, SaysWhatIsWrongWithAReference) {
    // The last but one case splits into 1E2 and 123. Read as a floating-point number, 1E2 would
    // pass for 100, so the digits must be parsed as an integer.
    const std::pair<const char*, const char*> cases[] = {
        {"4QFJ1", "Too Short"},    {"4QFJ1234567", "Odd number"}, {"61QFJ1234", "UTM Zone"}, {"0QFJ1234", "UTM Zone"},
        {"4IFJ1234", "UTM Row"},   {"4QOJ1234", "MGRS Column"},   {"4QFZ1234", "MGRS Row"},  {"ZKA1234", "MGRS Column"},
        {"4QFJ1E2123", "integer"}, {"BAN12345", "Odd number"}};
    for (const auto& [text, problem] : cases) {
        EXPECT_TRUE(ErrorOf([text] { MgrsToLatLong(text); }).contains(problem)) << text;
    }
}

TEST(UkGrid, WritesAndReadsReferences) {
    // A short reference is read at the south-west corner of its square, unlike MGRS: 12 becomes
    // 12000, not 12500.
    EXPECT_EQ(FormatUkGrid(UkGridRefToLatLong("tq1234")), "TQ 12000 34000");
    // Six digits a side count tenths of a metre, so 612340 is 61234.0 m.
    EXPECT_EQ(FormatUkGridCsv(UkGridRefToLatLong("HP 612340 156780")), "HP6123415678");
    EXPECT_EQ(FormatUkGrid({56.79685, -5.003508}).left(6), "NN 166");
    // Coordinates are rounded to the metre before the limits of 0 to 700 km east are applied: -0.4
    // becomes 0 and is inside, 699999.6 becomes 700000 and has no letters.
    EXPECT_EQ(UkGridSquareLetters({-0.4, 0}), "SV");
    EXPECT_EQ(UkGridSquareLetters({699999.4, 1299999}), "JM");
    EXPECT_EQ(UkGridSquareLetters({699999.6, 0}), "");
    EXPECT_EQ(FormatUkGrid(EiffelTower), "** ***** *****");
    EXPECT_EQ(FormatUkGridCsv(EiffelTower), "n/a");
    const std::pair<const char*, const char*> cases[] = {{"TQ123", "Short String"},
                                                         {"TQ12345", "Format Error"},
                                                         {"TI1234", "Invalid Grid"},
                                                         {"AQ1234", "Invalid Grid"},
                                                         {"TQ12X4", "Invalid coordinates"}};
    for (const auto& [text, problem] : cases) {
        EXPECT_TRUE(ErrorOf([text] { UkGridRefToLatLong(text); }).contains(problem)) << text;
    }
}

TEST(LocationText, ShowsTheChosenGrid) {
    using enum DisplayGrid;
    // The first row shows the sum for degrees: 0.8582 × 60 = 51.492 minutes, and 0.492 × 60 =
    // 29.52 seconds. Latitudes 84 and -80 themselves still have UTM zones; 85 and -85 get a polar
    // letter. Where a grid does not reach, stars take the place of the figures, and of the zone if
    // only that is lacking, as for Canada at 50° west.
    const std::tuple<DisplayGrid, TLatLong, const char*> cases[] = {
        {static_cast<DisplayGrid>(20), EiffelTower, "48° 51' 29.52\" N 2° 17' 40.20\" E"},
        {User, EiffelTower, "48° .*"},
        {Mgrs, EiffelTower, "31UDQ4825111932"},
        {Mgrs, InvalidLatLong, R"(\*{8} \*{8})"},
        {UtmWgs84, EiffelTower, "448252  5411933  31U"},
        {UtmWgs84, {84, 10}, ".*  33X"},
        {UtmWgs84, {-80, -177}, "500000  1118414  01C"},
        {UtmUser, {85, 0}, "2000000  1444543  Y"},
        {UtmNad27, {-85, 10}, R"(\d+  \d+  B)"},
        {Irish, EiffelTower, R"(\*{8} \*{8})"},
        {French, {46, 2}, R"(\d+ \d+ \[II\])"},
        {French, {60, 2}, R"(\*{8} \*{8} \[\*\*\])"},
        {Canadian, {47, -80.5}, R"(\d+  \d+ \[12\])"},
        {Canadian, {45, -80.5}, R"(.*\[10\])"},
        {Canadian, {60, -143}, R"(.*\[32\])"},
        {Canadian, {45, -50}, R"(.*\[\*\*\])"},
        {Austrian, {47, 11.8}, R"(.*\[28\])"},
        {Austrian, {47, 12}, R"(.*\[31\])"},
        {Austrian, {47, 15}, R"(.*\[34\])"},
        {Argentine, {-45, -75}, R"(.*\[1\])"},
        {GaussKruger, {50, 1}, R"(571\d{3}  5540\d{3} \[0\])"},
        {GaussKruger, {50, -5}, R"(\*{8} \*{8})"},
    };
    for (const auto& [grid, place, pattern] : cases) {
        LocationGrid.Set(grid);
        const QString text = FormatLocation(place);
        // Anchoring makes the pattern cover the whole text; otherwise a stray character before or
        // after the figures would go unnoticed.
        EXPECT_TRUE(text.contains(QRegularExpression(QRegularExpression::anchoredPattern(pattern))))
            << text.toStdString() << " is not " << pattern;
    }
}

TEST(LocationText, LatitudeAndLongitudeAreOnTheShownDatum) {
    // LocationGrid must be on latitude and longitude when this test starts, because FormatLocation
    // is compared with FormatLatLong. A null datum means WGS 84, and Wgs84Display overrides the
    // datum on show.
    const QString onWgs84 = FormatLatLong(EiffelTower);
    const TScopedDisplayDatum datum(GridDatum(GridDatumId::IgnFrance));
    EXPECT_NE(FormatLocation(EiffelTower), onWgs84);
    EXPECT_EQ(FormatLocation(EiffelTower), FormatLocationWithDatum(EiffelTower, DisplayDatum().get()));
    EXPECT_EQ(FormatLocationWithDatum(EiffelTower, nullptr), onWgs84);
    Wgs84Display.Set(true);
    EXPECT_EQ(FormatLocation(EiffelTower), onWgs84);
}

TEST(NationalGrids, RecordsReadBack) {
    // German writes a decimal comma, which would split one number into two fields. The records
    // must keep the point whatever the locale.
    const TScopedLocale german(QLocale::German);
    for (const auto& [grid, place] : PlacesInGrids()) {
        if (!IsNationalGrid(grid)) continue;
        const QStringList fields = FormatGridCsv(grid, place, 2).split(',');
        ASSERT_EQ(fields.size(), GridHasZones(grid) ? 3 : 2);
        const double easting = fields[0].toDouble();
        const double northing = fields[1].toDouble();
        // French zones are Roman numerals, tried here in small letters. For a grid without zones,
        // value(2) yields an empty string and so zone 0, where an index would be out of range.
        const TLatLong read = grid == DisplayGrid::French
                                  ? FrenchGridToLatLong(fields[2].toLower(), easting, northing)
                                  : GridToLatLong(grid, easting, northing, fields.value(2).toInt());
        EXPECT_LT(MetresApart(read, place), 0.5) << static_cast<int>(grid);
    }
    EXPECT_FALSE(FormatGridCsv(DisplayGrid::GaussKruger, {50, 9}, 5).contains('.'));
    EXPECT_EQ(FormatGridCsv(DisplayGrid::GaussKruger, {50, 1}).right(2), ",0");
    // Outside the grid each column still gets its own n/a, so the number of columns stays that of
    // the grid: three with zones, two without.
    EXPECT_EQ(FormatGridCsv(DisplayGrid::GaussKruger, {50, -5}), "n/a,n/a,n/a");
    EXPECT_EQ(FormatGridCsv(DisplayGrid::Irish, EiffelTower), "n/a,n/a");
    EXPECT_THROW(FrenchGridToLatLong("V", 0, 0), ECorvane);
}

TEST(NationalGrids, AZoneThatTheGridDoesNotHaveIsRefused) {
    struct TCase {
        DisplayGrid Grid;
        TLatLong Place;
        int BadZone;
    };
    const TCase cases[] = {
        {DisplayGrid::Australian, {-33.86, 151.21}, 99}, {DisplayGrid::Australian, {-33.86, 151.21}, 0},
        {DisplayGrid::Austrian, {48.21, 16.37}, 30},     {DisplayGrid::Argentine, {-34.6, -58.38}, 9},
        {DisplayGrid::FinnishKkj, {60.17, 24.94}, 12},   {DisplayGrid::GaussKruger, {50, 9}, 30},
        {DisplayGrid::Canadian, {45.5, -73.57}, 40},
    };
    for (const auto& [grid, place, bad] : cases) {
        const auto point = LatLongToGrid(grid, place);
        ASSERT_TRUE(point) << static_cast<int>(grid);
        // Reading in the right zone comes first, which shows that the coordinates are good and
        // that the refusal below is due to the zone alone.
        EXPECT_LT(MetresApart(GridToLatLong(grid, point->Point.X, point->Point.Y, point->Zone), place), 0.5);
        EXPECT_THROW(GridToLatLong(grid, point->Point.X, point->Point.Y, bad), ECorvaneConvert)
            << static_cast<int>(grid) << " zone " << bad;
    }
    // A zone of the grid that is not the place's own still reads: all of Finland may be given in zone 3.
    const TLatLong turku{60.45, 22.27};
    const TGridPoint inZone3 = ProjectToGrid(DisplayGrid::FinnishKkj, turku);
    // If the place's own zone were 3, the rest would prove nothing.
    ASSERT_NE(inZone3.Zone, 3);
    const TProjection zone3 = FinnishKkjGridProjection().With({.Zone = 3});
    const TDoublePoint numbers = zone3.Wgs84ToXY(turku);
    EXPECT_LT(MetresApart(GridToLatLong(DisplayGrid::FinnishKkj, numbers.X, numbers.Y, 3), turku), 0.5);
}
