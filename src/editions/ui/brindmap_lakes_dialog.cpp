/*
 * Connects a lake search panel to the rows that the dialog owns and keeps the picked lake for the
 * caller. Each change of selection is copied into the chart name and position, and Apply refuses
 * an empty chart name by throwing.
 */
#include "editions/ui/brindmap_lakes_dialog.h"

#include <QPushButton>

#include "core/translate.h"
#include "core/ui/help_button.h"
#include "core/ui/message_box.h"
#include "editions/ui/lake_search.h"

namespace {

constexpr int FindLakeHelp = 145;

}  // namespace

TBrindmapLakesDialog::TBrindmapLakesDialog(QWidget* parent)
    : TDialog(parent, "BrindmapLakesDialog", Translate("Brindmap01000", "Find Lake"),
              QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help) {
    panel_ = new TLakeSearchPanel(this, rows_);
    Body()->addWidget(panel_, 1);
    connect(panel_, &TLakeSearchPanel::SelectionChanged, this, &TBrindmapLakesDialog::RecordSelection);
    connect(panel_, &TLakeSearchPanel::Chosen, this, &TDialog::accept);
    connect(Buttons(), &QDialogButtonBox::helpRequested, this, [] { ShowHelp(FindLakeHelp); });
    SetHelpContext(*this, FindLakeHelp);
}

void TBrindmapLakesDialog::showEvent(QShowEvent* event) {
    panel_->PrepareToShow();
    TDialog::showEvent(event);
}

// With nothing selected, the lake recorded last stays.
void TBrindmapLakesDialog::RecordSelection() {
    if (const TLakeRow* lake = panel_->SelectedLake()) {
        chartName_ = lake->ChartName;
        position_ = lake->Position;
    }
}

void TBrindmapLakesDialog::Apply() {
    // Reads the selection once more, so that a row selected without a change signal counts too.
    RecordSelection();
    if (chartName_.isEmpty()) throw ECorvane(Translate("Brindmap01080", "Please choose a lake."));
}
