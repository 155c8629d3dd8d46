/*
 * Declares a dialog in which the chosen source decides whether host and port can be typed, and
 * `Apply` stores the outcome.
 */
#pragma once

#include "core/ui/dialog.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;

/// Edits the stored source of DGPS corrections.
class TDGPSDlg : public TDialog {
    Q_OBJECT
public:
    explicit TDGPSDlg(QWidget* parent);

protected:
    void Apply() override;

private:
    void ListSources();
    void SourceChanged();

    QComboBox* source_;
    QLineEdit* host_;
    QSpinBox* port_;
    QCheckBox* connectOnStartup_;
};
