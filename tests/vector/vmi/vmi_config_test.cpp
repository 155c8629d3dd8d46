#include "vector/vmi/vmi_config.h"

#include <QFileInfo>

#include "core/crypto/crc.h"
#include "core/graphics/display_mode.h"
#include "platform/byte_stream.h"
#include "support/test_support.h"
#include "vector/vmi/vmi_colors.h"

namespace {

using testing::ThrowsMessage;

QByteArray ConfigFile(int minScale, const std::vector<TVmiLayer>& layers, std::uint32_t version = 256) {
    ByteWriter out;
    out.U32(version).Bytes("Corvane VMI Config");
    out.U32(1).U32(4).I32(minScale);
    for (const TVmiLayer& layer : layers) {
        const QByteArray blob = VmiLayerToBlob(layer);
        out.U32(2).U32(blob.size()).Bytes(blob);
    }
    out.U32(7).U32(8).F64(2.5);
    out.U32(3).U32(2).U16(7);  // a background of the wrong size is passed over
    return out.Data();
}

TVmiLayer RoadLayer() {
    TVmiLayer layer;
    layer.Name = "\\USA\\Roads\\Local Roads";
    layer.Color = 0x123456;
    layer.Display = false;
    layer.RoadNames = true;
    layer.RoadNameMaxScale = 50000;
    layer.FrameWeight = 1.5;
    layer.LabelVisible = true;
    layer.LabelBackColor = 0xFFFFFF;
    return layer;
}

TEST(VmiLayerBlob, RoundTripsAndHasItsLength) {
    const TVmiLayer layer = RoadLayer();
    const QByteArray blob = VmiLayerToBlob(layer);
    EXPECT_EQ(blob.size(), layer.Name.size() + 96);
    EXPECT_EQ(ReadVmiLayerInfo(blob), layer);
}

TEST(VmiLayerBlob, CrcGuardsTheBlob) {
    QByteArray blob = VmiLayerToBlob(RoadLayer());
    blob[10] = static_cast<char>(blob[10] ^ 1);
    EXPECT_THAT([&] { ReadVmiLayerInfo(blob); }, ThrowsMessage<EVmiLayer>("CRC error in map layer information"));
    blob[1] = static_cast<char>(blob[1] & ~0x10);  // flag bit 12 off
    EXPECT_NO_THROW(ReadVmiLayerInfo(blob));
}

TEST(VmiLayerBlob, DamagedBlobs) {
    ByteWriter nameAndColour;
    nameAndColour.U32(0x11).I32(4).Bytes("Road").I32(255);
    const TVmiLayer plain = ReadVmiLayerInfo(nameAndColour.Data());
    TVmiLayer expected;
    expected.Name = "Road";
    expected.Color = 255;
    expected.Display = false;
    expected.Overlay = false;
    EXPECT_EQ(plain, expected);

    EXPECT_THAT([] { ReadVmiLayerInfo("abc"); }, ThrowsMessage<EVmiLayer>("Invalid map layer information"));
    ByteWriter longName;
    longName.U32(0x1).I32(400).Bytes("Road");
    EXPECT_THAT([&] { ReadVmiLayerInfo(longName.Data()); }, ThrowsMessage<EVmiLayer>("Corrupt map layer information"));
    ByteWriter shortStyle;
    shortStyle.U32(0x200).Fill(40);
    EXPECT_THAT([&] { ReadVmiLayerInfo(shortStyle.Data()); },
                ThrowsMessage<EVmiLayer>("Corrupt map layer information"));
}

TEST(VmiLayerBlob, OlderStyleShowsLabels) {
    ByteWriter blob;
    blob.U32(0x100 | 0x2000).Fill(8).I32(-1).Fill(52);
    const TVmiLayer layer = ReadVmiLayerInfo(blob.Data());
    EXPECT_TRUE(layer.RoadNames);
    EXPECT_TRUE(layer.LabelVisible);
    EXPECT_EQ(layer.LabelBackColor, 0xFFFFFF);
    EXPECT_TRUE(layer.Display);
}

TEST(VmiLayerStyle, OverrideOnlyForAColourAboveZero) {
    TVmiLayer layer;
    for (const auto& [color, override, shown] : {std::tuple{0, 0, -1}, {255, -1, 255}, {-5, 0, -1}}) {
        layer.Color = color;
        VmiLayerStyle base{};
        base.Reserved = 77;
        const VmiLayerStyle style = VmiLayerToStyle(layer, base, false);
        EXPECT_EQ(style.OverrideColor, override) << color;
        EXPECT_EQ(style.Color, shown) << color;
        EXPECT_EQ(style.Reserved, 77);
    }
}

TEST(VmiLayerStyle, NightAdaptsTheColours) {
    TVmiLayer layer;
    layer.Color = 0xFFFFFF;
    layer.RoadNameColor = 0xFFFFFF;
    SetDisplayMode(DisplayMode::Night);
    const VmiLayerStyle night = VmiLayerToStyle(layer);
    SetDisplayMode(DisplayMode::Day);
    const VmiLayerStyle day = VmiLayerToStyle(layer);
    EXPECT_EQ(day.Color, 0xFFFFFF);
    EXPECT_NE(night.Color, 0xFFFFFF);
    EXPECT_EQ(night.Color, night.RoadNameColor);
}

TEST(VmiScaleConfig, ReadsAFileAndRefusesOthers) {
    TVmiScaleConfig config;
    config.LoadFromFile(WriteHomeFile("day.cvc", ConfigFile(50000, {RoadLayer()})));
    EXPECT_EQ(config.MinScale, 50000);
    EXPECT_EQ(config.DetailFactor, 2.5);
    EXPECT_EQ(config.Background, 0);
    ASSERT_NE(FindVmiLayer(config, "\\usa\\roads\\LOCAL ROADS"), nullptr);
    EXPECT_EQ(*FindVmiLayer(config, "\\USA\\Roads\\Local Roads"), RoadLayer());

    for (const QByteArray& bad : {ConfigFile(0, {}, 255), ConfigFile(0, {}).left(10), QByteArray(30, 'x'),
                                  ConfigFile(0, {}) + QByteArray("\x09\0\0\0\x05\0\0\0\x01", 9)}) {
        TVmiScaleConfig other;
        EXPECT_THAT([&] { other.LoadFromFile(WriteHomeFile("bad.cvc", bad)); },
                    ThrowsMessage<ECorvane>("Invalid VMI Configuration File"));
    }
}

TEST(VmiConfig, PicksTheConfigurationForTheScale) {
    const QString folder = HomePath("config");
    QDir().mkpath(folder);
    WriteHomeFile("config/a.CVC", ConfigFile(200000, {}));
    WriteHomeFile("config/b.cvc", ConfigFile(0, {}));
    WriteHomeFile("config/c.CVC", ConfigFile(50000, {}));
    WriteHomeFile("config/short.CVC", "short");
    WriteHomeFile("config/notes.txt", ConfigFile(1, {}));
    TVmiConfig config;
    int changes = 0;
    config.OnChange = [&] { ++changes; };
    config.LoadFolder(folder);
    EXPECT_EQ(config.Current(), nullptr);
    // The short file and the one of another extension are left out: each would be in force at 10000.
    const struct {
        int Scale;
        int MinScale;
        const char* File;
    } cases[] = {{10000, 0, "b.cvc"},
                 {50000, 0, "b.cvc"},
                 {60000, 50000, "c.CVC"},
                 {1000000, 200000, "a.CVC"},
                 {200000, 50000, "c.CVC"}};
    for (const auto& c : cases) {
        config.SetScale(c.Scale);
        ASSERT_NE(config.Current(), nullptr);
        EXPECT_EQ(config.Current()->MinScale, c.MinScale) << c.Scale;
        EXPECT_EQ(QFileInfo(config.Current()->FileName).fileName(), c.File) << c.Scale;
    }
    EXPECT_EQ(changes, 4);
    config.LoadFolder(HomePath("nowhere"));
    config.SetScale(10000);
    EXPECT_EQ(config.Current(), nullptr);
}

TEST(VmiColorList, InheritsFromTheNearestAncestor) {
    const TVmiColorList& list = VmiColorList();
    EXPECT_EQ(list.Count(), 64u);
    const TVmiLayerColors* cemetery = list.FindColor("\\usa\\landmark\\cemetery");
    const TVmiLayerColors* landmark = list.FindColor("\\USA\\Landmark");
    ASSERT_TRUE(cemetery && landmark);
    EXPECT_EQ((*cemetery)[0], -1);
    EXPECT_EQ((*cemetery)[1], (*landmark)[1]);
    EXPECT_EQ((*cemetery)[2], (*landmark)[2]);
    EXPECT_EQ((*cemetery)[3], 192 + 192 * 256 + 192 * 65536);
    EXPECT_EQ((*cemetery)[4], -1);
    const TVmiLayerColors* roads = list.FindColor("\\USA\\Roads\\Major Highways");
    ASSERT_TRUE(roads);
    EXPECT_EQ(*roads, (TVmiLayerColors{0, 0, 255 + 255 * 256 + 226 * 65536, 170, 0}));
    EXPECT_EQ(list.FindColor("\\USA\\Nowhere"), nullptr);
}

TEST(VmiColorList, ReadsQuotedFieldsAndLeavesBadColoursUnset) {
    TVmiColorList list;
    list.LoadFromText("Top,,\"1,2,3\",,,\r\n\"Top\\Sub Layer\",\"9,9\",,,\"4,5,x\",\"0,0,1\"\r\nshort,\"1,1,1\"\r\n");
    const TVmiLayerColors* sub = list.FindColor("\\Top\\Sub Layer");
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(*sub, (TVmiLayerColors{-1, 1 + 2 * 256 + 3 * 65536, -1, -1, 65536}));
    EXPECT_EQ(*list.FindColor("\\short"), (TVmiLayerColors{-1, -1, -1, -1, -1}));
}

}  // namespace
