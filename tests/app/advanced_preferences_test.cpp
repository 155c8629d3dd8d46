/*
 * Runs the advanced preferences dialog under a script and checks which settings it writes. Each
 * test first gives `User` the steps to carry out in the dialog, then calls `Execute`, whose result
 * tells acceptance from cancelling, and finally reads the settings. The tests share the stored
 * settings, so each case sets or deletes the values it depends on before the dialog opens.
 */
#include "app/ui/advanced_preferences_dialog.h"
#include "gps/gps_settings.h"
#include "mapview/display_settings.h"
#include "support/dialog_script.h"
#include "support/test_support.h"

namespace {

class AdvancedPreferences : public testing::Test {
protected:
    void SetUp() override { CommonSettings("Notification").WriteBool("AdvancedPrefs", false); }

    TDialogScript User;
};

TEST_F(AdvancedPreferences, StoreTheVectorBufferSizeOnceTheUserChangesEitherSide) {
    // `Stored` holds for both keys together: changing just the width to 1600 must write the height
    // of 1024 as well. The pairs with 0 and 9999 show that the spin boxes take these values
    // without clamping them.
    const struct {
        int Width, Height;
        bool Stored;
    } cases[] = {{1024, 1024, false}, {1600, 1024, true}, {1024, 0, true}, {9999, 9999, true}};
    for (const auto& [width, height, stored] : cases) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        const Settings map = AppSettings("Map");
        // Without the deletion the size stored by one case would be the starting value of the
        // next, and the check for 1024 inside the dialog would fail.
        map.DeleteValue("VectorBufferWidth");
        map.DeleteValue("VectorBufferHeight");
        User.Accept("AdvancedPrefsDlg", [&](QDialog& dialog) {
            auto& widthSpin = Child<QSpinBox>(dialog, "S57WidthSpinEdit");
            auto& heightSpin = Child<QSpinBox>(dialog, "S57HeightSpinEdit");
            EXPECT_EQ(widthSpin.value(), 1024);
            EXPECT_EQ(heightSpin.value(), 1024);
            widthSpin.setValue(width);
            heightSpin.setValue(height);
        });
        EXPECT_TRUE(TAdvancedPrefsDlg(nullptr).Execute());
        EXPECT_EQ(map.Find("VectorBufferWidth").has_value(), stored);
        EXPECT_EQ(map.Find("VectorBufferHeight").has_value(), stored);
        // This holds for the unchanged case too: no key is stored there, and the getters fall back
        // to 1024.
        EXPECT_EQ(VectorBufferWidth.Get(), width);
        EXPECT_EQ(VectorBufferHeight.Get(), height);
    }
}

TEST_F(AdvancedPreferences, CancelKeepsTheVectorBufferSize) {
    VectorBufferWidth.Set(2000);
    VectorBufferHeight.Set(1500);
    User.Reject("AdvancedPrefsDlg", [](QDialog& dialog) {
        EXPECT_EQ(Child<QSpinBox>(dialog, "S57WidthSpinEdit").value(), 2000);
        EXPECT_EQ(Child<QSpinBox>(dialog, "S57HeightSpinEdit").value(), 1500);
        // The edit gives the rejection something to discard. If it leaked through, the width read
        // at the end would be 100 instead of 2000.
        Child<QSpinBox>(dialog, "S57WidthSpinEdit").setValue(100);
        Screenshot(dialog, "advanced_preferences_vector_buffer");
    });
    EXPECT_FALSE(TAdvancedPrefsDlg(nullptr).Execute());
    EXPECT_EQ(VectorBufferWidth.Get(), 2000);
    EXPECT_EQ(VectorBufferHeight.Get(), 1500);
}

TEST_F(AdvancedPreferences, TheHiddenLargeBufferSwitchIsWrittenOnlyWhenItChanges) {
    // A missing value counts as unchecked, so accepting it unchanged must not create the key,
    // while ticking the box must.
    const struct {
        std::optional<bool> Stored;
        bool Checked;
        bool Written;
    } cases[] = {{std::nullopt, false, false}, {std::nullopt, true, true}, {true, true, false}, {true, false, true}};
    for (const auto& [stored, checked, written] : cases) {
        SCOPED_TRACE(std::to_string(stored.value_or(-1)) + " to " + std::to_string(checked));
        const Settings map = AppSettings("Map");
        map.DeleteValue("GMF Large Buffer");
        if (stored) map.WriteBool("GMF Large Buffer", *stored);
        User.Accept("AdvancedPrefsDlg", [&](QDialog& dialog) {
            auto& large = Child<QCheckBox>(dialog, "GmfBufCheckBox");
            EXPECT_FALSE(large.isVisible());
            EXPECT_EQ(large.isChecked(), stored.value_or(false));
            large.setChecked(checked);
        });
        EXPECT_TRUE(TAdvancedPrefsDlg(nullptr).Execute());
        // `stored` is tested for holding a value, not for the value itself. The key must exist if
        // the case put it there or the dialog wrote it.
        EXPECT_EQ(map.Find("GMF Large Buffer").has_value(), stored || written);
        EXPECT_EQ(GmfBufferFactor(), checked ? 2 : 1);
    }
}

TEST_F(AdvancedPreferences, OnlyCheckingADepthSentenceClearsTheOther) {
    constexpr int Dbt = 0x80, Dpt = 0x100;
    // With both bits set, pressing a box unticks it and the other stays: 0x180 less 0x80 leaves
    // 0x100. In the third case only 0x100 is set, so the press ticks the other box, which clears
    // 0x100 and leaves 0x80.
    for (const auto& [stored, pressed, kept] :
         {std::tuple(Dbt | Dpt, "DBTCheckBox", Dpt), {Dbt | Dpt, "DPTCheckBox", Dbt}, {Dpt, "DBTCheckBox", Dbt}}) {
        GpsSentenceMask.Set(stored);
        User.Accept("AdvancedPrefsDlg", [&](QDialog& dialog) { Press(dialog, pressed); });
        EXPECT_TRUE(TAdvancedPrefsDlg(nullptr).Execute());
        EXPECT_EQ(GpsSentenceMask.Get(), kept) << stored << " " << pressed;
    }
}

}  // namespace
