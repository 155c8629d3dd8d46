#pragma once

#include <QTableView>

#include <functional>
#include <optional>

class TCvnBaseLine;

struct TGridColumn {
    QString Title;
    /// In average characters.
    int Width;
    std::function<QString(int row)> Text;
    /// Optional; an invalid colour is the usual one.
    std::function<QColor()> Color = {};
};

/// The points of a track or route as a table, of which one run of rows is selected.
class TPointGrid : public QTableView {
    Q_OBJECT
public:
    struct TRun {
        int First = 0;
        int Last = 0;

        int Count() const { return Last - First + 1; }
    };

    std::optional<TRun> Selection() const;
    /// These two scroll to it too.
    void SelectPoint(int index) { SelectRun({index, index}); }
    void SelectRun(TRun run, ScrollHint scroll = EnsureVisible);
    /// A point picked elsewhere: selected and scrolled to the top row, as far as the rows below fill the grid.
    void ShowPicked(int index) { SelectRun({index, index}, PositionAtTop); }
    /// Inserts before `index` what the data holds, or appends for -1.
    virtual void Drop(const QMimeData& data, int index) = 0;

    /// Runs a drag of its points, or its menu of actions, each of which waits in a loop of its own for the user.
    /// An owner that may be deleted meanwhile, together with the grid, puts that off until `wait` returns.
    std::function<void(const std::function<void()>& wait)> RunWaiting = [](const std::function<void()>& wait) {
        wait();
    };

signals:
    void SelectionChanged();

protected:
    TPointGrid(TCvnBaseLine& line, std::function<int()> count, std::vector<TGridColumn> columns, QWidget* parent);

    virtual bool CanDrop(const QMimeData& data) const = 0;
    virtual std::unique_ptr<QMimeData> DragOf(TRun run) const = 0;

    void startDrag(Qt::DropActions) override;
    /// Shows the grid's actions, if it has any, under the default context menu policy.
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    std::function<int()> count_;
};
