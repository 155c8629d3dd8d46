#pragma once

#include "core/ui/dialog.h"
#include "gps/devices/card_devices.h"
#include "gps/ui/exchange_dialog.h"

class QListWidget;

/// Lists the cards of one kind of device that are mounted now, and opens the exchange with the chosen one.
class TSelectDeviceDlg : public TDialog {
    Q_OBJECT
public:
    TSelectDeviceDlg(const TCardDeviceKind& kind, const TLibraries& libraries, QWidget* parent);

    /// The page that the exchange starts on.
    ExchangePage DataKind = ExchangePage::Waypoints;

    /// Says so when no card is there; else opens the exchange on OK. Gives whether it did.
    bool Execute();

private:
    void Detect();

    const TCardDeviceKind& kind_;
    const TLibraries libraries_;
    std::vector<TDetectedCard> cards_;
    QListWidget* list_;
};
