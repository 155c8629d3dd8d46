/*
 * Opens one KAP chart through the map view and checks which raster reader takes it as the
 * preference, the library record and the engine double change in turn. The engine's answer is
 * checked by the position of a known point and the own reader's by the colour of a pixel, both
 * against expected.json.
 */
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>

#include "maplibrary/map_library.h"
#include "mapview/map_view.h"
#include "mapview/raster/map_scroll_box.h"
#include "platform/component_library.h"
#include "support/app/journey.h"

namespace {

/// The double of the chart engine reads KAP charts only while this is set.
constexpr char EngineReadsKap[] = "CVN_CHART_SDK_READS_KAP";

class ChartEngineJourney : public Journey {
protected:
    void SetUp() override {
        // The folder and the variable are set before the base starts, so that its start already
        // finds them.
        AddComponentFolder(QCoreApplication::applicationDirPath() + "/doubles");
        qputenv(EngineReadsKap, "1");
        Journey::SetUp();
    }
    void TearDown() override {
        Journey::TearDown();
        qunsetenv(EngineReadsKap);
    }

    TCvnMap& View() { return App().Get<TCvnMap>(); }
    TCvnBaseMap& Reader() { return View().HostAs<TMapScrollBox>()->Reader(); }

    void Open(const QString& path) {
        User.File(path);
        Run("OpenMapFile");
        // A failed ASSERT returns from Open only; the calling test goes on.
        ASSERT_EQ(View().GetMapFileName(), path);
    }
};

TEST_F(ChartEngineJourney, AChartGoesToTheEngineUntilTheUserTurnsTheSwitchOff) {
    REQUIRE_SAMPLES();
    const QString chart = SamplePath("bsb/SanDiego_2.KAP");
    const QJsonObject expected = ReadSampleJson("bsb/expected.json")["SanDiego_2.KAP"].toObject();
    const QJsonValue middle = expected["corners"].toArray().last();
    const TLatLong place{middle["wgs84"][0].toDouble(), middle["wgs84"][1].toDouble()};

    Open(chart);
    EXPECT_EQ(Reader().GetMapType(), TRasterMapType::Engine);
    const TDoublePoint pixel = Reader().LatLonToPixel(place);
    // The distance is in pixels: 1 off in both x and y gives about 1.41 and passes, 2 off in x
    // alone fails.
    EXPECT_LT(std::hypot(pixel.X - middle["x"].toDouble(), pixel.Y - middle["y"].toDouble()), 2);
    auto& library = App().Get<TMapLibrary>();
    ASSERT_TRUE(library.ImportMapFile(chart));
    // The record opened further down relies on this flag, set while the double reads KAP.
    ASSERT_TRUE(library.FindMapByFilePath(chart)->Engine);

    User.Accept("AdvancedWarningDlg").Accept("AdvancedPrefsDlg", [](QDialog& dialog) {
        Press(dialog, "MapTechCheckBox");
    });
    Run("AdvancedPreferences");
    Open(chart);
    EXPECT_EQ(Reader().GetMapType(), TRasterMapType::Bsb);
    const QJsonValue sample = expected["pixels"].toArray().at(2);
    const QJsonValue rgb = sample["rgb"];
    // The rectangle is one pixel in size, so pixel (0, 0) of the result is the sample itself.
    EXPECT_EQ(Reader().DrawRect({sample["x"].toInt(), sample["y"].toInt(), 1, 1}).pixel(0, 0),
              qRgb(rgb[0].toInt(), rgb[1].toInt(), rgb[2].toInt()));

    // A chart in the library opens as it was entered, and the own reader takes it where the engine cannot.
    View().OpenMapRecord(*library.FindMapByFilePath(chart));
    EXPECT_EQ(Reader().GetMapType(), TRasterMapType::Engine);
    qunsetenv(EngineReadsKap);
    View().CloseMap();
    View().OpenMapRecord(*library.FindMapByFilePath(chart));
    EXPECT_EQ(Reader().GetMapType(), TRasterMapType::Bsb);
    EXPECT_TRUE(View().HasMap());
}

}  // namespace
