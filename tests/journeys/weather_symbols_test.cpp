/*
 * Opens a forecast file in the running application and checks the wind barbs by comparing two
 * pictures of the map, one with the barb field shown and one with it set to none. The pixels round
 * each whole degree are compared through one helper. The zoom has to stay the same from the first
 * picture until the grid points have been projected, since both rest on it.
 */
#include <QComboBox>

#include "marine/grib/grib_layer.h"
#include "marine/grib/ui/grib_panel.h"
#include "support/app/journey.h"
#include "support/mapview/map_view_test.h"

namespace {

// Looks at the 5 by 5 pixels centred on the point and stops at the first that differs. Pixels
// outside the first picture are skipped, so both pictures must be of one size.
bool DiffersNear(const QImage& one, const QImage& other, const QPoint& point) {
    constexpr int Reach = 2;
    for (int dy = -Reach; dy <= Reach; ++dy) {
        for (int dx = -Reach; dx <= Reach; ++dx) {
            const QPoint at = point + QPoint(dx, dy);
            if (one.valid(at) && one.pixel(at) != other.pixel(at)) return true;
        }
    }
    return false;
}

TEST_F(Journey, WindBarbsStandAtEveryGridPointOfAForecast) {
    REQUIRE_SAMPLES();
    auto& view = App().Get<TCvnMap>();
    auto& panel = App().Get<TGribInfoFrame>();
    Run("WorldMap");
    Window().OpenFiles({SamplePath("grib/gfs_north_atlantic_20230312.grb")});
    Settle();
    view.ZoomToArea({58, -40}, {38, -10});
    auto& contours = Child<QComboBox>(panel, "ContourFieldBox");
    auto& barbs = Child<QComboBox>(panel, "BarbFieldBox");
    // The first line of each list is "None".
    contours.setCurrentIndex(0);
    ASSERT_FALSE(contours.currentData().isValid());
    ASSERT_EQ(barbs.currentText(), "Wind Speed knots");
    Screenshot(Window(), "weather_barbs_near");
    view.ZoomToArea({62, -65}, {25, 5});
    const QImage withBarbs = Screenshot(Window(), "weather_barbs_far"), withBarbsView = view.grab().toImage();
    const int shown = barbs.currentIndex();
    barbs.setCurrentIndex(0);
    Settle();
    const QImage without = view.grab().toImage();
    barbs.setCurrentIndex(shown);

    // The forecast's grid has a row and a column each degree, and none is left out however close they stand.
    int points = 0;
    for (int latitude = 25; latitude <= 62; ++latitude) {
        for (int longitude = -65; longitude <= 5; ++longitude) {
            const QPoint point = view.LatLonToScreen({double(latitude), double(longitude)})->toPoint();
            // The margin of 4 pixels is wider than Reach, so the compared square lies wholly
            // inside the view.
            if (!view.rect().adjusted(4, 4, -4, -4).contains(point)) continue;
            ++points;
            EXPECT_TRUE(DiffersNear(withBarbsView, without, point)) << latitude << " " << longitude;
        }
    }
    // The loops visit 38 rows of 71 points, 2698 in all; this fails the test if too few of them
    // fell inside the view to prove anything.
    EXPECT_GT(points, 1500);
    const double rowSpacing = QLineF(*view.LatLonToScreen({45, -20}), *view.LatLonToScreen({46, -20})).length();
    EXPECT_LT(rowSpacing, 28) << "closer than the symbols used to be thinned to";
}

}  // namespace
