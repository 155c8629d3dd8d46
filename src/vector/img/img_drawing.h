#pragma once

#include <QPointF>
#include <QRect>
#include <QString>

#include <optional>
#include <vector>

#include "vector/styles/drawing_styles.h"

class QPainter;
class TMapProjection;

/// A label that waits to be drawn: the box it takes on the device and, for a label along a line, its turn.
struct TCvnGarminLabel {
    QRect Rect;
    TCvnVectorFont Font;
    QString Text;
    /// Degrees clockwise about `Origin`, the top-left of the unturned text.
    double Angle = 0;
    QPointF Origin;
};

/// The labels of every map of one drawing pass. The first placed wins where two would overlap, so that labels never
/// cover one another; all are drawn last, over every map.
class TCvnGarminScreenLabels {
public:
    void Clear() { labels_.clear(); }
    /// Ignores a label that is empty, of a transparent font or, with `CollisionCheck`, that touches one already taken.
    bool AddLabel(const TCvnGarminLabel& label);
    /// `halo` outlines each text in that colour; `alpha` thins them all.
    void DrawLabels(QPainter& painter, const TMapProjection& projection, std::optional<QColor> halo, int alpha) const;
    const std::vector<TCvnGarminLabel>& Labels() const { return labels_; }

    bool CollisionCheck = true;

private:
    bool Collides(const QRect& rect) const;

    std::vector<TCvnGarminLabel> labels_;
    /// Coarse cells of the device, each with the labels that reach into it.
    std::vector<std::pair<QPoint, std::size_t>> cells_;
};
