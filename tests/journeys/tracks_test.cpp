#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include "core/ui/library_browser.h"
#include "libraries/routes/route_library.h"
#include "libraries/routes/ui/route_explorer.h"
#include "libraries/routes/ui/routes_window.h"
#include "libraries/tracks/ui/track_explorer.h"
#include "libraries/tracks/ui/tracks_window.h"
#include "mapview/map_modes.h"
#include "mapview/map_view.h"
#include "mapview/objects/map_object.h"
#include "mapview/objects/object_layer.h"
#include "support/app/journey.h"
#include "support/mapview/map_view_test.h"
#include "support/sound_log.h"

class TracksJourney : public Journey {
protected:
    TCvnMap& OpenTestMap() {
        AddTestKinds(App().Get<TMapKinds>());
        auto& view = App().Get<TCvnMap>();
        view.OpenFile(TTestMap::Path);
        return view;
    }
};

TEST_F(TracksJourney, DrawsAndEditsATrackOnTheMap) {
    auto& view = OpenTestMap();
    auto& library = App().Get<TTrackLibrary>();
    Run("TrackMode");
    DragMouse(view, {{100, 100}, {200, 100}, {200, 200}});
    EXPECT_TRUE(view.Paths().IsEmpty());
    EXPECT_FALSE(App().Get<TMapModes>().CanChoose(MapMode::Waypoint));

    auto& form = Child<QWidget>(Window(), "FinishTrackForm");
    Press(form, "EditRadioButton");
    DragMouse(view, {{190, 190}, {190, 190}});
    // The click picked a point and opened no window; a double click shows the point in the track's explorer.
    ASSERT_TRUE(library.Picked());
    EXPECT_EQ(App().Get<TGPSTrackForm>().ExplorerOf(library.Picked()->Track), nullptr);
    DoubleClickMouse(view, {190, 190});
    Settle();
    ASSERT_TRUE(library.Picked());
    const TTrackExplorer* explorer = App().Get<TGPSTrackForm>().ExplorerOf(library.Picked()->Track);
    ASSERT_NE(explorer, nullptr);
    EXPECT_TRUE(explorer->isVisible());
    EXPECT_EQ(explorer->Grid().currentIndex().row(), library.Picked()->Index);
    const TLatLong target = view.ScreenToLatLon({260, 240});
    DragMouse(view, {{200, 200}, {230, 220}, {260, 240}});
    Screenshot(form, "finish_track");
    Screenshot(Window(), "track_on_map");
    Child<QLineEdit>(form, "TrackNameEdit").setText("Round the bay");
    Press(form, "DoneButton");
    Settle();

    // With a track selected, a drawing makes a track of its own and offers that one's name; Cancel takes the new
    // track away and leaves the selected one as it was.
    TCvn3Track* bay = library.FindItem(library.RootFolder(), "Round the bay");
    ASSERT_NE(bay, nullptr);
    const int drawn = bay->Count();
    std::size_t tracks = library.AllItems().size();
    const auto drawing = [&] { return &Child<QWidget>(Window(), "FinishTrackForm"); };
    App().Get<TGPSTrackForm>().SelectTrack(*bay);
    DragMouse(view, {{270, 250}, {300, 280}, {330, 290}});
    const QString offered = Child<QLineEdit>(*drawing(), "TrackNameEdit").text();
    EXPECT_NE(offered, "Round the bay");
    const TCvn3Track* made = library.FindItem(library.RootFolder(), offered);
    ASSERT_NE(made, nullptr);
    EXPECT_GT(made->Count(), 0);
    EXPECT_EQ(library.AllItems().size(), tracks + 1);
    EXPECT_EQ(bay->Count(), drawn) << "the selected track is not drawn into";
    User.Message("Delete Track Points?", QMessageBox::Yes);
    Press(*drawing(), "CancelButton");
    EXPECT_TRUE(User.Finished());
    EXPECT_EQ(bay->Count(), drawn);
    EXPECT_EQ(library.AllItems().size(), tracks);
    // Finished under a name of its own, it stays beside the selected one.
    App().Get<TGPSTrackForm>().SelectTrack(*bay);
    DragMouse(view, {{270, 250}, {300, 280}, {330, 290}});
    Screenshot(Window(), "track_beside_another");
    Screenshot(*drawing(), "finish_track_beside_another");
    Child<QLineEdit>(*drawing(), "TrackNameEdit").setText("Out to the point");
    Press(*drawing(), "DoneButton");
    Settle();
    const TCvn3Track* point = library.FindItem(library.RootFolder(), "Out to the point");
    ASSERT_NE(point, nullptr);
    const int pointCount = point->Count();
    EXPECT_GT(pointCount, 0);
    EXPECT_EQ(bay->Count(), drawn);
    EXPECT_EQ(library.AllItems().size(), ++tracks);

    // The track log's own track is never drawn into: with its row selected, as with none, a drawing makes a track,
    // which Cancel takes away again.
    TCvn3Track* log = library.ActiveTrack();
    ASSERT_NE(log, nullptr);
    const int logged = log->Count();
    App().Get<TGPSTrackForm>().SelectTrack(*log);
    DragMouse(view, {{50, 50}, {60, 90}});
    EXPECT_EQ(log->Count(), logged);
    EXPECT_EQ(library.AllItems().size(), tracks + 1);
    User.Message("Delete Track Points?", QMessageBox::Yes);
    Press(*drawing(), "CancelButton");
    EXPECT_TRUE(User.Finished());
    EXPECT_EQ(library.AllItems().size(), tracks) << "the cancelled drawing leaves no track";
    EXPECT_EQ(log->Count(), logged);
    // The window closed with its Yes, and the map and the tracks window are free again.
    Settle();
    auto* closed = Window().findChild<QWidget*>("FinishTrackForm");
    EXPECT_TRUE(!closed || !closed->isVisible());
    EXPECT_TRUE(App().Get<TMapModes>().CanChoose(MapMode::Waypoint));
    EXPECT_TRUE(App().Get<TGPSTrackForm>().Browser().isEnabled());
    EXPECT_EQ(bay->Count(), drawn);

    Restart();
    auto& next = App().Get<TTrackLibrary>();
    const TCvn3Track* other = next.FindItem(next.RootFolder(), "Out to the point");
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->Count(), pointCount);
    const TCvn3Track* track = next.FindItem(next.RootFolder(), "Round the bay");
    ASSERT_NE(track, nullptr);
    ASSERT_EQ(track->Count(), drawn);
    EXPECT_NEAR(track->Points()[drawn - 1].Location.Latitude, target.Latitude, 1e-3);
    EXPECT_NEAR(track->Points()[drawn - 1].Location.Longitude, target.Longitude, 1e-3);
    EXPECT_EQ(App().Get<TMapModes>().Current(), MapMode::TrackDraw);
}

namespace {

/// Chooses an item of the map's menu at a window point.
void ChooseFromMapMenu(TCvnMap& view, const QPoint& at, const QString& item) {
    QTimer::singleShot(0, [item] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_TRUE(menu);
        for (QAction* action : menu->actions()) {
            if (action->objectName() == item) action->trigger();
        }
        menu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, view.mapToGlobal(at));
    QApplication::sendEvent(&view, &event);
    Settle();
}

/// Where the marker of the picked point is shown, in window pixels; nothing while it is hidden.
std::optional<QPoint> MarkerPoint(TCvnMap& view) {
    for (const TCvnMapObject* object : view.MapObjects().All()) {
        if (object->Draggable() && !object->Hidden()) return view.LatLonToScreen(object->Position())->toPoint();
    }
    return std::nullopt;
}

}  // namespace

// The pick keeps the position that was clicked: when its track hides or goes, or an edit moves its point away, the
// marker goes to the nearest point that is still shown, or away when none is; a map change picks again there.
TEST_F(TracksJourney, APickedPointFollowsTheClickWhenItsTrackHidesChangesOrGoes) {
    auto& view = OpenTestMap();
    auto& library = App().Get<TTrackLibrary>();
    const auto trackThrough = [&](const QString& name, const std::vector<QPoint>& points) -> TCvn3Track& {
        TCvn3Track& track = library.NewTrackInSelectedFolder(name);
        for (const QPoint& point : points) track.Add(TrackPointAt(view.ScreenToLatLon(point)));
        return track;
    };
    TCvn3Track& near = trackThrough("Near", {{150, 150}, {170, 150}, {190, 150}});
    QPointer<TCvn3Track> far = &trackThrough("Far", {{150, 220}, {250, 220}});
    Run("TrackMode");
    ChooseFromMapMenu(view, {300, 50}, "EditTrack");
    ASSERT_EQ(App().Get<TMapModes>().Current(), MapMode::TrackEdit);
    DragMouse(view, {{185, 160}, {185, 160}});
    ASSERT_TRUE(library.Picked());
    EXPECT_EQ(library.Picked()->Track, &near);
    EXPECT_THAT(MarkerPoint(view).value_or(QPoint()), IsNearPoint(QPoint(190, 150), 1));

    // An edit ahead of the picked point: the pick stays on the point nearest to the click.
    near.DeletePoints(0, 0);
    Settle();
    ASSERT_TRUE(library.Picked());
    EXPECT_EQ(library.Picked()->Index, 1);
    EXPECT_THAT(MarkerPoint(view).value_or(QPoint()), IsNearPoint(QPoint(190, 150), 1));

    near.SetHidden(true);
    Settle();
    ASSERT_TRUE(library.Picked());
    EXPECT_EQ(library.Picked()->Track, far);
    EXPECT_THAT(MarkerPoint(view).value_or(QPoint()), IsNearPoint(QPoint(150, 220), 1));
    Screenshot(Window(), "pick_after_hiding");

    // With no track shown, no point is picked; a map change picks again once there is one.
    library.DeleteTrack(far);
    Settle();
    EXPECT_TRUE(far.isNull());
    EXPECT_FALSE(library.Picked());
    EXPECT_FALSE(MarkerPoint(view));
    near.SetHidden(false);
    Settle();
    EXPECT_FALSE(MarkerPoint(view));
    view.OpenFile(TTestMap::Path);
    Settle();
    ASSERT_TRUE(library.Picked());
    EXPECT_EQ(library.Picked()->Track, &near);
    EXPECT_THAT(MarkerPoint(view).value_or(QPoint()), IsNearPoint(QPoint(190, 150), 1));
    Screenshot(Window(), "pick_after_map_change");
}

// A track that goes while the drawing asks whether to take its points back ends the drawing, whether a track was
// selected as the drawing began or none; the selected one keeps its points.
TEST_F(TracksJourney, ATrackDeletedWhileItsDrawingAsksEndsTheDrawing) {
    auto& view = OpenTestMap();
    auto& library = App().Get<TTrackLibrary>();
    auto& window = App().Get<TGPSTrackForm>();
    Run("TrackMode");
    for (const bool selected : {true, false}) {
        SCOPED_TRACE(selected ? "with a track selected" : "with none selected");
        TCvn3Track& walk = library.NewTrackInSelectedFolder("Walk");
        walk.Add(TrackPointAt(view.ScreenToLatLon({100, 100})));
        window.Browser().ItemView().clearSelection();
        if (selected) window.SelectTrack(walk);
        DragMouse(view, {{120, 120}, {160, 130}, {200, 180}});
        const std::vector<TCvn3Track*> drawnInto = window.SelectedTracks();
        ASSERT_EQ(drawnInto.size(), 1U);
        EXPECT_NE(drawnInto.front(), &walk);
        EXPECT_EQ(walk.Count(), 1);
        QPointer<TCvn3Track> drawn = drawnInto.front();
        User.Handle("MessageBox", [&](QDialog& box) {
            // What takes the track comes through the question's event loop, which goes on until the user answers.
            QTimer::singleShot(0, &library, [&] { library.DeleteTrack(drawn); });
            EXPECT_TRUE(WaitUntil([&] { return drawn.isNull(); }));
            Settle();
            static_cast<QMessageBox&>(box).button(QMessageBox::Yes)->click();
        });
        Press(Child<QWidget>(Window(), "FinishTrackForm"), "CancelButton");
        Settle();
        EXPECT_TRUE(User.Finished());
        EXPECT_TRUE(drawn.isNull());
        auto* form = Window().findChild<QWidget*>("FinishTrackForm");
        EXPECT_TRUE(!form || !form->isVisible());
        EXPECT_TRUE(App().Get<TMapModes>().CanChoose(MapMode::Waypoint));
        EXPECT_TRUE(window.Browser().isEnabled());
        EXPECT_EQ(walk.Count(), 1);
        library.DeleteTrack(&walk);
    }
}

TEST_F(TracksJourney, RenamedMovedAndDeletedTracksComeBackRight) {
    Run("TrackRecord");
    App().Get<TTrackLibrary>().AddLiveFix(TrackPointAt({47, 8}));
    App().Get<TTrackLibrary>().NewTrackInSelectedFolder("Unwanted");
    Restart();

    Run("Tracks");
    auto& library = App().Get<TTrackLibrary>();
    auto& window = App().Get<TGPSTrackForm>();
    window.SelectTrack(*library.FindItem(library.RootFolder(), "Unwanted"));
    User.Message("Delete the selected track?", QMessageBox::Yes);
    Press(window, "TrashButton");
    // Typed in place, with characters that a file name cannot hold refused.
    window.Browser().EditItemName(library.ActiveTrack());
    auto* editor = window.Browser().ItemView().findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, "L:o/g?");
    QTest::keyClick(editor, Qt::Key_Return);
    Settle();
    window.Browser().Drop(TLibraryDrag(library, {library.ActiveTrack()}), library.FolderOfPath("Tracks\\June"));
    window.ShowTrackExplorer(*library.ActiveTrack());
    Restart();

    auto& next = App().Get<TTrackLibrary>();
    ASSERT_EQ(next.ItemCount(), 1);
    EXPECT_EQ(next.PathOf(next.ActiveTrack()), "\\Tracks\\June\\Log");
    EXPECT_EQ(next.ActiveTrack()->Count(), 1);
}

TEST_F(TracksJourney, TheTracksWindowSaysWhatItsToolsDoAndItsListRefusesPathCharacters) {
    auto& library = App().Get<TTrackLibrary>();
    TCvn3Track& walk = library.NewTrackInSelectedFolder("Walk");
    walk.Add(TrackPointAt({47, 8}));
    Run("Tracks");
    auto& window = App().Get<TGPSTrackForm>();
    const auto tipOf = [&](const char* command) {
        for (auto* button : window.findChildren<QToolButton*>()) {
            if (button->defaultAction() && button->defaultAction()->objectName() == command) return button->toolTip();
        }
        return QString();
    };
    EXPECT_EQ(tipOf("ImportTracks"), "Import Track File");
    EXPECT_EQ(tipOf("ExportTracks"), "Export Track File");
    EXPECT_EQ(tipOf("PrintTracks"), "Print Track");
    EXPECT_EQ(tipOf("TrackProfile"), "Plot Profile");
    // The file dialogs bear the same names.
    const auto titled = [](const QString& title) {
        return [title](QDialog& dialog) { EXPECT_EQ(dialog.windowTitle(), title); };
    };
    User.File(WriteHomeFile("walk.tk", "45.5,-73.6\n45.51,-73.6\n"), {}, titled("Import Track File"));
    Run("ImportTracks");
    window.SelectTrack(walk);
    User.File(HomePath("walk.trk"), {}, titled("Export Track File"));
    Run("ExportTracks");
    EXPECT_TRUE(User.Finished());

    // The ticked boxes say what they mean.
    QAbstractItemModel& rows = *window.Browser().ItemView().model();
    const int row = rows.match(rows.index(0, 0), Qt::DisplayRole, "Walk").value(0).row();
    EXPECT_EQ(rows.index(row, 3).data().toString(), "Visible");
    QTreeView& list = window.Browser().ItemView();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(rows.index(row, 3)).center());
    Settle();
    EXPECT_TRUE(walk.Hidden());
    EXPECT_EQ(rows.index(row, 3).data().toString(), "");

    // Typed in the list itself, where no name is being edited.
    TSoundLog sounds;
    window.SelectTrack(walk);
    window.Browser().ItemView().setFocus();
    QTest::keyClicks(&window.Browser().ItemView(), "*/:?\\");
    EXPECT_EQ(sounds.Played, QStringList(5, "notice"));
    EXPECT_EQ(library.NameOf(&walk), "Walk");
}

// Each window names its own save and print dialogs; the track's explorer has shorter names than the tracks window.
TEST_F(TracksJourney, TheFileDialogsOfEachLineWindowBearItsOwnNames) {
    TCvn3Track& walk = App().Get<TTrackLibrary>().NewTrackInSelectedFolder("Walk");
    walk.Add(TrackPointAt({47, 8}));
    TCvnRoute& bay = App().Get<TRouteLibrary>().NewRouteInSelectedFolder("Bay");
    bay.AddPoint({50, 1});
    auto& tracks = App().Get<TGPSTrackForm>();
    const auto titled = [](const QString& title) {
        return [title](QDialog& dialog) { EXPECT_EQ(dialog.windowTitle(), title); };
    };
    struct TCase {
        std::function<void(const char* tool)> Press;
        const char *Export, *Print, *SaveTitle, *PrintTitle;
    };
    const TCase cases[] = {
        {[&](const char* tool) { Press(tracks.ShowTrackExplorer(walk), tool); }, "ExportButton", "PrintButton",
         "Export Track", "Print Track"},
        {[&](const char* tool) {
             tracks.SelectTrack(walk);
             Run(tool);
         },
         "ExportTracks", "PrintTracks", "Export Track File", "Print Track Points"},
        {[&](const char* tool) { Press(App().Get<TCvnRouteForm>().ShowRouteExplorer(bay), tool); }, "ExportButton",
         "PrintButton", "Export Route", "Print Route Points"},
    };
    Run("Tracks");
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.SaveTitle);
        User.File(HomePath(QString(c.SaveTitle).remove(' ')), {}, titled(c.SaveTitle));
        c.Press(c.Export);
        User.Reject("PrintFieldsDialog", titled(c.PrintTitle));
        c.Press(c.Print);
        EXPECT_TRUE(User.Finished());
    }
}

TEST_F(TracksJourney, AClickAnywhereInTheVisibleOrActiveCellActsKeepsTheNameCurrentAndF2RenamesTheTrack) {
    auto& library = App().Get<TTrackLibrary>();
    TCvn3Track& walk = library.NewTrackInSelectedFolder("Walk");
    walk.Add(TrackPointAt({47, 8}));
    TCvn3Track& ride = library.NewTrackInSelectedFolder("Ride");
    library.SetActiveTrack(&ride);
    Run("Tracks");
    auto& window = App().Get<TGPSTrackForm>();
    QTreeView& list = window.Browser().ItemView();
    window.SelectTrack(walk);
    Settle();
    const int row = list.currentIndex().row();
    // Every column is in view at first.
    EXPECT_LE(list.visualRect(list.model()->index(row, 4)).right(), list.viewport()->width());
    const auto click = [&](int column, bool onTheBox) {
        const QRect cell = list.visualRect(list.model()->index(row, column));
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                          onTheBox ? QPoint(cell.left() + cell.height() / 2, cell.center().y()) : cell.center());
        Settle();
        EXPECT_EQ(list.currentIndex().column(), 0) << column;
    };
    const auto text = [&](const TCvn3Track& track, int column) {
        const QModelIndex name = list.model()->match(list.model()->index(0, 0), Qt::DisplayRole, track.Name).value(0);
        return name.siblingAtColumn(column).data().toString();
    };
    // On the word, then on the box: each click inverts once.
    click(3, false);
    EXPECT_TRUE(walk.Hidden());
    EXPECT_EQ(text(walk, 3), "");
    click(3, true);
    EXPECT_FALSE(walk.Hidden());
    EXPECT_EQ(text(walk, 3), "Visible");
    click(4, false);
    EXPECT_EQ(library.ActiveTrack(), &walk);
    EXPECT_EQ(text(walk, 4), "Active");
    EXPECT_EQ(text(ride, 4), "");
    click(4, true);
    EXPECT_EQ(library.ActiveTrack(), &walk) << "the active track stays active";
    QTest::keyClick(&list, Qt::Key_F2);
    auto* editor = list.findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, "Evening walk");
    QTest::keyClick(editor, Qt::Key_Return);
    Settle();
    EXPECT_EQ(walk.Name, "Evening walk");
    Screenshot(window, "tracks_renamed");
}

TEST_F(TracksJourney, TheFolderMenuOffersHideAllAndShowAllAlwaysAndEnablesWhatWouldChangeSomething) {
    auto& library = App().Get<TTrackLibrary>();
    TCvn3Track& walk = library.NewTrackInSelectedFolder("Walk");
    TCvn3Track& ride = library.NewTrackInSelectedFolder("Ride");
    Run("Tracks");
    auto& window = App().Get<TGPSTrackForm>();
    // Whether each item is offered and enabled, and then the item `run` is triggered.
    const auto folderMenu = [&](const char* run) {
        QStringList seen;
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_TRUE(menu);
            for (const char* name : {"HideAll1", "ShowAll1"}) {
                const auto* item = menu->findChild<QAction*>(name);
                seen << (item ? (item->isEnabled() ? "enabled" : "disabled") : "missing");
            }
            if (auto* item = menu->findChild<QAction*>(run)) item->trigger();
            menu->close();
        });
        emit window.Browser().FolderMenuRequested(window.mapToGlobal(QPoint(20, 40)));
        Settle();
        return seen;
    };
    EXPECT_EQ(folderMenu("HideAll1"), (QStringList{"enabled", "disabled"}));
    EXPECT_TRUE(walk.Hidden() && ride.Hidden());
    EXPECT_EQ(folderMenu("ShowAll1"), (QStringList{"disabled", "enabled"}));
    EXPECT_FALSE(walk.Hidden() || ride.Hidden());
}

// A route or track that goes while its explorer asks whether to delete points (as the handheld's folder may take it
// meanwhile) is left alone after the answer, and its explorer goes with it.
TEST_F(TracksJourney, ALineDeletedWhileItsExplorerAsksIsLeftAloneAndItsExplorerGoes) {
    auto& tracks = App().Get<TTrackLibrary>();
    auto& routes = App().Get<TRouteLibrary>();
    for (const bool route : {false, true}) {
        for (const bool fromMenu : {false, true}) {
            SCOPED_TRACE(std::string(route ? "route" : "track") + (fromMenu ? ", point menu" : ", tool bar"));
            QPointer<QWidget> explorer;
            std::function<void()> remove;
            if (route) {
                TCvnRoute& bay = routes.NewRouteInSelectedFolder("Bay");
                for (int i = 0; i < 4; ++i) bay.AddPoint({50 + i * 0.1, 1});
                TRouteExplorer& shown = App().Get<TCvnRouteForm>().ShowRouteExplorer(bay);
                shown.Grid().SelectPoint(1);
                explorer = &shown;
                remove = [&routes, &bay] { routes.DeleteRoute(&bay); };
            } else {
                TCvn3Track& walk = tracks.NewTrackInSelectedFolder("Walk");
                for (int i = 0; i < 4; ++i) walk.Add(TrackPointAt({47 + i * 0.1, 8}));
                TTrackExplorer& shown = App().Get<TGPSTrackForm>().ShowTrackExplorer(walk);
                shown.Grid().SelectPoint(1);
                if (fromMenu)
                    emit shown.Grid().customContextMenuRequested({5, shown.Grid().rowViewportPosition(1) + 1});
                explorer = &shown;
                remove = [&tracks, &walk] { tracks.DeleteTrack(&walk); };
            }
            const std::size_t lines = tracks.AllItems().size() + routes.AllItems().size();
            User.Handle("MessageBox", [&](QDialog& box) {
                remove();
                static_cast<QMessageBox&>(box).button(QMessageBox::Ok)->click();
            });
            Press(*explorer, fromMenu ? "DeletePoint" : "TrashButton");
            Settle();
            EXPECT_TRUE(User.Finished());
            EXPECT_EQ(tracks.AllItems().size() + routes.AllItems().size(), lines - 1);
            EXPECT_TRUE(explorer.isNull());
        }
    }
}

namespace {

/// A walk along the lake shore, as a receiver writes it, about a hundred metres from end to end.
QString WriteLakeWalk() {
    return WriteHomeFile("lake.gpx", R"(<?xml version="1.0" encoding="UTF-8"?>
<gpx version="1.1" creator="receiver" xmlns="http://www.topografix.com/GPX/1/1"><trk><name>Shore</name><trkseg>
<trkpt lat="45.77100" lon="14.35700"><ele>546.0</ele><time>2010-08-05T14:30:00Z</time></trkpt>
<trkpt lat="45.77130" lon="14.35730"><ele>546.5</ele><time>2010-08-05T14:30:30Z</time></trkpt>
<trkpt lat="45.77160" lon="14.35760"><ele>545.7</ele><time>2010-08-05T14:31:00Z</time></trkpt>
<trkpt lat="45.77183" lon="14.35786"><ele>543.3</ele><time>2010-08-05T14:31:30Z</time></trkpt>
</trkseg></trk></gpx>
)");
}

class WalkOnTheWorldMap : public TracksJourney {
protected:
    /// Imports the walk, shows the whole world around it, and opens the walk's explorer with its last point chosen.
    TCvn3Track& ImportTheWalk() {
        User.Files({WriteLakeWalk()});
        Run("ImportData");
        delete Window().findChild<QMessageBox*>("ImportReport");
        auto& library = App().Get<TTrackLibrary>();
        TCvn3Track* walk = library.FindItem(library.FolderOfPath(R"(\Tracks\GPX Import)"), "Shore");
        EXPECT_NE(walk, nullptr);
        Run("WorldMap");
        View().SetVectorScale(100'000'000);
        Settle();
        return *walk;
    }

    TTrackExplorer& ChooseLastPoint(TCvn3Track& walk) {
        auto& window = App().Get<TGPSTrackForm>();
        if (!window.isVisible()) Run("Tracks");
        window.SelectTrack(walk);
        if (!window.ExplorerOf(&walk)) Press(window, "DetailsButton");
        TTrackExplorer& explorer = *window.ExplorerOf(&walk);
        explorer.Present();
        TPointGrid& grid = explorer.Grid();
        const QModelIndex last = grid.model()->index(walk.Count() - 1, 0);
        grid.scrollTo(last);
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(last).center());
        Settle();
        auto& library = App().Get<TTrackLibrary>();
        EXPECT_TRUE(library.Picked() && library.Picked()->Index == walk.Count() - 1);
        return explorer;
    }

    TCvnMap& View() { return App().Get<TCvnMap>(); }
    QPoint ScreenPointOf(const TLatLong& position) { return View().LatLonToScreen(position).value().toPoint(); }
};

std::vector<TLatLong> LocationsOf(const TCvn3Track& track) {
    std::vector<TLatLong> locations;
    for (const TCvnTrackPoint& point : track.Points()) locations.push_back(point.Location);
    return locations;
}

}  // namespace

// At the world's scale the whole walk lies under the marker of its chosen point. A drag with the hand that starts
// there moves the view, whatever became of the explorer, and a click of the zoom tool there centres the map on it.
TEST_F(WalkOnTheWorldMap, TheHandAndTheZoomToolLeaveTheWalkAsItWasRecorded) {
    TCvn3Track& walk = ImportTheWalk();
    const std::vector<TLatLong> recorded = LocationsOf(walk);
    const TLatLong end = recorded.back();
    const struct {
        const char* Explorer;
        std::function<void(TTrackExplorer&)> Leave;
    } cases[] = {
        {"shown", [](TTrackExplorer&) {}},
        {"hidden", [](TTrackExplorer& explorer) { explorer.hide(); }},
        {"closed", [this](TTrackExplorer&) { Press(App().Get<TGPSTrackForm>(), "DetailsButton"); }},
    };
    for (const auto& [state, leave] : cases) {
        SCOPED_TRACE(std::string("the explorer ") + state);
        View().CenterOn({0, 0});
        leave(ChooseLastPoint(walk));
        Settle();
        Run("ZoomMode");
        DragMouse(View(), {ScreenPointOf(end), ScreenPointOf(end)});
        Settle();
        EXPECT_THAT(ScreenPointOf(end), IsNearPoint(View().rect().center(), 2)) << "the click centred the map there";

        Run("GrabMode");
        const QPoint from = ScreenPointOf(end);
        const QPoint to = from + QPoint(-200, 40);
        DragMouse(View(), {from, from + QPoint(-60, 10), to});
        Settle();
        EXPECT_EQ(LocationsOf(walk), recorded);
        EXPECT_THAT(ScreenPointOf(end), IsNearPoint(to, 2)) << "the map moved with the hand";
        if (std::string(state) == "hidden") Screenshot(Window(), "walk_after_pan");
    }
}

// The marker moves its point only in the track editing mode, and only while the explorer shows the point.
TEST_F(WalkOnTheWorldMap, InTrackEditModeThePickedPointMovesWhereItsMarkerIsDropped) {
    TCvn3Track& walk = ImportTheWalk();
    const std::vector<TLatLong> recorded = LocationsOf(walk);
    TTrackExplorer& explorer = ChooseLastPoint(walk);
    Run("TrackMode");
    ChooseFromMapMenu(View(), {300, 50}, "EditTrack");
    ASSERT_EQ(App().Get<TMapModes>().Current(), MapMode::TrackEdit);
    DragMouse(View(), {ScreenPointOf(recorded.back()), ScreenPointOf(recorded.back())});
    ASSERT_TRUE(App().Get<TTrackLibrary>().Picked());
    const int picked = App().Get<TTrackLibrary>().Picked()->Index;

    // The explorer may be out of the way: the marker on the map is what the user moves.
    explorer.hide();
    Settle();
    const QPoint from = ScreenPointOf(recorded[picked]);
    const TLatLong target = View().ScreenToLatLon(from + QPoint(60, 60));
    DragMouse(View(), {from, from + QPoint(30, 30), from + QPoint(60, 60)});
    Settle();
    EXPECT_NEAR(walk.Points()[picked].Location.Latitude, target.Latitude, 0.5);
    EXPECT_NEAR(walk.Points()[picked].Location.Longitude, target.Longitude, 0.5);
}
