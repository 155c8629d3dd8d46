/*
 * Drives the Lowrance exchange window on a real .usr file and checks what passes between that
 * file's contents and the waypoint, route and track libraries. A test typically fills the
 * libraries, writes the file with WriteUsrFile, loads it into the window, selects rows, and then
 * runs Upload (library to file contents), Download (file contents to library) or Delete for one
 * kind of data. Uploads and deletions change the window's Contents() in memory, and Save or SaveAs
 * puts them on disk. Where a question is expected, a TDialogScript must exist before the call that
 * raises it.
 */
#include <sys/resource.h>

#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

#include <csignal>

#include "core/profile/icon_files.h"
#include "core/profile/program_folders.h"
#include "core/tools/file_tools.h"
#include "core/ui/library_browser.h"
#include "core/units/measurement_text.h"
#include "exchange/ui/lowrance_window.h"
#include "libraries/formats/ui/library_files.h"
#include "libraries/routes/route.h"
#include "libraries/routes/route_library.h"
#include "libraries/tracks/track.h"
#include "libraries/tracks/track_library.h"
#include "libraries/waypoints/waypoint.h"
#include "libraries/waypoints/waypoint_library.h"
#include "platform/files.h"
#include "support/dialog_script.h"
#include "support/test_support.h"

namespace {

struct LowranceWindow : testing::Test {
    TWaypointLibrary Waypoints;
    // The route library is built on a reference to Waypoints, so Waypoints has to stay declared
    // above it: members are constructed in this order and destroyed in reverse.
    TRouteLibrary Routes{Waypoints};
    TTrackLibrary Tracks;
    QString Path = HomePath("trip.usr");

    // Writes the default file. Two waypoints share the name Buoy half a degree apart, and the
    // route visits them in reverse order, so a match by name alone would give a wrong place. Tests
    // that need other contents overwrite Path before loading it.
    LowranceWindow() {
        TUsrContents contents;
        contents.Waypoints = {{.Name = "Buoy", .Location = {45, 14}}, {.Name = "Buoy", .Location = {45.5, 14.5}}};
        contents.Routes = {{.Name = "Out", .Points = {{"Buoy", {45.5, 14.5}}, {"Buoy", {45, 14}}}}};
        SaveFile(Path, WriteUsrFile(contents));
    }

    /// Selects every item of the library's current folder on the page.
    static void SelectAll(QDialog& window, const QString& page) {
        // The library side of a page is found through its tab sheet, named for example
        // "RoutesTabSheet". Each sheet has its own browser, so a search from the window itself
        // could return another page's.
        Child<QWidget>(window, page + "TabSheet").findChild<TLibraryBrowser*>()->ItemView().selectAll();
    }
};

}  // namespace

TEST_F(LowranceWindow, RoutePointsGoDownAtTheirOwnPlaces) {
    TLowranceExchangeForm window(nullptr, Waypoints, &Routes, &Tracks);
    window.LoadUsrFile(Path);
    ASSERT_EQ(window.Contents().Routes.size(), 1u);
    auto& list = Child<QTreeWidget>(window, "LowranceRoutesListView");
    // Download works on the rows selected in the file's list, so without this nothing would be
    // moved.
    list.topLevelItem(0)->setSelected(true);
    window.Pages().Download(DataKind::Routes);
    const auto routes = Routes.AllItems();
    ASSERT_EQ(routes.size(), 1u);
    // The first point must lie at 45.5, the place of the second Buoy in the file. Taking the first
    // waypoint with that name would give 45. The tolerance of 1e-5 degrees is about a metre, far
    // below the half degree between the two.
    EXPECT_NEAR(routes[0]->GetPoint(0).Location().Latitude, 45.5, 1e-5);
    EXPECT_NEAR(routes[0]->GetPoint(1).Location().Latitude, 45, 1e-5);
}

TEST_F(LowranceWindow, DownloadedWaypointsKeepTheirSymbolAndAnIconThatExists) {
    TUsrContents contents;
    contents.Waypoints = {{.Name = "Light", .Location = {45, 14}, .IconIndex = FirstUsrSymbol + 2},
                          {.Name = "Rock", .Location = {45.1, 14}, .IconIndex = FirstUsrSymbol + 6}};
    SaveFile(Path, WriteUsrFile(contents));
    QDir().mkpath(GetIconsFolder() + "Lowrance");
    // Just the picture for Light is made. Rock's 00007.bmp stays absent, which is what sends it to
    // the default icon in the normal mode.
    SaveFile(GetIconsFolder() + "Lowrance/00003.bmp", "BM");
    for (const bool debug : {false, true}) {
        DebugIcons.Set(debug);
        // The second pass downloads the same names again. With the first pass's waypoints still in
        // the folder, the window would stop to ask about them, and no script is waiting to answer.
        Waypoints.ClearLibrary();
        TLowranceExchangeForm window(nullptr, Waypoints, &Routes, &Tracks);
        window.LoadUsrFile(Path);
        Child<QTreeWidget>(window, "LowranceWaypointsListView").selectAll();
        window.Pages().Download(DataKind::Waypoints);
        const TCvnWP* light = Waypoints.FindWaypointInFolder(Waypoints.CurrentFolder(), "Light");
        const TCvnWP* rock = Waypoints.FindWaypointInFolder(Waypoints.CurrentFolder(), "Rock");
        ASSERT_TRUE(light && rock);
        EXPECT_EQ(light->IconIndex, FirstUsrSymbol + 2);
        EXPECT_EQ(light->IconFile(), debug ? "Debug\\00003.bmp" : "Lowrance\\00003.bmp");
        // With debug icons on, the numbered name is expected even though this test creates no such
        // file. With them off, a missing picture falls back to DefaultIconFile.
        EXPECT_EQ(rock->IconFile(), debug ? "Debug\\00007.bmp" : DefaultIconFile) << "no such picture";
    }
}

TEST_F(LowranceWindow, UploadsAskAboutNamesAndSaveAsCancelledStaysOpen) {
    Waypoints.AddWaypoint(nullptr, "Buoy", {10, 10});
    Waypoints.AddWaypoint(nullptr, "Λιμάνι", {37.9, 23.6});
    TCvnRoute& route = Routes.NewRouteInSelectedFolder("Home");
    route.AddPoint({46, 15}, "Start");
    // A point without a name or a waypoint of its own. The route upload has to find or make a
    // waypoint for it before it can be written by name.
    route.AddPoint({46.1, 15.1});
    TLowranceExchangeForm window(nullptr, Waypoints, &Routes, &Tracks);
    window.LoadUsrFile(Path);
    SelectAll(window, "Waypoints");
    {
        TDialogScript script;
        script.Message("A waypoint with this name already exists in a route.");
        window.Pages().Upload(DataKind::Waypoints);
    }
    // The file's two Buoys plus the harbour make three. The library's Buoy at 10, 10 meets a name
    // that the file's route uses and adds no further entry.
    ASSERT_EQ(window.Contents().Waypoints.size(), 3u);
    EXPECT_EQ(window.Contents().Waypoints.back().Name, "Λιμάνι");

    SelectAll(window, "Routes");
    // No script is set up here, because neither the route's name nor its new waypoints should
    // raise a question.
    window.Pages().Upload(DataKind::Routes);
    ASSERT_EQ(window.Contents().Routes.size(), 2u);
    const TCvnExchangeRoute& home = window.Contents().Routes.back();
    ASSERT_EQ(home.Points.size(), 2u);
    EXPECT_EQ(home.Points[0].Location, (TLatLong{46, 15}));
    // Every point was given a library waypoint first, and that one came into the file.
    ASSERT_EQ(window.Contents().Waypoints.size(), 5u);
    // The two new waypoints follow the three already there in route order, so point 0 pairs with
    // index 3 and point 1 with index 4. The upload also links the library route's own points,
    // which is why route is read again here.
    for (int i = 0; i < 2; ++i) {
        const TCvnBaseWaypoint* linked = route.GetPoint(i).Waypoint();
        ASSERT_NE(linked, nullptr) << i;
        EXPECT_EQ(home.Points[i].Name, linked->Name()) << i;
        EXPECT_EQ(window.Contents().Waypoints[3 + i].Name, linked->Name()) << i;
    }
    EXPECT_TRUE(window.Modified());

    {
        TDialogScript script;
        script.Reject("FileDialog");
        window.SaveAs();
    }
    // The dialog's result is still 0, so giving up the file choice has not accepted the window.
    // The same window is then used for a second SaveAs.
    EXPECT_EQ(window.result(), 0);
    {
        TDialogScript script;
        // The chosen file is the one already on disk, so the file dialog is followed by a question
        // about overwriting it, answered with Yes.
        script.File(Path).Message("already exists", QMessageBox::Yes);
        window.SaveAs();
    }
    EXPECT_EQ(window.result(), QDialog::Accepted);
    // Reading into a fresh object checks what reached the disk, not what the window still holds in
    // memory. The Greek name at index 2 shows that non-Latin text survives the round trip.
    TLowranceData file;
    file.LoadFromFile(Path);
    EXPECT_EQ(file.Routes.size(), 2u);
    EXPECT_EQ(file.Waypoints.size(), 5u);
    EXPECT_EQ(file.Waypoints[2].Name, "Λιμάνι");
}

TEST_F(LowranceWindow, DeleteKeepsWaypointsOfARouteAndDownloadPassesOverNamesTheFolderHolds) {
    TUsrContents contents;
    contents.Waypoints = {{.Name = "Anchor", .Location = {45, 14}},
                          {.Name = "Buoy", .Location = {45.1, 14}},
                          {.Name = "Rock", .Location = {45.2, 14}}};
    contents.Routes = {{.Name = "Out", .Points = {{"Buoy", {45.1, 14}}}}};
    SaveFile(Path, WriteUsrFile(contents));
    TLowranceExchangeForm window(nullptr, Waypoints, &Routes, &Tracks);
    window.LoadUsrFile(Path);
    auto& list = Child<QTreeWidget>(window, "LowranceWaypointsListView");
    // Reads the window's contents anew on each call, so the same lambda can be used after a
    // deletion.
    const auto names = [&window] {
        QStringList names;
        for (const auto& waypoint : window.Contents().Waypoints) names << waypoint.Name;
        return names;
    };

    // From the last row up: Rock goes, Buoy is held back, and Cancel there keeps Anchor too.
    list.selectAll();
    {
        TDialogScript script;
        // The general question comes once for the whole selection, then one for the waypoint that
        // a route uses. Cancel at the second ends the run but does not bring back Rock, which was
        // already deleted.
        script.Message("Delete selected Lowrance waypoints?")
            .Message("Buoy: This waypoint is part of a route", QMessageBox::Cancel);
        window.Pages().Delete(DataKind::Waypoints);
        // Checks that both scripted questions were really asked; otherwise a deletion that skipped
        // one could still leave the expected names.
        EXPECT_TRUE(script.Finished());
    }
    EXPECT_EQ(names(), (QStringList{"Anchor", "Buoy"}));
    EXPECT_TRUE(window.Modified());

    // The clash is one of name alone: this Anchor lies at 10, 10 and the file's at 45, 14.
    Waypoints.AddWaypoint(Waypoints.CurrentFolder(), "Anchor", {10, 10});
    list.selectAll();
    {
        TDialogScript script;
        script.Message("Anchor: This waypoint already exists.", QMessageBox::Cancel);
        window.Pages().Download(DataKind::Waypoints);
        EXPECT_TRUE(script.Finished());
    }
    // The single item is the Anchor added above. Had the run gone on after Cancel, Buoy would have
    // made it two.
    EXPECT_EQ(Waypoints.CurrentFolder()->ItemIds().size(), 1u) << "Cancel ends the run before Buoy";
}

TEST_F(LowranceWindow, ASaveThatCannotBeWrittenLeavesTheOldFileUnderItsName) {
    const QByteArray old = ReadWholeFile(Path);
    // Fifty extra waypoints make the new file clearly longer than the old one. They lie a
    // hundredth of a degree apart, from 45 to 45.49.
    for (int i = 0; i < 50; ++i) Waypoints.AddWaypoint(nullptr, QString("Mark %1").arg(i), {45 + i / 100.0, 14});
    TLowranceExchangeForm window(nullptr, Waypoints, &Routes, &Tracks);
    window.LoadUsrFile(Path);
    SelectAll(window, "Waypoints");
    window.Pages().Upload(DataKind::Waypoints);
    // Guards the set-up: if the new file fitted within the limit below, the save would succeed and
    // the failure would never be tried.
    ASSERT_GT(WriteUsrFile(window.Contents()).size(), old.size() + 1);
    // A card with room for the old file and not for the new one.
    rlimit before{};
    getrlimit(RLIMIT_FSIZE, &before);
    // Exceeding the file size limit raises SIGXFSZ, whose default action ends the process. Once it
    // is ignored, the write fails with an error that the program can report.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit full = before;
    // Only the soft limit is lowered. The hard limit keeps its value, so an ordinary process may
    // raise the soft one again afterwards.
    full.rlim_cur = old.size() + 1;
    setrlimit(RLIMIT_FSIZE, &full);
    {
        TDialogScript script;
        script.Message("already exists");
        EXPECT_THROW(window.Save(), EFileError);
    }
    // The limit holds for the whole process, so it is lifted before anything else is written, the
    // second Save included.
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_EQ(ReadWholeFile(Path), old);
    // The failed save must not clear the modified mark, or the window could be closed without
    // asking and the uploaded waypoints lost.
    EXPECT_TRUE(window.Modified());
    // Once there is room, the old file is kept aside and the new one takes its name.
    {
        TDialogScript script;
        script.Message("already exists");
        window.Save();
    }
    // The backup holds the bytes from before the upload, and the file itself holds exactly what
    // WriteUsrFile makes of the current contents.
    EXPECT_EQ(ReadWholeFile(MakeBackupFileName(Path)), old);
    EXPECT_EQ(ReadWholeFile(Path), WriteUsrFile(window.Contents()));
}

TEST_F(LowranceWindow, ARoutePointNamesTheNearestFileWaypointOrEndsTheUploadWhenItsOwnCannotCome) {
    // One degree of latitude is about 111,320 metres, so this is a metre in degrees. Aft then lies
    // 8 centimetres north of the route's point and Bow 3 centimetres.
    constexpr double Metre = 1 / 111'320.0;
    TUsrContents contents;
    contents.Waypoints = {{.Name = "Buoy", .Location = {46, 15}}};
    SaveFile(Path, WriteUsrFile(contents));
    // Two waypoints within a tenth of a metre of the point, the nearer one second in the list.
    TCvnWP& aft = Waypoints.AddWaypoint(nullptr, "Aft", {45 + 0.08 * Metre, 14});
    TCvnWP& bow = Waypoints.AddWaypoint(nullptr, "Bow", {45 + 0.03 * Metre, 14});
    TCvnRoute& good = Routes.NewRouteInSelectedFolder("Good");
    good.AddPoint({45, 14});
    // A library waypoint at the point's place that the file has elsewhere under its name.
    Waypoints.AddWaypoint(nullptr, "BUOY", {50, 10});
    TCvnRoute& clash = Routes.NewRouteInSelectedFolder("Hclash");
    // This point has no waypoint near it, so the upload makes one. It succeeds before the next
    // point fails, which shows what remains of a route given up halfway.
    clash.AddPoint({51, 11}, "Fresh");
    clash.AddPoint({50, 10});
    TLowranceExchangeForm window(nullptr, Waypoints, &Routes, &Tracks);
    window.LoadUsrFile(Path);
    // Just these two are selected. Uploading BUOY as well would bring in the name clash that the
    // route is meant to meet later.
    Child<QWidget>(window, "WaypointsTabSheet").findChild<TLibraryBrowser*>()->Select({&aft, &bow});
    window.Pages().Upload(DataKind::Waypoints);
    ASSERT_EQ(window.Contents().Waypoints.size(), 3u);
    // Aft must stand before Bow in the file, or taking the first waypoint close enough would pass
    // as taking the nearest.
    ASSERT_EQ(window.Contents().Waypoints[1].Name, "Aft");

    SelectAll(window, "Routes");
    TDialogScript script;
    // BUOY at 50, 10 cannot come in because the file has Buoy at 46, 15: the names clash although
    // their case differs. The route is then dropped whole instead of being written with a point
    // missing.
    script.Message("Hclash: Some waypoints from this route could not be created.", QMessageBox::Ok);
    window.Pages().Upload(DataKind::Routes);
    EXPECT_TRUE(script.Finished());
    const auto& routes = window.Contents().Routes;
    ASSERT_EQ(routes.size(), 1u);
    EXPECT_EQ(routes[0].Name, "Good");
    EXPECT_EQ(routes[0].Points[0].Name, "Bow");
    // The waypoint that came in for the first point stays.
    ASSERT_EQ(window.Contents().Waypoints.size(), 4u);
    EXPECT_EQ(window.Contents().Waypoints.back().Name, clash.GetPoint(0).Waypoint()->Name());
}

TEST_F(LowranceWindow, TheLibraryOpensAtItsFirstFolderWithTrackLengthsInFineUnitsAndIsGivenBackOnClosing) {
    TCvn3Track& ride = Tracks.NewTrackInFolderPath("Ride", "\\Tracks");
    TCvnTrackPoint point;
    point.Location = {45, 14};
    TCvnTrackPoint next = point;
    // About 0.12 degrees of latitude, or nearly 14 kilometres, a length that the fine and the
    // ordinary format write differently.
    next.Location = {45.1234, 14};
    ride.SetPoints({point, next});
    Tracks.NewTrackInFolderPath("Walk", "\\Tracks\\Walks");
    // Making Walk has moved the current folder to the deeper one. The window has to leave that
    // folder while open and return to it at the end.
    ASSERT_EQ(Tracks.CurrentFolder()->Path(), "\\Tracks\\Walks");
    {
        TLowranceExchangeForm window(nullptr, Waypoints, &Routes, &Tracks);
        window.LoadUsrFile(Path);
        EXPECT_EQ(Tracks.CurrentFolder(), Tracks.TopFolders().front().get());
        const QAbstractItemModel& rows =
            *Child<QWidget>(window, "TracksTabSheet").findChild<TLibraryBrowser*>()->ItemView().model();
        // Walk is in a subfolder, so the top folder lists Ride alone.
        ASSERT_EQ(rows.rowCount(), 1);
        EXPECT_EQ(rows.index(0, 0).data().toString(), "Ride");
        EXPECT_EQ(rows.index(0, 2).data().toString(), FormatDistanceFine(ride.GetLength()));
        // Guards the check above: if both formats gave the same text, it could not tell which of
        // them the column uses.
        EXPECT_NE(FormatDistanceFine(ride.GetLength()), FormatDistance(ride.GetLength()));
    }
    // The inner block has ended and destroyed the window, and that is when the library gets its
    // earlier folder back.
    EXPECT_EQ(Tracks.CurrentFolder()->Path(), "\\Tracks\\Walks");
}

// Without the route and track libraries only the waypoint page is there, and the other kinds' commands do nothing,
// however the file's routes and tracks are selected.
TEST_F(LowranceWindow, AWindowWithoutALibraryLeavesItsPageOutAndItsCommandsAlone) {
    TLowranceExchangeForm window(nullptr, Waypoints, nullptr, nullptr);
    window.LoadUsrFile(Path);
    // Libraries passed as null leave out their tabs, but the file's routes are still loaded into
    // Contents().
    EXPECT_EQ(Child<QTabWidget>(window, "PageControl").count(), 1);
    EXPECT_EQ(window.Pages().Find(DataKind::Routes), nullptr);
    const std::size_t routes = window.Contents().Routes.size();
    // None of these calls may fail for want of a page, change the contents or raise a question.
    for (const DataKind kind : {DataKind::Routes, DataKind::Tracks}) {
        window.Pages().Upload(kind);
        window.Pages().Download(kind);
        window.Pages().Delete(kind);
    }
    EXPECT_EQ(window.Contents().Routes.size(), routes);
    EXPECT_FALSE(window.Modified());

    // Asked for a page it lacks, the window stays where it is; the tracks page is the tracks page.
    TLowranceExchangeForm tracksOnly(nullptr, Waypoints, nullptr, &Tracks);
    auto& pages = Child<QTabWidget>(tracksOnly, "PageControl");
    tracksOnly.ShowPage(TLowranceExchangeForm::RoutesPage);
    EXPECT_EQ(pages.currentIndex(), 0);
    // With the routes page absent, the tracks page is the second tab and not the third. It is
    // therefore checked by its object name, since a fixed position would be wrong here.
    tracksOnly.ShowPage(TLowranceExchangeForm::TracksPage);
    EXPECT_EQ(pages.currentWidget()->objectName(), "TracksTabSheet");
}

TEST_F(LowranceWindow, ClosingWithChangesAsksFirst) {
    TLowranceExchangeForm window(nullptr, Waypoints, &Routes, &Tracks);
    window.LoadUsrFile(Path);
    Child<QTreeWidget>(window, "LowranceRoutesListView").topLevelItem(0)->setSelected(true);
    {
        TDialogScript script;
        script.Message("Delete selected Lowrance routes?");
        window.Pages().Delete(DataKind::Routes);
    }
    EXPECT_TRUE(window.Contents().Routes.empty());
    // The window must be visible before closing is tried, or the last check could not tell a
    // refused close from a window that was never shown.
    window.show();
    {
        TDialogScript script;
        // Cancel has to stop the closing itself, so reject() returns with the window still open.
        script.Message("Lowrance information has been modified.", QMessageBox::Cancel);
        window.reject();
    }
    EXPECT_TRUE(window.isVisible());
}

TEST_F(LowranceWindow, TheLibraryWindowsImportThroughItAtTheirOwnPage) {
    TDataFormats formats;
    formats.Add(UsrFormat());
    TLibraryFiles files({Waypoints, Routes, Tracks}, formats);
    // Builds a handler for each expected page. With all three libraries present the tabs follow
    // the page constants, so subtracting WaypointsPage gives the tab index, 0 for waypoints. The
    // handler closes the window unchanged, which raises no question.
    const auto expectPage = [](int page) {
        return [page](QDialog& window) {
            EXPECT_EQ(Child<QTabWidget>(window, "PageControl").currentIndex(),
                      page - TLowranceExchangeForm::WaypointsPage);
            window.reject();
        };
    };
    const std::pair<DataKind, int> imports[] = {{DataKind::Waypoints, TLowranceExchangeForm::WaypointsPage},
                                                {DataKind::Routes, TLowranceExchangeForm::RoutesPage},
                                                {DataKind::Tracks, TLowranceExchangeForm::TracksPage}};
    for (const auto& [kind, page] : imports) {
        TDialogScript script;
        // The scripted steps follow the user's path: first the file dialog, then the exchange
        // window opened on the chosen file.
        script.Files({Path}).Handle("LowranceExchangeForm", expectPage(page));
        files.ChooseAndImport(nullptr, kind);
        EXPECT_TRUE(script.Finished());
    }
    // Nothing came over unasked.
    EXPECT_EQ(Waypoints.ItemCount() + Routes.ItemCount(), 0u);

    // An export opens the same window on the new file, at the routes, and the user moves there what it holds.
    TCvnRoute& route = Routes.NewRouteInFolder(Routes.RootFolder(), "Home");
    route.AddPoint({45, 14}, {});
    TDialogScript script;
    script.File(HomePath("new.usr")).Handle("LowranceExchangeForm", [](QDialog& window) {
        TLibraryBrowser* library = nullptr;
        // Each page has a browser, but just the one on the current tab is visible. Taking that one
        // also checks that the export opened at the routes, since the upload button pressed below
        // needs a selection there.
        for (auto* browser : window.findChildren<TLibraryBrowser*>()) {
            if (browser->isVisible()) library = browser;
        }
        ASSERT_TRUE(library);
        library->ItemView().selectAll();
        Press(window, "UploadRoutesButton");
        Press(window, "SaveButton");
        // If saving has not closed the window, it is closed here so that the export can return.
        if (window.isVisible()) window.accept();
    });
    files.ExportLines(nullptr, {.Routes = {&route}});
    EXPECT_TRUE(script.Finished());
    TLowranceData written;
    written.LoadFromFile(HomePath("new.usr"));
    // Exactly one route shows that the export did not put Home into the file by itself before the
    // handler moved it.
    ASSERT_EQ(written.Routes.size(), 1u);
    EXPECT_EQ(written.Routes.front().Name, "Home");
}

TEST_F(LowranceWindow, EveryRowShowsThePictureOfItsKindOnBothSides) {
    Waypoints.AddWaypoint(nullptr, "Pier", {45, 14});
    TCvnRoute& route = Routes.NewRouteInSelectedFolder("Home");
    route.AddPoint({46, 15}, "Start");
    // The window opens at the first top folder, so the track must lie directly in it to be listed.
    TCvn3Track& walk = Tracks.NewTrackInFolderPath("Walk", "\\Tracks");
    TCvnTrackPoint point;
    point.Location = {45, 14};
    walk.SetPoints({point, point});
    TUsrContents contents;
    contents.Waypoints = {{.Name = "Buoy", .Location = {45, 14}}};
    contents.Routes = {{.Name = "Out", .Points = {{"Buoy", {45, 14}}}}};
    contents.Tracks = {{.Name = "Trail", .Points = {point, point}}};
    SaveFile(Path, WriteUsrFile(contents));
    TLowranceExchangeForm window(nullptr, Waypoints, &Routes, &Tracks);
    window.LoadUsrFile(Path);
    for (const QString page : {"Waypoints", "Routes", "Tracks"}) {
        SCOPED_TRACE(page.toStdString());
        const QTreeWidget& file = Child<QTreeWidget>(window, "Lowrance" + page + "ListView");
        // An empty list would let the loop below pass without looking at a single icon, so a row
        // is required on each side.
        ASSERT_GT(file.topLevelItemCount(), 0);
        for (int row = 0; row < file.topLevelItemCount(); ++row) EXPECT_FALSE(file.topLevelItem(row)->icon(0).isNull());
        const QAbstractItemModel& library =
            *Child<QWidget>(window, page + "TabSheet").findChild<TLibraryBrowser*>()->ItemView().model();
        ASSERT_GT(library.rowCount(), 0);
        EXPECT_FALSE(library.index(0, 0).data(Qt::DecorationRole).value<QIcon>().isNull());
    }
}

// The route of the file that the user chose to replace stays, at its place, when its successor cannot be made.
TEST_F(LowranceWindow, ARouteThatCannotTakeThePlaceOfTheOneItWouldReplaceLeavesThatOne) {
    // A library waypoint at the route's point whose name the file holds elsewhere.
    Waypoints.AddWaypoint(nullptr, "BUOY", {50, 10});
    // It shares its name with the route in the default file, which raises the question about
    // replacing it.
    TCvnRoute& route = Routes.NewRouteInSelectedFolder("Out");
    route.AddPoint({50, 10});
    TLowranceExchangeForm window(nullptr, Waypoints, &Routes, &Tracks);
    window.LoadUsrFile(Path);
    // Loading alone must not count as a change, or the check at the end would say nothing about
    // the upload.
    ASSERT_FALSE(window.Modified());
    SelectAll(window, "Routes");
    TDialogScript script;
    // The order matters: the user first agrees to the replacement, and only then does the route
    // turn out to lack a waypoint. Removing the old route at the Yes would lose it.
    script.Message("Out: This route already exists.", QMessageBox::Yes)
        .Message("Out: Some waypoints from this route could not be created.", QMessageBox::Ok);
    // A copy, not a reference, so that it still shows the earlier state whatever the upload does
    // to the contents.
    const std::vector<TCvnExchangeRoute> before = window.Contents().Routes;
    window.Pages().Upload(DataKind::Routes);
    EXPECT_TRUE(script.Finished());
    ASSERT_EQ(window.Contents().Routes.size(), 1u);
    EXPECT_EQ(window.Contents().Routes[0].Name, "Out");
    EXPECT_EQ(window.Contents().Routes[0].Points.size(), before[0].Points.size());
    EXPECT_EQ(window.Contents().Routes[0].Points[0].Name, "Buoy");
    // An upload that ends with nothing replaced leaves the file as loaded, so closing need not ask
    // about saving.
    EXPECT_FALSE(window.Modified());
}
