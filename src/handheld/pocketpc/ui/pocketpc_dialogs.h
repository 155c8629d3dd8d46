#pragma once

#include "core/ui/dialog.h"

class QLineEdit;
class QTreeWidget;
class TCvnMap;

/// Names the selected area of the map view and writes it, in a handheld's small tiles, among the maps prepared for
/// the Pocket PC.
class TPPCMapUploadDlg : public TDialog {
public:
    TPPCMapUploadDlg(QWidget* parent, TCvnMap* view, QString folder);

    /// False at once without a map view; else shows the dialog and gives whether a map was written.
    bool ListMapFiles();
    QLineEdit& NameEdit() const { return *nameEdit_; }
    void accept() override;

private:
    TCvnMap* view_;
    QString folder_;
    QTreeWidget* maps_;
    QLineEdit* nameEdit_;
};

/// Asks whether the Pocket PC's 2002 application is to become the Windows Mobile 5 one.
class TCvnPPCConversionDlg : public TDialog {
public:
    explicit TCvnPPCConversionDlg(QWidget* parent);
};
