/*
 * Checks the streaming XML reader: what it returns for well-formed documents, what it forgets as
 * it moves on, and how it refuses broken ones. A caller steps through the root's children with
 * NextChild, reads the attributes first, and then takes the content with Text or NumberText, which
 * moves to the element's end. Children turns a whole document into lines for comparison, and
 * ErrorOf runs the same walk to get the error message.
 */
#include "exchange/xml.h"

#include <QBuffer>
#include <QStringEncoder>

#include "platform/errors.h"
#include "platform/numbers.h"
#include "support/test_support.h"

using testing::HasSubstr;

namespace {

/// The name, the attributes and the text of each child of the root, as one line each.
QStringList Children(const QByteArray& document) {
    // The reader draws on this buffer while it works, so the buffer is declared first and outlives
    // it.
    QBuffer source;
    source.setData(document);
    source.open(QIODevice::ReadOnly);
    TXmlReader xml(source);
    QStringList lines;
    while (xml.NextChild()) {
        // A prefix does not count, so g:point is a point, while a longer name such as pointer is
        // not.
        QString line = xml.Is(u"point") ? "point" : "other";
        for (const QXmlStreamAttribute& attribute : xml.Attributes()) {
            line += QString(" %1=[%2]").arg(attribute.qualifiedName(), attribute.value());
        }
        if (!xml.Attribute(u"lat").isEmpty()) line += " lat " + xml.Attribute(u"lat");
        // Text comes after the attributes because reading it discards them. TextWasCData describes
        // the text just read, so it is asked last.
        const QString text = xml.Text();
        lines << line + ": [" + text + "]" + (xml.TextWasCData() ? " cdata" : "");
    }
    return lines;
}

// Returns the message of a refused document, or "read" when the walk reaches the end. Just
// EBadData is caught; another kind of exception fails the test that called it.
std::string ErrorOf(const QByteArray& document) {
    try {
        Children(document);
    } catch (const EBadData& error) {
        return error.what();
    }
    return "read";
}

}  // namespace

TEST(Xml, ReadsWhatWellFormedDocumentsSay) {
    struct TCase {
        QByteArray Document;
        QStringList Expected;
    };
    const QByteArray longText(200'000, 'x');
    // In attributes, a line end or tab becomes a space, and CR LF counts as one: "x\r\n\ty" gives
    // x, two spaces, y. In text, CR LF becomes a single line feed, outer blanks go, and the text
    // of nested elements is joined in, so "&#65;<i>B</i>" gives AB. Markup inside CDATA stays as
    // written, and the mark is set even when ordinary text follows it.
    const std::vector<TCase> cases{
        {"<?xml version='1.0'?>\r\n<!-- a > b --><?pi <x>?><r><point lat=\"1.5\" b='&lt;&amp;&#x263A;&quot;'/></r>",
         {"point lat=[1.5] b=[<&\u263A\"] lat 1.5: []"}},
        {"<r><g:point a='x\r\n\ty'>  <![CDATA[<b>&amp;</b>]]> &#65;<i>B</i>\r\nC </g:point></r>",
         {"point a=[x  y]: [<b>&amp;</b> AB\nC] cdata"}},
        {"<!DOCTYPE r SYSTEM 'r.dtd'><r><point>&nbsp;x</point></r>", {"point: [x]"}},
        {"<!DOCTYPE r [<!ELEMENT r ANY>]><r><pointer/><point></point></r>", {"other: []", "point: []"}},
        {"\xEF\xBB\xBF<r><point>caf\xC3\xA9</point></r>", {"point: [caf\u00E9]"}},
        {"<r><point a='abcdefghij\tklmnopq\r\nrs'>abcdefghijklmnop&amp;qrstuvwx\r\nyz\t</point></r>",
         {"point a=[abcdefghij klmnopq rs]: [abcdefghijklmnop&qrstuvwx\nyz]"}},
        {"<r><point a='tab\there' b='line\nbreak'/></r>", {"point a=[tab here] b=[line break]: []"}},
        {"<?xml version='1.0' encoding='ISO-8859-1'?><r><point n='\xE9'>\xE9</point></r>",
         {"point n=[\u00E9]: [\u00E9]"}},
        {QStringEncoder(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom)(
             u"<?xml version='1.0' encoding='UTF-16'?><r><point>\u6771</point></r>"),
         {"point: [\u6771]"}},
        {"<r>" + QByteArray("<point lat='2'>t</point>\n").repeated(5000) + "<point>" + longText + "</point></r>",
         QStringList(5000, "point lat=[2] lat 2: [t]") << "point: [" + longText + "]"},
    };
    for (const auto& [document, expected] : cases) {
        // The message shows at most the first hundred bytes, since one document runs to hundreds
        // of thousands.
        EXPECT_EQ(Children(document), expected) << document.left(100).toStdString();
    }
}

TEST(Xml, AnElementsAttributesAreGoneOnceItsTextIsRead) {
    // The text is long enough for the reader to fetch more of the source, and to move what it held.
    QBuffer source;
    source.setData("<r><point lat='2' name='a'>" + QByteArray(300'000, 'x') + "</point><point lat='3'/></r>");
    source.open(QIODevice::ReadOnly);
    TXmlReader xml(source);
    ASSERT_TRUE(xml.NextChild());
    EXPECT_EQ(xml.Attribute(u"lat"), "2");
    EXPECT_EQ(xml.Text().size(), 300'000);
    // After its text is read the element's name can still be asked, although its attributes are
    // gone.
    EXPECT_TRUE(xml.Is(u"point")) << "standing on its end";
    EXPECT_EQ(xml.Attribute(u"lat"), "");
    // An absent attribute gives an empty string as text but no value as a number, so it cannot be
    // mistaken for zero.
    EXPECT_EQ(xml.NumberAttribute(u"lat"), std::nullopt);
    EXPECT_TRUE(xml.Attributes().isEmpty());
    ASSERT_TRUE(xml.NextChild());
    EXPECT_EQ(xml.NumberAttribute(u"lat"), 3.0);
    // Reading an empty element also ends its attributes, even though there was no text to fetch.
    EXPECT_EQ(xml.Text(), "");
    EXPECT_TRUE(xml.Attributes().isEmpty());
    EXPECT_FALSE(xml.NextChild());
}

TEST(Xml, ReadsNumbersAsTheirTextsSay) {
    // Each child is read as a number, and in a second reader as its text, which the number must match.
    const QByteArray document =
        "<r>\n  <n>1.5</n><n> \t-2\n</n><n>3 </n><n/><n></n><n>x</n><n>1e3</n><n>4&#46;5</n><n>6\r\n</n>"
        "<n><![CDATA[7]]></n><n>8<!-- c -->9</n><n>1<b>0</b></n><n>\xC2\xA0"
        "11</n><n>1,5</n><n>" +
        QByteArray(70, ' ') + "12</n>" + QByteArray("<n>13</n>").repeated(20'000) + "</r>";
    // The reader keeps using the buffer passed in, so the caller owns it and must keep it alive.
    // The buffers below are declared before their readers for that reason.
    const auto open = [](QBuffer& source, const QByteArray& bytes) {
        source.setData(bytes);
        source.open(QIODevice::ReadOnly);
        return std::make_unique<TXmlReader>(source);
    };
    QBuffer numberSource, textSource, badSource;
    const auto numbers = open(numberSource, document);
    const auto texts = open(textSource, document);
    std::vector<std::optional<double>> read;
    while (numbers->NextChild()) {
        // Both readers advance together, so each number is compared with the text of the same
        // child.
        ASSERT_TRUE(texts->NextChild());
        read.push_back(numbers->NumberText());
        // NumberText must agree with parsing the full text. "8<!-- c -->9" is 89, "1<b>0</b>" is
        // 10 and "4&#46;5" is 4.5, while "1,5" and an empty element give no value.
        EXPECT_EQ(read.back(), ParseDouble(texts->Text())) << read.size();
        EXPECT_EQ(numbers->TextWasCData(), texts->TextWasCData()) << read.size();
    }
    EXPECT_FALSE(texts->NextChild());
    // Fifteen differing children come first, then 20,000 that hold 13. The sixteenth value
    // compared below is the first of those.
    ASSERT_EQ(read.size(), 15u + 20'000u);
    EXPECT_THAT(std::vector(read.begin(), read.begin() + 16),
                testing::ElementsAre(1.5, -2, 3, std::nullopt, std::nullopt, std::nullopt, 1000, 4.5, 6, 7, 89, 10, 11,
                                     std::nullopt, 12, 13));
    const auto bad = open(badSource, "<r><n>1</m></r>");
    ASSERT_TRUE(bad->NextChild());
    // The digit is readable, but the end tag does not match. The number must not be returned
    // before that is noticed.
    EXPECT_THROW(bad->NumberText(), EBadData);
}

TEST(Xml, RefusesDocumentsThatAreNotWellFormedAndSaysWhere) {
    for (const char* document : {"",
                                 "  ",
                                 "text<r/>",
                                 "<r><point></r>",
                                 "<r><point>",
                                 "<r><point a='1' a='2'/></r>",
                                 "<r><point a='<'/></r>",
                                 "<r><point a=1/></r>",
                                 "<r><point a='1'b='2'/></r>",
                                 "<r>&nbsp;</r>",
                                 "<r>&#0;</r>",
                                 "<r>&amp</r>",
                                 "<r>\x01</r>",
                                 "<r><!-- open",
                                 "<r><![CDATA[ open",
                                 "<?xml version='1.0' encoding='no-such'?><r/>",
                                 "<!DOCTYPE r [<!ENTITY e 'x'>]><r>&e;</r>",
                                 "<r><1/></r>",
                                 "<r/ >",
                                 "<r>abcdefghijklmnop\x02qrstuvwxyz</r>",
                                 "<r><point a='abcdefghijklmnop\x02'/></r>",
                                 "<r><point a='abcdefghijklmnop<qr'/></r>"}) {
        // Any message other than "read" counts as a refusal. The wording is not compared here,
        // just that an EBadData was thrown.
        EXPECT_NE(ErrorOf(document), "read") << document;
    }
    // The wrong end tag stands on the third line, and the message gives the line followed by a
    // colon.
    EXPECT_THAT(ErrorOf("<r>\n<point>\n</pointe>\n</r>"), HasSubstr(" 3:"));
    EXPECT_THAT(ErrorOf("<r>" + QByteArray("<point/>\n").repeated(20'000) + "</s>"), HasSubstr(" 20001:"));
}

TEST(Xml, TellsARepeatedAttributeAmongAHundredThousandAtOnce) {
    QByteArray attributes;
    for (int i = 0; i < 100'000; ++i) attributes += " a" + QByteArray::number(i) + "='1'";
    // The names a0 to a99999 all differ, so this is accepted. Comparing each pair would take about
    // five billion steps, which is why the reader needs a quicker way to find a repeat.
    EXPECT_EQ(ErrorOf("<r><point" + attributes + "/></r>"), "read");
    // The repeated a5 has another value, so it is the name alone that makes it a repeat. The short
    // list below must give the same message.
    EXPECT_THAT(ErrorOf("<r><point" + attributes + " a5='2'/></r>"), HasSubstr("An attribute is given twice."));
    EXPECT_THAT(ErrorOf("<r><point a3='1' a4='1' a5='1' a5='2'/></r>"), HasSubstr("An attribute is given twice."));
}
