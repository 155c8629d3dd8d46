#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QSlider>

#include "core/profile/app_profile.h"
#include "core/translate.h"
#include "elevation/view3d/ui/view3d_window.h"
#include "platform/settings.h"
#include "support/test_support.h"

namespace {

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
    EXPECT_EQ(Settings("Software\\Corvane\\Corvane45").Sub("3D").ReadString("Min Camera Height"), "0000000000002440")
        << "10 m as the 16 hex digits of a double";

    const Settings machine =
        Settings("Software\\Corvane\\Corvane4\\Application Defaults\\" + GetLanguageCode(), SettingsScope::Machine)
            .Sub("3D");
    machine.WriteInt("VerticalExaggeration", 20);
    machine.WriteInt("Camera Zoom", 50);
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

TEST(TerrainWindow, WithoutOpenGLShowsItsMessageInPlaceOfTheView) {
    TCvn3DForm::SetOpenGLProbe([] { return false; });
    {
        EXPECT_FALSE(TCvn3DForm::OpenGLAvailable());
        TCvn3DForm form;
        EXPECT_FALSE(form.findChild<QWidget*>("SceneViewer"));
        EXPECT_EQ(Child<QLabel>(form, "NoOpenGLLabel").text(),
                  Translate("3D00600", "The 3D view needs OpenGL, which this system does not offer."));
        EXPECT_FALSE(Child<QComboBox>(form, "AntiAliasingComboBox").isEnabled());
        form.SetAntiAliasing(AntiAliasing::X4);
        Child<QSlider>(form, "AmbientTrackBar").setValue(70);
    }
    EXPECT_EQ(Settings("Software\\Corvane\\Corvane45").Sub("3D").ReadInt("Ambient"), 70)
        << "the settings are kept all the same";
    TCvn3DForm::SetOpenGLProbe({});
}

}  // namespace

TEST(TerrainWindow, ShowsAndFollowsTheGpsOnlyInEditionsWithAGps) {
    for (const bool gps : {true, false}) {
        GetAppProfile().GpsEnabled = gps;
        TCvn3DForm form;
        for (const char* box : {"PlotGPSCheckBox", "ChaseGpsCheckBox", "GpsDistEdit"})
            EXPECT_EQ(!Child<QWidget>(form, box).isHidden(), gps) << box;
    }
    GetAppProfile().GpsEnabled = true;
}
