/*
 * Drives the 3D view of a chart turned a quarter circle and checks its camera, number boxes,
 * compass and GPS marker against true north. The fixture opens the turned chart, starts the view
 * and feeds it positions through a simulated receiver. Tests act through the form's widgets or
 * straight on the scene, then measure the result apart from the boxes: from scene coordinates,
 * from the compass picture and from the rendered frame. Those readings hold only once the event
 * loop has settled, so each action is followed by Settle before anything is read.
 */
#include <QCheckBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>

#include <cmath>
#include <numbers>

#include "elevation/view3d/ui/terrain_viewer.h"
#include "elevation/view3d/ui/view3d_window.h"
#include "gps/gps_receiver.h"
#include "mapview/map_view.h"
#include "support/app/journey.h"
#include "support/gps/nmea_receiver.h"
#include "support/outside_allocations.h"
#include "support/raster/cx4_writer.h"
#include "support/raster/synthetic_map.h"

namespace {

constexpr double Degrees = 180 / std::numbers::pi;

/// Pixels in the GPS marker's red within `area` of a frame of the scene.
int MarkerRedPixels(const QImage& frame, const QRect& area) {
    // A pixel counts when its red is above 80 and more than four times the larger of green and
    // blue: (200, 40, 30) passes as 200 > 160, (200, 60, 30) fails as 200 < 240. QRect's bottom()
    // and right() are the last row and column inside it, hence the <= in both loops.
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor colour = frame.pixelColor(x, y);
            count += colour.red() > 80 && colour.red() > 4 * std::max(colour.green(), colour.blue());
        }
    }
    return count;
}

/// The 3D view of a raster chart whose north lies to the right of its picture, with a receiver on its port.
class TurnedChartJourney : public Journey {
protected:
    // Made before the window and its context in SetUp, gone after TearDown.
    const TOutsideAllocations openGl_;

    // The chart is opened before the View3D command. form_ is null until that command has run, so
    // Form() and Scene() may be used only after it.
    void SetUp() override {
        Journey::SetUp();
        Device.ConnectTo(App().Get<TGpsReceiver>());
        OpenChartWithNorthToTheRight();
        Run("View3D");
        form_ = &App().Get<TCvn3DForm>();
        form_->resize(1280, 900);
        Settle();
    }

    /// East runs down the picture: pixel (0, 0) is the chart's south-west corner.
    void OpenChartWithNorthToTheRight() {
        const TSyntheticChart chart{.Size = {3000, 2400}};
        TSyntheticMap source(chart);
        source.Open(WriteHomeFile("source.syn", "x"));
        TCvnMapInfo record = chart.Record();
        const auto [width, height] = chart.Size;
        const TLatLong north = chart.NorthWest, south = chart.SouthEast;
        // Longitude grows with y and latitude with x: (3000, 0) is the north-west corner, (3000,
        // 2400) the north-east and (0, 2400) the south-east. Only the record is turned; the
        // picture is drawn as the source has it.
        record.RefPoints = {{south.Latitude, north.Longitude, 0, 0},
                            {north.Latitude, north.Longitude, width, 0},
                            {north.Latitude, south.Longitude, width, height},
                            {south.Latitude, south.Longitude, 0, height}};
        record.BorderPolygon = record.RefPoints;
        record.CalibrateFromRefPoints();
        const TCx4Fixture file{.Picture = source.Draw({{}, chart.Size}), .Record = record};
        App().Get<TCvnMap>().OpenFile(WriteHomeFile("turned.cx4", file.Bytes()));
        Settle();
    }

    TCvn3DForm& Form() { return *form_; }
    TTerrainScene& Scene() { return form_->Scene(); }

    /// Degrees clockwise from north of the way the camera looks, from the places under the scene's points.
    double LookBearing() {
        // Steps of 0.01 degree north and east give the two directions in the scene. Each is scaled
        // to length 1, so that the shorter degree of longitude does not skew the angle. A look
        // wholly along east gives atan2(1, 0) = 90, one along west gives -90, which becomes 270.
        // Leaving out look.z is harmless, as pitch shrinks both parts alike.
        const TLatLong here = Scene().GetCameraLocation();
        const QPointF camera = Scene().LatLonToScene(here);
        const QPointF north = Scene().LatLonToScene({here.Latitude + 0.01, here.Longitude});
        const QPointF east = Scene().LatLonToScene({here.Latitude, here.Longitude + 0.01});
        const QVector3D look = Scene().ViewDirection();
        const QPointF n = (north - camera) / std::hypot((north - camera).x(), (north - camera).y());
        const QPointF e = (east - camera) / std::hypot((east - camera).x(), (east - camera).y());
        const double bearing = std::atan2(look.x() * e.x() + look.y() * e.y(), look.x() * n.x() + look.y() * n.y());
        return std::fmod(bearing * Degrees + 360, 360);
    }

    // The old text is selected so that the keys replace it, and Return commits the number. A
    // failed ASSERT here leaves only this method, not the test that called it.
    void Type(const char* boxName, const QString& text) {
        auto& box = Child<QSpinBox>(Form(), boxName);
        ASSERT_TRUE(box.isEnabled()) << boxName;
        box.setFocus();
        box.findChild<QLineEdit*>()->selectAll();
        QTest::keyClicks(&box, text);
        QTest::keyClick(&box, Qt::Key_Return);
        Settle();
    }
    int Shown(const char* boxName) { return Child<QSpinBox>(Form(), boxName).value(); }

    /// Degrees clockwise from the top of the compass at which its red north mark stands.
    double CompassNorth() {
        // Takes the centroid of the red pixels, each at its middle (hence the 0.5), relative to
        // the picture's centre. y grows downwards, so it is negated: a mark straight to the right
        // gives 90. With no red pixel the result is NaN, which fails every "less than" check made
        // on it.
        const QImage picture = Screenshot(Child<QWidget>(Form(), "CompassImage"), "view3d_compass");
        QPointF sum;
        int count = 0;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                const QColor colour = picture.pixelColor(x, y);
                if (colour.red() > 180 && colour.green() < 80 && colour.blue() < 80) {
                    sum += QPointF(x + 0.5, y + 0.5);
                    ++count;
                }
            }
        }
        if (count == 0) return std::nan("");
        const QPointF mark = sum / count - QPointF(picture.width() / 2.0, picture.height() / 2.0);
        return std::fmod(std::atan2(mark.x(), -mark.y()) * Degrees + 360, 360);
    }

    /// Pixels of the scene in the marker's red.
    int MarkerPixels() {
        // Settles first, so that the frame shows the latest change. Without a viewer it returns
        // -1, which satisfies neither the check for more than 50 pixels nor the one for 0.
        Settle();
        auto* viewer = Form().findChild<TTerrainViewer*>("SceneViewer");
        if (!viewer) return -1;
        const QImage frame = viewer->grabFramebuffer();
        return MarkerRedPixels(frame, frame.rect());
    }

    TSimulatedNmeaReceiver Device;

private:
    TCvn3DForm* form_ = nullptr;
};

// The shortest way round the circle, 0 to 180: 359 and 1 differ by 358, whose remainder is -2, so
// 2. Negative angles work too: 270 and -90 are 0 apart.
double Off(double a, double b) {
    return std::abs(std::remainder(a - b, 360.0));
}

TEST_F(TurnedChartJourney, TheHeadingBoxTheCompassAndTheChaseCountFromNorthAndNotFromThePicturesTop) {
    const TOutsideAllocations openGl;
    ASSERT_TRUE(Scene().HasDrape());
    // With north at the picture's top both ways of counting would agree and the checks below would
    // prove nothing.
    ASSERT_NEAR(Scene().Texture().Projection->NorthAngle(), 90, 1) << "north to the right of the picture";
    Form().SetNavigating(false);

    // North stands on the compass at minus the bearing: looking at 90, its mark is at 270, on the
    // left.
    for (const int heading : {0, 90, 225}) {
        Type("HeadingEdit", QString::number(heading));
        EXPECT_LT(Off(LookBearing(), heading), 1) << "typed " << heading;
        EXPECT_EQ(Shown("HeadingEdit"), heading);
        EXPECT_LT(Off(CompassNorth(), -LookBearing()), 6) << "north on the compass, looking at " << heading;
    }
    // Looking at the picture's top is looking west here.
    Scene().SetHeading(0);
    Settle();
    // The scene counts its heading from the picture's top and the box from north, 90 degrees
    // apart: 0 - 90 gives 270.
    EXPECT_EQ(Shown("HeadingEdit"), 270);

    Child<QCheckBox>(Form(), "ChaseGpsCheckBox").setChecked(true);
    Device.Report({47.9, -122.8}, 10, 90);
    Settle();
    const TLatLong camera = Scene().GetCameraLocation();
    EXPECT_NEAR(camera.Latitude, 47.9, 2e-4) << "behind a marker that sails east";
    // A degree of longitude here is 111,320 m times cos 47.9°, about 74,600 m, so the camera is
    // 100 m west of the marker, some 0.00134 degrees. Dividing by Degrees turns the latitude into
    // radians.
    EXPECT_NEAR((-122.8 - camera.Longitude) * 111'320 * std::cos(47.9 / Degrees), 100, 3);
    EXPECT_LT(Off(LookBearing(), 90), 1);
    EXPECT_EQ(Shown("HeadingEdit"), 90);
    Screenshot(Form(), "view3d_turned_chart_chase");
}

TEST_F(TurnedChartJourney, UncheckingPlotGpsLocationTakesTheMarkerAwayAtOnce) {
    const TOutsideAllocations openGl;
    ASSERT_TRUE(Scene().HasDrape());
    Form().SetNavigating(false);
    Child<QCheckBox>(Form(), "ChaseGpsCheckBox").setChecked(true);
    Device.Report({47.9, -122.8}, 10, 0);
    Settle();
    ASSERT_TRUE(Scene().GpsMarker().Visible);
    EXPECT_GT(MarkerPixels(), 50) << "the red sphere ahead of the chasing camera";
    Screenshot(Form(), "view3d_marker_shown");

    auto& plot = Child<QCheckBox>(Form(), "PlotGPSCheckBox");
    // A click toggles the box, so this relies on it being ticked, as the visible marker above
    // shows. No position is reported from here on, so the marker has to vanish and return by the
    // click alone.
    plot.click();
    EXPECT_FALSE(Scene().GpsMarker().Visible);
    EXPECT_EQ(MarkerPixels(), 0) << "gone before the next position";
    Screenshot(Form(), "view3d_marker_hidden");
    plot.click();
    EXPECT_GT(MarkerPixels(), 50) << "back at once";
}

TEST_F(TurnedChartJourney, APitchTypedWhileUpsideDownIsThePitchThatTheBoxThenShows) {
    const TOutsideAllocations openGl;
    ASSERT_TRUE(Scene().HasDrape());
    Form().SetNavigating(false);
    Type("PitchEdit", "20");
    ASSERT_EQ(Shown("PitchEdit"), 20);
    // On its back, as a joystick rolls it; the nose stays where it was.
    const QVector3D nose = Scene().ViewDirection();
    Scene().RollCamera(180);
    Settle();
    ASSERT_LT(Scene().CameraUp().z(), 0);
    EXPECT_NEAR((Scene().ViewDirection() - nose).length(), 0, 1e-4);
    // The nose still points where it did, but with up and down swapped the same direction reads as
    // -20.
    EXPECT_EQ(Shown("PitchEdit"), -20);
    for (const int pitch : {10, -30, 45}) {
        Type("PitchEdit", QString::number(pitch));
        EXPECT_EQ(Shown("PitchEdit"), pitch) << "typed " << pitch;
        EXPECT_NEAR(Scene().GetPitch(), pitch, 0.5);
        // Typed upside down, 10 aims the nose 10 degrees below the horizon, so the height of the
        // look has the opposite sign to the box.
        EXPECT_NEAR(std::asin(Scene().ViewDirection().z()) * Degrees, -pitch, 0.5) << "the camera's own up and down";
    }
}

TEST_F(TurnedChartJourney, AMarkerAboveTheGroundStandsOnAPoleOfItsOwnRedAThirdOfItsWidth) {
    ASSERT_TRUE(Scene().HasDrape());
    Form().SetNavigating(false);
    Child<QCheckBox>(Form(), "ChaseGpsCheckBox").setChecked(true);
    // Some way above the ground: the chasing camera looks level at the sphere, the pole runs down from it.
    Form().UpdateGpsPosition({47.9, -122.8}, 0, 100);
    Settle();
    ASSERT_GT(Scene().GpsMarker().PoleHeight, 2 * TTerrainScene::TGpsMarker::Radius);
    auto* viewer = Form().findChild<TTerrainViewer*>("SceneViewer");
    ASSERT_TRUE(viewer);
    const QImage frame = viewer->grabFramebuffer();
    Screenshot(Form(), "view3d_marker_pole");
    // Counts red pixels in a single row, which is the width of whatever red shape crosses it.
    const auto redRun = [&](int y) { return MarkerRedPixels(frame, QRect(0, y, frame.width(), 1)); };
    // The sphere fills the middle of the frame; the pole runs down from it to the frame's foot.
    const int sphere = redRun(frame.height() / 2), pole = redRun(frame.height() - 4);
    ASSERT_GT(sphere, 40);
    // A sphere 60 pixels wide asks for a pole of 20, give or take 5.
    EXPECT_NEAR(pole, sphere / 3.0, sphere / 12.0) << "a pole of radius 1 under a sphere of radius 3";
    const QColor poleColour = frame.pixelColor(frame.width() / 2, frame.height() - 4);
    const QColor sphereColour = frame.pixelColor(frame.width() / 2, frame.height() / 2);
    EXPECT_NEAR(poleColour.red(), sphereColour.red(), 40) << "the sphere's colour";
}

}  // namespace
