/*
 * Keeps a table of the waypoints whose radius is not zero and tells when a fix brings the user
 * inside one. Library signals lead to `Follow` and `Drop`, which change `rows_` and `watched_`
 * together, so that both hold the same waypoints. Each fix runs `Measure` over the rows, and the
 * distances it stores are what the next fix is compared with.
 */
#include "libraries/waypoints/proximity_watch.h"

#include "core/geo/great_circle.h"
#include "core/translate.h"
#include "core/units/measurement_text.h"
#include "platform/numbers.h"

namespace {

// Half a sector is added so that sector 1 is centred on straight ahead: 350 degrees gives 8.28,
// floor 8, remainder 0, sector 1. The difference of two bearings may be negative, and `%` keeps
// the sign, hence the second turn: -30 gives -1, then 7, sector 8.
int SectorOf(double relativeBearing) {
    constexpr int Sectors = 8;
    constexpr double SectorWidth = 360.0 / Sectors;
    return (Floor(relativeBearing / SectorWidth + 0.5) % Sectors + Sectors) % Sectors + 1;
}

}  // namespace

TProximityWatch::TProximityWatch(TWaypointLibrary& library) {
    library.On(&TFolderTree::ItemAdded, this, [this](TCvnWP& waypoint) { Follow(waypoint); });
    library.On(&TFolderTree::ItemChanged, this, [this](TCvnWP& waypoint) { Follow(waypoint); });
    library.On(&TFolderTree::ItemRemoving, this, [this](TCvnWP& waypoint) { Drop(waypoint); });
    for (TCvnWP* waypoint : library.AllItems()) Follow(*waypoint);
}

void TProximityWatch::CheckProximityAlarms(const TLatLong& position, double course) {
    fix_ = lastPosition_ = position;
    course_ = course;
    // Names and links are gathered first, because a slot of `OnAlarm` may change the library and
    // with it `rows_`, which would break the loop.
    std::vector<std::pair<QString, QStringList>> alarms;
    for (TRow& row : rows_) {
        if (Measure(row)) alarms.emplace_back(row.Waypoint->Name(), row.Waypoint->Links());
    }
    RowsChanged();
    for (const auto& [name, links] : alarms) emit OnAlarm(name, links);
}

// The rows keep their last distances, so a radius entered while the fix was lost still raises the
// alarm at the next check.
void TProximityWatch::LoseFix() {
    fix_.reset();
    RowsChanged();
}

TCvnWP* TProximityWatch::WaypointAt(int row) const {
    return row >= 0 && row < rowCount() ? rows_[row].Waypoint : nullptr;
}

QVariant TProximityWatch::data(const QModelIndex& index, int role) const {
    const TCvnWP* waypoint = WaypointAt(index.row());
    if (!waypoint) return {};
    const TRow& row = rows_[index.row()];
    const auto distance = [&] {
        // A row added since the last check has no distance yet, so it is worked out here. This
        // needs `fix_`, which the callers test first.
        return row.LastDistance ? *row.LastDistance : SolveGeodesic(*fix_, waypoint->Location()).Distance;
    };
    if (role == OrderRole) return fix_ ? QVariant(distance()) : waypoint->Name().toCaseFolded();
    if (role == SectorRole) return fix_ ? row.DirectionSector : 0;
    if (role == Qt::TextAlignmentRole) return headerData(index.column(), Qt::Horizontal, role);
    if (role != Qt::DisplayRole) return {};
    if (index.column() == NameColumn) return waypoint->Name();
    if (index.column() == RadiusColumn) return FormatDistance(waypoint->Proximity());
    return fix_ ? FormatDistance(distance()) : Translate("Waypoint.NotAvailable", "n/a");
}

QVariant TProximityWatch::headerData(int section, Qt::Orientation orientation, int role) const {
    static constexpr TText Titles[ColumnCount] = {TText{"Proximity.Waypoint", "Waypoint"},
                                                  TText{"Proximity.Distance", "Distance"},
                                                  TText{"Proximity.Radius", "Proximity"}};
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount) return {};
    if (role == Qt::TextAlignmentRole && section != NameColumn) return (Qt::AlignRight | Qt::AlignVCenter).toInt();
    return role == Qt::DisplayRole ? Translate(Titles[section]) : QVariant();
}

void TProximityWatch::Follow(TCvnWP& waypoint) {
    // A radius set back to zero ends the watch.
    if (waypoint.Proximity() == 0) return Drop(waypoint);
    if (!watched_.contains(&waypoint)) {
        beginInsertRows({}, rowCount(), rowCount());
        watched_.insert(&waypoint);
        // The new row has no distance, so the next check only sets its starting point, even inside
        // the radius.
        rows_.push_back({&waypoint});
        endInsertRows();
        return;
    }
    const auto row = std::ranges::find(rows_, &waypoint, &TRow::Waypoint);
    // `Measure` needs a fix and comes last for that reason. A waypoint with radius 100 moved from
    // 500 m to 80 m away gives the alarm at once.
    const bool alarm = fix_ && row->LastDistance && Measure(*row);
    const int number = row - rows_.begin();
    emit dataChanged(index(number, 0), index(number, ColumnCount - 1));
    if (alarm) emit OnAlarm(waypoint.Name(), waypoint.Links());
}

void TProximityWatch::Drop(const TCvnWP& waypoint) {
    // Also reached for waypoints that were never watched; past this line the row is sure to be
    // found.
    if (!watched_.remove(&waypoint)) return;
    const auto row = std::ranges::find(rows_, &waypoint, &TRow::Waypoint);
    beginRemoveRows({}, row - rows_.begin(), row - rows_.begin());
    rows_.erase(row);
    endRemoveRows();
}

// The alarm is due only on the way in. With radius 100, going from 120 to 90 gives it, and from 90
// to 80 does not, until a check has found more than 100 again.
bool TProximityWatch::Measure(TRow& row) const {
    const TGcResult line = SolveGeodesic(*fix_, row.Waypoint->Location());
    const std::optional<double> previous = std::exchange(row.LastDistance, line.Distance);
    if (!previous) return false;
    row.DirectionSector = SectorOf(line.ForwardAzimuth - course_);
    return *previous > row.Waypoint->Proximity() && line.Distance <= row.Waypoint->Proximity();
}

void TProximityWatch::RowsChanged() {
    // An empty table has no last row to name in the signal.
    if (!rows_.empty()) emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
}
