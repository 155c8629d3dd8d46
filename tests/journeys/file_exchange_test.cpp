/*
 * Runs whole exchanges between GPX, KML or KMZ files and the libraries through the exchange
 * dialog, then reads the files and libraries back. Each test lines up the file choice and a
 * handler on User before Run starts the command; a handler presses the buttons and closes the
 * dialog itself with reject, which leaves finished copies and saves in place. Download buttons
 * copy from the file into the library and Upload buttons copy back, while the file on disk changes
 * at Save. Before items are selected in a browser, CatchUp is called on its list. The tab pages
 * are 0 for waypoints, 1 for routes and 2 for tracks.
 */
#include <QAbstractItemView>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QSet>
#include <QTabWidget>

#include "core/profile/program_folders.h"
#include "core/ui/library_browser.h"
#include "exchange/gpx/gpx.h"
#include "exchange/kml/kml.h"
#include "gps/ui/exchange_dialog.h"
#include "libraries/tracks/track_library.h"
#include "libraries/waypoints/ui/waypoints_window.h"
#include "libraries/waypoints/waypoint_library.h"
#include "platform/archive.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "support/app/journey.h"
#include "support/exchange/foreign_files.h"

namespace {

using FileExchange = Journey;

TEST_F(FileExchange, GpxGoesIntoTheLibrariesAndOutAsKmz) {
    REQUIRE_SAMPLES();
    const QString sample = SamplePath("gpx/cerknicko-jezero.gpx");
    // The sample is also read directly, which gives the counts that the copies made through the
    // dialog are held against.
    TGpx read;
    read.LoadFromFile(sample);
    const QString kmz = HomePath("lake.kmz");
    // The first File answers the command's question for a file, the last one the Save As pressed
    // inside the handler.
    User.File(sample)
        .Handle("ExchangeDialog",
                [&](QDialog& dialog) {
                    Press(dialog, "DownloadAllWaypointButton");
                    Screenshot(dialog, "gpx_exchange_waypoints");
                    Child<QTabWidget>(dialog, "PageControl").setCurrentIndex(2);
                    Press(dialog, "DownloadAllTrackButton");
                    Screenshot(dialog, "gpx_exchange");
                    Press(dialog, "SaveAsButton");
                    dialog.reject();
                })
        .File(kmz);
    Run("GpxExchange");
    EXPECT_TRUE(User.Finished());

    auto& waypoints = App().Get<TWaypointLibrary>();
    EXPECT_EQ(waypoints.ItemCount(), read.Data.Waypoints.size());
    auto& tracks = App().Get<TTrackLibrary>();
    std::size_t nonEmpty = 0;
    // Adds 1 for a track with points and 0 for one without.
    for (const auto& track : read.Data.Tracks) nonEmpty += !track.Points.empty();
    // A lower bound, as this leaves open whether tracks without points are taken over too.
    EXPECT_GE(tracks.ItemCount(), nonEmpty);
    // The same as an export of the file itself.
    const QString exported = HomePath("exported.kmz");
    // Both archives are read back by the same reader, so whatever KML cannot carry drops out of
    // both sides alike and the counts stay comparable.
    WriteKmlFile(exported, read.Data);
    const TExchangeData written = ReadKmlFile(kmz);
    const TExchangeData expected = ReadKmlFile(exported);
    EXPECT_EQ(written.Waypoints.size(), expected.Waypoints.size());
    EXPECT_EQ(written.Tracks.size(), expected.Tracks.size());
}

TEST_F(FileExchange, SaveWritesTheOpenedFileAndOnlyTheNavigationDataExchangeRenamesNewFiles) {
    // The plain entry stands in File > Import, beside the navigation-data exchange of the File menu.
    auto* import = Window().findChild<QMenu*>("ImportMenu");
    ASSERT_TRUE(import);
    QStringList entries;
    for (const QAction* action : import->actions()) entries << action->text();
    EXPECT_TRUE(entries.contains("GP&X...")) << entries.join(", ").toStdString();
    Screenshot(*import, "import_menu");
    // This one waypoint serves both rounds of the loop, which is why each saved trip must hold
    // exactly one.
    App().Get<TWaypointLibrary>().AddWaypointAt({47.05, 8.05});
    const auto shownFile = [](QDialog& dialog) { return Child<QLabel>(dialog, "WaypointStatusLabel").text(); };
    // The command, and the name that Save As to "copy.GPX" makes.
    const std::pair<QString, QString> cases[] = {{"GpxExchange", "Copy.gpx"}, {"GpxFile", "copy.GPX"}};
    // Each command works in a folder named after it, such as GpxFile/, so the listings below show
    // the files of one round only.
    for (const auto& [command, copy] : cases) {
        SCOPED_TRACE(command.toStdString());
        const QString folder = HomePath(command) + '/';
        // An empty GPX with its name in capitals: the waypoint found in it later can only have
        // come from Save, and a change of the name's case would show.
        TGpx{}.SaveToFile(folder + "TRIP.GPX");
        ASSERT_TRUE(QDir().mkpath(folder + "copies"));
        User.File(folder + "TRIP.GPX")
            .Handle("ExchangeDialog",
                    [&](QDialog& dialog) {
                        Press(dialog, "UploadAllWaypointButton");
                        // Save comes before Save As, so the opened file has to take the waypoint
                        // itself and not merely its copy.
                        Press(dialog, "SaveButton");
                        EXPECT_TRUE(shownFile(dialog).endsWith("TRIP.GPX")) << shownFile(dialog).toStdString();
                        Press(dialog, "SaveAsButton");
                        EXPECT_TRUE(shownFile(dialog).endsWith("TRIP.GPX")) << "Save As keeps the file of the dialog";
                        dialog.reject();
                    })
            .File(folder + "copies/copy.GPX");
        Run(command);
        EXPECT_TRUE(User.Finished());
        // The changes are in the file that was opened, and in no other.
        EXPECT_EQ(QDir(folder).entryList({"*.gpx", "*.GPX"}, QDir::Files), QStringList({"TRIP.GPX"}));
        // The whole listing is compared, with upper and lower case: GpxExchange must turn copy.GPX
        // into Copy.gpx, GpxFile must leave it alone, and neither may leave a second file.
        EXPECT_EQ(QDir(folder + "copies").entryList(QDir::Files), QStringList({copy}));
        TGpx trip;
        trip.LoadFromFile(folder + "TRIP.GPX");
        EXPECT_EQ(trip.Data.Waypoints.size(), 1U);
    }
}

/// The id of the item of that name on the file side of a page.
TItemId DeviceItem(QDialog& dialog, const QString& page, const QString& name) {
    // The browser's name is put together from the page, so "Route" looks in RouteDeviceBrowser.
    TFolderTree& tree = Child<TLibraryBrowser>(dialog, page + "DeviceBrowser").Tree();
    for (const TFolder* folder : tree.Folders()) {
        for (TItemId item : folder->ItemIds()) {
            // With several items of one name the first in folder order wins; the test with twin
            // waypoints builds on this.
            if (tree.NameOf(item) == name) return item;
        }
    }
    // ADD_FAILURE records the miss without stopping, so the caller carries on with a default id.
    ADD_FAILURE() << "no " << name.toStdString();
    return {};
}

TEST_F(FileExchange, AKmzOfReceiverLogsOffersEachAsARouteAndATrackCopiesEveryLogAndSavedBackKeepsAllElse) {
    const QString path = HomePath("korita.kmz");
    const QString document = WriteForeignKmz(path);
    // Read before the exchange, because Save writes over this same archive and the original bytes
    // would be gone.
    const QByteArray photo = TZipReader::Open(path).Read(*TZipReader::Open(path).Find("images/harbour.jpg"));
    // Starts at -1 so that a handler that never ran is not mistaken for a file that offered no
    // routes.
    int routesOffered = -1;
    User.File(path).Handle("ExchangeDialog", [&](QDialog& dialog) {
        auto& tabs = Child<QTabWidget>(dialog, "PageControl");
        tabs.setCurrentIndex(1);
        routesOffered = static_cast<int>(Child<TLibraryBrowser>(dialog, "RouteDeviceBrowser").Tree().ItemCount());
        Screenshot(dialog, "kmz_logs_offered_as_routes");
        tabs.setCurrentIndex(2);
        Press(dialog, "DownloadAllTrackButton");
        Screenshot(dialog, "kmz_logs_copied");
        tabs.setCurrentIndex(0);
        auto& side = Child<TLibraryBrowser>(dialog, "WaypointDeviceBrowser");
        // Renames the item on the file side. The library is not touched, so Save has this single
        // change to write.
        side.RenameItem(DeviceItem(dialog, "Waypoint", "Harbour"), "Old Harbour");
        Press(dialog, "SaveButton");
        dialog.reject();
    });
    Run("GpxExchange");
    EXPECT_TRUE(User.Finished());
    // std::ssize is signed, which lets the count be compared with the int without a sign warning.
    EXPECT_EQ(routesOffered, std::ssize(ForeignKmzLogs)) << "each log is offered as a route too";
    QStringList tracks;
    for (const TCvn3Track* track : App().Get<TTrackLibrary>().AllItems()) tracks << track->Name;
    // Looks for each log by name instead of comparing whole lists, so neither the order nor
    // further tracks matter.
    for (const QString& log : ForeignKmzLogs) EXPECT_TRUE(tracks.contains(log)) << tracks.join(", ").toStdString();

    const TZipReader saved = TZipReader::Open(path);
    // Both entries must be there before the lines below dereference what Find returns.
    ASSERT_TRUE(saved.Find("doc.kml") && saved.Find("images/harbour.jpg"));
    const QString text = QString::fromUtf8(saved.Read(*saved.Find("doc.kml")));
    // Only the name of the one waypoint changed; every other element is as the file had it.
    EXPECT_EQ(text, QString(document).replace("<name>Harbour</name>", "<name>Old Harbour</name>"));
    EXPECT_EQ(saved.Read(*saved.Find("images/harbour.jpg")), photo);
    EXPECT_TRUE(saved.Find("images/chart.png"));
}

TEST_F(FileExchange, AKmzPhotoWaypointMovedInTheLibraryAndCopiedBackKeepsItsPhotoAndALibraryPhotoGoesInOnce) {
    const QString path = HomePath("korita.kmz");
    WriteForeignKmz(path);
    const QByteArray photo = TZipReader::Open(path).Read(*TZipReader::Open(path).Find("images/harbour.jpg"));
    auto& library = App().Get<TWaypointLibrary>();
    TCvnWP& boat = library.AddWaypoint(&library.MainFolder(), "Boat", {45.2, 14.2});
    // The photo lies outside the archive, so Save has to pack it and point the waypoint at the
    // packed entry.
    boat.AddLinks({WriteHomeFile("pictures/boat.jpg", "boat photo")});
    library.SetCurrentFolder(library.MainFolder());
    User.File(path).Handle("ExchangeDialog", [&](QDialog& dialog) {
        auto& side = Child<TLibraryBrowser>(dialog, "WaypointDeviceBrowser");
        side.List().CatchUp();
        side.Select({DeviceItem(dialog, "Waypoint", "Harbour")});
        Press(dialog, "DownloadWaypointButton");
        TCvnWP* harbour = nullptr;
        for (TCvnWP* each : library.AllItems()) {
            if (each->Name() == "Harbour") harbour = each;
        }
        // Without the copy there is nothing to move. Closing the dialog here lets Run return, and
        // the checks after it then report the failure.
        if (!harbour) return dialog.reject();
        // Moves the library's copy, so that it no longer matches the waypoint in the file and the
        // upload has a real change to bring back.
        harbour->SetLocation({45.31, 14.51});
        auto& mine = Child<TLibraryBrowser>(dialog, "WaypointLibraryBrowser");
        mine.List().CatchUp();
        mine.Select({harbour, &boat});
        // The answer has to be in place before the upload raises the question. Only Harbour needs
        // one, as the file has no Boat yet.
        User.Message("Harbour: This waypoint already exists.", QMessageBox::Yes);
        Press(dialog, "UploadWaypointButton");
        Press(dialog, "SaveButton");
        // Saved again, as the window stays open.
        side.RenameItem(DeviceItem(dialog, "Waypoint", "Lookout"), "Cove");
        Press(dialog, "SaveButton");
        dialog.reject();
    });
    Run("GpxExchange");
    EXPECT_TRUE(User.Finished());

    const TZipReader saved = TZipReader::Open(path);
    QStringList photos;
    for (const TZipEntry& entry : saved.Entries()) {
        // Gathers the contents of every entry that is not KML, whatever its name, so a photo
        // packed twice under two names is still found.
        if (!HasExtension(entry.Name, ".kml")) photos << QString::fromUtf8(saved.Read(entry));
    }
    EXPECT_EQ(photos.count("boat photo"), 1) << photos.join(", ").toStdString();
    // The photo goes through the same conversion to text as the entries did, so equal bytes stay
    // equal even where they are not valid UTF-8.
    EXPECT_EQ(photos.count(QString::fromUtf8(photo)), 1) << photos.join(", ").toStdString();
    ASSERT_TRUE(saved.Find("images/harbour.jpg"));
    const TExchangeData read = ReadKmlFile(path);
    const auto links = [&](const QString& name) {
        for (const auto& waypoint : read.Waypoints) {
            if (waypoint.Name == name) return waypoint.ExtraLines;
        }
        // A missing waypoint gives a one-line list that names it, so a failed comparison says
        // which was not found. For Boat this passes the size check, and the search for the entry
        // then fails.
        return QStringList{"(no " + name + ")"};
    };
    // The reader gives the link as a path below the media folder, followed by the entry's own name
    // in the archive.
    EXPECT_EQ(links("Harbour"), QStringList{GetKmlMediaFolder() + "images/harbour.jpg"});
    ASSERT_EQ(links("Boat").size(), 1);
    // The name under which the photo was packed is not laid down here; it is taken from the link
    // that was read back.
    const auto packed = saved.Find(FileNameOf(links("Boat")[0]));
    ASSERT_TRUE(packed);
    EXPECT_EQ(saved.Read(*packed), "boat photo");
}

TEST_F(FileExchange, PhotosOfOneNameInTwoKmzStayEachWithItsOwnWaypoint) {
    // Cameras name their photos alike, so two trips' archives hold different photos under one name.
    const auto trip = [](const QString& file, const QString& place, const QByteArray& photo) {
        // Builds a small KMZ with one placemark whose description shows the image. All the
        // archives use the same image name and position; the place name and the photo's bytes are
        // what can differ.
        TZipWriter archive;
        archive.Add("doc.kml", ("<kml><Document><Placemark><name>" + place +
                                "</name><description><![CDATA[<img src=\"files/IMG_0001.JPG\">]]></description>"
                                "<Point><coordinates>14.5,45.3</coordinates></Point></Placemark></Document></kml>")
                                   .toUtf8());
        // The entry's name must equal the img src in the description, or the placemark would point
        // at nothing.
        archive.Add("files/IMG_0001.JPG", photo);
        archive.Save(HomePath(file));
        return HomePath(file);
    };
    // The calls to trip write the archives while this array is being filled, so all three exist
    // before the loop opens the first.
    const std::pair<QString, QByteArray> trips[] = {
        {trip("alps.kmz", "Summit", "photo of the summit"), "photo of the summit"},
        {trip("coast.kmz", "Beach", "photo of the beach"), "photo of the beach"},
        // The same photo again shares the one already there.
        {trip("alps again.kmz", "Summit again", "photo of the summit"), "photo of the summit"},
    };
    for (const auto& [path, photo] : trips) {
        User.File(path).Handle("ExchangeDialog", [&](QDialog& dialog) {
            Press(dialog, "DownloadAllWaypointButton");
            dialog.reject();
        });
        Run("GpxExchange");
        EXPECT_TRUE(User.Finished());
    }

    std::map<QString, QByteArray> photos;
    QSet<QString> files;
    for (TCvnWP* waypoint : App().Get<TWaypointLibrary>().AllItems()) {
        ASSERT_EQ(waypoint->Links().size(), 1) << waypoint->Name().toStdString();
        // The photo is read through the waypoint's own link. Had the second IMG_0001.JPG replaced
        // the first, Summit would show the beach.
        photos[waypoint->Name()] = ReadWholeFile(waypoint->Links()[0]);
        files.insert(waypoint->Links()[0]);
    }
    EXPECT_EQ(photos, (std::map<QString, QByteArray>{{"Summit", "photo of the summit"},
                                                     {"Beach", "photo of the beach"},
                                                     {"Summit again", "photo of the summit"}}));
    // Three waypoints share two files: Summit and Summit again link to the same one, Beach to its
    // own.
    EXPECT_EQ(files.size(), 2);
    // Counts what lies on disk as well, so a spare copy that no waypoint links to would be
    // noticed.
    EXPECT_EQ(FindFiles(GetKmlMediaFolder(), "*.*", Search::Recursive).size(), 2);
}

TEST_F(FileExchange, OfTwinWaypointsOfAKmlTheOneDeletedIsTheOneThatGoes) {
    // The two placemarks agree in name and position and differ in their descriptions alone, so a
    // deletion that went by name and place could take the wrong one.
    const QString lit =
        "<Placemark><name>Mark</name><description><![CDATA[Red <b>lit</b>]]></description>"
        "<Point><coordinates>14.5,45.5</coordinates></Point></Placemark>\n";
    const QString unlit =
        "<Placemark><name>Mark</name><description><![CDATA[Red <i>unlit</i>]]></description>"
        "<Point><coordinates>14.5,45.5</coordinates></Point></Placemark>\n";
    const QString path =
        WriteHomeFile("marks.kml", ("<kml><Document>\n" + lit + unlit + "</Document></kml>\n").toUtf8());
    User.File(path).Handle("ExchangeDialog", [&](QDialog& dialog) {
        auto& side = Child<TLibraryBrowser>(dialog, "WaypointDeviceBrowser");
        side.List().CatchUp();
        // The first of the two, as the file lists them.
        side.Select({DeviceItem(dialog, "Waypoint", "Mark")});
        Press(dialog, "DeleteGpxWaypointButton");
        Press(dialog, "SaveButton");
        dialog.reject();
    });
    Run("GpxExchange");
    EXPECT_TRUE(User.Finished());
    // The text must match exactly. The line break that ends the deleted placemark goes with it,
    // and no blank line stays behind.
    EXPECT_EQ(QString::fromUtf8(ReadWholeFile(path)), "<kml><Document>\n" + unlit + "</Document></kml>\n");
}

TEST_F(FileExchange, AGpxOfAnotherProgramSavedBackKeepsAllThatWasNotChanged) {
    const QString path = WriteHomeFile("holiday.gpx", ForeignGpx());
    User.File(path).Handle("ExchangeDialog", [&](QDialog& dialog) {
        auto& side = Child<TLibraryBrowser>(dialog, "WaypointDeviceBrowser");
        side.List().CatchUp();
        side.Select({DeviceItem(dialog, "Waypoint", "Rock")});
        Press(dialog, "DeleteGpxWaypointButton");
        Screenshot(dialog, "gpx_saved_back");
        Press(dialog, "SaveButton");
        dialog.reject();
    });
    Run("GpxFile");
    EXPECT_TRUE(User.Finished());
    const QString saved = QString::fromUtf8(ReadWholeFile(path));
    QString expected = QString::fromUtf8(ForeignGpx());
    // The expected text is the original less the one element, along with the line break and the
    // space of indent before it. Anything else that Save rewrote would show as a difference.
    expected.remove("\n " + ForeignGpxPart("<wpt lat=\"45.3\"", "</wpt>"));
    EXPECT_EQ(saved, expected);
}

TEST_F(FileExchange, APlannersGpxWhoseRouteIsDeletedKeepsItsWaypoints) {
    // The file has no wpt elements, just the two route points, so the waypoints expected at the
    // end can come from nowhere but the route.
    const QString path = WriteHomeFile("plan.gpx",
                                       "<?xml version='1.0'?><gpx version='1.1' creator='Planner' "
                                       "xmlns='http://www.topografix.com/GPX/1/1'><rte><name>Crossing</name>"
                                       "<rtept lat='45.1' lon='13.6'><name>Start</name></rtept>"
                                       "<rtept lat='45.2' lon='13.7'><name>Finish</name></rtept></rte></gpx>");
    User.File(path).Handle("ExchangeDialog", [&](QDialog& dialog) {
        Child<QTabWidget>(dialog, "PageControl").setCurrentIndex(1);
        auto& side = Child<TLibraryBrowser>(dialog, "RouteDeviceBrowser");
        side.List().CatchUp();
        side.Select({DeviceItem(dialog, "Route", "Crossing")});
        Press(dialog, "DeleteGpxRouteButton");
        Press(dialog, "SaveButton");
        dialog.reject();
    });
    Run("GpxFile");
    EXPECT_TRUE(User.Finished());
    TGpx saved;
    saved.LoadFromFile(path);
    EXPECT_TRUE(saved.Data.Routes.empty());
    // Start and Finish must outlive their route, in the order in which it listed them. The size is
    // asserted first because the elements are then read by index.
    ASSERT_EQ(saved.Data.Waypoints.size(), 2U) << ReadWholeFile(path).toStdString();
    EXPECT_EQ(saved.Data.Waypoints[0].Name, "Start");
    EXPECT_EQ(saved.Data.Waypoints[1].Name, "Finish");
}

TEST_F(FileExchange, AGpxTrackTrimmedInTheLibraryAndCopiedBackKeepsItsTypeAndHeartRate) {
    const QString path = WriteHomeFile("holiday.gpx", ForeignGpx());
    User.File(path).Handle("ExchangeDialog", [&](QDialog& dialog) {
        Child<QTabWidget>(dialog, "PageControl").setCurrentIndex(2);
        Press(dialog, "DownloadAllTrackButton");
        // The last point is taken off in the library, and the track goes back over the file's.
        TCvn3Track* morning = nullptr;
        for (TCvn3Track* track : App().Get<TTrackLibrary>().AllItems()) {
            if (track->Name == "Morning") morning = track;
        }
        // If the track did not arrive, the dialog is closed so that Run can return; the checks on
        // the saved file then fail.
        if (!morning) return dialog.reject();
        // Takes off a single point, the trkpt at latitude 45.11 that is also cut from the expected
        // text below.
        morning->DeletePoints(1, 1);
        auto& library = Child<TLibraryBrowser>(dialog, "TrackLibraryBrowser");
        library.List().CatchUp();
        library.Select({morning});
        // The file still has a track named Morning, so the upload asks first; Yes puts the
        // library's track in its place.
        User.Message("Morning: This track already exists.", QMessageBox::Yes);
        Press(dialog, "UploadTrackButton");
        Screenshot(dialog, "gpx_track_copied_back");
        Press(dialog, "SaveButton");
        dialog.reject();
    });
    Run("GpxFile");
    EXPECT_TRUE(User.Finished());
    const QString saved = QString::fromUtf8(ReadWholeFile(path));
    const QString track = ForeignGpxPart("<trk>", "</trk>");
    // Only the point taken off is gone.
    EXPECT_TRUE(saved.contains(QString(track).remove(PartOf(track, "<trkpt lat=\"45.11\"", "</trkpt>"))))
        << saved.toStdString();
    // With the track cut from both texts, the rest of the file must be the same character for
    // character.
    EXPECT_EQ(QString(saved).remove(PartOf(saved, "<trk>", "</trk>")), QString::fromUtf8(ForeignGpx()).remove(track));
}

TEST_F(FileExchange, AGpxWaypointChangedInTheLibraryAndCopiedBackKeepsItsSymbolAndLink) {
    const QString path = WriteHomeFile("holiday.gpx", ForeignGpx());
    User.File(path).Handle("ExchangeDialog", [&](QDialog& dialog) {
        // Copies all waypoints over, but only Camp is changed and sent back, so the others must
        // stay as the file had them.
        Press(dialog, "DownloadAllWaypointButton");
        TCvnWP* camp = nullptr;
        for (TCvnWP* waypoint : App().Get<TWaypointLibrary>().AllItems()) {
            if (waypoint->Name() == "Camp") camp = waypoint;
        }
        if (!camp) return dialog.reject();
        // The file says "by the lake" here, and this is the only field of the waypoint that
        // changes.
        camp->SetComment("by the ford");
        auto& library = Child<TLibraryBrowser>(dialog, "WaypointLibraryBrowser");
        library.List().CatchUp();
        library.Select({camp});
        User.Message("Camp: This waypoint already exists.", QMessageBox::Yes);
        Press(dialog, "UploadWaypointButton");
        Press(dialog, "SaveButton");
        dialog.reject();
    });
    Run("GpxFile");
    EXPECT_TRUE(User.Finished());
    const QString saved = QString::fromUtf8(ReadWholeFile(path));
    // Cut from the original file, so it still holds the symbol and link that the upload must not
    // lose.
    const QString camp = ForeignGpxPart("<wpt lat=\"45.2\"", "</wpt>");
    // Only its comment changed; all else of it, and of the file, is as it came.
    const QString changed = QString(camp).replace("by the lake", "by the ford");
    EXPECT_TRUE(saved.contains(changed)) << saved.toStdString();
    // The first check covers the waypoint itself, this one everything around it: each text loses
    // its own version of Camp and the remainders must be equal.
    EXPECT_EQ(QString(saved).remove("\n " + changed), QString::fromUtf8(ForeignGpx()).remove("\n " + camp));
}

TEST_F(FileExchange, ANewGpxFileIsNamedInOpenAndMadeBySave) {
    App().Get<TWaypointLibrary>().AddWaypointAt({47.05, 8.05});
    App().Get<TWaypointLibrary>().AddWaypointAt({47.06, 8.06});
    // No file of this name has been made yet. The dialog must still open on it and show its name,
    // and Save must create it.
    User.File(HomePath("Harbours.gpx")).Handle("ExchangeDialog", [&](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "GPX Exchange");
        EXPECT_TRUE(Child<QLabel>(dialog, "WaypointStatusLabel").text().endsWith("Harbours.gpx"));
        Press(dialog, "UploadAllWaypointButton");
        Press(dialog, "SaveButton");
        dialog.reject();
    });
    Run("GpxExchange");
    EXPECT_TRUE(User.Finished());
    TGpx saved;
    saved.LoadFromFile(HomePath("Harbours.gpx"));
    EXPECT_EQ(saved.Data.Waypoints.size(), 2U);

    // And from the dialog's own Open, which leaves the first file as it was.
    User.File(HomePath("Harbours.gpx")).Handle("ExchangeDialog", [&](QDialog& dialog) {
        // The dialog starts on the file in use.
        User.File(HomePath("Second.gpx"), {},
                  [&](QDialog& files) { static_cast<QFileDialog&>(files).selectFile(HomePath("Second.gpx")); });
        Press(dialog, "OpenButton");
        EXPECT_TRUE(Child<QLabel>(dialog, "WaypointStatusLabel").text().endsWith("Second.gpx"))
            << Child<QLabel>(dialog, "WaypointStatusLabel").text().toStdString();
        // The newly named file starts without waypoints, so both have to be uploaded again before
        // the save.
        Press(dialog, "UploadAllWaypointButton");
        Press(dialog, "SaveButton");
        dialog.reject();
    });
    Run("GpxExchange");
    EXPECT_TRUE(User.Finished());
    TGpx second;
    second.LoadFromFile(HomePath("Second.gpx"));
    EXPECT_EQ(second.Data.Waypoints.size(), 2U);
}

TEST_F(FileExchange, AGpxFileChosenInTheWaypointsOrRoutesWindowOpensInTheExchangeAndTheTracksWindowTakesItWhole) {
    // Two waypoints and one track but no route, so each window's way of taking the file can be
    // told from the counts.
    const QString file = WriteHomeFile("walk.gpx", R"(<?xml version="1.0"?>
<gpx version="1.1" creator="other" xmlns="http://www.topografix.com/GPX/1/1">
<wpt lat="46.5" lon="7.5"><name>Hut</name></wpt>
<wpt lat="46.6" lon="7.6"><name>Lake</name></wpt>
<trk><name>Walk</name><trkseg><trkpt lat="46.5" lon="7.5"/><trkpt lat="46.6" lon="7.6"/></trkseg></trk>
</gpx>
)");
    auto& waypoints = App().Get<TWaypointLibrary>();
    int listed = 0;
    Run("Waypoints");
    User.Files({file}).Handle("ExchangeDialog", [&](QDialog& dialog) {
        // Only the waypoints are rows on this page; the track of the same file is not counted
        // among them.
        listed = Child<TLibraryBrowser>(dialog, "WaypointDeviceBrowser").List().rowCount();
        dialog.reject();
    });
    Run("ImportWaypoints");
    EXPECT_TRUE(User.Finished());
    EXPECT_EQ(listed, 2);
    EXPECT_EQ(waypoints.ItemCount(), 0u) << "the user picks what comes over";

    // The routes window hands it to the exchange as well, at its routes.
    int page = -1;
    // The page starts at -1, so it cannot equal the routes page unless the handler ran.
    Run("Routes");
    User.Files({file}).Handle("ExchangeDialog", [&](QDialog& dialog) {
        page = Child<QTabWidget>(dialog, "PageControl").currentIndex();
        dialog.reject();
    });
    Run("ImportRoutes");
    EXPECT_TRUE(User.Finished());
    EXPECT_EQ(page, static_cast<int>(ExchangePage::Routes));
    // The library is still empty after two exchanges closed without copying, so the two waypoints
    // counted further down come from the tracks import alone.
    EXPECT_EQ(waypoints.ItemCount(), 0u);

    Run("Tracks");
    // Taken just before the import, so that the check is on the one track added and not on the
    // library's total.
    const std::size_t tracks = App().Get<TTrackLibrary>().ItemCount();
    // No handler is lined up this time, as the tracks window imports directly without the exchange
    // dialog.
    User.Files({file});
    Run("ImportTracks");
    EXPECT_TRUE(User.Finished());
    EXPECT_EQ(waypoints.ItemCount(), 2u);
    EXPECT_EQ(App().Get<TTrackLibrary>().ItemCount(), tracks + 1);
}

TEST_F(FileExchange, KmlIsImportedThroughTheExchangeOfTheWaypointsWindow) {
    REQUIRE_SAMPLES();
    const QString sample = SamplePath("kml/kmlsamples.kml");
    int shown = 0;
    Run("Waypoints");
    User.Files({sample}).Handle("ExchangeDialog", [&](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Corvane Data Exchange - Import Google Earth KML (" + sample + ')');
        EXPECT_EQ(Child<QTabWidget>(dialog, "PageControl").currentIndex(), 0);
        // The placemarks sit in folders of the file; the side opens at the first that holds some, and Copy All takes
        // those of every folder.
        auto& side = Child<TLibraryBrowser>(dialog, "WaypointDeviceBrowser");
        EXPECT_GT(side.List().rowCount(), 0);
        // Counted over the whole tree and not from the rows shown, because Copy All is expected to
        // bring in exactly this many.
        shown = static_cast<int>(side.Tree().ItemCount());
        Press(dialog, "DownloadAllWaypointButton");
        Screenshot(dialog, "kml_import");
        dialog.reject();
    });
    Run("ImportWaypoints");
    EXPECT_TRUE(User.Finished());
    EXPECT_GT(shown, 0);
    EXPECT_EQ(App().Get<TWaypointLibrary>().ItemCount(), static_cast<std::size_t>(shown));
    // Something was copied, so no report may appear; the next test covers the case where one must.
    EXPECT_FALSE(App().Get<TCvnWPForm>().findChild<QMessageBox*>("ImportReport"));
}

TEST_F(FileExchange, AKmzImportClosedWithoutCopyingSaysThatNothingCameIn) {
    REQUIRE_SAMPLES();
    User.Files({SamplePath("kml/points-puntas.kmz")}).Handle("ExchangeDialog", [](QDialog& dialog) {
        dialog.reject();
    });
    Run("ImportData");
    EXPECT_TRUE(User.Finished());
    EXPECT_EQ(App().Get<TWaypointLibrary>().ItemCount(), 0u);
    // The import was started from the main window, so the report is looked for there and not in
    // the waypoints window.
    auto* report = Window().findChild<QMessageBox*>("ImportReport");
    ASSERT_TRUE(report);
    // The report gives the bare file name, without the folder it was chosen from.
    EXPECT_EQ(report->text(), "Nothing was copied from points-puntas.kmz into the libraries.");
    Screenshot(*report, "nothing_imported");
    // The report is still open after Run has returned, so the test closes it itself.
    report->close();
}

}  // namespace
