#include "mapview/ui/overview_panel.h"

#include <QMouseEvent>
#include <QPainter>

#include "core/graphics/display_mode.h"
#include "platform/numbers.h"

namespace {

constexpr QSize LeastBox(4, 4);
constexpr QSize LeastPanel(32, 32);
constexpr QColor FrameColor(192, 0, 0);
constexpr int FrameWidth = 2;
constexpr int RimWidth = 4;

}  // namespace

TOverviewPanel::TOverviewPanel(QWidget* parent) : QWidget(parent) {
    setMinimumSize(LeastPanel);
    setCursor(Qt::SizeAllCursor);
}

void TOverviewPanel::SetPicture(const QImage& picture) {
    picture_ = picture;
    update();
}

void TOverviewPanel::SetViewBox(const QRectF& box) {
    if (grip_) return;
    const QRectF shown = box & rect();
    const QPoint topLeft(Round(shown.left()), Round(shown.top()));
    const QSize size(Round(shown.right()) - topLeft.x(), Round(shown.bottom()) - topLeft.y());
    box_ = {topLeft, size.expandedTo(LeastBox)};
    update();
}

void TOverviewPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(rect(), picture_);
    const QRect frame = box_.adjusted(1, 1, -1, -1);
    for (const auto& [color, width] : {std::pair(QColor(Qt::white), RimWidth), std::pair(FrameColor, FrameWidth)}) {
        painter.setPen(QPen(AdaptColorToDisplayMode(color), width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        painter.drawRect(frame);
    }
}

void TOverviewPanel::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    grip_ = box_.contains(event->pos()) ? event->pos() - box_.topLeft() : QPoint(box_.width() / 2, box_.height() / 2);
    mouseMoveEvent(event);
}

void TOverviewPanel::mouseMoveEvent(QMouseEvent* event) {
    if (!grip_) return;
    const QPoint wanted = event->pos() - *grip_;
    const QSize room = (size() - box_.size()).expandedTo({0, 0});
    box_.moveTo(std::clamp(wanted.x(), 0, room.width()), std::clamp(wanted.y(), 0, room.height()));
    update();
}

void TOverviewPanel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !grip_) return;
    grip_.reset();
    emit OnViewMoved(box_.topLeft());
}
