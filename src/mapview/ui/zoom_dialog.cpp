/*
 * Edits a zoom factor as a whole percentage, from 1 to 800.
 */
#include "mapview/ui/zoom_dialog.h"

#include <QSpinBox>

#include "core/translate.h"
#include "platform/numbers.h"

namespace {

constexpr int LargestPercent = 800;

}  // namespace

TCvnZoomDlg::TCvnZoomDlg(QWidget* parent, double factor)
    : TDialog(parent, "ZoomDlg", Translate("F0101240", "Set Zoom")), percent_(Make<QSpinBox>(this, "ZoomEdit")) {
    percent_->setRange(1, LargestPercent);
    percent_->setSuffix(" %");
    // 0.5 gives 50, while 0, NaN or 9 gives 100. A factor of 0.001 rounds to 0, which the range
    // raises to 1.
    percent_->setValue(factor > 0 && factor * 100 <= LargestPercent ? Round(factor * 100) : 100);
    percent_->selectAll();
    percent_->setFocus();
    AddForm()->addRow(Translate("Map.ZoomLabel", "Zoom:"), percent_);
}

double TCvnZoomDlg::Factor() const {
    return percent_->value() / 100.0;
}
