/*
 * Opens three dialogs in each display mode and checks that their LogoImage label is visible by day
 * alone and that, by night, their screenshots have no pixels above the night ceiling.
 */
#include <QLabel>

#include <functional>

#include "core/profile/app_profile.h"
#include "editions/ui/chart_notice.h"
#include "journeys/night_pixels.h"
#include "mapview/map_view.h"
#include "support/app/journey.h"

TEST_F(Journey, DialogsWithTheEditionsBannerShowItByDayAndAreDarkByDuskAndNight) {
    const struct {
        const char* Dialog;
        // Called after User.Reject has been given the handler, and must not return before the
        // handler has run, since `seen` is checked straight afterwards.
        std::function<void()> Open;
    } dialogs[] = {{"SelvarinWarningDlg", [] { ConfirmSelvarinWarning(); }},
                   {"SelectDataPackDlg", [] { GetAppProfile().DataPackPrompt(); }},
                   {"FindDataPackDlg", [this] { Run("InstallDataPack"); }}};
    // The mode is set before a dialog opens, so this tests how a dialog starts out, not how an
    // open one follows a switch.
    for (const char* mode : {"Day", "Dusk", "Night"}) {
        Run(mode);
        const QRgb ceiling = NightCeiling(App().Get<TCvnMap>().Projection());
        for (const auto& [name, open] : dialogs) {
            SCOPED_TRACE(QString("%1 by %2").arg(name, mode).toStdString());
            bool seen = false;
            User.Reject(name, [&, name = name](QDialog& dialog) {
                seen = true;
                const QImage picture = Screenshot(dialog, QString("%1-%2").arg(mode, name).toLower());
                EXPECT_EQ(Child<QLabel>(dialog, "LogoImage").isVisible(), QString(mode) == "Day");
                if (QString(mode) == "Night") {
                    EXPECT_EQ(BrightPixels(picture, ceiling), "");
                }
            });
            open();
            EXPECT_TRUE(seen);
        }
    }
}
