/*
 * Drives the tracks window, the track explorer, the option dialogs and the route selection as a
 * user would, through child widgets found by name, and then checks the library, track or setting
 * behind them. A dialog blocks the call that opens it, so its answer is queued in the script
 * before the button is pressed, in the order in which the dialogs will come. Settle lets pending
 * window events run, such as the closing of an explorer after a deletion, before a result is read.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDragMoveEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QSpinBox>
#include <QTest>
#include <QToolBar>

#include "core/commands.h"
#include "core/objects/base_route.h"
#include "core/ui/color_button.h"
#include "core/ui/library_browser.h"
#include "geodesy/entry/measurement_edits.h"
#include "libraries/formats/ui/asking_formats.h"
#include "libraries/line_defaults.h"
#include "libraries/tracks/ui/tool_dialogs.h"
#include "libraries/tracks/ui/tracks_window.h"
#include "libraries/ui/line_options.h"
#include "libraries/ui/select_route_dialog.h"
#include "support/dialog_script.h"
#include "support/test_support.h"

namespace {

using testing::AllOf;
using testing::HasSubstr;

class TracksWindow : public testing::Test {
protected:
    TracksWindow() {
        for (int index = 0; index < 8; ++index) {
            // The points form an L: 0 to 4 go north from 47.000 to 47.004, 4 to 7 east from 8.004
            // to 8.007. Points 0, 4 and 7 alone hold the shape, which is why a reduction gives 3.
            TCvnTrackPoint point = TrackPointAt({47 + 0.001 * std::min(index, 4), 8 + 0.001 * std::max(index, 4)});
            point.Time = 45000 + index / 1440.0;
            Track.Add(point);
        }
        Window.Present();
    }

    // The row is selected first, because the menu offers more for a selected point. The request is
    // emitted directly, 2 pixels into the row, and the menu is closed by hand. An item that opens
    // a dialog needs its answer queued before this call.
    void ChooseFromMenu(TTrackExplorer& explorer, int row, const QString& item) {
        explorer.Grid().SelectPoint(row);
        emit explorer.Grid().customContextMenuRequested({5, explorer.Grid().rowViewportPosition(row) + 2});
        Press(explorer, item);
        Child<QWidget>(explorer, "GridPopupMenu").close();
        Settle();
    }

    TDialogScript User;
    TTrackLibrary Library;
    TCommandRegistry Commands;
    // Declared after Library and Commands, which it is given, so that it is destroyed before them.
    TGPSTrackForm Window{Library, Commands, nullptr};
    TCvn3Track& Track = Library.NewTrackInSelectedFolder("Morning walk");
};

TEST_F(TracksWindow, TheExplorerOpensBelowTheWindowOrAboveItWhereTheScreenEnds) {
    const QRect screen = Window.screen()->availableGeometry();
    struct TCase {
        int Top;
        bool Below;
    };
    // The window is 120 high. Near the top there is ample room under it; 150 above the bottom
    // leaves about 30, so the explorer has to go above.
    for (const TCase& c : {TCase{screen.top() + 10, true}, TCase{screen.bottom() - 150, false}}) {
        Window.resize(300, 120);
        // At 300 wide and 200 from the right edge, the window itself sticks out of the screen; the
        // explorer must not.
        Window.move(screen.right() - 200, c.Top);
        Settle();
        TCvn3Track& track = Library.NewTrackInSelectedFolder("Evening walk");
        track.Add(TrackPointAt({47, 8}));
        const TTrackExplorer& explorer = Window.ShowTrackExplorer(track);
        const QRect window = Window.frameGeometry(), placed = explorer.frameGeometry();
        EXPECT_EQ(placed.top() > window.top(), c.Below) << c.Top;
        EXPECT_LE(placed.right(), screen.right()) << "kept on the screen";
        EXPECT_GE(placed.top(), screen.top());
        // Deleting the track closes its explorer, so the next round opens a new one that is placed
        // afresh.
        Library.DeleteTrack(&track);
        Settle();
    }
}

// The menu always offers the selections and Delete Point, the latter disabled while nothing is selected.
TEST_F(TracksWindow, TheGridMenuOpensOnAnEmptyTrackAndWithoutASelection) {
    TCvn3Track& empty = Library.NewTrackInSelectedFolder("Empty");
    // A double click on the empty row finds no point to show, and says nothing.
    emit Window.ShowTrackExplorer(empty).Grid().doubleClicked(
        Window.ShowTrackExplorer(empty).Grid().model()->index(0, 0));
    for (TCvn3Track* track : {&empty, &Track}) {
        TTrackExplorer& explorer = Window.ShowTrackExplorer(*track);
        explorer.Grid().clearSelection();
        emit explorer.Grid().customContextMenuRequested({5, 5});
        auto& menu = Child<QMenu>(explorer, "GridPopupMenu");
        QStringList items;
        for (const QAction* action : menu.actions()) {
            if (!action->isSeparator()) items << action->objectName();
        }
        // EditPoint and ToggleSegment, which other tests choose with a row selected, are absent
        // here.
        EXPECT_EQ(items.join(' ').toStdString(), "SelectAll SelectPoint DeletePoint") << track->Name.toStdString();
        EXPECT_FALSE(Child<QAction>(menu, "DeletePoint").isEnabled());
        menu.close();
        Settle();
        EXPECT_EQ(explorer.Grid().model()->rowCount(), track == &empty ? 1 : 8) << "an empty track shows one empty row";
    }
}

// Export and print, which other folders add, say what they act on, and a gap parts them from the rest once there.
TEST_F(TracksWindow, TheExportAndPrintToolsSayTrack) {
    TTrackExplorer& explorer = Window.ShowTrackExplorer(Track);
    const QAction& gap = *Child<QToolBar>(explorer, "ToolBar").actions().first();
    ASSERT_TRUE(gap.isSeparator());
    EXPECT_FALSE(gap.isVisible()) << "no gap leads a bar without file tools";
    // Object name and caption are the same word here, so the phrases in the tool tips cannot come
    // from the caller.
    for (const char* name : {"ExportButton", "PrintButton"})
        explorer.AddFileTool(explorer.MakeTool(name, name, {}, [] {}));
    EXPECT_TRUE(gap.isVisible());
    EXPECT_EQ(Child<QAction>(explorer, "ExportButton").toolTip(), "Export Track");
    EXPECT_EQ(Child<QAction>(explorer, "PrintButton").toolTip(), "Print Track");
}

TEST_F(TracksWindow, ReducesUndoesSplitsAndInverts) {
    TTrackExplorer& explorer = Window.ShowTrackExplorer(Track);
    // The dialog works out the reduction on its own button and tells the result in the label,
    // before it is accepted and the track changes.
    User.Accept("TrackReduceDlg", [](QDialog& dialog) {
        Press(dialog, "ReduceButton");
        EXPECT_EQ(Child<QLabel>(dialog, "ReducedLabel").text(), "3");
    });
    Press(explorer, "ReduceButton");
    EXPECT_EQ(Track.Count(), 3);
    // What was recorded since the reduction outlasts the undo.
    Track.Add(TrackPointAt({47.005, 8.008}));
    // The undo puts the original 8 points back and keeps the new one, 9 in all, where restoring
    // the old list alone would give 8.
    Press(explorer, "UndoButton");
    EXPECT_EQ(Track.Count(), 9);

    // Point 3 now starts a segment of points 3 to 8. Inverted, these become 0 to 5 and the former
    // 0 to 2 follow as 6 to 8, so the start is found at 6.
    ChooseFromMenu(explorer, 3, "ToggleSegment");
    Press(explorer, "InvertButton");
    EXPECT_TRUE(Track.IsSegmentStart(6));
    Screenshot(explorer, "track_explorer");

    explorer.Grid().SelectPoint(6);
    // The question counts points from 1, the grid from 0.
    User.Message("Delete point 7?");
    QTest::keyClick(&explorer.Grid(), Qt::Key_Delete);
    EXPECT_EQ(Track.Count(), 8);
    // The deleted point started a segment. The next one moves up to 6 and must take over the
    // start, or the two segments would run together.
    EXPECT_TRUE(Track.IsSegmentStart(6));
}

TEST_F(TracksWindow, TheReduceWindowOfATrackDeletedWhileItIsOpenReducesNothing) {
    TTrackExplorer& explorer = Window.ShowTrackExplorer(Track);
    // The callback closes this dialog itself, after deleting the track under it.
    User.Handle("TrackReduceDlg", [this](QDialog& dialog) {
        Library.DeleteTrack(&Track);
        Settle();
        EXPECT_FALSE(dialog.isVisible()) << "closed with its track";
        // Reached if the dialog outlived its track; pressing then shows what it would do. The
        // reject ends the dialog in either case, so the test cannot hang on it.
        if (dialog.isVisible()) Press(dialog, "ReduceButton");
        dialog.reject();
    });
    Press(explorer, "ReduceButton");
    EXPECT_TRUE(User.Finished());
    EXPECT_EQ(Library.ItemCount(), 0);
}

TEST_F(TracksWindow, PointsChosenBeforeTheOrganiserReplacedTheTrackAreNeitherDeletedNorEdited) {
    TTrackExplorer& explorer = Window.ShowTrackExplorer(Track);
    // A copy, because replace overwrites the points it is taken from.
    const std::vector<TCvnTrackPoint> before(Track.Points().begin(), Track.Points().end());
    // The organiser's synchronisation puts other points in while the question or the dialog stands.
    std::vector<TCvnTrackPoint> expected;
    const auto replace = [&] {
        Track.SetPoints({before.rbegin(), before.rend()});
        // Read back from the track, so that anything SetPoints works out itself is part of the
        // comparison.
        expected.assign(Track.Points().begin(), Track.Points().end());
    };
    // Ok is clicked after the exchange: the user did agree, but to deleting another point than the
    // one now at row 2.
    User.Handle("MessageBox", [&](QDialog& box) {
        replace();
        static_cast<QMessageBox&>(box).button(QMessageBox::Ok)->click();
    });
    explorer.Grid().SelectPoint(2);
    QTest::keyClick(&explorer.Grid(), Qt::Key_Delete);
    EXPECT_TRUE(std::ranges::equal(Track.Points(), expected)) << "deleted";
    // This second replace puts in the same reversed points that the track already holds. The edit
    // must be dropped even so, which a comparison of point values would not bring about.
    User.Accept("TrackPointEditDlg", [&](QDialog& dialog) {
        replace();
        Child<TCvnDistEdit>(dialog, "AltitudeEdit").SetDistance(440);
    });
    ChooseFromMenu(explorer, 2, "EditPoint");
    EXPECT_TRUE(User.Finished());
    EXPECT_TRUE(std::ranges::equal(Track.Points(), expected)) << "edited";
}

TEST_F(TracksWindow, EditsAPointAndTakesDroppedRows) {
    TTrackExplorer& explorer = Window.ShowTrackExplorer(Track);
    // The whole point is compared later, so the dialog may change nothing but the altitude, not
    // even by rounding a value it displays.
    TCvnTrackPoint expected = Track.GetPoint(2);
    expected.Altitude = 440;
    User.Accept("TrackPointEditDlg", [](QDialog& dialog) {
        Child<TCvnDistEdit>(dialog, "AltitudeEdit").SetDistance(440);
        Screenshot(dialog, "track_point");
    });
    ChooseFromMenu(explorer, 2, "EditPoint");
    EXPECT_EQ(Track.GetPoint(2), expected);

    // The two points go in before row 3 and become 3 and 4. The first has to start a segment,
    // although it was not made as a start.
    explorer.Grid().Drop(TPointsDrag({TrackPointAt({1, 1}), TrackPointAt({2, 2})}), 3);
    EXPECT_TRUE(Track.IsSegmentStart(3));
    EXPECT_EQ(Track.GetPoint(4).Location, (TLatLong{2, 2}));
    // Closing the explorer must also clear what the library holds as picked.
    explorer.close();
    Settle();
    EXPECT_FALSE(Library.Picked());
}

TEST_F(TracksWindow, RowsDraggedOverTheGridSelectTheRowUnderTheMouseAndBelowTheRowsTheLast) {
    TTrackExplorer& explorer = Window.ShowTrackExplorer(Track);
    explorer.resize(explorer.width(), 600);
    Settle();
    TCvnTrackGrid& grid = explorer.Grid();
    const TPointsDrag dragged({TrackPointAt({1, 1})});
    struct TCase {
        int Y;
        int Selected;
    };
    // The lower edge of the last row; a position below it belongs to no row and has to count as
    // row 7.
    const int last = grid.rowViewportPosition(7) + grid.rowHeight(7);
    ASSERT_LT(last + 20, grid.viewport()->height()) << "room below the rows";
    for (const TCase& c : {TCase{grid.rowViewportPosition(2) + 2, 2}, TCase{last + 20, 7}}) {
        // Starts from row 0, so that a selection left over from the round before cannot pass for
        // the result.
        grid.SelectPoint(0);
        const QPoint at(20, c.Y);
        // The events go to the viewport in the order of a real drag: enter, move, leave. Nothing
        // is dropped, and the row stays selected after the leave.
        QDragEnterEvent enter(at, Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(grid.viewport(), &enter);
        QDragMoveEvent move(at, Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(grid.viewport(), &move);
        QDragLeaveEvent leave;
        QApplication::sendEvent(grid.viewport(), &leave);
        ASSERT_TRUE(grid.Selection()) << c.Y;
        EXPECT_EQ(grid.Selection()->First, c.Selected) << c.Y;
        EXPECT_EQ(grid.Selection()->Last, c.Selected) << c.Y;
    }
}

TEST_F(TracksWindow, RefusesClashesAndClosesTheExplorerOfADeletedTrack) {
    TCvn3Track& other = Library.NewTrackInSelectedFolder("Other");
    TFolder& folder = Library.AddSubFolder(Library.RootFolder());
    // The same name as Other but for case, waiting in the folder onto which the tracks are dropped
    // below.
    Library.AddNamedTrack(folder, "OTHER");
    Library.SetActiveTrack(&Track);
    Window.SelectTrack(Track);
    Screenshot(Window, "tracks_window");
    try {
        Window.Browser().RenameItem(&other, "morning WALK");
        ADD_FAILURE() << "a taken name was given";
    } catch (const ECorvane& error) {
        EXPECT_STREQ(error.what(), "A track with this name already exists");
    }

    // A QPointer turns null when the explorer is deleted, so the last check can still ask for it.
    const QPointer explorer(&Window.ShowTrackExplorer(Track));
    explorer->Grid().SelectPoint(1);
    // One clash does not stop the drop: Other is refused because of OTHER, while Morning walk
    // moves and its explorer's title follows the new path.
    User.Message("Other: Track Already Exists");
    Window.Browser().Drop(TLibraryDrag(Library, {&other, &Track}), folder);
    EXPECT_EQ(explorer->windowTitle(), "\\Tracks\\New Folder\\Morning walk");

    Library.SetCurrentFolder(folder);
    // The folder's question comes first, then the one for the active track. OTHER and Morning walk
    // go with the folder, so the Other in the root folder is the one that remains.
    User.Message("all subfolders", QMessageBox::Yes).Message("Delete Active Track");
    emit Window.Browser().DeleteFolderRequested();
    EXPECT_EQ(Library.ItemCount(), 1);
    EXPECT_FALSE(explorer || Library.ActiveTrack() || Library.Picked());
}

// The track being recorded is deleted from the list only after the same warning as its folder's: Cancel keeps it and
// the tracks selected with it. Another track goes after the plain question.
TEST_F(TracksWindow, DeletingTheTrackBeingRecordedWarnsOfIt) {
    TCvn3Track& other = Library.NewTrackInSelectedFolder("Other");
    Library.SetActiveTrack(&Track);
    Window.Browser().Select({&Track, &other});
    // Nothing may be deleted between the two questions, or Cancel would come too late for Other.
    User.Message("Delete the selected tracks?", QMessageBox::Yes).Message("Delete Active Track", QMessageBox::Cancel);
    Press(Window, "TrashButton");
    // Stops the test if an answer was left over, since it would otherwise meet the wrong question
    // in the next step.
    ASSERT_TRUE(User.Finished());
    EXPECT_EQ(Library.ItemCount(), 2);
    EXPECT_EQ(Library.ActiveTrack(), &Track);

    Window.SelectTrack(other);
    User.Message("Delete the selected track?", QMessageBox::Yes);
    Press(Window, "TrashButton");
    ASSERT_TRUE(User.Finished()) << "no warning for a track that is not recorded";
    EXPECT_EQ(Library.ItemCount(), 1);

    Window.SelectTrack(Track);
    User.Message("Delete the selected track?", QMessageBox::Yes).Message("Delete Active Track", QMessageBox::Ok);
    Press(Window, "TrashButton");
    ASSERT_TRUE(User.Finished());
    EXPECT_EQ(Library.ItemCount(), 0);
    EXPECT_EQ(Library.ActiveTrack(), nullptr);
}

TEST_F(TracksWindow, ExportsShapesOfSegmentsOrOfWholeTracks) {
    // This makes two segments, points 0 to 3 and 4 to 7: two features when kept apart, one when
    // joined.
    Track.SetSegmentStart(4);
    const auto summary = [](const char* name) {
        // ogrinfo, a tool of GDAL, reads the files independently of the exporter; -al takes all
        // layers and -so gives the summary alone.
        return RunTool("ogrinfo", {"-al", "-so", HomePath(name)}).toStdString();
    };
    // The name is given without an extension, yet apart.shp is read below, so the export has to
    // add it.
    User.File(HomePath("apart"), "Shape", [](QDialog& dialog) {
        EXPECT_EQ(Child<QComboBox>(dialog, "ElementTypeBox").currentText(), "Lines");
        EXPECT_FALSE(Child<QCheckBox>(dialog, "JoinSegmentsBox").isChecked());
    });
    ExportTracksAsShapes(&Window, {.Tracks = {&Track}});
    EXPECT_THAT(summary("apart.shp"), AllOf(HasSubstr("Line String"), HasSubstr("Feature Count: 2")));

    User.File(HomePath("joined"), "Shape", [](QDialog& dialog) {
        Child<QComboBox>(dialog, "ElementTypeBox").setCurrentIndex(1);
        Child<QCheckBox>(dialog, "JoinSegmentsBox").setChecked(true);
        Screenshot(dialog, "save_shape");
    });
    ExportTracksAsShapes(&Window, {.Tracks = {&Track}});
    EXPECT_THAT(summary("joined.shp"), AllOf(HasSubstr("Polygon"), HasSubstr("Feature Count: 1")));
}

TEST_F(TracksWindow, RefusesTheCharactersOfPathsInATypedName) {
    Window.SelectTrack(Track);
    Window.Browser().EditItemName(&Track);
    // The name is typed into a line edit inside the item view, so it is looked up after
    // EditItemName has opened it.
    auto* editor = Window.Browser().ItemView().findChild<QLineEdit*>();
    ASSERT_TRUE(editor);
    // Without this the typed text would be put into the old name instead of replacing it.
    editor->selectAll();
    QTest::keyClicks(editor, "Dawn*/:?\\ walk");
    QTest::keyClick(editor, Qt::Key_Return);
    Settle();
    EXPECT_EQ(Library.NameOf(&Track), "Dawn walk");
}

TEST(LineOptions, LimitsKeepTheirValuesWhileSwitchedOff) {
    TDialogScript user;
    user.Accept("TrackSettingsDlg", [](QDialog& dialog) {
        // The values are entered while the limits are on; the presses that follow switch both off.
        Child<QSpinBox>(dialog, "IntervalEdit").setValue(30);
        Child<TCvnDistEdit>(dialog, "MinDistEdit").SetDistance(0);
        Press(dialog, "IntervalCheckBox");
        Press(dialog, "MinDistCheckBox");
        Screenshot(dialog, "track_options");
    });
    // The second run accepts the dialog untouched: it has to read the negative values and store
    // them again without shifting them further.
    user.Accept("TrackSettingsDlg").Accept("RouteSettingsDlg", [](QDialog& dialog) {
        Child<QComboBox>(dialog, "MoveWaypointsComboBox").setCurrentText("Always");
        Screenshot(dialog, "route_options");
    });
    TTrackSettingsDlg(nullptr).Execute();
    TTrackSettingsDlg(nullptr).Execute();
    TRouteSettingsDlg(nullptr).Execute();
    // A limit switched off is stored as -(value + 1): 30 becomes -31 and 0 becomes -1. Without the
    // added 1, a distance of 0 would read the same on and off.
    EXPECT_EQ(TrackDefaults::Interval.Get(), -31);
    EXPECT_EQ(TrackDefaults::MinDistance.Get(), -1);
    EXPECT_EQ(RouteMoveWaypoints.Get(), MoveWaypoints::Always);
}

TEST(LineOptions, AFreshInstallDrawsBlueTracksAndRedRoutesWithNumberedPoints) {
    // Red is in the lowest byte, so 0xFF0000 is blue, 0x0000FF red and 0x000080 a darker red.
    EXPECT_EQ(TrackDefaults::Style.Get(), (TStoredLineStyle{0xFF0000, 0xFF0000, 2, 4}));
    EXPECT_EQ(RouteDefaults::Style.Get(), (TStoredLineStyle{0x0000FF, 0x000080, 2, 6}));
    EXPECT_FALSE(TrackDefaults::Record.Get());
    TDialogScript user;
    user.Accept("RouteSettingsDlg", [](QDialog& dialog) {
        EXPECT_TRUE(Child<QCheckBox>(dialog, "LabelCheckBox").isChecked());
        // The index is compared with the enum's number, so the entries of the box must keep the
        // order of LabelBackground.
        EXPECT_EQ(Child<QComboBox>(dialog, "LabelStyleComboBox").currentIndex(),
                  static_cast<int>(RouteDefaults::LabelBackground::Outline));
        EXPECT_EQ(Child<TColorButton>(dialog, "BackgroundColorButton").Color(), QColor(Qt::white));
    });
    TRouteSettingsDlg(nullptr).Execute();
}

TEST(SelectRoute, GivesTheSelectedRouteAndLeavesTheCurrentFolder) {
    // The tree reads and sets the names of its items through these two functions.
    TItemTree<TCvnBaseRoute> routes([](const TCvnBaseRoute& route) { return route.Name; },
                                    [](TCvnBaseRoute& route, const QString& name) { route.Name = name; });
    TCvnBaseRoute& route = routes.Add(routes.FolderOfPath("Routes\\A"), std::make_shared<TCvnBaseRoute>());
    // The current folder is B while the route lies in A, so selecting the route leads the dialog
    // away from the current folder.
    routes.SetCurrentFolder(routes.FolderOfPath("Routes\\B"));
    {
        TCvnSelectRouteDlg dialog(nullptr, routes);
        EXPECT_EQ(dialog.SelectedRoute(), nullptr);
        Child<TLibraryBrowser>(dialog, "Browser").Select({&route});
        // The pointer leads to the route in the tree itself, not to a copy.
        EXPECT_EQ(dialog.SelectedRoute(), &route);
    }
    // The dialog is destroyed by now, so neither the selection in it nor its end may have made A
    // current.
    EXPECT_EQ(routes.CurrentFolder()->Name(), "B");
}

}  // namespace
