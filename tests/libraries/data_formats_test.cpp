/*
 * Checks how waypoints, routes and tracks leave and enter the program through its file formats:
 * configurable text, PCX5, the program's own binary files, shapefiles and LOC. The usual path is a
 * round trip: library items or exchange records are written to text or to a file in the home
 * folder, read back as TExchangeData, and compared directly or after ImportRecords has put them
 * into the libraries. Waypoint and PCX5 files that are cut short have two outcomes: whole records
 * before the damage come back with ReadError set, and a file without such records throws.
 * Shapefiles are only written here, and are checked with ogrinfo or byte by byte.
 */
#include "core/geo/great_circle.h"
#include "core/profile/icon_files.h"
#include "core/profile/program_folders.h"
#include "geodesy/datums/display_datums.h"
#include "geodesy/datums/grid_datums.h"
#include "libraries/formats/import_records.h"
#include "libraries/formats/loc_file.h"
#include "libraries/formats/own_formats.h"
#include "libraries/formats/pcx5_file.h"
#include "libraries/formats/shapes/shape_writer.h"
#include "libraries/formats/text/position_lines.h"
#include "libraries/formats/text/text_reader.h"
#include "libraries/formats/text/text_writer.h"
#include "libraries/routes/route_file.h"
#include "libraries/routes/route_library.h"
#include "libraries/tracks/track_library.h"
#include "libraries/waypoints/waypoint_library.h"
#include "platform/byte_stream.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "support/libraries/dbf_read_back.h"
#include "support/scoped_locale.h"
#include "support/test_support.h"

namespace {

using enum Field;
using testing::HasSubstr;

// Descriptions are off, so the text holds records alone, without the # header lines, and can be
// compared with exact strings. The order of the ids is the order of the columns.
TTextLayout LayoutOf(std::initializer_list<Field> ids) {
    TTextLayout layout{.IncludeDescriptions = false};
    for (const Field id : ids) layout.Fields.push_back({id});
    return layout;
}

double Metres(const TLatLong& from, const TLatLong& to) {
    return SolveGeodesic(from, to).Distance;
}

// Holds empty libraries for each test. Routes is built on Waypoints and Libraries on the three, so
// the order of the members matters.
struct DataFormats : testing::Test {
    // Only the given format is registered, so a file that this format does not take cannot be read
    // by another one.
    TExchangeData Read(const TDataFormat& format, const QString& path) {
        TDataFormats formats;
        formats.Add(format);
        return formats.Read({path});
    }

    TWaypointLibrary Waypoints;
    TRouteLibrary Routes{Waypoints};
    TTrackLibrary Tracks;
    TLibraries Libraries{Waypoints, Routes, Tracks};
};

TEST_F(DataFormats, EveryGridComesBackWithTheFieldAfterIt) {
    using enum DisplayGrid;
    // One place for each grid, in the country or region it covers. A grid in the catalogue without
    // a place makes at() throw, and a place whose grid is not in the catalogue shows up in the
    // count of tries at the end.
    const std::map<DisplayGrid, TLatLong> places{{Australian, {-33.9, 151.2}}, {Austrian, {48.2, 16.4}},
                                                 {Belgian, {50.8, 4.4}},       {Canadian, {45.5, -73.6}},
                                                 {Dutch, {52.4, 4.9}},         {FinnishKkj, {60.2, 24.9}},
                                                 {FinnishYkj, {60.2, 24.9}},   {French, {48.9, 2.3}},
                                                 {GaussKruger, {50.1, 8.7}},   {Hungarian, {47.5, 19}},
                                                 {Iceland, {64.1, -21.9}},     {Irish, {53.3, -6.3}},
                                                 {Israeli, {32.1, 34.8}},      {IsraeliItm, {32.1, 34.8}},
                                                 {Krovak, {50.1, 14.4}},       {Mgrs, {10, 20}},
                                                 {NewZealand, {-41.3, 174.8}}, {Swedish, {59.3, 18}},
                                                 {Sweref99, {59.3, 18}},       {Swiss, {47, 7.4}},
                                                 {Uk, {51.5, -0.1}},           {User, {40, 1}}};
    std::size_t tried = 0;
    // The screen shows another datum than WGS84: the file's positions do not move with it.
    const TDatum shown = CreateOsgb36Datum();
    // Only the address is handed over, so shown has to live until the datum is reset at the end of
    // the test.
    SetDisplayDatum(&shown);
    for (const TField& field : BuildWaypointFieldCatalogue().Export) {
        if (field.Id != Grid) continue;
        // The name follows the grid column, so a grid that took too many or too few columns on
        // reading would spoil it.
        TTextLayout layout{.Fields = {field, {Name}},
                           .UserGrid = TUserGrid("Mine", {.ScaleFactor = 1}, CreateOsgb36Datum())};
        TCvnWP& waypoint = Waypoints.AddWaypoint(nullptr, "At " + QString::number(++tried), places.at(field.Grid));
        const auto read =
            ReadTextRecords(FormatTextRecords({.Waypoints = {&waypoint}}, layout), layout, DataKind::Waypoints);
        ASSERT_EQ(read.Waypoints.size(), 1u) << field.Title.toStdString();
        EXPECT_LT(Metres(read.Waypoints[0].Location, waypoint.Location()), 2) << field.Title.toStdString();
        EXPECT_EQ(read.Waypoints[0].Name, waypoint.Name());
    }
    EXPECT_EQ(tried, places.size());
    SetDisplayDatum(nullptr);
}

// Read from the left, the first latitude and longitude, UTM or user grid column decides: a
// position names the datum, a user grid before it does not. MGRS counts as neither, so MGRS then
// UTM names the datum and MGRS alone does not.
TEST(TextHeader, NamesTheDatumForAPositionColumnBeforeAnyUserGrid) {
    const TField userGrid{.Id = Grid, .Grid = DisplayGrid::User};
    const TField mgrs{.Id = Grid, .Grid = DisplayGrid::Mgrs};
    const struct {
        const char* Name;
        TFieldList Fields;
        bool NamesTheDatum;
    } cases[] = {{"latitude and longitude", {{Name}, {Location}}, true},
                 {"UTM", {{Utm}}, true},
                 {"MGRS then UTM", {mgrs, {Utm}}, true},
                 {"position then user grid", {{Location}, userGrid}, true},
                 {"user grid then position", {userGrid, {Location}}, false},
                 {"user grid then UTM", {{Name}, userGrid, {Utm}}, false},
                 {"no position", {{Name}, {Altitude}, mgrs}, false}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.Name);
        const TTextLayout layout{.Fields = test.Fields,
                                 .UserGrid = TUserGrid("Mine", {.ScaleFactor = 1}, CreateOsgb36Datum())};
        const QString header = FormatTextRecords({}, layout);
        EXPECT_THAT(header.toStdString(), HasSubstr("# Each record includes the following fields"));
        EXPECT_EQ(header.contains("coordinates are in"), test.NamesTheDatum);
    }
}

TEST(FieldCatalogues, OfferTheGridsInOneOrderForExportAndImport) {
    using enum DisplayGrid;
    // The waypoints' lists have Hungary EOV before Gauss Kruger, the routes' and tracks' after it.
    for (const DataKind kind : {DataKind::Waypoints, DataKind::Routes, DataKind::Tracks}) {
        const bool waypoints = kind == DataKind::Waypoints;
        QStringList order;
        for (const DisplayGrid grid : {Australian,
                                       Austrian,
                                       Belgian,
                                       Canadian,
                                       Dutch,
                                       FinnishKkj,
                                       FinnishYkj,
                                       French,
                                       waypoints ? Hungarian : GaussKruger,
                                       waypoints ? GaussKruger : Hungarian,
                                       Iceland,
                                       Irish,
                                       Israeli,
                                       IsraeliItm,
                                       Krovak,
                                       Mgrs,
                                       NewZealand,
                                       Swedish,
                                       Sweref99,
                                       Swiss,
                                       Uk,
                                       User})
            order << Translate(std::ranges::find(DisplayGridNames(), grid, &TDisplayGridName::Grid)->Name);
        const TFieldCatalogue catalogue = FieldCatalogueOf(kind);
        for (const TFieldList* fields : {&catalogue.Export, &catalogue.Import}) {
            QStringList grids;
            for (const TField& field : *fields) {
                if (field.Id == Grid) grids << field.Title;
            }
            EXPECT_EQ(grids, order) << int(kind);
        }
    }
}

TEST_F(DataFormats, TextWaypointsFindTheirIconsWithAndWithoutExtension) {
    SaveFile(GetIconsFolder() + "Anchor.png", "picture");
    SaveFile(GetIconsFolder() + "Mob.BMP", "picture");
    TCvnWP& overboard = Waypoints.AddWaypoint(nullptr, "Overboard", {45.5, -73.6});
    overboard.SetIconFile("Mob.BMP");
    // Location writes latitude and longitude as two columns, so the reading layout below names
    // them one by one. The exported line is joined to a handwritten one to bring both through the
    // same reading.
    const QString exported = FormatTextRecords({.Waypoints = {&overboard}}, LayoutOf({Location, Icon, Name}));
    const auto read = ReadTextRecords("45.5,-73.6,Anchor.png,Mooring\n" + exported,
                                      LayoutOf({Latitude, Longitude, Icon, Name}), DataKind::Waypoints);
    ASSERT_EQ(read.Waypoints.size(), 2u);
    for (const auto& [waypoint, icon] : {std::pair{read.Waypoints[0], "Anchor.png"}, {read.Waypoints[1], "Mob.BMP"}}) {
        const auto found = FindIconFile(waypoint.IconFile);
        ASSERT_TRUE(found) << waypoint.Name.toStdString() << ": " << waypoint.IconFile.toStdString();
        EXPECT_EQ(FileNameOf(*found), icon);
    }
}

TEST_F(DataFormats, UtmComesBackInItsDatumAlsoFromThePoles) {
    // The last two places lie beyond the reach of UTM, which ends at 80 degrees south and 84
    // north; polar coordinates take over there.
    for (const TLatLong& place : {TLatLong{45.5, -73.6}, {-33.9, 151.2}, {-85, 30}, {87, -100}}) {
        // Utm is one field when written but three columns when read: easting, northing and zone.
        TTextLayout out = LayoutOf({Name, Utm}), in = LayoutOf({Name, UtmEasting, UtmNorthing, UtmZone});
        out.Datum = in.Datum = GridDatum(GridDatumId::Wgs72);
        TCvnWP waypoint;
        // A comma or a line end inside the name would break the record, so the name comes back
        // with a space in place of each.
        waypoint.SetName("a,b\r\nc");
        waypoint.SetLocation(place);
        const auto read = ParseTextRecord(FormatTextRecords({.Waypoints = {&waypoint}}, out).trimmed(), in);
        ASSERT_TRUE(read) << place.Latitude;
        EXPECT_LT(Metres(read->Location, place), 0.5) << place.Latitude;
        EXPECT_EQ(read->Name, "a b c");
    }
    TTextLayout layout = LayoutOf({UtmEasting, UtmNorthing, UtmZone});
    // An easting of 500000 is the central meridian of its zone, at 6 times the zone less 183
    // degrees: 17 gives -81 and 31 gives 3.
    EXPECT_NEAR(ParseTextRecord("500000,5000000,17", layout).value().Location.Longitude, -81, 1e-6);
    // The letter after the zone is the latitude band; g lies south of the equator, and a small
    // letter will do.
    EXPECT_LT(ParseTextRecord("500000,5000000,17g", layout).value().Location.Latitude, 0);
    // A zone that does not read fails the line, unless the layout has a DefaultZone to fall back
    // on.
    EXPECT_FALSE(ParseTextRecord("500000,5000000,?", layout));
    layout.DefaultZone = 31;
    EXPECT_NEAR(ParseTextRecord("500000,5000000,?", layout).value().Location.Longitude, 3, 1e-6);

    // A line with both positions: a waypoint stands at the UTM one, a route point at its latitude and longitude.
    layout = LayoutOf({Latitude, Longitude, UtmEasting, UtmNorthing});
    layout.DefaultZone = 31;
    const QString both = "47.5,8.25,500000,5000000";
    EXPECT_NEAR(ReadTextRecords(both, layout, DataKind::Waypoints).Waypoints.at(0).Location.Longitude, 3, 1e-6);
    const TLatLong routePoint = ReadTextRecords(both, layout, DataKind::Routes).Routes.at(0).Points.at(0).Location;
    EXPECT_DOUBLE_EQ(routePoint.Latitude, 47.5);
    EXPECT_DOUBLE_EQ(routePoint.Longitude, 8.25);
}

TEST_F(DataFormats, TrackTextKeepsSegmentsAndInheritsNothing) {
    // The latitude of 95 is impossible, so its line ends the first segment. The lines after the
    // first give no altitude, date or time, and must not take those of the line before.
    auto data = ReadTextRecords("# head\n0,0,1000,20200102,030405\r\n0,0.001\n95,0\n0,1\n0,1.001",
                                LayoutOf({Latitude, Longitude, AltitudeInFeet, UtcDate, UtcTime}), DataKind::Tracks);
    EXPECT_EQ(data.ImpossiblePoints, 0) << "a line that parts segments is no point left out";
    ImportRecords(Libraries, data);
    const TDataSelection selection{.Tracks = Tracks.AllItems()};
    // The 1000 feet are 304.8 metres, and a point without an altitude shows -10000000. A
    // thousandth of a degree on the equator is 111.3 metres; the gap between the segments adds
    // nothing, so the third point stays at 111.3 and the fourth reaches 222.6.
    EXPECT_EQ(FormatTextRecords(selection, LayoutOf({Number, Altitude, TotalDistance})),
              "1,304.8,0.0\r\n2,-10000000.0,111.3\r\n3,-10000000.0,111.3\r\n4,-10000000.0,222.6\r\n");
    EXPECT_TRUE(FormatTextRecords(selection, LayoutOf({UtcDate, UtcTime})).startsWith("20200102,030405\r\n"));
    // The printed table puts an empty row between segments: rows 0 and 1 are the first segment, 2
    // is the gap, and 3 starts the second with the total of row 1.
    const auto rows = BuildPrintTable("T", selection, LayoutOf({TotalDistance})).Rows;
    EXPECT_EQ(rows.at(2)[0], "");
    EXPECT_EQ(rows.at(3), rows.at(1));
    {
        // The printed time is in the user's long time format, a 12-hour one too.
        const TScopedLocale american(QLocale(QLocale::English, QLocale::UnitedStates));
        const auto printed = BuildPrintTable("T", selection, LayoutOf({UtcTime})).Rows;
        const QString time = printed.at(0)[0];
        EXPECT_TRUE(time.startsWith("3:04:05") && time.endsWith("AM")) << time.toStdString();
    }

    const auto pasted = ParsePastedPoints("45.5°N 73.6°W\n\n46°N 74°W\n");
    ASSERT_EQ(pasted.size(), 2u);
    EXPECT_EQ(pasted[0].Altitude, 0);
    // Headings, notes and impossible positions are passed over; the positions among them are kept in order.
    const struct {
        const char* text;
        std::vector<TLatLong> kept;
    } cases[] = {
        {"Harbour walk\n45.5°N 73.6°W", {{45.5, -73.6}}},
        {"45.5°N 73.6°W\n12 13\n46°N 74°W", {{45.5, -73.6}, {46, -74}}},
        {"95°N 73°W\n46°N 74°W\nend", {{46, -74}}},
        {"Harbour walk\n95°N 73°W", {}},
        {"\n", {}},
    };
    for (const auto& [text, kept] : cases) {
        const auto points = ParsePastedPoints(QString::fromUtf8(text));
        std::vector<TLatLong> locations;
        for (const TCvnTrackPoint& point : points) locations.push_back(point.Location);
        EXPECT_EQ(locations, kept) << text;
    }
}

TEST_F(DataFormats, LatLonTextPassesOverWhatIsNotAPositionAndKeepsTheFileItReplaces) {
    // Of the six lines, the two with a full position are kept: spaces round the numbers do no
    // harm, and the comment, the empty line, the lone 45.5 and the x are passed over.
    const QString path = WriteHomeFile("walk.tk", "# start\n 45.5, -73.6 \n\n45.5,-73.6,120\n45.5\nx,1\n");
    const auto points = Read(LatLonTextFormat(), path).Tracks.at(0).Points;
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0].Altitude, NoTrackAltitude);
    EXPECT_EQ(points[1].Altitude, 120);
    EXPECT_EQ(points[1].Location, (TLatLong{45.5, -73.6}));

    TCvn3Track track;
    track.Add(TrackPointAt({45.5, -73.6}));
    // The path is that of the file just read, so writing replaces it; its old text moves to
    // walk.t~, the last letter of the extension giving way to a tilde.
    LatLonTextFormat().Write({path, {.Tracks = {&track}}});
    EXPECT_EQ(ReadWholeFile(path), "45.5000000, -73.6000000\r\n");
    EXPECT_TRUE(ReadWholeFile(HomePath("walk.t~")).startsWith("# start"));
}

TEST_F(DataFormats, Pcx5TakesShortLinesGridsAndPaddedColumns) {
    // There is no H line here to name the columns, the name Pier 39 holds a space, and a waypoint
    // line without a position is skipped. DMS packs the digits: N471530.5 is 47 degrees, 15
    // minutes and 30.5 seconds.
    const auto degrees = ReadPcx5(
        "U  LAT LON DMS\nW  Pier 39 N471530.5 W0080000.0 01-JAN-05 10:00:00 12\nW  nowhere\n"
        "T  S100000.0   E0200000.0  01-JAN-05  10:00:01    7");
    ASSERT_EQ(degrees.Waypoints.size(), 1u);
    EXPECT_EQ(degrees.Waypoints[0].Name, "Pier 39");
    EXPECT_NEAR(degrees.Waypoints[0].Location.Latitude, 47 + (15 + 30.5 / 60) / 60, 1e-9);
    EXPECT_EQ(degrees.Waypoints[0].Location.Longitude, -8);
    EXPECT_EQ(degrees.Tracks.at(0).Points.at(0).Altitude, 7);

    const auto british = ReadPcx5(
                             "M  G Ord Srvy Grt Britn\nU  BRITISH GRID\n"
                             "W  A TQ 30000 80000 01-JAN-05 10:00:00 -9999 Pier 39 0.00000e+00 18")
                             .Waypoints.at(0);
    EXPECT_EQ(british.Comment, "Pier 39");
    EXPECT_LT(Metres(british.Location, {51.50399, -0.12835}), 15);
    // Band M lies south of the equator, where northings count up to 10000000 at the equator, so
    // 9500000 is about 500 kilometres south of it.
    EXPECT_LT(ReadPcx5("U  UTM UPS\nT  33M 500000 9500000\n").Tracks.at(0).Points.at(0).Location.Latitude, 0);
    // A time or an altitude that does not read costs only that value, not the rest of the file.
    const TDateTime before = NowUtc();
    const auto garbled =
        ReadPcx5("U  LAT LON DEG\nW  A N47.0 E8.0 01-JAN-05 noon high\nW  B N47.1 E8.1 01-JAN-05 10:00:00 5");
    ASSERT_EQ(garbled.Waypoints.size(), 2u);
    EXPECT_EQ(garbled.Waypoints[0].Altitude, UnknownAltitude);
    // A time that does not read gives way to the present time.
    EXPECT_GE(garbled.Waypoints[0].Time, before);
    EXPECT_EQ(garbled.Waypoints[1].Altitude, 5);
    // Each with its line end, so that none is taken for a line cut off; each says what is wrong.
    const struct {
        const char* File;
        const char* Says;
    } bad[] = {{"H \tx\n", "Invalid PCX5 file."},
               {"M  G Tokyo\n", "G Tokyo Datum Not Supported"},
               {"U  MARS\n", "MARS Coordinate System Not Supported"},
               {"U  UTM UPS\nT  333U 1 2 05-AUG-10 14:23:59 0\n", "UTM Zone Not Correct"}};
    for (const auto& each : bad) {
        try {
            ReadPcx5(each.File);
            ADD_FAILURE() << each.File << " was read";
        } catch (const EPcx5& error) {
            EXPECT_TRUE(error.Message().contains(each.Says)) << each.File << ": " << qPrintable(error.Message());
        }
    }
}

// Without a line end the last line counts only if it reaches the last column that the heading
// names. Under the full heading, RED 0.000000e+00 is cut, because SYMBOL is still due; with 7
// behind it the line is whole. When the heading ends in PROXIMITY, 0.0 is enough, and with no
// heading a line that ends in its description passes.
TEST_F(DataFormats, Pcx5LeavesOutALastLineThatTheFileCutsOff) {
    const QString quay = "W  QUAY N4546.3 E01421.4 05-AUG-10 14:23:59 -9999 PIER 0.000000e+00  0\n";
    const struct {
        QString Tail;
        QString Heading = "H  IDNT LATITUDE LONGITUDE DATE TIME ALT DESCRIPTION PROXIMITY SYMBOL";
        std::size_t Waypoints = 1;
        bool Cut = true;
    } cases[] = {
        {.Tail = "W  BUOY N4546.3 E01421.4 05-AUG-10 14:23:59 -9999 RED 0.000000e+00  7", .Waypoints = 2, .Cut = false},
        {.Tail = "W  BUOY N4546.3 E01421.4 05-AUG-10 14:23:59 -9999 RED 0.000000e+00  7\r\n",
         .Waypoints = 2,
         .Cut = false},
        {.Tail = "W  BUOY N4546.3 E01421.4 05-AUG-10 14:23:59 -9999 RED 0.0",
         .Heading = "H  IDNT PROXIMITY",
         .Waypoints = 2,
         .Cut = false},
        {.Tail = "W  BUOY N4546.3 E01421.4 05-AUG-10 14:23:59 -9999 RED", .Heading = "", .Waypoints = 2, .Cut = false},
        {.Tail = "W  BUOY N4546.3 E01421.4 05-AUG-10 14:23:59 -9999 RED 0.000000e+00"},
        {.Tail = "W  BUOY N4546.3 E01421.4 05-AUG-10 14:23:59 -9999 RE"},
        {.Tail = "W  BUOY N4546.3 E01421.4 05-AUG-10 14:2", .Heading = ""},
        {.Tail = "T  N4546.12361 E01421.5728"},
        {.Tail = "R"},
    };
    for (const auto& file : cases) {
        // QUAY stands ahead of the tail, so there is a whole record to return and the cut is told
        // in ReadError.
        const auto data = ReadPcx5("U  LAT LON DM\n" + file.Heading + '\n' + quay + file.Tail);
        EXPECT_EQ(data.Waypoints.size(), file.Waypoints) << qPrintable(file.Tail);
        EXPECT_TRUE(data.Tracks.empty() && data.Routes.empty()) << qPrintable(file.Tail);
        EXPECT_EQ(data.ReadError.contains("cut short"), file.Cut) << qPrintable(file.Tail);
    }
    // With nothing whole before the cut line there is no record to return, and the reading throws.
    EXPECT_THROW(ReadPcx5("U  LAT LON DM\nT  N4546.12361 E01421.5728"), EPcx5);
}

TEST_F(DataFormats, OwnFilesKeepFoldersLooksAndLinks) {
    TCvnWP& buoy = Waypoints.AddWaypoint(&Waypoints.FolderOfPath(R"(\Waypoints\Trip\Day)"), "Buoy", {1, 2});
    buoy.CaptionColor = Qt::red;
    // The tree written is Trip, whose contents are read back directly under Waypoints: Trip\Day
    // returns as Day.
    WaypointFileFormat().Write({HomePath("a.wpt"), {.WaypointTree = Waypoints.FindFolder(R"(\Waypoints\Trip)")}});
    TCvnRoute& route = Routes.NewRouteInSelectedFolder("R");
    route.AddWaypoint(buoy);
    route.AddPoint({3, 4});
    WriteRouteFile(route, HomePath("Out.rte"), RouteFileVersion::WithWaypoints);
    // With the waypoint gone, the link of the route's first point can only be restored from the
    // copy in the file; it comes back in a folder named after the file.
    Waypoints.DeleteWaypoint(buoy);

    ImportRecords(Libraries, Read(RouteFileFormat(), HomePath("Out.rte")));
    const TCvnRoute& read = *Routes.AllItems().at(1);
    EXPECT_EQ(Waypoints.PathOf(Waypoints.Find(read.GetPoint(0).Waypoint())), R"(\Waypoints\Routes\Out\Buoy)");
    EXPECT_EQ(read.TotalLength(), route.TotalLength());

    for (int twice = 0; twice < 2; ++twice) ImportRecords(Libraries, Read(WaypointFileFormat(), HomePath("a.wpt")));
    const auto day = Waypoints.ItemsOf(Waypoints.FolderOfPath(R"(\Waypoints\Day)"));
    ASSERT_EQ(day.size(), 1u);
    EXPECT_EQ(day[0]->CaptionColor, QColor(Qt::red));
    EXPECT_THROW(Read(WaypointFileFormat(), WriteHomeFile("cut.wpt", ReadWholeFile(HomePath("a.wpt")).chopped(9))),
                 EBadData);
    // With waypoints before the damage, those come in, and the damage is told with them.
    for (const char* name : {"Bell", "Can"})
        Waypoints.AddWaypoint(Waypoints.FindFolder(R"(\Waypoints\Trip)"), name, {5, 6});
    WaypointFileFormat().Write({HomePath("b.wpt"), {.WaypointTree = Waypoints.FindFolder(R"(\Waypoints\Trip)")}});
    const TExchangeData partly =
        Read(WaypointFileFormat(), WriteHomeFile("partly.wpt", ReadWholeFile(HomePath("b.wpt")).chopped(9)));
    EXPECT_EQ(partly.Waypoints.size(), 2u);
    EXPECT_EQ(partly.ReadError, "Premature end of file!");

    // A route file cut short brings its whole points, and says that the rest stayed behind.
    const QString cut = WriteHomeFile("cut.rte", ReadWholeFile(HomePath("Out.rte")).chopped(3));
    // The cut costs the second of the two points, so the first is all that comes in.
    const TExchangeData cutRoute = Read(RouteFileFormat(), cut);
    EXPECT_EQ(cutRoute.Routes.at(0).Points.size(), 1u);
    EXPECT_EQ(cutRoute.ReadError, "The file is cut short: only its first 1 points were imported.");
}

TEST_F(DataFormats, ALineDeletedWhileTheImportAsksIsNotTakenForOneMadeMeanwhile) {
    TExchangeData data{.AskAboutSameLines = true};
    for (const char* name : {"A", "B"}) {
        TCvnRoute& route = Routes.NewRouteInSelectedFolder(name);
        route.AddPoint({54, 10});
        data.Routes.push_back(ToExchangeRecord(route));
    }
    // Another window deletes A while B is asked about, and makes a route of its own.
    ImportRecords(Libraries, data, [this](DataKind, const QString& name) {
        if (name == "B") {
            Routes.DeleteRoute(Routes.FindRouteInFolder("A", "Routes"));
            Routes.NewRouteInSelectedFolder("Meanwhile");
        }
        return true;
    });
    EXPECT_NE(Routes.FindRouteInFolder("Meanwhile", "Routes"), nullptr);
    // These are A and B as they come from the data, and Meanwhile, which the import must not take
    // for one of its own to replace.
    EXPECT_EQ(Routes.ItemCount(), 3);
}

TEST_F(DataFormats, OwnTrackFilesAreReadUnderAnyName) {
    TCvn3Track track;
    track.Name = "Day 1";
    for (const double latitude : {54.0, 54.001, 54.002}) track.Add(TrackPointAt({latitude, 10}));
    track.SaveToFile(HomePath("Day 1.bak"));
    TDataFormats formats;
    formats.Add(TrackFileFormat());
    // What no format names by its extension goes to the text reader, unless a format knows it by its bytes.
    formats.Add(TDataFormat{.Title = "Text",
                            .Holds = AllDataKinds,
                            .Read = [](const TReadRequest&) -> TExchangeData { throw EBadData("not text"); },
                            .IsFallback = true});
    // The fallback throws if it is asked, so a track that comes back shows that its bytes were
    // recognised first.
    const TExchangeData read = formats.Read({HomePath("Day 1.bak")});
    ASSERT_EQ(read.Tracks.size(), 1u);
    EXPECT_EQ(read.Tracks[0].Points.size(), 3u);
}

TEST_F(DataFormats, OldWaypointsKeepWhatCameBeforeACancelOrADamagedRecord) {
    ByteWriter out;
    // Appends one record in the old layout: 85 bytes of fixed length, made of 1 + 6 + 24 + 41 + 3
    // + 4 + 2 + 4, and then the description, whose length stands in the two bytes after the tag.
    // The latitude of 5 tells a record from the file apart from the waypoints made at latitude 1.
    const auto record = [&out](const char* name, std::uint32_t tag = 0xDAE6ABCD, const QByteArray& description = {}) {
        out.U8(1).FixedText(name, 6).F64(5).F64(6).F64(0).Fill(41).U8(1).U8(1).U8(1).U32(tag);
        out.U16(description.size()).U32(0).Bytes(description);
    };
    for (const char* name : {"A", "B"}) {
        Waypoints.AddWaypoint(nullptr, name, {1, 1});
        record(name);
    }
    record("C");
    const QString path = WriteHomeFile("old.wpt", out.Data());
    const auto latitudeOf = [this](const char* name) {
        const TCvnWP* waypoint = Waypoints.FindItem(Waypoints.MainFolder(), name);
        return waypoint ? waypoint->Location().Latitude : -1;
    };
    // Cancel at B: A, asked before, is replaced; B stays as it was and C does not come.
    ImportRecords(Libraries, Read(WaypointFileFormat(), path),
                  [](DataKind, const QString& name) { return name == "A" ? true : throw ECancelled(); });
    EXPECT_EQ(latitudeOf("A"), 5);
    EXPECT_EQ(latitudeOf("B"), 1);
    EXPECT_EQ(latitudeOf("C"), -1);
    // Answering no keeps A and B as they are; C has no namesake and comes in.
    ImportRecords(Libraries, Read(WaypointFileFormat(), path), [](DataKind, const QString&) { return false; });
    EXPECT_EQ(latitudeOf("B"), 1);
    EXPECT_EQ(latitudeOf("C"), 5);
    EXPECT_EQ(Waypoints.ItemCount(), 3u);

    // A damaged record ends the reading; what came before it is read, and the error goes with it.
    record("D", 0x12345678);
    record("E");
    // The writer still holds A, B and C, so three whole records come before D with its wrong tag;
    // E behind it is not read although its own tag is right.
    const TExchangeData damaged = Read(WaypointFileFormat(), WriteHomeFile("damaged.wpt", out.Data()));
    EXPECT_EQ(damaged.Waypoints.size(), 3u);
    EXPECT_EQ(damaged.ReadError, "Corrupt waypoint file");
    // A last record cut short, in its fixed part or in its description, is damage too.
    out = ByteWriter();
    record("F");
    record("G", 0xDAE6ABCD, "Harbour");
    // Record F takes 85 bytes. The first size ends 40 bytes into the fixed part of G, the second 3
    // letters into its 7-letter description.
    for (const qsizetype size : {85 + 40, 85 + 85 + 3}) {
        const TExchangeData cut = Read(WaypointFileFormat(), WriteHomeFile("cut.wpt", out.Data().left(size)));
        EXPECT_EQ(cut.Waypoints.size(), 1u) << size;
        EXPECT_EQ(cut.ReadError, "Corrupt waypoint file") << size;
    }
    ByteWriter first;
    // A wrong tag in the very first record leaves nothing to return, so this one throws instead of
    // setting ReadError.
    first.U8(1).FixedText("X", 6).F64(5).F64(6).F64(0).Fill(41).U8(1).U8(1).U8(1).U32(1).U16(0).U32(0);
    EXPECT_THROW(Read(WaypointFileFormat(), WriteHomeFile("bad.wpt", first.Data())), EBadData);
}

TEST_F(DataFormats, OgrReadsTheShapefiles) {
    // The tool ogrinfo comes with GDAL and lists the features with -al, so the files are judged by
    // a reader other than the program's own.
    const auto info = [](const char* name) { return RunTool("ogrinfo", {"-al", HomePath(name)}).toStdString(); };
    WriteShapePoints(HomePath("p.shp"), {{.Name = "Mark", .Location = {45, -10}}, {.Name = QString(40, 'x')}});
    EXPECT_THAT(info("p.shp"), testing::AllOf(HasSubstr("POINT (-10 45)"), HasSubstr("CAPTION (String) = Mark\n"),
                                              HasSubstr("Count: 2")));
    // The point at 0, 2 stands twice and is written once. The track is given twice below with an
    // empty one between, which yields no line, so the last has leg number 2.
    const TCvnExchangeTrack track{
        .Points = {TrackPointAt({0, 0}), TrackPointAt({0, 2}), TrackPointAt({0, 2}), TrackPointAt({1.5, 2})}};
    const auto parts = ShapePartsOf({.Tracks = {track, {}, track}});
    WriteShapeLines(HomePath("l.shp"), parts);
    EXPECT_THAT(info("l.shp"),
                testing::AllOf(HasSubstr("LINESTRING (0 0,2 0,2.0 1.5)"), HasSubstr("LEGNUMBER (String) = 2")));
    // The points go round anticlockwise, and an outer ring in a shapefile runs clockwise, so the
    // order is turned and the first point repeated to close it. An empty part is kept as an empty
    // polygon.
    WriteShapePolygons(HomePath("r.shp"), {parts[0], {}});
    EXPECT_THAT(info("r.shp"),
                testing::AllOf(HasSubstr("POLYGON ((0 0,2.0 1.5,2 0,0 0))"), HasSubstr("YMAX (Real) = 1.5000"),
                               HasSubstr("POLYGON EMPTY"), HasSubstr("Count: 2")));
    EXPECT_THROW(WriteShapeLines(HomePath("l.txt"), parts), EShapeExport);
}

// A disk that fills up half-way through the three files leaves the set that was there whole, not new geometry beside
// the old index and table; the set is found in any case.
TEST_F(DataFormats, AShapefileSetIsReplacedWholeOrNotAtAll) {
    WriteShapePoints(HomePath("set.shp"), {{.Name = "Old", .Location = {1, 1}}});
    ASSERT_TRUE(QFile::rename(HomePath("set.shx"), HomePath("set.SHX")));
    ASSERT_TRUE(QFile::rename(HomePath("set.dbf"), HomePath("set.DBF")));
    const auto set = [] {
        QStringList files;
        for (const char* name : {"set.shp", "set.SHX", "set.DBF"}) files << ReadWholeFile(HomePath(name)).toHex();
        return files;
    };
    const QStringList before = set();
    EXPECT_THAT(ShapeCompanions(HomePath("set.shp")), testing::ElementsAre(HomePath("set.SHX"), HomePath("set.DBF")));
    const std::vector<TCvnExchangeWaypoint> marks{{.Name = "A"}, {.Name = "B"}, {.Name = "C"}};
    WriteShapePoints(HomePath("new.shp"), marks);
    // The size of the new geometry becomes the limit of the full disk. The table is asserted to be
    // larger, so it is the table that does not fit.
    const qint64 geometry = QFileInfo(HomePath("new.shp")).size();
    ASSERT_GT(QFileInfo(HomePath("new.dbf")).size(), geometry);
    {
        // Room for the new geometry and its index, not for its table.
        const TFullDisk full(geometry);
        EXPECT_THROW(WriteShapePoints(HomePath("set.shp"), marks), EFileError);
    }
    EXPECT_EQ(set(), before);
    // No temporary file may stay behind either, not even a hidden one.
    EXPECT_THAT(QDir(HomePath()).entryList({"set*"}, QDir::Files | QDir::Hidden),
                testing::UnorderedElementsAre("set.shp", "set.SHX", "set.DBF"));
    WriteShapePoints(HomePath("set.shp"), marks);
    // The names with capitals are written to, rather than new ones beside them.
    EXPECT_EQ(ReadWholeFile(HomePath("set.DBF")), ReadWholeFile(HomePath("new.dbf")));
}

TEST_F(DataFormats, ShapePartsJoinSegmentsOnRequestAndKeepEmptyRings) {
    // The third point starts a new segment, so there are two of two points, or one of four when
    // joined. An empty track counts only under Rings, as a part with no points.
    const TCvnExchangeTrack walk{
        .Points = {TrackPointAt({0, 0}), TrackPointAt({0, 1}), TrackPointAt({1, 1}, true), TrackPointAt({1, 0})}};
    const TExchangeData data{.Tracks = {walk, {}}};
    const std::pair<TShapeSplit, std::vector<std::size_t>> cases[] = {
        {{}, {2, 2}},
        {{.JoinSegments = true}, {4}},
        {{.Rings = true}, {2, 2, 0}},
        {{.Rings = true, .JoinSegments = true}, {4, 0}},
    };
    for (const auto& [split, pointCounts] : cases) {
        std::vector<std::size_t> counts;
        for (const TShapePolyline& part : ShapePartsOf(data, split)) counts.push_back(part.Points.size());
        EXPECT_EQ(counts, pointCounts) << split.Rings << split.JoinSegments;
    }

    // The closed ring of five points takes 8 + 48 + 80 bytes, so the empty one's record starts at 236.
    WriteShapePolygons(HomePath("r.shp"), ShapePartsOf(data, {.Rings = true, .JoinSegments = true}));
    ByteReader shp(ReadWholeFile(HomePath("r.shp")), ByteOrder::Big);
    // The header gives the file's length at byte 24 in words of 2 bytes, high byte first. The 236
    // is 100 bytes of file header and 136 for the first record; the empty one adds 8 bytes of
    // header and 48 of content, which makes 292 bytes or 146 words.
    EXPECT_EQ(shp.Seek(24).I32(), (236 + 8 + 48) / 2);
    shp.SetOrder(ByteOrder::Little);
    // The box runs from 0, 0 to 1, 1, which sums to 2; the huge bounds of the empty ring would
    // show here if they were let in.
    EXPECT_EQ(shp.Seek(36).F64() + shp.F64() + shp.F64() + shp.F64(), 2) << "the box of the points alone";
    shp.SetOrder(ByteOrder::Big);
    // A record header is high byte first: the number of the record, then its length, where 24
    // words are the 48 bytes. The content after it, from the shape type 5 for a polygon, is low
    // byte first.
    EXPECT_EQ(shp.Seek(236).I32(), 2);
    EXPECT_EQ(shp.I32(), 24);
    shp.SetOrder(ByteOrder::Little);
    EXPECT_EQ(shp.I32(), 5);
    // The braces fix the order of the reads from left to right. The box of no points has its least
    // values above its greatest, so it encloses nothing.
    EXPECT_THAT((std::vector{shp.F64(), shp.F64(), shp.F64(), shp.F64()}),
                testing::ElementsAre(1.7e308, 1.7e308, -1.7e308, -1.7e308));
    EXPECT_THAT((std::vector{shp.I32(), shp.I32(), shp.I32()}), testing::ElementsAre(1, 0, 0));
    EXPECT_TRUE(shp.AtEnd());
    const TDbfReadBack table(HomePath("r.dbf"));
    EXPECT_EQ(table.RecordCount(), 2);
    EXPECT_EQ(table.Value(1, "XMIN"), "1.7E+308");
    EXPECT_EQ(table.Value(1, "YMAX"), "-1.7E+308");
}

}  // namespace

TEST_F(DataFormats, LocRefusesEntitiesAndCrowdedElementsByName) {
    const QByteArray cache = R"(<loc><waypoint><name id="GC1">Hut</name><coord lat="45.5" lon="7.25"/>)"
                             "<link>https://example.org/GC1</link></waypoint></loc>";
    const auto read = Read(LocFormat(), WriteHomeFile("fine.loc", cache)).Waypoints;
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].Name, "GC1");
    EXPECT_EQ(read[0].ExtraLines, QStringList{"https://example.org/GC1"});

    // One entity of some kilobytes, named thousands of times, would cost gigabytes.
    QByteArray attributes;
    // Each attribute has its own name, as a repeated one would be an error of its own in XML.
    for (int i = 0; i < 100'000; ++i) attributes += " a" + QByteArray::number(i) + "='1'";
    // Written out, the entity of 4000 letters named 1000 times would make 4 million.
    for (const auto& [name, document, why] :
         {std::tuple{"entity.loc",
                     "<!DOCTYPE loc [<!ENTITY e \"" + QByteArray(4000, 'x') + "\">]>" +
                         QByteArray(cache).replace("Hut", QByteArray("&e;").repeated(1000)),
                     "XML files that declare entities are not read."},
          std::tuple{"crowded.loc", "<loc><waypoint" + attributes + "/></loc>",
                     "An element has more than a thousand attributes."}}) {
        const QString path = WriteHomeFile(name, document);
        EXPECT_THAT([&] { Read(LocFormat(), path); },
                    testing::ThrowsMessage<EBadData>(path.toStdString() + ": " + why));
    }
}
