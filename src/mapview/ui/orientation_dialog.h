/*
 * Declares the dialog for the map's orientation, which edits an object that its caller owns.
 */
#pragma once

#include "core/ui/dialog.h"

class QButtonGroup;
class TCvnFloatEdit;
class TCvnIntEdit;
class TMapOrientation;

class TCvnOrientationDlg : public TDialog {
    Q_OBJECT
public:
    TCvnOrientationDlg(TMapOrientation& orientation, QWidget* parent);

protected:
    void Apply() override;

private:
    void AddMethods();
    void AddSettings();
    QPushButton* MakeStepButton(const QString& objectName, const QString& caption, double degrees);

    /* Apply writes to it, so it must outlive the dialog. */
    TMapOrientation& orientation_;
    QButtonGroup* methods_;
    TCvnFloatEdit* courseEdit_;
    /* Null until AddSettings runs in the constructor. */
    TCvnFloatEdit* toleranceEdit_ = nullptr;
    TCvnIntEdit* intervalEdit_ = nullptr;
};
