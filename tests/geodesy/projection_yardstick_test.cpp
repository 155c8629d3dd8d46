/*
 * Measures the projections against PROJ's own command-line tools. Positions laid out around a
 * centre go through RunProj as text and come back as points, which are held against our own
 * results. The grid tests join projinfo's definition to a datum shift, normally the one of our
 * grid, so that cs2cs and we start from the same datum; the formula test uses proj and compares
 * the projection alone. The last test runs no tool and sets rows of the datum table against each
 * other.
 */
#include "geodesy/datums/datum_registry.h"
#include "geodesy/datums/grid_datums.h"
#include "geodesy/projections/shared_grids.h"
#include "platform/numbers.h"
#include "support/test_support.h"

namespace {

/// The centre and the eight points around it, `reach` degrees away.
TLatLongArray Around(const TLatLong& centre, double reach) {
    // The order is south to north and, within a row, west to east. Longitudes are not wrapped:
    // centre 178 with reach 2.5 gives 180.5, so some rows also test positions beyond the 180°
    // meridian.
    TLatLongArray positions;
    for (const double north : {-reach, 0.0, reach}) {
        for (const double east : {-reach, 0.0, reach})
            positions.push_back({centre.Latitude + north, centre.Longitude + east});
    }
    return positions;
}

// Sends one position a line, longitude first as the tools read it, and returns one point for each
// line of output. A tool that prints nothing gives an empty vector, so callers compare the sizes
// or use at() before they index.
std::vector<TDoublePoint> RunProj(const QString& program, const QString& arguments, const TLatLongArray& positions) {
    QString input;
    for (const TLatLong& at : positions) input += FloatToText(at.Longitude) + ' ' + FloatToText(at.Latitude) + '\n';
    // Nine decimals keep the rounding of the text far below the tolerances. The arguments are cut
    // at each space, so no single argument may hold one.
    const QString output = RunTool(program, ("-f %.9f " + arguments).split(' ', Qt::SkipEmptyParts), input.toLatin1());
    std::vector<TDoublePoint> points;
    for (const QString& line : output.split('\n', Qt::SkipEmptyParts)) {
        // simplified() turns the tab between columns into a space. cs2cs adds a height as third
        // column, which is ignored; a field that is no number reads as 0.
        const QStringList fields = line.simplified().split(' ');
        points.push_back({fields.value(0).toDouble(), fields.value(1).toDouble()});
    }
    return points;
}

/// The seven numbers as PROJ wants them.
QString ToWgs84Of(const TDatum& datum) {
    // A seven-parameter datum has its shifts turned round, while other kinds pass them as they
    // are: a DeltaX of 100 becomes -100 or stays 100. The scale changes sign for every kind and
    // the rotations for none. The order is the one that +towgs84 takes: shifts, rotations, scale.
    const double sign = datum.Kind == DatumKind::SevenParameter ? -1 : 1;
    QStringList numbers;
    for (const double number :
         {sign * datum.GetDeltaX(), sign * datum.GetDeltaY(), sign * datum.GetDeltaZ(), datum.GetRotationX(),
          datum.GetRotationY(), datum.GetRotationZ(), -datum.GetScalePpm()}) {
        numbers << FloatToText(number);
    }
    return numbers.join(',');
}

/// PROJ's own definition of the grid, with this datum shift in place of any that it has.
QString EpsgDefinition(int code, const QString& toWgs84) {
    // The old shift has to go before the new one is appended, or the definition would carry two.
    // Taking terms out leaves doubled spaces, which the split in RunProj drops.
    const QString known = RunTool("projinfo", {"-q", "-o", "PROJ", "EPSG:" + QString::number(code)});
    return known.simplified().remove(QRegularExpression(R"(\+(towgs84|nadgrids|type)=\S+)")) + " +towgs84=" + toWgs84;
}

double MetresApart(const TLatLong& a, const TLatLong& b) {
    // remainder() takes the difference the short way round, so 179 and -181 are 0 apart and not
    // 360. The cosine scales degrees of longitude to those of latitude, about 111.2 km each; this
    // flat formula suits points close together.
    const double east = std::remainder(a.Longitude - b.Longitude, 360) * std::cos(DegToRad(a.Latitude));
    return 111'200 * std::hypot(a.Latitude - b.Latitude, east);
}

TEST(ProjectionYardstick, NationalGridsAgreeWithCs2csBothWays) {
    struct TCase {
        int Epsg;
        TProjection Grid;
        TLatLong Centre;
        double Reach;
        double Metres = 0.5;
        // Taken from Grid, which must therefore be declared before it; a row that gives its own
        // text overrides it.
        QString ToWgs84 = ToWgs84Of(Grid.GetDatum());
    };
    // For the French grid our zone numbers do not follow the EPSG codes: 27572 goes with zone 4
    // and 27574 with zone 3.
    const TCase cases[] = {
        {27700, UkGridProjection(), {54, -2.5}, 3.5},
        {29903, IrishGridProjection(), {53.4, -8}, 1.8},
        {2157, IrishTmGridProjection(), {53.4, -8}, 1.8},
        {3021, SwedishGridProjection(), {62, 16.5}, 5},
        {3006, Sweref99GridProjection(), {62, 16.5}, 5},
        {22195, ArgentineGridProjection().With({.Zone = 5}), {-35, -60}, 1.4},
        {31467, GaussKrugerGridProjection().With({.Zone = 3}), {50, 9}, 1.4},
        {20355, AustralianGridProjection(), {-35, 147}, 2.9},
        {31258, AustrianGridProjection().With({.Zone = 31}), {47.5, 13.3}, 1.2},
        {31370, BelgianGridProjection(), {50.6, 4.5}, 1},
        {3163, LambertNcGridProjection(), {-21.3, 165.6}, 1.5},
        {3057, IcelandGridProjection(), {65, -19}, 2},
        {27571, FrenchGridProjection(), {49.5, 2}, 1.3},
        {27572, FrenchGridProjection().With({.Zone = 4}), {46.8, 2}, 3},
        {27574, FrenchGridProjection().With({.Zone = 3}), {42.1, 9}, 0.6},
        {5514, KrovakGridProjection(), {49.7, 15.5}, 1.2},
        {21781, SwissGridProjection(), {46.8, 8.2}, 1, 1.5},
        {27200, NzGridProjection(), {-41, 173}, 3, 1.5},
        // Our datum and plane similarity together stand for KKJ's published shift.
        {2393, FinnishYkjGridProjection(), {63.5, 26}, 2.5, 1.5, "-96.062,-82.428,-121.753,4.801,0.345,-1.376,1.496"},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Epsg);
        const TLatLongArray positions = Around(test.Centre, test.Reach);
        const auto expected =
            RunProj("cs2cs", "+proj=longlat +datum=WGS84 +to " + EpsgDefinition(test.Epsg, test.ToWgs84), positions);
        ASSERT_EQ(expected.size(), positions.size());
        double worst = 0;
        for (std::size_t i = 0; i < positions.size(); ++i) {
            // PROJ gives this grid as east and north, both negative here, while our X counts south
            // and Y west: (-743000, -1043000) becomes X 1043000, Y 743000.
            const bool southWest = test.Grid.GetTypeCode() == ProjectionType::Krovak;
            const TDoublePoint point = southWest ? TDoublePoint{-expected[i].Y, -expected[i].X} : expected[i];
            const TDoublePoint ours = test.Grid.Wgs84ToXY(positions[i]);
            // The way back starts from PROJ's point and not from ours, so that an error shared by
            // both of our directions cannot cancel out.
            for (const double apart : {std::hypot(ours.X - point.X, ours.Y - point.Y),
                                       MetresApart(test.Grid.XYToWgs84(point), positions[i])}) {
                EXPECT_LT(apart, test.Metres);
                worst = std::max(worst, apart);
            }
        }
        RecordProperty("metres_" + std::to_string(test.Epsg), std::to_string(worst));
    }
}

TEST(ProjectionYardstick, FormulasAgreeWithProjBothWays) {
    struct TCase {
        TProjection Projection;
        const char* Definition;
        TLatLong Centre;
        double Reach;
        // In metres, except for Wagner IV, where +R=1 makes the unit one radius of the sphere and
        // the limit is 1e-4.
        double Tolerance = 0.01;
    };
    const TDatum* nad27 = &GridDatum(GridDatumId::Nad27);
    const TProjectionParams conic{
        .LatitudeOfOrigin = 23, .CentralMeridian = -96, .FirstParallel = 29.5, .SecondParallel = 45.5};
    // Equal parallels turn the usual two-parallel cone formula into 0/0, so this covers the case
    // of a single parallel. The Albers positions, from 165 to 185, also cross the 180° meridian.
    const TProjectionParams southern{
        .LatitudeOfOrigin = -30, .CentralMeridian = 179, .FirstParallel = -20, .SecondParallel = -20};
    // Rows with nad27 are set against +ellps=clrk66. The Lambert rows name no +lon_0 and no origin
    // latitude but 0, so that projection is expected to ignore LatitudeOfOrigin and
    // CentralMeridian. Bonne takes its parallel from LatitudeOfOrigin.
    const TCase cases[] = {
        {TProjUTM({.Zone = 60, .South = true}), "utm +zone=60 +south +ellps=WGS84", {-40, 178}, 2.5},
        {TProjTM({10, 20, 0, 0, 0.99, 1000, 2000}, nad27),
         "tmerc +lat_0=10 +lon_0=20 +k=0.99 +x_0=1000 +y_0=2000 +ellps=clrk66",
         {30, 20},
         3},
        {TProjMercator({}, nad27), "merc +ellps=clrk66", {10, 10}, 65},
        {TProjMercator_Sphere(), "merc +R=6378137", {10, 10}, 65},
        {TProjSinusoidal(conic), "sinu +lon_0=-96 +ellps=WGS84", {10, -90}, 60},
        {TProjLambert(conic, nad27), "lcc +lat_1=29.5 +lat_2=45.5 +x_0=600000 +ellps=clrk66", {38, -96}, 15},
        {TProjLambert(southern), "lcc +lat_1=-20 +lat_2=-20 +lat_0=0 +x_0=600000 +ellps=WGS84", {-20, 30}, 10},
        {TProjPolyconic(conic, nad27), "poly +lat_0=23 +lon_0=-96 +ellps=clrk66", {10, -96}, 10},
        {TProjAlbers(conic, nad27), "aea +lat_0=23 +lon_0=-96 +lat_1=29.5 +lat_2=45.5 +ellps=clrk66", {38, -96}, 15},
        {TProjAlbers(southern), "aea +lat_0=-30 +lon_0=179 +lat_1=-20 +lat_2=-20 +ellps=WGS84", {-25, 175}, 10},
        {TProjAlbers_Sphere(conic), "aea +lat_0=23 +lon_0=-96 +lat_1=29.5 +lat_2=45.5 +R=6378137", {38, -96}, 15},
        {TProjCassini(conic), "cass +lat_0=23 +lon_0=-96 +ellps=WGS84", {25, -96}, 1},
        {TProjBonne(conic, nad27), "bonne +lat_1=23 +lon_0=-96 +ellps=clrk66", {30, -96}, 15},
        {TProjBonne(southern), "bonne +lat_1=-30 +lon_0=179 +ellps=WGS84", {-30, 165}, 10},
        {TProjMichelin(), "bonne +lat_1=48.86 +lon_0=2.337222222222222 +ellps=WGS84", {47, 2}, 4},
        {TProjLambert_Azimuthal_Spherical(conic), "laea +lat_0=23 +lon_0=-96 +R=6378137", {23, -96}, 60},
        {TProjWagnerIV(conic), "wag4 +lon_0=-96 +R=1", {10, -90}, 70, 1e-4},
        {TProjGnomonic({.LatitudeOfOrigin = 80}), "gnom +lat_0=80 +R=6378137", {80, 120}, 5},
        {TProjGnomonic({.LatitudeOfOrigin = -90}), "gnom +lat_0=-90 +R=6378137", {-70, -130}, 5},
        {TProjUPS(), "ups +ellps=WGS84", {86, 100}, 3},
        {UpsWgs84Projection().With({.South = true}), "ups +south +ellps=intl", {-85, -120}, 4},
        {TProjIsraeli(),
         "cass +lat_0=31.734096944444445 +lon_0=35.21208055555555 +x_0=170251.555 +y_0=1126867.909 +a=6378300.789 "
         "+rf=293.466",
         {31.5, 35},
         0.8,
         0.05},
        {TProjCan({.Zone = 9}), "tmerc +lon_0=-76.5 +k=0.9999 +x_0=304800 +ellps=WGS84", {46, -76.5}, 1.5},
        {TProjGaussKruger({.Zone = 3}), "tmerc +lon_0=9 +x_0=3500000 +ellps=WGS84", {50, 9}, 1.5},
        // The automatic zone: from 9° to 12° east on 12° east, with easting 2 500 000.
        {TProjGaussKruger(), "tmerc +lon_0=12 +x_0=2500000 +ellps=WGS84", {50, 10.5}, 1.4},
        {TProjSoviet({.Zone = 31}), "tmerc +lon_0=-177 +x_0=500000 +ellps=WGS84", {66, -177}, 2},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Definition);
        const TLatLongArray positions = Around(test.Centre, test.Reach);
        const auto expected = RunProj("proj", QString("+proj=") + test.Definition, positions);
        ASSERT_EQ(expected.size(), positions.size());
        for (std::size_t i = 0; i < positions.size(); ++i) {
            const TDoublePoint ours = test.Projection.LatLonToXY(positions[i]);
            EXPECT_LT(std::hypot(ours.X - expected[i].X, ours.Y - expected[i].Y), test.Tolerance);
            EXPECT_LT(MetresApart(test.Projection.XYToLatLon(ours), positions[i]), 0.02);
        }
    }
}

TEST(ProjectionYardstick, ApproximateGridsStayNearTheTrueOnes) {
    const auto apart = [](int epsg, const TProjection& grid, const TLatLong& at) {
        const QString target = EpsgDefinition(epsg, ToWgs84Of(grid.GetDatum()));
        const TDoublePoint exact = RunProj("cs2cs", "+proj=longlat +datum=WGS84 +to " + target, {at}).at(0);
        TDoublePoint ours = grid.Wgs84ToXY(at);
        // The Hungarian grid has X and Y in the opposite order to PROJ. Just this copy is swapped;
        // the round trip below computes its point afresh, as XYToWgs84 wants our own order.
        if (grid.GetTypeCode() == ProjectionType::Hungarian) std::swap(ours.X, ours.Y);
        EXPECT_LT(MetresApart(grid.XYToWgs84(grid.Wgs84ToXY(at)), at), 0.1);
        return std::hypot(ours.X - exact.X, ours.Y - exact.Y);
    };
    EXPECT_LT(apart(28992, DutchGridProjection(), {52.37, 4.9}), 5);
    EXPECT_LT(apart(23700, HungarianGridProjection(), {47.5, 19.04}), 5);
    EXPECT_LT(apart(2039, IsraeliItmGridProjection(), {32.08, 34.78}), 5);
}

TEST(ProjectionYardstick, SevenParameterRowsOfTheTableLieNearTheirThreeParameterMeans) {
    const auto apart = [](const QString& family, const TLatLong& at) {
        const TDatum* seven = DatumRegistry().FindDatum(family + " (7 Parameter)");
        const TDatum* mean = DatumRegistry().FindDatum(family + " (Mean)");
        // A family missing from the table gives 1e9 metres, above both limits below, so a wrong
        // name fails the test instead of reading through null.
        return seven && mean ? MetresApart(seven->ToWGS84(at), mean->ToWGS84(at)) : 1e9;
    };
    EXPECT_LT(apart("European 1950", {48, 5}), 6);
    EXPECT_LT(apart("Ordnance GB 1936", {54, -2}), 6);
}

}  // namespace
