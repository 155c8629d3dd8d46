#include "core/graphics/display_mode.h"

#include <QApplication>
#include <QRegularExpression>

#include <map>
#include <optional>

#include "elevation/profile/ui/profile_window.h"
#include "libraries/routes/route_library.h"
#include "libraries/routes/ui/routes_window.h"
#include "mapview/map_view.h"
#include "mapview/raster/map_scroll_box.h"
#include "platform/files.h"
#include "support/app/journey.h"

namespace {

/// The mean lightness of a picture, 0 to 255.
int Lightness(const QImage& picture) {
    return picture.scaled(1, 1, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).pixelColor(0, 0).lightness();
}

/// The colours of one of a chart's tables, such as "NGT", read from its header.
QList<QColor> ChartColours(const QString& chart, const QString& table) {
    QList<QColor> colours;
    const QRegularExpression record("^" + table + "/\\d+,(\\d+),(\\d+),(\\d+)", QRegularExpression::MultilineOption);
    for (const auto& found : record.globalMatch(QString::fromLatin1(ReadWholeFile(chart).left(1 << 16)))) {
        colours << QColor(found.captured(1).toInt(), found.captured(2).toInt(), found.captured(3).toInt());
    }
    return colours;
}

/// The pixels of the picture that the map shows of its image, the corners that a turned chart leaves aside not
/// counted.
std::vector<QColor> ChartPixels(const QImage& shot, const TMapScrollBox& window) {
    const QTransform toWindow = window.Geometry().ImageToWindow();
    const QPolygonF image = toWindow.map(QPolygonF(QRectF({}, window.Geometry().ImageSize)));
    std::vector<QColor> pixels;
    const QPoint origin = window.mapTo(window.window(), QPoint());
    for (int y = 0; y < window.height(); ++y) {
        for (int x = 0; x < window.width(); ++x) {
            if (image.containsPoint(QPointF(x + 0.5, y + 0.5), Qt::OddEvenFill))
                pixels.push_back(shot.pixelColor(origin + QPoint(x, y)));
        }
    }
    return pixels;
}

/// The display mode, and the lightness of the window's ground, when the main window is first shown.
class TFirstShow : public QObject {
public:
    TFirstShow() { qApp->installEventFilter(this); }

    std::optional<DisplayMode> Mode;
    int Ground = -1;

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::Show && !Mode && qobject_cast<TCorvane45Main*>(object)) {
            Mode = GetDisplayMode();
            Ground = static_cast<QWidget*>(object)->palette().color(QPalette::Window).lightness();
        }
        return false;
    }
};

}  // namespace

// By dusk and by night a chart is drawn in the colours that it carries for them: its paper, the most of what shows,
// takes their colour, and nothing of the whole chart is lighter than the lightest of them; a skewed chart too.
TEST_F(Journey, AChartIsDrawnInItsOwnDuskAndNightColours) {
    REQUIRE_SAMPLES();
    for (const char* name : {"11361_4.KAP", "12205_1.KAP"}) {
        const QString chart = SamplePath(QString("bsb/") + name);
        User.File(chart);
        Run("OpenMapFile");
        Run("ZoomAll");
        const auto* window = App().Get<TCvnMap>().HostAs<TMapScrollBox>();
        ASSERT_TRUE(window) << name;
        for (const auto& [command, table] : {std::pair{"Dusk", "DSK"}, std::pair{"Night", "NGT"}}) {
            SCOPED_TRACE(std::string(name) + ' ' + command);
            Run(command);
            const QList<QColor> own = ChartColours(chart, table);
            ASSERT_FALSE(own.isEmpty());
            const std::vector<QColor> pixels =
                ChartPixels(Screenshot(Window(), QString("chart-") + command + '-' + name), *window);
            ASSERT_FALSE(pixels.empty());
            std::map<QRgb, int> counts;
            for (const QColor& pixel : pixels) ++counts[pixel.rgb()];
            const QRgb most =
                std::ranges::max_element(counts, {}, [](const auto& count) { return count.second; })->first;
            EXPECT_TRUE(own.contains(QColor(most)))
                << "the paper is " << qRed(most) << ", " << qGreen(most) << ", " << qBlue(most);
            const int lightest = std::ranges::max(own, {}, &QColor::lightness).lightness();
            const auto lighter =
                std::ranges::count_if(pixels, [&](const QColor& pixel) { return pixel.lightness() > lightest; });
            // The compass and the scale bar stand over the chart.
            EXPECT_LT(lighter, static_cast<std::ptrdiff_t>(pixels.size() / 50)) << "of " << pixels.size();
        }
        Run("Day");
    }
}

TEST_F(Journey, DuskAndNightDarkenTheWindow) {
    int lightness = 256;
    for (const char* command : {"Day", "Dusk", "Night"}) {
        Run(command);
        Settle();
        EXPECT_TRUE(App().Commands.Find(command)->isChecked());
        const int now =
            Screenshot(Window(), QString("main-") + command).pixelColor(Window().width() - 3, 3).lightness();
        EXPECT_LT(now, lightness);
        lightness = now;
    }
    EXPECT_EQ(GetDisplayMode(), DisplayMode::Night);
}

TEST_F(Journey, TheProfileChartDarkensWithItsWindow) {
    TCvnRoute& route = App().Get<TRouteLibrary>().NewRouteInSelectedFolder("Walk");
    route.AddPoint({50, 1});
    route.AddPoint({50.01, 1.01});
    Run("Routes");
    App().Get<TCvnRouteForm>().SelectRoute(route);
    Run("RouteProfile");
    TCvnProfiler* profile = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window->objectName() == "CvnProfiler") profile = qobject_cast<TCvnProfiler*>(window);
    }
    ASSERT_TRUE(profile);
    auto& chart = Child<QWidget>(*profile, "chrTrail");
    const int byDay = Lightness(Screenshot(chart, "profile-Day"));
    Run("Night");
    const int byNight = Lightness(Screenshot(chart, "profile-Night"));
    // As dark as the rest of the window, which the night palette keeps below a quarter of the day's.
    EXPECT_LT(byNight, byDay / 4);
    EXPECT_LT(byNight, Lightness(Screenshot(*profile, "profile-window-Night")) + 8);
    Run("Day");
    EXPECT_EQ(Lightness(Screenshot(chart, "profile-Day-again")), byDay);
}

// A skipper who closes the program at night, or loses it, starts it again in the dark: no bright frame comes first,
// and the whole map area is as dark as it was.
TEST_F(Journey, TheDisplayModeOfTheLastRunIsTheFirstFrameOfTheNext) {
    const auto mapArea = [this](const QString& name) { return Lightness(Screenshot(App().Get<TCvnMap>(), name)); };
    const int byDay = mapArea("map-Day");
    for (const char* command : {"Night", "Dusk"}) {
        SCOPED_TRACE(command);
        Run(command);
        const DisplayMode mode = GetDisplayMode();
        const int before = mapArea(QString("map-") + command);
        ASSERT_LT(before, byDay - 40);
        const int ground = Window().palette().color(QPalette::Window).lightness();
        // A new process starts by day until it has read the settings.
        SetDisplayMode(DisplayMode::Day);
        std::optional<TFirstShow> first;
        first.emplace();
        Restart();
        EXPECT_EQ(first->Mode, mode) << "the first frame was drawn in another mode";
        EXPECT_EQ(first->Ground, ground);
        first.reset();
        EXPECT_TRUE(App().Commands.Find(command)->isChecked());
        EXPECT_NEAR(mapArea(QString("map-restarted-") + command), before, 12);
    }
    Run("Day");
    SetDisplayMode(DisplayMode::Night);
    Restart();
    EXPECT_EQ(GetDisplayMode(), DisplayMode::Day);
}
