/*
 * Drives the waypoints window through its named widgets, scripted dialogs and drops, then checks
 * both what it shows and what the library behind it holds. The fixture builds a new library,
 * proximity watch and window for each test, and the tests put waypoints straight into the library.
 * Answers to dialogs and messages are queued before the call that opens them, since that call runs
 * the dialog itself. Where several rows are selected, the details follow only after a delay, so
 * those tests move a manual clock on before they read the widgets.
 */
#include "libraries/waypoints/ui/waypoints_window.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "core/commands.h"
#include "core/profile/app_profile.h"
#include "core/profile/program_folders.h"
#include "core/ui/library_browser.h"
#include "core/ui/sound.h"
#include "libraries/waypoints/dragged_points.h"
#include "libraries/waypoints/proximity_watch.h"
#include "libraries/waypoints/ui/open_links.h"
#include "libraries/waypoints/waypoint_icons.h"
#include "libraries/waypoints/waypoint_look.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "support/dialog_script.h"
#include "support/test_support.h"

using testing::ElementsAre;

namespace {

class WaypointsWindow : public testing::Test {
protected:
    WaypointsWindow() { Window.show(); }

    // Puts every waypoint at the same place, so tests tell them apart by name and folder. The
    // latitude has twelve decimals: rounded on its way through an edit field, it would no longer
    // compare equal.
    TCvnWP& Add(const QString& name, const QString& folder = "Waypoints") {
        return Library.AddWaypoint(&Library.FolderOfPath(folder), name, {47.123456789012, 8.5});
    }

    // Saves a plain picture without a position in it, so a drop can only link it to a waypoint.
    // The suffix of the name chooses the file format, and the size of 320 by 200 is what the
    // picture window is later measured against.
    QString WritePhoto(const QString& name) {
        QImage picture(320, 200, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        picture.save(HomePath(name));
        return HomePath(name);
    }

    // The order of these members matters. The window is built from the library, the watch and the
    // registry, so it must be declared after them; it is then also destroyed first, while they
    // still exist.
    TDialogScript User;
    TCommandRegistry Commands;
    TWaypointLibrary Library;
    TProximityWatch Watch{Library};
    TCvnWPForm Window{Library, Watch, Commands, nullptr};
};

}  // namespace

TEST_F(WaypointsWindow, TheDialogChangesOnlyWhatWasEdited) {
    // The body is empty because Step does the work, a part at a time, until it returns false. The
    // icon page needs the installed files.
    for (TWaypointIconInstaller icons; icons.Step();) {
    }
    // A raw string may end in a backslash, and this one has to: the icon file expected below is
    // this prefix with "00007.BMP" straight after it.
    DeviceIconSubfolder.Set(R"(Garmin\Garmin\)");
    TCvnWP& waypoint = Add("Harbour", "Waypoints");
    Add("Other", R"(Waypoints\Trip)");
    waypoint.SetProximity(33.333333);
    // Copied after the proximity is set and before the dialog opens, so the comparisons below show
    // whether pressing OK rewrote a field that nobody touched.
    const TCvnWP before(waypoint);
    Window.SelectWaypoint(waypoint);
    // These steps run inside the dialog once it opens, and the script then accepts it. Each page
    // is brought to the front before its widgets are used and the screenshot is taken.
    User.Accept("SelectIconDlg", [](QDialog& dialog) {
        Screenshot(dialog, "waypoint_info");
        Child<QLineEdit>(dialog, "CommentEdit").setText("Sheltered");
        Child<QTabWidget>(dialog, "Pages").setCurrentIndex(2);
        Press(dialog, "TopCaption");
        Screenshot(dialog, "waypoint_caption");
        Child<QTabWidget>(dialog, "Pages").setCurrentIndex(1);
        // Rows count from zero. Row 7 must come back as icon file 00007.BMP and as icon index 7.
        Child<QListWidget>(dialog, "IconList").setCurrentRow(7);
        Screenshot(dialog, "waypoint_icons");
    });
    Press(Window, "EditButton");
    Settle();
    EXPECT_EQ(Child<QLabel>(Window, "CommentLabel").text(), "Sheltered");
    EXPECT_EQ(waypoint.IconFile(), R"(Garmin\Garmin\00007.BMP)");
    // The unary plus turns the caption position into a plain integer, so that the pair can be
    // compared with (7, 2) and printed on failure. The 2 is the result of pressing TopCaption.
    EXPECT_EQ(std::pair(waypoint.IconIndex, +waypoint.CaptionPosition), std::pair(7, 2));
    EXPECT_EQ(waypoint.Location(), before.Location());
    EXPECT_EQ(std::tuple(waypoint.Altitude, waypoint.Time, waypoint.Proximity()),
              std::tuple(before.Altitude, before.Time, before.Proximity()));
    const QImage icon = TWaypointPictures().Of(waypoint);
    // The corner must be fully transparent (alpha 0) and the pixel at (12, 12) fully opaque (alpha
    // 255), so the icon's background does not cover what lies beneath.
    EXPECT_EQ(std::pair(qAlpha(icon.pixel(0, 0)), qAlpha(icon.pixel(12, 12))), std::pair(0, 255));
    waypoint.AddWaypointLink("https://example.org/");
    Screenshot(Window, "waypoints_window");

    // A name of one blank is refused with a message. Answering Cancel gives up the new waypoint,
    // so the library still holds just "Harbour" and "Other".
    User.Accept("SelectIconDlg", [](QDialog& dialog) { Child<QLineEdit>(dialog, "NameEdit").setText(" "); })
        .Message("Invalid Waypoint Name", QMessageBox::Cancel);
    Press(Window, "NewButton");
    EXPECT_EQ(Library.ItemCount(), 2);
}

// A height belongs to its place: typing another position brings the height there, or none where no model covers it,
// unless the user gave the height himself. The height shows as people write it, not to fifteen digits.
TEST_F(WaypointsWindow, TheAltitudeFollowsThePositionTypedUntilTheUserTypesOne) {
    constexpr double Summit = 608.2604;
    // A model in three bands: above 44 degrees nothing is known, above 43.6 up to 44 lies the
    // summit, and the rest is sea at height 0. Typing 44.5 passes through 44, which still has the
    // summit's height, so a height fetched on the way must not be left standing.
    Library.QueryElevation = [](const TLatLong& position) {
        if (position.Latitude > 44) return UnknownAltitude;
        return position.Latitude > 43.6 ? Summit : 0.0;
    };
    const auto decimal = [](QString text) { return text.replace('.', QLocale().decimalPoint()); };
    struct TCase {
        const char* Journey;
        std::optional<double> Recorded;  // of a waypoint edited, else a new one at sea
        // Empty when the height field is left alone.
        QString TypedAltitude;
        QStringList TypedLatitudes;  // in turn
        double Stored;
        // The text in the height field after the last latitude is typed, while the dialog is still
        // open.
        QString Shown;
    };
    // The last row tells a recorded height from a modelled one. The waypoint was stored at 43.7
    // with 555; at 43.5 the height becomes 0, and back at 43.7 it is 555 again, not the summit's
    // 608.2604.
    const TCase cases[] = {
        {"new, summit typed", {}, {}, {"43.75"}, Summit, "608.3"},
        {"new, height typed first", {}, "612", {"43.75"}, 612, "612"},
        {"new, beyond the model", {}, {}, {"44.5"}, UnknownAltitude, "0.0"},
        {"edited, moved out to sea", 555.0, {}, {"43.5"}, 0, "0.0"},
        {"edited, moved and back", 555.0, {}, {"43.5", "43.7"}, 555, "555.0"},
    };
    for (const TCase& row : cases) {
        SCOPED_TRACE(row.Journey);
        QString shown;
        bool ticked = false;
        User.Accept("SelectIconDlg", [&](QDialog& dialog) {
            // Looked up inside AltitudeEdit and not in the whole dialog, so that another field
            // named DistanceEdit cannot be taken for it.
            auto& altitude = Child<QLineEdit>(Child<QWidget>(dialog, "AltitudeEdit"), "DistanceEdit");
            if (!row.TypedAltitude.isEmpty()) {
                altitude.clear();
                // Key clicks count as editing by the user, whereas setText does not send
                // textEdited. The dialog has to know that this height is the user's own.
                QTest::keyClicks(&altitude, row.TypedAltitude);
            }
            // With minutes and seconds empty, the degrees alone make up the latitude. Left in
            // place, they would be added to the decimal degrees typed next.
            for (const char* field : {"LatMinEdit", "LatSecEdit"}) Child<QLineEdit>(dialog, field).clear();
            auto& latitude = Child<QLineEdit>(dialog, "LatDegEdit");
            for (const QString& typed : row.TypedLatitudes) {
                latitude.clear();
                QTest::keyClicks(&latitude, decimal(typed));
            }
            shown = altitude.text();
            ticked = Child<QCheckBox>(dialog, "AltitudeCheckBox").isChecked();
            Screenshot(dialog, "waypoint_altitude_followed");
        });
        TCvnWP* waypoint = nullptr;
        if (row.Recorded) {
            waypoint = &Library.AddWaypoint(nullptr, "Camp", {43.7, 7.4}, *row.Recorded);
            Window.EditWaypointProperties(*waypoint);
        } else {
            Window.NewWaypoint({43.5, 7.4});
            // Stops the test before front() is called on an empty list. The count is 1 only
            // because each row deletes its waypoint at the end.
            ASSERT_EQ(Library.ItemCount(), 1);
            waypoint = Library.AllItems().front();
        }
        Settle();
        EXPECT_DOUBLE_EQ(waypoint->Altitude, row.Stored);
        EXPECT_DOUBLE_EQ(waypoint->Location().Latitude, row.TypedLatitudes.back().toDouble());
        EXPECT_EQ(shown, decimal(row.Shown));
        // The tick tells a known height from an unknown one where the text cannot: "0.0" is shown
        // both at sea, where 0 is known and ticked, and beyond the model, where the box is clear.
        EXPECT_EQ(ticked, IsKnownValue(row.Stored));
        Library.DeleteWaypoint(*waypoint);
    }
}

// The receiver's own icons stand raised, as buttons, before the flat generic ones; hidden files are no icons; the icon
// that the waypoint has counts as chosen, so that its receiver number is worked out again on OK.
TEST_F(WaypointsWindow, TheIconPageRaisesTheReceiversIconsAndTakesTheCurrentOnesNumber) {
    for (TWaypointIconInstaller icons; icons.Step();) {
    }
    DeviceIconSubfolder.Set(R"(Garmin\Garmin\)");
    // A copy of a real icon, so only its hidden name can keep it off the page.
    CopyFileSafely(GetIconsFolder() + "00000000.BMP", GetIconsFolder() + ".hidden.BMP");
    TCvnWP& waypoint = Add("Harbour", "Waypoints");
    waypoint.SetIconFile(R"(Garmin\Garmin\00007.BMP)");
    // A number that does not fit file 00007.BMP. The script changes nothing in the dialog, so a 7
    // afterwards can only have been worked out from the file on OK.
    waypoint.IconIndex = 99;
    Window.SelectWaypoint(waypoint);
    QList<bool> raised;
    QStringList names;
    User.Accept("SelectIconDlg", [&](QDialog& dialog) {
        const auto& icons = Child<QListWidget>(dialog, "IconList");
        for (int row = 0; row < icons.count(); ++row) {
            // The item keeps its raised flag under UserRole + 1, and its tool tip is the icon's
            // file name with the subfolder.
            raised << icons.item(row)->data(Qt::UserRole + 1).toBool();
            names << icons.item(row)->toolTip();
        }
        Child<QTabWidget>(dialog, "Pages").setCurrentIndex(1);
        Screenshot(dialog, "waypoint_icons_raised");
    });
    Press(Window, "EditButton");
    Settle();
    // An empty list would pass the loop below without a single check.
    ASSERT_FALSE(names.isEmpty());
    for (int row = 0; row < names.size(); ++row)
        EXPECT_EQ(raised[row], names[row].startsWith(R"(Garmin\Garmin\)")) << qPrintable(names[row]);
    // Both kinds must be present, or the comparison in the loop would have tested only one side of
    // the rule.
    EXPECT_TRUE(raised.contains(true) && raised.contains(false));
    EXPECT_FALSE(names.contains(".hidden.BMP"));
    EXPECT_EQ(waypoint.IconIndex, 7);
}

TEST_F(WaypointsWindow, TheCommentLabelEndsAtTheFirstBreakOrNul) {
    // The second comment is put together with QChar(0), because a NUL inside a plain literal would
    // end the text there and "padding" would be lost.
    const std::pair<const char*, QString> comments[] = {{"Harbour", "Sheltered\r\nsecond line"},
                                                        {"Bay", QString("Sheltered") + QChar(0) + "padding"}};
    for (const auto& [name, comment] : comments) {
        TCvnWP& waypoint = Add(name);
        waypoint.SetComment(comment);
        Window.SelectWaypoint(waypoint);
        Settle();
        EXPECT_EQ(Child<QLabel>(Window, "CommentLabel").text(), "Sheltered") << name;
    }
}

TEST_F(WaypointsWindow, SetsFlagsMovesAndDeletesSeveral) {
    TManualClock clock;
    TCvnWP& a = Add("A");
    TCvnWP& b = Add("B");
    // The waypoint added here opens the folder and also takes the name "A" in it, which sets up
    // the name clash for the drop.
    TFolder& trip = *Library.FolderOf(&Add("A", R"(Waypoints\Trip)"));
    a.SetLocked(true);
    Window.Browser().Select({&a, &b});
    clock.Advance(std::chrono::milliseconds(100));
    // Only one of the two is locked, so the box shows the mixed state. Pressing it from there
    // locks both.
    EXPECT_EQ(Child<QCheckBox>(Window, "LockedCheckBox").checkState(), Qt::PartiallyChecked);
    Press(Window, "LockedCheckBox");
    EXPECT_TRUE(a.Locked() && b.Locked());

    Window.Browser().Drop(TLibraryDrag(Library, {&a, &b}), trip);
    // "A" is already taken in the folder, so the one moved in becomes "A(001)".
    EXPECT_EQ(Library.PathOf(&a), R"(\Waypoints\Trip\A(001))");
    Window.Browser().Select({&a, &b});
    clock.Advance(std::chrono::milliseconds(100));
    User.Message("Delete Waypoints?", QMessageBox::Yes);
    Press(Window, "DeleteButton");
    // Three waypoints less the two selected ones leaves the "A" that was in the folder from the
    // start.
    EXPECT_EQ(Library.ItemCount(), 1);
}

/// Another window or the handheld's folder deletes one of the dragged waypoints before the drop, and new ones are
/// made meanwhile, of which one may be placed in memory where the deleted one was.
TEST_F(WaypointsWindow, ADropMovesOnlyTheDraggedWaypointsThatAreStillThere) {
    TCvnWP& gone = Add("Gone");
    TCvnWP& kept = Add("Kept");
    TFolder& trip = *Library.FolderOf(&Add("A", R"(Waypoints\Trip)"));
    // The drag is made while both waypoints exist and outlives one of them. If it went by address
    // alone, the drop could take a new waypoint for the deleted one.
    const TLibraryDrag drag(Library, {&gone, &kept});
    Library.DeleteWaypoint(gone);
    for (int number = 1; number <= 6; ++number) Add(QString("New%1").arg(number));
    Window.Browser().Drop(drag, trip);
    EXPECT_EQ(Library.PathOf(&kept), R"(\Waypoints\Trip\Kept)");
    // Exactly New1 to New6: "Gone" is deleted and "Kept" has moved to the other folder.
    EXPECT_EQ(Library.MainFolder().ItemIds().size(), 6u) << "the new waypoints stay where they were made";
}

TEST_F(WaypointsWindow, TheFirstSelectedWaypointComesToTheFrontAlsoAmongSeveral) {
    TManualClock clock;
    TCvnWP& a = Add("A");
    TCvnWP& b = Add("B");
    QStringList raised;
    QObject::connect(&Window, &TCvnWPForm::OnWaypointSelected,
                     [&raised](TCvnWP& waypoint) { raised << waypoint.Name(); });
    // A single selection is announced without the clock moving; the selection of two below is
    // announced only after 100 ms.
    Window.Browser().Select({&b});
    EXPECT_EQ(raised, QStringList{"B"}) << "at once";
    // Given as B, A, yet A is announced, because the order of the list decides and not the order
    // of selecting.
    Window.Browser().Select({&b, &a});
    clock.Advance(std::chrono::milliseconds(100));
    EXPECT_EQ(raised, (QStringList{"B", "A"})) << "the first in the list, once the details catch up";
}

TEST_F(WaypointsWindow, SearchGoesOnIntoLaterFolders) {
    TCvnWP& first = Add("Base Camp");
    Add("Nothing", R"(Waypoints\A)");
    TCvnWP& second = Add("Lake", R"(Waypoints\B)");
    second.Description = "Good camping";
    // The blanks around the word are ignored, and so is its case.
    Child<QLineEdit>(Window, "SearchEdit").setText(" CAMP ");
    // The first press finds the name "Base Camp", the second passes folder A and finds "camping"
    // in a description in folder B. The third finds nothing further and stays there instead of
    // starting again at the top.
    for (TCvnWP* expected : {&first, &second, &second}) {
        Press(Window, "FindAction");
        EXPECT_THAT(Window.SelectedWaypoints(), ElementsAre(expected));
    }
    EXPECT_EQ(Child<QPlainTextEdit>(Window, "DescriptionMemo").textCursor().selectedText(), "camp");
}

TEST_F(WaypointsWindow, ADropGoesOnAfterAFileThatFails) {
    TCvnWP& waypoint = Add("A");
    Window.SelectWaypoint(waypoint);
    QStringList handedOn;
    QObject::connect(&Window, &TCvnWPForm::OnImportFile, [&](const QString& path) { handedOn << path; });
    QMimeData data;
    // Each file takes another path: the missing photo gives a message, the real one is linked to
    // the selected waypoint, and the .wpt file is only passed on by signal, so it need not exist.
    data.setUrls({QUrl::fromLocalFile(HomePath("gone.jpg")), QUrl::fromLocalFile(WritePhoto("plain.jpg")),
                  QUrl::fromLocalFile(HomePath("more.wpt"))});
    // The same drop also carries a point with height 300, which becomes the last waypoint in the
    // library.
    SetDraggedPoints(data, {{{1, 2}, 300}});
    User.Message("gone.jpg");
    Window.Browser().Drop(data, Library.MainFolder());
    EXPECT_THAT(waypoint.Links(), ElementsAre(HomePath("plain.jpg")));
    EXPECT_THAT(handedOn, ElementsAre(HomePath("more.wpt")));
    EXPECT_EQ(Library.AllItems().back()->Altitude, 300);
}

// Find Map wants exactly one selected row, by its button and by the list's menu; of several selected rows, a dropped
// file goes to the one that has the focus. A file that can be linked to nothing is named.
TEST_F(WaypointsWindow, SeveralSelectedRowsActOnTheFocusedOne) {
    TManualClock clock;
    TCvnWP& a = Add("A");
    TCvnWP& b = Add("B");
    Window.Browser().Select({&a, &b});
    QItemSelectionModel& selection = *Window.Browser().ItemView().selectionModel();
    // NoUpdate moves the focus to B and leaves both rows selected. Without it the selection itself
    // would change.
    selection.setCurrentIndex(Window.Browser().List().index(Window.Browser().List().RowOf(&b), 0),
                              QItemSelectionModel::NoUpdate);
    clock.Advance(std::chrono::milliseconds(100));
    Screenshot(Window, "waypoints_several_selected");
    EXPECT_FALSE(Window.findChild<QAction*>("FindMapAction")->isEnabled());
    // Stays empty if no menu opens or the item is not in it, and an empty optional does not equal
    // false, so the check below fails then too.
    std::optional<bool> offered;
    // Queued before the menu is requested, because an open menu runs its own event loop. The timer
    // fires inside that loop, reads the item and closes the menu, which lets the request return.
    QTimer::singleShot(0, [&offered] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        if (auto* item = menu->findChild<QAction*>("FindMapItem")) offered = item->isEnabled();
        menu->close();
    });
    emit Window.Browser().ItemMenuRequested(Window.mapToGlobal(QPoint(10, 10)));
    EXPECT_EQ(offered, false);

    QMimeData photo;
    photo.setUrls({QUrl::fromLocalFile(WritePhoto("plain.jpg"))});
    Window.Browser().Drop(photo, Library.MainFolder());
    EXPECT_TRUE(a.Links().isEmpty());
    EXPECT_THAT(b.Links(), ElementsAre(HomePath("plain.jpg")));
    Window.Browser().Select({});
    User.Message("plain.jpg: No Georeferencing Information, and no waypoint is selected to link it to");
    Window.Browser().Drop(photo, Library.MainFolder());
    EXPECT_TRUE(User.Finished());
}

// While the fix is lost the receiver's last position still stands; the map's middle serves only before any fix.
TEST_F(WaypointsWindow, ANewWaypointLiesWhereTheReceiverWasLast) {
    auto& viewCentre = GetAppProfile().GetViewCentreHandler;
    // The profile is shared beyond this test, so the old handler is kept and put back at the end.
    const auto kept = std::exchange(viewCentre, [] { return TLatLong{10, 20}; });
    // Accepts the dialog as it opens, so the position is the one the window proposed. The new
    // waypoint is selected afterwards, which is how it is found.
    const auto made = [this] {
        User.Accept("SelectIconDlg");
        Press(Window, "NewButton");
        return Window.SelectedWaypoints().at(0)->Location();
    };
    EXPECT_EQ(made(), (TLatLong{10, 20}));
    Watch.CheckProximityAlarms({47.5, 8.25});
    Watch.LoseFix();
    EXPECT_EQ(made(), (TLatLong{47.5, 8.25}));
    // Once the receiver is closed, the middle of the map again.
    Watch.ForgetPosition();
    EXPECT_EQ(made(), (TLatLong{10, 20}));
    viewCentre = kept;
}

TEST_F(WaypointsWindow, LinksOpenSafely) {
    QStringList played;
    // Replaces the program's sound player with one that only notes the paths, so the contents of
    // bell.wav do not matter. The old player is put back at the end.
    const TSoundPlayer before = SetSoundPlayer([&](const QString& path) { played << path; });
    const QString sound = WriteHomeFile("bell.wav", "RIFF");
    const QString script = WriteHomeFile("run.sh", "#!/bin/sh\n");
    RaiseProximityAlarm("Bell", {HomePath("gone.jpg"), script, sound, WritePhoto("view.jpg")}, &Window);
    EXPECT_THAT(played, ElementsAre(sound));
    EXPECT_EQ(Child<QWidget>(Window, "JpegForm").size(), QSize(320, 200));
    auto& notice = Child<QMessageBox>(Window, "ProximityNotice");
    EXPECT_TRUE(notice.isVisible());
    // The notice gives one line to each link that was not opened, in the order of the links. The
    // sound and the picture after them are opened all the same.
    EXPECT_TRUE(notice.informativeText().contains("gone.jpg\n" + script + " was not opened"))
        << notice.informativeText().toStdString();
    // The notice is a child of the window. If it stayed, the lookups below could find it in place
    // of the new one.
    delete &notice;

    // An alarm is never silent: without a link that plays, the program's own sound and a notice.
    for (const QStringList& links : {QStringList(), QStringList{HomePath("gone.wav")}, QStringList{script}}) {
        played.clear();
        RaiseProximityAlarm("Buoy", links, &Window);
        // Compares the file name when exactly one sound was played; otherwise the joined paths, so
        // that a failure shows what was played.
        EXPECT_EQ(played.size() == 1 ? FileNameOf(played[0]) : played.join(' '), "alarm.wav")
            << links.join(' ').toStdString();
        auto& silent = Child<QMessageBox>(Window, "ProximityNotice");
        EXPECT_TRUE(silent.isVisible());
        EXPECT_EQ(silent.text(), "Proximity alarm: Buoy is near.");
        delete &silent;
    }

    played.clear();
    // When the user opens the links, a missing file does not keep the sound after it from playing,
    // but a script throws.
    OpenWaypointAttachments({HomePath("gone.jpg"), sound}, &Window);
    EXPECT_THAT(played, ElementsAre(sound));
    EXPECT_THROW(OpenWaypointAttachments({script}, &Window), ECorvane);
    // The links page makes the same check.
    TCvnWP& waypoint = Add("Camp");
    waypoint.AddLinks({script});
    Window.SelectWaypoint(waypoint);
    auto& links = Child<QTreeWidget>(Window, "LinksList");
    // The button acts on the current item of the list, so one has to be set first.
    links.setCurrentItem(links.topLevelItem(0));
    User.Message(script + " was not opened");
    Press(Window, "DisplayButton");
    EXPECT_TRUE(User.Finished());
    EXPECT_TRUE(IsWebAddress("HTTPS://example.org"));
    SetSoundPlayer(before);
}
