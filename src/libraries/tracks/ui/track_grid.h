#pragma once

#include <QMimeData>
#include <QTableView>

#include "libraries/tracks/track_tools.h"

/// Rows dragged out of a grid of track or route points.
class TPointsDrag : public QMimeData {
    Q_OBJECT
public:
    explicit TPointsDrag(TTrackPoints points);

    const TTrackPoints Points;
};

/// The points of a track as a table, of which one run of rows is selected.
class TCvnTrackGrid : public QTableView {
    Q_OBJECT
public:
    struct TRun {
        int First = 0;
        int Last = 0;
    };

    TCvnTrackGrid(TCvn3Track& track, QWidget* parent);

    std::optional<TRun> Selection() const;
    /// Scrolls to it too.
    void SelectPoint(int index);
    /// Inserts before `index` what the data holds, or appends for -1.
    void Drop(const QMimeData& data, int index);

    /// Optional: the points of a drag other than a `TPointsDrag`; none refuses it.
    std::function<TTrackPoints(const QMimeData& data)> ReadDrop;

signals:
    void SelectionChanged();

protected:
    void startDrag(Qt::DropActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    TTrackPoints PointsOf(const QMimeData& data) const;

    TCvn3Track& track_;
};
