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

std::vector<TBSBNotice> TImportBSBDlg::Notices() const {
    std::vector<TBSBNotice> notices;
    for (const TImportRow& row : Rows()) {
        if (!row.Notice.isEmpty()) notices.push_back({row.Map.Name, row.Notice});
    }
    return notices;
}

const TCvnMapInfo* TImportBSBDlg::GetChart(int index) const {
    return index >= 0 && index < GetChartCount() ? &Maps()[std::size_t(index)] : nullptr;
}
