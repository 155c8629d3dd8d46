/*
 * Drives the Palm library window and its map dialogs through their widgets, which are found by
 * object name, and checks the outcome in the TPalmLib behind the window and in the map files on
 * disk. The window, the map files and the second libraries opened by some tests share one folder,
 * so a change made by one can be seen by another after a reload. A dialog that opens during an
 * action would hold the test up, so its answer is queued in the User script before that action.
 * Tests then ask the script whether all it queued was used up.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include "handheld/palm/palm_bitmap.h"
#include "handheld/palm/palm_transfer.h"
#include "handheld/ui/palm_library_window.h"
#include "handheld/ui/palm_map_dialogs.h"
#include "libraries/waypoints/waypoint.h"
#include "platform/files.h"
#include "support/dialog_script.h"
#include "support/test_support.h"

namespace {

QString Folder() {
    return HomePath("palm");
}

TCvnWP PcWaypoint(const QString& name) {
    TCvnWP waypoint;
    waypoint.SetName(name);
    return waypoint;
}

// Writes a small grey map file straight into the library's folder and returns its path. No record
// is made in the library, so a test that wants the map listed as active adds the record itself or
// goes through the archive. The folder is created first, as nothing else here ensures that it
// exists.
QString SaveMap(const QString& name, const std::vector<int>& zooms) {
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(qRgb(90, 90, 90));
    TPalmBmp bmp;
    bmp.SetImage(image);
    bmp.SetBounds({10, 10}, {9, 11});
    bmp.SetZoomLevels(zooms);
    const QString path = Folder() + '/' + name + ".cpb";
    ForceFolders(Folder());
    bmp.SaveToFile(path);
    return path;
}

class PalmWindows : public testing::Test {
protected:
    PalmWindows() : window(std::make_unique<TPalmLib>(Folder()), nullptr) {}

    TPalmLib& Palm() { return window.Library(); }
    QTabWidget& Pages() { return Child<QTabWidget>(window, "PageControl"); }
    QTableView& List(const char* name) { return Child<QTableView>(window, name); }

    // Declared before the window, so that it is constructed earlier and outlives it.
    TDialogScript User;
    TCvnPalmLibForm window;
};

// Three rows are deleted at once, and only the one that a route uses is refused. The single queued
// message shows that the refusal neither stops the other two deletions nor is repeated for them.
TEST_F(PalmWindows, WaypointOfARouteStaysWhileTheOthersAreDeleted) {
    TPalmRoute route;
    route.Name = "Home";
    route.AddWaypointName("Used");
    for (const char* name : {"Free", "Used", "Spare"}) window.AddWaypoint(PcWaypoint(name));
    Palm().AddRoute(route);
    window.show();
    Pages().setCurrentIndex(1);
    QTableView& list = List("WaypointListView");
    ASSERT_EQ(list.model()->rowCount(), 3);
    list.selectAll();
    // Queued before the press, because the message opens while the press is still being handled.
    User.Message("This waypoint is part of an active Palm route");
    Press(window, "DeleteButton");
    EXPECT_TRUE(User.Finished());
    // A deleted waypoint stays in the library with its status changed, which is why it can still
    // be found here and undeleted below.
    EXPECT_EQ(Palm().FindWaypoint("Free")->Status, TPalmStatus::Deleted);
    EXPECT_EQ(Palm().FindWaypoint("Spare")->Status, TPalmStatus::Deleted);
    EXPECT_EQ(Palm().FindWaypoint("Used")->Status, TPalmStatus::Pending);
    Screenshot(window, "palm_library_waypoints");

    list.selectRow(0);
    window.findChild<QAction*>("Undelete1")->trigger();
    // Undeleting makes the waypoint Pending again, the status that the refused one kept
    // throughout.
    EXPECT_EQ(Palm().FindWaypoint("Free")->Status, TPalmStatus::Pending);
}

TEST_F(PalmWindows, TheDeleteKeyStillDeletesAfterAMenuOverARowAlreadyDeleted) {
    for (const char* name : {"Free", "Spare"}) window.AddWaypoint(PcWaypoint(name));
    window.show();
    // A widget has keyboard focus only while its window is active, so this comes before setFocus.
    QApplication::setActiveWindow(&window);
    Pages().setCurrentIndex(1);
    QTableView& list = List("WaypointListView");
    list.setFocus();
    list.selectRow(0);
    QTest::keyClick(&list, Qt::Key_Delete);
    ASSERT_EQ(Palm().FindWaypoint("Free")->Status, TPalmStatus::Deleted);

    // The menu over the deleted row has nothing to delete, and goes.
    emit list.customContextMenuRequested(QPoint(5, 5));
    auto& menu = Child<QMenu>(window, "PopupMenu1");
    EXPECT_FALSE(window.findChild<QAction*>("Delete2")->isEnabled());
    // The disabled Delete action must not outlast the menu: the key pressed next on row 1, which
    // is not deleted yet, has to work.
    menu.hide();
    list.selectRow(1);
    QTest::keyClick(&list, Qt::Key_Delete);
    EXPECT_EQ(Palm().FindWaypoint("Spare")->Status, TPalmStatus::Deleted);
}

TEST_F(PalmWindows, ArchivedMapMovesToTheActiveMaps) {
    SaveMap("Harbour", {100, 50});
    window.show();
    // The fixture opened the library before the test wrote its file, so the folder has to be read
    // again for the map to turn up in the archive.
    Palm().Reload();
    Pages().setCurrentIndex(4);
    QTableView& archive = List("MapArchiveListView");
    ASSERT_EQ(archive.model()->rowCount(), 1);
    archive.selectAll();
    window.findChild<QAction*>("Copytoactivemaps1")->trigger();
    ASSERT_EQ(Palm().GetMapCount(), 1);
    EXPECT_EQ(Palm().GetMap(0).Name, "Harbour");
    EXPECT_EQ(Palm().GetMap(0).Status, TPalmStatus::Pending);
    // The map has moved rather than been copied: the active list gains the one row that the
    // archive loses.
    EXPECT_EQ(List("MapListView").model()->rowCount(), 1);
    EXPECT_EQ(archive.model()->rowCount(), 0);
    // SaveMap put the zoom levels only into the file, so the text of this column shows that they
    // were read from there.
    EXPECT_EQ(List("MapListView").model()->index(0, 3).data().toString(), "100%, 50%");
}

// Leaving the options page with unsaved changes asks first. Cancel brings the page back with the
// changes still pending, and Yes applies them and lets the page change go through.
TEST_F(PalmWindows, OptionsAreAppliedOrKeptOnRequest) {
    window.show();
    Pages().setCurrentIndex(5);
    // The default levels 50, 75 and 100 fill all three boxes.
    EXPECT_TRUE(Child<QCheckBox>(window, "SmallScaleCheckBox").isChecked());
    EXPECT_FALSE(Child<QPushButton>(window, "ApplyButton").isEnabled());
    // Of 50, 75 and 100 the middle level is switched off and the large one raised to 150, which
    // leaves the 50 and 150 expected below.
    Child<QCheckBox>(window, "MidScaleCheckBox").setChecked(false);
    Child<QSpinBox>(window, "LargeScaleSpinEdit").setValue(150);
    auto& colours = Child<QComboBox>(window, "MapColorsComboBox");
    // Chosen by item data, the same number that PixelFormat() returns later, so the test does not
    // depend on the order or wording of the entries.
    colours.setCurrentIndex(colours.findData(8));
    Screenshot(window, "palm_library_options");

    User.Message("Apply Changes?", QMessageBox::Cancel);
    Pages().setCurrentIndex(0);
    EXPECT_EQ(Pages().currentIndex(), 5);
    User.Message("Apply Changes?", QMessageBox::Yes);
    Pages().setCurrentIndex(0);
    EXPECT_TRUE(User.Finished());
    EXPECT_EQ(Palm().ZoomLevels(), (std::vector<int>{50, 150}));
    EXPECT_EQ(Palm().PixelFormat(), 8);

    // The library's one level of 40 goes to the small box.
    Palm().SetZoomLevels({40});
    // Opening the page has to take the levels from the library again, since they were changed
    // without the page's knowledge.
    Pages().setCurrentIndex(5);
    EXPECT_TRUE(Child<QCheckBox>(window, "SmallScaleCheckBox").isChecked());
    EXPECT_EQ(Child<QSpinBox>(window, "SmallScaleSpinEdit").value(), 40);
    EXPECT_FALSE(Child<QCheckBox>(window, "LargeScaleCheckBox").isChecked());
}

TEST_F(PalmWindows, PreviewShowsTheZoomLevelsAndCancelKeepsTheFile) {
    const QString path = SaveMap("Lake", {100, 50});
    TPalmMapRec map;
    map.Name = "Lake";
    map.Path = path;
    const QByteArray before = ReadWholeFile(path);
    TPalmMapDlg dialog(nullptr);
    dialog.SetMap(map);
    // The callback runs on the open dialog, which is then cancelled, so everything done inside
    // must leave the file as it was.
    User.Reject("PalmMapDlg", [](QDialog& shown) {
        EXPECT_TRUE(Child<QCheckBox>(shown, "LargeScaleCheckBox").isChecked());
        EXPECT_TRUE(Child<QCheckBox>(shown, "SmallScaleCheckBox").isChecked());
        EXPECT_FALSE(Child<QCheckBox>(shown, "MidScaleCheckBox").isChecked());
        auto& zoom = Child<QComboBox>(shown, "ZoomComboBox");
        // A failed ASSERT here leaves only the callback; the dialog is still rejected and the test
        // goes on.
        ASSERT_EQ(zoom.count(), 2);
        EXPECT_EQ(zoom.itemText(1), "50%");
        EXPECT_FALSE(Child<QPushButton>(shown, "UpdateButton").isEnabled());
        // Update becomes of use only once the boxes differ from what the preview shows. It adds
        // the third level to the preview alone, as the comparison of the file after Execute
        // proves.
        Child<QCheckBox>(shown, "MidScaleCheckBox").setChecked(true);
        Press(shown, "UpdateButton");
        EXPECT_EQ(zoom.count(), 3);
        Screenshot(shown, "palm_map_preview");
    });
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(ReadWholeFile(path), before);

    User.Accept("PalmMapDlg", [](QDialog& shown) {
        auto& colours = Child<QComboBox>(shown, "ColorsComboBox");
        colours.setCurrentIndex(colours.findData(2));
    });
    EXPECT_TRUE(dialog.Execute());
    EXPECT_EQ(ReadPalmBmpHeader(path).PixelFormat, 2);
    EXPECT_EQ(dialog.Map().PixelFormat, 2);
    // The record's size is taken from the file as rewritten, so the two agree after the change of
    // colours.
    EXPECT_EQ(dialog.Map().Size, ReadPalmBmpHeader(path).DatabaseSize);
}

/// The organiser's program deletes the map while its preview is open: OK neither rewrites its file nor puts it back.
TEST_F(PalmWindows, AMapDeletedWhileItsPreviewIsOpenStaysDeletedAtOk) {
    const QString path = SaveMap("Lake", {100, 50});
    TPalmMapRec lake;
    lake.Name = "Lake";
    lake.Path = path;
    Palm().AddOrUpdateMap(lake);
    const QByteArray before = ReadWholeFile(path);
    window.show();
    Pages().setCurrentIndex(0);
    List("MapListView").selectRow(0);
    User.Handle("PalmMapDlg", [&](QDialog& shown) {
        {
            // The update and this second library end with the inner scope, the update first,
            // before the window's library reloads the folder.
            TPalmLib organiser(Folder());
            const TPalmUpdate update(organiser);
            organiser.DeleteMap("Lake");
        }
        Palm().Reload();
        auto& colours = Child<QComboBox>(shown, "ColorsComboBox");
        colours.setCurrentIndex(colours.findData(2));
        // OK opens the message box from within this handler, so the second queued handler runs
        // while the first is still in progress.
        shown.accept();
        EXPECT_TRUE(shown.isVisible());
        // The refused OK left the preview open, so it has to be closed for ViewButton's press to
        // return.
        shown.reject();
    });
    User.Handle("MessageBox", [](QDialog& box) {
        EXPECT_TRUE(static_cast<QMessageBox&>(box).text().startsWith(
            "Lake: This map was deleted from the Palm library meanwhile"));
        Screenshot(box, "palm_preview_map_gone");
        static_cast<QMessageBox&>(box).button(QMessageBox::Ok)->click();
    });
    Press(window, "ViewButton");
    EXPECT_TRUE(User.Finished());
    ASSERT_TRUE(Palm().FindMap("Lake"));
    EXPECT_EQ(Palm().FindMap("Lake")->Status, TPalmStatus::Deleted);
    // Compared as a bool, so that a failure prints the message and not the bytes of both files.
    EXPECT_TRUE(ReadWholeFile(path) == before) << "the file was rewritten";
}

// The proposed name is cut to 16 characters, and "Lake Louise Trai" is taken. The digit replaces
// the last character instead of being added, so "Lake Louise Tra1" still has 16.
TEST_F(PalmWindows, ExportNameIsMadeUniqueAndFreeOfPathCharacters) {
    TPalmMapRec existing;
    existing.Name = "Lake Louise Trai";
    TPalmExportMapDlg dialog(nullptr, {existing}, {});
    dialog.MapName = "Lake Louise Trail Map";
    User.Accept("PalmExportMapDlg", [](QDialog& shown) {
        auto& edit = Child<QLineEdit>(shown, "MapNameEdit");
        EXPECT_EQ(edit.text(), "Lake Louise Tra1");
        edit.clear();
        // Typed key by key, as a user would enter it. Of the 13 characters the six that are not
        // letters are dropped, which leaves "abcdefg".
        QTest::keyClicks(&edit, "a/b\\c?d*e\"f'g");
    });
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.MapName, "abcdefg");
}

// The data folder keeps more maps than the organiser's list shows: those of the "Map Archive" (a file only), deleted
// ones and those whose file is on a drive that is away. A new map of one of their names would replace it.
TEST_F(PalmWindows, ExportProposesNoNameThatTheDataFolderHoldsAndAsksBeforeReplacingOne) {
    SaveMap("Harbour", {100});
    TPalmMapRec reef;
    reef.Name = "Reef";
    reef.Path = SaveMap("Reef", {100});
    TPalmMapRec lagoon;
    lagoon.Name = "Lagoon";
    lagoon.Path = HomePath("card/Lagoon.cpb");
    // The map is made in the data folder, copied to the card folder and then removed from the
    // first, so that only its record ties it to the library.
    WriteHomeFile("card/Lagoon.cpb", ReadWholeFile(SaveMap("Lagoon", {100})));
    QFile::remove(Folder() + "/Lagoon.cpb");
    window.AddMap(reef);
    window.AddMap(lagoon);
    Palm().DeleteMap("Reef");
    QFile::remove(lagoon.Path);
    TPalmLib palm(Folder());
    // Only Reef counts: deleted, but with its record and file in place. Harbour has no record, and
    // Lagoon's file is gone.
    ASSERT_EQ(palm.GetMapCount(), 1) << "the record of the absent map is kept aside";

    for (const QString name : {"Harbour", "Reef", "Lagoon"}) {
        TPalmExportMapDlg dialog(nullptr, {}, MapNamesInUse(palm));
        dialog.MapName = name;
        User.Accept("PalmExportMapDlg",
                    [name](QDialog& shown) { EXPECT_EQ(Child<QLineEdit>(shown, "MapNameEdit").text(), name + "1"); });
        ASSERT_TRUE(dialog.Execute());
        // A short name has room for the digit, so it is appended, as in "Reef1".
        EXPECT_EQ(dialog.MapName, name + "1");
    }

    TPalmExportMapDlg dialog(nullptr, {}, MapNamesInUse(palm));
    dialog.MapName = "Bay";
    User.Handle("PalmExportMapDlg", [](QDialog& shown) {
        // Differs from the existing "Harbour" only in case, which still counts as the same name.
        Child<QLineEdit>(shown, "MapNameEdit").setText("harbour");
        // A script of its own lets the handler check each answer at once, while User is still busy
        // with the outer dialog.
        TDialogScript inner;
        inner.Message("Map name already exists.", QMessageBox::Cancel);
        shown.accept();
        EXPECT_TRUE(inner.Finished());
        EXPECT_TRUE(shown.isVisible()) << "Cancel keeps the dialog open for another name";
        inner.Message("Map name already exists.");
        shown.accept();
        EXPECT_TRUE(inner.Finished());
    });
    ASSERT_TRUE(dialog.Execute());
    EXPECT_TRUE(User.Finished());
    EXPECT_EQ(dialog.MapName, "Harbour") << "the map replaced keeps its own name";
}

}  // namespace
