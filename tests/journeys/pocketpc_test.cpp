/*
 * Runs the exchanges with handhelds by their menu commands, against a simulated docked Pocket PC
 * and against a folder that plays the PathAway device. A test first prepares the handheld and the
 * libraries, then tells User how to answer the windows to come, and only then runs the command,
 * because those windows open and close while it runs. Afterwards the results are read back from
 * the handheld's files or through a new device object. The tests with a PathAway device name its
 * folder in an environment variable before they restart the program, and remove the variable once
 * the command is done.
 */
#include <QAbstractItemView>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QTabWidget>
#include <QTreeWidget>

#include "core/profile/handheld_settings.h"
#include "core/profile/version.h"
#include "core/ui/icons.h"
#include "core/ui/library_browser.h"
#include "core/ui/progress_form.h"
#include "gps/ui/exchange_dialog.h"
#include "handheld/pocketpc/pocketpc_device.h"
#include "libraries/tracks/track.h"
#include "libraries/tracks/track_library.h"
#include "libraries/waypoints/waypoint.h"
#include "libraries/waypoints/waypoint_library.h"
#include "maplibrary/map_library.h"
#include "mapview/map_view.h"
#include "platform/component_library.h"
#include "platform/files.h"
#include "platform/user_folders.h"
#include "support/app/journey.h"
#include "support/handheld/docked_handheld.h"
#include "support/maplibrary/library_maps.h"

namespace {

/// The handheld packages as the program's installation leaves them, for the ARM processor of the docked handheld.
void InstallPackages() {
    const QString packages = GetCommonAppDataFolder() + "Corvane/PocketPC/";
    for (const char* file : {"App/ARM/zlibce.dll", "App/ARM/CvnWM5.exe", "App/ARM/CvnRapiWM5.dll", "App/ipaqkeys.bmp",
                             "App/ppckeys.bmp", "App/CvnPPC.htm", "Maps/World.CX4"}) {
        // Each file holds its own relative path as its content, so a copy found on the handheld
        // tells which package file it came from: the installed CvnWM5.exe reads
        // "App/ARM/CvnWM5.exe".
        SaveFile(packages + file, QByteArray(file));
    }
    // This file differs from the others: it holds a quoted path on the handheld after a #, not its
    // own name.
    SaveFile(packages + "App/shrthlp.txt", QByteArray("#\"\\Program Files\\Corvane\\Help\\CvnPPC.htm\""));
}

/// Notes the titles with which a window of that name is shown, and those it takes while shown, as its heading shows
/// them: the window has no frame of its own to carry them.
class TShownTitles : public QObject {
public:
    // The filter sits on the application and so sees the events of every object. That way a window
    // can be named before it exists, but this object has to be made before the command that shows
    // the window.
    explicit TShownTitles(QString objectName) : objectName_(std::move(objectName)) { qApp->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched->objectName() != objectName_) return false;
        // The cast relies on the name alone, so the name given to the constructor must belong to
        // widgets only.
        auto* window = static_cast<QWidget*>(watched);
        // A title set while the window is still hidden is not noted by itself; the Show event then
        // notes what the heading says at that moment.
        if (event->type() == QEvent::Show || (event->type() == QEvent::WindowTitleChange && window->isVisible())) {
            const auto* heading = window->findChild<QLabel*>("HeadingLabel");
            // isHidden asks about the label itself and not about its parents, so a heading
            // switched off on purpose is told apart from one whose window is just appearing.
            Titles << (heading && !heading->isHidden() ? heading->text() : QString("(no heading)"));
        }
        // False passes the event on, so watching changes nothing in the window's behaviour.
        return false;
    }
    QStringList Titles;

private:
    QString objectName_;
};

}  // namespace

TEST_F(Journey, ThePdaLibrarySendsWaypointsToAPocketPcAndTakesThemBack) {
    TDockedHandheld handheld;
    // True goes with the CvnWM5.exe application and TWM5Info; the upgrade test passes false,
    // together with CvnPPC.exe and TCEInfo.
    handheld.InstallLibrary(true);
    handheld.Write(TDockedHandheld::Home + "\\CvnWM5.exe", "application");
    WindowsMobileSupport.Set(true);
    auto& waypoints = App().Get<TWaypointLibrary>();
    waypoints.AddWaypoint(&waypoints.MainFolder(), "Lighthouse", {50.0684, -5.7164});
    // The handler below selects whatever the browser's current folder holds, so the folder with
    // the new waypoint is made the current one before the window opens.
    waypoints.SetCurrentFolder(waypoints.MainFolder());

    User.Handle("PocketPCExchangeForm", [](QDialog& window) {
        Child<QTabWidget>(window, "PageControl1").setCurrentWidget(&Child<QWidget>(window, "WaypointsTabSheet"));
        auto& browser = *Child<QWidget>(window, "WaypointsTabSheet").findChild<TLibraryBrowser*>();
        browser.List().CatchUp();
        browser.Select(browser.Tree().CurrentFolder()->ItemIds());
        Press(window, "UploadWaypointButton");
        Screenshot(window, "pocketpc_window");
        EXPECT_EQ(Child<QTreeWidget>(window, "PPCWaypointListView").topLevelItemCount(), 1);
        window.reject();
    });
    TShownTitles progress("PocketPCProgressForm");
    Run("PocketPcExchange");
    // The link's window tells of the opening, and of the reading once the handheld answers.
    EXPECT_EQ(progress.Titles.mid(0, 2), (QStringList{"Working with PDA", "Acquiring Info From PDA"}));
    // A new device object reads the handheld itself, so the check does not depend on what the
    // window listed.
    const TWM5Info device;
    ASSERT_GE(device.FindWaypoint("Lighthouse"), 0);
    // 1e-7 of a degree is about a centimetre on the ground at most: rounding in storage passes, a
    // change in the sixth decimal does not.
    EXPECT_NEAR(device.GetWaypoint(device.FindWaypoint("Lighthouse")).Longitude, -5.7164, 1e-7);

    // A folder of its own for the way back, so that the waypoint found at the end is the
    // downloaded copy and not the original in the main folder.
    TFolder& back = waypoints.FolderOfPath(waypoints.MainFolder().Path() + "\\From PDA");
    waypoints.SetCurrentFolder(back);
    User.Handle("PocketPCExchangeForm", [](QDialog& window) {
        auto& list = Child<QTreeWidget>(window, "PPCWaypointListView");
        list.selectAll();
        Press(window, "DownloadWaypointButton");
        window.reject();
    });
    Run("PocketPcExchange");
    EXPECT_TRUE(waypoints.FindWaypointInFolder(&back, "Lighthouse"));
}

TEST_F(Journey, PathAwayTakesTheLibrarysWaypointsIntoItsFirstFolder) {
    const QString device = HomePath("pathaway");
    QDir().mkpath(device + "/Main");
    // The variable and the folder of component doubles are both set before the restart, so that
    // the program finds them when it starts.
    qputenv("CVN_PATHAWAY_DEVICE", device.toLocal8Bit());
    AddComponentFolder(QCoreApplication::applicationDirPath() + "/doubles");
    Restart();
    auto& waypoints = App().Get<TWaypointLibrary>();
    // The comma is there on purpose, since the points file separates its fields by commas. It is
    // replaced by a space, which joins the space already there: "Summit, north" becomes "Summit
    // north" with two spaces.
    waypoints.AddWaypoint(&waypoints.MainFolder(), "Summit, north", {46.3787, 13.8366}, 2864);
    User.Handle("ExchangeDialog", [](QDialog& window) {
        auto& dialog = static_cast<TCvn4ExchangeDlg&>(window);
        dialog.CopyToDevice(ExchangePage::Waypoints, true);
        Screenshot(window, "pathaway_exchange");
        EXPECT_TRUE(dialog.Save());
        window.reject();
    });
    Run("PathAwayExchange");
    // The variable belongs to the whole process and would otherwise still be set for the tests
    // that follow.
    qunsetenv("CVN_PATHAWAY_DEVICE");
    const QByteArray file = ReadWholeFile(device + "/Main/My Points.PWPTS");
    // Latitude, longitude and altitude come first, each with six decimals, so 46.3787 is written
    // as 46.378700.
    EXPECT_TRUE(file.startsWith("46.378700,13.836600,2864.000000,")) << file.toStdString();
    EXPECT_TRUE(file.contains(",Summit  north,")) << "the comma would have split the name";
}

TEST_F(Journey, AMapGoesToPathAwayAsItsImageWithTheCalibrationOfItsContainer) {
    REQUIRE_SAMPLES();
    const QString device = HomePath("pathaway");
    QDir().mkpath(device + "/Main");
    qputenv("CVN_PATHAWAY_DEVICE", device.toLocal8Bit());
    AddComponentFolder(QCoreApplication::applicationDirPath() + "/doubles");
    // The two tests that export a map switch this on; the PathAway exchanges of waypoints do
    // without it.
    PathAwaySupport.Set(true);
    Restart();
    App().Get<TCvnMap>().OpenMap({.Path = SamplePath("bsb/19347_2.KAP")});
    // The destination window is accepted as it opens; the file then lands in Main under the title
    // of the chart.
    User.Accept("PathawayMapDestDlg");
    Run("PathAwayExportMap");
    qunsetenv("CVN_PATHAWAY_DEVICE");
    // The converter's stand-in writes its mark and then the calibration that it found beside the picture.
    const QStringList lines = QString(ReadWholeFile(device + "/Main/MANELE BAY.PRC")).split("\r\n");
    ASSERT_FALSE(lines.isEmpty());
    // The mark ends in a bare newline, so splitting at CR LF leaves it and the version line
    // together in the first element.
    EXPECT_EQ(lines[0], "PRC\n// Software Version" + GetProgramVersion());
    EXPECT_TRUE(lines.contains("nm=MANELE BAY"));
    EXPECT_TRUE(lines.contains("pr=Equirectangular"));
    // Nine points on a grid of 3 by 3 over the image of the chart, near 20.74 N, 156.88 W.
    const QStringList points =
        lines.filter(QRegularExpression("^rp[1-9]=20\\.7[0-9]{5},-156\\.8[0-9]{5},[0-9]+,[0-9]+$"));
    // The pattern wants six decimals for each coordinate and then two whole numbers:
    // "rp5=20.740000,-156.880000,400,300" would count, the same line with five decimals would not.
    EXPECT_EQ(points.size(), 9) << lines.join('|').toStdString();
}

TEST_F(Journey, InstallingThePocketPcApplicationCopiesThePackagesShowingProgress) {
    TDockedHandheld handheld(5);
    InstallPackages();
    WindowsMobileSupport.Set(true);
    // Made before the command, since it notes only what happens while it exists.
    TShownTitles progress("PocketPCProgressForm");
    User.Message("The PDA application was installed.");
    Run("PocketPcInstall");
    // The content is the package's relative path, which proves that the ARM file was copied.
    EXPECT_EQ(handheld.Read(TDockedHandheld::Home + "\\CvnWM5.exe"), "App/ARM/CvnWM5.exe");
    EXPECT_EQ(handheld.Read(TDockedHandheld::Home + "\\Maps\\World.CX4"), "Maps/World.CX4");
    // The comparison heeds case: this title has a capital W in "With", unlike the one that the
    // exchange shows when it opens the link.
    EXPECT_TRUE(progress.Titles.contains("Working With PDA")) << progress.Titles.join('|').toStdString();
}

TEST_F(Journey, UpgradeNowMovesAPocketPc2003ToWindowsMobile5AndShowsItsData) {
    TDockedHandheld handheld(5);
    handheld.InstallLibrary(false);
    handheld.Write(TDockedHandheld::Home + "\\CvnPPC.exe", "application");
    {
        // The block destroys this device object before the program runs, so that the command finds
        // the handheld unused.
        TCEInfo old;
        TCEWaypoint waypoint;
        waypoint.Name = "Lizard";
        waypoint.Latitude = 49.9597;
        waypoint.Longitude = -5.2021;
        ASSERT_TRUE(old.AddWaypoint(waypoint));
    }
    // The upgrade takes the new application from these packages, so they have to be in place
    // before the exchange is run.
    InstallPackages();
    WindowsMobileSupport.Set(true);
    // One run of the command brings both windows: the offer to convert, accepted here, and then
    // the exchange window with the converted data.
    User.Accept("CvnPPCConversionDlg");
    User.Handle("PocketPCExchangeForm", [](QDialog& window) {
        const auto& list = Child<QTreeWidget>(window, "PPCWaypointListView");
        ASSERT_EQ(list.topLevelItemCount(), 1);
        EXPECT_EQ(list.topLevelItem(0)->text(0), "Lizard");
        window.reject();
    });
    Run("PocketPcExchange");
    EXPECT_TRUE(handheld.Exists(TDockedHandheld::Home + "\\Resource1.bak")) << "the 2003 application is retired";
    EXPECT_EQ(handheld.Read(TDockedHandheld::Home + "\\CvnWM5.exe"), "App/ARM/CvnWM5.exe");
    EXPECT_TRUE(ProbePocketPc().Converted);
    // The waypoint was written through TCEInfo and is found through TWM5Info, so the data was
    // carried over and not just the application exchanged.
    EXPECT_GE(TWM5Info().FindWaypoint("Lizard"), 0);
}

TEST_F(Journey, ThePdaLibraryMakesTheMapLibrarysGeneratedEntriesAgainBeforeListingThem) {
    TDockedHandheld handheld;
    handheld.InstallLibrary(true);
    handheld.Write(TDockedHandheld::Home + "\\CvnWM5.exe", "application");
    WindowsMobileSupport.Set(true);
    auto& library = App().Get<TMapLibrary>();
    const QString german = R"(\Corvane Quen-Link Maps\German Topo Map\German Topo Map)";
    ASSERT_NE(library.FindMapByPath(german), nullptr);
    // The entry was there a moment ago and is gone now, so finding it again can only be the work
    // of the command.
    library.RemoveItem(library.FindMapByPath(german));
    ASSERT_EQ(library.FindMapByPath(german), nullptr);
    bool offered = false;
    User.Handle("PocketPCExchangeForm", [&](QDialog& window) {
        // Looked up while the window is open: a check after the run could not tell an entry made
        // in time for the listing from one made later.
        offered = library.FindMapByPath(german) != nullptr;
        window.reject();
    });
    Run("PocketPcExchange");
    EXPECT_TRUE(offered);
}

TEST_F(Journey, PathAwayOffersAFolderWithoutDataAndSendsWaypointsThere) {
    const QString device = HomePath("pathaway");
    QDir().mkpath(device + "/Main");
    QDir().mkpath(device + "/Trips");
    qputenv("CVN_PATHAWAY_DEVICE", device.toLocal8Bit());
    AddComponentFolder(QCoreApplication::applicationDirPath() + "/doubles");
    Restart();
    auto& waypoints = App().Get<TWaypointLibrary>();
    waypoints.AddWaypoint(&waypoints.MainFolder(), "Col", {46.41, 13.87}, 1611);
    User.Handle("ExchangeDialog", [](QDialog& window) {
        auto& dialog = static_cast<TCvn4ExchangeDlg&>(window);
        // Folders are compared by the end of their path, so the test does not depend on what the
        // device side puts before it.
        const auto groupEnding = [](const TFolderTree& tree, const QString& end) -> TFolder* {
            for (TFolder* folder : tree.Folders()) {
                if (folder->Path().endsWith(end)) return folder;
            }
            return nullptr;
        };
        EXPECT_NE(groupEnding(dialog.DeviceSide(ExchangePage::Routes).Tree(), "\\Trips"), nullptr);
        EXPECT_NE(groupEnding(dialog.DeviceSide(ExchangePage::Tracks).Tree(), "\\Trips"), nullptr);
        // For waypoints the group lies one level below the folder: "\Trips\My Points" is the file
        // Trips/My Points.PWPTS, while routes and tracks have the folder itself as their group.
        TFolder* trips = groupEnding(dialog.DeviceSide(ExchangePage::Waypoints).Tree(), "\\Trips\\My Points");
        ASSERT_NE(trips, nullptr);
        // Waypoints are copied into the current group of the device side, so it is chosen before
        // the copy.
        dialog.DeviceSide(ExchangePage::Waypoints).Tree().SetCurrentFolder(*trips);
        dialog.CopyToDevice(ExchangePage::Waypoints, true);
        // The transfer shows the progress window as it goes, and not after it.
        bool shown = false;
        // The dialog's own handler is kept and called first in the replacement, so the progress
        // window is already up to date when the check looks for it.
        const auto report = dialog.Device().OnProgress;
        dialog.Device().OnProgress = [&](const TDeviceProgress& progress) {
            report(progress);
            const auto* form = dialog.findChild<TProgressForm*>();
            // One report with the window visible is enough; later reports cannot set the flag
            // back.
            if (progress.Show && progress.Position > 0) shown = shown || (form && form->isVisible());
        };
        EXPECT_TRUE(dialog.Save());
        EXPECT_TRUE(shown);
        // Finding no child means that the window was destroyed by the end of the transfer, not
        // merely hidden.
        EXPECT_EQ(dialog.findChild<TProgressForm*>(), nullptr);
        window.reject();
    });
    Run("PathAwayExchange");
    qunsetenv("CVN_PATHAWAY_DEVICE");
    EXPECT_TRUE(ReadWholeFile(device + "/Trips/My Points.PWPTS").startsWith("46.410000,13.870000,1611.000000,"));
    // Every group of the device side goes back, an empty one as an empty category.
    EXPECT_TRUE(QFileInfo::exists(device + "/Main/My Points.PWPTS"));
    EXPECT_TRUE(ReadWholeFile(device + "/Main/My Points.PWPTS").isEmpty());
}

TEST_F(Journey, APathAwayWaypointThatCannotBeReadStaysOnTheHandheldWhenOthersAreSent) {
    const QString device = HomePath("pathaway");
    // The longitude "1x.2" is not a number, so this line cannot become a waypoint, while the line
    // for Hut before it can.
    const QByteArray unread = "46.2,1x.2,0,,Rock,,\"\",\r\n";
    QDir().mkpath(device + "/Main");
    SaveFile(device + "/Main/Alps.PWPTS", "46.1,14.1,310,,Hut,Icons:hut,\"Warm\",\r\n" + unread);
    qputenv("CVN_PATHAWAY_DEVICE", device.toLocal8Bit());
    AddComponentFolder(QCoreApplication::applicationDirPath() + "/doubles");
    Restart();
    auto& waypoints = App().Get<TWaypointLibrary>();
    waypoints.AddWaypoint(&waypoints.MainFolder(), "Col", {46.41, 13.87}, 1611);
    User.Handle("ExchangeDialog", [](QDialog& window) {
        auto& dialog = static_cast<TCvn4ExchangeDlg&>(window);
        dialog.CopyToDevice(ExchangePage::Waypoints, true);
        EXPECT_TRUE(dialog.Save());
        window.reject();
    });
    Run("PathAwayExchange");
    qunsetenv("CVN_PATHAWAY_DEVICE");
    // Col goes into the group that the device side shows first.
    const QByteArray alps = ReadWholeFile(device + "/Main/Alps.PWPTS");
    EXPECT_TRUE(alps.contains(",Hut,")) << alps.toStdString();
    EXPECT_TRUE(alps.contains(",Col,")) << alps.toStdString();
    // The unread line has to come back byte for byte, after the waypoints that were read or sent.
    EXPECT_TRUE(alps.endsWith(unread)) << alps.toStdString();
}

TEST_F(Journey, APathAwayRouteThatCannotBeReadIsNamedAndGoesBackWhenOthersAreSent) {
    const QString device = HomePath("pathaway");
    // Only the second point is damaged, in its latitude "4x.2". The route is thus readable in
    // part, which must not lead to its being written back shortened.
    const QByteArray damaged = "46.1,14.1,0,,A,,\"\",\r\n4x.2,14.2,0,,B,,\"\",\r\n";
    SaveFile(device + "/Main/Pass.PWRTE", damaged);
    SaveFile(device + "/Main/Valley.PWRTE", "46.1,14.1,0,,A,,\"\",\r\n46.2,14.2,0,,B,,\"\",\r\n");
    qputenv("CVN_PATHAWAY_DEVICE", device.toLocal8Bit());
    AddComponentFolder(QCoreApplication::applicationDirPath() + "/doubles");
    Restart();
    auto& waypoints = App().Get<TWaypointLibrary>();
    waypoints.AddWaypoint(&waypoints.MainFolder(), "Col", {46.41, 13.87}, 1611);
    User.Handle(
            "MessageBox",
            [](QDialog& box) {
                const QString text = static_cast<QMessageBox&>(box).text();
                EXPECT_TRUE(text.startsWith("Some points of these routes and tracks on the PDA could not be read."));
                // The name follows the colon directly and ends the text, so the intact Valley
                // route is not listed.
                EXPECT_TRUE(text.endsWith(":\nMain\\Pass.PWRTE")) << text.toStdString();
                Screenshot(box, "pathaway_route_not_read");
                box.accept();
            })
        .Handle("ExchangeDialog", [&](QDialog& window) {
            auto& dialog = static_cast<TCvn4ExchangeDlg&>(window);
            dialog.CopyToDevice(ExchangePage::Waypoints, true);
            // A handheld that keeps of the routes only those that are sent.
            QFile::remove(device + "/Main/Pass.PWRTE");
            // Copying only fills the dialog's device side; Save is the step that writes the files.
            EXPECT_TRUE(dialog.Save());
            window.reject();
        });
    Run("PathAwayExchange");
    qunsetenv("CVN_PATHAWAY_DEVICE");
    EXPECT_TRUE(User.Finished());
    // The file was deleted after it had been read, so equal bytes show that Save wrote back the
    // original content, the damaged line included.
    EXPECT_EQ(ReadWholeFile(device + "/Main/Pass.PWRTE"), damaged);
    EXPECT_TRUE(ReadWholeFile(device + "/Main/My Points.PWPTS").contains(",Col,"));
}

TEST_F(Journey, AMapGoesToAPathAwayFileOnTheComputer) {
    REQUIRE_SAMPLES();
    // No device folder is named here, because the result goes to a file on the computer.
    AddComponentFolder(QCoreApplication::applicationDirPath() + "/doubles");
    PathAwaySupport.Set(true);
    Restart();
    App().Get<TCvnMap>().OpenMap({.Path = SamplePath("bsb/19347_2.KAP")});
    const QString saved = HomePath("maps/Manele.PRC");
    QDir().mkpath(HomePath("maps"));
    // The answer to the file window is queued before the command asks for it.
    User.File(saved);
    Run("PathAwayExportMapFile");
    const QStringList lines = QString(ReadWholeFile(saved)).split("\r\n");
    ASSERT_FALSE(lines.isEmpty()) << "the converter wrote the file that the user chose";
    EXPECT_EQ(lines[0], "PRC\n// Software Version" + GetProgramVersion());
    // The map is named after the chosen file, Manele.PRC, and not after the chart's title as in
    // the export to a device.
    EXPECT_TRUE(lines.contains("nm=Manele"));
    EXPECT_EQ(lines.filter(QRegularExpression("^rp[1-9]=20\\.7")).size(), 9);
}

TEST_F(Journey, ThePdaLibraryMarksALibraryMapWhoseFileIsGone) {
    TDockedHandheld handheld;
    handheld.InstallLibrary(true);
    handheld.Write(TDockedHandheld::Home + "\\CvnWM5.exe", "application");
    WindowsMobileSupport.Set(true);
    auto& library = App().Get<TMapLibrary>();
    const TCvnMapInfo gone = SquareMap("Gone Chart", {50.5, -5.5}, 0.5);
    TFolder& folder = library.FolderOfPath("\\Charts");
    // Only the entry is added; the test writes no map file for it.
    library.Add(folder, std::make_shared<TCvnMapInfo>(gone));
    library.SetCurrentFolder(folder);
    QImage shown;
    User.Handle("PocketPCExchangeForm", [&](QDialog& window) {
        auto& list = *Child<QWidget>(window, "MapListView").findChild<QAbstractItemView*>();
        const QModelIndexList found =
            list.model()->match(list.model()->index(0, 0), Qt::DisplayRole, "Gone Chart", 1, Qt::MatchExactly);
        // The icon is turned into an image that outlives the window. If the map is not listed, the
        // image stays null and the assertion after the run reports it.
        if (!found.isEmpty()) shown = qvariant_cast<QIcon>(found.front().data(Qt::DecorationRole)).pixmap(16).toImage();
        window.reject();
    });
    Run("PocketPcExchange");
    ASSERT_FALSE(shown.isNull());
    // QIcon has no comparison of its own, so both icons are drawn at 16 pixels and compared as
    // images.
    EXPECT_EQ(shown, ToolIcon("circle-alert").pixmap(16).toImage());
}

TEST_F(Journey, AFullPocketPcStillListsWhatItTookAndLaterUploadsShowToo) {
    TDockedHandheld handheld;
    handheld.InstallLibrary(true);
    handheld.Write(TDockedHandheld::Home + "\\CvnWM5.exe", "application");
    handheld.Switch("free 1000");
    WindowsMobileSupport.Set(true);
    auto& waypoints = App().Get<TWaypointLibrary>();
    TCvnWP& lighthouse = waypoints.AddWaypoint(&waypoints.MainFolder(), "Lighthouse", {50.0684, -5.7164});
    // The picture of 8192 bytes is what no longer fits into the reduced space; the waypoint itself
    // still does.
    lighthouse.AddLinks({WriteHomeFile("photos/lighthouse.jpg", QByteArray(8192, 'x'))});
    TCvnWP& cove = waypoints.AddWaypoint(&waypoints.MainFolder(), "Cove", {50.07, -5.71});
    waypoints.SetCurrentFolder(waypoints.MainFolder());
    const auto names = [](QDialog& window) {
        QStringList listed;
        auto& list = Child<QTreeWidget>(window, "PPCWaypointListView");
        for (int row = 0; row < list.topLevelItemCount(); ++row) listed << list.topLevelItem(row)->text(0);
        return listed;
    };
    User.Handle("PocketPCExchangeForm", [&](QDialog& window) {
        Child<QTabWidget>(window, "PageControl1").setCurrentWidget(&Child<QWidget>(window, "WaypointsTabSheet"));
        auto& browser = *Child<QWidget>(window, "WaypointsTabSheet").findChild<TLibraryBrowser*>();
        browser.List().CatchUp();
        // Only one waypoint is selected, since the other has to go up later, once there is room
        // again.
        browser.Select({&lighthouse});
        // Queued right before the button, because the message appears during the press, while the
        // exchange window is still open.
        User.Message("Not enough memory");
        Press(window, "UploadWaypointButton");
        EXPECT_EQ(names(window), QStringList{"Lighthouse"}) << "written before its picture";
        // The shortage ends with the window still open, so the next upload shows that the failed
        // one did not leave the link or the list unusable.
        handheld.ClearSwitches();
        browser.Select({&cove});
        Press(window, "UploadWaypointButton");
        // Cove was sent second but stands first: the list is ordered by name.
        EXPECT_EQ(names(window), (QStringList{"Cove", "Lighthouse"}));
        window.reject();
    });
    Run("PocketPcExchange");
    EXPECT_TRUE(User.Finished());
}

TEST_F(Journey, WhatThePocketPcCouldNotGiveIsNamedAndIsNotWrittenOverUnasked) {
    TDockedHandheld handheld;
    handheld.InstallLibrary(true);
    handheld.Write(TDockedHandheld::Home + "\\CvnWM5.exe", "application");
    const QString trackFile = TDockedHandheld::Home + "\\Trks\\Day 1.TRK";
    // A full block is longer than the half block at which copies start to be cut short.
    const QByteArray own(LinkBlockSize, 'T');
    handheld.Write(trackFile, own);
    {
        TWM5Info device;
        // Four waypoints make the list long enough to be cut short as well.
        for (int number = 1; number <= 4; ++number) {
            TCEWaypoint waypoint;
            waypoint.Name = QString("Cove %1").arg(number);
            // Cove 1 lies at 50.01 and Cove 4 at 50.04; dividing by 100.0 keeps the fraction that
            // whole numbers would drop.
            waypoint.Latitude = 50 + number / 100.0;
            ASSERT_TRUE(device.AddWaypoint(waypoint));
        }
    }
    // Every copy from the handheld of more than half a block stops short: the track and the waypoint list do not
    // arrive.
    handheld.Switch("short-read");
    WindowsMobileSupport.Set(true);
    auto& tracks = App().Get<TTrackLibrary>();
    std::vector<TCvnTrackPoint> points(2);
    points[0].Location = {50.10, -5.10};
    points[1].Location = {50.11, -5.11};
    // It bears the name of the track on the handheld but has other content, so an overwritten file
    // would show.
    tracks.NewTrackInFolderPath("Day 1", tracks.RootFolder().Path()).SetPoints(points);
    tracks.SetCurrentFolder(tracks.RootFolder());
    auto& waypoints = App().Get<TWaypointLibrary>();
    // The same name as on the handheld but at 50.0684 instead of 50.01, so the latitude read at
    // the end tells which of the two is stored there.
    waypoints.AddWaypoint(&waypoints.MainFolder(), "Cove 1", {50.0684, -5.7164});
    waypoints.SetCurrentFolder(waypoints.MainFolder());
    const auto selectAll = [](QDialog& window, const char* sheet) {
        Child<QTabWidget>(window, "PageControl1").setCurrentWidget(&Child<QWidget>(window, sheet));
        auto& browser = *Child<QWidget>(window, sheet).findChild<TLibraryBrowser*>();
        browser.List().CatchUp();
        browser.Select(browser.Tree().CurrentFolder()->ItemIds());
    };
    User.Handle("MessageBox",
                [](QDialog& box) {
                    const QString text = static_cast<QMessageBox&>(box).text();
                    EXPECT_TRUE(text.startsWith("These items on the PDA could not be read, and are not listed:"));
                    EXPECT_TRUE(text.contains("\nWaypoints: the whole list")) << text.toStdString();
                    EXPECT_TRUE(text.endsWith("\nTracks: Day 1")) << text.toStdString();
                    Screenshot(box, "pocketpc_not_read");
                    box.accept();
                })
        .Handle("PocketPCExchangeForm", [&](QDialog& window) {
            selectAll(window, "TracksTabSheet");
            // The track's content did not arrive but its name is known, so the program can still
            // ask before replacing it; No keeps the handheld's file.
            User.Message("Day 1: This track already exists.", QMessageBox::No);
            Press(window, "UploadTrackButton");
            selectAll(window, "WaypointsTabSheet");
            // Without the list nothing tells which waypoints the handheld already has, so this
            // upload is refused and not put as a question.
            User.Message("This needs the PDA's list of Waypoints, which could not be read in full");
            Press(window, "UploadWaypointButton");
            window.reject();
        });
    Run("PocketPcExchange");
    EXPECT_TRUE(User.Finished());
    EXPECT_EQ(handheld.Read(trackFile), own);
    // The short reads have to end first, or the check below would get an incomplete waypoint list
    // too.
    handheld.ClearSwitches();
    const TWM5Info device;
    ASSERT_GE(device.FindWaypoint("Cove 1"), 0);
    EXPECT_NEAR(device.GetWaypoint(device.FindWaypoint("Cove 1")).Latitude, 50.01, 1e-7);
}
