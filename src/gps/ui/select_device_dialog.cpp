/*
 * Finds the mounted cards of one kind, lets the user pick one and opens the exchange with it. The
 * constructor already searches, so Execute can report an empty result without showing the list.
 * Rows and cards_ are filled together in the same order, and the row number picks the card.
 */
#include "gps/ui/select_device_dialog.h"

#include <QListWidget>

#include "core/translate.h"
#include "core/ui/message_box.h"
#include "platform/format.h"

TSelectDeviceDlg::TSelectDeviceDlg(const TCardDeviceKind& kind, const TLibraries& libraries, QWidget* parent)
    : TDialog(parent, "SelectDeviceDialog", Translate("Device.SelectTitle", "Select Device")),
      kind_(kind),
      libraries_(libraries) {
    list_ = Make<QListWidget>(this, "DeviceListBox");
    Body()->addWidget(new QLabel(Format(Translate("Device.Detected", "%s devices found:"), kind.Name), this));
    Body()->addWidget(list_);
    Body()->addWidget(MakeButton(this, "RefreshButton", Translate("Device.Refresh", "&Refresh"), [this] { Detect(); }));
    connect(list_, &QListWidget::itemDoubleClicked, this, &TDialog::accept);
    Detect();
}

void TSelectDeviceDlg::Detect() {
    // A kind that has no Detect function counts as having no cards.
    cards_ = kind_.Detect ? kind_.Detect() : std::vector<TDetectedCard>{};
    list_->clear();
    for (const TDetectedCard& card : cards_) list_->addItem(card.Label);
    list_->setCurrentRow(0);
}

bool TSelectDeviceDlg::Execute() {
    if (cards_.empty()) {
        ShowMessageBox(
            Format(Translate("Device.NoneFound", "No %s was found.\r\n\r\nConnect it and try again."), kind_.Name),
            MessageKind::Information);
        return false;
    }
    if (!TDialog::Execute()) return false;
    const int row = list_->currentRow();
    // Refresh may have emptied the list while the dialog was open, which leaves no current row.
    if (row < 0 || row >= static_cast<int>(cards_.size())) return false;
    // The selection is over by now, so the exchange takes this dialog's parent as its own.
    TCvn4ExchangeDlg exchange(libraries_, parentWidget());
    exchange.SetDevice(kind_.Create(cards_[row]));
    exchange.StartPage(DataKind);
    exchange.Execute();
    return true;
}
