#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include "gps/gps_receiver.h"
#include "mapview/map_modes.h"
#include "places/poi_layer.h"
#include "places/poi_lookup.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "support/app/journey.h"
#include "support/gps/nmea_receiver.h"
#include "support/mapview/map_view_test.h"
#include "support/mapview/test_maps.h"
#include "support/places/poi_loads.h"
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
    WaitForPoiLoads(lookup);
    lookup.SetPlotMode(0, TPoiPlotMode::All);
    view.repaint();
    const QPoint place = view.LatLonToScreen(TTestMap::Island)->toPoint();
    ASSERT_EQ(App().Get<TPoiLayer>().PoisNear(place, 2).size(), 1u);

    for (const auto& [offset, offered] : {std::pair(QPoint(40, 30), true), {QPoint(40, 60), false}}) {
        QMenu menu;
        App().Get<TMapModes>().FillMenu(menu, place + offset, nullptr);
        App().Commands.Refresh();
        EXPECT_EQ(App().Commands.Find("PlaceDetails")->isVisible(), offered) << offset.x() << "," << offset.y();
    }
}

TEST_F(PlacesJourney, PlacesOfACellThatCouldNotBeReadAreShownOnceTheFileCanBeReadAgain) {
    AddTestKinds(App().Get<TMapKinds>());
    auto& view = App().Get<TCvnMap>();
    view.OpenFile(TTestMap::Path);
    TTestPoiDatabase database;
    database.Categories = {QStringList{"Any"}, QStringList{"Any"}, QStringList{"Any"}};
    database.Pois = {{.Name = "Harbour Office", .Location = TTestMap::Island, .Categories = {0, 0, 0}},
                     {.Name = "Harbour Master", .Location = {47.0001, 8.0001}, .Categories = {0, 0, 0}}};
    const QString path = SaveTestPoiDatabase(database);
    const QByteArray whole = ReadWholeFile(path);
    // The second place's name runs past the data of their cell, as in a copy that is still being written.
    const qsizetype name = whole.indexOf(QByteArray("\x0e\0\0\0Harbour Master", 18));
    ASSERT_GT(name, 0);
    SaveFile(path, QByteArray(whole).replace(name, 4, QByteArray("\xff\xff\0\0", 4)));
    auto& lookup = App().Get<TPoiLookup>();
    lookup.OpenPoiFile(path);
    WaitForPoiLoads(lookup);
    lookup.SetPlotMode(0, TPoiPlotMode::All);
    view.repaint();
    const QPoint place = view.LatLonToScreen(TTestMap::Island)->toPoint();
    EXPECT_TRUE(App().Get<TPoiLayer>().PoisNear(place, 20).empty());

    // The copy is whole; the next drawing, after a small move of the view, reads the cell again and shows both places.
    SaveFile(path, whole);
    view.CenterOn(view.ScreenToLatLon(view.Projection().Viewport().center() + QPointF(10, 10)));
    view.repaint();
    Screenshot(Window(), "places_of_a_cell_read_again");
    const QPoint moved = view.LatLonToScreen(TTestMap::Island)->toPoint();
    ASSERT_NE(moved, place);
    EXPECT_EQ(App().Get<TPoiLayer>().PoisNear(moved, 20).size(), 2u);
}

TEST_F(PlacesJourney, ACellThatStaysDamagedLeavesOutOnlyItsOwnPlacesInEveryFrame) {
    AddTestKinds(App().Get<TMapKinds>());
    auto& view = App().Get<TCvnMap>();
    view.OpenFile(TTestSheet::Path);
    Settle();
    // Two places in the two half-degree cells of the sheet's north half; the western cell comes first in the file.
    const TLatLong west{47.75, 8.25}, east{47.75, 8.75};
    TTestPoiDatabase database;
    database.Categories = {QStringList{"Any"}, QStringList{"Any"}, QStringList{"Any"}};
    database.Pois = {{.Name = "West Quay", .Location = west, .Categories = {0, 0, 0}},
                     {.Name = "East Quay", .Location = east, .Categories = {0, 0, 0}}};
    const QString path = SaveTestPoiDatabase(database);
    QByteArray damaged = ReadWholeFile(path);
    const qsizetype name = damaged.indexOf(QByteArray("\x09\0\0\0West Quay", 13));
    ASSERT_GT(name, 0);
    SaveFile(path, damaged.replace(name, 4, QByteArray("\xff\xff\0\0", 4)));
    auto& lookup = App().Get<TPoiLookup>();
    lookup.OpenPoiFile(path);
    WaitForPoiLoads(lookup);
    lookup.SetPlotMode(0, TPoiPlotMode::All);
    auto& layer = App().Get<TPoiLayer>();
    for (int frame = 0; frame < 3; ++frame) {
        view.repaint();
        const QPoint westPoint = view.LatLonToScreen(west)->toPoint();
        const QPoint eastPoint = view.LatLonToScreen(east)->toPoint();
        ASSERT_TRUE(view.rect().contains(westPoint) && view.rect().contains(eastPoint));
        EXPECT_TRUE(layer.PoisNear(westPoint, 2).empty()) << frame;
        ASSERT_EQ(layer.PoisNear(eastPoint, 2).size(), 1u) << frame;
        EXPECT_EQ(layer.PoisNear(eastPoint, 2).front()->Name, "East Quay") << frame;
    }
    Screenshot(Window(), "places_beside_a_damaged_cell");
}

TEST_F(PlacesJourney, APlaceBesideTheCopiedPartOfTheViewStillTellsItsNameAndDetails) {
    AddTestKinds(App().Get<TMapKinds>());
    auto& view = App().Get<TCvnMap>();
    view.OpenFile(TTestSheet::Path);
    Settle();
    // Two places in the two half-degree cells of the sheet's north half, which the view shows whole.
    const TLatLong west{47.75, 8.25}, east{47.75, 8.75};
    TTestPoiDatabase database;
    database.Categories = {QStringList{"Any"}, QStringList{"Any"}, QStringList{"Any"}};
    database.Pois = {{.Name = "West Quay", .Location = west, .Categories = {0, 0, 0}},
                     {.Name = "East Quay", .Location = east, .Categories = {0, 0, 0}}};
    auto& lookup = App().Get<TPoiLookup>();
    lookup.OpenPoiFile(SaveTestPoiDatabase(database));
    WaitForPoiLoads(lookup);
    lookup.SetPlotMode(0, TPoiPlotMode::All);
    view.repaint();
    auto& layer = App().Get<TPoiLayer>();
    const QPoint westPoint = view.LatLonToScreen(west)->toPoint(), eastPoint = view.LatLonToScreen(east)->toPoint();
    ASSERT_TRUE(view.rect().contains(westPoint) && view.rect().contains(eastPoint));
    // The layer lists a place at the whole pixel that holds it.
    ASSERT_EQ(layer.PoisNear(westPoint, 2).size(), 1u);
    ASSERT_EQ(layer.PoisNear(eastPoint, 2).size(), 1u);

    // File > Copy of a selection around the eastern place only.
    Run("SelectMode");
    DragMouse(view, {eastPoint - QPoint(40, 40), eastPoint, eastPoint + QPoint(40, 40)});
    ASSERT_TRUE(view.HasSelection());
    Run("Copy");

    // The tooltip over the western place, then its details from the map's menu.
    EXPECT_EQ(layer.HintAt(westPoint, view.Projection()), "West Quay");
    QMenu menu;
    App().Get<TMapModes>().FillMenu(menu, westPoint, nullptr);
    App().Commands.Refresh();
    ASSERT_TRUE(App().Commands.Find("PlaceDetails")->isVisible());
    Run("PlaceDetails");
    auto& details = Child<QWidget>(Window(), "PoiDetailsWindow");
    EXPECT_TRUE(details.isVisible());
    EXPECT_EQ(details.windowTitle(), "West Quay");
    Screenshot(details, "place_details_after_copy");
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

void ClickRow(QTableView& results, const QString& name) {
    const int row = Rows(results).indexOf(name);
    ASSERT_GE(row, 0) << name.toStdString();
    QTest::mouseClick(results.viewport(), Qt::LeftButton, {},
                      results.visualRect(results.model()->index(row, 0)).center());
}

/// The names on the highlighted rows, and on the row that the arrow keys go on from.
QStringList Highlighted(const QTableView& results) {
    QStringList names;
    for (const QModelIndex& row : results.selectionModel()->selectedRows()) names.append(row.data().toString());
    const QModelIndex current = results.currentIndex();
    names.append("current: " + (current.isValid() ? current.siblingAtColumn(0).data().toString() : QString()));
    return names;
}

/// Counts the paintings of a widget.
class TPaintCounter : public QObject {
public:
    explicit TPaintCounter(QWidget& widget) { widget.installEventFilter(this); }
    int Count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++Count;
        return false;
    }
};

}  // namespace

TEST_F(PlacesJourney, ASearchKeepsTheChosenNameFilterAndTheWindowOpensAgainOnItsLastPage) {
    auto& lookup = App().Get<TPoiLookup>();
    lookup.OpenPoiFile(SaveTestPoiDatabase(HarboursPoiDatabase(), "harbours.cpi"));
    WaitForPoiLoads(lookup);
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
        WaitForPoiLoads(lookup);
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

namespace {

using namespace std::chrono_literals;

/// The lookup window beside a receiver that reports fixes, on a clock moved by hand.
class PlacesUnderWay : public Journey {
protected:
    void SetUp() override {
        Journey::SetUp();
        Device.ConnectTo(App().Get<TGpsReceiver>());
    }

    TManualClock Clock;
    TSimulatedNmeaReceiver Device;
};

}  // namespace

TEST_F(PlacesUnderWay, TheChosenPlaceStaysHighlightedAsTheBoatMovesAndAsThePlotChoiceChanges) {
    auto& lookup = App().Get<TPoiLookup>();
    lookup.OpenPoiFile(SaveTestPoiDatabase(HarboursPoiDatabase(), "harbours.cpi"));
    WaitForPoiLoads(lookup);
    Run("PoiLookup");
    auto& window = Child<QWidget>(Window(), "PoiLookupWindow");
    auto& results = Child<QTableView>(window, "FoundListView");
    Click(Child<QListWidget>(window, "Field1ListBox"), "Harbour");
    QTest::mouseClick(&Child<QToolButton>(window, "Field2AllButton"), Qt::LeftButton);
    // Sorted by distance; while no position is known, by name.
    const QHeaderView& header = *results.horizontalHeader();
    QTest::mouseClick(header.viewport(), Qt::LeftButton, {},
                      {header.sectionViewportPosition(1) + header.sectionSize(1) / 2, header.height() / 2});
    ASSERT_EQ(lookup.SortMode(), TPoiSortMode::DistanceUp);
    ASSERT_EQ(Rows(results), (QStringList{"Dover Harbour", "Rye Harbour", "Shoreham Harbour"}));
    const auto distance = [&results](int row) { return results.model()->index(row, 1).data().toString(); };
    ASSERT_EQ(distance(0), "n/a");
    Settle();

    // The first fix comes within five seconds of the search: the order waits, the distances are painted at once.
    const TPaintCounter paints(*results.viewport());
    Device.Report({51.1, 1.4});
    Clock.Advance(1s);
    Settle();
    EXPECT_GT(paints.Count, 0);
    EXPECT_NE(distance(0), "n/a");

    // Dover is chosen. Sailing west of Shoreham puts it last, and it is still the row highlighted.
    ClickRow(results, "Dover Harbour");
    ASSERT_EQ(lookup.Selected()->Name, "Dover Harbour");
    Device.Report({50.8, -0.4});
    Clock.Advance(6s);
    Settle();
    EXPECT_EQ(Rows(results), (QStringList{"Shoreham Harbour", "Rye Harbour", "Dover Harbour"}));
    EXPECT_EQ(Highlighted(results), (QStringList{"Dover Harbour", "current: Dover Harbour"}));
    ASSERT_EQ(lookup.Selected()->Name, "Dover Harbour");
    Screenshot(window, "poi_lookup_choice_after_refresh");
    // The arrow keys go on from there.
    QTest::keyClick(&results, Qt::Key_Up);
    EXPECT_EQ(Highlighted(results), (QStringList{"Rye Harbour", "current: Rye Harbour"}));
    EXPECT_EQ(lookup.Selected()->Name, "Rye Harbour");
    // A refresh that keeps the order keeps the row too.
    Device.Report({50.8, -0.3});
    Clock.Advance(6s);
    Settle();
    EXPECT_EQ(Highlighted(results), (QStringList{"Rye Harbour", "current: Rye Harbour"}));

    // Drawing every place, or the shown ones, changes nothing in the list.
    auto& plot = Child<QComboBox>(window, "PlotComboBox");
    for (const int choice : {2, 1}) {
        plot.setCurrentIndex(choice);
        EXPECT_EQ(Highlighted(results), (QStringList{"Rye Harbour", "current: Rye Harbour"})) << choice;
    }
    EXPECT_EQ(lookup.PlotMode(0), TPoiPlotMode::Selected);

    // A name filter that keeps the place keeps it highlighted; one that hides it ends the choice.
    auto& filter = Child<QLineEdit>(window, "FilterEdit");
    auto& search = Child<QToolButton>(window, "SearchButton");
    filter.setText("r");
    search.menu()->actions().at(1)->trigger();
    ASSERT_EQ(Rows(results), (QStringList{"Shoreham Harbour", "Rye Harbour", "Dover Harbour"}));
    EXPECT_EQ(Highlighted(results), (QStringList{"Rye Harbour", "current: Rye Harbour"}));
    filter.setText("dover");
    search.menu()->actions().at(1)->trigger();
    ASSERT_EQ(Rows(results), QStringList{"Dover Harbour"});
    EXPECT_EQ(Highlighted(results), QStringList{"current: "});
    EXPECT_EQ(lookup.Selected(), nullptr);
}

TEST_F(PlacesJourney, AnotherFileThatLoadsOrReplacesAnEarlierOneLeavesTheCurrentSearchAsItIs) {
    auto& lookup = App().Get<TPoiLookup>();
    Run("PoiLookup");
    auto& window = Child<QWidget>(Window(), "PoiLookupWindow");
    const auto open = [&](const QString& title, const QString& name) {
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        if (lookup.DatabaseCount() > 0) User.Message(title + " has been loaded.");
        Window().OpenFiles({SaveTestPoiDatabase(HarboursPoiDatabase(title), name)});
        WaitForPoiLoads(lookup);
        ASSERT_TRUE(User.Finished()) << title.toStdString();
    };
    auto& databases = Child<QComboBox>(window, "PoiComboBox");
    auto& kinds = Child<QListWidget>(window, "Field1ListBox");
    auto& regions = Child<QListWidget>(window, "Field2ListBox");
    auto& results = Child<QTableView>(window, "FoundListView");
    const auto titles = [&databases] {
        QStringList listed;
        for (int i = 0; i < databases.count(); ++i) listed.append(databases.itemText(i));
        return listed;
    };
    const auto search = [&] {
        return QStringList{databases.currentText(),   Chosen(kinds).join(","),
                           Chosen(regions).join(","), Child<QLineEdit>(window, "Field1Edit").text(),
                           Rows(results).join(","),   Highlighted(results).join(",")};
    };

    open("Alpha", "alpha.cpi");
    open("Beta", "beta.cpi");
    databases.setCurrentIndex(1);
    Click(kinds, "Harbour");
    Click(regions, "Sussex");
    ClickRow(results, "Shoreham Harbour");
    const QStringList underWay{"Beta",
                               "Harbour",
                               "Sussex",
                               "Harbour",
                               "Rye Harbour,Shoreham Harbour",
                               "Shoreham Harbour,current: Shoreham Harbour"};
    ASSERT_EQ(search(), underWay);

    // A third file: the search in Beta goes on.
    open("Gamma", "gamma.cpi");
    EXPECT_EQ(titles(), (QStringList{"Alpha", "Beta", "Gamma"}));
    EXPECT_EQ(search(), underWay);

    // A new copy of Alpha, listed before Beta, takes Alpha's place at the end; Beta stays the one searched.
    open("Alpha", "alpha-2.cpi");
    EXPECT_EQ(titles(), (QStringList{"Beta", "Gamma", "Alpha"}));
    EXPECT_EQ(search(), underWay);
    EXPECT_EQ(lookup.GetDatabase(lookup.CurrentIndex())->Title(), "Beta");

    // A new copy of Beta itself is searched from its start.
    open("Beta", "beta-2.cpi");
    EXPECT_EQ(titles(), (QStringList{"Gamma", "Alpha", "Beta"}));
    EXPECT_EQ(search(), (QStringList{"Beta", "", "", "", "", "current: "}));
}
