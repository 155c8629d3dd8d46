/*
 * Fits the map import dialog to BSB charts and starts each run at the home folder.
 */
#include "maplibrary/import/ui/bsb_import_dialog.h"

#include <QDir>

TImportBSBDlg::TImportBSBDlg(QWidget* parent) : TImportMapDlg(TImportMode::BsbCharts, QDir::homePath(), parent) {
    setObjectName("ImportBSBDlg");
    CancelledNoticeCloses = false;
}

bool TImportBSBDlg::Execute() {
    ShowInTree(QDir::homePath());
    return TImportMapDlg::Execute();
}

const TCvnMapInfo* TImportBSBDlg::GetChart(int index) const {
    // An index outside the listing gives null.
    return index >= 0 && index < GetChartCount() ? &Maps()[std::size_t(index)] : nullptr;
}
