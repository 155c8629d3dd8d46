#pragma once

#include <QWidget>

#include <array>
#include <optional>

#include "core/types.h"

class QComboBox;
class QGridLayout;
class QLabel;
class TCvnFloatEdit;

/// One angle in the fields "DegEdit", "MinEdit" and "SecEdit", with the hemisphere list "NSEWCombo" if asked for.
class TDMSEdit : public QWidget {
    Q_OBJECT
public:
    explicit TDMSEdit(QWidget* parent = nullptr);

    /// Degrees. Throws ECorvane when a field is empty.
    double GetValue() const;
    void SetValue(double degrees);
    void SetNSEW(TDMS_NSEW hemispheres);
    /// Whether the fields have headings.
    void SetDMSLabel(bool shown);

signals:
    void OnChange();

private:
    std::array<QLabel*, 3> headings_;
    std::array<TCvnFloatEdit*, 3> fields_;
    QComboBox* hemisphereCombo_;
    TDMS_NSEW hemispheres_ = TDMS_NSEW::None;
    double value_ = 0;
};

/// A position, shown in the display datum: "LatDegEdit", "LatMinEdit", "LatSecEdit" and "NSCombo" above "LongDegEdit",
/// "LongMinEdit", "LongSecEdit" and "EWCombo".
class TLatLongEdit : public QWidget {
    Q_OBJECT
public:
    explicit TLatLongEdit(QWidget* parent = nullptr);

    /// On WGS84: exactly what was set, unless the user changed a field. Throws ECorvane when the fields hold no
    /// position.
    TLatLong GetPosition() const;
    void SetPosition(const TLatLong& position);
    /// The fields show 0°, 0° as they stand, on whatever datum they are shown: a frame that was never given a place.
    bool ShowsNoPlace() const;

    /// The fields as a text for the clipboard.
    QString GetPositionText() const;
    /// Takes such a text as if it had been typed. Throws ECorvane.
    void SetPositionText(const QString& text);

signals:
    void OnChange();

private:
    struct TRow {
        std::array<TCvnFloatEdit*, 3> Fields;
        QComboBox* Hemisphere;
    };

    TRow AddRow(QGridLayout& grid, TDMS_NSEW hemispheres);
    void ShowInFields(const TLatLong& shown);
    void FieldChanged();

    TRow latitude_;
    TRow longitude_;
    /// What `SetPosition` gave, for as long as the fields stand for it.
    std::optional<TLatLong> unedited_;
};
