#include "platform/byte_stream.h"
#include "support/test_support.h"
#include "support/vector/gmf_fixtures.h"
#include "vector/vmi/data_set_options.h"
#include "vector/vmi/map_layers.h"
#include "vector/vmi/vmi_globals.h"
#include "vector/vmi/vmi_search.h"

namespace {

using testing::ThrowsMessage;

TCvnMapLayer Layer(const QString& name, int color) {
    TCvnMapLayer layer;
    layer.Name = name;
    layer.Color = color;
    return layer;
}

TEST(MapLayers, FileKeepsLayersFontsAndDetail) {
    TCvnMapLayers layers;
    layers.AddLayer(Layer("\\USA\\Roads\\Local Roads", 255));
    layers.AddLayer(Layer("\\USA\\Water\\Major", WithoutOverride(0x00FF00)));
    layers.MinScale = 25000;
    layers.DetailFactor = 3;
    layers.RoadFont.setPointSize(9);
    VmiGlobals().BackgroundColor = 0x102030;
    const QString path = HomePath("config.cvc");
    layers.SaveToFile(path);

    VmiGlobals().BackgroundColor = 0;
    TCvnMapLayers read;
    read.LoadFromFile(path);
    ASSERT_EQ(read.Layers().size(), 2u);
    EXPECT_EQ(*read.Layers()[1], *layers.Layers()[1]);
    EXPECT_EQ(read.MinScale, 25000);
    EXPECT_EQ(read.DetailFactor, 3);
    EXPECT_EQ(read.RoadFont.pointSize(), 9);
    EXPECT_EQ(read.AreaFont.family(), "Arial");
    EXPECT_EQ(VmiGlobals().BackgroundColor, 0x102030);

    TVmiScaleConfig config;
    config.LoadFromFile(path);
    EXPECT_EQ(config.Layers.size(), 2u) << "the engine's configurations read the same files";
}

TEST(MapLayers, LoadingUpdatesKnownLayersInTheirPlace) {
    TCvnMapLayers file;
    file.AddLayer(Layer("B", 7));
    const QString path = HomePath("b.cvc");
    file.SaveToFile(path);
    TCvnMapLayers layers;
    layers.AddLayer(Layer("A", 1));
    layers.AddLayer(Layer("b", 2));
    layers.AddLayer(Layer("C", 3));
    const TCvnMapLayer* b = layers.FindLayer("B");
    layers.LoadConfigFile(path);
    EXPECT_EQ(layers.ConfigFile, path);
    ASSERT_EQ(layers.Layers().size(), 3u);
    EXPECT_EQ(layers.Layers()[1].get(), b);
    EXPECT_EQ(b->Color, 7);
    EXPECT_THAT([&] { layers.LoadFromFile(WriteHomeFile("x.cvc", "short")); },
                ThrowsMessage<ECorvane>("Invalid VMI Configuration File"));
    EXPECT_EQ(layers.Layers().size(), 3u);
}

TEST(MapLayers, UpdateLimitsDetailAndRewritesTheFileFirst) {
    TCvnMapLayers layers;
    layers.ConfigFile = HomePath("in_use.cvc");
    layers.AddLayer(Layer("Road", 1));
    layers.SaveToFile(layers.ConfigFile);
    layers.FindLayer("Road")->Color = 99;
    int seenColor = 0;
    layers.OnUpdate = [&] {
        TVmiScaleConfig config;
        config.LoadFromFile(layers.ConfigFile);
        seenColor = config.Layers.at(0).Color;
    };
    const struct {
        double Factor, Size, StoredFactor, StoredSize;
    } cases[] = {{0.001, 20, 0.01, 10}, {500, 0.01, 100, 0.1}, {2, 3, 2, 3}};
    for (const auto& c : cases) {
        layers.DetailFactor = c.Factor;
        layers.DetailSize = c.Size;
        layers.UpdateMap();
        EXPECT_EQ(layers.DetailFactor, c.StoredFactor);
        EXPECT_EQ(layers.DetailSize, c.StoredSize);
    }
    EXPECT_EQ(seenColor, 99);
}

TEST(MapLayers, SettingsRestoreWhatOkWrote) {
    TCvnMapLayers layers;
    layers.SetSettingsKey(AppSettings("Overlay\\VMI"));
    layers.AddLayer(Layer("\\USA\\Roads\\Local Roads", 255));
    layers.LandmarkImages = "/data/icons";
    layers.DetailSize = 2;
    layers.SaveToSettings();
    layers.ClearLayers();
    layers.AddLayer(Layer("Later", 1));
    layers.LandmarkImages.clear();
    layers.DetailSize = 5;
    layers.LoadFromSettings();
    ASSERT_EQ(layers.Layers().size(), 1u);
    EXPECT_EQ(layers.Layers()[0]->Name, "\\USA\\Roads\\Local Roads");
    EXPECT_EQ(layers.Layers()[0]->Color, 255);
    EXPECT_EQ(layers.LandmarkImages, "/data/icons");
    EXPECT_EQ(layers.DetailSize, 2);
}

TEST(DataSetOptions, LandmarksAndRoadColours) {
    TGmfDataSetOptions canada(CanadaDataSet());
    bool draw = true;
    VmiLayerStyle style{};
    canada.GetLayerVisibility("\\canada\\landmarks\\Library", draw, style);
    EXPECT_TRUE(draw) << "override off";
    canada.OverrideLandmarks = true;
    canada.GetLayerVisibility("\\canada\\landmarks\\Library", draw, style);
    EXPECT_FALSE(draw);
    draw = true;
    canada.GetLayerVisibility("\\Canada\\Other\\Library", draw, style);
    EXPECT_TRUE(draw);

    const struct {
        const TDataSetKind& Kind;
        const char* Layer;
        int Color;
        int ExpectedColor;
        int ExpectedFlag;
    } cases[] = {
        {CanadaDataSet(), "\\Canada\\Roads\\Streets", 0x123, 0x123, 0},
        {NorthAmericaDataSet(), "\\USA\\Roads\\Local Roads", 0x456, 0x456, -1},
        {TeleAtlasDataSet(), "\\TeleAtlas\\Roads\\Level 3", 0, -1, 0},
        {TeleAtlasDataSet(), "\\TeleAtlas\\Roads\\Level 3", 0x789, 0x789, -1},
    };
    for (const auto& c : cases) {
        TGmfDataSetOptions options(c.Kind);
        options.OverrideColors = true;
        for (const QString& road : options.Kind().Buttons.back().RoadClasses) options.SetRoadColor(road, c.Color);
        for (const auto& button : options.Kind().Buttons) {
            if (button.RoadClasses.contains(QString(c.Layer).section('\\', -1)))
                options.SetRoadColor(QString(c.Layer).section('\\', -1), c.Color);
        }
        VmiLayerStyle roadStyle{};
        roadStyle.Color = -1;
        bool shown = true;
        options.GetLayerVisibility(c.Layer, shown, roadStyle);
        EXPECT_EQ(roadStyle.Color, c.ExpectedColor) << c.Layer;
        EXPECT_EQ(roadStyle.OverrideColor, c.ExpectedFlag) << c.Layer;
    }
}

TEST(DataSetOptions, SettingsOutliveTheOptions) {
    for (const TDataSetKind* kind : {&CanadaDataSet(), &NorthAmericaDataSet(), &TeleAtlasDataSet()}) {
        const Settings key = AppSettings("VMI\\Overlay\\Test");
        const QString landmark = kind->LandmarkClasses.front().first;
        const QString road = kind->RoadColors.front().first;
        {
            TGmfDataSetOptions options(*kind);
            options.LoadSettings(key);
            options.OverrideColors = true;
            options.AutoQuery = false;
            options.SetLandmarkValue(landmark, 0);
            options.SetRoadColor(road, 0x010203);
        }
        TGmfDataSetOptions again(*kind);
        again.LoadSettings(key);
        EXPECT_TRUE(again.OverrideColors);
        EXPECT_FALSE(again.OverrideLandmarks);
        EXPECT_FALSE(again.AutoQuery);
        EXPECT_EQ(again.LandmarkValue(landmark), 0);
        EXPECT_EQ(again.RoadColor(road), 0x010203);
        key.DeleteKey();
    }
}

TEST(AddressSearch, PreparesQueries) {
    const struct {
        TAddressPage Page;
        bool WholeWords;
        bool English;
        TAddressQuery Typed;
        TAddressQuery Sent;
    } cases[] = {
        {TAddressPage::Cities, false, true, {{}, {}, "Bonn", "", ""}, {{}, {}, "Bonn*", "", ""}},
        {TAddressPage::Cities, true, true, {{}, {}, "Bonn", "NY", " us "}, {{}, {}, "Bonn", "New York*", "USA*"}},
        {TAddressPage::Cities,
         true,
         true,
         {{}, {}, "Leeds", "England", "UK"},
         {{}, {}, "Leeds", "Inghilterra*", QString::fromLatin1("Vereinigtes K\xf6nigreich*")}},
        {TAddressPage::Cities, true, false, {{}, {}, "Leeds", "England", ""}, {{}, {}, "Leeds", "England*", ""}},
        {TAddressPage::Streets, true, true, {"Main St", "9", "Pa*", "", "US"}, {"Main St", "9*", "Pa*", "", "USA*"}},
        {TAddressPage::Streets, false, true, {"Main St", "", "Paris", "", ""}, {"Main St*", "", "Paris*", "", ""}},
    };
    for (const auto& c : cases) {
        const TAddressQuery sent = PrepareAddressQuery(c.Typed, c.Page, c.WholeWords, c.English);
        EXPECT_EQ(sent.Street, c.Sent.Street);
        EXPECT_EQ(sent.District, c.Sent.District);
        EXPECT_EQ(sent.City, c.Sent.City);
        EXPECT_EQ(sent.State, c.Sent.State);
        EXPECT_EQ(sent.Country, c.Sent.Country);
    }
}

TEST(AddressSearch, ParsesFiltersAndDropsRepeats) {
    const QString answer =
        "Germany\nNRW\nBonn\n7.1\n50.7\n"
        "Germany\nNRW\nBonnheim\n7.2\n50.8\n"
        "Germany\nNRW\nBonn Beuel\n7.3\n50.9\n"
        "germany\nnrw\nBONN\n7.4\n51.0";
    const auto filtered = ParseAddressAnswer(answer, TAddressPage::Cities, true, {{}, {}, "Bonn", "", ""}, true);
    ASSERT_EQ(filtered.size(), 2u);
    EXPECT_EQ(filtered[0].City, "Bonn");
    EXPECT_EQ(filtered[0].Position, (TLatLong{50.7, 7.1}));
    EXPECT_EQ(filtered[1].City, "Bonn Beuel");
    EXPECT_EQ(ParseAddressAnswer(answer, TAddressPage::Cities, true, {{}, {}, "Bo*", "", ""}, true).size(), 3u);

    const auto uk =
        ParseAddressAnswer(QString::fromLatin1("Vereinigtes K\xf6nigreich\nInghilterra\nLeeds\n-1.5\n53.8\n"),
                           TAddressPage::Cities, true, {}, false);
    ASSERT_EQ(uk.size(), 1u);
    EXPECT_EQ(uk[0].Country, "United Kingdom");
    EXPECT_EQ(uk[0].State, "England");
    EXPECT_THROW(ParseAddressAnswer("A\nB\nC\nx\n1\n", TAddressPage::Cities, true, {}, false), ECorvane);
    // Asked for the failure, the walk stops there and keeps what it read.
    QString failure;
    const auto partly = ParseAddressAnswer("A\nB\nC\n1\n2\nD\nE\nF\nx\n1\nG\nH\nI\n3\n4\n", TAddressPage::Cities, true,
                                           {}, false, &failure);
    ASSERT_EQ(partly.size(), 1u);
    EXPECT_EQ(partly[0].City, "C");
    EXPECT_EQ(failure, "'x' is not a valid floating point value");
}

TEST(AddressSearch, AsksEveryIndexOnce) {
    UseVmiDoubles();
    const QString index = "city\tGermany\tNRW\tBonn\t7.1\t50.7\nroad\tGermany\tNRW\tBonn\t53111\tMarkt\t7.1\t50.73\n";
    TVmiSearch search;
    search.AddMap(WriteHomeFile("a.SEB", index.toUtf8()));
    search.AddMap(WriteHomeFile("b.seb", index.toUtf8()));
    search.AddMap(HomePath("A.seb"));
    search.AddMap(HomePath("missing.seb"));
    EXPECT_EQ(search.Count(), 3u);
    const QString cities = search.FindCity("Bonn", "", "");
    EXPECT_EQ(ParseAddressAnswer(cities, TAddressPage::Cities, true, {}, false).size(), 1u);
    EXPECT_EQ(cities.count('\n'), 10);
    const auto streets =
        ParseAddressAnswer(search.FindRoad("Mar*", "", "", "", ""), TAddressPage::Streets, true, {}, false);
    ASSERT_EQ(streets.size(), 1u);
    EXPECT_EQ(streets[0].District, "53111");
    EXPECT_EQ(streets[0].Street, "Markt");
}

}  // namespace
