/*
 * Points the shared data folder into the test home, creates two installer files there and expects
 * detection to go from neither found to both.
 */
#include "core/companions.h"

#include <QScopeGuard>

#include "platform/files.h"
#include "platform/user_folders.h"
#include "support/test_support.h"

namespace {

TEST(Companions, AreFoundWhateverTheCaseOfTheirNames) {
    const auto restore = qScopeGuard([folders = qgetenv("XDG_DATA_DIRS")] { qputenv("XDG_DATA_DIRS", folders); });
    qputenv("XDG_DATA_DIRS", HomePath("shared").toLocal8Bit());
    const QString shared = GetCommonAppDataFolder() + "Corvane/";
    // Stops before anything is written if the redirection did not lead below the test home.
    ASSERT_TRUE(shared.startsWith(HomePath()));
    EXPECT_FALSE(IsPalmAppInstalled() || IsPocketPcAppInstalled());
    for (const char* name : {"palm/app/cvnpalm.prc", "PocketPC/App/SH3/CVNWM5.EXE"}) {
        SaveFile(shared + name, QByteArray("x"));
    }
    EXPECT_TRUE(IsPalmAppInstalled() && IsPocketPcAppInstalled());
}

}  // namespace
