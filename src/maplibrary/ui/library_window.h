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

/// The map library for picking one map. It changes nothing in the library until the user unlocks it.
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
    /// stays open. With no map chosen, OK asks whether to choose again (Retry) or to give up (Abort, which closes as
    /// Cancel).
    void accept() override;
    void reject() override;

private:
    TMapLibraryPanel* panel_;
    QCheckBox* lock_;
};
