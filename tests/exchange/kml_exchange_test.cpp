/*
 * Drives import and export of KML through the exchange dialog, with real libraries behind it. A
 * TDialogScript is set up first with the file to choose and a handler for the dialog; the handler
 * then runs while the call on Files is still in progress, presses buttons and closes the window.
 * Afterwards the tests check that the script was used up and what reached the libraries or the
 * file. In the dialog DeviceSide stands for the file and LibrarySide for the libraries, so a
 * download goes from file to library and an upload the other way.
 */
#include "exchange/kml/kml.h"

#include <QFileInfo>
#include <QPushButton>
#include <QTabWidget>

#include "core/ui/library_browser.h"
#include "exchange/exchange_formats.h"
#include "gps/ui/exchange_dialog.h"
#include "libraries/formats/ui/library_files.h"
#include "libraries/routes/route_library.h"
#include "libraries/tracks/track_library.h"
#include "libraries/waypoints/waypoint_library.h"
#include "support/dialog_script.h"
#include "support/test_support.h"

namespace {

TDataFormats ExchangeFormats() {
    TDataFormats formats;
    AddExchangeFormats(formats);
    return formats;
}

/// A waypoint, and a route of three points.
QString WriteHarbourKml() {
    TExchangeData data;
    data.Waypoints.push_back({.Name = "Quay", .Location = {54.5, 10.25}});
    TCvnExchangeRoute route{.Name = "Approach"};
    // The points have no names, and the count of three is what the import test looks for in the
    // library.
    for (const double latitude : {54.50, 54.51, 54.52}) route.Points.push_back({.Location = {latitude, 10.3}});
    data.Routes.push_back(route);
    const QString path = HomePath("harbour.kml");
    WriteKmlFile(path, data);
    return path;
}

bool Enabled(const QDialog& dialog, const QString& button) {
    return Child<QPushButton>(dialog, button).isEnabled();
}

// Each test gets a fresh fixture and so starts with empty libraries. The order of the members
// matters: they are built from top to bottom, and RouteLibrary, Libraries and Files are each
// constructed from members above them.
struct KmlExchange : testing::Test {
    TWaypointLibrary WaypointLibrary;
    TRouteLibrary RouteLibrary{WaypointLibrary};
    TTrackLibrary TrackLibrary;
    TLibraries Libraries{WaypointLibrary, RouteLibrary, TrackLibrary};
    TLibraryFiles Files{Libraries, ExchangeFormats()};
};

TEST_F(KmlExchange, ImportOpensTheFileToTakeFromAtTheWindowsPage) {
    const QString path = WriteHarbourKml();
    TDialogScript script;
    script.Files({path}).Handle("ExchangeDialog", [&](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Corvane Data Exchange - Import Google Earth KML (" + path + ')');
        EXPECT_EQ(Child<QTabWidget>(dialog, "PageControl").currentIndex(), static_cast<int>(ExchangePage::Routes));
        // The cast is unchecked and relies on the dialog of this name being a TCvn4ExchangeDlg.
        auto& exchange = static_cast<TCvn4ExchangeDlg&>(dialog);
        // The file's route sits in a folder of its own, which the side opens at.
        const TFolder& shown = *exchange.DeviceSide(ExchangePage::Routes).Tree().CurrentFolder();
        ASSERT_EQ(shown.ItemIds().size(), 1u);
        TLibraryBrowser& file = exchange.DeviceSide(ExchangePage::Routes);
        file.List().CatchUp();
        file.Select(shown.ItemIds());
        // The download takes effect at once: the handler finds the route in the library a few
        // lines on, and the reject() at the end does not take it back.
        Press(dialog, "DownloadRouteButton");
        // Nothing goes into the file that is read, nor is taken out of it.
        exchange.LibrarySide(ExchangePage::Routes).List().CatchUp();
        // A route is selected on the library side first, so that the upload button cannot be
        // disabled merely for want of a selection.
        exchange.LibrarySide(ExchangePage::Routes).Select({RouteLibrary.AllItems().at(0)});
        EXPECT_FALSE(Enabled(dialog, "UploadRouteButton"));
        EXPECT_FALSE(Enabled(dialog, "DeleteGpxRouteButton"));
        dialog.reject();
    });
    Files.ChooseAndImport(nullptr, DataKind::Routes);
    EXPECT_TRUE(script.Finished());
    ASSERT_EQ(RouteLibrary.ItemCount(), 1u);
    EXPECT_EQ(RouteLibrary.AllItems().front()->Count(), 3);
    // Only what the user took came over.
    EXPECT_EQ(WaypointLibrary.ItemCount(), 0u);
}

// Each kind of import must offer the line on both pages, whichever page it was asked for. The
// handler takes nothing over, so the libraries are still empty when the file is read whole, and
// the single track counted at the end comes from that last import.
TEST_F(KmlExchange, AnotherProgramsLineIsOfferedAsARouteAndATrackAndReadWholeComesInOnce) {
    const QString path = WriteHomeFile("walk.kml",
                                       "<kml><Placemark><name>Walk</name><LineString><coordinates>"
                                       "10,54 10.1,54.1</coordinates></LineString></Placemark></kml>");
    for (const DataKind kind : {DataKind::Waypoints, DataKind::Routes, DataKind::Tracks}) {
        // Starting at 0 makes the test fail if the handler never runs.
        std::size_t routes = 0, tracks = 0;
        TDialogScript script;
        script.Files({path}).Handle("ExchangeDialog", [&](QDialog& dialog) {
            auto& exchange = static_cast<TCvn4ExchangeDlg&>(dialog);
            routes = exchange.DeviceSide(ExchangePage::Routes).Tree().ItemCount();
            tracks = exchange.DeviceSide(ExchangePage::Tracks).Tree().ItemCount();
            dialog.reject();
        });
        Files.ChooseAndImport(nullptr, kind);
        EXPECT_TRUE(script.Finished());
        EXPECT_EQ(routes, 1u);
        EXPECT_EQ(tracks, 1u);
    }
    // Read whole, the line comes in once, as a track.
    Files.Import(nullptr, {path}, AllDataKinds);
    EXPECT_EQ(RouteLibrary.ItemCount(), 0u);
    EXPECT_EQ(TrackLibrary.ItemCount(), 1u);
}

TEST_F(KmlExchange, AFileThatCannotBeReadIsNamedAndChangesNothing) {
    // The file ends after a name that could be read, yet no waypoint may come of it. The script
    // expects a message with the path and no exchange dialog.
    const QString path = WriteHomeFile("cut.kml", "<kml><Document><Placemark><name>Quay</name>");
    TDialogScript script;
    script.Files({path}).Message(path + ": ");
    Files.ChooseAndImport(nullptr, DataKind::Waypoints);
    EXPECT_TRUE(script.Finished());
    EXPECT_EQ(WaypointLibrary.ItemCount(), 0u);
}

// This import goes without a dialog. The route was written by WriteKmlFile and comes in as a
// route, whereas the foreign line in the walk.kml test comes in as a track.
TEST_F(KmlExchange, ReadingWholeStaysForOpenedFiles) {
    Files.Import(nullptr, {WriteHarbourKml()}, AllDataKinds);
    EXPECT_GT(WaypointLibrary.ItemCount(), 0u);
    EXPECT_EQ(RouteLibrary.ItemCount(), 1u);
}

TEST_F(KmlExchange, ExportOfRoutesPutsThemIntoAKmzOfTheChosenName) {
    TCvnRoute& route = RouteLibrary.NewRouteInFolder(RouteLibrary.RootFolder(), "Home");
    for (const double latitude : {54.5, 54.6}) route.AddPoint({latitude, 10.0}, {});
    const QString kmz = HomePath("out.kmz");
    TDialogScript script;
    // The user picks out.kml, but the title already names out.kmz, and that is the file written;
    // nothing may be left under the chosen name.
    script.File(HomePath("out.kml")).Handle("ExchangeDialog", [&](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Corvane Data Exchange - Export Google Earth KML (" + kmz + ')');
        EXPECT_EQ(Child<QTabWidget>(dialog, "PageControl").currentIndex(), static_cast<int>(ExchangePage::Routes));
        auto& exchange = static_cast<TCvn4ExchangeDlg&>(dialog);
        exchange.LibrarySide(ExchangePage::Routes).List().CatchUp();
        Press(dialog, "UploadAllRouteButton");
        // The file side holds the route by now, so the button checked next is not disabled just
        // because there is nothing to fetch.
        exchange.DeviceSide(ExchangePage::Routes).List().CatchUp();
        Screenshot(dialog, "kml_export");
        // Nothing comes back from the file that is written.
        EXPECT_FALSE(Enabled(dialog, "DownloadAllRouteButton"));
        // Saving writes the file straight away. The reject() that follows merely closes the
        // window, and the KMZ is read back after that.
        Press(dialog, "SaveButton");
        dialog.reject();
    });
    Files.ExportLines(nullptr, {.Routes = {&route}});
    EXPECT_TRUE(script.Finished());
    EXPECT_FALSE(QFileInfo::exists(HomePath("out.kml")));
    const TExchangeData written = ReadKmlFile(kmz);
    ASSERT_EQ(written.Routes.size(), 1u);
    EXPECT_EQ(written.Routes.front().Name, "Home");
    EXPECT_EQ(written.Routes.front().Points.size(), 2u);
}

TEST_F(KmlExchange, ExportOfWaypointsKeepsTheChosenNameAndAsksOnlyTheFile) {
    WaypointLibrary.AddWaypoint(&WaypointLibrary.MainFolder(), "Quay", {54.5, 10.25});
    const QString kml = HomePath("marks.kml");
    TDialogScript script;
    // Unlike the export of routes, this one keeps the .kml name that was chosen, in the title as
    // well as on disk.
    script.File(kml).Handle("ExchangeDialog", [&](QDialog& dialog) {
        EXPECT_THAT(dialog.windowTitle().toStdString(), testing::HasSubstr("(" + kml.toStdString() + ')'));
        EXPECT_EQ(Child<QTabWidget>(dialog, "PageControl").currentIndex(), static_cast<int>(ExchangePage::Waypoints));
        auto& exchange = static_cast<TCvn4ExchangeDlg&>(dialog);
        exchange.LibrarySide(ExchangePage::Waypoints).List().CatchUp();
        Press(dialog, "UploadAllWaypointButton");
        Press(dialog, "SaveButton");
        dialog.reject();
    });
    Files.ExportWaypoints(nullptr, WaypointLibrary.ItemsOf(WaypointLibrary.MainFolder()), {});
    EXPECT_TRUE(script.Finished());
    EXPECT_EQ(ReadKmlFile(kml).Waypoints.size(), 1u);
}

}  // namespace
