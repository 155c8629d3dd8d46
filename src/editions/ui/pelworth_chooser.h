#pragma once

#include <QTimer>

#include "core/ui/dialog.h"
#include "editions/lake_rows.h"
#include "maprecord/map_info.h"

class QLabel;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TLakeSearchPanel;

/// The chart lists that the chooser shows; the profile owns them.
struct TChartLists {
    /// Its first chart is the world base map.
    const std::vector<TCvnMapInfo>* Default = nullptr;
    const std::vector<TCvnMapInfo>* Brindmap = nullptr;
    const std::vector<TCvnMapInfo>* Orvel = nullptr;
};

/// The chart chooser of the chart-planning edition: marine charts with the world base map, lake maps found by name
/// and distance, and the charts taken in from chart cards, which it watches for while it is open.
class TSelvarinPelworthLakesDialog : public TDialog {
    Q_OBJECT
public:
    TSelvarinPelworthLakesDialog(QWidget* parent, TChartLists lists);

    void SetCapacity(std::size_t lakes) { rows_.Reserve(lakes); }
    void AddLake(const TBrindmapLake& lake) { rows_.AddLake(lake); }
    void SetReferencePosition(const TLatLong& position) { rows_.SetReferencePosition(position); }
    void SetOpenOnLakeTab(bool lakeTab) { openOnLakes_ = lakeTab; }

    /// Shows it; true for OK.
    bool Execute();
    /// Selects the chart chosen last time without showing anything; gives whether it was found.
    bool SelectLastMap();

    /// The chosen chart's record; null when none is chosen or found.
    const TCvnMapInfo* GetSelectedMap() const;
    bool LakeTabActive() const;
    const QString& ChosenChartName() const { return chartName_; }
    const TLatLong& ChosenPosition() const { return position_; }

    TLakeRows& Rows() { return rows_; }
    /// Builds the list of charts taken in from cards anew.
    void BuildPlugAndPlayList();
    /// Looks at the cards once, and has the library take them in when they changed.
    void CheckRemovableDrives();
    /// Forgets the charts of the attached cards (or of all, on `reset`) so that the cards are taken in again.
    void ReindexCharts(bool reset);

protected:
    void Apply() override;

private:
    void BuildOrvelList();
    void RecordLakeSelection();
    void ShowCheckingLabel();
    QStringList LakeFolders() const;
    QStringList OrvelFolders() const;

    TChartLists lists_;
    // Short distances to the metre, as the other distances of the program.
    TLakeRows rows_{false, FormatDistance};
    QTabWidget* tabs_;
    QTreeWidget* orvel_;
    TLakeSearchPanel* lakes_;
    QTreeWidget* flash_;
    QLabel* checking_;
    QTimer driveTimer_;
    bool checkingDrives_ = false;
    bool openOnLakes_ = false;
    QStringList cardCharts_;
    QString chartName_;
    TLatLong position_ = InvalidLatLong;
};

/// The charts in the "Selvaric/Charts" folder of each removable volume.
QStringList ListCardCharts();
