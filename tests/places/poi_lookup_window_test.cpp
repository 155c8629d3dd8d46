/*
 * Drives the place lookup window through its child widgets, found by object name, and checks both
 * what the widgets show and what the lookup behind them holds or signals. Places come from small
 * database files written on the spot, which load asynchronously, so a test waits for the loads
 * before it looks at results. The window and its lookup are separate objects: the form refers to a
 * lookup that must outlive it. The value lists are sorted, so a row number in a list is not the
 * index the file uses for that value.
 */
#include "places/ui/poi_lookup_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include "core/profile/app_profile.h"
#include "support/dialog_script.h"
#include "support/places/poi_loads.h"
#include "support/places/poi_writer.h"
#include "support/test_support.h"

namespace {

// The title is what the window tells the user about a loaded database; the file name is chosen
// separately when the database is saved.
TTestPoiDatabase Harbours(const QString& title = "Harbours") {
    return HarboursPoiDatabase(title);
}

// The form holds a reference to the lookup, so the lookup is declared first: it is built before
// the form and destroyed after it.
struct TWindowFixture {
    TPoiLookup lookup;
    TPoiLookupForm form{lookup, nullptr};

    // Pass false when the test needs an altered database, or has to watch the loading itself; the
    // lookup then starts with nothing opened.
    explicit TWindowFixture(bool open = true) {
        if (open) Open(Harbours(), "harbours.cpi");
    }
    void Open(const TTestPoiDatabase& database, const QString& name) {
        lookup.OpenPoiFile(SaveTestPoiDatabase(database, name));
        // OpenPoiFile returns while the file is still loading. Without this wait the lists and
        // results would be read too early.
        WaitForPoiLoads(lookup);
    }
    template <typename Widget>
    Widget& Find(const QString& name) {
        auto* widget = form.findChild<Widget*>(name);
        // Throwing lets the method return a reference, so calls can be chained without null
        // checks. A wrong name or widget type ends the test with the name in the failure.
        if (!widget) throw std::runtime_error(name.toStdString());
        return *widget;
    }
    // Clears the edit first, then sends one key event per character, so the window can react to
    // each prefix. For "sus" the edit passes through "s" and "su" on the way.
    void Type(const QString& edit, const QString& text) {
        auto& field = Find<QLineEdit>(edit);
        field.clear();
        QTest::keyClicks(&field, text);
    }
    QStringList Shown() const {
        QStringList names;
        for (const TCvnPOI* poi : lookup.ShownResults()) names.append(poi->Name);
        // Sorted here so that expectations can be written alphabetically and don't depend on the
        // order of the result list.
        names.sort();
        return names;
    }
};

TEST(PoiLookupWindow, TypingInAFieldSelectsTheFirstValueThatBeginsWithIt) {
    TWindowFixture window;
    EXPECT_EQ(window.lookup.ResultCount(), 0);
    window.Type("Field1Edit", "har");
    EXPECT_EQ(window.Find<QListWidget>("Field1ListBox").currentItem()->text(), "Harbour");
    window.Find<QToolButton>("Field2AllButton").setChecked(true);
    EXPECT_EQ(window.Shown(), (QStringList{"Dover Harbour", "Rye Harbour", "Shoreham Harbour"}));
    // With ALL up again, the cases below depend on the region chosen by typing alone.
    window.Find<QToolButton>("Field2AllButton").setChecked(false);

    // The regions are those of harbours, sorted, so that "SU" finds Surrey before Sussex.
    const struct {
        const char* typed;
        QStringList selected;
        QStringList found;
    } cases[] = {
        {"SU", {"Surrey"}, {}},  {"sus", {"Sussex"}, {"Rye Harbour", "Shoreham Harbour"}},
        {"sur", {"Surrey"}, {}}, {"k", {"Kent"}, {"Dover Harbour"}},
        {"Wales", {}, {}},
    };
    // The list holds Kent, Surrey, Sussex. "SU" stops at Surrey, which has no harbours in the
    // data, so nothing is found; "sus" moves on to Sussex and its two harbours. "Wales" matches no
    // value and leaves none selected. In each case the edit keeps the text as typed and is not
    // completed to the full value.
    for (const auto& typed : cases) {
        SCOPED_TRACE(typed.typed);
        window.Type("Field2Edit", typed.typed);
        QStringList selected;
        for (const auto* item : window.Find<QListWidget>("Field2ListBox").selectedItems())
            selected.append(item->text());
        EXPECT_EQ(selected, typed.selected);
        EXPECT_EQ(window.Shown(), typed.found);
        EXPECT_EQ(window.Find<QLineEdit>("Field2Edit").text(), typed.typed);
    }

    // A click names the chosen value in the edit; Ctrl+A chooses every value.
    auto& regions = window.Find<QListWidget>("Field2ListBox");
    regions.setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(window.Find<QLineEdit>("Field2Edit").text(), "Kent");
    QTest::keyClick(&regions, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(regions.selectedItems().size(), 3);
    EXPECT_EQ(window.Shown(), (QStringList{"Dover Harbour", "Rye Harbour", "Shoreham Harbour"}));
    EXPECT_TRUE(window.Find<QLineEdit>("Field2Edit").text().isEmpty());
    window.form.resize(640, 560);
    window.form.show();
    Screenshot(window.form, "poi_lookup_window");

    // A list left with no value chosen names its focused value.
    window.form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window.form));
    regions.setFocus();
    regions.setCurrentRow(1, QItemSelectionModel::ClearAndSelect);
    // Deselecting leaves row 1 as the current row with nothing selected. The edit is empty while
    // the list has focus and takes the current row's text, Surrey, once focus moves to another
    // widget.
    regions.setCurrentRow(1, QItemSelectionModel::Deselect);
    EXPECT_TRUE(window.Find<QLineEdit>("Field2Edit").text().isEmpty());
    window.Find<QLineEdit>("FilterEdit").setFocus();
    EXPECT_EQ(window.Find<QLineEdit>("Field2Edit").text(), "Surrey");
}

TEST(PoiLookupWindow, TellsTheNameOfTheFileBeingLoaded) {
    TWindowFixture window(false);
    window.lookup.OpenPoiFile(SaveTestPoiDatabase(Harbours(), "harbours.cpi"));
    // Checked before the wait, as the text belongs to a load still in progress.
    EXPECT_EQ(window.Find<QLabel>("RzStatusPane1").text(), "Loading: harbours.cpi");
    WaitForPoiLoads(window.lookup);
}

TEST(PoiLookupWindow, AWindowMadeLaterNamesTheRememberedFileThatDidNotLoad) {
    // A file whose title reads but whose body does not: one byte more than its header says.
    const QString damaged = SaveTestPoiDatabase(Harbours(), "damaged.cpi");
    {
        TWindowFixture window(false);
        window.Open(Harbours(), "damaged.cpi");
        // Stores the good file as one to reopen. The block then ends, so this window and its
        // lookup are gone before the file is changed.
        window.lookup.Save();
    }
    QFile file(damaged);
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("x", 1);
    // Closing flushes the extra byte to disk, so that Restore reads the lengthened file.
    file.close();
    TPoiLookup lookup;
    lookup.Restore();
    // The load has already failed before any window exists, so the form below can learn of it only
    // from what the lookup has kept.
    WaitForPoiLoads(lookup);
    ASSERT_EQ(lookup.DatabaseCount(), 0);
    // The program makes its lookup window when the user first opens it, after the start has loaded what it could.
    const TPoiLookupForm form(lookup, nullptr);
    const auto* status = form.findChild<QLabel*>("RzStatusPane1");
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->text().startsWith(QDir::toNativeSeparators(damaged) + ": ")) << status->text().toStdString();
}

TEST(PoiLookupWindow, AllKindsOffersTheRegionsOfEveryKind) {
    TTestPoiDatabase written = Harbours();
    // The file relates marinas to Surrey, harbours to Sussex and Kent.
    written.Related = {{std::vector<int>{2}, std::vector<int>{0}}, {std::vector<int>{1, 0}, std::vector<int>{0}}};
    TWindowFixture window(false);
    window.Open(written, "harbours.cpi");
    auto& kinds = window.Find<QListWidget>("Field1ListBox");
    auto& regions = window.Find<QListWidget>("Field2ListBox");
    const auto values = [](const QListWidget& list) {
        QStringList texts;
        for (int row = 0; row < list.count(); ++row) texts.append(list.item(row)->text());
        return texts;
    };
    // The kinds and their regions are listed sorted, whatever the file's order.
    EXPECT_EQ(values(kinds), (QStringList{"Harbour", "Marina"}));
    // Row 0 is Harbour, though the file stores harbours as kind 1. Its related regions 1 and 0 are
    // Sussex and Kent, listed here in sorted order.
    kinds.setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(values(regions), (QStringList{"Kent", "Sussex"}));

    window.Find<QToolButton>("Field1AllButton").click();
    EXPECT_EQ(kinds.selectedItems().size(), 2);
    EXPECT_FALSE(kinds.isEnabled());
    // The union of both kinds' regions: Surrey from marinas, Kent and Sussex from harbours.
    EXPECT_EQ(values(regions), (QStringList{"Kent", "Surrey", "Sussex"}));
    EXPECT_TRUE(window.Find<QLineEdit>("Field1Edit").text().isEmpty());

    // ALL of the regions stands for every region, with none chosen in the list.
    regions.setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
    window.Find<QToolButton>("Field2AllButton").click();
    EXPECT_TRUE(regions.selectedItems().isEmpty());
    EXPECT_EQ(window.Shown(), (QStringList{"Deal Marina", "Dover Harbour", "Rye Harbour", "Shoreham Harbour"}));
}

TEST(PoiLookupWindow, PlotLocationMarksTheSelectedResultAndFollowsTheSelection) {
    TWindowFixture window;
    window.Type("Field1Edit", "har");
    window.Find<QToolButton>("Field2AllButton").setChecked(true);
    ASSERT_EQ(window.lookup.ShownCount(), 3);
    QSignalSpy plotted(&window.lookup, &TPoiLookup::PlotLocation);
    QSignalSpy cleared(&window.lookup, &TPoiLookup::ClearPlot);
    auto& results = window.Find<QTableView>("FoundListView");
    auto& button = window.Find<QToolButton>("PlotButton");

    // Selecting a row alone sends no plot signal; the button has to be down.
    results.selectRow(0);
    EXPECT_EQ(plotted.count(), 0);
    button.click();
    ASSERT_EQ(plotted.count(), 1);
    // takeFirst also empties the spy, so the next count starts from zero again.
    EXPECT_EQ(plotted.takeFirst().at(0).value<TLatLong>(), window.lookup.Shown(0).Location);
    results.selectRow(2);
    ASSERT_EQ(plotted.count(), 1);
    EXPECT_EQ(plotted.takeFirst().at(0).value<TLatLong>(), window.lookup.Shown(2).Location);

    // A new search ends the selection, and the mark goes.
    window.Type("Field1Edit", "mar");
    // Retyping the field clears it and sends three keys, yet the mark is cleared just once, when
    // the selection ends.
    EXPECT_EQ(cleared.count(), 1);

    // The result list's menu shares the button's state.
    auto& menuItem = window.Find<QAction>("PlotLocationItem");
    // Losing the selection takes away the mark but leaves plotting switched on.
    EXPECT_TRUE(menuItem.isChecked());
    menuItem.trigger();
    EXPECT_FALSE(button.isChecked());
    // This spy is not emptied, so the count includes the earlier clearing: switching plotting off
    // adds the second.
    EXPECT_EQ(cleared.count(), 2);
    results.selectRow(0);
    EXPECT_EQ(plotted.count(), 0);

    // The waypoint request is a signal of the form, whereas the plot signals come from the lookup.
    QSignalSpy waypoint(&window.form, &TPoiLookupForm::OnCreateWaypoint);
    window.Find<QAction>("CreateWaypointItem").trigger();
    EXPECT_EQ(waypoint.count(), 1);
}

TEST(PoiLookupWindow, SaysThatADatabaseHasLoadedOnlyWhenOthersAreListed) {
    TWindowFixture window(false);
    window.form.show();
    window.form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window.form));
    // An unexpected message fails the test.
    TDialogScript user;
    // Nothing is scripted yet, so the first database must load without a message.
    window.Open(Harbours(), "harbours.cpi");
    // Scripted before the load, because the message appears while Open is still waiting. It names
    // the database by its title, not by the file name second.cpi.
    user.Message("Second Harbours has been loaded.");
    window.Open(Harbours("Second Harbours"), "second.cpi");
    EXPECT_TRUE(user.Finished());
    EXPECT_EQ(window.lookup.DatabaseCount(), 2);
}

TEST(PoiLookupWindow, NamePageNarrowsTheNamesFoundByItsOwnValueLists) {
    TTestPoiDatabase written = Harbours();
    // The first number is the kind and the second the region, as file indices: {1, 1, 0} is a
    // harbour in Sussex. Quay Delta has the same values as Port Bravo but a name the search does
    // not match, so it would show up if the lists searched afresh instead of narrowing the names
    // found.
    written.Pois = {{"Port Alpha", {51.2, 1.4}, {0, 0, 0}},
                    {"Port Bravo", {50.9, 0.7}, {1, 1, 0}},
                    {"Port Charlie", {50.8, -0.2}, {1, 2, 0}},
                    {"Quay Delta", {51.1, 1.3}, {1, 1, 0}},
                    {"Portland Bill", {50.5, -2.5}, {0, 0, 0}}};
    TWindowFixture window(false);
    window.Open(written, "ports.cpi");
    window.Find<QTabWidget>("SearchPageControl").setCurrentIndex(1);
    // The text goes as typed: a blank after it finds the word alone.
    window.Type("Edit1", "port ");
    window.Find<QPushButton>("SearchByNameButton").click();
    EXPECT_EQ(window.Shown(), (QStringList{"Port Alpha", "Port Bravo", "Port Charlie"}));
    window.Type("Edit1", "port");
    window.Find<QPushButton>("SearchByNameButton").click();
    EXPECT_EQ(window.Shown(), (QStringList{"Port Alpha", "Port Bravo", "Port Charlie", "Portland Bill"}));

    // The regions are those of the kind chosen.
    auto& kinds = window.Find<QListWidget>("Field1_2ListBox");
    auto& regions = window.Find<QListWidget>("Field2_2ListBox");
    // No kind is chosen yet, so there are no regions to offer, even though names have been found.
    EXPECT_EQ(regions.count(), 0);
    kinds.setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(window.Shown(), (QStringList{"Port Bravo", "Port Charlie"}));
    ASSERT_EQ(regions.count(), 3);
    window.Type("Field2_2Edit", "SUS");
    EXPECT_EQ(window.Shown(), (QStringList{"Port Bravo"}));
    auto& regionsAll = window.Find<QToolButton>("Field2_2AllButton");
    EXPECT_FALSE(regionsAll.isChecked());
    regionsAll.click();
    // On this page ALL selects every row of the list, unlike the regions' ALL on the first page,
    // which leaves the list without a selection.
    EXPECT_EQ(regions.selectedItems().size(), 3);
    EXPECT_EQ(window.Shown(), (QStringList{"Port Bravo", "Port Charlie"}));

    // Choosing every value by hand sets ALL down; choosing one lets it up, and a kind without regions offers none.
    auto& kindsAll = window.Find<QToolButton>("Field1_2AllButton");
    kinds.selectAll();
    EXPECT_TRUE(kindsAll.isChecked());
    // Changing the kinds lets the regions' ALL up again, so the earlier choice of regions no
    // longer narrows the names and all four are back.
    EXPECT_FALSE(regionsAll.isChecked());
    EXPECT_EQ(window.Shown(), (QStringList{"Port Alpha", "Port Bravo", "Port Charlie", "Portland Bill"}));
    kinds.setCurrentRow(1, QItemSelectionModel::ClearAndSelect);
    EXPECT_FALSE(kindsAll.isChecked());
    EXPECT_EQ(window.Find<QLineEdit>("Field1_2Edit").text(), "Marina");
    EXPECT_EQ(regions.count(), 0);
    EXPECT_EQ(window.Shown(), (QStringList{"Port Alpha", "Portland Bill"}));
    kindsAll.click();
    EXPECT_EQ(kinds.selectedItems().size(), 2);
    // A second click lets ALL up and clears the selection instead of bringing back the single kind
    // chosen before.
    kindsAll.click();
    EXPECT_TRUE(kinds.selectedItems().isEmpty());
    kinds.setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
    window.Type("Field2_2Edit", "Ke");
    window.form.resize(640, 560);
    window.form.show();
    Screenshot(window.form, "poi_lookup_name_page");
}

TEST(PoiLookupWindow, PaintsTheSortingOfTheNamesFoundInTheSecondPaneAsItHappens) {
    TWindowFixture window;
    window.form.show();
    // A widget gets no paint events until its window is exposed, so the filter below would
    // otherwise record nothing.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window.form));
    // Records the pane's text at each paint. The sorting message is gone by the time the click
    // returns, so reading the label afterwards could not show that it was ever displayed.
    struct TPaintedTexts : QObject {
        QStringList Texts;
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::Paint) Texts.append(static_cast<QLabel*>(watched)->text());
            // Returning false passes the event on, so the label still paints itself.
            return false;
        }
    } painted;
    auto& pane = window.Find<QLabel>("RzStatusPane2");
    pane.installEventFilter(&painted);
    window.Find<QTabWidget>("SearchPageControl").setCurrentIndex(1);
    window.Type("Edit1", "Dover");
    window.Find<QPushButton>("SearchByNameButton").click();
    // No events are processed between the click and this check, so the message must have been
    // painted while the search was running.
    EXPECT_TRUE(painted.Texts.contains("Sorting by Name")) << painted.Texts.join("|").toStdString();
    EXPECT_TRUE(pane.text().isEmpty());
    EXPECT_EQ(window.Shown(), QStringList{"Dover Harbour"});
}

TEST(PoiLookupWindow, AnEditionWithItsOwnPlacesFilesOffersNeitherOpenNorRemoveNorThePlotChoice) {
    TAppProfile& profile = GetAppProfile();
    // The profile is shared by the whole program, so both flags are copied and put back on every
    // way out, including an exception from Find. The guard is declared before the window and
    // therefore runs after the window is destroyed.
    const auto restore = qScopeGuard([&profile, kept = std::pair(profile.UserPlaceFiles, profile.ShowPoiCombo)] {
        std::tie(profile.UserPlaceFiles, profile.ShowPoiCombo) = kept;
    });
    profile.UserPlaceFiles = false;
    profile.ShowPoiCombo = false;
    // Built after the flags are changed, so the form is constructed under the altered profile.
    TWindowFixture window;
    // Children of a hidden window are never visible, so without this the checks below would pass
    // whatever the profile says.
    window.form.show();
    for (const char* name : {"PlotComboBox", "OpenPlacesButton", "DeleteButton"}) {
        EXPECT_FALSE(window.Find<QWidget>(name).isVisible()) << name;
    }
    // Being hidden is not enough: the button must also be disabled, although a database is loaded.
    EXPECT_FALSE(window.Find<QWidget>("DeleteButton").isEnabled());
}

}  // namespace
