/*
 * Right-clicks the map in several modes and checks which commands its context menu offers, by
 * object name, order and enabled state. The helper turns the open menu into a plain list, which
 * the tests then index or search by name. A command chooses the mode before a right-click, so a
 * list belongs to the mode that was run last. Where a chosen entry opens a question or dialog, the
 * answer is queued on User beforehand, and Finished() is checked afterwards.
 */
#include <QApplication>
#include <QContextMenuEvent>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>

#include "charts/cardview/selvarin_chart.h"
#include "charts/cardview/ui/selvarin_dashboard.h"
#include "mapview/map_modes.h"
#include "mapview/map_view.h"
#include "places/poi_layer.h"
#include "places/poi_lookup.h"
#include "support/app/journey.h"
#include "support/charts/chart_card_fixture.h"
#include "support/mapview/map_view_test.h"
#include "support/mapview/test_maps.h"
#include "support/places/poi_loads.h"
#include "support/places/poi_writer.h"

namespace {

struct TMapMenuItem {
    QString Name;
    bool Enabled = false;
};

/// Right-clicks the map at `at`: gives the items of the menu that opens, in order (none when none opens), and chooses
/// `choose` among them.
std::vector<TMapMenuItem> RightClickMap(TCvnMap& view, const QPoint& at, const QString& choose = {}) {
    std::vector<TMapMenuItem> items;
    // Queued before the event is sent, because a menu that runs its own event loop would keep
    // sendEvent from returning until something closed it.
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        QAction* chosen = nullptr;
        for (QAction* action : menu->actions()) {
            // Separators and hidden actions are left out, so that index 0 is the first entry the
            // user could read.
            if (action->isSeparator() || !action->isVisible()) continue;
            items.push_back({action->objectName(), action->isEnabled()});
            if (!choose.isEmpty() && action->objectName() == choose) chosen = action;
        }
        // The menu closes before the action is triggered, so that a dialog opened by the command
        // does not come up under an active popup.
        menu->close();
        if (chosen) chosen->trigger();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, view.mapToGlobal(at));
    QApplication::sendEvent(&view, &event);
    Settle();
    return items;
}

// A count rather than a search, so that a command that two sources put into the menu shows up as
// 2.
int CountOf(const std::vector<TMapMenuItem>& items, const QString& name) {
    return static_cast<int>(std::ranges::count(items, name, &TMapMenuItem::Name));
}

bool Offers(const std::vector<TMapMenuItem>& items, const QString& name) {
    return CountOf(items, name) > 0;
}

}  // namespace

// Drawing on the map, its menu offers what acts on the drawing; in the query mode, what asks about the point.
TEST_F(Journey, TheMapMenuOffersTheDrawingCommandsWhileDrawingAndThePointsQueriesInTheQueryMode) {
    AddTestKinds(App().Get<TMapKinds>());
    auto& view = App().Get<TCvnMap>();
    view.OpenFile(TTestMap::Path);
    const QPoint at = view.rect().center();

    Run("DrawMode");
    std::vector<TMapMenuItem> items = RightClickMap(view, at);
    // Fatal if it fails, since the lines below index the first three entries.
    ASSERT_GE(items.size(), 3U);
    EXPECT_EQ(items[0].Name, "OpenDrawing");
    EXPECT_EQ(items[1].Name, "SaveDrawing");
    EXPECT_EQ(items[2].Name, "ClearDrawing");
    EXPECT_FALSE(items[2].Enabled) << "nothing is drawn yet";
    // One drag gives one path, and with it ClearDrawing has something to remove.
    DragMouse(view, {{100, 100}, {150, 120}, {200, 200}});
    ASSERT_EQ(view.Paths().All().size(), 1U);
    User.Message("Remove all drawn lines from the map?", QMessageBox::Yes);
    RightClickMap(view, at, "ClearDrawing");
    EXPECT_TRUE(User.Finished());
    EXPECT_TRUE(view.Paths().IsEmpty());

    // No other mode offers them.
    Run("ZoomMode");
    EXPECT_FALSE(Offers(RightClickMap(view, at), "ClearDrawing"));

    TTestPoiDatabase database;
    database.Categories = {QStringList{"Any"}, QStringList{"Any"}, QStringList{"Any"}};
    database.Pois = {{.Name = "Harbour Office", .Location = TTestMap::Island, .Categories = {0, 0, 0}}};
    auto& lookup = App().Get<TPoiLookup>();
    lookup.OpenPoiFile(SaveTestPoiDatabase(database));
    WaitForPoiLoads(lookup);
    lookup.SetPlotMode(0, TPoiPlotMode::All);
    // Unlike update(), repaint() paints at once, so the newly plotted place has been through a
    // paint before the right-click looks for it.
    view.repaint();
    Run("QueryMode");
    items = RightClickMap(view, view.LatLonToScreen(TTestMap::Island)->toPoint());
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items[0].Name, "PlaceDetails");
    EXPECT_FALSE(Offers(items, "ClearDrawing"));
}

// On a chart card's chart the map's menu holds the chart card's commands, each once, in every mode; the dashboard's
// panoramic photo is there where there is one.
TEST_F(Journey, TheMapMenuOfAChartCardsChartOffersTheChartCardCommands) {
    if (!UseChartCardDouble()) GTEST_SKIP() << "the double of the chart library is not built";
    AddTestKinds(App().Get<TMapKinds>());
    auto& view = App().Get<TCvnMap>();
    view.OpenFile(TTestMap::Path);
    const QPoint at = view.rect().center();
    EXPECT_FALSE(Offers(RightClickMap(view, at), "SelvarinOptions")) << "not on another map";

    view.OpenFile(WriteChartCard(HomePath("Card/Selvaric/Charts/NQ001.SV2")));
    Settle();
    // The pointer is null when another kind of map is shown, so it is tested before its dashboard
    // is used.
    auto* chart = view.HostAs<TCvnSelvarinChart>();
    ASSERT_TRUE(chart && chart->IsLoaded() && chart->Dashboard());
    // At the photo, which the chart's dashboard offers as well.
    const TLatLong photo{PhotoLatitude, PhotoLongitude};
    view.CenterOn(photo);
    Settle();
    // Converted only after the view was centred and had settled, since the screen point of a
    // position changes with the view.
    const QPoint atPhoto = view.LatLonToScreen(photo)->toPoint();
    for (const char* mode : {"ZoomMode", "DrawMode"}) {
        SCOPED_TRACE(mode);
        Run(mode);
        const std::vector<TMapMenuItem> items = RightClickMap(view, atPhoto);
        for (const char* name : {"SelvarinOptions", "SelvarinPorts", "SelvarinServices", "SelvarinFeatures",
                                 "PortsAndServices", "DisplayPanoramicPhoto"}) {
            // Exactly one: 0 would mean that the mode hides the command, 2 that it was added
            // twice.
            EXPECT_EQ(CountOf(items, name), 1) << name;
        }
    }
    User.Accept("SelvarinPanoDialog");
    RightClickMap(view, atPhoto, "DisplayPanoramicPhoto");
    EXPECT_TRUE(User.Finished());
    Run("ZoomMode");
    // At the middle of the window again; the options then have to bring up the dashboard's list of
    // layers, filled and visible.
    RightClickMap(view, at, "SelvarinOptions");
    EXPECT_GT(Child<QListWidget>(*chart->Dashboard(), "LayersCheckListBox").count(), 0);
    EXPECT_TRUE(Child<QListWidget>(*chart->Dashboard(), "LayersCheckListBox").isVisible());
}
