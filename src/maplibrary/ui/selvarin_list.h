#pragma once

#include <QTreeWidget>

#include <functional>
#include <optional>

#include "maprecord/map_info.h"
#include "platform/settings.h"
#include "platform/volumes.h"

class TFolder;

/// The top-level folder of the charts found on chart cards.
QString SelvarinFolderName();
/// Only in an edition whose library keeps chart cards: elsewhere a folder of that name is an ordinary one.
bool IsSelvarinFolder(const TFolder& folder);

/// Where the copies of chart cards are kept, ending in '/'.
QString SelvarinCacheFolder();
/// A copied chart lies in the cache folder below a name of 32 characters, the key of its card. Empty for any other
/// file.
QString CachedChartCardKey(const QString& file);

/// The card's own chart of a copy, from the card's key and the copy's path below it, when the last scan found that
/// card; else nothing.
using TChartLookup = std::function<std::optional<QString>(const QString& cardKey, const QString& pathOnCard)>;
/// A file that is no cached chart can always be used; a cached one only while its card is in.
bool IsSelvarinChartAvailable(const QString& file, const TChartLookup& lookup);
/// As `IsSelvarinChartAvailable`, and gives the card's chart for a cached one.
bool LookupCachedSelvarinChart(const QString& file, const TChartLookup& lookup, QString& path);

/// The chart files on the removable volumes, as the last check found them.
class TChartCardDrives {
public:
    using TVolumeSource = std::function<std::vector<TVolume>()>;

    explicit TChartCardDrives(TVolumeSource volumes = MountedVolumes) : volumes_(std::move(volumes)) {}

    void SetVolumeSource(TVolumeSource volumes) { volumes_ = std::move(volumes); }
    /// Whether the charts differ from those of the last check. The first check with a card in reports a change.
    bool CheckChartCardDrives();
    const QStringList& Charts() const { return charts_; }

private:
    TVolumeSource volumes_;
    QStringList charts_;
};

/// Whether the chart list ends in a row "Other Selvarin® Chart...", which a setting of the program's earlier version
/// asks for. The row stands for no chart and does nothing.
extern const TSetting<bool> OtherChartEntryShown;

/// The charts of the chart-card folder, by file and chart name, in place of the map list.
class TSelvarinListView : public QTreeWidget {
    Q_OBJECT
public:
    explicit TSelvarinListView(QWidget* parent);

    /// Refills the list when it is out of step with these records.
    void RefreshSelvarinList(const std::vector<TCvnMapInfo*>& records);
    /// As a click on the column's header does.
    void SortByColumn(int column);
    /// In row order, without the row of other charts.
    std::vector<TCvnMapInfo*> Records() const;
    TCvnMapInfo* SelectedRecord() const;
    void SelectRecord(const TCvnMapInfo* record);

signals:
    /// Null when no chart is selected.
    void ChartSelected(TCvnMapInfo* record);
    void ChartActivated(TCvnMapInfo& record);

private:
    bool SelvarinListChanged(const std::vector<TCvnMapInfo*>& records, bool otherRow) const;
    QTreeWidgetItem* OtherChartRow() const;
    void AddOtherChartRow();
    void SortRows();
    void ShowSortArrows();

    /// 0 unsorted, +k ascending by column k-1, -k descending by column k-1.
    int sortState_ = 0;
};
