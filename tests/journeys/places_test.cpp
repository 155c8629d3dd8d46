#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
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

/// The values of a list, top to bottom.
QStringList Values(const QListWidget& list) {
    QStringList values;
    for (int row = 0; row < list.count(); ++row) values.append(list.item(row)->text());
    return values;
}

QStringList Chosen(const QListWidget& list) {
    QStringList values;
    for (const QListWidgetItem* item : list.selectedItems()) values.append(item->text());
    return values;
}

/// The names in the result list, as its rows show them.
QStringList Rows(const QTableView& results) {
    QStringList names;
    for (int row = 0; row < results.model()->rowCount(); ++row) {
        names.append(results.model()->index(row, 0).data().toString());
    }
    return names;
}

void Click(QListWidget& list, const QString& value) {
    const auto items = list.findItems(value, Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1) << value.toStdString();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(items.front()).center());
}

}  // namespace

TEST_F(PlacesJourney, ASearchKeepsTheChosenNameFilterAndTheWindowOpensAgainOnItsLastPage) {
    auto& lookup = App().Get<TPoiLookup>();
    lookup.OpenPoiFile(SaveTestPoiDatabase(HarboursPoiDatabase(), "harbours.cpi"));
    lookup.WaitForLoads();
    Run("PoiLookup");
    auto& window = Child<QWidget>(Window(), "PoiLookupWindow");
    Child<QListWidget>(window, "Field1ListBox").setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
    Child<QToolButton>(window, "Field2AllButton").setChecked(true);
    ASSERT_EQ(Shown(lookup), (QStringList{"Dover Harbour", "Rye Harbour", "Shoreham Harbour"}));
    Child<QLineEdit>(window, "FilterEdit").setText("rye");
    auto& search = Child<QToolButton>(window, "SearchButton");
    search.menu()->actions().at(1)->trigger();
    ASSERT_EQ(search.text(), "Match Any");
    EXPECT_EQ(Shown(lookup), QStringList{"Rye Harbour"});
    // Another region: the filter still holds.
    Child<QToolButton>(window, "Field2AllButton").setChecked(false);
    Child<QListWidget>(window, "Field2ListBox").setCurrentRow(2, QItemSelectionModel::ClearAndSelect);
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

TEST_F(PlacesJourney, TheRegionListsOfferWhatOccursWithTheChosenKindAndAnEmptyListStandsForAnyRegion) {
    Run("PoiLookup");
    auto& window = Child<QWidget>(Window(), "PoiLookupWindow");
    auto& lookup = App().Get<TPoiLookup>();
    const auto open = [&](const TTestPoiDatabase& database, const QString& name) {
        User.File(SaveTestPoiDatabase(database, name));
        Press(window, "OpenPlacesButton");
        lookup.WaitForLoads();
    };
    auto& kinds = Child<QListWidget>(window, "Field1ListBox");
    auto& regions = Child<QListWidget>(window, "Field2ListBox");
    auto& nameKinds = Child<QListWidget>(window, "Field1_2ListBox");
    auto& nameRegions = Child<QListWidget>(window, "Field2_2ListBox");
    auto& results = Child<QTableView>(window, "FoundListView");

    // A file of one kind: the kind is chosen on both pages at once, its box goes, and its regions are offered.
    TTestPoiDatabase lights;
    lights.Title = "Lighthouses";
    lights.Categories = {QStringList{"Lighthouse"}, QStringList{"Sussex", "Kent", "Essex"}, QStringList{"Any"}};
    lights.Related = {{std::vector<int>{0, 1}, std::vector<int>{}}};
    lights.Pois = {{"Beachy Head", {50.73, 0.24}, {0, 0, 0}}, {"South Foreland", {51.14, 1.37}, {0, 1, 0}}};
    open(lights, "lights.cpi");
    EXPECT_FALSE(Child<QGroupBox>(window, "GroupBox1").isVisible());
    EXPECT_FALSE(Child<QGroupBox>(window, "GroupBox1_2").isVisible());
    EXPECT_EQ(Chosen(kinds), QStringList{"Lighthouse"});
    EXPECT_EQ(Chosen(nameKinds), QStringList{"Lighthouse"});
    EXPECT_EQ(Values(regions), (QStringList{"Kent", "Sussex"}));
    EXPECT_EQ(Values(nameRegions), (QStringList{"Kent", "Sussex"}));
    EXPECT_TRUE(Rows(results).isEmpty()) << "two regions, and none chosen";
    Click(regions, "Kent");
    EXPECT_EQ(Rows(results), QStringList{"South Foreland"});
    Press(window, "DeleteButton");

    // Until a kind is chosen, only the kinds are offered, and nothing is found.
    open(HarboursPoiDatabase(), "harbours.cpi");
    ASSERT_EQ(Child<QComboBox>(window, "PoiComboBox").currentText(), "Harbours");
    EXPECT_TRUE(Child<QGroupBox>(window, "GroupBox1").isVisible());
    EXPECT_TRUE(Child<QGroupBox>(window, "GroupBox2").isVisible());
    EXPECT_EQ(Values(kinds), (QStringList{"Harbour", "Marina"}));
    EXPECT_TRUE(Values(regions).isEmpty());
    EXPECT_TRUE(Rows(results).isEmpty());

    // The file names no region for marinas: the empty list stands for every region, and they are found at once.
    Click(kinds, "Marina");
    EXPECT_EQ(Child<QLineEdit>(window, "Field1Edit").text(), "Marina");
    EXPECT_TRUE(Values(regions).isEmpty());
    EXPECT_EQ(Rows(results), QStringList{"Deal Marina"});

    // The harbours' regions come sorted, and one has to be chosen.
    Click(kinds, "Harbour");
    EXPECT_EQ(Values(regions), (QStringList{"Kent", "Surrey", "Sussex"}));
    EXPECT_TRUE(Rows(results).isEmpty());
    Click(regions, "Sussex");
    EXPECT_EQ(Rows(results), (QStringList{"Rye Harbour", "Shoreham Harbour"}));
    EXPECT_EQ(Child<QLabel>(window, "RzStatusPane1").text(), "2 of 2 results");
    Screenshot(window, "poi_lookup_related_regions");

    // Back to the marinas: the regions go again.
    Click(kinds, "Marina");
    EXPECT_TRUE(Values(regions).isEmpty());
    EXPECT_EQ(Rows(results), QStringList{"Deal Marina"});
}
