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

const QImage& TFlatMapPane::ShownDrape() {
    const DisplayMode mode = GetDisplayMode();
    if (mode == DisplayMode::Day) return scene_.Texture().Image;
    if (shownRevision_ != scene_.TextureRevision() || shownMode_ != mode) {
        shownDrape_ = scene_.Texture().Image;
        ApplyColorLookupTable(shownDrape_, mode);
        shownRevision_ = scene_.TextureRevision();
        shownMode_ = mode;
    }
    return shownDrape_;
}

void TFlatMapPane::Zoom(double factor) {
    scale_ = std::clamp(scale_ * factor, 1 / 16.0, 4.0);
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
    parked_.reset();
    if (!on && scene_.HasDrape()) parked_ = scene_.GetCameraLocation();
    update();
}

QPointF TFlatMapPane::CameraPixel() const {
    return scene_.LatLonToTexturePixel3D(scene_.GetCameraLocation());
}

std::optional<TFlatPaneFrame> TFlatMapPane::Frame() const {
    if (!scene_.HasDrape()) return std::nullopt;
    const QPointF camera = CameraPixel();
    const QPointF centre = parked_ ? scene_.LatLonToTexturePixel3D(*parked_) : camera;
    TFlatPaneFrame frame = FlatPaneFrame(scene_.Texture().Image.size(), size(), centre, scale_);
    frame.Marker = (camera - frame.TopLeft) * scale_;
    return frame;
}

void TFlatMapPane::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    if (!scene_.HasDrape()) return;
    const QImage& drape = ShownDrape();
    const TFlatPaneFrame frame = *Frame();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(-frame.TopLeft * scale_, QSizeF(drape.size()) * scale_), drape);
    // The heading as the scene has it: clockwise from the drape's up.
    marker_.TurnTo(scene_.GetHeading());
    if (!showMarker_) return;
    const QImage& marker = marker_.Picture();
    painter.drawImage(frame.Marker - QPointF(marker.width() / 2.0, marker.height() / 2.0), marker);
}

void TFlatMapPane::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !dragging_) return;
    start_ = event->position();
    setCursor(Qt::ClosedHandCursor);
}

void TFlatMapPane::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton) || !dragging_ || !scene_.HasDrape()) return;
    // The map follows the hand: the camera goes the other way, by the drape pixels under the move.
    const QPointF target = CameraPixel() + (start_ - event->position()) / scale_;
    start_ = event->position();
    if (const auto position = scene_.Texture().PixelToLatLon(target)) {
        scene_.CenterOnArea(*position);
        if (parked_) parked_ = scene_.GetCameraLocation();
    }
    update();
}

void TFlatMapPane::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && dragging_) setCursor(Qt::OpenHandCursor);
}

void TFlatMapPane::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const auto frame = Frame();
    if (!frame) return;
    const QPointF pixel = frame->TopLeft + event->position() / scale_;
    if (!QRectF(scene_.Texture().Image.rect()).contains(pixel)) return;
    // The camera keeps its height and heading; a pane that stays where it is lets the marker go there.
    if (const auto position = scene_.Texture().PixelToLatLon(pixel)) {
        scene_.CenterOnArea(*position);
        update();
    }
}
