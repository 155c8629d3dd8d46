/*
 * Checks that minutes east of Greenwich become a signed text of two-digit hours and minutes,
 * parted by the locale's time separator: -210 for da_DK gives GMT-03.30, and zero takes a minus
 * sign.
 */
#include "app/frame/status_panes.h"

#include <gtest/gtest.h>

#include "core/time/local_time.h"

TEST(TimeZonePane, WritesTheOffsetWithTheTimeSeparatorOfTheLocale) {
    const struct {
        int MinutesEast;
        const char* Locale;
        const char* Shown;
    } cases[] = {
        {0, "en_US", "GMT-00:00"},    {60, "en_US", "GMT+01:00"},  {60, "fi_FI", "GMT+01.00"},
        {-210, "da_DK", "GMT-03.30"}, {345, "de_DE", "GMT+05:45"}, {-600, "C", "GMT-10:00"},
    };
    for (const auto& item : cases) {
        EXPECT_EQ(FormatGmtOffset(item.MinutesEast, TimeSeparatorOf(QLocale(item.Locale))), QString(item.Shown))
            << item.MinutesEast << " " << item.Locale;
    }
}
