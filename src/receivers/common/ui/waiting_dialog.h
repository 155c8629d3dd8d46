#pragma once

#include "core/ui/dialog.h"

class TGpsTransfer;

/// The window of a download that the receiver starts and the user ends: it waits while the receiver sends, and its
/// Close button ends the transfer as done. A pulled cable ends it too, with the reason.
class TWaitingDownloadDlg : public TDialog {
    Q_OBJECT
public:
    TWaitingDownloadDlg(TGpsTransfer& transfer, QWidget* parent, const QString& objectName, const QString& title);

    /// Shows it while the transfer runs. Gives whether the transfer ended as done.
    bool Execute();

private:
    TGpsTransfer& transfer_;
};
