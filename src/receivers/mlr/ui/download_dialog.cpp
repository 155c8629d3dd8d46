/*
 * Builds the window shown while a download waits: the base class gets the driver's transfer, and
 * the body a label telling the user how to finish.
 */
#include "receivers/mlr/ui/download_dialog.h"

#include <QLabel>

#include "core/translate.h"
#include "gps/drivers/gps_driver.h"

TMLRDownloadDialog::TMLRDownloadDialog(TCvnGPS& driver, QWidget* parent)
    : TWaitingDownloadDlg(driver.Transfer(), parent, "MLRDownloadDialog",
                          Translate("Mlr.DownloadTitle", "Waypoint/Route Download")) {
    Body()->addWidget(
        Make<QLabel>(this, "WaitingLabel",
                     Translate("Mlr.Waiting", "Waiting for Waypoints and Routes.\r\nClick on Close when done")));
}
