#pragma once

#include "core/ui/dialog.h"
#include "core/ui/progress_form.h"

class QSpinBox;

/// Shown while a folder of charts is read.
class TBSBProgressForm : public TProgressForm {
public:
    explicit TBSBProgressForm(QWidget* owner = nullptr);

    void SetFileName(const QString& fileName);
};

/// Edits `KappThresholds`.
class TKappCalibrationSetupDlg : public TDialog {
public:
    explicit TKappCalibrationSetupDlg(QWidget* parent = nullptr);

protected:
    void Apply() override;

private:
    QSpinBox* linearEdit_;
    QSpinBox* quadraticEdit_;
    QSpinBox* cubicEdit_;
};
