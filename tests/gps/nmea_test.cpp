/*
 * Sentences are fed as text to the parser, or to the log readers built for files, and the
 * resulting fixes, depths, steering data and track points are compared with values worked out
 * beforehand or by another decoder. The Nmea fixture keeps one parser for a whole test, so what an
 * earlier sentence set, such as the date, the last position or an option, carries over to the
 * next. Several tests rest on that, which makes the order of their Feed calls part of what is
 * tested. Sentence() supplies the checksum and line end, so a test needing a faulty one alters the
 * finished text.
 */
#include "core/text/nmea_fields.h"
#include "gps/nmea/log_formats.h"
#include "platform/files.h"
#include "platform/settings.h"
#include "support/gps/nmea_receiver.h"
#include "support/test_support.h"

namespace {

// Reads as 52°51' N, or 52.85, and 5°18' W, or -5.3, at 10 knots, or 18.52 km/h, with a variation
// of 1.4 W, or -1.4. The time is one second before the new year, for the test that crosses
// midnight.
const QByteArray GoodFix = Sentence("$GNRMC,235959,A,5251.0000,N,00518.0000,W,10.0,230.5,311218,1.4,W,A");

class Nmea : public testing::Test {
protected:
    Nmea() {
        // The flag adds one or zero, so Positions counts the notifications that include a
        // position, not the sentences fed.
        Parser.OnChange = [this](FixChanges changes) { Positions += changes.testFlag(FixChange::Position); };
    }

    void Feed(const QByteArray& bytes) { Parser.ProcessText(bytes.toStdString()); }

    TCvnNMEA Parser;
    int Positions = 0;
};

TEST(NmeaSamples, GiveTheFixesOfAnotherDecoder) {
    REQUIRE_SAMPLES();
    // With the number of different times among the valid RMC, GGA and GLL sentences.
    const std::pair<QString, int> logs[] = {{"bundg_zeus_9.log", 149},
                                            {"garmin15x.log", 7},
                                            {"haicom-305N.log", 68},
                                            {"neo-m8n.log", 24},
                                            {"taiohae_sailing.nmea", 1018}};
    for (const auto& [name, count] : logs) {
        SCOPED_TRACE(name.toStdString());
        const QByteArray log = ReadWholeFile(SamplePath("nmea/" + name));
        const auto fixes = ReadNmeaFixes(log);
        // The name up to its first dot picks the table of expected values, and mid(1) leaves out
        // the table's first line.
        const auto rows =
            ReadWholeFile(SamplePath("nmea/" + name.section('.', 0, 0) + ".expected.csv")).trimmed().split('\n').mid(1);
        ASSERT_EQ(fixes.size(), count);
        // The search for each row starts at the fix matched last, so the rows must come in the
        // same time order as the fixes. Fixes in between are skipped.
        auto next = fixes.begin();
        for (int i = 0; i < rows.size(); ++i) {
            const QByteArrayList row = rows[i].trimmed().split(',');
            // The other decoder passes over some valid fixes.
            next = std::find_if(next, fixes.end(), [&](const TGpsFix& fix) {
                return ToQDateTime(fix.Time).toString(Qt::ISODateWithMs) == row[0];
            });
            ASSERT_NE(next, fixes.end()) << rows[i].data();
            const TGpsFix& fix = *next;
            ASSERT_NEAR(fix.Location.Latitude, row[1].toDouble(), 1e-8) << i;
            ASSERT_NEAR(fix.Location.Longitude, row[2].toDouble(), 1e-8) << i;
            // An empty column means the other decoder gave no value, so there is nothing to
            // compare.
            const auto isNear = [&](double value, int column) {
                return row[column].isEmpty() || std::abs(value - row[column].toDouble()) < 0.03;
            };
            ASSERT_TRUE(isNear(fix.Altitude, 3)) << rows[i].data();
            // For a second without an RMC the other decoder works out a speed of its own.
            if (!log.contains("RMC," + row[0].mid(11, 8).replace(":", ""))) continue;
            // Fix speeds are in km/h and the table's in metres per second, hence the 3.6.
            ASSERT_TRUE(isNear(fix.Speed / 3.6, 4) && isNear(fix.Course, 5)) << rows[i].data();
        }
    }
}

TEST_F(Nmea, SentenceIsFoundInNoiseWhereverItIsSplit) {
    // The length of 15 is given because the text starts with a zero byte, which would otherwise
    // end it at once. An unfinished GGA stands right before the good sentence, whose dollar sign
    // must start afresh, and an endless one follows it.
    const QByteArray line = QByteArray("\0\xFF!x$GPGGA,1234", 15) + GoodFix + "noise$" + QByteArray(2000, 'x');
    // The good sentence takes 71 bytes after the 15 of noise, so cuts from 0 to 99 fall before it,
    // at each place within it, and after it. Each cut gets a new parser, so no fix is left from
    // the one before.
    for (int cut = 0; cut < 100; ++cut) {
        TCvnNMEA parser;
        parser.ProcessText(line.left(cut).toStdString());
        parser.ProcessText(line.mid(cut).toStdString());
        ASSERT_EQ(parser.Fix().Location, (TLatLong{52.85, -5.3})) << cut;
        ASSERT_DOUBLE_EQ(parser.Fix().Speed, 18.52);
        ASSERT_EQ(parser.Fix().MagneticVariation, -1.4);
    }
}

TEST_F(Nmea, VoidOrImpossibleFixIsNeverAPosition) {
    // The cases cover a void status, a mode of N, 91 degrees, 60 minutes, a latitude that is not a
    // number, a missing hemisphere, a GGA quality of 0, 181 degrees, a negative latitude and a
    // sentence with no fields.
    for (const char* text :
         {"$GPRMC,120000,V,1000.0,N,01000.0,E,1,1,010120,,", "$GPRMC,120000,A,1000.0,N,01000.0,E,1,1,010120,,,N",
          "$GPRMC,120000,A,9100.0,N,01000.0,E,1,1,010120,,", "$GPRMC,120000,A,1060.0,N,01000.0,E,1,1,010120,,",
          "$GPRMC,120000,A,nan,N,01000.0,E,1,1,010120,,", "$GPRMC,120000,A,1000.0,,01000.0,E,1,1,010120,,",
          "$GPGGA,120000,1000.0,N,01000.0,E,0,00,,,M,,M,,", "$GPGGA,120000,1000.0,N,18100.0,E,1,05,,,M,,M,,",
          "$GPGLL,1000.0,N,01000.0,E,120000,V", "$GPGLL,-1000.0,N,01000.0,E,120000,A", "$GPGLL,"}) {
        // Makes the fix valid again before each case, so that the case itself has to withdraw it.
        // The old location stays readable afterwards, but is no longer marked valid.
        Feed(GoodFix);
        Positions = 0;
        Feed(Sentence(text));
        EXPECT_FALSE(Parser.Fix().Valid) << text;
        EXPECT_EQ(Positions, 0) << text;
        EXPECT_EQ(Parser.Fix().Location, (TLatLong{52.85, -5.3})) << text;
    }
}

TEST_F(Nmea, ChecksumTalkerAndMaskDecideWhatIsHeard) {
    // Five characters come off: the asterisk, two checksum digits and the line end.
    const QByteArray bare = GoodFix.chopped(5) + "\r\n";
    Feed(bare);
    Parser.SetChecksumRequired(false);
    // Changing a digit leaves the old checksum in place. Even when a checksum is not required, one
    // that is present has to match.
    Feed(QByteArray(GoodFix).replace("5251", "5252"));
    // A name starting with P is proprietary in NMEA, so this one is not an RMC, although it ends
    // in those letters.
    Feed(Sentence("$PGRMC,235959,A,5251.0000,N,00518.0000,W,10.0,230.5,311218,,"));
    // From here each change shuts out the good sentence in another way: first by its talker GN,
    // then, with any talker allowed again, by a mask that leaves its kind out.
    Parser.AnyTalker = false;
    Feed(GoodFix);
    Parser.AnyTalker = true;
    Parser.Sentences = IntegerToSentenceSet(0x1FE);
    Feed(GoodFix);
    EXPECT_EQ(Positions, 0);

    Parser.Sentences = AllSentences;
    // Checksums are still not required, so the bare sentence is heard now. The GLL repeats its
    // time and place and must not count as a second position.
    Feed(bare + Sentence("$GPGLL,5251.0000,N,00518.0000,W,235959,A"));
    EXPECT_EQ(Positions, 1) << "One fix, told twice";
}

TEST_F(Nmea, TimeWithoutADateCrossesMidnight) {
    // A GLL carries no date, so the day comes from the fix before it. From 23:59:59 to 00:00:01
    // the nearer reading is two seconds on, and for the way back it is two seconds earlier.
    Feed(GoodFix + Sentence("$GPGLL,5251.0,N,00518.0,W,000001,A"));
    EXPECT_EQ(ToQDateTime(Parser.Fix().Time).toString(Qt::ISODate), "2019-01-01T00:00:01Z");
    Feed(Sentence("$GPGLL,5251.0,N,00518.0,W,235959,A"));
    EXPECT_EQ(ToQDateTime(Parser.Fix().Time).toString(Qt::ISODate), "2018-12-31T23:59:59Z");
    // In a log, time is taken to run forward: 20:00:00 after 23:59:59 becomes the next day, though
    // four hours back would be nearer.
    Parser.LogFileMode = true;
    Feed(Sentence("$GPGLL,5251.0,N,00518.0,W,200000,A"));
    EXPECT_EQ(ToQDateTime(Parser.Fix().Time).toString(Qt::ISODate), "2019-01-01T20:00:00Z");
}

TEST_F(Nmea, ReadsDepthSteeringAndTheSatellitesOfSeveralSystems) {
    Parser.Sentences = AllSentences;
    // Only the field in feet is filled: 10 × 0.3048 = 3.048 m. The DPT below adds its offset
    // instead: 12.3 + 0.7 = 13 m.
    Feed(Sentence("$SDDBT,10.0,f,,M,,F"));
    EXPECT_DOUBLE_EQ(*Parser.Depth(), 3.048);
    Feed(Sentence("$IIDPT,012.3,+0.7,"));
    EXPECT_DOUBLE_EQ(*Parser.Depth(), 13);
    // R means steer right, so the vessel is to the left and the cross track negative: half a mile
    // is 926 m. The padding after the name is dropped.
    Feed(Sentence("$IIRMB,A,0.50,R,,HAKAAU  ,,,,,026.60,173,,V,A"));
    EXPECT_EQ(Parser.Steering()->Destination, "HAKAAU");
    EXPECT_DOUBLE_EQ(Parser.Steering()->CrossTrack, -926);

    // The two GSA sentences add up, so satellites 1 and 67 both count as used instead of the
    // second list replacing the first. Satellite 1 is reported on two signals and is listed once,
    // with the strength of 36 rather than 30. Satellite 3 has no strength, which reads as 0.
    Feed(Sentence("$GNGSA,A,3,01,,,,,,,,,,,,1.5,0.9,1.2") + Sentence("$GNGSA,A,3,67,,,,,,,,,,,,1.5,0.9,1.2") +
         Sentence("$GPGSV,1,1,02,01,53,280,36,03,29,301,,1") + Sentence("$GPGSV,1,1,01,01,53,280,30,6") +
         Sentence("$GLGSV,1,1,01,67,62,349,26"));
    EXPECT_THAT(Parser.Satellites(),
                testing::ElementsAre(testing::FieldsAre(1, 53, 280, 36, true), testing::FieldsAre(3, 29, 301, 0, false),
                                     testing::FieldsAre(67, 62, 349, 26, true)));
}

TEST(NmeaLog, StartsASegmentWhereTheFixStatusChangesAndKeepsDifferentialAgeAndDepth) {
    // The sentence mask is stored before the log is read, so that the depth sentence is among
    // those heard.
    AppSettings("GPS").Sub("NMEA").WriteInt("Sentences", SentenceSetToInteger(AllSentences));
    const QByteArray log = Sentence("$GPRMC,120000,A,4530.000,N,07336.000,W,10.0,90.0,010120,,") +
                           Sentence("$GPRMC,120001,V,4530.000,N,07336.000,W,0.0,0.0,010120,,") +
                           Sentence("$GPGGA,120002,4530.010,N,07336.000,W,2,08,1.0,15.0,M,0.0,M,3.0,0001") +
                           Sentence("$SDDPT,12.5,0.0") +
                           Sentence("$GPGGA,120003,4530.020,N,07336.000,W,1,08,1.0,15.0,M,0.0,M,,");
    TDataFormats formats;
    formats.Add(NmeaLogFormat());
    const auto points = formats.Read({WriteHomeFile("log.txt", log)}).Tracks.at(0).Points;
    // The void RMC gives no point of its own, and neither does the depth sentence; its only trace
    // is the segment that starts after it.
    ASSERT_EQ(points.size(), 3u);
    // Each change of the status begins a segment: a fix again after a loss, and a fix that is no longer corrected.
    for (const auto& point : points) EXPECT_TRUE(point.StartsSegment());
    EXPECT_EQ(points[0].Flags & TCvnTrackPoint::DifferentialFlag, 0);
    EXPECT_EQ(points[0].DifferentialAge, 255);
    EXPECT_FLOAT_EQ(points[0].Speed, 18.52f);
    EXPECT_NE(points[1].Flags & TCvnTrackPoint::DifferentialFlag, 0);
    // The age comes from the 3.0 in the differential GGA; 255 marks the points without one.
    EXPECT_EQ(points[1].DifferentialAge, 3);
    EXPECT_EQ(points[2].DifferentialAge, 255);
    // A depth read since the last fix takes the place of the 15.0 m altitude, as a negative value.
    EXPECT_FLOAT_EQ(points[2].Altitude, -12.5f);
}

TEST(MagellanLogLine, TakesFeetOnlyFromABigFAndATimeOnlyFromItsField) {
    // 199 feet are 199 × 0.3048 = 60.6552 m. A small f leaves the number as it stands, and the
    // line without a time field still gives a point, only without a time.
    const std::tuple<const char*, float, bool> lines[] = {
        {"$PMGNTRK,4530.000,N,07336.000,W,00199,F,120000.00,A,,010120", 60.6552f, true},
        {"$PMGNTRK,4530.000,N,07336.000,W,00199,f,120000.00,A,,010120", 199, true},
        {"$PMGNTRK,4530.000,N,07336.000,W,00199,M", 199, false},
    };
    for (const auto& [text, altitude, timed] : lines) {
        SCOPED_TRACE(text);
        const auto point = ParsePmgnTrkLine(AppendNmeaChecksum(QByteArrayView(text)).trimmed().toStdString());
        ASSERT_TRUE(point);
        EXPECT_EQ(point->Location, (TLatLong{45.5, -73.6}));
        EXPECT_FLOAT_EQ(point->Altitude, altitude);
        EXPECT_EQ(point->Time > 0, timed);
    }
}

}  // namespace
