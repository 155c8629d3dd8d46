#pragma once

#include "core/ui/dialog.h"
#include "vector/vmi/data_set_options.h"

class QCheckBox;
class QListWidget;
class TColorButton;

/// The landmark classes and road colours of one street data set. It keeps no hold on the options, which belong to a
/// map that another may replace while the dialog is up.
class TGmfDataSetDialog : public TDialog {
    Q_OBJECT
public:
    /// The help context 2795 is that of a map, any other that of an overlay.
    TGmfDataSetDialog(QWidget* parent, const TGmfDataSetOptions& options, int helpContext);

    /// What the controls show, into options of the same data set.
    void WriteTo(TGmfDataSetOptions& options) const;

private:
    QCheckBox* overrideLandmarks_;
    QListWidget* landmarks_;
    QCheckBox* overrideColors_;
    std::vector<TColorButton*> colorButtons_;
    QCheckBox* autoQuery_;
};

/// On OK, the choices reach the options only while `owner`, whose map holds them, is still there; true then.
bool EditDataSetOptions(QWidget* parent, TGmfDataSetOptions& options, int helpContext, const QObject& owner);
