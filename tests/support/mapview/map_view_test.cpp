#include "support/mapview/map_view_test.h"

#include <QApplication>
#include <QMouseEvent>

namespace {

void Send(TCvnMap& view, QEvent::Type type, QPoint point, Qt::MouseButton button, Qt::MouseButtons held,
          Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QMouseEvent event(type, point, view.mapToGlobal(point), button, held, modifiers);
    QApplication::sendEvent(&view.Host(), &event);
}

}  // namespace

void PressMouse(TCvnMap& view, QPoint point, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
    Send(view, QEvent::MouseButtonPress, point, button, button, modifiers);
}

void MoveMouse(TCvnMap& view, QPoint point, Qt::MouseButtons held, Qt::KeyboardModifiers modifiers) {
    Send(view, QEvent::MouseMove, point, Qt::NoButton, held, modifiers);
}

void ReleaseMouse(TCvnMap& view, QPoint point, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
    Send(view, QEvent::MouseButtonRelease, point, button, Qt::NoButton, modifiers);
}

void DoubleClickMouse(TCvnMap& view, QPoint point) {
    DragMouse(view, {point});
    Send(view, QEvent::MouseButtonDblClick, point, Qt::LeftButton, Qt::LeftButton);
    ReleaseMouse(view, point);
}

void DragMouse(TCvnMap& view, const std::vector<QPoint>& points, Qt::KeyboardModifiers modifiers) {
    PressMouse(view, points.front(), Qt::LeftButton, modifiers);
    for (const QPoint& point : points | std::views::drop(1)) MoveMouse(view, point, Qt::LeftButton, modifiers);
    ReleaseMouse(view, points.back(), Qt::LeftButton, modifiers);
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
