/*
 * Exercises the rule that turns the map, the small dialogs and the overview windows, reading the
 * results from getters, window geometry and grabbed pixels. Timed behaviour runs on a manual
 * clock, so an interval passes when a test advances it. The overview test is one long sequence on
 * a shared view: each stage starts from the map, window size and rotation that the stage before it
 * left, so its steps depend on their order.
 */
#include <QSpinBox>
#include <QTest>

#include "geodesy/entry/number_edits.h"
#include "mapview/orientation.h"
#include "mapview/ui/number_dialogs.h"
#include "mapview/ui/orientation_dialog.h"
#include "mapview/ui/overview_panel.h"
#include "mapview/ui/overview_windows.h"
#include "mapview/ui/query_info_form.h"
#include "support/mapview/raster_view_test.h"

using namespace std::chrono_literals;

namespace {

/// The box of the view in an overview panel, found by its red frame.
QRect ViewBoxOf(QWidget& panel) {
    const QImage picture = panel.grab().toImage();
    // Starts as a null rectangle, which takes no part in a union, so the result spans just the
    // pixels of exactly this red and stays null if there are none.
    QRect box;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (picture.pixel(x, y) == qRgb(192, 0, 0)) box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

TEST(Orientation, TurnsOnlyBeyondTheToleranceAndNoMoreOftenThanTheInterval) {
    TManualClock clock;
    // Text that is no number is stored before the orientation is constructed; the turns below then
    // show a tolerance of 5 degrees in force.
    AppSettings("Orientation").WriteString("Tolerance", "damaged");
    TMapOrientation orientation;
    std::vector<double> turns;
    QObject::connect(&orientation, &TMapOrientation::OnChange, [&] { turns.push_back(orientation.GetUpAngle()); });
    orientation.SetCourse(100);
    EXPECT_EQ(orientation.GetMode(), CVN_MAP_UP);
    EXPECT_EQ(orientation.GetUpAngle(), 0);

    orientation.SetOverride(false);
    clock.Advance(20s);
    // 104.9 is 4.9 degrees from the current 100 and turns nothing; 105 is exactly 5 away and does.
    orientation.SetCourse(104.9);
    orientation.SetCourse(105);
    clock.Advance(3s);
    orientation.SetCourse(200);
    orientation.SetCourse(359);
    // This makes 3 + 11 = 14 seconds since the turn to 105, too few for another. The next second
    // completes 15, and the latest course, 359, is taken while 200 is dropped.
    clock.Advance(11s);
    EXPECT_THAT(turns, testing::ElementsAre(100, 105));
    clock.Advance(1s);
    // From 359 to 1 is 2 degrees across north, not 358, so even a minute brings no turn.
    orientation.SetCourse(1);
    orientation.SetRouteBearing(50);
    clock.Advance(60s);
    EXPECT_THAT(turns, testing::ElementsAre(100, 105, 359));
}

TEST(Orientation, TheDialogStoresTheChoiceAndMapUpKeepsTheMethod) {
    TMapOrientation orientation;
    TCvnOrientationDlg dialog(orientation, nullptr);
    auto& angle = Child<TCvnFloatEdit>(dialog, "CourseEdit");
    EXPECT_FALSE(angle.isEnabled());
    Press(dialog, "ManualUpRadioButton");
    angle.SetValue(30);
    Screenshot(dialog, "orientation");
    dialog.accept();
    EXPECT_EQ(orientation.GetMode(), CVN_OTHER_UP);
    EXPECT_EQ(orientation.GetUpAngle(), 30);
    Press(dialog, "MapUpRadioButton");
    dialog.accept();
    EXPECT_EQ(orientation.GetMode(), CVN_MAP_UP);
    // The mode and the remembered method part here: map-up replaces the first but not the second.
    EXPECT_EQ(OrientationMethod.Get(), CVN_OTHER_UP);
}

TEST(ViewDialogs, GiveWhatWasTyped) {
    TScreenLLGridIntervalDlg interval(nullptr);
    EXPECT_EQ(interval.GetInterval(), 60);
    Child<TCvnFloatEdit>(interval, "DegEdit").SetValue(1);
    Child<TCvnFloatEdit>(interval, "MinEdit").SetValue(0);
    Child<TCvnFloatEdit>(interval, "SecEdit").SetValue(30);
    // The interval is in seconds of arc: 1 x 3600 + 0 x 60 + 30 = 3630.
    EXPECT_EQ(interval.GetInterval(), 3630);
    Screenshot(interval, "grid_interval");

    TCvnScaleDlg scale(nullptr);
    scale.show();
    Screenshot(scale, "scale");
    auto& spin = Child<QSpinBox>(scale, "SpinEdit");
    // Without the selection the typed digits would be added to the number already in the box.
    spin.selectAll();
    QTest::keyClicks(&spin, "25000");
    QTest::keyClick(&spin, Qt::Key_Return);
    EXPECT_EQ(scale.result(), QDialog::Accepted);
    EXPECT_EQ(scale.GetScale(), 25'000);

    TCvnQueryInfoForm info(nullptr);
    info.ShowText("<b>Buoy");
    // The size is that of the raw string, tag included, plus a fixed margin, so the text is not
    // read as markup.
    EXPECT_EQ(info.size(), info.fontMetrics().size(0, "<b>Buoy") + QSize(10, 6));
}

TEST_F(RasterViewTest, TheOverviewFollowsAndMovesEitherKindOfMap) {
    TManualClock clock;
    TMapOverview overview(View, &View);
    overview.SetOverviewVisible(true);
    auto& vector = Child<TCvnVectorOvForm>(View, "VectorOverview");
    auto& around = Child<TOverviewPanel>(vector, "OverviewPanel");
    EXPECT_THAT(ViewBoxOf(around).center(), IsNearPoint(around.rect().center(), 1));
    EXPECT_EQ(Screenshot(vector, "vector_overview").pixel(around.geometry().center()), TTestMap::LandColor);
    // A click at the left edge puts the box there at once and sends the view west, which leaves
    // the island far to the right. The overview centres itself on the view again only after the
    // clock has moved.
    QTest::mouseClick(&around, Qt::LeftButton, {}, {0, around.height() / 2});
    EXPECT_EQ(ViewBoxOf(around).left(), 0);
    EXPECT_GT(PointOf(TTestMap::Island).x(), 3 * View.width());
    clock.Advance(1s);
    EXPECT_THAT(ViewBoxOf(around).center(), IsNearPoint(around.rect().center(), 1));

    Open({.Size = {4000, 2000}});
    auto& raster = Child<TCorvaneOVForm>(View, "Overview");
    auto& whole = Child<TOverviewPanel>(raster, "OverviewPanel");
    EXPECT_FALSE(vector.isVisible());
    ASSERT_TRUE(raster.isVisible());
    EXPECT_NEAR(raster.width(), 2 * raster.height(), 2);

    // Dragging an edge keeps the map's shape: the dragged side stays, and the other follows it.
    struct TDrag {
        const char* Edge;
        QMargins Moved;
        QMargins Kept;
    };
    // A sheet of 4000 by 2000 keeps 2:1. Pulling the bottom of 300 by 150 down by 100 gives a
    // height of 250, hence a width of 500, 200 more on the right. At the top-left corner the width
    // decides: 400 wide needs 200 high, so the top moves 50 and not the 30 dragged.
    for (const TDrag& drag :
         {TDrag{"bottom", {0, 0, 0, 100}, {0, 0, 200, 100}}, TDrag{"right", {0, 0, 100, 0}, {0, 0, 100, 50}},
          TDrag{"left", {100, 0, 0, 0}, {100, 0, 0, 50}}, TDrag{"top-left", {100, 30, 0, 0}, {100, 50, 0, 0}},
          TDrag{"top", {0, 50, 0, 0}, {0, 50, 100, 0}}}) {
        SCOPED_TRACE(drag.Edge);
        raster.move(200, 200);
        // Each change of geometry is handled before the next, so that `before` is a settled 300 by
        // 150.
        QCoreApplication::processEvents();
        raster.resize(300, 150);
        QCoreApplication::processEvents();
        const QRect before = raster.geometry();
        ASSERT_EQ(before.size(), QSize(300, 150));
        raster.setGeometry(before + drag.Moved);
        QCoreApplication::processEvents();
        EXPECT_EQ(raster.geometry(), before + drag.Kept);
    }
    clock.Advance(1s);
    QTest::mouseClick(&whole, Qt::LeftButton, {}, whole.rect().center());
    // The last drag left the overview 400 wide for 4000 map pixels, so one of its pixels covers
    // ten or more of the map; hence the wide tolerance.
    EXPECT_THAT(View.Projection().VisiblePlaneRect().center(), IsNearPoint(QPointF(2000, 1000), 25));

    // A quarter turn swaps the sides, and the window becomes twice as high as wide.
    View.SetOrientation(CVN_OTHER_UP, 90);
    clock.Advance(1s);
    EXPECT_NEAR(raster.height(), 2 * raster.width(), 2);
    View.SetOrientation(CVN_OTHER_UP, 30);
    clock.Advance(1s);
    Screenshot(raster, "raster_overview");
    View.CloseMap();
    EXPECT_FALSE(overview.GetOverviewVisible());
}

}  // namespace
