#pragma once

#include "maplibrary/import/ui/import_map_dialog.h"

/// The file notice of a listed chart, under the name of its map.
struct TBSBNotice {
    QString MapName;
    /// The header's notice lines joined by line breaks.
    QString Text;
};

/// "Import BSB Charts" for charts of other publishers: lists the ".KAP" charts of a folder with their chart names,
/// starting from the home folder each time it is shown.
class TImportBSBDlg : public TImportMapDlg {
    Q_OBJECT
public:
    explicit TImportBSBDlg(QWidget* parent = nullptr);

    bool Execute();
    /// The notices of the listed charts.
    std::vector<TBSBNotice> Notices() const;
    int GetChartCount() const { return int(Maps().size()); }
    /// Null out of range.
    const TCvnMapInfo* GetChart(int index) const;
};
