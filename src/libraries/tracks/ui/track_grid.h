#pragma once

#include <QMimeData>

#include "libraries/tracks/track_tools.h"
#include "libraries/ui/point_grid.h"

/// Rows dragged out of a grid of track or route points.
class TPointsDrag : public QMimeData {
    Q_OBJECT
public:
    explicit TPointsDrag(TTrackPoints points);

    const TTrackPoints Points;
};

class TCvnTrackGrid : public TPointGrid {
public:
    TCvnTrackGrid(TCvn3Track& track, QWidget* parent);

    void Drop(const QMimeData& data, int index) override;

    /// Optional: the points of a drag other than a `TPointsDrag`; none refuses it.
    std::function<TTrackPoints(const QMimeData& data)> ReadDrop;

protected:
    bool CanDrop(const QMimeData& data) const override { return !PointsOf(data).empty(); }
    std::unique_ptr<QMimeData> DragOf(TRun run) const override;

private:
    TTrackPoints PointsOf(const QMimeData& data) const;

    TCvn3Track& track_;
};
