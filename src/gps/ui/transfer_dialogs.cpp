/*
 * Holds two dialogs for GPS transfers: one follows a running transfer, the other asks for a route
 * number within the request's limits. The status dialog redraws on the change signal and closes on
 * the end signal; Execute then turns the transfer's final state into its result.
 */
#include "gps/ui/transfer_dialogs.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSpinBox>

#include "core/translate.h"
#include "gps/ui/controls.h"

TXferStatDlg::TXferStatDlg(TGpsTransfer& transfer, QWidget* parent)
    : TDialog(parent, "XferStatDlg", Translate("Transfer.Title", "GPS Transfer Status"), QDialogButtonBox::Cancel),
      transfer_(&transfer) {
    auto* bar = Make<QProgressBar>(this, "ProgressBar");
    auto* counter = Make<QLabel>(this, "CounterLabel");
    auto* memo = Make<QPlainTextEdit>(this, "StatusMemo");
    bar->setTextVisible(false);
    memo->setReadOnly(true);
    Body()->addLayout(RowOf({bar, counter}));
    Body()->addWidget(memo);
    resize(QSize(24, 13) * fontMetrics().height());

    const auto refresh = [=, &transfer] {
        // With a maximum of 0, to which a negative one is raised, Qt shows a busy bar.
        bar->setMaximum(std::max(transfer.GetMaximum(), 0));
        // QProgressBar ignores a value beyond its maximum, so 120 of 100 is passed as 100.
        bar->setValue(std::min(transfer.GetProgress(), bar->maximum()));
        counter->setNum(transfer.GetProgress());
        counter->setVisible(transfer.IsCounterShown());
        // Setting the same text again would lose the reader's selection and scroll position.
        if (memo->toPlainText() != transfer.StatusText()) memo->setPlainText(transfer.StatusText());
    };
    refresh();
    connect(&transfer, &TGpsTransfer::OnChange, this, refresh);
    connect(&transfer, &TGpsTransfer::OnEnd, this,
            [this](TransferState state) { done(state == TransferState::Done ? Accepted : Rejected); });
}

bool TXferStatDlg::Execute() {
    // The end signal closes the dialog, so it is not opened for a transfer that has already ended.
    if (transfer_->IsRunning()) exec();
    // The QPointer is null if the transfer was destroyed while the dialog ran.
    if (!transfer_) return false;
    transfer_->Cancel();
    const TransferState state = transfer_->State();
    if (state == TransferState::Failed) ShowErrorBox(transfer_->StatusText());
    return state == TransferState::Done;
}

TGarRouteNoDlg::TGarRouteNoDlg(const TRouteNumberRequest& request, QWidget* parent)
    : TDialog(
          parent, "GarRouteNoDlg",
          request.Caption.isEmpty() ? Translate("Transfer.RouteNumberTitle", "Garmin Route Number") : request.Caption),
      number_(Make<QSpinBox>(this, "RouteNumberSpinEdit")) {
    // The range goes first, since QSpinBox clamps a value to the range in force.
    number_->setRange(request.Min, request.Max);
    number_->setValue(request.Number);
    AddForm()->addRow(
        request.Label.isEmpty() ? Translate("Transfer.RouteNumber", "Upload to Route Number:") : request.Label,
        number_);
}

int TGarRouteNoDlg::RouteNumber() const {
    return number_->value();
}
