#pragma once

#include <QImage>
#include <QPointF>
#include <QSizeF>

/// What the flat 2D pane of the 3D view shows of the drape, `scale` pane pixels to a drape pixel: the drape's pixel at
/// the pane's top-left corner, and where the camera's marker stands in the pane. The pane centres on the camera but
/// never shows beyond the drape's edges: near them the marker moves off the centre. A drape smaller than the pane is
/// centred in it.
struct TFlatPaneFrame {
    QPointF TopLeft;
    QPointF Marker;
};
TFlatPaneFrame FlatPaneFrame(const QSizeF& drape, const QSizeF& pane, const QPointF& camera, double scale);

/// The camera's marker, turned clockwise by the heading: the edition's picture of it when the edition has one. It is
/// drawn anew only when the heading has moved by more than a degree since it was last turned.
class TCameraMarker {
public:
    TCameraMarker();
    /// True when it was turned anew.
    bool TurnTo(double heading);
    const QImage& Picture() const { return turned_; }

private:
    QImage upright_;
    QImage turned_;
    /// Whole degrees of the last turn.
    double lastHeading_ = 2147483647.0;
};
