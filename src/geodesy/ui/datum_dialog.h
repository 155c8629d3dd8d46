#pragma once

#include "core/ui/dialog.h"
#include "geodesy/datums/datum_registry.h"

class QTreeWidget;

/// Picks a datum of the registry, by group or by search.
class TDatumDlg : public TDialog {
    Q_OBJECT
public:
    explicit TDatumDlg(QWidget* parent, const TDatumRegistry& registry = DatumRegistry());

    /// Preselected when the dialog opens (a copy is found by its name); after OK, the registry's chosen datum.
    const TDatum* SelectedDatum = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void Apply() override;

private:
    void ShowGroup();
    void Select(const TDatum* datum);
    void Search();

    const TDatumRegistry& registry_;
    QTreeWidget* groups_;
    QTreeWidget* datums_;
};

/// Shows the picker. Null when the user cancelled.
const TDatum* ChooseDatum(QWidget* parent, const TDatum* current = nullptr);
