#pragma once

#include "core/ui/dialog.h"
#include "maplibrary/ui/library_panel.h"

/// The map library as a tool window.
class TCvnLibForm : public TToolWindow {
    Q_OBJECT
public:
    TCvnLibForm(TMapLibrary& library, QWidget* parent);

    TMapLibraryPanel& Panel() const { return *panel_; }

private:
    TMapLibraryPanel* panel_;
};

/// The map library for picking one map, which changes nothing in it.
class TOpenMapDlg : public TDialog {
    Q_OBJECT
public:
    TOpenMapDlg(TMapLibrary& library, QWidget* parent);
    /// Keeps the widths of the columns for the next time.
    ~TOpenMapDlg() override;

    TMapLibraryPanel& Panel() const { return *panel_; }

    /// With no map chosen, asks whether to choose again (Retry) or to give up (Abort, which closes as Cancel).
    void accept() override;

private:
    TMapLibraryPanel* panel_;
};
