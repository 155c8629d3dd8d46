/*
 * Shows one shared window that tells the end of a transfer, and brings it back to the front when
 * another transfer ends.
 */
#include "receivers/garmin/ui/transfer_complete_form.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>

#include "core/translate.h"

namespace {

// Turns null by itself when the closed window deletes itself, so the next call makes a new one
// instead of using a dead pointer.
QPointer<TTransferCompleteForm> notice;

}  // namespace

TTransferCompleteForm::TTransferCompleteForm(QWidget* parent)
    : TDialog(parent, "TransferCompleteForm", Translate("F0608000", "Garmin USB Notice"), QDialogButtonBox::NoButton) {
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    Body()->insertWidget(0, Make<QLabel>(this, "MessageLabel", Translate("F0608010", "Transfer Complete")));
    Buttons()->addButton(Translate("G00120", "&OK"), QDialogButtonBox::AcceptRole);
}

void TTransferCompleteForm::ShowTransferComplete(QWidget* parent) {
    if (!notice) notice = new TTransferCompleteForm(parent);
    notice->show();
    notice->raise();
    notice->activateWindow();
    QApplication::beep();
}

TTransferCompleteForm* TTransferCompleteForm::Current() {
    return notice;
}
