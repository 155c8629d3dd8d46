/*
 * Serves one of four tables, chosen by kind_, from rows that Refresh copies out of the library.
 * The views read these copies, so a change in the library shows after the next Refresh. Dragging
 * goes back to the library instead: mimeData looks up the entries by caption and packs full
 * waypoints and routes. The number and order of columns are spread over Refresh, columnCount and
 * headerData and must agree.
 */
#include "handheld/ui/palm_list_model.h"

#include <QMimeData>

#include <set>

#include "core/tools/file_tools.h"
#include "core/translate.h"
#include "core/ui/icons.h"
#include "handheld/palm/palm_bitmap.h"
#include "handheld/palm/palm_mirror.h"
#include "handheld/palm/palm_transfer.h"
#include "libraries/waypoints/dragged_points.h"

namespace {

// Prefers what the header of the map file says over the library's record, and falls back to the
// record when the header is not valid. The order of the columns is fixed: Refresh takes the path
// from column 2.
QStringList MapColumns(const TPalmMapRec& map) {
    const TPalmBmpInfo info = ReadPalmBmpHeader(map.Path);
    if (!info.Valid) {
        return {map.Name,
                FormatByteSize(map.Size),
                map.Path,
                map.GetZoomLevelsText(),
                PixelFormatName(map.PixelFormat),
                CompressionName(map.Compression)};
    }
    // A scratch record, used to turn the header's zoom levels into the same text as the record's
    // own.
    TPalmMapRec levels;
    levels.SetZoomLevels(info.ZoomLevels);
    return {map.Name,
            FormatByteSize(info.SizeKnown ? info.DatabaseSize : map.Size),
            map.Path,
            levels.GetZoomLevelsText(),
            PixelFormatName(info.PixelFormat),
            CompressionName(info.Compression)};
}

/// As the folder "Palm" takes them: tenths of a metre, the organiser's local seconds.
TDraggedWaypoint Dragged(const TPalmWaypoint& palm, const QString& caption) {
    // An altitude of 1234 becomes 123.4 metres. An entry without a name travels under its caption.
    return {.Name = palm.Name.isEmpty() ? caption : palm.Name,
            .Location = palm.GetLatLon(),
            .Altitude = palm.Altitude / 10.0,
            .Comment = palm.Comment,
            .Description = palm.Description,
            .Time = HandheldTime(palm.Time)};
}

}  // namespace

TPalmListModel::TPalmListModel(TPalmLib& palm, Kind kind, QObject* parent)
    : QAbstractTableModel(parent), palm_(palm), kind_(kind) {}

// Rebuilds the rows inside a model reset, which also clears the selection in the views.
// `shownMaps` matters to the archive alone; when it is null, no names or paths are handed over for
// exclusion.
void TPalmListModel::Refresh(const TPalmListModel* shownMaps) {
    beginResetModel();
    rows_.clear();
    switch (kind_) {
        case Kind::Waypoints:
            for (int i = 0; i < palm_.GetWaypointCount(); ++i) {
                const TPalmWaypoint& w = palm_.GetWaypoint(i);
                rows_.push_back({{w.Name, w.Comment, w.FullName}, w.Status, {}});
            }
            break;
        case Kind::Routes:
            for (int i = 0; i < palm_.GetRouteCount(); ++i) {
                const TPalmRoute& r = palm_.GetRoute(i);
                rows_.push_back({{r.Name, r.FullName}, r.Status, {}});
            }
            break;
        case Kind::Maps:
            for (int i = 0; i < palm_.GetMapCount(); ++i) {
                const TPalmMapRec& m = palm_.GetMap(i);
                // Deleted maps get no row, whereas deleted waypoints and routes keep theirs, with
                // an icon, so that they can be selected for Undelete.
                if (m.Status != TPalmStatus::Deleted) rows_.push_back({MapColumns(m), m.Status, {}});
            }
            break;
        case Kind::Archive: {
            QStringList paths, names;
            for (int i = 0; shownMaps && i < shownMaps->rowCount(); ++i) {
                names << shownMaps->Caption(i);
                paths << shownMaps->Row(i).Columns.value(2);
            }
            for (TPalmMapRec& map : FindArchivedMaps(palm_, paths, names)) {
                // The items in braces are evaluated from left to right, so the columns and the
                // status are read before the record is moved into the row. Moving it earlier would
                // leave them reading an emptied record.
                rows_.push_back({MapColumns(map), map.Status, std::move(map)});
            }
            break;
        }
    }
    endResetModel();
}

// Removes the row from the list only, not the file or the library's entry. A row out of range is
// ignored.
void TPalmListModel::RemoveRow(int row) {
    if (row < 0 || row >= rowCount()) return;
    beginRemoveRows({}, row, row);
    rows_.erase(rows_.begin() + row);
    endRemoveRows();
}

int TPalmListModel::rowCount(const QModelIndex& parent) const {
    // A table has no children, so a valid parent gives 0, as Qt expects of such models.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int TPalmListModel::columnCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    // Must match the columns that Refresh stores: three for waypoints, two for routes, six for
    // both kinds of map list.
    return kind_ == Kind::Waypoints ? 3 : kind_ == Kind::Routes ? 2 : 6;
}

QVariant TPalmListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const TRow& row = rows_[index.row()];
    if (role == Qt::DisplayRole) return row.Columns.value(index.column());
    // Rows with another status fall through to the empty value and show no icon.
    if (role == Qt::DecorationRole && index.column() == 0) {
        if (row.Status == TPalmStatus::Deleted) return ToolIcon("circle-x");
        if (row.Status == TPalmStatus::Pending) return ToolIcon("circle-dot");
    }
    if (role == Qt::ToolTipRole && index.column() == 0) {
        if (row.Status == TPalmStatus::Deleted)
            return Translate("Palm.DeletedTip", "Deleted: removed at the next HotSync");
        if (row.Status == TPalmStatus::Pending)
            return Translate("Palm.PendingTip", "Goes to the Palm at the next HotSync");
    }
    return {};
}

QVariant TPalmListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    const QString name = Translate("F0306070", "Name");
    switch (kind_) {
        case Kind::Waypoints:
            return QStringList{name, Translate("F0306130", "Comment"), Translate("F0306140", "Full Name")}.value(
                section);
        case Kind::Routes: return QStringList{name, Translate("F0306140", "Full Name")}.value(section);
        default:
            return QStringList{name,
                               Translate("F0306080", "Size"),
                               Translate("F0306090", "Path"),
                               Translate("F0306100", "Scales"),
                               Translate("F0306110", "Color"),
                               Translate("F0306120", "Compression")}
                .value(section);
    }
}

Qt::ItemFlags TPalmListModel::flags(const QModelIndex& index) const {
    const Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    const bool draggable = kind_ == Kind::Waypoints || kind_ == Kind::Routes;
    return draggable && index.isValid() ? flags | Qt::ItemIsDragEnabled : flags;
}

// Lets the two setters fill an empty object and reads the formats from it, so the format names
// need not be repeated here.
QStringList TPalmListModel::mimeTypes() const {
    QMimeData probe;
    SetDraggedWaypoints(probe, {});
    SetDraggedRoutes(probe, {});
    return probe.formats();
}

QMimeData* TPalmListModel::mimeData(const QModelIndexList& indexes) const {
    if (kind_ != Kind::Waypoints && kind_ != Kind::Routes) return nullptr;
    // The view passes one index per selected cell: two waypoint rows with three columns give six
    // indexes. The set reduces them to two rows, in list order.
    std::set<int> rows;
    for (const QModelIndex& index : indexes) rows.insert(index.row());
    std::vector<TDraggedWaypoint> waypoints;
    std::vector<TDraggedRoute> routes;
    for (const int row : rows) {
        const QString caption = Caption(row);
        if (kind_ == Kind::Waypoints) {
            if (const TPalmWaypoint* palm = palm_.FindWaypoint(caption)) waypoints.push_back(Dragged(*palm, caption));
        } else if (const TPalmRoute* palm = palm_.FindRoute(caption)) {
            TDraggedRoute& route =
                routes.emplace_back(TDraggedRoute{.Name = palm->Name.isEmpty() ? caption : palm->Name});
            for (int i = 0; i < palm->GetWaypointCount(); ++i) {
                const QString& name = palm->GetWaypointName(i);
                // A point whose waypoint is not found is left out, and the route goes on with the
                // others.
                if (const TPalmWaypoint* waypoint = palm_.FindWaypoint(name)) {
                    route.Points.push_back(Dragged(*waypoint, name));
                }
            }
        }
    }
    // Without data the view starts no drag. Otherwise the new object passes to the caller.
    if (waypoints.empty() && routes.empty()) return nullptr;
    auto* data = new QMimeData;
    if (!waypoints.empty()) SetDraggedWaypoints(*data, waypoints);
    if (!routes.empty()) SetDraggedRoutes(*data, routes);
    return data;
}
