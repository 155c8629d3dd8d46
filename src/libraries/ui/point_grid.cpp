/*
 * Shows the points of a line in a table that follows the line as it changes, and lets runs of them
 * be dragged out and data be dropped in. The model holds no points: it asks callbacks for their
 * number and for the text of each cell, and a change of the line or of the settings leads to
 * CatchUp, which tells the view. The grid turns the view's selection into one run of point
 * indexes, and leaves to its subclass what a drag carries and what a drop does.
 */
#include "libraries/ui/point_grid.h"

#include <QContextMenuEvent>
#include <QDrag>
#include <QDropEvent>
#include <QHeaderView>
#include <QMenu>
#include <QMimeData>

#include <algorithm>

#include "core/objects/base_line.h"
#include "core/objects/observers.h"

namespace {

class TPointModel : public QAbstractTableModel {
public:
    TPointModel(TCvnBaseLine& line, std::function<int()> count, std::vector<TGridColumn> columns, QObject* parent)
        : QAbstractTableModel(parent), count_(std::move(count)), columns_(std::move(columns)), rows_(Shown()) {
        connect(&line, &TCvnBaseLine::OnChange, this, &TPointModel::CatchUp);
        connect(&SettingsObservers(), &TCvnNotifyEventHandlerList::Notified, this, &TPointModel::CatchUp);
    }

    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : rows_; }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : columns_.size(); }

    // The empty row of a line without points lies beyond count_(), as do rows whose points have
    // gone before CatchUp has run, so the count is checked before Text is asked for a row.
    QVariant data(const QModelIndex& index, int role) const override {
        const TGridColumn& column = columns_[index.column()];
        if (role == Qt::TextAlignmentRole) return (Qt::AlignRight | Qt::AlignVCenter).toInt();
        if (role == Qt::ForegroundRole && column.Color && column.Color().isValid()) return column.Color();
        return role == Qt::DisplayRole && index.row() < count_() ? column.Text(index.row()) : QVariant();
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        return orientation == Qt::Horizontal && role == Qt::DisplayRole ? columns_[section].Title : QVariant();
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override {
        return QAbstractTableModel::flags(index) | Qt::ItemIsDragEnabled;
    }

private:
    /// A line without points still shows one empty row, into which points can be dropped.
    int Shown() const { return std::max(count_(), 1); }

    /// Rows come and go at the end, so that selection and scroll position stay while a track is recorded.
    void CatchUp() {
        // From no points to three, Shown() goes from 1 to 3: rows 1 and 2 are inserted, and the
        // empty row 0 becomes the first point.
        const int count = Shown();
        if (count > rows_) {
            beginInsertRows({}, rows_, count - 1);
            rows_ = count;
            endInsertRows();
        } else if (count < rows_) {
            beginRemoveRows({}, count, rows_ - 1);
            rows_ = count;
            endRemoveRows();
        }
        // Values can change while their number stays the same, as after a change of settings, so
        // all cells are announced as changed.
        emit dataChanged(index(0, 0), index(rows_ - 1, columns_.size() - 1));
    }

    // Declared before rows_, whose initial value comes from Shown(), which calls this.
    std::function<int()> count_;
    std::vector<TGridColumn> columns_;
    // The number of rows that the view has been told of. It may lag behind count_(), and changes
    // only between the begin and end calls that announce it.
    int rows_;
};

}  // namespace

TPointGrid::TPointGrid(TCvnBaseLine& line, std::function<int()> count, std::vector<TGridColumn> columns,
                       QWidget* parent)
    : QTableView(parent), count_(std::move(count)) {
    // The model takes copies: `count` has already been moved into count_, and `columns` is still
    // needed for the widths below.
    setModel(new TPointModel(line, count_, columns, this));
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
    for (int column = 0; column < std::ssize(columns); ++column) {
        // A width of 10 gives 70 pixels where the average character takes 7. The last column
        // stretches over what is left.
        setColumnWidth(column, columns[column].Width * fontMetrics().averageCharWidth());
    }
    // Must follow setModel, which gives the view a new selection model.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &TPointGrid::SelectionChanged);
}

std::optional<TPointGrid::TRun> TPointGrid::Selection() const {
    // Starts as an empty run, which the ranges widen: with five points and rows 1 to 3 selected,
    // {5, -1} becomes {1, 3}.
    TRun run{count_(), -1};
    for (const QItemSelectionRange& range : selectionModel()->selection()) {
        if (range.isValid()) run = {std::min(run.First, range.top()), std::max(run.Last, range.bottom())};
    }
    // Leaves out the empty row: without points, a selection of row 0 ends as {0, -1}, which counts
    // as none.
    run.Last = std::min(run.Last, count_() - 1);
    return run.First <= run.Last ? std::optional(run) : std::nullopt;
}

void TPointGrid::SelectRun(TRun run, ScrollHint scroll) {
    const auto cellOf = [this](int row) { return model()->index(std::min(row, count_() - 1), 0); };
    // Moves only the current cell. The selection follows in one step, so that it does not pass
    // through a state with a single row.
    selectionModel()->setCurrentIndex(cellOf(run.First), QItemSelectionModel::NoUpdate);
    selectionModel()->select(QItemSelection(cellOf(run.First), cellOf(run.Last)),
                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(cellOf(run.First), scroll);
}

void TPointGrid::startDrag(Qt::DropActions) {
    const auto run = Selection();
    if (!run) return;
    auto* drag = new QDrag(this);
    // The drag takes ownership of the data, hence the release.
    drag->setMimeData(DragOf(*run).release());
    // Only copying is offered, so a drop elsewhere does not ask for the points to be removed here.
    RunWaiting([drag] { drag->exec(Qt::CopyAction); });
}

void TPointGrid::contextMenuEvent(QContextMenuEvent* event) {
    // An ignored event goes on to the parent widget, which may have a menu of its own.
    if (actions().isEmpty()) return event->ignore();
    QMenu menu(this);
    menu.setObjectName("GridPopupMenu");
    menu.addActions(actions());
    // The menu is a local that is also the grid's child, so the grid has to outlive this wait.
    RunWaiting([&] { menu.exec(event->globalPos()); });
}

void TPointGrid::dragEnterEvent(QDragEnterEvent* event) {
    // The grid's own points cannot be dropped back onto it.
    event->setAccepted(event->source() != this && CanDrop(*event->mimeData()));
}

void TPointGrid::dragMoveEvent(QDragMoveEvent* event) {
    // Below the rows the drop appends, after the last row.
    const int row = rowAt(event->position().toPoint().y());
    // The selected row shows where the drop will go.
    SelectPoint(row < 0 ? model()->rowCount() - 1 : row);
    event->accept();
}

void TPointGrid::dropEvent(QDropEvent* event) {
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // Below the rows rowAt gives -1, which Drop takes as appending. On the empty row it gives 0,
    // although there is no point 0 yet.
    Drop(*event->mimeData(), rowAt(event->position().toPoint().y()));
}
