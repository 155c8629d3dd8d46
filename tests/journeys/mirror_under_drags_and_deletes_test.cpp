#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <functional>

#include "core/profile/handheld_settings.h"
#include "core/ui/library_browser.h"
#include "geodesy/entry/measurement_edits.h"
#include "handheld/palm/palm_library.h"
#include "handheld/ui/palm_library_window.h"
#include "libraries/routes/route.h"
#include "libraries/routes/route_library.h"
#include "libraries/routes/ui/route_explorer.h"
#include "libraries/routes/ui/routes_window.h"
#include "libraries/tracks/track.h"
#include "libraries/tracks/track_library.h"
#include "libraries/tracks/ui/track_explorer.h"
#include "libraries/tracks/ui/tracks_window.h"
#include "libraries/waypoints/ui/waypoints_window.h"
#include "libraries/waypoints/waypoint.h"
#include "libraries/waypoints/waypoint_library.h"
#include "support/app/journey.h"

namespace {

/// The organiser's synchronisation changes the shared data folder while the user holds a drag or a menu open, or
/// has yet to answer whether the selection goes: what it drops leaves the Palm folders of the libraries then, and
/// what it brings may take the place in memory of what it dropped.
class MirrorUnderDragsAndDeletes : public Journey {
protected:
    void SetUp() override {
        qputenv("XDG_DATA_DIRS", HomePath("shared").toLocal8Bit());
        WriteHomeFile("shared/Corvane/Palm/App/CvnPalm.prc", "prc");
        PalmSupport.Set(true);
        Journey::SetUp();
        // The organiser holds the waypoints Quay, Pier, Buoy, Pole and Mole, the routes Trip and Loop through Mole,
        // and the tracks Walk and Hike.
        Organise([](TPalmLib& organiser) {
            for (const char* name : {"Quay", "Pier", "Buoy", "Pole", "Mole"}) AddWaypoint(organiser, name);
            for (const char* name : {"Trip", "Loop"}) AddRoute(organiser, name);
            for (const char* name : {"Walk", "Hike"}) AddTrack(organiser, name);
        });
        ASSERT_TRUE(WaitUntil([&] { return PalmWaypoint("Mole") && PalmRoute("Loop") && PalmTrack("Hike"); }));
    }
    void TearDown() override {
        Journey::TearDown();
        qputenv("XDG_DATA_DIRS", folders_);
    }

    TWaypointLibrary& Waypoints() { return App().Get<TWaypointLibrary>(); }
    TRouteLibrary& Routes() { return App().Get<TRouteLibrary>(); }
    TTrackLibrary& Tracks() { return App().Get<TTrackLibrary>(); }

    TCvnWP* PalmWaypoint(const QString& name) { return Waypoints().FindItem(*Waypoints().FindFolder("Palm"), name); }
    TCvnRoute* PalmRoute(const QString& name) { return Routes().FindRouteInFolder(name, "\\Palm"); }
    TCvn3Track* PalmTrack(const QString& name) { return Tracks().FindTrackInFolder(Tracks().FindFolder("Palm"), name); }

    /// One update of the organiser's program on the data folder.
    void Organise(const std::function<void(TPalmLib&)>& change) {
        TPalmLib organiser(App().Get<TCvnPalmLibForm>().Library().DataFolder());
        const TPalmUpdate update(organiser);
        change(organiser);
    }
    static void AddWaypoint(TPalmLib& organiser, const QString& name) {
        TPalmWaypoint waypoint;
        waypoint.Name = name;
        waypoint.Latitude = 515000000 + static_cast<int>(qHash(name) % 1000000);
        organiser.AddWaypoint(waypoint);
    }
    static void AddRoute(TPalmLib& organiser, const QString& name) {
        TPalmRoute route;
        route.Name = name;
        route.AddWaypointName("Mole");
        organiser.AddRoute(route);
    }
    /// The organiser gives Walk that many points, `shift` 1e-7 degrees apart from where they were, and the library
    /// follows.
    void ChangeWalk(int points, int shift = 0) {
        Organise([points, shift](TPalmLib& organiser) {
            TPalmTrack track;
            track.Name = "Walk";
            track.Status = TPalmStatus::ChangedOnHandheld;
            for (int point = 0; point < points; ++point) {
                track.AddPoint(
                    {.Latitude = 515000000 + 10000 * point + shift, .Longitude = 10000000, .Time = 1000000000 + point});
            }
            organiser.AddTrack(track);
        });
        ASSERT_TRUE(WaitUntil([&] {
            return PalmTrack("Walk") && PalmTrack("Walk")->Count() == points &&
                   PalmTrack("Walk")->Points().front().Location.Latitude == (515000000 + shift) / 1e7;
        }));
    }
    static void AddTrack(TPalmLib& organiser, const QString& name) {
        TPalmTrack track;
        track.Name = name;
        track.AddPoint({.Latitude = 515000000, .Longitude = 10000000, .Time = 1000000000});
        track.AddPoint({.Latitude = 515100000, .Longitude = 10000000, .Time = 1000000060});
        organiser.AddTrack(track);
    }

    /// Once `waiting` holds, inside the loop that the user holds open, runs `sync` and then `end`, which closes
    /// that loop.
    static void WhileWaiting(std::function<bool()> waiting, std::function<void()> sync, std::function<void()> end) {
        auto* poll = new QTimer(qApp);
        QObject::connect(poll, &QTimer::timeout, poll, [poll, waiting, sync, end] {
            if (!waiting()) return;
            poll->deleteLater();
            poll->stop();
            sync();
            end();
        });
        poll->start(10);
    }

private:
    QByteArray folders_ = qgetenv("XDG_DATA_DIRS");
};

/// The explorer's grid is dragged from, or its menu is open, when the organiser drops the line: the explorer goes
/// out of sight at once and is deleted once the drag or the menu is over.
TEST_F(MirrorUnderDragsAndDeletes, AnExplorerWhoseLineTheOrganiserDropsWhileItsGridWaitsGoesAfterTheWait) {
    struct TCase {
        const char* Name;
        std::function<TLineExplorer&()> Open;
        std::function<TPointGrid&(TLineExplorer&)> Grid;
        std::function<void(TPalmLib&)> Drop;
        std::function<bool()> Gone;
        bool ByMenu;
    };
    const auto routeGrid = [](TLineExplorer& explorer) -> TPointGrid& {
        return static_cast<TRouteExplorer&>(explorer).Grid();
    };
    const auto trackGrid = [](TLineExplorer& explorer) -> TPointGrid& {
        return static_cast<TTrackExplorer&>(explorer).Grid();
    };
    const auto openTrip = [this]() -> TLineExplorer& {
        Run("Routes");
        return App().Get<TCvnRouteForm>().ShowRouteExplorer(*PalmRoute("Trip"));
    };
    const TCase cases[] = {
        {"route drag", openTrip, routeGrid, [](TPalmLib& organiser) { organiser.DeleteRoute("Trip"); },
         [this] { return !PalmRoute("Trip"); }, false},
        {"track drag",
         [this]() -> TLineExplorer& {
             Run("Tracks");
             return App().Get<TGPSTrackForm>().ShowTrackExplorer(*PalmTrack("Walk"));
         },
         trackGrid, [](TPalmLib& organiser) { organiser.DeleteTrack("Walk"); }, [this] { return !PalmTrack("Walk"); },
         false},
        {"route menu", openTrip, routeGrid, [](TPalmLib& organiser) { organiser.DeleteRoute("Trip"); },
         [this] { return !PalmRoute("Trip"); }, true},
    };
    for (const TCase& which : cases) {
        SCOPED_TRACE(which.Name);
        if (which.Gone()) {
            Organise([](TPalmLib& organiser) { AddRoute(organiser, "Trip"); });
            ASSERT_TRUE(WaitUntil([&] { return !which.Gone(); }));
        }
        QPointer<TLineExplorer> explorer = &which.Open();
        QPointer<TPointGrid> grid = &which.Grid(*explorer);
        ASSERT_TRUE(WaitUntil([&] { return grid->isVisible(); }));
        grid->SelectPoint(0);
        const QPoint cell = grid->visualRect(grid->model()->index(0, 0)).center();
        bool hiddenMeanwhile = false;
        const auto sync = [&] {
            Organise(which.Drop);
            ASSERT_TRUE(WaitUntil(which.Gone));
            hiddenMeanwhile = explorer && !explorer->isVisible();
        };
        if (which.ByMenu) {
            const auto lookThenSync = [&] {
                EXPECT_FALSE(Screenshot(*QApplication::activePopupWidget(), "route_explorer_grid_menu").isNull());
                sync();
            };
            WhileWaiting([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }, lookThenSync,
                         [] {
                             if (QWidget* menu = QApplication::activePopupWidget()) menu->close();
                         });
            QContextMenuEvent menu(QContextMenuEvent::Mouse, cell, grid->viewport()->mapToGlobal(cell));
            QApplication::sendEvent(grid->viewport(), &menu);
        } else {
            // The drag waits in a loop of its own from its start until Escape.
            WhileWaiting([grid] { return grid && grid->findChild<QDrag*>(); }, sync,
                         [this] { QTest::keyClick(&Window(), Qt::Key_Escape); });
            QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, cell);
            QTest::mouseMove(grid->viewport(), cell + QPoint(0, 2));
            QTest::mouseMove(grid->viewport(), cell + QPoint(0, 4 * QApplication::startDragDistance()));
            QTest::mouseRelease(&Window(), Qt::LeftButton);
        }
        EXPECT_TRUE(hiddenMeanwhile);
        Settle();
        EXPECT_TRUE(explorer.isNull());
    }
}

/// The user chose two items of the Palm folder to delete. While the question waits, the organiser drops one of them
/// and then brings new ones: only the other chosen item goes.
TEST_F(MirrorUnderDragsAndDeletes, WhatTheOrganiserDropsOrBringsWhileADeleteIsQuestionedIsLeftAlone) {
    struct TKind {
        std::function<void(TPalmLib&, const QString&)> Add, Delete;
        std::function<TItemId(const QString&)> Find;
        QString Dropped, Chosen;
    };
    const TKind waypoints{AddWaypoint, [](TPalmLib& organiser, const QString& name) { organiser.DeleteWaypoint(name); },
                          [this](const QString& name) { return PalmWaypoint(name); }, "Quay", "Pier"};
    TKind marks = waypoints;
    marks.Dropped = "Buoy";
    marks.Chosen = "Pole";
    const TKind routes{AddRoute, [](TPalmLib& organiser, const QString& name) { organiser.DeleteRoute(name); },
                       [this](const QString& name) { return PalmRoute(name); }, "Trip", "Loop"};
    const TKind tracks{AddTrack, [](TPalmLib& organiser, const QString& name) { organiser.DeleteTrack(name); },
                       [this](const QString& name) { return PalmTrack(name); }, "Walk", "Hike"};
    using TAnswer = std::function<void(QDialog&)>;
    const auto inWindow = [this](auto& window, const QString& command, const QString& button) {
        return [this, &window, command, button](const std::vector<TItemId>& chosen, const TAnswer& answer) {
            User.Handle("MessageBox", answer);
            Run(command);
            window.Browser().Select(chosen);
            // The waypoints window takes a moment over a selection of several.
            ASSERT_TRUE(WaitUntil([&] { return Child<QAction>(window, button).isEnabled(); }));
            Press(window, button);
        };
    };
    const QString file = WriteHomeFile("mark.gpx",
                                       "<?xml version='1.0'?><gpx version='1.1' creator='Test'>"
                                       "<wpt lat='51.5' lon='1.0'><name>Mark</name></wpt></gpx>");
    const auto inExchange = [&](const std::vector<TItemId>& chosen, const TAnswer& answer) {
        User.File(file)
            .Handle("ExchangeDialog",
                    [&](QDialog& dialog) {
                        Waypoints().SetCurrentFolder(*Waypoints().FindFolder("Palm"));
                        auto& side = Child<TLibraryBrowser>(dialog, "WaypointLibraryBrowser");
                        side.List().CatchUp();
                        side.Select(chosen);
                        Press(dialog, "DeleteCorvaneWaypointButton");
                        dialog.reject();
                    })
            .Handle("MessageBox", answer);
        Run("GpxExchange");
    };
    struct TCase {
        const char* Name;
        const TKind& Kind;
        std::function<void(const std::vector<TItemId>&, const TAnswer&)> Delete;
    };
    const TCase cases[] = {
        {"waypoints", waypoints, inWindow(App().Get<TCvnWPForm>(), "Waypoints", "DeleteAction")},
        {"routes", routes, inWindow(App().Get<TCvnRouteForm>(), "Routes", "TrashButton")},
        {"tracks", tracks, inWindow(App().Get<TGPSTrackForm>(), "Tracks", "TrashButton")},
        {"exchange", marks, inExchange},
    };
    for (const TCase& which : cases) {
        SCOPED_TRACE(which.Name);
        const TKind& kind = which.Kind;
        // Several, so that one of them is likely made where the dropped one was.
        QStringList brought;
        for (int number = 1; number <= 6; ++number) brought << QString("%1%2").arg(which.Name[0]).arg(number);
        Waypoints().SetCurrentFolder(*Waypoints().FindFolder("Palm"));
        Routes().SetCurrentFolder(*Routes().FindFolder("Palm"));
        Tracks().SetCurrentFolder(*Tracks().FindFolder("Palm"));
        const auto answer = [&](QDialog& box) {
            Organise([&](TPalmLib& organiser) { kind.Delete(organiser, kind.Dropped); });
            ASSERT_TRUE(WaitUntil([&] { return !kind.Find(kind.Dropped); }));
            Organise([&](TPalmLib& organiser) {
                for (const QString& name : brought) kind.Add(organiser, name);
            });
            ASSERT_TRUE(WaitUntil([&] { return kind.Find(brought.back()); }));
            box.done(QMessageBox::Yes);
        };
        which.Delete({kind.Find(kind.Dropped), kind.Find(kind.Chosen)}, answer);
        Settle();
        EXPECT_TRUE(User.Finished());
        EXPECT_FALSE(kind.Find(kind.Chosen));
        for (const QString& name : brought) EXPECT_TRUE(kind.Find(name)) << name.toStdString();
    }
}

/// The user chose the last points of a line of the Palm folder to delete. While the question waits, the organiser
/// changes the line to fewer points: the points chosen are gone, and none of the new ones goes in their place.
TEST_F(MirrorUnderDragsAndDeletes, WhatTheOrganiserChangesWhileExplorerPointsAreQuestionedIsLeftAlone) {
    const auto changeRoute = [this](const QStringList& waypoints) {
        Organise([&](TPalmLib& organiser) {
            TPalmRoute route;
            route.Name = "Trip";
            route.Status = TPalmStatus::ChangedOnHandheld;
            for (const QString& waypoint : waypoints) route.AddWaypointName(waypoint);
            organiser.AddRoute(route);
        });
        ASSERT_TRUE(WaitUntil([&] { return PalmRoute("Trip") && PalmRoute("Trip")->Count() == waypoints.size(); }));
    };
    struct TCase {
        const char* Name;
        std::function<void()> Lengthen, Shorten;
        std::function<TLineExplorer&()> Open;
        std::function<TPointGrid&(TLineExplorer&)> Grid;
        std::function<int()> Count;
        /// Points after the organiser's change.
        int Left;
    };
    const TCase cases[] = {
        {"track", [&] { ChangeWalk(6); }, [&] { ChangeWalk(2); },
         [this]() -> TLineExplorer& {
             Run("Tracks");
             return App().Get<TGPSTrackForm>().ShowTrackExplorer(*PalmTrack("Walk"));
         },
         [](TLineExplorer& explorer) -> TPointGrid& { return static_cast<TTrackExplorer&>(explorer).Grid(); },
         [this] { return PalmTrack("Walk")->Count(); }, 2},
        {"route",
         [&] {
             changeRoute({"Quay", "Pier", "Buoy", "Pole", "Mole", "Quay"});
         },
         [&] {
             changeRoute({"Quay", "Pier", "Buoy", "Pole"});
         },
         [this]() -> TLineExplorer& {
             Run("Routes");
             return App().Get<TCvnRouteForm>().ShowRouteExplorer(*PalmRoute("Trip"));
         },
         [](TLineExplorer& explorer) -> TPointGrid& { return static_cast<TRouteExplorer&>(explorer).Grid(); },
         [this] { return PalmRoute("Trip")->Count(); }, 4},
    };
    for (const TCase& which : cases) {
        SCOPED_TRACE(which.Name);
        which.Lengthen();
        TLineExplorer& explorer = which.Open();
        which.Grid(explorer).SelectRun({3, 5});
        User.Handle("MessageBox", [&](QDialog& box) {
            which.Shorten();
            box.done(QMessageBox::Ok);
        });
        Press(explorer, "TrashButton");
        Settle();
        EXPECT_TRUE(User.Finished());
        EXPECT_EQ(which.Count(), which.Left) << "points that were not chosen went";
    }
}

/// The user edits a point of a track of the Palm folder, and while the dialog is open the organiser moves the track's
/// points: the edit, made to a point that is no longer there, leaves the organiser's points as they came.
TEST_F(MirrorUnderDragsAndDeletes, ATrackPointThatTheOrganiserMovesWhileItIsEditedKeepsTheOrganisersPlace) {
    ChangeWalk(6);
    Run("Tracks");
    TTrackExplorer& explorer = App().Get<TGPSTrackForm>().ShowTrackExplorer(*PalmTrack("Walk"));
    explorer.Grid().SelectPoint(3);
    emit explorer.Grid().customContextMenuRequested(
        explorer.Grid().visualRect(explorer.Grid().model()->index(3, 0)).center());
    auto* menu = explorer.findChild<QMenu*>("GridPopupMenu");
    ASSERT_TRUE(menu);
    User.Accept("TrackPointEditDlg", [&](QDialog& dialog) {
        Child<TCvnDistEdit>(dialog, "AltitudeEdit").SetDistance(120);
        ChangeWalk(6, 500);
    });
    Press(*menu, "EditPoint");
    menu->close();
    Settle();
    EXPECT_TRUE(User.Finished());
    const TCvnTrackPoint& point = PalmTrack("Walk")->GetPoint(3);
    EXPECT_DOUBLE_EQ(point.Location.Latitude, (515000000 + 30000 + 500) / 1e7) << "the edited point took its place";
    EXPECT_NE(point.Altitude, 120);
}

}  // namespace
