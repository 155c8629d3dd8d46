/*
 * Draws at most one vertical line in each pixel column of the plot, from the highest profile point
 * there down to the plot's foot. The owner pushes in points, colour and plot changes, while the
 * axis ranges are read afresh at each paint, so a range change needs only an update() from
 * outside. The axes are held by reference and must outlive the item.
 */
#include "elevation/profile/ui/profile_area_lines.h"

#include <QPainter>
#include <QtCharts/QChart>
#include <QtCharts/QValueAxis>

#include <cmath>
#include <limits>

namespace {

/// Above the series, whose fill would hide the lines, and below the chart's own top-most items.
constexpr qreal AreaLinesZ = 20;

}  // namespace

TProfileAreaLines::TProfileAreaLines(QChart* chart, const QValueAxis& distanceAxis, const QValueAxis& altitudeAxis)
    : QGraphicsItem(chart), chart_(chart), distanceAxis_(distanceAxis), altitudeAxis_(altitudeAxis) {
    setZValue(AreaLinesZ);
    // Clicks have to reach the area series underneath, which reports them to the profile window.
    setAcceptedMouseButtons(Qt::NoButton);
    pen_.setCosmetic(true);
    pen_.setWidth(1);
    FollowPlotArea();
}

void TProfileAreaLines::SetPoints(std::vector<QPointF> points) {
    points_ = std::move(points);
    update();
}

void TProfileAreaLines::SetColour(const QColor& colour) {
    pen_.setColor(colour);
    update();
}

void TProfileAreaLines::FollowPlotArea() {
    // Comes before plot_ changes, because boundingRect() returns plot_ and the scene must first
    // note the old rectangle.
    prepareGeometryChange();
    plot_ = chart_->plotArea();
}

QRectF TProfileAreaLines::boundingRect() const {
    return plot_;
}

void TProfileAreaLines::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
    const double distanceSpan = distanceAxis_.max() - distanceAxis_.min();
    const double altitudeSpan = altitudeAxis_.max() - altitudeAxis_.min();
    const double left = std::floor(plot_.left());
    const int columns = static_cast<int>(std::ceil(plot_.right()) - left);
    // The negated comparisons also turn away NaN spans, which would spoil the divisions below.
    if (points_.empty() || columns <= 0 || !(distanceSpan > 0) || !(altitudeSpan > 0)) return;
    // The highest point of each pixel column: its line covers those of all the others there.
    constexpr double None = std::numeric_limits<double>::infinity();
    std::vector<double> tops(columns, None);
    for (const QPointF& point : points_) {
        // With a plot from 50.4 that is 200 wide and an axis from 0 to 10, distance 5 gives 50.4 +
        // 100 - 50 = 100.4, column 100.
        const double x = plot_.left() + (point.x() - distanceAxis_.min()) / distanceSpan * plot_.width() - left;
        const double y = plot_.bottom() - (point.y() - altitudeAxis_.min()) / altitudeSpan * plot_.height();
        if (!(x >= 0 && x < columns) || !std::isfinite(y)) continue;
        double& top = tops[static_cast<int>(x)];
        top = std::min(top, y);
    }
    QVector<QLineF> lines;
    lines.reserve(columns);
    for (int column = 0; column < columns; ++column) {
        if (tops[column] == None || tops[column] >= plot_.bottom()) continue;
        // On the pixel's centre, so that the line is one crisp pixel wide.
        const double x = left + column + 0.5;
        lines.append({x, std::max(tops[column], plot_.top()), x, plot_.bottom()});
    }
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setClipRect(plot_);
    painter->setPen(pen_);
    painter->drawLines(lines);
    painter->restore();
}
