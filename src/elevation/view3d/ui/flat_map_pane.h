#pragma once

#include <QWidget>

#include "core/graphics/display_mode.h"
#include "elevation/view3d/flat_pane.h"
#include "elevation/view3d/terrain_scene.h"

/// The drape seen from above around the camera, with the camera's marker turned by its heading. While its drag
/// button is down, dragging it carries the camera along; a double click puts the camera over the point.
class TFlatMapPane : public QWidget {
public:
    TFlatMapPane(TTerrainScene& scene, QWidget* parent);

    /// By `factor` of pane pixels to a drape pixel, within 1/16 to 4.
    void Zoom(double factor);
    void SetDragging(bool on);
    /// "Display Camera Location".
    void ShowMarker(bool on);
    /// "Track 3D Position": the pane stays centred on the camera. Without, it keeps showing where it is, and the
    /// marker moves across it.
    void FollowCamera(bool on);
    /// What the pane shows now; none without a drape.
    std::optional<TFlatPaneFrame> Frame() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QPointF CameraPixel() const;
    /// The drape in the colours of the display mode, made again only when either changes.
    const QImage& ShownDrape();

    TTerrainScene& scene_;
    double scale_ = 0.25;
    bool dragging_ = false;
    bool showMarker_ = true;
    /// Where the pane stays while it does not follow the camera.
    std::optional<TLatLong> parked_;
    QPointF start_;
    TCameraMarker marker_;
    QImage shownDrape_;
    int shownRevision_ = -1;
    DisplayMode shownMode_ = DisplayMode::Day;
};
