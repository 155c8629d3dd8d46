/*
 * Checks how the Marrowby settings are loaded, stored and edited, partly on the stored values and
 * partly through the dialogs. The dialog tests work on widgets found by object name. Where a
 * window or message is expected, a TDialogScript gets its answer first, because the call that
 * opens it returns only after it has closed. The settings object passed in carries the edited
 * values back, while the autoload choice and the refused notice are kept outside it.
 */
#include "platform/settings.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>

#include "core/ui/message_box.h"
#include "online/maps/marrowby_reader.h"
#include "online/maps/marrowby_settings.h"
#include "online/maps/ui/marrowby_setup_dialog.h"
#include "support/dialog_script.h"
#include "support/test_support.h"

namespace {

// The first load has to come before the write below. With nothing stored the rubber sheet reads as
// off, but once any value of the group exists, a missing rubber sheet value reads as on. The
// default size is 2000 * 1'048'576 bytes.
TEST(MarrowbySettingsTest, ANewUserHasTheRubberSheetAndOfflineModeOff) {
    TMarrowbySettings settings = LoadMarrowbySettings();
    EXPECT_FALSE(settings.RubberSheet);
    EXPECT_FALSE(settings.Offline);
    EXPECT_EQ(settings.CacheSize, 2'097'152'000);
    EXPECT_TRUE(GetMarrowbyAutoload());

    AppSettings("Marrowby").WriteString("Cache_Size", "31457280");
    settings = LoadMarrowbySettings();
    EXPECT_TRUE(settings.RubberSheet) << "the key without the value";
    EXPECT_EQ(settings.CacheSize, 31'457'280);
    settings.Offline = true;
    SaveMarrowbySettings(settings);
    EXPECT_TRUE(AppSettings("Marrowby").ReadBool("Cache_Only"));
}

// A position stands for 10 MB, so 850 gives 85. Text outside the range is changed by a factor of
// ten: 15 becomes 150 and 3000 becomes 300. Empty text becomes 200.
TEST(MarrowbySettingsTest, TheCacheSizeEditKeepsToItsRange) {
    TMarrowbySettings settings;
    settings.CacheSize = 30 * 1'048'576;
    TMarrowbySetupDialog dialog(nullptr, settings);
    EXPECT_EQ(dialog.CachePosition(), 5) << "below 50 MB the position is 5";
    auto& edit = Child<QLineEdit>(dialog, "CacheSizeEdit");
    struct TCase {
        const char* Typed;
        const char* Shown;
        int Position;
    };
    for (const TCase& c :
         {TCase{"15", "150", 15}, TCase{"3000", "300", 30}, TCase{"", "200", 20}, TCase{"850", "850", 85}}) {
        // As pasted: the whole text changes at once.
        edit.setText(c.Typed);
        // QLineEdit emits textEdited only for user input, not for setText, so the signal is raised
        // by hand.
        emit edit.textEdited(c.Typed);
        EXPECT_EQ(edit.text(), c.Shown) << c.Typed;
        EXPECT_EQ(dialog.CachePosition(), c.Position) << c.Typed;
    }
}

TEST(MarrowbySettingsTest, ConfirmingReportsWhatChanged) {
    TMarrowbySettings settings;
    settings.CacheSize = 30 * 1'048'576;
    TDialogScript script;
    script.Accept("MarrowbySetupDialog", [](QDialog& dialog) {
        Child<QCheckBox>(dialog, "RubberSheetCheckBox").setChecked(true);
        Child<QCheckBox>(dialog, "ShowMarrowbyCheckBox").setChecked(false);
    });
    const TSetupChanges changes = ExecuteSetupDialog(nullptr, settings);
    EXPECT_EQ(changes, SetupChangedCacheSize | SetupChangedRubberSheet);
    // The 30 MB passed in were lifted to position 5, which is 50 * 1'048'576 bytes. The size
    // therefore counts as changed although the script never touched it.
    EXPECT_EQ(settings.CacheSize, 52'428'800);
    EXPECT_TRUE(settings.RubberSheet);
    EXPECT_FALSE(GetMarrowbyAutoload());
}

TEST(MarrowbySettingsTest, ClearingACacheThatCannotBeDeletedSaysSo) {
    // A folder in the cache file's place cannot be removed as a file, even by the superuser.
    const QString cacheFile = MarrowbyCacheFolder() + "/Marrowby.cache";
    ASSERT_TRUE(QDir().mkpath(cacheFile + "/kept"));
    TMarrowbySettings settings;
    TMarrowbySetupDialog dialog(nullptr, settings);
    TDialogScript script;
    script.Message("could not be deleted");
    Child<QPushButton>(dialog, "ClearCacheButton").click();
    EXPECT_TRUE(QFileInfo::exists(cacheFile + "/kept"));
}

TEST(MarrowbySettingsTest, TheNoticeIsNotShownOnceRefused) {
    {
        TDialogScript script;
        script.Reject("MarrowbyAvailableDialog",
                      [](QDialog& dialog) { Child<QCheckBox>(dialog, "NotAgainCheckBox").setChecked(true); });
        EXPECT_FALSE(ExecuteAvailableDialog(nullptr, "USA Topo Map"));
    }
    // The tick counts even though the dialog was rejected. The script's scope has ended, so
    // nothing would answer a window opened by the second call.
    EXPECT_FALSE(MarrowbyNoticeWanted());
    EXPECT_FALSE(ExecuteAvailableDialog(nullptr, "USA Topo Map")) << "and no window opens";
}

}  // namespace

TEST(MarrowbySettingsTest, TheHelpButtonOpensTheGuideAndLeavesTheDialogOpen) {
    std::vector<int> asked;
    SetHelpHandler([&](int topic) { asked.push_back(topic); });
    TMarrowbySettings settings;
    TDialogScript script;
    bool stillOpen = false;
    script.Reject("MarrowbySetupDialog", [&](QDialog& dialog) {
        QDialogButtonBox* buttons = dialog.findChild<QDialogButtonBox*>();
        // A failed ASSERT leaves only this lambda; the checks after the dialog then fail too, as
        // asked stays empty.
        ASSERT_TRUE(buttons && buttons->button(QDialogButtonBox::Help));
        buttons->button(QDialogButtonBox::Help)->click();
        stillOpen = dialog.isVisible();
    });
    EXPECT_EQ(ExecuteSetupDialog(nullptr, settings), 0);
    // The handler refers to the local vector, so it is removed before the first ASSERT that could
    // end the test.
    SetHelpHandler({});
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_GT(asked.front(), 0);
    EXPECT_TRUE(stillOpen);
}
