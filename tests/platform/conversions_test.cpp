/*
 * Checks how values turn into stored text or bytes and back: formatted text, strict number
 * parsing, hex doubles, day-count dates, stored text and byte streams. Tables pair an input with
 * its expected result, and several cases go both ways, which holds writer and reader to one form.
 */
#include <bit>
#include <charconv>

#include "platform/byte_stream.h"
#include "platform/date_time.h"
#include "platform/format.h"
#include "platform/numbers.h"
#include "platform/stored_text.h"
#include "support/test_support.h"

TEST(Format, FollowsTheStoredFormatTexts) {
    // The zero in %02d is no flag, so 3 is padded with a blank, while the precision in %5.3d turns
    // -5 into -005. After %0:s a plain %s goes on with argument 1, hence the last b. A %s without
    // an argument leaves nothing, and an unknown %! stays as written.
    const std::pair<QString, const char*> cases[] = {
        {FormatInvariant("%2.2d:%5.3d|%-4d|%02d", 7, -5, 12, 3), "07: -005|12  | 3"},
        {FormatInvariant("%.1n %.0n %f", 1234567.25001, -999.6, 2), "1,234,567.3 -1,000 2.00"},
        {FormatInvariant("%.1f %.*f %g", -0.04, 3, 1.5, 0.25), "0.0 1.500 0.25"},
        {FormatInvariant("%.2x %X %.3s", 10, -1, "abcdef"), "0A FFFFFFFF abc"},
        {FormatInvariant("%1:s %0:s %s", "a", "b"), "b a b"},
        {FormatInvariant("100%% of %s%s, 5 %!", 3), "100% of 3, 5 %!"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(text, expected);

    QLocale::setDefault(QLocale::German);
    EXPECT_EQ(Format("%.1n %s", 1234.5, "1.5") + FormatInvariant(" %.1f", 1.5), "1.234,5 1.5 1.5");
    // The default locale belongs to the whole process, so German must not stay set for later
    // tests.
    QLocale::setDefault(QLocale::system());
}

TEST(Numbers, RoundHalvesToEvenAndParseStrictly) {
    EXPECT_THAT((std::array{Round(0.5), Round(1.5), Round(-2.5), Round(1e30), Round(NAN)}),
                testing::ElementsAre(0, 2, -2, INT_MAX, 0));
    EXPECT_EQ(ParseDouble(u" +1.5e2 "), 150);
    // Hex digits may fill all 32 bits, giving -1 here, but decimal 2147483648 is one past INT_MAX
    // and is refused.
    EXPECT_EQ(ParseInt(u"$FFFFFFFF"), -1);
    for (const char* text : {"", "1,5", "1.5x", "nan", "inf", "1e999", "+-1"}) EXPECT_FALSE(ParseDouble(text)) << text;
    EXPECT_FALSE(ParseInt("2147483648"));
}

TEST(Numbers, ReadDecimalsToTheNearestNumber) {
    for (const std::string_view text : {"0.1", "-0", "-.5", "5.", "47.123457", "-8.000001", "9007199254740993",
                                        "4503599627370497.5", "0.1234567890123456789", "0.0000000000000000000001",
                                        "123456789012345678901", "1e22", "2.2250738585072011e-308"}) {
        double expected = 0;
        std::from_chars(text.data(), text.data() + text.size(), expected);
        const auto read = ParseDouble(text);
        ASSERT_TRUE(read) << text;
        // Bits are compared because -0 == 0 would hide a lost sign.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(*read), std::bit_cast<std::uint64_t>(expected)) << text;
    }
}

TEST(Numbers, HexDoublesAreWrittenInLowerCaseAndReadInEither) {
    const struct {
        double Value;
        // The lowest byte comes first: 1.0 is 3FF0000000000000 in hex, so its text ends in f03f.
        const char* Text;
    } cases[] = {{1.0, "000000000000f03f"}, {-2.5, "00000000000004c0"}, {0.1, "9a9999999999b93f"}};
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(DoubleToHex(value), text);
        EXPECT_EQ(ParseHexDouble(QString(text)), value) << text;
        EXPECT_EQ(ParseHexDouble(QString(text).toUpper()), value) << text;
    }
    EXPECT_FALSE(ParseHexDouble(u"000000000000f03"));
}

TEST(DateTime, CountsDaysFromTheEndOf1899) {
    const QDateTime moment({2000, 1, 1}, {18, 0, 0, 1}, Qt::UTC);
    // 18:00 is 0.75 of a day. The extra millisecond, about 1.2e-8 of a day, is within the
    // tolerance here but must survive the way back.
    EXPECT_NEAR(ToDateTime(moment), 36526.75, 1e-7);
    EXPECT_EQ(ToQDateTime(ToDateTime(moment)), moment);
    EXPECT_FALSE(ToQDateTime(1e300).isValid());
}

TEST(StoredText, LosesNoCharacter) {
    EXPECT_EQ(EncodeStoredText(u"Œ 5€ é"), "\x8C 5\x80 \xE9");
    // The second text does not fit a single-byte code page, and the third starts with characters
    // whose single bytes would be EF BB BF, the UTF-8 mark.
    for (const QString text : {"Œ 5€", "東京 🚢", "ï»¿ looks like a mark"}) {
        EXPECT_EQ(DecodeStoredText(EncodeStoredText(text)), text);
    }
    EXPECT_EQ(ByteReader(ByteWriter().FixedText("東京湾", 11).Data()).FixedText(11), "東京");
    EXPECT_EQ(DecodeTextFile("caf\xE9") + DecodeTextFile("caf\xC3\xA9"), "cafécafé");
    // CR LF is one break and a lone CR another, which leaves the empty line; the final LF adds
    // none.
    EXPECT_EQ(SplitLines(u"a\r\n\rb\n"), QStringList({"a", "", "b"}));
}

TEST(StoredText, IniValueIsTheFirstOfItsSection) {
    const QString text =
        "Print=outside\r\n[Copyrights]\r\nPrint=wrong section\r\n"
        " [copyright] \r\n PRINT = (c) Lantmateriet \r\nPrint=second\r\n[Other]\nKey=x\n";
    const struct {
        const char16_t* Section;
        const char16_t* Key;
        std::optional<QString> Value;
    } cases[] = {
        {u"Copyright", u"Print", "(c) Lantmateriet"}, {u"Other", u"key", "x"},
        {u"Other", u"Print", std::nullopt},           {u"Copy", u"Print", std::nullopt},
        {u"Missing", u"Print", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IniValue(text, c.Section, c.Key), c.Value) << QStringView(c.Section).toString().toStdString();
}

TEST(ByteStream, ReadsBothOrdersAndNeverPassesTheEnd) {
    const QByteArray bytes = QByteArray::fromHex("0102 FFFFFE 00000000000000C0FFBF 05000000 6162");
    EXPECT_EQ(ByteWriter(ByteOrder::Big).U16(0x102).U24(-2).F80(-1.5).Data(), bytes.first(15));

    ByteReader in(bytes, ByteOrder::Big);
    EXPECT_EQ(in.U16(), 0x102);
    EXPECT_EQ(in.I24(), -2);
    EXPECT_EQ(in.F80(), -1.5);
    in.SetOrder(ByteOrder::Little);
    // The count reads as 5 but only two bytes follow. The count must stay consumed, since
    // ZeroEndedText below would otherwise find a zero inside it.
    EXPECT_THROW(in.Text32(), EBadData);
    EXPECT_THROW(in.CheckCount(-1, 1), EBadData);
    EXPECT_THROW(in.Skip(SIZE_MAX), EBadData);
    EXPECT_THROW(in.ZeroEndedText(), EBadData);
    EXPECT_THROW(in.Slice(1).U16(), EBadData);
}
