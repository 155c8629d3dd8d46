/*
 * Checks the table of drawing styles for map objects: loading it from XML and from the binary
 * form, saving it, and looking entries up by kind and code. A resource says how one code is drawn
 * and refers to its pens, brushes and fonts by index into a shared list, which GetStyle and
 * GetStyleAs resolve. Code infos hold the name, visibility and priority of a code. The tests also
 * hold the table to two promises: a failed load changes nothing, and entries handed out keep their
 * address.
 */
#include "vector/img/img_styles.h"

#include <QBuffer>
#include <QtEndian>

#include <tuple>

#include "platform/byte_stream.h"
#include "support/test_support.h"

namespace {

// Indexed by the numeric value of TImgKind and used in failure messages, so the order has to
// follow the enum.
const char* Kinds[] = {"AREA", "LINE", "POINT"};

// Wraps the elements in the root that the loader asks for; a document with another root is
// refused.
QString Styles(const QString& body) {
    return "<CORVANEGARMINDISPLAY NAME=\"Test\">" + body + "</CORVANEGARMINDISPLAY>";
}

TEST(ImgStyles, TheBuiltInSetStylesEveryKindAndFallsBackOnCodeZero) {
    TCvnGarminResources styles;
    styles.LoadFromXml(DefaultImgStylesXml());
    EXPECT_EQ(styles.Name, "Default");
    for (const TImgKind kind : {TImgKind::Area, TImgKind::Line, TImgKind::Point}) {
        // No style is defined for 0x7F00, so the lookup has to end at the entry of code 0 of the
        // same kind.
        const TCvnGarminResource* fallback = styles.FindResourceOrDefault(kind, 0x7F00);
        ASSERT_NE(fallback, nullptr);
        EXPECT_EQ(fallback->Code, 0);
    }
    const TCvnGarminResource* road = styles.FindResource(TImgKind::Line, 0x0600);
    ASSERT_NE(road, nullptr);
    EXPECT_TRUE(road->DrawFrames);
    // The road holds indexes, not pens, so each one has to lead to a style that really is a pen.
    EXPECT_NE(styles.GetStyleAs<TCvnPen>(road->PenIndex), nullptr);
    EXPECT_NE(styles.GetStyleAs<TCvnPen>(road->FramePenIndex), nullptr);
    // A point of a subtype without a style of its own takes its type's.
    EXPECT_EQ(styles.FindResourceOrDefault(TImgKind::Point, 0x2A07)->Code, 0x2A00);
    // Major roads lie over minor ones.
    EXPECT_LT(styles.LinePriority(0x0100), styles.LinePriority(0x0600));
}

TEST(ImgStyles, AFailedLoadLeavesTheTableAsItWas) {
    TCvnGarminResources styles;
    styles.LoadFromXml(DefaultImgStylesXml());
    const auto count = styles.Resources().size();
    ByteWriter otherVersion;
    // The first number is the length of the rest, two numbers of 4 bytes. The second is 102, where
    // the form that the loader accepts begins with 101, so this load is refused for its version.
    otherVersion.U32(8).U32(102).U32(0);
    // Each load fails for another reason: a foreign root, an element left open, damaged Base64 for
    // an icon and for a brush, and the other version. Several of them carry entries that would
    // show in the table if they were taken over before the failure.
    const std::vector<std::function<void()>> loads = {
        [&] { styles.LoadFromXml("<OTHERROOT><LINE CODE=\"1536\"/></OTHERROOT>"); },
        [&] { styles.LoadFromXml(Styles("<LINE CODE=\"1536\"")); },
        // Pictures whose Base64 is damaged.
        [&] { styles.LoadFromXml(Styles("<POINT CODE=\"12038\">AAAA@@@@</POINT>")); },
        [&] { styles.LoadFromXml(Styles("<BRUSH TYPE=\"2\">iVBO*w0K</BRUSH>")); },
        [&] {
            ByteReader in(otherVersion.Data());
            styles.LoadFromStream(in);
        },
    };
    // The loads run one after another on the same table, so damage done by one would also show in
    // the checks of the next.
    for (std::size_t i = 0; i < loads.size(); ++i) {
        EXPECT_THROW(loads[i](), EGarminImg) << i;
        EXPECT_EQ(styles.Resources().size(), count) << i;
        EXPECT_NE(styles.FindResource(TImgKind::Line, 0x0600), nullptr) << i;
    }
}

TEST(ImgStyles, AGoodLoadAddsTheMissingDefaultsAndMergesCodes) {
    TCvnGarminResources styles;
    // Codes are decimal in the XML: 256 is 0x0100 and 5120 is 0x1400. A CODE element gives the
    // type alone, so 60, or 0x3C, stands for the area code 0x3C00.
    styles.LoadFromXml(
        Styles("<PEN COLOR=\"0xFFFF0000\" WIDTH=\"3\"/><LINE CODE=\"256\" LINEPEN=\"0\"/>"
               "<CODE TYPE=\"0\" CODETYPE=\"60\" VISIBLE=\"false\"/>"
               "<AREA CODE=\"5120\" MAXSCALE=\"50000\" MINSCALE=\"1000\"/>"));
    // The document gives no entry of code 0, yet each kind needs one to fall back on, so the load
    // has to add them.
    for (int kind = 0; kind < 3; ++kind) {
        EXPECT_NE(styles.FindResource(static_cast<TImgKind>(kind), 0), nullptr) << Kinds[kind];
    }
    // The CODE element names the visibility alone: the built-in name Lake stays, and the
    // neighbouring code is untouched.
    EXPECT_FALSE(styles.FindCodeInfo(TImgKind::Area, 0x3C00)->Visible);
    EXPECT_TRUE(styles.FindCodeInfo(TImgKind::Area, 0x3D00)->Visible);
    EXPECT_EQ(styles.FindCodeInfo(TImgKind::Area, 0x3C00)->Name, "Lake");
    const TCvnGarminResource* park = styles.FindResource(TImgKind::Area, 0x1400);
    // Both ends of the scale range belong to it: 1000 and 50000 are shown, 999 and 100000 are not.
    for (const auto& [scale, shown] : {std::pair(1000.0, true), {50000.0, true}, {999.0, false}, {100000.0, false}}) {
        EXPECT_EQ(park->InScale(scale), shown) << scale;
    }
    // What an element leaves out keeps the kind's own starting value: a line labels at its centre, on a box with a
    // background; the built-in fallback line of code 0 labels along its segments, bare.
    const TCvnGarminResource* road = styles.FindResource(TImgKind::Line, 256);
    EXPECT_EQ(std::tuple(road->LabelPosition, road->OpaqueBackground, road->Box), std::tuple(0, true, true));
    const TCvnGarminResource* fallback = styles.FindResource(TImgKind::Line, 0);
    EXPECT_EQ(std::tuple(fallback->LabelPosition, fallback->OpaqueBackground, fallback->Box),
              std::tuple(1, false, false));
}

// AddStyle looks for an equal style first and returns its index, so equal pens are stored once. A
// pen that differs in width alone gets an index of its own.
TEST(ImgStyles, EqualStylesShareOneIndex) {
    TCvnGarminResources styles;
    const int first = styles.AddStyle(TCvnPen{Qt::red, 2});
    EXPECT_EQ(styles.AddStyle(TCvnPen{Qt::red, 2}), first);
    EXPECT_NE(styles.AddStyle(TCvnPen{Qt::red, 3}), first);
}

TEST(ImgStyles, ReadsTheBinaryForm) {
    // The records are built from the inside out, because each is written behind its own length.
    // This one holds the kind, the type and subtype bytes 0x3C and 0, the visibility and the name,
    // and stops before the priority.
    ByteWriter code;
    code.I32(0).U8(0x3C).U8(0).Bool(false).Text32("Pond");
    ByteWriter area;
    area.Bool(true).I32(0).I32(-1).I32(-1);
    ByteWriter common;
    common.U32(101).I32(0x3C00).I32(0).Bool(false).F64(3000000).F64(100);
    ByteWriter brush;
    brush.U32(101).U32(0xFF0000FF).U32(0xFF000000).I32(4).U32(0).Text32("");
    ByteWriter body;
    // After the header come three lists, each led by its count: codes, styles and resources. A
    // style and a resource also carry a number for their kind, and a resource has two parts with a
    // length each, one common to all kinds and one for its own.
    body.U32(101).U32(0x00B9FFFF).U32(1).U32(code.Size()).Bytes(code.Data());
    body.U32(1).U32(1).U32(brush.Size()).Bytes(brush.Data());
    body.U32(1).U32(0).U32(common.Size()).Bytes(common.Data()).U32(area.Size()).Bytes(area.Data());
    ByteWriter file;
    file.U32(body.Size()).Bytes(body.Data());
    TCvnGarminResources styles;
    styles.LoadFromFile(WriteHomeFile("pond.CGR", file.Data()));
    // The name is taken from the file name without its extension, which may be in capitals.
    EXPECT_EQ(styles.Name, "pond");
    const TCvnGarminCodeInfo* pond = styles.FindCodeInfo(TImgKind::Area, 0x3C00);
    EXPECT_EQ(pond->Name, "Pond");
    // A record without its last byte keeps the priority that it has.
    EXPECT_EQ(pond->Priority, 255);
    EXPECT_FALSE(pond->Visible);
    const TCvnGarminResource* resource = styles.FindResource(TImgKind::Area, 0x3C00);
    ASSERT_NE(resource, nullptr);
    // The colour 0xFF0000FF is read as alpha, red, green, blue, which gives opaque blue; with the
    // channels in the opposite order it would be red.
    EXPECT_EQ(styles.GetStyleAs<TCvnBrush>(resource->BrushIndex)->Color, QColor(0, 0, 255));
}

}  // namespace

namespace {

TEST(ImgStyles, TheBinaryFormReadsBackAsWritten) {
    TCvnGarminResources written;
    written.LoadFromXml(DefaultImgStylesXml());
    // A value changed from the built-in set shows that the visibility comes from the file and is
    // not filled in again by the load.
    written.CodeInfos().front().Visible = false;
    QImage icon(5, 4, QImage::Format_ARGB32);
    icon.fill(Qt::red);
    // One pixel differs from the rest, so a picture that came back flipped or in a single colour
    // would not compare equal.
    icon.setPixelColor(0, 3, Qt::white);
    TCvnGarminResource point{.Code = 0x2F06, .Kind = TImgKind::Point, .FontIndex = 1, .BrushIndex = 2};
    point.Icon = WithColorKey(icon);
    point.IconFileName = "bank.png";
    written.AddResource(point);
    const QString path = HomePath("styles.cgr");
    written.SaveToFile(path);
    TCvnGarminResources read;
    read.LoadFromFile(path);
    ASSERT_EQ(read.CodeInfos().size(), written.CodeInfos().size());
    for (std::size_t i = 0; i < read.CodeInfos().size(); ++i) {
        const TCvnGarminCodeInfo& a = read.CodeInfos()[i];
        const TCvnGarminCodeInfo& b = written.CodeInfos()[i];
        EXPECT_EQ(std::tuple(a.Kind, a.Code(), a.Visible, a.Name, a.Priority),
                  std::tuple(b.Kind, b.Code(), b.Visible, b.Name, b.Priority))
            << i;
    }
    // GetStyle returns null past the last index, which ends the walk. The styles are compared by
    // value, as the two tables hold separate objects.
    for (int i = 0; written.GetStyle(i); ++i) {
        ASSERT_NE(read.GetStyle(i), nullptr) << i;
        EXPECT_TRUE(*read.GetStyle(i) == *written.GetStyle(i)) << i;
    }
    ASSERT_EQ(read.Resources().size(), written.Resources().size());
    // Entries are compared by position, so the order has to survive as well. The icon is left to
    // the check after the loop.
    for (std::size_t i = 0; i < read.Resources().size(); ++i) {
        const TCvnGarminResource& a = read.Resources()[i];
        const TCvnGarminResource& b = written.Resources()[i];
        EXPECT_EQ(std::tuple(a.Kind, a.Code, a.ScaleRangeOn, a.MinScale, a.MaxScale, a.FontIndex, a.PenIndex,
                             a.BrushIndex, a.DrawFrames, a.FramePenIndex, a.LabelPosition, a.OpaqueBackground, a.Box,
                             a.VertexMode, a.Radius, a.IconFileName),
                  std::tuple(b.Kind, b.Code, b.ScaleRangeOn, b.MinScale, b.MaxScale, b.FontIndex, b.PenIndex,
                             b.BrushIndex, b.DrawFrames, b.FramePenIndex, b.LabelPosition, b.OpaqueBackground, b.Box,
                             b.VertexMode, b.Radius, b.IconFileName))
            << i;
    }
    const TCvnGarminResource* bank = read.FindResource(TImgKind::Point, 0x2F06);
    ASSERT_NE(bank, nullptr);
    // Both sides are brought to one pixel format, so that a different format in memory does not
    // count as a difference.
    EXPECT_EQ(bank->Icon.convertToFormat(QImage::Format_ARGB32), point.Icon.convertToFormat(QImage::Format_ARGB32));
}

TEST(ImgStyles, AStoredIconKeepsEveryPixelOfItsCornerColour) {
    QImage icon(4, 3, QImage::Format_ARGB32);
    // All four corners are white and opaque. If loading took a corner colour for transparent, the
    // white pixels would change and the comparison below would fail.
    icon.fill(Qt::white);
    icon.setPixelColor(1, 1, Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(icon.save(&buffer, "PNG"));
    // In XML a picture is its length as four bytes, low byte first, followed by the PNG data, all
    // in Base64. A PNG of 300 bytes would begin with 2C 01 00 00.
    QByteArray sized(4, 0);
    qToLittleEndian<std::uint32_t>(png.size(), sized.data());
    sized += png;

    TCvnGarminResources written;
    TCvnGarminResource point{.Code = 0x2F06, .Kind = TImgKind::Point};
    point.Icon = icon;
    written.AddResource(point);
    written.SaveToFile(HomePath("icon.cgr"));
    const QString xml = Styles("<POINT CODE=\"12038\">" + QString::fromLatin1(sized.toBase64()) + "</POINT>");

    // Binary file and XML are separate ways in, and both must give back the same pixels. The code
    // 12038 in the XML is 0x2F06.
    for (const bool binary : {true, false}) {
        TCvnGarminResources read;
        if (binary) {
            read.LoadFromFile(HomePath("icon.cgr"));
        } else {
            read.LoadFromXml(xml);
        }
        const TCvnGarminResource* bank = read.FindResource(TImgKind::Point, 0x2F06);
        ASSERT_NE(bank, nullptr) << binary;
        EXPECT_EQ(bank->Icon.format(), QImage::Format_ARGB32) << binary;
        EXPECT_EQ(bank->Icon, icon) << binary;
    }
}

TEST(ImgStyles, AnEntryHandedOutStaysWhileOthersAreAddedAndSorted) {
    TCvnGarminResources styles;
    styles.LoadFromXml(DefaultImgStylesXml());
    const TCvnGarminResource* road = styles.FindResource(TImgKind::Line, 0x0600);
    const TCvnGarminCodeInfo* lake = styles.FindCodeInfo(TImgKind::Area, 0x3C00);
    ASSERT_TRUE(road && lake);
    const TCvnGarminStyle* roadPen = styles.GetStyle(road->PenIndex);
    // A copy of the contents, to tell later whether the pen at the same address still holds the
    // same values.
    const TCvnGarminStyle copied = *roadPen;
    // Many more, each sorted in before or after the road.
    for (int code = 1; code < 300; ++code) {
        TCvnGarminResource added;
        added.Kind = code % 2 ? TImgKind::Line : TImgKind::Area;
        added.Code = 0x7000 + code;
        // The colour differs for each code, 1 giving (1, 0, 1) and 257 giving (1, 1, 1), so no pen
        // is shared and the list of styles grows each time.
        added.PenIndex = styles.AddStyle(TCvnPen{QColor(code % 256, code / 256, 1)});
        styles.AddResource(added);
    }
    // Addresses are compared, not values: callers keep such pointers while the table grows, so
    // neither adding nor sorting may move an entry.
    EXPECT_EQ(styles.FindResource(TImgKind::Line, 0x0600), road);
    EXPECT_EQ(road->Code, 0x0600);
    EXPECT_EQ(road->Kind, TImgKind::Line);
    EXPECT_EQ(styles.GetStyle(road->PenIndex), roadPen);
    EXPECT_TRUE(*roadPen == copied);
    EXPECT_EQ(styles.FindCodeInfo(TImgKind::Area, 0x3C00), lake);
    EXPECT_EQ(lake->Code(), 0x3C00);
}

}  // namespace
