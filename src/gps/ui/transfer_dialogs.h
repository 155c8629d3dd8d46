#pragma once

#include "core/ui/dialog.h"
#include "gps/drivers/gps_driver.h"

class QSpinBox;

/// Shows a running transfer until it ends. Cancel cancels it; the reason of a failure is shown as an error.
class TXferStatDlg : public TDialog {
    Q_OBJECT
public:
    TXferStatDlg(TGpsTransfer& transfer, QWidget* parent);

    /// Gives whether the transfer was completed.
    bool Execute();

private:
    QPointer<TGpsTransfer> transfer_;
};

class TGarRouteNoDlg : public TDialog {
    Q_OBJECT
public:
    TGarRouteNoDlg(const TRouteNumberRequest& request, QWidget* parent);

    int RouteNumber() const;

private:
    QSpinBox* number_;
};
