/*
 * Drives the chart view through opening, zooming, panning, turning, drawing and exporting, and
 * checks the positions it reports and the pixels it paints. Tests open a synthetic chart, a map
 * record or a file in the fixture's View, act on it, then compare a grabbed picture or a single
 * pixel with what the chart should show there. At turns a window point into a position and PointOf
 * turns a position back into a window point. Unless a test gives a size, the chart is 4000 by 3000
 * pixels with its north-west corner at 48, -123, and 0.1 degrees of longitude span 1000 pixels.
 */
#include <QMenu>
#include <QScrollBar>
#include <QSpinBox>

#include "core/crypto/crc.h"
#include "core/graphics/display_mode.h"
#include "geodesy/datums/grid_datums.h"
#include "mapview/display_settings.h"
#include "mapview/raster/map_scroll_box.h"
#include "platform/byte_stream.h"
#include "platform/files.h"
#include "raster/raster_readers.h"
#include "support/dialog_script.h"
#include "support/mapview/raster_view_test.h"

namespace {

TEST_F(RasterViewTest, ASelectionOfOneColumnOrRowIsNotDrawn) {
    Open();
    View.resize(400, 300);
    const QImage bare = View.grab().toImage();
    // The first pair shares x = 100 and so has no width; the second shares y = 120 and has no
    // height.
    for (const auto& [first, second] : {std::pair(QPointF(100, 50), QPointF(100, 250)), {{50, 120}, {300, 120}}}) {
        View.SetSelection(At(first.x(), first.y()), At(second.x(), second.y()));
        EXPECT_EQ(View.grab().toImage(), bare) << first.x() << ", " << first.y();
    }
    // A selection with both width and height must change the picture; otherwise the checks above
    // would also pass if no selection were ever drawn.
    View.SetSelection(At(100, 50), At(200, 250));
    EXPECT_NE(View.grab().toImage(), bare);
}

TEST_F(RasterViewTest, AMarkerStaysOnItsFeatureOfANad27MapThroughZoomAndRotation) {
    const TLatLong feature{47.9, -122.8};
    Open({.Datum = GridDatum(GridDatumId::Nad27), .Marks = {feature}});
    // The corners were given on WGS84: a datum shift on the way would move these by 13 pixels.
    EXPECT_THAT(*View.LatLonToMapXY({48, -123}), IsNearPoint(QPointF(0, 0), 0.5));
    // The feature lies 0.2 degrees east of the corner, which is half of the chart's 0.4 degrees,
    // hence half of its 4000 columns.
    EXPECT_NEAR(View.LatLonToMapXY(feature)->x(), 2000, 0.5);

    TCvnMapObject& marker = View.AddMapObject(0);
    marker.SetIcon(SolidIcon(Qt::green, 2));
    marker.SetPosition(feature);
    View.CenterOn(feature);
    // Moves the feature off the centre of the window, so that turning and zooming really shift it
    // and a wrong pivot shows up.
    View.Host().PanBy({5, -3});
    for (const double up : {0, 90, 270, 30}) {
        for (const double zoom : {1.0, 4.0, 0.75}) {
            SCOPED_TRACE(testing::Message() << up << " degrees at " << zoom);
            // Taken before the turn and the zoom, because both must keep this position in the
            // middle of the window.
            const TLatLong centre = View.GetCenter();
            View.SetOrientation(CVN_OTHER_UP, up);
            View.SetZoom(zoom);
            EXPECT_THAT(PointOf(centre), IsNearPoint(View.Projection().Viewport().center(), 2.5));
            // The marker's icon sits on the feature and would cover the mark in the chart, so it
            // is hidden while the mark is measured.
            marker.SetHidden(true);
            const QPointF mark = CentreOfColour(TSyntheticChart::MarkColour);
            marker.SetHidden(false);
            // One chart pixel covers zoom window pixels, so the tolerance grows by half of that:
            // 2.5 pixels at zoom 4, 0.875 at 0.75.
            EXPECT_THAT(PointOf(feature), IsNearPoint(mark, 0.5 + zoom / 2));
            EXPECT_THAT(CentreOfColour(qRgb(0, 255, 0)), IsNearPoint(mark, 1.5 + zoom / 2));
            // The bearing that points up must come out as angle 0. The remainder folds a full turn
            // away, so 359.9 counts as -0.1 and passes.
            EXPECT_NEAR(std::remainder(View.BearingToScreenAngle(feature, up), 360), 0, 0.2);
        }
    }
    View.SetOrientation(CVN_OTHER_UP, 90);
    EXPECT_EQ(Map().Geometry().TurnedSize(), QSize(3000, 4000));
    // With east up, the north-east corner becomes the top left of the turned map. Map coordinates
    // therefore follow the rotation: the corner at -122.6 is now the origin.
    EXPECT_THAT(*View.LatLonToMapXY({48, -122.6}), IsNearPoint(QPointF(0, 0), 0.5));
}

TEST(RasterCache, IsTheChosenSizeOrAQuarterOfTheMemoryButNeverBelowEightMegabytes) {
    constexpr qint64 MiB = 1 << 20;
    // Each case holds the chosen size in megabytes, the memory in bytes and the expected cache in
    // bytes. A choice of 0 means a quarter of the memory: 32 MiB gives exactly 8, while 20 MiB
    // would give 5 and is raised to 8, as are zero and negative amounts of memory.
    const std::tuple<int, qint64, qint64> cases[] = {
        {64, 16 * 1024 * MiB, 64 * MiB},
        {0, 16 * 1024 * MiB, 4096 * MiB},
        {0, 32 * MiB, 8 * MiB},
        {0, 20 * MiB, 8 * MiB},
        {0, 0, 8 * MiB},
        {0, -4096, 8 * MiB},
    };
    for (const auto& [chosen, memory, expected] : cases) {
        EXPECT_EQ(RasterCacheBytes(chosen, memory), expected) << chosen << ' ' << memory;
    }
}

TEST_F(RasterViewTest, ZoomClimbsItsLadderWithinItsLimits) {
    Open();
    // Takes eight steps although only seven separate the lowest rung from the highest, so the last
    // step shows that the zoom stays put at the limit.
    const auto walk = [this](auto step) {
        std::vector<double> factors;
        for (int i = 0; i < 8; ++i) {
            (View.*step)();
            factors.push_back(View.GetZoom());
        }
        return factors;
    };
    // Below the lowest rung of 0.06. The first step in then gives 0.12, not 0.06, so the value
    // must already have been raised to that rung.
    View.SetZoom(0.01);
    EXPECT_THAT(walk(&TCvnMap::ZoomIn), testing::ElementsAre(0.12, 0.25, 0.5, 1, 2, 4, 8, 8));
    EXPECT_THAT(walk(&TCvnMap::ZoomOut), testing::ElementsAre(4, 2, 1, 0.5, 0.25, 0.12, 0.06, 0.06));
    // At 0.06 the chart covers just 240 by 180 pixels, so this point lies outside it and shows the
    // window colour.
    EXPECT_EQ(Pixel({300, 250}), View.palette().window().color().rgb());

    // The corners come with the eastern one first, yet the western one must land on the left edge.
    // The 2000 columns between them need a zoom that is not on the ladder.
    View.ZoomToArea({47.85, -122.7}, {47.9, -122.9});
    EXPECT_NEAR(PointOf({47.9, -122.9}).x(), 0, 2);
    EXPECT_NEAR(PointOf({47.85, -122.7}).x(), View.Projection().Viewport().width(), 2);
    const double zoom = View.GetZoom();
    // An area without extent gives no zoom to work out, so the current one is kept.
    View.ZoomToArea({47.9, -122.8}, {47.9, -122.8});
    EXPECT_EQ(View.GetZoom(), zoom);

    Press(Map(), "Zoom400Menu");
    // The menu is never opened here, so the signal Qt sends before showing one is emitted by hand
    // to bring the check marks up to date.
    emit Map().GetMapMenus()[0]->aboutToShow();
    EXPECT_TRUE(Child<QAction>(Map(), "Zoom400Menu").isChecked());
    TDialogScript user;
    // The answer has to be in place before the menu entry is pressed, since that press brings up
    // the dialog.
    user.Accept("CacheSizeDlg", [](QDialog& dialog) { Child<QSpinBox>(dialog, "SpinEdit").setValue(64); });
    Press(Map(), "CacheMenu");
    Open();
    EXPECT_EQ(Map().Reader().CacheSize(), 64 << 20);
}

TEST_F(RasterViewTest, ScrollBarsAndViewFollowEachOtherEvenOnAVeryWideMap) {
    Open({.Size = {400'000, 3000}});
    auto& bar = Child<QScrollBar>(Map(), "HorizontalScrollBar");
    bar.setValue(100);
    Child<QScrollBar>(Map(), "VerticalScrollBar").setValue(50);
    EXPECT_EQ(View.Projection().DeviceToPlane().map(QPointF(10, 10)), QPointF(110, 60));
    View.SetZoom(8);
    // Far more than the 3,200,000 pixels the map is wide at zoom 8, so the pan has to stop at the
    // right edge, with bar and view agreeing on it.
    View.Host().PanBy({1e9, 0});
    EXPECT_EQ(bar.value(), bar.maximum());
    EXPECT_EQ(View.Projection().VisiblePlaneRect().right(), 400'000);
}

TEST_F(RasterViewTest, APannedPictureIsTheOneThatAFreshPaintGives) {
    Open();
    for (const double up : {0, 30}) {
        View.SetOrientation(CVN_OTHER_UP, up);
        View.SetZoom(0.75);
        // Only 0.01 degrees south of the chart's north edge, which keeps that edge close to the
        // window while panning.
        View.CenterOn({47.99, -122.8});
        for (const QPoint& step : {QPoint(37, 11), {-50, -23}, {0, 90}, {-7, 0}, {400, 0}}) {
            for (int i = 0; i < 3; ++i) {
                // Paints before each pan, so that there is a current picture for the pan to start
                // from. Without it, the comparison with a fresh paint would prove little.
                View.grab();
                View.Host().PanBy(step);
            }
            const QImage panned = View.grab().toImage();
            View.Invalidate();
            const QImage fresh = View.grab().toImage();
            int wrong = 0;
            for (int y = 0; y < fresh.height(); ++y) {
                for (int x = 0; x < fresh.width(); ++x)
                    wrong += std::abs(qRed(panned.pixel(x, y)) - qRed(fresh.pixel(x, y))) > 12;
            }
            // The slanted edge of the image may fall to either side of a few pixels.
            EXPECT_LE(wrong, up == 0 ? 0 : 20) << up << " degrees, " << step.x();
        }
    }
    const QRgb day = Pixel({200, 200});
    SetDisplayMode(DisplayMode::Night);
    // The night pixel is checked against the day colour of the same spot, which is why that colour
    // is read before the mode changes.
    EXPECT_EQ(Pixel({200, 200}), TransformColor(day));
    // A failed EXPECT does not end the test, so the day mode is put back even after a mismatch.
    SetDisplayMode(DisplayMode::Day);
}

TEST_F(RasterViewTest, AMapSmallerThanItsWindowLeavesOnlyTheWindowColourAroundIt) {
    Open({.Size = {200, 150}});
    const QRgb window = View.palette().window().color().rgb();
    for (const double up : {0, 30}) {
        View.SetOrientation(CVN_OTHER_UP, up);
        View.SetZoom(1);
        // It lies in the middle of the window, and stays there.
        const QPointF middle = View.Projection().Viewport().center();
        // (100, 75) is the middle of the 200 by 150 map.
        EXPECT_LE((View.Projection().PlaneToDevice().map(QPointF(100, 75)) - middle).manhattanLength(), 1) << up;
        for (const QPoint& step : {QPoint(40, 0), {-25, 30}, {0, -60}, {15, 15}}) {
            View.grab();
            View.Host().PanBy(step);
            const QImage panned = View.grab().toImage();
            View.Invalidate();
            const QImage fresh = View.grab().toImage();
            int wrong = 0;
            // Counts window-coloured pixels. At least 88,600 are required: 120,000 in the window,
            // less 30,000 for the map and 1,400 for two pixels along each side of its 700 pixel
            // outline.
            int around = 0;
            for (int y = 0; y < fresh.height(); ++y) {
                for (int x = 0; x < fresh.width(); ++x) {
                    wrong += panned.pixel(x, y) != fresh.pixel(x, y);
                    around += panned.pixel(x, y) == window;
                }
            }
            EXPECT_EQ(wrong, 0) << up << " degrees, " << step.x() << ", " << step.y();
            // All but the map and the pixels that its slanted edges share.
            EXPECT_GE(around, 400 * 300 - 200 * 150 - 2 * (200 + 150) * 2) << up << " degrees, " << step.x();
            EXPECT_LE((View.Projection().PlaneToDevice().map(QPointF(100, 75)) - middle).manhattanLength(), 1);
        }
    }
}

TEST_F(RasterViewTest, ShownWholeAMapBeyondTheFurthestZoomOutIsWholeAndCentred) {
    // At the lowest zoom that zooming out stops at, 6 %, each map would still be four windows wide or high.
    for (const QSize size : {QSize(30'000, 2'000), QSize(2'000, 30'000), QSize(30'000, 30'000)}) {
        Open({.Size = size});
        View.SetZoom(1);
        // Pushes the view to the far top left first, so that the centring checked below must come
        // from ShowWholeMap.
        View.Host().PanBy({-1e9, -1e9});
        View.ShowWholeMap();
        EXPECT_LT(View.GetZoom(), 0.06);
        // Half a pixel of slack on each side, since a map that fits exactly may touch the edge of
        // the window.
        const QRectF window = View.Projection().Viewport().adjusted(-0.5, -0.5, 0.5, 0.5);
        const QTransform toDevice = View.Projection().PlaneToDevice();
        EXPECT_TRUE(window.contains(toDevice.map(QPointF(0, 0))) &&
                    window.contains(toDevice.map(QPointF(size.width(), size.height()))))
            << size.width() << " x " << size.height();
        const QPointF shown = toDevice.map(QPointF(size.width(), size.height()) / 2);
        // Placed by whole pixels along each side.
        EXPECT_LE((shown - window.center()).manhattanLength(), 2) << size.width() << " x " << size.height();
        const double whole = View.GetZoom();
        // A map 30,000 pixels wide fits a 400 pixel window at about 0.013. Stepping to the lowest
        // rung, 0.06, would enlarge it, so the zoom must stay as it is.
        View.ZoomOut();
        EXPECT_EQ(View.GetZoom(), whole) << "zooming out made the map larger";
    }
}

TEST_F(RasterViewTest, AFailedDecodeLeavesNoOldPixelsBehind) {
    Open();
    View.grab();
    // The cast is unchecked and holds only as long as Open gives the map a TSyntheticMap as its
    // reader.
    auto& reader = static_cast<TSyntheticMap&>(Map().Reader());
    reader.FailDecoding = true;
    View.Host().PanBy({300, 0});
    // Window column 350 now needs chart column 650, which was not on screen before. With decoding
    // failing, it must show the window colour and not what stood there earlier.
    EXPECT_EQ(Pixel({350, 50}), View.palette().window().color().rgb());
    reader.FailDecoding = false;
    // One pixel of panning uncovers a single new column, so the right colour at column 350, now
    // chart column 651, shows that the failed area is decoded again and not just shifted along.
    View.Host().PanBy({1, 0});
    EXPECT_EQ(Pixel({350, 50}), reader.ColourAt(651, 50));
}

TEST_F(RasterViewTest, APictureWithoutRecordPansButHasNoPositions) {
    // Set before opening: a picture without a reference must ignore the orientation the view
    // already has, so its rotation is 0.
    View.SetOrientation(CVN_OTHER_UP, 90);
    Open({.TrueColour = true, .Referenced = false});
    EXPECT_TRUE(Map().IsTrueColour());
    EXPECT_EQ(Map().Geometry().Rotation(), 0);
    EXPECT_FALSE(IsValidLatLong(View.GetCenter()));
    EXPECT_FALSE(View.IsPositionOnMap({10, 10}));
    EXPECT_FALSE(Map().GetPointBeyondMap(TPanDirection::North));
    View.RefreshMap();
    EXPECT_EQ(View.GetMapFileName(), "chart.syn");
    View.SetMouseMode(TMouseTool::Grab);
    DragMouse(View, {{200, 200}, {150, 200}, {100, 200}});
    EXPECT_EQ(Pixel({50, 50}), TSyntheticChart::DarkColour);
}

TEST_F(RasterViewTest, ARecordGivesBorderTextsFirstViewAndFrames) {
    const TSyntheticFormat format;
    TCvnMapInfo record = TSyntheticChart().Record(WriteHomeFile("chart.syn", "x"));
    // The border is smaller than the picture: columns 1000 to 3000 and rows 500 to 2500. Positions
    // outside it are off the map even where there are pixels.
    record.BorderPolygon = {{0, 0, 1000, 500}, {0, 0, 3000, 500}, {0, 0, 3000, 2500}, {0, 0, 1000, 2500}};
    View.OpenMapRecordAt(record, {47.91, -122.81}, 25'000);
    EXPECT_EQ(View.GetZoom(), 2);
    EXPECT_THAT(PointOf({47.91, -122.81}), IsNearPoint(View.Projection().Viewport().center(), 1));
    // This position is at column 500, on the picture but west of the border.
    EXPECT_FALSE(View.IsPositionOnMap({47.9, -122.95}));
    EXPECT_THAT(Map().GetMapInfoText().toStdString(), testing::StartsWith("Name:           Synthetic chart\n"));

    // Gives the chart pixel of the point beyond a side. It lies 10 pixels outside the border, not
    // the picture: row 490 to the north, column 3010 to the east. If there is no such point,
    // value() throws and the test fails.
    const auto beyond = [&](TPanDirection side) {
        return ToQPointF(record.LatLonToPixel(Map().GetPointBeyondMap(side).value()));
    };
    EXPECT_NEAR(beyond(TPanDirection::North).y(), 490, 0.1);
    EXPECT_NEAR(beyond(TPanDirection::East).x(), 3010, 0.1);

    TCvnMapFrame frame;
    frame.FileName = WriteHomeFile("frame.syn", "x");
    record.AddFrame(frame);
    record.SavedView = TSavedView{{47.88, -122.75}};
    // Opened at a position or without one, the record shows its own file; opened as it comes, its first frame.
    View.OpenMapRecordAt(record, InvalidLatLong, 0);
    EXPECT_EQ(View.GetMapFileName(), record.FileName);
    EXPECT_THAT(PointOf({47.88, -122.75}), IsNearPoint(View.Projection().Viewport().center(), 1));
    View.CloseMap();
    View.OpenMapRecord(record);
    EXPECT_EQ(View.GetMapFileName(), frame.FileName);
    EXPECT_EQ(Map().GetCurrentFrame(), 0);
}

TEST_F(RasterViewTest, ADrawnPathCrossesTheBorderAndStopsAtTheEdgeOfThePicture) {
    const TSyntheticChart chart{.Size = {200, 150}};
    const TSyntheticFormat format(chart);
    TCvnMapInfo record = chart.Record(WriteHomeFile("chart.syn", "x"));
    // The neatline runs 60 pixels inside the picture's west edge.
    record.BorderPolygon = {{0, 0, 60, 0}, {0, 0, 200, 0}, {0, 0, 200, 150}, {0, 0, 60, 150}};
    View.OpenMapRecordAt(record, InvalidLatLong, 0);
    View.SetZoom(1);
    // The picture lies in the middle of the window.
    const QPointF corner = PointOf(chart.NorthWest);
    // The paths below run up to 60 pixels west of the picture, and those points must still be
    // inside the window for the checks to mean anything.
    ASSERT_GT(corner.x(), 60);
    const auto at = [&](double x, double y) { return corner + QPointF(x, y); };
    const QRgb blue = qRgb(0, 0, 255);
    DrawLineColor.Set(blue);
    DrawLineWidth.Set(4);
    View.SetMouseMode(TMouseTool::Path);
    DragMouse(View, {at(150, 40).toPoint(), at(30, 40).toPoint(), at(-40, 40).toPoint()});
    // Added directly as positions, unlike the dragged path, so both ways of making a path are held
    // to the same edge.
    View.Paths().Add({{At(at(150, 100).x(), at(150, 100).y()), At(at(-60, 100).x(), at(-60, 100).y())}, blue, 4});
    // Across the neatline to the picture's edge, and no further.
    const std::tuple<int, int, bool> cases[] = {{100, 40, true}, {40, 40, true},   {100, 100, true}, {40, 100, true},
                                                {3, 100, true},  {-3, 100, false}, {-40, 100, false}};
    // Columns 3 and -3 bracket the picture's edge closely. Sampling the middle of a 4 pixel wide
    // line keeps clear of its blended rims.
    for (const auto& [x, y, drawn] : cases) {
        EXPECT_EQ(Pixel(at(x + 0.5, y + 0.5)) == blue, drawn) << x << ", " << y;
    }
}

TEST_F(RasterViewTest, EachSheetOfASetBringsItsOwnBorder) {
    struct TSet : TSyntheticMap {
        // The sheets point at records held by the reader itself, so the pointers stay valid as
        // long as the reader lives.
        std::vector<TMapSheet> Sheets() const override { return {{&Small, {0, 0}}, {&Large, {1000, 0}}}; }
        TCvnMapInfo Small = TSyntheticChart{.Size = {1000, 1000}}.Record();
        TCvnMapInfo Large = TSyntheticChart{.Size = {3000, 3000}}.Record();
    };
    const TSyntheticFormat restore;
    RasterReaders().Files.Add({".set"}, [] { return std::make_unique<TSet>(); });
    View.OpenFile("sheets.set");
    const auto plane = View.Projection().Plane();
    // (500, 2000) lies below the small sheet and left of the large one, yet within the rectangle
    // around both. A border made from that rectangle would wrongly include it.
    for (const auto& [point, inside] :
         {std::pair(QPointF(500, 500), true), {{500, 2000}, false}, {{3500, 2500}, true}}) {
        EXPECT_EQ(plane->Contains(point), inside);
        EXPECT_EQ(plane->Border().contains(point), inside);
    }
}

TEST_F(RasterViewTest, AnExportedCopyOpensAgainAndNeverCostsAFile) {
    const TSyntheticFormat format;
    const QString source = WriteHomeFile("chart.syn", "pixels");
    const QString copy = HomePath("copy.cx3");
    View.OpenFile(source);
    // The same file under another spelling. Comparing the names as text would miss this, and the
    // export would overwrite its own source.
    EXPECT_THROW(Map().ExportMapCopy(HomePath("./chart.syn")), EFileError);
    EXPECT_EQ(ReadWholeFile(source), "pixels");
    Map().ExportMapCopy(copy);
    const QByteArray bytes = ReadWholeFile(copy);
    // The copy ends in 12 bytes: a CRC-32 of everything before them, followed by two 32-bit
    // numbers.
    EXPECT_EQ(bytes.right(12), ByteWriter().U32(Crc32(bytes.chopped(12))).I32(0).I32(6).Data());

    QFile::remove(source);
    // With the source gone the export fails, and the copy already at the target must keep its
    // bytes.
    EXPECT_THROW(Map().ExportMapCopy(copy), EFileError);
    EXPECT_EQ(ReadWholeFile(copy), bytes);

    View.OpenFile(copy);
    EXPECT_EQ(View.GetMapRecord()->FileName, copy);
    View.RefreshMap();
    // Exports from a copy, not from the original, and the result must still know its positions.
    Map().ExportMapCopy(HomePath("second.cx3"));
    View.OpenFile(HomePath("second.cx3"));
    EXPECT_TRUE(View.IsPositionOnMap({47.9, -122.8}));
}

}  // namespace
