#include "elevation/view3d/flat_pane.h"

#include <QPainter>
#include <QPainterPath>

#include "core/profile/app_profile.h"
#include "platform/numbers.h"

namespace {

/// The left or top drape pixel that the pane shows: `wanted`, kept within the drape.
double Clamped(double wanted, double shown, double drape) {
    if (shown >= drape) return (drape - shown) / 2;
    return std::clamp(wanted, 0.0, drape - shown);
}

/// A camera seen from above, looking up the picture: a body with its lens and the wedge of its view.
QImage DrawCamera() {
    constexpr int Side = 48;
    QImage picture(Side, Side, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(Side / 2.0, Side / 2.0);
    QPainterPath view;
    view.moveTo(0, 0);
    view.arcTo(QRectF(-22, -22, 44, 44), 90 - 26, 52);
    view.closeSubpath();
    painter.setPen(QPen(QColor(200, 30, 30), 1));
    painter.setBrush(QColor(230, 40, 40, 90));
    painter.drawPath(view);
    painter.setPen(QPen(Qt::black, 1.2));
    painter.setBrush(QColor(230, 40, 40));
    painter.drawRoundedRect(QRectF(-6, -3, 12, 11), 2, 2);
    painter.setBrush(Qt::white);
    painter.drawRect(QRectF(-3, -7, 6, 4));
    return picture;
}

/// The edition's picture of the camera where it has one, looking up the picture; else the program's own.
QImage CameraPicture() {
    const QString edition = GetAppProfile().CameraBitmapResource;
    if (!HasSplashPicture(edition)) return DrawCamera();
    return SplashPixmap(edition).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

}  // namespace

TFlatPaneFrame FlatPaneFrame(const QSizeF& drape, const QSizeF& pane, const QPointF& camera, double scale) {
    const QSizeF shown = pane / scale;
    const QPointF wanted = camera - QPointF(shown.width(), shown.height()) / 2;
    const QPointF topLeft(Clamped(wanted.x(), shown.width(), drape.width()),
                          Clamped(wanted.y(), shown.height(), drape.height()));
    return {topLeft, (camera - topLeft) * scale};
}

TCameraMarker::TCameraMarker() : upright_(CameraPicture()), turned_(upright_) {}

bool TCameraMarker::TurnTo(double heading) {
    if (std::abs(lastHeading_ - heading) <= 1) return false;
    lastHeading_ = Round(heading);
    turned_ = QImage(upright_.size(), upright_.format());
    turned_.fill(Qt::transparent);
    QPainter painter(&turned_);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(upright_.width() / 2.0, upright_.height() / 2.0);
    painter.translate(centre);
    painter.rotate(heading);
    painter.drawImage(-centre, upright_);
    return true;
}
