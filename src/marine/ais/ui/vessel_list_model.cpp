/*
 * Presents the shown vessels as a sorted table whose rows hold only MMSI numbers. `Refresh` alone
 * replaces `rows_`, while `data` finds the vessel by its number at each call. Between refreshes
 * the texts can therefore change but the order cannot, and a number that is no longer found gives
 * empty cells.
 */
#include "marine/ais/ui/vessel_list_model.h"

#include <QBrush>

#include "core/graphics/display_mode.h"

namespace {

/// Faint enough for the text to be read by day and by night.
constexpr int DangerTintAlpha = 80;

}  // namespace

std::vector<int> TVesselListModel::SortedVessels() const {
    std::vector<const TNmeaVdmVessel*> shown;
    for (const auto& vessel : traffic_.Vessels()) {
        if (traffic_.IsShown(*vessel)) shown.push_back(vessel.get());
    }
    // `now` is taken once, so that all comparisons of one sort agree. Descending order tests for
    // `> 0` instead of reversing the result, so equal vessels keep the traffic's order both ways.
    std::ranges::stable_sort(shown, [this, now = NowUtc()](const auto* first, const auto* second) {
        const int order = CompareColumn(*first, *second, sortColumn_, now);
        return order_ == Qt::AscendingOrder ? order < 0 : order > 0;
    });
    std::vector<int> rows(shown.size());
    std::ranges::transform(shown, rows.begin(), &TNmeaVdmVessel::Mmsi);
    return rows;
}

// Views keep persistent indexes, for instance for the selection. Each is moved from its old row,
// through the MMSI found there, to that vessel's new row, all between the two signals.
void TVesselListModel::Refresh() {
    emit layoutAboutToBeChanged();
    const std::vector<int> before = std::exchange(rows_, SortedVessels());
    for (const QModelIndex& old : persistentIndexList()) {
        changePersistentIndex(old, IndexOfMmsi(before[old.row()]).siblingAtColumn(old.column()));
    }
    emit layoutChanged();
}

const TNmeaVdmVessel* TVesselListModel::VesselAt(const QModelIndex& index) const {
    return index.isValid() && index.row() < rowCount() ? traffic_.FindVessel(rows_[index.row()]) : nullptr;
}

// For an unknown number the row equals `rowCount()`, for which `index` returns an invalid index;
// `Refresh` relies on this to drop vessels that have gone.
QModelIndex TVesselListModel::IndexOfMmsi(int mmsi) const {
    return index(static_cast<int>(std::ranges::find(rows_, mmsi) - rows_.begin()), 0);
}

int TVesselListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int TVesselListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : VesselColumnCount;
}

QVariant TVesselListModel::data(const QModelIndex& index, int role) const {
    const TNmeaVdmVessel* vessel = VesselAt(index);
    if (!vessel) return {};
    const auto column = static_cast<VesselColumn>(index.column());
    if (role == Qt::DisplayRole) return GetColumnText(*vessel, column);
    if (role == Qt::TextAlignmentRole && IsNumberColumn(column) && column != VesselColumn::Mmsi) {
        return static_cast<int>(Qt::AlignRight | Qt::AlignVCenter);
    }
    if (role == Qt::BackgroundRole && vessel->Danger) {
        QColor tint = AdaptColorToDisplayMode(QColor(traffic_.GetSettings().DangerousVesselBrushColor));
        tint.setAlpha(DangerTintAlpha);
        return QBrush(tint);
    }
    return {};
}

QVariant TVesselListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    return GetColumnCaption(static_cast<VesselColumn>(section));
}

void TVesselListModel::sort(int column, Qt::SortOrder order) {
    sortColumn_ = static_cast<VesselColumn>(column);
    order_ = order;
    Refresh();
}
