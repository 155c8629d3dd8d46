#pragma once

#include "maplibrary/import/ui/import_map_dialog.h"

/// "Import BSB Charts" for charts of other publishers: lists the ".KAP" charts of a folder with their chart names,
/// starting from the home folder each time it is shown.
class TImportBSBDlg : public TImportMapDlg {
    Q_OBJECT
public:
    explicit TImportBSBDlg(QWidget* parent = nullptr);

    bool Execute();
    int GetChartCount() const { return int(Maps().size()); }
    /// Null out of range.
    const TCvnMapInfo* GetChart(int index) const;
};
