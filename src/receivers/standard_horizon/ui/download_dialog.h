#pragma once

#include "receivers/common/ui/waiting_dialog.h"

class QLabel;
class TStandardHorizon;

/// "Standard Horizon Download": waits while the unit sends, and counts the waypoints and whole routes received.
class TStandardHorizonDownloadDlg : public TWaitingDownloadDlg {
    Q_OBJECT
public:
    TStandardHorizonDownloadDlg(TStandardHorizon& driver, QWidget* parent);

    void SetWaypointCount(int count);
    void SetRouteCount(int count);

private:
    QLabel* waypointLabel_;
    QLabel* routeLabel_;
};
