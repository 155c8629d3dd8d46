#include "libraries/tracks/ui/track_grid.h"

#include <QDrag>
#include <QDropEvent>
#include <QHeaderView>

#include "core/objects/observers.h"
#include "core/time/local_time.h"
#include "core/translate.h"
#include "core/units/measurement_text.h"
#include "geodesy/text/location_text.h"
#include "libraries/waypoints/dragged_points.h"

namespace {

struct TPointColumn {
    TText Title;
    /// In average characters.
    int Width;
    /// Describes the leg, and so is empty where a segment starts.
    bool OfLeg;
    QString (*Text)(const TCvnTrackPoint& point, int index);
};

QString TimeText(const TCvnTrackPoint& point, int) {
    if (!point.HasTime()) return Translate("Waypoint.NotAvailable", "n/a");
    const QDateTime local = ToQDateTime(UtcToLocalTime(point.Time));
    return QLocale().toString(local.date(), QLocale::ShortFormat) + local.time().toString(" HH:mm:ss");
}

const TPointColumn Columns[] = {
    {TText{"TrackGrid.Point", "Point"}, 9, false,
     [](const TCvnTrackPoint& point, int index) -> QString {
         return (point.IsDifferential() ? "* " : "") + QString::number(index + 1);
     }},
    {TText{"TrackGrid.Location", "Location"}, 36, false,
     [](const TCvnTrackPoint& point, int) { return FormatLocation(point.Location); }},
    {TText{"TrackGrid.Altitude", "Altitude"}, 12, false,
     [](const TCvnTrackPoint& point, int) { return FormatDepth(point.Altitude); }},
    {TText{"TrackGrid.Time", "Time"}, 24, false, TimeText},
    {TText{"F0300030", "Distance"}, 14, true,
     [](const TCvnTrackPoint& point, int) { return FormatDistanceFine(point.LegDistance); }},
    {TText{"TrackGrid.Speed", "Speed"}, 13, true,
     [](const TCvnTrackPoint& point, int) { return FormatSpeed(point.Speed); }},
};

class TTrackPointModel : public QAbstractTableModel {
public:
    TTrackPointModel(TCvn3Track& track, QObject* parent)
        : QAbstractTableModel(parent), track_(track), rows_(track.Count()) {
        connect(&track, &TCvnBaseLine::OnChange, this, &TTrackPointModel::CatchUp);
        connect(&SettingsObservers(), &TCvnNotifyEventHandlerList::Notified, this, &TTrackPointModel::CatchUp);
    }

    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : rows_; }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : std::size(Columns); }

    QVariant data(const QModelIndex& index, int role) const override {
        if (role == Qt::TextAlignmentRole) return (Qt::AlignRight | Qt::AlignVCenter).toInt();
        if (role != Qt::DisplayRole || index.row() >= track_.Count()) return {};
        const TPointColumn& column = Columns[index.column()];
        if (column.OfLeg && track_.IsSegmentStart(index.row())) return {};
        return column.Text(track_.Points()[index.row()], index.row());
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        return orientation == Qt::Horizontal && role == Qt::DisplayRole ? Translate(Columns[section].Title)
                                                                        : QVariant();
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override {
        return QAbstractTableModel::flags(index) | Qt::ItemIsDragEnabled;
    }

private:
    /// Rows come and go at the end, so that selection and scroll position stay while a track is recorded.
    void CatchUp() {
        const int count = track_.Count();
        if (count > rows_) {
            beginInsertRows({}, rows_, count - 1);
            rows_ = count;
            endInsertRows();
        } else if (count < rows_) {
            beginRemoveRows({}, count, rows_ - 1);
            rows_ = count;
            endRemoveRows();
        }
        if (rows_ > 0) emit dataChanged(index(0, 0), index(rows_ - 1, std::size(Columns) - 1));
    }

    TCvn3Track& track_;
    int rows_;
};

}  // namespace

TPointsDrag::TPointsDrag(TTrackPoints points) : Points(std::move(points)) {
    std::vector<TDraggedPoint> dragged;
    for (const auto& point : Points) dragged.push_back({point.Location, point.Altitude});
    SetDraggedPoints(*this, dragged);
}

TCvnTrackGrid::TCvnTrackGrid(TCvn3Track& track, QWidget* parent) : QTableView(parent), track_(track) {
    setModel(new TTrackPointModel(track, this));
    setSelectionBehavior(SelectRows);
    setSelectionMode(ContiguousSelection);
    setShowGrid(false);
    setWordWrap(false);
    setAlternatingRowColors(true);
    setTabKeyNavigation(false);
    setDragEnabled(true);
    setAcceptDrops(true);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() * 3 / 2);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(true);
    for (int column = 0; column < std::ssize(Columns); ++column) {
        setColumnWidth(column, Columns[column].Width * fontMetrics().averageCharWidth());
    }
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &TCvnTrackGrid::SelectionChanged);
}

std::optional<TCvnTrackGrid::TRun> TCvnTrackGrid::Selection() const {
    TRun run{track_.Count(), -1};
    for (const QItemSelectionRange& range : selectionModel()->selection()) {
        if (range.isValid()) run = {std::min(run.First, range.top()), std::max(run.Last, range.bottom())};
    }
    run.Last = std::min(run.Last, track_.Count() - 1);
    return run.First <= run.Last ? std::optional(run) : std::nullopt;
}

void TCvnTrackGrid::SelectPoint(int index) {
    const QModelIndex cell = model()->index(std::min(index, track_.Count() - 1), 0);
    selectionModel()->setCurrentIndex(cell, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(cell);
}

TTrackPoints TCvnTrackGrid::PointsOf(const QMimeData& data) const {
    const auto* drag = qobject_cast<const TPointsDrag*>(&data);
    if (!drag) return ReadDrop ? ReadDrop(data) : TTrackPoints();
    TTrackPoints points = drag->Points;
    if (!points.empty()) points.front().SetStartsSegment(true);
    return points;
}

void TCvnTrackGrid::Drop(const QMimeData& data, int index) {
    const TTrackPoints dropped = PointsOf(data);
    if (dropped.empty()) return;
    TTrackPoints points(track_.Points().begin(), track_.Points().end());
    if (index < 0 || index > track_.Count()) index = track_.Count();
    points.insert(points.begin() + index, dropped.begin(), dropped.end());
    track_.SetPoints(std::move(points));
    SelectPoint(index);
}

void TCvnTrackGrid::startDrag(Qt::DropActions) {
    const auto run = Selection();
    if (!run) return;
    const auto first = track_.Points().begin();
    auto* drag = new QDrag(this);
    drag->setMimeData(new TPointsDrag({first + run->First, first + run->Last + 1}));
    drag->exec(Qt::CopyAction);
}

void TCvnTrackGrid::dragEnterEvent(QDragEnterEvent* event) {
    event->setAccepted(event->source() != this && !PointsOf(*event->mimeData()).empty());
}

void TCvnTrackGrid::dragMoveEvent(QDragMoveEvent* event) {
    SelectPoint(rowAt(event->position().toPoint().y()));
    event->accept();
}

void TCvnTrackGrid::dropEvent(QDropEvent* event) {
    event->setDropAction(Qt::CopyAction);
    event->accept();
    Drop(*event->mimeData(), rowAt(event->position().toPoint().y()));
}
