#pragma once

#include <QWidget>

#include "core/graphics/display_mode.h"
#include "elevation/view3d/flat_pane.h"
#include "elevation/view3d/terrain_scene.h"

/// The map seen from above around the camera, with the camera's marker turned by its heading: the drape itself at its
/// own pixels, or, for a vector drape, the map drawn anew at a scale of the pane's own. While its drag button is down,
/// dragging it carries the camera along; a double click puts the camera over the point.
class TFlatMapPane : public QWidget {
public:
    /// Draws the map around a centre at a scale denominator into a picture of the pane's size, and gives the
    /// projection of its pixels; none when nothing could be drawn.
    using TRenderer =
        std::function<std::optional<TMapProjection>(QImage& picture, const TLatLong& centre, double scale)>;

    TFlatMapPane(TTerrainScene& scene, QWidget* parent);

    /// The scale denominator one zoom step in or out from `scale`, by the steps of a map that draws itself.
    using TZoomStep = std::function<double(double scale, bool in)>;

    /// Shows the map that `render` draws, first at `scale`; an empty one shows the drape. The zoom halves the scale
    /// down to `finest` and doubles it, or, with `step`, goes by the map's own steps.
    void ShowVectorMap(TRenderer render, double scale, double finest, TZoomStep step = {});
    bool ShowsVectorMap() const { return static_cast<bool>(render_); }
    /// The scale denominator of the map shown.
    double Scale() const { return scale_; }
    void ZoomIn();
    void ZoomOut();
    void SetDragging(bool on);
    /// "Display Camera Location".
    void ShowMarker(bool on);
    /// "Track 3D Position": the pane stays with the camera. Without, it keeps showing where it is, and the marker
    /// moves across it.
    void FollowCamera(bool on);
    /// What the pane shows now; none without a drape. For a vector map the top-left corner is the pane's.
    std::optional<TFlatPaneFrame> Frame() const;
    /// Counts the times the vector map was drawn.
    int Redraws() const { return redraws_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void Zoom(bool in);
    QPointF CameraPixel() const;
    /// A pane point as a position; none where the pane has none.
    std::optional<TLatLong> PositionAt(const QPointF& point) const;
    /// The drape in the colours of the display mode, made again only when either changes.
    const QImage& ShownDrape();
    /// Draws the vector map anew when the pane changed size or scale, or the camera left its middle half.
    void KeepVectorMap();

    TTerrainScene& scene_;
    bool dragging_ = false;
    bool showMarker_ = true;
    bool following_ = true;
    /// Where the pane stays while it does not follow the camera.
    std::optional<TLatLong> parked_;
    QPointF start_;
    TCameraMarker marker_;
    QImage shownDrape_;
    int shownRevision_ = -1;
    DisplayMode shownMode_ = DisplayMode::Day;

    TRenderer render_;
    double scale_ = 0;
    double finest_ = 0;
    TZoomStep step_;
    /// The vector map as drawn, in day colours and in those of the display mode, and where its pixels lie.
    QImage picture_;
    QImage shownPicture_;
    std::optional<TMapProjection> projection_;
    bool redrawPending_ = false;
    int redraws_ = 0;
};
