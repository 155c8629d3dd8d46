/*
 * Drives the application through its own commands, dialogs and mouse events to check how Garmin
 * IMG maps are imported, drawn, queried, laid over scanned charts and refused when damaged. A test
 * first hands the simulated user its files and answers, then runs the command that asks for them,
 * and lets the window settle before it reads titles, lists or pixels. A Garmin map can be on
 * screen in two ways: as the map that the view hosts, or as an overlay on a scanned chart. Several
 * tests follow the change from one to the other, in which the overlay stays switched on but
 * hidden. Pictures are judged by measures such as the number of colours, the mean brightness or
 * the share of changed pixels.
 */
#include <QJsonObject>
#include <QLabel>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include "charts/ui/s57_map.h"
#include "core/geo/great_circle.h"
#include "core/ui/library_browser.h"
#include "core/units/measurement_text.h"
#include "gps/ui/distance_windows.h"
#include "gps/ui/side_frames.h"
#include "maplibrary/map_library.h"
#include "maplibrary/ui/library_window.h"
#include "mapview/map_view.h"
#include "mapview/ui/dashboard_panel.h"
#include "platform/files.h"
#include "platform/numbers.h"
#include "support/app/journey.h"
#include "support/mapview/map_view_test.h"
#include "support/raster/synthetic_map.h"
#include "support/vector/img_builder.h"
#include "vector/ui/img_map.h"
#include "vector/ui/img_overlay.h"

namespace {

// Lies inside the box of the Monaco samples and on the charts that reach from 43.76 or 43.82 down
// to 43.70 N. The chart "north.syn" ends at 43.75 N and so leaves it out.
const TLatLong MonteCarlo{43.7395, 7.4249};

class GarminMaps : public Journey {
protected:
    TCvnMap& View() { return App().Get<TCvnMap>(); }

    /// Both sample cities, through the command that adds IMG maps to the library.
    void AddSampleMaps() {
        // The files are handed over before the command runs, because the command asks for them
        // while it is running.
        User.Files({SamplePath("img/monaco_route.img"), SamplePath("img/helsinki_latin1.img")});
        Run("AddImgMaps");
    }

    /// A scanned chart from its corners and size, opened as the user opens a file.
    void OpenScannedChart(const TLatLong& northWest, const TLatLong& southEast, QSize size, const QString& name) {
        TSyntheticChart chart;
        chart.NorthWest = northWest;
        chart.SouthEast = southEast;
        chart.Size = size;
        // The file written below holds nothing but "x", so the corners and the size can come only
        // from this format object. It has to exist before the command opens the file.
        format_.emplace(chart);
        User.File(WriteHomeFile(name, "x"));
        Run("OpenMapFile");
    }

    /// Pixels of the view that differ from the map alone in the same view: what the layers drew over it.
    int PixelsDrawnOverTheMap() {
        const TMapProjection projection = View().Host().Projection();
        const QRect viewport = projection.Viewport().toRect();
        const QImage over = View().Host().grab().toImage().convertToFormat(QImage::Format_RGB32).copy(viewport);
        // A new QImage holds undefined pixels, so it is filled before the map is rendered into it.
        // Both pictures are RGB32 and cut to the same rectangle, which lets the loop compare raw
        // pixel values.
        QImage map(View().Host().size(), QImage::Format_RGB32);
        map.fill(Qt::white);
        View().Host().RenderMap(map, projection);
        const QImage bare = map.copy(viewport);
        // An ASSERT would not compile in a function that returns a value. After a mismatch the
        // loops therefore go on, and the smaller of each pair of sizes keeps them inside both
        // images.
        EXPECT_EQ(over.size(), bare.size());
        int changed = 0;
        for (int y = 0; y < std::min(over.height(), bare.height()); ++y) {
            for (int x = 0; x < std::min(over.width(), bare.width()); ++x)
                changed += over.pixel(x, y) != bare.pixel(x, y);
        }
        return changed;
    }
    int ViewArea() {
        return int(View().Host().Projection().Viewport().width() * View().Host().Projection().Viewport().height());
    }

    /// Colours that differ from the land and from each other, as a measure of how much the picture shows.
    static int ColourCount(const QImage& picture) {
        // Looks at every fourth pixel of every fourth row, one in sixteen: 800 x 600 pixels give
        // 200 x 150 = 30,000 samples. A picture of one colour counts 1, and a null image, such as
        // one that could not be loaded, counts 0.
        std::set<QRgb> colours;
        for (int y = 0; y < picture.height(); y += 4) {
            for (int x = 0; x < picture.width(); x += 4) colours.insert(picture.pixel(x, y));
        }
        return int(colours.size());
    }

    // Belongs to the fixture because the format must outlive OpenScannedChart: the chart stays
    // open after that call returns. A second call destroys the former format before it builds the
    // next.
    std::optional<TSyntheticFormat> format_;
};

// The first import puts the name into the library, and the second brings a file of the same name
// from another folder, which raises the question. The order of the second batch matters: Helsinki
// comes after the duplicate, so its absence shows that Cancel ended the whole batch and did not
// just skip one file.
TEST_F(GarminMaps, CancelAtTheQuestionOfAMapOfTheSameNameEndsTheBatchAndSaysSo) {
    REQUIRE_SAMPLES();
    const QString first = HomePath("a/monaco_6bit.img");
    const QString again = HomePath("b/monaco_6bit.img");
    const QString other = HomePath("b/helsinki_latin1.img");
    CopyFileSafely(SamplePath("img/monaco_6bit.img"), first);
    CopyFileSafely(SamplePath("img/monaco_6bit.img"), again);
    CopyFileSafely(SamplePath("img/helsinki_latin1.img"), other);
    auto& library = App().Get<TMapLibrary>();
    User.Files({first});
    Run("AddImgMaps");
    // Without this entry no name would clash, and the second import would have nothing to ask.
    ASSERT_NE(library.FindMapByFilePath(first), nullptr);
    User.Files({again, other}).Message("Replace existing map named:", QMessageBox::Cancel).Message("Cancel Import");
    Run("AddImgMaps");
    EXPECT_TRUE(User.Finished());
    EXPECT_NE(library.FindMapByFilePath(first), nullptr) << "the map of the name stays";
    EXPECT_EQ(library.FindMapByFilePath(other), nullptr) << "the batch ended there";
}

TEST_F(GarminMaps, ACityIsReadableAtEveryScaleByDayAndByNight) {
    REQUIRE_SAMPLES();
    AddSampleMaps();
    View().OpenFile(SamplePath("img/monaco_route.img"));
    auto* map = View().HostAs<TGarminImgMap>();
    ASSERT_NE(map, nullptr);
    // The other map of the library is listed too, and drawn wherever it lies in view.
    EXPECT_EQ(map->Dashboard().Maps().MapCount(), 2);
    for (const QString mode : {"Day", "Night"}) {
        Run(mode);
        // Two modes at four scales make eight views, and each must show more than 20 colours. A
        // view left blank, or drawn with a handful of area fills alone, fails.
        for (const int scale : {2'500, 10'000, 50'000, 250'000}) {
            View().SetVectorScale(scale);
            View().CenterOn(MonteCarlo);
            const QImage picture = Screenshot(Window(), "img_monaco_" + mode + QString::number(scale));
            EXPECT_GT(ColourCount(View().grab().toImage()), 20) << scale;
        }
    }
    // The loop ends in Night, so the day colours are set again before Helsinki is drawn.
    Run("Day");
    View().OpenFile(SamplePath("img/helsinki_latin1.img"));
    for (const int scale : {3'000, 12'000}) {
        View().SetVectorScale(scale);
        View().CenterOn({60.1680, 24.9420});
        Screenshot(Window(), "img_helsinki_" + QString::number(scale));
    }
}

TEST_F(GarminMaps, NearbyFeaturesAreListed) {
    REQUIRE_SAMPLES();
    View().OpenFile(SamplePath("img/monaco_6bit.img"));
    View().SetVectorScale(4'000);
    View().CenterOn(MonteCarlo);
    Settle();
    auto& dashboard = Child<QWidget>(Window(), "GarminImgDashboard");
    // The command toggles the panel, so it runs only while the panel is hidden; otherwise it would
    // close it.
    if (!dashboard.isVisible()) Run("ShowMapDashboard");
    EXPECT_TRUE(dashboard.isVisible());
    auto* map = View().HostAs<TGarminImgMap>();
    ASSERT_NE(map, nullptr);
    Run("QueryMode");
    const TLatLong postBox{43.739576, 7.424912};
    // The click becomes a query only after QueryMode has run. The post box lies about 8.5 m north
    // of the centre, and at 1:4,000 and 96 dots per inch a pixel covers 4000 * 0.0254 / 96 = 1.06
    // m, so the click lands some 8 pixels above the middle, well inside the view.
    QTest::mouseClick(&View().Host(), Qt::LeftButton, {}, View().LatLonToScreen(postBox)->toPoint());
    Settle();
    const auto& features = Child<QTreeWidget>(dashboard, "GarminFeatureList");
    // At least two rows are needed before the order of the list says anything.
    ASSERT_GT(features.topLevelItemCount(), 1);
    // The nearest first.
    EXPECT_EQ(features.topLevelItem(0)->text(0), "POST BOX");
    Screenshot(Window(), "img_features");
    auto& pages = Child<QTabWidget>(dashboard, "GarminImgPages");
    for (const int page : {1, 2}) {
        pages.setCurrentIndex(page);
        Screenshot(dashboard, "img_dashboard_" + QString::number(page));
    }
}

// The shade over the map that marks the chosen features goes with the panel that lists them, and comes back with it.
TEST_F(GarminMaps, TheShadeOfTheChosenFeaturesGoesWhenTheirPanelCloses) {
    REQUIRE_SAMPLES();
    View().OpenFile(SamplePath("img/monaco_6bit.img"));
    View().SetVectorScale(4'000);
    View().CenterOn(MonteCarlo);
    Settle();
    auto& dashboard = Child<QWidget>(Window(), "GarminImgDashboard");
    if (!dashboard.isVisible()) Run("ShowMapDashboard");
    // The mean brightness of the whole map area, as the user sees it.
    const auto brightness = [this] {
        Settle();
        const QRect viewport = View().Host().Projection().Viewport().toRect();
        const QImage seen = View().Host().grab().toImage().convertToFormat(QImage::Format_RGB32).copy(viewport);
        double sum = 0;
        for (int y = 0; y < seen.height(); ++y) {
            for (int x = 0; x < seen.width(); ++x) sum += qGray(seen.pixel(x, y));
        }
        // The width is made a double before the multiplication, so the pixel count cannot overflow
        // an int. The result lies between 0 for black and 255 for white.
        return sum / (double(seen.width()) * seen.height());
    };
    const double plain = brightness();
    Run("QueryMode");
    QTest::mouseClick(&View().Host(), Qt::LeftButton, {}, View().LatLonToScreen({43.739576, 7.424912})->toPoint());
    Settle();
    auto& features = Child<QTreeWidget>(dashboard, "GarminFeatureList");
    ASSERT_GT(features.topLevelItemCount(), 0);
    // Making a row current chooses its feature, and that choice is what brings the shade.
    features.setCurrentItem(features.topLevelItem(0));
    const double shaded = brightness();
    // The shade must take more than 20 of the 255 grey levels, while the checks below allow a
    // difference of 2. With a plain view of 230, the shaded one is below 210, so a shade that
    // stayed could not pass for the plain map.
    EXPECT_LT(shaded, plain - 20) << "no shade over the map";
    Screenshot(Window(), "img_features_shaded");

    Run("ShowMapDashboard");
    ASSERT_FALSE(dashboard.isVisible());
    EXPECT_NEAR(brightness(), plain, 2) << "the shade stayed after its panel closed";
    Screenshot(Window(), "img_features_panel_closed");
    Run("ShowMapDashboard");
    EXPECT_NEAR(brightness(), shaded, 2) << "the shade did not come back with its panel";
}

TEST_F(GarminMaps, EveryPageOfThePanelHasTheSwitchOfPreviewsAndHelp) {
    REQUIRE_SAMPLES();
    View().OpenFile(SamplePath("img/monaco_6bit.img"));
    Settle();
    auto& dashboard = Child<QWidget>(Window(), "GarminImgDashboard");
    if (!dashboard.isVisible()) Run("ShowMapDashboard");
    auto& pages = Child<QTabWidget>(dashboard, "GarminImgPages");
    const char* switches[] = {"GarminMapsSync", "GarminLayersSync", "GarminDisplaySync", "HighlightFeatures"};
    // The names of the buttons are built from the name of the page: "GarminLayers" gives
    // "GarminLayersSync" and "GarminLayersHelp". A page must be made current first, or its buttons
    // are not visible and cannot be clicked as a user would.
    for (const auto& [page, name] : {std::pair(1, "GarminLayers"), std::pair(2, "GarminDisplay")}) {
        pages.setCurrentIndex(page);
        auto& sync = Child<QToolButton>(dashboard, QString(name) + "Sync");
        ASSERT_TRUE(sync.isVisible()) << name;
        EXPECT_EQ(sync.toolTip(), "Preview Changes");
        // One state, whichever of the four buttons sets it.
        QTest::mouseClick(&sync, Qt::LeftButton);
        // The switch is on at the start, so the first click turns it off on all four buttons and
        // the second turns it on again. The next page thus begins in the same state.
        for (const char* other : switches) EXPECT_FALSE(Child<QToolButton>(dashboard, other).isChecked()) << other;
        QTest::mouseClick(&sync, Qt::LeftButton);
        for (const char* other : switches) EXPECT_TRUE(Child<QToolButton>(dashboard, other).isChecked()) << other;
        auto& help = Child<QToolButton>(dashboard, QString(name) + "Help");
        ASSERT_TRUE(help.isVisible()) << name;
        QTest::mouseClick(&help, Qt::LeftButton);
        const QWidgetList windows = QApplication::topLevelWidgets();
        const auto guide = std::ranges::find(windows, "Guide", &QObject::objectName);
        ASSERT_NE(guide, windows.end()) << name;
        EXPECT_TRUE((*guide)->isVisible()) << name;
        // The guide is found by its object name among all top-level windows. Were this one left
        // open, the search for the next page could find it and pass without a new guide.
        delete *guide;
    }
}

TEST_F(GarminMaps, MonacoLiesOverAScannedChart) {
    REQUIRE_SAMPLES();
    AddSampleMaps();
    OpenScannedChart({43.76, 7.38}, {43.70, 7.46}, {3000, 3000}, "monaco.syn");
    Run("GarminOverlay");
    Settle();
    auto* overlay = Window().findChild<TGarminOverlay*>("GarminOverlay");
    ASSERT_NE(overlay, nullptr);
    View().CenterOn(MonteCarlo);
    View().SetZoom(1);
    Screenshot(Window(), "img_overlay");
    // Against the chart alone in the same view, Monaco's streets and more lie over a good part of it. The compass and
    // the scale bar alone change about 2 %.
    EXPECT_GT(PixelsDrawnOverTheMap(), ViewArea() / 10);
    Run("GarminOverlay");
    Settle();
    // Switching the overlay off removes the object itself. Opening a Garmin map only hides it, as
    // the later tests show, so a null pointer and Visible() == false are different states.
    EXPECT_EQ(Window().findChild<TGarminOverlay*>("GarminOverlay"), nullptr);
}

TEST_F(GarminMaps, TheTitleNamesTheGarminMapUnderTheViewCentreWhileTheOverlayIsOn) {
    REQUIRE_SAMPLES();
    AddSampleMaps();
    // The chart is twice as high as that of the test before, in degrees and in pixels alike: 3000
    // / 0.06 = 6000 / 0.12 = 50,000 pixels per degree. This leaves room on the chart north of
    // Monaco, where 43.79 N is used below.
    OpenScannedChart({43.82, 7.38}, {43.70, 7.46}, {3000, 6000}, "monaco.syn");
    View().CenterOn(MonteCarlo);
    Settle();
    const QString chartTitle = Window().windowTitle();
    const QString chartName = View().MapName();
    // If the title lacked this text, the replacement below would change nothing and the expected
    // title would equal the plain one. The leading " - " ties the match to the place of the map's
    // name in the caption.
    ASSERT_TRUE(chartTitle.contains(" - " + chartName)) << chartTitle.toStdString();
    QString named = chartTitle;
    named.replace(" - " + chartName, " - " + chartName + " [monaco_route]");
    Run("GarminOverlay");
    Settle();
    EXPECT_EQ(Window().windowTitle(), named);
    Screenshot(Window(), "img_overlay_title");
    // North of Monaco's box, still on the chart; then back over it.
    View().CenterOn({43.79, 7.42});
    Settle();
    EXPECT_EQ(Window().windowTitle(), chartTitle);
    View().CenterOn(MonteCarlo);
    Settle();
    EXPECT_EQ(Window().windowTitle(), named);
    Run("GarminOverlay");
    Settle();
    EXPECT_EQ(Window().windowTitle(), chartTitle);
}

TEST_F(GarminMaps, ADamagedMapIsRefusedByNameAndCauseAndTheViewStaysWhereItWas) {
    REQUIRE_SAMPLES();
    View().OpenFile(SamplePath("img/monaco_6bit.img"));
    View().CenterOn(MonteCarlo);
    // Taken before any damaged file is tried. Both files are then tried on the same view, so what
    // the first refusal disturbed would show in its own checks.
    const TLatLong centre = View().GetCenter();
    const int scale = View().GetVectorScale();
    const QString caption = Window().windowTitle();

    const QByteArray sound = ReadWholeFile(SamplePath("img/monaco_6bit.img"));
    // The directory's entry of the TRE part, its first block moved to the second of the file's header.
    QByteArray listed = sound;
    // The entry begins 9 bytes before its type "TRE", and entries are 512 bytes long from 0x600
    // on. The assertion below also catches a search that finds nothing: -1 - 9 - 0x600 = -1546,
    // whose remainder is -10 and not 0.
    const qsizetype treEntry = sound.indexOf("TRE", 0x600) - 9;
    ASSERT_EQ((treEntry - 0x600) % 512, 0);
    // The number of the first block stands at 0x20 of the entry in two bytes, low byte first, so
    // "\1\0" means block 1. The length is given because a QByteArray made from the bare literal
    // would stop at the zero byte.
    listed.replace(treEntry + 0x20, 2, QByteArray("\1\0", 2));
    const std::tuple<QString, QByteArray, QString> maps[] = {
        {"half.img", sound.left(30'000),
         "half.img: The map is damaged or incomplete: its RGN part ends beyond the end of the file."},
        {"listed.img", listed, "listed.img: The map is damaged: its TRE part lies inside the list of its parts."}};
    for (const auto& [name, bytes, message] : maps) {
        User.File(WriteHomeFile(name, bytes)).Message(message);
        Run("OpenMapFile");
        EXPECT_TRUE(User.Finished());
        EXPECT_EQ(View().GetMapFileName(), SamplePath("img/monaco_6bit.img"));
        EXPECT_EQ(View().GetVectorScale(), scale);
        EXPECT_NEAR(View().GetCenter().Latitude, centre.Latitude, 1e-9);
        EXPECT_NEAR(View().GetCenter().Longitude, centre.Longitude, 1e-9);
        EXPECT_EQ(Window().windowTitle(), caption);
    }
}

TEST_F(GarminMaps, TheProbeCountsAndRendersThem) {
    REQUIRE_SAMPLES();
    const QJsonObject expected = ReadSampleJson("img/expected.json").object();
    for (const QString name : {"monaco_6bit.img", "helsinki_latin1.img", "monaco_route_gmapsupp.img"}) {
        QJsonObject sample = expected.value(name).toObject();
        // An entry may refer to another sample with the same map instead of repeating its numbers,
        // and the counts are then read from that one. One such step is followed, not a chain.
        if (sample.contains("same_map_as")) sample = expected.value(sample.value("same_map_as").toString()).toObject();
        const QJsonObject detailed = sample.value("levels").toArray().last().toObject();
        const QJsonArray printed = Probe({"img", SamplePath("img/" + name)});
        ASSERT_EQ(printed.size(), 1) << name.toStdString();
        for (const char* kind : {"points", "lines", "polygons"}) {
            EXPECT_EQ(printed.at(0)[kind], detailed.value(kind)) << name.toStdString() << ' ' << kind;
        }
    }
    // Each object of the most detailed level, placed. An area's ring does not repeat its first vertex here.
    for (const QString name : {"monaco_6bit.img", "helsinki_latin1.img"}) {
        const QJsonObject sample = expected.value(name).toObject();
        const QJsonArray objects = Probe({"img", SamplePath("img/" + name), "--objects"});
        // The places have been through decimal text, so they are compared with a tolerance: 1e-5
        // degrees is about 1.1 m of latitude.
        const auto near = [](const QJsonValue& a, const QJsonValue& b) {
            return std::abs(a[0].toDouble() - b[0].toDouble()) < 1e-5 &&
                   std::abs(a[1].toDouble() - b[1].toDouble()) < 1e-5;
        };
        for (const auto& [kind, key, repeated] : {std::tuple{"point", "level0_sample_points", 0},
                                                  {"line", "level0_sample_lines", 0},
                                                  {"polygon", "level0_sample_polygons", 1}}) {
            for (const QJsonValue wanted : sample.value(key).toArray()) {
                const auto found = std::ranges::find_if(objects, [&](const QJsonValue& object) {
                    return object["kind"] == kind && object["type"] == wanted["type"] &&
                           object["label"] == wanted["label"] && near(object["first"], wanted["first"]);
                });
                ASSERT_NE(found, objects.end()) << kind << ' ' << wanted["label"].toString().toStdString();
                // The expected rings repeat their first vertex at the end and the printed ones do
                // not, so 5 expected vertices of a polygon match 4 printed. An expected object
                // that gives no number of vertices counts as having 1, which fits a point.
                EXPECT_EQ(found->toObject()["vertices"].toInt(), wanted["vertices"].toInt(1) - repeated)
                    << wanted["label"].toString().toStdString();
            }
        }
    }
    const QString picture = HomePath("monaco.png");
    Probe({"render", SamplePath("img/monaco_6bit.img"), picture, "43.7395", "7.4249", "5000"});
    // If the picture was not written, the image is null and its count is 0, so this check covers a
    // failed rendering too.
    EXPECT_GT(ColourCount(QImage(picture)), 20);
}

TEST_F(GarminMaps, ThePopUpBesideThePointerNamesTheMapUnderItAsTheStatusPaneDoes) {
    REQUIRE_SAMPLES();
    View().OpenFile(SamplePath("img/monaco_6bit.img"));
    View().SetVectorScale(4'000);
    View().CenterOn(MonteCarlo);
    Settle();
    Run("CursorWindow");
    auto& popUp = App().Get<TCvnLocForm>();
    // The text is read only after the pop-up has come up, as it appears some time after the
    // pointer moves. The lambda returns a value, so a pop-up that never comes is reported by
    // EXPECT and not by ASSERT.
    const auto popUpAt = [&](QPoint point) {
        MoveMouse(View(), point);
        EXPECT_TRUE(WaitUntil([&] { return popUp.isVisible(); }));
        return Child<QLabel>(popUp, "LocationLabel").text();
    };
    const QPoint monteCarlo = View().LatLonToScreen(MonteCarlo)->toPoint();
    const QString text = popUpAt(monteCarlo);
    const QString status = Child<QLabel>(Window(), "StatusPane").text();
    // Every string contains the empty one, so an empty pane would let the next check pass with
    // nothing compared.
    ASSERT_FALSE(status.isEmpty());
    EXPECT_TRUE(text.contains(status)) << text.toStdString();
    Screenshot(popUp, "cursor_status_line");
    // In distance mode the pane gives the distance measured, which the pop-up leaves out.
    Run("DistanceMode");
    EXPECT_FALSE(popUpAt(monteCarlo + QPoint(5, 5)).contains(status));
}

TEST_F(GarminMaps, AFeatureOfTheOverlayBeyondTheChartOpensItsMapFromTheListWithoutTakingTheListAlong) {
    REQUIRE_SAMPLES();
    User.Files({SamplePath("img/monaco_6bit.img")});
    Run("AddImgMaps");
    // A chart north of Monaco: the city's features lie beyond its border.
    OpenScannedChart({43.80, 7.38}, {43.75, 7.46}, {640, 560}, "north.syn");
    ASSERT_FALSE(View().IsPositionOnMap(MonteCarlo));
    Run("GarminOverlay");
    auto* overlay = Window().findChild<TGarminOverlay*>("GarminOverlay");
    ASSERT_NE(overlay, nullptr);
    if (!Child<QWidget>(Window(), "GarminOverlayDashboard").isVisible()) Run("ShowMapDashboard");
    // The whole chart, with the city beyond its southern edge in view.
    View().SetZoom(0.5);
    // The centre is the chart's southern edge. Monte Carlo lies 0.0105 degrees south of it; at 560
    // / 0.05 = 11,200 pixels per degree that is about 118 chart pixels, or 59 on the screen at
    // zoom 0.5.
    View().CenterOn({43.75, 7.42});
    Screenshot(Window(), "img_overlay_beyond_the_chart");
    ASSERT_TRUE(View().LatLonToScreen(MonteCarlo) &&
                View().Projection().Viewport().contains(*View().LatLonToScreen(MonteCarlo)));
    // Asks the dashboard directly for the features around the place, without a click on the map.
    // The box is given as north, west, south and east, and measures about 670 m by 640 m.
    overlay->Dashboard().ListFeaturesIn({.Position = MonteCarlo,
                                         .Radius = 400,
                                         .Scale = 4'000,
                                         .Box = {MonteCarlo.Latitude + 0.003, MonteCarlo.Longitude - 0.004,
                                                 MonteCarlo.Latitude - 0.003, MonteCarlo.Longitude + 0.004}});
    Settle();
    auto& list = Child<QTreeWidget>(overlay->Dashboard(), "GarminFeatureList");
    ASSERT_GT(list.topLevelItemCount(), 0);
    ASSERT_TRUE(list.isVisible());
    // The feature's name, at the left of its row.
    const QPoint name(10, list.visualItemRect(list.topLevelItem(0)).center().y());
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, name);
    // The list is not freed while its own double-click is going on: the toolkit's code of the click, which the
    // sanitizers do not watch, still works on it after the map has changed. The overlay, and its list, outlive this
    // test's locals, so the watch goes with them.
    bool clicking = true, freedWhileClicking = false;
    // Declared after the two flags, so it is destroyed before them and its connection ends while
    // they still exist.
    QObject watch;
    QObject::connect(&list, &QObject::destroyed, &watch, [&] { freedWhileClicking = clicking; });
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, name);
    clicking = false;
    EXPECT_FALSE(freedWhileClicking);
    Settle();
    ASSERT_NE(View().HostAs<TGarminImgMap>(), nullptr)
        << "the feature's own map opens, not " << View().GetMapFileName().toStdString();
    EXPECT_FALSE(overlay->Visible()) << "the map draws its folder's maps; the overlay would draw them twice";
    // The old centre at 43.75 N is 0.0105 degrees away and would fail, so the view must have moved
    // to the feature.
    EXPECT_LT(std::abs(View().GetCenter().Latitude - MonteCarlo.Latitude), 0.01);
}

TEST_F(GarminMaps, TheScaleRatioIsTheScaleOnTheScreenOnEveryKindOfMapAtEveryLatitude) {
    REQUIRE_SAMPLES();
    constexpr double MetresPerInch = 0.0254;
    constexpr double Dpi = 96;
    /// The scale that the pointer gives: ground metres between points 200 pixels apart, across and up the screen.
    const auto measured = [&](bool across) {
        const QPointF middle = View().Projection().Viewport().center();
        const QPointF step = across ? QPointF(100, 0) : QPointF(0, 100);
        const double metres =
            SolveGeodesic(View().ScreenToLatLon(middle - step), View().ScreenToLatLon(middle + step)).Distance;
        return metres / 200 * Dpi / MetresPerInch;
    };
    /// A street map of one line, far south or far north.
    const auto builtImg = [&](const char* name, double latitude, double longitude) {
        TImgBuilder map;
        // The builder takes angles in units of 360 / 2^24 degrees, about 2.4 m of latitude. -20.47
        // degrees become -953,971, as the conversion to int cuts towards zero.
        map.Latitude = int(latitude * (1 << 24) / 360);
        map.Longitude = int(longitude * (1 << 24) / 360);
        return WriteHomeFile(name, map.Build());
    };
    TSyntheticChart southern;
    southern.NorthWest = {-20.40, -54.70};
    southern.SouthEast = {-20.60, -54.50};
    // Pixels as wide on the ground as they are high.
    southern.Size = {2810, 3000};
    // Must live until the loop has finished, since the chart's file is opened only there and holds
    // no geometry of its own.
    const TSyntheticFormat format(southern);
    const QString chart = WriteHomeFile("campo.syn", "x");
    struct TCase {
        const char* Kind;
        QString File;
        TLatLong Centre;
    };
    // The latitudes run from the equator, where a missing correction for latitude would not show,
    // to 60 N, where a degree of longitude is only about half as long as at the equator.
    const TCase cases[] = {
        {"street map at 20.5 S", builtImg("campo.img", -20.47, -54.62), {-20.47, -54.60}},
        {"street map at 60 N", builtImg("north.img", 60.17, 24.90), {60.17, 24.95}},
        {"IMG city at 43.7 N", SamplePath("img/monaco_6bit.img"), MonteCarlo},
        {"IMG city at 60.2 N", SamplePath("img/helsinki_latin1.img"), {60.1680, 24.9420}},
        {"world map at 20.5 S", TCvnS57Map::WorldMapPath, {-20.47, -54.62}},
        {"world map at the equator", TCvnS57Map::WorldMapPath, {0, 10}},
        {"world map at 48 N", TCvnS57Map::WorldMapPath, {48.4, 15.6}},
        {"scanned chart at 20.5 S", chart, {-20.5, -54.6}},
        {"scanned chart at 32.7 N", SamplePath("bsb/SanDiego_2.KAP"), {32.69, -117.20}},
    };
    auto& compass = Child<TCompassInfoFrame>(Window(), "CompassFrame");
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Kind);
        View().OpenFile(c.File);
        // A file that is refused leaves the former map in the view, and the case would then
        // measure the wrong one.
        ASSERT_EQ(View().GetMapFileName(), c.File);
        // A scanned chart has its scale from its own pixels and the zoom, so only vector maps are
        // set to a common one.
        if (View().MapKind() == TMapKind::Vector) View().SetVectorScale(117'000);
        View().CenterOn(c.Centre);
        Settle();
        const double shown = View().GetScreenScale();
        ASSERT_GT(shown, 0);
        EXPECT_NEAR(measured(true), shown, shown * 0.01) << "across";
        EXPECT_NEAR(measured(false), shown, shown * 0.01) << "up";
        // The metres are those of a map pixel, and the zoom turns them into those of a screen
        // pixel: 10 m at zoom 2 are 5 m on the screen, a scale of about 1:18,900.
        const double bar = View().GetMetresPerPixel() / View().GetZoom() * Dpi / MetresPerInch;
        EXPECT_NEAR(bar, shown, shown * 0.01) << "the scale bar";
        EXPECT_EQ(compass.Scale(), RoundToNiceNumber(Round64(shown))) << "the ratio under the bar";
    }
}

TEST_F(GarminMaps, AMapOpenedFromTheLibraryIsCaptionedByItsEntryAndTheOverlayWaitsForTheNextChart) {
    REQUIRE_SAMPLES();
    AddSampleMaps();
    auto& library = App().Get<TMapLibrary>();
    TCvnMapInfo* monaco = library.FindMapByFileName("monaco_route.img");
    ASSERT_NE(monaco, nullptr);
    // The new name has nothing in common with the file's, so finding it in the caption proves that
    // it came from the library's entry.
    library.RenameMap(*monaco, "Harbour Town");
    Run("GarminOverlay");
    ASSERT_NE(Window().findChild<TGarminOverlay*>("GarminOverlay"), nullptr);
    emit App().Get<TCvnLibForm>().Panel().Browser().ItemActivated(monaco);
    Settle();
    ASSERT_NE(View().HostAs<TGarminImgMap>(), nullptr);
    EXPECT_TRUE(Window().windowTitle().contains(" - Harbour Town")) << Window().windowTitle().toStdString();
    // The overlay stays switched on, but draws nothing while the map draws its folder's maps itself.
    auto* overlay = Window().findChild<TGarminOverlay*>("GarminOverlay");
    ASSERT_NE(overlay, nullptr);
    EXPECT_FALSE(overlay->Visible());
    EXPECT_TRUE(App().Commands.Find("GarminOverlay")->isChecked());

    // Back on a scanned chart, Monaco lies over it again without the user switching anything.
    OpenScannedChart({43.76, 7.38}, {43.70, 7.46}, {3000, 3000}, "monaco.syn");
    View().CenterOn(MonteCarlo);
    View().SetZoom(1);
    Settle();
    Screenshot(Window(), "img_overlay_back_over_the_chart");
    // The same object as before: the overlay was hidden and shown again, not built anew.
    ASSERT_EQ(Window().findChild<TGarminOverlay*>("GarminOverlay"), overlay);
    EXPECT_TRUE(overlay->Visible());
    EXPECT_TRUE(App().Commands.Find("GarminOverlay")->isChecked());
    EXPECT_GT(PixelsDrawnOverTheMap(), ViewArea() / 10);
}

TEST_F(GarminMaps, WhileAGarminMapIsShownThePanelOffersItsDashboardAloneNotTheHiddenOverlays) {
    REQUIRE_SAMPLES();
    AddSampleMaps();
    Run("GarminOverlay");
    auto* overlay = Window().findChild<TGarminOverlay*>("GarminOverlay");
    ASSERT_NE(overlay, nullptr);
    const auto& panel = *Window().findChild<TDashboardPanel*>();
    // Searches afresh at each call, because the dashboards in the panel change with the map. The
    // overlay's dashboard is of the same type as the map's own, so the count shows that there is
    // one and the object name tells which.
    const auto garminDashboards = [&panel] { return panel.findChildren<TGarminImgDashboardFrame*>(); };
    View().OpenFile(SamplePath("img/monaco_route.img"));
    Settle();
    ASSERT_NE(View().HostAs<TGarminImgMap>(), nullptr);
    ASSERT_FALSE(overlay->Visible());
    Screenshot(Window(), "img_map_with_the_overlay_on");
    ASSERT_EQ(garminDashboards().size(), 1) << "the map's own only";
    EXPECT_NE(garminDashboards().front()->objectName(), "GarminOverlayDashboard");

    // Over a scanned chart the overlay draws again, and its dashboard comes back.
    OpenScannedChart({43.76, 7.38}, {43.70, 7.46}, {3000, 3000}, "monaco.syn");
    Settle();
    ASSERT_TRUE(overlay->Visible());
    ASSERT_EQ(garminDashboards().size(), 1);
    EXPECT_EQ(garminDashboards().front()->objectName(), "GarminOverlayDashboard");
}

}  // namespace
