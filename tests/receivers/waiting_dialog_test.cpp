#include "receivers/common/ui/waiting_dialog.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <memory>

#include "gps/drivers/transfer.h"
#include "support/dialog_script.h"
#include "support/test_support.h"

TEST(WaitingDownloadDialog, ADriverThatGoesWhileTheWindowIsUpEndsTheWindowAndIsNotTouched) {
    auto transfer = std::make_unique<TGpsTransfer>();
    transfer->Begin();
    TWaitingDownloadDlg dialog(*transfer, nullptr, "WaitingDownload", "Download");
    // Another model is chosen while the window waits, and the user then presses Close.
    QTimer::singleShot(0, [&] { transfer.reset(); });
    QTimer::singleShot(50, &dialog, [&] { dialog.findChild<QPushButton*>("CloseButton")->click(); });
    EXPECT_FALSE(dialog.Execute());
    Settle();
}

TEST(WaitingDownloadDialog, ADriverThatGoesWhileTheFailureIsToldIsNotTouchedAfterwards) {
    auto transfer = std::make_unique<TGpsTransfer>();
    transfer->Begin();
    TWaitingDownloadDlg dialog(*transfer, nullptr, "WaitingDownload", "Download");
    // The cable is pulled: the window ends and tells why; the driver goes while the user reads it.
    QTimer::singleShot(0, [&] { transfer->Fail("The port was closed."); });
    TDialogScript user;
    user.Handle("MessageBox", [&](QDialog& box) {
        EXPECT_TRUE(static_cast<QMessageBox&>(box).text().contains("The port was closed."));
        transfer.reset();
        box.accept();
    });
    EXPECT_FALSE(dialog.Execute());
    EXPECT_TRUE(user.Finished());
    Settle();
}
