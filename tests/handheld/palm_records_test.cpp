/*
 * Holds the waypoint, route, track and map records to byte layouts that are written out by hand
 * with the fixtures' integer helpers. The usual path fills an object, compares SaveToString with
 * the expected bytes, then gives those bytes to LoadFromString on another object and checks its
 * fields. Records of an older encoding are built as well, to show what stands in for the fields
 * they lack. Damaged records must be refused with an exact message, and the number conversions are
 * checked at the edges of their range.
 */
#include "handheld/palm/palm_records.h"

#include <gtest/gtest.h>

#include "support/handheld/palm_fixtures.h"

namespace {

using namespace PalmFixtures;

// The numbers all differ, so a value written at a neighbour's place changes the record and fails
// the comparison.
TPalmWaypoint SampleWaypoint() {
    TPalmWaypoint waypoint;
    waypoint.FlagA = 7;
    waypoint.FlagB = 9;
    waypoint.Latitude = 515000000;
    waypoint.Longitude = -1234567;
    waypoint.Altitude = 1234;
    waypoint.Time = 1000000000;
    waypoint.Proximity = 50;
    waypoint.Reserved1 = -5;
    waypoint.Reserved2 = 6;
    waypoint.Reserved3 = 3;
    waypoint.Reserved4 = 4;
    waypoint.Status = TPalmStatus::Pending;
    waypoint.Name = "Harbour";
    waypoint.Comment = "Quay";
    waypoint.Description = "Café";
    waypoint.Text4 = "t4";
    waypoint.Text5 = "";
    waypoint.FullName = "Harbour entrance";
    // The explicit length keeps both zero bytes; without it the array would end at the first one
    // and hold only "a".
    waypoint.PcRecord = QByteArray("a\0b\0", 4);
    return waypoint;
}

/// Encoding 2 of `SampleWaypoint`, field by field from the layout table.
QByteArray SampleWaypointRecord() {
    QByteArray r;
    // The encoding takes 4 bytes, the two flags 2 and the five integers 20, so the next line
    // starts at offset 26 and the lengths at 36.
    r += I32(2) + U8(7) + U8(9) + I32(515000000) + I32(-1234567) + I32(1234) + I32(1000000000) + I32(50);
    r += I32(-5) + I32(6) + U8(3) + U8(4);
    r += I32(7) + I32(4) + I32(4) + I32(2) + I32(0) + I32(4);  // 36: name, comment, description, text 4, 5, PC
    r += U8(2) + I32(16);                                      // 60: status, 61: length of full name
    // The texts follow in the order of their lengths, with the full name last. The é is the single
    // byte E9 here, which is why the description counts 4. The fifth text is empty and adds
    // nothing but its zero length.
    r += QByteArray("Harbour") + "Quay" + "Caf\xE9" + "t4" + QByteArray("a\0b\0", 4) + "Harbour entrance";
    return r;
}

TEST(PalmRecords, WaypointMatchesItsLayoutBothWays) {
    TPalmWaypoint waypoint = SampleWaypoint();
    const QByteArray record = SampleWaypointRecord();
    // The header is 36 + 24 + 1 + 4 = 65 bytes. If the hand-built record is already off, the
    // comparisons below would mean nothing, so the test stops here.
    ASSERT_EQ(record.indexOf("Harbour"), 65);
    EXPECT_EQ(waypoint.SaveToString(), record);

    TPalmWaypoint read;
    read.LoadFromString(record);
    EXPECT_EQ(read.SaveToString(), record);
    EXPECT_EQ(read.Description, "Café");
    EXPECT_EQ(read.PcRecord, QByteArray("a\0b\0", 4));
    EXPECT_EQ(read.Reserved1, -5);
    EXPECT_EQ(read.Status, TPalmStatus::Pending);
    // Positions are whole numbers of ten-millionths of a degree: 515000000 / 10000000 = 51.5.
    EXPECT_DOUBLE_EQ(read.GetLatLon().Latitude, 51.5);
    EXPECT_DOUBLE_EQ(read.GetLatLon().Longitude, -0.1234567);
}

TEST(PalmRecords, OlderWaypointTakesItsNameAsFullName) {
    // Encoding 1 ends its header after the status byte at offset 60. Cutting at 61 drops the
    // length of the full name, and the texts added below leave out the full name itself.
    QByteArray old = SampleWaypointRecord().first(61);
    old.replace(0, 4, I32(1));
    old += QByteArray("Harbour") + "Quay" + "Caf\xE9" + "t4" + QByteArray("a\0b\0", 4);
    TPalmWaypoint read;
    read.LoadFromString(old);
    EXPECT_EQ(read.FullName, "Harbour");
    const QByteArray again = read.SaveToString();
    // Saving always writes encoding 2, so the record gains a full name of 7 bytes, with its length
    // at offset 61.
    EXPECT_EQ(again.first(4), I32(2));
    EXPECT_EQ(again.mid(61, 4), I32(7));
    EXPECT_EQ(again.right(7), "Harbour");
}

TEST(PalmRecords, RouteBlockListsTheNamesWithZeros) {
    TPalmRoute route;
    route.Status = TPalmStatus::Deleted;
    route.Name = "Home";
    route.AddWaypointName("A");
    route.AddWaypointName("BC");
    // The 5 is the size of the whole block of names, "A" and "BC" with a zero after each, not
    // their number. FullName was never set, yet the record carries "Home" a second time in its
    // place.
    const QByteArray expected = I32(2) + I32(1) + I32(4) + I32(5) + I32(4) + "Home" + QByteArray("A\0BC\0", 5) + "Home";
    EXPECT_EQ(route.SaveToString(), expected);

    TPalmRoute read;
    read.LoadFromString(expected);
    ASSERT_EQ(read.GetWaypointCount(), 2);
    EXPECT_EQ(read.GetWaypointName(1), "BC");
    EXPECT_THROW(read.GetWaypointName(2), ECorvane);
    // A capacity below the two names already held is refused rather than cutting the list.
    EXPECT_THROW(read.SetCapacity(1), ECorvane);

    TPalmRoute empty;
    empty.Name = "E";
    const QByteArray bare = empty.SaveToString();
    EXPECT_EQ(bare.mid(12, 4), I32(0));
    // The object still holds two names from the load above, so a count of 0 shows that loading
    // replaces the list and does not add to it.
    read.LoadFromString(bare);
    EXPECT_EQ(read.GetWaypointCount(), 0);

    const QByteArray older = I32(1) + I32(0) + I32(5) + I32(2) + "Older" + QByteArray("X\0", 2);
    read.LoadFromString(older);
    EXPECT_EQ(read.FullName, "Older");
    EXPECT_EQ(read.GetWaypointName(0), "X");
}

TEST(PalmRecords, TrackMatchesItsLayoutAndMeasuresSegments) {
    TPalmTrack track;
    track.Name = "Walk";
    track.Reserved = 77;
    track.AddPoint(
        {.Flags = 1, .Latitude = 500000000, .Longitude = 0, .Altitude = 15, .Time = 9, .Speed = 40, .Course = 900});
    track.AddPoint({.Latitude = 500100000, .Longitude = 0});
    // Seven integers make a header of 28 bytes; the sixth is the size of one point, also 28: one
    // flag byte, three zero bytes and six integers.
    const QByteArray expected = I32(1) + I32(77) + I32(0) + I32(4) + I32(4) + I32(28) + I32(2) + "Walk" + "Walk" +
                                U8(1) + U8(0) + U16(0) + I32(500000000) + I32(0) + I32(15) + I32(9) + I32(40) +
                                I32(900) + U8(0) + U8(0) + U16(0) + I32(500100000) + QByteArray(20, '\0');
    EXPECT_EQ(track.SaveToString(), expected);

    TPalmTrack read;
    read.LoadFromString(expected);
    EXPECT_EQ(read.GetPoint(0).Course, 900);
    EXPECT_THROW(read.GetPoint(2), ECorvane);
    // The points lie 100000 units apart in latitude, which is 0.01 degree or about 1112 metres.
    EXPECT_NEAR(read.GetDistance(), 1112.0, 1.0);

    TPalmTrack single;
    single.AddPoint({.Latitude = 1});
    EXPECT_EQ(single.GetDistance(), 0);
    TPalmTrack split = read;
    // Flag 1 starts a new segment, so the jump of almost a degree to this point adds nothing to
    // the distance.
    split.AddPoint({.Flags = 1, .Latitude = 510000000});
    EXPECT_DOUBLE_EQ(split.GetDistance(), read.GetDistance());
}

TEST(PalmRecords, MapRecordKeepsItsZoomLevelsInOrder) {
    TPalmMapRec map;
    map.Name = "Lake";
    map.Path = "/maps/lake.cpb";
    map.Status = TPalmStatus::Pending;
    map.Compression = 2;
    map.PixelFormat = 8;
    map.Size = 4096;
    // 0 and 801 are out of range and the second 75 is a duplicate; all three are dropped without
    // an error.
    for (const int zoom : {50, 0, 801, 75, 75, 100}) map.AddZoomLevel(zoom);
    EXPECT_EQ(map.GetZoomLevelsText(), "50%, 75%, 100%");
    const QByteArray expected = I32(2) + I32(2) + I32(4096) + U8(2) + U8(8) + I32(4) + I32(14) + I32(3) + "Lake" +
                                "/maps/lake.cpb" + I32(50) + I32(75) + I32(100);
    EXPECT_EQ(map.SaveToString(), expected);

    TPalmMapRec read;
    read.LoadFromString(expected);
    EXPECT_EQ(read.ZoomLevels(), (std::vector<int>{50, 75, 100}));
    EXPECT_EQ(read.GetZoomLevel(2), 100);
    EXPECT_THROW(read.GetZoomLevel(3), EPalm);

    // With no level added, the record answers as if it held the single level 100.
    TPalmMapRec empty;
    EXPECT_EQ(empty.GetZoomLevelCount(), 1);
    EXPECT_EQ(empty.GetZoomLevel(0), 100);
    EXPECT_EQ(empty.GetZoomLevelsText(), "100%");

    // The older encoding has neither codes nor zoom levels; the object keeps its own.
    read.LoadFromString(I32(1) + I32(1) + I32(2) + I32(2) + "Oldp");
    // The lengths 2 and 2 split the four bytes "Oldp" between name and path.
    EXPECT_EQ(read.Name, "Ol");
    EXPECT_EQ(read.Path, "dp");
    EXPECT_EQ(read.Compression, 2);
    EXPECT_EQ(read.ZoomLevels().size(), 3u);
}

TEST(PalmRecords, AShortRouteOfTheOlderEncodingIsRead) {
    // 16 bytes of header and a name of 3, no points: 19 bytes in all.
    TPalmRoute route;
    route.LoadFromString(I32(1) + I32(0) + I32(3) + I32(0) + "abc");
    EXPECT_EQ(route.Name, "abc");
    EXPECT_EQ(route.FullName, "abc");
    EXPECT_EQ(route.GetWaypointCount(), 0);
    route.LoadFromString(I32(1) + I32(0) + I32(0) + I32(0));
    EXPECT_EQ(route.Name, "");
}

TEST(PalmRecords, DamagedRecordsAreRefusedWithTheirMessages) {
    const QByteArray waypoint = SampleWaypointRecord();
    // Encoding 2 needs a header of 20 bytes, and this record has 19 in all. The same bytes marked
    // as encoding 1 would be a valid route.
    const QByteArray route = I32(2) + I32(0) + I32(3) + I32(0) + "abc";
    const QByteArray track = I32(1) + I32(0) + I32(0) + I32(0) + I32(0) + I32(32) + I32(0);
    struct TCase {
        const char* Kind;
        QByteArray Record;
        const char* Message;
    };
    // The lengths must account for the record to the byte, so one byte more or less is refused. In
    // the route with lengths -1 and 1 the sum is 0 and matches the 20 bytes, so only a check of
    // the sign finds it. The track count 0x7FFFFFFF times 28 does not fit in 32 bits.
    const std::vector<TCase> cases = {
        {"waypoint", "ab", "Invalid waypoint encoding"},
        {"waypoint", I32(3) + QByteArray(70, '\0'), "Unrecognized waypoint encoding"},
        {"waypoint", waypoint.first(64), "Invalid waypoint data"},
        {"waypoint", waypoint + "x", "Invalid waypoint data"},
        {"waypoint", waypoint.first(waypoint.size() - 1), "Invalid waypoint data"},
        {"route", route, "Invalid Palm Route"},
        {"route", I32(1) + I32(0) + I32(0) + "abc", "Invalid Palm Route"},
        {"route", I32(3) + QByteArray(16, '\0'), "Invalid Palm Route"},
        {"route", I32(2) + I32(0) + I32(-1) + I32(1) + I32(0), "Invalid Palm Route"},
        {"track", track, "Invalid Palm Track"},
        {"track", QByteArray(track).replace(20, 4, I32(28)) + "x", "Invalid Palm Track"},
        {"track", I32(1) + I32(0) + I32(0) + I32(0) + I32(0) + I32(28) + I32(0x7FFFFFFF), "Invalid Palm Track"},
        {"map", "ab", "Invalid map encoding"},
        {"map", I32(1) + QByteArray(8, '\0'), "Invalid map data"},
        {"map", I32(2) + QByteArray(20, '\0'), "Invalid map data"},
        {"map", I32(5) + QByteArray(30, '\0'), "Unrecognized map encoding"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Message);
        try {
            if (c.Kind == std::string("waypoint")) TPalmWaypoint().LoadFromString(c.Record);
            if (c.Kind == std::string("route")) TPalmRoute().LoadFromString(c.Record);
            if (c.Kind == std::string("track")) TPalmTrack().LoadFromString(c.Record);
            if (c.Kind == std::string("map")) TPalmMapRec().LoadFromString(c.Record);
            // Reached only when nothing was thrown; the failure is recorded and the loop goes on
            // to the next case.
            ADD_FAILURE() << "accepted";
        } catch (const ECorvane& error) {
            EXPECT_EQ(error.Message(), c.Message);
        }
    }
}

TEST(PalmRecords, TimesThatDoNotFitAreStoredAsZero) {
    EXPECT_EQ(PalmSeconds(0), 0);
    EXPECT_EQ(PalmSeconds(25569 + 1.5), 129600);
    // 30000 days are 2592000000 seconds, more than a signed 32-bit number holds, so the result is
    // 0. Ten days before the zero day still fit and stay negative.
    EXPECT_EQ(PalmSeconds(25569 + 30000), 0);
    EXPECT_EQ(PalmSeconds(25569 - 10), -864000);
    EXPECT_EQ(PalmDegrees(-33.8688197), -338688197);
    EXPECT_EQ(PalmTenths(12.34), 123);
}

}  // namespace
