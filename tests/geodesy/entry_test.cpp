/*
 * Works the position, angle and number fields as a user would, through keys, tab clicks, menus,
 * drops and scripted answers to dialogs. Type feeds a field key by key and returns what it let
 * through; Retype does so for a whole page, which forces the position to be read from the text and
 * not from a value kept behind it. The chosen grid and the datum are settings outside the widgets,
 * so tests set them before making an edit, or announce the change through ChooseGrid. Positions
 * are compared in metres where rounded text lies between them.
 */
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include "core/objects/base_waypoint.h"
#include "core/objects/observers.h"
#include "geodesy/datums/grid_datums.h"
#include "geodesy/entry/angle_edits.h"
#include "geodesy/entry/grid_edits.h"
#include "geodesy/entry/grid_pages.h"
#include "geodesy/entry/location_edit.h"
#include "geodesy/entry/measurement_edits.h"
#include "geodesy/entry/number_edits.h"
#include "geodesy/entry/waypoint_drag.h"
#include "geodesy/projections/user_grid.h"
#include "geodesy/text/grid_references.h"
#include "support/dialog_script.h"
#include "support/geodesy/positions.h"
#include "support/scoped_locale.h"

namespace {

// Keys go in singly, so a field can refuse one and keep the rest; the text returned may be shorter
// than the keys.
QString Type(QLineEdit& field, const QString& keys) {
    field.clear();
    QTest::keyClicks(&field, keys);
    return field.text();
}

QString TextOf(const QWidget& panel, const QString& field) {
    return Child<QLineEdit>(panel, field).text();
}

/// Types what the fields show once more, so that the position has to be read from them.
void Retype(const QWidget& page) {
    for (QLineEdit* field : page.findChildren<QLineEdit*>()) Type(*field, field->text());
}

QTabWidget& Pages(const TLocationEdit& edit) {
    return Child<QTabWidget>(edit, "PageControl");
}

// A real click on the tab moves the tab bar first, so a refused turn has to move it back.
void TurnTo(TLocationEdit& edit, int page) {
    QTabBar* tabs = Pages(edit).tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(page).center());
}

// An open edit hears of the new grid through the observers, not from the setting itself.
void ChooseGrid(DisplayGrid grid) {
    LocationGrid.Set(grid);
    SettingsObservers().Notify();
}

}  // namespace

TEST(NumberEdits, RefuseKeysThatSpoilTheNumber) {
    const TScopedLocale german(QLocale::German);
    TCvnFloatEdit real;
    // A number half typed is let through and reads as 0.
    EXPECT_EQ(Type(real, "-,"), "-,");
    EXPECT_EQ(real.Value(), 0);
    // Dropped are the minus after a digit, the dot, which is no decimal sign in German, the
    // letters and the second comma.
    EXPECT_EQ(Type(real, "1-.x,5,e2"), "1,52");
    EXPECT_EQ(real.Value(), 1.52);
    // A key that would take the number out of the range is undone with a beep; an empty field is let through.
    real.SetRange(1, 10);
    const QSignalSpy beeps(&real, &QLineEdit::inputRejected);
    EXPECT_EQ(Type(real, "11"), "1");
    EXPECT_EQ(beeps.count(), 1);
    EXPECT_EQ(Type(real, "-"), "") << "a minus sign alone reads as 0, below the range";
    // 10 is the upper limit and allowed, so the comma passes, but the 5 would make 10.5. It is the
    // third beep, after those for 11 and the lone minus.
    EXPECT_EQ(Type(real, "10,5"), "10,");
    EXPECT_EQ(beeps.count(), 3);
    real.SetValue(11);
    // A value out of range set by the program leaves the text as it was.
    EXPECT_EQ(real.text(), "10,");
    real.SetValue(10);
    EXPECT_TRUE(real.InRange());

    TCvnIntEdit integer;
    EXPECT_EQ(Type(integer, "+-1-"), "-1");
    // The first 19 digits are the largest signed 64-bit number; the last key would overflow it and
    // is refused.
    EXPECT_EQ(Type(integer, "92233720368547758079"), "9223372036854775807");
}

TEST(NumberEdits, ShowAnyValueWithoutAnExponent) {
    TCvnFloatEdit edit;
    for (const double value : {1e-9, -2.5e20, 0.25}) {
        edit.SetValue(value);
        EXPECT_EQ(edit.Value(), value);
        EXPECT_FALSE(edit.text().contains('e', Qt::CaseInsensitive));
    }
    edit.SetFormatString("%.3f");
    edit.SetValue(2);
    EXPECT_EQ(edit.text(), "2.000");
    // The value set is kept behind its rounded text until the text is changed.
    edit.SetValue(2.00049);
    EXPECT_EQ(edit.text(), "2.000");
    EXPECT_EQ(edit.Value(), 2.00049);
    EXPECT_EQ(Type(edit, "2.0004"), "2.0004");
    // Typing drops the value kept behind the text, so the typed digits count in full.
    EXPECT_EQ(edit.Value(), 2.0004);
}

TEST(MeasurementEdits, ConvertBetweenUnits) {
    TCvnDistEdit distance;
    distance.SetDistance(1000);
    // Units set by the program convert the distance shown: 1000 m become 0.62 miles.
    distance.SetUnits(TCvnDistanceUnits::Miles);
    EXPECT_EQ(TextOf(distance, "DistanceEdit"), "0.621371192237334");
    TCvnSpeedEdit speed;
    speed.SetSpeed(10);
    speed.SetUnits(TCvnSpeedUnits::Knots);
    // The speed panel keeps its number instead, so 10 is now read as knots and makes 18.52 km/h.
    EXPECT_DOUBLE_EQ(speed.GetSpeed(), 18.52);
    TCvnAltEdit altitude;
    altitude.SetDistance(10.6);
    // Altitudes are rounded to whole units: 10.6 m become 11, and 10.6 m in feet are 34.8, shown
    // as 35.
    EXPECT_EQ(altitude.GetDistance(), 11);
    altitude.SetUnits(TCvnDistanceUnits::Feet);
    altitude.SetDistance(10.6);
    EXPECT_EQ(TextOf(altitude, "DistanceEdit"), "35");
}

// The user's choice of a unit: the distance panel keeps the distance, and tells of it in the new unit by the time its
// listeners hear of the change; the speed panel keeps the number shown.
TEST(MeasurementEdits, AUnitChosenInTheListKeepsTheDistanceAndTheShownSpeed) {
    TCvnDistEdit distance;
    distance.SetFormatString("%.1f");
    distance.SetDistance(66);
    auto& units = *distance.findChild<QComboBox*>("UnitsCombo");
    QStringList heard;
    // The text is noted at the moment of the signal, so a panel that tells its listeners before it
    // converts would be caught.
    QObject::connect(&distance, &TCvnDistEdit::OnChange, [&] { heard << TextOf(distance, "DistanceEdit"); });
    const struct {
        TCvnDistanceUnits Units;
        const char* Shown;
    } choices[] = {{TCvnDistanceUnits::Feet, "216.5"},
                   {TCvnDistanceUnits::Kilometres, "0.1"},
                   {TCvnDistanceUnits::Metres, "66.0"}};
    // The kilometre step is the hard one: 66 m show as 0.1, and reading that text back would give
    // 100 m. The distance must come from the value kept, which then returns as 66.0. The
    // enumerators double as positions in the list.
    for (const auto& choice : choices) {
        units.setCurrentIndex(static_cast<int>(choice.Units));
        EXPECT_EQ(TextOf(distance, "DistanceEdit"), choice.Shown);
        EXPECT_NEAR(distance.GetDistance(), 66, 1e-9);
        ASSERT_FALSE(heard.isEmpty());
        EXPECT_EQ(heard.last(), choice.Shown);
    }
    distance.findChild<QLineEdit*>("DistanceEdit")->clear();
    units.setCurrentIndex(static_cast<int>(TCvnDistanceUnits::Feet));
    EXPECT_EQ(TextOf(distance, "DistanceEdit"), "") << "an empty field stays empty";

    TCvnSpeedEdit speed;
    speed.SetSpeed(12);
    speed.findChild<QComboBox*>("UnitsCombo")->setCurrentIndex(static_cast<int>(TCvnSpeedUnits::Knots));
    EXPECT_EQ(TextOf(speed, "SpeedEdit"), "12");
}

TEST(AngleEdits, ReadTheirFields) {
    TDMSEdit angle;
    angle.SetNSEW(TDMS_NSEW::EastWest);
    angle.SetValue(-12.5125);
    EXPECT_DOUBLE_EQ(angle.GetValue(), -12.5125);
    // An empty field makes this edit throw, whereas TLatLongEdit below counts empty minutes as 0.
    Type(Child<QLineEdit>(angle, "MinEdit"), "");
    EXPECT_THROW(angle.GetValue(), ECorvane);

    TLatLongEdit position;
    position.SetPosition({-12.5, 45});
    Type(Child<QLineEdit>(position, "LatMinEdit"), "");
    EXPECT_EQ(position.GetPosition(), (TLatLong{-12, 45}));
    EXPECT_EQ(position.GetPositionText(), "12° S 45° E");
    // A minus sign before the degrees stands for the other hemisphere, in the copied text too.
    Type(Child<QLineEdit>(position, "LatDegEdit"), "-12");
    Type(Child<QLineEdit>(position, "LongDegEdit"), "-45");
    // The fields stood at S and E, so the typed minus signs turn them into N and W.
    EXPECT_EQ(position.GetPosition(), (TLatLong{12, -45}));
    EXPECT_EQ(position.GetPositionText(), "12° N 45° W");
    Type(Child<QLineEdit>(position, "LatDegEdit"), "90");
    Type(Child<QLineEdit>(position, "LatMinEdit"), "30");
    // 90 degrees is allowed, but the 30 minutes on top go past the pole, which shows when the
    // fields are read together.
    EXPECT_THROW(position.GetPosition(), ECorvane);

    // Windows that read the position at every key must not pull the typing into another field.
    QWidget window;
    TLatLongEdit typed(&window);
    window.show();
    // Keyboard focus exists only in an active window, and the checks below depend on it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_EQ(Type(Child<QLineEdit>(typed, "LatDegEdit"), "95"), "9") << "degrees beyond 90 are refused as typed";
    EXPECT_EQ(Type(Child<QLineEdit>(typed, "LatDegEdit"), "-90"), "-90");
    Type(Child<QLineEdit>(typed, "LatMinEdit"), "30");
    auto& longitude = Child<QLineEdit>(typed, "LongDegEdit");
    longitude.setFocus();
    EXPECT_THROW(typed.GetPosition(), ECorvane);
    // Reading the bad latitude throws, but it must neither move the focus back nor select the
    // faulty text.
    EXPECT_EQ(QApplication::focusWidget(), &longitude);
    EXPECT_FALSE(Child<QLineEdit>(typed, "LatDegEdit").hasSelectedText());
}

TEST(LocationEdit, AFrameWithoutAPlaceOpensAtTheGridsOwnOnAnyDatum) {
    const TLatLong swedish = GridPageOf(DisplayGrid::Swedish).DefaultPosition;
    // If the grid had no place of its own, the comparison below would prove nothing.
    ASSERT_NE(swedish, TLatLong{});
    for (const GridDatumId id : {GridDatumId::Agd84, GridDatumId::Rt90}) {
        const TScopedDisplayDatum datum(GridDatum(id));
        TLocationEdit edit;
        edit.SetGridKind(DisplayGrid::Swedish);
        // The place goes through the grid's numbers and the display datum, so it is compared
        // within a metre.
        EXPECT_LT(MetresApart(edit.GetPosition(), swedish), 1) << int(id);
        // A place the user gave stays.
        edit.SetPosition({1, 1});
        edit.SetGridKind(DisplayGrid::Swedish);
        EXPECT_LT(MetresApart(edit.GetPosition(), {1, 1}), 1) << int(id);
    }
}

TEST(LocationEdit, CopyAndPasteKeepThePositionOnAnyDatum) {
    const TScopedDisplayDatum datum(GridDatum(GridDatumId::Agd84));
    const TLatLong place{-33.865, 151.21};
    TLocationEdit edit;
    const auto openMenu = [&]() -> QMenu& {
        // The last menu is deleted first, so that the search by name finds the new one; on the
        // first call there is none, and deleting null does nothing.
        delete edit.findChild<QMenu*>("ClipboardMenu");
        emit Child<QWidget>(edit, "LatLongEdit").customContextMenuRequested({});
        return Child<QMenu>(edit, "ClipboardMenu");
    };
    QApplication::clipboard()->setText("1° N 2° S");
    // Two latitudes make no position, so pasting is not offered.
    EXPECT_FALSE(Child<QAction>(openMenu(), "PastePosition").isEnabled());
    edit.SetPosition(place);
    Press(openMenu(), "CopyPosition");
    // The position is moved away, or the paste could do nothing and still pass.
    edit.SetPosition({});
    Press(openMenu(), "PastePosition");
    // The copied text is rounded, which costs some decimetres.
    EXPECT_LT(MetresApart(edit.GetPosition(), place), 0.3);
}

TEST(LocationEdit, ATypedPositionSurvivesATurnToEveryPageThatCoversIt) {
    const auto places = PlacesInGrids();
    for (const auto& [home, place] : places) {
        // The grid is chosen before the edit is made, so page 1 opens with it.
        LocationGrid.Set(home);
        TLocationEdit edit;
        edit.SetPosition(place);
        TurnTo(edit, 1);
        Retype(*Pages(edit).currentWidget());
        const TLatLong typed = edit.GetPosition();
        EXPECT_LT(MetresApart(typed, place), 1) << static_cast<int>(home);
        // Rounded fields cannot return the exact place, so an equal result would mean the edit had
        // answered from memory.
        EXPECT_NE(typed, place) << "It was not read from the fields of " << static_cast<int>(home);

        for (const auto& [other, otherPlace] : places) {
            if (!GridPageOf(other).Covers(place)) continue;
            ChooseGrid(other);
            EXPECT_LT(MetresApart(edit.GetPosition(), place), 1);
            // In and around its homeland, the other page's own numbers must hold the position too.
            if (MetresApart(otherPlace, place) > 300000) continue;
            Retype(*Pages(edit).currentWidget());
            EXPECT_LT(MetresApart(edit.GetPosition(), place), 2)
                << static_cast<int>(home) << " to " << static_cast<int>(other);
            // Starting again from the same position keeps the rounding of one grid from adding to
            // that of the next.
            edit.SetPosition(typed);
        }
        TurnTo(edit, 0);
        Retype(*Pages(edit).currentWidget());
        EXPECT_LT(MetresApart(edit.GetPosition(), place), 1.3);
    }
}

TEST(LocationEdit, OffersTheDefaultOutsideTheGridAndAsksAboutUnreadableInput) {
    LocationGrid.Set(DisplayGrid::GaussKruger);
    TLocationEdit edit;
    edit.SetPosition({50, -1});
    TDialogScript user;
    // Retry keeps the user on the page with the position untouched, while Cancel, scripted next,
    // goes on to the grid's default place.
    user.Message("Invalid location for the current grid", QMessageBox::Retry);
    TurnTo(edit, 1);
    EXPECT_EQ(Pages(edit).currentIndex(), 0);
    // The bar and the pages are checked apart, since the click has already moved the bar.
    EXPECT_EQ(Pages(edit).tabBar()->currentIndex(), 0);
    EXPECT_EQ(edit.GetPosition(), (TLatLong{50, -1}));
    user.Message("Invalid location for the current grid", QMessageBox::Cancel);
    TurnTo(edit, 1);
    EXPECT_EQ(TextOf(edit, "ZoneEdit"), "4");
    // East of Greenwich, short of the first zone's own strip, lies in zone 0 on the meridian of Greenwich.
    TLocationEdit east;
    east.SetPosition({50, 1});
    TurnTo(east, 1);
    EXPECT_EQ(TextOf(east, "ZoneEdit"), "0");
    // Zone 0 gives its meridian an easting of 500 km, and one degree at 50° N is some 71 km more.
    EXPECT_EQ(TextOf(east, "EastEdit").left(3), "571");
    Retype(east);
    EXPECT_LT(MetresApart(east.GetPosition(), {50, 1}), 1.3);

    ChooseGrid(DisplayGrid::Mgrs);
    // A zone and band without a square are no full reference, so reading throws and leaving the
    // page asks the user.
    Type(Child<QLineEdit>(edit, "ReferenceEdit"), "33U");
    EXPECT_THROW(edit.GetPosition(), MGRSError);
    user.Message("Invalid Grid Coordinates", QMessageBox::Retry);
    TurnTo(edit, 0);
    EXPECT_EQ(Pages(edit).currentIndex(), 1);
    ChooseGrid(DisplayGrid::UtmWgs84);
    EXPECT_EQ(edit.GetPosition().Latitude, 52.5);
}

TEST(LocationEdit, NamesAndUsesTheUsersGrid) {
    LocationGrid.Set(DisplayGrid::User);
    TLocationEdit edit;
    edit.SetPosition({2, 20});
    TurnTo(edit, 1);
    // Without a user grid the fields keep what they showed, and the position given is held.
    EXPECT_EQ(TextOf(edit, "EastEdit"), "0");
    Type(Child<QLineEdit>(edit, "EastEdit"), "7");
    edit.SetPosition({1, 10});
    EXPECT_EQ(TextOf(edit, "EastEdit"), "7");
    // The position given wins over the 7 in the field, which no grid can interpret.
    EXPECT_EQ(edit.GetPosition(), (TLatLong{1, 10}));
    UserGridList().Add({"Harbour", {.CentralMeridian = 10, .ScaleFactor = 1, .FalseEasting = 500}, Wgs84Datum()});
    UserGridList().SetDefault("Harbour");
    SettingsObservers().Notify();
    LoadUserGrids();
    EXPECT_EQ(Pages(edit).tabText(1), "Harbour");
    // The position set before the grid existed is shown now. It lies on the central meridian of
    // 10°, so its easting is the false easting of 500.
    EXPECT_EQ(TextOf(edit, "EastEdit"), "500.0");
}

TEST(LocationEdit, TakesOnlyWaypointsThatAreDropped) {
    TLocationEdit edit;
    const QSignalSpy changes(&edit, &TLocationEdit::OnChange);
    std::vector<const TCvnBaseWaypoint*> dropped;
    QObject::connect(&edit, &TLocationEdit::OnWPDrop,
                     [&](const TCvnBaseWaypoint* waypoint) { dropped.push_back(waypoint); });
    const auto drop = [&](const QMimeData& data) {
        QDragEnterEvent enter({}, Qt::CopyAction, &data, Qt::LeftButton, {});
        QDropEvent release({}, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(&edit, &enter);
        // Qt sends a drop to a widget that has accepted the drag, so a refused enter ends it here.
        if (enter.isAccepted()) QApplication::sendEvent(&edit, &release);
    };
    QMimeData data;
    data.setText("1° N 2° E");
    drop(data);
    Type(Child<QLineEdit>(edit, "EastEdit"), "5");
    // Neither dragged text nor typing in a field counts as a change; the waypoint drop below must
    // count as exactly one.
    EXPECT_EQ(changes.size(), 0);

    TCvnBaseWaypoint waypoint;
    waypoint.SetLocation({3, 4});
    SetDraggedWaypoint(data, waypoint);
    drop(data);
    EXPECT_EQ(edit.GetPosition(), (TLatLong{3, 4}));
    EXPECT_EQ(changes.size(), 1);
    // The listener gets the dragged waypoint itself, not a copy.
    EXPECT_THAT(dropped, testing::ElementsAre(&waypoint));
}

TEST(GridEdits, ShowAPositionThatTheGridCannotShowAsEmptyFields) {
    const std::unique_ptr<TGridEdit> edit(MakeGridEdit(DisplayGrid::LambertNc, nullptr));
    edit->SetPosition({-21.5, 166});
    // The fields must be filled first, or their emptiness afterwards would show nothing.
    ASSERT_FALSE(TextOf(*edit, "EastEdit").isEmpty());
    // The dialog, drop or setting that hands it the position goes on.
    EXPECT_NO_THROW(edit->SetPosition({90, 0}));
    EXPECT_EQ(TextOf(*edit, "EastEdit"), "");
    EXPECT_EQ(TextOf(*edit, "NorthEdit"), "");
    // West of Greenwich the Gauss-Krüger grid has no zones.
    const std::unique_ptr<TGridEdit> german(MakeGridEdit(DisplayGrid::GaussKruger, nullptr));
    EXPECT_NO_THROW(german->SetPosition({50, -5}));
    EXPECT_EQ(TextOf(*german, "EastEdit"), "");
}

TEST(GridEdits, ShowTheZone) {
    using enum DisplayGrid;
    // The cases sit where zones do not follow from longitude alone. Beyond 84° N and 80° S, UTM
    // ends and the zone is 0. Around Svalbard zone 33 reaches west to 9°, so 10° E is not in 32.
    // The two Canadian places share a longitude and differ in latitude.
    const std::tuple<DisplayGrid, TLatLong, const char*> cases[] = {
        {UtmWgs84, {85, 10}, "0 North Z"}, {UtmWgs84, {-81, 0}, "0 South A"}, {UtmWgs84, {80.5, 10}, "33 North X"},
        {Canadian, {45, -84.8}, "16"},     {Canadian, {47, -84.8}, "13"},     {Argentine, {-45, -74}, "0"},
        {French, {48.9, 2}, "I"},          {FinnishKkj, {60, 19}, "0"},       {GaussKruger, {50, 1}, "0"}};
    for (const auto& [grid, place, expected] : cases) {
        const std::unique_ptr<TGridEdit> edit(MakeGridEdit(grid, nullptr));
        edit->SetPosition(place);
        QStringList shown;
        // Not every grid has both kinds of field, so those found are joined, the zone first: 33,
        // North and X become one text.
        if (auto* zone = edit->findChild<QLineEdit*>("ZoneEdit")) shown << zone->text();
        for (const QComboBox* list : edit->findChildren<QComboBox*>()) shown << list->currentText();
        EXPECT_EQ(shown.join(' '), expected);
        // The numbers are those of the zone shown.
        Retype(*edit);
        EXPECT_LT(MetresApart(edit->GetPosition(), place), 1) << expected;
    }
}
