/*
 * Paints a picture with a box over it and lets the user drag the box with the left button. The
 * owner places the box with SetViewBox, but from press to release the mouse alone moves it. Only
 * the release reports the new place, so the view does not move during the drag.
 */
#include "mapview/ui/overview_panel.h"

#include <QMouseEvent>
#include <QPainter>

#include "core/graphics/display_mode.h"
#include "platform/numbers.h"

namespace {

constexpr QSize LeastBox(4, 4);
constexpr QSize LeastPanel(32, 32);
constexpr QColor FrameColor(192, 0, 0);
constexpr int RedWidth = 3;
constexpr int BandWidth = 2;

}  // namespace

TOverviewPanel::TOverviewPanel(QWidget* parent) : QWidget(parent) {
    setMinimumSize(LeastPanel);
}

void TOverviewPanel::SetPicture(const QImage& picture) {
    picture_ = picture;
    update();
}

void TOverviewPanel::SetViewBox(const QRectF& box) {
    if (grip_) return;
    const QRectF shown = box & rect();
    // The edges are rounded, not the size, so each is off by half a pixel at most: 10.4 to 20.6
    // becomes 10 to 21, 11 wide.
    const QPoint topLeft(Round(shown.left()), Round(shown.top()));
    const QSize size(Round(shown.right()) - topLeft.x(), Round(shown.bottom()) - topLeft.y());
    box_ = {topLeft, size.expandedTo(LeastBox)};
    update();
}

void TOverviewPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(rect(), picture_);
    const auto draw = [&](const QColor& color, int width, double inset) {
        painter.setPen(QPen(AdaptColorToDisplayMode(color), width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        painter.drawRect(QRectF(box_).adjusted(inset, inset, -inset, -inset));
    };
    if (frame_ == Frame::Red) {
        // An inset of half the line's width keeps the whole line inside the box.
        draw(Qt::red, RedWidth, RedWidth / 2.0);
        return;
    }
    // Lines 2 pixels wide at 1, 3 and 5 pixels inside the box's edge.
    for (const auto& [color, inset] :
         {std::pair(FrameColor, 1), std::pair(QColor(Qt::white), 3), std::pair(FrameColor, 5)}) {
        draw(color, BandWidth, inset);
    }
}

void TOverviewPanel::SetFrame(Frame frame) {
    frame_ = frame;
    update();
}

void TOverviewPanel::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // A press outside the box takes it by its middle, and the move below then centres it on the
    // pointer as far as the panel allows.
    grip_ = box_.contains(event->pos()) ? event->pos() - box_.topLeft() : QPoint(box_.width() / 2, box_.height() / 2);
    setCursor(Qt::SizeAllCursor);
    mouseMoveEvent(event);
}

void TOverviewPanel::mouseMoveEvent(QMouseEvent* event) {
    if (!grip_) return;
    const QPoint wanted = event->pos() - *grip_;
    // A box larger than the panel would give a negative room, and std::clamp needs its upper limit
    // to be no less than the lower.
    const QSize room = (size() - box_.size()).expandedTo({0, 0});
    box_.moveTo(std::clamp(wanted.x(), 0, room.width()), std::clamp(wanted.y(), 0, room.height()));
    update();
}

void TOverviewPanel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !grip_) return;
    // Let go before the signal, since a receiver may call SetViewBox, which does nothing while the
    // box is held.
    grip_.reset();
    unsetCursor();
    emit OnViewMoved(box_.topLeft());
}
