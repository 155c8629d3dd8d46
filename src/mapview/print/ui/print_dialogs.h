#pragma once

#include "core/types.h"
#include "core/ui/dialog.h"
#include "mapview/print/printout.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPrinter;
class QRadioButton;
class TCvnFloatEdit;
class TCvnIntEdit;
class TDMSEdit;

/// How a raster map is printed.
class TCvnPrintDlg : public TDialog {
public:
    /// `fitScale` gives the smallest denominator at which the map fits the printer's paper; 0 when it has no scale.
    TCvnPrintDlg(QWidget* parent, QPrinter& printer, std::function<qint64()> fitScale);

    TPrintOptions Options() const;

protected:
    void Apply() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void AddScaleGroup();
    bool ScaleFits() const;
    bool CancelHasFocus() const;
    /// Tells the user why, and gives the field the smallest scale that fits, and the focus.
    void RefuseScale();
    void AddDetailGroup();
    void PaperChanged();
    /// Whether the scale would fit the paper turned the other way.
    bool FitsTurned(qint64 scale) const;

    QPrinter& printer_;
    std::function<qint64()> fitScale_;
    /// A scale that the user typed and the paper refused, and what the field shows instead until other paper takes it.
    struct TRefusedScale {
        qint64 Wanted;
        qint64 Shown;
    };
    std::optional<TRefusedScale> refused_;
    bool refusing_ = false;
    QRadioButton* scaleRadioButton_ = nullptr;
    TCvnIntEdit* scaleEdit_ = nullptr;
    QComboBox* reductionComboBox_ = nullptr;
    TCvnFloatEdit* wpScaleEdit_ = nullptr;
};

/// How a vector map is printed.
class TVectorPrintDlg : public TDialog {
public:
    /// A `scale` above 1000 starts the override at that denominator; otherwise the override starts off and its field
    /// offers `fitScale`, at which the area fills the page. Without `draftAllowed` the draft box stays clear and
    /// disabled.
    TVectorPrintDlg(QWidget* parent, QPrinter& printer, qint64 scale, qint64 fitScale, bool draftAllowed = true);

    TPrintOptions Options() const;

private:
    bool IsDraft() const;
    void EnableFields();

    QCheckBox* draftCheckBox_;
    QCheckBox* scaleCheckBox_;
    TCvnIntEdit* scaleEdit_;
};

/// How far apart the lines of a printed grid are. The interval is in metres, or an angle for latitude and longitude.
class TGridSpacingDlg : public TDialog {
public:
    /// `interval` is in grid units.
    TGridSpacingDlg(QWidget* parent, DisplayGrid grid, double interval);

    /// Metres of paper: two centimetres, or half an inch for a user of other units.
    static double UsualSpacing();

    const TPrintGridOptions& Options() const { return options_; }

protected:
    void Apply() override;

private:
    QWidget* MakeIntervalEdit(double interval);
    QWidget* MakeSpacingEdit();
    double EnteredInterval() const;

    TPrintGridOptions options_;
    /// Metres of paper in the unit that the spacing is shown in.
    double spacingUnit_ = 0;
    QRadioButton* intervalRadioButton_;
    TCvnFloatEdit* spacingEdit_ = nullptr;
    /// One of these two is null.
    TCvnFloatEdit* intervalEdit_ = nullptr;
    TDMSEdit* intervalDMSEdit_ = nullptr;
    QCheckBox* labelGridCheckBox_;
};

/// The scale of a picture of an area for a handheld, and so its size in pixels. Its texts are English only, as the
/// handheld's own are.
class TPalmScaleDlg : public TDialog {
public:
    /// The corners of the area, in either order.
    TPalmScaleDlg(QWidget* parent, int scale, const TLatLong& corner1, const TLatLong& corner2);

    /// The scale accepted, or the one given until OK.
    int Scale() const { return scale_; }
    /// The picture's size at `Scale`, in screen pixels.
    QSize ImageSize() const { return ImageSizeAt(scale_); }
    /// Empty for a scale of 0 or less.
    QSize ImageSizeAt(int scale) const;

protected:
    void Apply() override;

private:
    void ShowImageSize();

    /// Metres across the area along its middle parallel, and down it along its middle meridian.
    QSizeF ground_;
    int scale_;
    TCvnIntEdit* scaleEdit_;
    QLabel* widthLabel_;
    QLabel* heightLabel_;
};
