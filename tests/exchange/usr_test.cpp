/*
 * Tests the USR exchange on its two levels: TLowranceData holds what the file stores, and
 * TUsrContents holds the waypoints, routes and tracks in exchange form. WriteUsrFile turns
 * contents into bytes, ReadFromBytes or LoadFromFile fills a TLowranceData, and ToUsrContents
 * makes contents of that again. Some tests go round this loop, while others build the bytes by
 * hand with ByteWriter to reach forms such as empty blocks or another writer's flags. The file
 * stores local time, so the tests that expect fixed clock times set a time zone first.
 */
#include "core/time/local_time.h"
#include "exchange/usr/usr_file.h"
#include "libraries/tracks/track.h"
#include "platform/byte_stream.h"
#include "platform/files.h"
#include "support/scoped_time_zone.h"
#include "support/test_support.h"

namespace {

// A key missing from the JSON reads as 0, so a gap in the expected data shows up as a failure for
// a place away from latitude and longitude 0.
void ExpectAt(const TLatLong& location, const QJsonValue& expected) {
    // Whole Mercator metres hold a position to about 5e-6 degree.
    EXPECT_NEAR(location.Latitude, expected["lat"].toDouble(), 1e-5);
    EXPECT_NEAR(location.Longitude, expected["lon"].toDouble(), 1e-5);
}

// Leaves time, altitude and depth at their defaults, which come back from a file as none; a test
// that needs one of them sets it afterwards.
TCvnExchangeWaypoint Waypoint(const QString& name, TLatLong location) {
    return {.Name = name, .Location = location};
}

// Goes through the writer, the reader and the conversion from TLowranceData, so a difference found
// by a caller may come from any of the three.
TUsrContents ReadBack(const TUsrContents& contents) {
    TLowranceData file;
    file.ReadFromBytes(WriteUsrFile(contents));
    return ToUsrContents(file);
}

}  // namespace

TEST(Usr, ReadsTheWaypointsRoutesAndTracksOfTheSamples) {
    REQUIRE_SAMPLES();
    // The file keeps local time; the expected times take that clock as US Central Standard Time, six hours behind UTC.
    const TScopedTimeZone zone("CST6");
    const QJsonObject all = ReadSampleJson("usr/expected.json").object();
    ASSERT_FALSE(all.isEmpty());
    for (const QString& name : all.keys()) {
        SCOPED_TRACE(name.toStdString());
        TLowranceData file;
        file.LoadFromFile(SamplePath("usr/" + name));
        const TUsrContents data = ToUsrContents(file);
        const QJsonValue waypoints = all[name]["waypoints"];
        const QJsonArray routes = all[name]["routes"].toArray();
        // Route points join the waypoints.
        ASSERT_EQ(std::ssize(data.Waypoints), waypoints["count"].toInt() + routes[0]["count"].toInt());
        const TCvnExchangeWaypoint& first = data.Waypoints.front();
        EXPECT_EQ(first.Name, waypoints["first"]["name"].toString());
        ExpectAt(first.Location, waypoints["first"]);
        EXPECT_EQ(ToQDateTime(first.Time).toString(Qt::ISODate), waypoints["first"]["time"].toString());
        EXPECT_EQ(first.Altitude, UnknownAltitude);
        EXPECT_EQ(first.Depth, 0);
        // The file's own waypoints stand before those added from route points, so the last of them
        // is at count - 1 and not at the end of the list.
        const TCvnExchangeWaypoint& last = data.Waypoints[waypoints["count"].toInt() - 1];
        EXPECT_EQ(last.Name, waypoints["last"]["name"].toString());
        ExpectAt(last.Location, waypoints["last"]);

        ASSERT_EQ(std::ssize(data.Routes), routes.size());
        for (int index = 0; const TCvnExchangeRoute& route : data.Routes) {
            const QJsonValue expected = routes[index++];
            EXPECT_EQ(route.Name, expected["name"].toString());
            ASSERT_EQ(std::ssize(route.Points), expected["count"].toInt());
            EXPECT_EQ(route.Points.front().Name, expected["first"]["name"].toString());
            ExpectAt(route.Points.front().Location, expected["first"]);
            ExpectAt(route.Points.back().Location, expected["last"]);
        }
        const QJsonArray tracks = all[name]["tracks"].toArray();
        ASSERT_EQ(std::ssize(data.Tracks), tracks.size());
        for (int index = 0; const TCvnExchangeTrack& track : data.Tracks) {
            const QJsonValue expected = tracks[index++];
            EXPECT_EQ(track.Name, expected["name"].toString());
            ASSERT_EQ(std::ssize(track.Points), expected["count"].toInt());
            // The points of a track lie in one list, and a point that starts a segment is marked,
            // so counting the marks gives the number of segments.
            EXPECT_EQ(std::ranges::count_if(track.Points, &TCvnTrackPoint::StartsSegment),
                      expected["segments"].toArray().size());
            // The marker for no altitude is narrowed to float before the exact comparison with the
            // track point's altitude.
            EXPECT_EQ(track.Points.front().Altitude, float(UnknownAltitude));
            ExpectAt(track.Points.front().Location, expected["first"]);
            ExpectAt(track.Points.back().Location, expected["last"]);
        }
    }
}

// Compares two TLowranceData rather than converted contents, so stored names, times and altitudes
// can be held to exact equality.
TEST(Usr, SavingASampleAgainKeepsItsVersionAndItsContents) {
    REQUIRE_SAMPLES();
    for (const auto& [name, version] : {std::pair{"cerknica_v2.usr", 2}, {"cerknica_v3.usr", 3}}) {
        SCOPED_TRACE(name);
        TLowranceData file;
        file.LoadFromFile(SamplePath(QString("usr/") + name));
        const TUsrContents contents = ToUsrContents(file);
        TLowranceData again;
        again.ReadFromBytes(WriteUsrFile(contents));
        // The samples hold no depth, so both come back as version 2.
        EXPECT_EQ(again.Version, std::min(version, 2));
        ASSERT_EQ(again.Waypoints.size(), file.Waypoints.size());
        for (std::size_t index = 0; index < file.Waypoints.size(); ++index) {
            EXPECT_EQ(again.Waypoints[index].Name, file.Waypoints[index].Name);
            EXPECT_EQ(again.Waypoints[index].Time, file.Waypoints[index].Time);
            EXPECT_EQ(again.Waypoints[index].Altitude, file.Waypoints[index].Altitude);
            // The first read already gives places that lie on whole metres, and writing must find
            // the same metres again. The bound can therefore be far tighter than the 1e-5 used for
            // places given in degrees.
            EXPECT_NEAR(again.Waypoints[index].Latitude, file.Waypoints[index].Latitude, 1e-9);
        }
        ASSERT_EQ(again.Tracks.size(), file.Tracks.size());
        EXPECT_EQ(again.Tracks[0].Points.size(), file.Tracks[0].Points.size());
        EXPECT_EQ(again.Routes[0].Points.size(), file.Routes[0].Points.size());
    }
}

// Both waypoints are called Buoy, and the route visits the second one first. Matching on the name
// alone would send both points to the same place, so the position has to count as well.
TEST(Usr, RoutePointsKeepTheirPlacesWhenNamesRepeat) {
    TUsrContents contents;
    contents.Waypoints = {Waypoint("Buoy", {45, 14}), Waypoint("Buoy", {45.5, 14.5})};
    contents.Routes.push_back(
        {.Name = "Twice", .Points = {{"Buoy", {45.5, 14.5}}, {"Buoy", {45, 14}}, {"New", {46, 15}}}});
    const TUsrContents back = ReadBack(contents);
    // Reading adds only the point that no waypoint stands for.
    ASSERT_EQ(back.Waypoints.size(), 3u);
    EXPECT_EQ(back.Waypoints[2].Name, "New");
    ASSERT_EQ(back.Routes[0].Points.size(), 3u);
    for (std::size_t index = 0; index < 3; ++index) {
        EXPECT_NEAR(back.Routes[0].Points[index].Location.Latitude, contents.Routes[0].Points[index].Location.Latitude,
                    1e-5);
    }
}

TEST(Usr, TheFlagsAndSymbolsOfAnotherWriterGoBackAsTheyCame) {
    // A waypoint with symbol 5 and flag 3, a route of it with flag 7, and a track with flag 1.
    const auto hut = [](ByteWriter& out) {
        out.I32(LatitudeToLowranceY(46)).I32(LongitudeToLowranceX(14)).I32(100).Text32("HUT").Text32("");
        out.U32(0).I32(5).U8(3).U8(0);
    };
    ByteWriter out;
    out.I32(2).U16(1).U16(0);
    hut(out);
    out.U16(1).Text32("UP").U16(1).U8(7);
    hut(out);
    out.U16(0).U16(1).Text32("WALK").U8(1).U16(1).U16(1).U16(1);
    out.I32(LatitudeToLowranceY(46.2)).I32(LongitudeToLowranceX(14.2)).U8(0);
    TLowranceData file;
    file.ReadFromBytes(out.Data());
    TUsrContents contents = ToUsrContents(file);
    // Equal bytes cover the flags, the symbol and the counts at once, and hex text keeps a
    // mismatch readable.
    EXPECT_EQ(WriteUsrFile(contents).toHex().toStdString(), out.Data().toHex().toStdString());

    // New items beside them get what this program gives its own.
    contents.Waypoints.push_back(Waypoint("NEW", {46.1, 14.1}));
    contents.Routes.push_back({.Name = "DOWN", .Points = {{"NEW", {46.1, 14.1}}}});
    contents.Tracks.push_back({.Name = "RUN", .Points = {TrackPointAt({46.3, 14.3})}});
    TLowranceData back;
    back.ReadFromBytes(WriteUsrFile(contents));
    // Two waypoints and not more: the points of both routes are found among the waypoints already
    // there.
    ASSERT_EQ(back.Waypoints.size(), 2u);
    EXPECT_EQ(std::pair(back.Waypoints[0].Symbol, back.Waypoints[0].Flag), std::pair(5, std::uint8_t{3}));
    EXPECT_EQ(std::pair(back.Waypoints[1].Symbol, back.Waypoints[1].Flag), std::pair(10000, std::uint8_t{0}));
    ASSERT_EQ(back.Routes.size(), 2u);
    EXPECT_EQ(back.Routes[0].Flag, 7);
    EXPECT_EQ(back.Routes[1].Flag, 0);
    ASSERT_EQ(back.Tracks.size(), 2u);
    EXPECT_EQ(back.Tracks[0].Flag, 1);
    // A new track gets 255, while a new waypoint and a new route get flag 0.
    EXPECT_EQ(back.Tracks[1].Flag, 255);
}

TEST(Usr, TimesAltitudesAndDepthsSurviveAndNoneStaysNone) {
    TScopedTimeZone zone("Europe/Ljubljana");
    TUsrContents contents;
    TCvnExchangeWaypoint deep = Waypoint("Deep", {45, 14});
    deep.Depth = -12.3;
    deep.Altitude = 100;
    deep.Time = ToDateTime(QDate(2010, 8, 5), QTime(14, 23, 59));
    TCvnExchangeWaypoint old = Waypoint("Old", {45, 14});
    // The last day of 1999 is expected back as 0, which means no time: a date this early does not
    // survive the trip.
    old.Time = ToDateTime(QDate(1999, 12, 31));
    contents.Waypoints = {deep, old, Waypoint("None", {45, 14})};
    const QByteArray bytes = WriteUsrFile(contents);
    TLowranceData file;
    file.ReadFromBytes(bytes);
    // One waypoint with a depth is enough to make the whole file version 3.
    EXPECT_EQ(file.Version, 3);
    // The file keeps local time; summer time in Ljubljana is two hours ahead.
    EXPECT_EQ(ToQDateTime(file.Waypoints[0].Time).time(), QTime(16, 23, 59));
    const TUsrContents back = ToUsrContents(file);
    EXPECT_NEAR(back.Waypoints[0].Time, deep.Time, 0.5 / SecondsPerDay);
    EXPECT_NEAR(back.Waypoints[0].Depth, -12.3, 1e-4);
    // The altitude may come back up to 0.2 metre off, while the depth above must hold to 1e-4.
    EXPECT_NEAR(back.Waypoints[0].Altitude, 100, 0.2);
    EXPECT_EQ(back.Waypoints[1].Time, 0);
    EXPECT_EQ(back.Waypoints[2].Altitude, UnknownAltitude);
    EXPECT_EQ(back.Waypoints[2].Depth, 0);

    // Without a depth, and with the others' markers of none, the file stays at version 2.
    contents.Waypoints.erase(contents.Waypoints.begin());
    // Depth is set in metres here, so the marker given in feet is divided first. It must count as
    // no depth, or this one waypoint would raise the file to version 3.
    contents.Waypoints[0].Depth = NoDepthFeet / FeetPerMetre;
    file.ReadFromBytes(WriteUsrFile(contents));
    EXPECT_EQ(file.Version, 2);
}

TEST(Usr, GreekAndJapaneseNamesSurvive) {
    TUsrContents contents;
    contents.Waypoints = {Waypoint("Λιμάνι", {37.9, 23.6}), Waypoint("港", {35.4, 139.6})};
    contents.Tracks.push_back({.Name = "航跡"});
    for (int index = 0; index < 450; ++index) {
        // One start is set by hand, at index 300, which gives segments of 300 and 150 points. The
        // first point is not marked, yet it is expected back as a start, so one mark going in
        // gives two coming out.
        contents.Tracks[0].Points.push_back(TrackPointAt({35 + index * 1e-4, 139}, index == 300));
    }
    const TUsrContents back = ReadBack(contents);
    EXPECT_EQ(back.Waypoints[0].Name, "Λιμάνι");
    EXPECT_EQ(back.Waypoints[1].Name, "港");
    EXPECT_EQ(back.Tracks[0].Name, "航跡");
    ASSERT_EQ(back.Tracks[0].Points.size(), 450u);
    EXPECT_TRUE(back.Tracks[0].Points[0].StartsSegment());
    EXPECT_TRUE(back.Tracks[0].Points[300].StartsSegment());
    EXPECT_EQ(std::ranges::count_if(back.Tracks[0].Points, &TCvnTrackPoint::StartsSegment), 2);
}

// An empty block must not be taken for the end of the track. The points gathered after the five
// blocks are 0, 2, 2, 2 and 3, and the track is complete only when the announced 3 are reached.
TEST(Usr, EmptyTrackBlocksAreSkippedAndTheRestIsRead) {
    // One waypoint and a track of three points stored as blocks of 0, 2, 0, 0 and 1 points.
    ByteWriter out;
    out.I32(2).U16(1).U16(0);
    out.I32(LatitudeToLowranceY(46)).I32(LongitudeToLowranceX(14)).I32(0).Text32("HUT").Text32("");
    out.U32(0).I32(10000).U8(0).U8(0);
    out.U16(0).U16(0).U16(1).Text32("WALK").U8(255).U16(3).U16(3);
    // Writes the number of points and then the points, so block({}) adds just two zero bytes.
    const auto block = [&out](std::initializer_list<double> latitudes) {
        out.U16(static_cast<std::uint16_t>(latitudes.size()));
        for (const double latitude : latitudes) out.I32(LatitudeToLowranceY(latitude)).I32(0).U8(255);
    };
    block({});
    block({46.1, 46.2});
    block({});
    block({});
    block({46.3});
    TLowranceData file;
    file.ReadFromBytes(out.Data());
    ASSERT_EQ(file.Waypoints.size(), 1u);
    EXPECT_EQ(file.Waypoints[0].Name, "HUT");
    ASSERT_EQ(file.Tracks.size(), 1u);
    ASSERT_EQ(file.Tracks[0].Points.size(), 3u);
    for (int index = 0; index < 3; ++index) {
        EXPECT_NEAR(file.Tracks[0].Points[index].Latitude, 46.1 + index * 0.1, 1e-5);
    }
}

// A damaged file must be named in the message, and nothing half read may stay among the waypoints.
// The test goes through LoadFromFile because ReadFromBytes is given no name to report.
TEST(Usr, DamagedFilesAreRefusedWithTheirName) {
    ByteWriter track;
    // The track announces 2 points but its block announces 3, and all three are present. The
    // reader has to compare the counts, since it would not run out of bytes.
    track.I32(2).U16(0).U16(0).U16(0).U16(1).Text32("T").U8(255).U16(2).U16(2).U16(3);
    for (int index = 0; index < 3; ++index) track.I32(0).I32(0).U8(255);
    ByteWriter emptyBlocks;
    // The track announces 2 points and gets a thousand empty blocks. Skipping them is right, but
    // the end of the bytes must then end the search with an error.
    emptyBlocks.I32(2).U16(0).U16(0).U16(0).U16(1).Text32("T").U8(255).U16(2).U16(2);
    for (int index = 0; index < 1000; ++index) emptyBlocks.U16(0);
    ByteWriter longName;
    // The name's length is given as 1 << 30, or 1073741824, with nothing after it. The waypoint it
    // belongs to has already been started, so the check for an empty list matters here.
    longName.I32(2).U16(1).U16(0).I32(0).I32(0).I32(0).I32(1 << 30);
    const struct {
        const char* Name;
        QByteArray Bytes;
    } cases[] = {{"empty", {}},
                 {"points beyond the count", track.Data()},
                 {"empty blocks to the end", emptyBlocks.Data()},
                 {"text past the end", longName.Data()},
                 {"count past the end", QByteArray::fromHex("02000000ffff")}};
    // The bytes of the last case read as version 2 and a count of 65535, with no record behind it.
    for (const auto& test : cases) {
        SCOPED_TRACE(test.Name);
        const QString path = WriteHomeFile("bad.usr", test.Bytes);
        TLowranceData file;
        try {
            file.LoadFromFile(path);
            ADD_FAILURE() << "read";
        } catch (const EUsr& error) {
            EXPECT_THAT(error.Message().toStdString(), testing::HasSubstr("bad.usr"));
        }
        EXPECT_TRUE(file.Waypoints.empty());
    }
}

// The file is written from a route alone, so its two points must come back without waypoints being
// supplied beside them. The last check asks for a track writer under the same path, so the format
// has to be offered for more than routes.
TEST(Usr, IsOfferedForImportAndExport) {
    TDataFormats formats;
    formats.Add(UsrFormat());
    TCvnExchangeRoute route{.Name = "R", .Points = {{"A", {45, 14}}, {"B", {45.1, 14.1}}}};
    const QString path = HomePath("out.usr");
    SaveFile(path, WriteUsrFile({.Routes = {route}}));
    const TExchangeData read = formats.Read({path});
    ASSERT_EQ(read.Routes.size(), 1u);
    EXPECT_EQ(read.Routes[0].Points.size(), 2u);
    EXPECT_NO_THROW(formats.WriterOf(path, DataKind::Tracks));
}
