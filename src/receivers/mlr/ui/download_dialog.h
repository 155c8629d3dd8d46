#pragma once

#include "receivers/common/ui/waiting_dialog.h"

class TCvnGPS;

/// "Waypoint/Route Download": open while the MLR receiver sends what the user started on it.
class TMLRDownloadDialog : public TWaitingDownloadDlg {
    Q_OBJECT
public:
    TMLRDownloadDialog(TCvnGPS& driver, QWidget* parent);
};
