/*
 * Tests a chart shown in the map view and the dashboard that belongs to it. The ChartCardView
 * tests open a card drawn by the library's double in a 640 by 480 window, move the view, and
 * compare grabbed pixels with the double's known colours at positions converted by the view
 * itself. The ChartCardDashboard tests build the dashboard alone, calling InitControls before they
 * look at a control, and follow its options into the stored settings and back. Settings, program
 * profile and help handler are shared by the process, so a test sets them before it builds the
 * dashboard that reads them.
 */
#include "charts/cardview/selvarin_chart.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QSignalSpy>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <iostream>

#include "charts/cardview/ui/dashboard_controls.h"
#include "charts/cardview/ui/selvarin_dashboard.h"
#include "core/geo/great_circle.h"
#include "core/profile/app_profile.h"
#include "core/profile/version.h"
#include "core/ui/message_box.h"
#include "mapview/display_settings.h"
#include "mapview/export/area_export.h"
#include "mapview/export/area_resample.h"
#include "mapview/map_kinds.h"
#include "mapview/map_view.h"
#include "platform/settings.h"
#include "support/charts/chart_card_fixture.h"
#include "support/mapview/map_view_test.h"

namespace {

constexpr TLatLong Buoy{BuoyLatitude, BuoyLongitude};
/// The double's sea, land and buoy.
constexpr QRgb Sea = 0xFFD4EAF7, Land = 0xFFF5E6B8, BuoyColour = 0xFFE00000;

/// A shown view of 640 by 480 pixels with the double's chart open.
class ChartCardView : public testing::Test {
protected:
    void SetUp() override {
        if (!UseChartCardDouble()) GTEST_SKIP() << "The chart library's double is not built.";
        // The view picks a host by the file's suffix, so the kind has to be known before OpenFile.
        Kinds.Add({".SV2", ".SV3"}, MakeHost<TCvnSelvarinChart>);
        View.resize(640, 480);
        View.show();
        // The pilot book tab shows only when this folder is there as the chart opens; a later test
        // removes it and opens the chart again.
        QDir().mkpath(HomePath("Selvaric/Charts/PB"));
        View.OpenFile(WriteChartCard(HomePath("Selvaric/Charts/NQ001.SV2")));
        Settle();
        // A fatal failure here keeps the test body from running, so the tests can use Chart()
        // without asking again until they open another file.
        ASSERT_NE(Chart(), nullptr);
        // The library keeps its zoom from chart to chart; a close view keeps the double's marks apart.
        View.Host().ZoomToArea({50.103, -5.055}, {50.097, -5.045});
    }

    // Asked of the view at each call and not kept, because opening another file can replace the
    // host and its dashboard with it.
    TCvnSelvarinChart* Chart() const { return View.HostAs<TCvnSelvarinChart>(); }
    QPointF PointOf(const TLatLong& position) const { return View.LatLonToScreen(position).value(); }
    // Takes a point in window coordinates. The grabbed frame has device pixels, so on a screen
    // with ratio 2 the point (320, 240) is read at (640, 480).
    QRgb Pixel(const QPointF& point) {
        const QImage frame = View.Host().grab().toImage();
        return frame.pixel((point * frame.devicePixelRatio()).toPoint());
    }

    /// Ticks the one service under "Fuel" in the services page's filter: North Quay offers it.
    void FilterByFuel() {
        // The tick goes on the service and not on "Fuel", since a category refuses a tick while a
        // service under it is unticked. Without a recursive flag findItems looks through the top
        // level only.
        Child<QTreeWidget>(*Chart()->Dashboard(), "RzCheckTree1")
            .findItems("Fuel", Qt::MatchExactly)
            .front()
            ->child(0)
            ->setCheckState(0, Qt::Checked);
    }

    // Declared before View, which is built from it: members are made in this order and destroyed
    // in reverse, so the kinds outlast the view.
    TMapKinds Kinds;
    TCvnMap View{Kinds};
};

}  // namespace

TEST_F(ChartCardView, OpensAndConvertsPositionsBothWays) {
    EXPECT_EQ(View.Host().GetMapName(), "North Quay Approaches");
    const QPointF buoy = PointOf(Buoy);
    const TLatLong back = View.ScreenToLatLon(buoy);
    // The way back goes through pixels, so it can miss a little. At 50 degrees north a degree of
    // longitude is only about 0.64 of a degree of latitude on the ground, hence the wider
    // tolerance for it.
    EXPECT_NEAR(back.Latitude, Buoy.Latitude, 2e-4);
    EXPECT_NEAR(back.Longitude, Buoy.Longitude, 3e-4);
    // Ten pixels across the middle over ten, not eleven.
    const double across = SolveGeodesic(View.ScreenToLatLon({220, 240}), View.ScreenToLatLon({420, 240})).Distance;
    // The two points lie 200 pixels apart, evenly about the middle column 320, so their distance
    // over 200 is the metres for one pixel. One percent is allowed.
    EXPECT_NEAR(View.Host().GetMetresPerPixel(), across / 200, across / 200 * 0.01);
    EXPECT_TRUE(View.Host().GetMapInfoText().startsWith("Code: SV-TEST-01\r\nManufacturer: Selvaric"));
    const TLatLongBox bounds = View.Host().GetMapBounds();
    EXPECT_LT(bounds.West, Buoy.Longitude);
    EXPECT_GT(bounds.North, Buoy.Latitude);
}

TEST_F(ChartCardView, DrawsTheChartInsideItsExtentsAndTheBuoyWhereItLies) {
    View.Host().CenterOn(Buoy);
    Settle();
    EXPECT_THAT(PointOf(Buoy), IsNearPoint(QPointF(320, 240), 1));
    EXPECT_EQ(Pixel(PointOf(Buoy)), BuoyColour);
    // The buoy's point is asked for again after the turn, so the conversion and the drawing have
    // to agree on the same angle.
    View.Host().SetUpDirection(30);
    Settle();
    EXPECT_EQ(Pixel(PointOf(Buoy)), BuoyColour) << "turned";
    View.Host().SetUpDirection(std::nullopt);
    View.Host().ShowWholeMap();
    Settle();
    Screenshot(View.Host(), "chart_card_whole");
    EXPECT_EQ(Pixel(PointOf({50.1, -5.0})), Sea);
    EXPECT_EQ(Pixel(PointOf({50.1, -5.18})), Land);
}

// Where the card's loaded maps cover less than its chart, the smaller scale shows around them, shaded.
TEST_F(ChartCardView, DrawsTheChartInFullColourOnlyOverItsLoadedMaps) {
    // The added line gives the loaded area as south, west, north, east. The point tried below,
    // 50.18 and -4.93, is beyond its north and east sides but still within the chart, which
    // reaches 50.2 and -4.9.
    View.OpenFile(WriteChartCard(HomePath("Selvaric/Charts/NQ002.SV2"), {"maps 50.05 -5.15 50.15 -4.95"}));
    Settle();
    ASSERT_NE(Chart(), nullptr);
    // With the infill off the same point would be drawn as plain sea, as the next test shows, and
    // the comparison below would mean nothing.
    ASSERT_TRUE(Chart()->Dashboard()->InfillOn());
    View.Host().ShowWholeMap();
    Settle();
    EXPECT_EQ(Pixel(PointOf({50.1, -5.0})), Sea);
    const QPointF outside = PointOf({50.18, -4.93});
    // Makes sure that the point is in the window, so the pixel read for it is one of the frame's.
    ASSERT_TRUE(QRectF(0, 0, 640, 480).contains(outside));
    EXPECT_NE(Pixel(outside), Sea) << "inside the chart's extents, outside its maps";
}

// With "Infill With Reduced Data" off the window shows the chart alone; an area's picture for a handheld still takes
// the smaller scale around the loaded maps.
TEST_F(ChartCardView, APictureForAnotherDeviceTakesTheInfillWhateverTheWindowShows) {
    View.OpenFile(WriteChartCard(HomePath("Selvaric/Charts/NQ002.SV2"), {"maps 50.05 -5.15 50.15 -4.95"}));
    Settle();
    ASSERT_NE(Chart(), nullptr);
    Child<QCheckBox>(*Chart()->Dashboard(), "InfillCheckBox").setChecked(false);
    View.Host().ShowWholeMap();
    Settle();
    const TLatLong outsideTheMaps{50.18, -4.93};
    EXPECT_EQ(Pixel(PointOf(outsideTheMaps)), Sea) << "no infill in the window";
    const TLatLonBox box{50.19, -5.19, 50.01, -4.91};
    const QImage picture = RenderVectorArea(View, box);
    // Finds the pixel of a position by its share of the box, with north at the top. For 50.1 and
    // -5.0 that is 0.19 / 0.28, or 0.68 of the width, and 0.09 / 0.18, half of the height. Taking
    // latitude as linear is close enough over so small a box.
    const auto at = [&](const TLatLong& position) {
        return picture.pixel(int((position.Longitude - box.West) / (box.East - box.West) * picture.width()),
                             int((box.North - position.Latitude) / (box.North - box.South) * picture.height()));
    };
    EXPECT_EQ(at({50.1, -5.0}), Sea);
    EXPECT_NE(at(outsideTheMaps), Sea) << "the infill, shaded";
    // Ticked again, so the chart does not close with the infill switched off.
    Child<QCheckBox>(*Chart()->Dashboard(), "InfillCheckBox").setChecked(true);
}

TEST_F(ChartCardView, DrawsItsOwnViewAfterTheLibraryOpenedTheChartAgain) {
    // The double's landmark, away from the middle of the chart, where the library opens it.
    constexpr TLatLong landmark{50.1201, -5.1001};
    View.Host().CenterOn(landmark);
    Settle();
    // As the library does when a record is read from another chart, and the shown one is opened again.
    ASSERT_TRUE(Chart()->Reader()->OpenChart(Chart()->Reader()->ChartPath()));
    // The reader was opened behind the view's back, which leaves the library at the chart's
    // middle. Drawing has to put the view's own centre back first.
    View.Host().Redraw();
    Settle();
    // The landmark's colour in the middle of the window tells whose centre was drawn; the
    // library's own would have put the chart's middle here. The check after it proves only the
    // view's arithmetic, which the reopening does not touch.
    EXPECT_EQ(Pixel(QPointF(320, 240)), 0xFF805000);
    EXPECT_THAT(PointOf(landmark), IsNearPoint(QPointF(320, 240), 1));
}

TEST_F(ChartCardView, PansAndZoomsByTheLibrarysSteps) {
    View.Host().CenterOn(Buoy);
    const double scale = View.Host().GetScale();
    View.Host().ZoomIn();
    // The scale is the number under the fraction, so it halves as the view comes one step closer.
    EXPECT_NEAR(View.Host().GetScale() / scale, 0.5, 0.01);
    EXPECT_THAT(PointOf(Buoy), IsNearPoint(QPointF(320, 240), 1)) << "the centre stays";
    View.Host().ZoomOut();
    EXPECT_NEAR(View.Host().GetScale() / scale, 1, 0.01);

    // The offset moves the view and the chart goes the other way: the buoy shifts from (320, 240)
    // by -100 and +50 to (220, 290).
    View.Host().PanBy({100, -50});
    EXPECT_THAT(PointOf(Buoy), IsNearPoint(QPointF(220, 290), 1));
    View.Host().BeginDragPan({300, 300});
    // Each offset is the whole way from the start of the drag, not a further step. The buoy goes
    // from (220, 290) to (180, 270), by 40 and 20; adding up both calls would take it to (160,
    // 260).
    View.Host().DragPan({20, 10});
    View.Host().DragPan({40, 20});
    View.Host().EndDragPan();
    EXPECT_THAT(PointOf(Buoy), IsNearPoint(QPointF(180, 270), 2)) << "what lay at the start follows the pointer back";

    // An area fits the view at the closest step that holds it.
    const TLatLong northWest{50.12, -5.10}, southEast{50.08, -5.00};
    View.Host().ZoomToArea(northWest, southEast);
    const QRectF window(0, 0, 640, 480);
    EXPECT_TRUE(window.contains(PointOf(northWest)) && window.contains(PointOf(southEast)));
    const double fitted = View.Host().GetScale();
    // One step closer must lose at least one of the corners. Otherwise the fit above was not the
    // closest that holds the area.
    View.Host().ZoomIn();
    EXPECT_FALSE(window.contains(PointOf(northWest)) && window.contains(PointOf(southEast)));
    // The view may settle on a scale near the one asked for, so five percent is allowed.
    View.Host().SetScale(fitted * 4);
    EXPECT_NEAR(View.Host().GetScale() / (fitted * 4), 1, 0.05);

    View.Host().ShowWholeMap();
    EXPECT_TRUE(window.contains(PointOf({50.2, -5.2})) && window.contains(PointOf({50.0, -4.9})));
}

// A followed position that leaves the view comes back to its middle, even where other vector maps look ahead.
TEST_F(ChartCardView, BringsAFollowedPositionBackToTheMiddleWithoutLookingAhead) {
    CourseAhead.Set(true);
    View.Host().CenterOn(Buoy);
    // Twenty pixels from the right and the top edge, far enough from the middle to show whether
    // the view was centred on it.
    const TLatLong far = View.ScreenToLatLon({620, 20});
    View.Host().KeepPositionInView(far, 90);
    EXPECT_THAT(PointOf(far), IsNearPoint(QPointF(320, 240), 2));
    // The setting is shared with other views, so it is put back. The check above is an EXPECT,
    // which lets the test come this far even when it fails.
    CourseAhead.Set(false);
}

// A drag pan slides the last picture, with the day's white where it has moved away, and has the library draw only
// where the drag ends.
TEST_F(ChartCardView, ADragSlidesTheLastPictureAndDrawsThroughTheLibraryOnceWhereItEnds) {
    View.Host().CenterOn(Buoy);
    // repaint draws at once, where update would wait for the event loop, so this drawing is over
    // before the count is read.
    View.Host().repaint();
    const int before = ChartCardRenderCount();
    ASSERT_GE(before, 0) << "the double counts what it draws";
    QElapsedTimer timer;
    timer.start();
    View.Host().BeginDragPan({300, 300});
    constexpr int Steps = 50;
    for (int i = 1; i <= Steps; ++i) {
        // The offsets grow to (100, 50), which carries the buoy from (320, 240) to (220, 190).
        View.Host().DragPan({2 * i, i});
        // Draws each step by itself; with update the steps would merge into one paint and the
        // count would prove little.
        View.Host().repaint();
    }
    // The time is only printed. A limit on it would make the test depend on the machine.
    std::cout << "A drag of " << Steps << " steps took " << timer.nsecsElapsed() / 1e6 << " ms\n";
    EXPECT_EQ(ChartCardRenderCount(), before) << "no step of the drag draws through the library";
    EXPECT_THAT(PointOf(Buoy), IsNearPoint(QPointF(220, 190), 1));
    EXPECT_EQ(Pixel(PointOf(Buoy)), BuoyColour) << "the buoy is drawn where the view says it is";
    // The picture has slid 100 pixels to the left, which bares the columns from 540 on, and 630 is
    // among them.
    EXPECT_NE(Pixel(QPointF(630, 240)), Sea) << "beyond the last picture the chart is not drawn anew";
    Screenshot(View, "chart_card_dragging");
    View.Host().EndDragPan();
    View.Host().repaint();
    EXPECT_GT(ChartCardRenderCount(), before);
    EXPECT_THAT(PointOf(Buoy), IsNearPoint(QPointF(220, 190), 1));
    EXPECT_EQ(Pixel(PointOf(Buoy)), BuoyColour);
    EXPECT_EQ(Pixel(QPointF(630, 240)), Sea) << "the chart fills the view where the drag ended";
}

// With auto scale a drag pan that ends where it began is no move: the view keeps its zoom.
TEST_F(ChartCardView, ADragThatGoesNowhereLeavesTheZoomWithAutoScale) {
    View.Host().CenterOn(Buoy);
    View.Host().SetScale(200'000);
    View.Host().SetAutoScale(true);
    const double before = View.Host().GetScale();
    // There is no DragPan between begin and end, as with a plain click, so auto scale has no move
    // to answer.
    View.Host().BeginDragPan({300, 300});
    View.Host().EndDragPan();
    EXPECT_NEAR(View.Host().GetScale(), before, before * 0.01);
    View.Host().BeginDragPan({300, 300});
    View.Host().DragPan({30, 0});
    View.Host().EndDragPan();
    // A larger scale has a smaller number under the fraction, so zooming in shows as a value below
    // half of the old one.
    EXPECT_LT(View.Host().GetScale(), before / 2) << "a drag that moves takes the largest scale";
    View.Host().SetAutoScale(false);
}

TEST_F(ChartCardView, PrintsAnAreaWhereThePageSaysItLies) {
    View.Host().CenterOn(Buoy);
    // A page of twice the window, as the printer's projection fits the view onto it.
    const TMapProjection screen = View.Host().Projection();
    const QRectF page(0, 0, 1280, 960);
    // The window of 640 by 480 fits the page at a factor of 2, so the buoy in the middle goes from
    // (320, 240) to (640, 480).
    const TMapProjection paper = screen.Fitted(screen.Viewport(), page).OnMedium(TMapMedium::Paper, 2);
    QImage image(page.size().toSize(), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The painter ends with this block, before the image's pixels are read.
        QPainter painter(&image);
        View.Host().PaintMap(painter, paper);
    }
    const QPointF buoy = paper.ToDevice(Buoy).value();
    EXPECT_THAT(buoy, IsNearPoint(QPointF(640, 480), 2));
    EXPECT_EQ(image.pixel(buoy.toPoint()), BuoyColour);
    // 100 pixels on the page are 50 in the window, well clear of the buoy's mark, and must show
    // the chart and not the white the page was filled with.
    EXPECT_EQ(image.pixel((buoy + QPointF(100, 100)).toPoint()), Sea);
    EXPECT_THAT(PointOf(Buoy), IsNearPoint(QPointF(320, 240), 1)) << "the screen's view is given back";

    // A picture larger than the window around the buoy, as the 3D view's drape asks for it.
    const QPointF at = screen.ToDevice(Buoy).value();
    // The square has the buoy in its middle and keeps the window's scale, so the buoy falls on
    // pixel (512, 512).
    const TMapProjection drape =
        screen.Fitted(QRectF(at - QPointF(512, 512), QSizeF(1024, 1024)), QRectF(0, 0, 1024, 1024))
            .OnMedium(TMapMedium::Export);
    QImage picture(1024, 1024, QImage::Format_RGB32);
    picture.fill(Qt::white);
    {
        QPainter painter(&picture);
        View.Host().PaintMap(painter, drape);
    }
    EXPECT_EQ(picture.pixel(512, 512), BuoyColour);
    // This corner is 507 pixels left of and above the buoy, where the window reaches only 320 and
    // 240. It is sea only if the chart was drawn beyond the window.
    EXPECT_EQ(picture.pixel(5, 5), Sea);

    // The corners span 440 - 200 = 240 by 330 - 150 = 180 pixels about the window's middle, so the
    // buoy lies at (120, 90). The size may be off by two, as the corners pass through positions.
    const QImage area = Chart()->RenderArea(View.ScreenToLatLon({200, 150}), View.ScreenToLatLon({440, 330})).Image;
    EXPECT_NEAR(area.width(), 240, 2);
    EXPECT_NEAR(area.height(), 180, 2);
    EXPECT_EQ(area.pixel(120, 90), BuoyColour);
}

TEST_F(ChartCardView, TheDashboardQueriesFeaturesAndListsThePorts) {
    TSelvarinDashFrame& dashboard = *Chart()->Dashboard();
    EXPECT_EQ(View.Host().GetDashboardFrame(), &dashboard);
    ASSERT_EQ(dashboard.Ports().rowCount(), 2);
    const auto portAt = [&](int row) { return dashboard.Ports().index(row, 0).data().toString(); };
    EXPECT_EQ(portAt(0), "Fisher's Cove") << "A-Z when opened";
    EXPECT_EQ(dashboard.Ports().index(0, 1).data().toString(), "******") << "no position to measure from";
    // Clicks ten pixels into the Port section. The header's viewport takes the mouse, and the
    // section's place is asked for at each click in case it has moved.
    const auto clickPort = [&] {
        const QHeaderView& header = *Child<QTableView>(dashboard, "PortsListView").horizontalHeader();
        QTest::mouseClick(header.viewport(), Qt::LeftButton, {},
                          {header.sectionViewportPosition(TSelvarinPortsModel::PortColumn) + 10, header.height() / 2});
    };
    clickPort();
    EXPECT_EQ(portAt(0), "Fisher's Cove") << "the first click sorts A-Z";
    clickPort();
    EXPECT_EQ(portAt(0), "North Quay") << "the second click reverses";
    const QHeaderView& header = *Child<QTableView>(dashboard, "PortsListView").horizontalHeader();
    EXPECT_TRUE(header.isSortIndicatorShown());
    EXPECT_EQ(header.sortIndicatorSection(), TSelvarinPortsModel::PortColumn);
    EXPECT_EQ(header.sortIndicatorOrder(), Qt::DescendingOrder);

    const auto& pages = Child<QTabWidget>(dashboard, "PageControl");
    const int tides = pages.indexOf(&Child<QWidget>(dashboard, "TidesTabSheet"));
    EXPECT_FALSE(pages.isTabVisible(tides)) << "before any query";
    // The query runs under the hourglass.
    std::optional<Qt::CursorShape> cursorWhileQuerying;
    // The signal comes in the middle of the query and its slot runs at once, so the cursor is
    // caught while the query is still working. Should the signal not come, the optional stays
    // empty and the comparison fails.
    const QMetaObject::Connection whileQuerying =
        QObject::connect(&dashboard, &TSelvarinDashFrame::OnShowQueryMarker, [&] {
            cursorWhileQuerying =
                QGuiApplication::overrideCursor() ? QGuiApplication::overrideCursor()->shape() : Qt::ArrowCursor;
        });
    View.Host().QueryFeaturesAt(Buoy);
    // The later queries would send the signal again and overwrite what was caught here.
    QObject::disconnect(whileQuerying);
    EXPECT_EQ(cursorWhileQuerying, Qt::WaitCursor);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "and ends with it";
    EXPECT_FALSE(dashboard.FeatureCaptions().isEmpty());
    dashboard.SortPortsBy(TSelvarinPortsModel::DistanceColumn);
    EXPECT_EQ(portAt(0), "North Quay") << "nearest the query first";
    EXPECT_NE(dashboard.Ports().index(0, 1).data().toString(), "******");

    // Stations near the query bring their tab.
    View.Host().QueryFeaturesAt({50.1185, -5.0945});
    EXPECT_TRUE(pages.isTabVisible(tides));
    dashboard.ShowTides();
    EXPECT_EQ(pages.currentIndex(), tides);
    // Without a query position there are no stations.
    dashboard.SetQueryPosition({-361, -361});
    EXPECT_FALSE(pages.isTabVisible(tides));
    EXPECT_EQ(Child<QComboBox>(dashboard, "TideComboBox").count(), 0);
    View.Host().QueryFeaturesAt({50.1185, -5.0945});
    EXPECT_TRUE(pages.isTabVisible(tides));

    // The pilot book of a port that has one; a note for one that has none.
    auto& list = Child<QAbstractItemView>(dashboard, "PortsListView");
    const auto& note = Child<QLabel>(dashboard, "Label6");
    for (int row = 0; row < 2; ++row) {
        list.setCurrentIndex(dashboard.Ports().index(row, 0));
        const bool northQuay = portAt(row) == "North Quay";
        // isHidden tells what the dashboard set on the label itself. isVisible would be false for
        // both labels while their page is not the one shown.
        EXPECT_EQ(note.isHidden(), northQuay) << note.text().toStdString();
        EXPECT_EQ(Child<QLabel>(dashboard, "PilotBookPanel").isHidden(), !northQuay);
    }

    // The page is drawn for its panel, again as the panel grows.
    dashboard.ShowPorts();
    Child<QTabWidget>(dashboard, "PortPageControl").setCurrentWidget(&Child<QWidget>(dashboard, "PilotBookTabSheet"));
    // Going through both rows leaves the last one current. Where North Quay is in row 0, choosing
    // it below is then a real change and its page is loaded anew.
    for (int row = 0; row < 2; ++row) list.setCurrentIndex(dashboard.Ports().index(row, 0));
    for (int row = 0; row < 2; ++row) {
        if (portAt(row) == "North Quay") list.setCurrentIndex(dashboard.Ports().index(row, 0));
    }
    const auto& panel = Child<QLabel>(dashboard, "PilotBookPanel");
    for (const QSize size : {QSize(320, 560), QSize(520, 760)}) {
        dashboard.resize(size);
        Settle();
        ASSERT_TRUE(panel.isVisible());
        // The picture takes the panel's size but at least 64 pixels each way: a panel of 40 by 300
        // would get one of 64 by 300.
        EXPECT_EQ(panel.pixmap().size(), panel.size().expandedTo({64, 64})) << size.width();
    }
}

TEST(ChartCardText, TellsTheTimeZoneByItsOffsetFromGreenwich) {
    // The sign turns round: a bias of -90 minutes is an hour and a half ahead of Greenwich, 300 is
    // five hours behind. Zero takes the minus sign.
    EXPECT_EQ(TSelvarinDashFrame::FormatGmtOffset(0), "GMT-00:00");
    EXPECT_EQ(TSelvarinDashFrame::FormatGmtOffset(-90), "GMT+01:30") << "a bias is minutes west";
    EXPECT_EQ(TSelvarinDashFrame::FormatGmtOffset(300), "GMT-05:00");
}

TEST(ChartCardText, WrapsNotesAtEightyColumns) {
    const QString words = QString("word ").repeated(30).trimmed();
    const QStringList lines = WrapAt80Columns(words).split("\r\n");
    // Sixteen words with the spaces between them take 16 * 5 - 1 = 79 columns and a seventeenth
    // would need 84, so the other fourteen go on the second line.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].size(), 79);
    // With no space to break at, the text is cut at the full 80 columns.
    EXPECT_EQ(WrapAt80Columns(QString(100, 'x')).split("\r\n").first().size(), 80);
}

TEST(ChartCardDashboard, KeepsTheSafetyDepthInMetresWhateverUnitShowsIt) {
    TSelvarinDashFrame dashboard;
    dashboard.InitControls();
    auto& units = Child<QComboBox>(dashboard, "DepthUnitsComboBox");
    auto& depth = Child<QSpinBox>(dashboard, "SafetyDepthSpinEdit");
    units.setCurrentIndex(units.findData(0));
    depth.setValue(10);
    EXPECT_DOUBLE_EQ(dashboard.SafetyDepthMetres(), 10);
    units.setCurrentIndex(units.findData(1));
    // 10 m are 32.8 feet and the box shows 33, which would be 10.06 m. The depth stays exactly 10
    // because changing the unit does not read the rounded figure back.
    EXPECT_EQ(depth.value(), 33) << "feet";
    EXPECT_DOUBLE_EQ(dashboard.SafetyDepthMetres(), 10);
    units.setCurrentIndex(units.findData(2));
    // 10 m are 5.47 fathoms, shown as 5.
    EXPECT_EQ(depth.value(), 5) << "fathoms";
    // A figure entered in the box does replace the depth: 2 fathoms are 12 feet, or 3.6576 m.
    depth.setValue(2);
    EXPECT_NEAR(dashboard.SafetyDepthMetres(), 2 * 6 * 0.3048, 1e-9);
}

TEST(ChartCardDashboard, TakesTheStoredOptionsAndKeepsTheChosenOnesForTheNextChart) {
    // The values are written before the dashboard exists, since it takes them up as it is set up.
    const Settings options = AppSettings("Selvarin");
    options.WriteInt("Overzoom", 0);
    options.WriteInt("Depth Units", 2);
    options.WriteInt("Presentation", 2);
    options.WriteBool("Light Sectors", false);
    Settings(SelvarinDashControls::AerialKey).WriteInt("Mode", 1);
    Settings(SelvarinDashControls::AerialKey).WriteInt("Blending", 55);
    {
        TSelvarinDashFrame dashboard;
        dashboard.InitControls();
        EXPECT_EQ(Child<QSpinBox>(dashboard, "AerialphotoSpinEdit").value(), 55) << "the blend the chart draws with";
        EXPECT_EQ(Child<QComboBox>(dashboard, "AerialphotoComboBox").currentData().toInt(), 1);
        EXPECT_EQ(dashboard.OverzoomMode(), 0);
        EXPECT_EQ(dashboard.DepthUnitCode(), 2);
        EXPECT_EQ(dashboard.Presentation(), 2);
        EXPECT_TRUE(dashboard.Boundaries());
        EXPECT_FALSE(dashboard.LightSectors());

        // A choice that is already made asks the chart for nothing.
        QSignalSpy presentation(&dashboard, &TSelvarinDashFrame::OnPresentationChanged);
        QSignalSpy units(&dashboard, &TSelvarinDashFrame::OnDepthUnitsChanged);
        dashboard.SetPresentation(2);
        dashboard.SetDepthUnitCode(2);
        // Both spies are added up, so a signal from either setter breaks the check. An idle signal
        // would have the chart do work for no change.
        EXPECT_EQ(presentation.count() + units.count(), 0);
        dashboard.SetPresentation(0);
        dashboard.SetDepthUnitCode(1);
        dashboard.SetOverzoomMode(2);
        EXPECT_EQ(presentation.count(), 1);
        EXPECT_EQ(units.count(), 1);
    }
    // Read after the dashboard is gone, so these are the values the next one will find. The
    // fallback of -1 tells a missing value from a stored 0.
    EXPECT_EQ(options.ReadInt("Overzoom", -1), 2);
    EXPECT_EQ(options.ReadInt("Depth Units", -1), 1);
    EXPECT_EQ(options.ReadInt("Presentation", -1), 0);
}

TEST(ChartCardDashboard, AnotherChartsDashboardDoesNotPutBackWhatTheUserChanged) {
    // The 3D view's chart has a dashboard of its own, made while the map view's was showing; the user changes the
    // presentation on the map view's, whose chart goes first, and then closes the 3D view.
    const Settings options = AppSettings("Selvarin");
    options.WriteInt("Presentation", 0);
    auto other = std::make_unique<TSelvarinDashFrame>();
    // This dashboard has taken up presentation 0 and still holds it when the other one stores 2.
    other->InitControls();
    {
        TSelvarinDashFrame shown;
        shown.InitControls();
        shown.SetPresentation(2);
    }
    // Nothing was chosen on this one, so its end must leave the stored 2 alone and not write its
    // own 0 over it.
    other.reset();
    EXPECT_EQ(options.ReadInt("Presentation", -1), 2);
}

TEST(ChartCardDashboard, HelpOpensThePageShownAndTheTidesTellTheirTimeZone) {
    std::vector<int> topics;
    // The handler keeps a reference to topics, so it is taken away again before the test ends.
    SetHelpHandler([&](int topic) { topics.push_back(topic); });
    TSelvarinDashFrame dashboard;
    dashboard.InitControls();
    auto& pages = Child<QTabWidget>(dashboard, "PageControl");
    auto& help = Child<QToolButton>(dashboard, "HelpSpeedButton");
    for (const char* page : {"FeaturesTabSheet", "PortsTabSheet", "ServicesTabSheet", "TidesTabSheet",
                             "CurrentsTabSheet", "OptionsScrollArea"}) {
        pages.setCurrentWidget(&Child<QWidget>(dashboard, page));
        help.click();
    }
    // One topic for each page, in the order the pages were visited.
    EXPECT_EQ(topics, std::vector<int>({3270, 3250, 3260, 3280, 3290, 3300}));
    SetHelpHandler(nullptr);

    const QString zone = Child<QLabel>(dashboard, "OptionsTimeZoneLabel").text();
    // The text depends on the machine's time zone, so only its beginning is checked.
    EXPECT_TRUE(zone.startsWith("GMT") || zone.startsWith("(GMT")) << zone.toStdString();
    EXPECT_EQ(Child<QLabel>(dashboard, "TimeZoneLabel").text(), zone);
}

TEST(ChartCardDashboard, SwitchingPagesTakesTheStoredAerialPhotoSettings) {
    TSelvarinDashFrame dashboard;
    dashboard.InitControls();
    auto& pages = Child<QTabWidget>(dashboard, "PageControl");
    auto& blend = Child<QSpinBox>(dashboard, "AerialphotoSpinEdit");
    pages.setCurrentIndex(0);
    // A tab widget reports a change only when the page really changes. Going to 0 and then to 1
    // gives at least one, whichever page was showing.
    pages.setCurrentIndex(1);
    EXPECT_EQ(dashboard.AerialMode(), 2) << "Land (Safety Depth) without a stored mode";
    EXPECT_EQ(blend.value(), 80);
    Settings aerial(R"(Software\Corvane\Corvane45\Selvarin\Aerial Photography)");
    // Written while the dashboard is open, as another window could do; the switch to page 0 below
    // is what makes it read them.
    aerial.WriteInt("Mode", 1);
    aerial.WriteInt("Blending", 140);
    pages.setCurrentIndex(0);
    EXPECT_EQ(dashboard.AerialMode(), 1);
    // The two values are judged apart: mode 1 is taken although the blend stored with it, 140, is
    // not, and the blend keeps its 80 percent, or 0.8.
    EXPECT_EQ(blend.value(), 80) << "a blend beyond 100 is passed over";
    EXPECT_DOUBLE_EQ(dashboard.AerialBlend(), 0.8);
}

TEST_F(ChartCardView, AServiceCategoryIsTickedOnlyWithAllItsServices) {
    TSelvarinDashFrame& dashboard = *Chart()->Dashboard();
    auto& filter = Child<QTreeWidget>(dashboard, "RzCheckTree1");
    auto& found = Child<QTreeWidget>(dashboard, "ServicesListView");
    const auto items = filter.findItems("Fuel", Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1);
    QTreeWidgetItem& fuel = *items.front();
    ASSERT_EQ(fuel.childCount(), 1);
    // The tick is taken back at once because Diesel, the only service here, is still unticked.
    fuel.setCheckState(0, Qt::Checked);
    EXPECT_EQ(fuel.checkState(0), Qt::Unchecked) << "Diesel is not ticked";
    EXPECT_TRUE(fuel.isExpanded());
    fuel.child(0)->setCheckState(0, Qt::Checked);
    ASSERT_EQ(found.topLevelItemCount(), 1);
    EXPECT_EQ(found.topLevelItem(0)->text(0), "North Quay");
    fuel.setCheckState(0, Qt::Checked);
    EXPECT_EQ(fuel.checkState(0), Qt::Checked);
    // A collapsed category opens at any tick, taken or not.
    for (const Qt::CheckState state : {Qt::Unchecked, Qt::Checked}) {
        // Closed anew in each turn, or the category would still be open from the turn before and
        // the check would prove nothing.
        fuel.setExpanded(false);
        // Both states hold now that Diesel is ticked.
        fuel.setCheckState(0, state);
        EXPECT_EQ(fuel.checkState(0), state);
        EXPECT_TRUE(fuel.isExpanded()) << state;
    }
}

TEST_F(ChartCardView, ServicesNestUnderTheirHeadingAndThePilotBookTabNeedsItsData) {
    const auto& filter = Child<QTreeWidget>(*Chart()->Dashboard(), "RzCheckTree1");
    EXPECT_EQ(filter.topLevelItemCount(), 3);
    const auto chandlery = filter.findItems("Chandlery", Qt::MatchExactly);
    ASSERT_EQ(chandlery.size(), 1);
    ASSERT_EQ(chandlery.front()->childCount(), 1) << "a negative level is an item under the heading too";
    EXPECT_EQ(chandlery.front()->child(0)->text(0), "Charts");

    for (const bool pilotBooks : {true, false}) {
        if (!pilotBooks) {
            // The first turn looks at the chart SetUp opened with the folder in place. For the
            // second the folder goes and the chart is opened again, since the tab is settled at
            // opening.
            QDir(HomePath("Selvaric/Charts/PB")).removeRecursively();
            View.OpenFile(WriteChartCard(HomePath("Selvaric/Charts/NQ001.SV2")));
            Settle();
            ASSERT_NE(Chart(), nullptr);
        }
        // Looked up in each turn, because the reopened chart brings a dashboard of its own.
        const auto& pages = Child<QTabWidget>(*Chart()->Dashboard(), "PortPageControl");
        EXPECT_EQ(pages.isTabVisible(pages.indexOf(&Child<QWidget>(*Chart()->Dashboard(), "PilotBookTabSheet"))),
                  pilotBooks);
    }
}

TEST(ChartCardDashboard, OffersToMeasureFromTheGpsOnlyInEditionsWithAGps) {
    for (const bool gps : {true, false}) {
        // Set before the dashboard is built, which decides then whether to offer the button.
        GetAppProfile().GpsEnabled = gps;
        TSelvarinDashFrame dashboard;
        dashboard.InitControls();
        // The dashboard is not shown in this test, so isVisible would be false either way;
        // isHidden tells what was set on the button.
        EXPECT_EQ(!Child<QWidget>(dashboard, "PortsGPSButton").isHidden(), gps);
    }
    GetAppProfile().GpsEnabled = true;
}

// What a beta build tries out stays out of a release's way.
TEST(ChartCardDashboard, ShowsItsBetaButtonsOnlyInABetaBuild) {
    // 4.6.12 shows that a last number other than zero does not by itself make a beta.
    for (const auto& [version, beta] : {std::pair{"4.5.0", false}, {"4.5.1", true}, {"4.6.12", false}}) {
        // The version holds for one turn of the loop and is declared before the dashboard, so it
        // outlasts it.
        const TProgramVersionOverride build(version);
        TSelvarinDashFrame dashboard;
        dashboard.InitControls();
        for (const char* name : {"BetaButton1", "BetaButton2"}) {
            const auto& button = Child<QToolButton>(dashboard, name);
            EXPECT_EQ(!button.isHidden(), beta) << version << ' ' << name;
            EXPECT_EQ(button.isEnabled(), beta) << version << ' ' << name;
        }
    }
}

// The panes of the Ports and Services tabs come back as the user left them: the lists, and the buttons below them.
TEST(ChartCardDashboard, KeepsWhereTheUserLeftItsSplitters) {
    const struct {
        const char *Tab, *Splitter, *Section, *Value;
        int Stored, Default;
    } splitters[] = {
        {"PortsTabSheet", "PortsSplitter1", "Ports", "Splitter1", 200, 344},
        {"PortsTabSheet", "PortsSplitter2", "Ports", "Splitter2", 150, 595},
        {"ServicesTabSheet", "ServicesSplitter1", "Services", "Splitter1", 220, 277},
        {"ServicesTabSheet", "ServicesSplitter2", "Services", "Splitter2", 180, 315},
    };
    // The first round starts from stored sizes, the second from none.
    for (const auto& stored : {true, false}) {
        for (const auto& splitter : splitters) {
            const Settings section = AppSettings("Selvarin").Sub(splitter.Section);
            if (stored) {
                section.WriteInt(splitter.Value, splitter.Stored);
            } else {
                // The first round has left its sizes behind, and they must go before the defaults
                // can show.
                section.DeleteValue(splitter.Value);
            }
        }
        {
            TSelvarinDashFrame dashboard;
            dashboard.InitControls();
            // Tall enough for the largest first pane, 595, with room left for the pane below it.
            dashboard.resize(500, 1400);
            dashboard.show();
            for (const auto& splitter : splitters) {
                // The splitter gets its real size only on the page that is showing, so each page
                // is brought up before its panes are measured.
                Child<QTabWidget>(dashboard, "PageControl").setCurrentWidget(&Child<QWidget>(dashboard, splitter.Tab));
                Settle();
                auto& panes = Child<QSplitter>(dashboard, splitter.Splitter);
                EXPECT_EQ(panes.sizes().front(), stored ? splitter.Stored : splitter.Default) << splitter.Splitter;
                // What the first pane gives up the second takes, so the sum stays the same and the
                // splitter does not scale the sizes: 200 becomes 190.
                if (stored) panes.setSizes({splitter.Stored - 10, panes.sizes().back() + 10});
            }
        }
        for (const auto& splitter : splitters) {
            // By now the dashboard is gone. PortsSplitter1 reads 190 after the first round and 344
            // after the second, so sizes nobody moved are stored too; the fallback of 0 would give
            // away a missing value.
            EXPECT_EQ(AppSettings("Selvarin").Sub(splitter.Section).ReadInt(splitter.Value, 0),
                      stored ? splitter.Stored - 10 : splitter.Default)
                << splitter.Splitter;
        }
    }
}

TEST_F(ChartCardView, AGpsFixMeasuresThePortsWithoutAskingForFeaturesAgain) {
    TSelvarinDashFrame& dashboard = *Chart()->Dashboard();
    auto& portsGps = Child<QToolButton>(dashboard, "PortsGPSButton");
    auto& servicesGps = Child<QToolButton>(dashboard, "ServicesGpsButton");
    auto& featureGps = Child<QToolButton>(dashboard, "FeatureGpsButton");
    dashboard.SetGpsValid(true);
    // The first valid fix presses the distance buttons by itself and leaves the one for the
    // features up.
    dashboard.SetGpsPosition(Buoy);
    EXPECT_TRUE(portsGps.isChecked()) << "pressed for the distances, without a query position";
    EXPECT_TRUE(servicesGps.isChecked());
    EXPECT_FALSE(featureGps.isChecked());
    EXPECT_TRUE(dashboard.FeatureCaptions().isEmpty()) << "the features near the GPS are asked for only on request";
    EXPECT_NE(dashboard.Ports().index(0, 1).data().toString(), "******");

    // The user's own press follows the features too.
    portsGps.click();
    portsGps.click();
    EXPECT_TRUE(featureGps.isChecked());
    dashboard.SetGpsPosition(Buoy);
    EXPECT_FALSE(dashboard.FeatureCaptions().isEmpty());
    // Lifting one GPS button lifts the others with it.
    servicesGps.click();
    EXPECT_FALSE(portsGps.isChecked());
    EXPECT_FALSE(featureGps.isChecked());
}

TEST_F(ChartCardView, AChosenPortStaysChosenAsTheFixesComeIn) {
    TSelvarinDashFrame& dashboard = *Chart()->Dashboard();
    auto& list = Child<QTableView>(dashboard, "PortsListView");
    ASSERT_GE(dashboard.Ports().rowCount(), 2);
    list.selectRow(1);
    // The port is remembered by name, because its row can change when new distances come in.
    const QString chosen = dashboard.Ports().index(1, 0).data().toString();
    // The second fix lies 0.01 degrees further north, about 1.1 km, so the distances really
    // change.
    for (const TLatLong& fix : {Buoy, TLatLong{Buoy.Latitude + 0.01, Buoy.Longitude}}) {
        dashboard.SetGpsValid(true);
        dashboard.SetGpsPosition(fix);
        ASSERT_TRUE(list.currentIndex().isValid());
        EXPECT_EQ(list.currentIndex().siblingAtColumn(0).data().toString(), chosen);
    }
    Child<QComboBox>(dashboard, "DirectionDisplayComboBox").setCurrentIndex(1);
    ASSERT_TRUE(list.currentIndex().isValid()) << "after the choice of bearings";
    EXPECT_EQ(list.currentIndex().siblingAtColumn(0).data().toString(), chosen);
}

TEST_F(ChartCardView, ADoubleClickOnAPortOfEitherPageShowsItAndPlotsIt) {
    TSelvarinDashFrame& dashboard = *Chart()->Dashboard();
    // Puts North Quay in the services list, which would otherwise have nothing to double-click.
    FilterByFuel();
    auto& ports = Child<QTableView>(dashboard, "PortsListView");
    auto& services = Child<QTreeWidget>(dashboard, "ServicesListView");
    ASSERT_EQ(services.topLevelItemCount(), 1);
    const struct {
        const char* Plot;
        std::function<void()> DoubleClick;
    } pages[] = {
        {"PortPlotButton",
         [&] {
             const QModelIndex quay =
                 dashboard.Ports()
                     .match(dashboard.Ports().index(0, 0), Qt::DisplayRole, "North Quay", 1, Qt::MatchExactly)
                     .value(0);
             // A failed ASSERT leaves only this lambda. The test then stops at the count of shown
             // positions, which stays at zero.
             ASSERT_TRUE(quay.isValid());
             ports.setCurrentIndex(quay);
             emit ports.doubleClicked(quay);
         }},
        {"ServicesPlotButton",
         [&] {
             services.setCurrentItem(services.topLevelItem(0));
             emit services.itemDoubleClicked(services.topLevelItem(0), 0);
         }},
    };
    for (const auto& page : pages) {
        auto& plot = Child<QToolButton>(dashboard, page.Plot);
        // Lifted first, so that finding it pressed afterwards is the double click's doing.
        plot.setChecked(false);
        // The spies are made anew for each page, so the counts do not carry over from the page
        // before.
        const QSignalSpy shown(&dashboard, &TDashboardFrame::OnShowPosition);
        const QSignalSpy plotted(&dashboard, &TDashboardFrame::OnPlotPoint);
        page.DoubleClick();
        ASSERT_EQ(shown.count(), 1) << page.Plot;
        EXPECT_TRUE(plot.isChecked()) << page.Plot;
        ASSERT_FALSE(plotted.isEmpty()) << page.Plot;
        // The second argument of the signal is the name of the plotted port.
        EXPECT_EQ(plotted.back().at(1).toString(), "North Quay") << page.Plot;
    }
}

TEST_F(ChartCardView, TheServicesTabPlotsAndKeepsAPortAsAWaypoint) {
    TSelvarinDashFrame& dashboard = *Chart()->Dashboard();
    auto& found = Child<QTreeWidget>(dashboard, "ServicesListView");
    auto& waypoint = Child<QToolButton>(dashboard, "ServicesWPButton");
    auto& plot = Child<QToolButton>(dashboard, "ServicesPlotButton");
    QString created;
    dashboard.OnCreateWaypoint = [&](const QString& name, const TLatLong&, const QString&) { created = name; };
    const QSignalSpy plotted(&dashboard, &TDashboardFrame::OnPlotPoint);
    const QSignalSpy cleared(&dashboard, &TDashboardFrame::OnClearPlot);
    FilterByFuel();
    ASSERT_EQ(found.topLevelItemCount(), 1);
    EXPECT_FALSE(waypoint.isEnabled());
    found.setCurrentItem(found.topLevelItem(0));
    // Choosing a port with the plot button up sends a clear instead of a plot; pressing the button
    // then plots the port already chosen.
    EXPECT_EQ(plotted.count(), 0) << "the plot button is up";
    EXPECT_EQ(cleared.count(), 1);
    plot.click();
    ASSERT_EQ(plotted.count(), 1);
    EXPECT_EQ(plotted.front().at(1).toString(), "North Quay");
    ASSERT_TRUE(waypoint.isEnabled());
    waypoint.click();
    EXPECT_EQ(created, "North Quay");

    // Measured from a query, in degrees when the options ask; the list keeps its selection when it is refilled.
    View.Host().QueryFeaturesAt(Buoy);
    auto& direction = Child<QComboBox>(dashboard, "DirectionDisplayComboBox");
    direction.setCurrentIndex(direction.findData(1));
    ASSERT_EQ(found.topLevelItemCount(), 1);
    EXPECT_TRUE(found.topLevelItem(0)->text(2).endsWith(QChar(0xB0))) << found.topLevelItem(0)->text(2).toStdString();
    // Refilling the list may replace its items, so the current one is compared with the item now
    // in the first row and not with one kept from before.
    EXPECT_EQ(found.currentItem(), found.topLevelItem(0));
    EXPECT_TRUE(waypoint.isEnabled());
    Child<QTabWidget>(dashboard, "PageControl").setCurrentWidget(&Child<QWidget>(dashboard, "ServicesTabSheet"));
    dashboard.resize(420, 360);
    Screenshot(dashboard, "chart_card_services");
}

TEST(ChartCardDashboard, TheEditionChoosesTheLayersShownAtFirst) {
    struct TNoRoads : TAppProfile {
        bool LayerInitiallyOn(int layer) const override { return layer != 16; }
    };
    // The profile takes effect on the dashboard built after it; giving nullptr at the end drops it
    // again, so later tests do not start without layer 16.
    SetAppProfile(std::make_unique<TNoRoads>());
    TSelvarinDashFrame dashboard;
    dashboard.InitControls();
    auto& layers = Child<QListWidget>(dashboard, "LayersCheckListBox");
    ASSERT_EQ(layers.count(), 28);
    for (int i = 0; i < layers.count(); ++i) EXPECT_EQ(layers.item(i)->checkState() == Qt::Checked, i != 16) << i;
    emit layers.itemDoubleClicked(layers.item(16));
    EXPECT_EQ(layers.item(16)->checkState(), Qt::Checked) << "a double click switches a layer";
    SetAppProfile(nullptr);
}

namespace {

// The pop-up menu of the selected port's services opens or closes every service with all of its own.
TEST_F(ChartCardView, ThePortsServicesOpenAndCloseFromTheirMenu) {
    TSelvarinDashFrame& dashboard = *Chart()->Dashboard();
    auto& list = Child<QTableView>(dashboard, "PortsListView");
    auto& services = Child<QTreeWidget>(dashboard, "TreeView1");
    // Gathers the items afresh at each call, since choosing another port refills the tree and
    // would leave kept pointers dangling.
    const auto withChildren = [&] {
        std::vector<QTreeWidgetItem*> items;
        for (int i = 0; i < services.topLevelItemCount(); ++i) {
            if (services.topLevelItem(i)->childCount() > 0) items.push_back(services.topLevelItem(i));
        }
        return items;
    };
    // Stops at the first port that has such services; the condition is checked before each step,
    // so that port stays selected.
    for (int row = 0; row < dashboard.Ports().rowCount() && withChildren().empty(); ++row) list.selectRow(row);
    ASSERT_FALSE(withChildren().empty()) << "a port whose services have services of their own";
    // With this policy the tree's own actions are the menu, so triggering them does the same as
    // choosing them there.
    EXPECT_EQ(services.contextMenuPolicy(), Qt::ActionsContextMenu);
    // Closing comes first, so the opening below starts from services known to be closed.
    Child<QAction>(services, "CollapseAll1").trigger();
    for (QTreeWidgetItem* item : withChildren()) EXPECT_FALSE(item->isExpanded()) << qPrintable(item->text(0));
    Child<QAction>(services, "ExpandAll1").trigger();
    for (QTreeWidgetItem* item : withChildren()) EXPECT_TRUE(item->isExpanded()) << qPrintable(item->text(0));
}

}  // namespace
