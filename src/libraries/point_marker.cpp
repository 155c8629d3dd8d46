/*
 * Lends one map object to whichever editor called `Show` last. The object is made on the first
 * call and reused from then on, so each later call replaces owner, callbacks and position
 * together. `Hide` acts only for the current owner, and an editor that closes late cannot take the
 * marker from its successor.
 */
#include "libraries/point_marker.h"

#include <QPainter>

#include "core/profile/icon_files.h"
#include "mapview/map_modes.h"
#include "mapview/map_view.h"

namespace {

constexpr std::uint32_t MarkerLayer = 64;

/// An amber handle, for when the icons folder has no picture for the marker.
QImage DrawHandle() {
    constexpr int Side = 16;
    constexpr int Density = 4;
    QImage picture(QSize(Side, Side) * Density, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    // Set before the painter starts, so that it draws in units of 16 by 16 on a picture of 64 by
    // 64 pixels.
    picture.setDevicePixelRatio(Density);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1.5));
    painter.setBrush(QColor(255, 190, 0));
    painter.drawEllipse(QRectF(1.5, 1.5, Side - 3, Side - 3));
    return picture;
}

}  // namespace

TPointMarker::TPointMarker(TCvnMap& view, TMapModes& modes) : view_(view) {
    modes.KeepLayersActive(MarkerLayer, {MapMode::RouteEdit, MapMode::TrackEdit});
}

void TPointMarker::Show(const void* owner, const TLatLong& position, std::function<void(const TLatLong&)> onDragged,
                        std::function<void()> onDblClick) {
    if (!marker_) {
        marker_ = &view_.AddMapObject(MarkerLayer);
        if (const auto path = FindIconFile("TRACK.BMP")) marker_->SetIconFile(*path);
        // Reached without an icon both when no file was found and when the file gave none.
        if (marker_->Icon().isNull()) marker_->SetIcon(DrawHandle());
        marker_->SetDraggable(true);
    }
    owner_ = owner;
    // The position is read when the drag is reported, not when the callback is set.
    marker_->OnDragged = [marker = marker_, onDragged = std::move(onDragged)] {
        onDragged(TLatLong(marker->Position()));
    };
    marker_->OnDblClick = std::move(onDblClick);
    marker_->SetPosition(position);
    marker_->SetHidden(false);
    marker_->SetAlwaysShown(true);
}

void TPointMarker::Hide(const void* owner) {
    if (marker_ && owner == owner_) marker_->SetHidden(true);
}
