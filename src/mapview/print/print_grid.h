#pragma once

#include "mapview/grid/grid_lines.h"
#include "mapview/paint/map_layer.h"

/// The grid of a raster printout.
struct TPrintGridOptions {
    DisplayGrid Grid = DisplayGrid::LatLong;
    /// In grid units; 0 goes by `MinSpacing`.
    double Interval = 0;
    /// Metres of paper.
    double MinSpacing = 0.02;
    bool Labels = true;
};

struct TGridLabel {
    QString Text;
    /// Where its line enters the map.
    QPointF Anchor;
    /// Of length 1: along the line, into the map.
    QPointF Direction;
};

/// The black grid of a page, with labels where its lines cross the left and bottom edges of the frame and of the
/// map's border.
class TPrintGrid : public TMapLayer {
public:
    /// Throws ECorvane when the grid does not reach the area or gives no lines there.
    TPrintGrid(const TMapProjection& onPage, const TPrintGridOptions& options);

    const TGridLines& Lines() const { return lines_; }
    std::vector<TGridLabel> Labels() const;

    void Paint(QPainter& painter, const TMapProjection& projection) override;
    /// A label stands before its line where `room` has the space, else inside the map. None covers another.
    void PrintGridLabels(QPainter& painter, const QRectF& room) const;

private:
    struct TEdge {
        QLineF Line;
        /// An edge of the frame, not of the border.
        bool OfFrame = false;
    };

    std::vector<TEdge> LabelledEdges() const;
    std::optional<TGridLabel> LabelAt(const TGridLine& line, const QLineF& piece, const TEdge& edge) const;
    QString LabelText(const TGridLine& line, const TLatLong& position) const;

    TMapProjection onPage_;
    DisplayGrid grid_;
    TGridLines lines_;
};
