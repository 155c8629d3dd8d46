/*
 * Checks the functions that turn waypoints, track points, times, positions and colours into Garmin
 * records and back, with no driver or link involved. The encoders and decoders take a set of
 * formats and pick the layout from it, so a set of one format pins a layout, while larger, empty
 * or unknown sets test the choice itself. The last test covers the two sources of such sets: the
 * product table and the protocol array that a receiver sends.
 */
#include "receivers/garmin/garmin_records.h"

#include "libraries/waypoints/waypoint.h"
#include "support/test_support.h"

using enum TGarminFormat;
using testing::HasSubstr;

namespace {

QByteArray Hex(const char* text) {
    return QByteArray::fromHex(text);
}

TCvnWP Waypoint(const QString& name, const TLatLong& at, const QString& comment = {}) {
    TCvnWP waypoint;
    waypoint.SetName(name);
    waypoint.SetComment(comment);
    waypoint.SetLocation(at);
    return waypoint;
}

// Copies the bytes because an offset such as 6 need not be aligned for an integer. The value is
// read in the byte order of the host, and the caller must see to it that four bytes follow the
// offset.
std::int32_t I32At(const QByteArray& bytes, int offset) {
    std::int32_t value;
    std::memcpy(&value, bytes.constData() + offset, 4);
    return value;
}

}  // namespace

TEST(GarminRecords, NamesPacketsAndColours) {
    EXPECT_EQ(GarminPacketName(42), "Unknown (2A / 42)");
    EXPECT_EQ(GarminPacketName(1066), "PID_COURSE_LIMITS");
    // No Garmin colour matches this one, so it becomes 255, which in turn reads back as the same
    // colour as 12. Red is in the low byte: 0x00FFFF is yellow, number 11.
    EXPECT_EQ(ColorToGarminColor(0xFF8000), 255);
    EXPECT_EQ(ColorToGarminColor(0x00FFFF), 11);
    EXPECT_EQ(GarminColorToColor(12), 0xFF0000U);
    EXPECT_EQ(GarminColorToColor(255), 0xFF0000U);
}

TEST(GarminRecords, PositionsAndTimes) {
    // A semicircle is 180 / 2^31 degrees, so 45 degrees is a quarter of 2^31, or 536870912, and
    // -90 is minus one half of it, or -1073741824.
    const auto [latitude, longitude] = LatLongToSemicircles({45, -90});
    EXPECT_EQ(latitude, 536870912);
    EXPECT_EQ(longitude, -1073741824);
    // An undated point goes out as "no time", not as a date in 2036.
    EXPECT_EQ(DateTimeToGarminTime(0), 0U);
    EXPECT_EQ(DateTimeToGarminTime(32873), 0U);
    EXPECT_EQ(GarminTimeToDateTime(0), 0);
    // The top bit alone is a second way to say "no time" and must not be read as a date.
    EXPECT_EQ(GarminTimeToDateTime(0x80000000U), 0);
    const TDateTime moment = ToDateTime(QDateTime({2024, 6, 1}, {12, 0}, Qt::UTC));
    EXPECT_NEAR(GarminTimeToDateTime(DateTimeToGarminTime(moment)), moment, 1e-9);
}

TEST(GarminRecords, ChoosesTheOlderWaypointFormat) {
    const TCvnWP waypoint = Waypoint("abcdefgh", {45, -90}, "a comment");
    const QByteArray record = EncodeGarminWaypoint(waypoint, {GF_D100, GF_D108});
    // The 58 bytes show that D100 was taken although D108 was on offer: 6 for the name, 8 for the
    // position, 4 unused and 40 for the comment. That puts the latitude at offset 6 and the
    // comment at 18.
    ASSERT_EQ(record.size(), 58);
    EXPECT_EQ(record.left(6), "ABCDEF");
    EXPECT_EQ(I32At(record, 6), 536870912);
    EXPECT_EQ(record.mid(18, 9), "A COMMENT");
    for (const TGarminFormatSet& set : {TGarminFormatSet{}, TGarminFormatSet{GF_D120}}) {
        EXPECT_THROW(EncodeGarminWaypoint(waypoint, set), ECorvane);
        TGarminWaypoint decoded;
        // The record is a good D100 one, so the exception can come from the set alone: an empty
        // set, or a format without a waypoint layout, is refused in both directions.
        EXPECT_THROW(DecodeGarminWaypoint(record, set, decoded), ECorvane);
    }
}

TEST(GarminRecords, WaypointFormatsRoundTrip) {
    struct TCase {
        TGarminFormat Format;
        int Size;
        QString Name;
    };
    // Sixteen letters, or 17 bytes with the closing zero. In D108 the 48 fixed bytes are followed
    // by 17 for the name, 4 for "Red" and its zero, and 4 for four empty strings: 73. Layouts with
    // a name of fixed width keep six characters.
    const QString longName = "Harbour entrance";
    for (const auto& [format, size, name] : std::vector<TCase>{{GF_D100, 58, "HARBOU"},
                                                               {GF_D101, 63, "HARBOU"},
                                                               {GF_D102, 64, "HARBOU"},
                                                               {GF_D103, 60, "HARBOU"},
                                                               {GF_D104, 65, "HARBOU"},
                                                               {GF_D105, 10 + 17, longName},
                                                               {GF_D106, 24 + 18, longName},
                                                               {GF_D107, 65, "HARBOU"},
                                                               {GF_D108, 48 + 17 + 4 + 4, longName},
                                                               {GF_D109, 52 + 17 + 4 + 4, longName},
                                                               {GF_D110, 62 + 17 + 4 + 4, longName},
                                                               {GF_D150, 115, "Harbou"},
                                                               {GF_D151, 124, "HARBOU"},
                                                               {GF_D152, 124, "HARBOU"},
                                                               {GF_D154, 126, "HARBOU"},
                                                               {GF_D155, 127, "HARBOU"}}) {
        SCOPED_TRACE(static_cast<int>(format));
        TCvnWP waypoint = Waypoint(longName, {-33.5, 151.25}, "Red");
        // A waypoint without an icon still has to send some symbol: 18 where the symbol has two
        // bytes, 0 in D103 and D107, which number their symbols in a single byte.
        waypoint.IconIndex = -1;
        const QByteArray record = EncodeGarminWaypoint(waypoint, {format});
        EXPECT_EQ(record.size(), size);
        TGarminWaypoint decoded;
        DecodeGarminWaypoint(record, {format}, decoded);
        EXPECT_EQ(decoded.Name, name);
        // One semicircle is about 8.4e-8 degrees, so rounding to it stays well within the
        // tolerance.
        EXPECT_NEAR(decoded.Position.Latitude, -33.5, 1e-6);
        EXPECT_NEAR(decoded.Position.Longitude, 151.25, 1e-6);
        const bool symbolByte = format == GF_D103 || format == GF_D107;
        const bool carriesSymbol = format != GF_D100 && format != GF_D150 && format != GF_D151 && format != GF_D152;
        if (carriesSymbol) {
            EXPECT_EQ(decoded.Symbol, symbolByte ? 0 : 18);
        }
    }
}

TEST(GarminRecords, ShortWaypointRecords) {
    TGarminWaypoint decoded;
    // A marker that shows whether the decoder wrote anything. One byte short of 58 makes D100
    // throw, whereas D108 without its full 48 fixed bytes returns quietly and leaves the waypoint
    // as it was.
    decoded.Name = "kept";
    EXPECT_THAT([&] { DecodeGarminWaypoint(QByteArray(57, ' '), {GF_D100}, decoded); },
                testing::ThrowsMessage<ECorvane>(HasSubstr("Short Packet")));
    DecodeGarminWaypoint(QByteArray(47, ' '), {GF_D108}, decoded);
    EXPECT_EQ(decoded.Name, "kept");
}

TEST(GarminRecords, LongWaypointsFitTheSerialLink) {
    const TCvnWP waypoint = Waypoint(QString(200, 'N'), {1, 2}, QString(200, 'c'));
    const QByteArray record = EncodeGarminWaypointToFit(waypoint, {GF_D108}, 255);
    // 48 fixed bytes, 201 for the name, 4 for the empty strings and 2 for the comment make 255.
    // The comment is shortened to its first letter before the name loses any.
    EXPECT_EQ(record.size(), 255);
    TGarminWaypoint decoded;
    DecodeGarminWaypoint(record, {GF_D108}, decoded);
    EXPECT_EQ(decoded.Name, QString(200, 'N'));
    EXPECT_EQ(decoded.Comment, QString(1, 'c'));
}

TEST(GarminRecords, TrackPoints) {
    TCvnTrackPoint point;
    point.Location = {47.5, 8.25};
    point.Altitude = 412;
    point.Time = ToDateTime(QDateTime({2024, 6, 1}, {12, 0}, Qt::UTC));
    point.SetStartsSegment(true);
    for (const auto& [format, size] : std::vector<std::pair<TGarminFormat, int>>{
             {GF_D300, 13}, {GF_D301, 21}, {GF_D302, 25}, {GF_D303, 20}, {GF_D304, 24}}) {
        SCOPED_TRACE(static_cast<int>(format));
        const QByteArray record = EncodeGarminTrackPoint(point, {format});
        ASSERT_EQ(record.size(), size);
        TCvnTrackPoint decoded;
        ASSERT_TRUE(DecodeGarminTrackPoint(record, {format}, decoded));
        EXPECT_NEAR(decoded.Location.Latitude, 47.5, 1e-6);
        EXPECT_NEAR(decoded.Time, point.Time, 1e-9);
        // D300 has no altitude, which reads back as -1e7. The start of a segment survives up to
        // D302; the comparison relies on the formats being in numeric order in the enum.
        EXPECT_EQ(decoded.Altitude, format == GF_D300 ? -1e7F : 412.F);
        EXPECT_EQ(decoded.StartsSegment(), format <= GF_D302);
        // Twelve bytes are one fewer than the shortest of these records, so the cut makes all five
        // too short.
        EXPECT_THROW(DecodeGarminTrackPoint(record.left(12), {format}, decoded), ECorvane);
    }
    // No altitude: 1e25.
    TCvnTrackPoint decoded;
    // Position (8 bytes) and time (4) are zero, then come the altitude, a depth of zero and the
    // segment byte: 21 bytes in all.
    DecodeGarminTrackPoint(Hex("000000000000000000000000"
                               "5159046900000000"
                               "00"),
                           {GF_D301}, decoded);
    EXPECT_EQ(decoded.Altitude, -1e7F);
    // D310 describes a track header and not a point. The answer is false or an empty record,
    // without the exception that a short point record brings.
    EXPECT_FALSE(DecodeGarminTrackPoint(QByteArray(30, 1), {GF_D310}, decoded));
    EXPECT_TRUE(EncodeGarminTrackPoint(point, {GF_D310}).isEmpty());
}

TEST(GarminRecords, ProductTableAndProtocolArray) {
    TGarminCapabilities sets;
    FillFromProductTable(77, 355, sets);
    EXPECT_TRUE(sets.Waypoints.Has(GF_D103));
    EXPECT_TRUE(sets.Proximity.IsEmpty());
    // One product number can stand for different formats: version 355 has D103 and no proximity,
    // version 300 has D100 and D400. The assignment empties the sets before the call, so that
    // nothing from the previous lookup can satisfy the checks.
    FillFromProductTable(77, 300, sets = {});
    EXPECT_TRUE(sets.Waypoints.Has(GF_D100));
    EXPECT_TRUE(sets.Proximity.Has(GF_D400));
    FillFromProductTable(9999, 100, sets = {});
    EXPECT_TRUE(sets.IsEmpty());

    QByteArray array;
    for (const auto& [tag, number] : std::vector<std::pair<char, int>>{{'D', 108},
                                                                       {'A', 100},
                                                                       {'D', 108},
                                                                       {'A', 201},
                                                                       {'D', 202},
                                                                       {'D', 108},
                                                                       {'D', 210},
                                                                       {'A', 301},
                                                                       {'D', 310},
                                                                       {'D', 301},
                                                                       {'A', 650},
                                                                       {'D', 650},
                                                                       {'D', 600},
                                                                       {'A', 800},
                                                                       {'D', 800}}) {
        // An entry is a letter and a number of two bytes, low byte first: D310 is 'D', 36, 01 in
        // hex.
        array += tag;
        array += static_cast<char>(number & 0xFF);
        array += static_cast<char>(number >> 8);
    }
    // The added "A" is an entry without its number at the end of the array and must be ignored. A
    // D entry belongs to the A entry before it, so D108 is found under both waypoints and routes.
    AddProtocolArray(array + "A", sets = {});
    EXPECT_EQ(sets.Waypoints, (TGarminFormatSet{GF_A100, GF_D108}));
    EXPECT_EQ(sets.Routes, (TGarminFormatSet{GF_A201, GF_D202, GF_D108, GF_D210}));
    EXPECT_EQ(sets.Tracks, (TGarminFormatSet{GF_A301, GF_D310, GF_D301}));
    EXPECT_EQ(sets.DateTime, (TGarminFormatSet{GF_D600}));
    EXPECT_EQ(sets.Pvt, (TGarminFormatSet{GF_A800, GF_D800}));
}
