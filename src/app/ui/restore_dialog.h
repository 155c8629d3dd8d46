#pragma once

#include "core/ui/dialog.h"

class QCheckBox;

/// Asks which kinds of data a restore replaces.
class TRestoreDlg : public TDialog {
public:
    explicit TRestoreDlg(QWidget* parent);

    QStringList Extensions() const;

private:
    std::vector<std::pair<QCheckBox*, QString>> kinds_;
};
