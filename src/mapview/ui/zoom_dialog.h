#pragma once

#include "core/ui/dialog.h"

class QSpinBox;

/// Asks for a raster map's zoom in percent.
class TCvnZoomDlg : public TDialog {
    Q_OBJECT
public:
    /// 1 is 100 %, which also stands in for a factor out of range.
    TCvnZoomDlg(QWidget* parent, double factor);

    double Factor() const;

private:
    QSpinBox* percent_;
};
