/*
 * Loads sample maps through TGarminImgFile and compares bounds, levels, object counts, labels and
 * positions with the values in expected.json. The parameterised fixture loads one sample before
 * each of its tests; the free tests cover opening without decoding, a keyed file, cut and damaged
 * files, and label text. Open gives a description of the map, while LoadFromFile fills the
 * subdivisions that hold points, lines and polygons. Positions pass when they lie within one map
 * unit of the expected ones.
 */
#include <QJsonArray>
#include <QJsonObject>

#include "core/units/display_settings.h"
#include "platform/files.h"
#include "support/test_support.h"
#include "vector/img/img_file.h"
#include "vector/img/img_labels.h"
#include "vector/img/img_styles.h"

namespace {

// The full circle divided into 2^24 steps: about 0.0000215 degrees, or 2.4 m of latitude.
constexpr double OneMapUnit = 360.0 / (1 << 24);

// Codes are hexadecimal text in the JSON; text that is not a number gives 0.
int CodeOf(const QJsonValue& value) {
    return value.toString().toInt(nullptr, 16);
}

// The pair gives latitude first, the reverse of the QPointF positions, whose x is the longitude. A
// missing value reads as 0, 0 without an error here.
TLatLong PositionOf(const QJsonValue& value) {
    const QJsonArray pair = value.toArray();
    return {pair[0].toDouble(), pair[1].toDouble()};
}

void ExpectNear(const QPointF& lonLat, const TLatLong& expected, const QString& what) {
    // The expected values carry six decimals, a twentieth of a map unit.
    EXPECT_NEAR(lonLat.y(), expected.Latitude, OneMapUnit) << what.toStdString();
    EXPECT_NEAR(lonLat.x(), expected.Longitude, OneMapUnit) << what.toStdString();
}

class ImgSampleTest : public testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        REQUIRE_SAMPLES();
        const QJsonObject all = ReadSampleJson("img/expected.json").object();
        expected_ = all.value(GetParam()).toObject();
        // An entry may name another file's entry as the one with its values. The name is followed
        // once, so the entry it leads to must hold the values itself.
        if (expected_.contains("same_map_as"))
            expected_ = all.value(expected_.value("same_map_as").toString()).toObject();
        file_.SetResources(&resources_);
        file_.LoadFromFile(SamplePath(QString("img/") + GetParam()));
    }

    // Calls the predicate for the groups of zoom level 0 until it accepts one, and returns that
    // group or null. A predicate that keeps returning false turns this into a plain walk over the
    // level, which the point search below relies on.
    const TGarminImgFileGroupDef* GroupOfLevel0(const std::function<bool(const TGarminImgFileGroupDef&)>& has) const {
        for (const TGarminImgFileGroupDef& group : file_.Subdivisions()) {
            if (group.ZoomLevel == 0 && has(group)) return &group;
        }
        return nullptr;
    }

    QJsonObject expected_;
    // file_ is given the address of these styles. Members are destroyed in reverse order, so
    // declaring the styles first keeps them alive until the file is gone.
    TCvnGarminResources resources_;
    TGarminImgFile file_;
};

TEST_P(ImgSampleTest, ReadsTheBoundsWholeAndForTheLibrary) {
    // The library registers a map by its directory and TRE alone, without decoding the objects.
    TGarminImgFile summary;
    // No styles are set on this file, unlike in SetUp: Open has to do without them.
    const TGarminImgDescriptionX description = summary.Open(SamplePath(QString("img/") + GetParam()));
    const QJsonArray box = expected_.value("south_west_north_east").toArray();
    for (const TLatLongBox& bounds : {file_.MapBounds, description.Bounds}) {
        EXPECT_NEAR(bounds.South, box[0].toDouble(), OneMapUnit);
        EXPECT_NEAR(bounds.West, box[1].toDouble(), OneMapUnit);
        EXPECT_NEAR(bounds.North, box[2].toDouble(), OneMapUnit);
        EXPECT_NEAR(bounds.East, box[3].toDouble(), OneMapUnit);
    }
}

TEST_P(ImgSampleTest, CountsTheObjectsOfEachLevel) {
    const QJsonArray levels = expected_.value("levels").toArray();
    // Stops the test on a mismatch, because the loop indexes Levels() by the expected count and
    // would read past a shorter list.
    ASSERT_EQ(file_.Levels().size(), std::size_t(levels.size()));
    for (int i = 0; i < levels.size(); ++i) {
        const QJsonObject level = levels[i].toObject();
        const int zoom = level.value("level").toInt();
        EXPECT_EQ(file_.Levels()[i].ZoomLevel, zoom);
        EXPECT_EQ(file_.Levels()[i].BitsPerCoord, level.value("bits").toInt());
        // The counts are asked for by zoom level, not by the position i in the list.
        EXPECT_EQ(file_.CountPoints(zoom), level.value("points").toInt()) << "level " << zoom;
        EXPECT_EQ(file_.CountPolylines(zoom), level.value("lines").toInt()) << "level " << zoom;
        EXPECT_EQ(file_.CountPolygons(zoom), level.value("polygons").toInt()) << "level " << zoom;
    }
}

TEST_P(ImgSampleTest, GivesLabelsAndPositions) {
    for (const QJsonValue& value : expected_.value("level0_sample_points").toArray()) {
        const QJsonObject sample = value.toObject();
        const QString label = sample.value("label").toString();
        const TLatLong expected = PositionOf(sample.value("first"));
        // Of the points of that type and label, the nearest.
        const TCvnGarminPoint* found = nullptr;
        // Plain degrees, with longitude not shortened for the latitude. That is enough to rank
        // candidates of one label; the position itself is checked by ExpectNear.
        const auto distance = [&](const TCvnGarminPoint& point) {
            return std::hypot(point.Position.y() - expected.Latitude, point.Position.x() - expected.Longitude);
        };
        // The lambda returns false so that all groups of the level are visited: a nearer point of
        // the same type and label may lie in a later one. The result is kept in found, and the
        // returned group is ignored.
        GroupOfLevel0([&](const TGarminImgFileGroupDef& group) {
            for (const TCvnGarminPoint& point : group.PointList) {
                if (point.Code != CodeOf(sample.value("type")) || CleanImgLabel(point.Label) != label) continue;
                if (!found || distance(point) < distance(*found)) found = &point;
            }
            return false;
        });
        ASSERT_NE(found, nullptr) << label.toStdString();
        ExpectNear(found->Position, expected, label);
    }
    for (const char* kind : {"level0_sample_lines", "level0_sample_polygons"}) {
        const bool areas = QString(kind).endsWith("polygons");
        for (const QJsonValue& value : expected_.value(kind).toArray()) {
            const QJsonObject sample = value.toObject();
            const QString label = sample.value("label").toString();
            const TLatLong first = PositionOf(sample.value("first"));
            const TCvnGarminPolyline* found = nullptr;
            GroupOfLevel0([&](const TGarminImgFileGroupDef& group) {
                for (const TCvnGarminPolyline& object : areas ? group.PolygonList : group.PolylineList) {
                    // The expected type of a line or polygon is the high byte of its code, so 06
                    // is sought as 0x0600. Points are compared with the expected number as it
                    // stands.
                    if (object.Code != CodeOf(sample.value("type")) * 256 || CleanImgLabel(object.Label) != label)
                        continue;
                    // Two map units are enough to tell objects of the same type and label apart;
                    // the stricter limit of one unit is applied after the search.
                    if (std::abs(object.Vertices.front().y() - first.Latitude) < 2 * OneMapUnit &&
                        std::abs(object.Vertices.front().x() - first.Longitude) < 2 * OneMapUnit)
                        found = &object;
                }
                return found != nullptr;
            });
            ASSERT_NE(found, nullptr) << label.toStdString();
            // The rings of areas do not repeat their first vertex; the expected values do.
            const int vertices = sample.value("vertices").toInt() - (areas ? 1 : 0);
            EXPECT_EQ(int(found->Vertices.size()), vertices) << label.toStdString();
            ExpectNear(found->Vertices.front(), first, label);
            // The last vertex listed for a ring is its first one again, which the object does not
            // hold, so the ends are compared for lines alone.
            if (!areas) ExpectNear(found->Vertices.back(), PositionOf(sample.value("last")), label);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Samples, ImgSampleTest,
                         testing::Values("monaco_6bit.img", "helsinki_latin1.img", "monaco_route.img",
                                         "monaco_route_gmapsupp.img"),
                         [](const auto& info) { return QString(info.param).section('.', 0, 0).toStdString(); });

TEST(ImgReader, DescribesAMapWithoutDecodingIt) {
    REQUIRE_SAMPLES();
    TGarminImgFile file;
    const TGarminImgDescriptionX description = file.Open(SamplePath("img/helsinki_latin1.img"));
    EXPECT_NEAR(description.Bounds.North, 60.179114, OneMapUnit);
    EXPECT_FALSE(description.Copyright.isEmpty());
    EXPECT_EQ(description.ScaleMin, 0);
    EXPECT_EQ(description.ScaleMax, LevelMaxScale(17));
    // Shows that nothing was decoded: the description came without any subdivision being filled.
    EXPECT_EQ(file.Subdivisions().size(), 0u);
}

TEST(ImgReader, ReadsAFileUnderAnXorKeyAsItsPlainTwin) {
    REQUIRE_SAMPLES();
    QByteArray bytes = ReadWholeFile(SamplePath("img/monaco_6bit.img"));
    // The first byte holds the key itself and each later byte is combined with it, so a plain 0x44
    // is stored as 0x1E.
    bytes[0] = char(0x5A);
    for (qsizetype i = 1; i < bytes.size(); ++i) bytes[i] = char(bytes[i] ^ 0x5A);
    TCvnGarminResources resources;
    TGarminImgFile plain, keyed;
    plain.SetResources(&resources);
    keyed.SetResources(&resources);
    plain.LoadFromFile(SamplePath("img/monaco_6bit.img"));
    keyed.LoadFromFile(WriteHomeFile("keyed.img", bytes));
    EXPECT_EQ(keyed.CountPolylines(0), plain.CountPolylines(0));
    EXPECT_EQ(keyed.VertexCount, plain.VertexCount);
}

TEST(ImgReader, RefusesEveryCutOfAFileAndSaysSo) {
    REQUIRE_SAMPLES();
    const QByteArray bytes = ReadWholeFile(SamplePath("img/monaco_route.img"));
    TCvnGarminResources resources;
    TGarminImgFile whole;
    whole.SetResources(&resources);
    whole.LoadFromFile(SamplePath("img/monaco_route.img"));
    // Without lines in the whole map, the comparison of counts below would hold even for a refused
    // file.
    ASSERT_GT(whole.CountPolylines(0), 0);
    // The sample's parts, in the order stored: RGN, TRE, LBL, NET up to byte 69866, then its routing nodes up to byte
    // 105535 and 451 bytes of padding. The nodes are never read, so a cut into them loses nothing that is drawn.
    for (const qsizetype size :
         {qsizetype(1), qsizetype(600), qsizetype(2000), bytes.size() / 3, qsizetype(69000), bytes.size() - 1000}) {
        // Of the six sizes the last alone, about 105,000 bytes, lies past this limit; a third of
        // the file is about 35,300.
        const bool intoNodes = size > 69866;
        TGarminImgFile file;
        file.SetResources(&resources);
        // A cut map is refused when it is opened, with a message that names the file, and never drawn as a part of
        // itself.
        const QString cut = WriteHomeFile("cut.img", bytes.first(size));
        QString message;
        try {
            file.Open(cut);
        } catch (const ECorvane& error) {
            message = error.Message();
        }
        // Loading is tried even after Open has refused the file, on the same object, to show that
        // the refused load leaves no lines behind. Its message counts only if Open gave none.
        try {
            file.LoadFromFile(cut);
        } catch (const ECorvane& error) {
            if (message.isEmpty()) message = error.Message();
        }
        EXPECT_EQ(file.CountPolylines(0), intoNodes ? whole.CountPolylines(0) : 0) << size;
        // A cut into the nodes leaves the message empty, so contains() is false there and has to
        // be true for the other cuts.
        EXPECT_EQ(message.contains("cut.img"), !intoNodes) << size << ": " << message.toStdString();
    }
}

TEST(ImgReader, DecodesADamagedFileWithinBounds) {
    REQUIRE_SAMPLES();
    const QByteArray sound = ReadWholeFile(SamplePath("img/monaco_route.img"));
    TCvnGarminResources resources;
    // A fixed seed makes the damage the same in each run. It carries on from one variant to the
    // next, so the variants are damaged in different places.
    std::uint32_t seed = 12345;
    for (int variant = 0; variant < 12; ++variant) {
        QByteArray bytes = sound;
        // Damage a run of bytes in the subfile headers, the subdivisions and the objects.
        for (int i = 0; i < 200; ++i) {
            seed = seed * 1103515245 + 12345;
            // The position lies from 3072 to the last byte, so the start of the file stays intact.
            // Position and value are taken from the upper bits of the seed, as the low bits of
            // such a generator repeat after short cycles.
            const qsizetype at = 3072 + qsizetype(seed >> 8) % (bytes.size() - 3072);
            bytes[at] = char(seed >> 24);
        }
        TGarminImgFile file;
        file.SetResources(&resources);
        // Refusing the damaged file and decoding what is left of it both pass; what counts is the
        // number of vertices afterwards.
        try {
            file.LoadFromFile(WriteHomeFile("damaged.img", bytes));
        } catch (const ECorvane&) {
        }
        // At most 2.25 vertices for each byte of the file, plus 2: a file of 1000 bytes may give
        // 2252. A decoder that ran on past its data would exceed this, and a negative count
        // becomes a huge one in the cast and fails as well.
        EXPECT_LE(std::size_t(file.VertexCount), std::size_t(bytes.size()) * 9 / 4 + 2) << variant;
    }
}

TEST(ImgLabels, DecodesSixBitText) {
    struct TCase {
        QByteArray Bytes;
        QString Text;
    };
    // Codes are six bits wide, high bits first. 04 2C C0 splits into 1, 2 and 0x33: A, B and an
    // end mark. In the last case B8 24 9C 36 29 A2 gives 0x2E (the shield), 2 (B), 0x12 (R), 0x1C
    // (symbol shift), 0x0D (the hyphen), then 0x22, 0x26, 0x22 for 262. The symbol shift holds for
    // one character: in SEE: A;B the code 0 after the colon is a space again, not @.
    const TCase cases[] = {
        {QByteArray("\x04\x2C\xC0", 3), "AB"},
        // Lower-case shift, then a; symbol shift, then 0x00 (@); a shield code stays as its control character.
        {QByteArray::fromHex("6C1700AB0FFF"), "a@" + QString(QChar(0x01))},
        // The symbols past the slash: underscore, colon and semicolon.
        {QByteArray::fromHex("20F49315CBD204324E1FFFFF"), "HORSE_RACING"},
        {QByteArray::fromHex("4C515C68005C6C2FFF"), "SEE: A;B"},
        // Shield 5 (code 0x2E) before a road number, as an eight-bit map stores it.
        {QByteArray::fromHex("B8249C3629A2FFFFFF"), QChar(0x05) + QString("BR-262")},
    };
    for (const TCase& c : cases) {
        // Three filler bytes move the text to offset 3, since a label cannot be asked for at
        // offset 0.
        EXPECT_EQ(TGarminLabelTable(QByteArray(3, 0) + c.Bytes, 6, 1252, 0).GetLabel(3), c.Text)
            << c.Bytes.toHex().toStdString();
    }
    // Offset 0 is no label, whatever lies there.
    EXPECT_EQ(TGarminLabelTable(QByteArray("\x04\x2C\xC0", 3), 6, 1252, 0).GetLabel(0), "");
    // In coding 9 a label is one byte per character up to a zero byte; offset 4 is the D after the
    // first zero.
    EXPECT_EQ(TGarminLabelTable(QByteArray("ABC\0DEF\0", 8), 9, 1252, 0).GetLabel(4), "DEF");
    // The offset multiplier scales every offset.
    EXPECT_EQ(TGarminLabelTable(QByteArray("ABC\0DEF\0", 8), 9, 1252, 2).GetLabel(1), "DEF");
    // Under coding 10 the label comes back empty although text lies at offset 1.
    EXPECT_EQ(TGarminLabelTable(QByteArray("\0ABC\0", 5), 10, 1252, 0).GetLabel(1), "");
    // An offset past the end of the table, here 9 in 4 bytes, gives an empty label instead of a
    // read outside the data.
    EXPECT_EQ(TGarminLabelTable(QByteArray("ABC\0", 4), 9, 1252, 0).GetLabel(9), "");
}

TEST(ImgLabels, SixBitMapKeepsItsSymbols) {
    REQUIRE_SAMPLES();
    TCvnGarminResources resources;
    TGarminImgFile file;
    file.SetResources(&resources);
    file.LoadFromFile(SamplePath("img/monaco_6bit.img"));
    EXPECT_TRUE(file.GetInfoText().contains("CONTRIBUTORS. SEE: HTTP://WIKI.OPENSTREETMAP.ORG/INDEX.PHP/ATTRIBUTION"))
        << file.GetInfoText().toStdString();
    int found = 0;
    // The semicolon in the label sought is a character that six-bit text reaches through the
    // symbol shift, so a decoder without it would find no match.
    for (const TGarminImgFileGroupDef& group : file.Subdivisions()) {
        for (const TCvnGarminPoint& point : group.PointList)
            found += PointLabelText(point.Code, point.Label) == "CONVENIENCE;DOITYOURSELF";
    }
    EXPECT_GT(found, 0);
}

TEST(ImgLabels, CleansAndConvertsFeet) {
    // A control character in front is dropped and the text after it kept, while 0x1D behind text
    // ends the label there.
    EXPECT_EQ(CleanImgLabel(QChar(0x1D) + QString("Main")), "Main");
    EXPECT_EQ(CleanImgLabel("Main" + QString(QChar(0x1D)) + "Street"), "Main");
    EXPECT_EQ(CleanImgLabel("I-95"), "I-95");
    EXPECT_EQ(CleanImgLabel(QString(QChar(0x2)) + "12.5"), "12.5");
    // The label functions take the unit from this shared setting, so it has to be set before the
    // cases run.
    SetDepthUnits(TDepthUnits::Metres);
    struct TCase {
        QString (*Text)(int, const QString&);
        int Code;
        QString Label, Shown;
    };
    // Depths and heights are stored in feet: 100 becomes 30.48 and is shown as 30, -10 becomes -3,
    // and 12.5 becomes 3.81, shown with its one decimal as 3.8. A line of code 0x0600 keeps its
    // number, since it is no depth, and text that is not a number stays as it is.
    const TCase cases[] = {
        {LineLabelText, 0x2300, "100", "30"},        {PointLabelText, 0x6300, "-10", "-3"},
        {PointLabelText, 0x1C0B, "12.5", "3.8"},     {LineLabelText, 0x0600, "100", "100"},
        {AreaLabelText, 0x2300, "Pier 7", "Pier 7"},
    };
    for (const TCase& c : cases) EXPECT_EQ(c.Text(c.Code, c.Label), c.Shown) << c.Label.toStdString();
    // With feet chosen, the stored number is shown unconverted.
    SetDepthUnits(TDepthUnits::Feet);
    EXPECT_EQ(LineLabelText(0x2300, "100"), "100");
}

}  // namespace
