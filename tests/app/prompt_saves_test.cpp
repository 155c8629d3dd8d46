#include "app/features/prompt_saves.h"

#include <QTimer>

#include "libraries/waypoints/waypoint_library.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "support/dialog_script.h"
#include "support/test_support.h"

namespace {

using namespace std::chrono_literals;

// A failure is shown once while it lasts; a save that succeeds while its message stands ends it, and the next
// failure is shown again.
TEST(PromptSaves, AFailureAfterASuccessDuringTheMessageIsShownAgain) {
    TManualClock clock;
    TWaypointLibrary library;
    bool full = true;
    int saved = 0;
    auto& saves = *new TPromptSave(library, [&] {
        if (full) throw EFileError("The disk is full.");
        ++saved;
    });
    saves.WatchAfter([] {});
    const auto change = [&library] { library.AddWaypoint(&library.MainFolder(), "Cove", {45.2, 14.2}); };
    TDialogScript user;
    user.Message("The disk is full.");
    change();
    // While the message stands, the disk is cleared and a change is written.
    QTimer::singleShot(0, [&] {
        full = false;
        change();
        clock.Advance(TPromptSave::Quiet + 1s);
    });
    clock.Advance(TPromptSave::Quiet + 1s);
    ASSERT_TRUE(user.Finished());
    EXPECT_EQ(saved, 1);

    full = true;
    user.Message("The disk is full.");
    change();
    clock.Advance(TPromptSave::Quiet + 1s);
    EXPECT_TRUE(user.Finished()) << "the new failure was not shown";
}

}  // namespace
