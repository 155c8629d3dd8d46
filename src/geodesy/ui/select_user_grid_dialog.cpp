#include "geodesy/ui/select_user_grid_dialog.h"

#include <QPushButton>

#include "core/translate.h"
#include "geodesy/projections/user_grid.h"
#include "geodesy/ui/name_list.h"
#include "geodesy/ui/user_grid_dialogs.h"

TCvnSelectUserGridDialog::TCvnSelectUserGridDialog(QWidget* parent)
    : TDialog(parent, "CvnSelectUserGridDialog", Translate("UserGrid.Select", "Select User Grid")),
      list_(MakeNameList(this, "GridList", {})) {
    Body()->addWidget(list_);
    const auto define = [this] {
        if (AddUserGrid(this)) Refill(UserGridList().Grids().size() - 1);
    };
    Buttons()->addButton(MakeButton(this, "NewButton", Translate("UserGrid.SelectNew", "&New..."), define),
                         QDialogButtonBox::ActionRole);
    connect(list_, &QTreeWidget::itemDoubleClicked, this, &QDialog::accept);
    Refill(DefaultUserGrid() ? DefaultUserGrid() - UserGridList().Grids().data() : 0);
}

const TUserGrid& TCvnSelectUserGridDialog::SelectedGrid() const {
    return UserGridList().Grids().at(list_->currentIndex().row());
}

void TCvnSelectUserGridDialog::Refill(int selectedRow) {
    QStringList names;
    for (const TUserGrid& grid : UserGridList().Grids()) names << grid.Name;
    SetNames(*list_, names);
    SelectRow(*list_, selectedRow);
    Buttons()->button(QDialogButtonBox::Ok)->setEnabled(!names.isEmpty());
}
