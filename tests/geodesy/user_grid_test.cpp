/*
 * Drives the user-defined grids and the datum choosers through their stored form and their real
 * dialogs. Grids enter UserGridList() directly or by a dialog, and StoredNames reloads them to
 * show what was saved. Dialogs block until they are answered, so a TDialogScript is told the
 * answers in advance, in the order in which the windows open, and the test then triggers the first
 * one. The list is shared, so the UserGrids fixture loads it before each of its tests and empties
 * it afterwards.
 */
#include <QLineEdit>
#include <QPushButton>

#include "geodesy/datums/display_datums.h"
#include "geodesy/datums/grid_datums.h"
#include "geodesy/entry/angle_edits.h"
#include "geodesy/ui/datum_combo_box.h"
#include "geodesy/ui/datum_dialog.h"
#include "geodesy/ui/name_list.h"
#include "geodesy/ui/select_user_grid_dialog.h"
#include "geodesy/ui/user_grid_dialogs.h"
#include "platform/settings.h"
#include "support/dialog_script.h"
#include "support/test_support.h"

namespace {

const TProjectionParams Coast{.LatitudeOfOrigin = 49.123456789,
                              .CentralMeridian = -123,
                              .ScaleFactor = 0.9996,
                              .FalseEasting = 1000.5,
                              .FalseNorthing = 2001.5};

/// The grids as the next start of the program would find them.
QStringList StoredNames() {
    // Reloading replaces the list in memory, so unsaved changes are lost and the default is the
    // stored one afterwards; one test calls this for that effect alone. Sorting makes the result
    // independent of the order of storage.
    Settings::Reload();
    LoadUserGrids();
    QStringList names;
    for (const TUserGrid& grid : UserGridList().Grids()) names << grid.Name;
    names.sort();
    return names;
}

std::function<void(QDialog&)> TypeName(const QString& name) {
    return [name](QDialog& dialog) { Child<QLineEdit>(dialog, "NameEdit").setText(name); };
}

class UserGrids : public testing::Test {
protected:
    void SetUp() override { LoadUserGrids(); }
    void TearDown() override { UserGridList() = {}; }
};

TEST_F(UserGrids, SurviveARestartWhateverTheirNames) {
    // A backslash separates keys in a settings path, and %5C is its percent code: if the percent
    // sign were not encoded too, A\B and A%5CB could end up under one key.
    for (const char* name : {"A\\B", "A%5CB", "C/D", "Gone"}) UserGridList().Add({name, Coast, CreateOsgb36Datum()});
    // The default is found whatever the case of its letters, while FindUserGrid further down
    // throws for c/d.
    UserGridList().SetDefault("a\\b");
    SaveUserGrids();
    // Index 3 is Gone, which the first save has already stored; the second save has to take it out
    // of the store as well.
    EXPECT_TRUE(UserGridList().Remove(3));
    SaveUserGrids();
    EXPECT_EQ(StoredNames(), QStringList({"A%5CB", "A\\B", "C/D"}));
    ASSERT_TRUE(DefaultUserGrid());
    EXPECT_EQ(DefaultUserGrid()->Name, "A\\B");
    EXPECT_TRUE(FindUserGrid("C/D").Params() == Coast);
    EXPECT_TRUE(FindUserGrid("C/D").Datum() == CreateOsgb36Datum());
    EXPECT_THROW(FindUserGrid("c/d"), ECorvane);
}

TEST_F(UserGrids, AStoredGridNeedsAllNumbersAndSomeDatum) {
    const Settings key = CommonSettings("Grid");
    TUserGrid("Grid", Coast, GridDatum(GridDatumId::Wgs72)).SaveToRegistry(key);
    // Without DatumInfo the grid still has to load with its datum, but a missing number makes the
    // whole grid unreadable.
    key.DeleteValue("DatumInfo");
    EXPECT_EQ(TUserGrid::LoadFromRegistry(key).value().Datum().Name, "WGS72");
    key.DeleteValue("False Easting");
    EXPECT_FALSE(TUserGrid::LoadFromRegistry(key));
    // At the origin the result is the false easting and northing, 1000.5 and 2001.5; halves go to
    // the even neighbour, hence 1000 and 2002.
    EXPECT_EQ(TUserGrid("Grid", Coast, Wgs84Datum()).FormatXYComma({49.123456789, -123}), "1000,2002");
}

TEST_F(UserGrids, TheEditorKeepsAnUnlistedDatumAndUntouchedAngles) {
    TUserGrid grid("Coast", Coast, TDatum::ThreeParameter("Private", 1, 0, {1, 2, 3}));
    TEditGridDlg editor(nullptr, grid);
    editor.show();
    Screenshot(editor, "edit-user-grid");
    // Only this angle is changed. The latitude of 49.123456789 must come back exactly, not as
    // rounded by its edit field.
    Child<TDMSEdit>(editor, "CentralMeridianEdit").SetValue(-120.5);
    editor.accept();
    EXPECT_EQ(grid.Datum().Name, "Private");
    EXPECT_EQ(grid.GetCentralMeridian(), -120.5);
    EXPECT_EQ(grid.Params().LatitudeOfOrigin, Coast.LatitudeOfOrigin);

    TDialogScript user;
    user.Message("No name specified");
    TypeName("  ")(editor);
    editor.accept();
    EXPECT_EQ(grid.Name, "Coast");
}

TEST_F(UserGrids, TheListKeepsNamesUniqueAndTheDefaultSafe) {
    UserGridList().Add({"Coast", Coast, Wgs84Datum()});
    UserGridList().SetDefault("Coast");
    TCvnUserGridDialog dialog(nullptr);
    dialog.show();
    auto& list = Child<QTreeWidget>(dialog, "GridList");
    TDialogScript user;
    // COAST clashes with Coast regardless of case; Retry brings the editor back, and the second
    // name is taken.
    user.Accept("EditGridDlg", TypeName("COAST")).Message("already exists", QMessageBox::Retry);
    user.Accept("EditGridDlg", TypeName("Hills"));
    Press(dialog, "NewButton");
    Screenshot(dialog, "user-grids");

    user.Accept("EditGridDlg", TypeName("Bay"));
    // Row 0 is Coast, the default. It stays the default under its new name, which is why Bay
    // survives the deletion of all rows below.
    SelectRow(list, 0);
    Press(dialog, "EditButton");
    EXPECT_EQ(StoredNames(), QStringList({"Bay", "Hills"}));

    user.Message("cannot be deleted");
    list.selectAll();
    Press(dialog, "DeleteButton");
    EXPECT_EQ(StoredNames(), QStringList({"Bay"}));
}

TEST(DatumChooser, ASearchedDatumGoesToTheTopOfTheRecentOnes) {
    QStringList recent;
    // Starts with a full list of recent datums, so that the searched one has to push another out.
    // The box has one entry more, the last, which opens the picker.
    for (const TDatum& datum : GridDatums().first(MaxRecentDatums)) recent << datum.Name;
    SetRecentDatums(recent);
    TDatumComboBox box;
    TDialogScript user;
    user.Accept("DatumDlg", [](QDialog& picker) {
        EXPECT_EQ(Child<QTreeWidget>(picker, "DatumList").currentItem()->text(0), "WGS84");
        TDialogScript inner;
        inner.Accept("SearchDatumDlg", [](QDialog& search) {
            Child<QLineEdit>(search, "SearchEdit").setText("tokyo (o");
            SelectRow(Child<QTreeWidget>(search, "ResultList"), 0);
            Screenshot(search, "datum-search");
        });
        Press(picker, "SearchButton");
        Screenshot(picker, "datum-picker");
    });
    // The signal is emitted by hand because Qt sends it for a user's choice, not for an index set
    // in code.
    emit box.activated(box.count() - 1);
    EXPECT_EQ(box.Datum().Name, "Tokyo (Okinawa)");
    EXPECT_EQ(box.count(), MaxRecentDatums + 1);
    EXPECT_EQ(RecentDatums().front()->Name, "Tokyo (Okinawa)");

    user.Reject("DatumDlg");
    box.setCurrentIndex(box.count() - 1);
    emit box.activated(box.count() - 1);
    EXPECT_EQ(box.currentText(), "Tokyo (Okinawa)");
}

TEST(DatumChooser, ThePickerStaysOpenWithoutAChoice) {
    TDatumDlg picker(nullptr);
    picker.show();
    TDialogScript user;
    user.Message("No Datum Selected", QMessageBox::Cancel);
    picker.accept();
    EXPECT_TRUE(picker.isVisible());
}

}  // namespace

TEST_F(UserGrids, TheChooserAsksForAFirstGridWhenThereIsNone) {
    TDialogScript user;
    // With no grids the chooser goes straight to the editor, and cancelling that ends it without a
    // result.
    user.Reject("EditGridDlg");
    EXPECT_FALSE(TCvnSelectUserGridDialog(nullptr).Execute());
    EXPECT_TRUE(StoredNames().isEmpty());

    user.Accept("EditGridDlg", TypeName("Coast")).Accept("CvnSelectUserGridDialog", [](QDialog& dialog) {
        auto& list = Child<QTreeWidget>(dialog, "GridList");
        ASSERT_EQ(list.topLevelItemCount(), 1);
        list.topLevelItem(0)->setSelected(true);
    });
    TCvnSelectUserGridDialog chooser(nullptr);
    EXPECT_TRUE(chooser.Execute());
    EXPECT_EQ(StoredNames(), QStringList("Coast"));
    ASSERT_TRUE(DefaultUserGrid());
    EXPECT_EQ(DefaultUserGrid()->Name, "Coast");
}

TEST_F(UserGrids, TheChooserSetsTheDefaultOnlyWhenItIsMadeForThat) {
    for (const char* name : {"Bay", "Coast", "Hills"}) UserGridList().Add({name, Coast, Wgs84Datum()});
    UserGridList().SetDefault("Bay");
    SaveUserGrids();
    struct TCase {
        bool SetsDefault;
        std::optional<QString> Chosen;
        QStringList Shown;
        QString DefaultAfter;
    };
    // A chooser that sets the default starts on the default, Bay, and passes over ChosenGrid. The
    // other two start on ChosenGrid or on no row, and leave the default alone.
    for (const TCase& test : {TCase{true, "Coast", {"Bay"}, "Hills"}, TCase{false, "Coast", {"Coast"}, "Bay"},
                              TCase{false, std::nullopt, {}, "Bay"}}) {
        UserGridList().SetDefault("Bay");
        SaveUserGrids();
        // What the chooser shows chosen, whether OK can be pressed then and with no row, and then the choice of row 2.
        QStringList shown;
        bool okAtFirst = false;
        // Starts as true so that the check below fails if the handler never ran.
        bool okWithout = true;
        TDialogScript user;
        user.Accept("CvnSelectUserGridDialog", [&](QDialog& dialog) {
            auto& list = Child<QTreeWidget>(dialog, "GridList");
            for (QTreeWidgetItem* item : list.selectedItems()) shown << item->text(0);
            const auto& ok = *static_cast<TDialog&>(dialog).Buttons()->button(QDialogButtonBox::Ok);
            okAtFirst = ok.isEnabled();
            list.clearSelection();
            okWithout = ok.isEnabled();
            list.topLevelItem(2)->setSelected(true);
        });
        TCvnSelectUserGridDialog chooser(nullptr);
        chooser.SetsDefault = test.SetsDefault;
        if (test.Chosen) chooser.ChosenGrid = FindUserGrid(*test.Chosen);
        ASSERT_TRUE(chooser.Execute());
        EXPECT_EQ(shown, test.Shown);
        EXPECT_EQ(okAtFirst, !test.Shown.isEmpty());
        EXPECT_FALSE(okWithout);
        EXPECT_EQ(chooser.ChosenGrid->Name, "Hills");
        EXPECT_EQ(DefaultUserGrid()->Name, test.DefaultAfter);
        StoredNames();
        EXPECT_EQ(DefaultUserGrid()->Name, test.DefaultAfter) << "as stored";
    }
}
