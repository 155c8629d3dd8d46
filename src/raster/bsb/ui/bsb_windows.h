#pragma once

#include "core/ui/dialog.h"
#include "core/ui/progress_form.h"

class QCheckBox;
class QHBoxLayout;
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

/// The row under a window's list of a chart's places: a box, checked, that shows them on the chart, and the button that
/// opens the guide at the window's topic, as F1 in the window does.
struct TShowOnChartRow {
    QCheckBox* Show;
    QHBoxLayout* Row;
};
TShowOnChartRow MakeShowOnChartRow(QWidget& window, const QString& caption, int helpContext);
