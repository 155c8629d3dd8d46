/*
 * Exercises the 3D terrain scene: draping the map, placing the camera, flying by keys, mouse, GPS
 * and joystick, and re-centring the detail as the camera moves. FlatScene gives level ground, so
 * an expected height is metres divided by MetresPerUnit, times the exaggeration for the camera.
 * The camera starts over the middle of a drape of 256 pixels, at (128, 128), and the scene is
 * re-based when it leaves the middle half, so positions compare only on one drape. Joystick tests
 * pass JoystickStep a state made by hand or one from a TJoystickReader.
 */
#include "elevation/view3d/terrain_scene.h"

#include <linux/input-event-codes.h>

#include <cmath>

#include "elevation/view3d/joystick_device.h"
#include "platform/settings.h"
#include "support/elevation/plain_drape.h"
#include "support/scoped_locale.h"
#include "support/test_support.h"

namespace {

/// The signed difference of two headings, -180..180.
double Turned(double from, double to) {
    // std::remainder takes the nearest multiple of 360, so headings compare well across north:
    // from 350 to 10 gives remainder(-340, 360) = 20, and 359.999 against 0 gives -0.001 instead
    // of nearly a full turn.
    return std::remainder(to - from, 360.0);
}

/// A scene over ground at `metres` everywhere.
struct FlatScene {
    explicit FlatScene(double metres = 100) {
        // The query has to be in place before the drape is built, as the heights are sampled for
        // it then. ApplyInitialView comes last because the camera's height depends on the highest
        // ground sampled.
        scene.DetailTextureSize = {256, 256};
        scene.OnRenderTexture = PlainDrape;
        scene.HeightQuery = [metres](const TLatLong&) { return std::optional(metres); };
        scene.SetMapTexture(true);
        scene.CenterOnArea(PlainDrapeCentre);
        scene.ApplyInitialView();
    }
    TTerrainScene scene;
};

TEST(TerrainScene, DrapesTheMapAndSamplesItsHeights) {
    FlatScene flat(500);
    TTerrainScene& scene = flat.scene;
    ASSERT_TRUE(scene.HasDrape());
    EXPECT_EQ(scene.GridColumns(), 26);
    EXPECT_EQ(scene.GridRows(), 26);
    const double unit = scene.MetresPerUnit();
    EXPECT_NEAR(unit, PlainDrapePixelDegrees * 111'320, 200 * PlainDrapePixelDegrees);
    EXPECT_NEAR(scene.GridHeights().front(), 500 / unit, 1e-3);
    const TLatLong back =
        scene.SceneToLatLon(scene.LatLonToScene({45.001, 6.002}).x(), scene.LatLonToScene({45.001, 6.002}).y());
    EXPECT_NEAR(back.Latitude, 45.001, 1e-9);
    EXPECT_NEAR(back.Longitude, 6.002, 1e-9);
    EXPECT_GT(scene.LatLonToScene({45.001, 6}).y(), scene.LatLonToScene(PlainDrapeCentre).y()) << "Y grows north";
    // Initial view: over the middle, looking north, 8 degrees down, 10 units over the highest ground.
    EXPECT_NEAR(Turned(0, scene.GetHeading()), 0, 1e-3);
    EXPECT_NEAR(scene.GetPitch(), -8, 1e-3);
    EXPECT_NEAR(scene.CameraPosition().z(), (500 / unit + 10) * scene.GetVerticalExaggeration(), 1e-2);
}

TEST(TerrainScene, TakesTheStoredInitialViewInTheUsersNumberFormat) {
    // Ground rising northwards from 100 to over 300 scene units across the detail.
    TTerrainScene scene;
    scene.DetailTextureSize = {256, 256};
    scene.OnRenderTexture = PlainDrape;
    ASSERT_TRUE(scene.SetMapTexture(true));
    const double unit = scene.MetresPerUnit();
    // The scale is known once a drape exists, so the first one is built without a query and the
    // query then uses it to turn scene units into metres. The ground stands at 228 units at 45 N
    // and climbs one unit a pixel northwards, so the southern edge, 128 pixels away, is at 100.
    scene.HeightQuery = [unit](const TLatLong& at) {
        return std::optional((100 + (at.Latitude - 45) / PlainDrapePixelDegrees + 128) * unit);
    };
    scene.CenterOnArea(PlainDrapeCentre);
    const auto [low, high] = scene.GetTerrainHeightRange();
    ASSERT_NEAR(low, 100, 1.5);
    ASSERT_GT(high, 300);
    struct Case {
        QLocale::Language Language;
        QString Least, Factor, Pitch;
        double Over;
        double Tilt;
    };
    const QString none;
    const QLocale::Language german = QLocale::German, english = QLocale::English;
    // The clearance is the greater of the least height and the factor times the rise of the
    // ground. With a rise of 250, a factor of 0.5 gives 125, which beats 10 but loses to 300.5. A
    // missing factor leaves the 10 standing, while an unreadable one counts as 0.3; a missing
    // pitch gives -8 and an unreadable one -5. The German row with "0.5" shows that a decimal
    // point is read there as well as a comma.
    for (const Case& row : {
             Case{english, none, none, none, 10, -8},
             Case{english, "10", "0.5", "-8", (high - low) / 2, -8},
             Case{german, "10", "0,5", "-2,5", (high - low) / 2, -2.5},
             Case{german, "10", "0.5", "-8", (high - low) / 2, -8},
             Case{german, "300,5", "0,5", "-8", 300.5, -8},
             Case{english, "12.5", "0", "abc", 12.5, -5},
             Case{english, "abc", "nan", "inf", (high - low) * 0.3, -5},
             Case{german, " 200 ", "", "x", 200, -5},
         }) {
        const TScopedLocale locale{QLocale(row.Language)};
        const Settings stored = Settings("Software\\Corvane\\Corvane45\\3D").Sub("Initial View");
        const std::pair<QString, QString> values[] = {
            {"Minimum Height", row.Least}, {"Height Factor", row.Factor}, {"Pitch", row.Pitch}};
        for (const auto& [name, text] : values) {
            // A null text stands for a value that is not stored. It has to be deleted, since a row
            // before may have written it and would otherwise decide this row too.
            if (text.isNull()) {
                stored.DeleteValue(name);
            } else {
                stored.WriteString(name, text);
            }
        }
        scene.ApplyInitialView();
        const QString label = row.Least + " " + row.Factor + " " + row.Pitch;
        EXPECT_NEAR(scene.CameraPosition().z(), (high + row.Over) * scene.GetVerticalExaggeration(), 1e-2)
            << qPrintable(label);
        EXPECT_NEAR(scene.GetPitch(), row.Tilt, 1e-3) << qPrintable(label);
        EXPECT_NEAR(Turned(0, scene.GetHeading()), 0, 1e-3) << qPrintable(label);
    }
}

TEST(TerrainScene, RefusesConversionsAndIgnoresTheGpsWithoutADrape) {
    TTerrainScene scene;
    // Without a drape there is no frame to convert into, so a conversion raises, while a GPS
    // position is dropped quietly and its marker stays hidden.
    EXPECT_THROW(scene.LatLonToScene(PlainDrapeCentre), ECorvane);
    EXPECT_NO_THROW(scene.UpdateGpsPosition(PlainDrapeCentre, 0, 0));
    EXPECT_FALSE(scene.GpsMarker().Visible);
}

TEST(TerrainScene, TurnsAndPitchesWithinTheirLimits) {
    FlatScene flat;
    TTerrainScene& scene = flat.scene;
    scene.SetPitch(0);
    // From level, 120 degrees would carry the camera over backwards. The turn stops just short of
    // vertical, where the view still has a horizontal part to take a heading from.
    scene.PitchCamera(120);
    EXPECT_NEAR(scene.GetPitch(), 89.999, 1e-3);
    // Direction and up are set as a pair to start from an upright camera looking north. Pitched to
    // the vertical, the view has no horizontal part left, and the heading reads 270 although it
    // was 0 before.
    scene.SetCameraDirection({0, 1, 0});
    scene.SetCameraUp({0, 0, 1});
    scene.SetPitch(90);
    EXPECT_NEAR(scene.GetHeading(), 270, 1e-9) << "straight up from a level camera";
    scene.SetCameraDirection({0, 1, 0});
    scene.SetCameraUp({0, 0, 1});
    struct Case {
        Qt::KeyboardModifiers Modifiers;
        double Turn;
    };
    for (const Case& row : {Case{Qt::NoModifier, 1}, Case{Qt::ShiftModifier, 5}}) {
        const double before = scene.GetHeading();
        EXPECT_TRUE(scene.NavigateKey(Qt::Key_Right, row.Modifiers));
        EXPECT_NEAR(Turned(before, scene.GetHeading()), row.Turn, 1e-3);
    }
    scene.RollCamera(20);
    EXPECT_NEAR(scene.GetRoll(), 20, 1e-3);
    scene.NavigateKey(Qt::Key_Return, Qt::NoModifier);
    EXPECT_NEAR(scene.GetRoll(), 0, 1e-3);
    scene.PitchCamera(-30);
    scene.NavigateKey(Qt::Key_Return, Qt::NoModifier);
    EXPECT_NEAR(scene.GetPitch(), 0, 1e-3);
}

TEST(TerrainScene, FliesForwardOverTheGroundAndNeverBelowIt) {
    FlatScene flat(200);
    TTerrainScene& scene = flat.scene;
    const double unit = scene.MetresPerUnit();
    const double exaggeration = scene.GetVerticalExaggeration();
    const QVector3D start = scene.CameraPosition();
    scene.NavigateKey(Qt::Key_Up, Qt::NoModifier);
    EXPECT_NEAR(scene.CameraPosition().y() - start.y(), 2, 0.01);
    EXPECT_NEAR(scene.CameraPosition().z(), start.z(), 0.01) << "the height above the ground stays";
    // The target lies far under the ground, and the camera is held at the least height over it
    // instead. Ground and least height are both multiplied by the exaggeration.
    scene.MoveCamera(false, false, start.x(), start.y(), -1000);
    EXPECT_NEAR(scene.CameraPosition().z(), (200 / unit + scene.GetMinimumHeight()) * exaggeration, 1e-3);
    const double height = scene.GetCameraHeight();
    scene.NavigateKey(Qt::Key_PageUp, Qt::ShiftModifier);
    EXPECT_NEAR(scene.GetCameraHeight(), height + 20, 1e-3);
}

TEST(TerrainScene, StepsTheSlidersAndTheHeightByTheMouse) {
    FlatScene flat;
    TTerrainScene& scene = flat.scene;
    scene.WheelNotch(true);
    EXPECT_EQ(scene.ThrottlePosition(), 1) << "a wheel notch moves the throttle one position";
    // A wheel that reports a notch in three parts steps once per notch.
    for (int part = 0; part < 6; ++part) scene.Wheel(40);
    EXPECT_EQ(scene.ThrottlePosition(), 3);
    // A notch is 120, so half a notch backwards is kept until the second half completes it, and
    // the throttle goes from 3 to 2 at the second call.
    scene.Wheel(-60);
    EXPECT_EQ(scene.ThrottlePosition(), 3);
    scene.Wheel(-60);
    EXPECT_EQ(scene.ThrottlePosition(), 2);
    scene.MouseActions[3] = NavFunction::IncreaseAltitude;  // left drag right
    const double height = scene.GetCameraHeight();
    // The press sets the point that moves are measured from. At half a unit a pixel, the step to
    // 11 is kept back and the step to 12 completes a whole unit. Without the release, the later
    // move to 40 would add (40 - 12) / 2 = 14 more.
    scene.MousePress(Qt::LeftButton, {10, 10});
    scene.MouseMove(Qt::LeftButton, {11, 10});
    EXPECT_NEAR(scene.GetCameraHeight(), height, 1e-3) << "one pixel is half a unit, carried";
    scene.MouseMove(Qt::LeftButton, {12, 10});
    EXPECT_NEAR(scene.GetCameraHeight(), height + 1, 1e-3);
    scene.MouseRelease(Qt::LeftButton);
    scene.MouseMove(Qt::LeftButton, {40, 10});
    EXPECT_NEAR(scene.GetCameraHeight(), height + 1, 1e-3) << "no drag after the button went up";
}

TEST(TerrainScene, ChasesTheGpsFromBehind) {
    FlatScene flat(50);
    TTerrainScene& scene = flat.scene;
    scene.ChaseGps = true;
    scene.ChaseDistance = 100;
    const TLatLong fix{45.0005, 6.0005};
    // The course is 90 and the altitude 0, which lies under the ground of 50 m. The marker is
    // therefore set on the ground, its pole as long as its radius, and the camera stands 100 m
    // back along the course, to the west.
    scene.UpdateGpsPosition(fix, 90, 0);
    const auto& marker = scene.GpsMarker();
    ASSERT_TRUE(marker.Visible);
    const QPointF at = scene.LatLonToScene(fix);
    EXPECT_NEAR(marker.Centre.x(), at.x(), 1e-3);
    EXPECT_NEAR(marker.PoleHeight, TTerrainScene::TGpsMarker::Radius, 1e-3) << "an altitude below ground stands on it";
    EXPECT_NEAR(marker.Centre.x() - scene.CameraPosition().x(), 100 / scene.MetresPerUnit(), 1e-2) << "west of it";
    EXPECT_NEAR(Turned(90, scene.GetHeading()), 0, 1e-3) << "looking east";
    scene.SetExaggeration(3);
    EXPECT_NEAR(Turned(90, scene.GetHeading()), 0, 1e-3) << "a new exaggeration keeps the chase along the course";
    // The ground's 50 m is stretched threefold but the marker's radius is not, so the radius is
    // added after the multiplication.
    EXPECT_NEAR(scene.GpsMarker().Centre.z(), 50 / scene.MetresPerUnit() * 3 + TTerrainScene::TGpsMarker::Radius, 1e-3);
}

TEST(TerrainScene, MovesTheDrapeWithTheCamera) {
    FlatScene flat;
    TTerrainScene& scene = flat.scene;
    const int revision = scene.DetailRevision();
    const TLatLong before = scene.GetCameraLocation();
    // The middle half of 256 pixels runs from 64 to 192, so a move to 250 leaves it. A new drape
    // is centred on the camera, whose place becomes 128 again although it is now 250 - 128 = 122
    // pixels further north and east on the ground.
    scene.MoveCamera(true, false, 250, 250, 0);
    EXPECT_EQ(scene.DetailRevision(), revision + 1) << "out of the middle half";
    EXPECT_NEAR(scene.CameraPosition().x(), 128, 1e-3) << "the scene is re-based on the new drape";
    const TLatLong after = scene.GetCameraLocation();
    EXPECT_NEAR(after.Latitude - before.Latitude, 122 * PlainDrapePixelDegrees, 2 * PlainDrapePixelDegrees);

    // Hidden, as without the elevation library, the detail's drape still follows the camera: a map's own terrain
    // mesh is drawn with it.
    scene.ShowDetail = false;
    scene.MoveCamera(true, false, 250, 250, 0);
    EXPECT_EQ(scene.DetailRevision(), revision + 2) << "the drape follows";
    // Not wanted at all, it is not built again, however far the camera goes.
    scene.FollowDetail = false;
    scene.MoveCamera(true, false, 20, 20, 0);
    EXPECT_EQ(scene.DetailRevision(), revision + 2) << "the detail is off";
    // Wanted again, it is built where the camera now stands, once, and told of as a camera move.
    int moves = 0;
    // Connected after the moves above, so that the count holds just what CatchUpDetail sends.
    QObject::connect(&scene, &TTerrainScene::CameraChanged, [&moves] { ++moves; });
    scene.FollowDetail = true;
    scene.CatchUpDetail();
    EXPECT_EQ(scene.DetailRevision(), revision + 3);
    EXPECT_EQ(moves, 1);
    scene.CatchUpDetail();
    EXPECT_EQ(scene.DetailRevision(), revision + 3) << "nothing is left behind";
}

/// Longitude and latitude, with no way back north of 45.005 degrees, as a projection beyond its domain.
class TCutPlane : public TMapPlane {
public:
    std::optional<QPointF> ToPlane(const TLatLong& at) const override { return QPointF(at.Longitude, at.Latitude); }
    // The cut is in this direction alone: ToPlane still answers north of the limit and Contains
    // accepts every point, so a caller learns of the missing place from the empty result here.
    std::optional<TLatLong> ToLatLon(const QPointF& point) const override {
        if (point.y() > 45.005) return std::nullopt;
        return TLatLong{point.y(), point.x()};
    }
    bool Contains(const QPointF&) const override { return true; }
};

TEST(TerrainScene, AsksNoHeightForAPixelThatTheDrapeCannotPlace) {
    TTerrainScene scene;
    scene.DetailTextureSize = {256, 256};
    scene.OnRenderTexture = [](TDrapeTexture& texture, const TLatLong&) {
        // Drawn around the fixed centre whatever position is asked for, so that the cut at 45.005
        // falls inside the texture. The projection is assigned afterwards, so that the cut one is
        // what the scene gets.
        PlainDrape(texture, PlainDrapeCentre);
        const QSizeF size = texture.Image.size();
        // Qt applies the left factor first: the centre moves to the origin, degrees become pixels
        // with Y turned down, and the origin moves to the middle of the image. The centre so lands
        // on pixel (128, 128), and a point 10 pixels north of it on row 118.
        const QTransform toPixels = QTransform::fromTranslate(-PlainDrapeCentre.Longitude, -PlainDrapeCentre.Latitude) *
                                    QTransform::fromScale(1 / PlainDrapePixelDegrees, -1 / PlainDrapePixelDegrees) *
                                    QTransform::fromTranslate(size.width() / 2, size.height() / 2);
        texture.Projection = TMapProjection(std::make_shared<TCutPlane>(), toPixels, QRectF(QPointF(), size));
        return true;
    };
    std::vector<TLatLong> asked;
    scene.HeightQuery = [&asked](const TLatLong& position) {
        asked.push_back(position);
        return std::optional(100.0);
    };
    ASSERT_TRUE(scene.SetMapTexture(true));
    ASSERT_FALSE(asked.empty());
    EXPECT_TRUE(std::ranges::all_of(asked, [](const TLatLong& at) { return at.Latitude > 44; }))
        << "no height is asked at 0 N 0 E";
    EXPECT_EQ(scene.SceneHeightAt(128, 255), 0) << "sea level, as where no height is known";
    EXPECT_GT(scene.SceneHeightAt(128, 10), 0);
}

// A damaged tile or an elevation plug-in that cannot be loaded makes a query raise part way through the new drape's
// heights.
TEST(TerrainScene, ADetailThatCannotBeSampledLeavesTheSceneAsItWas) {
    FlatScene flat;
    TTerrainScene& scene = flat.scene;
    // The drape in place reaches 128 pixels north of its centre, so 130 is just past the ground
    // already sampled. A new drape centred 122 pixels further north reaches to 250 and has ground
    // on both sides of this limit.
    const double oldNorth = PlainDrapeCentre.Latitude + 130 * PlainDrapePixelDegrees;
    scene.HeightQuery = [oldNorth](const TLatLong& position) {
        if (position.Latitude > oldNorth) throw ECorvane("Invalid elevation storage format");
        return std::optional(100.0);
    };
    const int revision = scene.DetailRevision();
    // A copy, since a reference would hold the grid against itself in the comparison after the
    // failure.
    const auto heights = scene.GridHeights();
    // The failure undoes the new drape but not the move: the camera stands at 250 in the old
    // frame, outside its middle half, over the ground it was sent to.
    EXPECT_THROW(scene.MoveCamera(true, false, 250, 250, 0), ECorvane);
    EXPECT_EQ(scene.DetailRevision(), revision);
    EXPECT_EQ(scene.GridHeights(), heights);
    // The camera names the ground it is over in the frame it is in.
    const TLatLong camera = scene.GetCameraLocation();
    const QPointF back = scene.LatLonToScene(camera);
    EXPECT_NEAR(back.x(), scene.CameraPosition().x(), 1e-3);
    EXPECT_NEAR(camera.Latitude - PlainDrapeCentre.Latitude, 122 * PlainDrapePixelDegrees, 2 * PlainDrapePixelDegrees);
    EXPECT_NEAR(scene.CameraPosition().x(), 250, 1e-3);

    // A whole new drape likewise: the one before stays, with its heights and the camera over the same ground.
    scene.HeightQuery = [](const TLatLong&) -> std::optional<double> { throw ECorvane("DEMReader.DLL Not Loaded"); };
    EXPECT_THROW(scene.SetMapTexture(true), ECorvane);
    EXPECT_TRUE(scene.HasDrape());
    EXPECT_EQ(scene.GridHeights(), heights);
    EXPECT_NEAR(scene.GetCameraLocation().Latitude, camera.Latitude, 1e-9);
    EXPECT_NEAR(scene.GetCameraLocation().Longitude, camera.Longitude, 1e-9);
}

}  // namespace

namespace {

/// An axis position for a centred value of -0.5..0.5.
int Axis(double centred) {
    // Centred values are fractions of the full range, so 0.5 is one end of the travel. The cast
    // cuts towards zero, which keeps Axis(0.05) from landing just past the edge of the dead zone.
    return static_cast<int>(centred * (TJoystickState::AxisMax - TJoystickState::AxisMin));
}

TEST(TerrainScene, FliesByTheJoystick) {
    FlatScene flat;
    TTerrainScene& scene = flat.scene;
    scene.SetPitch(0);
    const QVector3D start = scene.CameraPosition();
    TJoystickState pad{.X = 0, .Y = 0, .Z = 0};
    // The fourth argument decides how Z is read: with true it is a centred stick that stands still
    // at 0, with false, as in the flight stick's test, a lever that stands still when pulled back.
    scene.JoystickStep(pad, {}, 0.1, true, false);
    EXPECT_EQ(scene.CameraPosition(), start) << "the game pad's centred Z axis stands still";
    pad.Z = TJoystickState::AxisMin;  // pushed fully forward
    scene.JoystickStep(pad, {}, 0.1, true, false);
    EXPECT_NEAR(scene.CameraPosition().y() - start.y(), 40, 0.01) << "400 units a second";

    const double heading = scene.GetHeading();
    TJoystickState stick{.X = Axis(0.05), .Y = 0};
    scene.JoystickStep(stick, {}, 1, true, false);
    EXPECT_NEAR(Turned(heading, scene.GetHeading()), 0, 1e-6) << "inside the dead zone";
    stick.X = Axis(0.06);
    scene.JoystickStep(stick, {}, 1, true, false);
    EXPECT_GT(Turned(heading, scene.GetHeading()), 10);

    // Without a lever the throttle buttons step the level, rounded where the fraction reaches one.
    const std::vector<JoyFunction> buttons{JoyFunction::ThrottleUp, JoyFunction::ThrottleDown, JoyFunction::HeightUp,
                                           JoyFunction::HeightDown};
    // Each bit of Buttons is the button with the function at the same place in the list: 1 is
    // throttle up, 2 throttle down, 4 height up and 8 height down. Z is left without a value,
    // which is how the state says that there is no lever.
    TJoystickState noLever{.ButtonCount = 4};
    noLever.Buttons = 1;
    // Two and a half seconds at a level a second reach level 2 with half a level over. The speed
    // goes with the square of the level, so level 2 gives 0.16 units a second and level 1 just
    // 0.04, turned into metres by the unit.
    for (int i = 0; i < 5; ++i) scene.JoystickStep(noLever, buttons, 0.5, false, false);
    EXPECT_DOUBLE_EQ(scene.JoystickSpeed(), std::pow(2 / 5.0, 2) * scene.MetresPerUnit()) << "at level 2";
    noLever.Buttons = 2;
    // Ten seconds down use up the two levels and then run on at zero. The excess is kept as a
    // debt, so one second up changes nothing, and the eight after it pay off the rest and gain one
    // level.
    for (int i = 0; i < 10; ++i) scene.JoystickStep(noLever, buttons, 1, false, false);
    EXPECT_EQ(scene.JoystickSpeed(), 0) << "and stops at 0";
    noLever.Buttons = 1;
    scene.JoystickStep(noLever, buttons, 1, false, false);
    EXPECT_EQ(scene.JoystickSpeed(), 0) << "the eight seconds held at 0 are paid back first";
    scene.JoystickStep(noLever, buttons, 8, false, false);
    EXPECT_DOUBLE_EQ(scene.JoystickSpeed(), std::pow(1 / 5.0, 2) * scene.MetresPerUnit()) << "then one level";
    noLever.Buttons = 2;
    scene.JoystickStep(noLever, buttons, 1, false, false);
    const double z = scene.CameraPosition().z();
    // Both height buttons are held. The one for down comes later in the list and lowers the camera
    // by 100 units a second, 10 in the tenth of a second given.
    noLever.Buttons = 4 | 8;
    scene.JoystickStep(noLever, buttons, 0.1, false, false);
    EXPECT_NEAR(scene.CameraPosition().z(), z - 10, 1e-3) << "the higher-numbered height button wins";
}

TEST(TerrainScene, LooksAsideByTheHat) {
    FlatScene flat;
    TTerrainScene& scene = flat.scene;
    scene.SetPitch(0);
    // The look angle is in hundredths of a degree clockwise, so 9000 is 90 degrees to the right,
    // and 65535 stands for a centred hat. It turns the view alone, so CameraDirection and the
    // heading stay as they were.
    scene.SetLookAngle(9000);
    const QVector3D right = scene.ViewDirection();
    EXPECT_NEAR(right.x(), 1, 1e-5) << "like a right turn";
    EXPECT_NEAR(scene.GetHeading(), 0, 1e-3) << "the camera itself does not turn";
    scene.SetLookAngle(65535);
    EXPECT_EQ(scene.ViewDirection(), scene.CameraDirection());
}

/// A device's axes by the kinds that the kernel names them, none on an old kernel, and where each rests.
struct TDeviceAxes {
    const char* Name;
    std::optional<std::vector<std::uint8_t>> Kinds;
    // One value for each axis; AtRest also takes the number of axes from its length.
    std::vector<int> Rest;
};

constexpr int Back = TJoystickState::AxisMax, Forward = TJoystickState::AxisMin;
/// Two sticks, the triggers resting fully out, and the hat.
const TDeviceAxes Pad{"pad",
                      std::vector<std::uint8_t>{ABS_X, ABS_Y, ABS_Z, ABS_RX, ABS_RY, ABS_RZ, ABS_HAT0X, ABS_HAT0Y},
                      {0, 0, Forward, 0, 0, Forward, 0, 0}};
/// The stick, its twist, the throttle lever pulled back and the hat.
const TDeviceAxes Stick{"flight stick",
                        std::vector<std::uint8_t>{ABS_X, ABS_Y, ABS_RZ, ABS_THROTTLE, ABS_HAT0X, ABS_HAT0Y},
                        {0, 0, 0, Back, 0, 0}};
/// A stick with a small second stick on its head, beside the twist and the throttle.
const TDeviceAxes HeadStick{
    "stick with a second stick",
    std::vector<std::uint8_t>{ABS_X, ABS_Y, ABS_RZ, ABS_THROTTLE, ABS_RX, ABS_RY, ABS_HAT0X, ABS_HAT0Y},
    {0, 0, 0, Back, 0, 0, 0, 0}};
// Without kinds the axes are told apart by number, so these four are taken as X, Y, Z and R, and
// the fifth and sixth of OldPad as the hat.
const TDeviceAxes Old{"old device", std::nullopt, {0, 0, 0, 0}};
const TDeviceAxes OldPad{"old pad", std::nullopt, {0, 0, 0, 0, 0, 0}};

/// The device as it reports itself on opening: every axis where it rests.
TJoystickReader AtRest(const TDeviceAxes& device) {
    // Each axis is reported once before the state is read, so that a trigger or lever resting at
    // the end of its travel is known to be there and is not taken to be centred.
    TJoystickReader reader(static_cast<int>(device.Rest.size()), 4, device.Kinds);
    for (std::size_t axis = 0; axis < device.Rest.size(); ++axis)
        reader.Axis(static_cast<int>(axis), device.Rest[axis]);
    return reader;
}

TEST(TerrainScene, TakesEachJoystickAxisForTheControlOfItsKind) {
    // None marks an axis that must leave every control alone: a pad's trigger, or the second stick
    // of HeadStick, where the twist and the throttle already serve R and Z.
    enum Control { None, X, Y, Z, R, HatRight, HatBack };
    // What each axis moves, by its number.
    const struct {
        const TDeviceAxes& Device;
        std::vector<Control> Moves;
    } rows[]{{Pad, {X, Y, None, R, Z, None, HatRight, HatBack}},
             {Stick, {X, Y, R, Z, HatRight, HatBack}},
             {HeadStick, {X, Y, R, Z, None, None, HatRight, HatBack}},
             {Old, {X, Y, Z, R}},
             {OldPad, {X, Y, Z, R, HatRight, HatBack}}};
    for (const auto& row : rows) {
        for (int axis = 0; axis < std::ssize(row.Moves); ++axis) {
            const Control moves = row.Moves[static_cast<std::size_t>(axis)];
            TJoystickReader reader = AtRest(row.Device);
            // Copied, because the report below changes the reader's state, while `moved` is a
            // reference to it.
            const TJoystickState rest = reader.State();
            EXPECT_EQ(rest.Hat, 65535) << row.Device.Name << ": the hat rests centred";
            reader.Axis(axis, Back);
            const TJoystickState& moved = reader.State();
            // Run for all four controls after each push: the one that the axis moves must read
            // Back, and the others what they read at rest, which is no value where the device
            // lacks the control.
            const auto expect = [&](Control control, const std::optional<int>& now, const std::optional<int>& before) {
                EXPECT_EQ(now, moves == control ? std::optional(Back) : before)
                    << row.Device.Name << ", axis " << axis << ", control " << control;
            };
            expect(X, moved.X, rest.X);
            expect(Y, moved.Y, rest.Y);
            expect(Z, moved.Z, rest.Z);
            expect(R, moved.R, rest.R);
            const int hat = moves == HatRight ? 9000 : moves == HatBack ? 18000 : 65535;
            EXPECT_EQ(moved.Hat, hat) << row.Device.Name << ", axis " << axis;
        }
    }
    const TJoystickState twoAxes = AtRest({"two axes", std::nullopt, {0, 0}}).State();
    EXPECT_TRUE(twoAxes.Y && !twoAxes.Z && !twoAxes.R) << "an old device has only the axes it counts";
    const TJoystickState noLever = AtRest({"no lever", std::vector<std::uint8_t>{ABS_X, ABS_Y}, {0, 0}}).State();
    EXPECT_TRUE(noLever.Y && !noLever.Z && !noLever.R) << "and a new one those of the kinds it has";
}

TEST(TerrainScene, APadAtRestStandsStillAndAFlightSticksThrottleSetsTheSpeed) {
    FlatScene flat;
    TTerrainScene& scene = flat.scene;
    scene.SetPitch(0);
    const QVector3D start = scene.CameraPosition();
    const double heading = scene.GetHeading();

    TJoystickReader pad = AtRest(Pad);
    scene.JoystickStep(pad.State(), {}, 1, true, false);
    EXPECT_EQ(scene.CameraPosition(), start) << "the triggers resting fully out are no throttle";
    EXPECT_EQ(scene.GetHeading(), heading);
    EXPECT_EQ(scene.JoystickSpeed(), 0);
    pad.Axis(4, Forward);  // the right stick pushed forward
    scene.JoystickStep(pad.State(), {}, 0.1, true, false);
    EXPECT_NEAR(scene.CameraPosition().y() - start.y(), 40, 0.01) << "400 units a second";

    // Anew, so that the camera stays inside the drape's middle, where the scene keeps its place.
    FlatScene again;
    // The middle half reaches 64 units from the centre. One push of 40 stays within it but a
    // second comes to 80, so the position is compared after the first and the last step checks
    // just the heading.
    TTerrainScene& flown = again.scene;
    flown.SetPitch(0);
    TJoystickReader stick = AtRest(Stick);
    const QVector3D parked = flown.CameraPosition();
    flown.JoystickStep(stick.State(), {}, 1, false, false);
    EXPECT_EQ(flown.CameraPosition(), parked) << "the throttle pulled back";
    stick.Axis(3, Forward);
    flown.JoystickStep(stick.State(), {}, 0.1, false, false);
    EXPECT_NEAR(flown.JoystickSpeed(), 400 * flown.MetresPerUnit(), 1e-6) << "the throttle pushed forward";
    EXPECT_NEAR(flown.CameraPosition().y() - parked.y(), 40, 0.01);
    EXPECT_NEAR(Turned(heading, flown.GetHeading()), 0, 1e-6) << "the throttle is no rudder";
    stick.Axis(2, Back);  // twisted right
    flown.JoystickStep(stick.State(), {}, 0.1, false, false);
    EXPECT_NEAR(Turned(heading, flown.GetHeading()), 4.5, 0.01) << "half a turn of 90 degrees a second";
}

}  // namespace

namespace {

TEST(TerrainScene, TakesTheDetailsSizeAndStepFromTheSettingsWithinReason) {
    const Settings view("Software\\Corvane\\Corvane45\\3D");
    // Written before the scene exists, since its constructor reads them; the later values need a
    // second scene for the same reason. A size of 1 << 20 is cut to 4096, and the steps 0 and 100
    // become 1 and 64.
    view.Sub("DetailX").WriteInt("Max", 512);
    view.Sub("DetailX").WriteInt("Step", 8);
    view.Sub("DetailY").WriteInt("Max", 1 << 20);
    view.Sub("DetailY").WriteInt("Step", 12);
    TTerrainScene scene;
    EXPECT_EQ(scene.DetailTextureSize, QSize(512, 4096));
    EXPECT_EQ(scene.SampleStep, QSize(8, 12)) << "across and along";
    view.Sub("DetailX").WriteInt("Step", 0);
    view.Sub("DetailY").WriteInt("Step", 100);
    EXPECT_EQ(TTerrainScene().SampleStep, QSize(1, 64));
}

}  // namespace
