#include <QDockWidget>
#include <QTreeWidget>

#include "exchange/usr/usr_file.h"
#include "libraries/waypoints/waypoint.h"
#include "libraries/waypoints/waypoint_library.h"
#include "platform/component_library.h"
#include "platform/files.h"
#include "support/app/journey.h"

TEST_F(Journey, ALowranceFileIsOpenedFromTheToolsMenuAndItsNamesSurviveARestart) {
    TUsrContents contents;
    contents.Waypoints = {{.Name = "Λιμάνι", .Location = {37.9, 23.6}}, {.Name = "港", .Location = {35.4, 139.6}}};
    const QString path = WriteHomeFile("greek.usr", WriteUsrFile(contents));
    User.File(path).Handle("LowranceExchangeForm", [](QDialog& window) {
        Screenshot(window, "lowrance_window");
        auto& list = Child<QTreeWidget>(window, "LowranceWaypointsListView");
        ASSERT_EQ(list.topLevelItemCount(), 2);
        list.selectAll();
        Press(window, "DownloadWaypointsButton");
        window.reject();
    });
    Run("LowranceExchange");
    Restart();
    QStringList names;
    for (const TCvnWP* waypoint : App().Get<TWaypointLibrary>().AllItems()) names << waypoint->Name();
    EXPECT_TRUE(names.contains("Λιμάνι"));
    EXPECT_TRUE(names.contains("港"));

    // And out again, through the export of the waypoints window.
    const QString out = HomePath("out.usr");
    User.File(out);
    Run("ExportWaypoints");
    TLowranceData file;
    file.LoadFromFile(out);
    QStringList written;
    for (const auto& waypoint : file.Waypoints) written << waypoint.Name;
    EXPECT_TRUE(written.contains("Λιμάνι"));
    EXPECT_TRUE(written.contains("港"));
}

TEST_F(Journey, GoogleEarthNamesTheMissingComponentOrShowsTheGlobe) {
    if (TComponentLibrary::IsAvailable("CorvaneGE")) GTEST_SKIP() << "the component is installed";
    User.Message("CorvaneGE");
    Run("GoogleEarth");
    EXPECT_FALSE(Window().findChild<QDockWidget*>("GoogleEarthDock")->isVisible());

    AddComponentFolder(QCoreApplication::applicationDirPath() + "/doubles");
    if (!TComponentLibrary::IsAvailable("CorvaneGE")) GTEST_SKIP() << "the double of the globe is not built";
    Run("GoogleEarth");
    auto* dock = Window().findChild<QDockWidget*>("GoogleEarthDock");
    EXPECT_TRUE(dock->isVisible());
    Screenshot(Window(), "google_earth_panel");
}

TEST_F(Journey, GeocachingSettingsAreReachedFromTheSettingsMenu) {
    User.Accept("GeocachingDialog", [](QDialog& dialog) { Screenshot(dialog, "geocaching_settings"); });
    Run("GeocachingSettings");
}
