#pragma once

#include "core/ui/dialog.h"
#include "editions/lake_rows.h"

class TLakeSearchPanel;

/// "Find Lake": the lakes whose charts are installed, nearest first, and the one that the user picks.
class TBrindmapLakesDialog : public TDialog {
    Q_OBJECT
public:
    explicit TBrindmapLakesDialog(QWidget* parent);

    void AddHighDefLake(const TBrindmapLake& lake) { rows_.AddLake(lake); }
    void AddLake(const TBrindmapLake& lake) { rows_.AddLake(lake); }
    void SetReferencePosition(const TLatLong& position) { rows_.SetReferencePosition(position); }
    TLakeRows& Rows() { return rows_; }
    TLakeSearchPanel& Panel() const { return *panel_; }

    /// Valid after OK with a lake chosen.
    const QString& ChosenChartName() const { return chartName_; }
    const TLatLong& ChosenPosition() const { return position_; }

protected:
    void showEvent(QShowEvent* event) override;
    void Apply() override;

private:
    void RecordSelection();

    TLakeRows rows_{true};
    TLakeSearchPanel* panel_;
    QString chartName_;
    TLatLong position_ = InvalidLatLong;
};
