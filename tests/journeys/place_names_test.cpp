/*
 * Takes place names from an imported file through search to a waypoint, all by way of the
 * program's own window. A file of three tab-separated places is written with columns that name a
 * table of Canadian provinces, so its code column can be shown as region names. The test sets the
 * language, restarts, imports, searches in several ways and finally turns the selected row into a
 * waypoint.
 */
#include "places/place_names.h"

#include <QLineEdit>
#include <QTableView>

#include "libraries/waypoints/waypoint_library.h"
#include "places/ui/place_names_window.h"
#include "platform/settings.h"
#include "support/app/journey.h"

namespace {

/// Places whose code column holds Canadian provinces, named by the file as its value map.
QString WriteProvincePlaces() {
    TCloColumns columns;
    // The numbers count the fields of a row from one: in the Yellowknife row, field 4 is NT and
    // field 5 is the comment.
    columns.Numbers[TCloColumns::Name] = 1;
    columns.Numbers[TCloColumns::LatDegrees] = 2;
    columns.Numbers[TCloColumns::LonDegrees] = 3;
    columns.Numbers[TCloColumns::Code] = 4;
    columns.Numbers[TCloColumns::Comment] = 5;
    columns.RegionTable = TCloRegionTable::CanadianProvinces;
    return WriteHomeFile("territories.clo",
                         WriteCloFile(CloSeparatedType,
                                      {"Yellowknife\t62.4540\t-114.3718\tNT\tcapital",
                                       "Iqaluit\t63.7467\t-68.5170\tNU\t", "Quebec\t46.8139\t-71.2080\tQC\tcapital"},
                                      columns));
}

TEST_F(Journey, APlaceFromAFileOfRegionCodesShowsItsRegionInTheUsersLanguageAndBecomesAWaypoint) {
    // Written before the restart, so that the program that comes up next starts in German.
    Settings(R"(SOFTWARE\Corvane\Corvane45)", SettingsScope::Machine).WriteString("Language", "DE");
    Restart();
    const QString file = WriteProvincePlaces();
    User.File(file);
    Run("ImportPlaceNames");
    auto& window = App().Get<TPlaceNamesWindow>();
    ASSERT_TRUE(window.isVisible());
    auto& search = Child<QLineEdit>(window, "PlaceNameEdit");
    search.setText("q");
    Press(window, "FindPlaceButton");
    auto& grid = Child<QTableView>(window, "PlaceGrid");
    // Iqaluit has a q inside its name, so a single row shows that the search matches the beginning
    // of a name, whatever its case.
    ASSERT_EQ(grid.model()->rowCount(), 1);
    EXPECT_EQ(grid.model()->index(0, 1).data().toString(), "Québec");
    search.setText("");
    // Real keystrokes with Return cover the second way to start a search, beside the button.
    QTest::keyClicks(&search, "y");
    QTest::keyClick(&search, Qt::Key_Return);
    ASSERT_EQ(grid.model()->rowCount(), 1);
    EXPECT_EQ(grid.model()->index(0, 0).data().toString(), "Yellowknife");
    EXPECT_EQ(grid.model()->index(0, 1).data().toString(), "Nordwest-Territorien");
    // A code that no province has is shown as it stands.
    search.setText("iq");
    Press(window, "FindPlaceButton");
    EXPECT_EQ(grid.model()->index(0, 1).data().toString(), "NU");
    search.setText("y");
    Press(window, "FindPlaceButton");
    grid.selectRow(0);
    Screenshot(window, "place_names_regions");

    Press(window, "PlaceWaypointButton");
    const auto made = App().Get<TWaypointLibrary>().FindNearestWaypoint({62.4540, -114.3718}, "Yellowknife");
    ASSERT_TRUE(made && made->Waypoint);
    EXPECT_LT(made->Distance, 1);
    // The comment column has to survive both the import and the making of the waypoint.
    EXPECT_EQ(made->Waypoint->Comment(), "capital");
}

}  // namespace
