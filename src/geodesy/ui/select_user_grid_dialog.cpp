/*
 * Lists the user's grids by name and hands back a copy of the one confirmed. Execute makes sure
 * that there is a grid to list and selects the starting row, Refill rebuilds the list, and Apply
 * takes the choice and, if asked, makes it the default. Rows are indices into UserGridList, so the
 * two must stay in the same order.
 */
#include "geodesy/ui/select_user_grid_dialog.h"

#include <QPushButton>

#include "core/translate.h"
#include "core/ui/message_box.h"
#include "geodesy/ui/name_list.h"
#include "geodesy/ui/user_grid_dialogs.h"

TCvnSelectUserGridDialog::TCvnSelectUserGridDialog(QWidget* parent)
    : TDialog(parent, "CvnSelectUserGridDialog", Translate("UserGrid.Select", "Select User Grid")),
      list_(MakeNameList(this, "GridList", Translate("F0304310", "Name"))) {
    Body()->addWidget(list_);
    const auto define = [this] {
        // Selects the last row, where the new grid is expected.
        if (AddUserGrid(this)) Refill(UserGridList().Grids().size() - 1);
    };
    Buttons()->addButton(MakeButton(this, "NewButton", Translate("UserGrid.SelectNew", "&New..."), define),
                         QDialogButtonBox::ActionRole);
    connect(list_, &QTreeWidget::itemSelectionChanged, this, &TCvnSelectUserGridDialog::UpdateOk);
    connect(list_, &QTreeWidget::itemDoubleClicked, this, &QDialog::accept);
}

bool TCvnSelectUserGridDialog::Execute() {
    if (UserGridList().Grids().empty() && !AddUserGrid(this)) return false;
    const TUserGridList& grids = UserGridList();
    const TUserGrid* shown = SetsDefault ? grids.Default() : nullptr;
    if (!SetsDefault && ChosenGrid) {
        // ChosenGrid is a copy, so it is looked up by name. When the name is gone, no row is
        // selected.
        const auto found = std::ranges::find(grids.Grids(), ChosenGrid->Name, &TUserGrid::Name);
        if (found != grids.Grids().end()) shown = &*found;
    }
    // The distance from the first element is the row, which requires Default to point into the
    // same list.
    Refill(shown ? static_cast<int>(shown - grids.Grids().data()) : -1);
    return TDialog::Execute();
}

void TCvnSelectUserGridDialog::Apply() {
    const std::vector<int> rows = SelectedRows(*list_);
    if (rows.size() != 1) throw ECancelled();
    ChosenGrid = UserGridList().Grids().at(rows.front());
    if (!SetsDefault) return;
    UserGridList().SetDefault(ChosenGrid->Name);
    // A failed save is reported, but the choice still stands and the new default stays set in
    // memory.
    ReportErrors(SaveUserGrids);
}

void TCvnSelectUserGridDialog::Refill(int selectedRow) {
    QStringList names;
    for (const TUserGrid& grid : UserGridList().Grids()) names << grid.Name;
    SetNames(*list_, names);
    list_->clearSelection();
    if (selectedRow >= 0) {
        SelectRow(*list_, selectedRow);
        list_->currentItem()->setSelected(true);
    }
    // Called outright, because a refill that selects nothing need not signal a change.
    UpdateOk();
}

void TCvnSelectUserGridDialog::UpdateOk() {
    Buttons()->button(QDialogButtonBox::Ok)->setEnabled(list_->selectedItems().size() == 1);
}
