#include "core/commands.h"
#include "core/ui/library_browser.h"
#include "libraries/tracks/ui/tracks_window.h"
#include "libraries/waypoints/proximity_watch.h"
#include "libraries/waypoints/ui/waypoints_window.h"
#include "support/dialog_script.h"
#include "support/test_support.h"

namespace {

/// Connects the window's transfers as `app/` does, to a receiver that can do what `can` says.
template <class TTransfers, class TUpload>
void Connect(TTransfers& transfers, const bool& can, int& downloads, TUpload upload) {
    transfers.CanUpload = [&can] { return can; };
    transfers.CanDownload = [&can] { return can; };
    transfers.Download = [&downloads] { ++downloads; };
    transfers.Upload = upload;
}

bool IsEnabled(const QObject& window, const QString& action) {
    return Child<QAction>(window, action).isEnabled();
}

}  // namespace

TEST(ReceiverTransfers, WaypointsGoUpSelectedOrAllAsTheUserSays) {
    TDialogScript user;
    TCommandRegistry commands;
    TWaypointLibrary library;
    TProximityWatch watch{library};
    TCvnWPForm window{library, watch, commands, nullptr};
    window.show();
    std::vector<TCvnWP*> added;
    for (int index = 0; index < 10; ++index) added.push_back(&library.AddWaypoint(nullptr, {}, {50, index * 0.1}));
    bool can = false;
    int downloads = 0;
    std::vector<std::size_t> uploaded;
    Connect(window.Transfers, can, downloads, [&](const std::vector<TCvnWP*>& waypoints) {
        uploaded.push_back(waypoints.size());
        return true;
    });
    window.UpdateDeviceButtons();
    EXPECT_FALSE(IsEnabled(window, "UploadAction"));
    EXPECT_FALSE(IsEnabled(window, "DownloadAction"));
    can = true;
    window.UpdateDeviceButtons();

    Press(window, "UploadAction");
    window.Browser().Select({added[1], added[4], added[7]});
    // The hint names the button that uploads them all.
    QStringList captions;
    user.Handle("MessageBox", [&](QDialog& dialog) {
        auto& box = static_cast<QMessageBox&>(dialog);
        for (QAbstractButton* button : box.buttons()) captions << button->text();
        box.button(QMessageBox::Cancel)->click();
    });
    Press(window, "UploadAction");
    EXPECT_TRUE(captions.contains("&All")) << captions.join(' ').toStdString();
    for (const auto answer : {QMessageBox::YesToAll, QMessageBox::Ok, QMessageBox::Cancel}) {
        user.Message("Upload selected waypoints?", answer);
        Press(window, "UploadAction");
    }
    EXPECT_EQ(uploaded, (std::vector<std::size_t>{10, 10, 3}));
    Press(window, "DownloadAction");
    EXPECT_EQ(downloads, 1);
}

TEST(ReceiverTransfers, TracksGoUpOneByOneUntilOneFails) {
    TDialogScript user;
    TTrackLibrary library;
    TCommandRegistry commands;
    TGPSTrackForm window{library, commands, nullptr};
    window.Present();
    std::vector<TCvn3Track*> tracks;
    for (const char* name : {"One", "Two", "Three"}) tracks.push_back(&library.NewTrackInSelectedFolder(name));
    bool can = true;
    int downloads = 0;
    QStringList uploaded;
    Connect(window.Transfers, can, downloads, [&](const QString& name, TCvn3Track&) {
        uploaded.append(name);
        return name != "Three";
    });
    window.UpdateDeviceButtons();
    EXPECT_FALSE(IsEnabled(window, "UploadButton"));
    window.Browser().Select({tracks[0], tracks[1], tracks[2]});
    Press(window, "UploadButton");
    // In list order, which is by name.
    EXPECT_EQ(uploaded, (QStringList{"One", "Three"}));

    bool exchanged = false;
    window.Transfers.UsesDeviceFiles = [] { return true; };
    window.Transfers.ExchangeFiles = [&] { exchanged = true; };
    Press(window, "DownloadButton");
    EXPECT_TRUE(exchanged);
    EXPECT_EQ(downloads, 0);
}
