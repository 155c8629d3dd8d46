#pragma once

#include "core/ui/dialog.h"

class QTreeWidget;
class TUserGrid;

/// Picks one of the user's grids, which may be defined on the spot.
class TCvnSelectUserGridDialog : public TDialog {
public:
    explicit TCvnSelectUserGridDialog(QWidget* parent);

    /// After OK.
    const TUserGrid& SelectedGrid() const;

private:
    void Refill(int selectedRow);

    QTreeWidget* list_;
};
