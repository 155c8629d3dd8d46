#pragma once

#include "core/ui/dialog.h"
#include "vector/vmi/data_set_options.h"

class QCheckBox;
class QListWidget;
class TColorButton;

/// The landmark classes and road colours of one street data set. OK stores them in the options.
class TGmfDataSetDialog : public TDialog {
    Q_OBJECT
public:
    /// The help context 2795 is that of a map, any other that of an overlay.
    TGmfDataSetDialog(QWidget* parent, TGmfDataSetOptions& options, int helpContext);

protected:
    void Apply() override;

private:
    TGmfDataSetOptions& options_;
    QCheckBox* overrideLandmarks_;
    QListWidget* landmarks_;
    QCheckBox* overrideColors_;
    std::vector<TColorButton*> colorButtons_;
    QCheckBox* autoQuery_;
};

bool EditDataSetOptions(QWidget* parent, TGmfDataSetOptions& options, int helpContext);
