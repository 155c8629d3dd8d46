#pragma once

#include <optional>

#include "core/ui/dialog.h"
#include "geodesy/projections/user_grid.h"

class QTreeWidget;

/// Picks one of the user's grids, which may be defined on the spot.
class TCvnSelectUserGridDialog : public TDialog {
public:
    explicit TCvnSelectUserGridDialog(QWidget* parent);

    /// When there is no grid yet, asks for a first one, which becomes the only grid; false when that is cancelled.
    /// True when the user confirmed a grid.
    bool Execute();

    /// Set, OK makes the grid the user's default and saves that; clear, OK only picks `ChosenGrid`.
    bool SetsDefault = true;
    /// Before `Execute`, the grid shown chosen when `SetsDefault` is clear; after OK, the grid chosen.
    std::optional<TUserGrid> ChosenGrid;

protected:
    void Apply() override;

private:
    void Refill(int selectedRow);
    void UpdateOk();

    QTreeWidget* list_;
};
