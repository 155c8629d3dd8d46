#include <QComboBox>

#include "core/profile/handheld_settings.h"
#include "core/ui/library_browser.h"
#include "geodesy/entry/location_edit.h"
#include "gps/ui/gps_window.h"
#include "handheld/palm/palm_library.h"
#include "handheld/ui/palm_library_window.h"
#include "libraries/routes/route.h"
#include "libraries/routes/route_library.h"
#include "libraries/routes/ui/route_explorer.h"
#include "libraries/routes/ui/routes_window.h"
#include "libraries/waypoints/waypoint.h"
#include "libraries/waypoints/waypoint_library.h"
#include "support/app/journey.h"
#include "support/receivers/silva_brunton/simulated_brunton.h"

using namespace std::chrono_literals;

namespace {

/// The organiser's synchronisation rebuilds and deletes the routes of the Palm folder while the program waits for the
/// user in a transfer or a question about a route: what it took is left alone afterwards.
class PalmRoutesUnderQuestions : public Journey {
protected:
    void SetUp() override {
        qputenv("XDG_DATA_DIRS", HomePath("shared").toLocal8Bit());
        WriteHomeFile("shared/Corvane/Palm/App/CvnPalm.prc", "prc");
        PalmSupport.Set(true);
        Journey::SetUp();
        // The organiser holds the waypoints Quay and Mole, and the routes Loop, Trip and Wash through them.
        {
            TPalmLib organiser(Palm().DataFolder());
            const TPalmUpdate update(organiser);
            for (const auto& [name, latitude] : {std::pair("Quay", 515000000), std::pair("Mole", 515300000)}) {
                TPalmWaypoint waypoint;
                waypoint.Name = name;
                waypoint.Latitude = latitude;
                organiser.AddWaypoint(waypoint);
            }
            for (const char* name : {"Loop", "Trip", "Wash"}) {
                TPalmRoute route = OrganiserRoute(name, {"Quay", "Mole"});
                organiser.AddRoute(route);
            }
        }
        ASSERT_TRUE(WaitUntil([&] { return PalmRoute("Loop") && PalmRoute("Trip") && PalmRoute("Wash"); }));
        Routes().SetCurrentFolder(*Routes().FindFolder("Palm"));
        Run("Routes");
    }
    void TearDown() override {
        Journey::TearDown();
        qputenv("XDG_DATA_DIRS", folders_);
    }

    static TPalmRoute OrganiserRoute(const QString& name, const QStringList& waypoints,
                                     TPalmStatus status = TPalmStatus::Pending) {
        TPalmRoute route;
        route.Name = name;
        route.Status = status;
        for (const QString& waypoint : waypoints) route.AddWaypointName(waypoint);
        return route;
    }
    /// The organiser changes the route to these waypoints, and the library rebuilds it.
    void ChangeRoute(const QString& name, const QStringList& waypoints) {
        TPalmRoute route = OrganiserRoute(name, waypoints, TPalmStatus::ChangedOnHandheld);
        TPalmLib(Palm().DataFolder()).AddRoute(route);
        ASSERT_TRUE(WaitUntil([&] { return PalmRoute(name) && PalmRoute(name)->Count() == waypoints.size(); }));
    }

    TPalmLib& Palm() { return App().Get<TCvnPalmLibForm>().Library(); }
    TRouteLibrary& Routes() { return App().Get<TRouteLibrary>(); }
    TCvnRouteForm& RoutesWindow() { return App().Get<TCvnRouteForm>(); }
    TCvnRoute* PalmRoute(const QString& name) { return Routes().FindRouteInFolder(name, "\\Palm"); }
    TCvnWP& Mole() {
        auto& waypoints = App().Get<TWaypointLibrary>();
        return *waypoints.FindItem(*waypoints.FindFolder("Palm"), "Mole");
    }

    /// The organiser drops the route, and the library follows while the program waits.
    void DropRoute(const QString& name) {
        TPalmLib(Palm().DataFolder()).DeleteRoute(name);
        ASSERT_TRUE(WaitUntil([&] { return !PalmRoute(name); }));
    }

    TManualClock Clock;

private:
    QByteArray folders_ = qgetenv("XDG_DATA_DIRS");
};

/// In the order of the list: Trip, which the organiser drops while Loop is transferred, is passed over, and Wash goes
/// up after Loop.
TEST_F(PalmRoutesUnderQuestions, ARouteThatTheOrganiserDropsWhileAnotherGoesUpIsPassedOver) {
    TSimulatedBrunton device;
    Run("GpsSettings");
    auto& gps = App().Get<TCvnGPSForm>();
    User.Accept("CommSettingsDlg",
                [&](QDialog& dialog) { Child<QComboBox>(dialog, "PortComboBox").setCurrentText(device.PortName()); });
    Press(gps, "ChangePortButton");
    auto& models = Child<QComboBox>(gps, "ModelComboBox");
    models.setCurrentIndex(models.findText("Silva / Brunton"));
    emit models.activated(models.currentIndex());
    Settle();
    gps.hide();

    RoutesWindow().Browser().Select({PalmRoute("Loop"), PalmRoute("Trip"), PalmRoute("Wash")});
    ASSERT_EQ(RoutesWindow().SelectedRoutes().size(), 3u);
    int transfers = 0;
    const auto transfer = [&](QDialog& dialog) {
        if (++transfers == 1) DropRoute("Trip");
        EXPECT_TRUE(WaitUntil(
            [&] {
                Clock.Advance(50ms);
                return !dialog.isVisible();
            },
            10s));
    };
    User.Accept("GarRouteNoDlg")
        .Handle("XferStatDlg", transfer)
        .Accept("GarRouteNoDlg")
        .Handle("XferStatDlg", transfer);
    Press(RoutesWindow(), "UploadButton");
    Settle();
    EXPECT_TRUE(User.Finished());
    EXPECT_EQ(transfers, 2);
    EXPECT_FALSE(device.RouteRecords.empty());
}

/// "Edit Point" in the explorer moves Mole's point of Trip, and the user says that Mole goes along, after the
/// organiser rebuilt or deleted Trip.
TEST_F(PalmRoutesUnderQuestions, APointThatTheOrganiserTakesWhileItsWaypointIsQuestionedIsNotMoved) {
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"rebuilt", [this] { ChangeRoute("Trip", {"Quay"}); }},
        {"deleted", [this] { DropRoute("Trip"); }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        TRouteExplorer& explorer = RoutesWindow().ShowRouteExplorer(*PalmRoute("Trip"));
        explorer.Grid().SelectPoint(1);
        const TLatLong mole = Mole().Location();
        User.Accept("RPEditDlg",
                    [](QDialog& dialog) {
                        Child<TLocationEdit>(dialog, "LocationEdit").SetPosition({51.6, 1.2});
                    })
            .Handle("RouteWPMoveDlg", [&](QDialog& dialog) {
                Screenshot(dialog, "palm_route_point_question");
                change();
                Press(dialog, "YesButton");
            });
        Press(explorer, "EditPoint");
        Settle();
        EXPECT_TRUE(User.Finished());
        EXPECT_EQ(Mole().Location(), mole);
        // Trip is as it was for the next case.
        ChangeRoute("Trip", {"Quay", "Mole"});
    }
}

}  // namespace
