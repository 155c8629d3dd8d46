/*
 * Keeps the state and progress of one transfer and signals each change; an ending counts only
 * while it runs, so `OnEnd` comes at most once for each `Begin`.
 */
#include "gps/drivers/transfer.h"

void TGpsTransfer::Begin(const QString& statusText) {
    state_ = TransferState::Running;
    progress_ = 0;
    maximum_ = 100;
    counterShown_ = true;
    SetStatusText(statusText);
}

void TGpsTransfer::Fail(const QString& reason) {
    if (!IsRunning()) return;
    // Set before `End`, so that listeners of `OnEnd` already find the reason.
    statusText_ = reason;
    End(TransferState::Failed);
}

void TGpsTransfer::SetStatusText(const QString& text) {
    statusText_ = text;
    emit OnChange();
}

void TGpsTransfer::SetMaximum(int maximum) {
    maximum_ = maximum;
    emit OnChange();
}

void TGpsTransfer::SetProgress(int progress) {
    progress_ = progress;
    emit OnChange();
}

void TGpsTransfer::HideCounter() {
    counterShown_ = false;
    emit OnChange();
}

void TGpsTransfer::End(TransferState state) {
    if (!IsRunning()) return;
    // Changed before the signal, so that a listener's own `Cancel` or `Finish` does nothing.
    state_ = state;
    emit OnEnd(state);
}
