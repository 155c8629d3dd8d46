#pragma once

#include "core/geo/lat_long_box.h"
#include "core/ui/dialog.h"
#include "marine/grib/grib_request.h"

class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QSpinBox;

/// Composes a request for a forecast, and hands it to the user's mail program.
class TGribRequestDlg : public TDialog {
public:
    TGribRequestDlg(QWidget* parent, const TLatLongBox& area);

protected:
    void Apply() override;

private:
    /// Whole degrees beside their hemisphere, the positive one first.
    struct TEdge {
        QSpinBox* Degrees = nullptr;
        QComboBox* Hemisphere = nullptr;

        int Value() const;
        void SetValue(int degrees, bool negative) const;
    };

    TEdge AddEdge(QFormLayout& form, const QString& name, const QString& caption, bool isLatitude);
    const TGribRequestType& Type() const;
    void ShowType();
    void ShowArea(const TRequestArea& area);

    TRequestArea selected_;
    QComboBox* type_;
    QComboBox* region_;
    TEdge north_;
    TEdge south_;
    TEdge west_;
    TEdge east_;
    QDoubleSpinBox* spacing_;
    QDoubleSpinBox* every_;
    QDoubleSpinBox* days_;
    QLineEdit* address_;
};
