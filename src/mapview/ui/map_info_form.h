#pragma once

#include "core/ui/dialog.h"

class QPlainTextEdit;
class TCvnMap;

/// Shows the information text of whichever map the view has open.
class TMapInfoForm : public TToolWindow {
    Q_OBJECT
public:
    TMapInfoForm(TCvnMap& view, QWidget* parent);

    /// Stands until the map or its information changes.
    void SetInfoText(const QString& text);

private:
    QPlainTextEdit* memo_;
};
