/*
 * Compares almanac results with reference rows from sample files and with known figures, within a
 * tolerance. Where a result depends on today's date, a TManualClock fixes the day first. The
 * bearing test changes settings step by step, so its expectations hold in that order alone. The
 * scanner test looks at both the returned count and the values left in the targets.
 */
#include <QFile>

#include "geodesy/almanac/magnetic_model.h"
#include "geodesy/almanac/scanner.h"
#include "geodesy/almanac/sun_times.h"
#include "geodesy/text/bearing_text.h"
#include "platform/clock.h"
#include "support/test_support.h"

TEST(MagneticModel, MatchesThePublishedValues) {
    REQUIRE_SAMPLES();
    for (const char* name : {"wmm/expected_2010.txt", "wmm/expected_2025.txt"}) {
        QFile file(SamplePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        int rows = 0;
        for (const QByteArray& line : file.readAll().split('\n')) {
            const QList<QByteArray> words = line.simplified().split(' ');
            // Column 10 is the last one read, so a row needs 11 words; comments and blank lines
            // fall out here too.
            if (line.startsWith('#') || words.size() < 11) continue;
            const auto at = [&](int column) { return words[column].toDouble(); };
            const TMagneticField field = ComputeGeomag(at(1), at(2), at(3), at(0));
            EXPECT_NEAR(field.Declination, at(4), 0.0051) << line.data();
            EXPECT_NEAR(field.Inclination, at(5), 0.0051) << line.data();
            EXPECT_NEAR(field.TotalIntensity, at(10), 0.06) << line.data();
            ++rows;
        }
        // Without this count, a file whose lines were all skipped would pass.
        EXPECT_GE(rows, 12);
    }
}

TEST(MagneticModel, HandlesHeightsPolesAndToday) {
    EXPECT_NEAR(MagneticDeclination(80, 0, 100000, 2010), -6.57, 0.005);
    EXPECT_NEAR(ComputeGeomag(0, -80, 240, 2010).GridVariation.value(), -49.79, 0.005);
    EXPECT_FALSE(ComputeGeomag(0, 54, 0, 2010).GridVariation);
    // At the pole itself a formula may divide by the cosine of the latitude, which is 0, so the
    // result is held to that of a point just beside it.
    EXPECT_NEAR(MagneticDeclination(90, 10, 0, 2026), MagneticDeclination(89.99999, 10, 0, 2026), 0.001);

    const TManualClock clock(QDateTime({2028, 7, 2}, {12, 0}, Qt::UTC));
    // Noon on 2 July is 183.5 days into the 366 of a leap year, about half way, hence 2028.5.
    EXPECT_NEAR(GetMagneticVariation({50, -30}), MagneticDeclination(50, -30, 0, 2028.5), 0.001);
}

TEST(BearingText, TakesTheVariationOfTheChosenSource) {
    const TManualClock clock(QDateTime({2010, 1, 1}, {12, 0}, Qt::UTC));
    const TLatLong place{80, 0};
    UserVariation.Set(5);
    EXPECT_EQ(FormatBearing(place, 2), "2.0° T");
    MagneticBearings.Set(true);
    // The model gives about -6.1° here, so 358 + 6.1 = 364.1 wraps to 4.1. The heading has no
    // place to ask the model about and takes the user's 5: 2 - 5 wraps to 357.
    EXPECT_EQ(FormatBearing(place, 358), "4.1° M");
    EXPECT_EQ(FormatHeading(2), "357.0° M");
    VariationMode.Set(TVariationMode::FromGps);
    EXPECT_EQ(FormatBearing(place, 2), "357.0° M");
    // The last argument brings the model back, 2 + 6.1 = 8.1; in the Fixed mode below it changes
    // nothing.
    EXPECT_EQ(FormatBearing(place, 2, true), "8.1° M");
    VariationMode.Set(TVariationMode::Fixed);
    EXPECT_EQ(FormatBearing(place, 2, true), "357.0° M");
}

TEST(SunTimes, AgreeWithTheAlmanac) {
    // The fourth argument is the offset from local time to UTC in hours, so -1 gives British
    // summer time and -11 below gives Sydney's.
    const auto london = ComputeSunriseSunset(2024, 6, 21, -1, {51.5074, -0.1278});
    ASSERT_TRUE(london.Sunrise && london.Sunset);
    EXPECT_NEAR(london.Sunrise->Hour * 60 + london.Sunrise->Minute, 4 * 60 + 43, 1);
    EXPECT_NEAR(london.Sunset->Hour * 60 + london.Sunset->Minute, 21 * 60 + 22, 1);
    EXPECT_NEAR(london.Sunrise->Azimuth, 49, 0.5);
    EXPECT_NEAR(london.Sunset->Azimuth, 311, 0.5);

    // The sun's right ascension passes 24 hours on this day.
    const auto sydney = ComputeSunriseSunset(2024, 3, 20, -11, {-33.8688, 151.2093});
    ASSERT_TRUE(sydney.Sunrise);
    EXPECT_NEAR(sydney.Sunrise->Hour * 60 + sydney.Sunrise->Minute, 6 * 60 + 58, 1);

    // The equinox of the Julian calendar.
    EXPECT_NEAR(ComputeSunriseSunset(1500, 3, 11, 0, {0, 0}).Sunrise.value().Azimuth, 90, 0.4);
    EXPECT_TRUE(ComputeSunriseSunset(2024, 6, 21, -2, {78, 15}).SunUpAllDay);
    EXPECT_TRUE(ComputeSunriseSunset(2024, 12, 21, -1, {78, 15}).SunDownAllDay);
}

TEST(Scanner, StoresFieldsUntilOneDoesNotFit) {
    int first = 0;
    int second = 0;
    QByteArray word;
    EXPECT_EQ(ScanFormatted("12abc", "%d%s", {&first, &word}), 2);
    EXPECT_EQ(std::pair(first, word), std::pair(12, QByteArray("abc")));
    // The starred field is read but neither stored nor counted: 5 is dropped, the width of 3 takes
    // 123, and 45 is left for the last field.
    EXPECT_EQ(ScanFormatted("5 12345", "%*d %3d%d", {&first, &second}), 2);
    EXPECT_EQ(std::pair(first, second), std::pair(123, 45));
    EXPECT_EQ(ScanFormatted("a name,2A", "%[^,],%x", {&word, &first}), 2);
    EXPECT_EQ(std::pair(first, word), std::pair(42, QByteArray("a name")));
    for (const char* format : {"%d", "%[z-a]", "%5", "%[a", "%ld", "b%s"}) {
        EXPECT_EQ(ScanFormatted("abc", format, {&word}), 0) << format;
    }
    // Two conversions with one target must throw, since the second has nowhere to go.
    EXPECT_THROW(ScanFormatted("1 2", "%d%d", {&first}), ECorvane);
}
