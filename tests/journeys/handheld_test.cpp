#include <QApplication>
#include <QDir>
#include <QDragMoveEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTableView>
#include <QTreeView>
#include <QTreeWidget>

#include <map>

#include "core/profile/handheld_settings.h"
#include "core/ui/library_browser.h"
#include "exchange/usr/usr_file.h"
#include "geodesy/entry/number_edits.h"
#include "handheld/palm/palm_bitmap.h"
#include "handheld/palm/palm_library.h"
#include "handheld/pocketpc/pocketpc_device.h"
#include "handheld/pocketpc/ui/pocketpc_dialogs.h"
#include "handheld/pocketpc/ui/pocketpc_window.h"
#include "handheld/ui/palm_library_window.h"
#include "handheld/ui/palm_list_model.h"
#include "libraries/routes/route.h"
#include "libraries/routes/route_library.h"
#include "libraries/routes/ui/routes_window.h"
#include "libraries/tracks/track.h"
#include "libraries/tracks/track_library.h"
#include "libraries/tracks/ui/tracks_window.h"
#include "libraries/waypoints/ui/waypoints_window.h"
#include "libraries/waypoints/waypoint.h"
#include "libraries/waypoints/waypoint_library.h"
#include "maprecord/map_info.h"
#include "mapview/map_view.h"
#include "platform/clock.h"
#include "platform/component_library.h"
#include "platform/files.h"
#include "platform/settings.h"
#include "platform/user_folders.h"
#include "raster/cx4/cx4_map.h"
#include "support/app/journey.h"
#include "support/handheld/docked_handheld.h"
#include "support/handheld/palm_pictures.h"
#include "support/mapview/map_view_test.h"
#include "support/receivers/asset_tracking/simulated_unit.h"

namespace {

/// A program whose user serves a Palm organiser: the setting is on and the organiser's application is installed.
class HandheldJourney : public Journey {
protected:
    void SetUp() override {
        qputenv("XDG_DATA_DIRS", HomePath("shared").toLocal8Bit());
        WriteHomeFile("shared/Corvane/Palm/App/CvnPalm.prc", "prc");
        PalmSupport.Set(true);
        Journey::SetUp();
    }
    void TearDown() override {
        Journey::TearDown();
        qputenv("XDG_DATA_DIRS", folders_);
    }

    TCvnPalmLibForm& PalmWindow() { return App().Get<TCvnPalmLibForm>(); }
    TPalmLib& Palm() { return PalmWindow().Library(); }
    TWaypointLibrary& Waypoints() { return App().Get<TWaypointLibrary>(); }
    TRouteLibrary& Routes() { return App().Get<TRouteLibrary>(); }
    TTrackLibrary& Tracks() { return App().Get<TTrackLibrary>(); }
    /// Makes the track "Plan" of two points in the library's own folder, and selects it in the tracks window.
    TCvn3Track& SelectNewPlan() {
        TCvn3Track& plan = Tracks().NewTrackInFolderPath("Plan", "\\Tracks");
        TCvnTrackPoint point;
        point.Location = {46.3, 7.7};
        plan.SetPoints({point, point});
        auto& window = App().Get<TGPSTrackForm>();
        window.Present();
        window.Browser().Select({&plan});
        return plan;
    }
    /// Selects a box of 200 by 120 window pixels about the middle of the map's window, and gives the window.
    TCvnMap& SelectMiddleBox() {
        auto& view = App().Get<TCvnMap>();
        Run("SelectMode");
        const QPoint middle = view.rect().center();
        DragMouse(view, {middle - QPoint(100, 60), middle, middle + QPoint(100, 60)});
        return view;
    }

private:
    QByteArray folders_ = qgetenv("XDG_DATA_DIRS");
};

/// Gives the organiser the waypoint Quay, the `others` beside it, and the route Trip through Quay.
void AddTripThroughQuay(TPalmLib& organiser, const QStringList& others = {}) {
    for (const QString& name : QStringList{"Quay"} + others) {
        TPalmWaypoint waypoint;
        waypoint.Name = name;
        waypoint.Latitude = 515000000;
        organiser.AddWaypoint(waypoint);
    }
    TPalmRoute trip;
    trip.Name = "Trip";
    trip.AddWaypointName("Quay");
    organiser.AddRoute(trip);
}

/// A map of the organiser's format in its data folder, which the organiser does not have: an archived one.
QString SaveArchivedMap(TCvnPalmLibForm& window, const QString& name) {
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(qRgb(90, 90, 90));
    TPalmBmp bmp;
    bmp.SetImage(image);
    bmp.SetBounds({10, 10}, {9, 11});
    bmp.SetZoomLevels({100});
    const QString folder = window.Library().DataFolder();
    ForceFolders(folder);
    const QString path = folder + '/' + name + ".cpb";
    bmp.SaveToFile(path);
    return path;
}

}  // namespace

TEST_F(HandheldJourney, TheDebugValueShowsThePalmLibraryVersionAtTheStart) {
    Settings(R"(Software\Corvane\Palm)").WriteBool("Debug", true);
    User.Message("Corvane Palm Library Version: 1");
    Restart();
    EXPECT_TRUE(User.Finished());
}

TEST_F(HandheldJourney, PalmFolderMirrorsTheOrganiserBothWays) {
    TFolder* folder = Waypoints().FindFolder("Palm");
    ASSERT_NE(folder, nullptr);

    // Into the folder: the organiser's library learns of it.
    Waypoints().AddWaypoint(folder, "Jetty", {51.5, -0.1});
    ASSERT_NE(Palm().FindWaypoint("Jetty"), nullptr);
    EXPECT_EQ(Palm().FindWaypoint("Jetty")->Status, TPalmStatus::Pending);

    // Another program that shares the data folder adds one: the folder shows it once its note is seen.
    {
        TPalmLib other(Palm().DataFolder());
        TPalmWaypoint buoy;
        buoy.Name = "Buoy";
        buoy.Latitude = 515100000;
        buoy.Altitude = 125;
        buoy.Comment = "Red can";
        other.AddWaypoint(buoy);
    }
    ASSERT_TRUE(WaitUntil([&] { return Waypoints().FindItem(*Waypoints().FindFolder("Palm"), "Buoy"); }));

    // Copy to Palm from the list's menu of another folder.
    TCvnWP& home = Waypoints().AddWaypoint(&Waypoints().MainFolder(), "Home Harbour Mooring", {50, 1});
    auto& window = App().Get<TCvnWPForm>();
    window.Present();
    window.SelectWaypoint(home);
    QMenu menu;
    emit window.FillingItemMenu(menu);
    QAction* copy = menu.findChild<QAction*>("CopyToPalm");
    ASSERT_NE(copy, nullptr);
    copy->trigger();
    ASSERT_NE(Palm().FindWaypoint("Home Har"), nullptr);
    EXPECT_EQ(Palm().FindWaypoint("Home Har")->FullName, "Home Harbour Mooring");
    ASSERT_TRUE(WaitUntil([&] { return Waypoints().FindItem(*Waypoints().FindFolder("Palm"), "Home Har"); }));

    Run("PalmLibrary");
    Child<QTabWidget>(PalmWindow(), "PageControl").setCurrentIndex(1);
    EXPECT_EQ(Child<QTableView>(PalmWindow(), "WaypointListView").model()->rowCount(), 3);
    Screenshot(PalmWindow(), "palm_library");

    // A row dragged from the organiser's list onto the waypoint list comes in as the organiser keeps it.
    const QAbstractItemModel& rows = *Child<QTableView>(PalmWindow(), "WaypointListView").model();
    const QModelIndexList buoyRow = rows.match(rows.index(0, 0), Qt::DisplayRole, "Buoy", 1, Qt::MatchExactly);
    ASSERT_EQ(buoyRow.size(), 1);
    const std::unique_ptr<QMimeData> dragged(rows.mimeData(buoyRow));
    ASSERT_TRUE(dragged);
    TFolder& main = Waypoints().MainFolder();
    auto& waypointWindow = App().Get<TCvnWPForm>();
    waypointWindow.Browser().Drop(*dragged, main);
    const TCvnWP* taken = Waypoints().FindItem(main, "Buoy");
    ASSERT_NE(taken, nullptr);
    EXPECT_NEAR(taken->Location().Latitude, 51.51, 1e-9);
    EXPECT_DOUBLE_EQ(taken->Altitude, 12.5) << "tenths of a metre";
    EXPECT_EQ(taken->Comment(), "Red can");
    EXPECT_EQ(Palm().GetWaypointCount(), 3) << "nothing goes back to the organiser";

    // The next run reads it all again.
    Restart();
    EXPECT_EQ(Palm().GetWaypointCount(), 3);
    EXPECT_NE(Waypoints().FindItem(*Waypoints().FindFolder("Palm"), "Jetty"), nullptr);
}

TEST_F(HandheldJourney, AWaypointThatTheOrganiserDropsWhileAnUploadAsksIsPassedOverInEveryExchange) {
    TDockedHandheld handheld;
    handheld.InstallLibrary(true);
    handheld.Write(TDockedHandheld::Home + "\\CvnWM5.exe", "application");
    WindowsMobileSupport.Set(true);
    TFolder* folder = Waypoints().FindFolder("Palm");
    ASSERT_NE(folder, nullptr);
    TCvnWP& jetty = Waypoints().AddWaypoint(folder, "Jetty", {51.5, -0.1});
    TCvnWP& quay = Waypoints().AddWaypoint(folder, "Quay", {51.6, -0.2});
    Waypoints().SetCurrentFolder(*folder);
    // The question whether to replace the Jetty: meanwhile another program takes `name` from the organiser.
    const auto dropWhileAsked = [this](const QString& name) {
        User.Handle("MessageBox", [this, name](QDialog& box) {
            TPalmLib(Palm().DataFolder()).DeleteWaypoint(name);
            EXPECT_TRUE(WaitUntil([&] { return !Waypoints().FindItem(*Waypoints().FindFolder("Palm"), name); }));
            static_cast<QMessageBox&>(box).button(QMessageBox::Yes)->click();
        });
    };
    const auto upload = [&](std::vector<TItemId> ids) {
        User.Handle("PocketPCExchangeForm", [ids](QDialog& window) {
            Child<QTabWidget>(window, "PageControl1").setCurrentWidget(&Child<QWidget>(window, "WaypointsTabSheet"));
            auto& browser = *Child<QWidget>(window, "WaypointsTabSheet").findChild<TLibraryBrowser*>();
            browser.List().CatchUp();
            browser.Select(ids);
            Press(window, "UploadWaypointButton");
            window.reject();
        });
    };
    upload({&jetty});
    Run("PocketPcExchange");
    ASSERT_TRUE(User.Finished());

    // The Pocket PC has a Jetty now.
    upload({&jetty, &quay});
    dropWhileAsked("Quay");
    Run("PocketPcExchange");
    EXPECT_TRUE(User.Finished());
    const TWM5Info device;
    EXPECT_GE(device.FindWaypoint("Jetty"), 0);
    EXPECT_LT(device.FindWaypoint("Quay"), 0);

    // The same in the window of a Lowrance file that has a Jetty of its own.
    TCvnWP& wharf = Waypoints().AddWaypoint(folder, "Wharf", {51.7, -0.3});
    TUsrContents contents;
    contents.Waypoints = {{.Name = "Jetty", .Location = {51.5, -0.1}}};
    const QString path = WriteHomeFile("harbour.usr", WriteUsrFile(contents));
    User.File(path).Handle("LowranceExchangeForm", [&](QDialog& window) {
        auto& browser = *Child<QWidget>(window, "WaypointsTabSheet").findChild<TLibraryBrowser*>();
        browser.List().CatchUp();
        browser.Select({&jetty, &wharf});
        Press(window, "UploadWaypointsButton");
        EXPECT_EQ(Child<QTreeWidget>(window, "LowranceWaypointsListView").topLevelItemCount(), 1);
        window.reject();
    });
    dropWhileAsked("Wharf");
    User.Message("has been modified");
    Run("LowranceExchange");
    EXPECT_TRUE(User.Finished());

    // And in the window of a GPX file.
    TCvnWP& yard = Waypoints().AddWaypoint(folder, "Yard", {51.8, -0.4});
    const QString gpx = WriteHomeFile("harbour.gpx", R"(<?xml version="1.0"?>
<gpx version="1.1" creator="test" xmlns="http://www.topografix.com/GPX/1/1">
<wpt lat="51.5" lon="-0.1"><name>Jetty</name></wpt>
</gpx>
)");
    User.File(gpx).Handle("ExchangeDialog", [&](QDialog& dialog) {
        auto& library = Child<TLibraryBrowser>(dialog, "WaypointLibraryBrowser");
        library.List().CatchUp();
        library.Select({&jetty, &yard});
        Press(dialog, "UploadWaypointButton");
        EXPECT_EQ(Child<TLibraryBrowser>(dialog, "WaypointDeviceBrowser").Tree().ItemCount(), 1);
        dialog.reject();
    });
    dropWhileAsked("Yard");
    User.Message("Save Changes?", QMessageBox::No);
    Run("GpxExchange");
    EXPECT_TRUE(User.Finished());
}

TEST_F(HandheldJourney, PalmFoldersOfRoutesAndTracksMirrorTheOrganiser) {
    ASSERT_NE(Routes().FindFolder("Palm"), nullptr);
    ASSERT_NE(Tracks().FindFolder("Palm"), nullptr);
    // The root folders stay first.
    EXPECT_EQ(Routes().TopFolders().front().get(), &Routes().RootFolder());
    EXPECT_EQ(Tracks().TopFolders().front().get(), &Tracks().RootFolder());

    // Another program that shares the data folder adds a route and a track: the folders show them.
    {
        TPalmLib other(Palm().DataFolder());
        const TPalmUpdate update(other);
        AddTripThroughQuay(other);
        TPalmTrack walk;
        walk.Name = "Walk";
        walk.AddPoint({.Latitude = 515000000, .Longitude = 10000000, .Time = 1000000000});
        walk.AddPoint({.Latitude = 515100000, .Longitude = 10000000, .Time = 1000000060});
        other.AddTrack(walk);
    }
    const auto palmRoute = [&](const QString& name) { return Routes().FindRouteInFolder(name, "\\Palm"); };
    const auto palmTrack = [&](const QString& name) {
        return Tracks().FindTrackInFolder(Tracks().FindFolder("Palm"), name);
    };
    ASSERT_TRUE(WaitUntil([&] { return palmRoute("Trip") && palmTrack("Walk"); }));
    ASSERT_EQ(palmRoute("Trip")->Count(), 1);
    EXPECT_EQ(palmRoute("Trip")->GetPoint(0).Waypoint(), Waypoints().FindItem(*Waypoints().FindFolder("Palm"), "Quay"));
    EXPECT_EQ(palmTrack("Walk")->Count(), 2);

    // The organiser's route still passes through Quay: the user's delete is refused here as there.
    TCvnWP* quay = Waypoints().FindItem(*Waypoints().FindFolder("Palm"), "Quay");
    ASSERT_NE(quay, nullptr);
    User.Message("Delete Waypoint?", QMessageBox::Yes);
    User.Message("This waypoint is part of an active Palm route");
    App().Get<TCvnWPForm>().DeleteWaypoints({quay});
    EXPECT_TRUE(User.Finished());
    EXPECT_EQ(Waypoints().FindItem(*Waypoints().FindFolder("Palm"), "Quay"), quay);
    ASSERT_NE(Palm().FindWaypoint("Quay"), nullptr);
    EXPECT_NE(Palm().FindWaypoint("Quay")->Status, TPalmStatus::Deleted);

    // Copy to Palm from the route list's menu.
    TCvnRoute& home = Routes().NewRouteInFolder(Routes().RootFolder(), "Home");
    home.AddPoint({50, 1});
    home.AddPoint({50.1, 1.1});
    auto& routeWindow = App().Get<TCvnRouteForm>();
    routeWindow.Present();
    routeWindow.SelectRoute(home);
    QMenu menu;
    emit routeWindow.FillingRouteMenu(menu);
    QAction* copy = menu.findChild<QAction*>("CopyRouteToPalm");
    ASSERT_NE(copy, nullptr);
    copy->trigger();
    ASSERT_NE(Palm().FindRoute("Home"), nullptr);
    EXPECT_EQ(Palm().FindRoute("Home")->GetWaypointCount(), 2);
    ASSERT_TRUE(WaitUntil([&] { return palmRoute("Home"); }));
    EXPECT_EQ(palmRoute("Home")->Count(), 2);
    EXPECT_EQ(Routes().FindRouteInFolder("Home", "\\Routes"), &home);

    // The organiser's route dragged from its window onto the user's folder comes in as a route of its name, its point
    // linked to the waypoint of that name that stands there; the organiser keeps its own.
    Run("PalmLibrary");
    Child<QTabWidget>(PalmWindow(), "PageControl").setCurrentIndex(2);
    const QAbstractItemModel& palmRoutes = *Child<QTableView>(PalmWindow(), "RouteListView").model();
    const QModelIndexList tripRow =
        palmRoutes.match(palmRoutes.index(0, 0), Qt::DisplayRole, "Trip", 1, Qt::MatchExactly);
    ASSERT_EQ(tripRow.size(), 1);
    const std::unique_ptr<QMimeData> draggedTrip(palmRoutes.mimeData(tripRow));
    ASSERT_TRUE(draggedTrip);
    TFolder& routesFolder = Routes().RootFolder();
    Routes().SetCurrentFolder(routesFolder);
    ASSERT_TRUE(routeWindow.Browser().AcceptsDrop(*draggedTrip));
    routeWindow.Browser().Drop(*draggedTrip, routesFolder);
    const TCvnRoute* trip = Routes().FindRouteInFolder("Trip", "\\Routes");
    ASSERT_NE(trip, nullptr);
    ASSERT_EQ(trip->Count(), 1);
    EXPECT_EQ(trip->GetPoint(0).Waypoint(), quay);
    EXPECT_NE(palmRoute("Trip"), nullptr);
    EXPECT_NE(Palm().FindRoute("Trip"), nullptr);
    // Not onto the organiser's own folder.
    Routes().SetCurrentFolder(*Routes().FindFolder("Palm"));
    EXPECT_FALSE(routeWindow.Browser().AcceptsDrop(*draggedTrip));
    Routes().SetCurrentFolder(routesFolder);

    // The points of the organiser's route change only there: its point list takes no drop, the user's own does.
    const auto takesDrop = [&](TCvnRoute& route, const QMimeData& data) {
        TCvnRouteGrid& grid = routeWindow.ShowRouteExplorer(route).Grid();
        QDragEnterEvent enter(grid.viewport()->rect().center(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(grid.viewport(), &enter);
        return enter.isAccepted();
    };
    const TLibraryDrag draggedQuay(Waypoints(), {quay});
    EXPECT_TRUE(takesDrop(home, draggedQuay));
    EXPECT_FALSE(takesDrop(*palmRoute("Trip"), draggedQuay));
    routeWindow.ShowRouteExplorer(*palmRoute("Trip")).Grid().Drop(draggedQuay, 0);
    EXPECT_EQ(palmRoute("Trip")->Count(), 1);

    // A route dropped on the folder is copied there as Copy to Palm does; the user's own stays in its folder.
    TCvnRoute& away = Routes().NewRouteInFolder(Routes().RootFolder(), "Away");
    away.AddPoint({49, 2});
    away.AddPoint({49.1, 2.1});
    routeWindow.Browser().MoveItems({&away}, *Routes().FindFolder("Palm"));
    EXPECT_EQ(Routes().FindRouteInFolder("Away", "\\Routes"), &away);
    ASSERT_NE(Palm().FindRoute("Away"), nullptr);
    ASSERT_TRUE(WaitUntil([&] { return palmRoute("Away"); }));
    EXPECT_EQ(palmRoute("Away")->Count(), 2);
    Routes().SetCurrentFolder(*Routes().FindFolder("Palm"));
    EXPECT_FALSE(Child<QAction>(routeWindow, "NewFolderButton").isEnabled());
    routeWindow.SelectRoute(*palmRoute("Away"));
    QMenu palmMenu;
    emit routeWindow.FillingRouteMenu(palmMenu);
    ASSERT_NE(palmMenu.findChild<QAction*>("CopyRouteToPalm"), nullptr);
    EXPECT_FALSE(palmMenu.findChild<QAction*>("CopyRouteToPalm")->isEnabled()) << "already there";
    Screenshot(routeWindow, "palm_routes");

    // A track dropped on the folder is copied there, for the organiser keeps one track; the user's stays put.
    TCvn3Track& ride = Tracks().NewTrackInFolderPath("Ride", "\\Tracks");
    TCvnTrackPoint point;
    point.Location = {45, 7};
    point.Time = FromUnixSeconds(2000);
    ride.SetPoints({point, point, point});
    auto& trackWindow = App().Get<TGPSTrackForm>();
    trackWindow.Present();
    User.Message("The Palm keeps one track: \"Ride\" replaces \"Walk\" there.", QMessageBox::Ok);
    trackWindow.Browser().MoveItems({&ride}, *Tracks().FindFolder("Palm"));
    EXPECT_TRUE(User.Finished());
    EXPECT_EQ(Tracks().FindTrackInFolder(&Tracks().RootFolder(), "Ride"), &ride);
    ASSERT_TRUE(WaitUntil([&] { return palmTrack("Ride") && !palmTrack("Walk"); }));
    EXPECT_NE(Tracks().FindTrackInFolder(&Tracks().RootFolder(), "Walk"), nullptr);
    EXPECT_EQ(palmTrack("Ride")->Count(), 3);
    Tracks().SetCurrentFolder(*Tracks().FindFolder("Palm"));
    EXPECT_FALSE(Child<QAction>(trackWindow, "NewFolderButton").isEnabled());
    TFolder& sub = Tracks().AddSubFolder(Tracks().RootFolder());
    EXPECT_THROW(trackWindow.Browser().MoveFolder(sub, *Tracks().FindFolder("Palm")), ECorvane);
    EXPECT_EQ(sub.Parent(), &Tracks().RootFolder());
    Tracks().SetCurrentFolder(*Tracks().FindFolder("Palm"));
    Screenshot(trackWindow, "palm_tracks");

    // The next run builds the folders again from the organiser's files, which its own never hold.
    Restart();
    EXPECT_NE(Routes().FindRouteInFolder("Trip", "\\Palm"), nullptr);
    EXPECT_NE(Routes().FindRouteInFolder("Home", "\\Routes"), nullptr);
    EXPECT_NE(Routes().FindRouteInFolder("Away", "\\Routes"), nullptr);
    EXPECT_NE(Routes().FindRouteInFolder("Away", "\\Palm"), nullptr);
    EXPECT_NE(Routes().FindRouteInFolder("Trip", "\\Routes"), nullptr);
    EXPECT_EQ(Routes().AllItems().size(), 6u);
    EXPECT_NE(Tracks().FindTrackInFolder(Tracks().FindFolder("Palm"), "Ride"), nullptr);
    EXPECT_NE(Tracks().FindTrackInFolder(&Tracks().RootFolder(), "Ride"), nullptr);
}

TEST_F(HandheldJourney, TheGpxExchangeKeepsTheRulesOfThePalmWaypointFolder) {
    {
        TPalmLib other(Palm().DataFolder());
        const TPalmUpdate update(other);
        AddTripThroughQuay(other, {"Buoy"});
    }
    TFolder& palm = *Waypoints().FindFolder("Palm");
    ASSERT_TRUE(
        WaitUntil([&] { return Routes().FindRouteInFolder("Trip", "\\Palm") && Waypoints().FindItem(palm, "Buoy"); }));
    TCvnWP* quay = Waypoints().FindItem(palm, "Quay");
    TCvnWP* buoy = Waypoints().FindItem(palm, "Buoy");
    ASSERT_NE(quay, nullptr);

    const QString gpx = WriteHomeFile("harbour.gpx", "<?xml version='1.0'?><gpx version='1.1' creator='Test'/>");
    User.File(gpx)
        .Handle("ExchangeDialog",
                [&](QDialog& dialog) {
                    Waypoints().SetCurrentFolder(palm);
                    auto& side = Child<TLibraryBrowser>(dialog, "WaypointLibraryBrowser");
                    side.List().CatchUp();
                    // The organiser's route still passes through Quay: the delete is refused as in the window.
                    side.Select({quay});
                    Press(dialog, "DeleteCorvaneWaypointButton");
                    // The folder takes no sub-folder, and no name that another has in another case.
                    Press(dialog, "NewWaypointFolderButton");
                    EXPECT_THROW(side.RenameItem(buoy, "quay"), ECorvane);
                    dialog.reject();
                })
        .Message("Delete the selected items from the library?", QMessageBox::Yes)
        .Message("This waypoint is part of an active Palm route")
        .Message("This folder is kept in step with a handheld and cannot be changed.");
    Run("GpxExchange");
    EXPECT_TRUE(User.Finished());
    EXPECT_EQ(Waypoints().FindItem(palm, "Quay"), quay);
    ASSERT_NE(Palm().FindWaypoint("Quay"), nullptr);
    EXPECT_NE(Palm().FindWaypoint("Quay")->Status, TPalmStatus::Deleted);
    EXPECT_TRUE(palm.Children().empty());
    EXPECT_EQ(buoy->Name(), "Buoy");
}

TEST_F(HandheldJourney, CopyingATrackToThePalmAsksAndKeepsTheTrackThatTheOrganiserRecorded) {
    {
        TPalmLib other(Palm().DataFolder());
        TPalmTrack hike;
        hike.Name = "Hike";
        hike.AddPoint({.Latitude = 462000000, .Longitude = 76000000, .Time = 1000000000});
        hike.AddPoint({.Latitude = 462100000, .Longitude = 76100000, .Time = 1000000600});
        hike.AddPoint({.Latitude = 462200000, .Longitude = 76200000, .Time = 1000001200});
        other.AddTrack(hike);
    }
    const auto palmTrack = [&](const QString& name) {
        return Tracks().FindTrackInFolder(Tracks().FindFolder("Palm"), name);
    };
    const auto keptTrack = [&](const QString& name) {
        return Tracks().FindTrackInFolder(&Tracks().RootFolder(), name);
    };
    ASSERT_TRUE(WaitUntil([&] { return palmTrack("Hike"); }));
    TCvn3Track& plan = SelectNewPlan();
    auto& trackWindow = App().Get<TGPSTrackForm>();
    const auto copyToPalm = [&] {
        QMenu menu;
        emit trackWindow.FillingTrackMenu(menu);
        QAction* copy = menu.findChild<QAction*>("CopyTrackToPalm");
        ASSERT_NE(copy, nullptr);
        ASSERT_TRUE(copy->isEnabled());
        copy->trigger();
    };
    const auto organiserTracks = [&] {
        TPalmLib reader(Palm().DataFolder());
        QStringList names;
        for (int i = 0; i < reader.GetTrackCount(); ++i) names << reader.GetTrack(i).Name;
        return names;
    };

    // Cancel sends nothing.
    User.Message("The Palm keeps one track: \"Plan\" replaces \"Hike\" there.", QMessageBox::Cancel);
    copyToPalm();
    EXPECT_TRUE(User.Finished());
    QCoreApplication::processEvents();
    EXPECT_EQ(organiserTracks(), QStringList{"Hike"});
    EXPECT_NE(palmTrack("Hike"), nullptr);

    // OK sends it; the organiser's recorded track leaves the "Palm" folder for the library's own, and stays there.
    User.Message("The track library keeps \"Hike\" in the folder \"Tracks\".", QMessageBox::Ok);
    copyToPalm();
    EXPECT_TRUE(User.Finished());
    ASSERT_TRUE(WaitUntil([&] { return palmTrack("Plan") != nullptr; }));
    EXPECT_EQ(organiserTracks(), QStringList{"Plan"});
    EXPECT_EQ(palmTrack("Hike"), nullptr);
    ASSERT_NE(keptTrack("Hike"), nullptr);
    EXPECT_EQ(keptTrack("Hike")->Count(), 3);
    EXPECT_EQ(keptTrack("Plan"), &plan);
    Screenshot(trackWindow, "palm_track_kept");

    // Copied from the folder, the organiser's own track is sent again as it is, and nothing asks.
    Tracks().SetCurrentFolder(*Tracks().FindFolder("Palm"));
    trackWindow.Browser().Select({palmTrack("Plan")});
    copyToPalm();
    QCoreApplication::processEvents();
    EXPECT_EQ(organiserTracks(), QStringList{"Plan"});
    EXPECT_NE(palmTrack("Plan"), nullptr);
    EXPECT_EQ(keptTrack("Plan (001)"), nullptr);

    Restart();
    ASSERT_NE(keptTrack("Hike"), nullptr);
    EXPECT_EQ(keptTrack("Hike")->Count(), 3);
    EXPECT_NEAR(keptTrack("Hike")->GetPoint(2).Location.Latitude, 46.22, 1e-9);
    EXPECT_NE(Tracks().FindTrackInFolder(Tracks().FindFolder("Palm"), "Plan"), nullptr);
}

TEST_F(HandheldJourney, ATrackDeletedWhileTheCopyToThePalmAsksIsNotSent) {
    {
        TPalmLib other(Palm().DataFolder());
        TPalmTrack hike;
        hike.Name = "Hike";
        hike.AddPoint({.Latitude = 462000000, .Longitude = 76000000, .Time = 1000000000});
        other.AddTrack(hike);
    }
    ASSERT_TRUE(WaitUntil([&] { return Tracks().FindTrackInFolder(Tracks().FindFolder("Palm"), "Hike"); }));
    TCvn3Track& plan = SelectNewPlan();
    auto& trackWindow = App().Get<TGPSTrackForm>();
    QMenu menu;
    emit trackWindow.FillingTrackMenu(menu);
    User.Handle("MessageBox", [&](QDialog& box) {
        Tracks().DeleteTrack(&plan);
        static_cast<QMessageBox&>(box).button(QMessageBox::Ok)->click();
    });
    Child<QAction>(menu, "CopyTrackToPalm").trigger();
    EXPECT_TRUE(User.Finished());
    QCoreApplication::processEvents();
    TPalmLib reader(Palm().DataFolder());
    ASSERT_EQ(reader.GetTrackCount(), 1);
    EXPECT_EQ(reader.GetTrack(0).Name, "Hike");
}

TEST_F(HandheldJourney, ATrackThatTheOrganiserDeletesWhileItsMenuIsOpenIsNotCopied) {
    {
        TPalmLib other(Palm().DataFolder());
        TPalmTrack hike;
        hike.Name = "Hike";
        hike.AddPoint({.Latitude = 462000000, .Longitude = 76000000, .Time = 1000000000});
        other.AddTrack(hike);
    }
    const auto palmHike = [&] { return Tracks().FindTrackInFolder(Tracks().FindFolder("Palm"), "Hike"); };
    ASSERT_TRUE(WaitUntil([&] { return palmHike(); }));
    auto& trackWindow = App().Get<TGPSTrackForm>();
    trackWindow.Present();
    Tracks().SetCurrentFolder(*Tracks().FindFolder("Palm"));
    trackWindow.Browser().Select({palmHike()});
    QMenu menu;
    emit trackWindow.FillingTrackMenu(menu);
    // While the menu is up, a synchronisation takes the track on the organiser, and so from its folder here.
    {
        TPalmLib other(Palm().DataFolder());
        const TPalmUpdate update(other);
        other.DeleteTrack("Hike");
    }
    ASSERT_TRUE(WaitUntil([&] { return !palmHike(); }));
    Child<QAction>(menu, "CopyTrackToPalm").trigger();
    QCoreApplication::processEvents();
    TPalmLib reader(Palm().DataFolder());
    reader.PurgeDeletedTracks();
    EXPECT_EQ(reader.GetTrackCount(), 0) << "nothing was sent back";
}

TEST_F(HandheldJourney, AWaypointCopiedToThePalmNeverReplacesTheOneWhoseShortNameItHas) {
    {
        TPalmLib other(Palm().DataFolder());
        TPalmWaypoint recorded;
        recorded.Name = "WPT000123";
        recorded.Latitude = 515000000;
        other.AddWaypoint(recorded);
    }
    const auto palmWaypoint = [&](const QString& name) {
        return Waypoints().FindItem(*Waypoints().FindFolder("Palm"), name);
    };
    ASSERT_TRUE(WaitUntil([&] { return palmWaypoint("WPT00012"); }));
    TCvnWP& own = Waypoints().AddWaypoint(&Waypoints().MainFolder(), "WPT00012", {45, 7});
    TCvnWP& jetty = Waypoints().AddWaypoint(&Waypoints().MainFolder(), "Jetty", {44, 7});
    auto& window = App().Get<TCvnWPForm>();
    window.Present();
    const auto copyToPalm = [&](const std::vector<TItemId>& waypoints) {
        window.Browser().Select(waypoints);
        QMenu menu;
        emit window.FillingItemMenu(menu);
        QAction* copy = menu.findChild<QAction*>("CopyToPalm");
        ASSERT_NE(copy, nullptr);
        copy->trigger();
    };

    // The user is told; the other selected waypoint is copied.
    User.Message("WPT00012: the Palm keeps the waypoint \"WPT000123\" under this name.");
    copyToPalm({&own, &jetty});
    EXPECT_TRUE(User.Finished());
    ASSERT_TRUE(WaitUntil([&] { return palmWaypoint("Jetty"); }));
    QCoreApplication::processEvents();
    ASSERT_NE(palmWaypoint("WPT00012"), nullptr);
    EXPECT_NEAR(palmWaypoint("WPT00012")->Location().Latitude, 51.5, 1e-9);
    TPalmLib reader(Palm().DataFolder());
    EXPECT_EQ(reader.GetWaypointCount(), 2);
    ASSERT_NE(reader.FindWaypoint("WPT00012"), nullptr);
    EXPECT_EQ(reader.FindWaypoint("WPT00012")->FullName, "WPT000123");
    EXPECT_EQ(reader.FindWaypoint("WPT00012")->Latitude, 515000000);

    // The organiser's own, copied from its folder, is sent again as it is.
    Waypoints().SetCurrentFolder(*Waypoints().FindFolder("Palm"));
    copyToPalm({palmWaypoint("WPT00012")});
    EXPECT_EQ(Palm().GetWaypointCount(), 2);
    EXPECT_EQ(Palm().FindWaypoint("WPT00012")->Latitude, 515000000);
}

TEST_F(HandheldJourney, AWaypointThatTheOrganiserDropsWhileTheMenuIsOpenIsNotCopiedBack) {
    TFolder* folder = Waypoints().FindFolder("Palm");
    ASSERT_NE(folder, nullptr);
    TCvnWP& jetty = Waypoints().AddWaypoint(folder, "Jetty", {51.5, -0.1});
    TCvnWP& quay = Waypoints().AddWaypoint(folder, "Quay", {51.6, -0.2});
    Waypoints().SetCurrentFolder(*folder);
    auto& window = App().Get<TCvnWPForm>();
    window.Present();
    window.Browser().Select({&jetty, &quay});
    QMenu menu;
    emit window.FillingItemMenu(menu);
    QAction* copy = menu.findChild<QAction*>("CopyToPalm");
    ASSERT_NE(copy, nullptr);

    // While the menu is open, another program takes the Quay from the organiser, and the folder follows.
    TPalmLib(Palm().DataFolder()).DeleteWaypoint("Quay");
    ASSERT_TRUE(WaitUntil([&] { return !Waypoints().FindItem(*Waypoints().FindFolder("Palm"), "Quay"); }));
    copy->trigger();
    QCoreApplication::processEvents();

    const TPalmWaypoint* dropped = Palm().FindWaypoint("Quay");
    EXPECT_TRUE(!dropped || dropped->Status == TPalmStatus::Deleted) << "the dropped waypoint came back";
    ASSERT_NE(Palm().FindWaypoint("Jetty"), nullptr);
    EXPECT_NE(Palm().FindWaypoint("Jetty")->Status, TPalmStatus::Deleted);
    EXPECT_EQ(Waypoints().FindItem(*Waypoints().FindFolder("Palm"), "Quay"), nullptr);
}

TEST_F(HandheldJourney, ThePalmFolderTakesNoFoldersAndKeepsItsNameAndPlace) {
    TFolder& palm = *Waypoints().FindFolder("Palm");
    auto& window = App().Get<TCvnWPForm>();
    window.Present();
    Waypoints().SetCurrentFolder(palm);
    TLibraryBrowser& browser = window.Browser();
    emit browser.SelectionChanged();
    QAction* newFolder = window.findChild<QAction*>("NewFolderAction");
    ASSERT_TRUE(newFolder);
    EXPECT_FALSE(newFolder->isEnabled());
    EXPECT_THROW(browser.RenameFolder(palm, "Other"), ECorvane);
    TFolder& other = Waypoints().AddNewFolder(Waypoints().MainFolder());
    EXPECT_THROW(browser.MoveFolder(other, palm), ECorvane);
    EXPECT_THROW(browser.MoveFolder(palm, other), ECorvane);
    Waypoints().SetCurrentFolder(palm);
    User.Message("kept in step");
    emit browser.DeleteFolderRequested();
    EXPECT_EQ(Waypoints().FindFolder("Palm"), &palm);
    EXPECT_EQ(palm.Name(), "Palm");
    EXPECT_TRUE(palm.Children().empty());
}

TEST_F(HandheldJourney, AVectorSelectionWiderThanTheWindowBecomesAPalmMapOfItAll) {
    // The first start shows the world map. A box is selected, and then the view zoomed in until it reaches beyond.
    TCvnMap& view = SelectMiddleBox();
    ASSERT_TRUE(view.HasSelection());
    const TLatLong first = view.GetSelectionCorner(0), second = view.GetSelectionCorner(1);
    view.SetVectorScale(view.GetVectorScale() / 10);
    Screenshot(Window(), "palm_selection_beyond_the_window");

    // A chart gives the whole selection, stretched over a picture of the window's size; no scale is asked.
    User.Accept("PalmExportMapDlg");
    Run("PalmMapExport");
    EXPECT_TRUE(User.Finished());
    ASSERT_EQ(Palm().GetMapCount(), 1);
    TPalmBmp bmp;
    bmp.LoadFromFile(Palm().GetMap(0).Path);
    ExpectPictureCovers(bmp, first, second);
    EXPECT_EQ(QSize(bmp.Width(), bmp.Height()), view.Projection().Viewport().size().toSize());
}

// The "Map Archive" keeps a map's picture after it left the organiser's list: a new export neither proposes its name
// nor takes it without asking.
TEST_F(HandheldJourney, AnExportUnderTheNameOfAnArchivedMapAsksBeforeReplacingIt) {
    TCvnMap& view = SelectMiddleBox();
    ASSERT_TRUE(view.HasSelection());
    const QString name = view.MapName().isEmpty() ? QString("Map") : view.MapName().left(16);
    const QString archived = SaveArchivedMap(PalmWindow(), name);
    const QByteArray before = ReadWholeFile(archived);

    const auto exportAs = [&](QMessageBox::StandardButton answer) {
        User.Handle("PalmExportMapDlg", [&](QDialog& dialog) {
            auto& edit = Child<QLineEdit>(dialog, "MapNameEdit");
            EXPECT_NE(edit.text().compare(name, Qt::CaseInsensitive), 0) << "the proposal avoids the archived map";
            edit.setText(name);
            TDialogScript inner;
            inner.Handle("MessageBox", [&](QDialog& box) {
                EXPECT_TRUE(static_cast<QMessageBox&>(box).text().contains("Map name already exists."));
                Screenshot(box, "palm_export_name_taken");
                static_cast<QMessageBox&>(box).button(answer)->click();
            });
            Press(dialog, "OkButton");
            EXPECT_TRUE(inner.Finished());
            if (dialog.isVisible()) dialog.reject();
        });
        Run("PalmMapExport");
        EXPECT_TRUE(User.Finished());
    };
    exportAs(QMessageBox::Cancel);
    EXPECT_EQ(Palm().GetMapCount(), 0);
    EXPECT_TRUE(ReadWholeFile(archived) == before) << "the archived map is left as it was";

    exportAs(QMessageBox::Ok);
    ASSERT_EQ(Palm().GetMapCount(), 1);
    EXPECT_EQ(Palm().GetMap(0).Name, name);
    EXPECT_FALSE(ReadWholeFile(archived) == before) << "replaced once the user agreed";
}

// A name typed in other letters than a map's: once the user agrees to replace, the map keeps its name and its one file,
// first the archived file, then the organiser's map that this made.
TEST_F(HandheldJourney, AReplaceOfAMapNamedInOtherLettersWritesOverItsOwnFile) {
    TCvnMap& view = SelectMiddleBox();
    ASSERT_TRUE(view.HasSelection());
    const QString name = view.MapName().isEmpty() ? QString("Map") : view.MapName().left(16);
    const QString typed = name.toUpper() == name ? name.toLower() : name.toUpper();
    const QString archived = SaveArchivedMap(PalmWindow(), name);
    const QByteArray before = ReadWholeFile(archived);
    for (const char* against : {"the archived file", "the organiser's map"}) {
        User.Handle("PalmExportMapDlg", [&](QDialog& dialog) {
            Child<QLineEdit>(dialog, "MapNameEdit").setText(typed);
            TDialogScript inner;
            inner.Message("Map name already exists.", QMessageBox::Ok);
            Press(dialog, "OkButton");
            EXPECT_TRUE(inner.Finished()) << against;
            if (dialog.isVisible()) dialog.reject();
        });
        Run("PalmMapExport");
        EXPECT_TRUE(User.Finished()) << against;
        ASSERT_EQ(Palm().GetMapCount(), 1) << against;
        EXPECT_EQ(Palm().GetMap(0).Name, name) << against;
        EXPECT_EQ(Palm().GetMap(0).Path, archived) << against;
        EXPECT_EQ(FindFiles(Palm().DataFolder(), "*.CPB"), QStringList{archived}) << against;
    }
    EXPECT_FALSE(ReadWholeFile(archived) == before) << "replaced";
}

TEST_F(HandheldJourney, AVectorMapForThePocketPcIsDrawnAtTheScaleThatTheUserChooses) {
    // The first start shows the world map.
    WindowsMobileSupport.Set(true);
    TCvnMap& view = SelectMiddleBox();
    ASSERT_TRUE(view.HasSelection());
    const int windowScale = view.GetVectorScale();
    const QString path = TPocketPCExchangeForm::ExportedMapsFolder() + "Box.CX4";
    const auto prepare = [&](const std::function<void(TDialogScript&)>& answer) {
        User.Handle("PPCMapUploadDlg", [&](QDialog& window) {
            auto& upload = static_cast<TPPCMapUploadDlg&>(window);
            upload.NameEdit().setText("Box");
            TDialogScript inner;
            answer(inner);
            upload.accept();
            EXPECT_TRUE(inner.Finished());
            if (upload.isVisible()) upload.reject();
        });
        Run("PocketPcExportMap");
        EXPECT_TRUE(User.Finished());
    };

    // Cancel exports nothing and says nothing.
    prepare([](TDialogScript& inner) { inner.Reject("PalmScaleDlg"); });
    EXPECT_FALSE(QFile::exists(path));

    // At half the window's denominator the picture has twice the pixels that the window gives the box from north to
    // south, where the window's scale is measured; across, the world map's plane is not true to the ground.
    QSize shown;
    prepare([&](TDialogScript& inner) {
        inner.Accept("PalmScaleDlg", [&](QDialog& dialog) {
            auto& scale = Child<TCvnIntEdit>(dialog, "CvnIntEdit1");
            EXPECT_EQ(scale.Value(), windowScale);
            scale.SetValue(windowScale / 2);
            shown = {Child<QLabel>(dialog, "ImageWidthLabel").text().toInt(),
                     Child<QLabel>(dialog, "ImageHeightLabel").text().toInt()};
            Screenshot(dialog, "pocketpc_pda_scale");
        });
    });
    const TCx4Map map(path);
    EXPECT_EQ(map.ImageSize(), shown);
    EXPECT_NEAR(shown.height(), 240, 24);
}

TEST_F(HandheldJourney, SelectedChartAreaBecomesAPalmMap) {
    REQUIRE_SAMPLES();
    User.File(SamplePath("bsb/14988_2.KAP"));
    Run("OpenMapFile");
    Run("SelectMode");
    auto& view = App().Get<TCvnMap>();
    // The small chart lies in the window's middle.
    const QPoint corner = view.LatLonToScreen(view.GetMapRecord()->PixelXYToLatLon(0, 0)).value().toPoint();
    DragMouse(view, {corner + QPoint(100, 80), corner + QPoint(150, 110), corner + QPoint(200, 150)});
    ASSERT_TRUE(view.HasSelection());

    User.Accept("PalmExportMapDlg", [](QDialog& dialog) { Screenshot(dialog, "palm_export_name"); });
    Run("PalmMapExport");
    ASSERT_EQ(Palm().GetMapCount(), 1);
    const TPalmMapRec& map = Palm().GetMap(0);
    EXPECT_EQ(map.Status, TPalmStatus::Pending);
    EXPECT_EQ(map.ZoomLevels(), (std::vector<int>{50, 75, 100}));
    TPalmBmp bmp;
    bmp.LoadFromFile(map.Path);
    EXPECT_EQ(bmp.GetPdbSize(), map.Size);
    EXPECT_NEAR(bmp.Width(), 100, 25);
    const QImage preview = bmp.GetZoomBitmap(0, 1);
    EXPECT_EQ(preview.size(), bmp.Image().size());
    // A chart is mostly light: the organiser's four greys show it so.
    int light = 0;
    for (int y = 0; y < preview.height(); ++y) {
        for (int x = 0; x < preview.width(); ++x) light += qGray(preview.pixel(x, y)) > 128;
    }
    EXPECT_GT(light, preview.width() * preview.height() / 2);
    EXPECT_TRUE(PalmWindow().isVisible());
    Screenshot(PalmWindow(), "palm_maps");

    User.Accept("PalmMapDlg", [](QDialog& dialog) { Screenshot(dialog, "palm_preview"); });
    Child<QTableView>(PalmWindow(), "MapListView").selectRow(0);
    Press(PalmWindow(), "ViewButton");
    EXPECT_TRUE(User.Finished());
}

TEST_F(HandheldJourney, AnOrganiserFileThatCannotBeReadLeavesThePalmFoldersWholeAndSaysSo) {
    {
        TPalmLib other(Palm().DataFolder());
        const TPalmUpdate update(other);
        AddTripThroughQuay(other);
        TPalmTrack walk;
        walk.Name = "Walk";
        walk.AddPoint({.Latitude = 515000000, .Longitude = 10000000, .Time = 1000000000});
        other.AddTrack(walk);
    }
    const auto quay = [&] {
        const TFolder* folder = Waypoints().FindFolder("Palm");
        return folder && Waypoints().FindItem(*folder, "Quay");
    };
    const auto tripAndWalk = [&] {
        const TFolder* tracks = Tracks().FindFolder("Palm");
        return Routes().FindRouteInFolder("Trip", "\\Palm") && tracks && Tracks().FindTrackInFolder(tracks, "Walk");
    };
    ASSERT_TRUE(WaitUntil([&] { return quay() && tripAndWalk(); }));
    const QString folder = Palm().DataFolder();

    // An interrupted synchronisation cuts the organiser's files short, and says that they changed.
    std::map<QString, QByteArray> cut;
    for (const QString name : {"Waypoints.PWP", "Routes.PRT", "Tracks.PTR"}) {
        const QByteArray bytes = ReadWholeFile(folder + '/' + name);
        cut[name] = bytes.left(bytes.size() - 5);
        SaveFile(folder + '/' + name, cut[name]);
    }
    SaveFile(folder + "/Palm-conduit.change", "1");
    ASSERT_TRUE(WaitUntil([&] { return !Palm().ReadProblems().isEmpty(); }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(quay());
    EXPECT_TRUE(tripAndWalk());

    // At the next start the user is told, and the library's own waypoints of the folder are still there.
    Quit();
    User.Message("could not be read");
    Start();
    EXPECT_TRUE(User.Finished());
    EXPECT_TRUE(quay());
    User.Message("The \"Palm\" folders of the libraries were left as they are.");
    Restart();
    EXPECT_TRUE(User.Finished());
    EXPECT_TRUE(quay());
    for (const auto& [name, bytes] : cut) EXPECT_EQ(ReadWholeFile(folder + '/' + name), bytes) << name.toStdString();
}

TEST_F(HandheldJourney, ClosingAsksWhileAPalmListCouldNotBeWrittenAndTheNextSaveWritesIt) {
    // Something in the way of the organiser's waypoint file, as a full or locked disk would be.
    const QString blocked = Palm().DataFolder() + "/Waypoints.PWP";
    QDir().mkpath(blocked);
    TPalmWaypoint jetty;
    jetty.Name = "Jetty";
    EXPECT_THROW(Palm().AddWaypoint(jetty), EPalmException);

    User.Message("Waypoints.PWP").Message("Some of your data could not be saved", QMessageBox::Cancel);
    Window().close();
    EXPECT_TRUE(User.Finished());
    EXPECT_TRUE(Window().isVisible());

    QDir().rmdir(blocked);
    Restart();
    EXPECT_EQ(Palm().GetWaypointCount(), 1);
}

TEST_F(HandheldJourney, AFolderDraggedOverThePalmFolderIsRefusedWhileItIsDragged) {
    auto& window = App().Get<TCvnWPForm>();
    window.Present();
    TFolder& trip = Waypoints().AddNewFolder(Waypoints().MainFolder());
    TFolder& other = Waypoints().AddNewFolder(Waypoints().MainFolder());
    TCvnWP& buoy = Waypoints().AddWaypoint(&trip, "Buoy", {50, -5});
    QTreeView& tree = window.Browser().FolderView();
    tree.expandAll();
    Settle();
    // What the view answers while the mouse drags `data` over the folder.
    const auto dragOver = [&](const QMimeData& data, const TFolder& target) {
        const QPoint at = tree.visualRect(Waypoints().IndexOf(&target)).center();
        QDragEnterEvent enter(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree.viewport(), &enter);
        QDragMoveEvent move(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        move.ignore();
        QApplication::sendEvent(tree.viewport(), &move);
        QDragLeaveEvent leave;
        QApplication::sendEvent(tree.viewport(), &leave);
        return move.isAccepted();
    };
    const TFolder& palm = *Waypoints().FindFolder("Palm");
    const TLibraryDrag folder(Waypoints(), {}, &trip);
    EXPECT_TRUE(dragOver(folder, other));
    EXPECT_FALSE(dragOver(folder, palm));
    // Waypoints themselves may still go there.
    EXPECT_TRUE(dragOver(TLibraryDrag(Waypoints(), {&buoy}), palm));
}

TEST_F(HandheldJourney, AWaypointOfThePalmFolderCannotTakeTheNameOfAnotherThere) {
    TFolder* folder = Waypoints().FindFolder("Palm");
    ASSERT_NE(folder, nullptr);
    TCvnWP& jetty = Waypoints().AddWaypoint(folder, "Jetty", {51.5, -0.1});
    TCvnWP& buoy = Waypoints().AddWaypoint(folder, "Buoy", {51.6, -0.1});
    auto& window = App().Get<TCvnWPForm>();
    EXPECT_THROW(window.Browser().RenameItem(&buoy, "JETTY"), ECorvane) << "the organiser would keep only one";
    EXPECT_EQ(buoy.Name(), "Buoy");
    ASSERT_TRUE(WaitUntil([&] { return Palm().FindWaypoint("Buoy") && Palm().FindWaypoint("Jetty"); }));
    window.Browser().RenameItem(&buoy, "Pier");
    EXPECT_EQ(buoy.Name(), "Pier");
    EXPECT_EQ(Waypoints().FindItem(*folder, "Jetty"), &jetty);
}

TEST_F(HandheldJourney, AWaypointThatWouldReplaceAnotherOnThePalmIsRefusedAndTheFolderKeepsBoth) {
    TFolder& palm = *Waypoints().FindFolder("Palm");
    Waypoints().AddWaypoint(&palm, "Jetty", {51.5, -0.1});
    TFolder& main = Waypoints().MainFolder();
    // Moved in one go, in this order: the organiser keeps Marker100 as "Marker11", the name of the one after it; and
    // the second Jetty is renamed in the folder, and goes to the organiser so.
    std::vector<TItemId> moved;
    for (const QString name : {"Marker10", "Marker100", "Marker11", "Jetty"}) {
        moved.push_back(&Waypoints().AddWaypoint(&main, name, {52, 1 + 0.1 * static_cast<double>(moved.size())}));
    }
    auto& window = App().Get<TCvnWPForm>();
    window.Present();
    User.Handle("MessageBox", [](QDialog& box) {
        EXPECT_TRUE(
            static_cast<QMessageBox&>(box).text().startsWith("Marker11: the Palm keeps the waypoint \"Marker100\""))
            << static_cast<QMessageBox&>(box).text().toStdString();
        Screenshot(box, "palm_waypoint_name_refused");
        box.accept();
    });
    window.Browser().Drop(TLibraryDrag(Waypoints(), moved), palm);
    Settle();
    EXPECT_TRUE(User.Finished());
    Waypoints().SetCurrentFolder(palm);
    Screenshot(window, "palm_folder_keeps_both");

    // The organiser's entries stay the ones they were, and each sync that follows keeps all five in the folder.
    const auto expectAllKept = [&] {
        ASSERT_NE(Palm().FindWaypoint("Marker11"), nullptr);
        EXPECT_EQ(Palm().FindWaypoint("Marker11")->FullName, "Marker100");
        ASSERT_NE(Palm().FindWaypoint("Jetty"), nullptr);
        EXPECT_NEAR(Palm().FindWaypoint("Jetty")->GetLatLon().Latitude, 51.5, 1e-6);
        QStringList names;
        for (const TCvnWP* waypoint : TWaypointLibrary::ItemsOf(*Waypoints().FindFolder("Palm"))) {
            names << waypoint->Name();
        }
        names.sort();
        EXPECT_EQ(names.join(','), "Buoy,Jetty,Jetty(001),Marker10,Marker100,Marker11");
        EXPECT_NE(Palm().FindWaypoint("Jetty(00"), nullptr);
    };
    {
        TPalmLib other(Palm().DataFolder());
        TPalmWaypoint buoy;
        buoy.Name = "Buoy";
        other.AddWaypoint(buoy);
    }
    ASSERT_TRUE(WaitUntil([&] { return Waypoints().FindItem(*Waypoints().FindFolder("Palm"), "Buoy"); }));
    expectAllKept();
    // At the next start too; there the waypoint that the organiser lacks is refused again, once.
    User.Message("Marker11: the Palm keeps");
    Restart();
    EXPECT_TRUE(User.Finished());
    expectAllKept();

    // A route of the organiser's folder through it is refused too.
    TCvnWP* refused = Waypoints().FindItem(*Waypoints().FindFolder("Palm"), "Marker11");
    ASSERT_NE(refused, nullptr);
    TCvnRoute& tour = Routes().NewRouteInFolder(Routes().RootFolder(), "Tour");
    tour.AddWaypoint(*refused);
    User.Message("Marker11: the Palm keeps");
    Routes().MoveRoute(tour, *Routes().FindFolder("Palm"));
    Settle();
    EXPECT_TRUE(User.Finished());
    expectAllKept();
    // It stays in its folder when the organiser's next change brings the folders in line, and is not offered again.
    {
        TPalmLib other(Palm().DataFolder());
        const TPalmUpdate update(other);
        TPalmWaypoint pier;
        pier.Name = "Pier";
        other.AddWaypoint(pier);
        TPalmRoute trip;
        trip.Name = "Trip";
        trip.AddWaypointName("Pier");
        other.AddRoute(trip);
    }
    ASSERT_TRUE(WaitUntil([&] { return Routes().FindRouteInFolder("Trip", "\\Palm"); }));
    Settle();
    EXPECT_EQ(Routes().FindRouteInFolder("Tour", "\\Palm"), &tour);

    // The one that the organiser does not have leaves the folder without taking Marker100's entry along.
    User.Message("Delete Waypoint?", QMessageBox::Yes);
    App().Get<TCvnWPForm>().DeleteWaypoints({refused});
    Settle();
    EXPECT_TRUE(User.Finished());
    ASSERT_NE(Palm().FindWaypoint("Marker11"), nullptr);
    EXPECT_NE(Palm().FindWaypoint("Marker11")->Status, TPalmStatus::Deleted);
    EXPECT_NE(Waypoints().FindItem(*Waypoints().FindFolder("Palm"), "Marker100"), nullptr);
}

TEST_F(HandheldJourney, ARouteThatWouldReplaceAnotherOnThePalmIsRefusedAndTheFolderKeepsBoth) {
    TFolder& palm = *Routes().FindFolder("Palm");
    // The organiser keeps Marker100 as "Marker11", the name of the route made after it.
    for (const QString name : {"Marker10", "Marker100"}) Routes().NewRouteInFolder(palm, name);
    User.Handle("MessageBox", [](QDialog& box) {
        EXPECT_TRUE(
            static_cast<QMessageBox&>(box).text().startsWith("Marker11: the Palm keeps the route \"Marker100\""))
            << static_cast<QMessageBox&>(box).text().toStdString();
        Screenshot(box, "palm_route_name_refused");
        box.accept();
    });
    TCvnRoute& refused = Routes().NewRouteInFolder(palm, "Marker11");
    Settle();
    EXPECT_TRUE(User.Finished());
    const auto expectAllKept = [&] {
        ASSERT_NE(Palm().FindRoute("Marker11"), nullptr);
        EXPECT_EQ(Palm().FindRoute("Marker11")->FullName, "Marker100");
        QStringList names;
        for (const TCvnRoute* route : TRouteLibrary::ItemsOf(*Routes().FindFolder("Palm"))) names << route->Name;
        names.sort();
        EXPECT_EQ(names.join(','), "Marker10,Marker100,Marker11");
    };
    expectAllKept();

    // The organiser's next change brings the folder in line: all three stay, and nothing asks again.
    {
        TPalmLib other(Palm().DataFolder());
        TPalmWaypoint buoy;
        buoy.Name = "Buoy";
        other.AddWaypoint(buoy);
    }
    ASSERT_TRUE(WaitUntil([&] { return Waypoints().FindItem(*Waypoints().FindFolder("Palm"), "Buoy"); }));
    Settle();
    expectAllKept();

    // The refused one leaves the folder without taking Marker100's entry along.
    auto& window = App().Get<TCvnRouteForm>();
    window.Present();
    Routes().SetCurrentFolder(palm);
    window.SelectRoute(refused);
    User.Message("Delete the selected route?", QMessageBox::Yes);
    Child<QAction>(window, "TrashButton").trigger();
    Settle();
    EXPECT_TRUE(User.Finished());
    EXPECT_EQ(Routes().FindRouteInFolder("Marker11", "\\Palm"), nullptr);
    ASSERT_NE(Palm().FindRoute("Marker11"), nullptr);
    EXPECT_NE(Palm().FindRoute("Marker11")->Status, TPalmStatus::Deleted);
    EXPECT_NE(Routes().FindRouteInFolder("Marker100", "\\Palm"), nullptr);
}

TEST_F(HandheldJourney, WaypointsOfThePalmFolderThatTheOrganiserNeverHadAreSentToItNotDeleted) {
    const auto inFolder = [&](const QString& name) {
        const TFolder* folder = Waypoints().FindFolder("Palm");
        return folder && Waypoints().FindItem(*folder, name);
    };
    const auto onOrganiser = [&](const QString& name) {
        TPalmLib organiser(Palm().DataFolder());
        const TPalmWaypoint* waypoint = organiser.FindWaypoint(name);
        return waypoint && waypoint->Status != TPalmStatus::Deleted;
    };
    Waypoints().AddWaypoint(Waypoints().FindFolder("Palm"), "Quay", {51.5, -0.1});
    Waypoints().AddWaypoint(Waypoints().FindFolder("Palm"), "Buoy", {51.6, -0.1});
    const QString data = Palm().DataFolder();

    // The organiser's waypoint file is gone at the next start, as from an emptied data folder; the first waypoint
    // that the user adds writes it anew, and the others of the folder go with it.
    Quit();
    QFile::remove(data + "/Waypoints.PWP");
    Settings::Reload();
    Start();
    ASSERT_TRUE(inFolder("Quay") && inFolder("Buoy"));
    Waypoints().AddWaypoint(Waypoints().FindFolder("Palm"), "Pier", {51.7, -0.1});
    Settle();
    for (const QString name : {"Quay", "Buoy", "Pier"}) {
        EXPECT_TRUE(inFolder(name)) << name.toStdString();
        EXPECT_TRUE(onOrganiser(name)) << name.toStdString();
    }

    // One put into the folder while the Palm feature was off reaches the organiser at the next start with it.
    Quit();
    Settings::Reload();
    PalmSupport.Set(false);
    Start();
    Waypoints().AddWaypoint(&Waypoints().FolderOfPath("Palm"), "Cove", {51.8, -0.1});
    Quit();
    Settings::Reload();
    PalmSupport.Set(true);
    Start();
    EXPECT_TRUE(inFolder("Cove"));
    EXPECT_TRUE(onOrganiser("Cove"));

    // What the organiser drops leaves the folder, while the program runs and between two runs.
    {
        TPalmLib other(data);
        other.DeleteWaypoint("Buoy");
        other.Clean();
    }
    ASSERT_TRUE(WaitUntil([&] { return !inFolder("Buoy"); }));
    Quit();
    {
        TPalmLib other(data);
        other.DeleteWaypoint("Quay");
        other.Clean();
    }
    Settings::Reload();
    Start();
    EXPECT_FALSE(inFolder("Quay"));
    EXPECT_FALSE(onOrganiser("Quay"));
    EXPECT_TRUE(inFolder("Pier"));
    EXPECT_TRUE(inFolder("Cove"));
}

namespace {

using namespace std::chrono_literals;

// The organiser's own program drops the track that a download from a tracking unit fills in the "Palm" folder, while
// the call goes on: the fixes that come after it go to a new track of the library, none to the one that went.
TEST_F(HandheldJourney, AVarnockTrackThatTheOrganiserDropsDuringTheCallLeavesTheLaterFixesInANewTrack) {
    AddComponentFolder(QCoreApplication::applicationDirPath() + "/doubles");
    TManualClock clock;
    const auto runUntil = [&](const std::function<bool()>& done) {
        return WaitUntil([&] {
            clock.Advance(50ms);
            return done();
        });
    };
    constexpr int Fixes = 12;
    TSimulatedModemUnit unit;
    for (int index = 0; index < Fixes; ++index) unit.Log.push_back({.Latitude = 46 + index * 0.01, .Longitude = 7});
    Tracks().SetCurrentFolder(*Tracks().FindFolder("Palm"));
    const auto trovista = [&] { return Tracks().FindTrackInFolder(Tracks().FindFolder("Palm"), "Trovista"); };
    int dropped = -1;
    User.Handle("PdiDownloadDlg", [&](QDialog& dialog) {
        ChooseModemCall(dialog, User, unit, "0041 27 555");
        Press(dialog, "DownloadButton");
        ASSERT_TRUE(runUntil([&] { return trovista() && trovista()->Count() >= 3; }));
        // The unit keeps still while the organiser's program drops the track, so that the drop is not sent over.
        unit.LoseNext = 1'000'000;
        Tracks().On(&TFolderTree::ItemRemoving, &dialog, [&](TCvn3Track& track) {
            if (track.Name == "Trovista") dropped = track.Count();
        });
        TPalmLib(Palm().DataFolder()).DeleteTrack("Trovista");
        ASSERT_TRUE(WaitUntil([&] { return dropped >= 0; }));
        unit.LoseNext = 0;
        EXPECT_TRUE(runUntil([&] { return !dialog.isVisible(); }));
    });
    Run("VarnockDownload");
    Settle();
    EXPECT_TRUE(User.Finished());
    ASSERT_GE(dropped, 3);
    ASSERT_NE(trovista(), nullptr) << "the fixes after the drop were lost";
    const TCvn3Track& later = *trovista();
    ASSERT_EQ(dropped + later.Count(), Fixes);
    EXPECT_NEAR(later.Points().back().Location.Latitude, 46 + (Fixes - 1) * 0.01, 1e-6);
}

TEST_F(HandheldJourney, ArchivedMapsDeletedWhileTheOrganiserTakesAnotherAreTheOnesSelected) {
    TCvnPalmLibForm& window = PalmWindow();
    const QString anchorage = SaveArchivedMap(window, "Anchorage"), bay = SaveArchivedMap(window, "Bay"),
                  cove = SaveArchivedMap(window, "Cove");
    Run("PalmLibrary");
    window.Library().Reload();
    Child<QTabWidget>(window, "PageControl").setCurrentIndex(4);
    auto& archive = Child<QTableView>(window, "MapArchiveListView");
    const auto& rows = *static_cast<const TPalmListModel*>(archive.model());
    ASSERT_EQ(rows.rowCount(), 3);
    ASSERT_EQ(rows.Caption(0), "Anchorage");
    ASSERT_EQ(rows.Caption(1), "Bay");
    archive.selectRow(0);
    archive.selectionModel()->select(rows.index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);

    // While the question is open, the organiser's own program makes the Anchorage active, and the archive follows:
    // the Bay goes, the active Anchorage stays, and so does the Cove, which the user did not choose.
    User.Handle("MessageBox", [&](QDialog& box) {
        const TPalmMapRec taken = rows.Row(0).Archived;
        TPalmLib(window.Library().DataFolder()).AddOrUpdateMap(taken);
        EXPECT_TRUE(WaitUntil([&] { return rows.rowCount() == 2; }));
        static_cast<QMessageBox&>(box).button(QMessageBox::Ok)->click();
    });
    window.findChild<QAction*>("Delete1")->trigger();
    ASSERT_TRUE(User.Finished());
    EXPECT_FALSE(QFileInfo::exists(bay)) << "the selected map stays on the disk";
    EXPECT_TRUE(QFileInfo::exists(cove)) << "a map that was not selected was deleted";
    EXPECT_TRUE(QFileInfo::exists(anchorage)) << "a map that the organiser took was deleted";
    ASSERT_EQ(rows.rowCount(), 1);
    EXPECT_EQ(rows.Caption(0), "Cove");
    Screenshot(window, "palm_archive_after_delete");
}

}  // namespace
