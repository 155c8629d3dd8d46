/*
 * Checks that the scale limits for places and for vessel names are compared with the scale across
 * the screen, not with the one along the meridian. A chart near 60 degrees north sets the two
 * apart by a factor of about two, and a limit between them gives opposite results depending on
 * which is used. Both tests open that chart first, since the limit is worked out there.
 */
#include <cmath>

#include "app/new_map/blank_map.h"
#include "maplibrary/map_library.h"
#include "mapview/map_view.h"
#include "marine/ais/nmea_vdm.h"
#include "places/poi_layer.h"
#include "places/poi_lookup.h"
#include "platform/clock.h"
#include "support/app/journey.h"
#include "support/marine/ais_sentences.h"
#include "support/places/poi_loads.h"
#include "support/places/poi_writer.h"

namespace {

/// An image in latitude and longitude far north, on which a pixel spans half as much ground east-west as north-south:
/// places and vessels over it go by the scale that a ruler across the screen gives, as the scale pane does.
class ScaleAcross : public Journey {
protected:
    TCvnMap& View() { return App().Get<TCvnMap>(); }

    // At 60 degrees north, 0.1 degree of latitude is about 11.1 km and 0.1 degree of longitude
    // about 5.6 km. Over 800 pixels each, a pixel covers some 14 m north-south and 7 m east-west,
    // a ratio near 2 that clears the 1.8 asked for below.
    void OpenNorthernChart() {
        TBlankMap chart{.MapName = "North", .Area = {60.1, 8.0, 60.0, 8.1}, .MapWidth = 800, .MapHeight = 800};
        View().OpenMapRecord(
            *App().Get<TMapLibrary>().AddMapToFolder("\\New", chart.MakeRecord(SaveBlankMap(chart.Draw()))));
        Run("ZoomIn");
        Settle();
        const double across = View().GetScreenScale();
        const double meridian = View().Projection().Scale();
        ASSERT_GT(across, 0);
        ASSERT_GT(meridian, 1.8 * across) << "the chart is not squeezed as one far north is";
        // The geometric mean is the same factor away from both: for 7 and 14 it is about 9.9. A
        // ratio above 1.8 leaves a factor of at least 1.34 on either side.
        between_ = std::sqrt(across * meridian);
    }

    /// A scale well above the one across the screen and well below the one along the meridian.
    double Between() const { return between_; }

    TLatLong AtOffset(const QPointF& offset) { return View().ScreenToLatLon(QRectF(View().rect()).center() + offset); }

private:
    double between_ = 0;
};

TEST_F(ScaleAcross, APlaceIsShownOrHiddenByTheScaleAcrossTheScreen) {
    OpenNorthernChart();
    TTestPoiDatabase database;
    database.Categories = {QStringList{"Any"}, QStringList{"Any"}, QStringList{"Any"}};
    // Going by the meridian's scale would swap the two results, hiding Near and drawing Far.
    database.Groups = {TTestPoiGroup{.Name = "Near", .Number = 1, .MaximumScale = Between()},
                       TTestPoiGroup{.Name = "Far", .Number = 2, .MinimumScale = Between()}};
    const TLatLong near = AtOffset({-80, -40});
    const TLatLong far = AtOffset({80, 40});
    database.Pois = {{.Name = "Harbour Office", .Location = near, .Categories = {0, 0, 0}, .Group = 0},
                     {.Name = "Pilot Station", .Location = far, .Categories = {0, 0, 0}, .Group = 1}};
    auto& lookup = App().Get<TPoiLookup>();
    lookup.OpenPoiFile(SaveTestPoiDatabase(database));
    WaitForPoiLoads(lookup);
    lookup.SetPlotMode(0, TPoiPlotMode::All);
    View().repaint();
    // The places lie 160 by 80 pixels apart, so a search close to one does not count the other.
    const auto shownAt = [&](const TLatLong& place) {
        return App().Get<TPoiLayer>().PoisNear(View().LatLonToScreen(place)->toPoint(), 2).size();
    };
    EXPECT_EQ(shownAt(near), 1u) << "a group drawn up to a scale between the two is drawn";
    EXPECT_EQ(shownAt(far), 0u) << "a group drawn from a scale between the two is not";
    Screenshot(Window(), "places_north");
}

TEST_F(ScaleAcross, AVesselIsNamedByTheScaleAcrossTheScreen) {
    const TManualClock clock;
    OpenNorthernChart();
    auto& traffic = App().Get<TCvnNmeaVdm>();
    const QPointF middle = QRectF(View().rect()).center();
    traffic.ProcessText(AisSentence({.Mmsi = 257123450, .Position = AtOffset({0, 0}), .Knots = 6, .Course = 90}));
    // Only DrawNames differs between the two pictures. The limit stays the same, so if the
    // meridian's scale were used, neither picture would have the name and they would match.
    const auto pictureNamed = [&](bool named) {
        TAisSettings settings = traffic.GetSettings();
        settings.DrawNames = named;
        settings.MaxScaleToShowNames = Between();
        traffic.SetSettings(settings);
        Settle();
        View().repaint();
        return View().grab().toImage();
    };
    const QImage unnamed = pictureNamed(false);
    const QImage named = pictureNamed(true);
    int changed = 0;
    for (int y = int(middle.y()) - 60; y < int(middle.y()) + 60; ++y) {
        for (int x = int(middle.x()) - 100; x < int(middle.x()) + 100; ++x)
            changed += unnamed.pixel(x, y) != named.pixel(x, y);
    }
    EXPECT_GT(changed, 40) << "the vessel's name is shown below a scale between the two";
    Screenshot(Window(), "vessel_north");
}

}  // namespace
