/*
 * Takes data out of the program and back: Lowrance files, pictures and maps exchanged with the
 * globe, plotter tracks, and the geocaching settings. The globe tests run against a double of the
 * CorvaneGE component from a folder beside the test program, and are skipped without it;
 * environment variables make it fail or log its calls. A test first prepares the answers to the
 * dialogs and then runs the command that opens them. What counts is what stays: files in the data
 * folders, entries in the libraries, logged calls, and the state after a restart.
 */
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QDockWidget>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QTimer>
#include <QTreeWidget>
#include <QWheelEvent>

#include <csignal>
#include <optional>

#include "core/commands.h"
#include "core/profile/program_folders.h"
#include "core/ui/library_browser.h"
#include "exchange/earth/earth_link.h"
#include "exchange/plotter/plotter_files.h"
#include "exchange/usr/usr_file.h"
#include "gps/gps_receiver.h"
#include "libraries/tracks/track.h"
#include "libraries/waypoints/ui/waypoints_window.h"
#include "libraries/waypoints/waypoint.h"
#include "libraries/waypoints/waypoint_library.h"
#include "maplibrary/map_library.h"
#include "mapview/map_view.h"
#include "platform/component_library.h"
#include "platform/files.h"
#include "platform/termination.h"
#include "support/app/journey.h"

using namespace std::chrono_literals;

TEST_F(Journey, ALowranceFileIsOpenedFromTheToolsMenuAndItsNamesSurviveARestart) {
    TUsrContents contents;
    // A Greek and a Japanese name, which no common single-byte code page holds together, so a
    // lossy conversion on the way would show.
    contents.Waypoints = {{.Name = "Λιμάνι", .Location = {37.9, 23.6}}, {.Name = "港", .Location = {35.4, 139.6}}};
    const QString path = WriteHomeFile("greek.usr", WriteUsrFile(contents));
    // The file dialog and the exchange window are answered in this order, and both answers must
    // stand ready before the command below opens the first.
    User.File(path).Handle("LowranceExchangeForm", [](QDialog& window) {
        Screenshot(window, "lowrance_window");
        auto& list = Child<QTreeWidget>(window, "LowranceWaypointsListView");
        ASSERT_EQ(list.topLevelItemCount(), 2);
        list.selectAll();
        Press(window, "DownloadWaypointsButton");
        window.reject();
    });
    Run("LowranceExchange");
    // After the restart the library holds only what was saved, so the names are checked as they
    // come back from storage.
    Restart();
    QStringList names;
    for (const TCvnWP* waypoint : App().Get<TWaypointLibrary>().AllItems()) names << waypoint->Name();
    EXPECT_TRUE(names.contains("Λιμάνι"));
    EXPECT_TRUE(names.contains("港"));

    // And out again, through the export of the waypoints window and the same exchange window.
    const QString out = HomePath("out.usr");
    User.File(out).Handle("LowranceExchangeForm", [](QDialog& window) {
        EXPECT_EQ(Child<QTreeWidget>(window, "LowranceWaypointsListView").topLevelItemCount(), 0) << "a new file";
        // The window opens at the waypoints.
        TLibraryBrowser* library = nullptr;
        // The window can hold browsers on pages that do not show; selecting in one of those would
        // leave nothing for the upload button.
        for (auto* browser : window.findChildren<TLibraryBrowser*>()) {
            if (browser->isVisible()) library = browser;
        }
        ASSERT_TRUE(library);
        library->ItemView().selectAll();
        Press(window, "UploadWaypointsButton");
        Press(window, "SaveButton");
        // Closes the window only if saving has left it open.
        if (window.isVisible()) window.accept();
    });
    Run("ExportWaypoints");
    // The checks inside a handler count only if it ran, so no prepared answer may be left over.
    EXPECT_TRUE(User.Finished());
    TLowranceData file;
    // Reads the file itself instead of opening the window again, so the names are those that were
    // written to the disk.
    file.LoadFromFile(out);
    QStringList written;
    for (const auto& waypoint : file.Waypoints) written << waypoint.Name;
    EXPECT_TRUE(written.contains("Λιμάνι"));
    EXPECT_TRUE(written.contains("港"));

    // The Tools command names a file that is not there yet: the window starts it empty, and Save makes it.
    const QString started = HomePath("started.usr");
    User.File(started).Handle("LowranceExchangeForm", [](QDialog& window) {
        EXPECT_TRUE(window.windowTitle().endsWith(" - started.usr")) << window.windowTitle().toStdString();
        EXPECT_EQ(Child<QTreeWidget>(window, "LowranceWaypointsListView").topLevelItemCount(), 0);
        for (auto* browser : window.findChildren<TLibraryBrowser*>()) {
            if (browser->isVisible()) browser->ItemView().selectAll();
        }
        Press(window, "UploadWaypointsButton");
        Press(window, "SaveButton");
        if (window.isVisible()) window.accept();
    });
    Run("LowranceExchange");
    EXPECT_TRUE(User.Finished());
    TLowranceData startedFile;
    startedFile.LoadFromFile(started);
    // Both exports select the whole waypoint list, so the two files must agree in number, whatever
    // else the library holds.
    EXPECT_EQ(startedFile.Waypoints.size(), file.Waypoints.size());
}

TEST_F(Journey, ATurnedChartGoesToTheGlobeAsAPictureOnAGridOfItsOwn) {
    REQUIRE_SAMPLES();
    // The folder has to be added before the component is asked for, as the double lies there and
    // not among the installed components.
    AddComponentFolder(QCoreApplication::applicationDirPath() + "/doubles");
    if (!TComponentLibrary::IsAvailable("CorvaneGE")) GTEST_SKIP() << "the double of the globe is not built";
    TCvnMap& view = App().Get<TCvnMap>();
    view.OpenMap({.Path = SamplePath("bsb/19347_2.KAP")});
    view.SetOrientation(CVN_OTHER_UP, 30);
    Run("GoogleEarth");
    auto* overlay = App().Commands.findChild<TCommand*>("GoogleEarthOverlay");
    ASSERT_TRUE(overlay);
    // The command learns whether it may run only when it is refreshed, so each try refreshes it
    // before asking.
    ASSERT_TRUE(WaitUntil([&] {
        overlay->Refresh();
        return overlay->isEnabled();
    }));
    Run("GoogleEarthOverlay");
    const QStringList pictures = QDir(Earth::DataFolder()).entryList({"*.png"});
    // Exactly one picture may be there, so that pictures[0] below is the one just made.
    ASSERT_EQ(pictures.size(), 1);
    const QImage picture(Earth::DataFolder() + pictures[0]);
    // Wider than tall, as the chart is, and not the turned window.
    EXPECT_GT(picture.width(), picture.height());
    EXPECT_NE(picture.size(), view.size());
}

TEST_F(Journey, GoogleEarthNamesTheMissingComponentOrShowsTheGlobe) {
    // The first half needs the component to be missing; the folder with the double is therefore
    // added only after the message has been checked.
    if (TComponentLibrary::IsAvailable("CorvaneGE")) GTEST_SKIP() << "the component is installed";
    User.Message("CorvaneGE");
    Run("GoogleEarth");
    EXPECT_FALSE(Window().findChild<QDockWidget*>("GoogleEarthDock")->isVisible());

    AddComponentFolder(QCoreApplication::applicationDirPath() + "/doubles");
    if (!TComponentLibrary::IsAvailable("CorvaneGE")) GTEST_SKIP() << "the double of the globe is not built";
    Run("GoogleEarth");
    auto* dock = Window().findChild<QDockWidget*>("GoogleEarthDock");
    EXPECT_TRUE(dock->isVisible());
    auto* overlay = App().Commands.findChild<TCommand*>("GoogleEarthOverlay");
    ASSERT_TRUE(overlay);
    // The globe answers later.
    ASSERT_TRUE(WaitUntil([&] {
        overlay->Refresh();
        return overlay->isEnabled();
    }));
    Run("GoogleEarthOverlay");
    Screenshot(Window(), "google_earth_panel");
    User.Handle("FormShowTransparency", [](QDialog& window) {
        auto& list = Child<QListWidget>(window, "LayerList");
        ASSERT_EQ(list.count(), 1);
        EXPECT_TRUE(list.item(0)->text().startsWith("Corvane Image-"));
        Screenshot(window, "google_earth_layers");
        window.reject();
    });
    Run("GoogleEarthLayers");

    // The view of the globe becomes a calibrated map of the library.
    User.Accept("ImageInfoForm", [](QDialog& form) {
        // The blanks around the name are there to be removed: the map is looked up below as
        // "Lake".
        Child<QLineEdit>(form, "NameEdit").setText("  Lake  ");
        Child<QCheckBox>(form, "OpenCheckBox").setChecked(false);
    });
    Run("GoogleEarthImport");
    const QStringList images = QDir(Earth::ImagesFolder()).entryList({"ImageGE*.jpg"});
    ASSERT_EQ(images.size(), 1);
    // The map is found by the path of its picture, which shows that the library entry and the file
    // belong together.
    const TCvnMapInfo* map = App().Get<TMapLibrary>().FindMapByFilePath(Earth::ImagesFolder() + images[0]);
    ASSERT_TRUE(map);
    EXPECT_EQ(map->Name, "Lake");
    EXPECT_EQ(map->RefPoints.size(), 400u);
    EXPECT_TRUE(map->Calibration.IsValid());
    // A second view of the name, kept out at the replace question, leaves no picture behind.
    User.Accept("ImageInfoForm", [](QDialog& form) {
        // The same name as that of the first map after trimming, which brings up the question
        // about replacing it.
        Child<QLineEdit>(form, "NameEdit").setText("Lake");
        Child<QCheckBox>(form, "OpenCheckBox").setChecked(false);
    });
    User.Message("Replace existing map named: Lake", QMessageBox::No);
    Run("GoogleEarthImport");
    EXPECT_TRUE(User.Finished());
    // Comparing the names, not just their number, also shows that the first map has kept its
    // picture.
    EXPECT_EQ(QDir(Earth::ImagesFolder()).entryList({"ImageGE*.jpg"}), images) << "a picture that no map shows";
    // The map is tied to the picture's own pixels, also on a screen that scales.
    const QSize picture = QImage(Earth::ImagesFolder() + images[0]).size();
    ASSERT_EQ(map->BorderPolygon.size(), 4u);
    // The third corner of the border lies opposite the first. With the border starting at 0, 0, a
    // picture of 800 by 600 gives 800, 600 there, which is its size.
    EXPECT_EQ(QSize(map->BorderPolygon[2].X, map->BorderPolygon[2].Y), picture);
    // The greatest sum of X and Y picks the corner at the lower right: in a picture of 800 by 600,
    // 800 + 600 is more than the 800 + 0 of the upper right.
    const auto farthest = std::ranges::max(map->RefPoints, {}, [](const auto& point) { return point.X + point.Y; });
    EXPECT_EQ(QSize(farthest.X, farthest.Y), picture);
}

TEST_F(Journey, APictureForTheGlobeThatCannotBeWrittenIsReportedAndAddsNothing) {
    REQUIRE_SAMPLES();
    AddComponentFolder(QCoreApplication::applicationDirPath() + "/doubles");
    if (!TComponentLibrary::IsAvailable("CorvaneGE")) GTEST_SKIP() << "the double of the globe is not built";
    App().Get<TCvnMap>().OpenMap({.Path = SamplePath("bsb/19347_2.KAP")});
    Run("GoogleEarth");
    auto* overlay = App().Commands.findChild<TCommand*>("GoogleEarthOverlay");
    ASSERT_TRUE(overlay);
    ASSERT_TRUE(WaitUntil([&] {
        overlay->Refresh();
        return overlay->isEnabled();
    }));
    // The waypoint icons, which are installed between the first frames, are all in place before the disk fills.
    ASSERT_TRUE(WaitUntil([] { return QFile::exists(GetIconsFolder() + "Garmin/Garmin60C/16391.BMP"); }));
    {
        // Writing fails for as long as this object lives. Both commands run inside the block,
        // which ends before the import of the sky, since that one has to fail for another reason.
        const TFullDisk full;
        User.Message("Cannot write");
        Run("GoogleEarthOverlay");
        User.Accept("ImageInfoForm", [](QDialog& form) { Child<QLineEdit>(form, "NameEdit").setText("Lake"); });
        User.Message("Cannot write");
        Run("GoogleEarthImport");
    }
    EXPECT_TRUE(User.Finished());
    // Neither a whole picture nor the beginning of one may remain after the failed writing.
    EXPECT_EQ(QDir(Earth::DataFolder()).entryList({"*.png"}), QStringList());
    EXPECT_EQ(QDir(Earth::ImagesFolder()).entryList({"*.jpg"}), QStringList());
    auto* layers = App().Commands.findChild<TCommand*>("GoogleEarthLayers");
    ASSERT_TRUE(layers);
    // The command is refreshed first, as its state may still be that from before the failed
    // overlay.
    layers->Refresh();
    EXPECT_FALSE(layers->isEnabled()) << "no layer was added";
    EXPECT_TRUE(App().Get<TMapLibrary>().ListMapsByExtension(".jpg").empty());

    // A view of sky alone cannot become a map: it is said, and no picture of it stays behind.
    qputenv("CVN_EARTH_SKY", "1");
    User.Accept("ImageInfoForm", [](QDialog& form) { Child<QLineEdit>(form, "NameEdit").setText("Sky"); });
    User.Message("At least three points are required for calibration");
    Run("GoogleEarthImport");
    // The environment belongs to the whole process, so a later globe in the same run would also
    // show only sky.
    qunsetenv("CVN_EARTH_SKY");
    EXPECT_TRUE(User.Finished());
    EXPECT_EQ(QDir(Earth::ImagesFolder()).entryList({"*.jpg"}), QStringList());
    EXPECT_TRUE(App().Get<TMapLibrary>().ListMapsByExtension(".jpg").empty());
}

// The program closed while the bare globe waits to be taken leaves no picture and no map behind.
TEST_F(Journey, ClosingTheProgramDuringAGlobeImportEndsTheImport) {
    AddComponentFolder(QCoreApplication::applicationDirPath() + "/doubles");
    if (!TComponentLibrary::IsAvailable("CorvaneGE")) GTEST_SKIP() << "the double of the globe is not built";
    Run("GoogleEarth");
    auto* import = App().Commands.findChild<TCommand*>("GoogleEarthImport");
    ASSERT_TRUE(import);
    ASSERT_TRUE(WaitUntil([&] {
        import->Refresh();
        return import->isEnabled();
    }));
    // Counted before the import, because the library may already hold maps of its own.
    const std::size_t maps = App().Get<TMapLibrary>().AllItems().size();
    User.Accept("ImageInfoForm", [this](QDialog& form) {
        Child<QLineEdit>(form, "NameEdit").setText("Lake");
        // The timer starts while the dialog is open but fires 200 ms later, when the name has been
        // accepted and the import is waiting for the globe. Bound to the main window, it lapses if
        // that window is destroyed.
        QTimer::singleShot(200, &Window(), [this] { Window().close(); });
    });
    Run("GoogleEarthImport");
    EXPECT_TRUE(User.Finished());
    EXPECT_TRUE(QDir(Earth::ImagesFolder()).entryList({"ImageGE*.jpg"}).isEmpty());
    EXPECT_EQ(App().Get<TMapLibrary>().AllItems().size(), maps);
}

// An ending signal while the globe's link tells of a failure ends the program with the message, which closes. After
// it the globe is only closed, and what it was given by then is kept: the next start shows the globe that was shown,
// with the layer that could not be saved at first.
TEST_F(Journey, AnEndingSignalWhileTheGlobeTellsOfAFailureEndsTheProgram) {
    AddComponentFolder(QCoreApplication::applicationDirPath() + "/doubles");
    if (!TComponentLibrary::IsAvailable("CorvaneGE")) GTEST_SKIP() << "the double of the globe is not built";
    const QString log = HomePath("globe.log");
    // Tells the double where to log its calls, and so has to be set before the globe starts.
    qputenv("CVN_EARTH_LOG", log.toUtf8());
    // A log that does not exist yet reads as empty, so a state from before the first call can be
    // compared too.
    const auto calls = [&] { return QString::fromUtf8(QFile::exists(log) ? ReadWholeFile(log) : QByteArray()); };
    // The globe counts as ready when its synchronize command can be used.
    const auto globeReady = [this] {
        auto* sync = App().Commands.findChild<TCommand*>("GoogleEarthSync");
        return sync && WaitUntil([&] {
                   sync->Refresh();
                   return sync->isEnabled();
               });
    };
    // Each case says how to bring about a failure, which command reports it, and what the next
    // start must show. They run in this order on the same data folder, so a case builds on the
    // files that those before it have left.
    const struct {
        const char* What;
        const char* Message;
        std::function<void()> Prepare;
        QString Command;
        /// The layer file cannot be written until the program ends.
        bool LayerUnsaved;
        /// The globe's panel is open when the program ends.
        bool Shown;
    } failures[] = {
        {"a globe that does not start", "Can't connect to Google Earth.", [] { qputenv("CVN_EARTH_FAIL", "1"); },
         "GoogleEarth", false, true},
        {"waypoints whose layer cannot be saved", "Cannot write",
         [&] {
             Run("GoogleEarth");
             ASSERT_TRUE(globeReady());
             Run("Waypoints");
             auto& waypoints = App().Get<TWaypointLibrary>();
             // The command sends the selected waypoints, so the new one has to be selected in the
             // window first.
             App().Get<TCvnWPForm>().SelectWaypoint(waypoints.AddWaypointAt({52.9, 5.3}));
         },
         "WaypointsToGoogleEarth", true, true},
        {"a layer file that cannot be read", "Layer Read Error",
         [] {
             // Overwrites the layer files that the earlier cases have left; with none in the
             // folder there would be nothing to fail on.
             for (const QString& name : QDir(Earth::DataFolder()).entryList({"*.dsk"}))
                 SaveFile(Earth::DataFolder() + name, "damaged");
         },
         "GoogleEarth", false, false},
    };
    for (const auto& failure : failures) {
        SCOPED_TRACE(failure.What);
        failure.Prepare();
        // Optional, so that the handler can lift the lock in the middle of the run. Until then the
        // folder takes no files.
        std::optional<TReadOnlyFolder> locked;
        if (failure.LayerUnsaved) locked.emplace(Earth::DataFolder());
        // Turns the ending signal into a request to the main window while this round lasts;
        // without a watcher, SIGTERM would by default kill the test process.
        const TTerminationWatcher termination([this] { Window().EndOnRequest(); });
        bool closedBySignal = false;
        QString before;
        User.Handle("MessageBox", [&](QDialog& box) {
            EXPECT_THAT(static_cast<QMessageBox&>(box).text().toStdString(), testing::HasSubstr(failure.Message));
            // The order matters. The folder is opened first, so that the ending program can save;
            // then the log is read, so that everything after it comes from the ending; only then
            // is the signal raised.
            locked.reset();
            before = calls();
            std::raise(SIGTERM);
            // Waits while the message box is still open: the main window has to close in spite of
            // it.
            closedBySignal = WaitUntil([&] { return !Window().isVisible(); });
        });
        // In the program's own loop, which the end of the program ends.
        QTimer::singleShot(0, &Window(), [&] { Run(failure.Command); });
        // If the signal does not end the program, the loop stops after a minute with code 1, and
        // the check for 0 below fails instead of the test hanging.
        QTimer::singleShot(60s, qApp, [] { QCoreApplication::exit(1); });
        EXPECT_EQ(QCoreApplication::exec(), 0);
        EXPECT_TRUE(User.Finished());
        EXPECT_TRUE(closedBySignal);
        EXPECT_FALSE(Window().isVisible());
        const QString after = calls();
        // The log only grows, so what follows the earlier text is exactly what the globe was told
        // during the ending.
        ASSERT_TRUE(after.startsWith(before));
        for (const QString& call : after.mid(before.size()).split('\n', Qt::SkipEmptyParts))
            EXPECT_EQ(call, "CloseGE") << "the globe was only closed with the program";
        // Taken back before the restart, which has to be able to start the globe that failed in
        // the first case.
        qunsetenv("CVN_EARTH_FAIL");
        Restart();
        EXPECT_EQ(Window().findChild<QDockWidget*>("GoogleEarthDock")->isVisible(), failure.Shown);
        // The case of the damaged layer file ends without a panel, so there is no globe to wait
        // for.
        if (!failure.Shown) continue;
        ASSERT_TRUE(globeReady());
        auto* layers = App().Commands.findChild<TCommand*>("GoogleEarthLayers");
        ASSERT_TRUE(layers);
        layers->Refresh();
        // Only the case whose layer could not be saved at first has a layer now, which shows that
        // the ending program wrote it after all.
        EXPECT_EQ(layers->isEnabled(), failure.LayerUnsaved);
        // Closes the panel that the restart has opened again, and the second restart keeps it
        // closed, so the next case begins without a globe.
        Run("GoogleEarth");
        Restart();
    }
    qunsetenv("CVN_EARTH_LOG");
}

TEST_F(Journey, TurnedMapsGoToTheGlobeWithNorthUp) {
    REQUIRE_SAMPLES();
    AddComponentFolder(QCoreApplication::applicationDirPath() + "/doubles");
    if (!TComponentLibrary::IsAvailable("CorvaneGE")) GTEST_SKIP() << "the double of the globe is not built";
    Run("GoogleEarth");
    auto* overlay = App().Commands.findChild<TCommand*>("GoogleEarthOverlay");
    auto& view = App().Get<TCvnMap>();
    // A turned scanned chart goes on a grid of its own (ATurnedChartGoesToTheGlobeAsAPictureOnAGridOfItsOwn).
    for (const char* map : {"img/monaco_6bit.img"}) {
        view.OpenFile(SamplePath(map));
        view.SetOrientation(CVN_OTHER_UP, 30);
        Settle();
        // An orientation of 30 degrees is reported as a rotation of 360 - 30 = 330.
        ASSERT_NEAR(view.GetRotation(), 330, 0.5) << map;
        ASSERT_TRUE(WaitUntil([&] {
            overlay->Refresh();
            return overlay->isEnabled();
        }));
        // Earlier pictures may lie in the folder. Their names are noted here and taken out of the
        // later list, which leaves the new one.
        const QStringList before = QDir(Earth::DataFolder()).entryList({"*.png"});
        Run("GoogleEarthOverlay");
        QStringList pictures = QDir(Earth::DataFolder()).entryList({"*.png"});
        for (const QString& old : before) pictures.removeAll(old);
        ASSERT_EQ(pictures.size(), 1) << map;
        const QImage picture(Earth::DataFolder() + pictures[0]);
        // With north up, the picture has to enclose the turned window. A view of 800 by 600 turned
        // by 30 degrees needs 800 * 0.866 + 600 * 0.5, about 993, in width and 800 * 0.5 + 600 *
        // 0.866, about 920, in height.
        const double cosine = std::cos(30 * M_PI / 180), sine = std::sin(30 * M_PI / 180);
        EXPECT_NEAR(picture.width(), view.width() * cosine + view.height() * sine, 2) << map;
        EXPECT_NEAR(picture.height(), view.width() * sine + view.height() * cosine, 2) << map;
    }
}

// A scanned chart that is not turned goes to the globe at its own resolution, not at the window's zoom.
TEST_F(Journey, AScannedChartGoesToTheGlobeAtItsOwnResolution) {
    REQUIRE_SAMPLES();
    AddComponentFolder(QCoreApplication::applicationDirPath() + "/doubles");
    if (!TComponentLibrary::IsAvailable("CorvaneGE")) GTEST_SKIP() << "the double of the globe is not built";
    Run("GoogleEarth");
    auto* overlay = App().Commands.findChild<TCommand*>("GoogleEarthOverlay");
    auto& view = App().Get<TCvnMap>();
    view.OpenMap({.Path = SamplePath("bsb/19347_2.KAP")});
    Settle();
    ASSERT_TRUE(WaitUntil([&] {
        overlay->Refresh();
        return overlay->isEnabled();
    }));
    for (const double zoom : {1.0, 0.5}) {
        view.SetZoom(zoom);
        Settle();
        const QStringList before = QDir(Earth::DataFolder()).entryList({"*.png"});
        Run("GoogleEarthOverlay");
        QStringList pictures = QDir(Earth::DataFolder()).entryList({"*.png"});
        for (const QString& old : before) pictures.removeAll(old);
        ASSERT_EQ(pictures.size(), 1) << zoom;
        const QImage picture(Earth::DataFolder() + pictures[0]);
        // At zoom 0.5 a view of 800 pixels shows 1600 pixels of the chart, and the picture must be
        // that wide, give or take 3 percent, here 48. At zoom 1 it is as wide as the view.
        EXPECT_NEAR(picture.width(), view.width() / zoom, view.width() / zoom * 0.03) << zoom;
    }
}

// The map turned while the globe did not follow it: the globe takes the map's heading when it starts, and again when
// it follows once more.
TEST_F(Journey, TheGlobeTakesTheMapsHeadingWhenItStartsAndWhenItFollowsAgain) {
    REQUIRE_SAMPLES();
    AddComponentFolder(QCoreApplication::applicationDirPath() + "/doubles");
    if (!TComponentLibrary::IsAvailable("CorvaneGE")) GTEST_SKIP() << "the double of the globe is not built";
    const QString log = HomePath("earth.log");
    qputenv("CVN_EARTH_LOG", log.toUtf8());
    // Gives the last word of the last SynchronizeView line, or an empty text if there is none. It
    // also removes the log, so each call tells only what has happened since the one before.
    const auto lastHeading = [&log] {
        QString heading;
        if (!QFile::exists(log)) return heading;
        for (const QString& line : QString::fromUtf8(ReadWholeFile(log)).split('\n')) {
            if (line.startsWith("SynchronizeView ")) heading = line.section(' ', -1);
        }
        QFile::remove(log);
        return heading;
    };
    TCvnMap& view = App().Get<TCvnMap>();
    view.OpenMap({.Path = SamplePath("bsb/19347_2.KAP")});
    view.SetOrientation(CVN_OTHER_UP, 30);
    Settle();
    ASSERT_NEAR(view.GetRotation(), 330, 0.5);
    Run("GoogleEarth");
    auto* sync = App().Commands.findChild<TCommand*>("GoogleEarthSync");
    ASSERT_TRUE(sync);
    ASSERT_TRUE(WaitUntil([&] {
        sync->Refresh();
        return sync->isEnabled();
    }));
    // The globe is given the rotation with its sign turned, so 330 arrives as -330.0.
    EXPECT_EQ(lastHeading(), "-330.0");

    // The globe follows the map from its start, so this first run of the command turns the
    // following off, and the one further down turns it on again.
    Run("GoogleEarthSync");
    sync->Refresh();
    ASSERT_FALSE(sync->isChecked());
    view.SetOrientation(CVN_OTHER_UP, 60);
    Settle();
    ASSERT_NEAR(view.GetRotation(), 300, 0.5);
    // Called only to empty the log: the heading read next must come from the moment the globe
    // follows again.
    lastHeading();
    Run("GoogleEarthSync");
    EXPECT_EQ(lastHeading(), "-300.0");
    qunsetenv("CVN_EARTH_LOG");
}

// The View menu turns off the live track in the globe, and whether the globe closes with the program; both are kept
// for the next start.
TEST_F(Journey, TheViewMenuStopsTheLiveTrackInTheGlobeAndKeepsTheGlobeOpenAfterTheProgram) {
    AddComponentFolder(QCoreApplication::applicationDirPath() + "/doubles");
    if (!TComponentLibrary::IsAvailable("CorvaneGE")) GTEST_SKIP() << "the double of the globe is not built";
    const QString log = HomePath("earth.log");
    qputenv("CVN_EARTH_LOG", log.toUtf8());
    // Looks for the text anywhere in the log, so a call can be given with its arguments or without
    // them.
    const auto logged = [&log](const QString& call) {
        return QFile::exists(log) && QString::fromUtf8(ReadWholeFile(log)).contains(call);
    };
    Run("GoogleEarth");
    for (const char* name : {"GoogleEarthPlotGps", "GoogleEarthClose"}) {
        auto* command = App().Commands.findChild<TCommand*>(name);
        ASSERT_TRUE(command) << name;
        ASSERT_TRUE(WaitUntil([&] {
            command->Refresh();
            return command->isEnabled();
        })) << name;
        // Both switches are on at first, so running each command once below turns it off.
        EXPECT_TRUE(command->isChecked()) << name;
    }
    auto& receiver = App().Get<TGpsReceiver>();
    receiver.Simulate({47, 8}, 90, 5);
    EXPECT_TRUE(WaitUntil([&] { return logged("LoadTrackLeg Default"); }));

    Run("GoogleEarthPlotGps");
    // Removed after the track is turned off, so that a LoadTrackLeg found later can only be a new
    // one.
    QFile::remove(log);
    const QDateTime before = QDateTime::currentDateTimeUtc();
    // Lets more than 2.5 seconds pass with the simulated receiver still running, so that fixes
    // which could be drawn have time to come.
    ASSERT_TRUE(WaitUntil([&] { return before.msecsTo(QDateTime::currentDateTimeUtc()) > 2500; }));
    EXPECT_FALSE(logged("LoadTrackLeg")) << "a fix drawn after the track was turned off";
    receiver.EndSimulation();

    // A touchpad's small turns over the panel add up to whole steps of the globe.
    QWidget& panel = Child<QWidget>(Window(), "GoogleEarthPanel");
    QFile::remove(log);
    for (int i = 0; i < 4; ++i) {
        // Qt counts 120 for one notch of a wheel, so a turn of 30 is a quarter: only the fourth
        // brings the sum to 120 and sends one step.
        QWheelEvent turn(QPointF(10, 10), panel.mapToGlobal(QPointF(10, 10)), {}, QPoint(0, 30), Qt::NoButton, {},
                         Qt::NoScrollPhase, false);
        QApplication::sendEvent(&panel, &turn);
    }
    EXPECT_TRUE(logged("OnMouseWheelW 1")) << "four quarter steps make no step";
    EXPECT_FALSE(logged("OnMouseWheelW 0")) << "a part of a step went to the globe as a step of nothing";

    Run("GoogleEarthClose");
    EXPECT_TRUE(logged("SetShutDownGE 0"));
    Restart();
    // Read after the restart, so both settings come from what the last run has stored.
    EXPECT_FALSE(Earth::PlotGps.Get());
    EXPECT_FALSE(Earth::CloseWithProgram.Get());
    qunsetenv("CVN_EARTH_LOG");
}

TEST_F(Journey, TheProbeReadsLowranceAndPlotterFiles) {
    REQUIRE_SAMPLES();
    const QJsonArray lines = Probe({"data", SamplePath("usr/cerknica_v2.usr")});
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0]["waypoints"].toInt(), 7 + 55);
    // One number for each route, the count of its points, just as the track of three points below
    // is reported as 3.
    EXPECT_EQ(lines[0]["routes"].toArray(), QJsonArray{55});
    EXPECT_EQ(lines[0]["tracks"].toArray().size(), 7);

    TCvnExchangeTrack track{.Name = "LOG"};
    // Three points, at 54.00, 54.01 and 54.02 degrees north on the same meridian.
    for (int index = 0; index < 3; ++index) track.Points.push_back(TrackPointAt({54 + index * 0.01, 10}));
    const QString plotter = WriteHomeFile("LOG.TRK", TBrontalExchange::TrackFile(track));
    EXPECT_EQ(Probe({"data", plotter})[0].toObject()["tracks"].toArray(), QJsonArray{3});
}

TEST_F(Journey, GeocachingSettingsAreReachedFromTheSettingsMenu) {
    User.Accept("GeocachingDialog", [](QDialog& dialog) { Screenshot(dialog, "geocaching_settings"); });
    Run("GeocachingSettings");
}
