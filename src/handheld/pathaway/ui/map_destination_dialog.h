#pragma once

#include "core/ui/dialog.h"

class QComboBox;
class QLineEdit;

/// Asks for the PathAway folder of the handheld and the name under which a map goes there.
class TPathawayMapDestDlg : public TDialog {
public:
    explicit TPathawayMapDestDlg(QWidget* parent);

    void AddFolder(const QString& name);
    void SelectFolder(const QString& name);
    QString GetFolder() const;
    void SetMapName(const QString& name);
    QString GetMapName() const;

private:
    QComboBox* folders_;
    QLineEdit* name_;
};
