#include <map>

#include "mapview/host/map_host.h"
#include "mapview/map_view.h"
#include "support/app/journey.h"

namespace {

/// The share of the picture's pixels, in percent, that are lighter than half.
double LightShare(const QImage& picture) {
    const QImage pixels = picture.convertToFormat(QImage::Format_RGB32);
    qint64 light = 0;
    for (int y = 0; y < pixels.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        for (int x = 0; x < pixels.width(); ++x) light += qGray(row[x]) > 128;
    }
    return 100.0 * light / (qint64{pixels.width()} * pixels.height());
}

struct TMapCase {
    const char* Name;
    const char* Sample;
    friend void PrintTo(const TMapCase& map, std::ostream* out) { *out << map.Name; }
};

class NightDisplay : public Journey, public testing::WithParamInterface<TMapCase> {
protected:
    TCvnMap& View() { return App().Get<TCvnMap>(); }
};

TEST_P(NightDisplay, DarkensTheWholeWindowAroundTheMap) {
    REQUIRE_SAMPLES();
    const TMapCase& map = GetParam();
    if (*map.Sample) {
        View().OpenMap({.Path = SamplePath(map.Sample)});
    } else {
        Run("WorldMap");
    }
    Settle();
    View().ShowWholeMap();
    for (int step = 0; step < 3; ++step) Run("ZoomOut");
    std::map<QString, double> light;
    for (const char* mode : {"Day", "Dusk", "Night"}) {
        // As a click on a tool button does on a screen, the view is painted before its palette follows the mode.
        App().Commands.Run(mode);
        View().Host().repaint();
        light[mode] = LightShare(Screenshot(Window(), QString("night-") + map.Name + "-" + mode));
    }
    // By day the window is mostly light; by dusk and night hardly a pixel of it is, wherever the map ends.
    EXPECT_GT(light["Day"], 50);
    EXPECT_LT(light["Dusk"], 2);
    EXPECT_LT(light["Night"], 0.5);
}

TEST(ProbeRender, DrawsInTheDisplayModeThatItIsGiven) {
    REQUIRE_SAMPLES();
    std::map<QString, double> light;
    for (const QString mode : {"", "--dusk", "--night"}) {
        const QString picture = HomePath("chart" + mode + ".png");
        QStringList arguments{"render", SamplePath("bsb/19347_2.KAP"), picture, "20.74", "-156.885", "200000"};
        if (!mode.isEmpty()) arguments.insert(1, mode);
        Probe(arguments);
        light[mode] = LightShare(QImage(picture));
    }
    EXPECT_GT(light[""], 50);
    EXPECT_LT(light["--dusk"], 2);
    EXPECT_LT(light["--night"], 0.5);
}

INSTANTIATE_TEST_SUITE_P(EveryKind, NightDisplay,
                         testing::Values(TMapCase{"chart", "bsb/19347_2.KAP"},
                                         TMapCase{"enc", "s57/tacoma/US5WA22M/US5WA22M.000"},
                                         TMapCase{"img", "img/monaco_6bit.img"}, TMapCase{"world", ""}),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
