#pragma once

#include "charts/presentation/enc_settings.h"
#include "core/ui/dialog.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QSpinBox;
class TColorButton;
class TCvnAltEdit;

/// Edits how charts are presented and how a queried object is shaded.
class TS57SettingsDlg : public TDialog {
public:
    /// With `onApply` there is an Apply button, which stores the settings and then calls it.
    explicit TS57SettingsDlg(QWidget* parent, std::function<void()> onApply = {});

protected:
    void Apply() override;

private:
    struct TDepthField {
        double TEncDisplaySettings::*Value;
        TCvnAltEdit* Edit;
        /// The edit shows whole units. While it still shows these metres, the exact stored depth is kept.
        double Shown;
    };
    struct TShadeField {
        QColor TEncQueryShading::*Value;
        TColorButton* Colour;
        QSpinBox* Opacity;
    };

    QGroupBox* MakeDisplayGroup();
    QLayout* MakeDepthRows();
    QLayout* MakeSwitches();
    QGroupBox* MakeShadingGroup();
    void AddShade(QFormLayout& form, QColor TEncQueryShading::*value, const QString& name, const QString& colourCaption,
                  const QString& opacityCaption);
    QSpinBox* MakeShadingSpin(const QString& name, int maximum);
    void ShowDepths();
    void ShowShading(const TEncQueryShading& shading);
    TEncDisplaySettings EnteredDisplay() const;
    TEncQueryShading EnteredShading() const;
    void PaintDepthBands(QPainter& painter, const QWidget& box) const;
    void PaintShading(QPainter& painter, const QWidget& box) const;

    TEncDisplaySettings display_ = TEncDisplaySettings::Load();
    QComboBox* colourTable_;
    QComboBox* symbols_;
    QComboBox* units_;
    std::vector<TDepthField> depths_;
    std::vector<std::pair<bool TEncDisplaySettings::*, QCheckBox*>> switches_;
    std::vector<TShadeField> shades_;
    QSpinBox* lineWidth_;
    QSpinBox* pointRadius_;
};
