#include "vector/vmi/vmi_engine.h"

#include <QCoreApplication>
#include <QLibrary>

#include "support/test_support.h"
#include "support/vector/gmf_fixtures.h"

namespace {

int LastEngineScale() {
    QLibrary library(QCoreApplication::applicationDirPath() + "/doubles/libvmi.so");
    auto* function = reinterpret_cast<int (*)()>(library.resolve("vmiDoubleLastScale"));
    return function ? function() : -1;
}

class VmiEngine : public testing::Test {
protected:
    void SetUp() override { UseVmiDoubles(); }
};

TEST_F(VmiEngine, OpensMapWithWidenedExtentAndItsTexts) {
    TVMI engine;
    engine.OpenMap(WriteGmfMap("streets.gmf", "dataset\t2\t1\ntitle\tStreets\ntext3\tone\ntext4\ttwo\nthree\n"));
    ASSERT_EQ(engine.LastError(), 0);
    EXPECT_TRUE(engine.IsOpen());
    EXPECT_DOUBLE_EQ(engine.GetNorth(), 51.02);
    EXPECT_DOUBLE_EQ(engine.GetSouth(), 49.98);
    EXPECT_DOUBLE_EQ(engine.GetWest(), 9.98);
    EXPECT_DOUBLE_EQ(engine.GetEast(), 11.02);
    EXPECT_EQ(engine.DataSet(), VmiDataSet::Canada);
    EXPECT_EQ(engine.Title(), "Streets");
    EXPECT_EQ(engine.InfoTexts()[2], "one");
    EXPECT_EQ(engine.SearchFile(), HomePath("streets.SEB"));
}

TEST_F(VmiEngine, FailedOpenLeavesNoMap) {
    TVMI engine;
    for (const auto& [text, code] : {std::pair{"GMF\nerror\t205\n", 205}, std::pair{"not a map", 203}}) {
        engine.OpenMap(WriteHomeFile("bad.gmf", text));
        EXPECT_EQ(engine.LastError(), code);
        EXPECT_FALSE(engine.IsOpen());
        EXPECT_TRUE(engine.MapFile().isEmpty());
    }
    EXPECT_EQ(engine.LastErrorText(), "203 - Could Not Open File");
}

TEST_F(VmiEngine, NorthAmericaFixes) {
    const struct {
        const char* File;
        const char* Title;
        const char* Shown;
    } cases[] = {
        {"canada_east.gmf", "USA Street Maps", "Canada Street Maps"},
        {"CANADA.gmf", "USA Street Maps", "Canada Street Maps"},
        {"canada_west.gmf", "usa street maps", "usa street maps"},
        {"usa.gmf", "USA Street Maps", "USA Street Maps"},
    };
    for (const auto& c : cases) {
        TVMI engine;
        engine.OpenMap(WriteHomeFile(
            c.File, QString("GMF\nextent\t-190\t70\t20\t10\ndataset\t2\t3\ntitle\t%1\n").arg(c.Title).toUtf8()));
        EXPECT_EQ(engine.Title(), c.Shown) << c.File;
        EXPECT_EQ(engine.GetWest(), -180);
        EXPECT_EQ(engine.GetEast(), -60);
    }
}

TEST(VmiText, NormalizesLoneLineBreaks) {
    EXPECT_EQ(NormalizeLineBreaks("a\nb"), "a\r\nb");
    EXPECT_EQ(NormalizeLineBreaks("a\rb"), "a\r\nb");
    EXPECT_EQ(NormalizeLineBreaks("a\nb\rc"), "a\nb\rc");
    EXPECT_EQ(NormalizeLineBreaks("a\r\nb"), "a\r\nb");
}

TEST_F(VmiEngine, RendersAGeoreferencedPicture) {
    TVMI engine;
    engine.OpenMap(WriteGmfMap("streets.gmf"));
    QImage canvas(200, 200, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    const int scale = engine.Render(canvas, {10, 51, 50, 11}, 0, 0, 1, 1, canvas.rect());
    EXPECT_GT(scale, 0);
    EXPECT_EQ(canvas.pixel(100, 100), qRgb(0, 0, 0xAA)) << "the road across the middle";
    EXPECT_EQ(canvas.pixel(50, 50), qRgb(0, 0xC0, 0)) << "the park";
    EXPECT_EQ(qAlpha(canvas.pixel(5, 150)), 0);
    const TLatLong middle = engine.PixelToWorld(100, 100);
    EXPECT_NEAR(middle.Latitude, 50.5, 1e-9);
    EXPECT_NEAR(middle.Longitude, 10.5, 1e-9);
    EXPECT_EQ(engine.WorldToPixel(10.5, 50.5), QPoint(100, 100));
}

TEST_F(VmiEngine, RenderScales) {
    TVMI engine;
    engine.OpenMap(WriteGmfMap("streets.gmf"));
    QImage canvas(200, 100, QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(engine.Render(canvas, {10, 51, 50, 11}, 25000, 0, 1, 2, canvas.rect()), 25000);
    EXPECT_EQ(LastEngineScale(), 12500);
    const int measured = engine.Render(canvas, {10, 51, 50, 11}, 0, 0, 1, 2, canvas.rect());
    EXPECT_NEAR(LastEngineScale(), measured / 2.0, 1);
    // 1 degree of longitude at 50.5 N is about 70.9 km over 200 pixels at 96 an inch.
    EXPECT_NEAR(measured, 70900 * 39.37 * 96 / 200, 2000);
}

TEST_F(VmiEngine, ImproperAreaComesFromThePixelsThroughTheLastView) {
    TVMI engine;
    engine.OpenMap(WriteGmfMap("streets.gmf"));
    QImage canvas(200, 200, QImage::Format_ARGB32_Premultiplied);
    engine.Render(canvas, {10, 51, 50, 11}, 0, 0, 1, 1, canvas.rect());
    canvas.fill(Qt::transparent);
    engine.Render(canvas, {0, 0, 0, 0}, 0, 0, 1, 1, canvas.rect());
    EXPECT_EQ(canvas.pixel(100, 100), qRgb(0, 0, 0xAA));
}

TEST_F(VmiEngine, LayerEventsDecideAndRestyle) {
    TVMI engine;
    engine.OpenMap(WriteGmfMap("streets.gmf"));
    QStringList asked;
    bool done = false;
    engine.OnLayerStyle = [&](const QString& layer, VmiLayerStyle& style, bool& draw) {
        asked << layer;
        if (layer.contains("Park")) draw = false;
        if (layer.contains("Roads")) style = {.OverrideColor = -1, .Color = 0x0000FF};
    };
    engine.OnLayersDone = [&] { done = true; };
    QImage canvas(200, 200, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    engine.Render(canvas, {10, 51, 50, 11}, 0, 0, 1, 1, canvas.rect());
    EXPECT_EQ(asked, QStringList({"\\USA\\Park\\National", "\\USA\\Roads\\Local Roads", "\\USA\\Water\\Major"}));
    EXPECT_TRUE(done);
    EXPECT_EQ(qAlpha(canvas.pixel(50, 50)), 0);
    EXPECT_EQ(canvas.pixel(100, 100), qRgb(0xFF, 0, 0));
}

TEST_F(VmiEngine, OverlayMapsThroughItsEventsAndSkipsFamilyZeroNine) {
    TVMI engine;
    engine.OnWorldToScreen = [](const TLatLong& p) {
        return QPoint(qRound((p.Longitude - 10) * 100), qRound((51 - p.Latitude) * 100));
    };
    engine.OpenMap(WriteGmfMap("streets.gmf"));
    QImage canvas(100, 100, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    EXPECT_GT(engine.RenderOverlay(canvas, {10, 51, 50, 11}, 1, 1, canvas.rect()), 0);
    EXPECT_EQ(canvas.pixel(50, 50), qRgb(0, 0, 0xAA));

    TVMI hidden;
    hidden.OpenMap(WriteGmfMap("hidden.gmf", "dataset\t0\t9\n"));
    canvas.fill(Qt::transparent);
    EXPECT_EQ(hidden.RenderOverlay(canvas, {10, 51, 50, 11}, 1, 1, canvas.rect()), 0);
    EXPECT_EQ(qAlpha(canvas.pixel(50, 50)), 0);
}

TEST_F(VmiEngine, SearchIndexOpensForNestedSearches) {
    TVMI engine;
    const QString map = WriteGmfMap("streets.gmf");
    EXPECT_TRUE(engine.FindCity("Bonn", {}, {}).isEmpty()) << "without an index";
    WriteHomeFile("streets.SEB", "city\tGermany\tNRW\tBonn\t7.1\t50.7\n");
    engine.SetSearchFile(HomePath("streets.SEB"));
    engine.BeginSearch();
    engine.BeginSearch();
    engine.EndSearch();
    EXPECT_EQ(engine.FindCity("Bonn", {}, {}), "Germany\nNRW\nBonn\n7.1\n50.7\n");
    engine.EndSearch();
    EXPECT_TRUE(engine.FindCity("Bonn", {}, {}).isEmpty());
    (void)map;
}

}  // namespace
