/*
 * Tests the 3D terrain window through its widgets, looked up by object name, and through the scene
 * behind it. Where a test needs ground, handlers supply it: OnRenderTexture paints a plain drape
 * and HeightQuery answers with a constant height, so no map or elevation file has to be opened.
 * The help handler, the OpenGL probe and the application profile outlast a form, so the tests that
 * change them put them back. Stored settings are checked after the form that wrote them has gone
 * out of scope, or through a second form.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QSlider>
#include <QTabWidget>
#include <QToolButton>

#include <chrono>
#include <thread>

#include "core/profile/app_profile.h"
#include "core/translate.h"
#include "core/ui/message_box.h"
#include "elevation/view3d/ui/view3d_window.h"
#include "maprecord/map_info.h"
#include "mapview/map_kinds.h"
#include "platform/settings.h"
#include "support/elevation/plain_drape.h"
#include "support/mapview/test_maps.h"
#include "support/scoped_time_zone.h"
#include "support/test_support.h"

namespace {

// Three windows in turn show the precedence: built-in values, then the machine's defaults, then
// the user's. The first two are closed before the settings or the next window are looked at, so
// what they store is in place by then.
TEST(TerrainWindow, StartsWithTheDefaultsAndTakesTheMachinesAndThenTheUsersValues) {
    {
        TCvn3DForm form;
        EXPECT_DOUBLE_EQ(form.Scene().GetVerticalExaggeration(), 1.5);
        EXPECT_EQ(Child<QSlider>(form, "AmbientTrackBar").value(), 50);
        EXPECT_EQ(Child<QSlider>(form, "DiffuseTrackBar").value(), 100);
        EXPECT_DOUBLE_EQ(form.Scene().FocalLength(), 100);
        EXPECT_EQ(Child<QSpinBox>(form, "MinHeightAltEdit").value(), 10);
        EXPECT_TRUE(Child<QCheckBox>(form, "StatusBarCheckBox").isChecked());
        EXPECT_TRUE(form.findChild<QWidget*>("SceneViewer") || form.findChild<QWidget*>("NoOpenGLLabel"))
            << "the view, or the message that takes its place";
    }
    // 10.0 as a double is 0x4024000000000000; the text gives its bytes lowest first, which puts 24
    // 40 at the end.
    EXPECT_EQ(Settings("Software\\Corvane\\Corvane45").Sub("3D").ReadString("Min Camera Height"), "0000000000002440")
        << "10 m as the 16 hex digits of a double";

    const Settings machine =
        Settings("Software\\Corvane\\Corvane4\\Application Defaults\\" + GetLanguageCode(), SettingsScope::Machine)
            .Sub("3D");
    // The exaggeration is stored in tenths, so 20 comes back as 2. The zoom has a scale of its
    // own, on which 50 gives a focal length of 625.
    machine.WriteInt("VerticalExaggeration", 20);
    machine.WriteInt("Camera Zoom", 50);
    // A user's value beats the machine's, so whatever the first window stored under these two
    // names has to go, or the machine's values would stay hidden.
    Settings("Software\\Corvane\\Corvane45").Sub("3D").DeleteValue("VerticalExaggeration");
    Settings("Software\\Corvane\\Corvane45").Sub("3D").DeleteValue("Camera Zoom");
    {
        TCvn3DForm form;
        EXPECT_DOUBLE_EQ(form.Scene().GetVerticalExaggeration(), 2);
        EXPECT_DOUBLE_EQ(form.Scene().FocalLength(), 625);
        Child<QDoubleSpinBox>(form, "VerticalExaggerationSpinEdit").setValue(3);
    }
    TCvn3DForm form;
    EXPECT_DOUBLE_EQ(form.Scene().GetVerticalExaggeration(), 3) << "the user's own value wins";
}

// The sun's greatest height is 90 - latitude + declination, and its lowest, half a day later, is
// latitude + declination - 90. For the first place that makes 34.75 degrees at noon and -77.15 at
// midnight.
TEST(TerrainWindow, TheSunStandsHighAtLocalNoonAndLowAtLocalMidnightInEveryZone) {
    // Mid-January, when the sun's declination is -21.2 degrees; these zones keep no summer time.
    const QDate day(2025, 1, 15);
    constexpr double Declination = -21.2;
    const struct {
        // POSIX zone strings count hours west of Greenwich as positive: PST8 is eight hours behind
        // UTC, JST-9 nine hours ahead.
        const char* Zone;
        TLatLong Place;
    } places[] = {{"PST8", {34.05, -118.25}}, {"CET-1", {52.52, 13.40}}, {"JST-9", {35.68, 139.69}}};
    for (const auto& [zone, place] : places) {
        SCOPED_TRACE(zone);
        const TScopedTimeZone local(zone);
        TCvn3DForm form;
        // A latitude beyond 90 is no point on the earth, so such a request is answered with a
        // drape around the place; other requests keep the centre they name. The longitude check
        // below makes sure the camera is there before the sun is measured.
        form.Scene().OnRenderTexture = [place](TDrapeTexture& texture, const TLatLong& centre) {
            return PlainDrape(texture, std::abs(centre.Latitude) > 90 ? place : centre);
        };
        ASSERT_TRUE(form.SetMapTexture(true));
        ASSERT_NEAR(form.Scene().GetCameraLocation().Longitude, place.Longitude, 0.5);
        const auto sunHeightAt = [&](QTime time) {
            Child<QDateTimeEdit>(form, "LightingDateEdit").setDate(day);
            Child<QDateTimeEdit>(form, "LightingTimeEdit").setTime(time);
            return std::asin(form.Scene().SunDirection.z()) * 180 / std::numbers::pi;
        };
        // The zone's meridian lies within a few degrees of each place, so noon by the clock is near the sun's.
        EXPECT_NEAR(sunHeightAt(QTime(12, 0)), 90 - place.Latitude + Declination, 2.5);
        EXPECT_NEAR(sunHeightAt(QTime(0, 0)), place.Latitude + Declination - 90, 2.5);
    }
}

TEST(TerrainWindow, TheNoonSunStandsSouthOfAMapWhoseNorthIsNotUp) {
    const TScopedTimeZone local("CET-1");
    static constexpr TLatLong Berlin{52.52, 13.40};
    TCvn3DForm form;
    // North to the right of the picture, east down it.
    form.Scene().OnRenderTexture = [](TDrapeTexture& texture, const TLatLong&) {
        texture.Image.fill(Qt::darkGreen);
        const QSizeF size = texture.Image.size();
        // Qt applies these factors from left to right: Berlin moves to the origin, the axes are
        // swapped and scaled to pixels, and the origin moves to the middle of the image. With
        // longitude as x and latitude as y, a point PlainDrapePixelDegrees north of Berlin lands
        // one pixel to the right of the middle.
        const QTransform toPixels = QTransform::fromTranslate(-Berlin.Longitude, -Berlin.Latitude) *
                                    QTransform(0, 1 / PlainDrapePixelDegrees, 1 / PlainDrapePixelDegrees, 0, 0, 0) *
                                    QTransform::fromTranslate(size.width() / 2, size.height() / 2);
        texture.Projection = TMapProjection(GeographicPlane(), toPixels, QRectF(QPointF(), size));
        return true;
    };
    ASSERT_TRUE(form.SetMapTexture(true));
    Child<QDateTimeEdit>(form, "LightingDateEdit").setDate(QDate(2025, 1, 15));
    // Berlin lies 1.6 degrees west of its zone's meridian, which is 6.4 minutes, and in
    // mid-January the sun runs about nine minutes late, so it stands due south near 12:15.
    Child<QDateTimeEdit>(form, "LightingTimeEdit").setTime(QTime(12, 15));
    const QVector3D sun = form.Scene().SunDirection;
    EXPECT_GT(sun.z(), 0);
    // The factor 3 allows about 18 degrees to either side of straight left.
    EXPECT_LT(sun.x(), -3 * std::abs(sun.y())) << "south lies to the left";
}

TEST(TerrainWindow, OffersItsPagesAndItsHelp) {
    std::vector<int> asked;
    SetHelpHandler([&](int topic) { asked.push_back(topic); });
    TCvn3DForm form;
    Child<QToolButton>(form, "HelpButton").click();
    // The handler writes to the local `asked`, so it must be taken out before that vector is gone.
    SetHelpHandler({});
    EXPECT_EQ(asked, std::vector{3000});
    const auto& pages = Child<QTabWidget>(form, "OptionPages");
    QStringList offered;
    // Hidden tabs are left out. AdvancedPage, looked up further down, exists in the form without
    // being among the pages offered here.
    for (int page = 0; page < pages.count(); ++page)
        if (pages.isTabVisible(page)) offered << pages.widget(page)->objectName();
    EXPECT_EQ(offered, QStringList({"ViewPage", "MapPage", "LightingPage", "ControlsPage", "ElevationPage"}));
    // The Elevation page in its two groups.
    for (const auto& [group, title, boxes] :
         {std::tuple{"WaterLevelGroupBox", "Water Level", QStringList{"WaterSurfaceCheckBox", "WaterDeepCheckBox"}},
          {"DataSourceGroupBox", "Data Source", QStringList{"ElevationLibCheckBox", "MapElevationCheckBox"}}}) {
        const auto& box = Child<QGroupBox>(form, group);
        EXPECT_EQ(box.title(), title);
        for (const QString& name : boxes) EXPECT_TRUE(box.findChild<QCheckBox*>(name)) << qPrintable(name);
    }
    // The mouse's level flight is set beside the mouse defaults.
    for (const char* name : {"FixedMouseHeightCheckBox", "MouseDefaults1Button", "MouseDefaults2Button"}) {
        EXPECT_TRUE(Child<QWidget>(form, "AdvancedPage").findChild<QWidget*>(name)) << name;
    }
}

TEST(TerrainWindow, WithoutOpenGLShowsItsMessageInPlaceOfTheView) {
    TCvn3DForm::SetOpenGLProbe([] { return false; });
    {
        EXPECT_FALSE(TCvn3DForm::OpenGLAvailable());
        TCvn3DForm form;
        EXPECT_FALSE(form.findChild<QWidget*>("SceneViewer"));
        EXPECT_EQ(Child<QLabel>(form, "NoOpenGLLabel").text(),
                  Translate("3D00600", "The 3D view needs OpenGL, which this system does not offer."));
        EXPECT_FALSE(Child<QComboBox>(form, "AntiAliasingComboBox").isEnabled());
        // With no view to apply it to, the call must still go through without harm.
        form.SetAntiAliasing(AntiAliasing::X4);
        Child<QSlider>(form, "AmbientTrackBar").setValue(70);
    }
    EXPECT_EQ(Settings("Software\\Corvane\\Corvane45").Sub("3D").ReadInt("Ambient"), 70)
        << "the settings are kept all the same";
    // The probe is static and outlasts the form; left in place, it would deny OpenGL to later
    // tests in the same process.
    TCvn3DForm::SetOpenGLProbe({});
}

TEST(TerrainWindow, APauseInEditModeIsNoStepOfTheJoystick) {
    TCvn3DForm form;
    TTerrainScene& scene = form.Scene();
    scene.DetailTextureSize = {256, 256};
    scene.OnRenderTexture = PlainDrape;
    scene.HeightQuery = [](const TLatLong&) { return std::optional(100.0); };
    scene.SetMapTexture(true);
    scene.CenterOnArea(PlainDrapeCentre);
    scene.ApplyInitialView();
    ASSERT_TRUE(scene.HasDrape());
    Child<QCheckBox>(form, "JoyEnabledCheckBox").setChecked(true);
    Child<QCheckBox>(form, "GamePadCheckBox").setChecked(true);
    // The stick held fully right throughout: 90 degrees a second.
    const TJoystickState pad{.X = TJoystickState::AxisMax, .Y = 0, .Z = 0};
    // The remainder takes the short way round the circle: from 359 to 2 degrees counts as 3, not
    // 357.
    const auto turned = [&](double from) { return std::abs(std::remainder(scene.GetHeading() - from, 360)); };
    form.SetNavigating(true);
    form.StepJoystick(pad);
    form.SetNavigating(false);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // This tick falls inside the pause. It must not leave a time from which the first tick after
    // the pause would measure a turn.
    form.StepJoystick(pad);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const double before = scene.GetHeading();
    form.SetNavigating(true);
    form.StepJoystick(pad);
    EXPECT_EQ(turned(before), 0) << "the first tick after the pause only starts the clock";
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    form.StepJoystick(pad);
    // Over the 20 ms and what the machine adds, not over the 600 ms in EDIT mode.
    EXPECT_GT(turned(before), 0);
    // 20 ms make 1.8 degrees. The limit of 18 leaves room for a slow machine, yet stays below the
    // 27 degrees that the last 300 ms of the pause alone would add.
    EXPECT_LT(turned(before), 90 * 0.2);
}

TEST(TerrainWindow, TheOwnersTextureHasNoZoomAndOtherRecordsOpenNothing) {
    // Declared before the form, the kinds are destroyed after it and so are there for its whole
    // life.
    TMapKinds kinds;
    AddTestKinds(kinds);
    TCvn3DForm form;
    form.UseMapKinds(kinds);
    TTerrainScene& scene = form.Scene();
    scene.DetailTextureSize = {256, 256};
    scene.OnRenderTexture = PlainDrape;
    scene.HeightQuery = [](const TLatLong&) { return std::optional(100.0); };
    ASSERT_TRUE(form.SetMapTexture(true));
    for (const char* button : {"FlatZoomIn", "FlatZoomOut"})
        EXPECT_FALSE(Child<QToolButton>(form, button).isEnabled()) << button;
    // Only ENC, Garmin IMG and GMF maps, and the charts of chart cards, open in the window's own vector view; a raster
    // record or another vector kind leaves the drape as it is.
    TCvnMapInfo raster;
    raster.FileName = "chart.kap";
    TCvnMapInfo other;
    other.FileName = TTestMap::Path;
    other.IsVectorMap = true;
    for (const TCvnMapInfo& record : {raster, other}) {
        EXPECT_FALSE(form.SetDrapeMap(record)) << qPrintable(record.FileName);
        EXPECT_EQ(scene.DrapeKind(), TDrapeKind::Texture);
        EXPECT_FALSE(Child<TCvnMap>(form, "VectorDrapeMap").HasMap());
    }
}

}  // namespace

TEST(TerrainWindow, ShowsAndFollowsTheGpsOnlyInEditionsWithAGps) {
    for (const bool gps : {true, false}) {
        // Set before the form is built, so that each pass gets a window made for that edition.
        GetAppProfile().GpsEnabled = gps;
        TCvn3DForm form;
        // isHidden() is asked because the form is never shown: isVisible() would be false for all
        // three widgets in both passes.
        for (const char* box : {"PlotGPSCheckBox", "ChaseGpsCheckBox", "GpsDistEdit"})
            EXPECT_EQ(!Child<QWidget>(form, box).isHidden(), gps) << box;
    }
    // The last pass leaves the shared profile without GPS.
    GetAppProfile().GpsEnabled = true;
}
