/*
 * Checks conversion between local time and UTC, the text of durations, and the writing and reading
 * of ISO 8601 times. Times are counted in days, so hours and seconds appear as fractions of one.
 * Expected moments are written as ISO texts, turned into day counts by one helper and compared
 * within a tolerance by another.
 */
#include "core/time/iso8601.h"
#include "core/time/local_time.h"
#include "support/scoped_time_zone.h"
#include "support/test_support.h"

namespace {

constexpr double Hour = 1.0 / 24;

// The added Z makes Qt read the text as UTC, so no time zone shifts the digits, not even the one a
// test sets.
TDateTime At(const char* text) {
    return ToDateTime(QDateTime::fromString(QString(text) + 'Z', Qt::ISODateWithMs));
}

auto IsAt(const char* text) {
    // 1e-9 of a day is about 0.09 ms, so an error of one millisecond still fails.
    return testing::DoubleNear(At(text), 1e-9);
}

TEST(LocalTime, UsesTheOffsetInForceAroundAChangeOfTheClocks) {
    const TScopedTimeZone eastern("EST5EDT,M3.2.0,M11.1.0");
    // Clocks go forward at 02:00 on 10 March: 01:59:59 is five hours behind UTC, 03:00 only four.
    // On 3 November 01:30 comes twice, and the earlier one, still on summer time, is meant: 05:30
    // UTC.
    const std::pair<const char*, const char*> localAndUtc[] = {{"2024-03-10T01:59:59.250", "2024-03-10T06:59:59.250"},
                                                               {"2024-03-10T03:00:00", "2024-03-10T07:00:00"},
                                                               {"2024-11-03T01:30:00", "2024-11-03T05:30:00"},
                                                               {"2024-11-03T02:30:00", "2024-11-03T07:30:00"}};
    for (const auto& [local, utc] : localAndUtc) {
        EXPECT_THAT(LocalTimeToUtc(At(local)), IsAt(utc));
        EXPECT_THAT(UtcToLocalTime(At(utc)), IsAt(local));
    }
    // Zero comes back unshifted, not five hours earlier.
    EXPECT_EQ(UtcToLocalTime(0), 0);
}

TEST(Duration, LeavesOutEmptyDaysAndHours) {
    EXPECT_EQ(FormatDuration(1.5), "1 days 12:00:00");
    EXPECT_EQ(FormatDuration(-0.01), "-14:24");
    // Seconds are cut off, not rounded: 59.9 gives 59.
    EXPECT_EQ(FormatDuration(2 * Hour + 59.9 / SecondsPerDay), "02:00:59");
    // Zero hours are left out even after days, so 30:00 here means thirty minutes.
    EXPECT_EQ(FormatDuration(2 + Hour / 2), "2 days 30:00");
    EXPECT_EQ(FormatDuration(3 + 5 * Hour), "3 days 05:00:00");
    EXPECT_EQ(FormatDuration(2 + Hour / 2, u'.'), "2 days 30.00");
    EXPECT_EQ(FormatDuration(0.01, u'.'), "14.24");
}

TEST(Duration, TakesTheTimeSeparatorOfTheLocale) {
    const std::pair<const char*, QChar> cases[] = {
        {"en_US", u':'}, {"de_DE", u':'}, {"fi_FI", u'.'}, {"da_DK", u'.'}, {"C", u':'}};
    for (const auto& [name, separator] : cases) {
        const QLocale locale(name);
        EXPECT_EQ(TimeSeparatorOf(locale), separator)
            << name << " " << locale.timeFormat(QLocale::ShortFormat).toStdString();
    }
}

TEST(Iso8601, WritesTheZone) {
    const TDateTime time = At("2009-05-01T12:34:56.789");
    // Hour / 120 is 30 seconds, an offset of less than a minute, which is written as Z. The time
    // is written as given; the offset is only appended, not applied.
    EXPECT_EQ(FormatIso8601(Hour / 120, time), "2009-05-01T12:34:56.789Z");
    EXPECT_EQ(FormatIso8601(2 * Hour, time), "2009-05-01T12:34:56.789+02:00");
    EXPECT_EQ(FormatIso8601(-3.5 * Hour, time), "2009-05-01T12:34:56.789-03:30");
}

TEST(Iso8601, ReadsEveryForm) {
    const std::pair<QString, const char*> cases[] = {
        {" 2009-05-01T12:34:56.5+02:00\n", "2009-05-01T10:34:56.500"},
        {"2009-05-01T12:34:56Z", "2009-05-01T12:34:56"},
        {"2009-123T1234-0130", "2009-05-03T14:04:00"},
        {"2009123T12.5+01", "2009-05-03T11:30:00"},
        {"2009-05T12:34.5", "2009-05-01T12:34:30"},
        {"20090501T93456.5", "2009-05-01T09:34:56.500"},
        {"2008-02-29T23:59:59.25-03:30", "2008-03-01T03:29:59.250"},
        {"2009-05-01T12:34:56+0100", "2009-05-01T11:34:56"},
        {"2009-05-01T12:34:56.5-01", "2009-05-01T13:34:56.500"},
    };
    // Taking the offset away gives UTC: day 123 of 2009 is 3 May, and 12:34 at -01:30 is 14:04. A
    // fraction belongs to the last unit given, so T12.5 is 12:30, and a missing day means the
    // first of the month.
    for (const auto& [text, utc] : cases) {
        const TZonedTime zoned = TryParseIso8601(text).value();
        EXPECT_THAT(zoned.Time - zoned.Offset, IsAt(utc)) << text.toStdString();
        EXPECT_THAT(ParseIso8601(text), IsAt(utc)) << text.toStdString();
    }
    // Each refusal says why.
    const std::pair<QString, const char*> bad[] = {
        {"", "No time separator."},
        {"2009-05-01", "No time separator."},
        {"090501T12", "Error parsing date"},
        {"2009-13-01T12", "Error parsing date"},
        {"2009-02-29T12:00:00Z", "Error parsing date"},
        {"2009-05-01T1:30", "Error parsing time"},
        {"2009-05-01Tnoon", "Error parsing time"},
        {"2009-05-01T12:34:5x", "Error parsing time"},
        {"2009-05-01T12Zx", "Invalid time zone"},
        {"2009-05-01T12:34:56Z01:00", "Invalid time zone"},
        {"2009-05-01T12:34:56+01:0x", "Error parsing time"},
    };
    // Both entry points must refuse the text: one returns no value, the other throws with the text
    // and the reason in its message. A missing throw is recorded as a failure and the loop goes
    // on.
    for (const auto& [text, reason] : bad) {
        EXPECT_FALSE(TryParseIso8601(text)) << text.toStdString();
        try {
            ParseIso8601(text);
            ADD_FAILURE() << text.toStdString();
        } catch (const EIso8601& error) {
            EXPECT_EQ(error.Message(), "Error parsing ISO 8601 Time \"" + text + "\": " + reason);
        }
    }
}

}  // namespace
