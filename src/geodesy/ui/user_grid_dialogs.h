#pragma once

#include "core/ui/dialog.h"
#include "geodesy/projections/user_grid.h"

class QTreeWidget;
class QLineEdit;
class TCvnFloatEdit;
class TDatumComboBox;
class TDMSEdit;

/// Edits one grid, which OK overwrites.
class TEditGridDlg : public TDialog {
    Q_OBJECT
public:
    TEditGridDlg(QWidget* parent, TUserGrid& grid);

protected:
    void Apply() override;

private:
    TUserGrid& grid_;
    QLineEdit* name_;
    TDMSEdit* centralMeridian_;
    TDMSEdit* latitudeOfOrigin_;
    TCvnFloatEdit* scaleFactor_;
    TCvnFloatEdit* falseNorthing_;
    TCvnFloatEdit* falseEasting_;
    TDatumComboBox* datum_;
    /// The angles as their fields first showed them, rounded to the user's resolution.
    TLatLong shownOrigin_;
};

/// Lets the user define a grid, adds it at the end of `UserGridList` and saves the list. False when cancelled.
bool AddUserGrid(QWidget* parent);

/// Adds, edits and deletes the grids of `UserGridList`; each change is saved at once.
class TCvnUserGridDialog : public TDialog {
    Q_OBJECT
public:
    explicit TCvnUserGridDialog(QWidget* parent);

private:
    void NewGrid();
    void EditGrid();
    void DeleteGrids();
    void Refill();
    void EnableButtons();

    QTreeWidget* list_;
    QPushButton* edit_;
    QPushButton* delete_;
};
