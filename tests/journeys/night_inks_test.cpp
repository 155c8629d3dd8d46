#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>

#include "charts/s57/s57_codes.h"
#include "core/ui/theme.h"
#include "gps/ui/navigation_window.h"
#include "libraries/line_defaults.h"
#include "libraries/tracks/track_library.h"
#include "libraries/waypoints/waypoint_library.h"
#include "mapview/grid/user_layers.h"
#include "mapview/map_view.h"
#include "platform/clock.h"
#include "support/app/journey.h"
#include "support/charts/s57_builder.h"
#include "support/gps/nmea_receiver.h"
#include "support/mapview/map_view_test.h"

using namespace std::chrono_literals;

namespace {

// The cell's coordinates are in hundredths of a degree: four depth areas meet at its centre. The grid's lines fall on
// every third of a degree.
constexpr TLatLong Centre{0.5, 0.5};
constexpr int GridSeconds = 1200;
constexpr TLatLong TrackFrom{0.36, 0.12}, TrackTo{0.36, 0.42};
constexpr TLatLong RouteFrom{0.64, 0.12}, RouteTo{0.64, 0.42};
constexpr TLatLong Mark{0.58, 0.72};
constexpr TLatLong OnGrid{0.45, 1 / 3.0}, AcrossGrid{2 / 3.0, 0.2};
constexpr TLatLong Queried{0.4, 0.8}, Beside{0.4, 0.2};

double Luminance(QRgb pixel) {
    const auto linear = [](int channel) {
        const double value = channel / 255.0;
        return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(qRed(pixel)) + 0.7152 * linear(qGreen(pixel)) + 0.0722 * linear(qBlue(pixel));
}

int Luma(QRgb pixel) {
    return static_cast<int>(std::lround(0.299 * qRed(pixel) + 0.587 * qGreen(pixel) + 0.114 * qBlue(pixel)));
}

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::ranges::nth_element(values, values.begin() + values.size() / 2);
    return values[values.size() / 2];
}

/// How an object drawn within `area` stands out from the chart round it: the ground is the median luminance of the
/// area, the object its pixels that differ from the ground, taken at the median of the quarter that differ most, so
/// that the edges of thin lines and letters smoothed into the ground do not count. A luminance contrast ratio; 1 when
/// nothing stands out.
double ContrastIn(const QImage& picture, const QRect& area) {
    std::vector<double> all;
    const QRect inside = area & picture.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) all.push_back(Luminance(picture.pixel(x, y)));
    }
    const double ground = Median(all);
    std::vector<double> object;
    std::ranges::copy_if(all, std::back_inserter(object),
                         [&](double value) { return std::abs(value - ground) > 0.002 + ground * 0.2; });
    std::ranges::sort(object, [&](double a, double b) { return std::abs(a - ground) > std::abs(b - ground); });
    object.resize(object.size() / 4);
    if (object.empty()) return 1;
    const double drawn = Median(object);
    return (std::max(drawn, ground) + 0.05) / (std::min(drawn, ground) + 0.05);
}

/// The hue, in degrees, of the brightest quarter of the pixels in `area`.
int HueIn(const QImage& picture, const QRect& area) {
    std::vector<QColor> pixels;
    const QRect inside = area & picture.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) pixels.push_back(picture.pixelColor(x, y));
    }
    std::ranges::sort(pixels, [](const QColor& a, const QColor& b) { return a.lightness() > b.lightness(); });
    pixels.resize(pixels.size() / 4);
    std::vector<double> hues;
    std::ranges::transform(pixels, std::back_inserter(hues), [](const QColor& pixel) {
        return std::fmod(pixel.hsvHue() + 180.0, 360.0);  // red lies in the middle, whichever side of 0 it falls
    });
    return static_cast<int>(std::lround(std::fmod(Median(hues) + 180, 360)));
}

/// The mean colour of the brightest quarter of the pixels in `area`.
QColor BrightestIn(const QImage& picture, const QRect& area) {
    std::vector<QColor> pixels;
    const QRect inside = area & picture.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) pixels.push_back(picture.pixelColor(x, y));
    }
    std::ranges::sort(pixels, [](const QColor& a, const QColor& b) { return a.lightness() > b.lightness(); });
    pixels.resize(std::max<std::size_t>(pixels.size() / 4, 1));
    double red = 0, green = 0, blue = 0;
    for (const QColor& pixel : pixels) red += pixel.red(), green += pixel.green(), blue += pixel.blue();
    const double count = static_cast<double>(pixels.size());
    return QColor::fromRgbF(red / count / 255, green / count / 255, blue / count / 255);
}

double ColourDistance(const QColor& one, const QColor& other) {
    return std::hypot(one.red() - other.red(), one.green() - other.green(), one.blue() - other.blue());
}

int HueDistance(int one, int other) {
    const int apart = std::abs(one - other) % 360;
    return std::min(apart, 360 - apart);
}

/// Pixels that dark-adapted eyes would find: blues, and, with `strong`, strongly coloured ones of any hue.
int GlaringPixels(const QImage& picture, bool strong = true) {
    int glaring = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QColor pixel = picture.pixelColor(x, y);
            const bool blue =
                pixel.hsvHue() >= 180 && pixel.hsvHue() <= 300 && pixel.hsvSaturationF() > 0.35 && pixel.value() > 48;
            const bool saturated = pixel.hsvSaturationF() > 0.7 && pixel.value() > 48;
            glaring += blue || (strong && saturated);
        }
    }
    return glaring;
}

/// The instruments keep their amber and red lamps; only blue is looked for on them.
int BluePixels(const QImage& picture) {
    return GlaringPixels(picture, false);
}

/// A skipper by night, with a chart, a recorded track, a route, a named mark and the grid, who queries the chart.
class NightInks : public Journey {
protected:
    void SetUp() override {
        Journey::SetUp();
        Device.ConnectTo(App().Get<TGpsReceiver>());
    }

    TCvnMap& View() { return App().Get<TCvnMap>(); }

    QPoint At(const TLatLong& position) { return View().LatLonToScreen(position).value_or(QPointF()).toPoint(); }

    void ShowTheCell() {
        View().CenterOn(Centre);
        View().SetVectorScale(0.8 * 111'000.0 / View().width() * TMapProjection::DefaultDpi / 0.0254);
        Settle();
    }

    void RecordTrack() {
        Run("TrackRecord");
        for (int step = 0; step <= 10; ++step) {
            const double along = step / 10.0;
            Device.Report({TrackFrom.Latitude, TrackFrom.Longitude + along * (TrackTo.Longitude - TrackFrom.Longitude)},
                          20, 90);
            Clock.Advance(30s);
            Settle();
        }
    }

    void DrawRoute() {
        Run("RouteMode");
        for (const TLatLong& point : {RouteFrom, RouteTo}) DragMouse(View(), {At(point), At(point)});
        auto& form = Child<QWidget>(Window(), "FinishRouteForm");
        Child<QLineEdit>(form, "RouteNameEdit").setText("Night passage");
        Press(form, "DoneButton");
        Settle();
    }

    QImage NightMap(const char* name) {
        Run("Night");
        View().Host().repaint();
        return Screenshot(View(), name).convertToFormat(QImage::Format_RGB32);
    }

    TManualClock Clock;
    TSimulatedNmeaReceiver Device;
};

TEST_F(NightInks, WhatIsDrawnOverTheChartIsDarkAndStillStandsOut) {
    TS57Builder builder;
    for (int quarter = 0; quarter < 4; ++quarter) {
        builder.AddSquare(quarter + 1, S57Class::DEPARE, quarter / 2 * 50, quarter % 2 * 50, 50,
                          {{S57Attr::DRVAL1, "20"}});
    }
    const QString cell = builder.Write("Cells/XX5TEST1.000");
    // With the dashboards of the first start beside it, the map is narrower and the grid's lines fall between pixels.
    View().OpenFile(cell);
    Settle();
    ASSERT_EQ(View().GetMapFileName(), cell);
    Run("CenterGps");
    RecordTrack();
    ShowTheCell();
    DrawRoute();
    App().Get<TWaypointLibrary>().AddWaypoint(nullptr, "HARBOUR MOUTH", Mark);
    LLGridInterval.Set(GridSeconds);
    Run("GridLines");
    View().QueryFeaturesAt(Queried);
    // The area is shaded once the user picks it in the query window.
    auto& tree = Child<QTreeWidget>(Window(), "TreeView");
    ASSERT_TRUE(tree.topLevelItem(0));
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {},
                      tree.visualItemRect(tree.topLevelItem(0)->child(0)).center());
    // The rose is the windows' own, with its red north; what is measured here is what lies on the chart.
    Run("CompassRose");
    Settle();
    ShowTheCell();
    Clock.Advance(1s);
    Device.Report(TrackTo, 20, 90);
    Settle();

    const QImage night = NightMap("night-inks");
    const int brightest = Luma(ThemePalette(DisplayMode::Night).color(QPalette::WindowText).rgb());
    int bright = 0;
    for (int y = 0; y < night.height(); ++y) {
        for (int x = 0; x < night.width(); ++x) bright += Luma(night.pixel(x, y)) > brightest + 1;
    }
    EXPECT_EQ(bright, 0) << "no pixel of the map is brighter than the windows' text";
    EXPECT_EQ(GlaringPixels(night), 0) << "no blue, and no strong colour, on the map by night";

    const auto along = [&](const TLatLong& from, const TLatLong& to) {
        const QPoint middle = (At(from) + At(to)) / 2;
        return QRect(middle - QPoint(20, 10), QSize(41, 21));
    };
    const QPoint grid = At(OnGrid);
    const QPoint name = At(Mark);
    const std::pair<const char*, QRect> objects[] = {
        {"track", along(TrackFrom, TrackTo)},
        {"route", along(RouteFrom, RouteTo)},
        {"grid", QRect(grid - QPoint(10, 20), QSize(21, 41))},
        {"grid across", QRect(At(AcrossGrid) - QPoint(20, 10), QSize(41, 21))},
        {"waypoint name", QRect(name + QPoint(14, -14), QSize(90, 28))},
    };
    for (const auto& [what, area] : objects) {
        const double least = std::string_view(what).starts_with("grid") ? 1.8 : 3;
        EXPECT_GE(ContrastIn(night, area), least) << what << " at " << area.x() << ", " << area.y();
    }
    // The own boat, heading east at the track's end, stands out, in another hue than the red of the route and of
    // dangerous targets.
    const QRect bow(At(TrackTo) + QPoint(-2, -12), QSize(16, 25));
    EXPECT_GE(ContrastIn(night, bow), 3) << "the own boat";
    EXPECT_GE(HueDistance(HueIn(night, bow), HueIn(night, along(RouteFrom, RouteTo))), 25) << "the own boat";
    // The queried area is shaded faintly: its inside is hardly lighter than the chart beside it.
    EXPECT_LE(Luma(night.pixel(At(Queried))), Luma(night.pixel(At(Beside))) + 14) << "the queried area is not lit";
    EXPECT_GE(ContrastIn(night, QRect(At({0.5, 0.8}) - QPoint(20, 10), QSize(41, 21))), 3) << "its outline";

    for (const char* mode : {"Dusk", "Day"}) {
        Run(mode);
        View().Host().repaint();
        Screenshot(View(), QString("night-inks-") + mode);
    }
}

// The boat of a fix that is lost is grey by day; by night and at dusk it must not take the amber of a live one.
TEST_F(NightInks, ABoatWhoseFixIsLostLooksUnlikeALiveOne) {
    View().CenterOn(Centre);
    Device.Report(Centre, 20, 90);
    Settle();
    const QRect boat(At(Centre) - QPoint(14, 14), QSize(29, 29));
    const auto boatIn = [&](const char* mode, const QString& name) {
        Run(mode);
        View().Host().repaint();
        return BrightestIn(Screenshot(View(), name).convertToFormat(QImage::Format_RGB32), boat);
    };
    const std::pair<const char*, QColor> live[] = {{"Night", boatIn("Night", "boat-live-night")},
                                                   {"Dusk", boatIn("Dusk", "boat-live-dusk")}};
    Run("Day");
    Clock.Advance(10s);
    Settle();
    ASSERT_FALSE(App().Get<TGpsReceiver>().IsFixCurrent());
    for (const auto& [mode, colour] : live) {
        const QColor lost = boatIn(mode, QString("boat-lost-") + mode);
        EXPECT_GE(ColourDistance(lost, colour), 40)
            << mode << ": live " << colour.name().toStdString() << ", lost " << lost.name().toStdString();
    }
}

// The arrow that points to the next mark, on its bright lamp's colour by day, is the one blue thing left by night.
TEST_F(NightInks, TheSteeringArrowIsNotBlueByNight) {
    TCvnBaseRoute route;
    route.AddPoint({47.26, -122.43}, "Dock");
    route.AddPoint({47.28, -122.45}, "Buoy");
    auto& navigation = App().Get<TCvnNavForm>();
    navigation.ChooseRoute = [&](QWidget*) { return TChosenRoute{"Night passage", &route}; };
    Run("Night");
    Run("Navigation");
    Press(navigation, "RouteButton");
    Clock.Advance(10s);
    Device.Report({47.261, -122.431}, 11, 315);
    Settle();
    const QImage window = Screenshot(navigation, "night-steering");
    EXPECT_EQ(BluePixels(window), 0) << "no blue in the navigation window by night";
}

}  // namespace
