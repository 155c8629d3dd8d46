#pragma once

#include "core/ui/dialog.h"

class QCheckBox;
class TCvnIntEdit;

class TS57AdvancedDlg : public TDialog {
public:
    explicit TS57AdvancedDlg(QWidget* parent);

protected:
    void Apply() override;

private:
    QCheckBox* rawData_;
};

/// Edits `EncScaleFactors`.
class TS57TestDlg : public TDialog {
public:
    explicit TS57TestDlg(QWidget* parent);

protected:
    void Apply() override;

private:
    TCvnIntEdit* covered_;
    TCvnIntEdit* other_;
};

/// When the last run ended while it was opening a cell, offers to pass that cell over from now on.
void CheckEncCrashMarker();
