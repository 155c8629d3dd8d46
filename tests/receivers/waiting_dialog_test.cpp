#include "receivers/common/ui/waiting_dialog.h"

#include <QPushButton>
#include <QTimer>

#include <memory>

#include "gps/drivers/transfer.h"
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
