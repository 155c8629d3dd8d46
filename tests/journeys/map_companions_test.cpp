/*
 * Checks what goes along with a map: dashboards that a map or an overlay lends to the window,
 * click queries, another program that draws and closes through shared memory and a local socket,
 * and new blank maps. Small doubles supply the dashboards. OpenIsland hands a map to the view,
 * which owns it from then on, so the dashboard of a map goes when the next one opens, while that
 * of an overlay lives as long as the overlay. The tests on the socket write a message and wait for
 * its effect.
 */
#include <QLineEdit>
#include <QLocalSocket>
#include <QMenu>

#include "core/commands.h"
#include "core/geo/great_circle.h"
#include "core/shared_view.h"
#include "core/ui/dialog.h"
#include "gps/gps_receiver.h"
#include "mapview/map_modes.h"
#include "mapview/ui/dashboard_frame.h"
#include "platform/byte_stream.h"
#include "platform/component_library.h"
#include "platform/single_instance.h"
#include "support/app/journey.h"
#include "support/mapview/test_maps.h"

namespace {

// A dashboard whose popup menu the test can fill, to see its entries turn up in the menu of the
// map.
struct TTestDashboard : TDashboardFrame {
    using TDashboardFrame::TDashboardFrame;
    QMenu* GetPopupMenu() override { return &Items; }
    QMenu Items;
};

// The dashboard is made with the map as its parent and goes with it, so a pointer kept past the
// next map must be a QPointer.
struct TMapWithDashboard : TTestMap {
    TDashboardFrame* GetDashboardFrame() override { return Dashboard; }
    TTestDashboard* Dashboard = Make<TTestDashboard>(this, "IslandDashboard", "Island");
};

// Here the dashboard is a member, destroyed together with the overlay even while the window is
// showing it.
struct TOverlayWithDashboard : TMapOverlay {
    void Paint(QPainter&, const TMapProjection&) override {}
    TDashboardFrame* GetDashboard() override { return &Dashboard; }
    TTestDashboard Dashboard{"Overlay"};
};

// The reference returned holds until the view opens another map, since the view has taken over the
// ownership.
template <class Map>
Map& OpenIsland(TCvnMap& view) {
    auto map = std::make_unique<Map>();
    Map& opened = *map;
    view.OpenHost(std::move(map), {.Path = TTestMap::Path});
    Settle();
    return opened;
}

TEST_F(Journey, DashboardsComeAndGoWithTheirMapAndOverlay) {
    auto& view = App().Get<TCvnMap>();
    // A QPointer turns null when the dashboard is destroyed, which is what the test asks once
    // another map is open.
    const QPointer dashboard = OpenIsland<TMapWithDashboard>(view).Dashboard;
    const auto& dock = Child<QWidget>(Window(), "MapDashboardDock");
    EXPECT_TRUE(dashboard->isVisible() && dock.isAncestorOf(dashboard));

    App().Get<TGpsReceiver>().Simulate(TTestMap::Island, 0, 5);
    EXPECT_TRUE(dashboard->GetGpsValid());
    EXPECT_NEAR(dashboard->GetGpsPosition().Latitude, 47, 1e-5);
    // Plotted where it is, without a move of the map.
    const TLatLong before = view.GetCenter();
    emit dashboard->OnPlotPoint({47.5, 8.5}, "Buoy");
    EXPECT_NEAR(view.GetCenter().Latitude, before.Latitude, 1e-9);
    EXPECT_NEAR(view.GetCenter().Longitude, before.Longitude, 1e-9);
    // Shown in the middle of the map, even when it lay in view already.
    const TLatLong inView = view.ScreenToLatLon(view.rect().center() + QPoint(20, 20));
    emit dashboard->OnShowPosition(inView);
    EXPECT_NEAR(view.GetCenter().Latitude, inView.Latitude, 1e-6);
    EXPECT_NEAR(view.GetCenter().Longitude, inView.Longitude, 1e-6);
    emit dashboard->OnShowPosition({48, 10});
    EXPECT_NEAR(view.GetCenter().Latitude, 48, 1e-6);
    // A new position far from {48, 10} would pull the map back if it still followed the vessel.
    App().Get<TGpsReceiver>().Simulate({47, 8.001}, 0, 5);
    EXPECT_TRUE(PointInLatLongBox({48, 10}, view.Projection().VisibleBox())) << "The vessel is no longer followed";

    QMenu menu;
    QAction* item = dashboard->Items.addAction("What is here?");
    App().Get<TMapModes>().FillMenu(menu, view.rect().center(), nullptr);
    EXPECT_TRUE(menu.actions().contains(item));
    // The query reaches 32 pixels along both axes, so its radius is the diagonal, about 45.3
    // pixels. At 10 metres per pixel that is 453 metres, and 2 percent either way is allowed.
    const double cornerDistance = std::hypot(32, 32) * view.GetMetresPerPixel();
    EXPECT_NEAR(dashboard->OnGetQueryArea().value().Radius, cornerDistance, cornerDistance / 50);

    Press(*dashboard, "CloseButton");
    EXPECT_FALSE(dock.isVisible());
    // Brings the dock back after its close button hid it, so that the checks below see it vanish
    // for want of a dashboard.
    Run("ShowMapDashboard");
    auto overlay = std::make_unique<TOverlayWithDashboard>();
    view.Layers().Add(*overlay);
    Screenshot(Window(), "map_dashboards");

    // This map has no dashboard: the former one is destroyed with its map, and the overlay's alone
    // keeps the dock open until the overlay goes too.
    OpenIsland<TTestMap>(view);
    EXPECT_FALSE(dashboard);
    EXPECT_TRUE(overlay->Dashboard.isVisible());
    overlay.reset();
    EXPECT_FALSE(dock.isVisible());
    // The program ends with a dashboard on loan.
    OpenIsland<TMapWithDashboard>(view);
}

TEST_F(Journey, AClickQueryOnAScannedMapReachesPixelsOfItsPictureAtEveryZoom) {
    auto& view = App().Get<TCvnMap>();
    view.OpenHost(std::make_unique<TTestSheet>(), {.Path = TTestSheet::Path});
    Settle();
    TOverlayWithDashboard overlay;
    view.Layers().Add(overlay);
    Settle();
    // Filling the menu at a point sets the query area, so the radius is read after it. The reach
    // is fixed in pixels of the picture, so the distance on the ground must not change with the
    // zoom.
    const auto radiusAtZoom = [&](double zoom) {
        view.SetZoom(zoom);
        Settle();
        QMenu menu;
        App().Get<TMapModes>().FillMenu(menu, view.rect().center(), nullptr);
        return overlay.Dashboard.OnGetQueryArea().value().Radius;
    };
    const double atOne = radiusAtZoom(1);
    // 32 pixels of the sheet are 0.032 degrees of latitude and of longitude.
    EXPECT_NEAR(atOne, SolveGeodesic({47.5, 8.5}, {47.532, 8.532}).Distance, 200);
    EXPECT_NEAR(radiusAtZoom(2), atOne, atOne / 100);
    EXPECT_NEAR(radiusAtZoom(0.5), atOne, atOne / 100);
    // The overlay is local to the test, so it is taken out of the layers before it ends.
    view.Layers().Remove(overlay);
}

TEST_F(Journey, AnotherProgramDrawsOnTheMapAndClosesIt) {
    auto& view = App().Get<TCvnMap>();
    OpenIsland<TTestMap>(view);
    // First the two ends of the line of sight, at longitudes 7.8 and 8.1, then the four corners of
    // the footprint. The last corner and the first share longitude 8.05, so a dark point at
    // {47.02, 8.05} proves that the outline was closed.
    ByteWriter record;
    record.F64(47).F64(7.8).Fill(24).U64(1).F64(47).F64(8.1).Fill(24).U64(1);
    record.F64(47.05).F64(8.05).F64(47.05).F64(8.15).F64(46.95).F64(8.15).F64(46.95).F64(8.05).U32(1);
    QFile memory(RuntimePath(SharedViewMemoryName));
    // Unbuffered, so that the record is in place before the message on the socket tells the
    // program to look.
    ASSERT_TRUE(memory.open(QIODevice::ReadWrite | QIODevice::Unbuffered));
    memory.write(record.Data());

    QLocalSocket control;
    control.connectToServer(RuntimePath(SharedViewChannelName));
    ASSERT_TRUE(control.waitForConnected());
    // A message is two 32-bit numbers. With 0 first the map shows the record; with 2 first,
    // further down, the program closes.
    control.write(ByteWriter().I32(0).U32(0).Data());
    const auto isDarkAt = [&](const TLatLong& position) {
        const QPointF point = *view.LatLonToScreen(position);
        // Rounded down to the pixel that holds the point; a green value below 100 counts as drawn
        // upon.
        return view.grab().toImage().pixelColor(qFloor(point.x()), qFloor(point.y())).green() < 100;
    };
    EXPECT_TRUE(WaitUntil([&] { return isDarkAt({47, 8.1}); }));
    EXPECT_TRUE(isDarkAt({47, 7.9})) << "the line of sight";
    EXPECT_TRUE(isDarkAt({47.02, 8.05})) << "the side that closes the footprint";
    Screenshot(Window(), "shared_view");

    control.write(ByteWriter().I32(2).U32(0).Data());
    EXPECT_TRUE(WaitUntil([&] { return Window().isHidden(); }));
}

TEST_F(Journey, AnotherProgramThatClosesTheProgramWaitsForItsModalWindow) {
    // The window of the globe's layers works on the link to the globe, which goes when the program closes.
    AddComponentFolder(QCoreApplication::applicationDirPath() + "/doubles");
    if (!TComponentLibrary::IsAvailable("CorvaneGE")) GTEST_SKIP() << "the double of the globe is not built";
    OpenIsland<TTestMap>(App().Get<TCvnMap>());
    Run("GoogleEarth");
    // The globe answers later; then the map goes to it as its first layer.
    auto* layers = App().Commands.findChild<TCommand*>("GoogleEarthLayers");
    ASSERT_TRUE(layers);
    ASSERT_TRUE(WaitUntil([&] {
        Run("GoogleEarthOverlay");
        layers->Refresh();
        return layers->isEnabled();
    }));

    QLocalSocket control;
    control.connectToServer(RuntimePath(SharedViewChannelName));
    ASSERT_TRUE(control.waitForConnected());
    bool stillOpen = false;
    User.Handle("FormShowTransparency", [&](QDialog& window) {
        control.write(ByteWriter().I32(2).U32(0).Data());
        // Pushes the message out now, while the modal window is open; the rounds that follow give
        // the program time to act on it too early.
        control.flush();
        for (int round = 0; round < 10; ++round) Settle();
        stillOpen = Window().isVisible();
        window.reject();
    });
    // Returns once the handler has rejected the window; the close that was asked for meanwhile
    // must then go ahead.
    Run("GoogleEarthLayers");
    EXPECT_TRUE(stillOpen);
    EXPECT_TRUE(WaitUntil([&] { return Window().isHidden(); }));
}

TEST_F(Journey, ABlankMapIsMadeOfTheAreaInView) {
    auto& view = App().Get<TCvnMap>();
    OpenIsland<TTestMap>(view);
    // Taken before the new map replaces this one, to check later that it covers the view as far as
    // its top left corner.
    const TLatLong corner = view.ScreenToLatLon({0, 0});
    // Accepted as it comes up, the dialog has no valid name; after Cancel the old vector map must
    // still be open.
    User.Accept("NewMapDlg").Message("Invalid Map Name", QMessageBox::Cancel);
    Run("NewMap");
    EXPECT_EQ(view.MapKind(), TMapKind::Vector);

    User.Accept("NewMapDlg", [](QDialog& dialog) {
        Child<QLineEdit>(dialog, "MapNameEdit").setText("Island");
        // Looked up within DivSizeEdit, so that a MinEdit of another field cannot be taken for it.
        Child<QLineEdit>(Child<QWidget>(dialog, "DivSizeEdit"), "MinEdit").setText("10");
        Screenshot(dialog, "new_map_dialog");
    });
    Run("NewMap");
    EXPECT_EQ(view.MapKind(), TMapKind::Raster);
    EXPECT_EQ(view.MapName(), "Island");
    EXPECT_TRUE(view.IsPositionOnMap(corner));
    Screenshot(Window(), "new_map");
}

}  // namespace
