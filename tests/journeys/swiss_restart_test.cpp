#include "geodesy/projections/shared_grids.h"
#include "platform/settings.h"
#include "swiss_journey.h"

namespace {

/// How a Swiss map comes onto the screen.
enum class TSwissOpening { FromLibrary, DatabaseFile };

class SwissRestartJourney : public SwissJourney {
protected:
    /// Zooms in and moves the view off the map's first view, as the user would before quitting. At four times the
    /// map is larger than the view, so that the centre is where it was put and not the map's middle.
    void MoveAndZoom(double easting, double northing) {
        const TLatLong place = SwissGridProjection().XYToWgs84({easting, northing});
        View().SetZoom(4);
        View().CenterOn(place);
        ASSERT_NEAR(View().GetCenter().Latitude, place.Latitude, 1e-4);
        ASSERT_NEAR(View().GetCenter().Longitude, place.Longitude, 1e-4);
    }

    /// Whether the view shows the same map as before, at the same place and zoom.
    void ExpectShownAsLeft(const QString& file, const TLatLong& centre, double zoom) {
        ASSERT_TRUE(View().HasMap());
        EXPECT_EQ(View().GetMapFileName(), file);
        EXPECT_NEAR(View().GetZoom(), zoom, 1e-9);
        const TLatLong now = View().GetCenter();
        // A metre is about 1e-5 degrees here; the centre is placed to the pixel, under a metre at this zoom.
        EXPECT_NEAR(now.Latitude, centre.Latitude, 1e-4);
        EXPECT_NEAR(now.Longitude, centre.Longitude, 1e-4);
    }
};

// The map the hiker left open is open at the next start where he left it, whichever way it was opened.
TEST_F(SwissRestartJourney, TheSwissMapLeftOpenIsOpenAgainWhereItWasLeft) {
    struct TCase {
        TSwissOpening Opening;
        const char* Name;
        const char* Screenshot;
        double Easting, Northing;
    };
    const TCase cases[] = {
        {TSwissOpening::FromLibrary, "server map from the library", "swiss_restart_server", 601200, 199400},
        {TSwissOpening::DatabaseFile, "database sheet", "swiss_restart_database", 601150, 200520}};
    for (const TCase& map : cases) {
        SCOPED_TRACE(map.Name);
        map.Opening == TSwissOpening::FromLibrary ? OpenServerMapFromLibrary() : OpenDatabase();
        ASSERT_TRUE(View().HasMap());
        ASSERT_NO_FATAL_FAILURE(MoveAndZoom(map.Easting, map.Northing));
        const QString file = View().GetMapFileName();
        const TLatLong centre = View().GetCenter();
        const double zoom = View().GetZoom();
        const QString caption = Window().windowTitle();

        Restart();
        Screenshot(Window(), map.Screenshot);
        ExpectShownAsLeft(file, centre, zoom);
        EXPECT_EQ(Window().windowTitle(), caption);
        EXPECT_TRUE(User.Finished());
    }
}

// A setting written before the server's maps opened by their pseudo path names the entry's disc file.
TEST_F(SwissRestartJourney, ALastMapNamedByItsDiscFileStillOpens) {
    OpenServerMapFromLibrary();
    ASSERT_TRUE(View().HasMap());
    const QString disc = HomePath("Bern25.cd");
    Quit();
    Settings::Reload();
    const TSetting<QString> lastPath{"Map", "Last", {}};
    const TSetting<QString> lastFile{"Map", "Last File", {}};
    const TSetting<QString> viewedMap{"Last View", "Map", {}};
    lastPath.Set({});
    lastFile.Set(disc);
    viewedMap.Set(disc);
    Settings::Flush();
    Settings::Reload();
    Start();
    ASSERT_TRUE(View().HasMap());
    EXPECT_TRUE(View().GetMapFileName().startsWith("SWISSMAP:", Qt::CaseInsensitive))
        << View().GetMapFileName().toStdString();
    EXPECT_TRUE(Window().windowTitle().contains(" - Bern25")) << Window().windowTitle().toStdString();
    EXPECT_TRUE(User.Finished());
}

}  // namespace
