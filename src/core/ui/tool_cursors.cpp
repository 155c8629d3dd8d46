/*
 * Paints the map tools' pointers at run time from the tool icons. Shape draws one silhouette in a
 * single flat colour; ToolCursor calls it twice, for a rim and for the ink, and stacks the
 * results. Nothing is cached, and a finished cursor keeps the colours of the mode it was made in.
 */
#include "core/ui/tool_cursors.h"

#include <QGuiApplication>
#include <QPainter>

#include "core/graphics/display_mode.h"
#include "core/ui/icons.h"

namespace {

constexpr int CursorSize = 32;
// Logical pixels, with one left free for the rim: the cross reaches from 1 to 15, and the badge
// ends at pixel 30 of 0 to 31.
constexpr QPoint CrossCentre(8, 8);
constexpr QRect BadgeBox(14, 14, 17, 17);
constexpr QRect HandBox(5, 5, 22, 22);

QIcon SymbolOf(MapCursor cursor) {
    switch (cursor) {
        case MapCursor::Distance: return ToolIcon("ruler");
        case MapCursor::Draw: return ToolIcon("pencil");
        case MapCursor::InfoPoint: return ToolIcon("info");
        case MapCursor::Observation: return ToolIcon("eye");
        case MapCursor::Waypoint: return ToolIcon("map-pin");
        case MapCursor::Zoom: return ToolIcon("search");
        case MapCursor::Track: return ToolIcon("footprints");
        case MapCursor::TrackDraw: return ToolIcon("spline");
        case MapCursor::Route: return ToolIcon("route");
        case MapCursor::RouteDraw: return ToolIcon("waypoints");
        case MapCursor::Target: return ToolIcon("target");
        case MapCursor::Camera: return ToolIcon("camera");
        case MapCursor::GrabOpen: return ToolIcon("hand");
        case MapCursor::GrabClose: return ToolIcon("hand-grab");
        case MapCursor::MapQuery: return ToolIcon("circle-question-mark");
        case MapCursor::Select: return ToolIcon("square-dashed");
        case MapCursor::QuorrelEvent: return ToolIcon("flag");
    }
    // An empty icon paints nothing, which leaves the cross-hairs alone.
    return {};
}

QPixmap BlankPicture() {
    // At a pixel ratio of 2 this is 64 by 64 real pixels, still drawn on in coordinates up to 32.
    QPixmap picture(QSize(CursorSize, CursorSize) * qGuiApp->devicePixelRatio());
    picture.setDevicePixelRatio(qGuiApp->devicePixelRatio());
    picture.fill(Qt::transparent);
    return picture;
}

/// A hand alone, or cross-hairs with the tool's symbol beside them.
QPixmap Shape(MapCursor cursor, bool isHand, const QColor& color) {
    QPixmap shape = BlankPicture();
    QPainter painter(&shape);
    SymbolOf(cursor).paint(&painter, isHand ? HandBox : BadgeBox);
    if (!isHand) {
        for (const QPoint way : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
            // Each arm starts 2 pixels from the centre, so the point aimed at stays open: the
            // right one runs from (10, 8) to (15, 8).
            painter.drawLine(CrossCentre + way * 2, CrossCentre + way * 7);
        }
    }
    // SourceIn keeps the fill only where something is painted already, in proportion to its alpha.
    // The icon's own colours vanish and its soft edges stay.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(0, 0, CursorSize, CursorSize, color);
    return shape;
}

}  // namespace

QCursor ToolCursor(MapCursor cursor) {
    const bool isDay = GetDisplayMode() == DisplayMode::Day;
    const bool isHand = cursor == MapCursor::GrabOpen || cursor == MapCursor::GrabClose;

    // The rim keeps it visible on any map.
    const QPixmap rim = Shape(cursor, isHand, isDay ? Qt::white : Qt::black);
    QPixmap picture = BlankPicture();
    QPainter painter(&picture);
    // Nine copies, each shifted by at most one pixel, widen the silhouette by one pixel all round.
    for (int y = -1; y <= 1; ++y) {
        for (int x = -1; x <= 1; ++x) painter.drawPixmap(x, y, rim);
    }
    painter.drawPixmap(0, 0, Shape(cursor, isHand, isDay ? QColor(0x101820) : QColor(0xD0603C)));
    painter.end();

    const QPoint hotSpot = isHand ? HandBox.center() : CrossCentre;
    return QCursor(picture, hotSpot.x(), hotSpot.y());
}
