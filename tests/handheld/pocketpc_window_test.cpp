#include "handheld/pocketpc/ui/pocketpc_window.h"

#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "core/ui/icons.h"
#include "core/ui/library_browser.h"
#include "libraries/routes/route.h"
#include "libraries/routes/route_library.h"
#include "libraries/tracks/track.h"
#include "libraries/tracks/track_library.h"
#include "libraries/waypoints/waypoint.h"
#include "libraries/waypoints/waypoint_library.h"
#include "mapview/raster/map_scroll_box.h"
#include "platform/byte_stream.h"
#include "platform/files.h"
#include "raster/cx4/cx4_container.h"
#include "support/dialog_script.h"
#include "support/handheld/docked_handheld.h"
#include "support/mapview/test_maps.h"
#include "support/raster/synthetic_map.h"
#include "support/test_support.h"

namespace {

const QString Home = TDockedHandheld::Home;
constexpr TLatLong Quay{50.1501, -5.0702};
constexpr TLatLong Pier{50.1533, -5.0655};

class PocketPcWindow : public testing::Test {
protected:
    PocketPcWindow() {
        handheld.InstallLibrary(true);
        handheld.Write(Home + "\\CvnWM5.exe", "application");
        TCvnWP& quay = Waypoints.AddWaypoint(&Waypoints.MainFolder(), "Quay", Quay, 3);
        quay.SetComment("Steps");
        quay.SetProximity(25);
        Waypoints.AddWaypoint(&Waypoints.MainFolder(), "Pier", Pier);
        TCvnRoute& route = Routes.NewRouteInFolder(Routes.RootFolder(), "Harbour tour");
        route.AddPoint(Quay, "Quay");
        route.AddPoint(Pier, "Pier");
        std::vector<TCvnTrackPoint> points(3);
        for (int index = 0; index < 3; ++index) {
            points[index].Location = {50.15 + index * 0.001, -5.07};
            points[index].Altitude = 4;
            points[index].Time = ToDateTime(QDate(2009, 7, 1), QTime(9, 0, index * 10));
        }
        points[0].SetStartsSegment(true);
        Tracks.NewTrackInFolderPath("Morning", Tracks.RootFolder().Path()).SetPoints(points);
    }

    std::unique_ptr<TPocketPCExchangeForm> Window() {
        auto window = std::make_unique<TPocketPCExchangeForm>(nullptr, Waypoints, Routes, Tracks);
        EXPECT_TRUE(window->Connect());
        return window;
    }

    static void SelectAllInLibrary(QWidget& window, const QString& sheet) {
        auto& browser = *Child<QWidget>(window, sheet).findChild<TLibraryBrowser*>();
        browser.List().CatchUp();
        std::vector<TItemId> all;
        for (TItemId id : browser.Tree().CurrentFolder()->ItemIds()) all.push_back(id);
        browser.Select(all);
    }

    static void SelectAllOnDevice(QWidget& window, const QString& list) {
        auto& view = Child<QTreeWidget>(window, list);
        for (int row = 0; row < view.topLevelItemCount(); ++row) view.topLevelItem(row)->setSelected(true);
    }

    static QStringList Names(QWidget& window, const QString& list) {
        QStringList names;
        auto& view = Child<QTreeWidget>(window, list);
        for (int row = 0; row < view.topLevelItemCount(); ++row) names << view.topLevelItem(row)->text(0);
        return names;
    }

    TDockedHandheld handheld;
    TWaypointLibrary Waypoints;
    TRouteLibrary Routes{Waypoints};
    TTrackLibrary Tracks;
};

TEST_F(PocketPcWindow, SendsWaypointsRoutesAndTracksAndTakesThemBack) {
    {
        auto window = Window();
        ASSERT_NE(dynamic_cast<TWM5Info*>(window->Device()), nullptr);
        window->ShowPage(TPocketPCExchangeForm::WaypointsPage);
        SelectAllInLibrary(*window, "WaypointsTabSheet");
        Press(*window, "UploadWaypointButton");
        EXPECT_EQ(Names(*window, "PPCWaypointListView"), (QStringList{"Pier", "Quay"}));
        Routes.SetCurrentFolder(Routes.RootFolder());
        SelectAllInLibrary(*window, "RoutesTabSheet");
        Press(*window, "UploadRouteButton");
        EXPECT_EQ(Names(*window, "PPCRouteListView"), QStringList{"Harbour "}) << "eight characters";
        Tracks.SetCurrentFolder(Tracks.RootFolder());
        SelectAllInLibrary(*window, "TracksTabSheet");
        Press(*window, "UploadTrackButton");
        EXPECT_EQ(Names(*window, "PPCTrackListView"), QStringList{"Morning"});
        // Each kind shows its own picture beside the name.
        const auto picture = [](const QIcon& icon) { return icon.pixmap(16).toImage(); };
        for (const auto& [list, icon] : {std::pair("PPCWaypointListView", "map-pin"),
                                         {"PPCRouteListView", "route"},
                                         {"PPCTrackListView", "footprints"}}) {
            EXPECT_EQ(picture(Child<QTreeWidget>(*window, list).topLevelItem(0)->icon(0)), picture(ToolIcon(icon)))
                << list;
        }
    }

    TFolder& back = Waypoints.FolderOfPath(Waypoints.MainFolder().Path() + "\\Back");
    Waypoints.SetCurrentFolder(back);
    auto window = Window();
    EXPECT_EQ(window->Device()->GetRoute(0).PointNames, (std::vector<QString>{"Quay", "Pier"}));
    SelectAllOnDevice(*window, "PPCWaypointListView");
    Press(*window, "DownloadWaypointButton");
    ASSERT_EQ(back.ItemIds().size(), 2u);
    const TCvnWP* quay = Waypoints.FindWaypointInFolder(&back, "Quay");
    ASSERT_TRUE(quay);
    EXPECT_NEAR(quay->Location().Latitude, Quay.Latitude, 1e-7);
    EXPECT_EQ(quay->Comment(), "Steps");
    EXPECT_DOUBLE_EQ(quay->Altitude, 3);
    EXPECT_DOUBLE_EQ(quay->Proximity(), 25) << "one unit both ways";

    TFolder& tracksBack = Tracks.AddNewFolder(Tracks.RootFolder());
    Tracks.SetCurrentFolder(tracksBack);
    SelectAllOnDevice(*window, "PPCTrackListView");
    Press(*window, "DownloadTrackButton");
    const TCvn3Track* morning = Tracks.FindTrackInFolder(&tracksBack, "Morning");
    ASSERT_TRUE(morning);
    ASSERT_EQ(morning->Points().size(), 3u);
    EXPECT_EQ(morning->Points()[2].Time, ToDateTime(QDate(2009, 7, 1), QTime(9, 0, 20)));
    EXPECT_TRUE(morning->Points()[0].StartsSegment());

    TFolder& routesBack = Routes.AddNewFolder(Routes.RootFolder());
    Routes.SetCurrentFolder(routesBack);
    SelectAllOnDevice(*window, "PPCRouteListView");
    int changes = 0;
    const QMetaObject::Connection counting =
        QObject::connect(&Routes, &TFolderTree::ItemChanged, [&changes] { ++changes; });
    Press(*window, "DownloadRouteButton");
    QObject::disconnect(counting);
    EXPECT_EQ(changes, 1) << "the points arrive as one change";
    ASSERT_EQ(Routes.ItemsOf(routesBack).size(), 1u);
    const TCvnRoute* route = Routes.ItemsOf(routesBack).front();
    EXPECT_TRUE(route->Name.startsWith("Harbour"));
    ASSERT_EQ(route->Count(), 2);
    EXPECT_EQ(route->GetPoint(1).Waypoint()->Name(), "Pier");
}

TEST_F(PocketPcWindow, SendsAWaypointsPictureAlong) {
    const QString picture = WriteHomeFile("photos/quay.jpg", "JFIF picture");
    TCvnWP& quay = *Waypoints.FindWaypointInFolder(&Waypoints.MainFolder(), "Quay");
    quay.AddLinks({picture});
    auto window = Window();
    SelectAllInLibrary(*window, "WaypointsTabSheet");
    Press(*window, "UploadWaypointButton");
    EXPECT_EQ(handheld.Read(Home + "\\Media\\quay.jpg"), "JFIF picture");
    EXPECT_EQ(window->Device()->GetWaypoint(window->Device()->FindWaypoint("Quay")).MediaFile, "quay.jpg");
}

// Two cameras name their pictures alike: each waypoint keeps its own on the handheld, and one left there before stays.
TEST_F(PocketPcWindow, PicturesOfTheSameNameReachTheHandheldSideBySide) {
    handheld.Write(Home + "\\Media\\img_0001.jpg", "a picture of the last trip");
    const QStringList pictures{WriteHomeFile("first/img_0001.jpg", "the quay"),
                               WriteHomeFile("second/img_0001.jpg", "the pier")};
    Waypoints.FindWaypointInFolder(&Waypoints.MainFolder(), "Quay")->AddLinks({pictures[0]});
    Waypoints.FindWaypointInFolder(&Waypoints.MainFolder(), "Pier")->AddLinks({pictures[1]});
    auto window = Window();
    SelectAllInLibrary(*window, "WaypointsTabSheet");
    Press(*window, "UploadWaypointButton");
    EXPECT_EQ(handheld.Read(Home + "\\Media\\img_0001.jpg"), "a picture of the last trip");
    TCEInfoVariant& device = *window->Device();
    for (const auto& [name, picture] : {std::pair{"Quay", "the quay"}, std::pair{"Pier", "the pier"}}) {
        const QString media = device.GetWaypoint(device.FindWaypoint(name)).MediaFile;
        EXPECT_EQ(handheld.Read(Home + "\\Media\\" + media), picture) << name << ": " << qPrintable(media);
        EXPECT_TRUE(media.endsWith(".jpg")) << qPrintable(media);
    }
}

// The same two sent again and replaced: each record still names its own picture, now the new one, also when the
// handheld is read afresh, and the picture of the last trip is left alone.
TEST_F(PocketPcWindow, AReplacedWaypointKeepsItsOwnPictureUnderItsNumberedName) {
    handheld.Write(Home + "\\Media\\img_0001.jpg", "a picture of the last trip");
    const QString pier = WriteHomeFile("second/img_0001.jpg", "the pier");
    Waypoints.FindWaypointInFolder(&Waypoints.MainFolder(), "Pier")->AddLinks({pier});
    auto window = Window();
    SelectAllInLibrary(*window, "WaypointsTabSheet");
    Press(*window, "UploadWaypointButton");
    const QString first = window->Device()->GetWaypoint(window->Device()->FindWaypoint("Pier")).MediaFile;
    ASSERT_EQ(handheld.Read(Home + "\\Media\\" + first), "the pier") << qPrintable(first);
    WriteHomeFile("second/img_0001.jpg", "the pier at dusk");
    SelectAllInLibrary(*window, "WaypointsTabSheet");
    {
        TDialogScript script;
        script.Message("This waypoint already exists.", QMessageBox::Yes)
            .Message("This waypoint already exists.", QMessageBox::Yes);
        Press(*window, "UploadWaypointButton");
        EXPECT_TRUE(script.Finished());
    }
    auto again = Window();
    for (TPocketPCExchangeForm* shown : {window.get(), again.get()}) {
        const QString media = shown->Device()->GetWaypoint(shown->Device()->FindWaypoint("Pier")).MediaFile;
        EXPECT_EQ(media, first);
        EXPECT_EQ(handheld.Read(Home + "\\Media\\" + media), "the pier at dusk") << qPrintable(media);
    }
    EXPECT_EQ(handheld.Read(Home + "\\Media\\img_0001.jpg"), "a picture of the last trip");
}

TEST_F(PocketPcWindow, AFullHandheldStillShowsWhatItHoldsAndLaterUploads) {
    TCvnWP& quay = *Waypoints.FindWaypointInFolder(&Waypoints.MainFolder(), "Quay");
    quay.AddLinks({WriteHomeFile("photos/quay.jpg", QByteArray(8192, 'x'))});
    handheld.Switch("free 1000");
    auto window = Window();
    SelectAllInLibrary(*window, "WaypointsTabSheet");
    {
        TDialogScript script;
        script.Message("Not enough memory");
        Press(*window, "UploadWaypointButton");
    }
    EXPECT_EQ(Names(*window, "PPCWaypointListView"), (QStringList{"Pier", "Quay"})) << "written before the picture";

    handheld.ClearSwitches();
    TCvnWP& slip = Waypoints.AddWaypoint(&Waypoints.MainFolder(), "Slip", Pier);
    auto& browser = *Child<QWidget>(*window, "WaypointsTabSheet").findChild<TLibraryBrowser*>();
    browser.List().CatchUp();
    browser.Select({&slip});
    Press(*window, "UploadWaypointButton");
    EXPECT_EQ(Names(*window, "PPCWaypointListView"), (QStringList{"Pier", "Quay", "Slip"}));
    window->ShowPage(TPocketPCExchangeForm::WaypointsPage);
    Screenshot(*window, "pocketpc_after_full");
}

TEST_F(PocketPcWindow, KeepsWaypointsThatARouteUsesAndStopsAtCancel) {
    Waypoints.AddWaypoint(&Waypoints.MainFolder(), "Slip", {50.16, -5.06});
    auto window = Window();
    SelectAllInLibrary(*window, "WaypointsTabSheet");
    Press(*window, "UploadWaypointButton");
    Routes.SetCurrentFolder(Routes.RootFolder());
    SelectAllInLibrary(*window, "RoutesTabSheet");
    Press(*window, "UploadRouteButton");
    ASSERT_EQ(Names(*window, "PPCWaypointListView"), (QStringList{"Pier", "Quay", "Slip"}));

    // From the last row up: Slip goes, Quay is held back, and Cancel there keeps Pier too.
    SelectAllOnDevice(*window, "PPCWaypointListView");
    {
        TDialogScript script;
        script.Message("Delete selected PDA waypoints?")
            .Message("Quay: This waypoint is part of a route", QMessageBox::Cancel);
        Press(*window, "DeleteWaypointButton");
        EXPECT_TRUE(script.Finished());
    }
    EXPECT_EQ(Names(*window, "PPCWaypointListView"), (QStringList{"Pier", "Quay"}));

    // A name that the library folder holds is not copied; Cancel ends the run before the next one.
    Waypoints.SetCurrentFolder(Waypoints.MainFolder());
    SelectAllOnDevice(*window, "PPCWaypointListView");
    {
        TDialogScript script;
        script.Message("Pier: This waypoint already exists.", QMessageBox::Cancel);
        Press(*window, "DownloadWaypointButton");
        EXPECT_TRUE(script.Finished());
    }
    EXPECT_EQ(Waypoints.MainFolder().ItemIds().size(), 3u);
}

TEST_F(PocketPcWindow, NamesWhatAShortWriteOrALostLinkKeptBack) {
    auto window = Window();
    handheld.Switch("short-write");
    Tracks.SetCurrentFolder(Tracks.RootFolder());
    SelectAllInLibrary(*window, "TracksTabSheet");
    {
        TDialogScript script;
        script.Message("Morning");
        Press(*window, "UploadTrackButton");
    }
    EXPECT_TRUE(Names(*window, "PPCTrackListView").isEmpty());
    EXPECT_FALSE(handheld.Exists(Home + "\\Trks\\Morning.TRK"));

    handheld.ClearSwitches();
    handheld.Switch("lost");
    SelectAllInLibrary(*window, "WaypointsTabSheet");
    {
        TDialogScript script;
        script.Message("These items were not transferred:");
        Press(*window, "UploadWaypointButton");
    }
}

TEST_F(PocketPcWindow, KeepsTheOldRouteWhenTheNewOneCannotBeBuilt) {
    auto window = Window();
    Routes.SetCurrentFolder(Routes.RootFolder());
    SelectAllInLibrary(*window, "RoutesTabSheet");
    Press(*window, "UploadRouteButton");
    ASSERT_EQ(window->Device()->Routes().size(), 1u);

    // A new point at a waypoint whose name the handheld has for another place cannot be named there.
    TCvnRoute& route = *Routes.ItemsOf(Routes.RootFolder()).front();
    Waypoints.AddWaypoint(&Waypoints.FolderOfPath(Waypoints.MainFolder().Path() + "\\Far"), "Quay", {51, -4});
    route.AddPoint({51, -4}, "Quay");
    TDialogScript script;
    script.Message("Replace the existing route?", QMessageBox::Yes).Message("could not be created");
    Press(*window, "UploadRouteButton");
    EXPECT_EQ(window->Device()->Routes().size(), 1u);
    EXPECT_EQ(window->Device()->GetRoute(0).PointNames.size(), 2u);
}

TEST_F(PocketPcWindow, RoutesOfLongWaypointNamesGoAndComeBackWholeUnlessTheirPointsLookAlike) {
    // A route point on the handheld keeps 31 characters of its waypoint's name.
    const QString light = "Lighthouse at the east breakwater end";
    const QString west = "Lighthouse at the east breakwater, west side";
    const QString bell = "Bell buoy off the harbour entrance, north";
    constexpr TLatLong Light{50.155, -5.06};
    constexpr TLatLong West{50.156, -5.062};
    constexpr TLatLong Bell{50.158, -5.05};
    for (const auto& [name, place] : {std::pair{light, Light}, {west, West}, {bell, Bell}}) {
        Waypoints.AddWaypoint(&Waypoints.MainFolder(), name, place);
    }
    TCvnRoute& lights = Routes.NewRouteInFolder(Routes.RootFolder(), "Lights");
    lights.AddPoint(Light, light);
    lights.AddPoint(West, west);
    TCvnRoute& buoys = Routes.NewRouteInFolder(Routes.RootFolder(), "Buoys");
    buoys.AddPoint(Quay, "Quay");
    buoys.AddPoint(Bell, bell);
    {
        auto window = Window();
        Routes.SetCurrentFolder(Routes.RootFolder());
        SelectAllInLibrary(*window, "RoutesTabSheet");
        TDialogScript script;
        script.Message("Lights: " + light + ", " + west);
        Press(*window, "UploadRouteButton");
        EXPECT_TRUE(script.Finished());
        EXPECT_EQ(window->Device()->FindRoute("Lights"), -1);
        EXPECT_GE(window->Device()->FindRoute("Buoys"), 0);
    }

    TFolder& back = Routes.FolderOfPath(Routes.RootFolder().Path() + "\\Back");
    Routes.SetCurrentFolder(back);
    auto window = Window();
    auto& list = Child<QTreeWidget>(*window, "PPCRouteListView");
    const auto rows = list.findItems("Buoys", Qt::MatchExactly);
    ASSERT_EQ(rows.size(), 1);
    rows.front()->setSelected(true);
    Press(*window, "DownloadRouteButton");
    const TCvnRoute* taken = Routes.FindItem(back, "Buoys");
    ASSERT_TRUE(taken);
    ASSERT_EQ(taken->Count(), 2);
    EXPECT_NEAR(taken->GetPoint(1).Location().Latitude, Bell.Latitude, 1e-7);
}

TEST_F(PocketPcWindow, NoWaypointComesThatARoutesLongPointCouldNotBeToldFrom) {
    const QString light = "Lighthouse at the east breakwater end";
    const QString west = "Lighthouse at the east breakwater, west side";
    constexpr TLatLong Light{50.155, -5.06};
    constexpr TLatLong West{50.156, -5.062};
    Waypoints.AddWaypoint(&Waypoints.MainFolder(), light, Light);
    TFolder& later = Waypoints.FolderOfPath(Waypoints.MainFolder().Path() + "\\Later");
    Waypoints.AddWaypoint(&later, west, West);
    TFolder& refused = Routes.FolderOfPath(Routes.RootFolder().Path() + "\\Refused");
    TCvnRoute& both = Routes.NewRouteInFolder(refused, "Lights");
    both.AddPoint(Light, light);
    both.AddPoint(West, west);
    TFolder& sent = Routes.FolderOfPath(Routes.RootFolder().Path() + "\\Sent");
    TCvnRoute& pierhead = Routes.NewRouteInFolder(sent, "Pierhead");
    pierhead.AddPoint(Quay, "Quay");
    pierhead.AddPoint(Light, light);
    {
        auto window = Window();
        // A route refused for its look-alike points leaves none of its waypoints behind.
        Routes.SetCurrentFolder(refused);
        SelectAllInLibrary(*window, "RoutesTabSheet");
        {
            TDialogScript script;
            script.Message("Lights: " + light + ", " + west);
            Press(*window, "UploadRouteButton");
            EXPECT_TRUE(script.Finished());
        }
        EXPECT_EQ(window->Device()->FindRoute("Lights"), -1);
        EXPECT_EQ(window->Device()->FindWaypoint(light), -1);
        EXPECT_EQ(window->Device()->FindWaypoint(west), -1);

        Routes.SetCurrentFolder(sent);
        SelectAllInLibrary(*window, "RoutesTabSheet");
        Press(*window, "UploadRouteButton");
        ASSERT_GE(window->Device()->FindRoute("Pierhead"), 0);
        // Sent later, the other lighthouse would take the route's point from it: it stays back, and is named.
        Waypoints.SetCurrentFolder(later);
        SelectAllInLibrary(*window, "WaypointsTabSheet");
        {
            TDialogScript script;
            script.Message(west +
                           ": A point of a PDA route begins with the same name and could no longer be told "
                           "from this waypoint: Pierhead.");
            Press(*window, "UploadWaypointButton");
            EXPECT_TRUE(script.Finished());
        }
        EXPECT_EQ(window->Device()->FindWaypoint(west), -1);
    }
    auto window = Window();
    TCEInfoBase& device = *window->Device();
    ASSERT_GE(device.FindRoute("Pierhead"), 0);
    EXPECT_EQ(device.GetRoute(device.FindRoute("Pierhead")).PointNames, (std::vector<QString>{"Quay", light}));
    EXPECT_EQ(device.GetWaypoint(device.FindWaypoint(light)).UseCount, 1);
    ASSERT_TRUE(device.DeleteRoute("Pierhead"));
    EXPECT_EQ(device.GetWaypoint(device.FindWaypoint(light)).UseCount, 0);
}

TEST_F(PocketPcWindow, ARouteOfTheSameFirstEightLettersAsksToReplaceTheOneSentBefore) {
    TCvnRoute& west = Routes.NewRouteInFolder(Routes.RootFolder(), "Harbour west");
    west.AddPoint(Pier, "Pier");
    auto window = Window();
    Routes.SetCurrentFolder(Routes.RootFolder());
    SelectAllInLibrary(*window, "RoutesTabSheet");
    TDialogScript script;
    script.Message("Harbour : This route already exists.", QMessageBox::Yes);
    Press(*window, "UploadRouteButton");
    EXPECT_TRUE(script.Finished());
    ASSERT_EQ(window->Device()->Routes().size(), 1u);
    EXPECT_EQ(window->Device()->GetRoute(0).PointNames, std::vector<QString>{"Pier"})
        << "the second replaced the first";
    EXPECT_EQ(Names(*window, "PPCRouteListView"), QStringList{"Harbour "});
}

TEST_F(PocketPcWindow, AsksBeforeATrackReplacesOneOfItsPlainName) {
    TFolder& folder = Tracks.AddNewFolder(Tracks.RootFolder());
    Tracks.NewTrackInFolderPath("Morning/East", folder.Path());
    auto window = Window();
    Tracks.SetCurrentFolder(folder);
    SelectAllInLibrary(*window, "TracksTabSheet");
    Press(*window, "UploadTrackButton");
    ASSERT_EQ(Names(*window, "PPCTrackListView"), QStringList{"Morning_East"});
    TDialogScript script;
    script.Message("Morning/East: This track already exists.", QMessageBox::No);
    Press(*window, "UploadTrackButton");
    EXPECT_TRUE(script.Finished());
}

/// Another window, or the organiser's synchronisation, deletes the item while the question whether it replaces the
/// handheld's is open: Yes then leaves the handheld's as it was.
TEST_F(PocketPcWindow, AnItemDeletedWhileItsReplacementIsQuestionedIsNotSent) {
    // Not in the route, whose waypoints are never replaced.
    TCvnWP& slip = Waypoints.AddWaypoint(&Waypoints.MainFolder(), "Slip", {50.16, -5.06});
    slip.SetComment("Steps");
    auto window = Window();
    Routes.SetCurrentFolder(Routes.RootFolder());
    Tracks.SetCurrentFolder(Tracks.RootFolder());
    for (const auto& [sheet, button] : {std::pair("WaypointsTabSheet", "UploadWaypointButton"),
                                        {"RoutesTabSheet", "UploadRouteButton"},
                                        {"TracksTabSheet", "UploadTrackButton"}}) {
        SelectAllInLibrary(*window, sheet);
        Press(*window, button);
    }
    ASSERT_EQ(window->Device()->Tracks().size(), 1u);
    TCvnRoute& route = *Routes.ItemsOf(Routes.RootFolder()).front();
    TCvn3Track& track = *Tracks.ItemsOf(Tracks.RootFolder()).front();
    slip.SetComment("Steps, worn");
    route.AddPoint(Quay, "Quay");
    std::vector<TCvnTrackPoint> longer(track.Points().begin(), track.Points().end());
    longer.push_back(longer.back());
    track.SetPoints(std::move(longer));

    const auto deletingThenYes = [](std::function<void()> remove) {
        return [remove](QDialog& box) {
            remove();
            static_cast<QMessageBox&>(box).button(QMessageBox::Yes)->click();
        };
    };
    struct TCase {
        const char* Sheet;
        const char* Button;
        TItemId Item;
        std::function<void()> Remove;
    };
    const TCase cases[] = {
        {"WaypointsTabSheet", "UploadWaypointButton", &slip, [&] { Waypoints.DeleteWaypoint(slip); }},
        {"RoutesTabSheet", "UploadRouteButton", &route, [&] { Routes.DeleteRoute(&route); }},
        {"TracksTabSheet", "UploadTrackButton", &track, [&] { Tracks.DeleteTrack(&track); }},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Sheet);
        auto& browser = *Child<QWidget>(*window, test.Sheet).findChild<TLibraryBrowser*>();
        browser.List().CatchUp();
        browser.Select({test.Item});
        TDialogScript script;
        script.Handle("MessageBox", deletingThenYes(test.Remove));
        Press(*window, test.Button);
        EXPECT_TRUE(script.Finished());
    }
    const TWM5Info device;
    ASSERT_GE(device.FindWaypoint("Slip"), 0);
    EXPECT_EQ(device.GetWaypoint(device.FindWaypoint("Slip")).Comment, "Steps");
    ASSERT_GE(device.FindRoute("Harbour "), 0);
    EXPECT_EQ(device.GetRoute(device.FindRoute("Harbour ")).PointNames.size(), 2u);
    ASSERT_EQ(window->Device()->Tracks().size(), 1u);
    EXPECT_EQ(window->Device()->Tracks().front().Points.size(), 3u);
}

TEST_F(PocketPcWindow, ARouteThatCouldNotBeReadIsNeitherReplacedNorLeftWithoutItsWaypoints) {
    {
        TWM5Info device;
        for (const auto& [name, at] : {std::pair("Quay", Quay), {"Pier", Pier}}) {
            TCEWaypoint waypoint;
            waypoint.Name = name;
            waypoint.Latitude = at.Latitude;
            waypoint.Longitude = at.Longitude;
            ASSERT_TRUE(device.AddWaypoint(waypoint));
        }
        // Long enough that its copy from the handheld stops short, as the waypoints' does not.
        TCERoute route{.Name = "Harbour "};
        for (int point = 0; point < 40; ++point) route.PointNames.push_back(point % 2 ? "Pier" : "Quay");
        ASSERT_TRUE(device.AddRoute(route));
    }
    handheld.Switch("short-read");
    TDialogScript script;
    script.Handle("MessageBox", [](QDialog& box) {
        EXPECT_EQ(static_cast<QMessageBox&>(box).text().toStdString(),
                  "These items on the PDA could not be read, and are not listed:\n\nError accessing route: Harbour ");
        Screenshot(box, "pocketpc_route_not_read");
        box.accept();
    });
    auto window = Window();
    EXPECT_EQ(Names(*window, "PPCRouteListView"), QStringList{});
    Routes.SetCurrentFolder(Routes.RootFolder());
    SelectAllInLibrary(*window, "RoutesTabSheet");
    script.Message("Harbour : This route is on the PDA but could not be read, so it is not replaced.");
    Press(*window, "UploadRouteButton");
    window->ShowPage(TPocketPCExchangeForm::WaypointsPage);
    SelectAllOnDevice(*window, "PPCWaypointListView");
    script.Message("This needs the PDA's list of Routes, which could not be read in full, so nothing was changed.");
    Press(*window, "DeleteWaypointButton");
    SelectAllInLibrary(*window, "WaypointsTabSheet");
    script.Message("This needs the PDA's list of Routes");
    Press(*window, "UploadWaypointButton");
    EXPECT_TRUE(script.Finished());
    handheld.ClearSwitches();
    const TWM5Info device;
    EXPECT_GE(device.FindWaypoint("Quay"), 0) << "its route still uses it";
    ASSERT_GE(device.FindRoute("Harbour "), 0);
    EXPECT_EQ(device.GetRoute(device.FindRoute("Harbour ")).PointNames.size(), 40u);
}

TEST_F(PocketPcWindow, CopiesExportedMapsToMemoryAndCard) {
    handheld.Switch("card SD 90000");
    handheld.Write("\\SD\\Notes.txt", "the card");
    const QString folder = TPocketPCExchangeForm::ExportedMapsFolder();
    SaveFile(folder + "Harbour.CX4", QByteArray(5000, 'h'));
    auto window = Window();
    SelectAllOnDevice(*window, "ListView3");
    Press(*window, "UploadPpcRamMapButton2");
    Press(*window, "UploadPpcCardMapButton2");
    EXPECT_EQ(handheld.Read(Home + "\\Maps\\Harbour.CX4").size(), 5000);
    EXPECT_TRUE(handheld.Exists("\\SD\\Maps\\Harbour.CX4"));
    EXPECT_EQ(Names(*window, "PpcRamMapListView2"), QStringList{"Harbour.CX4"});
    EXPECT_EQ(Names(*window, "PpcCardMapListView2"), QStringList{"Harbour.CX4"});

    SelectAllOnDevice(*window, "PpcCardMapListView2");
    TDialogScript script;
    script.Message("memory card?");
    Press(*window, "DeletePpcCardMapButton2");
    EXPECT_FALSE(handheld.Exists("\\SD\\Maps\\Harbour.CX4"));
    EXPECT_TRUE(Names(*window, "PpcCardMapListView2").isEmpty());

    // The menu of the main memory's list on the Maps page deletes there too.
    window->ShowPage(TPocketPCExchangeForm::MapsPage);
    window->show();
    SelectAllOnDevice(*window, "PpcRamMapListView");
    script.Message("main memory?");
    auto& list = Child<QTreeWidget>(*window, "PpcRamMapListView");
    QString menuName;
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        menuName = menu->objectName();
        if (auto* remove = menu->findChild<QAction*>("Delete1")) remove->trigger();
        menu->close();
    });
    emit list.customContextMenuRequested(QPoint(5, 5));
    EXPECT_EQ(menuName, "PopupMenu1");
    EXPECT_FALSE(handheld.Exists(Home + "\\Maps\\Harbour.CX4"));
    EXPECT_TRUE(Names(*window, "PpcRamMapListView").isEmpty());

    // The Delete key on the exported files asks, and deletes the file on the PC.
    window->ShowPage(TPocketPCExchangeForm::ExportedMapsPage);
    auto& exported = Child<QTreeWidget>(*window, "ListView3");
    SelectAllOnDevice(*window, "ListView3");
    QApplication::setActiveWindow(window.get());
    exported.setFocus();
    script.Message("Delete The Selected Map?");
    QTest::keyClick(&exported, Qt::Key_Delete);
    EXPECT_TRUE(script.Finished());
    EXPECT_FALSE(QFile::exists(folder + "Harbour.CX4"));
    EXPECT_EQ(exported.topLevelItemCount(), 0);
}

TEST_F(PocketPcWindow, AnUploadThatStopsHalfWayShowsTheMapsThatArrivedAndDeletesOnlyTheOneChosen) {
    handheld.Switch("card SD 90000");
    handheld.Switch("free 3000");
    handheld.Write("\\SD\\Maps\\Coast.CX4", "coast");
    handheld.Write("\\SD\\Maps\\Reef.CX4", "reef");
    const QString folder = TPocketPCExchangeForm::ExportedMapsFolder();
    SaveFile(folder + "Alpha.CX4", QByteArray(1000, 'a'));
    SaveFile(folder + "Bravo.CX4", QByteArray(5000, 'b'));
    auto window = Window();
    SelectAllOnDevice(*window, "ListView3");
    {
        TDialogScript script;
        script.Message("Not enough memory");
        Press(*window, "UploadPpcRamMapButton2");
        EXPECT_TRUE(script.Finished());
    }
    EXPECT_EQ(Names(*window, "PpcRamMapListView2"), QStringList{"Alpha.CX4"}) << "it arrived before the other failed";
    ASSERT_EQ(Names(*window, "PpcCardMapListView2"), (QStringList{"Coast.CX4", "Reef.CX4"}));

    Child<QTreeWidget>(*window, "PpcCardMapListView2").topLevelItem(0)->setSelected(true);
    TDialogScript script;
    script.Message("memory card?");
    Press(*window, "DeletePpcCardMapButton2");
    EXPECT_FALSE(handheld.Exists("\\SD\\Maps\\Coast.CX4"));
    EXPECT_TRUE(handheld.Exists("\\SD\\Maps\\Reef.CX4"));
    EXPECT_TRUE(handheld.Exists(Home + "\\Maps\\Alpha.CX4"));
    EXPECT_EQ(Names(*window, "PpcCardMapListView2"), QStringList{"Reef.CX4"});
    window->ShowPage(TPocketPCExchangeForm::ExportedMapsPage);
    window->show();
    Screenshot(*window, "pocketpc_after_failed_map_upload");
}

TEST_F(PocketPcWindow, ExportsLibraryMapsInTheHandheldsTiles) {
    TMapKinds kinds;
    AddTestKinds(kinds);
    kinds.SetFallback(MakeHost<TMapScrollBox>);
    const TSyntheticFormat charts({.Size = {600, 500}});
    TItemTree<TCvnMapInfo> maps(&TCvnMapInfo::Name, [](TCvnMapInfo& map, const QString& name) { map.Name = name; });
    TCvnMapInfo island;
    island.Name = "Island: west/east";
    island.FileName = TTestMap::Path;
    TFolder& folder = maps.FolderOfPath("Maps");
    maps.Add(folder, std::make_shared<TCvnMapInfo>(island));
    TCvnMapInfo chart = TSyntheticChart{.Size = {600, 500}}.Record("chart.syn");
    chart.Name = "Chart";
    maps.Add(folder, std::make_shared<TCvnMapInfo>(chart));
    maps.SetCurrentFolder(folder);
    TPocketPCExchangeForm window(nullptr, Waypoints, Routes, Tracks,
                                 {&maps, [&kinds] { return std::make_unique<TCvnMap>(kinds); }});
    ASSERT_TRUE(window.Connect());
    SelectAllInLibrary(window, "MapsTabSheet");
    Press(window, "UploadPpcRamMapButton");
    window.show();
    Screenshot(window, "pocketpc_maps");
    EXPECT_TRUE(handheld.Read(Home + "\\Maps\\Island_ west_east.CX4").startsWith("CPB2")) << "cleaned for the handheld";
    EXPECT_EQ(Names(window, "PpcRamMapListView"), (QStringList{"Chart.CX4", "Island_ west_east.CX4"}));
    // Small tiles, each packed with zlib, that a handheld can unpack one at a time.
    for (const QString name : {"Chart", "Island_ west_east"}) {
        const QByteArray sent = handheld.Read(Home + "\\Maps\\" + name + ".CX4");
        const TCx4Map map(WriteHomeFile(name + ".cx4", sent));
        EXPECT_EQ(map.TileExtent(), QSize(252, 252)) << name.toStdString();
        EXPECT_EQ(ByteReader(sent).Seek(48).I32(), 2) << "zlib, " << name.toStdString();
        EXPECT_EQ(map.GetTile(0, 0).size(), QSize(252, 252));
    }
}

}  // namespace
