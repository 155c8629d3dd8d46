#pragma once

#include "core/ui/dialog.h"

class QComboBox;
class QSpinBox;

/// Asks for the zone of UTM coordinates that come without one.
class TUTMZoneDlg : public TDialog {
    Q_OBJECT
public:
    /// Shown when the dialog opens, and changed by OK.
    int Zone = 0;
    bool South = false;

    explicit TUTMZoneDlg(QWidget* parent);

protected:
    void showEvent(QShowEvent* event) override;
    void Apply() override;

private:
    QSpinBox* zoneEdit_;
    QComboBox* hemisphereCombo_;
};
