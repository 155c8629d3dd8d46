#pragma once

#include "core/ui/dialog.h"

class QCheckBox;
class QLineEdit;
class QRadioButton;

/// The .LOC association and the folder that downloaded caches go to.
class TGeocachingDialog : public TDialog {
public:
    explicit TGeocachingDialog(QWidget* parent);

    /// On OK, stores the settings and claims or gives up the .LOC files.
    bool Execute();

protected:
    void Apply() override;

private:
    QCheckBox* associateCheck_;
    QCheckBox* checkAssociationsCheck_;
    QRadioButton* currentFolderRadio_;
    QRadioButton* otherFolderRadio_;
    QLineEdit* folderEdit_;
};
