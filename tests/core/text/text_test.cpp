/*
 * Checks the text helpers against exact results: CSV records, NMEA fields, file name and form
 * encodings, Base64 and hex, font texts and state names. Where a format can be read back, the case
 * goes both ways, so writer and reader must agree. Parsed times are fractions of a day and are
 * scaled to seconds before comparison within a tolerance. One case swaps the default locale and
 * puts the old one back.
 */
#include "core/text/csv.h"
#include "core/text/encodings.h"
#include "core/text/font_text.h"
#include "core/text/nmea_fields.h"
#include "core/text/state_names.h"
#include "platform/clock.h"
#include "support/test_support.h"

namespace {

double Seconds(TDateTime time) {
    return time * SecondsPerDay;
}

TEST(Csv, QuotedFieldsSurviveLoading) {
    const QStringList fields{"plain", "b,c", "x\"y", "\"", "", "two\r\nlines", "end"};
    const QString line = "plain,\"b,c\",\"x\"\"y\",\"\"\"\",,\"two\r\nlines\",end";
    EXPECT_EQ(SplitCsvLine(line), fields);
    // The second line carries more fields than the first and is cut to the first one's seven. The
    // line of bare commas and the blank line at the end yield no record.
    const auto records = LoadCsvLines(QString(line + "\nshort,,,,,,,,,,\n,,\n\n"));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0], fields);
    EXPECT_EQ(records[1], (QStringList{"short", "", "", "", "", "", ""}));
}

TEST(Csv, OpenLinesGoOnInTheNext) {
    // A doubled quote is a quote within the field, so the first text never closes its field. A
    // lone backslash at the end also carries the record on.
    for (const QString line : {"a,\"x\"\"", "a\\", "\"", "a,\"x\"y"}) {
        EXPECT_TRUE(CsvLineIsOpen(line)) << line.toStdString();
        EXPECT_EQ(LoadCsvLines(line + "\nnext").size(), 1u) << line.toStdString();
    }
    // An escaped backslash ends the line normally, and a quote inside a plain field, as in 5"
    // nail, opens nothing. A blank first line still counts as a record.
    for (const QString line : {"a,\"x\"", "a,\"\"", "a\\\\", "5\" nail,b", ""}) {
        EXPECT_FALSE(CsvLineIsOpen(line)) << line.toStdString();
        EXPECT_EQ(LoadCsvLines(line + "\nnext").size(), 2u) << line.toStdString();
    }
    EXPECT_EQ(LoadCsvLines(u"a,\"one\n\"\"two\n\"three\",b\nnext").size(), 2u) << "a record over three lines";
}

TEST(NmeaFields, AreWrittenAsReceiversExpect) {
    // 45.99999999° has 59.9999994 minutes, which round to 60.000 and must carry into 46°. A
    // longitude of zero is written as west.
    EXPECT_EQ(FormatNmeaLatLong({45.99999999, 0}), "4600.000,N,00000.000,W");
    EXPECT_EQ(FormatNmeaLatLong({-3.0855, 151.2}), "0305.130,S,15112.000,E");
    EXPECT_EQ(FormatNmeaTime(45000.75), "180000");
    EXPECT_EQ(AppendNmeaChecksum("$GPGLL,5057.970,N,00146.110,E,142451,A"),
              "$GPGLL,5057.970,N,00146.110,E,142451,A*27\r\n");
    // The checksum combines the characters after the dollar sign by exclusive or, so a single J
    // gives its own code, 4A.
    EXPECT_EQ(AppendNmeaChecksum(QString("$J")), "$J*4A\r\n");
}

TEST(NmeaFields, TimesAndDatesAreReadOrFallBackToNow) {
    const TManualClock clock;
    EXPECT_NEAR(Seconds(TryParseNmeaTimeOfDay(u"123456.5").value()), 45296.5, 1e-6);
    EXPECT_NEAR(Seconds(TryParseNmeaTimeOfDay(u"123456.1234").value()), 45296.1234, 1e-6);
    // An unreadable fraction is dropped, but a bad digit, hour 24 or too few digits refuse the
    // whole time.
    EXPECT_NEAR(Seconds(TryParseNmeaTimeOfDay(u"123456.x").value()), 45296, 1e-6);
    for (const QString bad : {"12x456", "246000", "1234"}) EXPECT_FALSE(TryParseNmeaTimeOfDay(bad));

    const TDateTime mayDay = ToDateTime(QDate(2009, 5, 1));
    EXPECT_EQ(ParseNmeaDate(u"090501"), mayDay);
    EXPECT_EQ(ParseNmeaDate(u" 20090501"), mayDay);
    // Month 13 is no date, so the result is the start of the current UTC day.
    EXPECT_EQ(ParseNmeaDate(u"091301"), std::floor(NowUtc()));
    EXPECT_NEAR(Seconds(ParseNmeaTime(u"93000")), 34200, 1e-6);
    EXPECT_NEAR(Seconds(ParseNmeaTime(u"9:30:05")), 34205, 1e-6);
    EXPECT_EQ(ParseNmeaTime(u"noon?"), 0.5);

    // The default locale belongs to the whole process; left German, it would change how later
    // tests read and write.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German));
    for (const QString text : {"01.05.09", "1.5.2009"}) EXPECT_EQ(ParseNmeaDate(text), mayDay);
    QLocale::setDefault(previous);
}

TEST(Encodings, NamesBecomeSafeFileNamesAndBack) {
    // Dots are encoded only where the whole name is "." or "..", which would mean a folder. The
    // percent sign is encoded too, or decoding could not restore the name.
    const std::pair<QString, QString> cases[] = {
        {"a/b:c", "a%2Fb%3Ac"}, {"..", "%2E%2E"}, {".", "%2E"}, {"...", "..."}, {"Ελλάς 5%\t", "Ελλάς 5%25%09"}};
    for (const auto& [name, encoded] : cases) {
        EXPECT_EQ(UrlEncode(name), encoded);
        EXPECT_EQ(UrlDecode(encoded), name);
    }
    // A percent sign without two hex digits after it stays as it is, even at the end of the text.
    EXPECT_EQ(UrlDecode(u"100% %4g %2f%4"), "100% %4g /%4");
}

TEST(Encodings, FormsBase64AndHex) {
    EXPECT_EQ(FormUrlEncode(u"a b&c+d_é"), "a+b%26c%2bd_%e9");
    EXPECT_EQ(Base64DecodeText(u"YWL/Pw=="), "ab\xFF?");
    EXPECT_THROW(Base64DecodeText(u"YW*j"), EBadData);
    // The bytes are in little-endian order: f0 3f at the end are the high bytes of 1.0.
    EXPECT_EQ(HexToDouble(u"000000000000f03f"), 1.0);
    EXPECT_THROW(HexToDouble(u"00000000000f03f"), ECorvane);
    // The offset is that of the row's end, 0010 after the first 16 bytes. The last row lacks 15
    // bytes, and 15 times 3 gives the 45 spaces that keep its text in line.
    EXPECT_EQ(HexDump("> ", "0123456789abcde\nZ", 16),
              "> 0010 30 31 32 33 34 35 36 37 38 39 61 62 63 64 65 0A :0123456789abcde.\r\n> 0020 5A " +
                  QString(45, ' ') + ":Z" + QString(15, ' '));
    EXPECT_EQ(FlattenLineBreaks("a\r\nb\n\rc"), "a b  c");
}

TEST(FontText, IsReadUpToTheFirstBadField) {
    const TCvnFont font = StringToFont(u"Arial,255,12,13");
    EXPECT_EQ(font.Color, QColor(Qt::red));
    EXPECT_TRUE(font.Font.bold() && !font.Font.italic());
    EXPECT_EQ(FontToString(font), "Arial,255,12,13");
    // "big" is no size, so reading stops there: size and style come from the font passed in, and
    // the valid 0 after it is ignored.
    EXPECT_EQ(FontToString(StringToFont(u"Courier,128,big,0", font)), "Courier,128,12,13");
    EXPECT_EQ(StringToFont(u"", font), font);
}

TEST(StateNames, OnlyCodesAreExpanded) {
    EXPECT_EQ(ExpandStateAbbreviation(" on "), "ONTARIO");
    EXPECT_EQ(ExpandStateAbbreviation("Ontario "), "Ontario");
}

}  // namespace
