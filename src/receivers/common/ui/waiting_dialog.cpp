#include "receivers/common/ui/waiting_dialog.h"

#include <QPushButton>

#include "core/translate.h"
#include "core/ui/message_box.h"
#include "gps/drivers/transfer.h"

TWaitingDownloadDlg::TWaitingDownloadDlg(TGpsTransfer& transfer, QWidget* parent, const QString& objectName,
                                         const QString& title)
    : TDialog(parent, objectName, title, QDialogButtonBox::Close), transfer_(&transfer) {
    QPushButton* close = Buttons()->button(QDialogButtonBox::Close);
    close->setObjectName("CloseButton");
    close->setText(Translate("Receivers.Close", "&Close"));
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, [this] {
        if (transfer_) transfer_->Finish();
    });
    // Another receiver model replaces the driver that owns the transfer: there is nothing left to wait for.
    connect(&transfer, &QObject::destroyed, this, &QDialog::reject);
    connect(&transfer, &TGpsTransfer::OnEnd, this,
            [this](TransferState state) { done(state == TransferState::Done ? Accepted : Rejected); });
}

bool TWaitingDownloadDlg::Execute() {
    if (transfer_ && transfer_->IsRunning()) exec();
    if (!transfer_) return false;
    // Escape or the window's own close button end it as Close does.
    transfer_->Finish();
    // Read before the box: the driver, and its transfer with it, may go while the user reads why it failed.
    const TransferState state = transfer_->State();
    if (state == TransferState::Failed) ShowErrorBox(transfer_->StatusText());
    return state == TransferState::Done;
}
