#include "support/mapview/map_view_test.h"

#include <QApplication>
#include <QMouseEvent>

namespace {

void Send(TCvnMap& view, QEvent::Type type, QPoint point, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent event(type, point, view.mapToGlobal(point), button, held, Qt::NoModifier);
    QApplication::sendEvent(&view.Host(), &event);
}

}  // namespace

void PressMouse(TCvnMap& view, QPoint point, Qt::MouseButton button) {
    Send(view, QEvent::MouseButtonPress, point, button, button);
}

void MoveMouse(TCvnMap& view, QPoint point, Qt::MouseButtons held) {
    Send(view, QEvent::MouseMove, point, Qt::NoButton, held);
}

void ReleaseMouse(TCvnMap& view, QPoint point, Qt::MouseButton button) {
    Send(view, QEvent::MouseButtonRelease, point, button, Qt::NoButton);
}

void DoubleClickMouse(TCvnMap& view, QPoint point) {
    DragMouse(view, {point});
    Send(view, QEvent::MouseButtonDblClick, point, Qt::LeftButton, Qt::LeftButton);
    ReleaseMouse(view, point);
}

void DragMouse(TCvnMap& view, const std::vector<QPoint>& points) {
    PressMouse(view, points.front());
    for (const QPoint& point : points | std::views::drop(1)) MoveMouse(view, point, Qt::LeftButton);
    ReleaseMouse(view, points.back());
}

void TurnWheel(TCvnMap& view, QPoint point, int angle) {
    QWheelEvent event(point, view.mapToGlobal(point), {}, {0, angle}, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false);
    QApplication::sendEvent(&view.Host(), &event);
}

MapViewTest::MapViewTest() {
    AddTestKinds(Kinds);
    View.resize(400, 300);
    View.show();
    View.OpenFile(TTestMap::Path);
    Settle();
}

QRgb MapViewTest::Pixel(const QPointF& point) {
    const QImage frame = View.grab().toImage();
    return frame.pixel(point.toPoint() * frame.devicePixelRatio());
}

TCvnMapObject& MapViewTest::AddMarker(const TLatLong& position, const QColor& color, std::uint32_t layerBits) {
    TCvnMapObject& marker = View.AddMapObject(layerBits);
    marker.SetIcon(SolidIcon(color));
    marker.SetPosition(position);
    marker.SetHidden(false);
    return marker;
}
