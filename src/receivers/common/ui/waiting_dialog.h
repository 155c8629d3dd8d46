#pragma once

#include <QPointer>

#include "core/ui/dialog.h"
#include "gps/drivers/transfer.h"

/// The window of a download that the receiver starts and the user ends: it waits while the receiver sends, and its
/// Close button ends the transfer as done. A pulled cable ends it too, with the reason.
class TWaitingDownloadDlg : public TDialog {
    Q_OBJECT
public:
    TWaitingDownloadDlg(TGpsTransfer& transfer, QWidget* parent, const QString& objectName, const QString& title);

    /// Shows it while the transfer runs. Gives whether the transfer ended as done; false when the receiver's driver,
    /// and its transfer with it, went while the window was up.
    bool Execute();

private:
    QPointer<TGpsTransfer> transfer_;
};
