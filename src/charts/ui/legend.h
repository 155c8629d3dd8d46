#pragma once

#include "core/ui/dialog.h"

/// What the colours, lines and symbols of a chart mean, drawn as the present settings draw them.
class TEncLegendDlg : public TDialog {
public:
    explicit TEncLegendDlg(QWidget* parent);
};
