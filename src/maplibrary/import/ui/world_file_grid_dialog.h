#pragma once

#include "core/ui/dialog.h"
#include "maplibrary/import/world_file_grids.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QSpinBox;

/// "TIFF / TFW Grid": the grid, zone, datum and scale of a world file that gives only its six numbers.
class TTFWInfoForm : public TDialog {
    Q_OBJECT
public:
    explicit TTFWInfoForm(QWidget* parent = nullptr);

    int Scale = 0;
    bool UseForAll = false;

    /// Keeps a copy and selects its grid; null discards it.
    void SetProjection(const TProjection* projection);
    /// Keeps a copy; null gives WGS84.
    void SetDatum(const TDatum* datum);
    void SetShowUseForAll(bool show);
    /// After OK: a new projection of the chosen grid on the chosen datum.
    std::shared_ptr<const TProjection> Projection() const { return projection_; }
    const TDatum& Datum() const { return datum_; }
    /// The answer as the import keeps it.
    TGridAnswer Answer() const { return {projection_, datum_, Scale, UseForAll}; }

    /// Chooses the grid of this code, or the user grid of this name, as the list does.
    void SelectGrid(int code, const QString& userGrid = {});
    void SetZone(int zone, bool south);
    void SetFrenchZone(int zone);

protected:
    void showEvent(QShowEvent* event) override;
    void Apply() override;

private:
    int SelectedCode() const;
    void GridChosen();
    void ChooseDatumClicked();
    /// The UTM items differ only in the datum their names give: the item that names the chosen datum is selected.
    void SelectGridNamingDatum();
    void ShowDatum();

    std::shared_ptr<const TProjection> projection_;
    TDatum datum_;
    QComboBox* projectionCombo_;
    QSpinBox* zoneSpin_;
    QComboBox* nsCombo_;
    QComboBox* frenchZoneCombo_;
    QLabel* datumLabel_;
    QCheckBox* scaleCheck_;
    QSpinBox* scaleEdit_;
    QCheckBox* globalCheck_;
};

/// Asks the grid of a world file that names none, starting from `current`; nothing when the user cancels. Without
/// `offerUseForAll` the answer serves this one image.
std::optional<TGridAnswer> AskWorldFileGrid(QWidget* parent, const TGridAnswer& current, bool offerUseForAll);
