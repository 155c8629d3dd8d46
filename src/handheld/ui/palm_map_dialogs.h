#pragma once

#include <functional>

#include "core/ui/dialog.h"
#include "handheld/palm/palm_bitmap.h"
#include "handheld/ui/palm_map_options.h"

class QComboBox;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QSpinBox;
class QStandardItemModel;

/// "Palm Map Preview": a prepared map as the organiser will show it, zoom level by zoom level, with its colour
/// adjustment, pixel format, compression and zoom levels. OK rewrites its CPB file.
class TPalmMapDlg : public TDialog {
    Q_OBJECT
public:
    explicit TPalmMapDlg(QWidget* parent);

    void SetMap(const TPalmMapRec& map) { map_ = map; }
    /// The entry with the settings and size of the file as OK saved it.
    const TPalmMapRec& Map() const { return map_; }
    /// False without a map, or when the user cancelled.
    bool Execute();
    /// Whether the map is still the organiser's, asked at OK: another program may delete it while the dialog is open,
    /// and OK then leaves its file alone and tells the user.
    std::function<bool()> StillListed;

    const TPalmBmp& Bitmap() const { return bitmap_; }

protected:
    void Apply() override;

private:
    void FillZoomCombo(int keep);
    void ShowZoomLevel();
    void Update();
    void AdjustmentChanged();
    void DrawCurve();
    void Repaint();
    void Changed();

    TPalmMapRec map_;
    TPalmBmp bitmap_;
    QImage section_;
    QImage sixteen_;
    QLabel* picture_;
    QSlider* gamma_;
    QSlider* contrast_;
    QSlider* brightness_;
    QLabel* gammaLabel_;
    QLabel* curve_;
    QComboBox* zoom_;
    QSlider* palmGamma_;
    QLabel* palmGammaLabel_;
    QPushButton* updateButton_;
    PalmMapOptions::TMapOptionRows mapOptions_;
    bool filling_ = false;
};

/// "Prepare Map Selection for Mobile Device": the name under which a selected map area goes to the organiser.
class TPalmExportMapDlg : public TDialog {
    Q_OBJECT
public:
    /// `maps`: the organiser's maps, listed. `takenNames`: every name in use in the data folder (`MapNamesInUse`),
    /// which the proposal avoids and which OK replaces only after asking.
    TPalmExportMapDlg(QWidget* parent, const std::vector<TPalmMapRec>& maps, const QStringList& takenNames);

    /// Set before, with the proposal; read after, with what was entered.
    QString MapName;

protected:
    void showEvent(QShowEvent* event) override;
    void Apply() override;

private:
    QLineEdit* nameEdit_;
    QStringList takenNames_;
};
