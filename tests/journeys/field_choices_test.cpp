/*
 * Drives the dialogs that choose fields for exporting, importing and printing, and the chooser for
 * a user grid, by pressing their widgets as a user would. The answers to the dialogs are lined up
 * on User first, in the order the dialogs open, and Run then starts the command that opens them.
 * Both tests open the waypoints window and select a waypoint before they export. Results are
 * checked in the library, the grid list and the files written.
 */
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "geodesy/datums/grid_datums.h"
#include "geodesy/projections/user_grid.h"
#include "libraries/waypoints/ui/waypoints_window.h"
#include "libraries/waypoints/waypoint_library.h"
#include "platform/files.h"
#include "support/app/journey.h"

namespace {

using FieldChoices = Journey;

// The dialog must have a standard Ok button: QDialogButtonBox::button gives null for one it lacks,
// and the result is dereferenced.
QPushButton& OkOf(QDialog& dialog) {
    return *Child<QDialogButtonBox>(dialog, {}).button(QDialogButtonBox::Ok);
}

// The grids differ in nothing but their names, so a test can tell them apart by name alone. The
// default is set once every grid is in the list, and the save comes last so that it covers both.
void AddGrids(const QStringList& names, const QString& defaultName) {
    for (const QString& name : names)
        UserGridList().Add({name, {.ScaleFactor = 1, .FalseEasting = 500'000}, Wgs84Datum()});
    UserGridList().SetDefault(defaultName);
    SaveUserGrids();
}

void SelectWaypoints(AppContext& app) {
    auto& waypoints = app.Get<TWaypointLibrary>();
    waypoints.AddWaypointAt({45.5, -73.25});
    // The first item is the waypoint just added only if the library was empty before the call.
    app.Get<TCvnWPForm>().SelectWaypoint(*waypoints.AllItems()[0]);
}

}  // namespace

// A layout without fields would write a file of empty records, read nothing or print empty rows, all looking like
// success: OK waits for a field in each of the three dialogs.
TEST_F(FieldChoices, OkWaitsForAFieldInEachDialogAndEachNamesItsDatumButton) {
    Run("Waypoints");
    SelectWaypoints(App());
    // The name has no extension, yet out.txt is read back below: the export has to add it.
    User.File(HomePath("out"), "Text Files").Accept("ExportFieldsDialog", [](QDialog& dialog) {
        auto& chosen = Child<QListWidget>(dialog, "SelectListBox");
        EXPECT_EQ(chosen.count(), 0);
        EXPECT_FALSE(OkOf(dialog).isEnabled());
        EXPECT_EQ(Child<QPushButton>(dialog, "DatumButton").text(), "Change Datum");
        Screenshot(dialog, "export_fields_empty");
        auto& fields = Child<QListWidget>(dialog, "FieldsListBox");
        // value(0) is null when nothing matches, so the list must offer a field called exactly
        // "Name".
        fields.findItems("Name", Qt::MatchExactly).value(0)->setSelected(true);
        Press(dialog, "CopyButton");
        EXPECT_TRUE(OkOf(dialog).isEnabled());
        // TrashButton works on the selection, so the copied field is selected before it is
        // removed.
        chosen.selectAll();
        Press(dialog, "TrashButton");
        EXPECT_FALSE(OkOf(dialog).isEnabled()) << "the last field removed";
        // Enter does not confirm it either.
        QTest::keyClick(&dialog, Qt::Key_Return);
        // A failed ASSERT leaves just this handler; the test body goes on after Run.
        ASSERT_TRUE(dialog.isVisible());
        // The list is empty again after the removal, so a field is copied once more to let OK be
        // accepted.
        fields.findItems("Name", Qt::MatchExactly).value(0)->setSelected(true);
        Press(dialog, "CopyButton");
    });
    Run("ExportWaypoints");
    const QByteArray written = ReadWholeFile(HomePath("out.txt"));
    EXPECT_TRUE(written.startsWith("#")) << written.constData();
    // Name is the one field chosen, so the waypoint's name must turn up in the file.
    EXPECT_TRUE(written.contains(App().Get<TWaypointLibrary>().AllItems()[0]->Name().toUtf8())) << written.constData();

    User.Files({WriteHomeFile("marks.txt", "Home,45.5,-73.25")})
        .Accept("ImportKindDialog")
        .Reject("ImportFieldsDialog", [](QDialog& dialog) {
            EXPECT_FALSE(OkOf(dialog).isEnabled());
            EXPECT_EQ(Child<QPushButton>(dialog, "DatumButton").text(), "Change...");
        });
    Run("ImportData");
    // The one waypoint is that of SelectWaypoints; the cancelled import must not add "Home".
    EXPECT_EQ(App().Get<TWaypointLibrary>().ItemCount(), 1u);

    User.Reject("PrintFieldsDialog", [](QDialog& dialog) {
        EXPECT_FALSE(OkOf(dialog).isEnabled());
        EXPECT_EQ(Child<QPushButton>(dialog, "DatumButton").text(), "Change Datum");
    });
    Run("PrintWaypoints");
}

TEST_F(FieldChoices, ThePreferencesChooserSetsTheDefaultGridAndAnExportOnlyPicksOne) {
    AddGrids({"Bay", "Coast"}, "Bay");
    // The chooser's OK stands even when the preferences are then cancelled.
    User.Reject("CvnPrefsDlg",
                [](QDialog& dialog) {
                    auto& formats = Child<QComboBox>(dialog, "LocationComboBox");
                    formats.setCurrentText("User Grid");
                    // Qt sends activated only for a choice made by the user, not for
                    // setCurrentText, so it is emitted by hand.
                    emit formats.activated(formats.currentIndex());
                })
        .Accept("CvnSelectUserGridDialog", [](QDialog& dialog) {
            auto& list = Child<QTreeWidget>(dialog, "GridList");
            ASSERT_EQ(list.selectedItems().size(), 1);
            EXPECT_EQ(list.selectedItems()[0]->text(0), "Bay");
            list.clearSelection();
            EXPECT_FALSE(OkOf(dialog).isEnabled());
            // Item 1 is Coast, as the grids were added in the order Bay, Coast. It differs from
            // the default Bay, so the check after Run can see the change.
            list.topLevelItem(1)->setSelected(true);
            Screenshot(dialog, "select_user_grid");
        });
    Run("Preferences");
    ASSERT_TRUE(DefaultUserGrid());
    EXPECT_EQ(DefaultUserGrid()->Name, "Coast");

    Run("Waypoints");
    SelectWaypoints(App());
    User.File(HomePath("grid"), "Text Files")
        .Accept("ExportFieldsDialog",
                [](QDialog& dialog) {
                    auto& fields = Child<QListWidget>(dialog, "FieldsListBox");
                    const auto found = fields.findItems("User Grid", Qt::MatchContains);
                    ASSERT_FALSE(found.isEmpty());
                    found[0]->setSelected(true);
                    Press(dialog, "CopyButton");
                })
        .Accept("CvnSelectUserGridDialog", [](QDialog& dialog) {
            auto& list = Child<QTreeWidget>(dialog, "GridList");
            EXPECT_TRUE(list.selectedItems().isEmpty()) << "no grid was chosen for this export yet";
            EXPECT_FALSE(OkOf(dialog).isEnabled());
            // Item 0 is Bay, while the default is Coast by now. Had the export changed the
            // default, the last check would find Bay.
            list.topLevelItem(0)->setSelected(true);
        });
    Run("ExportWaypoints");
    EXPECT_TRUE(QFile::exists(HomePath("grid.txt")));
    EXPECT_EQ(DefaultUserGrid()->Name, "Coast") << "an export leaves the default alone";
}
