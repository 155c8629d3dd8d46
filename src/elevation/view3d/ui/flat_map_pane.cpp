/*
 * Paints the map under the camera and turns mouse moves over it into camera moves. It has two
 * sources: the scene's drape at its own pixels, or a picture made by the renderer given to
 * ShowVectorMap. Frame and PositionAt hide that difference from the mouse handlers, which move the
 * scene's camera and ask for a repaint. Changes of renderer or scale just set redrawPending_;
 * KeepVectorMap then draws on the next paint, so Frame and PositionAt give nothing for a new
 * vector map until it has run.
 */
#include "elevation/view3d/ui/flat_map_pane.h"

#include <QMouseEvent>
#include <QPainter>

#include "core/translate.h"

TFlatMapPane::TFlatMapPane(TTerrainScene& scene, QWidget* parent) : QWidget(parent), scene_(scene) {
    setObjectName("FlatMapPane");
    setMinimumSize(180, 150);
    SetDragging(true);
    connect(&DisplayModeEvents(), &TDisplayModeEvents::OnDisplayModeChange, this, qOverload<>(&QWidget::update));
}

void TFlatMapPane::ShowVectorMap(TRenderer render, double scale, double finest, TZoomStep step) {
    render_ = std::move(render);
    scale_ = scale;
    finest_ = finest;
    step_ = std::move(step);
    // The projection belongs to the old picture, so both go together; otherwise clicks would be
    // read by the wrong map.
    picture_ = shownPicture_ = {};
    projection_.reset();
    redrawPending_ = true;
    update();
}

const QImage& TFlatMapPane::ShownDrape() {
    const DisplayMode mode = GetDisplayMode();
    if (mode == DisplayMode::Day) return scene_.Texture().Image;
    if (shownRevision_ != scene_.TextureRevision() || shownMode_ != mode) {
        // The colour table is applied to a copy, so the scene's texture keeps its day colours.
        shownDrape_ = scene_.Texture().Image;
        ApplyColorLookupTable(shownDrape_, mode);
        shownRevision_ = scene_.TextureRevision();
        shownMode_ = mode;
    }
    return shownDrape_;
}

void TFlatMapPane::ZoomIn() {
    Zoom(true);
}

void TFlatMapPane::ZoomOut() {
    Zoom(false);
}

void TFlatMapPane::Zoom(bool in) {
    // Without step_, 50000 with a finest of 30000 zooms in to 30000, not 25000, and zooms out to
    // 100000.
    if (!render_) return;
    // A map that cannot step keeps its scale.
    const double stepped = step_ ? step_(scale_, in) : in ? std::max(scale_ / 2, finest_) : scale_ * 2;
    if (stepped > 0) scale_ = stepped;
    // KeepVectorMap compares size and camera place but not scale, so a new scale must be flagged
    // here.
    redrawPending_ = true;
    update();
}

void TFlatMapPane::SetDragging(bool on) {
    dragging_ = on;
    setCursor(on ? Qt::OpenHandCursor : Qt::ArrowCursor);
    setToolTip(on ? Translate("3D00170", "The map under the camera; drag it to move the camera")
                  : Translate("3D00171", "The map under the camera"));
}

void TFlatMapPane::ShowMarker(bool on) {
    showMarker_ = on;
    update();
}

void TFlatMapPane::FollowCamera(bool on) {
    following_ = on;
    // The place to stay at is taken once, at the moment following ends. Without a drape there is
    // none, and Frame then centres on the camera.
    parked_.reset();
    if (!on && scene_.HasDrape()) parked_ = scene_.GetCameraLocation();
    // Back with the camera, the map is drawn around it again at once.
    if (on && render_) {
        redrawPending_ = true;
        // Drawing now rather than at the next paint lets Frame and PositionAt answer for the new
        // picture at once.
        if (scene_.HasDrape() && !size().isEmpty()) KeepVectorMap();
    }
    update();
}

QPointF TFlatMapPane::CameraPixel() const {
    return scene_.LatLonToTexturePixel3D(scene_.GetCameraLocation());
}

std::optional<TLatLong> TFlatMapPane::PositionAt(const QPointF& point) const {
    if (render_) return projection_ ? projection_->ToLatLon(point) : std::nullopt;
    const auto frame = Frame();
    if (!frame) return std::nullopt;
    const QPointF pixel = frame->TopLeft + point;
    // The pane can reach beyond the drape, and a point out there has no position.
    if (!QRectF(scene_.Texture().Image.rect()).contains(pixel)) return std::nullopt;
    return scene_.Texture().PixelToLatLon(pixel);
}

std::optional<TFlatPaneFrame> TFlatMapPane::Frame() const {
    if (!scene_.HasDrape()) return std::nullopt;
    if (render_) {
        if (!projection_) return std::nullopt;
        // The vector picture starts at the pane's corner, so the projected point is already the
        // marker's place and the top-left is zero.
        const auto marker = projection_->ToDevice(scene_.GetCameraLocation());
        if (!marker) return std::nullopt;
        return TFlatPaneFrame{{}, *marker};
    }
    // The drape at its own pixels.
    const QPointF camera = CameraPixel();
    const QPointF centre = parked_ ? scene_.LatLonToTexturePixel3D(*parked_) : camera;
    TFlatPaneFrame frame = FlatPaneFrame(scene_.Texture().Image.size(), size(), centre, 1);
    // The frame may be centred on the parked place, so the marker is worked out from the camera
    // itself and can lie outside the pane.
    frame.Marker = camera - frame.TopLeft;
    return frame;
}

void TFlatMapPane::KeepVectorMap() {
    const TLatLong camera = scene_.GetCameraLocation();
    bool redraw = redrawPending_ || picture_.size() != size() || !projection_;
    if (!redraw && following_) {
        // The map is drawn anew around the camera once it leaves the middle half of the pane.
        const auto at = projection_->ToDevice(camera);
        const int w = width(), h = height();
        // In a pane 400 wide the camera may stand from x 100 to 300; at 99 or 301 the map is
        // redrawn.
        redraw = !at || at->x() < w / 4 || at->x() > 3 * (w / 4) || at->y() < h / 4 || at->y() > 3 * (h / 4);
    }
    if (!redraw) return;
    // A pane that stays where it is keeps its centre.
    const std::optional<TLatLong> kept =
        projection_ && !following_ ? projection_->ToLatLon(QPointF(width() / 2.0, height() / 2.0)) : std::nullopt;
    const TLatLong centre = kept.value_or(camera);
    picture_ = QImage(size(), QImage::Format_RGB32);
    // The centre had to be read from the old projection before this replaces it. When nothing
    // could be drawn, the empty projection makes the next paint try again, then around the camera.
    projection_ = render_(picture_, centre, scale_);
    shownPicture_ = {};
    redrawPending_ = false;
    ++redraws_;
}

void TFlatMapPane::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    if (!scene_.HasDrape() || size().isEmpty()) return;
    if (render_) {
        // This must come before Frame, which reads the projection set here.
        KeepVectorMap();
        if (!projection_) return;
        const DisplayMode mode = GetDisplayMode();
        if (mode == DisplayMode::Day) {
            painter.drawImage(0, 0, picture_);
        } else {
            if (shownPicture_.isNull() || shownMode_ != mode) {
                shownPicture_ = picture_;
                ApplyColorLookupTable(shownPicture_, mode);
                shownMode_ = mode;
            }
            painter.drawImage(0, 0, shownPicture_);
        }
    } else {
        const QImage& drape = ShownDrape();
        // Frame has a value here: there is a drape and no renderer.
        painter.drawImage(-Frame()->TopLeft, drape);
    }
    const auto frame = Frame();
    // The heading as the scene has it: clockwise from the drape's up, which is north on either map.
    marker_.TurnTo(scene_.GetHeading());
    if (!showMarker_ || !frame) return;
    const QImage& marker = marker_.Picture();
    painter.drawImage(frame->Marker - QPointF(marker.width() / 2.0, marker.height() / 2.0), marker);
}

void TFlatMapPane::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !dragging_) return;
    start_ = event->position();
    setCursor(Qt::ClosedHandCursor);
}

void TFlatMapPane::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton) || !dragging_ || !scene_.HasDrape()) return;
    const auto frame = Frame();
    if (!frame) return;
    // The map follows the hand: the camera goes the other way, by the pixels under the move.
    const QPointF target = frame->Marker + (start_ - event->position());
    // The start moves on with each event, so the next move adds just its own pixels. With the
    // marker at (200, 150), a hand going 10 to the right gives the target (190, 150).
    start_ = event->position();
    // For the drape the target is converted without PositionAt's test that it lies on the picture.
    const auto position = render_ ? PositionAt(target) : scene_.Texture().PixelToLatLon(frame->TopLeft + target);
    if (position) {
        scene_.CenterOnArea(*position);
        // The parked place goes along, so the drape scrolls under the hand even while the pane
        // does not follow the camera.
        if (parked_) parked_ = scene_.GetCameraLocation();
    }
    update();
}

void TFlatMapPane::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && dragging_) setCursor(Qt::OpenHandCursor);
}

void TFlatMapPane::mouseDoubleClickEvent(QMouseEvent* event) {
    // This works with dragging off too.
    if (event->button() != Qt::LeftButton) return;
    // The camera keeps its height and heading; a pane that stays where it is lets the marker go there.
    if (const auto position = PositionAt(event->position())) {
        scene_.CenterOnArea(*position);
        update();
    }
}
