/*
 * Lists maps in a two-column tree, one ticked or unticked row for each caption, and reports the
 * user's choice by row number. Callers add the maps first, then run the dialog, and afterwards
 * walk the rows from 0 to the count to read captions and ticks.
 */
#include "vector/vmi/ui/select_overlay_dialog.h"

#include <QTreeWidget>

#include "core/translate.h"
#include "core/ui/help_button.h"
#include "core/ui/message_box.h"

TSelectOverlayDlg::TSelectOverlayDlg(QWidget* parent)
    : TDialog(parent, "SelectOverlayDialog", Translate("F0300300", "Select Overlay")) {
    list_ = Make<QTreeWidget>(this, "OverlayList");
    list_->setRootIsDecorated(false);
    list_->setHeaderLabels({Translate("F0300310", "Overlay"), Translate("F0300320", "Name")});
    Body()->addWidget(list_);
    AddHelpButton(*this, 2850);
    resize(520, 360);
}

void TSelectOverlayDlg::AddMap(const QString& caption, const QString& name, bool checked) {
    QTreeWidgetItem* item = nullptr;
    // The caption is the key of a row: the comparison is exact, case included, and the scan stops
    // at the first match.
    for (int i = 0; i < list_->topLevelItemCount() && !item; ++i) {
        if (list_->topLevelItem(i)->text(0) == caption) item = list_->topLevelItem(i);
    }
    if (!item) {
        // Constructing the item with the tree as parent appends it and hands over ownership.
        item = new QTreeWidgetItem(list_, {caption});
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    }
    item->setText(1, name);
    item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
}

int TSelectOverlayDlg::GetCount() const {
    return list_->topLevelItemCount();
}

QString TSelectOverlayDlg::GetCaption(int index) const {
    return index >= 0 && index < GetCount() ? list_->topLevelItem(index)->text(0) : QString();
}

bool TSelectOverlayDlg::IsChecked(int index) const {
    return index >= 0 && index < GetCount() && list_->topLevelItem(index)->checkState(0) == Qt::Checked;
}

bool TSelectOverlayDlg::Execute() {
    // An empty list never opens the window, so callers see the same false as for a refused choice.
    if (GetCount() == 0) {
        ShowErrorBox(
            Translate("F0300330", "No maps that are appropriate to use as overlays were found in the map library."));
        return false;
    }
    return TDialog::Execute();
}
