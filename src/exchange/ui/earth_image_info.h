#pragma once

#include "core/ui/dialog.h"

class QCheckBox;
class QLineEdit;

/// Asks for the name of a view of the globe to keep as a map, and whether to open it.
class TImageInfoForm : public TDialog {
public:
    TImageInfoForm(QWidget* parent, const QString& title);

    QString ImageName() const;
    bool OpenImage() const;

protected:
    void Apply() override;

private:
    QLineEdit* nameEdit_;
    QCheckBox* openCheck_;
};
