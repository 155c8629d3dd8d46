#pragma once

#include "core/ui/dialog.h"
#include "maplibrary/ui/library_panel.h"

class QCheckBox;

/// The map library as a tool window.
class TCvnLibForm : public TToolWindow {
    Q_OBJECT
public:
    TCvnLibForm(TMapLibrary& library, QWidget* parent);

    TMapLibraryPanel& Panel() const { return *panel_; }

private:
    TMapLibraryPanel* panel_;
};

/// The map library for picking one map. It is locked against editing until the user says otherwise.
class TOpenMapDlg : public TDialog {
    Q_OBJECT
public:
    TOpenMapDlg(TMapLibrary& library, QWidget* parent);
    /// Keeps the widths of the columns for the next time.
    ~TOpenMapDlg() override;

    TMapLibraryPanel& Panel() const { return *panel_; }
    /// The "Lock Folders and Maps" box, which the program keeps as the user left it from one use to the next.
    bool Locked() const;
    void SetLocked(bool locked);

    /// While a name is being typed, OK ends the typing with the new name and Cancel with the old one; the dialog
    /// stays open.
    void accept() override;
    void reject() override;

private:
    TMapLibraryPanel* panel_;
    QCheckBox* lock_;
};
