/*
 * Asks the user how a map or an image is to be scaled, and hands the answers back as print
 * options, grid options or a plain scale. The constructors build the fields and set their starting
 * values. The two print dialogs read their options straight from the controls, while the grid and
 * PDA dialogs store theirs in `Apply`. An `Apply` that refuses a value throws `ECancelled`. Scales
 * are denominators throughout, so a larger number means a smaller picture, and a map fits the page
 * at its fitting scale or any number above it.
 */
#include "mapview/print/ui/print_dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QPageLayout>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>

#include "core/geo/great_circle.h"
#include "core/translate.h"
#include "core/ui/help_button.h"
#include "core/ui/message_box.h"
#include "core/units/display_settings.h"
#include "core/units/measurement_text.h"
#include "geodesy/entry/angle_edits.h"
#include "geodesy/entry/number_edits.h"
#include "mapview/paint/map_projection.h"
#include "mapview/print/ui/printer_row.h"
#include "platform/numbers.h"

namespace {

constexpr int PrintMapHelp = 190;
constexpr int PrintOptionsHelp = 192;
constexpr int PalmScaleHelp = 2927;
// A denominator, so the largest scale is the smallest number that is taken for one.
constexpr int LargestScale = 1000;
constexpr double MostWaypointScaling = 100;
constexpr double Centimetre = 0.01;

// The text is a rounded percentage; the number beside it is what counts, and ends up as
// `TPrintOptions::Reduction`. Thus 7 stands beside 15 %, though one pixel in seven is nearer 14.
constexpr std::pair<const char*, int> MapDetails[] = {{"100 %", 1},  {"  50 %", 2}, {"  33 %", 3}, {"  25 %", 4},
                                                      {"  20 %", 5}, {"  15 %", 7}, {"  10 %", 10}};

// The field holds 64 bits, the options an int. Without the clamp a large entry would wrap:
// 4294967297 would turn into 1. Here it becomes INT_MAX, and a negative entry 0.
int ScaleIn(const TCvnIntEdit& edit) {
    return static_cast<int>(std::clamp<qint64>(edit.Value(), 0, INT_MAX));
}

// The row has no parent yet: the caller must put it into a form, which then owns it.
QLayout* ScaleField(TCvnIntEdit* edit) {
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel("1:", edit->parentWidget()));
    row->addWidget(edit, 1);
    return row;
}

TPrinterRow* AddPrinterRow(TDialog& dialog, QPrinter& printer) {
    auto* row = Make<TPrinterRow>(&dialog, "PrinterRow", printer);
    dialog.AddForm()->addRow(Translate("Print.Printer", "Printer:"), row);
    return row;
}

bool IsMetric() {
    return DistanceUnits.Get() == TUnitSystem::Metric;
}

/// Metres along the parallel between two longitudes, as the shortest line between its ends. From half a turn on,
/// that line would run the other way round the earth, or be nothing for a whole turn, so the parallel is taken in
/// quarters.
double ParallelMetres(double latitude, double longitude1, double longitude2) {
    const double span = longitude2 - longitude1;
    // A span of 200 degrees is cut into 3 pieces of about 67; in one piece it would be measured as
    // the 160 degrees the other way round. A whole turn makes 4 pieces of 90. The span keeps its
    // sign, so longitudes given from east to west step westwards and add up to the same length.
    const int pieces = std::abs(span) < 180 ? 1 : Ceil(std::abs(span) / 90);
    double metres = 0;
    for (int i = 0; i < pieces; ++i) {
        metres +=
            SolveGeodesic({latitude, longitude1 + span * i / pieces}, {latitude, longitude1 + span * (i + 1) / pieces})
                .Distance;
    }
    return metres;
}

}  // namespace

// `fitScale` is called again whenever the paper may have changed, and `FitsTurned` turns the
// printer just before calling it. It must therefore work from the printer's present page layout
// and not from a remembered result.
TCvnPrintDlg::TCvnPrintDlg(QWidget* parent, QPrinter& printer, std::function<qint64()> fitScale)
    : TDialog(parent, "CvnPrintDlg", Translate("G07430", "Print Map")),
      printer_(printer),
      fitScale_(std::move(fitScale)) {
    connect(AddPrinterRow(*this, printer), &TPrinterRow::OnChange, this, &TCvnPrintDlg::PaperChanged);
    AddScaleGroup();
    AddDetailGroup();
    AddHelpButton(*this, PrintMapHelp);
    Buttons()->button(QDialogButtonBox::Ok)->setText(Translate("G07490", "&Print"));
    Buttons()->button(QDialogButtonBox::Cancel)->setText(Translate("G07510", "Cancel"));
    // Comes last because it writes to the scale field, which `AddScaleGroup` makes. As "Fit to
    // page" is checked at the start, this puts the fitting scale into the field.
    PaperChanged();
}

void TCvnPrintDlg::AddScaleGroup() {
    auto* fit = Make<QRadioButton>(this, "PageRadioButton", Translate("G07440", "Fit to page"));
    scaleRadioButton_ = Make<QRadioButton>(this, "ScaleRadioButton", Translate("G07450", "Print to scale"));
    scaleEdit_ = Make<TCvnIntEdit>(this, "ScaleEdit");
    QFormLayout* form = AddForm(Translate("F0200030", "Scale"));
    form->addRow(fit);
    form->addRow(scaleRadioButton_, ScaleField(scaleEdit_));
    fit->setChecked(true);
    // Without a positive fitting scale there is nothing to compare an entry with, so only "Fit to
    // page" can be chosen.
    scaleRadioButton_->setEnabled(fitScale_() > 0);
    // Done by hand, since `toggled` tells only of later changes.
    scaleEdit_->setEnabled(false);
    connect(scaleRadioButton_, &QRadioButton::toggled, scaleEdit_, &QWidget::setEnabled);
    scaleEdit_->installEventFilter(this);
}

/// The scale is checked as the user leaves its field for another control of the dialog. Focus that goes to another
/// window, the message among them, is no leaving; Return in the field is checked by `Apply`.
bool TCvnPrintDlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == scaleEdit_ && event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        const bool leaves = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                            reason == Qt::MouseFocusReason || reason == Qt::ShortcutFocusReason;
        if (leaves && !ScaleFits()) {
            // After the focus has gone, so that the field can take it back; not called once the dialog is gone. A
            // click on a button is the button's: Print checks the scale itself, and Fit to page, Setup... and Help
            // need none, so a message there would only swallow the click.
            // The focus has gone to the widget clicked by the time the field hears of it.
            const bool clickedButton =
                reason == Qt::MouseFocusReason && qobject_cast<QAbstractButton*>(QApplication::focusWidget());
            if (!clickedButton) {
                QMetaObject::invokeMethod(
                    this,
                    [this] {
                        // Asked again because this runs later: Print may have refused the scale
                        // and replaced it in the meantime, or the focus may have come to rest on
                        // Cancel.
                        if (!ScaleFits() && !CancelHasFocus()) RefuseScale();
                    },
                    Qt::QueuedConnection);
            }
        }
    }
    return TDialog::eventFilter(watched, event);
}

/// A user who leaves the field for Cancel is not told what would not have fitted.
bool TCvnPrintDlg::CancelHasFocus() const {
    const QWidget* cancel = Buttons()->button(QDialogButtonBox::Cancel);
    return cancel && cancel->hasFocus();
}

bool TCvnPrintDlg::ScaleFits() const {
    // If the page takes 1:50000 at best, 60000 passes and 40000 does not. Under "Fit to page" the
    // number in the field is not used, so it passes whatever it is.
    return !scaleRadioButton_->isChecked() || scaleEdit_->Value() >= fitScale_();
}

void TCvnPrintDlg::AddDetailGroup() {
    reductionComboBox_ = Make<QComboBox>(this, "ReductionComboBox");
    for (const auto& [text, factor] : MapDetails) reductionComboBox_->addItem(text, factor);
    wpScaleEdit_ = Make<TCvnFloatEdit>(this, "WPScaleEdit");
    wpScaleEdit_->SetValue(1);
    // Keeps the factor between 0, which leaves the icons out, and 100; an entry of 250 becomes
    // 100. Should `SetValue` signal a change in turn, the second run finds the value within the
    // range and stops there.
    connect(wpScaleEdit_, &TCvnFloatEdit::OnChange, this, [edit = wpScaleEdit_] {
        const double allowed = std::clamp(edit->Value(), 0.0, MostWaypointScaling);
        if (allowed != edit->Value()) edit->SetValue(allowed);
    });
    QFormLayout* form = AddForm(Translate("G07460", "Detail"));
    form->addRow(Translate("G07470", "Map Detail:"), reductionComboBox_);
    form->addRow(Translate("G07480", "Waypoint Scaling:"), wpScaleEdit_);
}

/// A scale that the user chose is kept while the paper takes it, one that was refused comes back once it does, and
/// one that the new paper cannot take is changed aloud.
void TCvnPrintDlg::PaperChanged() {
    const qint64 fit = fitScale_();
    if (!scaleRadioButton_->isChecked()) return scaleEdit_->SetValue(fit);
    const auto refused = std::exchange(refused_, std::nullopt);
    // Say 40000 was refused and 50000 shown instead. If the new paper fits at 35000 and the field
    // still shows 50000, the 40000 comes back. Any other number in the field was put there since
    // the refusal, and must not be overwritten by the old wish.
    if (refused && refused->Shown == scaleEdit_->Value() && refused->Wanted >= fit) {
        scaleEdit_->SetValue(refused->Wanted);
    } else if (scaleEdit_->Value() < fit) {
        // With 50000 chosen and a new fit of 70000, the field goes to 70000. It is set before the
        // message opens, so a check of the scale that runs meanwhile finds one that fits.
        scaleEdit_->SetValue(fit);
        ShowMessageBox(Translate("Print.ScaleChanged",
                                 "The map will not fit on this paper at the scale chosen.\nThe "
                                 "print scale is now %1, the largest that fits.")
                           .arg(FormatScale(fit)),
                       MessageKind::Information, QMessageBox::Ok);
    }
}

// Tries the other orientation on the printer itself, as `fitScale_` knows no other way to be
// asked. The guard turns it back on every way out, an exception included, and the comparison is
// finished before it does so.
bool TCvnPrintDlg::FitsTurned(qint64 scale) const {
    const QPageLayout::Orientation now = printer_.pageLayout().orientation();
    const auto putBack = qScopeGuard([&] { printer_.setPageOrientation(now); });
    printer_.setPageOrientation(now == QPageLayout::Portrait ? QPageLayout::Landscape : QPageLayout::Portrait);
    return scale >= fitScale_();
}

void TCvnPrintDlg::Apply() {
    // Print stops after a refusal even though the field then holds a scale that fits: the user
    // gets to see the new number before anything is printed at it.
    if (ScaleFits()) return;
    RefuseScale();
    throw ECancelled();
}

void TCvnPrintDlg::RefuseScale() {
    // Told once, whichever of the field and Print comes first.
    if (refusing_) return;
    // The message box handles events while it is open, so the check queued by `eventFilter` can
    // arrive in the middle of a refusal. The flag turns it away, and the guard clears the flag
    // even if something throws.
    refusing_ = true;
    const auto done = qScopeGuard([this] { refusing_ = false; });
    QApplication::beep();
    QString refusal = Translate("Print.InvalidScale", "Invalid Print Scale.\nThe image will not fit on a page");
    // By the time the orientation is read below, `FitsTurned` has put it back, so the advice names
    // the opposite of the paper now set.
    if (FitsTurned(scaleEdit_->Value())) {
        refusal += "\n\n" + (printer_.pageLayout().orientation() == QPageLayout::Portrait
                                 ? Translate("Print.FitsLandscape",
                                             "It fits on landscape paper: choose Landscape "
                                             "under Setup..., and the scale comes back.")
                                 : Translate("Print.FitsPortrait",
                                             "It fits on portrait paper: choose Portrait under "
                                             "Setup..., and the scale comes back."));
    }
    ShowMessageBox(refusal, MessageKind::Error, QMessageBox::Cancel);
    // The entry has to be saved before the next line overwrites it. `PaperChanged` needs both
    // numbers: the one to bring back, and the one by which it sees that the field was not touched.
    refused_ = {.Wanted = scaleEdit_->Value(), .Shown = fitScale_()};
    scaleEdit_->SetValue(refused_->Shown);
    scaleEdit_->setFocus();
}

TPrintOptions TCvnPrintDlg::Options() const {
    // No scale means fitted to the page. The grid is not asked for here and stays unset.
    return {.Scale = scaleRadioButton_->isChecked() ? std::optional(ScaleIn(*scaleEdit_)) : std::nullopt,
            .Reduction = reductionComboBox_->currentData().toInt(),
            .WaypointScaling = wpScaleEdit_->Value()};
}

TVectorPrintDlg::TVectorPrintDlg(QWidget* parent, QPrinter& printer, qint64 scale, qint64 fitScale, bool draftAllowed)
    : TDialog(parent, "VectorPrintDlg", Translate("Print.Options", "Print Options")) {
    AddPrinterRow(*this, printer);
    draftCheckBox_ = Make<QCheckBox>(this, "DraftCheckBox", Translate("Print.Draft", "Draft Quality"));
    scaleCheckBox_ = Make<QCheckBox>(this, "ScaleCheckBox", Translate("Print.OverrideScale", "Override Print Scale"));
    scaleEdit_ = Make<TCvnIntEdit>(this, "ScaleEdit");
    // A scale of 1000 or less counts as no override. With 0 passed and a fit of 250000, the box
    // starts clear and the field shows 250000; with 50000 passed, the box is ticked and the field
    // shows 50000.
    const bool overridden = scale > LargestScale;
    scaleCheckBox_->setChecked(overridden);
    scaleEdit_->SetValue(overridden ? scale : fitScale);
    QFormLayout* form = AddForm();
    form->addRow(draftCheckBox_);
    form->addRow(scaleCheckBox_, ScaleField(scaleEdit_));
    draftCheckBox_->setEnabled(draftAllowed);
    for (QCheckBox* box : {draftCheckBox_, scaleCheckBox_}) {
        connect(box, &QCheckBox::toggled, this, &TVectorPrintDlg::EnableFields);
    }
    // The boxes were set before they were connected, so the fields are brought into line once by
    // hand.
    EnableFields();
    AddHelpButton(*this, PrintOptionsHelp);
}

bool TVectorPrintDlg::IsDraft() const {
    // A tick counts only where a draft is allowed.
    return draftCheckBox_->isEnabled() && draftCheckBox_->isChecked();
}

void TVectorPrintDlg::EnableFields() {
    // A draft takes no scale of its own. The scale box is only disabled and keeps its tick, so
    // clearing the draft box brings the former choice back.
    scaleCheckBox_->setEnabled(!IsDraft());
    scaleEdit_->setEnabled(!IsDraft() && scaleCheckBox_->isChecked());
}

TPrintOptions TVectorPrintDlg::Options() const {
    // Any scale entered is printed; one of 0 or less is none.
    const bool toScale = scaleEdit_->isEnabled() && scaleEdit_->Value() > 0;
    // An enabled field already means that the override is ticked and no draft is wanted, as
    // `EnableFields` sees to both.
    return {.Scale = toScale ? std::optional(ScaleIn(*scaleEdit_)) : std::nullopt, .Draft = IsDraft()};
}

// `interval` is in the units of the grid, which for a latitude and longitude grid are seconds of
// arc. The grid goes into `options_` first because `MakeIntervalEdit` chooses its field by it.
TGridSpacingDlg::TGridSpacingDlg(QWidget* parent, DisplayGrid grid, double interval)
    : TDialog(parent, "GridSpacingDlg", Translate("G07300", "Grid Spacing")), options_{.Grid = grid} {
    auto* bySpacing = Make<QRadioButton>(this, "SpacingRadioButton", Translate("G07310", "Minimum Spacing"));
    QWidget* spacingField = MakeSpacingEdit();
    intervalRadioButton_ = Make<QRadioButton>(this, "IntervalRadioButton", Translate("G07320", "Interval"));
    QWidget* intervalField = MakeIntervalEdit(interval);
    labelGridCheckBox_ = Make<QCheckBox>(this, "LabelGridCheckBox", Translate("G07330", "Print Grid Labels"));

    QFormLayout* form = AddForm();
    form->addRow(bySpacing, spacingField);
    form->addRow(intervalRadioButton_, intervalField);
    form->addRow(labelGridCheckBox_);
    intervalRadioButton_->setChecked(true);
    labelGridCheckBox_->setChecked(true);
    // The interval is chosen at the start, and the button for spacing, never having been checked,
    // sends no signal that would disable its field.
    spacingField->setEnabled(false);
    connect(bySpacing, &QRadioButton::toggled, spacingField, &QWidget::setEnabled);
    connect(intervalRadioButton_, &QRadioButton::toggled, intervalField, &QWidget::setEnabled);
}

// In metres of paper: 2 cm, or half an inch.
double TGridSpacingDlg::UsualSpacing() {
    return IsMetric() ? 2 * Centimetre : PaperMetresPerInch / 2;
}

QWidget* TGridSpacingDlg::MakeSpacingEdit() {
    auto* field = Make<QWidget>(this, "SpacingField");
    spacingEdit_ = Make<TCvnFloatEdit>(field, "SpacingEdit");
    auto* units = Make<QComboBox>(field, "SpacingComboBox");
    units->addItem(Translate("G07340", "inches"), PaperMetresPerInch);
    units->addItem(Translate("G07350", "cm"), Centimetre);
    units->setCurrentIndex(IsMetric() ? 1 : 0);
    // Metres in one of the unit chosen. It is remembered because the box, once changed, no longer
    // tells which unit the number in the field was meant in.
    spacingUnit_ = units->currentData().toDouble();
    spacingEdit_->SetValue(UsualSpacing() / spacingUnit_);
    spacingEdit_->SetFormatString("%.3f");
    connect(units, &QComboBox::currentIndexChanged, this, [this, units] {
        // The length stays and the number changes: 2 cm are 0.02 m, shown as 0.787 inches. The old
        // unit must be used before the next line replaces it.
        const double metres = spacingEdit_->Value() * spacingUnit_;
        spacingUnit_ = units->currentData().toDouble();
        spacingEdit_->SetValue(metres / spacingUnit_);
    });
    auto* layout = new QHBoxLayout(field);
    layout->setContentsMargins({});
    layout->addWidget(spacingEdit_, 1);
    layout->addWidget(units);
    return field;
}

QWidget* TGridSpacingDlg::MakeIntervalEdit(double interval) {
    // Just one of the two interval fields is made, and `EnteredInterval` tells by the pointer
    // which one to read.
    if (options_.Grid != DisplayGrid::LatLong) {
        intervalEdit_ = Make<TCvnFloatEdit>(this, "IntervalEdit");
        intervalEdit_->SetValue(interval);
        return intervalEdit_;
    }
    intervalDMSEdit_ = Make<TDMSEdit>(this, "IntervalDMSEdit");
    intervalDMSEdit_->SetDMSLabel(true);
    // The field works in degrees: 900 seconds go in as 0.25, and `EnteredInterval` multiplies them
    // back.
    intervalDMSEdit_->SetValue(interval / TGridSystem::SecondsPerDegree);
    return intervalDMSEdit_;
}

double TGridSpacingDlg::EnteredInterval() const {
    return intervalEdit_ ? intervalEdit_->Value() : intervalDMSEdit_->GetValue() * TGridSystem::SecondsPerDegree;
}

void TGridSpacingDlg::Apply() {
    const double spacing = spacingEdit_->Value() * spacingUnit_;
    // A spacing of 0 or less gives way to the usual one. It is stored even when the interval is
    // chosen.
    options_.MinSpacing = spacing > 0 ? spacing : UsualSpacing();
    // An interval of 0 marks the choice of spacing.
    options_.Interval = intervalRadioButton_->isChecked() ? EnteredInterval() : 0;
    options_.Labels = labelGridCheckBox_->isChecked();
}

TPalmScaleDlg::TPalmScaleDlg(QWidget* parent, int scale, const TLatLong& corner1, const TLatLong& corner2)
    : TDialog(parent, "PalmScaleDlg", "PDA Scale"),
      scale_(scale),
      scaleEdit_(Make<TCvnIntEdit>(this, "CvnIntEdit1")),
      widthLabel_(Make<QLabel>(this, "ImageWidthLabel")),
      heightLabel_(Make<QLabel>(this, "ImageHeightLabel")) {
    // The ground is measured through the middle of the area: for latitudes 50 and 52 the width is
    // taken along 51. Longitudes are used as they come, so an area across the 180th meridian has
    // to run on past it: 170 to 190 spans 20 degrees, but 170 to -170 spans 340.
    const double latitude = (corner1.Latitude + corner2.Latitude) / 2;
    const double longitude = (corner1.Longitude + corner2.Longitude) / 2;
    ground_ = {ParallelMetres(latitude, corner1.Longitude, corner2.Longitude),
               SolveGeodesic({corner1.Latitude, longitude}, {corner2.Latitude, longitude}).Distance};

    QFormLayout* form = AddForm();
    form->addRow("Scale:", ScaleField(scaleEdit_));
    form->addRow("Width:", widthLabel_);
    form->addRow("Height:", heightLabel_);
    AddHelpButton(*this, PalmScaleHelp);
    Buttons()->button(QDialogButtonBox::Ok)->setText("&OK");
    Buttons()->button(QDialogButtonBox::Cancel)->setText("&Cancel");
    Buttons()->button(QDialogButtonBox::Help)->setText("&Help");
    // Connected before the value is set, so that a change signalled by `SetValue` already fills in
    // the size.
    connect(scaleEdit_, &TCvnIntEdit::OnChange, this, &TPalmScaleDlg::ShowImageSize);
    scaleEdit_->SetValue(scale);
}

QSize TPalmScaleDlg::ImageSizeAt(int scale) const {
    // Keeps the division below from a scale of 0; the size returned is then an invalid one, not an
    // empty image.
    if (scale <= 0) return {};
    // Ground of 2540 m at 1:10000 is 0.254 m or 10 inches of picture, hence ten times `DefaultDpi`
    // in pixels.
    const QSizeF pixels = ground_ * TMapProjection::DefaultDpi / PaperMetresPerInch / scale;
    return {Round(pixels.width()), Round(pixels.height())};
}

/// A value of 0 or less, such as a field being cleared, leaves the last size shown.
void TPalmScaleDlg::ShowImageSize() {
    const int scale = ScaleIn(*scaleEdit_);
    if (scale <= 0) return;
    widthLabel_->setNum(ImageSizeAt(scale).width());
    heightLabel_->setNum(ImageSizeAt(scale).height());
}

void TPalmScaleDlg::Apply() {
    const int scale = ScaleIn(*scaleEdit_);
    // `scale_` changes only here, so a dialog that is cancelled or refused keeps the scale it was
    // given.
    if (scale >= LargestScale) {
        scale_ = scale;
        return;
    }
    const auto answer = ShowMessageBox("The scale must be greater than 1:1000", MessageKind::Error,
                                       QMessageBox::Retry | QMessageBox::Cancel);
    // Cancel in the message gives up the whole dialog, while Retry leads back to the field. Either
    // way the exception below keeps the refused scale from being accepted.
    if (answer == QMessageBox::Cancel) {
        reject();
    } else {
        scaleEdit_->setFocus();
    }
    throw ECancelled();
}
