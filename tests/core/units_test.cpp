/*
 * Checks how angles, distances, speeds, depths and scales are written, and how typed angles are
 * read back. The format and units come from stored settings rather than parameters, so a test sets
 * them first and the next call follows. Decimal and grouping signs depend on the locale, which
 * some tests fix for their duration. The parser tests cover single angles, pairs and whole
 * locations, and feed the formatter's own output back in.
 */
#include "core/profile/app_profile.h"
#include "core/units/angle_parser.h"
#include "core/units/angle_text.h"
#include "core/units/display_settings.h"
#include "core/units/measurement_text.h"
#include "platform/settings.h"
#include "support/scoped_locale.h"
#include "support/test_support.h"

TEST(AngleText, RoundsAndCarriesInEveryFormat) {
    using enum TLatLongFormat;
    // Rounding comes before splitting into parts: 10.999999999° would have 60.00 seconds and so
    // becomes 11° 00' 00.00". The sign is taken from the unrounded angle, so -1e-9 stays south.
    // The short form drops zero parts only from the end; the 00' before 05" remains.
    const std::tuple<TLatLongFormat, int, double, bool, const char*> cases[] = {
        {DegreesMinutesSeconds, 6, 45.50425, false, "45° 30' 15.30\" N"},
        {DegreesMinutesSeconds, 6, 10.999999999, false, "11° 00' 00.00\" N"},
        {DegreesMinutesSeconds, 6, -1e-9, false, "0° 00' 00.00\" S"},
        {DegreesMinutesSeconds, 6, 45.5, true, "45° 30' N"},
        {DegreesMinutesSeconds, 6, 45, true, "45° N"},
        {DegreesMinutesSeconds, 6, 45 + 5 / 3600.0, true, "45° 00' 05\" N"},
        {DegreesMinutesSeconds, 3, 45.50444, false, "45° 30' 16.0\" N"},
        {DegreesMinutes, 6, -45.0505, false, "45° 03.0300' S"},
        {DegreesMinutes, 3, 45.9999, false, "46° 00.0' N"},
        {Degrees, 6, 5.000042, true, "5.000042° N"},
        {Degrees, 6, 5.9999999, true, "6° N"},
    };
    for (const auto& [format, resolution, angle, shortForm, expected] : cases) {
        LatLongFormat.Set(format);
        LatLongResolution.Set(resolution);
        EXPECT_EQ(FormatLatitude(angle, shortForm), expected);
    }
}

TEST(AngleText, TheEditionsFormatOverridesTheSharedOne) {
    const TScopedLocale german(QLocale::German);
    // This takes effect only while the edition has no format of its own; the one set further down
    // then wins over it.
    CommonSettings("Display").WriteInt("LLFormat", 2);
    EXPECT_EQ(FormatLongitude(-7.25), "7,250000° W");
    LatLongFormat.Set(TLatLongFormat::DegreesMinutes);
    const TDmsTexts parts = FormatDmsParts(-7.1);
    // The parts carry no sign, and a format without seconds still fills that part with 0.
    EXPECT_EQ(parts.Degrees + '|' + parts.Minutes + '|' + parts.Seconds, "7|06,0000|0");
}

TEST(MeasurementText, FollowsTheUnits) {
    const TScopedLocale english(QLocale::English);
    // The unrounded metres decide the precision: 1999.9 gets three decimals, 2000 only one.
    EXPECT_EQ(FormatDistance(1999.9), "2.000 km");
    EXPECT_EQ(FormatDistance(2000), "2.0 km");
    EXPECT_EQ(FormatDistanceFixed(300), "0.3 km");
    DistanceUnits.Set(TUnitSystem::Nautical);
    EXPECT_EQ(FormatDistance(1000), "0.5400 nm");
    EXPECT_EQ(FormatDistanceFine(3704), "2.000 nm");
    // The speed is in km/h, and the distance units govern it too: 18.52 / 1.852 gives 10 knots.
    EXPECT_EQ(FormatSpeed(18.52), "10.0 kt");
    DistanceUnits.Set(TUnitSystem::Statute);
    // Short distances are given in feet: 400 m is still in feet, 805 m already in miles.
    EXPECT_EQ(FormatDistance(400), "1312.3 feet");
    EXPECT_EQ(FormatDistance(805), "0.5 miles");

    // This value stands for an unknown depth, not a real one.
    EXPECT_EQ(FormatDepth(-1000000), "n/a");
    EXPECT_EQ(FormatDepth(999.4), "999.4 m");
    // From about a thousand the decimal is dropped, and the locale's grouping sign appears.
    EXPECT_EQ(FormatDepth(999.6), "1,000 m");
    SetDepthUnits(TDepthUnits::Feet);
    EXPECT_EQ(FormatDepth(3.048), "10.0 feet");
    // Written past SetDepthUnits, the value still counts at the next call, and 2 reads as metres
    // although feet were set before.
    Settings(R"(Software\Corvane\S57\Presentation)").WriteInt("Depth Units", 2);
    EXPECT_EQ(FormatDepth(3), "3.0 m");
}

TEST(MeasurementText, TheFirstEditionsDepthUnitsServeEveryEdition) {
    Settings depthKey(R"(Software\Corvane\S57\Presentation)");
    // The profile is shared by the process, so its default is put back at the end.
    const int before = GetAppProfile().DefaultDepthUnits;
    // -1 means that nothing is stored; 2 is a stored number that must be replaced as well.
    for (const int stored : {-1, 2}) {
        stored < 0 ? depthKey.DeleteValue("Depth Units") : depthKey.WriteInt("Depth Units", stored);
        GetAppProfile().DefaultDepthUnits = int(TDepthUnits::Feet);
        StoreDefaultDepthUnits();
        GetAppProfile().DefaultDepthUnits = int(TDepthUnits::Metres);
        // The second edition's metres must not overwrite the feet stored just before.
        StoreDefaultDepthUnits();
        EXPECT_EQ(GetDepthUnits(), TDepthUnits::Feet) << stored;
        EXPECT_EQ(depthKey.ReadInt("Depth Units", -1), 1) << stored;
    }
    GetAppProfile().DefaultDepthUnits = before;
}

TEST(MeasurementText, ScalesAndCompassPoints) {
    EXPECT_EQ(FormatScale(1025007), "1 : 1 025 007");
    EXPECT_EQ(FormatScale(0), "unknown");
    // The result is rounded down to a round number unless the next one is very near: 1294 gives
    // 1200, but 1296 gives 1300.
    for (const auto& [value, nice] : {std::pair{100, 100}, {101, 100}, {1296, 1300}, {1294, 1200}, {5049, 5000}}) {
        EXPECT_EQ(RoundToNiceNumber(value), nice);
    }
    // Sixteen points share the circle, 22.5° apiece, so north ends at 11.25°: 11 is N, 12 is NNE.
    // Values slightly outside 0 to 360 still count as north; -11.5 and 372 give an empty text,
    // without the brackets.
    const std::pair<double, const char*> points[] = {{-11.5, ""},    {-11, "(N)"}, {11, "(N)"},    {12, "(NNE)"},
                                                     {33, "(NNE)"},  {34, "(NE)"}, {348, "(NNW)"}, {349, "(N)"},
                                                     {371.4, "(N)"}, {372, ""}};
    for (const auto& [degrees, point] : points) EXPECT_EQ(FormatCompassPoint("(", ")", degrees), point);
}

namespace {

/// The angle as a longitude east, which reads it as it was written.
double EastOf(const QString& text) {
    return ParseDmsWithHemisphere(text + 'E').Degrees;
}

}  // namespace

TEST(AngleParser, ReadsEverySpelling) {
    // The sign holds for the minutes too, and it survives zero degrees: -0°30' is -0.5. Comma and
    // point both serve as decimal sign.
    const std::pair<const char*, double> values[] = {{"45°30'15\"", 45.50416667},
                                                     {"30'15\"", 0.50416667},
                                                     {"45° 30,5'", 45.50833333},
                                                     {"45° 30.5", 45.50833333},
                                                     {"45d30m15", 45.50416667},
                                                     {"-45°30'", -45.5},
                                                     {"-0°30'", -0.5}};
    for (const auto& [text, degrees] : values) EXPECT_NEAR(EastOf(text), degrees, 1e-8) << text;
    // Refused are units out of order or repeated, numbers without any unit, a number left over
    // after the seconds, a unit without a number, and unknown letters.
    for (const char* text : {"45'30°", "45 30 15", "45°°", "45°1'2\"3", "°", "", "45°x"}) {
        EXPECT_THROW(EastOf(text), ECorvane) << text;
    }
}

TEST(AngleParser, TellsSouthFromSeconds) {
    // An s may mark seconds or south. After 33°51'54 with no other hemisphere it means south, and
    // the seconds need no mark: 33 + 51/60 + 54/3600 is 33.865.
    const std::pair<const char*, double> values[] = {
        {"33°51'54\"S", -33.865}, {"33°51'54S", -33.865}, {"33°51.5'S", -33.85833333}, {"33°s", -33}};
    for (const auto& [text, degrees] : values) {
        EXPECT_NEAR(ParseDmsWithHemisphere(text).Degrees, degrees, 1e-8) << text;
        // With a longitude behind it, the S is no longer the last letter and must still be read as
        // south.
        EXPECT_NEAR(ParseLatLongPair(QString(text) + " 151°E").Latitude, degrees, 1e-8) << text;
    }
    // Here the N after it makes the s mean seconds.
    EXPECT_NEAR(ParseLatLongPair("33d51m54s N 151d1m2s W").Latitude, 33.865, 1e-8);
    EXPECT_THROW(ParseDmsWithHemisphere("33°X"), ECorvane);
}

TEST(AngleParser, ReadsWholeLocationsAndRefusesOtherText) {
    // The two angles come out even in the written seconds, 30' 15.30" and 15' 00.00", so the round
    // trip loses nothing.
    const QString own = FormatLatitude(-45.50425) + '\n' + FormatLongitude(-120.25);
    EXPECT_TRUE(LooksLikeDmsText(own));
    EXPECT_NEAR(ParseLocationText(own).Latitude, -45.50425, 1e-9);
    EXPECT_NEAR(ParseLocationText(own).Longitude, -120.25, 1e-9);
    // The letters decide which angle is the latitude, not the order.
    EXPECT_EQ(ParseDmsPair("2°W", "1°N"), (TLatLong{1, -2}));
    // Two latitudes, a lone angle, or a sign together with a hemisphere make no location. The
    // check must agree with both parsers, but answers false instead of throwing.
    for (const char* text : {"", "hello world", "1°N 2°S", "45° N", "-45 N 120° W"}) {
        EXPECT_THROW(ParseLatLongPair(text), ECorvane) << text;
        EXPECT_THROW(ParseLocationText(text), ECorvane) << text;
        EXPECT_FALSE(LooksLikeDmsText(text)) << text;
    }
}
