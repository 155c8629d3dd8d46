/*
 * Small dialogs that each ask for one number: a grid interval in metres or in seconds of arc, a
 * map scale, or a cache size. Callers set and read whole numbers, and each dialog converts to and
 * from what its edit field holds. The two spin box dialogs share `TSpinDialog`, which settles
 * half-typed text.
 */
#include "mapview/ui/number_dialogs.h"

#include <QSpinBox>

#include "core/tools/file_tools.h"
#include "core/translate.h"
#include "geodesy/entry/angle_edits.h"
#include "geodesy/entry/number_edits.h"
#include "platform/numbers.h"

namespace {

constexpr int FirstMetricInterval = 1000;
constexpr int FirstSecondsInterval = 60;
constexpr double SecondsPerDegree = 3600;
constexpr int ScaleStep = 1000;
constexpr int SmallestScale = 10'000'000;
/// Bytes of memory for each megabyte that the cache may take, which leaves the system some.
constexpr qint64 MemoryPerCacheMegabyte = 1'200'000;
constexpr int LeastDialogWidth = 260;

QString IntervalTitle() {
    return Translate("F0100550", "Grid Interval");
}

QString IntervalLabel() {
    return Translate("G06270", "Grid Interval:");
}

}  // namespace

TScreenGridIntervalDlg::TScreenGridIntervalDlg(QWidget* parent)
    : TDialog(parent, "ScreenGridIntervalDlg", IntervalTitle()),
      intervalEdit_(Make<TCvnIntEdit>(this, "IntervalEdit")) {
    AddForm()->addRow(IntervalLabel(), intervalEdit_);
    SetInterval(FirstMetricInterval);
}

void TScreenGridIntervalDlg::SetInterval(int metres) {
    intervalEdit_->SetValue(metres);
}

int TScreenGridIntervalDlg::GetInterval() const {
    // The field's value is wider than an `int`: a negative entry gives 0 and one too large gives
    // `INT_MAX` instead of wrapping round.
    return static_cast<int>(std::clamp<qint64>(intervalEdit_->Value(), 0, INT_MAX));
}

TScreenLLGridIntervalDlg::TScreenLLGridIntervalDlg(QWidget* parent)
    : TDialog(parent, "ScreenLLGridIntervalDlg", IntervalTitle()),
      intervalEdit_(Make<TDMSEdit>(this, "IntervalDMSEdit")) {
    intervalEdit_->SetDMSLabel(true);
    QFormLayout* form = AddForm();
    form->setRowWrapPolicy(QFormLayout::WrapAllRows);
    form->addRow(IntervalLabel(), intervalEdit_);
    SetInterval(FirstSecondsInterval);
}

void TScreenLLGridIntervalDlg::SetInterval(int seconds) {
    intervalEdit_->SetValue(seconds / SecondsPerDegree);
}

int TScreenLLGridIntervalDlg::GetInterval() const {
    // The field holds degrees, so 60 seconds are kept as 0.01666… and may come back a hair under
    // 60. Rounding restores 60 where cutting off could give 59.
    return Round(intervalEdit_->GetValue() * SecondsPerDegree);
}

TSpinDialog::TSpinDialog(QWidget* parent, const QString& objectName, const QString& title, const QString& label)
    : TDialog(parent, objectName, title), SpinEdit(Make<QSpinBox>(this, "SpinEdit")) {
    // A typed number below the range becomes the minimum instead of bringing back the previous
    // value.
    SpinEdit->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    AddForm()->addRow(label, SpinEdit);
    Body()->addStrut(LeastDialogWidth);
}

void TSpinDialog::Apply() {
    // Takes over text that is still being edited, so that `value()` returns what the box shows.
    SpinEdit->interpretText();
}

TCvnScaleDlg::TCvnScaleDlg(QWidget* parent)
    : TSpinDialog(parent, "CvnScaleDlg", Translate("F0308100", "Map Scale"), Translate("F0308110", "Scale:")) {
    SpinEdit->setRange(ScaleStep, SmallestScale);
    // The step only affects the arrows: a typed 12345 is kept, and one step up makes it 13345.
    SpinEdit->setSingleStep(ScaleStep);
    SpinEdit->setPrefix("1:");
}

void TCvnScaleDlg::SetScale(int denominator) {
    SpinEdit->setValue(denominator);
}

int TCvnScaleDlg::GetScale() const {
    return SpinEdit->value();
}

TCacheSizeDlg::TCacheSizeDlg(int megabytes, QWidget* parent)
    : TSpinDialog(parent, "CacheSizeDlg", Translate("G09500", "Image Cache"), Translate("G09510", "Cache Size:")) {
    // With 8,000,000,000 bytes of memory the most is 6666. The range has to come before the value,
    // which would otherwise be cut to the spin box's default maximum of 99.
    SpinEdit->setRange(1, static_cast<int>(TotalPhysicalMemory() / MemoryPerCacheMegabyte));
    SpinEdit->setSuffix(" MB");
    SpinEdit->setValue(megabytes);
}

int TCacheSizeDlg::GetMegabytes() const {
    return SpinEdit->value();
}
