#pragma once

#include "core/ui/dialog.h"

class TColorButton;
class TDatum;
class TLineWidthBox;

/// The pen of the drawing tool.
class TCvnDrawDlg : public TDialog {
public:
    explicit TCvnDrawDlg(QWidget* parent);

protected:
    void Apply() override;

private:
    TLineWidthBox* width_;
    TColorButton* color_;
};

/// Works out today's magnetic variation at a position.
class TMagVarForm : public TToolWindow {
public:
    explicit TMagVarForm(QWidget* parent);
};

/// Shows the parameters of a datum.
class TDatumInfoDlg : public TDialog {
public:
    TDatumInfoDlg(QWidget* parent, const TDatum& datum);
};
