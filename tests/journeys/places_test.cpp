#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTabWidget>
#include <QToolButton>

#include "mapview/map_modes.h"
#include "places/poi_layer.h"
#include "places/poi_lookup.h"
#include "support/app/journey.h"
#include "support/mapview/map_view_test.h"
#include "support/places/poi_writer.h"

using PlacesJourney = Journey;

TEST_F(PlacesJourney, PlaceDetailsIsOfferedForAPlaceWithinReachOfThePointer) {
    AddTestKinds(App().Get<TMapKinds>());
    auto& view = App().Get<TCvnMap>();
    view.OpenFile(TTestMap::Path);
    TTestPoiDatabase database;
    database.Categories = {QStringList{"Any"}, QStringList{"Any"}, QStringList{"Any"}};
    database.Pois = {{.Name = "Harbour Office", .Location = TTestMap::Island, .Categories = {0, 0, 0}}};
    auto& lookup = App().Get<TPoiLookup>();
    lookup.OpenPoiFile(SaveTestPoiDatabase(database));
    lookup.WaitForLoads();
    lookup.SetPlotMode(0, TPoiPlotMode::All);
    view.repaint();
    ASSERT_EQ(App().Get<TPoiLayer>().ScreenList().Count(), 1);

    const QPoint place = view.LatLonToScreen(TTestMap::Island)->toPoint();
    for (const auto& [offset, offered] : {std::pair(QPoint(40, 30), true), {QPoint(40, 60), false}}) {
        QMenu menu;
        App().Get<TMapModes>().FillMenu(menu, place + offset, nullptr);
        App().Commands.Refresh();
        EXPECT_EQ(App().Commands.Find("PlaceDetails")->isVisible(), offered) << offset.x() << "," << offset.y();
    }
}

namespace {

QStringList Shown(const TPoiLookup& lookup) {
    QStringList names;
    for (const TCvnPOI* poi : lookup.ShownResults()) names.append(poi->Name);
    names.sort();
    return names;
}

}  // namespace

TEST_F(PlacesJourney, ASearchKeepsTheChosenNameFilterAndTheWindowOpensAgainOnItsLastPage) {
    auto& lookup = App().Get<TPoiLookup>();
    lookup.OpenPoiFile(SaveTestPoiDatabase(HarboursPoiDatabase(), "harbours.cpi"));
    lookup.WaitForLoads();
    Run("PoiLookup");
    auto& window = Child<QWidget>(Window(), "PoiLookupWindow");
    Child<QListWidget>(window, "Field1ListBox").setCurrentRow(1, QItemSelectionModel::ClearAndSelect);
    Child<QToolButton>(window, "Field2AllButton").setChecked(true);
    ASSERT_EQ(Shown(lookup), (QStringList{"Dover Harbour", "Rye Harbour", "Shoreham Harbour"}));
    Child<QLineEdit>(window, "FilterEdit").setText("rye");
    auto& search = Child<QToolButton>(window, "SearchButton");
    search.menu()->actions().at(1)->trigger();
    ASSERT_EQ(search.text(), "Match Any");
    EXPECT_EQ(Shown(lookup), QStringList{"Rye Harbour"});
    // Another region: the filter still holds.
    Child<QToolButton>(window, "Field2AllButton").setChecked(false);
    Child<QListWidget>(window, "Field2ListBox").setCurrentRow(1, QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(Shown(lookup), QStringList{"Rye Harbour"});

    // Two letters on the name page find no harbour of three or more.
    Child<QLineEdit>(window, "Edit1").setText("Ry");
    Child<QTabWidget>(window, "SearchPageControl").setCurrentIndex(1);
    EXPECT_TRUE(Shown(lookup).isEmpty());
    Screenshot(window, "poi_lookup_short_name");

    Restart();
    Run("PoiLookup");
    EXPECT_EQ(Child<QTabWidget>(Child<QWidget>(Window(), "PoiLookupWindow"), "SearchPageControl").currentIndex(), 1);
}
