/*
 * Checks the plotter exchange by writing markers, routes and tracks to bytes with
 * TBrontalExchange, reading them back and comparing what is left after rounding and shortening.
 * Several tests cut or patch the bytes at fixed offsets: markers take 48 bytes between a 36-byte
 * header and an 84-byte trailer, and track points take 28 bytes after headers of 24 and 60 bytes.
 * The later tests hand a TDataFormats and three libraries to TLibraryFiles and import or export
 * real files. There a TDialogScript must hold the expected messages and answers before the call
 * that raises them, and Finished() is checked afterwards.
 */
#include <QFile>

#include "exchange/plotter/plotter_files.h"
#include "geodesy/projections/trennik_mercator.h"
#include "libraries/formats/own_formats.h"
#include "libraries/formats/ui/library_files.h"
#include "libraries/routes/route_library.h"
#include "libraries/tracks/track.h"
#include "libraries/tracks/track_library.h"
#include "libraries/waypoints/waypoint_library.h"
#include "platform/byte_stream.h"
#include "platform/files.h"
#include "support/dialog_script.h"
#include "support/test_support.h"

// The two directions have different limits at the date line: longitudes 180 and -180 are refused
// on the way to metres, while 20038300 metres is still accepted on the way back and gives 180
// exactly. One metre more is refused.
TEST(PlotterMercator, KeepsToItsRangeAndGoesBothWays) {
    double x = 1;
    double y = 1;
    EXPECT_FALSE(Trennik::LatLonToTrennikMercator(x, y, 10, 180));
    EXPECT_FALSE(Trennik::LatLonToTrennikMercator(x, y, 10, -180));
    EXPECT_TRUE(Trennik::LatLonToTrennikMercator(x, y, 0, 0));
    EXPECT_EQ(x, 0);
    // The equator does not come out as exactly zero: the band accepts 0.0008 to 0.0018 and would
    // fail on a plain 0.
    EXPECT_NEAR(y, 0.0013, 0.0005);
    double latitude = 1;
    double longitude = 1;
    EXPECT_TRUE(Trennik::TrennikMercatorToLatLon(20038300, 0, latitude, longitude));
    EXPECT_EQ(latitude, 0);
    EXPECT_EQ(longitude, 180);
    // The northern limit lies between two whole metres: 15433200 is refused, and 15433199 is still
    // accepted and gives a latitude near 79.9.
    EXPECT_FALSE(Trennik::TrennikMercatorToLatLon(0, 15433200, latitude, longitude));
    EXPECT_FALSE(Trennik::TrennikMercatorToLatLon(20038301, 0, latitude, longitude));
    EXPECT_TRUE(Trennik::TrennikMercatorToLatLon(0, 15433199, latitude, longitude));
    EXPECT_NEAR(latitude, 79.9, 0.1);
    ASSERT_TRUE(Trennik::LatLonToTrennikMercator(x, y, 54.3, 10.1));
    // Rounding to whole metres moves a coordinate by up to half a metre, about 4.5e-6 degree of
    // longitude, which stays inside the 1e-5 allowed below.
    ASSERT_TRUE(Trennik::TrennikMercatorToLatLon(std::lround(x), std::lround(y), latitude, longitude));
    EXPECT_NEAR(latitude, 54.3, 1e-5);
    EXPECT_NEAR(longitude, 10.1, 1e-5);
}

// A name is fine when no complaint comes back. ROUTE_12 has eight characters with an underscore
// and passes; the hyphen in ROUTE-12 is enough to refuse it at the same length, and ABCDEFGHI is
// refused with nine letters.
TEST(Plotter, FileNamesThatThePlottersRefuse) {
    for (const auto& [name, fine] :
         {std::pair{"ROUTE_12.RTE", true}, {"ROUTE-12.RTE", false}, {"ABCDEFGHI.RTE", false}}) {
        EXPECT_EQ(TBrontalExchange::PlotterNameComplaints(QString("/tmp/") + name).isEmpty(), fine) << name;
    }
}

// 65535 stands for no depth. -12.3 metres gives 123 and comes back as -12.3, and 0 is a real
// depth. A height of 500 is not below the sea, and -7000 would need 70000 tenths, more than
// sixteen bits can hold, so both become 65535 and read back as UnknownAltitude.
TEST(Plotter, DepthsAreTenthsOfAMetreBelowTheSea) {
    const struct {
        double Altitude;
        std::int32_t Value;
        double Back;
    } cases[] = {{-12.3, 123, -12.3},
                 {0, 0, 0},
                 {500, 65535, UnknownAltitude},
                 {UnknownAltitude, 65535, UnknownAltitude},
                 {-7000, 65535, UnknownAltitude}};
    for (const auto& test : cases) {
        EXPECT_EQ(TBrontalExchange::DepthValue(test.Altitude), test.Value) << test.Altitude;
        EXPECT_NEAR(TBrontalExchange::AltitudeOfDepth(test.Value), test.Back, 1e-9) << test.Altitude;
    }
}

// Some losses are expected here: the name is cut to eight characters and the place shifts
// slightly. The second marker has neither time nor altitude and must come back without them, not
// with an invented date or a depth of zero.
TEST(Plotter, MarkersComeBackWithNameDateAndDepth) {
    TCvnExchangeWaypoint buoy{.Name = "BUOY_NUMBER_1", .Location = {54.3, 10.1}, .Altitude = -12.3};
    buoy.Time = ToDateTime(QDate(2007, 5, 4), QTime(13, 14, 15));
    TCvnExchangeWaypoint dry{.Name = "DRY", .Location = {-33.9, 18.4}};
    // The number paired with a marker is stored as given, not counted up: the second marker stands
    // at index 1 but carries 4, which is what the check at offset 8 of its record reads.
    const QByteArray bytes = TBrontalExchange::MarkersFile({{buoy, 0}, {dry, 4}});
    ASSERT_EQ(bytes.size(), 36 + 2 * 48 + 84);
    // 2007-05-04 is packed as 7, 5, 4, 0.
    EXPECT_EQ(bytes.mid(36 + 16, 4), QByteArray::fromHex("07050400"));
    EXPECT_EQ(ByteReader(bytes.mid(36 + 48 + 8, 4)).I32(), 4);
    const auto markers = TBrontalExchange::ReadMarkers(bytes);
    ASSERT_EQ(markers.size(), 2u);
    EXPECT_EQ(markers[0].Name, "BUOY_NUM");
    EXPECT_NEAR(markers[0].Altitude, -12.3, 1e-9);
    // Times count in days, so half a second is written as 0.5 / SecondsPerDay.
    EXPECT_NEAR(markers[0].Time, buoy.Time, 0.5 / SecondsPerDay);
    EXPECT_EQ(markers[1].Altitude, UnknownAltitude);
    EXPECT_EQ(markers[1].Time, 0);
    // Stored as round(metres) - 1 and read as stored - 1: two metres to the south-west.
    EXPECT_LT(markers[0].Location.Latitude, 54.3);
    // The bound has to cover the shift and the rounding together: 2.5 Mercator metres are at most
    // about 2.25e-5 degree, under the 3e-5 allowed.
    EXPECT_NEAR(markers[0].Location.Latitude, 54.3, 3e-5);
    EXPECT_LT(markers[0].Location.Longitude, 10.1);
    // A marker file handed to the route reader must raise EPlotter rather than give an empty
    // route.
    EXPECT_THROW(TBrontalExchange::ReadRoute(bytes), EPlotter);
}

// The middle point gets time 0, which means no time, and must stay that way between two timed
// neighbours. Those carry Unix times 1200000000 and 1200000002 and have to return to within a
// millisecond, with no shift to local time.
TEST(Plotter, TracksKeepUtcTimesAndNoTimeStaysNone) {
    TCvnExchangeTrack track{.Name = "LOG"};
    for (int index = 0; index < 3; ++index) {
        TCvnTrackPoint& point = track.Points.emplace_back(TrackPointAt({54 + index * 0.001, 10}, index == 0));
        point.Time = index == 1 ? 0 : FromUnixSeconds(1'200'000'000 + index);
        point.Altitude = -2.5f;
    }
    const TCvnExchangeTrack back = TBrontalExchange::ReadTrack(TBrontalExchange::TrackFile(track));
    EXPECT_EQ(back.Name, "LOG");
    ASSERT_EQ(back.Points.size(), 3u);
    EXPECT_NEAR(ToUnixSeconds(back.Points[0].Time), 1'200'000'000, 1e-3);
    EXPECT_FALSE(back.Points[1].HasTime());
    EXPECT_NEAR(ToUnixSeconds(back.Points[2].Time), 1'200'000'002, 1e-3);
    EXPECT_FLOAT_EQ(back.Points[2].Altitude, -2.5f);
}

// Overwrites one coordinate in two of the points: x in the first and y in the second. Either one
// is enough to drop its point, so of the three only the last, at 54.002, is left.
TEST(Plotter, PointsAtTheLeastStoredValueAreLeftOut) {
    TCvnExchangeTrack track{.Name = "LOG"};
    for (int index = 0; index < 3; ++index) track.Points.push_back(TrackPointAt({54 + index * 0.001, 10}));
    QByteArray file = TBrontalExchange::TrackFile(track);
    // The points of 28 bytes, x and y first, stand before a trailer of 40 bytes.
    const QByteArray least = ByteWriter().I32(std::numeric_limits<std::int32_t>::min()).Data();
    // Counted from the end of the file: a trailer of 40 and three points of 28 put the first point
    // 124 bytes before the end.
    const qsizetype firstPoint = file.size() - 40 - 3 * 28;
    // Both replacements put four bytes over four, so the file keeps its length and the second
    // offset stays right. That offset, 28 + 4, skips one point and then the x of the next.
    file.replace(firstPoint, 4, least).replace(firstPoint + 28 + 4, 4, least);
    const TCvnExchangeTrack back = TBrontalExchange::ReadTrack(file);
    ASSERT_EQ(back.Points.size(), 1u);
    EXPECT_NEAR(back.Points[0].Location.Latitude, 54.002, 1e-4);
}

// A file that was written must not lose its point on reading. Near a limit the writer has to
// refuse the place with EPlotter or give a file from which ReadRoute returns the point. Rounding
// and shifting can carry a place over the limit, so the test walks across it in small steps.
TEST(Plotter, APlaceAtTheEdgeOfTheChartsIsReadBackOrRefusedWhenWritten) {
    // The stored values next to the western and the southern limit, one Mercator metre apart.
    double edgeLatitude = 0;
    double edgeLongitude = 0;
    ASSERT_TRUE(Trennik::TrennikMercatorToLatLon(-20038300, -15433199, edgeLatitude, edgeLongitude));
    const struct {
        const char* Edge;
        TLatLong First;
        TLatLong Step;
    } edges[] = {{"west", {0, edgeLongitude - 2e-5}, {0, 1e-6}}, {"south", {edgeLatitude - 2e-5, 0}, {1e-6, 0}}};
    // Forty steps of 1e-6 degree begin 2e-5 outside the limit and end 1.9e-5 inside it. A Mercator
    // metre is about 9e-6 degree of longitude, so the western walk crosses several stored values,
    // with about nine places to a metre.
    for (const auto& [edge, first, step] : edges) {
        int written = 0;
        for (int index = 0; index < 40; ++index) {
            const TLatLong place{first.Latitude + index * step.Latitude, first.Longitude + index * step.Longitude};
            QByteArray bytes;
            try {
                bytes = TBrontalExchange::RouteFile({.Name = "EDGE", .Points = {{"A", place}}});
            } catch (const EPlotter&) {
                // A refusal is a right answer here, so it ends this step without a failure.
                continue;
            }
            ++written;
            EXPECT_EQ(TBrontalExchange::ReadRoute(bytes).Points.size(), 1u) << edge << " " << index;
        }
        // Without this, a writer that refused all forty places would pass.
        EXPECT_GT(written, 0) << edge;
    }
}

// 65536 points are one more than a sixteen-bit count can hold, and an empty track has nothing to
// store; TrackFile throws for both.
TEST(Plotter, EmptyAndOverlongTracksAreRefusedBeforeTheFileIsTouched) {
    TCvnExchangeTrack tooLong{.Name = "LONG"};
    tooLong.Points.assign(65536, TrackPointAt({54, 10}));
    for (const TCvnExchangeTrack& track : {TCvnExchangeTrack{.Name = "EMPTY"}, tooLong}) {
        EXPECT_THROW(TBrontalExchange::TrackFile(track), EPlotter) << track.Name.toStdString();
    }
    TDataFormat format = PlotterTrackFormat();
    const QString path = WriteHomeFile("KEEP.TRK", "old");
    // The data handed over holds no track, so Write must throw, and it must do so before opening
    // the file: opening it for plain writing would already have emptied KEEP.TRK, whose old
    // contents are compared next.
    EXPECT_THROW(format.Write({path, {}, nullptr}), EPlotter);
    EXPECT_EQ(ReadWholeFile(path), "old");
}

TEST(Plotter, RoutesAndRecognisedFiles) {
    const TCvnExchangeRoute route{.Name = "HOME", .Points = {{"A", {54, 10}}, {"", {54.1, 10.1}}}};
    const QByteArray bytes = TBrontalExchange::RouteFile(route);
    const TCvnExchangeRoute back = TBrontalExchange::ReadRoute(bytes);
    EXPECT_EQ(back.Name, "HOME");
    ASSERT_EQ(back.Points.size(), 2u);
    EXPECT_EQ(back.Points[0].Name, "A");
    // Recognises gets the bytes without a file name, so the contents alone must tell a route from
    // a track.
    EXPECT_TRUE(PlotterRouteFormat().Recognises(bytes));
    EXPECT_FALSE(PlotterTrackFormat().Recognises(bytes));
    // Latitude 89.9 lies beyond the limit near 79.9, and the route is refused as a whole instead
    // of being written without that point.
    EXPECT_THROW(TBrontalExchange::RouteFile({.Name = "POLE", .Points = {{"N", {89.9, 0}}}}), EPlotter);
    // Cut short: the whole points stay.
    EXPECT_EQ(TBrontalExchange::ReadRoute(bytes.chopped(10)).Points.size(), 1u);
    // The plotters' own name for route files.
    TDataFormats formats;
    // The plotter format is added second, so the pick below shows that the RUT ending decides and
    // not the order of adding.
    formats.Add(RouteFileFormat());
    formats.Add(PlotterRouteFormat());
    EXPECT_EQ(formats.WriterOf("/card/HOME.RUT", DataKind::Routes).Title, PlotterRouteFormat().Title);
}

// A fault in one record costs that record and is reported in the list passed in, while a header
// cut short throws EPlotter. The numbers in the messages count from 0.
TEST(Plotter, DamagedRecordsAreToldAndLeftOutAndACutHeaderReadsNothing) {
    const TCvnExchangeWaypoint buoy{.Name = "BUOY", .Location = {54.3, 10.1}};
    const TCvnExchangeWaypoint dry{.Name = "DRY", .Location = {54.4, 10.2}};
    const QByteArray markers = TBrontalExchange::MarkersFile({{buoy, 0}, {dry, 1}});
    QByteArray badDate = markers;
    badDate[36 + 16 + 1] = 13;  // the month of the first marker
    QByteArray badTime = markers;
    badTime[36 + 48 + 20 + 2] = 24;  // the hour of the second
    const struct {
        QByteArray Bytes;
        QStringList Kept;
        QString Problem;
    } cases[] = {
        {markers.left(36 + 48 + 30), {"BUOY"}, "Error on read Marker 1: Short read"},
        {badDate, {"DRY"}, "Error on read Marker 0: Invalid date"},
        {badTime, {"BUOY"}, "Error on read Marker 1: Invalid time"},
    };
    // The first case keeps the header, one whole marker and 30 of the second one's 48 bytes. In
    // the bad date case the reader has to go on past marker 0, because DRY behind it is still
    // whole.
    for (const auto& [bytes, kept, problem] : cases) {
        QStringList problems;
        QStringList names;
        for (const auto& marker : TBrontalExchange::ReadMarkers(bytes, &problems)) names << marker.Name;
        EXPECT_EQ(names, kept) << problem.toStdString();
        // Comparing the whole list also shows that the damaged record is reported once and the
        // sound one not at all.
        EXPECT_EQ(problems, QStringList{problem});
    }
    try {
        TBrontalExchange::ReadMarkers(markers.left(20));
        // The message is checked in the catch block, so a call that returned normally would go
        // unnoticed without this line.
        ADD_FAILURE() << "a header cut short";
    } catch (const EPlotter& error) {
        EXPECT_EQ(error.Message(), "Error on read MarkerPage header: Short read");
    }

    const QByteArray route =
        TBrontalExchange::RouteFile({.Name = "HOME", .Points = {{"A", {54, 10}}, {"B", {54.1, 10}}}});
    QStringList problems;
    EXPECT_EQ(TBrontalExchange::ReadRoute(route.chopped(10), &problems).Points.size(), 1u);
    EXPECT_EQ(problems, QStringList{"Error on read Route Point 1: Short read"});
    try {
        TBrontalExchange::ReadRoute(route.left(30));
        ADD_FAILURE() << "a header cut short";
    } catch (const EPlotter& error) {
        EXPECT_EQ(error.Message(), "Error on read Route header: Short read");
    }

    // A track cut short in its points, or in the header of its second segment.
    TCvnExchangeTrack log{.Name = "LOG"};
    for (const double latitude : {54.0, 54.001, 54.002}) log.Points.push_back(TrackPointAt({latitude, 10}));
    const QByteArray track = TBrontalExchange::TrackFile(log);
    // Removing the 40-byte trailer and setting byte 12 to 2 makes the file announce a second
    // segment right where the first one's points end. The 30 zero bytes added below are half of a
    // 60-byte segment header, so reading stops there and the three points before it stay.
    QByteArray twoSegments = track.left(track.size() - 40);
    twoSegments[12] = 2;
    const struct {
        QByteArray Bytes;
        std::size_t Kept;
        QString Problem;
    } cutTracks[] = {
        {track.left(24 + 60 + 28 + 20), 1, "Error on read Track Point 1: Short read"},
        {twoSegments + QByteArray(30, '\0'), 3, "Error on read Track Segment 1: Short read"},
    };
    // In the first case 24 + 60 + 28 + 20 bytes leave one whole point and 20 bytes of the next, so
    // one point is kept and the message names point 1.
    for (const auto& [bytes, kept, problem] : cutTracks) {
        problems.clear();
        EXPECT_EQ(TBrontalExchange::ReadTrack(bytes, &problems).Points.size(), kept) << problem.toStdString();
        EXPECT_EQ(problems, QStringList{problem});
    }
    try {
        TBrontalExchange::ReadTrack(track.left(20));
        ADD_FAILURE() << "a header cut short";
    } catch (const EPlotter& error) {
        EXPECT_EQ(error.Message(), "Error on read Track header: Short read");
    }

    // Through a library window's import: the user is told, and the whole markers and points come in.
    TWaypointLibrary waypoints;
    TRouteLibrary routes{waypoints};
    TTrackLibrary tracks;
    TDataFormats formats;
    formats.Add(PlotterMarkersFormat());
    formats.Add(PlotterTrackFormat());
    TLibraryFiles files{{waypoints, routes, tracks}, formats};
    TDialogScript script;
    // The messages stand in the order of the two imports below, markers before track.
    script.Message("Error on read Marker 0: Invalid date").Message("Error on read Track Point 2: Short read");
    QWidget owner;
    files.Import(&owner, {WriteHomeFile("CARD.MRK", badDate)}, DataKind::Waypoints);
    // Two whole points and five bytes of the third: point 2 is reported, and the track comes in
    // with the other two.
    files.Import(&owner, {WriteHomeFile("LOG.TRK", track.left(24 + 60 + 2 * 28 + 5))}, DataKind::Tracks);
    EXPECT_TRUE(script.Finished());
    ASSERT_EQ(waypoints.ItemCount(), 1u);
    EXPECT_EQ(waypoints.AllItems().front()->Name(), "DRY");
    ASSERT_EQ(tracks.ItemCount(), 1u);
    EXPECT_EQ(tracks.AllItems().front()->Count(), 2);
}

TEST(Plotter, AFileReadAgainAsksBeforeItsRouteOrTrackIsThereTwice) {
    TWaypointLibrary waypoints;
    TRouteLibrary routes{waypoints};
    TTrackLibrary tracks;
    TDataFormats formats;
    formats.Add(PlotterRouteFormat());
    formats.Add(PlotterTrackFormat());
    TLibraryFiles files{{waypoints, routes, tracks}, formats};
    TCvnExchangeRoute route{.Name = "HOME", .Points = {{"A", {54, 10}}, {"B", {54.1, 10.1}}}};
    const QString routeFile = WriteHomeFile("HOME.RTE", TBrontalExchange::RouteFile(route));
    TCvnExchangeTrack track{.Name = "LOG"};
    for (const double latitude : {54.0, 54.001}) track.Points.push_back(TrackPointAt({latitude, 10}));
    const QString trackFile = WriteHomeFile("LOG.TRK", TBrontalExchange::TrackFile(track));
    files.Import(nullptr, {routeFile, trackFile}, AllDataKinds);
    ASSERT_EQ(routes.ItemCount(), 1u);
    ASSERT_EQ(tracks.ItemCount(), 1u);
    // Watched, not compared by address: the replacement may come where the first one was.
    const std::weak_ptr<TCvnRoute> first = routes.Share(routes.AllItems().front());

    TDialogScript script;
    // A pass over the two files asks about the route first and then about the track, so the first
    // pass uses up both answers No and the second both answers Yes.
    script.Message("HOME already exists. Replace it?", QMessageBox::No)
        .Message("LOG: Track already exists in destination folder", QMessageBox::No)
        .Message("HOME already exists. Replace it?", QMessageBox::Yes)
        .Message("LOG: Track already exists in destination folder", QMessageBox::Yes);
    for (int twice = 0; twice < 2; ++twice) files.Import(nullptr, {routeFile, trackFile}, AllDataKinds);
    EXPECT_TRUE(script.Finished());
    // No leaves the old item and Yes puts the new one in its place, so after both passes there is
    // still one route and one track.
    ASSERT_EQ(routes.ItemCount(), 1u);
    EXPECT_EQ(tracks.ItemCount(), 1u);
    EXPECT_TRUE(first.expired()) << "Yes replaced the route";

    // Another route of the same name comes in beside it.
    route.Points.back().Location.Longitude += 0.001;
    files.Import(nullptr, {WriteHomeFile("HOME.RTE", TBrontalExchange::RouteFile(route))}, AllDataKinds);
    EXPECT_EQ(routes.ItemCount(), 2u);
}

TEST(Plotter, AMarkerReadAgainIsLeftOutAndOneThatMovedAsksFirst) {
    TWaypointLibrary waypoints;
    TRouteLibrary routes{waypoints};
    TTrackLibrary tracks;
    TDataFormats formats;
    formats.Add(PlotterMarkersFormat());
    TLibraryFiles files{{waypoints, routes, tracks}, formats};
    std::vector<TPlotterMarker> markers{{{.Name = "BUOY", .Location = {54, 10}, .Altitude = -3}, 0},
                                        {{.Name = "WRECK", .Location = {54.1, 10.1}, .Altitude = -12}, 1}};
    const QString path = WriteHomeFile("MARKS.MRK", TBrontalExchange::MarkersFile(markers));
    // No script stands ready here: the second pass must find both markers unchanged, ask nothing
    // and add nothing.
    for (int twice = 0; twice < 2; ++twice) files.Import(nullptr, {path}, DataKind::Waypoints);
    ASSERT_EQ(waypoints.ItemCount(), 2u);

    // Only the wreck moves, so the script holds no question about the buoy. After No the library
    // keeps the old place, and the second pass therefore asks again.
    markers[1].Waypoint.Location.Latitude += 0.01;
    SaveFile(path, TBrontalExchange::MarkersFile(markers));
    TDialogScript script;
    script.Message("WRECK: Waypoint already exists!\n\nReplace existing waypoint?", QMessageBox::No)
        .Message("WRECK: Waypoint already exists!", QMessageBox::Yes);
    for (int twice = 0; twice < 2; ++twice) files.Import(nullptr, {path}, DataKind::Waypoints);
    EXPECT_TRUE(script.Finished());
    ASSERT_EQ(waypoints.ItemCount(), 2u);
    // The expected latitude is read from the file and not taken from the markers vector, because
    // storing shifts a place slightly and this comparison is exact.
    EXPECT_EQ(waypoints.FindItem(waypoints.MainFolder(), "WRECK")->Location().Latitude,
              TBrontalExchange::ReadMarkers(ReadWholeFile(path)).at(1).Location.Latitude);
}

// A marker's number is its place in the list, not in the choice: with the first, fifth and tenth
// of ten waypoints chosen, the file holds 0, 4 and 9 rather than 0, 1 and 2.
TEST(Plotter, MarkersChosenFromAListAreNumberedByTheirPlaceThere) {
    TWaypointLibrary waypoints;
    TRouteLibrary routes{waypoints};
    TTrackLibrary tracks;
    TDataFormats formats;
    formats.Add(PlotterMarkersFormat());
    TLibraryFiles files{{waypoints, routes, tracks}, formats};
    for (int number = 0; number < 10; ++number)
        waypoints.AddWaypoint(nullptr, QString("W%1").arg(number), {54 + number * 0.01, 10});
    const std::vector<TCvnWP*> listed = waypoints.ItemsOf(waypoints.MainFolder());
    const QString path = HomePath("CHOSEN.MRK");
    // Steps from the end of the header to the start of the trailer and takes the number at offset
    // 8 of each marker. With three markers the file has 264 bytes, so records start at 36, 84 and
    // 132 and the loop ends at 180.
    const auto indexes = [&path] {
        const QByteArray bytes = ReadWholeFile(path);
        std::vector<int> found;
        for (qsizetype at = 36; at + 48 <= bytes.size() - 84; at += 48)
            found.push_back(ByteReader(bytes.mid(at + 8, 4)).I32());
        return found;
    };
    const std::pair<const char*, std::vector<int>> answers[] = {{"SelectedButton", {0, 4, 9}},
                                                                {"AllButton", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}}};
    for (const auto& [button, expected] : answers) {
        // Both rounds write to the same path; with the old file gone, a round that writes nothing
        // cannot pass on the numbers of the one before.
        QFile::remove(path);
        TDialogScript script;
        script.File(path).Handle("WPFldrSelDlg", [button](QDialog& dialog) { Press(dialog, button); });
        // The list and the choice are both handed over, and the button pressed in the dialog
        // decides which of them is written.
        files.ExportWaypoints(nullptr, listed, {listed[0], listed[4], listed[9]});
        EXPECT_TRUE(script.Finished()) << button;
        EXPECT_EQ(indexes(), expected) << button;
    }
}

// Exporting two tracks to one file asks whether to go on with the first. Yes writes DAY1 alone; No
// ends in ECancelled and leaves no file.
TEST(Plotter, SeveralTracksGiveOneFileWithTheFirstWhenTheUserAgrees) {
    TWaypointLibrary waypoints;
    TRouteLibrary routes{waypoints};
    TTrackLibrary tracks;
    TDataFormats formats;
    formats.Add(PlotterTrackFormat());
    TLibraryFiles files{{waypoints, routes, tracks}, formats};
    TCvn3Track& first = tracks.NewTrackInSelectedFolder("DAY1");
    TCvn3Track& second = tracks.NewTrackInSelectedFolder("DAY2");
    for (TCvn3Track* track : {&first, &second}) {
        for (const double latitude : {54.0, 54.001}) track->Add(TrackPointAt({latitude, 10}));
    }
    for (const auto answer : {QMessageBox::No, QMessageBox::Yes}) {
        const QString path = HomePath("DAYS.TRK");
        // Removing the file first makes its presence afterwards tell about this round's export.
        QFile::remove(path);
        TDialogScript script;
        script.File(path).Message("Only the first listed or first selected track will be saved", answer);
        const auto exportBoth = [&] { files.ExportLines(nullptr, {.Tracks = {&first, &second}}); };
        if (answer == QMessageBox::Yes) {
            exportBoth();
        } else {
            EXPECT_THROW(exportBoth(), ECancelled);
        }
        EXPECT_TRUE(script.Finished()) << "no second file is asked for";
        ASSERT_EQ(QFile::exists(path), answer == QMessageBox::Yes);
        if (answer == QMessageBox::Yes) {
            EXPECT_EQ(TBrontalExchange::ReadTrack(ReadWholeFile(path)).Name, "DAY1");
        }
    }
}
