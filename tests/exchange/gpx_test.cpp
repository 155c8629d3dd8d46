/*
 * Checks TGpx in both directions: text is written to a file, loaded, and the TExchangeData that
 * results is compared with expected values. Load and Parse serve the tests that need just the
 * result, while tests that look at Data after an exception, or that write a file, hold a TGpx of
 * their own. Sample files are checked against a JSON list of counts, names and end points, and
 * written files are also read by GDAL's ogrinfo, so that a mistake shared by reader and writer
 * would still show.
 */
#include "exchange/gpx/gpx.h"

#include "libraries/tracks/track.h"
#include "platform/files.h"
#include "support/test_support.h"

using testing::HasSubstr;
using testing::Not;

namespace {

TExchangeData Load(const QString& path) {
    TGpx gpx;
    gpx.LoadFromFile(path);
    return gpx.Data;
}

// The name matters as well as the text: the Swiss overlay test passes Walk.xol and gets tracks
// called after it.
TExchangeData Parse(const QByteArray& text, const QString& name = "in.gpx") {
    return Load(WriteHomeFile(name, text));
}

// Serves waypoints, track points and route points alike. A type without a Time member has just its
// position compared, since the constexpr branch is dropped for it at compile time.
void ExpectPoint(const auto& point, const QJsonValue& expected) {
    EXPECT_NEAR(point.Location.Latitude, expected["lat"].toDouble(), 1e-8);
    EXPECT_NEAR(point.Location.Longitude, expected["lon"].toDouble(), 1e-8);
    if constexpr (requires { point.Time; }) {
        // A sample entry without "ele" falls back to UnknownAltitude, so a point with no height
        // has to be read as exactly that and not as 0.
        EXPECT_NEAR(point.Altitude, expected["ele"].toDouble(UnknownAltitude), 1e-2);
        const auto time = QDateTime::fromString(expected["time"].toString(), Qt::ISODateWithMs);
        EXPECT_NEAR(point.Time, ToDateTime(time), 1e-8);
    }
}

void ExpectLines(const auto& lines, const QJsonArray& expected) {
    // An ASSERT in a helper leaves the helper and not the test. Here it keeps the loop from
    // indexing past the shorter of the two lists.
    ASSERT_EQ(std::ssize(lines), expected.size());
    for (int index = 0; index < expected.size(); ++index) {
        const auto& points = lines[index].Points;
        EXPECT_EQ(lines[index].Name, expected[index]["name"].toString());
        ASSERT_EQ(std::ssize(points), expected[index]["count"].toInt());
        // A line with a count of 0 is valid and has had its name checked by now; front() and
        // back() on an empty vector would be undefined.
        if (points.empty()) continue;
        ExpectPoint(points.front(), expected[index]["first"]);
        ExpectPoint(points.back(), expected[index]["last"]);
    }
}

}  // namespace

TEST(Gpx, ReadsTheSamples) {
    REQUIRE_SAMPLES();
    const QJsonObject all = ReadSampleJson("gpx/expected.json").object();
    // With an empty object the loop below would run zero times and the test would pass without
    // reading a sample.
    ASSERT_FALSE(all.isEmpty());
    for (const QString& name : all.keys()) {
        SCOPED_TRACE(name.toStdString());
        const TExchangeData data = Load(SamplePath("gpx/" + name));
        ExpectLines(data.Routes, all[name]["routes"].toArray());
        ExpectLines(data.Tracks, all[name]["tracks"].toArray());
        const QJsonValue waypoints = all[name]["waypoints"];
        const int count = waypoints["count"].toInt();
        // Named route points are added to the waypoint list, so a file with 3 waypoints and a
        // first route of 5 points must give 8. Where the JSON has no route, the lookup yields an
        // undefined value and toInt() gives 0.
        const int namedRoutePoints = all[name]["routes"][0]["count"].toInt();
        ASSERT_EQ(std::ssize(data.Waypoints), count + namedRoutePoints);
        if (count == 0) continue;
        ExpectPoint(data.Waypoints.front(), waypoints["first"]);
        ExpectPoint(data.Waypoints.back(), waypoints["last"]);
        EXPECT_EQ(data.Waypoints.back().Name, waypoints["last"]["name"].toString());
    }
}

// In windows-1252 the byte E9 is é and 80 is €, which Latin-1 does not have, so the name proves
// that the declared encoding is used. The name also loses its leading blank, and a height that is
// no number becomes unknown instead of an error. The route point's name differs from the
// waypoint's in case alone, so it adds no second waypoint, yet it keeps its own position 3, 4.
TEST(Gpx, TakesPrefixesOldEncodingsAndSegmentsThatBeginWithSomethingElse) {
    const auto data = Parse(
        "<?xml version='1.0' encoding='windows-1252'?><g:gpx xmlns:g='urn:g'>"
        "<g:wpt lat='1' lon='2'><g:name> Caf\xE9 \x80</g:name><g:ele>high</g:ele><x:undeclared/></g:wpt>"
        "<g:rte><g:rtept lat='3' lon='4'><g:name>CAF\xC9 \x80</g:name></g:rtept></g:rte>"
        "<g:trk><g:trkseg><g:trkpt lat='1' lon='1'/></g:trkseg>"
        "<g:trkseg><g:extensions/><g:trkpt lat='2' lon='2'/><g:trkpt lat='3' lon='3'/></g:trkseg></g:trk></g:gpx>");
    ASSERT_EQ(data.Waypoints.size(), 1u);
    EXPECT_EQ(data.Waypoints[0].Name, "Café €");
    EXPECT_EQ(data.Waypoints[0].Altitude, UnknownAltitude);
    EXPECT_EQ(data.Routes.at(0).Points.at(0).Location, (TLatLong{3, 4}));
    // Point 1 is the first of the second segment, even though an extensions element comes before
    // it there; point 2 merely continues that segment.
    EXPECT_TRUE(data.Tracks.at(0).Points.at(1).StartsSegment());
    EXPECT_FALSE(data.Tracks.at(0).Points.at(2).StartsSegment());
}

// The cut text here ends inside its first track point, so there is nothing whole to keep and it is
// refused, unlike the cuts in AFileCutShortGivesWhatCameBeforeTheCutAndSaysSo. Both texts whose
// content comes from declared entities must be refused too.
TEST(Gpx, RefusesWhatIsNotWholeGpx) {
    for (const char* text :
         {"", "<html/>", "<gpx><wpt lat='1'/></gpx>", "<gpx><wpt lat='1' lon='x'/></gpx>",
          "<gpx><trk><trkseg><trkpt lat='1", "<gpx><trk><trkseg><trkpt lat='1' lon='1'/></trkpt></trkseg></trk></gpx>",
          "<!DOCTYPE gpx [<!ENTITY a 'aa'><!ENTITY b '&a;&a;'>]><gpx>&b;</gpx>",
          "<!DOCTYPE gpx [<!ENTITY a SYSTEM 'file:///etc/passwd'>]><gpx>&a;</gpx>"}) {
        EXPECT_THROW(Parse(text), ECorvane) << text;
    }
}

TEST(Gpx, ABadPointNamesItsBadNumberAndKeepsWhatCameBefore) {
    // The second latitude has the letter O in place of a zero. An attribute that is present but
    // empty is quoted as a bad number, while one that is absent gives the general message.
    const struct {
        const char* Point;
        const char* Message;
    } cases[] = {
        {"<rtept lat='20.7' lon='abc'/>", "'abc' is not a valid floating point value."},
        {"<rtept lat='2O.7' lon='-156.9'/>", "'2O.7' is not a valid floating point value."},
        {"<rtept lat='' lon='-156.9'/>", "'' is not a valid floating point value."},
        {"<rtept lat='20.7'/>", "Invalid GPX waypoint"},
    };
    for (const auto& [point, message] : cases) {
        // Parse would return nothing once the load throws, so the object is kept here to look at
        // its Data afterwards.
        TGpx gpx;
        const QByteArray text = QByteArray(
                                    "<gpx><wpt lat='20.7' lon='-156.9'/><rte><name>Cut</name>"
                                    "<rtept lat='20.7' lon='-156.8'/>") +
                                point + "</rte></gpx>";
        try {
            gpx.LoadFromFile(WriteHomeFile("bad.gpx", text));
            ADD_FAILURE() << point;
        } catch (const EGpx& error) {
            EXPECT_EQ(error.Message(), QString(message)) << point;
        }
        EXPECT_EQ(gpx.Data.Waypoints.size(), 1U) << point;
        EXPECT_TRUE(gpx.Data.Routes.empty()) << "the partly read route is not kept " << point;
    }
}

TEST(Gpx, AFileCutShortGivesWhatCameBeforeTheCutAndSaysSo) {
    const QByteArray whole = ReadWholeFile(SamplePath("gpx/run.gpx"));
    const TExchangeData all = Parse(whole);
    ASSERT_EQ(all.Tracks.size(), 1u);
    const auto& points = all.Tracks[0].Points;
    // Cut inside a point's attribute, inside its time, in an end tag and right after a whole point.
    const qsizetype middle = whole.indexOf("<trkpt", whole.size() / 2);
    // The 8 is the length of the end tag, which puts this position just behind a whole point.
    const qsizetype afterPoint = whole.indexOf("</trkpt>", middle) + 8;
    // The first cut leaves six characters after the tag name, the second three characters of the
    // time, and the third ends the text in "</trk".
    for (const qsizetype cut : {middle + 12, whole.indexOf("<time>", middle) + 9, afterPoint - 3, afterPoint}) {
        SCOPED_TRACE(cut);
        const TExchangeData read = Parse(whole.left(cut));
        EXPECT_THAT(read.ReadError.toStdString(), HasSubstr("cut short"));
        ASSERT_EQ(read.Tracks.size(), 1u);
        const auto& kept = read.Tracks[0].Points;
        // Points count by their finished end tags, so a point cut in its end tag is not expected,
        // although its position and time are complete.
        const auto complete = static_cast<std::size_t>(whole.left(cut).count("</trkpt>"));
        ASSERT_EQ(kept.size(), complete) << "the points that the cut left whole";
        EXPECT_TRUE(std::equal(kept.begin(), kept.end(), points.begin(), [](const auto& a, const auto& b) {
            return a.Location == b.Location && a.Time == b.Time;
        }));
    }
    EXPECT_TRUE(Parse(whole).ReadError.isEmpty());
    // Cut before anything was whole, or damaged before the cut: refused as before.
    EXPECT_THROW(Parse(whole.left(whole.indexOf("</trkpt>"))), ECorvane);
    // Whole points precede the damage here as well, but a damaged tag is an error and not a cut,
    // so nothing is returned.
    QByteArray damaged = whole.left(afterPoint);
    damaged.replace(middle, 6, "<trkpt lat='x'");
    EXPECT_THROW(Parse(damaged), ECorvane);
}

TEST(Gpx, WhatIsWrittenIsReadBackHereAndByGdal) {
    TGpx gpx;
    const TDateTime time = ToDateTime(QDate(2008, 5, 17), QTime(14, 3, 9, 250));
    // The control character \x01 cannot stand in XML 1.0 and is missing from the name read back,
    // while the angle brackets survive. The second waypoint has a time of 1 and an icon of the
    // program, and neither is written: its element comes out with just its position.
    gpx.Data.Waypoints = {{.Name = "Αθήνα <東京>\x01",
                           .Location = {47.5, -8.25},
                           .Altitude = 12.5,
                           .Time = time,
                           .IconFile = "Flag, Blue"},
                          {.Location = {1, 2}, .Time = 1, .IconFile = "Lowrance\\00003.bmp"}};
    // The second point carries the first waypoint and adds none when read, so the 2 waypoints and
    // Buoy 7 make the 3 expected below.
    gpx.Data.Routes = {
        {"Out",
         {{.Name = "Buoy 7", .Location = {3, 4}}, {.Location = {47.5, -8.25}, .Waypoint = gpx.Data.Waypoints[0]}}}};
    // The flag on the third point starts a new segment, which GDAL reports as a second part of the
    // line. The other track has neither points nor a description.
    gpx.Data.Tracks = {{"Log",
                        {TrackPointAt({1, 1}), TrackPointAt({2, 2}), TrackPointAt({3, 3}, true), TrackPointAt({4, 4})},
                        "Along the shore"},
                       {"Empty"}};
    const QString path = HomePath("out.gpx");
    gpx.SaveToFile(path);

    const std::string text = ReadWholeFile(path).toStdString();
    EXPECT_THAT(text, HasSubstr("<time>2008-05-17T14:03:09.250Z</time>"));
    EXPECT_THAT(text, HasSubstr(R"(<wpt lat="1.000000" lon="2.000000"/>)"));
    EXPECT_THAT(text, HasSubstr("<rtept lat=\"3.000000\" lon=\"4.000000\">\n      <name>Buoy 7</name>"));
    const TExchangeData read = Load(path);
    ASSERT_EQ(read.Waypoints.size(), 3u);
    EXPECT_EQ(read.Waypoints[0].Name, "Αθήνα <東京>");
    EXPECT_EQ(read.Waypoints[2].Name, "Buoy 7");
    EXPECT_EQ(read.Waypoints[0].Altitude, 12.5);
    // A symbol that a file gave goes out again; the program's own icon files, which no other program knows, do not.
    EXPECT_EQ(read.Waypoints[0].IconFile, "Flag, Blue");
    EXPECT_EQ(read.Waypoints[1].IconFile, "");
    EXPECT_EQ(read.Tracks.at(0).Description, "Along the shore");
    EXPECT_THAT(text, Not(HasSubstr("<desc></desc>"))) << "an empty description is left out";
    const std::string report = RunTool("ogrinfo", {"-ro", "-al", path}).toStdString();
    EXPECT_THAT(report, HasSubstr("Αθήνα <東京>"));
    // GDAL prints longitude before latitude, so the point {3, 4} appears as 4 3.
    EXPECT_THAT(report, HasSubstr("LINESTRING (4 3,-8.25 47.5)"));
    EXPECT_THAT(report, HasSubstr("MULTILINESTRING ((1 1,2 2),(3 3,4 4))"));
}

TEST(Gpx, SwissOverlaysGiveNumberedTracks) {
    const QByteArray overlay =
        "<overlay><shapes><shape type='polyline'><waypoints><shape type='waypoint'><points>"
        "<point x='600000' y='200000'/></points></shape></waypoints></shape></shapes></overlay>";
    // The overlay without shapes in the middle gives no track and uses up no number, so the second
    // track is Walk1 and not Walk2.
    const auto data =
        Parse("<overlays>" + overlay + "<overlay><shapes/></overlay>" + overlay + "</overlays>", "Walk.xol");
    ASSERT_EQ(data.Tracks.size(), 2u);
    EXPECT_EQ(data.Tracks[0].Name, "Walk");
    EXPECT_EQ(data.Tracks[1].Name, "Walk1");
    EXPECT_NEAR(data.Tracks[0].Points.at(0).Location.Latitude, 46.95108, 1e-4);
    EXPECT_NEAR(data.Tracks[0].Points.at(0).Location.Longitude, 7.43864, 1e-4);
}
