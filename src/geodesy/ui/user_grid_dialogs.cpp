/*
 * Lets the user create, edit and delete the grids in `UserGridList`. The list dialog and
 * `AddUserGrid` both go through `EditWithUniqueName`, which opens the edit dialog on a private
 * copy and hands it back only once its name is free. Until then the shared list is untouched, so
 * giving up at any point changes nothing. The callers then put the grid in the list and save. Rows
 * of the list widget and indices of `UserGridList` must stay in step, as a selected row is used
 * directly as an index.
 */
#include "geodesy/ui/user_grid_dialogs.h"

#include <QLineEdit>
#include <QPushButton>

#include <cmath>

#include "core/translate.h"
#include "core/ui/help_button.h"
#include "core/ui/message_box.h"
#include "geodesy/entry/angle_edits.h"
#include "geodesy/entry/number_edits.h"
#include "geodesy/ui/datum_combo_box.h"
#include "geodesy/ui/name_list.h"

namespace {

/// That of positions typed in a grid: its section of the guide covers the user's own grids too.
constexpr int UserGridHelp = 2720;

// The hemispheres are set before the value, so that the angle goes into a field that already knows
// which pair of letters it uses.
TDMSEdit* MakeAngleEdit(QWidget* parent, const QString& objectName, TDMS_NSEW hemispheres, double degrees) {
    auto* edit = Make<TDMSEdit>(parent, objectName);
    edit->SetNSEW(hemispheres);
    edit->SetValue(degrees);
    return edit;
}

TCvnFloatEdit* MakeNumberEdit(QWidget* parent, const QString& objectName, double value) {
    auto* edit = Make<TCvnFloatEdit>(parent, objectName);
    edit->SetValue(value);
    return edit;
}

/// An angle that the user left alone keeps the digits that its fields cannot show.
double EnteredAngle(const TDMSEdit& edit, double shownAtFirst, double stored) {
    // The comparison is with what the field first gave back, not with the stored angle. If
    // 4.123456789 is shown as 4.12346 and left alone, both sides are 4.12346 and 4.123456789 is
    // returned; typing 5 returns 5.
    return edit.GetValue() == shownAtFirst ? stored : edit.GetValue();
}

/// Edits until the name is that of no listed grid but the one at `ownIndex`. Nothing when the user gives up.
std::optional<TUserGrid> EditWithUniqueName(QWidget* parent, TUserGrid grid, std::optional<std::size_t> ownIndex) {
    // Each turn opens a new dialog on the same `grid`, which the previous OK has already
    // overwritten, so after Retry the user finds the last entries rather than the original ones.
    while (TEditGridDlg(parent, grid).Execute()) {
        const auto namesake = UserGridList().IndexOf(grid.Name);
        // A grid may keep its own name: when row 2 is edited and the name is found at 2, it is
        // accepted. For a new grid `ownIndex` is empty, which equals no found index, so any
        // namesake is a clash.
        if (!namesake || namesake == ownIndex) return grid;
        const auto answer = ShowMessageBox(Translate("F0304330", "A Grid with this name already exists"),
                                           MessageKind::Confirmation, QMessageBox::Retry | QMessageBox::Cancel);
        if (answer != QMessageBox::Retry) break;
    }
    return std::nullopt;
}

}  // namespace

// Holds `grid` by reference, so it must outlive the dialog. `shownOrigin_` is read back from the
// angle fields and therefore has to be declared after them, since members are initialised in order
// of declaration.
TEditGridDlg::TEditGridDlg(QWidget* parent, TUserGrid& grid)
    : TDialog(parent, "EditGridDlg", Translate("F0305000", "Edit User Grid")),
      grid_(grid),
      name_(Make<QLineEdit>(this, "NameEdit", grid.Name)),
      centralMeridian_(MakeAngleEdit(this, "CentralMeridianEdit", TDMS_NSEW::EastWest, grid.GetCentralMeridian())),
      latitudeOfOrigin_(MakeAngleEdit(this, "OriginLatEdit", TDMS_NSEW::NorthSouth, grid.Params().LatitudeOfOrigin)),
      scaleFactor_(MakeNumberEdit(this, "ScaleFactorEdit", grid.Params().ScaleFactor)),
      falseNorthing_(MakeNumberEdit(this, "FalseNorthingEdit", grid.Params().FalseNorthing)),
      falseEasting_(MakeNumberEdit(this, "FalseEastingEdit", grid.Params().FalseEasting)),
      datum_(Make<TDatumComboBox>(this, "DatumComboBox")),
      shownOrigin_{latitudeOfOrigin_->GetValue(), centralMeridian_->GetValue()} {
    datum_->SetDatum(grid.Datum());
    QFormLayout* form = AddForm();
    form->addRow(Translate("G04400", "Name"), name_);
    form->addRow(Translate("G08930", "Central Meridian:"), centralMeridian_);
    form->addRow(Translate("G08940", "Origin Lat:"), latitudeOfOrigin_);
    form->addRow(Translate("G08970", "Scale Factor:"), scaleFactor_);
    form->addRow(Translate("G08980", "False Northing:"), falseNorthing_);
    form->addRow(Translate("G08990", "False Easting:"), falseEasting_);
    form->addRow(Translate("G06340", "Datum:"), datum_);
    AddHelpButton(*this, UserGridHelp);
    name_->setFocus();
}

// Checks everything before the single assignment to `grid_` at the end. A rejected entry leaves by
// ECancelled, with the caller's grid unchanged.
void TEditGridDlg::Apply() {
    const QString name = name_->text().trimmed();
    if (name.isEmpty()) {
        ShowInformationBox(Translate("UserGrid.NoName", "No name specified for grid"));
        throw ECancelled();
    }
    // At nought every place would have the same coordinates; below it the grid would be mirrored.
    const double scaleFactor = scaleFactor_->Value();
    // Written as a negated comparison so that NaN is caught too: NaN > 0 is false, which makes the
    // condition true. Infinity passes the first test and is stopped by the second.
    if (!(scaleFactor > 0) || !std::isfinite(scaleFactor)) {
        ShowInformationBox(Translate("UserGrid.BadScale", "The scale factor must be greater than 0."));
        throw ECancelled();
    }
    // `shownOrigin_` serves as a pair of angles here: its latitude goes with the latitude of
    // origin, its longitude with the central meridian. The old values are still read from `grid_`,
    // so this must come before the assignment below.
    const TProjectionParams params{
        .LatitudeOfOrigin = EnteredAngle(*latitudeOfOrigin_, shownOrigin_.Latitude, grid_.Params().LatitudeOfOrigin),
        .CentralMeridian = EnteredAngle(*centralMeridian_, shownOrigin_.Longitude, grid_.GetCentralMeridian()),
        .ScaleFactor = scaleFactor,
        .FalseEasting = falseEasting_->Value(),
        .FalseNorthing = falseNorthing_->Value()};
    grid_ = TUserGrid(name, params, datum_->Datum());
}

bool AddUserGrid(QWidget* parent) {
    // Starts from a default grid and owns no row, so every name already in the list is refused.
    const auto grid = EditWithUniqueName(parent, {}, std::nullopt);
    if (!grid) return false;
    UserGridList().Add(*grid);
    ReportErrors(SaveUserGrids);
    return true;
}

TCvnUserGridDialog::TCvnUserGridDialog(QWidget* parent)
    : TDialog(parent, "UserGridDialog", Translate("F0304300", "User Grids"), QDialogButtonBox::Close),
      list_(MakeNameList(this, "GridList", Translate("F0304310", "Name"))) {
    auto* add = MakeButton(this, "NewButton", Translate("F0010070", "&New..."), [this] { NewGrid(); });
    edit_ = MakeButton(this, "EditButton", Translate("F0304320", "&Edit"), [this] { EditGrid(); });
    delete_ = MakeButton(this, "DeleteButton", Translate("G01940", "&Delete"), [this] { DeleteGrids(); });
    auto* row = new QHBoxLayout;
    Body()->addLayout(row, 1);
    row->addWidget(list_, 1);
    auto* column = new QVBoxLayout;
    row->addLayout(column);
    for (QPushButton* button : {add, edit_, delete_}) column->addWidget(button);
    column->addStretch();
    AddHelpButton(*this, UserGridHelp);

    // Several rows can be selected for deletion; `EnableButtons` limits editing to one.
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    connect(list_, &QTreeWidget::itemSelectionChanged, this, &TCvnUserGridDialog::EnableButtons);
    // Goes through the button rather than to `EditGrid`, because a click on a disabled button does
    // nothing. `EditGrid` thus keeps its precondition of one selected row.
    connect(list_, &QTreeWidget::itemDoubleClicked, edit_, &QPushButton::click);
    // Needs the buttons to exist, as it ends in `EnableButtons`, which dereferences both.
    Refill();
    resize(420, 320);
}

void TCvnUserGridDialog::NewGrid() {
    if (!AddUserGrid(this)) return;
    Refill();
    // The new grid was added at the end, so it is the last row, which exists only after the
    // refill.
    SelectRow(*list_, list_->topLevelItemCount() - 1);
}

void TCvnUserGridDialog::EditGrid() {
    // Relies on a selection: `at(0)` has nothing to return when no row is selected.
    const int row = SelectedRows(*list_).at(0);
    // The list's grid is copied into the call, so the entry itself changes only through `Replace`.
    const auto grid = EditWithUniqueName(this, UserGridList().Grids()[row], row);
    if (!grid) return;
    UserGridList().Replace(row, *grid);
    list_->topLevelItem(row)->setText(0, grid->Name);
    SaveUserGrids();
}

void TCvnUserGridDialog::DeleteGrids() {
    const auto rows = SelectedRows(*list_);
    // Runs backwards because removing an entry shifts those after it. With rows 1 and 3, removing
    // 3 first leaves 1 where it was; the other way round, 3 would already name a different grid.
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
        // A refused grid brings a warning and stays, while the loop goes on with the remaining
        // rows.
        if (!UserGridList().Remove(*row)) {
            ShowWarningBox(Translate("F0304340", "The current default user grid cannot be deleted"));
        }
    }
    Refill();
    SaveUserGrids();
}

// Rebuilds the rows in the order of `UserGridList`, which is what makes a row number usable as its
// index.
void TCvnUserGridDialog::Refill() {
    QStringList names;
    for (const TUserGrid& grid : UserGridList().Grids()) names << grid.Name;
    SetNames(*list_, names);
    EnableButtons();
}

// With no row selected both buttons are off, with one both are on, and with three only Delete is.
void TCvnUserGridDialog::EnableButtons() {
    const auto count = list_->selectedItems().size();
    edit_->setEnabled(count == 1);
    delete_->setEnabled(count > 0);
}
