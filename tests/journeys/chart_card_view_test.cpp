#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QSplitter>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "app/maps/map_opener.h"
#include "app/new_map/blank_map.h"
#include "charts/cards/chart_card_reader.h"
#include "charts/cards/shown_chart.h"
#include "charts/cardview/selvarin_chart.h"
#include "charts/cardview/ui/selvarin_dashboard.h"
#include "core/geo/great_circle.h"
#include "core/profile/app_profile.h"
#include "elevation/meshes/trennik_library.h"
#include "elevation/view3d/ui/terrain_viewer.h"
#include "elevation/view3d/ui/view3d_window.h"
#include "geodesy/entry/number_edits.h"
#include "geodesy/projections/trennik_mercator.h"
#include "libraries/tracks/track_library.h"
#include "libraries/waypoints/waypoint.h"
#include "libraries/waypoints/waypoint_library.h"
#include "maplibrary/map_library.h"
#include "maprecord/map_info.h"
#include "mapview/map_modes.h"
#include "mapview/map_view.h"
#include "platform/clock.h"
#include "platform/launch.h"
#include "raster/cx4/cx4_container.h"
#include "support/app/journey.h"
#include "support/charts/chart_card_fixture.h"
#include "support/gps/nmea_receiver.h"
#include "support/mapview/map_view_test.h"
#include "support/outside_allocations.h"
#include "support/scoped_time_zone.h"

namespace {

constexpr TLatLong Buoy{BuoyLatitude, BuoyLongitude};

/// A card's chart with a terrain dataset of the double beside it, over the chart's middle: a low round hill.
QString WriteCardWithTerrain() {
    const QString chart = WriteChartCard(HomePath("Card/Selvaric/Charts/NQ001.SV2"));
    double west = 0, south = 0, east = 0, north = 0;
    Trennik::LatLonToTrennikMercator(west, south, 50.05, -5.15);
    Trennik::LatLonToTrennikMercator(east, north, 50.15, -4.95);
    WriteHomeFile("Card/Selvaric/Charts/NQ001.dds", QString("TRENNIK %1 %2 %3 %4 %1 %2 8 8 40 HILL 1500")
                                                        .arg(west, 0, 'f', 3)
                                                        .arg(south, 0, 'f', 3)
                                                        .arg(east, 0, 'f', 3)
                                                        .arg(north, 0, 'f', 3)
                                                        .toLatin1());
    QDir().mkpath(HomePath("Card/Selvaric/Charts/3D"));
    return chart;
}

}  // namespace

TEST_F(Journey, TheTideTimesOfAShownChartCardFollowTheClocksGoingForward) {
    if (!UseChartCardDouble()) GTEST_SKIP() << "the double of the chart library is not built";
    const TScopedTimeZone london("Europe/London");
    // Half an hour before the clocks go forward, at 01:00 UTC.
    TManualClock clock(QDateTime({2024, 3, 31}, {0, 30}, Qt::UTC));
    auto& view = App().Get<TCvnMap>();
    view.OpenFile(WriteChartCard(HomePath("Card/Selvaric/Charts/NQ001.SV2")));
    Settle();
    auto* chart = view.HostAs<TCvnSelvarinChart>();
    ASSERT_TRUE(chart && chart->IsLoaded() && chart->Dashboard());
    TSelvarinDashFrame& dashboard = *chart->Dashboard();
    ASSERT_TRUE(ShownChartCardReader());
    // At the tide station.
    chart->QueryFeaturesAt({50.1185, -5.0945});
    dashboard.ShowTides();
    const auto& today = Child<QTreeWidget>(dashboard, "TodayTideListView");
    ASSERT_GT(today.topLevelItemCount(), 0);
    const QString before = today.topLevelItem(0)->text(1);
    const auto& zone = Child<QLabel>(dashboard, "OptionsTimeZoneLabel");
    EXPECT_FALSE(zone.text().contains("BST")) << zone.text().toStdString();

    clock.Advance(std::chrono::minutes(45));
    EXPECT_TRUE(zone.text().contains("BST")) << zone.text().toStdString();
    ASSERT_GT(today.topLevelItemCount(), 0);
    EXPECT_NE(today.topLevelItem(0)->text(1), before) << "the same day's tides, an hour later on the clock";
}

TEST_F(Journey, AChartCardOpensWithItsDashboardIsQueriedFromItsMenuAndShowsItsTerrainIn3D) {
    const TOutsideAllocations openGl;
    if (!UseChartCardDouble()) GTEST_SKIP() << "the double of the chart library is not built";
    auto& view = App().Get<TCvnMap>();
    // As the library holds a card's chart once it is indexed.
    TCvnMapInfo record;
    record.FileName = WriteCardWithTerrain();
    // The chart's pilot books.
    QDir().mkpath(HomePath("Card/Selvaric/Charts/PB"));
    record.Name = "North Quay Approaches";
    record.IsVectorMap = true;
    // Refusing the chart card's notice leaves the open map; it is asked again the next time.
    const QString before = view.GetMapFileName();
    User.Reject("SelvarinWarningDlg");
    App().Get<TMapOpener>().OpenLibraryMap(record);
    EXPECT_EQ(view.GetMapFileName(), before);
    User.Accept("SelvarinWarningDlg");
    App().Get<TMapOpener>().OpenLibraryMap(record);
    Settle();
    auto* chart = view.HostAs<TCvnSelvarinChart>();
    ASSERT_TRUE(chart && chart->IsLoaded());
    TSelvarinDashFrame& dashboard = *chart->Dashboard();
    EXPECT_TRUE(dashboard.isVisible() && Child<QWidget>(Window(), "MapDashboardDock").isAncestorOf(&dashboard));
    EXPECT_TRUE(dashboard.GetCaption().contains("North Quay Approaches"));
    EXPECT_EQ(Child<QLabel>(Window(), "SoundingsPane").text(), "Soundings in " + dashboard.GetDepthUnits());
    view.ZoomToArea({50.103, -5.055}, {50.097, -5.045});
    view.CenterOn(Buoy);
    Settle();
    Screenshot(Window(), "chart_card_view");

    // The chart's context menu, opened over the buoy.
    QMenu menu;
    App().Get<TMapModes>().FillMenu(menu, view.LatLonToScreen(Buoy)->toPoint(), nullptr);
    const QList<QAction*> items = menu.actions();
    const auto query = std::ranges::find(items, QString("QuerySelvarinFeatures"), &QAction::objectName);
    ASSERT_NE(query, items.end());
    (*query)->trigger();
    EXPECT_FALSE(dashboard.FeatureCaptions().isEmpty());
    EXPECT_TRUE(Child<QWidget>(dashboard, "FeaturesTabSheet").isVisible());
    Screenshot(dashboard, "chart_card_features");

    Run("SelvarinOptions");
    EXPECT_TRUE(Child<QWidget>(dashboard, "OptionsTabSheet").isVisible());
    Screenshot(dashboard, "chart_card_options");

    // A port becomes a waypoint with its services.
    Run("SelvarinPorts");
    auto& ports = Child<QAbstractItemView>(dashboard, "PortsListView");
    ports.setCurrentIndex(dashboard.Ports().index(1, 0));
    Press(dashboard, "PortWPButton");
    Screenshot(dashboard, "chart_card_ports");
    // North Quay's pilot book is drawn for its panel, again when the user moves the splitter above it.
    for (int row = 0; row < 2; ++row) {
        if (dashboard.Ports().index(row, 0).data().toString() == "North Quay")
            ports.setCurrentIndex(dashboard.Ports().index(row, 0));
    }
    Child<QTabWidget>(dashboard, "PortPageControl").setCurrentWidget(&Child<QWidget>(dashboard, "PilotBookTabSheet"));
    auto& splitter = Child<QSplitter>(dashboard, "PortsSplitter1");
    const auto& pilotBook = Child<QLabel>(dashboard, "PilotBookPanel");
    for (const double share : {0.6, 0.25}) {
        const int total = splitter.sizes()[0] + splitter.sizes()[1];
        splitter.setSizes({int(total * share), total - int(total * share)});
        Settle();
        ASSERT_TRUE(pilotBook.isVisible());
        EXPECT_EQ(pilotBook.pixmap().size(), pilotBook.size().expandedTo({64, 64})) << share;
    }
    Screenshot(dashboard, "chart_card_pilot_book");
    const auto waypoints = App().Get<TWaypointLibrary>().AllItems();
    ASSERT_FALSE(waypoints.empty());
    EXPECT_EQ(waypoints.back()->Name(), dashboard.Ports().index(1, 0).data().toString());

    // The ports that offer a service.
    Run("SelvarinServices");
    EXPECT_TRUE(Child<QWidget>(dashboard, "ServicesTabSheet").isVisible());
    Child<QTreeWidget>(dashboard, "RzCheckTree1")
        .findItems("Fuel", Qt::MatchExactly)
        .front()
        ->child(0)
        ->setCheckState(0, Qt::Checked);
    auto& offering = Child<QTreeWidget>(dashboard, "ServicesListView");
    ASSERT_EQ(offering.topLevelItemCount(), 1);
    EXPECT_EQ(offering.topLevelItem(0)->text(0), "North Quay");
    Screenshot(dashboard, "chart_card_services");

    // The terrain under the chart, in 3D.
    ASSERT_TRUE(IsTrennikDatasetOpen());
    view.ZoomToArea({50.16, -5.2}, {50.04, -4.9});
    Run("View3D");
    auto& form = App().Get<TCvn3DForm>();
    ASSERT_TRUE(form.isVisible());
    ASSERT_TRUE(form.Scene().HasDrape());
    // The chart is draped at the edition's scale, not at the window's.
    EXPECT_GT(view.Projection().Scale(), 30'000);
    for (const double scale : {12'000.0, 24'000.0}) {
        GetAppProfile().ChartTextureScale = scale;
        Run("View3D");
        EXPECT_EQ(form.Scene().DrapeKind(), TDrapeKind::Vector) << "a chart of the window's own";
        EXPECT_NEAR(form.Scene().Texture().Projection->Scale(), scale, scale * 0.01);
    }
    // South of the buoy, looking north over the terrain.
    const QPointF below = form.Scene().LatLonToScene({50.07, -5.05});
    form.Scene().MoveCamera(false, true, below.x(), below.y(), form.Scene().CameraPosition().z());
    ASSERT_TRUE(WaitUntil([&] { return !form.Scene().ChartMesh().Vertices.empty(); }));
    EXPECT_TRUE(form.Scene().DrapeHasHoles());
    Screenshot(form, "chart_card_terrain_3d");

    // The chart's own terrain stays without the elevation library's detail, and without "Detail".
    auto& viewer = *form.findChild<TTerrainViewer*>("SceneViewer");
    auto& embedded = Child<QCheckBox>(form, "MapElevationCheckBox");
    for (const char* box : {"ElevationLibCheckBox", "DetailCheckBox"}) {
        Child<QCheckBox>(form, box).setChecked(false);
        Settle();
        const QImage withMesh = viewer.grabFramebuffer();
        Screenshot(form, QString("chart_card_terrain_3d_without_") + box);
        embedded.setChecked(false);
        Settle();
        EXPECT_NE(viewer.grabFramebuffer(), withMesh) << box << " unticked: the chart's mesh is still drawn";
        embedded.setChecked(true);
        Child<QCheckBox>(form, box).setChecked(true);
        ASSERT_TRUE(WaitUntil([&] { return !form.Scene().ChartMesh().Vertices.empty(); }));
        Settle();
    }

    // Ticked again, the elevation library's detail shows with the chart's terrain and the holes cut for it.
    auto& library = Child<QCheckBox>(form, "ElevationLibCheckBox");
    const QImage withBoth = viewer.grabFramebuffer();
    library.setChecked(false);
    Settle();
    library.setChecked(true);
    Settle();
    EXPECT_FALSE(form.Scene().ChartMesh().Vertices.empty()) << "the chart's terrain is kept";
    EXPECT_TRUE(form.Scene().DrapeHasHoles());
    EXPECT_EQ(viewer.grabFramebuffer(), withBoth) << "the view is as before";

    // Without "Detail" the detail does not follow a new drape; ticked again, it is built where the camera stands, and
    // the chart's terrain comes with it, the camera not moved.
    auto& detail = Child<QCheckBox>(form, "DetailCheckBox");
    detail.setChecked(false);
    Run("View3D");
    ASSERT_TRUE(WaitUntil([&] { return !form.Scene().ChartMesh().Vertices.empty(); }));
    const int revision = form.Scene().DetailRevision();
    detail.setChecked(true);
    EXPECT_GT(form.Scene().DetailRevision(), revision) << "the detail is made anew";
    EXPECT_TRUE(WaitUntil([&] { return !form.Scene().ChartMesh().Vertices.empty() && form.Scene().DrapeHasHoles(); },
                          std::chrono::seconds(10)))
        << "the chart's terrain is asked for with the new detail";
    Settle();
    Screenshot(form, "chart_card_terrain_3d_detail_again");
}

TEST_F(Journey, TheExportOfAChartCardTakesTheInfillWhateverTheWindowShows) {
    if (!UseChartCardDouble()) GTEST_SKIP() << "the double of the chart library is not built";
    auto& view = App().Get<TCvnMap>();
    view.OpenFile(WriteChartCard(HomePath("Card/Selvaric/Charts/NQ002.SV2"), {"maps 50.05 -5.15 50.15 -4.95"}));
    Settle();
    auto* chart = view.HostAs<TCvnSelvarinChart>();
    ASSERT_TRUE(chart && chart->IsLoaded() && chart->Dashboard());
    view.ShowWholeMap();
    // Around the chart's loaded maps the infill tells, in red, that the data there is reduced; without it the chart
    // covers the whole view.
    const auto warnings = [](const QImage& image) {
        int red = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb pixel = image.pixel(x, y);
                red += qRed(pixel) > qGreen(pixel) + 60 && qRed(pixel) > qBlue(pixel) + 60;
            }
        }
        return red;
    };
    auto& infill = Child<QCheckBox>(*chart->Dashboard(), "InfillCheckBox");
    const int withInfill = warnings(Screenshot(view, "chart_card_with_infill"));
    infill.setChecked(false);
    Settle();
    // The compass rose has a red needle of its own.
    const int withoutInfill = warnings(Screenshot(view, "chart_card_without_infill"));
    EXPECT_GT(withInfill, 4 * withoutInfill) << "the window follows the switch";

    User.File(HomePath("Card.cx4"));
    Run("ExportMap");
    ASSERT_TRUE(User.Finished());
    const TCx4Map exported(HomePath("Card.cx4"));
    const QSize tile = exported.TileExtent();
    int red = 0;
    for (int row = 0; row * tile.height() < exported.ImageSize().height(); ++row) {
        for (int column = 0; column * tile.width() < exported.ImageSize().width(); ++column)
            red += warnings(exported.GetTile(column, row).convertToFormat(QImage::Format_RGB32));
    }
    EXPECT_GT(red, withInfill / 2) << "the export takes the infill whatever the switch";
    infill.setChecked(true);
}

TEST_F(Journey, AChartCardOpensAgainWhereTheUserLeftIt) {
    if (!UseChartCardDouble()) GTEST_SKIP() << "the double of the chart library is not built";
    auto& view = App().Get<TCvnMap>();
    auto& library = App().Get<TMapLibrary>();
    TCvnMapInfo* chart = library.ImportMapFile(WriteChartCard(HomePath("Card/Selvaric/Charts/NQ001.SV2")));
    ASSERT_TRUE(chart);
    User.Accept("SelvarinWarningDlg");
    App().Get<TMapOpener>().OpenLibraryMap(*chart);
    Settle();
    ASSERT_TRUE(view.HostAs<TCvnSelvarinChart>());
    view.SetVectorScale(30000);
    view.CenterOn(Buoy);
    Settle();
    ASSERT_TRUE(chart->SavedView) << "the record follows the view";
    EXPECT_NEAR(chart->SavedView->Centre.Latitude, Buoy.Latitude, 1e-3);
    const TSavedView left = *chart->SavedView;

    Run("WorldMap");
    Settle();
    App().Get<TMapOpener>().OpenLibraryMap(*chart);
    Settle();
    ASSERT_TRUE(view.HostAs<TCvnSelvarinChart>());
    EXPECT_THAT(*view.LatLonToScreen(left.Centre), IsNearPoint(QPointF(view.width() / 2, view.height() / 2), 2));
    EXPECT_NEAR(view.GetVectorScale() / double(left.Scale), 1, 0.05);

    // A closer view than the least scale that a chart keeps opens at that scale.
    Run("WorldMap");
    Settle();
    chart->SavedView->Scale = 2000;
    App().Get<TMapOpener>().OpenLibraryMap(*chart);
    Settle();
    EXPECT_GT(view.GetVectorScale(), 15000 * 0.7);
}

TEST_F(Journey, ZoomInOnAChartCardReleasesAutoScaleSoTheZoomStays) {
    if (!UseChartCardDouble()) GTEST_SKIP() << "the double of the chart library is not built";
    auto& view = App().Get<TCvnMap>();
    view.OpenFile(WriteChartCard(HomePath("Card/Selvaric/Charts/NQ001.SV2")));
    Settle();
    ASSERT_TRUE(view.HostAs<TCvnSelvarinChart>());
    Run("AutoScale");
    ASSERT_TRUE(view.AutoScale());
    const double before = view.GetVectorScale();
    Run("ZoomIn");
    EXPECT_FALSE(view.AutoScale());
    EXPECT_FALSE(App().Commands.Find("AutoScale")->isChecked());
    EXPECT_LT(view.GetVectorScale(), before);

    // The "+" and "=" keys on the map are the same command.
    for (const Qt::Key key : {Qt::Key_Plus, Qt::Key_Equal}) {
        Run("AutoScale");
        ASSERT_TRUE(view.AutoScale());
        const double shown = view.GetVectorScale();
        view.Host().setFocus();
        QTest::keyClick(&view.Host(), key);
        Settle();
        EXPECT_FALSE(view.AutoScale()) << key;
        EXPECT_LT(view.GetVectorScale(), shown) << key;
    }
}

TEST_F(Journey, ANoticeShowsWhileAChartCardsChartOpens) {
    if (!UseChartCardDouble()) GTEST_SKIP() << "the double of the chart library is not built";
    // Notes each window that shows, by its name.
    struct TShown : QObject {
        QStringList Names;
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::Show) Names << watched->objectName();
            return false;
        }
    } shown;
    qApp->installEventFilter(&shown);
    auto& view = App().Get<TCvnMap>();
    view.OpenFile(WriteChartCard(HomePath("Card/Selvaric/Charts/NQ001.SV2")));
    qApp->removeEventFilter(&shown);
    EXPECT_TRUE(shown.Names.contains("SelvarinWaitDlg"));
    EXPECT_FALSE(Window().findChild<QWidget*>("SelvarinWaitDlg")) << "it goes once the chart is open";
    ASSERT_TRUE(view.HostAs<TCvnSelvarinChart>());
}

TEST_F(Journey, AZoomBoxOnAChartCardAlwaysTakesAStepIn) {
    if (!UseChartCardDouble()) GTEST_SKIP() << "the double of the chart library is not built";
    auto& view = App().Get<TCvnMap>();
    view.OpenFile(WriteChartCard(HomePath("Card/Selvaric/Charts/NQ001.SV2")));
    Settle();
    ASSERT_TRUE(view.HostAs<TCvnSelvarinChart>());
    Run("ZoomMode");
    const QSize size = view.Host().size();
    struct {
        QPoint From, To;
        double Ratio;
    } boxes[] = {
        // Nearly the whole window: one step in, though the box then no longer fits.
        {{10, 10}, {size.width() - 10, size.height() - 10}, 0.5},
        // A quarter of the window's width fits one step in and no further.
        {{size.width() / 2 - size.width() / 8, size.height() / 2 - size.height() / 8},
         {size.width() / 2 + size.width() / 8, size.height() / 2 + size.height() / 8},
         0.25},
    };
    for (const auto& box : boxes) {
        const double before = view.GetVectorScale();
        const TLatLong middle = view.ScreenToLatLon((box.From + box.To) / 2);
        DragMouse(view, {box.From, (box.From + box.To) / 2, box.To});
        Settle();
        EXPECT_NEAR(view.GetVectorScale() / before, box.Ratio, 0.02) << box.To.x();
        EXPECT_THAT(*view.LatLonToScreen(middle), IsNearPoint(QPointF(size.width() / 2, size.height() / 2), 2));
    }
}

namespace {

/// The middle of the pixels of a colour, or nothing when there are too few of them.
std::optional<QPointF> CentreOfColour(const QImage& picture, QRgb colour) {
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    QPointF sum;
    int count = 0;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            const QRgb pixel = row[x];
            if (std::abs(qRed(pixel) - qRed(colour)) + std::abs(qGreen(pixel) - qGreen(colour)) +
                    std::abs(qBlue(pixel) - qBlue(colour)) <
                24) {
                sum += QPointF(x, y);
                ++count;
            }
        }
    }
    if (count < 6) return std::nullopt;
    return sum / count;
}

double AngleOf(const QPointF& vector) {
    return std::atan2(vector.y(), vector.x()) * 180 / M_PI;
}

}  // namespace

// The port, the tide station and the panorama lie on the printed page as the window shows them, north up or turned:
// neither squashed nor turned otherwise than the window.
TEST_F(Journey, AChartCardIsPrintedAsTheWindowShowsItNorthUpOrTurned) {
    if (!UseChartCardDouble()) GTEST_SKIP() << "the double of the chart library is not built";
    auto& view = App().Get<TCvnMap>();
    view.OpenFile(WriteChartCard(HomePath("Card/Selvaric/Charts/NQ001.SV2")));
    Settle();
    ASSERT_TRUE(view.HostAs<TCvnSelvarinChart>());
    view.SetVectorScale(30000);
    view.CenterOn({50.121, -5.094});
    Settle();
    const TLatLong port{50.118, -5.095}, tide{50.125, -5.088}, panorama{50.1202, -5.1002};
    for (const double up : {0.0, 30.0}) {
        if (up != 0) {
            User.Accept("CvnOrientationDlg", [](QDialog& dialog) {
                Press(dialog, "ManualUpRadioButton");
                Child<TCvnFloatEdit>(dialog, "CourseEdit").SetValue(30);
            });
            Run("Orientation");
            Settle();
            ASSERT_NEAR(std::abs(std::remainder(view.GetRotation(), 360)), 30, 1);
        }
        const QPointF onScreen[] = {*view.LatLonToScreen(port), *view.LatLonToScreen(tide),
                                    *view.LatLonToScreen(panorama)};
        const QString pdf = HomePath(QString("card-%1.pdf").arg(up));
        User.Accept("VectorPrintDlg", [](QDialog& dialog) {
            auto& printers = Child<QComboBox>(dialog, "PrinterComboBox");
            printers.setCurrentIndex(printers.count() - 1);
            emit printers.activated(printers.currentIndex());
        });
        User.File(pdf);
        Run("PrintView");
        ASSERT_TRUE(User.Finished());
        const QImage page = QImage::fromData(RunTool("pdftoppm", {"-r", "130", pdf}));
        if (const QString folder = qEnvironmentVariable("CVN_SCREENSHOTS"); !folder.isEmpty())
            page.save(folder + QString("/printed_chart_card_%1.png").arg(up));
        const auto portOnPage = CentreOfColour(page, qRgb(0xC0, 0x00, 0xC0));
        const auto tideOnPage = CentreOfColour(page, qRgb(0x00, 0x00, 0xFF));
        const auto panoramaOnPage = CentreOfColour(page, qRgb(0x00, 0xA0, 0x00));
        ASSERT_TRUE(portOnPage && tideOnPage && panoramaOnPage) << "the chart is on the page, turned " << up;
        const QPointF screenA = onScreen[1] - onScreen[0], screenB = onScreen[2] - onScreen[0];
        const QPointF pageA = *tideOnPage - *portOnPage, pageB = *panoramaOnPage - *portOnPage;
        const double scale = QLineF({}, pageA).length() / QLineF({}, screenA).length();
        EXPECT_NEAR(QLineF({}, pageB).length() / QLineF({}, screenB).length(), scale, scale * 0.1) << up;
        EXPECT_NEAR(AngleOf(pageA), AngleOf(screenA), 4) << up;
        EXPECT_NEAR(AngleOf(pageB), AngleOf(screenB), 4) << up;
    }
}

// With "Keep the Largest Scale" on, an arrow step and the end of a drag pan take the most detailed chart that is not
// overzoomed where the view ends; a page is two of the library's pan steps and a half page one.
TEST_F(Journey, AChartCardReZoomsAfterAStepOrADragWithAutoScaleAndPagesByTheLibrarysSteps) {
    if (!UseChartCardDouble()) GTEST_SKIP() << "the double of the chart library is not built";
    auto& view = App().Get<TCvnMap>();
    view.OpenFile(WriteChartCard(HomePath("Card/Selvaric/Charts/NQ001.SV2")));
    Settle();
    ASSERT_TRUE(view.HostAs<TCvnSelvarinChart>());
    view.CenterOn({50.1, -5.05});
    view.setFocus();
    // The double's pan step is a quarter of the view's side.
    const QSizeF size = view.Host().Projection().Viewport().size();
    for (const auto& [key, modifiers, steps] : {std::tuple{Qt::Key_PageDown, Qt::NoModifier, 2},
                                                {Qt::Key_Down, Qt::ControlModifier, 1},
                                                {Qt::Key_Up, Qt::ShiftModifier, -2}}) {
        const TLatLong before = view.GetCenter();
        QTest::keyClick(&view.Host(), key, modifiers);
        Settle();
        EXPECT_THAT(*view.LatLonToScreen(before),
                    IsNearPoint(QPointF(size.width() / 2, size.height() / 2 - steps * size.height() / 4), 2))
            << key << ' ' << modifiers;
    }

    const auto zoomedOut = [&] {
        view.SetVectorScale(200000);
        Settle();
        if (!view.AutoScale()) Run("AutoScale");
        ASSERT_TRUE(view.AutoScale());
        ASSERT_GT(view.GetVectorScale(), 100000);
    };
    zoomedOut();
    QTest::keyClick(&view.Host(), Qt::Key_Right);
    Settle();
    EXPECT_LT(view.GetVectorScale(), 20000) << "an arrow step takes the largest scale";
    zoomedOut();
    Run("GrabMode");
    DragMouse(view, {{300, 300}, {340, 320}, {380, 340}});
    Settle();
    EXPECT_LT(view.GetVectorScale(), 20000) << "so does a drag pan, once it ends";
}

// The Options tab's link to the PC's time zone asks first, for the change is the whole computer's. Only OK opens the
// desktop's date and time settings; without a settings program a message says where to change it.
TEST_F(Journey, AChartCardsDashboardOpensTheTimeZoneSettingsOnlyOnceTheUserAgrees) {
    if (!UseChartCardDouble()) GTEST_SKIP() << "the double of the chart library is not built";
    QStringList started;
    bool installed = true;
    const TProgramStarter recorder([&](const QString& program, const QStringList& arguments) {
        if (installed) started << (QStringList{program} + arguments).join(' ');
        return installed;
    });
    auto& view = App().Get<TCvnMap>();
    view.OpenFile(WriteChartCard(HomePath("Card/Selvaric/Charts/NQ001.SV2")));
    Settle();
    auto* chart = view.HostAs<TCvnSelvarinChart>();
    ASSERT_TRUE(chart && chart->IsLoaded() && chart->Dashboard());
    Run("SelvarinOptions");
    auto& link = Child<QLabel>(*chart->Dashboard(), "ChangeTimeZoneLabel");
    ASSERT_TRUE(link.isVisible());
    EXPECT_EQ(link.parentWidget(), Child<QLabel>(*chart->Dashboard(), "OptionsTimeZoneLabel").parentWidget());
    const auto click = [&] {
        const QPoint onText(link.contentsRect().left() + link.fontMetrics().horizontalAdvance("Change") / 2,
                            link.height() / 2);
        QTest::mouseClick(&link, Qt::LeftButton, {}, onText);
        Settle();
    };
    const QString warning =
        "Changing the time zone will apply to the entire computer\r\nand will affect other applications.";

    User.Message(warning, QMessageBox::Cancel);
    click();
    EXPECT_TRUE(User.Finished());
    EXPECT_TRUE(started.isEmpty()) << "Cancel starts nothing";

    User.Message(warning, QMessageBox::Ok);
    click();
    EXPECT_TRUE(User.Finished());
    EXPECT_EQ(started, QStringList{"gnome-control-center datetime"});

    installed = false;
    User.Message(warning, QMessageBox::Ok).Message("Change the time zone in your desktop's settings.");
    click();
    EXPECT_TRUE(User.Finished());
}

TEST_F(Journey, AChartHandedOverByASecondStartWaitsForTheMenuOfTheChartCardsLayers) {
    using namespace std::chrono_literals;
    if (!UseChartCardDouble()) GTEST_SKIP() << "the double of the chart library is not built";
    TManualClock clock;
    auto& view = App().Get<TCvnMap>();
    const QString chart = WriteChartCard(HomePath("Card/Selvaric/Charts/NQ001.SV2"));
    view.OpenFile(chart);
    Settle();
    auto* host = view.HostAs<TCvnSelvarinChart>();
    ASSERT_TRUE(host && host->IsLoaded() && host->Dashboard());
    Run("SelvarinOptions");
    auto& layers = Child<QListWidget>(*host->Dashboard(), "LayersCheckListBox");
    ASSERT_GT(layers.count(), 0);

    // The dashboard goes with the chart that it belongs to.
    const QString other = WriteChartCard(HomePath("Other/Selvaric/Charts/NQ002.SV2"));
    bool menuShown = false;
    QTimer::singleShot(0, [&] {
        const QPointer<QMenu> menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_TRUE(menu);
        menuShown = true;
        Window().OpenFiles({other});
        Settle();
        clock.Advance(1s);
        Settle();
        EXPECT_EQ(view.GetMapFileName(), chart) << "the chart and its dashboard stay while the menu is up";
        if (menu) menu->close();
    });
    emit layers.customContextMenuRequested(layers.visualItemRect(layers.item(0)).center());
    EXPECT_TRUE(menuShown);
    EXPECT_EQ(view.GetMapFileName(), chart);
    clock.Advance(1s);
    Settle();
    EXPECT_EQ(view.GetMapFileName(), other) << "the chart opens once the menu is closed";
}

namespace {

/// The notice of a card that was taken out is framed by a red line across the middle of the chart.
bool ShowsCardOutNotice(const QImage& picture) {
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        int run = 0;
        for (int x = 0; x < image.width(); ++x) {
            run = image.pixel(x, y) == qRgb(255, 0, 0) ? run + 1 : 0;
            if (run >= 150) return true;
        }
    }
    return false;
}

}  // namespace

TEST_F(Journey, AChartCardTakenOutIsNoticedOnTheChartWhichComesBackWithTheCard) {
    using namespace std::chrono_literals;
    if (!UseChartCardDouble()) GTEST_SKIP() << "the double of the chart library is not built";
    TManualClock clock;
    auto& view = App().Get<TCvnMap>();
    const QString path = WriteChartCard(HomePath("Card/Selvaric/Charts/NQ001.SV2"));
    view.OpenFile(path);
    Settle();
    auto* chart = view.HostAs<TCvnSelvarinChart>();
    ASSERT_TRUE(chart && chart->IsLoaded());
    const QImage in = Screenshot(Window(), "chart_card_in");
    ASSERT_FALSE(ShowsCardOutNotice(in));

    // Out of its slot the card's chart file can no longer be read; the next picture of the chart says so.
    ASSERT_TRUE(QFile(path).resize(100));
    clock.Advance(1s);
    Settle();
    QTest::keyClick(&view.Host(), Qt::Key_Right);
    Settle();
    EXPECT_TRUE(ShowsCardOutNotice(Screenshot(Window(), "chart_card_out")));
    clock.Advance(1s);
    Settle();
    EXPECT_TRUE(ShowsCardOutNotice(view.grab().toImage())) << "still out a second later";

    // Back in: the chart is drawn again at the next look, without the user doing anything.
    WriteChartCard(path);
    clock.Advance(1s);
    Settle();
    EXPECT_FALSE(ShowsCardOutNotice(view.grab().toImage()));
    EXPECT_TRUE(chart->IsLoaded());
}

// The boat's log goes on while the chart it was drawn on is closed, or gives way to another map, or another chart of a
// card, that has not been shown yet: the fixes that follow are logged, and nothing converts through the chart that is
// gone.
TEST_F(Journey, TheBoatsLogGoesOnAfterTheChartCardItWasDrawnOnIsClosedOrReplaced) {
    if (!UseChartCardDouble()) GTEST_SKIP() << "the double of the chart library is not built";
    using namespace std::chrono_literals;
    auto& view = App().Get<TCvnMap>();
    TBlankMap blank{.MapName = "Open Sea", .Area = {47.1, 8.0, 47.0, 8.1}};
    blank.FitHeight();
    const QString other =
        App().Get<TMapLibrary>().AddMapToFolder("\\New", blank.MakeRecord(SaveBlankMap(blank.Draw())))->FileName;
    // The import of new charts closes the shown chart and reads the others with a reader of its own, which holds the
    // chart library.
    std::optional<TCvnSelvarinMap> importing;
    const std::pair<const char*, std::function<void()>> leavings[] = {
        {"closed", [&] { Run("CloseMap"); }},
        {"closed for an import",
         [&] {
             Run("CloseMap");
             importing.emplace();
         }},
        {"replaced", [&] { view.OpenMapRecord(*App().Get<TMapLibrary>().FindMapByFilePath(other)); }},
        {"replaced by another chart of a card",
         [&] { view.OpenFile(WriteChartCard(HomePath("Card/Selvaric/Charts/NQ002.SV2"))); }},
    };
    TManualClock clock(QDateTime({2024, 6, 1}, {10, 0}, Qt::UTC));
    TSimulatedNmeaReceiver receiver;
    receiver.ConnectTo(App().Get<TGpsReceiver>());
    Run("TrackRecord");
    TLatLong boat = Buoy;
    const auto sail = [&] {
        boat = GreatCircleDestination(boat, 100, 0);
        clock.Advance(4s);
        receiver.Report(boat, 10, 0);
    };
    for (const auto& [how, leave] : leavings) {
        view.OpenFile(WriteChartCard(HomePath("Card/Selvaric/Charts/NQ001.SV2")));
        Settle();
        ASSERT_TRUE(view.HostAs<TCvnSelvarinChart>()) << how;
        view.CenterOn(boat);
        sail();
        Settle();
        const TCvn3Track* track = App().Get<TTrackLibrary>().ActiveTrack();
        ASSERT_TRUE(track) << how;
        const int logged = track->Count();
        leave();
        // The map that gave way is gone before the next fix comes in.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        sail();
        sail();
        EXPECT_EQ(track->Count(), logged + 2) << how;
        importing.reset();
        Settle();
    }
}

// With a fixed up direction under View > Orientation a chart-card chart opens turned, as every other map does.
TEST_F(Journey, AChartCardOpensWithTheUpDirectionOfTheView) {
    if (!UseChartCardDouble()) GTEST_SKIP() << "the double of the chart library is not built";
    auto& view = App().Get<TCvnMap>();
    const TLatLong port{50.118, -5.095}, tide{50.125, -5.088};
    // The direction from the port to the tide station in the whole map area, as the user sees it.
    const auto shownAngle = [&](double up) -> std::optional<double> {
        view.OpenFile(WriteChartCard(HomePath("Card/Selvaric/Charts/NQ001.SV2")));
        Settle();
        if (!view.HostAs<TCvnSelvarinChart>()) return std::nullopt;
        EXPECT_NEAR(std::abs(std::remainder(view.GetRotation(), 360)), up, 1);
        view.SetVectorScale(30000);
        view.CenterOn({50.121, -5.094});
        Settle();
        const QImage shown = Screenshot(view, QString("chart_card_opened_up_%1").arg(up));
        const auto portShown = CentreOfColour(shown, qRgb(0xC0, 0x00, 0xC0));
        const auto tideShown = CentreOfColour(shown, qRgb(0x00, 0x00, 0xFF));
        if (!portShown || !tideShown) return std::nullopt;
        const double ratio = shown.devicePixelRatio();
        // What is drawn and what the view converts agree.
        EXPECT_LT(QLineF(*view.LatLonToScreen(port), *portShown / ratio).length(), 4) << up;
        EXPECT_LT(QLineF(*view.LatLonToScreen(tide), *tideShown / ratio).length(), 4) << up;
        return AngleOf((*tideShown - *portShown) / ratio);
    };
    const auto northUp = shownAngle(0);
    ASSERT_TRUE(northUp);
    Run("CloseMap");
    User.Accept("CvnOrientationDlg", [](QDialog& dialog) {
        Press(dialog, "ManualUpRadioButton");
        Child<TCvnFloatEdit>(dialog, "CourseEdit").SetValue(30);
    });
    Run("Orientation");
    const auto turned = shownAngle(30);
    ASSERT_TRUE(turned) << "the port and the tide station are in view";
    EXPECT_NEAR(std::abs(std::remainder(*turned - *northUp, 360)), 30, 3);
}

// Moving the edge of the chart-card dashboard resizes the chart beside it: the chart keeps its last picture while the
// button is held, and is drawn at its new size once it is let go.
TEST_F(Journey, AChartCardKeepsItsPictureWhileItsDashboardIsResizedAndIsDrawnAnewAfter) {
    if (!UseChartCardDouble()) GTEST_SKIP() << "the double of the chart library is not built";
    auto& view = App().Get<TCvnMap>();
    view.OpenFile(WriteChartCard(HomePath("Card/Selvaric/Charts/NQ001.SV2")));
    Settle();
    auto* chart = view.HostAs<TCvnSelvarinChart>();
    ASSERT_TRUE(chart && chart->Dashboard() && chart->Dashboard()->isVisible());
    const auto& dock = Child<QWidget>(Window(), "MapDashboardDock");
    const QWidget& middle = *Window().centralWidget();
    // The separator between the middle of the window and the dock.
    const int left = middle.mapTo(&Window(), QPoint(middle.width(), 0)).x();
    const int right = dock.mapTo(&Window(), QPoint(0, 0)).x();
    const QPoint edge((left + right) / 2, dock.mapTo(&Window(), QPoint(0, dock.height() / 2)).y());
    const int width = view.width();
    const int before = ChartCardRenderCount();
    ASSERT_GE(before, 0) << "the double counts what it draws";
    QTest::mousePress(&Window(), Qt::LeftButton, {}, edge);
    for (int step = 1; step <= 5; ++step) {
        QTest::mouseMove(&Window(), edge - QPoint(10 * step, 0));
        Settle();
    }
    ASSERT_LT(view.width(), width) << "the dashboard grew into the chart";
    EXPECT_EQ(ChartCardRenderCount(), before) << "no step of the resize draws through the library";
    QTest::mouseRelease(&Window(), Qt::LeftButton, {}, edge - QPoint(50, 0));
    Settle();
    EXPECT_GT(ChartCardRenderCount(), before);
    // The chart fills the whole map area at its new size: no column of the day's white is left at its side.
    const QImage shown = Screenshot(view, "chart_card_dashboard_resized").convertToFormat(QImage::Format_RGB32);
    int white = 0;
    for (int y = 0; y < shown.height(); ++y) white += qRgb(255, 255, 255) == shown.pixel(shown.width() - 1, y);
    EXPECT_LT(white, shown.height() / 10);
}
