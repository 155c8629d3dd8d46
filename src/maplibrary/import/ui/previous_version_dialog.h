#pragma once

#include "core/ui/dialog.h"
#include "maplibrary/import/previous_version.h"

class QCheckBox;
class QLabel;

/// "Import Libraries From Previous Version": offers each library that the previous version left, ticked, and
/// imports the ticked ones on OK.
class TImportCvn3Dlg : public TDialog {
    Q_OBJECT
public:
    TImportCvn3Dlg(QWidget* parent, TPreviousVersionImports imports, QString commonFilesFolder = {});

    /// Looks the libraries up, shows the dialog and gives whether it closed with OK (after the imports ran).
    bool Execute();
    /// Shown over the picture while the imports run.
    void ShowStatus(const QString& text);

protected:
    void Apply() override;

private:
    void RunImports();

    TPreviousVersionImports imports_;
    QString commonFilesFolder_;
    TPreviousVersionData found_;
    QLabel* label1_;
    QLabel* label2_;
    QLabel* logo_;
    QLabel* status_;
    QCheckBox* mapsCheck_;
    QCheckBox* waypointsCheck_;
    QCheckBox* routesCheck_;
    QCheckBox* tracksCheck_;
    QCheckBox* elevationsCheck_;
};
